// The walking machine: a mobile vehicle standing on one mech part. Its
// weapon is the mech slam, whose state it reads from its gadget params'
// output index; it glides through its part, and it walks visibly with two
// footsteps per cycle of its walk clip and a foot pose that follows the
// slope of the ground.
//
// Each footstep starts a particle effect in one of sixteen slots, removed
// two seconds later, and plays the footstep sound; with every slot busy a
// step only sounds. The steps are timed by the move clip on the main
// channel: a mech whose mesh names no walk clip takes no steps.
//
// Its 20-byte block goes before the mobile vehicle's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/vehicles/VehicleKinds.h"

class BaseSound;
class MechVehiclePart;

class MechVehicle : public MobileVehicle {
  QEB_DECLARE_CLASS_RECORD(MechVehicle, XEntityClass)

 public:
  static constexpr uint8_t kMechFlag_Gliding = 0x01;
  static constexpr uint8_t kMechFlag_PoundStartPlayed = 0x02;
  static constexpr uint8_t kMechFlag_PoundImpactPlayed = 0x04;

  struct MechData {
    uint8_t m_Flags;
    uint8_t m_Pad[3];
    float m_FootstepTimer;
    float m_FootstepPeriod;  // half the walk clip's duration
    int32_t m_StepParity;    // 0 while not walking
    int32_t m_GlideAnimState;  // 0 none, 1 start, 2 loop, 3 end
  };
  static_assert(sizeof(MechData) == 20);
  static_assert(offsetof(MechData, m_FootstepTimer) == 4 && offsetof(MechData, m_GlideAnimState) == 16);
  static constexpr uint32_t kOwnDataSize = sizeof(MechData);
  static constexpr int32_t kNumFootstepSlots = 16;
  static constexpr float kFootstepEffectLife = 2.0f;
  static constexpr float kNoExpiry = 3.402823466e+38f;

  // A footstep effect: its effects-manager handle (-1 free) and when it goes.
  struct FootstepSlot {
    int32_t m_Handle;
    float m_Expiry;
  };

  // The glide's and the slam's sounds, one sound object each.
  enum MechSound : int32_t {
    kSound_Glide,
    kSound_GlideRelease,
    kSound_GlidePoundStart,
    kSound_GroundPoundStart,
    kSound_GroundPoundImpact,
    kNumMechSounds
  };

  MechVehicle();

  // The mobile vehicle's set-up, then a sound object for each of the mech's
  // sounds its data names (none in a simulation copy).
  void Initialize() override;
  void SetUpVehicle(const CollisionVec2& position, int32_t iFacing, int32_t iHealth, int32_t iMaxHealth) override;
  bool IsFiring() override;
  // The jump permission alone: the mech may jump again while in the air.
  bool CanJump() override;
  // Busy as a mobile vehicle is, or while gliding.
  bool IsBusyB() override;
  // Never idle while slamming, gliding, a part falls or jumps, the part
  // lands or a jump is being prepared.
  bool IsIdleWithOccupant() override;
  // Its engine sounds only while the current creature is near it.
  bool ShouldPlayEngineSound() override;
  // The mobile vehicle's sounds, then the glide's (a loop while gliding, a
  // release as it ends), the slam's (the pound's start, glided or from the
  // ground, and its impact, once each) and the footsteps.
  void UpdateSounds() override;
  // The base's, then each of the mech's sounds that plays is stopped.
  void ReleaseEffects() override;
  // The slam's pound clips on the main channel (the mech has no other
  // firing clip).
  void UpdateFiringAnim(float fTime) override;
  // The mobile vehicle's move clips, then the foot pose that follows the
  // slope of the ground.
  void UpdateMoveAnims(float fTime) override;
  // The glide's start, loop and end clips between the mobile vehicle's jump
  // clips; nothing while slamming. A mech whose mesh has no glide clips
  // plays its plain jump.
  void SelectJumpAnim(bool bInJump, int32_t iCurrent, int32_t& iAnim, bool& bLoop) override;
  // A jump clip has started: the mech answers whether it is not gliding.
  bool OnJumpAnimStarted() override;
  float LogicUpdate(float fLogicalTime) override;
  void RegisterLogicalRanges() override;
  TASK_DECLARE_LOGICAL_DATA()

