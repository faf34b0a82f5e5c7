// One creature of a match: walks, jumps, falls, is blasted, drowns and dies.
//
// Its deterministic state is the 1696-byte block in front of the physics
// entity's; the snapshot of a creature is 3165 bytes. Once per logic tick its
// LogicUpdate applies the state the job step asked for, refills the three
// random numbers the job may draw, and arms the creature's job, which the
// creature's physics job runs on a worker just before its physics step (so
// the two never run at once). The job writes only the creature's own block
// and physics entity; what concerns other managers (drowning damage, speech,
// sounds) is recorded in the block and carried out by the next LogicUpdate.
// A simulation copy runs its job inline and has no poser.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "game/creatures/ZarnEntityJob.h"
#include "game/creatures/ZarnPoser.h"
#include "game/creatures/ZarnState.h"
#include "game/equipment/ExplosionDesc.h"
#include "game/input/PropertyInput.h"
#include "game/world/LegacyWeaponData.h"
#include "game/world/PhysicsEntity.h"
#include "qeb/xapp/XRandomLatch.h"

inline constexpr GUID CLSID_Zarn = {0x785898AB, 0x61D1, 0x4B66, {0xB3, 0x43, 0x7B, 0x47, 0x85, 0xE3, 0xE8, 0xEC}};

class BaseVehicle;
struct GadgetParams;
struct XVector3f;

class Zarn : public PhysicsEntity {
  QEB_DECLARE_CLASS_RECORD(Zarn, XEntityClass)

 public:
  static constexpr int32_t kEquip_Nothing = 35;
  static constexpr int32_t kMaxThreadedRands = 3;
  static constexpr int32_t kInvalidVehicleIndex = -1;
  static constexpr int32_t kWalkTableSize = 15;
  static const float kWalkTable[kWalkTableSize];

  // Creature flags.
  static constexpr uint8_t kZarn_IsCurrent = 0x01;
  static constexpr uint8_t kZarn_HookLegacyWeapon = 0x02;
  static constexpr uint8_t kZarn_Walked = 0x04;
  static constexpr uint8_t kZarn_Moved = 0x08;
  static constexpr uint8_t kZarn_Retreating = 0x10;
  static constexpr uint8_t kZarn_LegacyWeaponInUse = 0x20;
  static constexpr uint8_t kZarn_Removed = 0x40;
  static constexpr uint8_t kZarn_Surrendered = 0x80;
  // Event flags (replay events).
  static constexpr uint8_t kEvent_InputLinked = 0x01;
  static constexpr uint8_t kEvent_BlastedLanding = 0x02;
  static constexpr uint8_t kEvent_Damage = 0x04;
  static constexpr uint8_t kEvent_EscapedDeath = 0x08;
  static constexpr uint8_t kEvent_TeamOut = 0x10;
  static constexpr uint8_t kEvent_Died = 0x20;
  static constexpr uint8_t kEvent_TurnDone = 0x40;
  // Speech requests: a crate's speech id, a be-hit line.
  static constexpr uint8_t kSpeech_CrateId = 0x01;
  static constexpr uint8_t kSpeech_BeHit = 0x02;
  // Sounds played once, where the creature is, by the update after the
  // landing, the knock on its gravestone, its death or its jump; the first
  // two with the strength of the blow as "Velocity" (0 to 1).
  static constexpr const char* kImpactSound = "Zarns/Weapons/ZarnImpact";
  static constexpr const char* kGraveImpactSound = "Zarns/Weapons/GraveImpact";
  static constexpr const char* kDeathSound = "Zarns/Weapons/ZarnDeath";
  static constexpr const char* kFlipSound = "Zarns/Weapons/ZarnFlip";
  static constexpr const char* kVelocityParameter = "Velocity";
  // Death causes.
  static constexpr int32_t kDeath_Damage = 0;
  static constexpr int32_t kDeath_Drowned = 4;
  static constexpr int32_t kDeath_Kamikaze = 5;

