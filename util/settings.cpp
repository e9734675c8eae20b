#include "util/settings.h"

#include "util/system.h"

Settings& ProgramSettings()
{
    // Made on first use, so that the defaults are in place for anything
    // that runs before main; initglobals sets LIBPATH again once the
    // program's name is known.
    static Settings settings = [] {
        Settings defaults;
        defaults.LibPath = GetProgPath();
        return defaults;
    }();
    return settings;
}