  // The slam's state (the gadget's output index) is 1, 2 or 3.
  virtual bool IsSlamming();
  bool IsGliding();
  MechVehiclePart* GetMechPart() const;

  // One tick of the footstep clock: while walking with a clip of the given
  // duration and speed, a footstep falls every half clip. Answers whether a
  // step fell this tick.
  bool StepFootsteps(bool bWalking, float fClipDuration, float fClipSpeed);
  // The slam's sound bits for a slam state: the pound start once in state
  // 1, the impact once in state 3; states outside 1..5 clear both. Answers
  // the bits that became set this tick.
  uint8_t StepSlamSounds(int32_t iSlamState);
  // The footsteps of one tick at the logical time: the clock above, and on
  // each step the effect (left particle facing left, else the right one)
  // and the footstep sound. Nothing without a footstep sound name. Answers
  // whether a step fell.
  bool UpdateFootsteps(bool bWalking, float fClipDuration, float fClipSpeed, float fNow);
  // The step's effect in the first free slot, expiring two seconds after
  // the logical time; false (no effect) when every slot is busy. It starts
  // at the mech and hangs from the footstep locator of the current mesh
  // (unturned, moving with the mesh) when the mech has one.
  bool SpawnFootstepEffect(float fNow);
  // Stops and discards each footstep effect whose time has come.
  void UpdateMoveParticles(float fTime) override;
  // The particle, locator and sound names of the footsteps (set up from the
  // vehicle's data outside AI simulation copies).
  void SetFootstepNames(const std::string& strLeft, const std::string& strRight, const std::string& strLocator,
                        const std::string& strSound);
  const FootstepSlot& GetFootstepSlot(int32_t i) const { return m_FootstepSlots[i >= 0 && i < kNumFootstepSlots ? i : 0]; }
  // The time at which the foot-angle pose is held, for the part's ground
  // direction x and the facing.
  static float FootAnglePoseTime(float fGroundDirectionX, int32_t iFacing);

  // The sound object of one of the mech's sounds (none when its data names
  // no such sound, or in a simulation copy).
  BaseSound* GetMechSound(int32_t i) const { return i >= 0 && i < kNumMechSounds ? m_apSounds[i] : nullptr; }

  const MechData& GetMechData() const { return m_MechLd; }
  static bool IsValidData(const MechData& d);

 protected:
  void CreateParts() override;

 private:
  MechData m_MechLd;
  FootstepSlot m_FootstepSlots[kNumFootstepSlots];
  std::string m_strFootstepLeft, m_strFootstepRight, m_strFootstepLocator, m_strFootstepSound;
  // "GlideSound", "GlideRelease", "GlidePoundStart", "GroundPoundStart",
  // "GroundPoundImpact": children of the vehicle, which owns them.
  BaseSound* m_apSounds[kNumMechSounds] = {};
  // The clips' names: "GlideAnim", "GlideStartAnim", "GlideEndAnim",
  // "GlidePoundStartAnim", "GlidePoundLoopAnim", "PoundStartAnim",
  // "PoundAnim", "FootAngleAnim" (ids found on the current mesh).
  enum MechAnim { kGlide, kGlideStart, kGlideEnd, kGlidePoundStart, kGlidePoundLoop, kPoundStart, kPound, kFootAngle,
                  kNumMechAnims };
  std::string m_astrAnims[kNumMechAnims];
  int32_t MechAnimId(MechAnim e) const { return FindAnim(m_astrAnims[e]); }
  float m_fNow = 0.0f;  // the logical time of the tick being updated
};
