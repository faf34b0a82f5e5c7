#include "game/frontend/ZarnHUDPowerBar.h"

#include <cmath>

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

void ZarnHUDPowerBar::GradientColour(float fAt, float afOut[4]) {
  const float afFrom[3] = {255.0f, 216.0f, 0.0f}, afTo[3] = {225.0f, 2.0f, 25.0f};
  for (int i = 0; i < 3; ++i) afOut[i] = (afFrom[i] + (afTo[i] - afFrom[i]) * fAt) / 255.0f;
  afOut[3] = 1.0f;
}

float ZarnHUDPowerBar::GraphicalUpdate(float fGraphicalTime) {
  BaseEntity::GraphicalUpdate(fGraphicalTime);
  const ZarnHUDMan* pHud = ZarnHUDMan::GetInstance();
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  if (!m_bVisible || pHud == nullptr || pHud->GetNamePlateLayer() < 0 || (pZarns != nullptr && pZarns->IsHiddenZarn(-1)))
    return 0.0f;
  const int32_t iLayer = pHud->GetNamePlateLayer();
  float afScreen[2];
  ZarnHUDMan::WorldToScreen(m_Position, afScreen);
  const float fAngle = m_Rotation[2];
  const float c = std::cos(fAngle), s = std::sin(fAngle);
  const float fStart = 30.0f;  // clear of the creature
  const float afTrough[4] = {0.05f, 0.05f, 0.07f, 0.7f};
  const float fMid = fStart + kLength * 0.5f;
  ZarnHUDDraw::DrawTurnedQuad(iLayer, afScreen[0] + c * fMid, afScreen[1] + s * fMid, kLength + 4.0f, kThickness + 4.0f,
                              fAngle, afTrough, 310);
  const float fPower = m_Power < 0.0f ? 0.0f : (m_Power > 1.0f ? 1.0f : m_Power);
  if (fPower <= 0.0f) return 0.0f;
  // The fill: ten steps of the gradient up to the power.
  constexpr int kSteps = 10;
  for (int i = 0; i < kSteps; ++i) {
    const float fFrom = static_cast<float>(i) / kSteps;
    if (fFrom >= fPower) break;
    const float fTo = std::fmin(fPower, static_cast<float>(i + 1) / kSteps);
    const float fLength = (fTo - fFrom) * kLength;
    const float fAt = fStart + fFrom * kLength + fLength * 0.5f;
    float afColour[4];
    GradientColour((fFrom + fTo) * 0.5f, afColour);
    ZarnHUDDraw::DrawTurnedQuad(iLayer, afScreen[0] + c * fAt, afScreen[1] + s * fAt, fLength + (fTo < fPower ? 0.5f : 0.0f),
                                kThickness, fAngle, afColour, 311);
  }
  return 0.0f;
}
