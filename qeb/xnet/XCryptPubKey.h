// The RSA public key as an engine object.
#pragma once

#include <utility>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xnet/IXCryptPubKey.h"

inline constexpr GUID CLSID_XCryptPubKey = {
    0x3CC32C26, 0x933C, 0x4878, {0x98, 0x17, 0xCA, 0xC8, 0x8C, 0xEF, 0x58, 0x8D}};

class XCryptPubKey : public QebObject<IXCryptPubKey, QEB::OnHeap> {
  QEB_DECLARE_CLASS(XCryptPubKey)
  QEB_BEGIN_INTERFACE_MAP(XCryptPubKey)
  QEB_INTERFACE_ENTRY(IID_IXCryptPubKey, IXCryptPubKey)
  QEB_END_INTERFACE_MAP()

 public:
  XCryptPubKey() = default;
  ~XCryptPubKey() override = default;

  void Set(XCryptNumber exponent, XCryptNumber modulus) override;
  XCryptNumber& GetExponent(XCryptNumber& out) override { return out = m_Exponent; }
  XCryptNumber& GetModulus(XCryptNumber& out) override { return out = m_Modulus; }
  HRESULT Encrypt(XCryptNumber x, XCryptNumber& out) override;
  HRESULT Verify(XCryptNumber x, XCryptNumber& out) override { return Encrypt(std::move(x), out); }
  HRESULT Write(IXSequentialStream* pStream) override;
  HRESULT Read(IXSequentialStream* pStream) override;

 private:
  XCryptNumber m_Exponent;
  XCryptNumber m_Modulus;
};

// A new public key by class id (one reference for the caller), or null when
// the class is not registered.
IXCryptPubKey* QebCreateCryptPubKey();
