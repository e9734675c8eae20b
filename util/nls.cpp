#include "util/nls.h"

#include <langinfo.h>
#include <locale.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <optional>
#include <vector>

#include "util/format_check.h"
#include "util/resources.h"
#include "util/settings.h"

namespace {

constexpr const char* kDefaultDate = "%m/%d/%y";
constexpr const char* kDefaultTime = "%H:%M:%S";
constexpr const char* kFallbackDate = "%d.%m.%Y";
constexpr const char* kFallbackTime = "%H:%M:%S";
constexpr const char* kDefaultAmPm = "%I:%M:%S %p";

char Lower(char c)
{
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Walks a locale (strftime) format and hands each conversion letter, with
// glibc's flags and E/O modifiers removed, to convert, which appends its
// replacement to out or returns false for a conversion it does not know.
template <typename Convert>
std::optional<std::string> Rewrite(std::string_view format, Convert convert)
{
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        std::size_t j = i + 1;
        while (j < format.size() && std::string_view("-_0^#").find(format[j]) != std::string_view::npos)
            ++j;
        if (j + 1 < format.size() && (format[j] == 'E' || format[j] == 'O') && IsAsciiLetter(format[j + 1]))
            ++j;
        if (j >= format.size())
            return std::nullopt;
        if (!convert(format[j], out))
            return std::nullopt;
        i = j;
    }
    return out;
}

// Removes each time zone conversion (%Z, %z) with one blank next to it (the
// one before, else the one after): a device's clock has no time zone.
std::string DropTimeZone(std::string_view format)
{
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            if (format[i + 1] == 'Z' || format[i + 1] == 'z') {
                if (!out.empty() && out.back() == ' ')
                    out.pop_back();
                else if (i + 2 < format.size() && format[i + 2] == ' ')
                    ++i;
                ++i;
                continue;
            }
            out += format[i++];
        }
        out += format[i];
    }
    return out;
}

bool UsesTwelveHours(std::string_view format)
{
    for (std::size_t i = 0; i + 1 < format.size(); ++i) {
        if (format[i] == '%') {
            char c = Lower(format[i + 1]);
            if (c == 'i' || c == 'l' || c == 'p')
                return true;
            ++i;
        }
    }
    return false;
}

std::optional<std::string> RewriteTime(std::string_view format, std::string_view ampm, bool nested)
{
    return Rewrite(DropTimeZone(format), [&](char c, std::string& out) {
        switch (c) {
        case 'H': case 'k': case 'I': case 'l': case 'M': case 'S':
            out += '%';
            out += c;
            break;
        case 'p': case 'P':
            out += "%p";
            break;
        case 'T':
            out += "%H:%M:%S";
            break;
        case 'R':
            out += "%H:%M";
            break;
        case 'r': {
            if (nested)
                return false;
            std::string_view inner = ampm.empty() ? std::string_view(kDefaultAmPm) : ampm;
            auto expanded = RewriteTime(inner, ampm, true);
            if (!expanded)
                expanded = RewriteTime(kDefaultAmPm, ampm, true);
            out += *expanded;
            break;
        }
        case '%':
            out += "%%";
            break;
        default:
            return false;
        }
        return true;
    });
}

}  // namespace

std::string NormalizeDateFormat(std::string_view format)
{
    auto result = Rewrite(format, [](char c, std::string& out) {
        switch (c) {
        case 'd': case 'e': case 'm': case 'y': case 'Y':
            out += '%';
            out += c;
            return true;
        case 'D':
            out += "%m/%d/%y";
            return true;
        case 'F':
            out += "%Y-%m-%d";
            return true;
        case '%':
            out += "%%";
            return true;
        default:
            return false;
        }
    });
    return result ? *result : kFallbackDate;
}

std::string NormalizeTimeFormat(std::string_view format, std::string_view ampm)
{
    auto result = RewriteTime(format, ampm, false);
    if (!result)
        return kFallbackTime;
    // A 12-hour clock needs the locale's AM and PM texts to be told apart.
    const Settings& settings = ProgramSettings();
    if (UsesTwelveHours(*result) && (settings.AmString.empty() || settings.PmString.empty()))
        return kFallbackTime;
    return *result;
}

