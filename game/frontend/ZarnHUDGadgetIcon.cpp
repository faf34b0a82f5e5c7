#include "game/frontend/ZarnHUDGadgetIcon.h"

#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/equipment/EquipEnum.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xbase/QebAssert.h"

static const QebClassInfo s_ZarnHUDGadgetIconInfo = {"ZarnHUDGadgetIcon", 0, sizeof(ZarnHUDGadgetIcon), &CLSID_ZarnHUDGadgetIcon, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass ZarnHUDGadgetIcon::c_class(&s_ZarnHUDGadgetIconInfo, &BaseEntity::c_class, &QebCreateTracked<ZarnHUDGadgetIcon>, kCategoryEntity, nullptr);

float ZarnHUDGadgetIcon::LogicUpdate(float fLogicalTime) {
  BaseEntity::LogicUpdate(fLogicalTime);
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  if (Zarn* pZarn = pZarns != nullptr ? pZarns->GetCurrentZarnEntity() : nullptr) {
    const CollisionVec2 pos = pZarn->GetPosition();
    m_Position[0] = pos.x;
    m_Position[1] = pos.y;
    m_Position[2] = 1.0f;
  }
  return TaskMan::kLogicStep;
}

void ZarnHUDGadgetIcon::OnRemoved() {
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
  m_Equip = iEquip;
  m_IconResource = EquipEnum::GetIconResourceID(iEquip);
}
