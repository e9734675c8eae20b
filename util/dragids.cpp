#include "util/dragids.h"

#include <utility>

#include "util/system.h"

namespace {

std::function<bool(unsigned long)> deviceCheck;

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

void SetDragDeviceCheck(std::function<bool(unsigned long id)> check)
{
    deviceCheck = std::move(check);
}

bool DragDeviceKnown(unsigned long id)
{
    return deviceCheck && deviceCheck(id);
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