std::string StripSeconds(std::string_view format)
{
    for (std::size_t i = 0; i + 1 < format.size(); ++i) {
        if (format[i] != '%')
            continue;
        if (Lower(format[i + 1]) == 's') {
            std::size_t start = i;
            while (start > 0 && !IsAsciiLetter(format[start - 1]))
                --start;
            std::string out(format.substr(0, start));
            out += format.substr(i + 2);
            return out;
        }
        ++i;  // the letter of another conversion, or the second '%' of "%%"
    }
    return std::string(format);
}

std::string LanguageFromText(std::string_view text)
{
    std::string code;
    for (std::size_t i = 0; i < 2 && i < text.size(); ++i)
        code += static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
    if (code == "DE")
        return "Deutsch";
    if (code == "FR")
        return "Francais";
    if (code == "IT")
        return "Italiano";
    if (code == "NL")
        return "Dutch";
    return "English";
}

std::string LanguageTextFromEnvironment()
{
    for (const char* name : {"LC_MESSAGES", "LC_ALL", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return value;
    }
    return "EN";
}

void initnls()
{
    setlocale(LC_TIME, "");
    setlocale(LC_MONETARY, "");

    Settings& settings = ProgramSettings();
    settings.AmString = nl_langinfo(AM_STR);
    settings.PmString = nl_langinfo(PM_STR);

    const char* tfmt = nl_langinfo(T_FMT);
    settings.sectimeformat = NormalizeTimeFormat(tfmt && *tfmt ? tfmt : kDefaultTime, nl_langinfo(T_FMT_AMPM));
    settings.timeformat = StripSeconds(settings.sectimeformat);

    const char* dfmt = nl_langinfo(D_FMT);
    settings.dateformat = NormalizeDateFormat(dfmt && *dfmt ? dfmt : kDefaultDate);

    settings.LanguageName = LanguageFromText(LanguageTextFromEnvironment());
}

// ---- Converters ---------------------------------------------------------------

namespace {

// The parts of a time as the device gives them; hours also as a number
// when they are one.
struct TimeParts {
    std::string_view hours, minutes, seconds;
};

std::optional<int> SmallNumber(std::string_view text)
{
    if (text.empty() || text.size() > 4)
        return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (!IsDigit(c))
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Copies format, handing each conversion letter (lower case) to fill, which
// appends its value; a letter that fill does not know stands for itself.
template <typename Fill>
std::string FillFormat(std::string_view format, Fill fill)
{
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
        } else if (++i < format.size()) {
            if (!fill(Lower(format[i]), out))
                out += format[i];
        }
    }
    return out;
}

std::string FormatTime(std::string_view format, const TimeParts& parts)
{
    // The hour as a number, or -1 when the device gave none in range.
    int hour = SmallNumber(parts.hours).value_or(-1);
    if (hour > 23)
        hour = -1;
    return FillFormat(format, [&](char c, std::string& out) {
        char buf[32];
        switch (c) {
        case 'h':
            out += parts.hours;
            return true;
        case 'k':
        case 'i':
        case 'l':
            if (hour < 0) {
                out += parts.hours;
                return true;
            }
            if (c == 'k')
                std::snprintf(buf, sizeof buf, "%d", hour);
            else
                std::snprintf(buf, sizeof buf, c == 'i' ? "%02d" : "%d", (hour + 11) % 12 + 1);
            out += buf;
            return true;
        case 'p':
            if (hour >= 0)
                out += hour < 12 ? ProgramSettings().AmString : ProgramSettings().PmString;
            return true;
        case 'm':
            out += parts.minutes;
            return true;
        case 's':
            out += parts.seconds;
            return true;
        default:
            return false;
        }
    });
}

// One number taken from typed text by a conversion.
struct Taken {
    bool seen = false;   // the conversion was reached
    int digits = 0;      // how many digits it took
    long value = 0;      // capped, so that a long run cannot overflow
    std::size_t end = 0; // where in the text its digits ended
};

// What typed text gave for each conversion letter (lower case).
struct Reading {
    Taken day, month, year, hour, minute, second;
    bool twelve = false;  // the hour was read by %I or %l
    bool pm = false;
    bool ampmSeen = false;  // an AM or PM text was read
    // Text still being typed: an AM or PM text begun at its end passes.
    bool partial = false;
    // A year shown as this text (the year wildcard) is read as no year.
    std::string_view wildcard;
    bool wildcardSeen = false;
    std::size_t used = 0;  // how much of the text the format took
};

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (prefix.empty() || text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (Lower(text[i]) != Lower(prefix[i]))
            return false;
    return true;
}

void TakeDigits(std::string_view text, std::size_t& pos, Taken& into)
{
    into.seen = true;
    into.digits = 0;
    into.value = 0;
    while (pos < text.size() && IsDigit(text[pos])) {
        if (into.value < 1000000)
            into.value = into.value * 10 + (text[pos] - '0');
        ++into.digits;
        ++pos;
    }
    into.end = pos;
}

void SkipBlanks(std::string_view text, std::size_t& pos)
{
    while (pos < text.size() && text[pos] == ' ')
        ++pos;
}

// Walks format and text together until either ends.  Returns false when a
// literal character of the format does not match the text.
bool ReadFormat(std::string_view format, std::string_view text, bool isDate, Reading& r)
{
    std::size_t f = 0, t = 0;
    while (f < format.size() && t < text.size()) {
        if (format[f] != '%' || f + 1 >= format.size()) {
            if (format[f] != text[t])
                return false;
            ++f;
            ++t;
            continue;
        }
        char c = Lower(format[f + 1]);
        f += 2;
        if (isDate) {
            switch (c) {
            case 'e': SkipBlanks(text, t); [[fallthrough]];
            case 'd': TakeDigits(text, t, r.day); break;
            case 'm': TakeDigits(text, t, r.month); break;
            case 'y':
                TakeDigits(text, t, r.year);
                if (r.year.digits == 0 && !r.wildcard.empty() && text.substr(t).starts_with(r.wildcard)) {
                    t += r.wildcard.size();
                    r.wildcardSeen = true;
                }
                break;
            case '%':
                if (text[t++] != '%')
                    return false;
                break;
            default: break;
            }
            continue;
        }
        switch (c) {
        case 'k': SkipBlanks(text, t); [[fallthrough]];
        case 'h': TakeDigits(text, t, r.hour); break;
        case 'l': SkipBlanks(text, t); [[fallthrough]];
        case 'i':
            TakeDigits(text, t, r.hour);
            r.twelve = true;
            break;
        case 'm': TakeDigits(text, t, r.minute); break;
        case 's': TakeDigits(text, t, r.second); break;
        case 'p': {
            std::string_view rest = text.substr(t);
            // The longer text first, in case one begins with the other.
            const Settings& settings = ProgramSettings();
            bool amFirst = settings.AmString.size() >= settings.PmString.size();
            const std::string& first = amFirst ? settings.AmString : settings.PmString;
            const std::string& second = amFirst ? settings.PmString : settings.AmString;
            if (StartsWithNoCase(rest, first)) {
                r.pm = !amFirst;
                r.ampmSeen = true;
                t += first.size();
            } else if (StartsWithNoCase(rest, second)) {
                r.pm = amFirst;
                r.ampmSeen = true;
                t += second.size();
            } else if (r.partial && (StartsWithNoCase(first, rest) || StartsWithNoCase(second, rest))) {
                t = text.size();
            } else if (!first.empty() || !second.empty()) {
                return false;
            }
            break;
        }
        case '%':
            if (text[t++] != '%')
                return false;
            break;
        default: break;
        }
    }
    r.used = t;
    return true;
}

bool IsLeapYear(long year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(long month, long year)
{
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && year != 0 && !IsLeapYear(year))
        return 28;
    return days[month - 1];
}

bool ReadTime(std::string& out, std::string_view format, std::string_view text, bool withSeconds)
{
    Reading r;
    if (!ReadFormat(format, text, false, r))
        return false;
    long hour = r.hour.value;
    if (r.twelve) {
        if (hour > 12)
            return false;
        hour = hour % 12 + (r.pm ? 12 : 0);
    }
    if (hour > 23 || r.minute.value > 59 || r.second.value > 59)
        return false;
    char buf[64];
    if (withSeconds)
        std::snprintf(buf, sizeof buf, "%02ld:%02ld:%02ld", hour, r.minute.value, r.second.value);
    else
        std::snprintf(buf, sizeof buf, "%02ld:%02ld", hour, r.minute.value);
    out = buf;
    return true;
}

}  // namespace

