// The destructible entity that the physics step moves: creatures, payloads,
// crates, vehicle parts, giblets and the land itself.
//
// Its physics data is in legacy coordinates (y down) in a 1428-byte block
// in front of the destructible block; the destructible position is the same
// point in world coordinates. It registers with a PhysicsMan at Initialize
// (its collision id, never reused), enters the manager's lists when its
// collision is activated, keeps a collision cache and an ignore list of the
// entities it already overlapped, and owns the job that runs its step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "game/world/DestructibleEntity.h"
#include "game/world/PhysicsEntityJob.h"
#include "qeb/xbase/XTCriticalSection.h"

class CollisionMask;

enum TaskType : int32_t {
  TaskType_Invalid = 0,
  TaskType_Land,
  TaskType_Zarn,
  TaskType_ZarnMoving,
  TaskType_ZarnJumping,
  TaskType_ZarnRoping,
  TaskType_ZarnInVehicle,
  TaskType_ZarnKamikazing,
  TaskType_ZarnBatting,
  TaskType_Mine,
  TaskType_Crate,
  TaskType_SentryGun,
  TaskType_Electromagnet,
  TaskType_Gravestone,
  TaskType_Weapon,
  TaskType_Missile,
  TaskType_Dynamite,
  TaskType_OilDrum,
  TaskType_Ocean,
  TaskType_Flames,
  TaskType_Vehicle,
  TaskType_StaticGun,
  TaskType_Giblet,
  TaskType_BarrelFlames,
  // The flying drone's own list; it has no name of the classic kind, so
  // TaskTypeName answers "UNKNOWN" for it.
  TaskType_Drone,
  TaskType_Count
};

// "Land", "ZarnMoving"...; "UNKNOWN" for other values.
const char* TaskTypeName(int32_t iType);

class PhysicsEntity : public DestructibleEntity {
  QEB_DECLARE_CLASS_RECORD(PhysicsEntity, XEntityClass)

 public:
  static constexpr uint32_t kIgnoreListSize = 128;
  static constexpr uint32_t kMaxPendingCollisions = 6;
  static constexpr int32_t kMaxRopePoints = 128;
  static constexpr uint32_t kHitHistorySize = 632;
  static constexpr int32_t kInvalidObjIndex = -1;

  // Flags.
  static constexpr uint16_t kFlag_ClimbsSteps = 1u << 0;
  static constexpr uint16_t kFlag_RopeRebound = 1u << 1;
  static constexpr uint16_t kFlag_PhysicsEnabled = 1u << 2;
  static constexpr uint16_t kFlag_CollisionActive = 1u << 3;
  static constexpr uint16_t kFlag_Magnetic = 1u << 4;
  static constexpr uint16_t kFlag_InSea = 1u << 5;
  static constexpr uint16_t kFlag_PushedByExplosions = 1u << 6;
  static constexpr uint16_t kFlag_SinkSoundPending = 1u << 7;
  static constexpr uint16_t kFlag_Underwater = 1u << 8;
  static constexpr uint16_t kFlag_ParachuteRebound = 1u << 9;
  static constexpr uint16_t kFlag_Amphibious = 1u << 10;

  enum LandedState : int32_t { kNeverRests = -1, kNotLanded = 0, kLanded = 1 };

