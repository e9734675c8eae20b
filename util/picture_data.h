#pragma once
// Raw data of the built-in pictures, by fixed number.  Needs no display:
// turning the data into server pixmaps is the widget layer's work.

constexpr int kPictureCount = 120;

struct PictureData {
    const char* const* xpm = nullptr;  // XPM lines, or nullptr
    unsigned char* bits = nullptr;     // XBM bits, or nullptr; writable: the
                                       // insensitive stipple is XORed in once
    int width = 0;                     // size of the picture in pixels
    int height = 0;
};

// The entry for number 0..kPictureCount-1.  Numbers without a picture
// (91-97, 105-111) give an entry with neither xpm nor bits.
PictureData& PictureDataAt(int number);
