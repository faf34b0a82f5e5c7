// The per-triangle callback of the extract-geometry action: each shape is
// announced with its shader, then its triangles arrive as three positions
// of 3 floats each.
#pragma once

#include "qeb/xbase/QebDefs.h"

class XContainer;
class XShape;

class IXGeometryCallback {
 public:
  virtual ~IXGeometryCallback() = default;
  virtual HRESULT BeginShape(XShape*) { return S_OK; }
  virtual HRESULT SetShader(XContainer*) { return S_OK; }
  virtual HRESULT Triangle(const float* pA, const float* pB, const float* pC) = 0;
};
