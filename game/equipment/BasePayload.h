// BasePayload: the common base of every payload (shells, grenades,
// fragments, animals, mines...). A payload is a physics entity that lives
// in a pool of the payload manager: it is put into play by Drop with a
// PayloadDrop record, runs its logic once per tick, and leaves play to wait
// suspended in its pool for the next spawn. Payload kinds derive from it
// and answer their own equipment id.
//
// Its logical block (m_Ld, 404 bytes) goes into the match snapshot in front
// of the physics entity's. Outside AI simulations a payload shows a trail
// effect (a handle of the effects manager, kept in the block) that follows
// it by its payload handle, never by a process-wide trackable handle, so
// that snapshots hold the same bytes in every run. Outside AI simulations a
// payload owns a mesh (a child task) with two animation channels whose
// requests live in the logical block; the mesh of a kind that names no mesh
// is never set up and keeps no snapshot block. Readiness to suspend and
// every logical flag come from the logical state alone, so a run without
// rendering keeps the same ticks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/equipment/ExplosionDesc.h"
#include "game/world/PhysicsEntity.h"
#include "qeb/xapp/XRandomLatch.h"

struct ActivityOwner;
struct PayloadDrop;
class BaseMesh;
class XString;
namespace QebScript {
class Datum;
}


// The permissions the owner's gadget gathers each tick from the payloads
// it has in play: the gadget's time and four permissions, all granted at
// the start; the first three hold the owner's movement (walk, jump, the
// third movement permission), the fourth its payload input.
struct PayloadInputQuery {
  float m_Time = 0.0f;
  uint8_t m_Allow[4] = {1, 1, 1, 1};
};

class BasePayload : public PhysicsEntity {
  QEB_DECLARE_CLASS_RECORD(BasePayload, XEntityClass)

 public:
  static constexpr int32_t kPayload_Max = 82;
  static constexpr int32_t kNoZarn = 48;
  static constexpr int32_t kNoTeam = 6;
  static constexpr uint32_t kMaxChainedKinds = 5;
  static constexpr uint32_t kMaxChainedPayloads = 32;
  static constexpr uint32_t kNumLatches = 17;
  static constexpr int32_t kEquip_Nothing = 35;
  // Animation channel modes.
  static constexpr int32_t kAnimMode_Loop = 0;
  static constexpr int32_t kAnimMode_Once = 2;
  static constexpr int32_t kAnimMode_Posed = 4;

  struct LogicalBlock {
    int32_t m_PayloadID;
    int32_t m_OwnerZarn;
    int32_t m_OwnerTeam;
    uint32_t m_Handle;
    float m_DropTime;
    float m_TimeSinceDrop;  // -1 before the first drop
    float m_DropWorldPosition[2];
    int32_t m_DropFacing;  // 0 left, 1 right, 2 not given
    uint8_t m_Chained;
    uint8_t m_AltFire;
    uint8_t m_Pad0[2];
    float m_Rotation;  // turns
    int32_t m_Facing;
    int32_t m_Anim1Id;
    uint8_t m_ExplodeRequested;
    uint8_t m_Anim1Stop;
    uint8_t m_PreEmptSpeechDone;
    uint8_t m_Anim1StartPending;
    int32_t m_Anim1Mode;
    uint8_t m_Anim1RandomStart;
    uint8_t m_Pad1[3];
    int32_t m_ChainedKinds[kMaxChainedKinds];
    uint32_t m_ChainedKindCount;
    int32_t m_SpreadOrder[kMaxChainedPayloads];
    int32_t m_CurrentChainedKind;
    uint32_t m_RandomDrawCounter;
    uint8_t m_DropSoundPending;
    uint8_t m_Pad2[3];
    float m_LastUpdateTime;
    int32_t m_Anim2Id;
    uint8_t m_Anim2StartPending;
    uint8_t m_Anim2Stop;
    uint8_t m_Pad3[2];
    int32_t m_Anim2Mode;
    int32_t m_TrailEffect;
    XRandomLatch m_Latches[kNumLatches];
    float m_LastLandContact[2];
    uint8_t m_TravelTimeReplayPending;
    uint8_t m_Pad4[3];
    int32_t m_TravelTimeSeconds;
    int32_t m_LauncherCollisionID;
  };
  static constexpr uint32_t kOwnDataSize = 404;