  struct Vec2f {
    float x, y;
  };
  // The creature's input slots, in the order of its input block.
  enum InputSlot : int32_t {
    kInput_Left = 0,
    kInput_Right,
    kInput_JumpPrimary,
    kInput_JumpSecondary,
    kInput_Up,
    kInput_Down,
    kInput_Fire,
    kInput_EnterExit,
    kNumInputs
  };
  // The slots' values, defaults, state bytes and valid mask (3 bytes pad).
  using InputBlock = PropertyInput<kNumInputs>;
  struct WalkState {
    int32_t m_CycleIndex;
    float m_Phase;
    float m_BaseX;
    float m_Rate;
    float m_Accumulator;
    float m_SpeedFactor;
    float m_Distance;
    int32_t m_StartTick;
    int32_t m_Direction;
  };
  // The parameters the creature fires its gadget with (input flags, state
  // flags, commands, facing, team and unit).
  struct GadgetParams {
    uint32_t m_InputFlags;
    uint32_t m_StateFlags;
    uint32_t m_Commands;
    int32_t m_Facing;
    int32_t m_Team;
    int32_t m_Unit;
    bool IsInputFlagSet(int32_t i) const { return (m_InputFlags >> i) & 1u; }
    bool IsStateFlagSet(int32_t i) const { return (m_StateFlags >> i) & 1u; }
    bool IsCommandSet(int32_t i) const { return (m_Commands >> i) & 1u; }
  };
  // The legacy layer's frame animation: number, rate, frame and progress.
  // Setting an animation gives it the program's legacy animation rate; the
  // frame setter acts only on an animation whose rate is 0 (a reset one).
  struct LegacyAnim {
    int32_t m_Number;
    float m_Rate;
    float m_Frame;
    float m_Progress;
  };
  struct Data {
    int32_t m_RepeatDelay;
    int32_t m_State;
    int32_t m_StatePending;
    uint8_t m_ZarnFlags;
    uint8_t m_EventFlags;
    uint16_t m_IdlePoseBits;
    uint16_t m_SpeechEvents;
    uint8_t m_SpeechRequests;
    uint8_t m_HadOccupant;
    int32_t m_SpeechDamage;
    int32_t m_SpeechId;
    InputBlock m_Input;
    int32_t m_RequestedEquip;
    uint8_t m_EquipRequestPending;
    uint8_t m_Pad0[3];
    int32_t m_CurrentEquip;
    int32_t m_SetUpEquip;
    int32_t m_WeaponIndex;
    int32_t m_ZarnIndex;
    int32_t m_TeamPlus1;
    int32_t m_IndexInTeamPlus1;
    int32_t m_Poison;
    int32_t m_FallDamageLevel;
    int32_t m_StillTicks;
    float m_LastImpactSpeed;
    float m_AimInput;
    Vec2f m_GroundNormal;
    int32_t m_FacingChangeTick;
    int32_t m_Facing;
    int32_t m_AimDirection;
    int32_t m_MoveRequests[4];  // up, down, left, right
    WalkState m_Walk;
    float m_ImpactIntensity;
    float m_MaxImpactX;
    float m_MaxImpactY;
    float m_AimState[4];  // power, aim angle, aim blend, smoothed aim angle
    RopePoint m_RopeData[kMaxRopePoints];
    uint32_t m_PhysicsFlagWords[2];
    int32_t m_repeat_pos;
    int32_t m_repeat_max;
    float m_JumpTime;
    int32_t m_JumpKind;
    Vec2f m_JumpStart;
    float m_AftertouchScale;
    float m_AftertouchInput;
    int32_t m_FiringCountdown;
    int32_t m_PoserMode;
    GadgetParams m_GadgetParams;
    int32_t m_NearbyVehicle;
    int32_t m_VehicleIndex;
    int32_t m_RevengeTarget;
    float m_BlastTime;
    Vec2f m_BlastPosition;
    float m_PushFrictionTimer;
    Vec2f m_PushFrictionStart;
    float m_fZarnPushFriction;
    float m_DrowningTimer;
    XRandomLatch m_ThreadedRands[kMaxThreadedRands];
    int32_t m_TouchedCrates[2];
    int32_t m_TouchedCrateCount;
    uint8_t m_VehicleSearch;
    uint8_t m_IdlePoseActive;
    uint8_t m_WalkingBlocked;
    uint8_t m_bRopeInUse;
    uint8_t m_ReboundBoost;
    uint8_t m_InSea;
    uint8_t m_LandingSoundPending;
    uint8_t m_GraveImpactPending;
    uint8_t m_DeathSoundPending;
    uint8_t m_AftertouchBlocked;
    uint8_t m_ExplosionFallDamage;
    uint8_t m_Stop;
    float m_ImpactSoundIntensity;
    float m_GraveImpactSpeed;
    int32_t m_RememberedDamage;
    int32_t m_DeathCause;
    LegacyAnim m_LegacyAnim;
    uint32_t m_StuckCount;
    // Drowning damage the job step decided on, for the next LogicUpdate to
    // add on the logic thread (where the statistics are counted).
    int32_t m_DrownDamageDue;
    // The job is armed for the creature's next physics job (which may run
    // in the next tick when the physics manager stepped earlier in this one).
    float m_JobTime;
    // Fall damage the physics step's collision decided on, added (with the
    // creature's damage rules) by the next LogicUpdate, like drowning damage.
    int32_t m_FallDamageDue;
    uint8_t m_JobArmed;
    uint8_t m_Pad1[3];
    // The status flags the creature last published to its gadget; the
    // answers to the gadget's position requests (bits 5, 10, 11) stay until
    // the next answer.
    uint32_t m_GadgetStatus;
    // The number the gadget raises for the HUD (the jet pack's fuel left),
    // plus one: 0 while there is none.
    float m_HUDNumberPlus1;
    // The power value of the gadget record, plus one: 0 while none is set.
    float m_GadgetPowerPlus1;
    uint8_t m_Reserved[188];
  };
  static constexpr uint32_t kOwnDataSize = 1696;

