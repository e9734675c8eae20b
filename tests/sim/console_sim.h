// A device console on a pseudo-terminal, for tests of the serial client.
//
// The console side is the pty master, held by a thread of its own; the client
// opens Path(), the slave.  What the console does:
//  - asleep, a CR wakes it: the banner lines, then "Password: " (or "> " at
//    once when it asks for no password);
//  - the right password gives "> ", a wrong one "Login error" and sleep;
//  - logged in, typed characters are echoed; "sysinfo" and "readconfig" print
//    their texts followed by the prompt "<name>:/> "; "writeconfig" takes
//    the following lines until the line falls silent for half a second;
//    "x" logs out; "do /f/f" starts an XMODEM receive, by lrzsz's rx or by a
//    built-in receiver that misbehaves on purpose.
// Switches slow its output, pause it, silence it, or throttle what it takes in.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

#include "tests/support/patience.h"

namespace sim {

enum class XmodemPeer {
    Rx,             // lrzsz's rx receives the image
    Silent,         // no NAK ever comes
    NakEveryBlock,  // NAK to start, then NAK to every block
    CancelAfter,    // acknowledges cancelAfterBlocks blocks, then sends CAN
    NakEot,         // acknowledges every block, refuses every EOT
    CanEot,         // acknowledges every block, answers EOT with CAN
    AckTwice,       // acknowledges every block twice, but refuses the first copy of block 2
};

struct ConsoleOptions {
    std::string password;     // the right password ("" takes an empty one)
    bool askPassword = true;  // false: the wake gives the "> " prompt at once
    std::string name;         // device name; its prompt is "<name>:/> "
    std::vector<std::string> banner = DefaultBanner();
    std::string sysinfo;           // output of "sysinfo", lines separated by LF
    std::string config;            // output of "readconfig"
    bool echoJoinsOutput = false;  // no line break after a command's echo
    int byteDelayMs = 0;           // slow output: a gap before each byte
    int pauseAfterLines = -1;      // a pause of pauseMs after this many output lines
    int pauseMs = 0;
    bool promptAfterPause = true;  // false: the output just stops at the pause
    bool silent = false;           // answers nothing at all
    int readRate = 0;              // bytes per second taken in, 0 for no limit
    int holdInputMs = 0;           // after "writeconfig", take nothing in for this long (-1: never)
    XmodemPeer xmodem = XmodemPeer::Rx;
    int cancelAfterBlocks = 0;
    int corruptToRxEvery = 0;    // line noise: flip a bit in every Nth byte towards the receiver
    int corruptFromRxEvery = 0;  // and in every Nth byte from it
    std::string rxFile;          // where rx writes the image (a file of its own when empty); gone with the console

    static std::vector<std::string> DefaultBanner();
};

struct ConsoleRecord {
    int wakes = 0;
    int logins = 0;
    int refusals = 0;
    std::vector<std::string> commands;  // every command line typed after a login
    std::vector<std::string> written;   // lines taken by "writeconfig" (after the command)
    int writeconfigsDone = 0;
    int blocks = 0;  // blocks seen by the built-in receivers
    int cans = 0;    // CAN bytes from the client to the built-in receivers
    int eots = 0;
    std::vector<int> blockNumbers;  // the number of every block the built-in receivers took
    int receiversDone = 0;
    int rxStatus = -1;          // exit status of rx
    double receiveSeconds = 0;  // from the start of the receiver to its end
    std::string received;       // the file rx wrote
};

class ConsoleSim {
public:
    explicit ConsoleSim(ConsoleOptions options);
    ~ConsoleSim();
    ConsoleSim(const ConsoleSim&) = delete;
    ConsoleSim& operator=(const ConsoleSim&) = delete;

    // The slave side, for the client.
    const std::string& Path() const { return path_; }
    ConsoleRecord Record();
    // Waits until done(record) holds; false after timeoutMs (the tests'
    // one generous limit unless given).
    template <class Pred>
    bool WaitFor(Pred done, int timeoutMs = patience::LimitMs());
    // Starts the XMODEM receiver at once, without a console dialogue (to time
    // senders against each other).
    void StartReceiver();

private:
    void Run();
    bool TakeByte(unsigned char& c, int waitMs);
    void Send(const std::string& text);
    void SendRaw(const std::string& bytes);
    void Echo(const std::string& bytes);
    void Output(const std::string& text);
    void Prompt();
    void Receive();
    void RelayToRx();
    void BuiltinReceiver();
    bool ReadExact(std::string& out, std::size_t n, int waitMs);
    void Fill(int waitMs);

    ConsoleOptions o_;
    int master_ = -1;
    int slave_ = -1;  // kept open, so the master never sees a hang-up
    std::string path_;
    std::string in_;  // read from the master, not yet taken
    double tokens_ = 0;
    std::int64_t lastFillUs_ = 0;
    std::int64_t holdUntilMs_ = 0;
    bool holdForever_ = false;
    std::atomic<bool> stop_{false};
    std::atomic<bool> startReceiver_{false};
    std::atomic<pid_t> rxPid_{-1};
    std::mutex mutex_;
    ConsoleRecord record_;
    std::thread thread_;
};

std::int64_t NowUs();

template <class Pred>
bool ConsoleSim::WaitFor(Pred done, int timeoutMs)
{
    std::int64_t end = NowUs() + std::int64_t(timeoutMs) * 1000;
    for (;;) {
        if (done(Record()))
            return true;
        if (NowUs() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace sim