  BasePayload();
  ~BasePayload() override;

  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;
  // Logical readiness: no mesh holds a payload back from suspending.
  bool IsReadyToSuspend() override { return true; }
  // A pool's spare never put in play waits untouched: only its drop (which
  // resumes it), a restore or a spawn search write it, and the search marks
  // it. An AI simulation's copies are written through their registered
  // ranges while they rest, so they are always read.
  bool KeepsDataWhileResting() const override { return m_SimulationID == -1 && !HasBeenInPlay(); }
  void RegisterLogicalRanges() override;
  TASK_DECLARE_LOGICAL_DATA()
  // A payload out of play is a free entry of its pool (the payload manager
  // takes the first one that is not in play): its flags only, as what it
  // last did counts for nothing until it is dropped again. A simulation's
  // copy is summed whole.
  uint32_t SaveSummedData(uint8_t* pOut) override;
  void StreamSummedData(TickSums::Stream& rStream) override;
  // Out of play that form changes only by marked writes: the flags, and the
  // entry into play (AddToPlay marks).
  bool MarksLogicalWrites() const override;
  // A block from outside: kind, handle, flags and counts in range.
  static bool IsValidBlock(const uint8_t* pBlock);
  bool GetExplosionDesc(ExplosionDesc& desc, const CollisionVec2& position) override;
  // Silences the drop sound, frees the first animation channel and stops
  // the trail, then leaves play; the object waits in its pool for the next
  // spawn.
  void RemoveFromPlay() override;
  // "Off2" the trail offset, "Rot3" the trail rotation, "Pos3" the world
  // position with z 0; the rest as the physics entity answers.
  void Peek(uint32_t uFourCC, TrackableQuery& query, uint32_t uArgument) override;
  // A payload's activity names it by its payload handle.
  ActivityOwner GetActivityOwner() override;

  // --- new virtual operations ---
  virtual float PayloadLogicUpdate(float fLogicalTime);
  // A payload of an AI simulation's pools is a simulation copy.
  bool IsSimulatable() override { return true; }
  // Come to rest: its speed is at most two units a second.
  bool IsSettled() {
    const CollisionVec2 v = GetVelocity();
    return v.x * v.x + v.y * v.y <= (2.0f / 60.0f) * (2.0f / 60.0f);
  }
  virtual int32_t GetEquipID();
  virtual void Drop(const PayloadDrop& drop);
  // The tracking-exempt byte of the last drop record.
  bool IsTrackingExempt() const { return m_bTrackingExempt; }
  // What the owner's gadget may do while this payload is in play: a payload
  // clears the query's permissions it withholds (all kept in the base).
  virtual void HandleGadgetInput(PayloadInputQuery& /*rQuery*/) {}
  virtual void OnRoundStart() {}
  virtual void OnRoundEnd() {}
  virtual void OnTurnStart() {}
  // Once the payload first comes to rest: the creature nearest to it, when
  // it is of another team and within the land gouge radius, says the
  // payload's "PreEmptSpeech".
  virtual void PlayPreEmptSpeech();
  // The "ShowFuseTimer" value of the kind's equipment data.
  virtual bool ShowsFuseTimer() { return false; }
  virtual float GetFuseTimeRemaining() { return -1.0f; }
  virtual float GetPlacementAvoidRadius() { return 0.0f; }
  // The entity types the kind's drop makes it collide with (none for a kind
  // that sets none); the spawn-position search tests a payload with them
  // before it is dropped.
  virtual uint32_t GetDropCollisionTypes() { return 0; }
  // While the spawn-position search tests this payload for a drop, the
  // drop's launcher (the creature setting it down) does not block it.
  // The search's collision tests refresh the payload's cached state, so it
  // is read again for the per-tick checksums.
  void SetSpawnSearchLauncher(int32_t iCollisionID) {
    m_iSpawnSearchLauncher = iCollisionID;
    MarkLogicalDataWritten();
  }
  bool IgnoresCollisionWith(PhysicsEntity* pOther) override;
  virtual bool HoldsTurnEnd() { return false; }
  virtual float GetMeshScale() { return 1.0f; }
  // The camera interest of the payload's drop activity: the kind's
  // "PayloadInterest" short name (kInterest_Max when it names none).
  int32_t GetActivityInterest() override;
  // World position (x, y, 0) of the physics position ("Pos3").
  void GetPosition3(float afOut[3]);
  virtual void GetChainedPayloadLaunch(CollisionVec2& position, CollisionVec2& velocity, const CollisionVec2& origin,
                                       int32_t iIndex);
  virtual CollisionVec2 GetImpactDirection() { return {0.0f, 0.0f}; }
  // The explosion, then (outside an AI simulation) its debris: the kind's
  // giblets, and the landscape's when the payload last touched land within
  // the explosion's gouge radius.
  void Explode(const CollisionVec2& point) override;
  const std::string& GetGibletName() const { return m_strGibletName; }
  // The kind's "PostProcess" block (null without one): the screen effects
  // of its explosion and of its shots.
  const QebScript::Datum* GetPostProcessDatum() const { return m_pPostProcessDatum; }
  virtual float GetNextRandom();
  // A random number in [0, 1) for the payload's own behaviour: from the
  // match's logical stream in the real match, from the payload's own draws
  // (GetNextRandom) in an AI simulation. A simulation runs on a job thread
  // and must neither read nor advance the match's stream.
  float DrawRandomFloat();
  // An empty latch filled (true), from the match's stream or, in an AI
  // simulation, from the payload's own draws (as DrawRandomFloat); a full
  // one is left as it is (false).
  bool FillLatch(XRandomLatch& latch);
  // The random latches refilled in order up to the first still holding a
  // draw.
  void RefillLatches();
  // Every random latch emptied (the next drop or update draws them again).
  void EmptyRandomLatches() {
    MarkLogicalDataWritten();
    for (XRandomLatch& latch : m_Ld.m_Latches)
      if (latch.IsReady()) latch.Take();
  }