  struct Vec2 {
    float x, y;
  };
  struct PendingCollision {
    int32_t m_CollisionID;
    int32_t m_Direction;
  };
  struct CollisionCache {
    int32_t m_TypeMask;
    int32_t m_MaskId;
    float m_X, m_Y;
  };
  struct Data {
    uint16_t m_Flags;
    uint8_t m_Pad0[2];
    int32_t m_TaskType;
    int32_t m_PendingTaskType;
    int32_t m_IgnoreList[kIgnoreListSize];
    uint32_t m_IgnoreCount;
    CollisionCache m_Cache;
    int32_t m_CollisionID;
    Vec2 m_PrevPosition;
    Vec2 m_PrevVelocity;
    Vec2 m_Position;
    Vec2 m_Position1;
    Vec2 m_Position2;
    Vec2 m_Velocity;
    float m_Angle;
    float m_Spin;
    Vec2 m_MagnetPush;
    float m_RollScale;
    int32_t m_CollisionTypeMask;
    int32_t m_MaskId;
    int32_t m_PhysicsSuspended;
    float m_Mass;
    float m_RollingRadius;
    float m_SeaDrag;
    float m_AirFriction;
    float wind_val;
    float grav_val;
    float m_MagnetFactor;
    float m_MagnetDecayTime;
    float m_MagnetStrength;
    float m_BounceX;
    float m_BounceY;
    float land_drag;
    float m_VerticalBounceFriction;
    float m_RopeTopLimit;
    Vec2 m_RopeAnchor;
    float rope_length;
    int32_t rope_count;
    int32_t m_Landed;
    int32_t m_RestCountdown;
    float m_GroundTestTimer;
    int32_t m_LastContactType;
    uint8_t m_HitHistory[kHitHistorySize];
    int32_t m_LastExplosionKind;
    PendingCollision m_PendingCollisions[kMaxPendingCollisions];
    uint32_t m_PendingCollisionCount;
    int32_t m_SinkEffectHandle;
    uint8_t m_GravityApplied;
    uint8_t m_MagnetAttracted;
    uint8_t m_bOnRope;
    uint8_t m_LandedCache;
    uint8_t m_SinkEffectPending;
    uint8_t m_Pad1[3];
    Vec2 m_LastHitPosition;
    uint8_t m_UseVerticalBounceFriction;
    uint8_t m_Pad2[3];
  };
  static constexpr uint32_t kOwnDataSize = 1428;

  PhysicsEntity();
  ~PhysicsEntity() override;

  // Checks a block from outside: task types, ids, counts and mask id.
  static bool IsValidData(const Data& d);

  void Initialize() override;
  // Resets the physics block as Initialize does, without registering again
  // (entities placed anew, such as crates).
  void ResetPhysicsData();
  float LogicUpdate(float fLogicalTime) override;
  void OnRemoved() override;
  void Resume() override;
  PhysicsMan* GetPhysicsMan() override { return m_pPhysicsMan; }
  void RemoveFromPlay() override;
  bool CanLeavePlay() override { return !IsCollisionActive(); }
  CollisionVec2 GetLastTickPosition() override;
  CollisionVec2 GetTwoTicksAgoPosition() override;
  float GetDistanceSqTo(const CollisionVec2& point) override;
  float GetDistanceSqBetween(const CollisionVec2& point, const CollisionVec2& entityPoint) override;
  // Whether GetDistanceSqTo measures from the point to the box of the
  // collision mask about the saved position (as here): scans that keep a
  // copy of those boxes may then measure on the copy. A kind that measures
  // otherwise answers false, and such scans always ask it.
  virtual bool IsDistanceToSavedBox() const { return true; }
  // The square of the distance outside a box, from the point's distances
  // to the box centre along each axis and the box's half sizes.
  static float GetDistanceSqOutsideBox(float dx, float dy, float fHalfWidth, float fHalfHeight) {
    // Clamped at 0 (a NaN gives 0, as fmax would), without a library call:
    // the poison, mine and flame scans ask this of every entity each tick.
    const float fOutX = dx - fHalfWidth;
    const float fOutY = dy - fHalfHeight;
    dx = fOutX > 0.0f ? fOutX : 0.0f;
    dy = fOutY > 0.0f ? fOutY : 0.0f;
    return dx * dx + dy * dy;
  }
  CollisionVec2 GetCollisionSize() override;
  CollisionVec2 GetCollisionOffset() override;
  uint32_t GetTrackableBit() override { return 1u << static_cast<uint32_t>(m_PhysLd.m_TaskType & 31); }
  bool OwnsCollisionID(int32_t iID) override { return iID != kInvalidObjIndex && iID == m_PhysLd.m_CollisionID; }
  CollisionVec2 GetWorldVelocity() override;
  std::string GetDebugDescription() override;
  // Outside an AI simulation: the hit position and pending damage. Inside
  // one nothing is taken (false): the damage goes, as an explosion of no
  // reach at the entity carrying it as its shock damage, to the simulation
  // damage hook, whose owner notes what the simulated blow would do.
  bool TakeDamage(int32_t iDamage, int32_t iType, int32_t iSimulationID) override;
  using SimulationDamageHook = void (*)(PhysicsEntity* pEntity, const ExplosionDesc& damage);
  // The AI's simulation manager installs it while it exists (null takes it
  // away; without it a simulation's direct damage is dropped).
  static void SetSimulationDamageHook(SimulationDamageHook pfnHook) { c_pfnSimulationDamage = pfnHook; }
  static SimulationDamageHook GetSimulationDamageHook() { return c_pfnSimulationDamage; }
  int32_t GetTrackableType() override { return m_PhysLd.m_TaskType; }
  void Peek(uint32_t uFourCC, TrackableQuery& query, uint32_t uArgument) override;
  void Poke(uint32_t uFourCC, TrackableQuery& query, uint32_t uArgument) override;
  void RegisterLogicalRanges() override;
  TASK_DECLARE_LOGICAL_DATA()

