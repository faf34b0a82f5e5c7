#include "game/frontend/ZarnHUDSelect.h"

#include "game/creatures/ZarnMan.h"
#include "game/frontend/ZarnHUDDraw.h"
#include "game/frontend/ZarnHUDMan.h"

#include "game/frontend/ZarnHUDVector.h"
#include "game/tasktree/GameUnit.h"

static const QebClassInfo s_ZarnHUDSelectInfo = {"ZarnHUDSelect", 0, sizeof(ZarnHUDSelect), &CLSID_ZarnHUDSelect, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass ZarnHUDSelect::c_class(&s_ZarnHUDSelectInfo, &BaseEntity::c_class, &QebCreateTracked<ZarnHUDSelect>, kCategoryEntity, nullptr);

void ZarnHUDSelect::Initialize() {
  BaseEntity::Initialize();
  m_bVisible = false;
  m_bNeedsLoad = true;
}

void ZarnHUDSelect::ReleaseGraphics() {
  m_bVisible = false;
  m_bNeedsLoad = true;
  BaseEntity::ReleaseGraphics();
}

void ZarnHUDSelect::SetVisible(bool bOn) {
  m_bVisible = bOn;
  if (bOn && !m_bNeedsLoad) m_bRestart = true;
}

void ZarnHUDSelect::SetTarget(float fX, float fY, float fZ, int32_t iZarnIndex) {
  ZarnHUDSet3(m_Target, fX, fY, fZ);
  m_TargetZarn = iZarnIndex;
}

float ZarnHUDSelect::GraphicalUpdate(float fGraphicalTime) {
  BaseEntity::GraphicalUpdate(fGraphicalTime);
  const ZarnHUDMan* pHud = ZarnHUDMan::GetInstance();
  if (pHud == nullptr || pHud->GetNamePlateLayer() < 0) return 0.0f;
  // Loading: the flat marker needs nothing but a layer.
  if (m_bNeedsLoad) SetLoaded();
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  if (!m_bVisible || (pZarns != nullptr && pZarns->IsHiddenZarn(m_TargetZarn))) return 0.0f;
  if (m_bRestart) {
    m_RestartTime = fGraphicalTime;
    m_bRestart = false;
  }
  float afColour[4], afScreen[2];
  ZarnHUDDraw::TurnTeamColour(afColour);
  ZarnHUDMan::WorldToScreen(m_Target, afScreen);
  ZarnHUDDraw::DrawMarkerArrow(pHud->GetNamePlateLayer(), afScreen[0], afScreen[1] + 175.0f,
                               fGraphicalTime - m_RestartTime, afColour);
  return 0.0f;
}
