#pragma once
// The line reader of description (*.DSC) and wizard (*.WIZ) files.
//
// It hands its caller the next effective line and applies, unseen by the
// caller, the directives that make lines depend on the device and the user:
//
//     feature_mask [!]MASK     lines below need a feature bit of MASK (or,
//                              negated, none of them); empty: no condition
//     hardware_mask [!]MASK    the same for the hardware bits
//     config_mode N            0 all users, 1 simple level only, 2 expert only
//     stringtable LANGUAGE     the "string" lines below belong to LANGUAGE
//     string NAME [,] TEXT     the text of the item "str.NAME"
//
// Directive words count in any case and as prefixes ("FEATURE_MASKS" is a
// feature_mask line).  A '#' in column 1 makes a comment, a ';' outside
// double quotes starts a remark that is cut off.  At the end of the file the
// reader gives "END", on every further call.
//
// A field reader that has read the first line of the next block pushes it
// back with IsBlockKeyword, and the next ReadDescLine returns it again.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "util/items.h"
#include "util/linesource.h"

class ConfigField;

struct DescReader {
    std::FILE* File = nullptr;  // set by the caller, who also closes it
    int FeatureWord = 0;        // the device's feature bits; -1: every feature
    int FeatureMask = 0;        // condition of the last feature_mask; 0: none
    int FeatureNeg = 0;
    int HwMask = 0;             // the device's hardware bits
    int HardwareMask = 0;       // condition of the last hardware_mask; 0: none
    int HardwareNeg = 0;
    int ConfigMode = 0;         // last config_mode: 0, 1 or 2
    int UserLevel = 0;          // USERLEVEL when the reader was prepared
    int HexIds = 0;             // ids of this file are in the hexadecimal form
    long LinePos = 0;           // byte offset at which the last line began
    int LineNo = 0;             // physical lines read so far
    SymTab StrTab;              // texts of the "string" directives taken
    int StrTabState = 3;        // string-table selection, 3 down to 0
    std::string LastTableMenu;  // argument of the last STATIC_TABLE_MENU
    ConfigField* LastTable = nullptr;  // the TABLE field read last
    // Set by the wizard parser: CPY and STATIC_ICON start blocks too, so
    // that an action behind a field is not taken for one of its attributes.
    bool WizardKeywords = false;

    // The line source over File, made at the first read.  Whoever reads the
    // rest of the file in another form (a configuration text at the end of
    // a description) reads it from here, never from the FILE.
    LineSource& Source();
    // True once "END" was given for the end of the file (and until the
    // reader is positioned elsewhere).
    bool AtEnd() const { return returnedEnd_; }
    // True once a read ran into the end of the file (the parser's loop
    // condition; the last line may still have been returned).
    bool FileEnded() const { return eof_; }
    // The caller has read the rest of the file from Source(): from now on
    // the reader gives "END".
    void MarkEnd() { eof_ = true; }
    // Continues reading at a byte offset of the file (a wizard's body, the
    // start of a second pass).  Conditions and string tables stay as they
    // are.  False when the file cannot be positioned there.
    bool Seek(long offset);

private:
    friend bool ReadDescLine(DescReader& reader, std::string& line);
    friend bool IsBlockKeyword(DescReader& reader, std::string_view keyword);

    std::unique_ptr<LineSource> source_;
    std::FILE* sourceFile_ = nullptr;
    bool eof_ = false;          // a read ran into the end of the file
    bool returnedEnd_ = false;  // the last call gave "END" for the end
};

// Prepares a reader: the arguments, USERLEVEL as it is now, the string-table
// state 3 and every condition cleared.  File is left to the caller.
void InitDescReader(DescReader& reader, int hexIds, int featureWord, int hwMask);

// The next effective line into line, or "END" at the end of the file.
// Returns false exactly when "END" stands for the end of the file (a line
// that reads "END" returns true).
bool ReadDescLine(DescReader& reader, std::string& line);

// True when keyword (the first item of the line just read) starts a new
// block; the reader then steps back so that the next ReadDescLine returns
// that line again (at the end of the file it stays at the end).
bool IsBlockKeyword(DescReader& reader, std::string_view keyword);
