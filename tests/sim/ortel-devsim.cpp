// ortel-devsim: a simulated device of the product family, as far as its
// TFTP server goes.  It answers "sysinfo", "<password>readconfig",
// "<password>writeconfig", "<password>activateimage_N",
// "<password>writeflash_0", "<password>writeflash_1_S" and the set-time
// request "<password>time_p...", refuses a wrong password with an ERROR that
// ends in "illegal tftp operation", and answers the search broadcast.  Fault
// switches make it misbehave on purpose.  It serves one transfer at a time.
//
// This program shares no code with the client: it is the other side.
//
// ortel-devsim --state DIR [options]; see Usage() below.  DIR receives:
//   ready    created once the server listens
//   log      one line per request: "<request> <outcome>"
//   config   the configuration text (written by writeconfig)
//   flash_0, flash_1, trial   firmware written, trial seconds
//   image    the image number of the last activateimage
//   time     the digits of the last set-time request
//   password the password taken from a written configuration (--password-id)
//   data-packets  the DATA packets the last configuration write brought,
//            repeats included
//
// Its clock runs from 12:00:00 01.01.2024 at the start, or from the last
// time set ("time_p" and 14 digits HHMMSSDDMMYYYY of a valid time and date);
// "time" in its system information shows it running on.  A set-time
// request with another time part is logged as malformed and refused.
// With --no-clock it reports no time at all.
//
// --dup-ack K sends the ACK of block K of a write twice, --dup-acks every
// ACK twice; --drop-data K loses the first DATA of block K on its way in.
//
// --fail-writes N refuses the first N configuration writes (an ERROR
// "configuration not stored" in answer to the request; logged "writeconfig
// failed").  --cut-writes LIST answers the configuration writes numbered in
// LIST (1 = the first, comma-separated) with an ERROR "flash write failed"
// in place of the ACK of their second block (logged "writeconfig error
// sent").  --sysinfo-after-write FILE answers "sysinfo" from FILE once a
// configuration write has succeeded (a device that took a new address
// reports it).  --reply-from-destination answers every transfer from the
// address its request was sent to, so that a device is reached at its
// second address as well; otherwise the transfer socket takes the --bind
// address (or whatever the route gives).
//
// --sample NAME plays one of the sample devices of the shipped library
// (tests/data/samples: r3100 and a240, configured, and r3100-factory and
// a240-factory, fresh from the factory): its type, system information and
// configuration, whose password is the device's; --ip, --name and
// --password put their values into that configuration.
//
// Its two firmware image slots show in "firmware-status" and "version" (a
// sample's start as its system information says): an activateimage makes
// that slot the active one, and a firmware write goes into the other slot,
// which becomes active, with the version and date of the image's header
// (bytes 80-83 and 69-76).
//
// --own-address makes it answer only at the address it has: the one its
// configuration gives it (a sample's), else --ip; a request sent to another
// address of its host is ignored (logged "request to ADDR ignored"), and a
// broadcast is answered from its address.  A device without an address
// yet answers at any.  --take-address IFACE adds a new address that a
// written configuration gives it to IFACE when the host lacks it (with the
// prefix of IFACE's first address), so that it is reached there.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Buf = std::vector<unsigned char>;

struct Settings {
    std::string state;
    std::string password;
    std::string name = "SIM";
    std::string device = "SIMROUTER 100";
    std::string ip;
    std::string sysinfoFile, configFile;
    std::string bind, alt;
    bool noOack = false;
    bool silent = false;
    int retransmitMs = 1000;
    int dropRequests = 0;
    int delayMs = 0;
    int dupData = -1, skipData = -1, dupAck = -1, ackBeyond = -1, strayPort = -1, strayAddress = -1,
        errorAt = -1;
    int dupLastData = 0;
    bool dupAcks = false;  // every ACK of a write goes twice
    int dropData = -1;     // the first DATA of this block in a write is lost
    std::string badOack;
    int silentAfterFirmware = 0;
    std::string passwordId;  // a written configuration's value at this id becomes the password
    bool noClock = false;
    int failWrites = 0;
    std::vector<int> cutWrites;  // --cut-writes: these writes (1 = the first) fail after their first block
    std::string sysinfoAfterWrite;
    bool replyFromDestination = false;
    std::string sample;  // --sample: the sample device it plays
    bool ownAddress = false;    // --own-address
    std::string takeAddress;    // --take-address: the interface that gets a new address
} S;

// A configuration write has succeeded (for --sysinfo-after-write).
bool written = false;