  // --- mesh and its two animation channels (presentation) ---
  // Channel 1: when free and the mesh's descriptor has the animation, takes
  // it (looping or once, optionally from a random time) to start at the
  // next update. In an AI simulation nothing happens and the answer is
  // true; without a mesh the call is reported and answers false.
  bool PlayPayloadAnim(const char* pszAnim, bool bLoop, bool bRandomStart);
  // The same, posed (played at speed 0; the mesh then turns about its
  // vertical axis).
  bool PlayPayloadAnimMode4(const char* pszAnim);
  // Channel 2, as channel 1 without a random start.
  bool PlayPayloadOverlayAnim(const char* pszAnim, bool bLoop);
  // Channel 1's animation reset and the channel freed (true when one was held).
  bool StopPayloadAnim();
  // With a mesh name: the mesh gets its resource and layer, hidden, and
  // asks for its instance.
  void SetUpPayloadMesh();
  virtual const char* GetPayloadMeshName() { return m_strPayloadMeshName.c_str(); }
  BaseMesh* GetPayloadMesh() const { return m_pPayloadMesh; }
  float GetPayloadZ() const { return m_PayloadZ; }

  // --- trail (presentation: nothing happens in an AI simulation) ---
  // Outside a simulation and while in play: creates the named effect when
  // there is no trail yet (when no effect handle is free the handle stays
  // -1 and the next call tries again), starts it where the payload is and
  // makes it follow the payload. Answers the trail handle.
  virtual int32_t UpdateTrailEffect(const char* pszEffect);
  // UpdateTrailEffect with the kind's "TrailEffect".
  virtual void StartTrail();
  // Stops the trail: with "DestroyTrailOnRemove" it is destroyed at once,
  // otherwise handed to the effects manager's discard list (freed five
  // seconds after it stops). The handle becomes -1.
  virtual void StopTrail();
  // With "OrientTrailWithObject" and a live trail: the mesh rotation (the
  // payload's rotation about z) plus "TrailRotationOffset"; else zero.
  virtual void GetTrailRotation(float afRotation[3]);
  int32_t GetTrailEffect() const { return m_Ld.m_TrailEffect; }
  const std::string& GetTrailEffectName() const { return m_strTrailEffect; }
  bool GetDestroyTrailOnRemove() const { return m_DestroyTrailOnRemove; }
  void GetTrailOffset(float afOffset[2]) const {
    afOffset[0] = m_TrailOffset[0];
    afOffset[1] = m_TrailOffset[1];
  }
  // For kinds and tests that set the trail up without equipment data.
  void SetTrailSettings(const char* pszEffect, const float afOffset[2], bool bDestroyOnRemove, bool bOrient,
                        float fRotationOffsetDegrees);
  // The resolver of the effects manager's follows and of the activity
  // register's owners: the payload of a payload handle of the main payload
  // manager.
  static Trackable* FindFollowedPayload(uint32_t uHandle);

