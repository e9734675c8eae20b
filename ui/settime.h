#pragma once
// Setting a device's clock, without the widgets: the PC's clock as the
// dialog's fields show it, the time part of the request (from the PC's
// clock or from typed text), the request itself, the check of the fields
// while the user types, and the dialog's one-second clock.
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "device/device.h"

// What "DateInp" and "TimeInp" show for a moment: the local date and time
// in the locale's forms (the year with four digits, the time with seconds).
struct ClockFields {
    std::string date;
    std::string time;
};
ClockFields ClockFieldsAt(std::time_t moment);

// "time_p" and fourteen digits, hours, minutes, seconds, day, month and the
// four-digit year, of the local time of the moment.
std::string SystemTimePart(std::time_t moment);

// The time part for typed text, the digits taken from the parsed values: the
// date must give day, month and year (a valid day of that month; a two-digit
// year becomes four digits) and the time hours and minutes (seconds 0 when
// missing).  False for anything less; part is then left alone.
bool TypedTimePart(std::string_view dateText, std::string_view timeText, std::string& part);

// The result of the request.
enum class SetTimeResult {
    kSent,      // the device took it
    kRefused,   // the device refused the password
    kFailed,    // no answer in time, an error, or no address: see the error text
};
inline constexpr int kSetTimeTimeout = 1;  // seconds

// Sends the request: a TFTP read without data of the whole password, then
// the time part, on the LAN also for a device on a console; the name is
// wiped afterwards.
// A transport busy with another transfer is kFailed with its text.
SetTimeResult SendSetTimeRequest(const InfoStruct& device, std::string_view timePart, std::string& error);

// ---- Typing ------------------------------------------------------------------

inline constexpr std::size_t kMaxClockText = 99;

// The field's text once a change replaces [start, end) by inserted (both
// positions clamped to the text).
std::string TextAfterChange(std::string_view text, std::size_t start, std::size_t end, std::string_view inserted);
// Whether a field takes a change that gives this text: at most 99
// characters, without a literal mismatch against the locale's format.
bool DateChangeFits(std::string_view newText);
bool TimeChangeFits(std::string_view newText);

// ---- The one-second clock ------------------------------------------------------

// Ticks every second on DeviceWorkUi::AddWorkTimer while it runs.  Stop invalidates the
// tick already asked for, so a tick due after Stop (or after a Stop and a
// new Start, or after the timer is gone) does nothing; Start while running
// changes nothing.
class ClockTimer {
public:
    static constexpr unsigned long kTickMs = 1000;

    explicit ClockTimer(std::function<void()> tick) : state_(std::make_shared<State>(std::move(tick))) {}
    void Start();
    void Stop();
    bool Running() const { return state_->running; }

private:
    // Shared with the ticks asked for, which hold it weakly.
    struct State {
        explicit State(std::function<void()> t) : tick(std::move(t)) {}
        std::function<void()> tick;
        bool running = false;
        unsigned long generation = 0;
    };
    static void Arm(const std::shared_ptr<State>& state);

    std::shared_ptr<State> state_;
};
