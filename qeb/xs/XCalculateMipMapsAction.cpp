/*
 * Walks a graph and gives its images their whole mip chains, each level averaged down from the one
 * before by XImage::DownsampleLevel. The binding table routes a shape to its shader and an image
 * to CalculateLevels, which does the work on one image at a time. The bindings reach the action
 * only through the registry node, so XS_RegisterCalculateMipMapsMethods has to run before the
 * action can find them.
 */
#include "qeb/xs/XCalculateMipMapsAction.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "qeb/xbase/ComponentRegistry.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSClassIds.h"
#include "qeb/xs/XSUnit.h"

static const QebClassInfo s_XCalculateMipMapsActionInfo = {"XCalculateMipMapsAction",
                                                           0,
                                                           sizeof(XCalculateMipMapsAction),
                                                           &CLSID_XCalculateMipMapsAction,
                                                           &g_XSUnit,
                                                           0,
                                                           0,
                                                           0,
                                                           nullptr,
                                                           nullptr};
XActionClass XCalculateMipMapsAction::c_class(&s_XCalculateMipMapsActionInfo, &XAction::c_class,
                                              &XActionCreate<XCalculateMipMapsAction>, kCategoryAction,
                                              &XActionClass::RegisterActionClass);

namespace {

bool XMipIsDxt(int32_t eFormat) {
  return eFormat == XImage::kImageFormat_DXT1 || eFormat == XImage::kImageFormat_DXT3 ||
         eFormat == XImage::kImageFormat_DXT5;
}

// Counts the bits up to the highest one set: 1 gives 1, 5 (binary 101) gives 3, 256 gives 9, and 0
// gives 0.
uint32_t XMipBinaryDigits(uint32_t v) {
  uint32_t n = 0;
  for (; v != 0; v >>= 1) ++n;
  return n;
}

}  // namespace

// True also means that there was nothing to do: DXT images and, without m_bRecalculate, images
// with the full level count return before level 0 is checked. Volumes and image arrays are refused
// with the image unchanged.
bool XCalculateMipMapsAction::CalculateLevels(XImage* pImage) const {
  if (XMipIsDxt(pImage->m_Format)) return true;
  const uint32_t uLevels = XMipBinaryDigits(std::max<uint32_t>(pImage->m_Width, pImage->m_Height));
  if (!m_bRecalculate && pImage->m_MipLevels == uLevels) return true;
  if (!pImage->HasValidLevel0() || pImage->m_Depth != 1 || pImage->m_NumSlices != 1) return false;
  // Level 0 is kept aside: growing the data need not keep its bytes.
  const uint32_t uLevel0 = pImage->GetOffset(0);
  uint32_t uStride = 0;
  uint64_t uSize = 0;
  XImage::GetLevelSize(pImage->m_Width, pImage->m_Height, XImage::BitsPerPixel(pImage->m_Format), pImage->m_Format,
                       uStride, uSize);
  // This copy reads uSize bytes straight from the image data, so it relies on the HasValidLevel0
  // test above.
  const std::vector<uint8_t> top(pImage->GetData() + uLevel0, pImage->GetData() + uLevel0 + uSize);
  const uint16_t uOldLevels = pImage->m_MipLevels;
  pImage->m_MipLevels = static_cast<uint16_t>(uLevels);
  uint8_t* pData = pImage->AllocateLevels(true) ? pImage->GetWritableData() : nullptr;
  if (pData == nullptr) {
    // The old count goes back before AllocateLevels runs again, so the image does not go on
    // claiming the new levels.
    pImage->m_MipLevels = uOldLevels;
    pImage->AllocateLevels(false);
    return false;
  }
  // The offset is asked for again because the new layout need not put level 0 where uLevel0 said.
  std::memcpy(pData + pImage->GetOffset(0), top.data(), top.size());
  // Has to follow the restoring of level 0 and precede the loop, which passes GetAlphaKind() to
  // DownsampleLevel.
  pImage->UpdateTransparency();
  uint32_t w = pImage->m_Width;
  uint32_t h = pImage->m_Height;
  // Levels must be made in rising order, since each reads the one just written. Sizes halve
  // rounding down and stop at 1: 8 x 2 has four levels, 8 x 2, 4 x 1, 2 x 1 and 1 x 1.
  for (uint32_t j = 1; j < uLevels; ++j) {
    const uint32_t uNextW = w > 1 ? w / 2 : 1;
    const uint32_t uNextH = h > 1 ? h / 2 : 1;
    XImage::DownsampleLevel(j, pData + pImage->GetOffset(j - 1), pImage->GetStride(j - 1), w, h,
                            pData + pImage->GetOffset(j), pImage->GetStride(j), uNextW, uNextH, pImage->m_Format,
                            pImage->GetAlphaKind());
    w = uNextW;
    h = uNextH;
  }
  return true;
}

namespace {

// The bool result is dropped, so an image left without its chain does not stop the walk.
HRESULT XMipImage(XActionBase* a, XContainer* p) {
  static_cast<XCalculateMipMapsAction*>(XAction::FromBase(a))->CalculateLevels(static_cast<XImage*>(p));
  return S_OK;
}

HRESULT XMipShape(XActionBase* a, XContainer* p) { return QebActionVisit(a, static_cast<XShape*>(p)->m_pShader); }

// Each handler casts the container to the class named in its row, so the two must be changed
// together. The null row ends the table.
const XActionMethodBinding kXCalculateMipMapsActionMethods[] = {
    {&CLSID_XShape, &XMipShape, 1, 0},
    {&CLSID_XImage, &XMipImage, 1, 0},
    {nullptr, nullptr, 0, 0},
};

ComponentRegistryNode g_XCalculateMipMapsActionMethodsNode = {
    nullptr, XActionClass::kMethodTable, nullptr, &CLSID_XCalculateMipMapsAction, "XCalculateMipMapsAction_Methods",
    nullptr, kXCalculateMipMapsActionMethods, 0};

}  // namespace

void XS_RegisterCalculateMipMapsMethods() {
  static bool s_bRegistered = false;
  if (s_bRegistered) return;
  s_bRegistered = true;
  ComponentRegistry::Register(&g_XCalculateMipMapsActionMethodsNode);
}