  // Tunables read at Initialize.
  struct Tunables {
    bool bIncreaseCheckPrecisionWhenStuck;
    uint32_t uWalkCheckPrecision;
    int32_t iWalkStep;
    float fWalkSpeed;
    bool bNewCollisionVelocityTransfer;
    float fPushFrictionMinPrawnSecs;
    float fPushFrictionDecay;
    float fPushFrictionResetDistSq;
    float fPreJumpSecs;
    float afJumpForward[2];
    float afJumpBackflip[2];
    float fForwardAftertouch;
    float fBackflipAftertouch;
    float fPrawnVelY;
    float fAirDrag;
    float fPowerupRate;
    float fTwangMinSpeedSq;
    float fTwangCosMaxAngle;
    uint32_t uFallDamageLevel;
    float fFallDamageMinVelocity;
    float fFallDamageMaxVelocity;
    float fFallDamageScaleMin;
    float fFallDamageScaleMax;
    int32_t iFallDamageConstant;
    bool bFallDamageAfterExplosions;
    float fSkim;
    float fBounceX;
    float fBounceY;
    float fLandDrag;
    float fYOffset;
    float fBeHitSpeechFrequency;
    float fDrowningTimeout;
    // "ControlDeadZones": up, down, left, right.
    float afDeadZones[4];
    float fWalkCycleSpeed;
    int32_t iRevengeMinimum;
    // The rope's aim range ("NinjaRopeAimAngleMin", "NinjaRopeAimAngleMax")
    // as aim values in [0, 1].
    float fRopeAimMin;
    float fRopeAimMax;
  };

  Zarn();
  ~Zarn() override;

  void Initialize() override;
  // Called by the creature manager at the start of the match (legacy
  // position, y down).
  void SetUp(int32_t iZarnIndex, int32_t iTeam, int32_t iIndexInTeam, float x, float y);
  using PhysicsEntity::SetUp;
  float LogicUpdate(float fLogicalTime) override;
  float GraphicalUpdate(float fGraphicalTime) override;
  bool IsReadyToSuspend() override;
  void PostRestoreSnapshot() override;
  void RegisterLogicalRanges() override;
  void Peek(uint32_t uFourCC, TrackableQuery& query, uint32_t uArgument) override;
  ActivityOwner GetActivityOwner() override;
  void Poke(uint32_t uFourCC, TrackableQuery& query, uint32_t uArgument) override;
  TASK_DECLARE_LOGICAL_DATA()
  // A block from outside: states, indices and counts in range.
  static bool IsValidData(const Data& d);

  // Identity.
  virtual int32_t GetZarnIndex() { return m_ZarnLd.m_ZarnIndex; }
  int32_t GetTeamIndex() override { return m_ZarnLd.m_TeamPlus1 > 0 ? m_ZarnLd.m_TeamPlus1 - 1 : -1; }
  int32_t GetIndexInTeam() const { return m_ZarnLd.m_IndexInTeamPlus1 > 0 ? m_ZarnLd.m_IndexInTeamPlus1 - 1 : -1; }
  int32_t GetUnitIndex() override { return GetIndexInTeam(); }
  std::string GetName() override;
  std::string GetDebugDescription() override;
  bool operator==(Zarn& other);
  bool operator!=(Zarn& other) { return !(*this == other); }

