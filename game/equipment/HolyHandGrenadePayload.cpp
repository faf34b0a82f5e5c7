/*
 * Adds a resting ceremony to the missile's flight. Drop clears the activated flag and reads the
 * clip name; LogicUpdate then runs the missile's update first and waits until the grenade is in
 * play, still and out of fuse before it plays sound and clip and sets the flag. That flag is the
 * block's one byte, and it keeps the ceremony to a single run per drop.
 */
#include "game/equipment/HolyHandGrenadePayload.h"

#include <cstring>

#include "game/audio/SoundMan.h"
#include "game/equipment/PayloadKindData.h"
#include "game/render/BaseMesh.h"
#include "game/tasktree/GameUnit.h"

inline constexpr GUID CLSID_HolyHandGrenadePayload = {
    0x3D81A5F2, 0x6B07, 0x4E93, {0xA4, 0x5C, 0x12, 0xE8, 0x7B, 0x90, 0x3F, 0x6D}};

static const QebClassInfo s_HolyHandGrenadePayloadInfo = {"HolyHandGrenadePayload",
                                                          0,
                                                          sizeof(HolyHandGrenadePayload),
                                                          &CLSID_HolyHandGrenadePayload,
                                                          &g_GameUnit,
                                                          0,
                                                          0,
                                                          0,
                                                          nullptr,
                                                          nullptr};
XEntityClass HolyHandGrenadePayload::c_class(&s_HolyHandGrenadePayloadInfo, &MissilePayload::c_class,
                                             &QebCreateTracked<HolyHandGrenadePayload>, kCategoryEntity,
                                             nullptr);

HolyHandGrenadePayload::HolyHandGrenadePayload() {
  SetTaskTypeAndMask(TaskType_Missile, 2);
  m_BounceMode = 2;
  // A derived kind may overwrite this in its own constructor, which runs later.
  m_ExplodeMode = 0;
  m_M.m_RotationMode = 1;
  m_CollisionOnlySet = kSetA;
  m_M.m_ImpactSet = 0;
  m_Holy.m_Activated = 0;
}

HolyHandGrenadePayload::~HolyHandGrenadePayload() = default;

void HolyHandGrenadePayload::Drop(const PayloadDrop& drop) {
  MissilePayload::Drop(drop);
  if (BaseMesh* pMesh = GetPayloadMesh()) pMesh->ResetAnimations();
  StartTrail();
  m_Holy.m_Activated = 0;
  // Emptied first, so a drop without tweak data cannot keep the clip name of an earlier one.
  m_ActivateAnim = XString();
  if (GetTweakDatum() != nullptr) GetTextParam("ActivateAnim", m_ActivateAnim);
  m_M.m_RotationMode = 1;
}

float HolyHandGrenadePayload::LogicUpdate(float fLogicalTime) {
  const float fNext = MissilePayload::LogicUpdate(fLogicalTime);
  if (!IsInPlay(false, false) || IsMoving(kStillThreshold)) return fNext;
  // A grenade at rest loses its trail even with fuse left; the fanfare then waits for a later
  // update.
  StopTrail();
  if (GetFuseTimeRemaining() > 0.0f || m_Holy.m_Activated != 0) return fNext;
  // Simulation skips just the sound and the clip. The flag below is set either way, so simulated
  // and shown runs hold the same logical state.
  if (!IsInSimulation()) {
    XString strFanfare;
    if (GetTweakDatum() != nullptr && GetTextParam("FanfareSound", strFanfare) && !strFanfare.IsEmpty()) {
      const CollisionVec2 at = GetPosition();
      SoundMan::PlaySoundAt(strFanfare.c_str(), XVector2f{at.x, at.y});
    }
    BaseMesh* pMesh = GetPayloadMesh();
    if (pMesh != nullptr && !m_ActivateAnim.IsEmpty()) {
      const int32_t iAnim =
          pMesh->PlayAnimationByName(m_ActivateAnim.c_str(), 1.0f, false, false, 0.0f, kAnimMode_Once, 0);
      if (iAnim >= 0) pMesh->RestartAnimation(iAnim);
    }
  }
  m_Holy.m_Activated = 1;
  return fNext;
}

// Accepts 0 and 1, the two values the code stores; a 2 is refused.
bool HolyHandGrenadePayload::IsValidBlock(const uint8_t* pBlock) { return pBlock[0] <= 1; }

PAYLOAD_KIND_DATA_DEFINE_ON(HolyHandGrenadePayload, MissilePayload, m_Holy)
