// The German and US English locales that the build makes for the tests
// (ORTEL_LOCPATH), taken for the date and time formats.
#pragma once
#include <gtest/gtest.h>
#include <locale.h>

#include <cstdlib>

#include "util/nls.h"

// Runs initnls in the named locale of the test's locale directory.
inline void UseTestLocale(const char* locale)
{
    setenv("LOCPATH", ORTEL_LOCPATH, 1);
    setenv("LC_ALL", locale, 1);
    initnls();
    ASSERT_STREQ(setlocale(LC_TIME, nullptr), locale) << "locale not built into " ORTEL_LOCPATH;
}

// Back to the environment's locale.
inline void ResetTestLocale()
{
    unsetenv("LC_ALL");
    initnls();
}
