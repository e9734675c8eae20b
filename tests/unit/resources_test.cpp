// The table of the 193 text resources, the English resource file, and the
// fall-back of formats that do not fit their arguments.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "util/format_check.h"
#include "util/resources.h"

namespace {

// The English resource file under the share directory; three tests here read it, and so do the
// search tests.
const std::string kResourceFile = std::string(ORTEL_SHARE_DIR) + "/Ortelcraft";

// The resources by group, in their fixed order.
const char* const kExpectedOrder =
    // titles (28)
    "waittitle waitingtitle infotitle errortitle acktitle sysinffailtitle rebootfailtitle "
    "uploadfailtitle uploadrunningtitle devmismatchtitle uploadtitle doubleentrytitle "
    "printdevtitle printfiletitle settimetitle wizardtitle transfertitle newdevtitle proptitle "
    "helptitle nomatchpwdtitle confirmtitle conftitle newconftitle getpwdtitle warnsimpletitle "
    "warntitle nouploadtitle "
    // words (45)
    "emptystring errorstring onstring offstring ofstring okstring badstring unknownstring "
    "versionstring loaderrormsg copystring editstring loadstring savestring cancelstring "
    "helpstring devicestring devicesstring seldevicesstring abbrversionstring abbrserialstring "
    "fwupgradestring bootloaderstring firstupgradestring dataupgradestring pcmciaupgradestring "
    "firstupgradeprevstring uploadstring elementstring instring forstring nextstring "
    "finishstring serviastring contentstring indexstring searchstring yearwildcardstring "
    "unconfiguredstring checkingstring uploadingstring switchingstring multiplestring "
    "newfolderstring nopluginsstring "
    // transport errors (8)
    "tftpresolveerror tftptimeouterror tftprecverror tftpserverror tftpblockseqerror "
    "tftpunknownerror serialtimeouterror serialpwderror "
    // messages (49)
    "reqsysinfomsg transconffrommsg transconftomsg notreachmsg nottransconffrommsg "
    "nottransconftomsg ioerrormsg tftperrormsg waitrebootmsg errrebootmsg warnswitchfirmmsg "
    "warnuploadmsg erruploadmsg transuploadmsg notreachuploadmsg confirmdeldevicemsg "
    "cannotfindverinfmsg cannotfinddescfilemsg incompconfmsg conffrommsg confformsg confeditmsg "
    "confnewmsg confprintmsg incompuploadmsg doubleentrymsg readdescrmsg linesreadmsg "
    "cannotopenmsg writeerrormsg autodetectmsg searchmsg searchmsg2 nodevsfoundmsg printfootmsg "
    "printhead1msg printhead2msg confdevmismatchmsg pagename printcontmsg nowizmsg noclockmsg "
    "transferlinesmsg transferbytesmsg nomatchpwdmsg confirmquitmsg warnsimplemsg warnoldermsg "
    "nouploadmsg "
    // tool tips (13)
    "q_newtext q_searchtext q_deletetext q_checktext q_checkalltext q_configtext q_loadconftext "
    "q_saveconftext q_uploadtext q_optionstext q_helptext q_assisttext q_monitortext "
    // help viewer (2)
    "boldFont linkColor "
    // feature names (14)
    "featnostring featipxstring featbrgstring featcapistring featleasestring featdialstring "
    "featdslstring featfaxstring featmodemstring featvpn5string featvpn25string "
    "featvpn100string featvpnustring featp2pstring "
    // device information page (34)
    "infonamestring infonamedstring infodevicestring infodevicedstring infoversionstring "
    "infoversiondstring infoserialstring infoserialdstring inforelstring inforeldstring "
    "infomacaddrstring infomacaddrdstring infoipaddrstring infoipaddrdstring infotimeoutstring "
    "infotimeoutdstring infotimeoutsstring infotimeouts2string infovorpodistring "
    "infovorpodidstring infovorpodipstring infovorpodinstring infofeatstring infofeatdstring "
    "infofirmsafestring infofirmsafedstring infofirmsafesstring infofirmsafeastring "
    "infofirmsafenstring infofirmsafecstring infoimgstring infoimgactstring infoimgdstring "
    "infoimgvstring";

// The formats with the arguments the program fills in.
const std::map<std::string, std::string> kExpectedFormats = {
    {"tftprecverror", "s"}, {"tftpserverror", "s"}, {"tftpunknownerror", "d"},
    {"reqsysinfomsg", "s"}, {"notreachmsg", "ss"}, {"transconffrommsg", "s"},
    {"transconftomsg", "s"}, {"confirmdeldevicemsg", "s"}, {"confirmdelgroupmsg", "sd"}, {"tablelisttitle", "s"}, {"tableaddtitle", "s"}, {"listreaderrormsg", "s"}, {"printdevtitle", "s"},
    {"settimetitle", "s"}, {"wizardtitle", "s"}, {"nottransconffrommsg", "ss"},
    {"nottransconftomsg", "ss"}, {"ioerrormsg", "s"}, {"loaderrormsg", "s"},
    {"writeerrormsg", "s"}, {"tftperrormsg", "s"}, {"transferlinesmsg", "d"},
    {"transferbytesmsg", "d"}, {"waitrebootmsg", "s"}, {"errrebootmsg", "s"},
    {"erruploadmsg", "s"}, {"transuploadmsg", "dd"}, {"confdevmismatchmsg", "s"},
    {"incompuploadmsg", "s"}, {"incompconfmsg", "s"}, {"nowizmsg", "s"},
    {"cannotopenmsg", "s"}, {"cannotfinddescfilemsg", "ss"}, {"proptitle", "s"},
    {"uploadtitle", "s"}, {"conffrommsg", "s"}, {"confformsg", "ss"},
    {"printfootmsg", "s"}, {"printhead1msg", "s"}, {"printhead2msg", "ss"},
    {"readdescrmsg", "d"}, {"linesreadmsg", "d"}, {"searchmsg", "d"}, {"searchmsg2", "sd"},
    {"serialopenerror", "ss"},
    {"printcmdstartmsg", "s"},
    {"printcmdearlymsg", "s"},
    {"printcmdstalledmsg", "s"},
    {"libfoldermsg", "s"},
    {"fieldrefusedmsg", "sss"}, {"rulenumbermsg", "dd"}, {"ruletimemsg", "s"}, {"ruledatemsg", "ssss"},
    {"fieldnottakenmsg", "ss"}, {"rulestepmsg", "d"}, {"rulenotbeforemsg", "s"}, {"rulenotaftermsg", "s"},
    {"notreachnamemsg", "sss"}, {"notreachallmsg", "ds"},
    {"listchangedmsg", "s"}, {"listleftoutmsg", "sds"}, {"listnocopymsg", "sds"}, {"keyringlibraryerrormsg", "s"},
    {"pwdaskedmsg", ""}, {"searchresulttitle", ""}, {"ackwriteconfmsg", "s"}, {"transferquitmsg", "s"},
    {"conftoolargemsg", "sss"},
    {"transferendedmsg", "s"},
};

// Rewinds first because the stream has just been written and its position is at the end. It then
// appends 512-byte chunks until fread returns 0, so output of any length is read whole.
std::string ReadFile(std::FILE* f)
{
    std::rewind(f);
    std::string text;
    char buffer[512];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, f))
        text.append(buffer, n);
    return text;
}

}  // namespace

