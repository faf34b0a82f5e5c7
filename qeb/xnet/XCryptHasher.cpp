/*
 * Registers the hasher class and forwards its calls to the shared SHA-256 routines on one state
 * member. That state is fresh after construction, Reset and Final, so one message can follow
 * another without a Reset in between.
 */
#include "qeb/xnet/XCryptHasher.h"

#include "qeb/xbase/QebCreateObjectWithInterface.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xnet/XNetUnit.h"

static const QebClassInfo s_XCryptHasherInfo = {
    "XCryptHasher", 0, sizeof(XCryptHasher), &CLSID_XCryptHasher, &g_XCryptUnit, 0, 0, 0, nullptr, nullptr};
QebClass XCryptHasher::c_class(&s_XCryptHasherInfo, &XCryptHasher::c_class, &QebCreateTracked<XCryptHasher>,
                               kCategoryObject, nullptr);

void XCryptHasher::Update(const void* pBytes, uint32_t uLength) {
  // An empty update changes nothing, so pBytes is not looked at.
  if (uLength == 0) return;
  QebSha256Update(&m_State, pBytes, uLength);
}

void XCryptHasher::Hash(const void* pBytes, uint32_t uLength, uint8_t* pDigest) {
  // Discards what earlier Update calls fed, so the digest covers these bytes alone.
  Reset();
  Update(pBytes, uLength);
  Final(pDigest);
}

void XCryptHasher::Final(uint8_t* pDigest) {
  QebSha256Final(&m_State, pDigest);
  QebSha256Init(&m_State);
}

IXCryptHasher* QebCreateCryptHasher() {
  return QebCreateObjectWithInterface<IXCryptHasher>(CLSID_XCryptHasher, IID_IXCryptHasher);
}
