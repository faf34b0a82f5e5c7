// The common base of every vehicle and static gun: a destructible entity
// (health, pending damage, death) made of one or more VehiclePart bodies,
// with one optional occupant creature and one weapon driven through the
// gadget manager with the vehicle's own GadgetParams.
//
// Vehicles are pooled by VehicleMan: each has a fixed kind and pool index,
// is parked out of play while unused and is brought into play with
// SetUpVehicle. A destroyed vehicle stays in play as a wreck (mesh 4). The
// whole logical state lives in one block in front of the destructible
// block. Each damage level whose "Mesh" names a resource gets a mesh of its
// own (the current one shown, placed at the vehicle and turned towards its
// yaw target step by step); eleven animation channels, thirteen effect
// slots and each level's particle list keep their state in the block, and
// the graphical update poses the channels onto the meshes. Its sounds start
// at the vehicle when they are not already playing (getting in and out,
// aim, gun loops, proximity, destruction), and its explosion throws its
// giblets and the land's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/equipment/ExplosionDesc.h"
#include "game/equipment/ExplosionHitHistory.h"
#include "game/gadgets/GadgetParams.h"
#include "game/vehicles/VehicleEnum.h"
#include "game/world/DestructibleEntity.h"
#include "qeb/xapp/XEntityClass.h"

class BaseMesh;
class BaseSound;
class GadgetMan;
class PhysicsEntity;
class VehiclePart;
class Zarn;
namespace QebScript {
class Datum;
}

class BaseVehicle : public DestructibleEntity {
  QEB_DECLARE_CLASS_RECORD(BaseVehicle, XEntityClass)

 public:
  // A parked vehicle keeps its per-tick checksum hash while it rests: what
  // reaches it then (the pool's turn hooks, damage, a move, a set-up) marks
  // its writes. An AI simulation's copies are written through their
  // registered ranges, so they are always read.
  bool KeepsDataWhileResting() const override { return m_SimulationID == -1; }
  static constexpr int32_t kMaxVehiclesCreated = 54;
  static constexpr int32_t kMaxZarnsPerRound = 48;
  static constexpr int32_t kMaxExplosionsVehicleAccum = 16;
  static constexpr int32_t kInvalidObjIndex = -1;
  static constexpr int32_t kEquipNothing = 35;
  static constexpr int32_t kMeshCount = 5;
  static constexpr int32_t kDestroyedMesh = 4;
  static constexpr int32_t kPartsCountdown = 15;
  static constexpr int32_t kMaxMeshParticles = 10;
  // A "Mesh" name and a particle record's texts hold at most 63 characters.
  static constexpr size_t kMaxNameLength = 63;
  enum Facing : int32_t { kFacing_Left = 0, kFacing_Right = 1, kFacing_None = 2 };

  // Flag numbers of the 24-bit set.
  enum Flag : int32_t {
    kFlag_Sinking = 0,
    kFlag_JustJumped = 1,
    kFlag_PartJumping = 2,
    kFlag_Blocked = 3,
    kFlag_PartFalling = 4,
    kFlag_Settled = 5,
    kFlag_SettledOrOnGround = 6,
    kFlag_OccupancyChanged = 7,
    kFlag_FacingChanged = 8,
    kFlag_WeaponActive = 9,
    kFlag_OccupiedAtTurnStart = 10,
    kFlag_Watched = 11,
    kFlag_SettledAfterWatch = 12,
    kFlag_ProximityChanged = 13,
    kFlag_AimSound = 14,
    kFlag_GunLoop = 15,
    kFlag_Settling = 16,
    kFlag_QuietImpact = 17,
    kFlag_CurrentNear = 18,
    kFlag_TurnActive = 19,
    kFlag_FiredThisTick = 20,
    kFlag_Moving = 21,
    kFlag_EnterExitPending = 22,
    kFlag_Frozen = 23,
  };

