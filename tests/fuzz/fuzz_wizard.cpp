// The wizard body reader on arbitrary bytes, then every action list run
// over a fixed tree: no crash, no hang, and no action ever makes a node at
// the wildcard index (it would become a row 65535 on the device).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "config/descmessages.h"
#include "config/dialog.h"
#include "config/field.h"
#include "config/wizard.h"

namespace {

// One section with an aliased text field and a two-column table: a description for the dialog that
// decimal-id runs may bind to.
const char kDescription[] =
    "VERSION \"ORTEL R4100 4.2\"\n"
    "SECTION \"S\", \"C\"\n"
    "ENTRYFIELD_TEXT 1.1.1\n"
    "   ALIAS sysname\n"
    "TABLE 1.4.1\n"
    "   NUM_COLUMNS 2\n"
    "ENTRYFIELD_TEXT 3\n"
    "ENTRYFIELD_TEXT 5\n";

const char kTree[] =
    "1.1.1.1 = router\n"
    "1.1.2.1 = 10.0.0.1\n"
    "<1.1.4.1>\n(1.1.4.1.1.3) = a\n(1.1.4.1.1.5) = one\n"
    "<1.1.4.1>\n(1.1.4.1.2.3) = b\n(1.1.4.1.2.5) = two\n"
    "2.1 = isdn\n3.1 = ORTEL R4100\n4.1 = 10.0.0.2\n";

std::string TempPath(const char* suffix)
{
    // The process id in the name keeps fuzzers running side by side from writing the same file.
    return "/tmp/fuzz_wizard." + std::to_string(getpid()) + suffix;
}

bool WriteAll(const std::string& path, const void* data, std::size_t size)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool ok = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && ok;
}

ConfigDialog* Dialog()
{
    // Built only on the first run that asks for it, then kept for the whole process; description
    // messages go to a sink that drops them, and the description file is removed once the dialog
    // has been made from it.
    static std::unique_ptr<ConfigDialog> dialog = [] {
        const std::string path = TempPath(".DSC");
        WriteAll(path, kDescription, sizeof kDescription - 1);
        SetDescMessageSink([](const std::string&) {});
        auto d = Create_Config_Dialog(path, -1, 0, false, false, nullptr);
        std::remove(path.c_str());
        return d;
    }();
    return dialog.get();
}

void CheckNoWildcard(const SNMPNode& node)
{
    // Walks every child depth first and aborts at the first one whose index is the wildcard.
    for (const auto& child : node.Subs) {
        if (child.index == SNMPWildcard)
            std::abort();
        CheckNoWildcard(*child.node);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    // The first byte: hexadecimal ids, a description dialog or none.
    const bool hex = data[0] & 1;
    const bool withDialog = data[0] & 2;
    ++data;
    --size;
    // The path is worked out once; each run overwrites the same file with its bytes.
    static const std::string path = TempPath(".WIZ");
    if (!WriteAll(path, data, size))
        return 0;
    WizardDialog wizard;
    wizard.HexIds = hex;
    wizard.FeatureWord = -1;
    // The dialog is bound only with decimal ids; with hex ids, or when bit 2 of the first byte is
    // clear, the wizard runs without one.
    wizard.Config = withDialog && !hex ? Dialog() : nullptr;
    ParseSNMPText(kTree, wizard.SNMPTree, false);
    BindStandardVariables(wizard);
    // Any bytes must parse: a false result is treated as a crash, so damaged text has to be passed
    // over rather than refused.
    if (!ParseWizard(wizard, path, 0, {}))
        std::abort();
    // OnInit first, then each page's conditions with its OnNext and OnBack lists, then OnApply:
    // each list runs on the tree as the lists before it left it.
    RunActions(wizard, wizard.OnInit);
    for (const auto& page : wizard.Pages) {
        EvalConditions(wizard, page->Conditions);
        RunActions(wizard, page->OnNext);
        RunActions(wizard, page->OnBack);
    }
    RunActions(wizard, wizard.OnApply);
    CheckNoWildcard(wizard.SNMPTree);
    std::string text;
    // Writing the tree out in the run's id form puts the writer on whatever the actions left
    // behind.
    SNMPTreeToString(text, wizard.SNMPTree, "\n", hex);
    return 0;
}
