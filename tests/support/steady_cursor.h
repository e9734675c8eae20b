#pragma once
// A resource file of the tests' own that stops the text cursor's blinking,
// made once per test program: a blinking cursor never lets a window look
// settled.  Given to a program under test through XENVIRONMENT.
#include <unistd.h>

#include <fstream>
#include <string>

inline std::string SteadyCursorResources()
{
    static const std::string path = [] {
        std::string file = "/tmp/ortel-e2e-steady-" + std::to_string(getpid());
        std::ofstream(file) << "*blinkRate: 0\n";
        return file;
    }();
    return path;
}