  // State machine.
  void SetState(int32_t iNewState);
  void SetPendingState(int32_t iState) { m_ZarnLd.m_StatePending = iState; }
  int32_t GetState() const { return m_ZarnLd.m_State; }
  int32_t GetPendingState() const { return m_ZarnLd.m_StatePending; }
  int32_t GetStateOrPending(bool bState = false) const {
    return (!bState && m_ZarnLd.m_StatePending != ZarnState_MAX) ? m_ZarnLd.m_StatePending : m_ZarnLd.m_State;
  }
  bool IsDying();
  bool IsDrowning() override { return m_ZarnLd.m_State == ZarnState_Drowning; }
  bool IsAiming() const { return GetStateOrPending() == ZarnState_Aiming; }
  bool IsBlasted() const { return GetStateOrPending() == ZarnState_Blasted; }
  bool IsWalking() const { return GetStateOrPending() == ZarnState_Walking; }
  bool IsSliding() const { return GetStateOrPending() == ZarnState_Sliding; }
  bool IsPrawning() const { return GetStateOrPending() == ZarnState_Prawning; }
  bool IsInGadgetControl() const { return GetStateOrPending() == ZarnState_GadgetControl; }
  // In a vehicle or at a static gun; a simulation copy only with a vehicle
  // index.
  bool IsInVehicle();
  bool IsUsingStaticGun();
  bool IsInVehicleOfType(int32_t iKind);
  // The vehicle of the creature's vehicle index (its simulation's phantom
  // for a simulation copy), or null.
  BaseVehicle* GetVehicle();
  // Enters the nearby vehicle (or, in a simulation, the phantom of that
  // index); an index of 54 or more fails and changes nothing.
  bool EnterVehicle(bool bAllowNotCurrent, int32_t iSimVehicleIndex);
  // Refused (false, nothing changed) while the vehicle holds its occupant,
  // unless blasted out, drowning or in a simulation.
  bool LeaveVehicle(int32_t iNewState);
  void UpdateInVehicle();
  void RefreshNearbyVehicle(float fTime, bool bForce);
  int32_t GetEnterableVehicleIndex(bool bAllowNotCurrent);
  bool CanUseEquipInVehicle(int32_t iEquip);
  void SetSimVehicleIndex(int32_t iIndex);
  // The AI's placements of a phantom creature (false outside a simulation):
  // into the phantom of vehicle iVehicleIndex, which is placed with the
  // position, velocity, AI move kind (24: none) and facing given; or on
  // foot at a
  // position (iFacing 0 left, 1 right, 2 as it was), with the phantom of
  // vehicle iVehicleIndex, when the simulation keeps one, put at
  // vehicleAt (its facing iVehicleFacing) without the creature in it.
  bool SimEnterVehicle(const CollisionVec2& at, const CollisionVec2& velocity, int32_t iMoveKind, int32_t iFacing,
                       int32_t iVehicleIndex);
  bool SimPlaceUnit(const CollisionVec2& at, const CollisionVec2& velocity, int32_t iSpare, int32_t iFacing,
                    int32_t iVehicleIndex, const CollisionVec2& vehicleAt, int32_t iVehicleFacing);
  // After a simulation placement moved the creature in or out of a vehicle.
  virtual void OnVehicleChanged() {}
  // In a vehicle the vehicle moves; on foot the creature's own body.
  void SetWorldVelocity(const CollisionVec2& v) override;
  // The unit the creature controls (ZarnAIQueries.cpp): its vehicle when it
  // has one, else the creature itself. The answers marked "driven" come
  // from a driven vehicle only; at a static gun the creature answers them.
  CollisionVec2 GetUnitPosition();
  // Where the unit is shown (the HUD): in a vehicle its position and depth
  // plus the seat's offset; on foot the creature's position at depth 0.
  XVector3f GetUnitPosition3();
  bool IsUnitFacingRight();
  // The vehicle's landed flag; on foot the physics' still-landed test.
  bool IsUnitLanded();
  // The vehicle's landed flag; on foot not falling and in ground contact
  // (bForce: a fresh ground test).
  bool IsUnitOnGround(bool bForce = false);
  // Driven: landed, not driving and not jumping; on foot ground contact and
  // no speed.
  bool IsUnitAtRest(bool bForce = false);
  // Driven: landed and not flying; on foot not flying and on the ground.
  bool IsUnitStanding(bool bForce = false);
  // Driven: the primary part flies; on foot the jet pack is current and its
  // top-speed request (command 18) and flag (9) are set.
  bool IsUnitFlying();
  // In a vehicle its jump test (a driven vehicle's pre-jump counts); on
  // foot pre-jump or jumping.
  bool IsUnitJumping();
  // Driven: the vehicle weapon's aim; else the aim of the creature's gadget
  // manager (its simulation's for a phantom) for its facing. World, y up.
  CollisionVec2 GetUnitAimVector();
  // Driven: the drive velocity; else the creature's world velocity.
  CollisionVec2 GetUnitVelocity();
  // Driven: the primary part's world velocity; else the creature's.
  CollisionVec2 GetUnitPartVelocity();
  // The power the vehicle's weapon reported; 0 on foot.
  float GetVehiclePower();
  bool IsJetpackBoosting() const {
    return m_ZarnLd.m_GadgetParams.IsCommandSet(19) && m_ZarnLd.m_GadgetParams.IsStateFlagSet(10);
  }
  bool IsGadgetMoving() const { return m_ZarnLd.m_GadgetParams.IsStateFlagSet(8); }
  // The number the HUD shows on the current creature's plate in place of
  // its health while its gadget asks for one (the jet pack's fuel left);
  // -1 when none.
  float GetHUDNumber() const { return m_ZarnLd.m_HUDNumberPlus1 - 1.0f; }

