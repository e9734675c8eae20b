#pragma once
// The body of a wizard file: pages of fields, conditions and action lists
// that change a working copy of a device's configuration.
//
// A wizard owns one value tree whose first id component is its namespace:
//
//     1 CONFIG   the device's configuration (only this part goes back)
//     2 WIZARD   wizard variables 2.n
//     3 DEVICE   device variables 3.n
//     4 HOST     host variables 4.n
//
// Variables are numbered per namespace from 1 in the order the wizard
// first names them; names compare exactly, namespace words in any case.
//
// Body lines (keywords in any case):
//
//     SECTION [rest]                 a new page; selects its conditions
//     ON_INIT / ON_APPLY             select the wizard's action lists
//     ON_NEXT / ON_BACK              select the lists of the page opened last
//     SKIP_WHEN a b CONDITION        a condition of the page, or of the
//                                    action read last
//     SET CAT CUT DEL CPY ...        an action of the selected list
//     ENTRYFIELD_x var, TABLE var... a field of the page opened last
//     GROUP                          ignored
//     WIZARD ...                     the end of the body
//
// Page fields are models made by the field readers; their placement on the
// page is planned as data and applied by the wizard dialog when it shows a
// page.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/field.h"
#include "device/snmp.h"
#include "util/items.h"

struct ConfigDialog;
struct WizardDialog;

// The namespaces of the wizard tree (the first id component).
enum eWizardSpace {
    WizSpaceConfig = 1,
    WizSpaceWizard = 2,
    WizSpaceDevice = 3,
    WizSpaceHost = 4,
};

struct WizardOperand {
    int IsImmediate = 0;              // 1: a literal or "*"
    std::optional<std::string> Text;  // the literal's text; none for "*"
    SNMPid Id{};                      // a variable: namespace, then number or id
    // A first operand of EXISTS or CONTAINS (and their negations) that
    // could not be bound: a variable without value, node or field.
    bool Unbound = false;
};

enum eWizardCondition {
    WizCondEqual = 0,
    WizCondNotEqual,
    WizCondEmpty,
    WizCondNotEmpty,
    WizCondContains,
    WizCondNotContains,
    WizCondExists,
    WizCondNotExists,
};

struct WizardCondition {
    WizardOperand First, Second;
    int Type = WizCondEqual;
};
// True when at least one condition holds; the order does not matter.
using WizardConditionList = std::vector<std::unique_ptr<WizardCondition>>;

struct WizardAction;
using WizardExecProc = void (*)(WizardDialog& wizard, const WizardAction& action);

struct WizardAction {
    WizardOperand Dest;
    std::vector<WizardOperand> Src;
    int Count = 0;     // sources; for CUT the number of characters
    int Position = 0;  // CUT
    WizardConditionList Conditions;  // the action is skipped when one holds
    WizardExecProc Exec = nullptr;
    std::string Keyword;             // SET, CAT, CUT, DEL or CPY
    int Line = 0;                    // its line in the wizard file
};
// In file order.
using WizardActionList = std::vector<std::unique_ptr<WizardAction>>;

struct WizardPage : FieldHost {
    std::string Rest;   // the rest of the SECTION line as written
    FieldList Fields;   // in file order, placed as data (FieldPlacement)
    WizardConditionList Conditions;
    WizardActionList OnNext, OnBack;
};

// The display side of reading a body: the wait box with the number of
// lines read (timed by the program clock), hiding it, and the error box when
// the file cannot be opened (with the system's error text).  The hooks may
// dispatch events; nothing of the parse lives outside the call.
struct WizardParseHooks {
    std::function<void(int lines)> showLines;
    std::function<void()> hide;
    std::function<void(const std::string& error)> openFailed;
};

// The part of the wizard dialog that the body fills, with the wizard's
// value tree and variables.
struct WizardDialog {
    // Given by the caller before the body is read.
    bool HexIds = false;         // the device writes ids in hexadecimal
    int FeatureWord = 0;
    int HwMask = 0;
    ConfigDialog* Config = nullptr;  // the hidden description dialog, or none
    WizardParseHooks Hooks;

    std::vector<std::unique_ptr<WizardPage>> Pages;
    int PageCnt = 0;
    WizardActionList OnInit, OnApply;
    SNMPNode SNMPTree;
    // Variable names of the namespaces WIZARD, DEVICE and HOST.
    std::vector<std::string> Names[3];
    int NameCnt(int space) const { return static_cast<int>(Names[space - WizSpaceWizard].size()); }
    // An action was stopped because its value would have passed
    // kWizardValueMax: the run writes nothing to the device.
    bool OverLimit = false;
};

// The largest variable or tree value an action makes: a configuration
// never holds more.  An action that would pass it is stopped with one line
// on standard error that names its wizard line.
inline constexpr std::size_t kWizardValueMax = 131071;

// Binds the variables every wizard has, in this order, before its body is
// read: device.type, device.ipaddr, device.flags.auto_dhcp (DEVICE 1 to 3)
// and host.ipaddr (HOST 1).
void BindStandardVariables(WizardDialog& wizard);

// Reads the body that begins at bodyPos up to the next WIZARD line or the
// end of the file.  0 when the file could not be opened (the openFailed
// hook was told), else 1.
int ParseWizard(WizardDialog& wizard, const std::string& path, long bodyPos, const SymTab& strings);

// Binds one operand item (as cut raw, quotes kept); 1 bound, 0 not.
int BindOperand(WizardDialog& wizard, std::string_view text, WizardOperand& operand);

std::unique_ptr<WizardCondition> ParseCondition(WizardDialog& wizard, std::string rest);
void AddCondition(WizardConditionList& list, std::unique_ptr<WizardCondition> condition);
int EvalConditions(const WizardDialog& wizard, const WizardConditionList& list);
// The condition names, in the order of eWizardCondition.
const char* WizardConditionName(int type);

std::unique_ptr<WizardAction> ParseSETAction(WizardDialog& wizard, std::string rest);
std::unique_ptr<WizardAction> ParseCATAction(WizardDialog& wizard, std::string rest);
std::unique_ptr<WizardAction> ParseCUTAction(WizardDialog& wizard, std::string rest);
std::unique_ptr<WizardAction> ParseDELAction(WizardDialog& wizard, std::string rest);
std::unique_ptr<WizardAction> ParseCPYAction(WizardDialog& wizard, std::string rest);

// The list a selector names (see WizardContext).
enum eWizardSelector {
    WizSelNone,
    WizSelPage,
    WizSelInit,
    WizSelApply,
    WizSelNext,
    WizSelBack,
};

// The state of reading one body: the wizard, the page opened last, the
// table that collects columns, the list selector and the action read last.
struct WizardContext {
    WizardDialog* Wizard = nullptr;
    WizardPage* Page = nullptr;
    ConfigField* Table = nullptr;
    int Selector = WizSelNone;
    WizardAction* LastAction = nullptr;
};

void AppendAction(WizardActionList& list, std::unique_ptr<WizardAction> action);
// Runs each action in order unless one of its own conditions holds.  Out
// of memory, the program stops with a line that names the action's line.
void RunActions(WizardDialog& wizard, const WizardActionList& list);

// Field lines: the id text of a page field ("2.n" or "2-n" in hexadecimal,
// then the rest of the line after the variable name).
void MakeWizardFieldId(std::string& out, std::string_view rest, WizardContext& context);

// Page placement: every field below the previous one, offsets 3, width 336.
constexpr int kWizardFieldOffset = 3;
constexpr int kWizardFieldWidth = 336;
