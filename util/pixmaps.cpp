/*
 * Checks picture numbers, hands out the raw XPM or XBM data and, once, XORs a dot stipple into the
 * bits of the insensitive symbol bar pictures.
 */
#include "util/pixmaps.h"

#include <cstdio>
#include <cstdlib>

#include "util/picture_data.h"

// The data table and the enum must agree, so that CheckPictureNumber's range matches
// PictureDataAt's.
static_assert(kPictureCount == ePixmap_Count);

void CheckPictureNumber(int n)
{
    if (n < 0 || n >= ePixmap_Count) {
        std::fprintf(stderr, "picture number %d out of range 0..%d\n", n, ePixmap_Count - 1);
        std::abort();
    }
}

unsigned char* GetBitmapData(int n, int& width, int& height)
{
    CheckPictureNumber(n);
    PictureData& data = PictureDataAt(n);
    if (!data.bits)
        return nullptr;
    width = data.width;
    height = data.height;
    return data.bits;
}

const char* const* GetXpmData(int n)
{
    CheckPictureNumber(n);
    return PictureDataAt(n).xpm;
}

bool StippleInsensitivePictures()
{
    // XOR undoes itself, so a second pass would remove the stipple; done keeps it to one pass.
    static bool done = false;
    if (done)
        return false;
    done = true;
    // Rows of three bytes (bit 0 is the leftmost pixel): every fourth row a
    // dot every fourth pixel, the rows halfway between shifted by two pixels.
    static const unsigned char kRow0[3] = {0x11, 0x11, 0x01};
    static const unsigned char kRow2[3] = {0x44, 0x44, 0x04};
    for (int n : kInsensitivePictures) {
        PictureData& data = PictureDataAt(n);
        // Only pictures with three-byte rows (17 to 24 pixels wide) and at least 20 rows are
        // stippled.
        if (!data.bits || (data.width + 7) / 8 != 3 || data.height < 20)
            continue;
        for (int row = 0; row < 20; ++row) {
            // Rows 0, 4, 8 and so on take kRow0 (pixels 0, 4, 8, 12, 16), rows 2, 6 and so on take
            // kRow2 (pixels 2, 6, 10, 14, 18), and odd rows stay as they are.
            const unsigned char* pattern = row % 4 == 0 ? kRow0 : row % 4 == 2 ? kRow2 : nullptr;
            if (!pattern)
                continue;
            for (int b = 0; b < 3; ++b)
                data.bits[row * 3 + b] ^= pattern[b];
        }
    }
    return true;
}
