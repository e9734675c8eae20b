// What the table's own dialogs will do: the list and row dialogs open from
// the table's control and its static row entries.  Until they exist, these
// do nothing: the table and its rows stay as the device sent them.
#include "config/fieldtypes.h"
#include "config/table.h"

void PopupListTable(ConfigField&) {}
// The row dialog opens for TabField::EntryRow(entry).
void PopupSingleTable(ConfigField&, int) {}
