/*
 * Builds two bombs from MissilePayload, mostly through constructor settings, and ties one sound
 * object to the bomb's life. Initialize creates the sound, Drop starts it, LogicUpdate moves it
 * and RemoveFromPlay stops it, and in those four methods the base version runs first.
 * DemonStrikePayload inherits all of this and changes one mode and its equip ID.
 */
#include "game/equipment/AirStrikePayload.h"

#include "game/audio/BaseSound.h"
#include "game/tasktree/GameUnit.h"
#include "qeb/xbase/XString.h"

inline constexpr GUID CLSID_AirStrikePayload = {
    0x5D0B8E31, 0x72C4, 0x4A19, {0x8B, 0x3F, 0x21, 0xE6, 0x94, 0x0C, 0x5A, 0x7D}};
inline constexpr GUID CLSID_DemonStrikePayload = {
    0x9E41C6A2, 0x0D35, 0x4F87, {0xA6, 0x52, 0x3B, 0x8D, 0x1F, 0x70, 0xC4, 0x2E}};

static const QebClassInfo s_AirStrikePayloadInfo = {"AirStrikePayload",
                                                    0,
                                                    sizeof(AirStrikePayload),
                                                    &CLSID_AirStrikePayload,
                                                    &g_GameUnit,
                                                    0,
                                                    0,
                                                    0,
                                                    nullptr,
                                                    nullptr};
XEntityClass AirStrikePayload::c_class(&s_AirStrikePayloadInfo, &MissilePayload::c_class,
                                       &QebCreateTracked<AirStrikePayload>, kCategoryEntity, nullptr);
static const QebClassInfo s_DemonStrikePayloadInfo = {"DemonStrikePayload",
                                                      0,
                                                      sizeof(DemonStrikePayload),
                                                      &CLSID_DemonStrikePayload,
                                                      &g_GameUnit,
                                                      0,
                                                      0,
                                                      0,
                                                      nullptr,
                                                      nullptr};
// The parent record is AirStrikePayload's, matching the C++ base, so the chain of records runs
// from here through AirStrikePayload to MissilePayload.
XEntityClass DemonStrikePayload::c_class(&s_DemonStrikePayloadInfo, &AirStrikePayload::c_class,
                                         &QebCreateTracked<DemonStrikePayload>, kCategoryEntity, nullptr);

AirStrikePayload::AirStrikePayload() {
  SetTaskTypeAndMask(TaskType_Missile, 2);
  m_M.m_RotationMode = 2;
  m_BounceMode = 2;
  m_ExplodeMode = 0;
  m_M.m_ImpactSet = kImpactSet;
  m_CollisionOnlySet = kOceanOnly;
}

AirStrikePayload::~AirStrikePayload() = default;

void AirStrikePayload::Initialize() {
  MissilePayload::Initialize();
  // The null test keeps a repeated Initialize from creating a second sound. An AI simulation
  // creates none, which is why Drop tests the pointer again.
  if (!IsInSimulation() && m_pFlightSound == nullptr) m_pFlightSound = BaseSound::Create("", this).Get();
}

void AirStrikePayload::Drop(const PayloadDrop& drop) {
  MissilePayload::Drop(drop);
  StartTrail();
  if (IsInSimulation() || m_pFlightSound == nullptr) return;
  XString strSound;
  // Without a TrailSound text the bomb falls silently; the visible trail has already been started
  // either way.
  if (GetTextParam("TrailSound", strSound)) StartFlightSound(m_pFlightSound, strSound);
}

float AirStrikePayload::LogicUpdate(float fLogicalTime) {
  const float fNext = MissilePayload::LogicUpdate(fLogicalTime);
  // Comes after the base update so that the sound follows this tick's movement, not the last
  // one's.
  FollowWithFlightSound(m_pFlightSound);
  return fNext;
}

void AirStrikePayload::RemoveFromPlay() {
  MissilePayload::RemoveFromPlay();
  StopFlightSound(m_pFlightSound);
}

// The AirStrikePayload constructor has already run and set this mode to 0, so the value written
// here is the one that stays.
DemonStrikePayload::DemonStrikePayload() { m_ExplodeMode = 1; }
DemonStrikePayload::~DemonStrikePayload() = default;
