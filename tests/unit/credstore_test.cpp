// Saved passwords in the Secret Service, tested against a real
// gnome-keyring on a private session bus, and without any bus at all.  Each
// suite needs its own process and environment: tests/keyring-test.sh runs
// them (Keyring.* inside dbus-run-session with an unlocked keyring, NoBus.*
// and SilentBus.* without one).
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>

#include "tests/unit/listfile_fixture.h"
#include "tests/unit/run_command.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Whether a shared library whose file name holds name is mapped in this
// process.
bool Mapped(const std::string& name)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find(name) != std::string::npos)
            return true;
    return false;
}

// Runs a tool (never through a shell) with the given standard input; returns
// its exit status and its standard output.  Every run is bounded by timeout(1).
int RunTool(std::vector<std::string> args, const std::string& input, std::string* output = nullptr)
{
    args.insert(args.begin(), {"timeout", "10"});
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0)
        return -1;
    pid_t child = fork();
    if (child == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        close(in[1]);
        close(out[0]);
        ExecWords(args);
    }
    close(in[0]);
    close(out[1]);
    if (!input.empty() && write(in[1], input.data(), input.size()) < 0)
        ADD_FAILURE() << "cannot feed " << args[2];
    close(in[1]);
    std::string text;
    char buffer[256];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (output)
        *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class SavedPasswords : public ListFileTest {
protected:
    // What secret-tool finds for a device of this list, or nullopt-like "<none>".
    std::string Lookup(const std::string& name, const std::string& address)
    {
        std::string secret;
        int rc = RunTool({"secret-tool", "lookup", "list", UserFile(), "name", name, "address", address}, "",
                         &secret);
        return rc == 0 ? secret : "<none>";
    }

    // A fresh start: defaults, a new connection to the store, the per-user file.
    void Restart(std::chrono::milliseconds timeout = std::chrono::milliseconds(3000))
    {
        UseCredentialStore(NewSecretServiceStore(timeout));
        Reload();
    }

    DevicePtr Find(const std::string& name)
    {
        for (const DevicePtr& d : RootGroup->Devices)
            if (d->Name == name)
                return d;
        ADD_FAILURE() << "no device " << name;
        return CreateInfoStruct();
    }

    // The password item of a device line as the file holds it.
    static std::string ItemInFile(const std::string& password)
    {
        std::string quoted;
        for (char c : PasswordItem(password)) {
            if (c == '"' || c == '\\')
                quoted += '\\';
            quoted += c;
        }
        return quoted;
    }

    std::string DeviceLine(const std::string& name)
    {
        std::string text = ReadText(UserFile());
        std::size_t at = text.find("Device \"" + name + "\"");
        return at == std::string::npos ? "" : text.substr(at, text.find('\n', at) - at);
    }
};

}  // namespace

