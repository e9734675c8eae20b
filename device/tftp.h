// The LAN transport: a small TFTP client (read, write, the "blksize" option)
// and the broadcast search for devices.  One transfer at a time; the caller
// sets the hooks before each transfer, every read and write clears them.
#ifndef ORTEL_DEVICE_TFTP_H
#define ORTEL_DEVICE_TFTP_H

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "device/net.h"

// Asked at every 200 ms tick from the first second without an answer, with
// the ticks since then (0, 1, 2, ...); 0 ends the read or write as timed out.
extern std::function<int(int ticks)> TftpWaitCallback;
// Told after every answer during a write: bytes acknowledged, last block.
extern std::function<void(int bytes, int block)> TftpProgressCallback;
// Told during a search: the interface, the addresses found so far, and
// whether the call is an update (1) or the question before a wait (0); a
// zero result to the question ends the search on that interface.
extern std::function<int(const std::string& interfaceName, int found, int update)> TftpSearchCallback;
// The text of the last failure; "" at the start of every read and write.
extern std::string TftpErrorText;

// Reads fileName from host into buffer.  Returns the bytes stored, or -1 with
// TftpErrorText set; data that does not fit the buffer is a failure.  An
// empty buffer whose data() is null runs a command whose answer is dropped.
int TftpGet(std::string_view host, std::string_view fileName, std::span<char> buffer, int timeoutSeconds);

// Writes data to fileName on host.  1 when every block was acknowledged,
// 0 when the transfer failed, -1 when the request could not be sent.
int TftpPut(std::string_view host, std::string_view fileName, std::span<const char> data, int timeoutSeconds);

// Broadcasts a read of fileName on every interface that is up and can
// broadcast (only those named in *interfaceNames when given) and collects the
// dotted addresses that answer, each once.  0, or -1 when a request could
// not be sent (TftpErrorText set).
int SearchTFTP(std::string_view fileName, std::vector<std::string>& addrs, int timeoutSeconds,
    const std::vector<std::string>* interfaceNames = nullptr);

// The search on one interface, to its broadcast address (host byte order).
int _SearchTFTP(std::string_view fileName, std::vector<std::string>& addrs, int timeoutSeconds,
    std::uint32_t broadcastAddress, const std::string& interfaceName);

// Clears the wait, progress and search hooks.
void ResetTftpCallbacks();

// The error texts of the client: tftpresolveerror, tftptimeouterror,
// tftprecverror, tftpserverror, tftpblockseqerror, tftpunknownerror, then
// the texts for data too large, an unusable option and a busy client.
enum class TftpText { kResolve, kTimeout, kRecv, kServer, kBlockSeq, kUnknown, kSize, kOption, kBusy };
const char* TftpTextFormat(TftpText id);

#endif
