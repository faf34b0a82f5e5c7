// A crate in the world: dropped by parachute, teleported in or placed at
// the match's start, it falls and settles on the land, is collected by a
// creature, damaged and destroyed (exploding, optionally releasing chained
// payloads), and sinks in the sea. A vital crate's loss counts against its
// alliance.
//
// Life: parachute 1 -> 2 -> 3 -> 5 -> 6, teleport 4 -> 5 -> 6, quiet straight
// to 6; from 6 collected (0) or destroyed (7, then its explosion, then 0).
// Everything that decides a state change is logical: the parachute's
// "Close" lasts a fixed logical time and the "Idle" start point is drawn in
// the logic update whether or not anything is drawn, so that a run without
// rendering draws the same numbers on the same ticks. Outside a simulation
// the crate is drawn as its kind's mesh ("VitalCrate" for a vital one) at
// the crate, posed by the animation the logic chose from the logical time
// it chose it: the mesh keeps no logical data of its own, so drawing it
// changes nothing the logic reads. The spawn effect, particles and sounds
// are not drawn or played yet.
//
// Its 80-byte block is logical data in front of the physics entity's; a
// restored block with a state outside 0..7, an animation request other than
// 0..3 or 5, or a flag byte other than 0 or 1 is refused whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/vehicles/CrateContentList.h"
#include "game/world/CollisionMasks.h"
#include "game/world/PhysicsEntity.h"

class BaseMesh;

inline constexpr GUID CLSID_BaseCrate = {
    0x07D96E5C, 0xBD89, 0x45DC, {0x91, 0x3B, 0xDA, 0x60, 0x7B, 0x11, 0x19, 0xFB}};

// The per-kind description of a crate, copied into each crate at set-up.
struct CrateDesc {
  int32_t m_Kind = 0;  // CrateType: 1 weapon .. 5 vehicle
  uint8_t m_Health = 50;
  float m_ExplodeDelay = 0.0f;
  float m_ParachuteSpawnHeight = 0.0f;
  float m_ParachuteDropHeight = 0.0f;
  float m_ParachuteDropSpeed = 1.0f;
  // The parachute's "Close" animation, in logical seconds.
  float m_CloseSeconds = 0.5f;
  float m_PickupRadius = 20.0f;
  std::string m_MeshName;
  int32_t m_MaskId = CollisionMask_SmallBox;
  float m_Mass = 1.0f;
  float m_BounceLevel = 0.0f;
  float m_BounceFriction = 1.0f;
  float m_AirFriction = 1.0f;
  float m_WindResponse = 0.0f;
  float m_GravityResponse = 1.0f;
  int32_t m_SpawningInterest = 2;
  int32_t m_CollectingInterest = 2;
  int32_t m_ExplodingInterest = 2;
  // The explosion of a destroyed crate.
  float m_PushYOffset = 0.0f;
  float m_LandGougeRadius = 0.0f;
  float m_ShockRangeMin = 0.0f, m_ShockRangeMax = 0.0f;
  float m_ShockDamageMin = 0.0f, m_ShockDamageMax = 0.0f;
  float m_PushRangeMin = 0.0f, m_PushRangeMax = 0.0f;
  float m_PushForceMin = 0.0f, m_PushForceMax = 0.0f;
  // Repeat hits of one explosion: negative timer for none.
  float m_RepeatHitTimer = -1.0f;
  float m_MaxRepeatDamage = 0.0f;
  bool m_LimitDamage = false;
  bool m_DegradeDamage = false;
  uint32_t m_GibletCount = 0;
  std::string m_ExplosionParticleName;
  // Chained payloads released by the explosion.
  std::string m_ChainedPayloadID;
  uint32_t m_ChainedPayloads = 0;
  float m_ChainedPower = 0.0f;          // percent
  float m_ChainedPowerVariance = 0.0f;  // percent
  float m_ChainedSprayAngle = 0.0f;
  float m_ChainedDirection = 0.0f;
  std::string m_DestroyedSound;
  // The kind's name ("WeaponCrate" ...) and its six sounds: parachute
  // spawn, teleport spawn, parachute close, impact, collect, destroyed.
  std::string m_KindName;
  std::string m_SoundNames[6];
  // The effects: the spawn effect mesh, the landing and collection
  // particles, the vital marker particle and the mesh locator it hangs on.
  std::string m_SpawnEffect;
  std::string m_LandParticle;
  std::string m_CollectParticle;
  std::string m_VitalFxParticle;
  std::string m_VitalFxLocator;
};
// The crate tweak record as the crate manager reads it.
using CrateParams = CrateDesc;