std::string DateToLocale(std::string_view date, bool yearWildcard)
{
    auto part = [&](std::size_t pos, std::size_t len) {
        return pos < date.size() ? date.substr(pos, len) : std::string_view();
    };
    std::string_view day = part(0, 2), month = part(2, 2), year = part(4, 4);
    if (yearWildcard && year.find_first_not_of('0') == std::string_view::npos)
        year = AppRes.yearwildcardstring;
    return FillFormat(ProgramSettings().dateformat, [&](char c, std::string& out) {
        switch (c) {
        case 'd': case 'e': out += day; return true;
        case 'm': out += month; return true;
        case 'y': out += year; return true;
        default: return false;
        }
    });
}

std::string DottedDateToLocale(std::string_view text)
{
    std::string parts[3];
    std::size_t k = 0;
    for (char c : text) {
        if (c == '.' && k < 2 && !parts[k].empty())
            ++k;
        else if (IsDigit(c))
            parts[k] += c;
        else
            return std::string(text);
    }
    if (k != 2 || parts[0].size() > 2 || parts[1].size() > 2 || parts[2].size() != 4)
        return std::string(text);
    const int day = std::atoi(parts[0].c_str()), month = std::atoi(parts[1].c_str());
    if (day < 1 || day > 31 || month < 1 || month > 12)
        return std::string(text);
    char date[16];
    std::snprintf(date, sizeof date, "%02d%02d%s", day, month, parts[2].c_str());
    return DateToLocale(date, false);
}

