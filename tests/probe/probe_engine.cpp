// The configuration engine's subcommands of ortel-probe (probe_engine.h).
#include "tests/probe/probe_engine.h"

#include "config/descmessages.h"
#include "tests/probe/engine_setup.h"
#include "tests/probe/probe_wizard.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/catalog.h"
#include "config/descreader.h"
#include "config/dialog.h"
#include "config/fields/table.h"
#include "config/fields/fieldtypes.h"
#include "config/newconf.h"
#include "config/print.h"
#include "device/device.h"
#include "device/conftransfer.h"
#include "device/headers.h"
#include "device/sysinfo.h"
#include "device/transfer.h"
#include "device/writeconfig.h"
#include "device/credstore.h"
#include "device/listfile.h"
#include "util/clock.h"
#include "util/resources.h"
#include "util/settings.h"

namespace {

// Returns 2 for a usage error, which keeps it apart from the 1 that Refuse gives for refused
// input.
int Usage()
{
    std::fputs("usage: ortel-probe dsc-lines FILE [--feature N] [--hw N] [--hex] [OPTIONS]\n"
               "       ortel-probe catalog list [OPTIONS]\n"
               "       ortel-probe catalog find TYPE VERSION FEATURE [OPTIONS]\n"
               "       ortel-probe catalog wizards TYPE VERSION FEATURE HW [--detail] [OPTIONS]\n"
               "       ortel-probe dsc-dump --libpath DIR --sysinfo FILE [--config FILE] [--dsc FILE] [OPTIONS]\n"
               "       ortel-probe configure --libpath DIR --sysinfo FILE --config FILE [--set KEY=VALUE]... [OPTIONS]\n"
               "       ortel-probe print --libpath DIR --sysinfo FILE --config FILE [--clock \"YYYY-MM-DD HH:MM:SS\"] [OPTIONS]\n"
               "       ortel-probe newconfig --libpath DIR --name \"DISPLAY NAME\" [--set KEY=VALUE]... --out FILE [--clock \"YYYY-MM-DD HH:MM:SS\"] [OPTIONS]\n"
               "       ortel-probe wiz-dump WIZID --libpath DIR --sysinfo FILE [--config FILE] [--dsc FILE|none] [--detail]\n"
               "       ortel-probe wizard --libpath DIR --sysinfo FILE --config FILE [--host-ip ADDR|none] [--list] < SCRIPT\n"
               "OPTIONS: --libpath DIR --sysinfo FILE --config FILE --userlevel N --lang L\n",
               stderr);
    return 2;
}

// Texts of one output line: a newline or tab inside is written as an escape.
std::string OneLine(std::string_view text)
{
    // Tab separates the output columns, so a tab inside a text has to be escaped to keep the
    // columns in place. For example, "a<TAB>b" prints as a, backslash, t, b.
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    return out;
}

int Finish()
{
    // Flushing exposes write errors still held in the buffer. Because main ignores SIGPIPE, a
    // reader that closes the pipe early also shows up as an error here.
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        return Refuse("cannot write the output");
    return 0;
}

int DscLines(const EngineArgs& args)
{
    // Exactly one positional argument, the description file, is accepted.
    if (args.positional.size() != 1)
        return Usage();
    const std::string& path = args.positional[0];
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "r"), std::fclose);
    if (!file)
        return Refuse("cannot open " + path + ": " + std::strerror(errno));
    DescReader reader;
    // The options are narrowed to int and handed to the reader before any line is read.
    InitDescReader(reader, args.hex, static_cast<int>(args.feature), static_cast<int>(args.hw));
    reader.File = file.get();
    std::string line;
    // Each line the reader yields is printed after the reader's current line number and a tab.
    while (ReadDescLine(reader, line))
        std::printf("%d\t%s\n", reader.LineNo, line.c_str());
    // Failure is checked only after the loop, because a false from ReadDescLine does not by itself
    // say whether the reader reached the end or failed.
    if (reader.Source().Failed())
        return Refuse("cannot read " + path);
    // The string table gathered while reading is printed after all the lines, one "str" line per
    // key.
    for (const auto& [key, text] : reader.StrTab)
        std::printf("str\t%s\t%s\n", OneLine(key).c_str(), OneLine(text).c_str());
    return Finish();
}

