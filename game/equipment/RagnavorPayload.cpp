/*
 * Sets up a meteor missile and swaps its looping clip as it goes from flight to sea to removal.
 * RozeveradurPayload reuses all of it and changes just the explosion mode.
 */
#include "game/equipment/RagnavorPayload.h"

#include "game/tasktree/GameUnit.h"

inline constexpr GUID CLSID_RagnavorPayload = {0x6A13F0C8, 0x4E59, 0x4B27, {0x9D, 0x02, 0x7C, 0xE1, 0x3A, 0x86, 0xB4, 0x5F}};
inline constexpr GUID CLSID_RozeveradurPayload = {
    0xD05C7B19, 0x82A6, 0x4E3D, {0xB4, 0x78, 0x15, 0x9F, 0x60, 0x2E, 0xC3, 0xA1}};

static const QebClassInfo s_RagnavorPayloadInfo = {"RagnavorPayload", 0, sizeof(RagnavorPayload), &CLSID_RagnavorPayload,
                                                   &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass RagnavorPayload::c_class(&s_RagnavorPayloadInfo, &MissilePayload::c_class,
                                      &QebCreateTracked<RagnavorPayload>, kCategoryEntity, nullptr);
static const QebClassInfo s_RozeveradurPayloadInfo = {"RozeveradurPayload", 0, sizeof(RozeveradurPayload),
                                                      &CLSID_RozeveradurPayload, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass RozeveradurPayload::c_class(&s_RozeveradurPayloadInfo, &RagnavorPayload::c_class,
                                         &QebCreateTracked<RozeveradurPayload>, kCategoryEntity, nullptr);

RagnavorPayload::RagnavorPayload() {
  SetTaskTypeAndMask(TaskType_Missile, 21);
  m_M.m_RotationMode = 2;
  m_BounceMode = 2;
  m_ExplodeMode = 0;
  // Impact types come from kImpactSet, while the set of types that are collided with but do not
  // count as impacts is left empty.
  m_M.m_ImpactSet = kImpactSet;
  m_CollisionOnlySet = 0;
}

RagnavorPayload::~RagnavorPayload() = default;

// The base drop runs first, so the sea factor set here replaces any value it sets. At 0.99, a
// speed of 10 enters the water as 9.9.
void RagnavorPayload::Drop(const PayloadDrop& drop) {
  MissilePayload::Drop(drop);
  // A meteor keeps almost all of its speed as it hits the water.
  SetSeaDrag(kSeaEntryFactor);
  PlayPayloadAnim("Go", true, false);
  StartTrail();
}

void RagnavorPayload::RemoveFromPlay() {
  StopPayloadAnim();
  MissilePayload::RemoveFromPlay();
}

// The "Go" loop is stopped before "Sink" starts, so the two do not run together.
void RagnavorPayload::OnEnteredSea() {
  StopPayloadAnim();
  PlayPayloadAnim("Sink", true, false);
}

// Mode 1 adds the release of chained payloads to the explosion.
RozeveradurPayload::RozeveradurPayload() { m_ExplodeMode = 1; }
RozeveradurPayload::~RozeveradurPayload() = default;