  // The animation channels: their state is logical and posed onto the
  // current mesh by the graphical update.
  enum Channel : int32_t {
    kChannel_Main,
    kChannel_Aiming,
    kChannel_Firing,
    kChannel_TeamColour,
    kChannel_JumpEnd,
    kChannel_Turn,
    kChannel_ThrustDirection,
    kChannel_TakeOffLand,
    kChannel_FootAngle,
    kChannel_Dubstep,
    kChannel_Tint,
    kChannelCount
  };
  // One channel's state, and the layout of a play request (a negative
  // requested time keeps the time of a channel already playing the clip).
  struct AnimChannel {
    int32_t m_Anim;
    float m_Time;
    float m_Weight;
    float m_Speed;
    uint8_t m_Looping;
    uint8_t m_ResetOnFinish;
    uint8_t m_Pad[2];
    float m_Duration;
  };
  static_assert(sizeof(AnimChannel) == 24);
  // The clips every vehicle may name (tweak keys whose values are clip
  // names).
  enum BaseAnim : int32_t {
    kAnim_Empty,
    kAnim_ProximityIdle,
    kAnim_Enter,
    kAnim_Exit,
    kAnim_Idle,
    kAnim_Aim,
    kAnim_Firing,
    kAnim_Sinking,
    kBaseAnimCount
  };

  // The particle effect slots, in the order of their "Particles" entries.
  enum EffectSlot : int32_t {
    kEffect_Empty,
    kEffect_EngineIdle,
    kEffect_EngineMoving,
    kEffect_MoveLeft,
    kEffect_MoveRight,
    kEffect_Jump,
    kEffect_DoubleJump,
    kEffect_Land,
    kEffect_Fire,
    kEffect_CollideLeft,
    kEffect_CollideRight,
    kEffect_CollideTop,
    kEffect_CollideBottom,
    kEffectSlotCount
  };
  static constexpr int32_t kMaxSlotEffects = 10;
  // A slot's logical state: the effects manager's handles of its live
  // effects (-1 free), how many wait to start at the next effects update and
  // how many live.
  struct EffectSlotState {
    int32_t m_Handles[kMaxSlotEffects];
    int32_t m_Waiting;
    int32_t m_Live;
  };
  static_assert(sizeof(EffectSlotState) == 48);
  // What a slot starts (tweak data, outside the logical block): the particle
  // effect's name, the mesh locator it hangs from (none: it starts at the
  // vehicle's position), whether it stays attached, its rotation in
  // degrees, whether stopping destroys it at once and whether it takes the
  // locator's whole transform.
  struct ParticleRecord {
    std::string m_Particle;
    std::string m_Locator;
    bool m_Attached = true;
    float m_Rotation = 0.0f;
    bool m_DestroyOnStop = true;
    bool m_AttachUsingTransform = false;
  };

  struct Data {
    GadgetParams m_GadgetParams;
    uint8_t m_Flags[3];
    uint8_t m_TurningFlag;
    float m_MeshYawTarget;
    float m_MeshYaw;
    float m_BlockedPos[2];
    float m_GraphicalVelocity[2];
    float m_TurnStep;
    int32_t m_VehicleIndex;
    int32_t m_VehicleID;
    int32_t m_Facing;
    int32_t m_FacingCopy;
    float m_MeshDepth;
    int32_t m_Occupant;
    ExplosionDesc m_Explosions[kMaxExplosionsVehicleAccum];
    float m_ExplosionWeights[kMaxExplosionsVehicleAccum];
    float m_SettleTimer;
    float m_SettleStart[2];
    int32_t m_MeshIndex;
    float m_PrevAim;
    int32_t m_ActivityInterest;
    ExplosionHitHistory m_HitHistory;
    int32_t m_TeamColour;
    float m_ImpactSpeedScale;
    float m_ImpactThreshold;
    int32_t m_PartsCountdown;
    float m_CollisionIgnoreTimer;
    uint8_t m_CollisionIgnoreActive;
    uint8_t m_Pad[3];
    int32_t m_PrevEquip;
    AnimChannel m_Channels[kChannelCount];
    EffectSlotState m_EffectSlots[kEffectSlotCount];
    // The live effects of each damage level's "ParticleList" records.
    EffectSlotState m_MeshParticles[kMeshCount][kMaxMeshParticles];
  };
  static constexpr uint32_t kOwnDataSize = sizeof(Data);
  // Whether entry i of the explosions the parts gathered this tick holds
  // none: the first such entry ends the gathered ones.
  static bool IsEmptyExplosion(const Data& d, int32_t i) {
    return !d.m_Explosions[i].HasHandle() && d.m_ExplosionWeights[i] == 0.0f;
  }

  BaseVehicle();
  ~BaseVehicle() override;

  // A block from outside: occupant, kind, pool index, facing, mesh index,
  // explosion entries and the hit record in their ranges.
  static bool IsValidData(const Data& d);