std::string config;
Clock::time_point silentUntil;

struct Slot {
    std::string version, date;  // "3.42", "DDMMYYYY"
};
// The clock: the moment it was set (seconds since 1970, as UTC) and when.
std::time_t clockBase = 1704110400;  // 12:00:00 01.01.2024
Clock::time_point clockSetAt = Clock::now();

std::string ClockText()
{
    auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - clockSetAt).count();
    std::time_t now = clockBase + static_cast<std::time_t>(elapsed);
    std::tm t{};
    gmtime_r(&now, &t);
    char text[64];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d %02d.%02d.%04d", t.tm_hour, t.tm_min, t.tm_sec, t.tm_mday,
                  t.tm_mon + 1, t.tm_year + 1900);
    return text;
}

// Sets the clock from "HHMMSSDDMMYYYY"; false for anything else.
bool SetClock(const std::string& digits)
{
    if (digits.size() != 14 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    auto num = [&](size_t at, size_t n) { return std::atoi(digits.substr(at, n).c_str()); };
    std::tm t{};
    t.tm_hour = num(0, 2);
    t.tm_min = num(2, 2);
    t.tm_sec = num(4, 2);
    t.tm_mday = num(6, 2);
    t.tm_mon = num(8, 2) - 1;
    t.tm_year = num(10, 4) - 1900;
    std::tm check = t;
    std::time_t when = timegm(&check);
    // timegm moves days and hours that are out of range into the next ones.
    if (when == static_cast<std::time_t>(-1) || check.tm_hour != t.tm_hour || check.tm_min != t.tm_min ||
        check.tm_sec != t.tm_sec || check.tm_mday != t.tm_mday || check.tm_mon != t.tm_mon ||
        check.tm_year != t.tm_year)
        return false;
    clockBase = when;
    clockSetAt = Clock::now();
    return true;
}

Slot slots[2] = {{"3.42", "17052023"}, {"3.40", "01022023"}};
int activeSlot = 0;

// A firmware image goes into the slot that does not run and runs next.
void FlashImage(const std::string& image)
{
    int slot = 1 - activeSlot;
    if (image.size() >= 128) {
        slots[slot].version = image.substr(80, 4);
        slots[slot].date = image.substr(69, 8);
    }
    activeSlot = slot;
}

std::string DottedDate(const std::string& d)
{
    return d.size() == 8 ? d.substr(0, 2) + "." + d.substr(2, 2) + "." + d.substr(4) : d;
}

// ---------------------------------------------------------------- files

void WriteFile(const std::string& name, const std::string& data)
{
    std::string path = S.state + "/" + name, tmp = path + ".tmp";
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << data;
    out.close();
    if (!out || std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::perror(path.c_str());
        std::exit(3);
    }
}

void Log(const std::string& line)
{
    std::ofstream out(S.state + "/log", std::ios::app);
    out << line << '\n';
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::perror(path.c_str());
        std::exit(2);
    }
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string SampleSysinfo();

std::string Sysinfo()
{
    if (!S.sample.empty())
        return SampleSysinfo();
    if (written && !S.sysinfoAfterWrite.empty())
        return ReadFile(S.sysinfoAfterWrite);
    if (!S.sysinfoFile.empty())
        return ReadFile(S.sysinfoFile);
    std::string t;
    t += "name: " + S.name + "\r\n";
    t += "device: " + S.device + "\r\n";
    t += "hw-release: B\r\n";
    t += "serial-number: 0815" + S.name + "\r\n";
    t += "version: " + slots[activeSlot].version + " / " + DottedDate(slots[activeSlot].date) + "\r\n";
    t += "mac-address: 00a057112233\r\n";
    t += "ip-address: " + S.ip + "\r\n";
    t += "intranet-address: 0.0.0.0\r\n";
    t += "featureword: 1011\r\n";
    t += "hw-mask: 0\r\n";
    t += "config-status: 0\r\n";
    if (!S.noClock)
        t += "time: " + ClockText() + "\r\n";
    std::string active = std::to_string(activeSlot);
    t += "firmware-status: " + active + ";" + active + ";0;" + slots[0].version + " " + slots[0].date + ".0;" +
        slots[1].version + " " + slots[1].date + ".0\r\n";
    return t;
}

// The value of the line "<id> = <value>" of a configuration text, or
// nothing when no line has that id.
std::optional<std::string> ValueOf(const std::string& text, const std::string& id)
{
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::size_t first = line.find_first_not_of(' ');
        std::size_t eq = line.find(" = ");
        if (first != std::string::npos && eq != std::string::npos && line.substr(first, eq - first) == id)
            return line.substr(eq + 3);
    }
    return std::nullopt;
}