  virtual void ValidateSetUp();
  virtual bool IgnoresCollisionWith(PhysicsEntity*) { return false; }
  // On a rope: whether the explosion reaches the rope's anchor, a point of
  // its chain or the entity (Manhattan distance below its range).
  virtual bool RopeHitByExplosion(const ExplosionDesc& desc);
  // Contacts queued by the step, resolved in order by momentum transfer or
  // a bounce in the entity's next logic update.
  virtual void ProcessPendingCollisions();
  // Responses to a contact that the step's sweep reports (direction 1 up,
  // 2 right, 3 down, 4 left); a body slower than 0.4 (|vx| + |vy|) stops.
  virtual bool Collide(PhysicsEntity* pOther, int32_t iDirection);
  virtual bool CollideWithEntity(PhysicsEntity* pMover, int32_t iDirection, bool bPush);
  virtual bool TransferMomentum(PhysicsEntity* pMover, int32_t iDirection);
  virtual void Bounce(PhysicsEntity* pObstacle, int32_t iDirection);
  // A swinging rope struck the entity (pOther, when another entity was
  // struck): its velocity reverses, scaled by the rope's bounce.
  virtual void Rebound(PhysicsEntity* pOther);
  virtual bool AcceptsCollisionFrom(PhysicsEntity*, const void*, int32_t) { return false; }
  virtual bool CanSink() { return true; }
  void SetInSea(bool bInSea);
  virtual void PreEnteredSea() {}
  virtual void OnEnteredSea();
  virtual void OnSkimmed();
  static void StopIfSlow(Vec2& v);
  void SetTaskType(int32_t iType);
  virtual int32_t GetCollisionID(int32_t iIndex);
  virtual int32_t GetCollisionIDCount() { return 1; }
  virtual CollisionVec2 GetLegacyPosition() { return {m_PhysLd.m_Position.x, m_PhysLd.m_Position.y}; }
  virtual CollisionVec2 GetVelocity() { return {m_PhysLd.m_Velocity.x, m_PhysLd.m_Velocity.y}; }
  virtual CollisionVec2 GetMagnetPush() { return {m_PhysLd.m_MagnetPush.x, m_PhysLd.m_MagnetPush.y}; }
  const Vec2& GetPrevPositionRef() const { return m_PhysLd.m_PrevPosition; }
  const Vec2& GetPrevVelocityRef() const { return m_PhysLd.m_PrevVelocity; }
  bool IsPhysicsEnabled() const { return (m_PhysLd.m_Flags & kFlag_PhysicsEnabled) != 0; }
  void SetPhysicsEnabled(bool b) { SetFlag(kFlag_PhysicsEnabled, b); }
  void SetPhysicsSuspended(bool b) { m_PhysLd.m_PhysicsSuspended = b ? 1 : 0; }
  bool IsPhysicsSuspended() const { return m_PhysLd.m_PhysicsSuspended != 0; }
  int32_t GetCollisionTypeMask() const { return m_PhysLd.m_CollisionTypeMask; }
  void SetCollisionTypeMask(int32_t iMask) { m_PhysLd.m_CollisionTypeMask = iMask; }
  float GetMass() const { return m_PhysLd.m_Mass; }
  void SetMass(float f) { m_PhysLd.m_Mass = f; }
  void SetLandDrag(float f);
  void SetLandFriction(float f);
  float GetLandDrag() const { return m_PhysLd.land_drag; }
  virtual bool MoveIfFreeXY(float x, float y);
  bool MoveIfFree(const CollisionVec2& v) { return MoveIfFreeXY(v.x, v.y); }
  virtual bool ApplyImpulse(float ix, float iy, float fSpin);
  virtual void SetCollisionActive(bool bActive);
  // The damage of the explosion at the entity's distance, rounded half up,
  // and its push when explosions push the entity, under the entity's
  // repeat-hit history (an ignored hit neither damages nor pushes).
  virtual bool ApplyExplosion(const ExplosionDesc& desc);
  // Fire and flames: an explosion that burns. Entities that react to being
  // burnt override it; the rest take it as any explosion.
  virtual bool ApplyFireExplosion(const ExplosionDesc& desc) { return ApplyExplosion(desc); }
  virtual float GetGroundTestInterval() { return 0.5f; }
  virtual bool IsDeactivated() { return false; }
  // Work of the entity that must finish before its physics step, run by
  // the entity's physics job first (on the same thread, so never at once).
  virtual void RunPreStepJobs() {}