  // --- identity and parts ---
  void SetVehicleID(int32_t iKind);
  void SetVehicleIndex(int32_t iIndex);
  VehicleID GetVehicleID() const { return static_cast<VehicleID>(m_VLd.m_VehicleID); }
  int32_t GetVehicleIndex() const { return m_VLd.m_VehicleIndex; }
  VehiclePart* AddPart(const GUID& partClass, int32_t iTaskType, int32_t iMaskID, float fOffsetX, float fOffsetY);
  uint32_t GetNumParts() const { return static_cast<uint32_t>(m_Parts.size()); }
  VehiclePart* GetPart(uint32_t uIndex) const { return uIndex < m_Parts.size() ? m_Parts[uIndex] : nullptr; }
  virtual VehiclePart* GetPrimaryPartConst();
  CollisionVec2 CalculateCentre();
  bool OwnsCollisionID(int32_t iID) override;
  const QebScript::Datum* GetDatum() const { return m_pDatum; }

  // --- pool life ---
  virtual void SetUpVehicle(const CollisionVec2& position, int32_t iFacing, int32_t iHealth, int32_t iMaxHealth);
  virtual void TakeOutOfPlay();
  void SetSettling(bool b);
  bool IsSettling() const { return GetFlag(kFlag_Settling); }
  // Every part at once, for a crate carrying the vehicle in: a world
  // velocity, a gravity scale (0 for values not above 0), an air friction,
  // or each part's own gravity back.
  void SetPartsVelocity(const CollisionVec2& world);
  void SetPartsGravityScale(float fScale);
  void SetPartsAirFriction(float fFriction);
  void EnablePartsGravity();

  // --- occupant ---
  void SetOccupant(int32_t iZarnIndex);
  void ClearOccupant();
  // Marks every equipment kind of the occupant's team as changed (the
  // team's "new" flags), so its equipment lists are read again.
  void MarkOccupantsEquipChanged();
  // The creature's own exit: the occupant is dropped (ClearOccupant).
  void RemoveOccupant() { ClearOccupant(); }
  bool HasOccupantZarn() const { return m_VLd.m_Occupant != -1; }
  int32_t GetOccupantIndex() const { return m_VLd.m_Occupant; }
  Zarn* GetOccupant();
  // Whether the vehicle keeps its occupant from leaving: while its weapon
  // fires in an active turn (the gadget's firing state and flag 19).
  virtual bool IsOccupantLocked() { return IsFiring(); }
  bool IsWithinEntryDistance(const CollisionVec2& point);
  bool IsControlled();
  CollisionVec2 GetOccupantOffset() const { return {m_ZarnOffset[0], m_ZarnOffset[1]}; }

  // --- turn hooks ---
  virtual void OnTurnStart();
  virtual void OnTurnEnd();
  void ResetAfterTurn();
  void Freeze();

  // --- movement ---
  virtual void PlaceAt(const CollisionVec2& position, const CollisionVec2& velocity, int32_t iUnused, int32_t iFacing);
  void SetFacing(int32_t iFacing);
  int32_t GetFacingDir() const { return m_VLd.m_Facing; }
  // Where the vehicle's weapon sits on it for a facing (0 left, 1 right,
  // else none), in world terms: the gadget fires from there.
  CollisionVec2 GetWeaponMountOffset(int32_t iFacing) const {
    const float fSign = iFacing == 0 ? -1.0f : (iFacing == 1 ? 1.0f : 0.0f);
    return {m_MeshOffset[0] * fSign, m_MeshOffset[1]};
  }
  virtual void SetMeshYaw(float fYaw);
  // The hull's tilt in the plane of the land (radians): the angle the parts'
  // offsets are turned by, and the target the mesh turns to tick by tick
  // (SetMeshYaw turns it there at once).
  float GetTiltAngle() const { return m_VLd.m_MeshYawTarget; }
  void SetTiltAngle(float fAngle);
  // The mesh's current yaw, which the weapon aims from.
  float GetMeshYaw() const { return m_VLd.m_MeshYaw; }
  // One tick of the mesh's turn towards the target: a ground vehicle's step
  // accelerates while it turns one way, others take the full step.
  virtual void RotateMeshTowardsYaw();
  virtual bool IsResting() { return GetFlag(kFlag_Settled); }
  virtual bool IsSettled() { return GetFlag(kFlag_Settled); }
  virtual bool IsMovingFlag() { return GetFlag(kFlag_Moving); }
  // The landed flag (settled, or a part in ground contact) and the jump
  // test (an up jump started or a part jumping) that the occupant's
  // ground and jump queries answer with.
  bool IsLanded() const { return GetFlag(kFlag_SettledOrOnGround); }
  virtual bool IsJumpUnderway() const { return GetFlag(kFlag_JustJumped) || GetFlag(kFlag_PartJumping); }
  virtual bool IsFiring();
  void UpdatePartsPhysics(float fTime);
  bool AreAllPartsInSea();

