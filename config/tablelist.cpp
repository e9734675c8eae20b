/*
 * Answers every table list and row request with a fixed result and changes nothing. No list or row
 * is reported as shown, and titles, headlines, lines and index texts come back empty. The work
 * tree is nullptr, a free row index is always 1, a row apply is Ignored, sort records always
 * compare equal, and a table never holds up OK.
 */
#include "config/tablelist.h"

void SetTabDialogsView(ConfigField&, TabDialogsView*) {}
bool TabListShown(const ConfigField&) { return false; }
bool TabRowShown(const ConfigField&) { return false; }
const SNMPNode* TabWorkTree(const ConfigField&) { return nullptr; }
std::string ListDialogTitle(const ConfigField&) { return {}; }
std::vector<std::string> ListHeadlines(const ConfigField&) { return {}; }
std::vector<TabLine> ListLines(const ConfigField&) { return {}; }
int ListLineRow(const ConfigField&, int) { return 0; }
void PopupListTable(ConfigField&) {}
void RebuildListTable(ConfigField&) {}
void PutListTable(ConfigField&, int, bool) {}
void ApplyTabListList(ConfigField&) {}
void CloseTabListList(ConfigField&) {}
void AddTabListList(ConfigField&) {}
void EditTabListList(ConfigField&, int) {}
void EditTabListList2(ConfigField&, int) {}
void CopyTabListList(ConfigField&, int) {}
void DeleteTabListList(ConfigField&, int) {}
void SortTabList(ConfigField&, int) {}
int CompareSortRecords(const TabSortRecord&, const TabSortRecord&) { return 0; }
void PopupSingleTable(ConfigField&, int) {}
void PopupSingleTabEdit(ConfigField&) {}
std::string RowDialogTitle(const ConfigField&) { return {}; }
int GetFreeTabIndex(const ConfigField&) { return 1; }
std::string FormatTabIndex(const ConfigField&, int) { return {}; }
TabRowResult ApplyTabRow(ConfigField&) { return TabRowResult::Ignored; }
void CancelTabRow(ConfigField&) {}
bool TabReadyForOK(ConfigField&) { return true; }
void WriteTabLists(ConfigField&) {}
void CloseTabDialogs(ConfigField&) {}
