#pragma once
// The user's language and the locale's date and time formats, kept in the
// program's settings (util/settings.h: LanguageName, dateformat,
// sectimeformat, timeformat, AmString, PmString).
//
// Devices exchange dates as eight digits DDMMYYYY and times as HH:MM or
// HH:MM:SS; the converters below turn those into the locale's forms for
// display and read typed text back.
//
// A format's conversions are read without regard to the letter's case
// (%d and %D are the same): a date format uses %D, %M and %Y (day, month,
// year; %E is a day too), a time format %H, %M and %S, and for a 12-hour
// clock %I (hour 1 to 12) and %P (the locale's AM or PM text); %K and %L
// are a 24- and a 12-hour hour without the leading zero.  "%%" is a '%'.
// Locale formats are normalised once by initnls: %T, %R, %r and %F are
// expanded, a time zone (%Z) is dropped, the flags and modifiers of glibc
// ("%-d", "%Od") are removed, and a format that still holds another
// conversion is replaced by "%d.%m.%Y" or "%H:%M:%S".
#include <string>
#include <string_view>

// Takes the locale of the environment for the time and monetary categories,
// sets the formats and the language name of the program's settings.
void initnls();

// The language name for a language text such as "de_DE.UTF-8": decided by
// its first two letters in any case.
std::string LanguageFromText(std::string_view text);
// The language text that initnls uses: the first of LC_MESSAGES, LC_ALL
// and LANG that is set and not empty, else "EN".
std::string LanguageTextFromEnvironment();

// Normalisation of a locale format, as initnls does it (see above).  ampm is
// the locale's 12-hour time format for "%r" (empty: "%I:%M:%S %p").
std::string NormalizeDateFormat(std::string_view format);
std::string NormalizeTimeFormat(std::string_view format, std::string_view ampm);
// The format without its first %S and the characters other than letters
// before it, back to the last letter: "%H:%M:%S" gives "%H:%M".
std::string StripSeconds(std::string_view format);

// Date DDMMYYYY (as far as it reaches) to the locale's form.  With
// yearWildcard a year that is empty or all '0' shows the text resource
// yearwildcardstring.
std::string DateToLocale(std::string_view date, bool yearWildcard);
// A date as a device or a saved file writes it for people, day, month and
// four-digit year joined by '.' ("3.6.2002", "03.06.2002"), in the
// locale's form; any other text is given back as it is.
std::string DottedDateToLocale(std::string_view text);
// Typed text in the locale's form to DDMMYYYY.  A one- or two-digit year
// becomes a four-digit one (00 to 68: 2000 to 2068, 69 to 99: 1969 to 1999);
// a missing year gives 0000.  Returns false, leaving out unchanged, when a
// literal character of the format does not match, the year has three or
// more than four digits, or the day or month is out of range.
bool DateFromLocale(std::string& out, std::string_view text);

// HH:MM to the locale's form without seconds, HH:MM:SS to the form with.
std::string TimeToLocale(std::string_view time);
std::string SecTimeToLocale(std::string_view time);
// Typed text to HH:MM or HH:MM:SS.  Returns false, leaving out unchanged,
// when a literal character does not match, the AM/PM text is neither of the
// locale's, or a value is out of range (hours 0 to 23, or 1 to 12 on a
// 12-hour clock; minutes and seconds 0 to 59).  Missing parts are 0.
bool TimeFromLocale(std::string& out, std::string_view text);
bool SecTimeFromLocale(std::string& out, std::string_view text);

// While typing: true when text has no literal mismatch against the date or
// the time format (with seconds).  Partial text passes, an AM or PM text
// begun at the end included, and so do numbers out of range.
bool DateTextFits(std::string_view text);
bool SecTimeTextFits(std::string_view text);

// The readers for a value the user gives as finished (a field's OK, the
// clock dialog's OK): the text must be read whole, nothing left over, and
// give every part as digits: day and month with one or two, the year with
// two or four (with yearWildcard also the year wildcard's text or none,
// which stand for any year, 0000); hours with one or two, minutes and
// seconds with two, and the AM or PM text on a 12-hour clock.  The seconds
// of FullSecTimeFromLocale may be left out (0) by a text that ends after
// the minutes.  False for anything less, leaving out unchanged.
bool FullDateFromLocale(std::string& out, std::string_view text, bool yearWildcard = false);
bool FullTimeFromLocale(std::string& out, std::string_view text);
bool FullSecTimeFromLocale(std::string& out, std::string_view text);

// The rule texts of the boxes that refuse a typed date or time: the date's
// parts named in the order of the locale's form, with a sample date; the
// time with a sample (with seconds for the clock dialog).
std::string DateRuleText();
std::string TimeRuleText(bool withSeconds);