  // --- weapon and damage ---
  void UpdateWeapon(float fTime);
  virtual void SetGadgetActive(bool bActive);
  virtual void SetFireFlag() { SetFlag(kFlag_FiredThisTick, true); }
  int32_t GetVehicleWeapon() const { return m_VehicleWeapon; }
  // The weapon's aim (world unit vector, y up) for the vehicle's facing, as
  // the gadget manager of the vehicle's simulation holds it; (0, 0) without
  // one.
  CollisionVec2 GetAimVector();
  // The power the weapon last reported through the vehicle's record.
  float GetPower() const { return m_VLd.m_GadgetParams.m_OutPower; }
  void AccumulateExplosion(VehiclePart* pPart, const ExplosionDesc& desc);
  virtual void OnPartCollision(VehiclePart* pPart, PhysicsEntity* pOther, int32_t iDirection);
  virtual void Sink();
  void SwitchMesh(int32_t iMesh);
  int32_t GetMeshIndex() const { return m_VLd.m_MeshIndex; }
  // The mesh of a damage level (null when its "Mesh" is empty, for a
  // simulation copy, or outside 0..4) and the current one.
  BaseMesh* GetMesh(int32_t iMesh) const { return iMesh >= 0 && iMesh < kMeshCount ? m_apMesh[iMesh] : nullptr; }
  BaseMesh* GetCurrentMesh() const { return GetMesh(m_VLd.m_MeshIndex); }
  const std::string& GetMeshName(int32_t iMesh) const;
  // The animation of the name in the current mesh's clips; -1 without a
  // mesh, for an empty or unknown name, and (reported) while the mesh has
  // no clips yet.
  int32_t GetAnimID(const char* pszName) const;
  // The main channel: the animation from its start, at normal speed,
  // looping or once; -1 stops the channel. Nothing inside AI simulations or
  // without a current mesh.
  void PlayMainAnim(int32_t iAnim, bool bLooping);
  // The animation on the main channel, -1 for none.
  int32_t GetMainAnim() const { return m_VLd.m_Channels[kChannel_Main].m_Anim; }
  // True while the animation plays on the main channel.
  bool IsMainAnimPlaying(int32_t iAnim) const { return IsAnimPlaying(kChannel_Main, iAnim); }
  // --- animation channels ---
  // A request replaces the channel's state. Ignored inside AI simulations
  // and for clip -1; a clip other than the channel's resets the meshes'
  // playback and a negative time becomes 0.
  void PlayAnim(int32_t iChannel, const AnimChannel& request);
  // A request with the clip's length from the current mesh (nothing
  // without a mesh).
  void PlayAnimOnChannel(int32_t iChannel, int32_t iAnim, float fTime, float fWeight, float fSpeed, bool bLooping,
                         bool bResetOnFinish = false);
  void StopChannel(int32_t iChannel);
  const AnimChannel& GetChannel(int32_t iChannel) const {
    return m_VLd.m_Channels[iChannel >= 0 && iChannel < kChannelCount ? iChannel : 0];
  }
  int32_t GetChannelAnim(int32_t iChannel) const { return GetChannel(iChannel).m_Anim; }
  // The clip is on the channel, shown (weight above 0) and not run out
  // (looping, or before its end).
  bool IsAnimPlaying(int32_t iChannel, int32_t iAnim) const;
  // The clip's length in the current mesh's clips; 0 without one.
  float GetAnimLength(int32_t iAnim) const;
  // Every channel's time moves on by its speed; a looping channel wraps, the
  // others stop at the ends (and one reset on finish is stopped there).
  void AdvanceAnimChannels(float fStep);
  // The current mesh exists and has its clips.
  bool IsMeshReady() const;
  // The clip a base tweak key names in the current mesh, -1 when none.
  int32_t GetBaseAnim(int32_t iAnim) const;
  // The enter or exit clip plays on the main channel.
  bool IsTransitionAnimPlaying() const;
  float GetHealthFactor(int32_t iMesh) const { return iMesh >= 0 && iMesh < kMeshCount ? m_HealthFactor[iMesh] : 0.0f; }
  bool IsCollisionIgnoreActive() const { return m_VLd.m_CollisionIgnoreActive != 0; }
  // Other vehicles' parts are ignored for the time (0 or less: nothing).
  void StartCollisionIgnore(float fSecs) {
    if (fSecs <= 0.0f) return;
    m_VLd.m_CollisionIgnoreTimer = fSecs;
    m_VLd.m_CollisionIgnoreActive = 1;
  }
  float GetOccupantDamage() const { return m_OccupantDamage; }
  // The presentation of the tick (outside AI simulations, on a shown mesh
  // with clips): the main channel's empty, enter, exit and idle clips, the
  // aim pose and the firing clip.
  virtual void UpdateAnimations(float fTime);
  virtual void UpdateIdleAnim(float fTime);
  virtual void UpdateAimAnim(float fTime);
  virtual void UpdateFiringAnim(float fTime);
  virtual bool IsIdleWithOccupant();
  virtual bool IsDriving() { return false; }
  // A move clip, a jump clip plays on the main channel (driven vehicles).
  virtual bool IsBusyA() { return false; }
  virtual bool IsBusyB() { return false; }
  float GraphicalUpdate(float fGraphicalTime) override;
  // Stops each playing sound but the aim and destruction sounds.
  virtual void ReleaseEffects();
  // Every effect slot stopped (waiting effects stay waiting).
  virtual void StopAllEffects();
  virtual void ResetMeshDepth() { m_VLd.m_MeshDepth = m_MeshOffset[2]; }
  // The dubstep gun's dance: "Dubstep" loops on its own channel, or stops.
  virtual void SetDubstepDance(bool bDance);
  // Stores the colour index (0..5) and poses its "Team<index + 1>" clip on
  // the team colour channel, held.
  void SetTeamColour(int32_t iColourIndex);
  int32_t GetTeamColour() const { return m_VLd.m_TeamColour; }
  // The occupant's tint on the tint channel.
  virtual void UpdateTintAnim(float fTime);
  // The tint clip for a creature's state: 0 poisoned, 1 electrocuted
  // (effect value 18), 2 electrocuted turning to poison, 3 burnt, 4 burnt
  // turning to poison, 5 none.
  static int32_t TintIndex(bool bPoisoned, bool bBurnt, int32_t iEffectValue);
  static const char* const kTintNames[6];
  // A damage level's "ParticleList" records (at most ten).
  const std::vector<ParticleRecord>& GetMeshParticles(int32_t iMesh) const;
  const EffectSlotState& GetMeshParticleState(int32_t iMesh, int32_t iRecord) const {
    return m_VLd.m_MeshParticles[iMesh >= 0 && iMesh < kMeshCount ? iMesh : 0]
                                [iRecord >= 0 && iRecord < kMaxMeshParticles ? iRecord : 0];
  }
  // Sound objects of the vehicle (null for a sound its data does not name,
  // and in AI simulations).
  BaseSound* GetSoundObject(int32_t iSlot) const {
    return iSlot >= 0 && iSlot < kSoundSlotCount ? m_apSounds[iSlot] : nullptr;
  }
  virtual void OnSettleImpact() {}
  // The tick's effects, after its sounds (outside AI simulations): the
  // shot's Fire effect, the empty vehicle's, then the waiting effects start.
  virtual void UpdateEffects(float fTime);
  // One more effect of the slot waits to start (not while sinking or out of
  // play, not for a slot without a particle, at most ten live and waiting).
  void TriggerEffect(int32_t iSlot);
  // The slot's live effects stop (destroyed at once when its record says
  // so, else left to finish) and are let go; waiting ones stay waiting.
  void StopEffect(int32_t iSlot);
  // A live effect, or one waiting to start.
  bool IsEffectActive(int32_t iSlot) const;
  // Triggers the slot unless it is active.
  void StartEffectOnce(int32_t iSlot);
  const EffectSlotState& GetEffectSlot(int32_t iSlot) const {
    return m_VLd.m_EffectSlots[iSlot >= 0 && iSlot < kEffectSlotCount ? iSlot : 0];
  }
  const ParticleRecord& GetEffectRecord(int32_t iSlot) const {
    return m_EffectRecords[iSlot >= 0 && iSlot < kEffectSlotCount ? iSlot : 0];
  }
  // The mirror flag effects attach with (true in the base) and the rotation
  // they attach at (unchanged in the base).
  virtual bool IsEffectMirrored() { return true; }
  virtual float AdjustEffectRotation(float fDegrees) { return fDegrees; }

