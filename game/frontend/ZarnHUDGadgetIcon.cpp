/*
 * Draws the held equipment's icon and a panel box at fixed pixel offsets from the current
 * creature. LogicUpdate copies the creature's position, SetEquip picks the picture, and
 * GraphicalUpdate projects the position and draws both parts. The icon is drawn directly each
 * frame, while the box comes from a capture that is recorded once and has to be freed before
 * destruction.
 */
#include "game/frontend/ZarnHUDGadgetIcon.h"

#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/equipment/EquipEnum.h"
#include "game/frontend/ZarnHUDDraw.h"
#include "game/frontend/ZarnHUDMan.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xbase/QebAssert.h"

static const QebClassInfo s_ZarnHUDGadgetIconInfo = {"ZarnHUDGadgetIcon", 0, sizeof(ZarnHUDGadgetIcon), &CLSID_ZarnHUDGadgetIcon, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass ZarnHUDGadgetIcon::c_class(&s_ZarnHUDGadgetIconInfo, &BaseEntity::c_class, &QebCreateTracked<ZarnHUDGadgetIcon>, kCategoryEntity, nullptr);

float ZarnHUDGadgetIcon::LogicUpdate(float fLogicalTime) {
  BaseEntity::LogicUpdate(fLogicalTime);
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  // With no current creature the last position stays, so the icon does not jump to the origin.
  if (Zarn* pZarn = pZarns != nullptr ? pZarns->GetCurrentZarnEntity() : nullptr) {
    const CollisionVec2 pos = pZarn->GetPosition();
    m_Position[0] = pos.x;
    m_Position[1] = pos.y;
    m_Position[2] = 1.0f;
  }
  return TaskMan::kLogicStep;
}

ZarnHUDGadgetIcon::~ZarnHUDGadgetIcon() { QEB_ASSERT(m_CaptureHandle == NULL); }

void ZarnHUDGadgetIcon::ReleaseGraphics() {
  ZarnHUDDraw::FreeCapture(m_CaptureHandle);
  BaseEntity::ReleaseGraphics();
}

float ZarnHUDGadgetIcon::GraphicalUpdate(float fGraphicalTime) {
  BaseEntity::GraphicalUpdate(fGraphicalTime);
  const ZarnHUDMan* pHud = ZarnHUDMan::GetInstance();
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  if (!m_bVisible || m_Equip == kNoIcon || pHud == nullptr || pHud->GetNamePlateLayer() < 0 ||
      (pZarns != nullptr && pZarns->IsHiddenZarn(-1)))
    return 0.0f;
  const int32_t iLayer = pHud->GetNamePlateLayer();
  float afScreen[2];
  ZarnHUDMan::WorldToScreen(m_Position, afScreen);
  afScreen[0] += 50.0f;
  afScreen[1] += 82.0f;
  // The picture at 0.6 of its own size (of the tile's without one).
  const float fSide = ZarnHUDDraw::IconSide(m_IconResource, nullptr, kIconSide) * 0.6f;
  // DrawIcon wants the middle, so half the side is added to the offset point, which becomes the
  // icon's corner. A side of 48 gives 28.8, and the middle lies 14.4 from that corner on both
  // axes.
  ZarnHUDDraw::DrawIcon(iLayer, m_IconResource, nullptr, afScreen[0] + fSide * 0.5f, afScreen[1] - fSide * 0.5f, fSide,
                            0.0f, 1.0f, 306);
  if (m_CaptureHandle == nullptr) {
    // The box is made once and kept when the icon changes.
    const float fWidth = kIconSide * 0.65f * ZarnHUDDraw::kBoxWidth + 5.0f;
    // The width is 48 * 0.65 * 1 + 5 = 36.2 pixels and depends on constants alone, which is why
    // one capture serves every icon.
    ZarnHUDDraw::BeginCapture(m_CaptureHandle);
    ZarnHUDDraw::DrawPanelBox(iLayer, m_Position[0] - fWidth / 2.0f, m_Position[1] + ZarnHUDDraw::kBoxHeight, fWidth, 0,
                              false);
    ZarnHUDDraw::EndCapture(m_CaptureHandle);
    return 0.0f;
  }
  // Order 305 puts the box under the icon's 306.
  ZarnHUDDraw::DrawCapture(iLayer, 305, afScreen[0] + ZarnHUDDraw::kBoxWidth + 10.0f,
                           afScreen[1] + 3.0f - ZarnHUDDraw::kBoxHeight * 0.5f, m_CaptureHandle);
  return 0.0f;
}

void ZarnHUDGadgetIcon::OnRemoved() {
  ReleaseGraphics();
  m_Equip = kNoIcon;
  m_IconResource = 0;
  m_bVisible = false;
  BaseEntity::OnRemoved();
}

void ZarnHUDGadgetIcon::SetEquip(int32_t iEquip) {
  // An id out of range would index past the equipment table: no icon.
  if (iEquip < 0 || iEquip >= EquipEnum::kEquip_Max) {
    QebAssertFailed(__FILE__, __LINE__, "(0 <= eEquip) && (eEquip < kEquip_Max)");
    m_Equip = kNoIcon;
    m_IconResource = 0;
    return;
  }
  // The id and its resource change together, since GraphicalUpdate tests the first and draws the
  // second.
  m_Equip = iEquip;
  m_IconResource = EquipEnum::GetIconResourceID(iEquip);
}
