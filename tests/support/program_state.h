#pragma once
// The program's state as a fresh start leaves it, for tests that change it:
// the one fixture for tests that change the program's module state, so no
// test restores its own selection by hand.
#include <gtest/gtest.h>

// Puts back what a test may have changed of the program's state: every hook
// table, interface slot and the program clock to their display-free defaults
// (nothing wired), the settings to their defaults (LIBPATH the program's
// directory, the language English and the formats the C locale's), no
// aliases and no list file state, a fresh root group that is current, and no
// registered views and no status line.
void ResetProgramState();

// The settings alone back to their defaults, for tests whose main window
// stays open from one test to the next with its views and groups.
void ResetSettings();

// A test that starts from that state and leaves it behind.  A fixture that
// derives from it sets up its own selection after ProgramStateTest::SetUp.
class ProgramStateTest : public testing::Test {
protected:
    void SetUp() override { ResetProgramState(); }
    void TearDown() override { ResetProgramState(); }
};