  // The sounds of the tick, fired at the vehicle: getting in or out, the
  // gun loops following the firing state, and the empty vehicle's answer
  // to the current creature coming near or going.
  virtual void UpdateSounds();
  // What the camera makes of the vehicle this tick: its activity's level,
  // locked while it wants watching, and the settle watch that lets a
  // vehicle go once it has stood still long enough.
  void UpdateCameraInterest();
  // The levels the game options give ("VehicleCurrentMoving" ...).
  enum CameraLevel : int32_t {
    kCamera_CurrentMoving,
    kCamera_NotCurrentMoving,
    kCamera_DeployingGadget,
    kCamera_Retreat,
    kCamera_RetreatMoving,
    kCamera_Dying,
    kCamera_Drowning,
    kCameraLevelCount
  };
  int32_t GetCameraLevel(int32_t iLevel) const {
    return iLevel >= 0 && iLevel < kCameraLevelCount ? m_CameraLevels[iLevel] : 2;
  }
  // The channel's name in debug text ("kMainChannel" ..., "unknown channel").
  static const char* GetChannelName(int32_t iChannel);
  // Reads the camera levels from the game options (set-up).
  void ReadCameraLevels();
  // The gadget manager the vehicle's weapon belongs to: the match's, or its
  // AI simulation's.
  GadgetMan* GetOwnGadgetMan();
  const std::string& GetGibletName() const { return m_GibletName; }
  const std::string& GetDestructionSound() const { return m_DestructionSound; }
  bool GetFlag(int32_t iBit) const { return ((m_VLd.m_Flags[iBit >> 3] >> (iBit & 7)) & 1u) != 0; }
  void SetFlag(int32_t iBit, bool b);
  GadgetParams& GetGadgetParams() { return m_VLd.m_GadgetParams; }
  const Data& GetVehicleData() const { return m_VLd; }