  // --- identity, set once by the payload manager ---
  void SetPayloadID(int32_t iKind);
  void SetHandle(uint32_t uHandle);

  int32_t GetPayloadID() const { return m_Ld.m_PayloadID; }
  int32_t GetOwnerZarnIndex() const { return m_Ld.m_OwnerZarn; }
  int32_t GetOwnerTeam() const { return m_Ld.m_OwnerTeam; }
  uint32_t GetHandle() const { return m_Ld.m_Handle; }
  float GetDropTime() const { return m_Ld.m_DropTime; }
  int32_t GetDropFacing() const { return m_Ld.m_DropFacing; }
  bool IsChained() const { return m_Ld.m_Chained != 0; }
  bool IsAltFire() const { return m_Ld.m_AltFire != 0; }
  int32_t GetFacing() const { return m_Ld.m_Facing; }
  void SetFacing(int32_t iFacing) { m_Ld.m_Facing = iFacing; }
  float GetFacingSign() const { return m_Ld.m_Facing == 0 ? -1.0f : (m_Ld.m_Facing == 1 ? 1.0f : 0.0f); }
  void TurnAround() {
    if (m_Ld.m_Facing == 0 || m_Ld.m_Facing == 1) m_Ld.m_Facing ^= 1;
  }
  float GetRotation() const { return m_Ld.m_Rotation; }
  void SetRotation(float f) { m_Ld.m_Rotation = f; }
  bool IsExplodeRequested() const { return m_Ld.m_ExplodeRequested != 0; }
  void RequestExplode() { m_Ld.m_ExplodeRequested = 1; }
  bool IsPreEmptSpeechDone() const { return m_Ld.m_PreEmptSpeechDone != 0; }
  bool IsDropSoundPending() const { return m_Ld.m_DropSoundPending != 0; }
  void SetDropSound(const char* pszEvent) { m_strDropSound = pszEvent; }
  float GetLastUpdateTime() const { return m_Ld.m_LastUpdateTime; }
  int32_t GetVisionTeam() const { return m_HasVision ? m_Ld.m_OwnerTeam : kNoTeam; }
  int32_t GetLauncherCollisionID() const { return m_Ld.m_LauncherCollisionID; }
  uint32_t GetNumChainedPayloadIDs() const { return m_Ld.m_ChainedKindCount; }
  int32_t GetChainedPayloadID(uint32_t uIndex) const;
  bool HasChainedPayloads() const;
  float GetTimeSinceDrop() const;
  // For kinds and tests that set the spread up without equipment data.
  void SetChainedSpread(uint32_t uCount, bool bFixedSpread, float fSprayAngle, float fDirection, float fPower);
  const LogicalBlock& GetLogicalBlock() const { return m_Ld; }
  const ExplosionDesc& GetExplosion() const { return m_Explosion; }
  // Larger of the explosion's shock and push reaches.
  float GetExplosionRange() const;

  // --- equipment data of the kind ---
  // The kind's tree (EquipData), null while the equipment data is not loaded.
  const QebScript::Datum* GetTweakDatum();
  // One value of the kind's tree; a failed read is reported and the value
  // keeps what it held.
  bool GetNumberParam(const char* pszKey, float& fOut);
  bool GetUIntParam(const char* pszKey, uint32_t& uOut);
  bool GetBoolParam(const char* pszKey, bool& bOut);
  bool GetTextParam(const char* pszKey, XString& strOut);
  // Releases the chained payloads around the origin (legacy point): one
  // spawn per "ChainedPayloads", each of the current chained kind.
  void SpawnChainedPayloads(float fSpawnTime, const CollisionVec2& origin, int32_t iSimulationID);

