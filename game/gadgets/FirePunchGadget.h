// The fire punch (gadget kind 9): the owner is launched upwards on a
// burning fist. While it climbs, everything the target area sweeps over is
// hit once per movement of the area and pushed away, crates in it are
// collected and a static gun's occupant is knocked out; the owner then
// hangs briefly and falls until it stands again.
//
// The fist burns in its fire mesh (a child mesh named by the data), shown
// while the punch is held or flies and following the owner: the creature's
// mesh has no locators here for it to hang on.
//
// Its 68-byte logical block goes before the melee gadget's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/gadgets/PunchGadget.h"

class BaseMesh;

class FirePunchGadget : public PunchGadget {
  QEB_DECLARE_CLASS_RECORD(FirePunchGadget, XEntityClass)

 public:
  enum FirePunchState : int32_t { kFirePunch_Ready, kFirePunch_Flying, kFirePunch_Falling, kFirePunch_Done,
                                  kFirePunch_Max };
  // The owner flag that ends the punch at once (the turn is ending).
  static constexpr int32_t kOwner_TurnEnding = 16;
  // Where the fire mesh is drawn and the clips it plays.
  static constexpr const char* kFireLayer = "FWDP_Transparent:WS_RenderGeometry_GameMID";
  // Where the flame hangs on the owner creature's mesh.
  static constexpr const char* kFireLocator = "FireLocator";
  static constexpr const char* kBurnLoopAnim = "BurnLoop";
  static constexpr const char* kLifetimeAnim = "Lifetime";

  struct FirePunchData {
    int32_t m_State;
    float m_FlightEnd;
    float m_VelX, m_VelY;  // landscape, handed to the owner while climbing
    float m_LastCentreX, m_LastCentreY, m_LastCentreZ;  // world
    uint8_t m_ImpactSoundPlayed;
    // No hit test yet in this deployment: the first one is made wherever
    // the last centre of an earlier deployment lies.
    uint8_t m_FirstTestPending;
    uint8_t m_Pad0[2];
    float m_ImpactX, m_ImpactY;  // world
    uint8_t m_DebugLines;
    uint8_t m_Pad1[3];
    float m_PoseMark;
    float m_HangEnd;
    uint8_t m_Falling;
    uint8_t m_FirstHitPending;
    uint8_t m_HitFrontTargetsOnly;
    uint8_t m_DropSoundDue;
    uint8_t m_ImpactSoundDue;
    uint8_t m_Pad2[3];
    float m_DropSoundX, m_DropSoundY;  // world
  };
  static_assert(sizeof(FirePunchData) == 68);
  static_assert(offsetof(FirePunchData, m_LastCentreX) == 16 && offsetof(FirePunchData, m_ImpactX) == 32);
  static_assert(offsetof(FirePunchData, m_PoseMark) == 44 && offsetof(FirePunchData, m_Falling) == 52);
  static_assert(offsetof(FirePunchData, m_ImpactSoundDue) == 56 && offsetof(FirePunchData, m_DropSoundX) == 60);
  static constexpr uint32_t kOwnDataSize = sizeof(FirePunchData);

  FirePunchGadget();

  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;
  float GraphicalUpdate(float fGraphicalTime) override;
  bool IsReadyToSuspend() override;
  TASK_DECLARE_LOGICAL_DATA()

  void Deselect(GadgetParams* pParams) override;
  int32_t UpdateTrailEffect(const GadgetParams& rParams) override;
  void Select(GadgetParams* pParams) override;
  void UpdateGadget(GadgetParams& rParams) override;

  int32_t GetFirePunchState() const { return m_FireLd.m_State; }
  const FirePunchData& GetFirePunchData() const { return m_FireLd; }
  // Entities hit by the last sweep (tests and benchmarks).
  uint32_t GetLastHitCount() const { return m_uLastHits; }
  // The fire mesh (a child of the gadget; none inside a simulation).
  BaseMesh* GetFireMesh() const { return m_pFireMesh; }
  // One sweep of the target area at the params' centre, as the climb makes
  // it when the area has moved.
  void Sweep(GadgetParams& rParams, const XVector2f& centre);

  static bool IsValidData(const FirePunchData& d);

 private:
  void UpdateReady(GadgetParams& rParams);
  void UpdateFlying(GadgetParams& rParams);
  void UpdateFalling(GadgetParams& rParams);
  void Complete();
  // The fire mesh shows unless the punch is not flying and the owner walks,
  // jumps or falls; it follows the owner until the punch is done.
  void UpdateFireMesh(const GadgetParams& rParams);

  FirePunchData m_FireLd;
  XVector2f m_PushedDirection{0.0f, 0.0f};
  std::string m_strDropSound;
  std::string m_strImpactSound;
  uint32_t m_uLastHits = 0;
  // Hangs the flame's instance at the owner's fist while the punch is not
  // done, and takes it off once it is.
  void AttachFireToOwner();
  BaseMesh* m_pFireMesh = nullptr;  // a child of the gadget, which owns it
  // Drawing only: the frame time at which the fire mesh last came into
  // view, the start of its "Lifetime" clip (negative while hidden).
  float m_fFireShownAt = -1.0f;
};