  // What the computer player asks of the creature it plays (ZarnAIQueries.cpp).
  // Standing or aiming, seated in a vehicle, or at a static gun.
  bool IsReadyForInput();
  // The jet pack (or its drop-tank kind) is current and has the creature.
  bool IsJetPackActive() const;
  // The legacy firing power: charged while fire is held.
  float GetFirePower() const { return m_ZarnLd.m_AimState[0]; }
  // The power the next launch from the creature's gadget is made with (the
  // record's forced power) until the gadget record is reset.
  void SetGadgetPower(float f) { m_ZarnLd.m_GadgetPowerPlus1 = f + 1.0f; }
  float GetGadgetPower() const { return m_ZarnLd.m_GadgetPowerPlus1 - 1.0f; }
  // Only the level bits of the eight inputs stay: presses and releases seen
  // so far are forgotten.
  void ClearInputEdges();
  // The greatest step height a walk step climbs ("ZarnWalkStep").
  int32_t GetWalkStep() const { return m_Tun.iWalkStep; }
  // Sixteen indicator flags (thinking and the like); the lowest set one is
  // shown while the creature is current. Presentation only: not logical
  // data.
  void SetIndicatorFlag(int32_t iIndex, bool bOn);
  void ClearIndicatorFlags() { m_uIndicatorFlags = 0; }
  uint16_t GetIndicatorFlags() const { return m_uIndicatorFlags; }
  // No speed on either axis.
  bool IsAtRest() const;

  // Flags and accessors.
  bool IsCurrent() const { return (m_ZarnLd.m_ZarnFlags & kZarn_IsCurrent) != 0; }
  // The creature's team is played by the computer (a match is open and its
  // team has a computer character).
  bool IsOfComputerTeam();
  // Side of the square a creature touches the level's triggers with.
  static constexpr float kTriggerProbeSize = 50.0f;
  void SetCurrent(bool bCurrent);
  bool IsRetreating() const { return (m_ZarnLd.m_ZarnFlags & kZarn_Retreating) != 0; }
  void ClearRetreating() { m_ZarnLd.m_ZarnFlags = static_cast<uint8_t>(m_ZarnLd.m_ZarnFlags & ~kZarn_Retreating); }
  bool IsSurrendered() const { return (m_ZarnLd.m_ZarnFlags & kZarn_Surrendered) != 0; }
  bool IsPoisoned() const { return m_ZarnLd.m_Poison > 0; }
  // The look of what the creature went through: burnt while its poser's
  // burn tint runs, and its body action (18 while electrocuted); not burnt
  // and -1 without a poser (simulation copies).
  bool IsBurnt() const;
  int32_t GetEffectValue() const;
  int32_t GetCurrentEquip() const { return m_ZarnLd.m_CurrentEquip; }
  // The equipment the gadget manager has taken on for this creature.
  void SetCurrentEquip(int32_t iEquip) { m_ZarnLd.m_CurrentEquip = iEquip; }
  int32_t GetVehicleIndex() const { return m_ZarnLd.m_VehicleIndex; }
  int32_t GetNearbyVehicleIndex() const { return m_ZarnLd.m_NearbyVehicle; }
  void SetNearbyVehicleIndex(int32_t i) { m_ZarnLd.m_NearbyVehicle = i; }
  int32_t GetFacing() const { return m_ZarnLd.m_Facing; }
  // -1 left, 1 right (the AI's movement tests place phantoms with it).
  void SetFacing(int32_t iFacing) { m_ZarnLd.m_Facing = iFacing < 0 ? -1 : 1; }
  int32_t GetRevengeTarget() const { return m_ZarnLd.m_RevengeTarget; }
  void SetRevengeTarget(int32_t i) { m_ZarnLd.m_RevengeTarget = i; }
  const Data& GetZarnData() const { return m_ZarnLd; }
  Data& GetZarnDataForTest() { return m_ZarnLd; }
  const Tunables& GetTunables() const { return m_Tun; }
  ZarnPoser* GetPoser() const { return m_pPoser.Get(); }
  const RopePoint* GetRopeDataConst() const override { return m_ZarnLd.m_RopeData; }
  RopePoint* GetRopeData() override { return m_ZarnLd.m_RopeData; }
  // Off the rope (let go, or its anchor blown away): a creature neither in
  // the sea nor resting tumbles.
  void LeaveRope() override;
  float GetImpactIntensity() const;
  int32_t GetInterestForState(int32_t iState) const;
  // The unit normal of the ground (world, y up) where the creature last came
  // to rest after walking, and the slope there (the aim input).
  Vec2f GetGroundNormal() const { return m_ZarnLd.m_GroundNormal; }
  float GetAimInput() const { return m_ZarnLd.m_AimInput; }

