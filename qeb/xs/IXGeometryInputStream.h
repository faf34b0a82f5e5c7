// A triangle-list stream: a producer declares the attributes it sends,
// then per vertex sets them and emits the vertex. Attribute kinds: 0
// position (3 floats), 1 texture coordinate (2), 2 colour (4), 3 normal
// (3), 4 binormal (3), 5 tangent (3), 6 skin weights (the declared count).
#pragma once

#include <cstdint>

#include "qeb/xbase/QebDefs.h"

inline constexpr GUID IID_IXGeometryInputStream = {
    0xBCAF586D, 0x2BE9, 0x476C, {0xB4, 0xD4, 0x6F, 0xB9, 0xB3, 0xBA, 0x79, 0xC8}};

class IXGeometryInputStream : public IXUnknown {
 public:
  enum AttributeKind : uint32_t {
    kPosition = 0,
    kTexCoord = 1,
    kColor = 2,
    kNormal = 3,
    kBinormal = 4,
    kTangent = 5,
    kWeights = 6,
  };
  enum PrimitiveKind : uint32_t { kTriangleList = 0 };

  virtual HRESULT BeginStream() = 0;
  virtual HRESULT DeclareAttribute(uint32_t uKind, uint32_t uIndex, uint32_t uSize) = 0;
  virtual HRESULT BeginPrimitives(uint32_t uKind) = 0;
  virtual HRESULT EndPrimitives() = 0;
  // data holds the kind's float count.
  virtual HRESULT SetAttribute(uint32_t uKind, uint32_t uIndex, const float* pData) = 0;
  virtual HRESULT EmitVertex() = 0;
};
