// The picture numbers and the insensitive stipple of the symbol bar
// pictures.
#include <gtest/gtest.h>

#include <vector>

#include "util/picture_data.h"
#include "util/pixmaps.h"

// These numbers are fixed. The three animation blocks must follow one another directly, each one
// the length of its frame count, and the small device icons start right after the transfer frames.
TEST(Pictures, NamesKeepTheirNumbers)
{
    EXPECT_EQ(ePixmap_SymHelp, 20);
    EXPECT_EQ(ePixmap_Error, 21);
    EXPECT_EQ(ePixmap_HelpOther, 30);
    EXPECT_EQ(ePixmap_Question, 33);
    EXPECT_EQ(ePixmap_Info, 39);
    EXPECT_EQ(ePixmap_TreeCollapsed, 41);
    EXPECT_EQ(ePixmap_Wait + kWaitFrames, ePixmap_Upload);
    EXPECT_EQ(ePixmap_Upload + kUploadFrames, ePixmap_Transfer);
    EXPECT_EQ(ePixmap_Transfer + kTransferFrames, ePixmap_SmallDevice);
    // ePixmap_Count must match the picture table's size, so that the enum and the data cannot
    // drift apart.
    EXPECT_EQ(ePixmap_Count, kPictureCount);
}

TEST(Pictures, InsensitiveStippleIsXoredOnce)
{
    std::vector<std::vector<unsigned char>> before;
    // The original bytes of each insensitive bitmap are copied first, (w + 7) / 8 * h of them, so
    // the stipple can be isolated by XOR afterwards.
    for (int n : kInsensitivePictures) {
        int w = 0, h = 0;
        unsigned char* bits = GetBitmapData(n, w, h);
        ASSERT_NE(bits, nullptr) << n;
        before.emplace_back(bits, bits + (w + 7) / 8 * h);
    }
    ASSERT_TRUE(StippleInsensitivePictures());
    for (std::size_t i = 0; i < before.size(); ++i) {
        int w = 0, h = 0;
        unsigned char* bits = GetBitmapData(kInsensitivePictures[i], w, h);
        for (int row = 0; row < h; ++row) {
            // Each row here is three bytes, which is a 20-pixel-wide bitmap.
            for (int b = 0; b < 3; ++b) {
                unsigned char want = 0;
                // Rows 0, 4, 8, 12 and 16 must differ by 0x11, 0x11, 0x01, and rows 2, 6, 10, 14
                // and 18 by 0x44, 0x44, 0x04. Odd rows and rows from 20 on must be unchanged.
                if (row < 20 && row % 4 == 0)
                    want = b < 2 ? 0x11 : 0x01;
                else if (row < 20 && row % 4 == 2)
                    want = b < 2 ? 0x44 : 0x04;
                EXPECT_EQ(bits[row * 3 + b] ^ before[i][static_cast<std::size_t>(row * 3 + b)], want)
                    << "picture " << kInsensitivePictures[i] << " row " << row << " byte " << b;
            }
        }
    }
    // A second run would undo the stipple: it does nothing.
    int w = 0, h = 0;
    // These are the first 60 bytes of picture 3, taken after the stipple has been applied.
    std::vector<unsigned char> after(GetBitmapData(3, w, h), GetBitmapData(3, w, h) + 60);
    // A second call returns false and leaves the bytes as they were.
    EXPECT_FALSE(StippleInsensitivePictures());
    EXPECT_EQ(std::vector<unsigned char>(GetBitmapData(3, w, h), GetBitmapData(3, w, h) + 60), after);
}

TEST(PicturesDeathTest, NumberOutOfRangeStops)
{
    int w, h;
    // ePixmap_Count is one past the last valid number, so asking for it must end the process with
    // a message naming the number.
    EXPECT_DEATH(GetXpmData(ePixmap_Count), "picture number 120");
    EXPECT_DEATH(GetBitmapData(-1, w, h), "picture number -1");
}
