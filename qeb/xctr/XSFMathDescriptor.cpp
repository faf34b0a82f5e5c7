/*
 * Copies math values between single-value members and sets chosen components from floats. Both
 * paths build the whole value in an aligned stack buffer and store it through Set, so a value
 * larger than kMaxValueSize is left alone.
 */
#include "qeb/xctr/XSFMathDescriptor.h"

#include <cmath>
#include <cstring>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xctr/XContainerClass.h"

XSFDescriptor* XSFMathDescriptor::Attach(XSFMathDescriptor* p, XContainerClass* pClass,
                                         const XFieldDeclaration* pDecl) {
  p->Init(pClass, pDecl, false);
  return p;
}

void XSFMathDescriptor::Copy(XContainer* pDest, const XContainer* pSrc, const XFieldDescriptor* pSrcFD) const {
  QEB_ASSERT(pSrc != 0);
  QEB_ASSERT(pDest != 0);
  if (pSrc == nullptr || pDest == nullptr || pSrcFD == nullptr || pSrcFD->IsMField()) return;
  QEB_ASSERT(pSrcFD->GetType() == GetType());
  const uint32_t uSize = GetType()->GetSize();
  // Values of another size cannot be handed over.
  if (uSize > kMaxValueSize || pSrcFD->GetType()->GetSize() != uSize) return;
  alignas(16) uint8_t aValue[kMaxValueSize];
  // The cast relies on the IsMField test above, which turned multi-value sources away.
  static_cast<const XSFDescriptor*>(pSrcFD)->Get(pSrc, aValue, uSize);
  Set(pDest, aValue, uSize);
}

void XSFMathDescriptor::SetFromFloats(XContainer* pObject, uint32_t nMask, float* pValues) const {
  if (pObject == nullptr || pValues == nullptr || m_eConversion == Conversion::kNone) return;
  const uint32_t n = m_uComponents;
  // For n = 3 this gives 7, one bit per component. Shifting a 32-bit value by 32 or more is
  // undefined, hence the separate case.
  const uint32_t kMaxMask = n >= 32 ? 0xFFFFFFFFu : (1u << n) - 1u;
  QEB_ASSERT((nMask & kMaxMask) && !(nMask & ~kMaxMask));
  if ((nMask & kMaxMask) == 0) return;  // nothing selected: the member keeps its value
  const uint32_t uSize = GetType()->GetSize();
  if (uSize > kMaxValueSize) return;
  alignas(16) uint8_t aValue[kMaxValueSize] = {};
  switch (m_eConversion) {
    case Conversion::kFloat: {
      if (uSize < n * sizeof(float)) return;
      if ((nMask & kMaxMask) != kMaxMask) {
        Get(pObject, aValue, uSize);
        // Fills the unselected entries of the caller's own array from the member, so pValues must
        // have room for n writable floats. With n = 3 and mask 2, entries 0 and 2 are overwritten
        // and entry 1 is stored.
        for (uint32_t i = 0; i < n; ++i)
          if ((nMask & (1u << i)) == 0) std::memcpy(&pValues[i], aValue + i * sizeof(float), sizeof(float));
      }
      std::memcpy(aValue, pValues, n * sizeof(float));
      Set(pObject, aValue, uSize);
      break;
    }
    case Conversion::kUbyte: {
      if (uSize < n) return;
      if ((nMask & kMaxMask) != kMaxMask) Get(pObject, aValue, uSize);
      for (uint32_t i = 0; i < n; ++i) {
        if ((nMask & (1u << i)) == 0) continue;
        const float v = pValues[i];
        // Truncation toward zero; values beyond 32 bits wrap as their low byte.
        int64_t iv = 0;
        // NaN and values outside the 64-bit range become 0, since converting them to an integer is
        // undefined.
        if (!std::isnan(v) && v < 9.2e18f && v > -9.2e18f) iv = static_cast<int64_t>(v);
        // For example, 300.7 becomes 300 and is stored as 44; -1.5 becomes -1 and is stored as
        // 255.
        aValue[i] = static_cast<uint8_t>(static_cast<uint64_t>(iv) & 0xFF);
      }
      Set(pObject, aValue, uSize);
      break;
    }
    case Conversion::kPacked:
      // The caller's first float's storage, as it stands.
      std::memcpy(aValue, pValues, uSize < sizeof(float) ? uSize : sizeof(float));
      Set(pObject, aValue, uSize);
      break;
    case Conversion::kNone: break;
  }
}