int Catalog(const EngineArgs& args)
{
    const auto& p = args.positional;
    if (p.empty())
        return Usage();
    // A bad number is refused by each subcommand with its own message, not through the option
    // parser.
    auto number = [](const std::string& text, long& out) { return ParseNumber(text.c_str(), out); };
    // Each form needs its exact argument count. Any other shape falls through to Usage at the end.
    if (p[0] == "list" && p.size() == 1) {
        DSCCatalog catalog = EnumDSCFiles();
        for (const std::string& name : catalog.EnumNames)
            std::printf("%s\n", name.c_str());
        return Finish();
    }
    if (p[0] == "find" && p.size() == 4) {
        long feature = 0;
        if (!number(p[3], feature))
            return Refuse("FEATURE is not a number: " + p[3]);
        std::string path = FindDSCFile(p[1], p[2], static_cast<int>(feature));
        // The command prints "none" and still exits 1, so a script can test the status. The result
        // of Finish is ignored because the status is already 1.
        if (path.empty()) {
            std::printf("none\n");
            Finish();
            return 1;
        }
        // Only the part after the last '/' is printed. With no '/', rfind gives npos, npos + 1
        // wraps to 0, and the whole path prints.
        std::printf("%s\n", path.substr(path.rfind('/') + 1).c_str());
        return Finish();
    }
    if (p[0] == "wizards" && p.size() == 5) {
        long feature = 0, hw = 0;
        if (!number(p[3], feature) || !number(p[4], hw))
            return Refuse("FEATURE and HW must be numbers");
        // With --detail, each wizard line is followed by its file, offset and string table, each
        // indented by a tab.
        for (const WizardEntry& w : EnumWIZFiles(p[1], p[2], static_cast<int>(feature), static_cast<int>(hw))) {
            std::printf("%s\t%s\n", OneLine(w.WizID).c_str(), OneLine(w.WizName).c_str());
            if (!args.detail)
                continue;
            std::printf("\tfile\t%s\n", w.FileName.substr(w.FileName.rfind('/') + 1).c_str());
            std::printf("\toffset\t%ld\n", w.WizOffset);
            for (const auto& [key, text] : w.WizStringTable)
                std::printf("\tstr\t%s\t%s\n", OneLine(key).c_str(), OneLine(text).c_str());
        }
        return Finish();
    }
    return Usage();
}

std::string Column(std::string_view text)
{
    return OneLine(text);
}

void DumpField(const ConfigField& f, bool hex, const char* kind)
{
    std::string id = SNMPidText(f.SNMPId, hex);
    // An instance of 1 or below prints the bare id. Instance 3 of id X prints as "X#3".
    if (f.Instance > 1)
        id += "#" + std::to_string(f.Instance);
    std::string flags;
    // Flags are joined by commas, so a hidden half-width field shows "hidden,half". With no flag,
    // the tab before the flags column is left out.
    auto flag = [&](bool on, const char* name) {
        if (on)
            flags += flags.empty() ? name : std::string(",") + name;
    };
    flag(f.Hidden, "hidden");
    flag(f.Arrange == 1, "half");
    flag(f.MultiCfg, "multicfg");
    std::printf("%s\t%s\t%s\t%s\t%s%s%s\n", kind, f.Keyword.c_str(), id.c_str(), Column(f.LabelText()).c_str(),
                Column(f.DisplayText()).c_str(), flags.empty() ? "" : "\t", flags.c_str());
    // Columns recurse with the kind "column", so a table's columns print right after the table's
    // own line.
    for (const auto& column : f.Columns)
        DumpField(*column, hex, "column");
    // A static table's row menu: the row each entry edits, its picture and
    // its text.
    if (const auto* table = dynamic_cast<const TabField*>(&f); table && table->MenuBuilds() > 0)
        for (const TabMenuEntry& e : table->MenuEntries()) {
            // A picture prints as 112 plus its number: picture 3 prints 115.
            const std::string picture = e.Kind == TabMenuEntry::WithPicture ? std::to_string(112 + e.Picture)
                                        : e.Kind == TabMenuEntry::BadIndex ? "none"
                                                                            : "blank";
            std::printf("menu\t%d\t%s\t%s\n", e.Row, picture.c_str(), Column(e.Text).c_str());
        }
}