class BaseCrate : public PhysicsEntity {
  QEB_DECLARE_CLASS_RECORD(BaseCrate, XEntityClass)

 public:
  enum CrateState : int32_t {
    kCrateState_Inactive = 0,
    kCrateState_ParachuteSpawn = 1,
    kCrateState_ParachuteDrop = 2,
    kCrateState_ParachuteClose = 3,
    kCrateState_TeleportSpawn = 4,
    kCrateState_Falling = 5,
    kCrateState_Resting = 6,
    kCrateState_Destroyed = 7,
  };
  enum CrateAnim : int32_t { kAnim_Fall = 0, kAnim_Close = 1, kAnim_Land = 2, kAnim_Idle = 3, kAnim_None = 5 };
  static constexpr int32_t kCrateCollisionTypeMask = 0x361D3E;
  static constexpr int32_t kSinkingCollisionTypeMask = 0x40000;
  static constexpr int32_t kEquipNothing = 35;
  static constexpr int32_t kInterestOffscreen = 0;
  static constexpr int32_t kInterestNone = 2;
  // The "Land" animation, in logical seconds.
  static constexpr float kLandSeconds = 0.5f;
  // The lighting layer of the collection flash.
  static constexpr int32_t kCollectFlashLayer = 6;

  struct Data {
    int32_t m_ContentIndex;
    uint8_t m_Vital;
    uint8_t m_Indestructible;
    uint8_t m_Quiet;
    uint8_t m_DropNow;  // the parachute lets go at the next state step
    int32_t m_QuantityOverride;
    int32_t m_CrateState;
    // Not used by the base crate's own logic beyond x: the logical time the
    // current animation started (the animations are timed logically).
    float m_Spare[2];
    float m_ImpactThreshold;
    float m_ImpactFullSpeed;
    float m_StateTime;
    float m_DropTarget[2];
    uint8_t m_Landed;
    uint8_t m_Pad1[3];
    int32_t m_CurrentAnim;
    int32_t m_SpawnEffectAnim;
    int32_t m_AnimRequest;
    int32_t m_Interest;
    float m_LastLogicalTime;
    int32_t m_Alliance;
    int32_t m_VitalEffectHandle;
    uint8_t m_VitalEffectOn;
    uint8_t m_Pad2[3];
  };
  static constexpr uint32_t kOwnDataSize = 80;

  // Where the chained payloads go (payload kind, legacy position, velocity,
  // simulation id, spawn time): the payload manager unless replaced; null
  // puts the payload manager back. Answers the previous one.
  using ChainedSpawnHook = void (*)(int32_t iKind, float x, float y, float vx, float vy, int32_t iSimID,
                                    float fSpawnTime);
  static ChainedSpawnHook SetChainedSpawnHook(ChainedSpawnHook pfnHook);

  BaseCrate();
  ~BaseCrate() override;

  static bool IsValidData(const Data& d);

