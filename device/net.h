// Network helpers: the usable interfaces, the address of "eth0", name and
// address resolution, and the count of equal address bits.
#ifndef ORTEL_DEVICE_NET_H
#define ORTEL_DEVICE_NET_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// An interface that is up and can broadcast, with one of its IPv4 addresses.
struct NetInterface {
    std::string name;
    std::uint32_t address = 0;   // host byte order
    std::uint32_t broadcast = 0; // host byte order
};

// Every IPv4 address of an interface that is up and can broadcast, in the
// system's order.
std::vector<NetInterface> ListBroadcastInterfaces();

// The names of the interfaces that are up and can broadcast, each once.
std::vector<std::string> GetDevNames();

// The dotted address of the interface named exactly "eth0", or "".
std::string GetEth0Address();

// A host name through the resolver, else a dotted address ("255.255.255.255"
// included).  Returns 1 with `address` (host byte order) set, else 0; an
// empty text gives 0.
int ResolveHost(std::string_view text, std::uint32_t& address);

// The host name of a dotted address by reverse lookup, or nothing when the
// text is no address or the lookup fails.
std::optional<std::string> GetHostNameByAddr(std::string_view dottedAddress);

// The number of the 32 bit positions in which two IPv4 addresses agree.
int CountEqualBits(std::uint32_t a, std::uint32_t b);

#endif
