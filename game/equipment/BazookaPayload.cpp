/*
 * Wraps the plain missile with a looping flight sound. Initialize creates the sound, the trail
 * methods start and stop it, and LogicUpdate moves it before running the missile's step.
 */
#include "game/equipment/BazookaPayload.h"

#include "game/audio/BaseSound.h"
#include "game/tasktree/GameUnit.h"

inline constexpr GUID CLSID_BazookaPayload = {0x1F6A93C2, 0x4D87, 0x4B50, {0x9E, 0x13, 0x72, 0xC4, 0x08, 0xB5, 0x6A, 0xE1}};

static const QebClassInfo s_BazookaPayloadInfo = {"BazookaPayload", 0, sizeof(BazookaPayload), &CLSID_BazookaPayload,
                                                  &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass BazookaPayload::c_class(&s_BazookaPayloadInfo, &MissilePayload::c_class, &QebCreateTracked<BazookaPayload>,
                                     kCategoryEntity, nullptr);

BazookaPayload::BazookaPayload() { UseShellSettings(kImpactSet); }

BazookaPayload::~BazookaPayload() = default;

void BazookaPayload::Initialize() {
  MissilePayload::Initialize();
  // A simulation leaves the pointer null, which is why the trail methods test it. A second
  // Initialize keeps the sound it already has.
  if (IsInSimulation() || m_pFlightSound != nullptr) return;
  GetTextParam("TrailSound", m_TrailSound);
  m_pFlightSound = BaseSound::Create(m_TrailSound.c_str(), this).Get();
}

void BazookaPayload::Drop(const PayloadDrop& drop) {
  MissilePayload::Drop(drop);
  if (!IsInSimulation()) StartTrail();
}

void BazookaPayload::StartTrail() {
  MissilePayload::StartTrail();
  // The IsPlaying test keeps a repeated call from starting the loop again; Drop calls this method
  // outside a simulation.
  if (m_pFlightSound != nullptr && !m_pFlightSound->IsPlaying()) StartFlightSound(m_pFlightSound, m_TrailSound);
}

void BazookaPayload::StopTrail() {
  MissilePayload::StopTrail();
  if (m_pFlightSound != nullptr && m_pFlightSound->IsPlaying()) StopFlightSound(m_pFlightSound);
}

float BazookaPayload::LogicUpdate(float fLogicalTime) {
  // In the sea it falls silent; while it plays it follows the shell.
  FollowWithFlightSound(m_pFlightSound);
  return MissilePayload::LogicUpdate(fLogicalTime);
}
