// The application resources loaded through the toolkit: every text from the
// English file, the bold help font, the link colour, hostile -xrm formats,
// and the start-up test without a resource file.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/display/harness.h"
#include "util/format_check.h"
#include "util/resources_x.h"
#include "util/widgets_x.h"

namespace {

// A second connection to the display whose resource database takes the given
// -xrm lines on top of the resource file, with its own application shell.
class OtherConnection {
public:
    // The pointers in argv point into words_, a member, so they stay valid after the constructor
    // returns. For example, {"A: b"} gives argc 3 with the words ortelcraft, -xrm and "A: b".
    explicit OtherConnection(const std::vector<std::string>& xrm)
    {
        words_ = {"ortelcraft"};
        for (const std::string& line : xrm) {
            words_.push_back("-xrm");
            words_.push_back(line);
        }
        std::vector<char*> argv;
        for (std::string& word : words_)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        int argc = static_cast<int>(words_.size());
        // XtOpenDisplay takes argc by pointer and may remove the options it parses from it.
        display_ = XtOpenDisplay(AppContext, nullptr, "ortelcraft", "Ortelcraft", nullptr, 0, &argc,
                                 argv.data());
        // The shell is created only when the display opened, so Shell() returns null on failure,
        // and each test asserts against that.
        if (display_)
            shell_ = XtAppCreateShell("ortelcraft", "Ortelcraft", applicationShellWidgetClass,
                                      display_, nullptr, 0);
    }
    // The shell is destroyed before its display is closed, because the widget lives on that
    // connection.
    ~OtherConnection()
    {
        if (shell_)
            XtDestroyWidget(shell_);
        if (display_)
            XtCloseDisplay(display_);
    }
    Widget Shell() const { return shell_; }

private:
    std::vector<std::string> words_;
    Display* display_ = nullptr;
    Widget shell_ = nullptr;
};

// Splits captured stderr on newlines. A trailing newline adds no empty last entry, and empty text
// gives an empty vector, so the size equals the number of messages printed.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

}  // namespace

class ResourcesDisplayTest : public DisplayTest {};

TEST_F(ResourcesDisplayTest, EveryTextComesFromTheEnglishFile)
{
    AppResources fromFile;
    // Reads the shipped file into a separate struct so it can be compared field by field with
    // AppRes, which the fixture loaded through the toolkit.
    ASSERT_TRUE(LoadResourcesFromFile(std::string(ORTEL_SHARE_DIR) + "/Ortelcraft", fromFile));
    // Every text in the table must be non-empty and must equal its value in the file.
    for (const ResourceInfo& info : TextResourceTable()) {
        EXPECT_STRNE(info.In(AppRes), "") << info.name;
        EXPECT_STREQ(info.In(AppRes), info.In(fromFile)) << info.name;
    }
    EXPECT_STREQ(AppRes.waittitle, "Please wait");
}

TEST_F(ResourcesDisplayTest, BoldFontLinkColourAndHandCursor)
{
    ASSERT_NE(BoldFont, nullptr);
    EXPECT_NE(BoldFontList, nullptr);
    Display* display = XtDisplay(AppShell);
    EXPECT_NE(GetHandCursor(display), static_cast<Cursor>(None));
    XColor blue;
    ASSERT_TRUE(XParseColor(display, DefaultColormap(display, DefaultScreen(display)), "blue", &blue));
    ASSERT_TRUE(XAllocColor(display, DefaultColormap(display, DefaultScreen(display)), &blue));
    EXPECT_EQ(LinkPixel, blue.pixel);
    EXPECT_NE(LinkPixel, BlackPixel(display, DefaultScreen(display)));
}

TEST_F(ResourcesDisplayTest, HostileXrmFormatFallsBackToBuiltInText)
{
    // The conversions of tftprecverror and searchmsg2 do not fit their built-in texts (searchmsg2
    // swaps %s and %d), so both fall back. transconffrommsg fits and is kept, and okstring is
    // taken as it stands.
    OtherConnection other({"Ortelcraft.tftprecverror: %s%s%s%s%s%n",
                           "Ortelcraft.searchmsg2: %d devices on %s",
                           "Ortelcraft.transconffrommsg: Reading %s now",
                           "Ortelcraft.okstring: Fine %s %n"});
    ASSERT_NE(other.Shell(), nullptr);
    AppResources res;
    // Capturing only around the fetch means the line count covers the fallback warnings alone.
    testing::internal::CaptureStderr();
    FetchTextResources(other.Shell(), res);
    std::vector<std::string> lines = Lines(testing::internal::GetCapturedStderr());

    EXPECT_STREQ(res.tftprecverror, "Network error: %s");
    EXPECT_STREQ(res.searchmsg2, "Searching on %s... %d found");
    EXPECT_STREQ(res.transconffrommsg, "Reading %s now") << "a fitting format is kept";
    EXPECT_STREQ(res.okstring, "Fine %s %n") << "plain texts are shown as they stand";
    EXPECT_STREQ(res.waittitle, AppRes.waittitle) << "the rest still comes from the file";
    // One warning for each rejected resource, in the order tftprecverror then searchmsg2.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("tftprecverror"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("searchmsg2"), std::string::npos) << lines[1];
    // The fallen-back format prints safely.
    EXPECT_EQ(FormatText(res.tftprecverror, "refused"), "Network error: refused");
}

