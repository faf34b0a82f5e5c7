#include "game/frontend/ZarnHUDMan.h"

#include "game/tasktree/GameUnit.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xbase/QebAssert.h"

static const QebClassInfo s_ZarnHUDManInfo = {
    "ZarnHUDMan", 0, sizeof(ZarnHUDMan), &CLSID_ZarnHUDMan, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass ZarnHUDMan::c_class(&s_ZarnHUDManInfo, &BaseManager::c_class, &QebCreateTracked<ZarnHUDMan>,
                                 kCategoryEntity, nullptr);

ZarnHUDMan::ZarnHUDMan() {
  if (c_pTheInstance != nullptr) QebAssertFailed("ZarnHUDMan", __LINE__, "c_pTheInstance == 0");
  c_pTheInstance = this;
}

ZarnHUDMan::~ZarnHUDMan() {
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

float ZarnHUDMan::LogicUpdate(float) {
  const float fStep = TaskMan::kLogicStep;
  for (float& f : m_AnimationLeft)
    if (f > 0.0f) f = f > fStep ? f - fStep : 0.0f;
  for (Pickup& p : m_Pickups) {
    if (!p.m_bInUse) continue;
    p.m_TimeLeft -= fStep;
    if (p.m_TimeLeft <= 0.0f) p = Pickup();
  }
  return TaskMan::kLogicStep;
}

bool ZarnHUDMan::IsReady() const {
  for (float f : m_AnimationLeft)
    if (f > 0.0f) return false;
  return true;
}

void ZarnHUDMan::AnimateEntry(int32_t iEntry, float fSeconds) {
  if (iEntry < 0 || iEntry >= kNumEntries) {
    QebAssertFailed("ZarnHUDMan", __LINE__, "iEntry >= 0 && iEntry < kNumEntries");
    return;
  }
  float& f = m_AnimationLeft[static_cast<size_t>(iEntry)];
  if (fSeconds > f) f = fSeconds;
}

float ZarnHUDMan::GetEntryAnimationLeft(int32_t iEntry) const {
  return iEntry >= 0 && iEntry < kNumEntries ? m_AnimationLeft[static_cast<size_t>(iEntry)] : 0.0f;
}

int32_t ZarnHUDMan::ShowCratePickup(int32_t iContent, int32_t iTeam, int32_t iEquipment, int32_t iQuantity) {
  if (iContent == -1 || iContent == 45) return -1;
  for (int32_t i = 0; i < kNumPickupSlots; ++i) {
    Pickup& p = m_Pickups[static_cast<size_t>(i)];
    if (p.m_bInUse) continue;
    p.m_bInUse = true;
    p.m_Content = iContent;
    p.m_Team = iTeam;
    p.m_Equipment = iEquipment;
    p.m_Quantity = iQuantity;
    p.m_TimeLeft = kPickupSeconds;
    return i;
  }
  return -1;
}