namespace {

// The date DDMMYYYY of what a reading took; false when the year has three or
// more than four digits or the day or month is out of range.
bool DateOfReading(std::string& out, const Reading& r)
{
    long year = r.year.value;
    switch (r.year.digits) {
    case 0: year = 0; break;
    case 1: case 2: year += year < 69 ? 2000 : 1900; break;
    case 4: break;
    default: return false;
    }
    long month = r.month.value, day = r.day.value;
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(month, year))
        return false;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02ld%02ld%04ld", day, month, year);
    out = buf;
    return true;
}

}  // namespace

bool DateFromLocale(std::string& out, std::string_view text)
{
    Reading r;
    return ReadFormat(ProgramSettings().dateformat, text, true, r) && DateOfReading(out, r);
}

std::string TimeToLocale(std::string_view time)
{
    std::size_t colon = time.find(':');
    TimeParts parts;
    parts.hours = time.substr(0, colon);
    if (colon != std::string_view::npos)
        parts.minutes = time.substr(colon + 1);
    return FormatTime(ProgramSettings().timeformat, parts);
}

std::string SecTimeToLocale(std::string_view time)
{
    TimeParts parts;
    std::size_t first = time.find(':');
    parts.hours = time.substr(0, first);
    if (first != std::string_view::npos) {
        std::size_t second = time.find(':', first + 1);
        parts.minutes = time.substr(first + 1, second == std::string_view::npos ? std::string_view::npos
                                                                                : second - first - 1);
        if (second != std::string_view::npos)
            parts.seconds = time.substr(second + 1);
    }
    return FormatTime(ProgramSettings().sectimeformat, parts);
}

