#pragma once
// Merged table rows.  Some devices keep at most a few characters in one
// cell; a longer value is stored in several rows of its table, one part a
// row, named after the value with a separator and the part number:
//
//     acl#0 = ab,     acl#1 = cdefg     acl#2 = h
//
// A table with MERGE_ENTRYS joins such rows into one row ("acl" holding
// "ab,cdefgh") when the configuration dialog is filled, and splits values
// that are too long into rows again on OK.
//
// Joining: a name "base<sep>n", n a whole decimal number, is a part of
// base; the parts of a base join only when one of them is numbered 0.  They
// join into that row (the first such row when there are several), in number
// order (row order among equal numbers); the other parts' rows are removed
// and every later row moves down one number.  Every other row stays as it is.
//
// Splitting: a value longer than the part length keeps its first part (up
// to the last break character within the part length, else the part
// length) and hands the rest to the first free row number after its own,
// which is visited and split again in its turn.  A row named base<sep>n (n a
// whole number) gives the new row base<sep>n+1; any other name - one
// without the separator, with a suffix that is no whole number, or none at
// all - becomes name<sep>0 and the new row name<sep>1.  The new row takes a
// copy of the row's other cells, all in the cell form.  A part length below
// 1 splits nothing; a value whose rest finds no free row number (the last
// one is 65534) stays whole.
#include <string_view>

#include "device/snmp.h"

// Both work on the rows of a table node, its children 1 to 65534; column 1
// holds a row's name, the merge column (another one) its value.
// Joins the parts in a table node; true when a row changed.
bool JoinMergedRows(SNMPNode& table, int mergeCol, char sep);
// Splits the values longer than partLen; true when a row changed.
bool SplitMergedRows(SNMPNode& table, int mergeCol, int partLen, char sep, std::string_view breakChars);