// The text with the value of the line of that id replaced (the line is
// added at the end when there is none).
std::string WithValue(const std::string& text, const std::string& id, const std::string& value)
{
    const std::string head = "  " + id + " = ";
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        if (text.compare(at, head.size(), head) == 0) {
            std::size_t stop = end > at && text[end - 1] == '\r' ? end - 1 : end;
            return text.substr(0, at + head.size()) + value + text.substr(stop);
        }
        at = end + 1;
    }
    return text + head + value + "\r\n";
}

// A device takes its new password from the configuration written to it: the
// line "<id> = <value>" whose id is --password-id.
void TakePasswordFrom(const std::string& text)
{
    if (S.passwordId.empty())
        return;
    if (auto value = ValueOf(text, S.passwordId)) {
        S.password = *value;
        WriteFile("password", S.password);
    }
}

// ---------------------------------------------------------------- samples

// The sample devices of the shipped library (--sample NAME): NAME.cfg and
// NAME.sysinfo in the sample directory are the configuration it starts with
// and its system information, whose name and addresses follow the
// configuration it holds.  A "-factory" sample is fresh from the factory:
// no address, so the program offers it the initial setup wizard.
struct SampleType {
    const char* prefix;          // sample names starting with it
    const char* nameId;          // the device name's id
    const char* addressId;       // the LAN address
    const char* intranetId;      // the intranet address ("" for none)
    const char* passwordId;      // the configuration password
};
const SampleType kSampleTypes[] = {
    {"r3100", "1.1.1", "1.2.1", "1.2.4", "1.1.4"},
    {"a240", "1.1.1", "1.2.1", "", "1.1.3"},
};
const SampleType* sampleType = nullptr;
std::string sampleSysinfo;

std::string ToCrLf(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n' && (out.empty() || out.back() != '\r'))
            out += '\r';
        out += c;
    }
    return out;
}

// The firmware slots as a sample's system information describes them:
// "firmware-status: A;A;0;VVVV DDMMYYYY.x;VVVV DDMMYYYY.x".
void SlotsFromSysinfo(const std::string& text)
{
    const std::string key = "firmware-status: ";
    std::size_t at = text.find(key);
    if (at == std::string::npos)
        return;
    std::string value = text.substr(at + key.size(), text.find('\r', at) - at - key.size());
    std::vector<std::string> entries;
    std::stringstream list(value);
    for (std::string entry; std::getline(list, entry, ';');)
        entries.push_back(entry);
    if (entries.size() < 5)
        return;
    activeSlot = entries[0] == "1" ? 1 : 0;
    for (int k = 0; k < 2; ++k) {
        std::string entry = entries[3 + static_cast<std::size_t>(k)];
        if (std::size_t dot = entry.rfind('.'); dot != std::string::npos)
            entry.resize(dot);
        slots[k].version = entry.substr(0, 4);
        slots[k].date = entry.size() > 5 ? entry.substr(5) : "";
    }
}

// Loads the sample; the configuration takes the --ip, --name and --password
// given (a factory sample keeps its empty address).
bool LoadSample(bool ipGiven, bool nameGiven, bool passwordGiven)
{
    for (const SampleType& t : kSampleTypes)
        if (S.sample == t.prefix || S.sample == std::string(t.prefix) + "-factory")
            sampleType = &t;
    if (!sampleType)
        return false;
    const std::string base = std::string(ORTEL_SAMPLE_DIR) + "/" + S.sample;
    sampleSysinfo = ToCrLf(ReadFile(base + ".sysinfo"));
    SlotsFromSysinfo(sampleSysinfo);
    config = ToCrLf(ReadFile(base + ".cfg"));
    if (ipGiven && ValueOf(config, sampleType->addressId).value_or("0.0.0.0") != "0.0.0.0")
        config = WithValue(config, sampleType->addressId, S.ip);
    if (nameGiven)
        config = WithValue(config, sampleType->nameId, S.name);
    if (passwordGiven)
        config = WithValue(config, sampleType->passwordId, S.password);
    S.password = ValueOf(config, sampleType->passwordId).value_or("");
    S.passwordId = sampleType->passwordId;
    return true;
}