// The table holds kTextResourceCount application texts followed by kOwnTextResourceCount more.
// kExpectedOrder lists the 193 application names in table order (28+45+8+49+13+2+14+34). The
// entries after them are not checked by name, but their class names and formats are.
TEST(TextResources, TableHasEveryNameClassAndFormatInOrder)
{
    const auto& table = TextResourceTable();
    ASSERT_EQ(table.size(), kTextResourceCount + kOwnTextResourceCount);
    std::istringstream expected(kExpectedOrder);
    std::string name;
    std::size_t i = 0;
    while (expected >> name) {
        // Stops the test before table[i] would read past the end when the list names more
        // resources than the table holds.
        ASSERT_LT(i, table.size());
        EXPECT_EQ(table[i].name, name) << "position " << i;
        ++i;
    }
    // The list must name exactly the first kTextResourceCount entries, no fewer.
    EXPECT_EQ(i, kTextResourceCount);

    // A class name is the resource name with its first letter upper-cased, for example "waittitle"
    // gives "Waittitle". These four are the exceptions and must match as spelled here.
    const std::map<std::string, std::string> ownClasses = {{"searchstring", "SearchString"},
                                                           {"multiplestring", "MultipleString"},
                                                           {"boldFont", "Boldfont"},
                                                           {"linkColor", "Linkcolor"}};
    for (const ResourceInfo& info : table) {
        std::string cls = info.name;
        // toupper is given an unsigned char so that a byte above 127 is not passed as a negative
        // value.
        cls[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(cls[0])));
        auto own = ownClasses.find(info.name);
        EXPECT_EQ(info.className, own != ownClasses.end() ? own->second : cls) << info.name;

        // A name missing from kExpectedFormats must have args null, so its text is shown as it
        // stands. Otherwise args must equal the letter string, one letter per argument ("sd" is a
        // string then a number). Names such as confirmdelgroupmsg appear in no group of
        // kExpectedOrder, so they can only match entries after the first kTextResourceCount.
        auto format = kExpectedFormats.find(info.name);
        if (format == kExpectedFormats.end()) {
            EXPECT_EQ(info.args, nullptr) << info.name << " is shown as it stands";
            continue;
        }
        ASSERT_NE(info.args, nullptr) << info.name << " is a format";
        EXPECT_EQ(info.args, format->second) << info.name;
        // The built-in default must itself fit its arguments, because CheckFormatResources falls
        // back to it.
        EXPECT_TRUE(FormatFitsArguments(info.builtin, info.args)) << info.name;
    }
}

