// Helpers for tests that run on the test LAN of tests/net/testnet.sh: the
// namespaces it made, servers started on a device host, scratch folders.
#ifndef ORTEL_TESTS_NET_FIXTURE_H
#define ORTEL_TESTS_NET_FIXTURE_H

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/patience.h"

namespace testnet {

// Waits until done() holds, looking every few milliseconds, at most the
// common limit of waits for a condition; gives done().
inline bool Eventually(const std::function<bool()>& done)
{
    for (auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(patience::LimitMs()); !done();) {
        if (std::chrono::steady_clock::now() > end)
            return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

struct Device {
    std::string ns, addr, alt;
};

struct Lan {
    std::string pc, pcAddr;
    std::vector<Device> devices;
    bool lanB = false;
    std::string dev1AddrB;
};

inline std::string Env(const std::string& name)
{
    const char* v = std::getenv(name.c_str());
    return v ? v : "";
}

// The test LAN, or a failure when this process does not run on its PC: no
// test may send a packet on the machine's own interfaces.
inline const Lan* TheLan()
{
    static Lan lan;
    static bool ok = [] {
        lan.pc = Env("ORTEL_NET_PC");
        if (lan.pc.empty())
            return false;
        struct stat self {
        }, pc{};
        if (stat("/proc/self/ns/net", &self) != 0 || stat(("/run/netns/" + lan.pc).c_str(), &pc) != 0)
            return false;
        if (self.st_ino != pc.st_ino || self.st_dev != pc.st_dev)
            return false;
        lan.pcAddr = Env("ORTEL_NET_PC_ADDR");
        int n = std::atoi(Env("ORTEL_NET_DEVICES").c_str());
        for (int k = 1; k <= n; ++k) {
            std::string p = "ORTEL_NET_DEV" + std::to_string(k);
            lan.devices.push_back({Env(p), Env(p + "_ADDR"), Env(p + "_ALT")});
        }
        lan.lanB = Env("ORTEL_NET_LAN_B") == "1";
        lan.dev1AddrB = Env("ORTEL_NET_DEV1_ADDR_B");
        return true;
    }();
    return ok ? &lan : nullptr;
}

#define ORTEL_REQUIRE_LAN()                                                                                  \
    do {                                                                                                     \
        if (!testnet::TheLan())                                                                              \
            FAIL() << "run this test through tests/net/testnet.sh";                                          \
    } while (0)

// A scratch folder, removed afterwards.
class TempDir {
public:
    TempDir()
    {
        std::string tmpl = std::filesystem::temp_directory_path() / "ortel-net-XXXXXX";
        path_ = mkdtemp(tmpl.data());
        chmod(path_.c_str(), 0777);
    }
    ~TempDir()
    {
        std::filesystem::remove_all(path_);
    }
    const std::string& path() const
    {
        return path_;
    }
    std::string operator/(const std::string& name) const
    {
        return path_ + "/" + name;
    }

private:
    std::string path_;
};

inline std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteAll(const std::string& path, const std::string& data)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << data;
}

inline std::string RandomBytes(std::size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (auto& c : s)
        c = static_cast<char>(gen());
    return s;
}

// Equal byte strings, reported by size and first difference rather than as
// pages of escaped binary.
inline testing::AssertionResult SameBytes(const std::string& got, const std::string& want)
{
    if (got == want)
        return testing::AssertionSuccess();
    std::size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i])
        ++i;
    // The line of each text that holds the difference, as the reader needs it.
    auto lineAt = [i](const std::string& text) {
        const std::size_t from = i == 0 ? 0 : text.rfind('\n', i - 1) + 1;
        return testing::PrintToString(text.substr(from, text.find('\n', from) - from));
    };
    return testing::AssertionFailure() << "got " << got.size() << " bytes, want " << want.size()
                                       << ", first difference at " << i << ": got line " << lineAt(got)
                                       << ", want line " << lineAt(want);
}

// A program started on a device host; killed and reaped when it goes.
class Server {
public:
    Server(const std::string& ns, const std::vector<std::string>& argv)
    {
        std::vector<std::string> all = {"ip", "netns", "exec", ns};
        all.insert(all.end(), argv.begin(), argv.end());
        pid_ = fork();
        if (pid_ == 0) {
            std::vector<char*> args;
            for (auto& a : all)
                args.push_back(a.data());
            args.push_back(nullptr);
            execvp("ip", args.data());
            _exit(127);
        }
    }
    ~Server()
    {
        Stop();
    }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    void Stop()
    {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    // Waits until the program listens on UDP port 69 of its host.
    bool WaitListening()
    {
        for (auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(patience::LimitMs());
             std::chrono::steady_clock::now() < end;) {
            std::ifstream udp("/proc/" + std::to_string(pid_) + "/net/udp");
            std::string line;
            while (std::getline(udp, line)) {
                std::istringstream fields(line);
                std::string slot, local;
                fields >> slot >> local;
                if (local.size() > 5 && local.compare(local.size() - 5, 5, ":0045") == 0)
                    return true;
            }
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

private:
    pid_t pid_ = -1;
};

// atftpd conflicts with tftpd-hpa as a Debian package, so scripts/deps.sh
// unpacks it beside the system instead of installing it.
inline std::string AtftpdPath()
{
    for (const char* p : {"/usr/sbin/atftpd", "/opt/ortelcraft-test/atftpd/usr/sbin/atftpd"})
        if (access(p, X_OK) == 0)
            return p;
    return "atftpd";
}

inline double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

} // namespace testnet

#endif
