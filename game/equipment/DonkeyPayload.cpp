/*
 * Runs the falling donkey as a thin layer over MissilePayload: each override calls the missile's
 * version first, then adds its own step. The angry donkey inherits all of it and changes one
 * setting.
 */
#include "game/equipment/DonkeyPayload.h"

#include "game/tasktree/GameUnit.h"

inline constexpr GUID CLSID_DonkeyPayload = {0x3E8A51D4, 0x7C20, 0x4B96, {0xA1, 0x5D, 0x62, 0x0F, 0xE4, 0x93, 0x2B, 0xC7}};
inline constexpr GUID CLSID_AngryDonkeyPayload = {
    0x94D2076B, 0x1F3E, 0x4A85, {0xB6, 0x2C, 0xD8, 0x41, 0x7A, 0x05, 0xE9, 0x3B}};

static const QebClassInfo s_DonkeyPayloadInfo = {"DonkeyPayload", 0, sizeof(DonkeyPayload), &CLSID_DonkeyPayload,
                                                 &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass DonkeyPayload::c_class(&s_DonkeyPayloadInfo, &MissilePayload::c_class, &QebCreateTracked<DonkeyPayload>,
                                    kCategoryEntity, nullptr);
static const QebClassInfo s_AngryDonkeyPayloadInfo = {"AngryDonkeyPayload", 0, sizeof(AngryDonkeyPayload),
                                                      &CLSID_AngryDonkeyPayload, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass AngryDonkeyPayload::c_class(&s_AngryDonkeyPayloadInfo, &DonkeyPayload::c_class,
                                         &QebCreateTracked<AngryDonkeyPayload>, kCategoryEntity, nullptr);

DonkeyPayload::DonkeyPayload() {
  SetTaskTypeAndMask(TaskType_Missile, 4);
  m_M.m_RotationMode = 0;
  m_BounceMode = 2;
  m_ExplodeMode = 0;
  m_M.m_ImpactSet = 0;
  m_CollisionOnlySet = kCollisionOnlySet;
}

DonkeyPayload::~DonkeyPayload() = default;

void DonkeyPayload::Initialize() {
  MissilePayload::Initialize();
  // The bounce explosion is loaded only when there is a tweak datum, after the missile's own
  // setup.
  if (GetTweakDatum() != nullptr) LoadBounceExplosion();
}

void DonkeyPayload::RemoveFromPlay() {
  MissilePayload::RemoveFromPlay();
  StopPayloadAnim();
}

// The world's bottom is subtracted from the limit: a bottom of -600 gives 1000 + 600, so the
// donkey is out at a depth of 1600.
bool DonkeyPayload::IsBelowWorld(float fDepth) { return fDepth >= kBelowWorldDepth - GetWorldBounds().bottom; }

bool DonkeyPayload::Collide(PhysicsEntity* pOther, int32_t iDirection) {
  const bool bStop = MissilePayload::Collide(pOther, iDirection);
  // A kick at every collision.
  StopPayloadAnim();
  // The kick is stopped first so that it starts over when collisions follow closely.
  PlayPayloadAnim("Go", false, false);
  return bStop;
}

void DonkeyPayload::Drop(const PayloadDrop& drop) {
  MissilePayload::Drop(drop);
  // It falls upright.
  SetRotation(0.0f);
}

// The base constructor has already set mode 0, so this assignment must come after it.
AngryDonkeyPayload::AngryDonkeyPayload() { m_ExplodeMode = 1; }
AngryDonkeyPayload::~AngryDonkeyPayload() = default;
