// ortel-probe wiz-dump: the structure a wizard's body is read into.
#include "tests/probe/probe_wizard.h"

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/catalog.h"
#include "config/descmessages.h"
#include "config/dialog.h"
#include "config/field.h"
#include "config/wizard.h"
#include "config/wizardrun.h"
#include "device/conftransfer.h"
#include "device/device.h"
#include "device/transfer.h"

namespace {

// Turns each newline and tab into a backslash sequence, so every record stays on one tab-separated
// line. Example: "a<TAB>b" gives "a\tb". All other characters pass as they are.
std::string Flat(std::string_view text)
{
    std::string out;
    for (char c : text)
        out += c == '\n' ? std::string("\\n") : c == '\t' ? std::string("\\t") : std::string(1, c);
    return out;
}

// Read at kSpaces[space] for each space from WizSpaceConfig to WizSpaceHost, so each entry must
// sit at the index of its space's value.
const char* const kSpaces[] = {"?", "CONFIG", "WIZARD", "DEVICE", "HOST"};

// Checks in this order: unbound gives "?unbound"; immediate gives the quoted text, or "*" when it
// has none; a space out of range gives "?"; CONFIG gives the id as text. Every other space gives
// SPACE:n(name). Example: WIZARD operand 2 with the names {"a","b"} gives "WIZARD:2(b)".
std::string Operand(const WizardDialog& wizard, const WizardOperand& o)
{
    if (o.Unbound)
        return "?unbound";
    if (o.IsImmediate)
        return o.Text ? "\"" + Flat(*o.Text) + "\"" : "*";
    const int space = o.Id[0];
    if (space < WizSpaceConfig || space > WizSpaceHost)
        return "?";
    SNMPid rest{};
    // The id after its space number is the CONFIG object id.
    std::copy(o.Id.begin() + 1, o.Id.end(), rest.begin());
    if (space == WizSpaceConfig)
        return std::string("CONFIG:") + SNMPidText(rest, wizard.HexIds);
    // Name lists start at WizSpaceWizard, so CONFIG, handled above, needs none.
    const auto& names = wizard.Names[space - WizSpaceWizard];
    const int n = o.Id[1];
    // Variable numbers start at 1. A number outside the list prints the name "?".
    const std::string name = n >= 1 && n <= static_cast<int>(names.size()) ? names[n - 1] : "?";
    return std::string(kSpaces[space]) + ":" + std::to_string(n) + "(" + Flat(name) + ")";
}

void Conditions(const WizardDialog& wizard, const WizardConditionList& list, const char* indent)
{
    for (const auto& c : list) {
        std::printf("%sskip_when\t%s\t%s", indent, WizardConditionName(c->Type), Operand(wizard, c->First).c_str());
        // A second operand is printed only for condition types up to WizCondNotEqual and for the
        // two contains types.
        if (c->Type <= WizCondNotEqual || c->Type == WizCondContains || c->Type == WizCondNotContains)
            std::printf("\t%s", Operand(wizard, c->Second).c_str());
        std::printf("\n");
    }
}

void Actions(const WizardDialog& wizard, const char* list, const WizardActionList& actions)
{
    for (const auto& a : actions) {
        std::printf("%s\t%s\t%s", list, a->Keyword.c_str(), Operand(wizard, a->Dest).c_str());
        if (a->Keyword == "CUT")
            std::printf("\tpos=%d\tcount=%d", a->Position, a->Count);
        for (const auto& s : a->Src)
            std::printf("\t%s", Operand(wizard, s).c_str());
        std::printf("\n");
        // An action's conditions follow it, indented by one tab.
        Conditions(wizard, a->Conditions, "\t");
    }
}

const char* AttachmentText(const Attachment& a)
{
    switch (a.kind) {
    case Attachment::ToForm:
        return "form";
    case Attachment::ToField:
        return "field";
    default:
        return "-";
    }
}

// Prints one line per field: kind, keyword, id, label and display text, then its placement when it
// has been planned. Table columns follow as indented "column" lines, printed by recursion.
void Field(const ConfigField& f, bool hex, const char* kind)
{
    const FieldPlacement& p = f.Placement;
    std::printf("%s\t%s\t%s\t%s\t%s", kind, f.Keyword.c_str(), SNMPidText(f.SNMPId, hex).c_str(),
                Flat(f.LabelText()).c_str(), Flat(f.DisplayText()).c_str());
    if (p.planned)
        std::printf("\ttop=%s+%d\tleft=%s+%d\tright=%s+%d\twidth=%d%s", AttachmentText(p.top), p.top.offset,
                    AttachmentText(p.left), p.left.offset, AttachmentText(p.right), p.right.offset, p.width,
                    p.managed ? "" : "\tunmanaged");
    std::printf("\n");
    for (const auto& column : f.Columns)
        Field(*column, hex, "\tcolumn");
}

}  // namespace