// AppResources must be a run of const char* fields in table order: entry i sits at byte offset i *
// sizeof(const char*), and In(res) gives a reference to that field. A default-constructed
// AppResources holds "" in each field, never null.
TEST(TextResources, FieldsFollowTableOrder)
{
    AppResources res;
    const auto& table = TextResourceTable();
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].offset, i * sizeof(const char*));
        EXPECT_STREQ(table[i].In(res), "");  // defaults: empty, never null
    }
    // The first field, the last application field (index kTextResourceCount - 1) and the last own
    // field pin both ends of the layout to the struct's members.
    EXPECT_EQ(&table.front().In(res), &res.waittitle);
    EXPECT_EQ(&table[kTextResourceCount - 1].In(res), &res.infoimgvstring);
    EXPECT_EQ(&table.back().In(res), &res.transferendedmsg);
}

// Every table name must appear exactly once in the file as "Ortelcraft.<name>" with a non-empty
// value. Format values must fit their argument letters, and the file may name no application
// resource the table lacks.
TEST(TextResources, EnglishFileHoldsEveryTextAndFittingFormats)
{
    std::vector<ResourceLine> lines;
    ASSERT_TRUE(ReadResourceFile(kResourceFile, lines)) << kResourceFile;
    std::map<std::string, int> seen;
    std::map<std::string, std::string> values;
    for (const ResourceLine& line : lines) {
        // Only plain "Ortelcraft.<name>" specs count. "Ortelcraft*Widget.labelString" fails the
        // prefix test, and "Ortelcraft.a.b" is dropped by the search for '.' or '*' after the
        // prefix.
        const std::string prefix = "Ortelcraft.";
        if (line.spec.compare(0, prefix.size(), prefix) != 0 ||
            line.spec.find_first_of(".*", prefix.size()) != std::string::npos)
            continue;  // widget resources
        std::string name = line.spec.substr(prefix.size());
        // seen counts repeats so that duplicates fail below; values keeps the last value given for
        // a name.
        ++seen[name];
        values[name] = line.value;
    }
    for (const ResourceInfo& info : TextResourceTable()) {
        // seen[name] inserts 0 for a missing name, which is why the count is checked against 1 and
        // not looked up with find.
        EXPECT_EQ(seen[info.name], 1) << info.name << " must be in the file once";
        EXPECT_FALSE(values[info.name].empty()) << info.name;
        if (info.args) {
            EXPECT_TRUE(FormatFitsArguments(values[info.name], info.args))
                << info.name << ": \"" << values[info.name] << "\" must take " << info.args;
        }
        // Erasing each table name leaves in seen only the names no table entry has; each of those
        // is reported below.
        seen.erase(info.name);
    }
    for (const auto& [name, count] : seen)
        ADD_FAILURE() << "the file names an unknown application resource \"" << name << "\"";

    // A refused password is recognised by the end of the device's error
    // text, so the device's text must close tftpserverror.
    const std::string& serverError = values["tftpserverror"];
    // At least three characters leaves text before the closing "%s" and keeps size() - 2 from
    // wrapping around in substr.
    EXPECT_GE(serverError.size(), 3u);
    EXPECT_EQ(serverError.substr(serverError.size() - 2), "%s");
}

