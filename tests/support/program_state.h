#pragma once
// The program's state as a fresh start leaves it, for tests that change it:
// the one fixture for tests that change the program's module state, so no
// test restores its own selection by hand.
#include <gtest/gtest.h>

// What a reset leaves as it is.
enum class KeepState {
    kNothing,
    // The registered views and the status line: a display test whose main
    // window stays open from one test to the next keeps them with it.
    kWindow,
};

// Puts back what a test may have changed of the program's state: every
// interface slot and the program clock to their display-free defaults
// (nothing wired), the settings to their defaults (LIBPATH the program's
// directory, the language English and the formats the C locale's), no
// aliases and no list file state, no credential store asked, a fresh root
// group that is current, no operation under way (marked-device queue,
// configuration jobs and edits, wizard runs, firmware, upload, print and
// file dialogs' jobs, deferred checks, group tree requests), no help loaded,
// and (unless kept) no registered views and no status line.  The resets
// added by AddStateReset run first.
void ResetProgramState(KeepState keep = KeepState::kNothing);

// Adds a reset that ResetProgramState runs from now on (once, however often
// it is added): the display harness adds the state of the widget code.
void AddStateReset(void (*reset)());

// The settings alone back to their defaults.
void ResetSettings();

// A test that starts from that state and leaves it behind.  A fixture that
// derives from it sets up its own selection (wiring, options, devices) after
// ProgramStateTest::SetUp, in every test; one whose main window stays open
// passes KeepState::kWindow.
class ProgramStateTest : public testing::Test {
protected:
    explicit ProgramStateTest(KeepState keep = KeepState::kNothing) : keep_(keep) {}
    void SetUp() override { ResetProgramState(keep_); }
    void TearDown() override { ResetProgramState(keep_); }

private:
    KeepState keep_;
};