TEST_F(ResourcesDisplayTest, UnknownFontAndColourGiveMessagesAndBlack)
{
    // Black is what LinkPixel is expected to fall back to when the colour is unknown.
    Pixel black = BlackPixel(XtDisplay(AppShell), DefaultScreen(XtDisplay(AppShell)));
    {
        OtherConnection other({"Ortelcraft.boldFont: -nosuch-font-*", "Ortelcraft.linkColor: nosuchcolour"});
        ASSERT_NE(other.Shell(), nullptr);
        testing::internal::CaptureStderr();
        LoadResourcesFrom(other.Shell());
        std::vector<std::string> lines = Lines(testing::internal::GetCapturedStderr());
        EXPECT_EQ(BoldFont, nullptr);
        EXPECT_EQ(BoldFontList, nullptr);
        EXPECT_EQ(LinkPixel, black);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], "can't load bold font '-nosuch-font-*'");
        EXPECT_EQ(lines[1], "unknown color definition: nosuchcolour");
    }
    {
        // Empty values are rejected too, and the messages print an empty name.
        OtherConnection other({"Ortelcraft.boldFont:", "Ortelcraft.linkColor:"});
        ASSERT_NE(other.Shell(), nullptr);
        testing::internal::CaptureStderr();
        LoadResourcesFrom(other.Shell());
        std::vector<std::string> lines = Lines(testing::internal::GetCapturedStderr());
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], "can't load bold font ''");
        EXPECT_EQ(lines[1], "unknown color definition: ");
    }
    // Reloading from the program's own shell restores BoldFont and LinkPixel for the tests that
    // follow, and must print nothing.
    testing::internal::CaptureStderr();
    LoadResources();  // back to the program's own
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_NE(BoldFont, nullptr);
    EXPECT_NE(LinkPixel, black);
}

TEST(StartupWithoutResources, ReportsAndExits255)
{
    // Run the program itself with a search path that finds no resource file.
    std::string dir = ::testing::TempDir() + "/no_resources";
    std::filesystem::create_directories(dir);
    std::string errPath = dir + "/stderr.txt";
    // The program runs in a child process so its exit does not end the test runner. Exit codes 100
    // and 101 mark a failed redirect or exec, which the check for 255 can tell apart.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Every Xt search path and HOME point at an empty directory, so no resource file is found.
        setenv("XAPPLRESDIR", (dir + "/").c_str(), 1);
        setenv("XFILESEARCHPATH", (dir + "/%N").c_str(), 1);
        setenv("XUSERFILESEARCHPATH", (dir + "/%N").c_str(), 1);
        setenv("HOME", dir.c_str(), 1);
        if (!freopen(errPath.c_str(), "w", stderr))
            _exit(100);
        execl(ORTEL_PROGRAM, ORTEL_PROGRAM, static_cast<char*>(nullptr));
        _exit(101);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 255);
    std::ifstream in(errPath);
    std::stringstream err;
    err << in.rdbuf();
    EXPECT_NE(err.str().find(std::string(ORTEL_PROGRAM) + ": cannot find application resources\n"),
              std::string::npos)
        << err.str();
}

TEST(StartupWithoutResources, CheckPassesWithTextsAndExitsWithout)
{
    // CheckResourcesLoaded decides by AppRes.waittitle: a non-empty text returns, and an empty one
    // exits with 255. AppRes is saved and restored because both cases overwrite that field.
    AppResources saved = AppRes;
    AppRes.waittitle = "Please wait";
    CheckResourcesLoaded("ortelcraft");  // returns
    AppRes.waittitle = "";
    EXPECT_EXIT(CheckResourcesLoaded("prog"), testing::ExitedWithCode(255),
                "^prog: cannot find application resources\n$");
    AppRes = saved;
}