// The sample's system information with the name and addresses of the
// configuration it holds, and its clock.
std::string SampleSysinfo()
{
    auto value = [](const char* id) { return *id ? ValueOf(config, id).value_or("") : std::string("0.0.0.0"); };
    // The firmware that runs: the one it was last sent or switched to.
    std::string active = std::to_string(activeSlot);
    const std::pair<std::string, std::string> lines[] = {
        {"name: ", value(sampleType->nameId)},
        {"ip-address: ", value(sampleType->addressId)},
        {"intranet-address: ", value(sampleType->intranetId)},
        {"version: ", slots[activeSlot].version + " / " + DottedDate(slots[activeSlot].date)},
        {"firmware-status: ", active + ";" + active + ";0;" + slots[0].version + " " + slots[0].date + ".bin;" +
                                  slots[1].version + " " + slots[1].date + ".bin"},
    };
    std::string text = sampleSysinfo;
    for (const auto& [key, v] : lines) {
        std::size_t at = text.find(key);
        if (at == std::string::npos)
            continue;
        std::size_t end = text.find('\r', at);
        text.replace(at + key.size(), end - at - key.size(), v);
    }
    if (!S.noClock)
        text += "time: " + ClockText() + "\r\n";
    return text;
}

// ---------------------------------------------------------------- its address

// The address the device has: its configuration's (a sample's), else --ip;
// "" while it has none.
std::string OwnAddress()
{
    std::string address = sampleType ? ValueOf(config, sampleType->addressId).value_or("") : S.ip;
    return address == "0.0.0.0" ? "" : address;
}

// Whether the host has the address; prefix (optional) gets the prefix
// length of the first IPv4 address of the interface named, -1 for none.
bool HostHas(const std::string& address, const std::string& interface = "", int* prefix = nullptr)
{
    in_addr wanted{};
    if (prefix)
        *prefix = -1;
    ifaddrs* list = nullptr;
    if (inet_pton(AF_INET, address.c_str(), &wanted) != 1 || getifaddrs(&list) != 0)
        return false;
    bool have = false;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET)
            continue;
        if (reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr == wanted.s_addr)
            have = true;
        if (prefix && *prefix < 0 && interface == a->ifa_name && a->ifa_netmask)
            *prefix = __builtin_popcount(reinterpret_cast<sockaddr_in*>(a->ifa_netmask)->sin_addr.s_addr);
    }
    freeifaddrs(list);
    return have;
}

