#include "util/dragids.h"

#include "util/system.h"
#include "util/uislot.h"

namespace {

UiSlot<DragDeviceCheck> g_check{"DragDeviceCheck"};

struct Answer {
    bool pending = false;
    unsigned long id = 0;
    unsigned long when = 0;
};
Answer lastAnswer;

// A drop follows its conversion at once; an older answer belongs to a drag
// that has ended.
constexpr unsigned long kAnswerLifetimeMs = 5000;

}  // namespace

void SetDragDeviceCheck(DragDeviceCheck* check)
{
    g_check.Install(check);
}

bool DragDeviceKnown(unsigned long id)
{
    return g_check.Get().Known(id);
}

void NoteDragAnswer(unsigned long id)
{
    lastAnswer = {true, id, GetMilliseconds()};
}

bool TakeOwnDragDevice(unsigned long id)
{
    bool own = lastAnswer.pending && lastAnswer.id == id &&
               MillisecondsBetween(lastAnswer.when, GetMilliseconds()) <= kAnswerLifetimeMs;
    lastAnswer.pending = false;
    return own;
}