TEST(TextResources, LoadFromFileWithoutToolkit)
{
    AppResources res;
    ASSERT_TRUE(LoadResourcesFromFile(kResourceFile, res));
    EXPECT_STREQ(res.okstring, "OK");
    EXPECT_EQ(std::string(res.notreachmsg).find('\n') != std::string::npos, true)
        << "\\n in the file is a line break";
    EXPECT_EQ(std::string(res.firstupgradeprevstring).back(), ' ') << "\\ keeps a blank";
    EXPECT_EQ(FormatText(res.transuploadmsg, 50, 1200), "50% sent, 1200 bytes per second");
    // A missing file makes the load return false and leaves every field at its empty default.
    AppResources missing;
    EXPECT_FALSE(LoadResourcesFromFile("/nonexistent/Ortelcraft", missing));
    EXPECT_STREQ(missing.waittitle, "");
}

// CheckFormatResources replaces each format resource whose text does not fit its arguments with
// the built-in default. It writes one line per replacement to the given stream and returns how
// many it replaced. Here four are replaced; notreachmsg fits, and the empty readdescrmsg is left
// as it is. featnostring and pagename have no argument letters, so they are never checked.
TEST(TextResources, UnfitFormatsFallBackWithOneLineEach)
{
    AppResources res;
    res.tftprecverror = "%s%s%s%s%n";      // reads past its one argument, writes
    res.transuploadmsg = "%s sent";        // text for a number
    res.searchmsg2 = "%d on %s";           // swapped
    res.printfootmsg = "version %ld";      // wrong size
    res.notreachmsg = "%s: %s";            // fits
    res.readdescrmsg = "";                 // missing: stays empty
    res.featnostring = "100% %n";          // shown as it stands: not a format
    res.pagename = "Page %s";              // an argument of the footer, not a format

    // A temporary file stands in for the error stream so the messages can be read back with
    // ReadFile.
    std::FILE* err = std::tmpfile();
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(CheckFormatResources(res, err), 4);
    std::string messages = ReadFile(err);
    std::fclose(err);

    // Each replaced text is the built-in default of that resource, whatever form the bad text had.
    EXPECT_STREQ(res.tftprecverror, "Network error: %s");
    EXPECT_STREQ(res.transuploadmsg, "%d%% sent, %d bytes per second");
    EXPECT_STREQ(res.searchmsg2, "Searching on %s... %d found");
    EXPECT_STREQ(res.printfootmsg, "Ortelcraft %s");
    EXPECT_STREQ(res.notreachmsg, "%s: %s");
    EXPECT_STREQ(res.readdescrmsg, "");
    EXPECT_STREQ(res.featnostring, "100% %n");
    EXPECT_STREQ(res.pagename, "Page %s");

    // The four lines follow table order (tftprecverror, transuploadmsg, searchmsg2, printfootmsg),
    // so only the first and last are checked by name.
    std::istringstream in(messages);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 4u) << messages;
    EXPECT_NE(lines[0].find("\"tftprecverror\""), std::string::npos) << lines[0];
    EXPECT_NE(lines[3].find("\"printfootmsg\""), std::string::npos) << lines[3];
}

TEST(TextResources, ResourceFileSyntax)
{
    std::string path = ::testing::TempDir() + "/resources_syntax";
    {
        std::ofstream out(path);
        out << "! comment\n"
               "   ! indented comment\n"
               "\n"
               "Ortelcraft.plain:   spaced value\n"
               "Ortelcraft.escapes: a\\nb\\\\c\\101\\ \n"
               "Ortelcraft.joined: first \\\n"
               "second\n"
               "Ortelcraft*Widget.labelString:\tLabel\n"
               "no colon here\n"
               "Ortelcraft.last: end";
    }
    std::vector<ResourceLine> lines;
    ASSERT_TRUE(ReadResourceFile(path, lines));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].spec, "Ortelcraft.plain");
    EXPECT_EQ(lines[0].value, "spaced value");
    EXPECT_EQ(lines[0].line, 4);
    EXPECT_EQ(lines[1].value, "a\nb\\cA ");
    EXPECT_EQ(lines[2].value, "first second");
    EXPECT_EQ(lines[3].spec, "Ortelcraft*Widget.labelString");
    EXPECT_EQ(lines[3].value, "Label");
    EXPECT_EQ(lines[4].value, "end");
    EXPECT_EQ(lines[4].line, 10);
    // Removes the temporary file; this happens only when every ASSERT above passed.
    std::remove(path.c_str());
}