int DscDump(const EngineArgs& args)
{
    if (!args.positional.empty())
        return Usage();
    ProbeDevice device;
    std::string path;
    if (int refused = LoadDeviceAndDescription(args, device, path))
        return refused;
    // Messages from reading the description are collected, not printed at once. One trailing
    // newline is dropped from each, and they print as "message" lines near the end.
    std::vector<std::string> messages;
    SetDescMessageSink([&](const std::string& text) {
        messages.push_back(text.size() && text.back() == '\n' ? text.substr(0, text.size() - 1) : text);
    });
    const bool hex = device.info.HexIds != 0;
    // The description is read with the device's feature word and hardware mask. A tree from
    // --config is then moved into the dialog to fill it.
    auto dialog = Create_Config_Dialog(path, device.info.FeatureWord, device.info.HwMask, false, hex, nullptr);
    if (device.tree)
        Fill_Config_Dialog(*dialog, std::move(device.tree));
    for (const auto& cls : dialog->Classes) {
        std::printf("class\t%s\n", Column(cls->Name).c_str());
        for (const auto& section : cls->Sections) {
            std::printf("section\t%s\n", Column(section->Name).c_str());
            for (const auto& f : section->Fields) {
                // A frame field stands for a group. Its fields print between "group" and
                // "group-end", and the frame itself gets no field line.
                if (auto* frame = dynamic_cast<const FrameField*>(f.get())) {
                    const ConfigGroup& g = *frame->Group;
                    // A TitleKind of 1 prints "title", 2 prints "logo", and any other value prints
                    // "plain".
                    const char* kind = g.TitleKind == 1 ? "title" : g.TitleKind == 2 ? "logo" : "plain";
                    std::printf("group\t%s\t%s\n", Column(g.Name).c_str(), kind);
                    for (const auto& gf : g.Fields)
                        DumpField(*gf, hex, "field");
                    std::printf("group-end\n");
                    continue;
                }
                DumpField(*f, hex, "field");
            }
        }
    }
    for (const ConfigField* f : dialog->IPFields)
        std::printf("ipfield\t%s\n", SNMPidText(f->SNMPId, hex).c_str());
    if (dialog->PasswdField)
        std::printf("passwd\t%s\n", SNMPidText(dialog->PasswdField->SNMPId, hex).c_str());
    for (const ConfigAlias& alias : dialog->Aliases)
        std::printf("alias\t%s\t%s\n", Column(alias.Name).c_str(), SNMPidText(alias.Id, hex).c_str());
    // Prints 1 when the dialog's initial tree has any node, 0 otherwise.
    std::printf("init\t%d\n", dialog->InitTree.NSubs() > 0 ? 1 : 0);
    for (const std::string& m : messages)
        std::printf("message\t%s\n", Column(m).c_str());
    std::printf("language\t%s\n", ProgramSettings().LanguageName.c_str());
    Destroy_Config_Dialog(std::move(dialog));
    // The sink must be reset before returning, because its lambda refers to the local messages
    // vector.
    SetDescMessageSink(nullptr);
    return Finish();
}

// The id of a --set KEY, when the KEY is written as an id (decimal, or in
// the hexadecimal form of the device's family).
bool KeyAsId(const std::string& key, bool hex, SNMPid& id)
{
    if (key.empty())
        return false;
    // Only digits (hex digits in hex mode), '.' and '-' are allowed, so a label such as "Name" is
    // not read as an id. In hex mode, a label made only of the letters a to f, such as "fade",
    // passes this check.
    for (char c : key) {
        const bool digit = hex ? std::isxdigit(static_cast<unsigned char>(c)) : std::isdigit(static_cast<unsigned char>(c));
        if (!digit && c != '.' && c != '-')
            return false;
    }
    return ReadSNMPid(key, id, hex) > 0;
}