  // Parameters of the step.
  float GetAirFriction() const { return m_PhysLd.m_AirFriction; }
  void SetAirFriction(float f) { m_PhysLd.m_AirFriction = f; }
  float GetWindResponse() const { return m_PhysLd.wind_val; }
  void SetWindResponse(float f) { m_PhysLd.wind_val = f; }
  float GetGravityResponse() const { return m_PhysLd.grav_val; }
  void SetGravityResponse(float f) { m_PhysLd.grav_val = f; }
  void SetBounceX(float f) { m_PhysLd.m_BounceX = f; }
  void SetBounceY(float f) { m_PhysLd.m_BounceY = f; }
  void SetSeaDrag(float f) { m_PhysLd.m_SeaDrag = f; }
  void SetSkimFactor(float f) { m_SkimFactor = f; }
  void SetRollingRadius(float f) { m_PhysLd.m_RollingRadius = f; }
  void SetRollScale(float f) { m_PhysLd.m_RollScale = f; }
  void SetMagnetStrength(float f) { m_PhysLd.m_MagnetStrength = f; }
  float GetMagnetStrength() const { return m_PhysLd.m_MagnetStrength; }
  void SetMagnetDecayTime(float f) { m_PhysLd.m_MagnetDecayTime = f; }
  float GetMagnetDecayTime() const { return m_PhysLd.m_MagnetDecayTime; }
  void SetMagnetFactor(float f) { m_PhysLd.m_MagnetFactor = f; }
  float GetMagnetFactor() const { return m_PhysLd.m_MagnetFactor; }
  void UseRopeTopLimit() { m_PhysLd.m_RopeTopLimit = m_RopeTopLimit; }
  void UseRopingRopeTopLimit() { m_PhysLd.m_RopeTopLimit = m_RopingRopeTopLimit; }
  // One point of a hanging entity's rope. The rope is a chain of 16-unit
  // segments from the anchor; segment i points along the sum of the angle
  // increments (turns) up to point i. A non-zero bend marks a point where
  // the rope wraps round land: the bend angle in turns, or +-1 when that
  // angle is below the step's epsilon.
  struct RopePoint {
    float m_Bend;
    float m_Angle;
  };
  static_assert(sizeof(RopePoint) == 8);
  // Entities that can hang on a rope answer their kMaxRopePoints points;
  // others answer null and cannot attach.
  virtual RopePoint* GetRopeData() { return nullptr; }
  virtual const RopePoint* GetRopeDataConst() const { return nullptr; }
  // The entity's own rope: hang from an anchor (legacy point) with a length
  // (more than 128 points of 16 units is refused), leave it, and reel it.
  virtual bool AttachToRope(float fAnchorX, float fAnchorY, float fLength, float fFirstAngle);
  virtual void LeaveRope();
  virtual float GetRopeLength();
  // Lengths below 10 and moves into something are refused (answer false).
  virtual bool SetRopeLength(float fLength);
  // On a rope: the rope's drawing line into the shared rope table (the
  // anchor, each point where the rope turns, the entity's own position).
  void BuildRopePolyline();
  const Vec2& GetRopeAnchor() const { return m_PhysLd.m_RopeAnchor; }
  int32_t GetRopeCount() const { return m_PhysLd.rope_count; }
  void SetUseVerticalBounceFriction(bool b) { m_PhysLd.m_UseVerticalBounceFriction = b ? 1 : 0; }
  void SetVerticalBounceFriction(float f);
  float GetAngle() const { return m_PhysLd.m_Angle; }
  float GetSpin() const { return m_PhysLd.m_Spin; }
  bool SetAngle(float f) { m_PhysLd.m_Angle = f; return true; }
  bool SetSpin(float f) { m_PhysLd.m_Spin = f; return true; }
  bool IsGravityApplied() const { return m_PhysLd.m_GravityApplied != 0; }
  bool IsMagnetAttracted() const { return m_PhysLd.m_MagnetAttracted != 0; }
  bool IsOnRope() const { return m_PhysLd.m_bOnRope != 0; }
  bool IsInSea() const { return (m_PhysLd.m_Flags & kFlag_InSea) != 0; }
  bool IsMagnetic() const { return (m_PhysLd.m_Flags & kFlag_Magnetic) != 0; }
  void SetMagnetic(bool b) { SetFlag(kFlag_Magnetic, b); }
  void SetUnderwater(bool b) { SetFlag(kFlag_Underwater, b); }
  bool IsUnderwater() const { return (m_PhysLd.m_Flags & kFlag_Underwater) != 0; }
  void SetClimbsSteps(bool b) { SetFlag(kFlag_ClimbsSteps, b); }
  bool GetClimbsSteps() const { return (m_PhysLd.m_Flags & kFlag_ClimbsSteps) != 0; }
  void SetNinjaRopeRebound(bool b) { SetFlag(kFlag_RopeRebound, b); }
  bool GetNinjaRopeRebound() const { return (m_PhysLd.m_Flags & kFlag_RopeRebound) != 0; }
  void SetParachuteRebound(bool b) { SetFlag(kFlag_ParachuteRebound, b); }
  bool GetParachuteRebound() const { return (m_PhysLd.m_Flags & kFlag_ParachuteRebound) != 0; }
  void SetPushedByExplosions(bool b) { SetFlag(kFlag_PushedByExplosions, b); }
  bool IsPushedByExplosions() const { return (m_PhysLd.m_Flags & kFlag_PushedByExplosions) != 0; }
  // Moving faster than epsilon on either axis, or pulled by gravity, the sea
  // or a magnet this tick.
  bool IsMoving(float fEpsilon) const;
  bool IsBlockedAt(float x, float y);
  bool IsBlockedAtTypes(float x, float y, uint32_t uTypeMask, bool bIncludeIgnored);
  PhysicsEntity* QueryCollisionAt(float x, float y);
  // One step of dx along the ground at the legacy point (x, y), with the
  // entity's own mask: when (x + dx, y) is free it goes down one unit at a
  // time (at most fDescent) to the last free point above the ground and
  // answers 1, or, with no ground that near, moves to (x + dx, y) and
  // answers -1; when (x + dx, y) is occupied it climbs one unit at a time
  // (at most fClimb) to the first free point and answers 1, or answers 0
  // without moving. With bRecordContact the task type of the entity touched
  // becomes the last ground contact (0 for none).
  int32_t StepAlongGround(float& x, float& y, float dx, float fClimb, float fDescent, bool bRecordContact);
  // Up to three one-unit steps to the left and three to the right from the
  // legacy point along the ground: the summed rise (a step to the right
  // counts its rise, one to the left its fall) and the number of steps made.
  // False, with (0, 1), when no step was made.
  bool MeasureGroundSlope(float x, float y, float fStepHeight, CollisionVec2& sumCount);
  int32_t GetLastGroundContact() const { return m_iLastGroundContact; }
  bool ApplyWorldImpulse(const CollisionVec2& worldImpulse, float fSpin);
  // Steps the entity out of an obstacle (not the land) one unit at a time
  // away from the contact direction (1..4); answers whether it moved.
  bool PushOutOf(PhysicsEntity* pObstacle, int32_t iDirection);
  // Places the entity clear of the land at the world point (or the fallback),
  // stepping up one unit at a time, then sets its collision type mask.
  void PlaceClearOfLand(const CollisionVec2& worldPoint, uint32_t uTypeMask, const CollisionVec2& worldFallback);
  void PlaceClearOfLandAt(const CollisionVec2& worldPoint, uint32_t uTypeMask) {
    PlaceClearOfLand(worldPoint, uTypeMask, worldPoint);
  }
  int32_t GetLastExplosionKind() const { return m_PhysLd.m_LastExplosionKind; }
  int32_t GetLastContactType() const { return m_PhysLd.m_LastContactType; }
  void ResetExplosionHistory();
  static PhysicsEntity* GetEntityByID(PhysicsMan* pManager, int32_t iID);