  float LogicUpdate(float fLogicalTime) override;
  float GraphicalUpdate(float fGraphicalTime) override;
  void RemoveFromPlay() override;
  void SetActivityInterest(int32_t iInterest) override;
  int32_t GetAlliance() override { return m_CrateLd.m_Alliance; }
  void ClearPendingDamage() override;
  float GetDeathDelay() override { return m_Desc.m_ExplodeDelay; }
  void Explode(const CollisionVec2& point) override;
  bool GetExplosionDesc(ExplosionDesc& desc, const CollisionVec2& point) override;
  bool IsDrowning() override { return IsInSea(); }
  bool CollideWithEntity(PhysicsEntity* pMover, int32_t iDirection, bool bPush) override;
  bool Collide(PhysicsEntity* pOther, int32_t iDirection) override;
  bool ApplyExplosion(const ExplosionDesc& desc) override;
  void PostRestoreSnapshot() override;
  void RegisterLogicalRanges() override;
  TASK_DECLARE_LOGICAL_DATA()
  // An inactive crate is a free entry of its pool: its flags and state
  // only, as what it last did counts for nothing until it is spawned again.
  uint32_t SaveSummedData(uint8_t* pOut) override;
  void StreamSummedData(TickSums::Stream& rStream) override;
  // That form changes only with the flags or the state, and every change of
  // the state marks the crate: a free entry keeps its per-tick checksum hash,
  // updated or not.
  bool MarksLogicalWrites() const override { return m_CrateLd.m_CrateState == kCrateState_Inactive; }

  virtual void UpdateCrateAnimation(float fLogicalTime);
  // The position is in world coordinates.
  virtual void PlaceCrate(const CollisionVec2& position, const CrateContentList* pContents, int32_t iQuantity,
                          bool bParachute, bool bQuiet, bool bVital, bool bIndestructible, bool bUseHeightOffset,
                          float fHeightOffset, int32_t iAlliance, uint32_t uEventId);
  virtual void AddContents(int32_t iContent, int32_t iAmount);
  // Weapon and utility crates: one content drawn from the list goes to the
  // collecting creature's team; then FinishCollection.
  virtual void OnCollected(DestructibleEntity* pCreature);
  // The collect sound, particle and interest outside a simulation; the
  // crate leaves play.
  void FinishCollection();
  // The amount given at placement (below 1: none, the list's range draws).
  int32_t GetAmount() const { return m_CrateLd.m_QuantityOverride; }
  void SetPickedContent(int32_t iContent) { m_CrateLd.m_ContentIndex = iContent; }
  // Ends a parachute's descent at the next state step: it falls freely.
  // The tweak file's "PostProcess" flag, for the crate's drawing.
  void SetPostProcess(bool bPostProcess) { m_bPostProcess = bPostProcess; }
  // The crate's place in the crate pool (kind x 256 + slot; -1 outside a
  // pool): its activity names it by that place.
  void SetPoolIndex(int32_t iIndex) { m_PoolIndex = iIndex; }
  ActivityOwner GetActivityOwner() override;
  bool GetPostProcess() const { return m_bPostProcess; }
  void SetDropNow(bool bDropNow) { m_CrateLd.m_DropNow = bDropNow ? 1 : 0; }
  bool IsDropNow() const { return m_CrateLd.m_DropNow != 0; }
  const CrateContentList& GetContents() const { return m_Contents; }
  virtual void SetCrateState(int32_t iState);
  virtual void UpdateCrateState(float fLogicalTime);
  virtual void SetFallGravity(float fValue);
  virtual void PlayCrateAnimation(int32_t iIndex);
  virtual void PlayCrateSound(const char* pszSound);