  // --- destructible overrides ---
  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;
  void SetPositionXY(float x, float y) override;
  void SetWorldVelocity(const CollisionVec2& v) override;
  CollisionVec2 GetWorldVelocity() override;
  float GetDistanceSqTo(const CollisionVec2& point) override;
  float GetDistanceSqBetween(const CollisionVec2& point, const CollisionVec2& entityPoint) override;
  int32_t GetTeamIndex() override;
  int32_t GetUnitIndex() override { return m_VLd.m_Occupant; }
  bool IsSimulatable() override { return true; }
  bool IsOutOfPlay() override;
  void SetActivityInterest(int32_t iInterest) override;
  void ClearPendingDamage() override;
  PhysicsMan* GetPhysicsMan() override;
  std::string GetName() override;
  // The interest and the playing channels by name.
  std::string GetDebugDescription() override;
  // Ready when every mesh is (for a deferred suspend).
  bool IsReadyToSuspend() override;
  void AddPendingDamage(int32_t iDamage, int32_t iType) override;
  bool ScheduleDeath() override;
  float GetDeathDelay() override;
  bool GetExplosionDesc(ExplosionDesc& out, const CollisionVec2& position) override;
  void Explode(const CollisionVec2& point) override;
  void RemoveFromPlay() override;
  bool IsSinking() const { return GetFlag(kFlag_Sinking); }
  // The entity's own fall out of the world would make a wreck: a vehicle
  // that falls out goes back to the pool instead (its logical update).
  bool IsBelowWorld(float) override { return false; }
  void Peek(uint32_t uFourCC, TrackableQuery& query, uint32_t uArgument) override;
  // A vehicle's activity names it by its vehicle index.
  ActivityOwner GetActivityOwner() override;
  void Poke(uint32_t uFourCC, TrackableQuery& query, uint32_t uArgument) override;
  void RegisterLogicalRanges() override;
  TASK_DECLARE_LOGICAL_DATA()

 protected:
  // The kinds add their parts here (when the vehicle has none), then call
  // the base, which sets every part up.
  virtual void CreateParts();
  bool ReadFloat(const char* pszKey, float& fOut) const;

