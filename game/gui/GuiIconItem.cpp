#include "game/gui/GuiIconItem.h"

#include "game/gui/GuiData.h"
#include "game/gui/GuiFileBytes.h"
#include "game/gui/GuiInstance.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xmath/XColor.h"
#include "qeb/xmath/XVector2.h"
#include "qeb/xrm/XGraphBasedInstance.h"
#include "qeb/xrm/XResourceInstance.h"
#include "qeb/xrm/XSpriteSetInstance.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XSpriteSet.h"

#include <cstring>

namespace Gui {

IconItemImpl::IconItemImpl(Data* pReader) : BaseItemImpl(pReader) {
  if (pReader == nullptr) return;
  const bool bShowPrompt = AreAllFlags(kBaseFlag_HasPrompt) && !m_Prompt.IsEmpty();
  if (m_ImageName.ReadSizedFromDescription(*pReader)) {
    m_Scale.x = pReader->ReadFloat();
    m_Scale.y = pReader->ReadFloat();
    m_Mode = pReader->ReadU32();
    m_Colour = Colour::Read(*pReader);
  }
  SetPrompt(bShowPrompt, m_ImageName);
}

IconItemImpl::~IconItemImpl() = default;

BaseItemImpl* IconItemImpl::Factory(Data* pReader) { return new IconItemImpl(pReader); }

void IconItemImpl::ReleaseResources() { m_pInstance = nullptr; }

void IconItemImpl::Prepare() {
  if (AreAnyFlags(kBaseFlag_Rebuild)) {
    SetFlags(0, kBaseFlag_Rebuild);
    m_pInstance = nullptr;
  }
  if (m_pInstance) return;
  if (m_ImageName.IsEmpty()) m_ImageName = "WhiteSquare";
  XResourceInstance* pCreated = CreateModeInstance(m_ImageName.c_str(), kRDT_SpriteSet, true);
  if (pCreated == nullptr) return;
  m_pInstance = pCreated;
  pCreated->Release();
  m_pInstance->SetVisible(true);
  // One sprite over the item, enabled, in the icon's colour; the mode's
  // low byte is the sprite set's mode byte (its render hints).
  auto* pSprites = static_cast<XSpriteSetInstance*>(m_pInstance.Get());
  pSprites->SetNumSprites(1);
  pSprites->GetEnables()[0] = 1;
  XArrayView<XColor4ub> colours = pSprites->GetColours();
  if (colours.uCount) colours[0] = XColor4ub{m_Colour.r, m_Colour.g, m_Colour.b, m_Colour.a};
  // A sprite's size is its half-extent: the quad, scaled by the item's
  // size at submit, covers the item (its hit area), no more.
  XArrayView<XVector2f> sizes = pSprites->GetSizes();
  if (sizes.uCount) sizes[0] = XVector2f{0.5f, 0.5f};
  if (XSpriteSet* pSet = pSprites->GetSpriteSet()) pSet->m_RenderHints = static_cast<uint8_t>(m_Mode & 0xFFu);
}

namespace {

// Copies one array member of an image into another's (made private, of the
// source's length; elements of uSize bytes).
void IconCopyArray(QebArray*& rDest, const QebArray* pSource, uint32_t uSize) {
  const uint32_t n = pSource ? pSource->GetElementCount() : 0;
  uint8_t* p = XMFImpl::Resize(&rDest, n, uSize, XMFImpl::kDiscard);
  if (p && n) std::memcpy(p, pSource->GetElements(), static_cast<size_t>(n) * uSize);
}

}  // namespace

bool IconItemImpl::ApplyImage(const XImage* pSource) {
  auto* pSprites = static_cast<XSpriteSetInstance*>(m_pInstance.Get());
  XImage* pImage = pSprites ? pSprites->GetOwnImage() : nullptr;
  if (pImage == nullptr) {
    GuiLogError("Gui icon %s: its sprite has no texture image to show a picture in", m_ImageName.c_str());
    return false;
  }
  // Pixels, level strides and offsets as bytes: the buffer is reused when
  // it is the image's own and as long, else replaced.
  IconCopyArray(pImage->m_Data, pSource->m_Data, 1);
  IconCopyArray(pImage->m_Strides, pSource->m_Strides, 4);
  IconCopyArray(pImage->m_Offsets, pSource->m_Offsets, 4);
  pImage->m_Width = pSource->m_Width;
  pImage->m_Height = pSource->m_Height;
  pImage->m_Format = pSource->m_Format;
  pImage->m_MipLevels = pSource->m_MipLevels;
  pImage->SetChanged();
  return true;
}

int32_t IconItemImpl::Submit(int32_t iOrder, const Placement& placement) {
  if (!PrepareToSubmit()) return iOrder;
  if (!m_pInstance) return iOrder;
  SubmitModeInstance(static_cast<XGraphBasedInstance*>(m_pInstance.Get()), placement,
                     Point(m_Size.x * m_Scale.x, m_Size.y * m_Scale.y));
  // A waiting image is shown now that there is a sprite.
  if (m_pImageToSet) {
    ApplyImage(m_pImageToSet.Get());
    m_pImageToSet = nullptr;
  }
  return iOrder + 1;
}

void IconItemImpl::SetImageName(const Text& name) {
  m_ImageName = name;
  SetFlags(kBaseFlag_Rebuild, 0);
}

void IconItemImpl::SetColour(const Colour& colour) {
  m_Colour = colour;
  SetFlags(kBaseFlag_Rebuild, 0);
}

void IconItemImpl::SetMode(uint32_t uMode) {
  m_Mode = uMode;
  SetFlags(kBaseFlag_Rebuild, 0);
}

void IconItemImpl::SetImageNameAndMode(const Text& name, uint32_t uMode) {
  m_ImageName = name;
  m_Mode = uMode;
  SetFlags(kBaseFlag_Rebuild, 0);
}

void IconItemImpl::SetImage(XImage* pImageIn) {
  QEB_ASSERT(pImageIn != 0);
  if (pImageIn == nullptr) return;
  if (m_pInstance) {
    ApplyImage(pImageIn);
    m_pImageToSet = nullptr;
    return;
  }
  if (m_pImageToSet) {
    QebAssertFailed(__FILE__, __LINE__, "m_pImageToSet == 0 && \"Warning last request hasn't yet happened\"");
    m_pImageToSet = nullptr;
  }
  // A copy: the pixel buffer is shared (counted), the size and format are
  // the source's as they are now.
  XImage* pCopy = XImage::Create();
  if (pCopy == nullptr) return;
  pCopy->m_Width = pImageIn->m_Width;
  pCopy->m_Height = pImageIn->m_Height;
  pCopy->m_Format = pImageIn->m_Format;
  if (pImageIn->m_Data != nullptr) pImageIn->m_Data->AddRef();
  if (pCopy->m_Data != nullptr) pCopy->m_Data->Release();
  pCopy->m_Data = pImageIn->m_Data;
  m_pImageToSet = pCopy;
  pCopy->Release();
}

}  // namespace Gui
