/*
 * Looks up a loaded bitmap by the name in an option and makes its sprites from a small table of
 * frame, place, turn, size and colour. The instances are kept in one function-local list that Show
 * fills and Release empties. Show empties the list before it fills it, so a repeated call replaces
 * the earlier sprites instead of adding to them.
 */
#include "game/app/GameBitmapSprites.h"

#include <vector>

#include "game/app/GameApp.h"
#include "game/app/GameOptions.h"
#include "qeb/qebhelp/CRm.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xmath/XColor.h"
#include "qeb/xmath/XVector3.h"
#include "qeb/xrm/XBitmapDescriptor.h"
#include "qeb/xrm/XBitmapInstance.h"

namespace GameBitmapSprites {

namespace {

std::vector<QebPtr<XBitmapInstance>>& Sprites() {
  static std::vector<QebPtr<XBitmapInstance>> s_Sprites;
  return s_Sprites;
}

}  // namespace

uint32_t Show() {
  XString strName;
  // Returns before Release, so a call without the option keeps sprites made earlier. Past this
  // line the old ones are gone, even when the new name turns out unusable.
  if (GameOptions::GetText("?BitmapSprites", strName) != S_OK || strName.IsEmpty()) return 0;
  Release();
  XBaseResourceDescriptor* pFound = Rm::FindDescriptor(strName.c_str());
  if (!pFound || pFound->GetType() != kRDT_Bitmap || !pFound->IsLoaded()) {
    GameApp::Log(30, "GameApp", "BitmapSprites: %s is no loaded bitmap: no sprites are shown", strName.c_str());
    return 0;
  }
  const auto* pBitmap = static_cast<const XBitmapDescriptor*>(pFound);
  // The test keeps a count of 0 from wrapping round to a huge frame number. With 4 frames uLast is
  // 3, so the second sprite shows frame 3 instead of 5.
  const uint32_t uLast = pBitmap->m_NumFrames > 0 ? pBitmap->m_NumFrames - 1u : 0u;
  const float fWidth = pBitmap->m_FrameWidth, fHeight = pBitmap->m_FrameHeight;
  // Frame 0 as it is; frame 5 tinted and turned; the last frame twice the
  // size and partly clear. Positions are units of the interface's view
  // (its middle is 0, 0; y up); a frame is three (six) times its size.
  struct Sprite {
    uint32_t uFrame;
    float x, y, fAngle, fScale;
    XColor4ub colour;
  };
  const Sprite aSprites[] = {
      {0u, -480.0f, 400.0f, 0.0f, 3.0f, XColor4ub{255, 255, 255, 255}},
      {5u <= uLast ? 5u : uLast, 0.0f, 400.0f, 0.5f, 3.0f, XColor4ub{255, 160, 64, 255}},
      {uLast, 480.0f, 400.0f, 0.0f, 6.0f, XColor4ub{255, 255, 255, 192}},
  };
  for (const Sprite& s : aSprites) {
    QebPtr<XBitmapInstance> pSprite;
    if (FAILED(Rm::CreateInstance<XBitmapInstance>(strName.c_str(), pSprite, kLayer, false)) || !pSprite) {
      GameApp::Log(30, "GameApp", "BitmapSprites: no sprite of %s could be made in %s", strName.c_str(), kLayer);
      // Sprites made before the failure stay in the list and count in the result.
      break;
    }
    pSprite->SetPosition(XVector3f{s.x, s.y, 0.0f}, true);
    pSprite->SetRotation(XVector3f{0.0f, 0.0f, s.fAngle}, true);
    // The scale is a half extent: a frame 64 wide at fScale 3 gives 96 on either side of the
    // middle, 192 across.
    pSprite->SetScale(XVector3f{fWidth * 0.5f * s.fScale, fHeight * 0.5f * s.fScale, 0.0f}, true);
    pSprite->SetColour(s.colour);
    pSprite->SetFrame(static_cast<uint8_t>(s.uFrame));
    Sprites().push_back(pSprite);
  }
  GameApp::Log(20, "GameApp", "BitmapSprites: %zu sprites of %s (%u x %u frames of %u x %u) in %s", Sprites().size(),
               strName.c_str(), pBitmap->m_FramesAcross, pBitmap->m_FramesUp, pBitmap->m_FrameWidth,
               pBitmap->m_FrameHeight, kLayer);
  return static_cast<uint32_t>(Sprites().size());
}

void Release() { Sprites().clear(); }

}  // namespace GameBitmapSprites