TEST_F(SavedPasswords, KeyringStoresFindsAndClears)
{
    Restart();  // no list file yet; the store answers with nothing
    DevicePtr lan = NewDevice("r1", "10.0.0.1");
    lan->Password = "s3cret \"quoted\"\\";
    AddDevice(lan, false);
    DevicePtr serial = NewDevice("console", "", "/dev/ttyUSB0");
    serial->Password = "p2";
    AddDevice(serial, false);
    DevicePtr unsaved = NewDevice("unsaved", "10.0.0.3");
    unsaved->Password = "nope";
    unsaved->SavePassword = 0;
    AddDevice(unsaved, false);
    ASSERT_EQ(WriteCFGFile(), 0);

    // Stored: the file holds no password, the keyring does.
    EXPECT_EQ(DeviceLine("r1"), "Device \"r1\" \"\" \"\" 1 \"10.0.0.1\" 0 3");
    EXPECT_EQ(DeviceLine("console"), "Device \"console\" \"\" \"\" 0 \"/dev/ttyUSB0\" 0 3");
    EXPECT_EQ(Lookup("r1", "10.0.0.1"), "s3cret \"quoted\"\\");
    EXPECT_EQ(Lookup("console", "/dev/ttyUSB0"), "p2");
    EXPECT_EQ(Lookup("unsaved", "10.0.0.3"), "<none>");
    EXPECT_EQ(FileMode(UserFile()), 0600u);

    // Found: a new start takes the passwords from the keyring, also one
    // that another program stored there.
    ASSERT_EQ(RunTool({"secret-tool", "store", "--label=test", "list", UserFile(), "name", "unsaved", "address",
                       "10.0.0.3"},
                      "from-secret-tool"),
              0);
    Restart();
    EXPECT_EQ(Find("r1")->Password, "s3cret \"quoted\"\\");
    EXPECT_EQ(Find("console")->Password, "p2");
    EXPECT_EQ(Find("unsaved")->Password, "from-secret-tool");

    // Cleared: a device that no longer saves its password, and one that is gone.
    Find("r1")->SavePassword = 0;
    Find("unsaved")->SavePassword = 0;
    RemoveDevice(Find("console"));
    ASSERT_EQ(WriteCFGFile(), 0);
    EXPECT_EQ(Lookup("r1", "10.0.0.1"), "<none>");
    EXPECT_EQ(Lookup("console", "/dev/ttyUSB0"), "<none>");
    EXPECT_EQ(Lookup("unsaved", "10.0.0.3"), "<none>");
    Restart();
    EXPECT_EQ(Find("r1")->Password, "");

    // A password in the file (written while the keyring was away) wins over
    // an older one in the keyring.
    ASSERT_EQ(RunTool({"secret-tool", "store", "--label=test", "list", UserFile(), "name", "r1", "address",
                       "10.0.0.1"},
                      "old"),
              0);
    WriteText(UserFile(), "Device \"r1\" \"" + ItemInFile("newer") + "\" \"\" 1 \"10.0.0.1\" 0 3\n");
    Restart();
    EXPECT_EQ(Find("r1")->Password, "newer");
    ASSERT_EQ(WriteCFGFile(), 0);
    EXPECT_EQ(Lookup("r1", "10.0.0.1"), "newer");
    EXPECT_EQ(DeviceLine("r1"), "Device \"r1\" \"\" \"\" 1 \"10.0.0.1\" 0 3");
}

TEST_F(SavedPasswords, LockedKeyringFallsBackToTheFileWithoutAPrompt)
{
    Restart();
    DevicePtr d = NewDevice("r9", "10.0.0.9");
    d->Password = "before-lock";
    AddDevice(d, false);
    ASSERT_EQ(WriteCFGFile(), 0);
    ASSERT_EQ(Lookup("r9", "10.0.0.9"), "before-lock");

    // (Through the bus itself: secret-tool's own lock command may crash.)
    ASSERT_EQ(RunTool({"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.secrets",
                       "/org/freedesktop/secrets", "org.freedesktop.Secret.Service.Lock",
                       "array:objpath:/org/freedesktop/secrets/collection/login"},
                      ""),
              0);
    // A prompt would wait for the user until the long time-out.
    auto start = Clock::now();
    Restart(std::chrono::milliseconds(40000));
    EXPECT_EQ(Find("r9")->Password, "");  // locked away: not asked for
    Find("r9")->Password = "after-lock";
    ASSERT_EQ(WriteCFGFile(), 0);
    EXPECT_LT(SecondsSince(start), 20.0);
    EXPECT_EQ(DeviceLine("r9"), "Device \"r9\" \"" + ItemInFile("after-lock") + "\" \"\" 1 \"10.0.0.9\" 0 3");
    Restart();
    EXPECT_EQ(Find("r9")->Password, "after-lock");
}

