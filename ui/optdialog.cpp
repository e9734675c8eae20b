/*
 * Converts between the program's Settings and the OptionsForm states of the options dialog in both
 * directions, and builds the about text. OptionsToForm reads every option into its control's
 * state, and ApplyOptionsForm writes each state back. Toggles and the TFTP block size are
 * normalised on the way, to 0 or 1 and to the slider's range. The build date is turned from the
 * compiler's form into ISO form and then into the locale's form.
 */
#include "ui/optdialog.h"

#include <algorithm>
#include <cstdio>

#include "util/items.h"
#include "util/nls.h"
#include "util/settings.h"

#ifndef ORTEL_PLATFORM
// Without a platform set at build time, the about text shows "unknown" on its platform line.
#define ORTEL_PLATFORM "unknown"
#endif
#ifndef ORTEL_VERSION
#define ORTEL_VERSION "0"
#endif

// The index of each entry is also its index in OptionsForm::Toggles and in the dialog's toggle
// widgets; the dialog finds each slot by the widget name given here.
const std::array<OptionToggle, kOptionToggleCount> OptionToggles = {{
    {"AckEraseButton", &Settings::AckErase},
    {"AckUploadButton", &Settings::AckUpload},
    {"AckFirmswitchButton", &Settings::AckFirmSwitch},
    {"AckWriteConfButton", &Settings::AckWriteConf},
    {"AckQuitButton", &Settings::AckQuit},
    {"RevLookupButton", &Settings::DoReverse},
    {"NewDevAssistButton", &Settings::AutoStartAssist},
    {"AutoSearchButton", &Settings::AutoSearch},
}};

namespace {

constexpr int kMinSearchTimeout = 1;
constexpr int kMaxSearchTimeout = 3600;

}  // namespace

// What the slider shows for a TFTPSIZE: the value clamped to its range.
static int TftpSliderValue(int tftpSize)
{
    // For example, a block size of 300 shows as 512 and one of 2000 shows as 1436.
    return std::clamp(tftpSize, kTftpSliderMin, kTftpSliderMax);
}

OptionsForm OptionsToForm()
{
    const Settings& settings = ProgramSettings();
    OptionsForm form;
    // Any nonzero USERLEVEL shows as expert, and ApplyOptionsForm writes it back as 1, so a level
    // of 2 becomes 1 after OK.
    form.Expert = settings.UserLevel != 0;
    for (std::size_t i = 0; i < OptionToggles.size(); ++i)
        form.Toggles[i] = settings.*OptionToggles[i].Option != 0;
    form.SearchTimeout = std::to_string(settings.LanSearchTimeout);
    form.Telnet = settings.TelnetCommand;
    form.Monitor = settings.MonitorCommand;
    form.Browser = settings.BrowserCommand;
    form.TftpSize = TftpSliderValue(settings.TftpBlockSize);
    return form;
}

// The search time-out that a typed text gives: a whole number by the rule
// for typed numbers (ReadWholeInt) from 1 to 3600.  False for anything
// else, the empty text included; value is then left alone.
static bool ReadSearchTimeout(std::string_view text, int& value)
{
    int typed = 0;
    if (!ReadWholeInt(text, typed) || typed < kMinSearchTimeout || typed > kMaxSearchTimeout)
        return false;
    value = typed;
    return true;
}

void ApplyOptionsForm(const OptionsForm& form)
{
    Settings& settings = ProgramSettings();
    settings.UserLevel = form.Expert ? 1 : 0;
    for (std::size_t i = 0; i < OptionToggles.size(); ++i)
        settings.*OptionToggles[i].Option = form.Toggles[i] ? 1 : 0;
    // The setting is passed by reference and is written only when the text is accepted, so text
    // such as "0" or "4000" leaves the old time-out in place.
    ReadSearchTimeout(form.SearchTimeout, settings.LanSearchTimeout);
    settings.TelnetCommand = form.Telnet;
    settings.MonitorCommand = form.Monitor;
    settings.BrowserCommand = form.Browser;
    settings.TftpBlockSize = TftpSliderValue(form.TftpSize);
}

std::string IsoBuildDate(std::string_view compilerDate)
{
    static constexpr std::string_view kMonths = "JanFebMarAprMayJunJulAugSepOctNovDec";
    // "Mmm dd yyyy", the day padded with a blank.
    if (compilerDate.size() != 11 || compilerDate[3] != ' ' || compilerDate[6] != ' ')
        return std::string(compilerDate);
    // The find is made on the month names run together; an index that is not a multiple of 3 is a
    // match across two names (for example "anF" at index 1) and is refused below. A month found at
    // index 6 gives 6 / 3 + 1 = 3.
    std::size_t at = kMonths.find(compilerDate.substr(0, 3));
    int day = 0;
    int year = 0;
    std::string dayText(compilerDate.substr(4, 2));
    if (at == std::string_view::npos || at % 3 != 0 || !ReadWholeInt(dayText, day) ||
        !ReadWholeInt(compilerDate.substr(7, 4), year) || day < 1 || day > 31)
        return std::string(compilerDate);
    char iso[16];
    std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", year, static_cast<int>(at / 3 + 1), day);
    return iso;
}

std::string LocaleBuildDate(std::string_view compilerDate)
{
    const std::string iso = IsoBuildDate(compilerDate);
    // A compiler date that could not be read comes back 11 characters long, so it fails this check
    // and is returned as it is.
    if (iso.size() != 10 || iso[4] != '-' || iso[7] != '-')
        return iso;
    // The ISO text is rearranged to day, month and year without separators: substr(8,2), then
    // substr(5,2), then substr(0,4).
    return DateToLocale(iso.substr(8, 2) + iso.substr(5, 2) + iso.substr(0, 4), false);
}

std::string AboutText(std::string_view platform, std::string_view version, std::string_view date)
{
    std::string text = "Ortelcraft\n";
    text.append(platform).append("\n\nVersion ").append(version).append("\n\nBuilt ").append(date);
    return text;
}

std::string AboutText()
{
    // The compiler takes __DATE__ from SOURCE_DATE_EPOCH when that is set.
    return AboutText(ORTEL_PLATFORM, ORTEL_VERSION, LocaleBuildDate(__DATE__));
}