  // Legacy weapon firing (ZarnLegacyWeapon.cpp): the aiming and firing
  // states, sequenced by the legacy weapon record that serves the current
  // equipment. The gadget does the firing; this layer moves the creature
  // through Aiming, Powerup, PreFiring, PostFiring and RepeatFiring and hands
  // control to the gadget (GadgetControl, or InitialFiringNinjaRope).
  static constexpr int32_t kWeaponIndex_None = 0;
  // What the hook does with an equipment id: a legacy index (1..42), or one
  // of these.
  static constexpr int32_t kLegacyHook_Clear = -1;    // drops the legacy weapon
  static constexpr int32_t kLegacyHook_Keep = -2;     // leaves it as it is
  static constexpr int32_t kLegacyHook_Missing = -3;  // no legacy weapon serves it
  static int32_t GetLegacyHookForEquip(int32_t iEquip);
  int32_t GetLegacyWeaponIndex() const { return m_ZarnLd.m_WeaponIndex; }
  // The record of the held legacy weapon; null (reported) without one.
  const LegacyWeaponData::Record* GetLegacyWeaponData() const;
  // The aiming animation of the held record (0, reported, for none).
  int32_t GetLegacyAimAnim() const;
  float GetLegacyAimAngle() const { return m_ZarnLd.m_AimState[1]; }
  const LegacyAnim& GetLegacyAnim() const { return m_ZarnLd.m_LegacyAnim; }
  void HookLegacyWeapon();
  void SelectLegacyWeapon(int32_t iIndex);
  void DropLegacyWeapon();
  void LegacyFirePress();
  void LegacyFireRelease();
  // Job step parts (worker): they change the state only through the pending
  // state, which the next LogicUpdate carries out.
  void LegacyAimUpdate();
  void LegacyStillToAiming();
  void LegacyAimSmoothing();
  void LegacyStateTick(int32_t iState);

  // Worker-thread random numbers, drawn in advance by LogicUpdate.
  float GetThreadedRand();

  // Movement (the job step and its parts run on a worker).
  void JobStep(float fTime);
  void UpdateMoveRequests(float fTime);
  void WalkStep(float fTime);
  int32_t WalkTo(Vec2f& pos, int32_t iDirection, float dx, int32_t iStepUp, int32_t iStepDown);
  int32_t WalkCheck(Vec2f& pos, int32_t iDirection, float dx, int32_t iStepUp, int32_t iStepDown);
  void SetMoveRequest(int32_t iIndex, bool bOn) { m_ZarnLd.m_MoveRequests[iIndex] = bOn ? 1 : 0; }
  void SetWalkSpeedFactor(float f) { m_ZarnLd.m_Walk.m_SpeedFactor = f; }
  void JumpPrimary(float fNow);
  void JumpSecondary(float fNow);
  // The fall damage of a landing at the impact speed with the armed level.
  int32_t ComputeFallDamage(float fImpactSpeed) const;
  void ArmFallDamage() { m_ZarnLd.m_FallDamageLevel = static_cast<int32_t>(m_Tun.uFallDamageLevel); }
  bool Collide(PhysicsEntity* pOther, int32_t iDirection) override;
  void NoteBlastedContact();
  bool CollideWithEntity(PhysicsEntity* pMover, int32_t iDirection, bool bPush) override;
  // Another entity's contact: a crate is collected, a creature jumping up
  // into this one knocks it off its feet, a tumbling one pushes it.
  bool TransferMomentum(PhysicsEntity* pMover, int32_t iDirection) override;
  // A rope rebound: a crate the current creature swings into is recorded
  // for pick-up instead; a gadget's rebound boost doubles a slow rebound
  // once.
  void Rebound(PhysicsEntity* pOther) override;
  // A hard, near-vertical landing that stops the creature dead where it
  // finds free space above it within its fall speed.
  bool TwangCheck();
  void UpdatePushFriction();

