#pragma once
// The application text resources: every message, title, word and label that
// the program shows, loaded once at start from the resource file of class
// "Ortelcraft" (see resources_x.h for loading through the toolkit).
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "util/resource_list.h"

// One text field per resource, in table order.  Every text is read-only and
// never null: a resource missing from the file is the empty text.
struct AppResources {
#define ORTEL_RES_FIELD(name, ...) const char* name = "";
    ORTEL_TEXT_RESOURCES(ORTEL_RES_FIELD, ORTEL_RES_FIELD, ORTEL_RES_FIELD)
    ORTEL_OWN_TEXT_RESOURCES(ORTEL_RES_FIELD, ORTEL_RES_FIELD, ORTEL_RES_FIELD)
#undef ORTEL_RES_FIELD
};

extern AppResources AppRes;

// One row of the resource table.
struct ResourceInfo {
    const char* name;
    std::string className;
    std::size_t offset;   // of the field in AppResources
    const char* args;     // argument letters of a format, or nullptr for a plain text
    const char* builtin;  // built-in English text of a format, or nullptr

    const char*& In(AppResources& res) const
    {
        return *reinterpret_cast<const char**>(reinterpret_cast<char*>(&res) + offset);
    }
};

// The table of all text resources: the fixed list in its order, then the
// program's own further texts.
const std::vector<ResourceInfo>& TextResourceTable();
constexpr std::size_t kTextResourceCount = 193;   // the fixed list
constexpr std::size_t kOwnTextResourceCount = 60;  // further texts

// Replaces every format resource whose conversions do not fit its arguments
// by its built-in English text and writes one line naming it to err.  An
// empty text (resource missing) is left empty.  Returns the number replaced.
int CheckFormatResources(AppResources& res, std::FILE* err);

// Reads an X resource file (app-defaults syntax: "spec: value" lines, '!'
// comments, backslash escapes and continuation lines).  Returns the entries
// in file order; false when the file cannot be read.
struct ResourceLine {
    std::string spec;
    std::string value;
    int line;
};
bool ReadResourceFile(const std::string& path, std::vector<ResourceLine>& out);

// Fills res from the "Ortelcraft.<name>" entries of a resource file, without
// the toolkit (tests and tools that run without a display).  The texts are
// kept for the life of the process.  Format resources are checked as at
// start.  Returns false when the file cannot be read.
bool LoadResourcesFromFile(const std::string& path, AppResources& res);
