#pragma once
// The options dialog and the about box without the widgets: what the
// dialog's controls show for the options, how OK turns their states back
// into options, and the about text.
#include <array>
#include <string>
#include <string_view>

#include "util/settings.h"

// The range of the block size slider.  The TFTP client clamps to it too.
inline constexpr int kTftpSliderMin = 512;
inline constexpr int kTftpSliderMax = 1436;

// The check toggles of the dialog, each with the option it shows.
struct OptionToggle {
    const char* Widget;
    int Settings::*Option;
};
inline constexpr int kOptionToggleCount = 8;
extern const std::array<OptionToggle, kOptionToggleCount> OptionToggles;

// The states of the dialog's controls.
struct OptionsForm {
    bool Expert = false;  // "LevelExpertButton" set ("LevelSimpleButton" not)
    std::array<bool, kOptionToggleCount> Toggles{};  // in OptionToggles order
    std::string SearchTimeout;  // "LANSearchTimeoutInp"
    std::string Telnet;         // "TelnetInp"
    std::string Monitor;        // "MonitorInp"
    std::string Browser;        // "BrowserInp"
    int TftpSize = kTftpSliderMin;  // "TFTPSlider"
};

// The controls as an opening of the dialog sets them from the options.
OptionsForm OptionsToForm();

// OK: every option takes the state of its control; the toggles give 0 or 1,
// USERLEVEL the expert toggle's state; a search time-out text that
// ReadSearchTimeout refuses keeps the old value.
void ApplyOptionsForm(const OptionsForm& form);

// "Mmm dd yyyy" (the compiler's date) as "yyyy-mm-dd"; the text as it is
// when it has not that form.
std::string IsoBuildDate(std::string_view compilerDate);
// The compiler's date in the locale's date form (the text as it is when it
// has not the compiler's form).
std::string LocaleBuildDate(std::string_view compilerDate);

// The about text: the program's name, the platform line, an empty line,
// "Version <version>", an empty line, "Built <date>".
std::string AboutText(std::string_view platform, std::string_view version, std::string_view date);
// The same with this build's platform, version and date.
std::string AboutText();
