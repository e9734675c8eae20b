// Lists a directory as the file selection box does, one list text a line:
//   ortel-filesel-list DIR [MASK]
// Exit status 0, or 1 when the directory cannot be read (nothing listed).
// The tests run it as another user, to see what an unprivileged user sees.
#include <cstdio>

#include "util/filesel.h"

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fputs("usage: ortel-filesel-list DIR [MASK]\n", stderr);
        return 2;
    }
    FileSelModel model;
    model.SetPath(StartDirectory(argv[1]));
    if (argc == 3)
        model.CurrMask = argv[2];
    bool read = model.Rebuild();
    for (const std::string& text : model.ListTexts())
        std::printf("%s\n", text.c_str());
    return read ? 0 : 1;
}
