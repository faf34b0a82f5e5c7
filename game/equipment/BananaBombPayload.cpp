/*
 * Defines the banana bomb through settings alone: the constructor fills in MissilePayload's modes
 * and collision sets, and flight, fuse and explosion remain the base class's work.
 */
#include "game/equipment/BananaBombPayload.h"

#include "game/tasktree/GameUnit.h"

inline constexpr GUID CLSID_BananaBombPayload = {
    0x313A8B64, 0x59CD, 0xE8DE, {0x6F, 0x98, 0x4A, 0xBE, 0x4A, 0xD9, 0xB6, 0xEC}};

static const QebClassInfo s_BananaBombPayloadInfo = {"BananaBombPayload",
                                                     0,
                                                     sizeof(BananaBombPayload),
                                                     &CLSID_BananaBombPayload,
                                                     &g_GameUnit,
                                                     0,
                                                     0,
                                                     0,
                                                     nullptr,
                                                     nullptr};
XEntityClass BananaBombPayload::c_class(&s_BananaBombPayloadInfo, &MissilePayload::c_class,
                                        &QebCreateTracked<BananaBombPayload>, kCategoryEntity, nullptr);

BananaBombPayload::BananaBombPayload() {
  SetTaskTypeAndMask(TaskType_Missile, 2);
  m_BounceMode = 2;
  // The same mode as DemonStrikePayload, whose explosion releases chained payloads; with 0 the
  // bomb would go off without its fragments.
  m_ExplodeMode = 1;
  m_M.m_RotationMode = 1;
  m_CollisionOnlySet = kSetA;
  // An empty impact set leaves the explosion to the fuse, so the bomb can bounce off what it
  // meets.
  m_M.m_ImpactSet = 0;
  m_ContactSet = 0;
}

BananaBombPayload::~BananaBombPayload() = default;
