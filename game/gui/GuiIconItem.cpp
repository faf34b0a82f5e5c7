#include "game/gui/GuiIconItem.h"

#include "game/gui/GuiData.h"
#include "game/gui/GuiInstance.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xrm/XGraphBasedInstance.h"
#include "qeb/xrm/XResourceInstance.h"
#include "qeb/xs/XImage.h"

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
}

int32_t IconItemImpl::Submit(int32_t iOrder, const Placement& placement) {
  if (!AreAnyFlags(kBaseFlag_Visible)) {
    ReleaseResources();
    return iOrder;
  }
  Prepare();
  if (!m_pInstance) return iOrder;
  SubmitModeInstance(static_cast<XGraphBasedInstance*>(m_pInstance.Get()), placement,
                     Point(m_Size.x * m_Scale.x, m_Size.y * m_Scale.y));
  // A waiting image is spent here; the sprite instance has no texture image
  // of its own to take its pixels yet.
  m_pImageToSet = nullptr;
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