  // Damage, death, drowning, poison.
  void AddPendingDamage(int32_t iDamage, int32_t iType) override;
  void ApplyPendingDamage() override;
  void ClearPendingDamage() override;
  // Damage of the real game knocks the creature out of a static gun.
  bool TakeDamage(int32_t iDamage, int32_t iType, int32_t iSimulationID) override;
  bool ScheduleDeath() override;
  // The end of a kamikaze: the creature is out of play at once and sets
  // off its own explosion where it is.
  void KamikazeDeath();
  float GetDeathDelay() override;
  // The death explosion ("ZarnDeathExplosion" of the game options) at the
  // point moved by its own epicentre offset, its range computed; false
  // when the options give none (the creature then dies without one).
  bool GetExplosionDesc(ExplosionDesc& desc, const CollisionVec2& point) override;
  const ExplosionDesc& GetDeathExplosion() const { return m_DeathExplosion; }
  bool IsOutOfPlay() override;
  void RemoveFromPlay() override;
  void OnEnteredSea() override;
  bool ApplyExplosion(const ExplosionDesc& desc) override;
  // Burnt: the creature says so (speech event 4), then takes the explosion.
  bool ApplyFireExplosion(const ExplosionDesc& desc) override;
  void Blast(bool bOnRope);
  void SetPoisoned(int32_t iAmount);
  void ApplyPoison();
  void CurePoison();
  void SetSurrendered(bool bOn);
  void CountLoss();
  void SetActivityInterest(int32_t iInterest) override;
  void SetPositionXY(float x, float y) override;

  // Input, equipment and the gadget link (ZarnInput.cpp).
  // Registers the creature's input handler under the key "Zarn" with its
  // creature index (once; a second registration keeps the first).
  void RegisterInput();
  // Adds the link to the creature node of the logical input tree, or takes
  // it out (never for a simulation copy); event flag 0x01 mirrors it.
  void LinkInput(bool bOn);
  void SetIsCurrent(bool bOn);
  // The logical input tree's messages (kinds -2, -1, 13 to 18).
  static bool OnInputMessage(Gui::BaseItemImpl* pItem, Gui::BaseEventImpl* pEvent);
  void HandleInputMessage(const LogicalGuiInput::Event& rEvent);
  // Synthetic input (gadgets, AI): the value's sign sets the level.
  void SetInput(int32_t iSlot, float fValue);
  void ClearInput(int32_t iSlot);
  // For the current creature only: the slot as if pressed (value 1).
  void PressInput(int32_t iSlot);
  // The slot's value, 0 when the slot holds none.
  float GetInput(int32_t iSlot) const;
  float GetInputValue(int32_t iSlot) const { return GetInput(iSlot); }
  const InputBlock& GetInputBlock() const { return m_ZarnLd.m_Input; }
  // The input events that reached the handler (not logical data).
  uint32_t GetInputEventCount() const { return m_uInputEvents; }
  void ProcessInput();
  // Equipment: a request is served by the next LogicUpdate, or at once by
  // RequestAndServeEquip (which answers whether the gadget manager took it).
  void RequestCurrentEquip(int32_t iEquip, bool bFromPlayer);
  bool RequestAndServeEquip(int32_t iEquip);
  bool ServeEquipRequest();
  bool IsEquipRequestPending() const { return m_ZarnLd.m_EquipRequestPending != 0; }
  int32_t GetSetUpEquip() const { return m_ZarnLd.m_SetUpEquip; }
  // The gadget exchange of the current creature: publishes its status into
  // the parameters, runs its gadget and carries out the gadget's requests.
  void UpdateGadgetLink();
  void FillGadgetParams(::GadgetParams& rParams);
  void ApplyGadgetRequests(::GadgetParams& rParams);
  // A point inside a building (the world's baked building key) that no
  // creature of this creature's alliance occupies.
  bool IsInForeignBuilding(float x, float y);
  uint32_t GetGadgetStatus() const { return m_ZarnLd.m_GadgetStatus; }
  // The status bit that asks the gadget to let go of the rope.
  static constexpr int32_t kGadgetStatusLetGo = 13;
  // The gadget flags back to the record's defaults (set-up, turn end).
  void ResetGadgetFlags();
  // Crates touched by the creature (the threaded collision records them).
  virtual bool TouchCrate(PhysicsEntity* pEntity, bool bCollectNow, bool bDeferred);
  virtual bool TouchCrateQuiet(PhysicsEntity* pEntity) { return TouchCrate(pEntity, false, false); }
  void ServeTouchedCrates();
  virtual void RequestSpeech(int32_t iCrateType);
  // The turn's moments for the current creature.
  void StartTurn();
  void EndTurn();
  void StartRetreat();
  void DropTurnInterest();
  void StopRetreat() { ClearRetreating(); }
  void SetReactionPose(bool bOn);
  void ResetPushFriction() {
    m_ZarnLd.m_PushFrictionTimer = 0.0f;
    m_ZarnLd.m_fZarnPushFriction = 1.0f;
  }
  bool HasMoved() const { return (m_ZarnLd.m_ZarnFlags & kZarn_Moved) != 0; }
  // The turn's interest levels: enter turn, moving, retreat start, pending
  // damage, damage over.
  int32_t GetTurnInterest(int32_t i) const;

