#include "ui/settime.h"

#include <algorithm>
#include <cstdio>

#include "device/sysinfo.h"
#include "device/tftp.h"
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
    std::snprintf(date, sizeof date, "%02d%02d%04d", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900);
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
    return {DateToLocale(date, false), SecTimeToLocale(time)};
}

std::string SystemTimePart(std::time_t moment)
{
    const std::tm t = LocalTime(moment);
    char part[64];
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
    if (date.size() != 8 || time.size() != 8)
        return false;
    part = "time_p" + time.substr(0, 2) + time.substr(3, 2) + time.substr(6, 2) + date;
    return true;
}

std::string SetTimeRequestName(std::string_view password, std::string_view timePart)
{
    std::string name(password);
    name.append(timePart);
    return name;
}

SetTimeResult SendSetTimeRequest(const InfoStruct& device, std::string_view timePart, std::string& error)
{
    // Always a TFTP request, also for a device on a console (which has no
    // address to send it to).
    const std::string name = SetTimeRequestName(device.Password, timePart);
    TransferScope scope;
    TransferResult result = TftpGet(device.IPAddress, name, {}, kSetTimeTimeout);
    error = result.TftpErrorText;
    if (result.Ok())
        return SetTimeResult::kSent;
    return result.Outcome == TransferOutcome::kRefused ? SetTimeResult::kRefused : SetTimeResult::kFailed;
}

std::string TextAfterChange(std::string_view text, std::size_t start, std::size_t end, std::string_view inserted)
{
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
    if (running_)
        return;
    running_ = true;
    ++generation_;
    Arm();
}

void ClockTimer::Stop()
{
    running_ = false;
    ++generation_;
}

void ClockTimer::Arm()
{
    if (!DeviceHooks.AddWorkTimer)
        return;
    const unsigned long generation = generation_;
    DeviceHooks.AddWorkTimer(kTickMs, [this, generation] { Fire(generation); });
}

void ClockTimer::Fire(unsigned long generation)
{
    if (!running_ || generation != generation_)
        return;
    Arm();
    tick_();
}
