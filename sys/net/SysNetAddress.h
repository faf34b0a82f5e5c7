// IPv4 addresses and host names for our socket layer.
//
// An address is four octets in network order (first octet first) and a port
// in host order. Name look-ups go through the system resolver (the hosts
// file, then whatever the system is configured to ask) and take IPv4
// answers only.
#pragma once

#include <cstdint>
#include <string>

namespace sys {

struct SysNetAddress {
  uint8_t auOctets[4] = {0, 0, 0, 0};
  uint16_t uPort = 0;

  bool operator==(const SysNetAddress& o) const {
    return auOctets[0] == o.auOctets[0] && auOctets[1] == o.auOctets[1] && auOctets[2] == o.auOctets[2] &&
           auOctets[3] == o.auOctets[3] && uPort == o.uPort;
  }
};

inline constexpr SysNetAddress kSysLoopback = {{127, 0, 0, 1}, 0};

// Strict dotted-quad text ("a.b.c.d", each 0..255) to octets. False for
// anything else, the octets untouched.
bool SysParseIpv4(const char* pszText, uint8_t auOut[4]) noexcept;

// The first IPv4 address of a host name (or of dotted text). False when the
// name is empty, longer than 255 characters or does not resolve.
bool SysResolveHostName(const char* pszName, uint8_t auOut[4]) noexcept;

// The registered name of an address; false (and rOut empty) when it has none.
bool SysResolveHostAddress(const uint8_t auOctets[4], std::string& rOut);

// The name of this machine ("" when the system cannot tell).
std::string SysLocalHostName();

// "a.b.c.d" of the octets.
std::string SysFormatIpv4(const uint8_t auOctets[4]);

}  // namespace sys