// A --set KEY naming a table cell (the table's id, the row number and the
// column's number) edits that cell as the row dialog does: the column shows
// the row, takes the text and stores it.  1 when the column refused it, 0
// when stored, -1 when the id is no cell of a table of the dialog.
int SetTableCell(ConfigDialog& dialog, const SNMPid& id, const std::string& value)
{
    // The result stays -1 until a matching column is found. After that, the visitor skips every
    // further field.
    int result = -1;
    ForEachTopField(dialog, [&](ConfigField& f) {
        const int n = SNMPidLength(f.SNMPId);
        if (result >= 0 || f.Type != CfgTabField || SNMPidLength(id) != n + 2 ||
            !std::equal(f.SNMPId.begin(), f.SNMPId.begin() + n, id.begin()))
            return;
        for (const auto& column : f.Columns) {
            ConfigField& c = *column;
            const int m = SNMPidLength(c.SNMPId);
            // Columns are matched on the last part of their own id. A column with an empty id is
            // skipped.
            if (!m || c.SNMPId[m - 1] != id[n + 1])
                continue;
            SNMPNode& tree = *dialog.SNMPTree;
            // This records whether the cell's node existed before the edit, so that only a node
            // the edit creates is marked as a cell afterwards.
            const bool made = !FindSNMPNode(tree, id);
            const SNMPid full = c.SNMPId;
            // The column's id gets the row index for the edit, so that PrintProc, UserEdit and
            // WriteProc all work on that row. The id is restored afterwards, whether or not the
            // value was accepted.
            InsertTabRowIndex(c.SNMPId, id[n]);
            // Loads the row's current value into the column first, as showing the row would.
            c.PrintProc(tree);
            // The result becomes 0 when the column takes the text and 1 when it refuses it.
            result = c.UserEdit(value) ? 0 : 1;
            // Only an accepted value is written back to the tree.
            if (!result)
                c.WriteProc(tree);
            c.SNMPId = full;
            // A node that already existed keeps its type.
            if (SNMPNode* cell = FindSNMPNode(tree, id); cell && made)
                cell->Type = SNMPNodeCell;
            return;
        }
    });
    return result;
}

// Edits the dialog's fields through their own user path as --set says,
// each KEY an id, a field's label or a table cell's id; 0, or the exit status after refusing
// (no such field, a value it does not take, a field not valid at OK).
int ApplySets(ConfigDialog& dialog, const EngineArgs& args, bool hex)
{
    for (const std::string& set : args.sets) {
        const std::size_t eq = set.find('=');
        // The text is split at the first '='. ParseEngineArgs has already made sure one exists.
        const std::string key = set.substr(0, eq), value = set.substr(eq + 1);
        SNMPid id{};
        const bool byId = KeyAsId(key, hex, id);
        ConfigField* field = nullptr;
        // The first non-frame top field whose id equals the key's id, or whose label equals the
        // key, wins. So a key made of digits can still match a label.
        ForEachTopField(dialog, [&](ConfigField& f) {
            if (!field && f.Type != CfgFrameField && ((byId && f.SNMPId == id) || f.LabelText() == key))
                field = &f;
        });
        // A table cell is tried only when no field matched, the key reads as an id, and the dialog
        // has a tree. A refused cell stops at once, and a stored one moves on to the next --set.
        if (!field && byId && dialog.SNMPTree) {
            if (const int cell = SetTableCell(dialog, id, value); cell >= 0) {
                if (cell)
                    return Refuse("cell " + key + " does not take \"" + value + "\"");
                continue;
            }
        }
        if (!field)
            return Refuse("no field " + key);
        if (!field->UserEdit(value))
            return Refuse("field " + key + " does not take \"" + value + "\"");
    }
    std::string rule;
    // Validity is checked once, after all the edits, as OK would. The first invalid field and its
    // rule are reported.
    if (ConfigField* invalid = FindInvalidField(dialog, &rule))
        return Refuse("not valid: " + invalid->LabelText() + ": " + rule);
    return 0;
}

// Builds and fills the dialog as the configure job does, edits it through
// the fields' own user path, presses OK and prints what the device would
// receive.
int Configure(const EngineArgs& args)
{
    if (!args.positional.empty())
        return Usage();
    ProbeDevice device;
    std::string path;
    if (int refused = LoadDeviceAndDescription(args, device, path))
        return refused;
    // Description messages are discarded, so standard output carries only the configuration text.
    SetDescMessageSink([](const std::string&) {});
    const bool hex = device.info.HexIds != 0;
    auto dialog = Create_Config_Dialog(path, device.info.FeatureWord, device.info.HwMask, false, hex, nullptr);
    Fill_Config_Dialog(*dialog, std::move(device.tree));
    if (int refused = ApplySets(*dialog, args, hex))
        return refused;
    // The text is built only after OK has been pressed on the dialog, as the configure job does.
    ConfigDialogOK(*dialog);
    // The text uses the line end of the --config file, so its layout matches the input.
    std::string text = WriteConfigText(device.info, *dialog->SNMPTree, hex, device.lineEnd);
    Destroy_Config_Dialog(std::move(dialog));
    SetDescMessageSink(nullptr);
    // What the device could not give back over TFTP is not written.
    if (const std::size_t back = ConfigReadBackSize(text, false); back > kConfigReadLimit)
        return Refuse(MessageOnOneLine(WriteTooLargeText(device.info, back, kConfigReadLimit)));
    // fwrite writes exactly text.size() bytes, so a short write is caught here and not only at the
    // flush.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size())
        return Refuse("cannot write the output");
    return Finish();
}