TEST_F(SavedPasswords, WithoutABusTheScrambledFormIsWrittenAndReadBack)
{
    // No bus address and no bus in the runtime directory: nothing is started,
    // and the keyring's library and GLib are not even loaded.
    const auto kLongWait = std::chrono::milliseconds(30000);
    std::string runtime = home + "/run";
    std::filesystem::create_directory(runtime);
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    auto start = Clock::now();
    Restart(kLongWait);
    EXPECT_FALSE(Mapped("libsecret-1.so"));
    EXPECT_FALSE(Mapped("libglib-2.0.so"));
    EXPECT_EQ(TakeCredentialStoreProblem(), "");
    DevicePtr d = NewDevice("r1", "10.0.0.1");
    d->Password = "s3cret";
    AddDevice(d, false);
    ASSERT_EQ(WriteCFGFile(), 0);
    EXPECT_EQ(DeviceLine("r1"), "Device \"r1\" \"" + ItemInFile("s3cret") + "\" \"\" 1 \"10.0.0.1\" 0 3");
    Restart(kLongWait);
    EXPECT_EQ(Find("r1")->Password, "s3cret");

    EXPECT_FALSE(Mapped("libsecret-1.so"));

    // A bus address that leads nowhere: the library is loaded to find out.
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + runtime + "/nothing-here").c_str(), 1);
    Restart(kLongWait);
    EXPECT_TRUE(Mapped("libsecret-1.so"));
    EXPECT_EQ(TakeCredentialStoreProblem(), "");  // a dead bus is no missing library
    EXPECT_EQ(Find("r1")->Password, "s3cret");
    Find("r1")->Password = "changed";
    ASSERT_EQ(WriteCFGFile(), 0);
    Restart(kLongWait);
    EXPECT_EQ(Find("r1")->Password, "changed");
    EXPECT_LT(SecondsSince(start), 15.0);  // none of the 30 s time-outs was waited for
}

TEST_F(SavedPasswords, ASilentBusDoesNotHangStartOrExit)
{
    // A bus socket that takes connections and never answers them.
    std::string socketPath = home + "/silent-bus";
    int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.size(), sizeof addr.sun_path);
    std::strcpy(addr.sun_path, socketPath.c_str());
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(listener, 8), 0);
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + socketPath).c_str(), 1);

    // The time-out is long beside any work of a busy machine, and short
    // beside the bus's own 25 s for a call.
    WriteText(UserFile(), "Device \"r1\" \"\" \"\" 1 \"10.0.0.1\" 0 3\n");
    auto start = Clock::now();
    Restart(std::chrono::milliseconds(6000));
    double startUp = SecondsSince(start);
    EXPECT_GE(startUp, 5.9);
    EXPECT_LT(startUp, 6 + 10.0);  // the time-out and the grace for the cancel, not the bus's own
    Find("r1")->Password = "typed";
    start = Clock::now();
    ASSERT_EQ(WriteCFGFile(), 0);
    EXPECT_LT(SecondsSince(start), 3.0);  // the store is not asked again: no second time-out
    EXPECT_EQ(DeviceLine("r1"), "Device \"r1\" \"" + ItemInFile("typed") + "\" \"\" 1 \"10.0.0.1\" 0 3");
    close(listener);
}

TEST_F(SavedPasswords, KeyringLibraryThatCannotBeLoadedLeavesPasswordsInTheFileAndSaysWhy)
{
    // A keyring that answers, but a library that is not there.
    const std::string missing = "libortel-no-such-keyring.so.0";
    UseCredentialStore(NewSecretServiceStore(std::chrono::milliseconds(3000), missing));
    Reload();
    std::string problem = TakeCredentialStoreProblem();
    EXPECT_NE(problem.find(missing), std::string::npos) << problem;
    EXPECT_EQ(TakeCredentialStoreProblem(), "");  // said once

    DevicePtr d = NewDevice("nolib", "10.0.0.9");
    d->Password = "kept";
    AddDevice(d, false);
    ASSERT_EQ(WriteCFGFile(), 0);
    EXPECT_EQ(DeviceLine("nolib"), "Device \"nolib\" \"" + ItemInFile("kept") + "\" \"\" 1 \"10.0.0.9\" 0 3");
    EXPECT_EQ(Lookup("nolib", "10.0.0.9"), "<none>");

    // The real library: nothing to say, and the password moves to the keyring.
    Restart();
    EXPECT_EQ(TakeCredentialStoreProblem(), "");
    EXPECT_EQ(Find("nolib")->Password, "kept");
    ASSERT_EQ(WriteCFGFile(), 0);
    EXPECT_EQ(Lookup("nolib", "10.0.0.9"), "kept");
}