// Loads the device and finds the wizard in the catalogue entries for its type, version, feature
// word and hardware mask. It builds the description's model dialog when one is found or given,
// then parses the wizard body. It prints pages, lists, variables and collected messages, then runs
// the action lists when --detail is given.
int WizDump(const EngineArgs& args)
{
    if (args.positional.size() != 1)
        return Refuse("usage: wiz-dump WIZID --libpath DIR --sysinfo FILE [--config FILE] [--dsc FILE|none] [--detail]");
    ProbeDevice device;
    // LoadDevice returns a nonzero status after refusing, and that status becomes this command's
    // result.
    if (int refused = LoadDevice(args, device))
        return refused;
    const bool hex = device.info.HexIds != 0;
    const int feature = device.info.FeatureWord, hw = device.info.HwMask;
    std::vector<WizardEntry> entries = EnumWIZFiles(device.type, device.version, feature, hw);
    const WizardEntry* entry = nullptr;
    // The loop does not stop at a match, so with duplicate ids the last entry wins.
    for (const WizardEntry& e : entries)
        if (e.WizID == args.positional[0])
            entry = &e;
    if (!entry)
        return Refuse("no wizard " + args.positional[0] + " for this device");
    std::vector<std::string> messages;
    // Messages from reading the description and the wizard are collected, without a trailing
    // newline, and printed after the variables. The sink captures messages by reference, so it is
    // cleared again at the end.
    SetDescMessageSink([&](const std::string& text) {
        messages.push_back(text.size() && text.back() == '\n' ? text.substr(0, text.size() - 1) : text);
    });
    std::unique_ptr<ConfigDialog> dialog;
    // --dsc overrides the lookup. "none" or an empty lookup result leaves the dialog null, and the
    // wizard then has no Config.
    const std::string dsc = args.dsc ? *args.dsc : FindDSCFile(device.type, device.version, feature);
    if (!dsc.empty() && dsc != "none")
        dialog = Create_Config_Dialog(dsc, feature, hw, false, hex, nullptr);

    WizardDialog wizard;
    wizard.HexIds = hex;
    wizard.FeatureWord = feature;
    wizard.HwMask = hw;
    wizard.Config = dialog.get();
    BindStandardVariables(wizard);
    if (!ParseWizard(wizard, entry->FileName, entry->WizOffset, entry->WizStringTable))
        return Refuse("cannot open " + entry->FileName);

    for (const auto& page : wizard.Pages) {
        std::printf("page\t%s\n", Flat(page->Rest).c_str());
        for (const auto& f : page->Fields)
            Field(*f, hex, "field");
        Conditions(wizard, page->Conditions, "");
        Actions(wizard, "on_next", page->OnNext);
        Actions(wizard, "on_back", page->OnBack);
    }
    std::printf("pages\t%d\n", wizard.PageCnt);
    Actions(wizard, "on_init", wizard.OnInit);
    Actions(wizard, "on_apply", wizard.OnApply);
    // Variables are printed for the WIZARD, DEVICE and HOST spaces, numbered from 1.
    for (int space = WizSpaceWizard; space <= WizSpaceHost; ++space)
        for (int n = 1; n <= wizard.NameCnt(space); ++n)
            std::printf("var\t%s\t%d\t%s\n", kSpaces[space], n,
                        Flat(wizard.Names[space - WizSpaceWizard][static_cast<std::size_t>(n - 1)]).c_str());
    for (const std::string& m : messages)
        std::printf("message\t%s\n", Flat(m).c_str());

    if (args.detail) {
        // The wizard's tree after ON_INIT and, page by page, ON_NEXT, then
        // ON_APPLY: the device type and the configuration given.
        PutSNMPTree(wizard.SNMPTree, std::optional<std::string_view>(device.type), MakeSNMPid("3.1"));
        if (device.tree)
            wizard.SNMPTree.SubCreate(WizSpaceConfig) = std::move(*device.tree);
        RunActions(wizard, wizard.OnInit);
        for (const auto& page : wizard.Pages) {
            // Each page's skip result is evaluated on the tree as ON_INIT and the earlier pages'
            // ON_NEXT have left it. It is printed before the page's own ON_NEXT runs.
            std::printf("skip\t%d\n", EvalConditions(wizard, page->Conditions));
            RunActions(wizard, page->OnNext);
        }
        RunActions(wizard, wizard.OnApply);
        std::string text;
        SNMPTreeToString(text, wizard.SNMPTree, "\n", false);
        std::fputs(text.c_str(), stdout);
    }
    SetDescMessageSink(nullptr);
    if (dialog)
        Destroy_Config_Dialog(std::move(dialog));
    // Both a failed flush and an earlier write error on stdout count as a failure.
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        return Refuse("cannot write the output");
    return 0;
}

