#include "game/frontend/ZarnHUDCurrentArrow.h"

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
