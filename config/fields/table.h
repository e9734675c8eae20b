#pragma once
// The table field: one table of the configuration, a node whose children
// are rows numbered from 1, each row one cell per column.
//
//   TABLE id
//     DESCRIPTION label [, print name]   HELP_ID n   ARRANGE n
//     NUM_COLUMNS n                      the next n fields are the columns
//                                        (0: every field up to SECTION/GROUP)
//     STATIC_TABLE_MENU a [, b [, c [, value, index ...]]]
//                                        a static table: one menu entry per
//                                        row, labelled by column a's item,
//                                        b's item in parentheses, a picture
//                                        chosen by column c's value
//     STATIC_TABLE_OVERLAY               the menu of the table read last
//     STATIC_TABLE_JOIN flag   MAX_ITEMS n   AUTO_INDEX column [, width]
//     MERGE_ENTRYS column [, separator [, breaks [, fill]]]
//     DEFAULT_ADD first, item, item ...  a row the Reset puts in
//
// The fields after the TABLE line are its columns: they live in the row
// dialog, not in the section.  A table writes nothing itself: its rows change
// in the dialog's tree only through its row and list dialogs and the
// defaults, so an unchanged table goes back exactly as the device sent it.
//
// The model computes the static row menu as data at every Print (shown or
// not); the view (table_x.cpp) builds its widgets from it.
#include <string>
#include <vector>

#include "config/field.h"

class TabDialogsView;

// One entry of a static table's row menu.
struct TabMenuEntry {
    int Row = 0;           // the real row number it edits
    std::string Text;      // the push button's label
    // The picture column: no pair matched (a blank label), a pair with a
    // picture, or a pair whose index names no picture.
    enum PictureKind { NoPair, WithPicture, BadIndex } Kind = NoPair;
    int Picture = 0;       // WithPicture: 0..7, the picture 112 + Picture

    bool operator==(const TabMenuEntry&) const = default;
};

class TabField : public ConfigField {
public:
    TabField() : ConfigField(CfgTabField) {}
    ~TabField() override;

    // ---- Attributes (TabData) ------------------------------------------------
    int MenuCol = 0;       // above 0: a static table
    int MenuTextCol = 0;
    int IconCol = 0;
    int MergeCol = 0;
    int IconMapCount = 0;
    int IconMap[16] = {};
    int MaxItems = 0;
    int AutoIndexCol = 0;
    int AutoIndexWidth = 0;
    int NumColumns = 0;
    int ColumnsLeft = 0;
    int EditRow = 0;       // the row dialog's mode
    bool ResetPending = false;
    bool Realized = false;
    int MergePartLen = 0;
    char MergeSep = '#';
    char MergeFill = ' ';
    std::string BreakChars;
    // The table node as the dialog was filled with it and as joining left
    // it: a table left unchanged writes back the first (RemergeTable).
    std::unique_ptr<SNMPNode> MergeFilled, MergeJoined;
    std::vector<std::vector<std::string>> DefaultAdds;
    int Half = 0;
    bool Join = false;
    ConfigField* MenuColField = nullptr;
    ConfigField* MenuTextColField = nullptr;
    ConfigField* IconColField = nullptr;
    // The selection lists fed by a column, and the column's position.
    std::vector<ConfigField*> RefEntries;
    std::vector<int> RefEntryCols;
    // The dialog's current tree, set by Print; nullptr before.
    const SNMPNode* Tree = nullptr;
    // The host of the columns: the row dialog's form.
    FieldHost ColumnHost;

    // ---- The list and row dialogs (tablelist.h) -------------------------------
    // The list dialog's working copy of the table node; none while that
    // dialog is closed.
    std::unique_ptr<SNMPNode> WorkTree;
    bool ListShown = false;
    bool RowShown = false;
    // The working copy was changed since the list dialog opened.
    bool WorkEdited = false;
    // The row dialog's title, set when it opens: "Add to %s", or
    // editstring/copystring, elementstring, the row number, instring and
    // the description.
    std::string RowTitle;
    // The widgets of the two dialogs, set by the table's field view.
    TabDialogsView* DialogsView = nullptr;