bool TimeFromLocale(std::string& out, std::string_view text)
{
    return ReadTime(out, ProgramSettings().timeformat, text, false);
}

bool SecTimeFromLocale(std::string& out, std::string_view text)
{
    return ReadTime(out, ProgramSettings().sectimeformat, text, true);
}

bool DateTextFits(std::string_view text)
{
    Reading r;
    r.partial = true;
    return ReadFormat(ProgramSettings().dateformat, text, true, r);
}

bool SecTimeTextFits(std::string_view text)
{
    Reading r;
    r.partial = true;
    return ReadFormat(ProgramSettings().sectimeformat, text, false, r);
}

namespace {

bool OneOrTwo(const Taken& part)
{
    return part.digits == 1 || part.digits == 2;
}

// Hours (one or two digits) and minutes (two) given, seconds (two) when the
// format reached them, and the AM or PM text on a 12-hour clock; the whole
// text read.  A text that stops right after the minutes has no seconds.
bool FullTime(std::string& out, std::string_view format, std::string_view text, bool withSeconds)
{
    Reading r;
    if (!ReadFormat(format, text, false, r) || r.used != text.size())
        return false;
    if (!OneOrTwo(r.hour) || r.minute.digits != 2)
        return false;
    if (r.second.seen ? r.second.digits != 2 : (withSeconds && r.minute.end != text.size()))
        return false;
    // On a 12-hour clock the hour means nothing without its AM or PM.
    const Settings& settings = ProgramSettings();
    if (r.twelve && !r.ampmSeen && (!settings.AmString.empty() || !settings.PmString.empty()))
        return false;
    return ReadTime(out, format, text, withSeconds);
}

}  // namespace

bool FullDateFromLocale(std::string& out, std::string_view text, bool yearWildcard)
{
    Reading r;
    if (yearWildcard)
        r.wildcard = AppRes.yearwildcardstring;
    if (!ReadFormat(ProgramSettings().dateformat, text, true, r) || r.used != text.size())
        return false;
    if (!OneOrTwo(r.day) || !OneOrTwo(r.month))
        return false;
    // The year: two or four digits; with the wildcard also the wildcard's
    // text or none at all, which stand for any year.
    const bool anyYear = yearWildcard && (r.wildcardSeen || r.year.digits == 0);
    if (!anyYear && r.year.digits != 2 && r.year.digits != 4)
        return false;
    return DateOfReading(out, r);
}

bool FullTimeFromLocale(std::string& out, std::string_view text)
{
    return FullTime(out, ProgramSettings().timeformat, text, false);
}

bool FullSecTimeFromLocale(std::string& out, std::string_view text)
{
    return FullTime(out, ProgramSettings().sectimeformat, text, true);
}

std::string DateRuleText()
{
    // The words in the order of the locale's date form.
    std::vector<std::string> words;
    auto add = [&](const char* word) {
        if (std::find(words.begin(), words.end(), word) == words.end())
            words.emplace_back(word);
    };
    FillFormat(ProgramSettings().dateformat, [&](char c, std::string&) {
        switch (c) {
        case 'd': case 'e': add(AppRes.ruledaystring); return true;
        case 'm': add(AppRes.rulemonthstring); return true;
        case 'y': add(AppRes.ruleyearstring); return true;
        default: return false;
        }
    });
    for (const char* word : {AppRes.ruledaystring, AppRes.rulemonthstring, AppRes.ruleyearstring})
        add(word);
    // Words that read alike (resources not loaded) count once: three all the same.
    words.resize(3, words.empty() ? std::string() : words.back());
    return FormatText(AppRes.ruledatemsg, words[0].c_str(), words[1].c_str(), words[2].c_str(),
                      DateToLocale("28122000", false).c_str());
}

std::string TimeRuleText(bool withSeconds)
{
    return FormatText(AppRes.ruletimemsg,
                      (withSeconds ? SecTimeToLocale("22:30:15") : TimeToLocale("22:30")).c_str());
}