  ZarnEntityJob& GetZarnJob() { return m_ZarnJob; }
  // True while the job is armed for this tick's physics job.
  bool IsJobArmed() const { return m_ZarnLd.m_JobArmed != 0; }

 protected:
  void RunPreStepJobs() override;
  void ReadTunables();
  void ReadDeathExplosion();
  void StartDrowning();
  void DrowningStep();
  void Launch();
  void Aftertouch();
  // The impact rules of a landing; for a tumbling one (bTumbling), true
  // when the twang check handled the collision.
  bool ApplyImpactRules(int32_t iDirection, float vx, float vy, PhysicsEntity* pOther, bool bTumbling);
  // A creature jumping up into this one from more than 8 pixels below and
  // within 45 degrees of straight below.
  bool IsJumpingUpInto(PhysicsEntity* pMover);
  // Whether the mover still closes in on this creature (their relative
  // velocity points from the mover towards it).
  bool IsApproachedBy(PhysicsEntity& rMover) const;
  void PushedBy(Zarn& rOther);
  void PosterUpdate();
  void PostTriggerProbes();
  bool CanWalk();
  void SetLegacyAnim(int32_t iNumber, float fFrame = 0.0f);
  void ResetLegacyAnim();
  void SetLegacyAnimFrame(float fFrame);
  void LegacyStateEntry(int32_t iNewState, int32_t iOldState, int32_t iAnim, float fFrame);
  void LegacyFire();
  void LegacyInstantSpecial();
  bool IsTeamOut();
  void TallyEvent(int32_t iKind, int32_t iAmount);
  void TallyVehicleEvent(int32_t iKind, BaseVehicle* pVehicle, int32_t iIndex = -1);

  // The block as the per-tick checksums read it, piece by piece
  // (FLOW_DATA_DEFINE_CHAIN_SUMMED).
  template <class AddFn>
  void AddSummedBlock(AddFn&& add) const;

  Data m_ZarnLd;
  Tunables m_Tun;
  int32_t m_aStateInterest[ZarnState_MAX];
  int32_t m_aTurnInterest[5];
  ExplosionDesc m_DeathExplosion;
  ZarnEntityJob m_ZarnJob;
  QebPtr<ZarnPoser> m_pPoser;
  // The time of the last be-hit line (long ago until one is said).
  static constexpr float kNoBeHitYet = -1000.0f;
  float m_fLastBeHitTime;
  uint16_t m_uIndicatorFlags = 0;
  uint32_t m_uInputEvents = 0;
  bool m_bInputRegistered = false;
  // When a blasted contact was last scored for the instant replay.
  float m_fLastBlastedContact = -1.0f;
};

static_assert(sizeof(Zarn::Data) == Zarn::kOwnDataSize);
static_assert(offsetof(Zarn::Data, m_State) == 4);
static_assert(offsetof(Zarn::Data, m_StatePending) == 8);
static_assert(offsetof(Zarn::Data, m_RopeData) == 256);
static_assert(offsetof(Zarn::Data, m_ThreadedRands) == 1396);
