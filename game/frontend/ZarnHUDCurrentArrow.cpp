#include "game/frontend/ZarnHUDCurrentArrow.h"

#include "game/creatures/ZarnMan.h"
#include "game/frontend/ZarnHUDDraw.h"
#include "game/frontend/ZarnHUDMan.h"

#include "game/frontend/ZarnHUDMan.h"
#include "game/frontend/ZarnHUDVector.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/TaskMan.h"

static const QebClassInfo s_ZarnHUDCurrentArrowInfo = {"ZarnHUDCurrentArrow", 0, sizeof(ZarnHUDCurrentArrow), &CLSID_ZarnHUDCurrentArrow, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass ZarnHUDCurrentArrow::c_class(&s_ZarnHUDCurrentArrowInfo, &BaseEntity::c_class, &QebCreateTracked<ZarnHUDCurrentArrow>, kCategoryEntity, nullptr);

void ZarnHUDCurrentArrow::Initialize() {
  BaseEntity::Initialize();
  m_bVisible = false;
  m_bNeedsLoad = true;
  m_bColourDirty = false;
  m_SlideState = kSlide_Rest;
}

void ZarnHUDCurrentArrow::ReleaseGraphics() {
  m_bVisible = false;
  m_bNeedsLoad = true;
  BaseEntity::ReleaseGraphics();
}

void ZarnHUDCurrentArrow::SetVisible(bool bOn) {
  if (bOn && !m_bVisible) {
    m_SlideState = kSlide_Dropping;
    m_Offset[1] = ZarnHUDMan::GetViewTop() + 100.0f;
  } else if (!bOn && m_bVisible) {
    m_SlideState = kSlide_Rising;
    m_Offset[1] = 0.0f;
  }
  m_bVisible = bOn;
  if (bOn && !m_bNeedsLoad) m_bRestart = true;
}

void ZarnHUDCurrentArrow::SetPosition(float fX, float fY, float fZ) {
  ZarnHUDSet3(m_Position, fX, fY, fZ);
  m_bColourDirty = true;
}

float ZarnHUDCurrentArrow::LogicUpdate(float fLogicalTime) {
  BaseEntity::LogicUpdate(fLogicalTime);
  float& rOffset = m_Offset[1];
  if (m_SlideState == kSlide_Dropping) {
    rOffset += (0.0f - rOffset) * 0.1f;
    if (rOffset <= 1.0f) {
      rOffset = 0.0f;
      m_SlideState = kSlide_Rest;
    }
  } else if (m_SlideState == kSlide_Rising) {
    const float fTarget = ZarnHUDMan::GetViewTop() * 0.25f;
    rOffset += (fTarget - rOffset) * 0.1f;
    if (rOffset >= fTarget - 1.0f) m_SlideState = kSlide_Rest;
  }
  return TaskMan::kLogicStep;
}

float ZarnHUDCurrentArrow::GraphicalUpdate(float fGraphicalTime) {
  BaseEntity::GraphicalUpdate(fGraphicalTime);
  const ZarnHUDMan* pHud = ZarnHUDMan::GetInstance();
  if (pHud == nullptr || pHud->GetNamePlateLayer() < 0) return 0.0f;
  if (m_bNeedsLoad) SetLoaded();
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  if (pZarns != nullptr && pZarns->IsHiddenZarn(-1)) return 0.0f;
  if (!m_bVisible && m_SlideState != kSlide_Rising) return 0.0f;
  if (m_bRestart) {
    m_RestartTime = fGraphicalTime;
    m_bRestart = false;
  }
  const float afPoint[3] = {m_Position[0] + m_Offset[0], m_Position[1] + m_Offset[1], m_Position[2] + m_Offset[2]};
  float afColour[4], afScreen[2];
  ZarnHUDDraw::TurnTeamColour(afColour);
  ZarnHUDMan::WorldToScreen(afPoint, afScreen);
  ZarnHUDDraw::DrawMarkerArrow(pHud->GetNamePlateLayer(), afScreen[0], afScreen[1] + 175.0f,
                               fGraphicalTime - m_RestartTime, afColour);
  return 0.0f;
}
