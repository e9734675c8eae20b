/*
 * Turns a moment into the locale's date and time fields and into the "time_p" command name. It
 * also rebuilds that name from typed text, sends it to a device as a TFTP command, checks edits of
 * the clock fields against their length and format, and drives a repeating tick. The timer state
 * is shared, and each Start or Stop bumps a generation number; a pending callback acts only if its
 * generation is still current.
 */
#include "ui/settime.h"

#include <algorithm>
#include <cstdio>

#include "device/sysinfo.h"
#include "device/transfer.h"
#include "device/worktimer.h"
#include "util/nls.h"


namespace {

std::tm LocalTime(std::time_t moment)
{
    std::tm t{};
    localtime_r(&moment, &t);
    return t;
}

}  // namespace

ClockFields ClockFieldsAt(std::time_t moment)
{
    const std::tm t = LocalTime(moment);
    char date[32];
    char time[32];
    // The date is built as DDMMYYYY and the time as HH:MM:SS before the locale conversion, the
    // same forms that TypedTimePart reads back.
    std::snprintf(date, sizeof date, "%02d%02d%04d", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900);
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
    return {DateToLocale(date, false), SecTimeToLocale(time)};
}

std::string SystemTimePart(std::time_t moment)
{
    const std::tm t = LocalTime(moment);
    char part[64];
    // The order is hour, minute, second, day, month, year; at 14:03:09 the part starts
    // "time_p140309", followed by the eight date digits.
    std::snprintf(part, sizeof part, "time_p%02d%02d%02d%02d%02d%04d", t.tm_hour, t.tm_min, t.tm_sec, t.tm_mday,
                  t.tm_mon + 1, t.tm_year + 1900);
    return part;
}

bool TypedTimePart(std::string_view dateText, std::string_view timeText, std::string& part)
{
    std::string date;  // DDMMYYYY
    std::string time;  // HH:MM:SS
    if (!FullDateFromLocale(date, dateText) || !FullSecTimeFromLocale(time, timeText))
        return false;
    // The length checks keep the substr calls below within range.
    if (date.size() != 8 || time.size() != 8)
        return false;
    // Takes characters 0-1, 3-4 and 6-7 to drop the colons, so "14:03:09" gives "140309".
    part = "time_p" + time.substr(0, 2) + time.substr(3, 2) + time.substr(6, 2) + date;
    return true;
}

SetTimeResult SendSetTimeRequest(const InfoStruct& device, std::string_view timePart, std::string& error)
{
    // Always a TFTP request, also for a device on a console (which has no
    // address to send it to).
    TransferRequest request;
    request.Kind = TransferKind::kCommand;
    request.Name = timePart;
    request.TimeoutSeconds = kSetTimeTimeout;
    request.OverLan = true;
    TransferResult result = DeviceTransfer(device, request);
    error = result.ErrorText;
    if (result.Ok())
        return SetTimeResult::kSent;
    return result.Outcome == TransferOutcome::kRefused ? SetTimeResult::kRefused : SetTimeResult::kFailed;
}

std::string TextAfterChange(std::string_view text, std::size_t start, std::size_t end, std::string_view inserted)
{
    // Clamping keeps substr from throwing on out-of-range positions: on "abc", start 5 becomes 3,
    // and an end below start becomes start. On "12:30", start 3, end 5 and inserted "45" give
    // "12:45".
    start = std::min(start, text.size());
    end = std::clamp(end, start, text.size());
    std::string out(text.substr(0, start));
    out.append(inserted);
    out.append(text.substr(end));
    return out;
}

bool DateChangeFits(std::string_view newText)
{
    return newText.size() <= kMaxClockText && DateTextFits(newText);
}

bool TimeChangeFits(std::string_view newText)
{
    return newText.size() <= kMaxClockText && SecTimeTextFits(newText);
}

void ClockTimer::Start()
{
    if (state_->running)
        return;
    state_->running = true;
    // The new generation voids any callback armed before an earlier Stop, so a quick Stop and
    // Start cannot leave two tick chains running.
    ++state_->generation;
    Arm(state_);
}

void ClockTimer::Stop()
{
    state_->running = false;
    ++state_->generation;
}

void ClockTimer::Arm(const std::shared_ptr<State>& state)
{
    // Without a work timer nothing is armed, yet Start still records the timer as running.
    if (!DeviceWork().HasWorkTimer())
        return;
    DeviceWork().AddWorkTimer(kTickMs, [weak = std::weak_ptr<State>(state), generation = state->generation] {
        const std::shared_ptr<State> s = weak.lock();
        if (!s || !s->running || generation != s->generation)
            return;
        // The timer is re-armed before tick runs; if tick calls Stop, the generation changes and
        // the new callback returns at once. Through the weak pointer, a pending callback does not
        // keep the state alive.
        Arm(s);
        s->tick();
    });
}
