#include "tests/support/program_state.h"

#include "ui/wiring.h"

void ResetProgramState()
{
    UnwireCore();
}