// ---- ortel-probe wizard ----------------------------------------------------------------

namespace {

// Pages shown and refused moves, on standard error.
class ProbeWizardView : public WizardView {
public:
    // Trims spaces and tabs from both ends of the page's text. An empty title becomes the 1-based
    // page number: page index 0 with a blank title prints "page<TAB>1".
    void ShowPage(int index, WizardPage& page) override
    {
        std::string title = page.Rest;
        const auto first = title.find_first_not_of(" \t");
        title = first == std::string::npos ? "" : title.substr(first, title.find_last_not_of(" \t") + 1 - first);
        if (title.empty())
            title = std::to_string(index + 1);
        std::fprintf(stderr, "page\t%s\n", Flat(title).c_str());
    }
    // Called when a Forward is refused.
    void Bell() override { std::fputs("bell\n", stderr); }
    void Refuse(ConfigField&, const std::string& text) override
    {
        std::fprintf(stderr, "refused\t%s\n", Flat(text).c_str());
    }
};

// The field of the page shown whose WIZARD variable or label is key.
ConfigField* PageField(WizardRun& run, const std::string& key)
{
    // Only the page now shown is searched. With no page shown, no field is found.
    WizardPage* page = run.GetWizardPage(run.State);
    if (!page)
        return nullptr;
    const auto& names = run.Names[WizSpaceWizard - WizSpaceWizard];
    for (const auto& f : page->Fields) {
        // A field matches by variable when its id is a WIZARD variable with no sub-index whose
        // name is key. Otherwise an editable field whose label equals key matches. The first match
        // in page order wins.
        const bool variable = f->SNMPId[0] == WizSpaceWizard && f->SNMPId[2] == 0 && f->SNMPId[1] >= 1 &&
                              f->SNMPId[1] <= names.size() && names[f->SNMPId[1] - 1u] == key;
        if (variable || (f->Editable() && f->LabelText() == key))
            return f.get();
    }
    return nullptr;
}

}  // namespace

