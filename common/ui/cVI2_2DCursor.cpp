/*
 * Draws the pointer picture as one textured quad and fades it out when input stops. Draw follows
 * the input system's pointer, counts the visibility timer down and fills a primitive on the
 * overlay layer. SetPosition and non-zero input flags refill the timer, whose last second becomes
 * the quad's alpha. The texture is looked up when first needed and kept until the resource id
 * changes.
 */
#include "common/ui/cVI2_2DCursor.h"

#include "common/eventsystem/XID.h"
#include "common/ui/cRM_System.h"
#include "common/ui/cRM_Texture.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_InputSystem.h"
#include "qeb/xsogl/XPrimitiveSystem.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xs/XDisplayManager.h"

namespace cVI2_2DCursorDetail {
// Drawing coordinates sit a little off the UI's to hit pixel centres.
constexpr float kPixelOffset = 0.375f;
constexpr uint32_t kPrimitiveFlags = 20;
}  // namespace cVI2_2DCursorDetail

void cVI2_2DCursor::SetPosition(float fX, float fY) {
  if (fX == m_fX && fY == m_fY) return;
  m_fX = fX;
  m_fY = fY;
  m_fVisibilityTimer = kVisibleSeconds;
}

void cVI2_2DCursor::SetTextureResource(uint32_t uResID) {
  if (uResID != m_uTextureResID) m_pTexture = nullptr;
  m_uTextureResID = uResID;
}

bool cVI2_2DCursor::Draw(float fStep) {
  using namespace cVI2_2DCursorDetail;
  if (!m_bEnabled) return true;
  cVI2_2DSystem* pSystem = cVI2_2DSystem::PeekInstance();
  QEB_ASSERT(pSystem != NULL && "pSystem != NULL");
  if (!pSystem) return true;
  cVI2_InputSystem& input = pSystem->GetInputSystem();
  // Refilling and counting come before the m_bHidden test, so the timer runs on while the cursor
  // is hidden.
  if (input.GetFlags() != 0) m_fVisibilityTimer = kVisibleSeconds;
  m_fVisibilityTimer -= fStep;
  m_fX = input.GetPointerPosition()[0];
  m_fY = input.GetPointerPosition()[1];
  if (m_bHidden) return true;
  XDisplayManager* pDisplays = XDisplayManager::GetInstance();
  if (!pDisplays || !pDisplays->GetCurrent()) return false;
  if (!pSystem->m_pCurrentScene) return true;
  const XID textureID = XID::FromU32(m_uTextureResID);
  // A lookup that finds nothing leaves m_pTexture null, and the next pass tries again.
  if (!m_pTexture && textureID.IsValid())
    if (cRM_Resource* pResource = cRM_System::GetInstance()->GetResource(textureID))
      if (textureID.GetType() == cRM_System::kTypeTexture) m_pTexture = static_cast<cRM_Texture*>(pResource);
  if (!m_pTexture) return true;
  const float fW = static_cast<float>(m_pTexture->GetWidth());
  const float fH = static_cast<float>(m_pTexture->GetHeight());
  // The picture's top-left corner is the pointer; the primitive is placed
  // by its centre, in centred drawing coordinates with y up.
  const float fCentreX = m_fX + fW / 2.0f - pSystem->GetUIWidth() / 2.0f + kPixelOffset;
  // For a UI 720 high, a pointer at y 100 and a picture 32 high this gives 360 - 116 + 0.375 =
  // 244.375.
  const float fCentreY = pSystem->GetUIHeight() / 2.0f - (m_fY + fH / 2.0f) + kPixelOffset;
  XPrimitive* pSub = cVI2_2DSystem::AddPrimitive(pSystem->GetLayer(kLayerEntry));
  if (!pSub) {
    QEB_ASSERT(pSub && "pSub");
    return true;
  }
  pSub->uKind = 2;
  pSub->m_TexID[0] = m_pTexture->GetTextureName();
  pSub->afMatrix[12] = fCentreX;
  pSub->afMatrix[13] = fCentreY;
  pSub->fX = -fW / 2.0f;
  pSub->fY = fH / 2.0f;
  pSub->fWidth = fW;
  pSub->fHeight = fH;
  for (int i = 0; i < 4; ++i) pSub->afTexCoords[i] = m_pTexture->GetTexRect()[i];
  // With 3 seconds left the alpha is 1, with 0.4 it is 0.4, and below zero it stays 0.
  const float fAlpha = m_fVisibilityTimer < 0.0f ? 0.0f : (m_fVisibilityTimer > 1.0f ? 1.0f : m_fVisibilityTimer);
  const float afColour[4] = {1.0f, 1.0f, 1.0f, fAlpha};
  pSub->SetAllColours(afColour);
  pSub->uFlags = kPrimitiveFlags;
  return true;
}
