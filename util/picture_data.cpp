#include "util/picture_data.h"

#include <cstdlib>

// The picture sources are drawn by tools/pictures/generate.py; see there
// for how each picture is made.
namespace {

#include "util/pictures/pictures.inc"

PictureData pictures[kPictureCount] = {
#include "util/pictures/table.inc"
};

}  // namespace

PictureData& PictureDataAt(int number) {
    if (number < 0 || number >= kPictureCount) {
        // Callers pass fixed picture numbers: anything else is a bug.
        std::abort();
    }
    return pictures[number];
}
