#pragma once
// The description and wizard catalogues of the library directory (LIBPATH).
//
// A description file (*.DSC, suffix in any case) is known by its first
// VERSION line:
//
//     VERSION "TYPE VERSION[#MASK]" [LANGUAGE] [MASK]
//
// The token's last blank splits the device type (a pattern, so one file can
// serve several types) from the firmware version; the option mask follows
// a '#' in the token, or stands in the second argument when a STRINGTABLE
// line came before, else in the third.  A mask "!MASK" is negated.  File
// masks take the C number forms (0x hexadecimal, 0 octal).
//
// Wizard files (*.WIZ) hold WIZARD lines, each naming the devices it
// applies to; see EnumWIZFiles.  The directory is read anew on every call.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "util/items.h"

// Called for every catalogued description file in directory order; a false
// result ends the scan.
using DSCScanProc = std::function<bool(const std::string& path, const std::string& type,
                                       const std::string& version, int mask, bool negated)>;

// The description file of a device: the first in directory order whose type
// pattern matches, whose version begins the device's version and whose
// option mask the feature word satisfies.  Empty when none.
std::string FindDSCFile(std::string_view type, std::string_view version, int featureWord);

// A message about a description or wizard file that was not found, followed
// on a line of its own by the library folder that was searched (libfoldermsg;
// a relative LIBPATH is shown as the absolute path it stands for).
std::string NamingLibraryFolder(const std::string& message);

// Every description file with its display name ("TYPE VERSION" and the
// names of its option bits), sorted by name without regard to case; equal
// names keep the directory order.
struct DSCCatalog {
    std::vector<std::string> EnumFiles;
    std::vector<std::string> EnumNames;
    // The scanned identity of each file: its type pattern and version.
    std::vector<std::string> EnumTypes;
    std::vector<std::string> EnumVersions;
    int EnumCnt() const { return static_cast<int>(EnumFiles.size()); }
};
DSCCatalog EnumDSCFiles();

// One wizard that applies to a device in the current language.
struct WizardEntry {
    std::string FileName;   // path of the wizard file
    std::string WizID;      // the wizard's short name
    std::string WizName;    // its description, shown in lists
    long WizOffset = 0;     // byte offset just behind the WIZARD line
    SymTab WizStringTable;  // texts defined before it in the file
};
// The applicable wizards in directory order, and in file order within a
// file.
std::vector<WizardEntry> EnumWIZFiles(std::string_view type, std::string_view version, int featureWord, int hwMask);