int Wizard(const EngineArgs& args)
{
    if (!args.positional.empty() || !args.config)
        return Refuse("usage: wizard --libpath DIR --sysinfo FILE --config FILE [--lang L] [--host-ip ADDR|none] [--list]");
    ProbeDevice loaded;
    if (int refused = LoadDevice(args, loaded))
        return refused;
    // The wizard run gets its own shared copy of the loaded record.
    auto device = std::make_shared<InfoStruct>(loaded.info);
    if (args.list) {
        const std::vector<WizardEntry> entries = OfferedWizards(*device);
        // The index is compared with each entry's position, and the entry it names is marked with
        // "*".
        const int preselected = PreselectedWizard(*device, entries);
        for (std::size_t i = 0; i < entries.size(); ++i)
            std::printf("%s\t%s%s\n", Flat(entries[i].WizID).c_str(), Flat(entries[i].WizName).c_str(),
                        static_cast<int>(i) == preselected ? "\t*" : "");
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : Refuse("cannot write the output");
    }
    bool ok = false;
    const std::string text = ReadWholeFile(*args.config, ok);
    if (!ok)
        return Refuse("cannot read " + *args.config);
    // A no-op sink keeps the reader's messages out of the output.
    SetDescMessageSink([](const std::string&) {});

    std::optional<std::string> written;
    std::string openError;
    WizardRunSetup setup;
    // "none" and a missing --host-ip both leave the host address empty.
    setup.HostAddress = args.hostIp && *args.hostIp != "none" ? *args.hostIp : "";
    setup.MakeView = [](WizardRun&) { return std::make_unique<ProbeWizardView>(); };
    // A text the device could not give back is refused as the program's write
    // refuses it: the wizard stays open, nothing is written.
    std::string tooLarge;
    // A final text longer than kConfigReadLimit is refused with done(false). The wizard stays
    // open, and the message is kept in tooLarge, which is reported only if the script ends with
    // the wizard still open. A text within the limit is kept as written and accepted.
    setup.Finish = [&written, &tooLarge](WizardRun& run, const std::string& finalText, WizardWriteDone done) {
        if (finalText.size() > kConfigReadLimit) {
            tooLarge = MessageOnOneLine(WriteTooLargeText(*run.Device, finalText.size(), kConfigReadLimit));
            done(false);
            return;
        }
        written = finalText;
        done(true);
    };
    // A failed open of the wizard body is recorded here and reported after the script ends.
    setup.ParseHooks.openFailed = [&openError](const std::string& error) { openError = error; };
    WizardRun* run = OpenWizard(device, text, std::move(setup));
    if (!run)
        return Refuse("no wizard for " + device->FullDeviceName);

    std::string line;
    int lineNo = 0;
    int c;
    bool open = true;
    // Closes an open wizard and clears the message sink before refusing. The message names the
    // script line.
    auto refuse = [&](const std::string& why) {
        if (IsWizardOpen(run))
            DestroyWizard(*run);
        SetDescMessageSink(nullptr);
        return Refuse("line " + std::to_string(lineNo) + ": " + why);
    };
    for (;;) {
        line.clear();
        // Reads one line by hand. A last line without a newline is still run, and the loop stops
        // only when a read brings neither text nor newline.
        while ((c = std::getchar()) != EOF && c != '\n')
            line += static_cast<char>(c);
        if (line.empty() && c == EOF)
            break;
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Blank lines still advance lineNo, so reported line numbers match the script.
        if (line.empty())
            continue;
        // Once the wizard has closed, any further command is refused.
        if (!open)
            return refuse("the wizard has ended: " + line);
        const std::size_t blank = line.find(' ');
        const std::string command = line.substr(0, blank);
        const std::string rest = blank == std::string::npos ? "" : line.substr(blank + 1);
        // choose works only before a wizard body has been read, and takes the first catalogue
        // entry with that id.
        if (command == "choose") {
            if (run->BodyRead)
                return refuse("the wizard is chosen already");
            int found = -1;
            for (std::size_t i = 0; i < run->Catalog.size(); ++i)
                if (run->Catalog[i].WizID == rest && found < 0)
                    found = static_cast<int>(i);
            if (found < 0)
                return refuse("no wizard " + rest + " offered");
            run->Select(found);
        } else if (command == "set") {
            const std::size_t eq = rest.find('=');
            if (eq == std::string::npos)
                return refuse("set needs KEY=VALUE");
            const std::string key = rest.substr(0, eq), value = rest.substr(eq + 1);
            ConfigField* field = PageField(*run, key);
            if (!field)
                return refuse("no field " + key + " on this page");
            // The value goes through the field's user path, so a field that rejects it ends the
            // script with status 1.
            if (!field->UserEdit(value))
                return refuse("field " + key + " does not take \"" + value + "\"");
        } else if (command == "forward" && rest.empty()) {
            run->Forward();
        } else if (command == "back" && rest.empty()) {
            run->Back();
        } else if (command == "cancel" && rest.empty()) {
            run->WizardCancel();
        } else {
            return refuse("unknown command: " + line);
        }
        // Forward on the last page, or cancel, can close the wizard. Every later command is then
        // refused.
        open = IsWizardOpen(run);
    }
    SetDescMessageSink(nullptr);
    if (open) {
        DestroyWizard(*run);
        return Refuse(tooLarge.empty() ? "the script ended with the wizard open" : tooLarge);
    }
    if (!openError.empty())
        return Refuse("cannot read the wizard: " + openError);
    // After cancel, written is unset and nothing goes to standard output.
    if (written && std::fwrite(written->data(), 1, written->size(), stdout) != written->size())
        return Refuse("cannot write the output");
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : Refuse("cannot write the output");
}