 protected:
  // An effect of the payload's own (damage, a mode): outside an AI
  // simulation, creates the named effect into the handle when it holds none
  // (an empty name creates none), then starts it where the payload is
  // ("Pos2") following it. A handle with no free effect stays -1.
  void StartFollowingEffect(const char* pszName, int32_t& rHandle);
  // Outside an AI simulation, stops and destroys the handle's effect; the
  // handle becomes -1.
  void ReleaseEffectHandle(int32_t& rHandle);
  // A mesh whose resource is not the payload's mesh name now (a kind whose
  // mesh follows its mode) is given that name and its layer again.
  void RenewPayloadMesh();
  // Places and turns the mesh and starts, stops or restarts the channels'
  // animations (each logic update in play, outside AI simulations).
  void UpdatePayloadMesh();
  // The common tweak values of the kind (chained payloads, spread, vision)
  // and its explosion; the kinds with a class of their own call it from
  // their Initialize, since a bare base object has no equipment of its own.
  void LoadPayloadTweaks();

  LogicalBlock m_Ld;
  ExplosionDesc m_Explosion;
  // Tweak values (equipment data).
  uint32_t m_ChainedPayloads = 0;
  float m_ChainedPower = 0.0f;
  float m_ChainedPowerVariance = 0.0f;
  float m_ChainedSprayAngle = 0.0f;
  float m_ChainedDirection = 0.0f;
  bool m_FixedSpread = false;
  bool m_HasVision = false;
  std::string m_strDeploymentSays;  // "PayloadDeploymentZarnSays"
  std::string m_strPreEmptSpeech;   // "PreEmptSpeech"
  std::string m_strGibletName;      // "GibletName": the kind's giblet pool
  std::string m_strDropSound;       // "DropSound": played once, the first update after a drop
  std::string m_strInterest;        // "PayloadInterest"
  const QebScript::Datum* m_pPostProcessDatum = nullptr;  // owned by the equipment data
  std::string m_strTrailEffect;     // "TrailEffect"
  float m_TrailOffset[2] = {0.0f, 0.0f};   // "TrailOffset"
  bool m_DestroyTrailOnRemove = false;     // "DestroyTrailOnRemove"
  bool m_OrientTrailWithObject = false;    // "OrientTrailWithObject"
  float m_TrailRotationOffset = 0.0f;      // "TrailRotationOffset", radians
  std::string m_strPayloadMeshName;        // "PayloadMeshName"
  std::string m_strPayloadMeshLayer;       // "PayloadMeshLayer"
  std::string m_strPayloadBasicAnim;       // "PayloadBasicAnim": channel 1 at each drop
  float m_PayloadZ = 0.0f;                 // "PayloadZ" × 0.01: the mesh's depth
  float m_PayloadXScale = 1.0f;            // "PayloadXScale"
  bool m_bTravelTimeReplay = false;       // "TravelTimeReplay"
  // A child task made with the kind's tweaks (null in an AI simulation and
  // before); the child list holds it.
  BaseMesh* m_pPayloadMesh = nullptr;
  // Only during a spawn-position search; not logical.
  int32_t m_iSpawnSearchLauncher = -1;

  // Set up for display: a resource and a layer.
  bool IsMeshReady() const;

 private:
  bool m_bTrackingExempt = false;
  // The mesh's resource and layer from the kind's names (the layer checked).
  void GiveMeshResource();
};

static_assert(sizeof(BasePayload::LogicalBlock) == BasePayload::kOwnDataSize);
static_assert(offsetof(BasePayload::LogicalBlock, m_ChainedKinds) == 64);
static_assert(offsetof(BasePayload::LogicalBlock, m_SpreadOrder) == 88);
static_assert(offsetof(BasePayload::LogicalBlock, m_Latches) == 248);
static_assert(offsetof(BasePayload::LogicalBlock, m_LauncherCollisionID) == 400);
