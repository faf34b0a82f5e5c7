/*
 * Shows the launch-power bar on the HUD and repeats its power on Chroma lighting devices. The
 * setters only store position, angle, power and visibility; GraphicalUpdate reads them once a
 * frame, first for the lighting and then for the mesh. The effect ids taken in Initialize are
 * shared with UpdateLighting and OnRemoved, and -1 marks an effect that is not registered.
 */
#include "game/frontend/ZarnHUDPowerBar.h"

#include <cmath>

#include "game/audio/ChromaEffect.h"
#include "game/audio/ChromaMan.h"
#include "game/creatures/Zarn.h"

#include "game/creatures/ZarnMan.h"
#include "game/frontend/ZarnHUDDraw.h"
#include "game/frontend/ZarnHUDMan.h"
#include "qeb/xsogl/XPrimitiveSystem.h"

#include "game/frontend/ZarnHUDVector.h"
#include "game/tasktree/GameUnit.h"

static const QebClassInfo s_ZarnHUDPowerBarInfo = {"ZarnHUDPowerBar", 0, sizeof(ZarnHUDPowerBar), &CLSID_ZarnHUDPowerBar, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass ZarnHUDPowerBar::c_class(&s_ZarnHUDPowerBarInfo, &BaseEntity::c_class, &QebCreateTracked<ZarnHUDPowerBar>, kCategoryEntity, nullptr);

void ZarnHUDPowerBar::SetPosition(float fX, float fY, float fZ) {
  ZarnHUDSet3(m_Position, fX, fY, fZ);
}

void ZarnHUDPowerBar::SetRotation(float fX, float fY, float fZ) {
  ZarnHUDSet3(m_Rotation, fX, fY, fZ);
}

// Without a lighting manager the ids stay -1, which the later methods skip, and the bar itself
// still draws.
void ZarnHUDPowerBar::Initialize() {
  BaseEntity::Initialize();
  ChromaMan* pLighting = ChromaMan::GetInstance();
  if (pLighting == nullptr) return;
  // Layer 3, from 0x00D8FF to 0x1902E1, empty, filling from the last row.
  const ChromaGradientFillData fill(3, 0x00D8FFu, 0.0f, 4, 0x1902E1u);
  m_LightingEffects[0] = pLighting->AddEffect(ChromaEffect(fill, ChromaKeyboardArrayData(0, 6, 0, 22)));
  m_LightingEffects[1] = pLighting->AddEffect(ChromaEffect(fill, ChromaMouseMatStripData(0, 15)));
  m_LightingEffects[2] = pLighting->AddEffect(ChromaEffect(fill, ChromaMouseStripData(1, 1)));
}

void ZarnHUDPowerBar::OnRemoved() {
  if (ChromaMan* pLighting = ChromaMan::GetInstance())
    for (int32_t& iId : m_LightingEffects)
      if (iId >= 0) pLighting->RemoveEffect(iId);
  // The ids are cleared even when the manager is already gone, so a second removal finds nothing
  // to remove.
  for (int32_t& iId : m_LightingEffects) iId = -1;
  m_bLightingActive = false;
  BaseEntity::OnRemoved();
}

// Facing right works with angles around 0, facing left with angles around pi. Right at 1.0 is
// above pi / 4, so the keyboard gets 4; left at 4.0 is past 5 pi / 4 (about 3.93), so it gets 3.
void ZarnHUDPowerBar::LightingDirections(float fAngle, bool bFacingRight, int32_t aiOut[3]) {
  constexpr float kPi = 3.1415927f;
  if (bFacingRight) {
    aiOut[0] = fAngle > kPi / 4.0f ? 4 : (fAngle > -kPi / 4.0f ? 1 : 3);
    aiOut[1] = fAngle > 0.0f ? 4 : 3;
    aiOut[2] = 1;
  } else {
    aiOut[0] = fAngle < 3.0f * kPi / 4.0f ? 4 : (fAngle < 5.0f * kPi / 4.0f ? 2 : 3);
    aiOut[1] = fAngle < kPi ? 4 : 3;
    aiOut[2] = 2;
  }
}

void ZarnHUDPowerBar::UpdateLighting() {
  ChromaMan* pLighting = ChromaMan::GetInstance();
  if (pLighting == nullptr) return;
  if (!m_bVisible) {
    // The flag makes switching off a single act: later hidden frames return here and do not mark
    // the lighting dirty again.
    if (!m_bLightingActive) return;
    for (const int32_t iId : m_LightingEffects)
      if (ChromaEffect* pEffect = iId >= 0 ? pLighting->FindEffect(iId) : nullptr) pEffect->SetState(0);
    pLighting->SetDirty();
    m_bLightingActive = false;
    return;
  }
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  const Zarn* pZarn = pZarns != nullptr ? pZarns->GetCurrentZarnEntity() : nullptr;
  int32_t aiDirections[3];
  // With no current creature the bar counts as facing right.
  LightingDirections(m_Rotation[2], pZarn == nullptr || pZarn->GetFacing() > 0, aiDirections);
  for (const int32_t iId : m_LightingEffects) {
    ChromaEffect* pEffect = iId >= 0 ? pLighting->FindEffect(iId) : nullptr;
    if (pEffect == nullptr) continue;
    ChromaEffectData* pDescription = pEffect->GetDescription();
    const ChromaHardwareData* pTarget = pEffect->GetTarget();
    // The kind check makes the cast below valid. Directions go by the target's kind, not by index:
    // the effects are stored keyboard, mat, strip, while the directions come keyboard, strip, mat.
    if (pDescription != nullptr && pTarget != nullptr && pDescription->GetKind() == ChromaEffectData::kGradientFill) {
      auto* pFill = static_cast<ChromaGradientFillData*>(pDescription);
      pFill->SetFraction(m_Power);
      if (pTarget->GetKind() == ChromaHardwareData::kKeyboardArray) pFill->m_Direction = aiDirections[0];
      if (pTarget->GetKind() == ChromaHardwareData::kMouseStrip) pFill->m_Direction = aiDirections[1];
      if (pTarget->GetKind() == ChromaHardwareData::kMouseMatStrip) pFill->m_Direction = aiDirections[2];
    }
    pEffect->SetState(1);
  }
  pLighting->SetDirty();
  m_bLightingActive = true;
}

void ZarnHUDPowerBar::ReleaseGraphics() {
  m_Mesh.Release();  // loaded again on the next frame
  BaseEntity::ReleaseGraphics();
}

float ZarnHUDPowerBar::GraphicalUpdate(float fGraphicalTime) {
  BaseEntity::GraphicalUpdate(fGraphicalTime);
  // Must run before the early returns below, since a hidden bar still has to switch its effects
  // off.
  UpdateLighting();
  const ZarnHUDMan* pHud = ZarnHUDMan::GetInstance();
  if (pHud == nullptr || pHud->GetNamePlateLayer() < 0) return 0.0f;
  if (!m_Mesh.IsLoaded()) m_Mesh.Load(kMeshName, ZarnHUDMan::kNamePlateLayerName, nullptr);
  if (!m_Mesh.IsLoaded()) return 0.0f;
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  // Only the mesh is hidden; m_bVisible stays set, so the bar comes back by itself once the
  // creature shows again.
  if (m_bVisible && pZarns != nullptr && pZarns->IsHiddenZarn(-1)) {
    m_Mesh.SetVisible(false);
    return 0.0f;
  }
  m_Mesh.SetVisible(m_bVisible);
  if (!m_bVisible) return 0.0f;
  float afScreen[2];
  ZarnHUDMan::WorldToScreen(m_Position, afScreen);
  const float afScale[3] = {1.0f, 1.0f, 1.0f};
  m_Mesh.Place(afScreen[0], afScreen[1], 0.0f, m_Rotation, afScale);
  // The clip held at 1 - power: full at 0, empty at 1.
  const float fPower = m_Power < 0.0f ? 0.0f : (m_Power > 1.0f ? 1.0f : m_Power);
  // A power of 0.25 holds the clip at 0.75; a power of 1.3 is first cut to 1 and holds it at 0.
  m_Mesh.HoldGo(1.0f - fPower);
  return 0.0f;
}
