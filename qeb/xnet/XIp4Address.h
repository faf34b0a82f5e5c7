// An IPv4 address and port: four octets in network order (first octet
// first) and a port in host order, both 0 at construction.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xnet/IXConnection.h"

inline constexpr GUID CLSID_XIp4Address = {
    0x06F98049, 0x462A, 0x44E6, {0x90, 0x06, 0x7B, 0x15, 0x9E, 0x6A, 0x4E, 0xE3}};

class XIp4Address : public QebObject<IXNetAddress, QEB::OnHeap> {
  QEB_DECLARE_CLASS(XIp4Address)
  QEB_BEGIN_INTERFACE_MAP(XIp4Address)
  QEB_INTERFACE_ENTRY(IID_IXNetAddress, IXNetAddress)
  QEB_INTERFACE_ENTRY(IID_IXTypedObject, IXNetAddress)
  QEB_END_INTERFACE_MAP()

 public:
  // A new address (count 0), made through the class record.
  static XIp4Address* Create();

  // The host is the text before the first ':'; after it comes the port
  // (decimal digits only, at most 65535; anything else fails like a bad
  // host); without ':' the port is unchanged. A host that
  // begins with a digit must be dotted text, anything else is a name looked
  // up with the resolver. A host that does not convert (including
  // "255.255.255.255", which the classic conversion cannot tell from a
  // failure) or does not resolve sets address and port to 0: E_FAIL.
  HRESULT FromString(const char* pszText) override;
  const char* ToString(int32_t iForm) override;
  // Compares the 32-bit address values as stored (the fourth octet weighs
  // most), then the ports. The other must be an XIp4Address.
  int32_t Compare(IXNetAddress* pOther) override;

  // The four octets read as one little-endian 32-bit value.
  uint32_t GetAddress() const;
  uint16_t GetPort() const { return m_uPort; }
  const uint8_t* GetOctets() const { return m_auOctets; }
  void SetOctets(uint8_t a, uint8_t b, uint8_t c, uint8_t d);
  void SetPort(uint16_t uPort) { m_uPort = uPort; }

 private:
  uint8_t m_auOctets[4] = {0, 0, 0, 0};
  uint16_t m_uPort = 0;
};
