// What merged rows will do: rows that a device stores split are joined when
// the dialog is filled and split again on OK.  Until that exists, these do
// nothing: the table and its rows stay as the device sent them.
#include "config/fieldtypes.h"

void RemergeTable(ConfigField&) {}
void UnmergeTable(ConfigField&) {}