    bool IsStatic() const { return MenuCol > 0; }
    // The control's label: the description ("???" without one) and, when
    // there is a print name, "\n- " and the print name.
    std::string ControlLabel() const;
    int RefCount() const { return static_cast<int>(RefEntries.size()); }

    // ---- The static row menu -------------------------------------------------
    // The present rows when the menu was last built.
    int RowCount = 0;
    const std::vector<TabMenuEntry>& MenuEntries() const { return menu_; }
    // The real row number that entry k of the menu opens (pictures first,
    // then the texts, as the view makes them); 0 without entries.
    int EntryRow(int k) const;
    // Counts builds, so that a view knows when to make its entries anew.
    int MenuBuilds() const { return builds_; }

    // ---- Rows ------------------------------------------------------------------
    // The table node in a tree, or nullptr.
    const SNMPNode* TableNode(const SNMPNode& tree) const;
    // The present row numbers of the tree's table node, in number order.
    std::vector<int> PresentRows(const SNMPNode& tree) const;
    // The column at a position (from 1), or nullptr.
    ConfigField* ColumnAt(int position) const;
    // A column's value in row r of the tree (GetValProc on the cell's id).
    std::string CellValue(const ConfigField& column, const SNMPNode& tree, int row) const;
    // The columns that have a print label, in column order.
    std::vector<ConfigField*> ListedColumns() const;

    // ---- The fifteen procedures ----------------------------------------------
    void RealizeProc() override;
    std::string GetValProc(const SNMPNode&) const override { return {}; }
    // Nothing of its own: the tree holds the table's edits already; an open
    // list dialog's working copy is taken over first.
    void WriteProc(SNMPNode&) override;
    void PrintoutProc(const SNMPNode& tree, PrintContext& context) const override;
    bool ValidProc() const override { return true; }
    void ReconfigProc(int) override {}
    bool GetItemValsProc(const std::vector<std::string>*&, const std::vector<std::string>*&) const override
    {
        return false;
    }
    void GetAlignProc(int&, int&) const override {}
    void SetAlignProc(int, int) override {}
    // The rows as the list dialog lists them: the listed columns' values
    // "a | b | c", rows joined by " ;; ".
    std::string DisplayText() const override;
    // Edited through its own dialogs, never by typing into the section.
    bool Editable() const override { return false; }

    // Builds the static row menu (row 0) or refreshes the entries of one row.
    void UpdateTabButtons(int row);
    // Applies the DEFAULT_ADD entries to the tree's table node.
    void DoReset();

    // The tree the dialog hands to Print is its own; the defaults, the row
    // dialog and the list dialog's OK store into it.
    SNMPNode* MutableTree() const { return const_cast<SNMPNode*>(Tree); }

protected:
    void Show(const SNMPNode& tree) override;
    void Reset() override;

private:
    int CellNumber(int position) const;
    TabMenuEntry MenuEntry(const SNMPNode& row, int number) const;

    std::vector<TabMenuEntry> menu_;
    int builds_ = 0;
};

// The table of a table procedure; any other field is a fault of the
// program, which stops it.
TabField& AsTabField(ConfigField& field);
const TabField& AsTabField(const ConfigField& field);

// AUTO_INDEX widths above this are cut to it when read.
constexpr int kMaxAutoIndexWidth = 64;

// The column number (last id component) of the (n+1)-th column; n + 1 when
// the table has fewer columns.
int GetTableSNMPId(const ConfigField& table, int n);
// Refills the registered selection lists from reference first on.
void TabSendRefs(ConfigField& table, int first);
// Puts a row number in front of an id's last component, and takes it out.
void InsertTabRowIndex(SNMPid& id, int row);
void RemoveTabRowIndex(SNMPid& id);
