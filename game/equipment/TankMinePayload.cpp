/*
 * Makes a mine that only a narrow set of types can trigger: the parent's drop does all the work,
 * then the trigger mask is replaced with this class's own.
 */
#include "game/equipment/TankMinePayload.h"

#include "game/tasktree/GameUnit.h"

inline constexpr GUID CLSID_TankMinePayload = {
    0x2F6C9D14, 0x0B7A, 0x4E53, {0xA1, 0x9E, 0x37, 0xC2, 0x58, 0x0D, 0x6B, 0x4F}};

static const QebClassInfo s_TankMinePayloadInfo = {"TankMinePayload", 0, sizeof(TankMinePayload),
                                                   &CLSID_TankMinePayload, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass TankMinePayload::c_class(&s_TankMinePayloadInfo, &MinePayload::c_class,
                                      &QebCreateTracked<TankMinePayload>, kCategoryEntity, nullptr);

TankMinePayload::TankMinePayload() { SetTaskTypeAndMask(TaskType_Mine, 31); }

TankMinePayload::~TankMinePayload() = default;

void TankMinePayload::Drop(const PayloadDrop& drop) {
  MinePayload::Drop(drop);
  // Must follow the parent's drop, so that this mask, bits 6 and 20, is the one that stands.
  m_TriggerMask = kTankTriggerMask;
}