  void SetTaskTypeAndMask(int32_t iType, int32_t iMask);
  int32_t getTaskType() const { return m_PhysLd.m_TaskType; }
  // The task type the next physics step takes on (SetTaskType's request).
  int32_t GetPendingTaskType() const { return m_PhysLd.m_PendingTaskType; }
  int32_t GetMaskId() const { return m_PhysLd.m_MaskId; }
  bool HasCollisionMask() const { return m_PhysLd.m_MaskId != 0; }
  CollisionMask* GetCollisionMask() const;
  void SetLegacyPositionXY(float x, float y);
  void SetVelocityXY(float x, float y);
  void SaveLastMotion();
  bool IsCollisionActive() const { return (m_PhysLd.m_Flags & kFlag_CollisionActive) != 0; }
  bool IsAmphibious() const { return (m_PhysLd.m_Flags & kFlag_Amphibious) != 0; }
  void SetAmphibious(bool b, float fFloatHeight);
  float GetFloatHeight() const { return m_FloatHeight; }
  bool CheckStillLanded();
  bool IsOnGround(bool bForce);
  void ResetGroundTestTimer() { m_PhysLd.m_GroundTestTimer = -1.0f; }
  void Wake();
  void RegisterWithPhysicsMan(PhysicsMan* pManager);
  void ForgetPhysicsMan() { m_pPhysicsMan = nullptr; }
  // A simulation copy moves in its simulation's manager under the id of the
  // entity it copies (the simulation's table holds it in that entity's place).
  void UseSimulationPhysicsMan(PhysicsMan* pManager) { m_pPhysicsMan = pManager; }
  void DetachFromPhysicsMan();
  void RunPhysicsJob(bool bInline);
  PhysicsEntityJob& GetJob() { return m_Job; }
  void RefreshCollisionCache();
  void InvalidateCollisionCache();
  void RebuildIgnoreList(float x, float y, const CollisionMask* pMask, int32_t iTypeMask);
  void AddToIgnoreList(PhysicsEntity* pEntity);
  bool IsInIgnoreList(int32_t iID) const;
  void ClearIgnoreList();
  bool IsIgnoreListFull() const { return m_PhysLd.m_IgnoreCount >= kIgnoreListSize; }
  uint32_t GetIgnoreCount() const { return m_PhysLd.m_IgnoreCount; }
  // Queues a contact; a seventh in one step is dropped and reported.
  void AddPendingCollision(PhysicsEntity* pOther, int32_t iDirection);
  uint32_t GetPendingCollisionCount() const { return m_PhysLd.m_PendingCollisionCount; }
  const char* GetTaskTypeName() const { return TaskTypeName(m_PhysLd.m_TaskType); }
  const Data& GetPhysicsData() const { return m_PhysLd; }
  // How many ground tests ran (diagnostics of IsOnGround).
  uint32_t GetGroundTestCount() const { return m_uGroundTests; }