  void SetUpCrate(const CrateDesc& desc);
  bool IsWithinPickupRadius(const CollisionVec2& worldPoint);
  int32_t GetContentIndex() const { return m_CrateLd.m_ContentIndex; }
  void SetContentIndex(int32_t iIndex) { m_CrateLd.m_ContentIndex = iIndex; }
  int32_t GetKind() const { return m_Desc.m_Kind; }
  bool IsVital() const { return m_CrateLd.m_Vital != 0; }
  bool IsQuiet() const { return m_CrateLd.m_Quiet != 0; }
  int32_t GetCrateState() const { return m_CrateLd.m_CrateState; }
  bool IsActive() const { return m_CrateLd.m_CrateState != kCrateState_Inactive; }
  bool IsLanded() const { return m_CrateLd.m_Landed != 0; }
  void SetLanded(bool b) { m_CrateLd.m_Landed = b ? 1 : 0; }
  float GetStateTime() const { return m_CrateLd.m_StateTime; }
  CollisionVec2 GetDropTarget() const { return {m_CrateLd.m_DropTarget[0], m_CrateLd.m_DropTarget[1]}; }
  void SetDropTarget(const CollisionVec2& p) {
    m_CrateLd.m_DropTarget[0] = p.x;
    m_CrateLd.m_DropTarget[1] = p.y;
  }
  // State and state time only, without the state's side effects.
  void SetStateValue(int32_t iState);
  void RequestAnimation(int32_t iIndex) { m_CrateLd.m_AnimRequest = iIndex; }
  int32_t GetAnimationRequest() const { return m_CrateLd.m_AnimRequest; }
  void ClearAnimationRequest() { m_CrateLd.m_AnimRequest = kAnim_None; }
  int32_t GetCurrentAnimation() const { return m_CrateLd.m_CurrentAnim; }
  static int32_t GetCrateCollisionTypeMask() { return kCrateCollisionTypeMask; }
  bool MakeDynamic();
  void MakeStatic();
  void RemoveInterest();
  // Releases the description's chained payloads from the point (legacy);
  // a simulation id of -1 stands for the crate's own.
  void ReleaseChainedPayloads(float fValue, const CollisionVec2& point, int32_t iSimID);
  void StartVitalEffect();
  void StopVitalEffect();
  const Data& GetCrateData() const { return m_CrateLd; }
  const CrateDesc& GetDesc() const { return m_Desc; }
  uint32_t GetEventId() const { return m_EventId; }
  // Sounds the crate asked for (none plays in this build), for the checks.
  uint32_t GetSoundRequests() const { return m_uSoundRequests; }
  // The crate's mesh (null in a simulation or for a kind without one) and
  // the resource it shows ("" before it is placed).
  const BaseMesh* GetCrateMesh() const { return m_pCrateMesh; }

 protected:
  float LogicalNow() const;

  Data m_CrateLd;
  CrateDesc m_Desc;
  CrateContentList m_Contents;
  uint32_t m_EventId;
  uint32_t m_uSoundRequests = 0;
  bool m_bPostProcess = false;
  int32_t m_PoolIndex = -1;

 private:
  // Shows the mesh of the crate's kind, or "VitalCrate", and finds its four
  // animations ("Fall", "Close", "Land", "Idle"; -1 for a missing one).
  void ShowCrateMesh(bool bVital);
  BaseMesh* m_pCrateMesh = nullptr;  // a child of the crate
  int32_t m_aiMeshAnims[4] = {-1, -1, -1, -1};
  int32_t m_iShownAnim = -1;  // the mesh's clip posing it now
};

static_assert(sizeof(BaseCrate::Data) == BaseCrate::kOwnDataSize);
static_assert(offsetof(BaseCrate::Data, m_QuantityOverride) == 8);
static_assert(offsetof(BaseCrate::Data, m_CrateState) == 12);
static_assert(offsetof(BaseCrate::Data, m_ImpactThreshold) == 24);
static_assert(offsetof(BaseCrate::Data, m_StateTime) == 32);
static_assert(offsetof(BaseCrate::Data, m_DropTarget) == 36);
static_assert(offsetof(BaseCrate::Data, m_Landed) == 44);
static_assert(offsetof(BaseCrate::Data, m_CurrentAnim) == 48);
static_assert(offsetof(BaseCrate::Data, m_AnimRequest) == 56);
static_assert(offsetof(BaseCrate::Data, m_LastLogicalTime) == 64);
static_assert(offsetof(BaseCrate::Data, m_Alliance) == 68);
static_assert(offsetof(BaseCrate::Data, m_VitalEffectOn) == 76);
