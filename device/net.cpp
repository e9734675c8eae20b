/*
 * Looks up the host's IPv4 interfaces and converts between host names, dotted text and 32-bit
 * addresses. ListBroadcastInterfaces reads the system's interface list once per call and keeps the
 * IPv4 entries that are up and can broadcast, with addresses in host byte order. GetDevNames
 * builds on it, while the other functions call the resolver or the interface list themselves. No
 * state is kept between calls.
 */
#include "device/net.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <bit>
#include <memory>

std::vector<NetInterface> ListBroadcastInterfaces()
{
    std::vector<NetInterface> out;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return out;
    // The list is freed on every return path, including the early returns inside the loop.
    std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> guard(list, freeifaddrs);
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET)
            continue;
        if (!(i->ifa_flags & IFF_UP) || !(i->ifa_flags & IFF_BROADCAST) || !i->ifa_broadaddr)
            continue;
        NetInterface n;
        n.name = i->ifa_name;
        n.address = ntohl(reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr);
        n.broadcast = ntohl(reinterpret_cast<const sockaddr_in*>(i->ifa_broadaddr)->sin_addr.s_addr);
        out.push_back(std::move(n));
    }
    return out;
}

std::vector<std::string> GetDevNames()
{
    std::vector<std::string> names;
    // An interface with several IPv4 addresses appears once per address, so duplicates are dropped
    // while first-seen order is kept.
    for (const auto& i : ListBroadcastInterfaces())
        if (std::find(names.begin(), names.end(), i.name) == names.end())
            names.push_back(i.name);
    return names;
}

std::string GetEth0Address()
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return "";
    std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> guard(list, freeifaddrs);
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        // Only the first IPv4 address of "eth0" that inet_ntop can format is returned; the result
        // is "" when there is none.
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || std::string_view(i->ifa_name) != "eth0")
            continue;
        char text[INET_ADDRSTRLEN];
        if (inet_ntop(
                AF_INET, &reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr, text, sizeof text))
            return text;
    }
    return "";
}

int ResolveHost(std::string_view text, std::uint32_t& address)
{
    // An embedded NUL would cut c_str short and resolve a different, shorter name, so such text is
    // refused.
    if (text.empty() || text.find('\0') != std::string_view::npos)
        return 0;
    std::string host(text);
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* res = nullptr;
    // Only the first result of the lookup is used.
    if (getaddrinfo(host.c_str(), nullptr, &hints, &res) == 0 && res) {
        address = ntohl(reinterpret_cast<const sockaddr_in*>(res->ai_addr)->sin_addr.s_addr);
        freeaddrinfo(res);
        return 1;
    }
    in_addr a{};
    if (inet_aton(host.c_str(), &a)) {
        address = ntohl(a.s_addr);
        return 1;
    }
    if (host == "255.255.255.255") {
        address = 0xffffffffu;
        return 1;
    }
    return 0;
}

std::optional<std::string> GetHostNameByAddr(std::string_view dottedAddress)
{
    std::string text(dottedAddress);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    if (text.find('\0') != std::string::npos || inet_pton(AF_INET, text.c_str(), &sa.sin_addr) != 1)
        return std::nullopt;
    char host[NI_MAXHOST];
    // NI_NAMEREQD makes an address without a name fail instead of returning its dotted text.
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&sa), sizeof sa, host, sizeof host, nullptr, 0,
            NI_NAMEREQD) != 0)
        return std::nullopt;
    return std::string(host);
}

int CountEqualBits(std::uint32_t a, std::uint32_t b)
{
    // This counts equal bits at every position, not a common prefix: 0xC0A80001 and 0xC0A80003
    // differ in one bit, giving 31.
    return 32 - std::popcount(a ^ b);
}
