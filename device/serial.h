// Serial console client: logs in on a device's console, runs a command and
// collects its output, sends a configuration line by line, uploads a
// firmware image with XMODEM and probes serial ports for devices.
//
// Every operation opens the port, logs in, works and closes the port again.
// The operations are synchronous and serve one at a time: one that is started
// while another runs (from a hook, say) is refused as busy.  Each takes the
// hooks of its operation (the Serial... members of TransferHooks) and returns
// how it ended, with the failure's text in ErrorText.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <termios.h>
#include <utility>
#include <vector>

#include "device/device.h"
#include "device/transfer.h"

// What the console needs to know of a device record: where it is, how to log
// in and how its command prompt begins.  Copied in, so a record that goes away
// during an operation takes nothing with it.
struct SerialTarget {
    SerialTarget() = default;
    SerialTarget(std::string port, std::string password, std::string name)
        : Port(std::move(port)), Password(std::move(password)), Name(std::move(name))
    {
    }
    // The device record's Port, Password and name.
    SerialTarget(const InfoStruct& device);

    std::string Port;      // serial device path, such as /dev/ttyS0
    std::string Password;  // empty when the record has none
    // Empty for a device without a name, or with an empty one: its prompt is
    // ":/" (an empty name would take any line for the prompt).
    std::string Name;
};

// ---- the error texts ---------------------------------------------------------

// The texts that the client reports in ErrorText: a time-out (the
// outcome kTimedOut), a refused password (kRefused), a busy client (kBusy),
// output too long for a configuration read, an upload the receiver
// cancelled, and a password or line that holds a control character (which
// is never sent).
enum class SerialText { Timeout, PasswordRefused, Busy, TooLong, Cancelled, ControlCharacter };
const char* SerialMessageText(SerialText which);
// The text for a port that cannot be opened or is no terminal: the port and
// the system's reason (an errno value).
std::string SerialOpenErrorText(const std::string& path, int error);

// ---- timing ------------------------------------------------------------------

inline constexpr int kSerialLoginWaitMs = 40;     // per-byte wait during the login
inline constexpr int kSerialCommandWaitMs = 250;  // per-byte wait for command output
inline constexpr int kSerialReopenPauseMs = 300;  // between the two opens of a login
inline constexpr int kSerialLoginRounds = 50;
inline constexpr int kSerialWriteTimeoutMs = 5000;  // a write that moves no byte for this long fails
inline constexpr int kSerialLineHookMs = 500;
inline constexpr int kSerialWriteLinePauseMs = 10;
inline constexpr std::size_t kSerialLogMax = 2047;
inline constexpr std::size_t kSerialLoginLineMax = 2048;

inline constexpr int kXmodemPollMs = 10;
inline constexpr int kXmodemNakSilenceMs = 20000;  // no byte at all for this long: no receiver
inline constexpr int kXmodemNakTotalMs = 60000;    // a receiver that talks but never sends NAK
inline constexpr int kXmodemAnswerMs = 3000;
inline constexpr int kXmodemMaxErrors = 10;
inline constexpr int kXmodemMaxEot = 10;
inline constexpr std::size_t kXmodemBlockSize = 128;

inline constexpr unsigned char kXmodemSOH = 0x01;
inline constexpr unsigned char kXmodemEOT = 0x04;
inline constexpr unsigned char kXmodemACK = 0x06;
inline constexpr unsigned char kXmodemNAK = 0x15;
inline constexpr unsigned char kXmodemCAN = 0x18;

// The ports that a search probes.
inline constexpr const char* kSerialPortPattern = "/dev/ttyS[0-31]";

// ---- the byte stream ----------------------------------------------------------

// A console line as the dialogue sees it.  SerialPort is the real one; the
// unit tests drive the dialogue through scripted links with a clock of their
// own.
class SerialLink {
public:
    virtual ~SerialLink() = default;
    // Writes every byte; false when the line took no byte for
    // kSerialWriteTimeoutMs (flow control held back for too long) or failed.
    virtual bool Write(std::string_view bytes) = 0;
    // The next byte, or -1 when none came within waitMs.
    virtual int ReadByte(int waitMs) = 0;
    // Throws away input that has arrived and not been read.
    virtual void DropInput() = 0;
    // Throws away output that has not left yet.
    virtual void DropOutput() = 0;
    virtual void Pause(int ms) = 0;
    // A monotonic clock in milliseconds.
    virtual std::int64_t NowMs() = 0;
};

// A serial port in the console's settings: 38400 baud, 8N1, RTS/CTS, raw,
// non-blocking.  The settings that the port had before are put back when it
// is closed.
class SerialPort final : public SerialLink {
public:
    // Opens path the way a login does (open, set, close, wait 300 ms, open and
    // set again).  nullptr when the path cannot be opened or is no terminal;
    // error (when given) then gets SerialOpenErrorText.
    static std::unique_ptr<SerialPort> Open(const std::string& path, std::string* error = nullptr);
    ~SerialPort() override;
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Drops pending input, puts the saved settings back and closes the port.
    void Close();
    int Fd() const { return fd_; }

