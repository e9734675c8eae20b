#include "util/uislot.h"

namespace {

// Filled while the program's modules start: a function's static, so that
// the list exists before the first slot of any module is made.
std::vector<UiSlotBase*>& Slots()
{
    static std::vector<UiSlotBase*> slots;
    return slots;
}

}  // namespace

UiSlotBase::UiSlotBase(const char* name) : name_(name)
{
    Slots().push_back(this);
}

const std::vector<UiSlotBase*>& UiSlots()
{
    return Slots();
}
