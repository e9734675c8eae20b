#pragma once
// The one fixture for tests that change the program's module state: it puts
// that state back to what a fresh program has before and after each test,
// so no test restores its own selection by hand.
#include <gtest/gtest.h>

// Every hook table, interface slot and the program clock back to their
// display-free defaults (nothing wired).
void ResetProgramState();

class ProgramStateTest : public testing::Test {
protected:
    void SetUp() override { ResetProgramState(); }
    void TearDown() override { ResetProgramState(); }
};
