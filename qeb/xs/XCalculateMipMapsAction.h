// XCalculateMipMapsAction fills every image of a graph with its whole mip
// chain: as many levels as max(Width, Height) has binary digits, each down-
// sampled from the one above. Images that already have that many levels are
// left alone unless recalculation is asked for; DXT images are never
// touched. Shapes are walked through their shaders only.
#pragma once

#include <cstdint>

#include "qeb/xctr/XActionClass.h"
#include "qeb/xs/XGraphFilterAction.h"

class XImage;

class XCalculateMipMapsAction : public XGraphFilterAction {
 public:
  static XActionClass c_class;
  QebClass* GetClass() override { return &c_class; }

  HRESULT SetRecalculate(bool bRecalculate) {
    m_bRecalculate = bRecalculate ? 1 : 0;
    return S_OK;
  }
  bool GetRecalculate() const { return m_bRecalculate != 0; }

  // The chain of one image; false (the image as it was) when its level 0
  // is not covered by its data or the chain cannot be allocated.
  bool CalculateLevels(XImage* pImage) const;

  uint8_t m_bRecalculate = 0;
};

void XS_RegisterCalculateMipMapsMethods();
