/*
 * Converts IPv4 addresses between dotted text, octets and host names, using inet_pton and the
 * system resolver. The functions share no state; octets are copied to and from s_addr unswapped,
 * since both are in network order.
 */
#include "sys/net/SysNetAddress.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace sys {

bool SysParseIpv4(const char* pszText, uint8_t auOut[4]) noexcept {
  if (!pszText || !auOut) return false;
  // Parsed into a local first, so a refused text leaves auOut as it was.
  in_addr a{};
  if (::inet_pton(AF_INET, pszText, &a) != 1) return false;
  std::memcpy(auOut, &a.s_addr, 4);
  return true;
}

bool SysResolveHostName(const char* pszName, uint8_t auOut[4]) noexcept {
  if (!pszName || !auOut || *pszName == '\0' || std::strlen(pszName) > 255) return false;
  // Dotted text is answered here without asking the resolver.
  if (SysParseIpv4(pszName, auOut)) return true;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* pList = nullptr;
  if (::getaddrinfo(pszName, nullptr, &hints, &pList) != 0 || !pList) return false;
  bool bFound = false;
  for (addrinfo* p = pList; p; p = p->ai_next) {
    if (p->ai_family == AF_INET && p->ai_addr && p->ai_addrlen >= sizeof(sockaddr_in)) {
      const auto* pIn = reinterpret_cast<const sockaddr_in*>(p->ai_addr);
      std::memcpy(auOut, &pIn->sin_addr.s_addr, 4);
      bFound = true;
      break;
    }
  }
  ::freeaddrinfo(pList);
  return bFound;
}

bool SysResolveHostAddress(const uint8_t auOctets[4], std::string& rOut) {
  rOut.clear();
  if (!auOctets) return false;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  std::memcpy(&a.sin_addr.s_addr, auOctets, 4);
  char name[NI_MAXHOST] = {};
  if (::getnameinfo(reinterpret_cast<const sockaddr*>(&a), sizeof(a), name, sizeof(name), nullptr, 0,
                    NI_NAMEREQD) != 0)
    return false;
  rOut = name;
  return true;
}

std::string SysLocalHostName() {
  char name[256] = {};
  // The last byte stays zero, so even a cut-off name is terminated.
  if (::gethostname(name, sizeof(name) - 1) != 0) return std::string();
  return name;
}

std::string SysFormatIpv4(const uint8_t auOctets[4]) {
  char text[16];
  std::snprintf(text, sizeof(text), "%u.%u.%u.%u", auOctets[0], auOctets[1], auOctets[2], auOctets[3]);
  return text;
}

}  // namespace sys
