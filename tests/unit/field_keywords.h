#pragma once
// Every field keyword a description or a wizard knows, written out here so
// that a keyword lost from the reader's table shows in the tests.
#include <string_view>

struct KnownFieldKeyword {
    std::string_view keyword;
    bool wizardOnly = false;
};

inline constexpr KnownFieldKeyword kKnownFieldKeywords[] = {
    {"ENTRYFIELD_TEXT"},
    {"ENTRYFIELD_DATE"},
    {"ENTRYFIELD_TIME"},
    {"READONLY_TEXT"},
    {"ENTRYFIELD_NUMERIC"},
    {"ENTRYFIELD_NUMBERS"},
    {"ENTRYFIELD_IPADDRESS"},
    {"ENTRYFIELD_HEX"},
    {"SEPARATOR"},
    {"STATIC_TEXT"},
    {"STATIC_ICON", true},
    {"SELECTION_LIST"},
    {"SELECTION_LIST_FROM_TABLE"},
    {"SELECTION_BUTTONS"},
    {"ONOFF_SWITCH"},
    {"NUMERIC_SLIDER"},
    {"TABLE"},
};