  // The block as the per-tick checksums read it, piece by piece
  // (FLOW_DATA_DEFINE_CHAIN_SUMMED).
  template <class AddFn>
  void AddSummedBlock(AddFn&& add) const;

  Data m_VLd;
  std::vector<VehiclePart*> m_Parts;  // children of the vehicle in the task tree
  const QebScript::Datum* m_pDatum;
  ExplosionDesc m_OwnExplosion;
  float m_EntryDistanceSq;
  float m_MeshOffset[3];
  float m_ZarnOffset[2];
  float m_RotateStep;
  float m_RotateAcc;
  float m_MeshScale;
  int32_t m_VehicleWeapon;
  float m_SettleMaxSecs;
  float m_SettleMaxDistSq;
  int32_t m_CameraLevels[kCameraLevelCount];
  float m_OccupantDamage;
  float m_DeathDelaySecs;
  // The giblet kind its explosion throws ("GibletName") and the sound it
  // makes ("DestructionSound"); empty for none.
  std::string m_GibletName;
  std::string m_DestructionSound;
  // The sounds of getting in and out, the gun loops, the empty vehicle's
  // proximity and the turning aim ("EnterSound" ...); empty for none.
 public:
  enum SoundSlot : int32_t {
    kSound_Enter,
    kSound_Exit,
    kSound_GunLoop,
    kSound_GunLoopEnd,
    kSound_SecondaryGunLoop,
    kSound_SecondaryGunLoopEnd,
    kSound_Empty,
    kSound_EnterProximity,
    kSound_LeaveProximity,
    kSound_Aim,
    kSound_AimStop,
    kSoundSlotCount
  };

 protected:
  std::string m_Sounds[kSoundSlotCount];
  BaseSound* m_apSounds[kSoundSlotCount] = {};  // children of the vehicle
  // Starts the slot's sound at the vehicle when it is not playing (bOnce:
  // plays it again whether or not); stops it when it plays.
  void StartSound(int32_t iSlot, bool bOnce = false);
  void StopSound(int32_t iSlot);
  float m_IgnoreTimeOnMove;
  float m_IgnoreTimeOnJump;
  float m_IgnoreTimeOnFire;
  float m_HealthFactor[kMeshCount];
  // The damage levels' mesh resources ("VehicleMeshes.Mesh<i>.Mesh") and
  // their meshes, children of the vehicle in the task tree.
  std::string m_MeshName[kMeshCount];
  BaseMesh* m_apMesh[kMeshCount] = {nullptr, nullptr, nullptr, nullptr, nullptr};
  // The clip names of the base tweak keys ("EmptyAnim" ...).
  std::string m_BaseAnimNames[kBaseAnimCount];
  // The clip a name stands for in the current mesh; -1 for an empty name or
  // without a mesh with clips.
  int32_t FindAnim(const std::string& strName) const;
  // Reads a text tweak key that may be absent (empty then).
  std::string ReadOptionalText(const char* pszKey) const;

  ParticleRecord m_EffectRecords[kEffectSlotCount];
  std::vector<ParticleRecord> m_MeshParticleRecords[kMeshCount];

 private:
  // Reads a particle record from its datum (defaults for what it lacks).
  static ParticleRecord LoadParticle(const QebScript::Datum* pEntry);
  // One effect of the record started into the state (attached to the mesh
  // at its locator); the live handle recorded.
  void StartRecordEffect(const ParticleRecord& r, EffectSlotState& state, BaseMesh* pMesh, bool bAdjustRotation);
  // Every live effect of the state stopped (destroyed or discarded by the
  // record) and let go.
  void StopRecordEffects(const ParticleRecord& r, EffectSlotState& state);
  void LoadMesh(int32_t iMesh);
  void LoadMeshParticles(int32_t iMesh, const QebScript::Datum* pMeshDatum);
  // The new level's particle list starts, every other one's stops.
  void SwitchMeshParticles(int32_t iMesh);
  void LoadEffectSlots();
  static void ClearEffectSlots(Data& d);
  static bool AreEffectSlotsValid(const Data& d);
  void StartEffectInstance(int32_t iSlot);
  void PlaceMeshes();
};

static_assert(offsetof(BaseVehicle::Data, m_Flags) == sizeof(GadgetParams));
static_assert(sizeof(BaseVehicle::Data) % 4 == 0);
