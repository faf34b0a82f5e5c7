/*
 * Converts an IPv4 address with port to and from text and orders two of them. FromString parses
 * into local variables and writes the members once at the end, so a half-parsed address is never
 * stored. ToString and Compare read what it, or SetOctets and SetPort, left there. The class
 * record at the top is what Create goes through to make an instance.
 */
#include "qeb/xnet/XIp4Address.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebCast.h"
#include "qeb/xnet/XNetUnit.h"
#include "sys/net/SysNetAddress.h"

static const QebClassInfo s_XIp4AddressInfo = {
    "XIp4Address", 0, sizeof(XIp4Address), &CLSID_XIp4Address, &g_XNetUnit, 0, 0, 0, nullptr, nullptr};
QebClass XIp4Address::c_class(&s_XIp4AddressInfo, &XIp4Address::c_class, &QebCreateTracked<XIp4Address>,
                              kCategoryObject, nullptr);

namespace {
// The text of the last ToString on this thread.
thread_local char t_szText[32];
// Writes uOut only on success. The range test runs after each digit, so the value cannot overflow
// however long the text is: "70000" stops at its fifth digit, while "00080" gives 80.
bool Ip4ParsePort(const char* pszText, uint16_t& uOut) {
  if (pszText == nullptr || *pszText == '\0') return false;
  uint32_t uValue = 0;
  for (const char* p = pszText; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
    uValue = uValue * 10u + static_cast<uint32_t>(*p - '0');
    if (uValue > 65535u) return false;
  }
  uOut = static_cast<uint16_t>(uValue);
  return true;
}

}  // namespace

XIp4Address* XIp4Address::Create() {
  IXUnknown* pUnknown = c_class.CreateInstance();
  // CreateInstance returns the base interface, so the cast goes down through IXNetAddress; null is
  // passed on.
  return pUnknown ? static_cast<XIp4Address*>(static_cast<IXNetAddress*>(pUnknown)) : nullptr;
}

HRESULT XIp4Address::FromString(const char* pszText) {
  if (!pszText) pszText = "";
  const char* pColon = std::strchr(pszText, ':');
  std::string host =
      pColon ? std::string(pszText, static_cast<size_t>(pColon - pszText)) : std::string(pszText);
  // Starting from the current port is what keeps it when the text has no ':'.
  uint16_t uPort = m_uPort;
  // A port is decimal digits up to 65535: "80x", "-1" or "70000" would
  // silently name another port.
  bool bPortOk = true;
  if (pColon) bPortOk = Ip4ParsePort(pColon + 1, uPort);
  uint8_t octets[4] = {0, 0, 0, 0};
  bool bOk;
  if (!bPortOk) {
    bOk = false;
  } else if (!host.empty() && std::isdigit(static_cast<unsigned char>(host[0]))) {
    bOk = sys::SysParseIpv4(host.c_str(), octets) &&
          !(octets[0] == 255 && octets[1] == 255 && octets[2] == 255 && octets[3] == 255);
  } else {
    bOk = sys::SysResolveHostName(host.c_str(), octets);
  }
  if (!bOk) {
    std::memset(m_auOctets, 0, sizeof(m_auOctets));
    m_uPort = 0;
    return E_FAIL;
  }
  std::memcpy(m_auOctets, octets, sizeof(m_auOctets));
  m_uPort = uPort;
  return S_OK;
}

const char* XIp4Address::ToString(int32_t iForm) {
  const unsigned a = m_auOctets[0], b = m_auOctets[1], c = m_auOctets[2], d = m_auOctets[3];
  switch (iForm) {
    case 0:
      std::snprintf(t_szText, sizeof(t_szText), "%u.%u.%u.%u", a, b, c, d);
      break;
    case 1:
      std::snprintf(t_szText, sizeof(t_szText), "%u", static_cast<unsigned>(m_uPort));
      break;
    case 2:
      std::snprintf(t_szText, sizeof(t_szText), "%u.%u.%u.%u:%u", a, b, c, d, static_cast<unsigned>(m_uPort));
      break;
    default:
      QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, "false");
      t_szText[0] = '\0';
      break;
  }
  return t_szText;
}

int32_t XIp4Address::Compare(IXNetAddress* pOther) {
  XIp4Address* pAddress = QebCast<XIp4Address>(pOther);
  if (!pAddress || !pOther->GetClass() || !pOther->GetClass()->IsKindOf(&c_class)) return 1;
  const uint32_t uMine = GetAddress(), uTheirs = pAddress->GetAddress();
  if (uMine != uTheirs) return uMine < uTheirs ? -1 : 1;
  if (m_uPort != pAddress->m_uPort) return m_uPort < pAddress->m_uPort ? -1 : 1;
  return 0;
}

uint32_t XIp4Address::GetAddress() const {
  return static_cast<uint32_t>(m_auOctets[0]) | (static_cast<uint32_t>(m_auOctets[1]) << 8) |
         (static_cast<uint32_t>(m_auOctets[2]) << 16) | (static_cast<uint32_t>(m_auOctets[3]) << 24);
}

void XIp4Address::SetOctets(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  m_auOctets[0] = a;
  m_auOctets[1] = b;
  m_auOctets[2] = c;
  m_auOctets[3] = d;
}