    bool Write(std::string_view bytes) override;
    int ReadByte(int waitMs) override;
    void DropInput() override;
    void DropOutput() override;
    void Pause(int ms) override;
    std::int64_t NowMs() override;

private:
    SerialPort(int fd, const termios& saved) : fd_(fd), saved_(saved) {}
    int fd_;
    termios saved_;
};

// ---- the console dialogue, on any link ------------------------------------------

// Reads one line byte by byte, waiting waitMs once when no byte is there.
// Control bytes other than CR and LF are stored as '.'; the line ends at LF or
// after size - 1 characters; a trailing LF and then a trailing CR are cut.
// 0, or 1 when the line ended by time-out.
int SerialReadLine(SerialLink& link, std::string& line, std::size_t size, int waitMs);

// Wakes the console and logs in with password: 0 logged in, -2 refused
// ("Login error"), -3 no prompt.  log, when given, gets every line read before
// the password prompt or the command prompt, each followed by "\n", as long
// as whole lines fit into kSerialLogMax bytes.
int SerialConsoleLogin(SerialLink& link, const std::string& password, std::string* log);

// How a command's output ended.
enum class SerialOutputEnd {
    Prompt,    // the prompt came
    Silence,   // the console fell silent before its prompt
    NoEcho,    // not even the echo line came
    Overflow,  // the output did not fit into size - 1 bytes (read on to the prompt)
    WriteFailed,
};

// Sends command and collects its output up to the prompt (a line beginning
// with name, or ":/" when name is empty): the lines joined with "\r\n", at
// most size - 1 bytes.  Tells lineHook (a SerialLineCallback) on the way.
SerialOutputEnd SerialCollectOutput(SerialLink& link, const std::string& command, const std::string& name,
                                    std::string& out, std::size_t size,
                                    const std::function<void(int lines)>& lineHook = {});

// Sends command, "\r\r" and every line of text followed by "\r", dropping the
// echo, telling lineHook on the way.  false when a write failed.
bool SerialSendLines(SerialLink& link, const std::string& command, std::string_view text,
                     const std::function<void(int lines)>& lineHook = {});

enum class XmodemResult {
    Done,           // every block acknowledged (whatever the answer to EOT)
    NoNak,          // no NAK came to start the transfer
    Cancelled,      // the receiver sent CAN (also as its answer to EOT)
    TooManyErrors,  // one block failed kXmodemMaxErrors times in a row
    WriteFailed,    // the line took no data
};

// The sending side of XMODEM with 128-byte blocks and an 8-bit checksum:
// waits for the receiver's NAK, sends the blocks and EOT.  progress is called
// after every acknowledged block.
XmodemResult XmodemSend(SerialLink& link, std::string_view data,
                        const std::function<void(int bytes, int block)>& progress);

// One XMODEM block: SOH, number, 255 - number, 128 bytes of data padded with
// 0x00, the 8-bit sum of those 128 bytes.
std::string XmodemBlock(std::string_view data, std::size_t blockIndex);

// Whether a login log shows a device of the supported families: a line that
// is exactly "#" followed by at least four lines beginning with '|'.
bool SerialLogRecognisesDevice(std::string_view log);

// The port names of a pattern: items separated by ';'; an item with a bracket
// pair "[first-last]" stands for the names with each number from first to
// last in place of the brackets.
std::vector<std::string> ExpandPortPattern(const std::string& pattern);

// ---- operations ---------------------------------------------------------------------

// Opens the port and logs in: 0 with the open port, -1 when the port cannot be
// opened (error, when given, tells why), -2 when the device refused the
// password, -3 when no prompt came.  Closes the port itself on failure.
int SerialLogin(const SerialTarget& device, std::unique_ptr<SerialPort>& port, std::string* log,
                std::string* error = nullptr);
// Same as port->Close().
void SerialClose(SerialPort& port);

// Runs a console command: out gets the output (lines joined with "\r\n", at
// most size - 1 bytes), Bytes its length; emptied on failure.  A "readconfig"
// must come whole: one that ends without its prompt or does not fit fails.
TransferResult SerialReadCommand(const SerialTarget& device, const std::string& command, std::string& out,
                                 std::size_t size, const TransferHooks& hooks = {});

// Sends text to the console command line by line; a text with a control
// character inside a line is refused before the login (nothing is sent).
// Every operation refuses a password with a control character the same way.
TransferResult SerialWriteLines(const SerialTarget& device, const std::string& command, std::string_view text,
                                const TransferHooks& hooks = {});

// Uploads a firmware image: ok when every block was acknowledged.  A receiver
// that cancels or refuses a block too often fails without a text.
TransferResult SerialXmodemSend(const SerialTarget& device, std::string_view data, const TransferHooks& hooks = {});

// The ports of pattern on which a device of the supported families answers,
// in pattern order; busy (and none) while another operation runs.  Tests pass
// their own pattern.
TransferResult SearchSer(std::vector<std::string>& addrs, const std::string& pattern = kSerialPortPattern,
                         const TransferHooks& hooks = {});
// 1 when a device answers on path.
int ProbeSerialDevice(const std::string& path);
