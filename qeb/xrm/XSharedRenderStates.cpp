/*
 * Counts the users of one set of shared attributes and puts single attributes on shaders. Acquire
 * builds the table for the first user and Release empties it after the last, so the two calls must
 * pair up. Switch is static and does not touch the table: the caller passes the attribute in, and
 * shader and flag word change together.
 */
#include "qeb/xrm/XSharedRenderStates.h"

#include "qeb/xbase/QebAssert.h"
#include "qeb/xs/XAttribute.h"
#include "qeb/xs/XShader.h"

namespace XSharedRenderStatesImpl {
// A new attribute of the class with one reference, or null when the class
// cannot make one.
template <class T>
T* NewAttribute() {
  IXUnknown* p = T::c_class.CreateInstance();
  if (!p) return nullptr;
  p->AddRef();
  return static_cast<T*>(XContainerFromUnknown(p));
}
}  // namespace XSharedRenderStatesImpl

void XSharedRenderStates::Acquire() {
  using namespace XSharedRenderStatesImpl;
  // Only the step from 0 to 1 builds: three users take the count to 3, but the attributes are made
  // once.
  if (m_uUsers++ != 0) return;
  XDepthTest* pLessEqual = NewAttribute<XDepthTest>();
  XDepthTest* pAlways = NewAttribute<XDepthTest>();
  XZBufferWriteEnable* pWriteOff = NewAttribute<XZBufferWriteEnable>();
  XZBufferWriteEnable* pWriteOn = NewAttribute<XZBufferWriteEnable>();
  XBlendModeGL* pAlpha = NewAttribute<XBlendModeGL>();
  XBlendModeGL* pAdditive = NewAttribute<XBlendModeGL>();
  if (pLessEqual) {
    pLessEqual->m_CompareFunction = kCompareFunctionLessEqual;
    pLessEqual->m_Enable = 1;
  }
  if (pAlways) {
    pAlways->m_CompareFunction = kCompareFunctionAlways;
    pAlways->m_Enable = 1;
  }
  if (pWriteOff) pWriteOff->m_Enable = 0;
  if (pWriteOn) pWriteOn->m_Enable = 1;
  if (pAlpha) {
    pAlpha->m_SourceFactor = kBlendFactorSrcAlpha;
    pAlpha->m_DestFactor = kBlendFactorOneMinusSrcAlpha;
  }
  if (pAdditive) {
    pAdditive->m_SourceFactor = kBlendFactorSrcAlpha;
    pAdditive->m_DestFactor = kBlendFactorOne;
  }
  // The order is the index the getters use. An attribute that could not be made leaves null in its
  // slot.
  XAttribute* const made[6] = {pLessEqual, pAlways, pWriteOff, pWriteOn, pAlpha, pAdditive};
  for (int i = 0; i < 6; ++i) m_pStates[i] = made[i];
}

void XSharedRenderStates::Release() {
  QEB_ASSERT(m_uUsers > 0);
  // The zero test comes first, so an unmatched call cannot wrap the unsigned count.
  if (m_uUsers == 0 || --m_uUsers != 0) return;
  for (XAttribute*& p : m_pStates) {
    if (p) p->Release();
    p = nullptr;
  }
}

HRESULT XSharedRenderStates::Switch(XContainer* pShader, const char* pszWhat, XAttribute* pAttribute,
                                    uint16_t& rFlags, uint16_t uBit, bool bOn) {
  if (!pShader) {
    QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, pszWhat);
    return E_FAIL;
  }
  if (pAttribute) XShader::SetAttribute(pShader, pAttribute);
  // With flags 0x13 and bit 0x10, off gives 0x03 and on leaves 0x13.
  rFlags = static_cast<uint16_t>(bOn ? (rFlags | uBit) : (rFlags & ~uBit));
  return 0;
}