  static void DecrementTimer(float& t);
  static void IncrementTimer(float& t);

 protected:
  friend class PhysicsMan;
  void RegisterAtInitialize();
  void SetFlag(uint16_t uFlag, bool b) {
    m_PhysLd.m_Flags = b ? static_cast<uint16_t>(m_PhysLd.m_Flags | uFlag) : static_cast<uint16_t>(m_PhysLd.m_Flags & ~uFlag);
  }

  // The block as the per-tick checksums read it, piece by piece
  // (FLOW_DATA_DEFINE_CHAIN_SUMMED).
  template <class AddFn>
  void AddSummedBlock(AddFn&& add) const;

  Data m_PhysLd;
  PhysicsMan* m_pPhysicsMan;
  PhysicsEntityJob m_Job;
  XTCriticalSection m_RopeLock;
  // The rope geometry of the current step (points, cumulative angles, the
  // free part's pivot, length and direction). Each roped entity keeps its
  // own, so two roped entities stepped on two workers never share it; it
  // is worked out again from the logical block every step.
  struct RopeScratch {
    Vec2 m_Point[kMaxRopePoints + 1];
    float m_Cumulative[kMaxRopePoints];
    float m_Theta;
    float m_FreeLength;
    int32_t m_Pivot;
  };
  std::unique_ptr<RopeScratch> m_pRopeScratch;
  float m_RopeDrag;
  float m_RopeBounce;
  float m_RopeTopLimit;
  float m_RopingRopeTopLimit;
  float m_SkimFactor;
  float m_WorldFriction;
  bool m_bRopeReboundFix;
  float m_FloatHeight;
  uint32_t m_uGroundTests;
  int32_t m_iLastGroundContact = 0;
  static inline SimulationDamageHook c_pfnSimulationDamage = nullptr;
};

static_assert(sizeof(PhysicsEntity::Data) == PhysicsEntity::kOwnDataSize);
static_assert(offsetof(PhysicsEntity::Data, m_TaskType) == 4);
static_assert(offsetof(PhysicsEntity::Data, m_IgnoreList) == 12);
static_assert(offsetof(PhysicsEntity::Data, m_IgnoreCount) == 524);
static_assert(offsetof(PhysicsEntity::Data, m_CollisionID) == 544);
static_assert(offsetof(PhysicsEntity::Data, m_MaskId) == 620);
static_assert(offsetof(PhysicsEntity::Data, m_HitHistory) == 716);
static_assert(offsetof(PhysicsEntity::Data, m_PendingCollisions) == 1352);
static_assert(offsetof(PhysicsEntity::Data, m_LastHitPosition) == 1416);
