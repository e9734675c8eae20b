#pragma once
// A temporary home directory with a fresh program state, for the list file
// tests, and a text picture of that state for comparing two of them.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "device/credstore.h"
#include "device/device.h"
#include "device/listfile.h"
#include "device/sysinfo.h"
#include "device/options.h"
#include "tests/support/program_state.h"
#include "tests/unit/test_devices.h"

class ListFileTest : public ProgramStateTest {
protected:
    void SetUp() override
    {
        ProgramStateTest::SetUp();
        const char* old = std::getenv("HOME");
        hadHome_ = old != nullptr;
        oldHome_ = old ? old : "";
        char dir[] = "/tmp/ortel-listfile-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        home = dir;
        setenv("HOME", home.c_str(), 1);
        UseCredentialStore(nullptr);
        // A check is recorded at its request, which no device answers.
        DeviceHooks.RequestSysinfo = [this](const DevicePtr& d, std::string&, int) {
            checked.push_back(d->NameText());
            return SysinfoResult::kFailed;
        };
    }

    void TearDown() override
    {
        DeviceHooks = {};
        ProgramStateTest::TearDown();
        std::filesystem::remove_all(home);
        if (hadHome_)
            setenv("HOME", oldHome_.c_str(), 1);
        else
            unsetenv("HOME");
    }

    std::string UserFile() const { return home + "/.ortelcraft"; }

    static void WriteText(const std::string& path, const std::string& text)
    {
        std::ofstream out(path, std::ios::binary);
        out << text;
        ASSERT_TRUE(out.good()) << path;
    }

    static std::string ReadText(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static unsigned FileMode(const std::string& path)
    {
        struct stat st {};
        EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
        return st.st_mode & 07777;
    }

    // Whether the per-user file is kept as it is: a write with a changed
    // setting leaves it untouched.  The setting is put back afterwards.
    bool UserFileKept() const
    {
        const std::string before = ReadText(UserFile());
        const std::string saved = ProgramSettings().PrintCmd;
        ProgramSettings().PrintCmd = "lpr -Pkept";
        const bool written = WriteCFGFile() == 0;
        ProgramSettings().PrintCmd = saved;
        return written && ReadText(UserFile()) == before;
    }

    // Fresh defaults, then the per-user file.
    static void Reload()
    {
        initglobals();
        ReadCFGFile();
    }

    // Fresh defaults, then a system file and the per-user file.
    static void ReadBoth(const std::string& system)
    {
        initglobals();
        ASSERT_EQ(ReadCFGFile(system.c_str()), 0);
        ASSERT_NE(ReadCFGFile(), ListFileUnreadable);
    }

    // Everything a list file carries, one line per entry.
    static std::string Dump()
    {
        std::ostringstream out;
        out << "current " << CurrGroup->Name << "\n";
        DumpGroup(out, *RootGroup, 0);
        for (const DeviceAlias& a : AliasList)
            out << "alias [" << a.OrigDevice << "][" << a.OrigVersion << "] -> [" << a.TransDevice << "]["
                << a.TransVersion << "]\n";
        for (const OptionEntry* row = OptionTable; row->Keyword; ++row) {
            out << row->Keyword << "=";
            if (row->Type == OptString)
                out << "[" << ProgramSettings().*row->Text << "]";
            else if (row->Type == OptShort)
                out << ProgramSettings().*row->Short;
            else
                out << ProgramSettings().*row->Int;
            out << "\n";
        }
        return out.str();
    }

    static void DumpGroup(std::ostringstream& out, const DeviceGroup& g, int depth)
    {
        out << std::string(depth * 2, ' ') << "group [" << g.Name << "] current " << g.IsCurrent << "\n";
        for (const DevicePtr& d : g.Devices)
            out << std::string(depth * 2 + 1, ' ') << "device [" << d->NameText() << "] pw [" << d->Password
                << "] desc [" << d->Description << "] ip [" << d->IPAddress << "] port [" << d->Port
                << "] check " << d->CheckOnAdd << " timeout " << d->Timeout << " index " << d->Index << "\n";
        for (const auto& sub : g.SubGroups)
            DumpGroup(out, *sub, depth + 1);
    }

    static DevicePtr NewDevice(const std::string& name, const std::string& ip, const std::string& port = "")
    {
        return TestDevice(name, ip, port);
    }

    std::string home;
    std::vector<std::string> checked;

private:
    bool hadHome_ = false;
    std::string oldHome_;
};