// The printout of the device's configuration on standard output.
int Print(const EngineArgs& args)
{
    if (!args.positional.empty())
        return Usage();
    ProbeDevice device;
    if (int refused = LoadDevice(args, device))
        return refused;
    PrintContext context;
    // The context's clock is replaced only when --clock is given. Otherwise the context keeps its
    // own.
    if (args.clock) {
        std::time_t fixed;
        // ClockOf has already printed the refusal, so only its status is returned.
        if (!ClockOf(args, fixed))
            return 1;
        context.Clock = [fixed] { return fixed; };
    }
    context.Out = stdout;
    context.DeviceType = device.type;
    context.FirmVersion = device.version;
    // Uses the name from the system information, or the device type when that name is missing or
    // empty.
    context.DeviceName = device.info.Name && !device.info.Name->empty() ? *device.info.Name : device.type;
    // Stays null without --config, and is passed to PrintConfiguration as it is.
    context.Config = device.tree.get();
    context.FeatureWord = device.info.FeatureWord;
    context.HwMask = device.info.HwMask;
    context.HexIds = device.info.HexIds != 0;
    SetDescMessageSink([](const std::string&) {});
    // An empty error text means the printout succeeded.
    std::string error = PrintConfiguration(context);
    SetDescMessageSink(nullptr);
    if (!error.empty())
        return Refuse(error);
    return 0;
}

}  // namespace

// The new configuration file as the new-configuration dialog writes it
// with OK, for the description of a display name of the catalogue.
int NewConfig(const EngineArgs& args)
{
    // --name and --out are both required, and positional arguments are not allowed. Any of these
    // problems shows the usage.
    if (!args.positional.empty() || !args.name || !args.out)
        return Usage();
    std::time_t when;
    // The clock is checked before any other work, so a malformed --clock writes no file.
    if (!ClockOf(args, when))
        return 1;
    SetDescMessageSink([](const std::string&) {});
    DSCCatalog catalog = EnumDSCFiles();
    // The display name must match a catalogue entry exactly, case included. Its index picks the
    // description for StartDia.
    auto it = std::find(catalog.EnumNames.begin(), catalog.EnumNames.end(), *args.name);
    if (it == catalog.EnumNames.end())
        return Refuse("no description named \"" + *args.name + "\"");
    NewConfEdit* edit = StartDia(catalog, static_cast<int>(it - catalog.EnumNames.begin()));
    // On a refusal the edit is freed before returning.
    if (int refused = ApplySets(*edit->Dialog, args, edit->HexIds)) {
        FreeNewConfEdit(*edit);
        return refused;
    }
    ConfigDialogOK(*edit->Dialog);
    // The clock is static so it outlives this call while it is installed as the program clock.
    // WriteNewConfig then sees the --clock time, or the current time without --clock.
    static FixedClock clock(0);
    clock.Set(when);
    SetProgramClock(&clock);
    // A nonzero result is used as an errno value and turned into text by strerror.
    if (int error = WriteNewConfig(*args.out, *edit)) {
        FreeNewConfEdit(*edit);
        return Refuse("cannot write " + *args.out + ": " + std::strerror(error));
    }
    SetDescMessageSink(nullptr);
    return Finish();
}

// Returns -1 when the subcommand is not one of these, so main tries the next group. Any other
// value is an exit status.
int ProbeEngineMain(const std::string& sub, int argc, char** argv)
{
    int (*run)(const EngineArgs&) = nullptr;
    if (sub == "dsc-lines")
        run = DscLines;
    else if (sub == "catalog")
        run = Catalog;
    else if (sub == "dsc-dump")
        run = DscDump;
    else if (sub == "configure")
        run = Configure;
    else if (sub == "print")
        run = Print;
    else if (sub == "newconfig")
        run = NewConfig;
    else if (sub == "wiz-dump")
        run = WizDump;
    else if (sub == "wizard")
        run = Wizard;
    else
        return -1;
    // Arguments are parsed only once the subcommand is known, so a subcommand from another group
    // never touches this state.
    EngineArgs args;
    if (!ParseEngineArgs(argc, argv, args))
        return 1;
    // Setup runs for every engine subcommand, including dsc-lines and catalog.
    SetUpEngine(args);
    return run(args);
}
