// The program's directory, the millisecond clock, the clear text of password
// fields and the device ids of drags.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "util/dragids.h"
#include "util/secret.h"
#include "util/system.h"

namespace fs = std::filesystem;

namespace {

void MakeFile(const fs::path& path, bool executable)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "#!/bin/sh\n";
    chmod(path.c_str(), executable ? 0755 : 0644);
}

}  // namespace

TEST(ProgPath, CommandNameAndPathSearch)
{
    fs::path root = fs::path(::testing::TempDir()) / "progpath";
    fs::remove_all(root);
    MakeFile(root / "first" / "other", true);
    MakeFile(root / "second" / "ortelcraft", true);
    MakeFile(root / "third" / "ortelcraft", true);
    MakeFile(root / "plain" / "ortelcraft", false);      // not executable
    fs::create_directories(root / "dirname" / "ortelcraft");  // a directory
    const std::string first = (root / "first").string();
    const std::string second = (root / "second").string();
    const std::string third = (root / "third").string();
    const std::string plain = (root / "plain").string();
    const std::string dirname = (root / "dirname").string();

    // A relative PATH entry that would hold the program, from the current
    // directory.
    fs::path cwd = fs::current_path();
    fs::current_path(root / "third");

    struct Case {
        std::string command;
        std::string path;
        bool unsetPath;
        std::string want;
    };
    const Case cases[] = {
        {"./ortelcraft", first, false, "."},
        {"/usr/local/bin/ortelcraft", first, false, "/usr/local/bin"},
        {"/ortelcraft", first, false, ""},
        {"bin/ortelcraft", first, false, "bin"},
        {"ortelcraft", first + ":" + second + ":" + third, false, second},
        {"ortelcraft", first, false, "."},
        {"ortelcraft", "", true, "."},
        {"ortelcraft", "", false, "."},
        // Empty and relative entries are skipped, even when "." holds it.
        {"ortelcraft", "::.:" + third, false, third},
        {"ortelcraft", ".", false, "."},
        // Only an executable regular file counts.
        {"ortelcraft", plain + ":" + dirname + ":" + third, false, third},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetProgPath(c.command, c.unsetPath ? nullptr : c.path.c_str()), c.want)
            << "command " << c.command << " PATH " << (c.unsetPath ? "(unset)" : c.path);
    fs::current_path(cwd);

    // The form without arguments reads ProgName and PATH.
    const char* savedName = ProgName;
    std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ProgName = "ortelcraft";
    setenv("PATH", (first + ":" + third).c_str(), 1);
    EXPECT_EQ(GetProgPath(), third);
    unsetenv("PATH");
    EXPECT_EQ(GetProgPath(), ".");
    setenv("PATH", savedPath.c_str(), 1);
    ProgName = savedName;
    fs::remove_all(root);
}

TEST(Milliseconds, MonotonicAndWrapSafe)
{
    const auto before = std::chrono::steady_clock::now();
    unsigned long a = GetMilliseconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    unsigned long b = GetMilliseconds();
    const auto after = std::chrono::steady_clock::now();
    EXPECT_GE(MillisecondsBetween(a, b), 29u);
    // Milliseconds, no more than passed around the two readings.
    EXPECT_LE(MillisecondsBetween(a, b),
              static_cast<unsigned long>(std::chrono::duration_cast<std::chrono::milliseconds>(after - before).count()) + 1);
    const unsigned long max = ~0UL;
    EXPECT_EQ(MillisecondsBetween(max - 5, 10), 16u);
    EXPECT_EQ(MillisecondsBetween(max, max), 0u);
}

TEST(SecretText, EditsKeepTheClearText)
{
    struct Edit {
        std::size_t start, end;
        const char* text;
        const char* want;
    };
    // One field's life: typing, a replaced selection, deletions, an insert,
    // and positions beyond the text.
    const Edit edits[] = {
        {0, 0, "abc", "abc"},
        {3, 3, "def", "abcdef"},
        {1, 4, "X", "aXef"},     // select "bcd", type "X"
        {0, 1, "", "Xef"},       // delete the first character
        {3, 3, "12", "Xef12"},   // append
        {1, 3, "", "X12"},       // delete a selection
        {1, 1, "pasted", "Xpasted12"},
        {0, 9, "new", "new"},    // the program sets the whole text
        {2, 99, "", "ne"},       // an end beyond the text is clamped
        {50, 60, "!", "ne!"},    // as is a start
        {0, 3, "", ""},
    };
    SecretText secret;
    for (const Edit& e : edits) {
        secret.Replace(e.start, e.end, e.text);
        EXPECT_EQ(secret.View(), e.want) << e.start << ".." << e.end << " \"" << e.text << "\"";
        EXPECT_EQ(secret.c_str()[secret.Size()], '\0');
    }
    SecretText other("password");
    SecretText copy = other;
    other.Clear();
    EXPECT_TRUE(other.Empty());
    EXPECT_STREQ(copy.c_str(), "password");
}

TEST(SecretText, AllocatorWipesWhatItGivesBack)
{
    WipingAllocator<char> alloc;
    char* p = alloc.allocate(16);
    std::memcpy(p, "secret-password", 16);
    // Wipe without freeing to look at the bytes afterwards.
    WipeBytes(p, 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(p[i], 0);
    alloc.deallocate(p, 16);
}

TEST(DragIds, OnlyKnownDevicesAndOnlyOwnAnswers)
{
    SetDragDeviceCheck(nullptr);
    EXPECT_FALSE(DragDeviceKnown(7)) << "without the device list nothing is known";
    struct SevenAndEight : DragDeviceCheck {
        bool Known(unsigned long id) override { return id == 7 || id == 8; }
    } check;
    SetDragDeviceCheck(&check);
    EXPECT_TRUE(DragDeviceKnown(7));
    EXPECT_FALSE(DragDeviceKnown(9));

    EXPECT_FALSE(TakeOwnDragDevice(7)) << "no drag of ours answered";
    NoteDragAnswer(7);
    EXPECT_FALSE(TakeOwnDragDevice(8)) << "another id than the one answered";
    NoteDragAnswer(7);
    EXPECT_TRUE(TakeOwnDragDevice(7));
    EXPECT_FALSE(TakeOwnDragDevice(7)) << "taken once";
    SetDragDeviceCheck(nullptr);
}
