/*
 * Adds a fuse sound and a looping animation to the missile's flight. Drop and RemoveFromPlay make
 * no sound themselves: they raise one-byte requests in the logical block, and the next LogicUpdate
 * outside a simulation turns these into sound calls and clears them. The base class call comes
 * first in each override, so the work here sees the state the missile has left.
 */
#include "game/equipment/DynamitePayload.h"

#include <cmath>
#include <cstring>

#include "game/audio/SoundMan.h"
#include "game/equipment/PayloadKindData.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/TaskMan.h"
#include "game/world/LegacyLandscape.h"

inline constexpr GUID CLSID_DynamitePayload = {
    0x4A0F93C7, 0xE25B, 0x4D16, {0x87, 0x3A, 0xF1, 0x0C, 0x64, 0xB9, 0x2E, 0x85}};

static const QebClassInfo s_DynamitePayloadInfo = {
    "DynamitePayload", 0,      sizeof(DynamitePayload), &CLSID_DynamitePayload, &g_GameUnit, 0, 0, 0,
    nullptr,           nullptr};
XEntityClass DynamitePayload::c_class(&s_DynamitePayloadInfo, &MissilePayload::c_class,
                                      &QebCreateTracked<DynamitePayload>, kCategoryEntity, nullptr);

DynamitePayload::DynamitePayload() {
  SetTaskTypeAndMask(TaskType_Dynamite, 2);
  m_BounceMode = 2;
  m_ExplodeMode = 0;
  m_M.m_RotationMode = 0;
  m_CollisionOnlySet = kSetA;
  m_M.m_ImpactSet = 0;
  std::memset(static_cast<void*>(&m_Dynamite), 0, sizeof(m_Dynamite));
}

DynamitePayload::~DynamitePayload() = default;

void DynamitePayload::Drop(const PayloadDrop& drop) {
  MissilePayload::Drop(drop);
  if (IsInSimulation()) return;
  m_Dynamite.m_StartFuseSound = 1;
  // A stop request left over from an earlier life would mute the new fuse in the very update that
  // starts it, since LogicUpdate handles the start first and the stop second.
  m_Dynamite.m_StopFuseSound = 0;
  const CollisionVec2 legacy = GetLegacyPosition();
  const CollisionVec2 world = LegacyLandscape::LegacyToWorld(legacy.x, legacy.y);
  m_Dynamite.m_SoundPosition[0] = world.x;
  m_Dynamite.m_SoundPosition[1] = world.y;
  PlayPayloadAnim("Go", true, false);
}

float DynamitePayload::LogicUpdate(float fLogicalTime) {
  MissilePayload::LogicUpdate(fLogicalTime);
  // A simulation pass returns before the requests are read, so it does not use them up and they
  // still stand for a real update.
  if (IsInSimulation()) return TaskMan::kLogicStep;
  if (m_Dynamite.m_StartFuseSound != 0 || m_Dynamite.m_StopFuseSound != 0) {
    XString strFuse;
    if (GetTweakDatum() != nullptr) GetTextParam("FuseSound", strFuse);
    if (m_Dynamite.m_StartFuseSound != 0 && !strFuse.IsEmpty())
      SoundMan::PlaySoundAt(strFuse.c_str(),
                            XVector2f{m_Dynamite.m_SoundPosition[0], m_Dynamite.m_SoundPosition[1]});
    // Silenced by the event's name: every stick's fuse goes quiet.
    if (m_Dynamite.m_StopFuseSound != 0 && !strFuse.IsEmpty()) SoundMan::MuteSoundEvent(strFuse.c_str());
    // Both requests are cleared even when no sound name was found, so each is tried once and not
    // every tick.
    m_Dynamite.m_StartFuseSound = m_Dynamite.m_StopFuseSound = 0;
  }
  return TaskMan::kLogicStep;
}

void DynamitePayload::RemoveFromPlay() {
  MissilePayload::RemoveFromPlay();
  if (IsInSimulation()) return;
  m_Dynamite.m_StopFuseSound = 1;
  if (GetPayloadMesh() != nullptr) StopPayloadAnim();
}

bool DynamitePayload::IsValidBlock(const uint8_t* pBlock) {
  // The block is copied out before it is read because the snapshot bytes need not be aligned for
  // its floats.
  DynamiteBlock b;
  std::memcpy(static_cast<void*>(&b), pBlock, sizeof(b));
  return b.m_StartFuseSound <= 1 && b.m_StopFuseSound <= 1 && std::isfinite(b.m_SoundPosition[0]) &&
         std::isfinite(b.m_SoundPosition[1]);
}

PAYLOAD_KIND_SNAPSHOT_DEFINE(DynamitePayload, MissilePayload, m_Dynamite)
