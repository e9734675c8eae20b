// The LAN transport: a small TFTP client (read, write, the "blksize" option)
// and the broadcast search for devices.  One transfer at a time.
#ifndef ORTEL_DEVICE_TFTP_H
#define ORTEL_DEVICE_TFTP_H

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "device/net.h"
#include "device/transfer.h"

// Each call takes the hooks of its transfer (the Tftp... members of hooks)
// and returns how it ended with the failure's text in ErrorText; a
// request made while another transfer or search runs is refused as busy.

// Reads fileName from host into buffer: Bytes is the number stored.  Data
// that does not fit the buffer is a failure, unless cut is set: then it is
// dropped while the transfer runs on (at most kReadRunOn bytes more), and
// the result's Cut is set.  An empty buffer whose data() is null runs a
// command whose answer is dropped (at most kCommandAnswerLimit bytes).
TransferResult TftpGet(std::string_view host, std::string_view fileName, std::span<char> buffer,
    int timeoutSeconds, const TransferHooks& hooks = {}, bool cut = false);

// Writes data to fileName on host: ok when every block was acknowledged.
TransferResult TftpPut(std::string_view host, std::string_view fileName, std::span<const char> data,
    int timeoutSeconds, const TransferHooks& hooks = {});

// Broadcasts a read of fileName on every interface that is up and can
// broadcast (only those named in *interfaceNames when given) and collects the
// dotted addresses that answer, each once.  Failed when a request could not
// be sent; a receive that fails ends the search on its interface, which
// leaves the outcome ok with the text set.
TransferResult SearchTFTP(std::string_view fileName, std::vector<std::string>& addrs, int timeoutSeconds,
    const std::vector<std::string>* interfaceNames = nullptr, const TransferHooks& hooks = {});

// The error texts of the client: tftpresolveerror, tftptimeouterror,
// tftprecverror, tftpserverror, tftpblockseqerror, tftpunknownerror, then
// the texts for data too large, an unusable option and a busy client.
enum class TftpText { kResolve, kTimeout, kRecv, kServer, kBlockSeq, kUnknown, kSize, kOption, kBusy };
const char* TftpTextFormat(TftpText id);

#endif
