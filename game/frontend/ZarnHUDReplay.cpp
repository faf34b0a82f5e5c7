/*
 * Draws the pulsing replay mark in the top left corner of the screen. SetState decides whether and
 * which mark shows; each frame Pulse moves the alpha first and Draw then uses it, so the mark is
 * drawn with the current frame's value.
 */
#include "game/frontend/ZarnHUDReplay.h"

#include "common/ui/FM_Font.h"
#include "common/ui/cRM_Texture.h"
#include "game/frontend/ZarnHUDDraw.h"
#include "game/frontend/ZarnHUDMan.h"

#include "game/tasktree/GameUnit.h"

static const QebClassInfo s_ZarnHUDReplayInfo = {"ZarnHUDReplay", 0, sizeof(ZarnHUDReplay), &CLSID_ZarnHUDReplay, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass ZarnHUDReplay::c_class(&s_ZarnHUDReplayInfo, &BaseEntity::c_class, &QebCreateTracked<ZarnHUDReplay>, kCategoryEntity, nullptr);

void ZarnHUDReplay::Initialize() {
  BaseEntity::Initialize();
  m_State = kState_Hidden;
  m_bFadingOut = true;
  m_Alpha = 1.0f;
  m_LastTime = 0.0f;
}

float ZarnHUDReplay::GraphicalUpdate(float fGraphicalTime) {
  BaseEntity::GraphicalUpdate(fGraphicalTime);
  Pulse(fGraphicalTime);
  Draw();
  return 0.0f;
}

void ZarnHUDReplay::Draw() const {
  const ZarnHUDMan* pHud = ZarnHUDMan::GetInstance();
  if (m_State == kState_Hidden || pHud == nullptr || pHud->GetNamePlateLayer() < 0) return;
  float fWidth = 0.0f, fHeight = 0.0f;
  ZarnHUDMan::GetScreenSize(fWidth, fHeight);
  const int32_t iLayer = pHud->GetNamePlateLayer();
  // Coordinates run from the screen's centre with y up, so this is 130 pixels from the left edge
  // and 106 below the top: (-830, 434) at 1920 x 1080.
  const float fX = 130.0f - fWidth / 2.0f, fY = fHeight / 2.0f - 106.0f;
  // The state's mark at its own size; without the art a red dot, and the
  // dot with a white "R" over it.
  if (const cRM_Texture* pMark =
          ZarnHUDDraw::FindIcon(0, m_State == kState_Playing ? "HU_RecordR_01.png" : "HU_RecordDot_01.png")) {
    const float afColour[4] = {1.0f, 1.0f, 1.0f, m_Alpha};
    ZarnHUDDraw::DrawTurnedTexturedQuad(iLayer, pMark->GetTextureName(), pMark->GetTexRect(), fX, fY,
                                        static_cast<float>(pMark->GetWidth()), static_cast<float>(pMark->GetHeight()),
                                        0.0f, afColour, 300);
    return;
  }
  ZarnHUDDraw::NoteMissingArt();
  const float afRed[4] = {0.86f, 0.08f, 0.06f, m_Alpha};
  ZarnHUDDraw::DrawTurnedQuad(iLayer, fX, fY, 28.0f, 28.0f, 0.0f, afRed, 300);
  // The same square turned by an eighth of a turn; the two together make a rough disc.
  ZarnHUDDraw::DrawTurnedQuad(iLayer, fX, fY, 28.0f, 28.0f, 0.7853982f, afRed, 300);
  if (m_State != kState_Playing) return;
  if (FM_Font* pFont = ZarnHUDDraw::FindFont(ZarnHUDDraw::kPlateFace, 20)) {
    const float afWhite[4] = {1.0f, 1.0f, 1.0f, m_Alpha};
    ZarnHUDDraw::PrepareText(pFont, "R", false);
    pFont->SetAlignment(1);
    pFont->SetBox(0.0f, 0.0f, 0.0f, 0.0f);
    pFont->DrawTextAt(iLayer, 301, fX, fY - 7.0f, "R", afWhite, false);
  }
}

void ZarnHUDReplay::Pulse(float fTime) {
  if (m_State != kState_Hidden) {
    // At 60 frames per second k is 0.3, so the alpha runs 1, 0.7, 0.49 and reaches the end after
    // 13 frames. A frame of 1/15 s gives k = 1.2 and overshoots; the end tests below catch that
    // and set exactly 0 or 1.
    const float k = (fTime - m_LastTime) / (1.0f / 60.0f) * 0.3f;
    if (m_bFadingOut) {
      m_Alpha += (0.0f - m_Alpha) * k;
      if (m_Alpha - 0.01f <= 0.0f) {
        m_Alpha = 0.0f;
        m_bFadingOut = false;
      }
    } else {
      m_Alpha += (1.0f - m_Alpha) * k;
      if (m_Alpha + 0.01f >= 1.0f) {
        m_Alpha = 1.0f;
        m_bFadingOut = true;
      }
    }
  }
  // Kept up to date while hidden too, or the first shown frame would count the whole hidden time
  // as elapsed.
  m_LastTime = fTime;
}
