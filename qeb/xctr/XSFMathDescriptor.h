// Single-value descriptors of members of the math value types (vectors,
// coordinates, normals, colours, matrices, bounds, frustums, rays,
// quaternions). They share XSFDescriptor's comparison, text and stream
// operations; Copy goes through the accessors, and SetFromFloats drives
// chosen components (bit i of the mask = component i in memory order).
#pragma once

#include <cstdint>

#include "qeb/xctr/XFieldDescriptor.h"

class XSFMathDescriptor : public XSFDescriptor {
 public:
  // How SetFromFloats turns a float into a component.
  enum class Conversion : uint8_t {
    kFloat,   // float components, taken as they are
    kUbyte,   // 8-bit components: truncated toward zero, low 8 bits
    kPacked,  // packed 16-bit colours: the caller's first float's storage
    kNone,    // not supported (frustums, rays)
  };

  static constexpr uint32_t kMaxValueSize = 64;

  void Copy(XContainer* pDest, const XContainer* pSrc, const XFieldDescriptor* pSrcFD) const override;
  void SetFromFloats(XContainer* pObject, uint32_t nMask, float* pValues) const override;

  uint32_t GetComponents() const { return m_uComponents; }
  Conversion GetConversion() const { return m_eConversion; }
  const uint8_t* GetDefaultSlot() const { return m_aDefault; }

 protected:
  XSFMathDescriptor(uint32_t uComponents, Conversion eConversion)
      : m_uComponents(uComponents), m_eConversion(eConversion) {}
  static XSFDescriptor* Attach(XSFMathDescriptor* p, XContainerClass* pClass, const XFieldDeclaration* pDecl);

 private:
  uint32_t m_uComponents;
  Conversion m_eConversion;
  alignas(16) uint8_t m_aDefault[kMaxValueSize] = {};
};

#define XCTR_DECLARE_SF_MATH(Name, Components, Conv)                                           \
  class Name final : public XSFMathDescriptor {                                                \
   public:                                                                                     \
    Name() : XSFMathDescriptor(Components, Conversion::Conv) {}                                \
    static XSFDescriptor* Create(XContainerClass* pClass, const XFieldDeclaration* pDecl) {    \
      return Attach(new Name(), pClass, pDecl);                                                \
    }                                                                                          \
  }

XCTR_DECLARE_SF_MATH(XSFVector2fDescriptor, 2, kFloat);
XCTR_DECLARE_SF_MATH(XSFVector3fDescriptor, 3, kFloat);
XCTR_DECLARE_SF_MATH(XSFVector4fDescriptor, 4, kFloat);
XCTR_DECLARE_SF_MATH(XSFCoord1fDescriptor, 1, kFloat);
XCTR_DECLARE_SF_MATH(XSFCoord2fDescriptor, 2, kFloat);
XCTR_DECLARE_SF_MATH(XSFCoord3fDescriptor, 3, kFloat);
XCTR_DECLARE_SF_MATH(XSFCoord4fDescriptor, 4, kFloat);
XCTR_DECLARE_SF_MATH(XSFNormal2fDescriptor, 2, kFloat);
XCTR_DECLARE_SF_MATH(XSFNormal3fDescriptor, 3, kFloat);
XCTR_DECLARE_SF_MATH(XSFNormal4fDescriptor, 4, kFloat);
XCTR_DECLARE_SF_MATH(XSFColor1fDescriptor, 1, kFloat);
XCTR_DECLARE_SF_MATH(XSFColor2fDescriptor, 2, kFloat);
XCTR_DECLARE_SF_MATH(XSFColor3fDescriptor, 3, kFloat);
XCTR_DECLARE_SF_MATH(XSFColor4fDescriptor, 4, kFloat);
XCTR_DECLARE_SF_MATH(XSFColor1ubDescriptor, 1, kUbyte);
XCTR_DECLARE_SF_MATH(XSFColor2ubDescriptor, 2, kUbyte);
XCTR_DECLARE_SF_MATH(XSFColor3ubDescriptor, 3, kUbyte);
XCTR_DECLARE_SF_MATH(XSFColor4ubDescriptor, 4, kUbyte);
XCTR_DECLARE_SF_MATH(XSFColor4444Descriptor, 1, kPacked);
XCTR_DECLARE_SF_MATH(XSFColor1555Descriptor, 1, kPacked);
XCTR_DECLARE_SF_MATH(XSFMatrix3fDescriptor, 9, kFloat);
XCTR_DECLARE_SF_MATH(XSFMatrix43fDescriptor, 12, kFloat);
XCTR_DECLARE_SF_MATH(XSFMatrix4fDescriptor, 16, kFloat);
XCTR_DECLARE_SF_MATH(XSFBoundSphereDescriptor, 4, kFloat);
XCTR_DECLARE_SF_MATH(XSFBoundBoxDescriptor, 6, kFloat);
XCTR_DECLARE_SF_MATH(XSFFrustumDescriptor, 0, kNone);
XCTR_DECLARE_SF_MATH(XSFRayDescriptor, 0, kNone);
XCTR_DECLARE_SF_MATH(XSFQuatDescriptor, 4, kFloat);

#undef XCTR_DECLARE_SF_MATH
