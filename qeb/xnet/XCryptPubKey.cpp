/*
 * Holds an exponent and a modulus and raises numbers to that exponent, which serves both
 * encryption and signature checks.
 */
#include "qeb/xnet/XCryptPubKey.h"

#include "qeb/xbase/QebCreateObjectWithInterface.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xnet/XNetUnit.h"

static const QebClassInfo s_XCryptPubKeyInfo = {
    "XCryptPubKey", 0, sizeof(XCryptPubKey), &CLSID_XCryptPubKey, &g_XCryptUnit, 0, 0, 0, nullptr, nullptr};
QebClass XCryptPubKey::c_class(&s_XCryptPubKeyInfo, &XCryptPubKey::c_class, &QebCreateTracked<XCryptPubKey>,
                               kCategoryObject, nullptr);

void XCryptPubKey::Set(XCryptNumber exponent, XCryptNumber modulus) {
  m_Exponent = std::move(exponent);
  m_Modulus = std::move(modulus);
}

// Verify forwards here too. A key that was never set has empty numbers, which ModExp answers with
// E_FAIL.
HRESULT XCryptPubKey::Encrypt(XCryptNumber x, XCryptNumber& out) {
  return out.ModExp(std::move(x), m_Exponent, m_Modulus);
}

// The exponent goes first and the modulus second; Read must keep the same order, since nothing in
// the stream tells them apart.
HRESULT XCryptPubKey::Write(IXSequentialStream* pStream) {
  const HRESULT hr = m_Exponent.Write(pStream);
  return FAILED(hr) ? hr : m_Modulus.Write(pStream);
}

HRESULT XCryptPubKey::Read(IXSequentialStream* pStream) {
  const HRESULT hr = m_Exponent.Read(pStream);
  return FAILED(hr) ? hr : m_Modulus.Read(pStream);
}

IXCryptPubKey* QebCreateCryptPubKey() {
  return QebCreateObjectWithInterface<IXCryptPubKey>(CLSID_XCryptPubKey, IID_IXCryptPubKey);
}