// Adds the address to the --take-address interface unless the host has it,
// with the prefix of that interface's first IPv4 address.
void TakeAddress(const std::string& address)
{
    int prefix = -1;
    if (S.takeAddress.empty() || address.empty() || HostHas(address, S.takeAddress, &prefix) || prefix < 0)
        return;
    const std::string with = address + "/" + std::to_string(prefix);
    pid_t pid = fork();
    if (pid == 0) {
        execlp("ip", "ip", "addr", "add", with.c_str(), "dev", S.takeAddress.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        Log("address " + with + " not taken");
    else
        Log("address " + with + " taken");
}

// ---------------------------------------------------------------- packets

Buf Packet(int op, int n)
{
    return Buf{static_cast<unsigned char>(op >> 8), static_cast<unsigned char>(op & 255),
        static_cast<unsigned char>(n >> 8 & 255), static_cast<unsigned char>(n & 255)};
}

Buf ErrorPacket(int code, const std::string& text)
{
    Buf b = Packet(5, code);
    b.insert(b.end(), text.begin(), text.end());
    b.push_back(0);
    return b;
}

int Word(const Buf& b, size_t at)
{
    return b.size() >= at + 2 ? (b[at] << 8) | b[at + 1] : -1;
}

int OpenUdp(const std::string& addr, int port)
{
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = addr.empty() ? INADDR_ANY : inet_addr(addr.c_str());
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

struct Peer {
    sockaddr_in addr{};
    bool operator==(const Peer& o) const
    {
        return addr.sin_addr.s_addr == o.addr.sin_addr.s_addr && addr.sin_port == o.addr.sin_port;
    }
};

void RawSend(int fd, const Buf& b, const Peer& to)
{
    sendto(fd, b.data(), b.size(), 0, reinterpret_cast<const sockaddr*>(&to.addr), sizeof to.addr);
}

// Waits up to ms for a datagram from `from`; other senders are ignored.
// Returns false on silence.
bool RecvFrom(int fd, const Peer& from, Buf& out, int ms)
{
    auto end = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
        if (left <= 0)
            return false;
        pollfd p{fd, POLLIN, 0};
        int r = poll(&p, 1, left);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        out.resize(70000);
        Peer who;
        socklen_t len = sizeof who.addr;
        ssize_t n = recvfrom(fd, out.data(), out.size(), 0, reinterpret_cast<sockaddr*>(&who.addr), &len);
        if (n < 0)
            continue;
        out.resize(static_cast<size_t>(n));
        if (who == from)
            return true;
    }
}

// One transfer with the client: its own socket, the device's faults.
class Session {
public:
    // local: the address the transfer answers from ("" for --bind's).
    Session(const Peer& client, const std::string& local)
        : client_(client)
    {
        fd_ = OpenUdp(local.empty() ? S.bind : local, 0);
        if (fd_ < 0) {
            std::perror("transfer socket");
            std::exit(3);
        }
    }
    ~Session()
    {
        close(fd_);
    }

    void Send(const Buf& b)
    {
        if (S.delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(S.delayMs));
        RawSend(fd_, b, client_);
        last_ = b;
    }

    // A packet for the client from a port or address that is not this
    // transfer's; a client that took it would go wrong.
    void Stray(const Buf& b, bool otherAddress)
    {
        int fd = OpenUdp(otherAddress ? S.alt : S.bind, 0);
        if (fd < 0)
            return;
        RawSend(fd, b, client_);
        close(fd);
    }

    // Waits for the client's next packet, resending our last one on silence.
    // Returns false when the client has gone.
    bool Await(Buf& in)
    {
        for (int tries = 0; tries <= 5; ++tries) {
            if (RecvFrom(fd_, client_, in, S.retransmitMs))
                return true;
            if (tries < 5 && !last_.empty())
                RawSend(fd_, last_, client_);
        }
        return false;
    }

    // Serves `content` to the client; returns "ok" or why not.
    std::string Serve(const std::string& content, int blksize, bool oack)
    {
        Buf in;
        if (oack) {
            Send(OackPacket(blksize));
            if (!AwaitAck(0, in))
                return Ended(in);
            if (!S.badOack.empty() && S.badOack != "letter" && S.badOack != "missing" &&
                S.badOack != "unterminated")
                return "client accepted a bad option";
        }
        size_t total = content.size() / blksize + 1;
        for (size_t block = 1; block <= total; ++block) {
            int n = static_cast<int>(block & 0xffff);
            Buf data = Packet(3, n);
            size_t off = (block - 1) * blksize;
            data.insert(data.end(), content.begin() + static_cast<long>(std::min(off, content.size())),
                content.begin() + static_cast<long>(std::min(off + blksize, content.size())));
            if (n == S.strayPort || n == S.strayAddress) {
                Buf bogus = data;
                for (size_t i = 4; i < bogus.size(); ++i)
                    bogus[i] = 'X';
                Stray(bogus, n == S.strayAddress);
            }
            if (n == S.skipData) {
                S.skipData = -1;
                continue;
            }
            Send(data);
            if (n == S.dupData || (S.dupLastData && block == total))
                Send(data);
            if (!AwaitAck(n, in))
                return Ended(in);
        }
        return "ok";
    }

    // Takes data from the client; returns "ok" or why not.
    // `store` runs on the complete data before the last ACK goes out, so the
    // client never sees success before the data is kept.
    std::string Take(int blksize, bool oack, const std::function<void(const std::string&)>& store)
    {
        std::string content;
        Send(oack ? OackPacket(blksize) : Packet(4, 0));
        int expect = 1;
        Buf in;
        dataPackets_ = 0;
        for (;;) {
            if (!Await(in))
                return "client silent";
            int op = Word(in, 0);
            if (op == 5)
                return "client error " + std::to_string(Word(in, 2));
            if (op != 3 || in.size() < 4)
                return "bad packet from client";
            int n = Word(in, 2);
            ++dataPackets_;
            if (n == S.dropData) {
                S.dropData = -1;
                continue;
            }
            if (n == ((expect - 1) & 0xffff)) { // our ACK got lost: send it again
                Send(Packet(4, n));
                continue;
            }
            if (n != (expect & 0xffff))
                return "client sent block " + std::to_string(n);
            if (n == S.errorAt) {
                Send(ErrorPacket(3, "flash write failed"));
                return "error sent";
            }
            content.append(in.begin() + 4, in.end());
            bool last = in.size() - 4 < static_cast<size_t>(blksize);
            if (last)
                store(content);
            Buf ack = Packet(4, n == S.ackBeyond ? n + 1 : n);
            if (n == S.strayPort || n == S.strayAddress)
                Stray(Packet(4, n + 7), n == S.strayAddress);
            Send(ack);
            if (n == S.dupAck || S.dupAcks)
                Send(ack);
            if (last)
                break;
            ++expect;
        }
        return "ok";
    }

    // After a write: the client may not have seen the last ACK.
    void Linger()
    {
        Buf in;
        while (RecvFrom(fd_, client_, in, S.retransmitMs))
            if (Word(in, 0) == 3) {
                ++dataPackets_;
                RawSend(fd_, last_, client_);
            }
    }

    // The DATA packets the last write brought, repeats included.
    int DataPackets() const
    {
        return dataPackets_;
    }

    void Refuse(int code, const std::string& text)
    {
        Send(ErrorPacket(code, text));
    }

private:
    Buf OackPacket(int blksize)
    {
        std::string value = std::to_string(blksize);
        Buf b = {0, 6};
        auto put = [&b](const std::string& s, bool nul = true) {
            b.insert(b.end(), s.begin(), s.end());
            if (nul)
                b.push_back(0);
        };
        if (S.badOack == "missing") {
            put("tsize");
            put("0");
        } else if (S.badOack == "unterminated") {
            put("blksize");
            put(value, false);
        } else {
            put("blksize");
            if (S.badOack == "letter")
                value += "x";
            if (S.badOack == "small")
                value = "4";
            if (S.badOack == "big")
                value = "65000";
            put(value);
        }
        return b;
    }

    bool AwaitAck(int n, Buf& in)
    {
        for (;;) {
            if (!Await(in))
                return false;
            int op = Word(in, 0);
            if (op == 5)
                return false;
            if (op == 4 && Word(in, 2) == n)
                return true;
            // A repeated older ACK: ignore it, our own resend covers the loss.
        }
    }

    std::string Ended(const Buf& in)
    {
        if (Word(in, 0) == 5)
            return "client error " + std::to_string(Word(in, 2));
        return "client silent";
    }

    Peer client_;
    int fd_;
    Buf last_;
    int dataPackets_ = 0;
};

bool EndsWith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Splits "<password><command>" for the commands that carry a password.
// Returns the command part, or "" when none matches.
std::string Command(const std::string& name, std::string& password)
{
    static const char* fixed[] = {"readconfig", "writeconfig", "writeflash_0"};
    for (const char* c : fixed)
        if (EndsWith(name, c)) {
            password = name.substr(0, name.size() - std::strlen(c));
            return c;
        }
    for (const char* c : {"activateimage_", "writeflash_1_", "time_p"}) {
        size_t at = name.rfind(c);
        if (at == std::string::npos)
            continue;
        std::string rest = name.substr(at + std::strlen(c));
        if (rest.empty())
            continue;
        if (std::string(c) != "time_p" && rest.find_first_not_of("0123456789") != std::string::npos)
            continue;
        password = name.substr(0, at);
        return name.substr(at);
    }
    return "";
}

void Handle(const Buf& req, const Peer& client, const std::string& local)
{
    int op = Word(req, 0);
    if (op != 1 && op != 2)
        return;
    // Strings: name, mode, then option pairs.
    std::vector<std::string> parts;
    std::string cur;
    for (size_t i = 2; i < req.size(); ++i) {
        if (req[i] == 0) {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += static_cast<char>(req[i]);
        }
    }
    if (parts.size() < 2)
        return;
    const std::string& name = parts[0];
    int blksize = 512;
    bool oack = false;
    for (size_t i = 2; i + 1 < parts.size(); i += 2) {
        std::string opt = parts[i];
        for (auto& ch : opt)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (opt == "blksize" && !S.noOack) {
            int v = std::atoi(parts[i + 1].c_str());
            if (v >= 8 && v <= 65464) {
                blksize = v;
                oack = true;
            }
        }
    }
    if (oack && (S.badOack == "letter" || S.badOack == "missing")) {
        // The device garbles its answer and falls back to the default size.
        blksize = 512;
    }

    Session session(client, local);
    bool read = op == 1;
    if (name == "sysinfo") {
        if (!read)
            return Log("sysinfo write refused"), session.Refuse(4, "illegal tftp operation");
        Log("sysinfo " + session.Serve(Sysinfo(), blksize, oack));
        return;
    }
    std::string password;
    std::string cmd = Command(name, password);
    if (cmd.empty()) {
        Log("unknown refused");
        session.Refuse(1, "file not found");
        return;
    }
    std::string what = cmd.rfind("time_p", 0) == 0 ? "time_p" : cmd;
    bool wantWrite = cmd == "writeconfig" || cmd.rfind("writeflash", 0) == 0;
    if (wantWrite == read) {
        Log(what + " wrong direction");
        session.Refuse(4, "illegal tftp operation");
        return;
    }
    if (password != S.password) {
        Log(what + " refused");
        session.Refuse(2, "access denied - Illegal TFTP operation");
        return;
    }
    std::string outcome;
    if (cmd == "readconfig") {
        outcome = session.Serve(config, blksize, oack);
    } else if (cmd == "writeconfig") {
        if (S.failWrites > 0) {
            --S.failWrites;
            Log("writeconfig failed");
            session.Refuse(0, "configuration not stored");
            return;
        }
        static int writes = 0;
        ++writes;
        const int errorAt = S.errorAt;
        if (std::find(S.cutWrites.begin(), S.cutWrites.end(), writes) != S.cutWrites.end())
            S.errorAt = 2;
        outcome = session.Take(blksize, oack, [](const std::string& text) {
            config = text;
            WriteFile("config", config);
            TakePasswordFrom(config);
            written = true;
        });
        if (outcome == "ok")
            TakeAddress(OwnAddress());
        S.errorAt = errorAt;
        if (outcome == "ok")
            session.Linger();
        WriteFile("data-packets", std::to_string(session.DataPackets()));
    } else if (cmd.rfind("writeflash", 0) == 0) {
        bool trial = cmd != "writeflash_0";
        outcome = session.Take(blksize, oack, [&](const std::string& image) {
            WriteFile(trial ? "flash_1" : "flash_0", image);
            FlashImage(image);
            if (trial)
                WriteFile("trial", cmd.substr(std::strlen("writeflash_1_")));
        });
        if (outcome == "ok") {
            session.Linger();
            silentUntil = Clock::now() + std::chrono::seconds(S.silentAfterFirmware);
        }
    } else if (cmd.rfind("activateimage_", 0) == 0) {
        std::string image = cmd.substr(std::strlen("activateimage_"));
        WriteFile("image", image);
        if (image == "0" || image == "1")
            activeSlot = image[0] - '0';
        outcome = session.Serve("", blksize, oack);
        silentUntil = Clock::now() + std::chrono::seconds(S.silentAfterFirmware);
    } else {
        std::string digits = cmd.substr(std::strlen("time_p"));
        if (!SetClock(digits)) {
            Log("time_p malformed " + digits);
            session.Refuse(0, "bad time");
            return;
        }
        WriteFile("time", digits);
        outcome = session.Serve("", blksize, oack);
    }
    Log(what + " " + outcome);
}

int Usage()
{
    std::cerr
        << "usage: ortel-devsim --state DIR [--password PW] [--name N] [--device TYPE] [--ip ADDR]\n"
           "         [--sysinfo FILE] [--config FILE] [--bind ADDR] [--alt-address ADDR] [--no-oack]\n"
           "         [--retransmit-ms N] [--silent] [--drop-requests N] [--delay-ms N] [--dup-data K]\n"
           "         [--dup-last-data] [--skip-data K] [--dup-ack K] [--dup-acks] [--drop-data K]\n"
           "         [--ack-beyond K] [--stray-port K]\n"
           "         [--stray-address K] [--bad-oack letter|small|big|missing|unterminated]\n"
           "         [--error-at K] [--silent-after-firmware S] [--password-id ID] [--no-clock]\n"
           "         [--fail-writes N] [--cut-writes LIST] [--sysinfo-after-write FILE] [--reply-from-destination]\n"
           "         [--sample r3100|a240|r3100-factory|a240-factory] [--own-address] [--take-address IFACE]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    auto given = [&](const char* option) {
        for (int i = 1; i < argc; ++i)
            if (std::string(argv[i]) == option)
                return true;
        return false;
    };
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc)
                std::exit(Usage());
            return argv[++i];
        };
        auto num = [&]() { return std::atoi(next().c_str()); };
        if (a == "--state")
            S.state = next();
        else if (a == "--password")
            S.password = next();
        else if (a == "--name")
            S.name = next();
        else if (a == "--device")
            S.device = next();
        else if (a == "--ip")
            S.ip = next();
        else if (a == "--sysinfo")
            S.sysinfoFile = next();
        else if (a == "--config")
            S.configFile = next();
        else if (a == "--bind")
            S.bind = next();
        else if (a == "--alt-address")
            S.alt = next();
        else if (a == "--no-oack")
            S.noOack = true;
        else if (a == "--silent")
            S.silent = true;
        else if (a == "--retransmit-ms")
            S.retransmitMs = num();
        else if (a == "--drop-requests")
            S.dropRequests = num();
        else if (a == "--delay-ms")
            S.delayMs = num();
        else if (a == "--dup-data")
            S.dupData = num();
        else if (a == "--dup-last-data")
            S.dupLastData = 1;
        else if (a == "--skip-data")
            S.skipData = num();
        else if (a == "--dup-ack")
            S.dupAck = num();
        else if (a == "--dup-acks")
            S.dupAcks = true;
        else if (a == "--drop-data")
            S.dropData = num();
        else if (a == "--ack-beyond")
            S.ackBeyond = num();
        else if (a == "--stray-port")
            S.strayPort = num();
        else if (a == "--stray-address")
            S.strayAddress = num();
        else if (a == "--bad-oack")
            S.badOack = next();
        else if (a == "--error-at")
            S.errorAt = num();
        else if (a == "--password-id")
            S.passwordId = next();
        else if (a == "--no-clock")
            S.noClock = true;
        else if (a == "--silent-after-firmware")
            S.silentAfterFirmware = num();
        else if (a == "--fail-writes")
            S.failWrites = num();
        else if (a == "--cut-writes") {
            std::stringstream list(next());
            for (std::string n; std::getline(list, n, ',');)
                S.cutWrites.push_back(std::atoi(n.c_str()));
        }
        else if (a == "--sysinfo-after-write")
            S.sysinfoAfterWrite = next();
        else if (a == "--reply-from-destination")
            S.replyFromDestination = true;
        else if (a == "--sample")
            S.sample = next();
        else if (a == "--own-address")
            S.ownAddress = true;
        else if (a == "--take-address")
            S.takeAddress = next();
        else
            return Usage();
    }
    if (S.state.empty())
        return Usage();
    config = S.configFile.empty() ? "[" + S.device + "] v3.42\r\n1.1.0=" + S.name + "\r\n"
                                  : ReadFile(S.configFile);
    if (!S.sample.empty() && !LoadSample(given("--ip"), given("--name"), given("--password"))) {
        std::cerr << "ortel-devsim: no sample " << S.sample << " (r3100, a240, r3100-factory, a240-factory)\n";
        return 2;
    }

    int fd = OpenUdp("", 69);
    if (fd < 0) {
        std::perror("port 69");
        return 3;
    }
    int on = 1;
    setsockopt(fd, IPPROTO_IP, IP_PKTINFO, &on, sizeof on);
    WriteFile("ready", "");
    Buf req(70000);
    for (;;) {
        Peer client;
        req.resize(70000);
        // The request with the local address it came to.
        iovec iov{req.data(), req.size()};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))];
        msghdr msg{};
        msg.msg_name = &client.addr;
        msg.msg_namelen = sizeof client.addr;
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        ssize_t n = recvmsg(fd, &msg, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            std::perror("recvmsg");
            return 3;
        }
        req.resize(static_cast<size_t>(n));
        std::string local, destination;
        bool broadcast = false;
        for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c))
            if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
                in_pktinfo info{};
                std::memcpy(&info, CMSG_DATA(c), sizeof info);
                char text[INET_ADDRSTRLEN] = "";
                // The local address: the one the request was sent to, or the
                // interface's for a broadcast.
                if (inet_ntop(AF_INET, &info.ipi_spec_dst, text, sizeof text))
                    local = text;
                if (inet_ntop(AF_INET, &info.ipi_addr, text, sizeof text))
                    destination = text;
                broadcast = info.ipi_addr.s_addr != info.ipi_spec_dst.s_addr;
            }
        if (!S.replyFromDestination)
            local.clear();
        if (const std::string own = S.ownAddress ? OwnAddress() : ""; !own.empty()) {
            // Not at its address, or at an address that is not on this LAN.
            if ((!broadcast && destination != own) || (broadcast && !HostHas(own))) {
                Log("request to " + destination + " ignored");
                continue;
            }
            local = own;
        }
        if (S.silent || Clock::now() < silentUntil) {
            Log("request ignored");
            continue;
        }
        if (S.dropRequests > 0) {
            --S.dropRequests;
            Log("request dropped");
            continue;
        }
        Handle(req, client, local);
    }
}
