// The payload manager: owns every payload object of the match.
//
// Initialize builds, for each payload kind, a fixed pool of objects (711 in
// all), makes them its children in the task tree and suspends them; spawns
// take a free object of the kind's pool (or, for kinds that may replace,
// the one in play with the smallest spawn time), drop it and resume it. No
// payload object is created while a match runs. The manager also keeps the
// lists of payloads that receive the player's gadget input and sixteen
// logical random numbers that payloads share.
//
// A payload handle is kind x 256 + index in the kind's pool; 0 names none.
// Kinds whose class is not built yet get pools of the base class so their
// handles exist, held outside the task tree (and so outside snapshots);
// every spawn of them is refused with a report. Kind 14 has no pool.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/tasktree/BaseManager.h"
#include "qeb/xapp/XEntityClass.h"
#include "qeb/xbase/QebPtr.h"

class BasePayload;
struct PayloadInputQuery;
class PhysicsMan;

// How a payload enters play (legacy landscape coordinates).
struct PayloadDrop {
  PayloadDrop(int32_t iKind, const float (&afPosVel)[4], int32_t iSimID);

  int32_t m_Kind;
  float m_Position[2];
  float m_Velocity[2];
  int32_t m_Launcher;  // collision id of the launcher; damage group
  int32_t m_OwnerZarn;
  int32_t m_OwnerTeam;
  int32_t m_PlacedObjectID;
  uint8_t m_Chained;
  uint8_t m_AltFire;
  // Set for a payload spawned by another payload (a fragment): the AI's
  // shot simulation does not follow its path as the shot's own.
  uint8_t m_TrackingExempt;
  int32_t m_SimulationID;  // -1 the real match
  uint32_t m_Reserved0[2];
  float m_SpawnTime;  // must be 0 or more before the drop
  int32_t m_Facing;   // 0 left, 1 right, 2 not given
  float m_LaunchOffset[2];
  uint32_t m_Reserved1[7];
  float m_FuseTime;
  float m_Target[2];
  uint8_t m_Reserved2;
  bool m_TakeGadgetInput;
  uint32_t m_Reserved3;
  uint8_t m_Dud;
  uint8_t m_MagnetByte1;
  uint8_t m_MagnetByte2;
  uint8_t m_Reserved4;
  uint32_t m_Reserved5[2];
  int32_t m_Reserved6;
  uint32_t m_ArmAtOnceWord;  // high byte: a placed mine arms at once
  uint8_t m_Reserved7;
  uint32_t m_Reserved8;
  // A placed target: settle onto the first free spot below the point, or
  // (when it does not settle) fall in from high above.
  uint8_t m_SettleOnDrop;
  uint8_t m_FallOnDrop;
};

class PayloadMan : public BaseManager {
  QEB_DECLARE_CLASS_RECORD(PayloadMan, XEntityClass)

 public:
  static constexpr int32_t kPayload_None = 0;
  static constexpr int32_t kPayload_Max = 82;
  static constexpr uint32_t kMaxInputPayloads = 64;
  static constexpr uint32_t kNumSharedRandoms = 16;
  static constexpr int32_t kNoTeam = 6;
  static constexpr uint32_t kMaxPerPool = 256;
  // Kept for callers of the earlier form: the input list's length.
  static constexpr uint32_t kMaxTracked = kMaxInputPayloads;

  // The earlier form's spawn record (world position); becomes a PayloadDrop.
  struct SpawnParams {
    SpawnParams(int32_t iKind, float fX, float fY, int32_t iOwner);
    int32_t m_Kind;
    float m_fX, m_fY;
    int32_t m_Owner;
    float m_fCreationTime;
    float m_fVelX, m_fVelY;
    uint32_t m_Flags;
    int32_t m_SimID;
    int32_t m_OwnerTeam;
    // Placed objects: the event-system object id (-1 none), a mine's dud
    // and duds-allowed flags, an electromagnet's attract and everlasting.
    int32_t m_ObjectID = -1;
    uint8_t m_Dud = 0;
    uint8_t m_DudsAllowed = 0;
    uint8_t m_Attract = 0;
    uint8_t m_Everlasting = 0;
    // A target's place-on-ground and parachute-in flags.
    uint8_t m_PlaceOnGround = 0;
    uint8_t m_ParachuteIn = 0;
  };

  struct PayloadData {
    uint32_t m_LastInputPayload;
    uint32_t m_LastWeaponInputPayload;
    uint32_t m_InputList[kMaxInputPayloads];
    uint32_t m_WeaponInputList[kMaxInputPayloads];
    float m_SharedRandoms[kNumSharedRandoms];
    // Drawn by the round logic as it opens each round, before the round's
    // start snapshot; every drop starts its random-draw counter at its
    // handle XOR this word.
    uint32_t m_RoundRandomWord;
  };
  static_assert(sizeof(PayloadData) == 8 + 64 * 4 * 2 + 16 * 4 + 4);
  static constexpr uint32_t kOwnDataSize = sizeof(PayloadData);

  // The pool table: objects per kind and whether a full pool gives up its
  // oldest payload.
  struct PoolSpec {
    uint16_t m_Count;
    bool m_Replace;
  };
  static const PoolSpec& GetPoolSpec(int32_t iKind);
  // Whether the kind's own class is built (else its spawns are refused).
  static bool IsKindBuilt(int32_t iKind);
  // A new payload object of the kind's class (the base class for a kind
  // not built yet).
  static QebPtr<BasePayload> CreatePayloadOfKind(int32_t iKind);
  // Where a drop of an AI simulation goes: the simulation's own pools
  // (installed with the AI; without it such drops are refused).
  using SimulationDropHook = BasePayload* (*)(const PayloadDrop& drop);
  static void SetSimulationDropHook(SimulationDropHook pfnHook) { c_pfnSimulationDrop = pfnHook; }
  // Where a drop of an AI simulation looks for room: that simulation's free
  // payload of the kind and the simulation's physics manager (false when the
  // simulation or a free payload is missing); installed with the AI.
  using SimulationSpawnHook = bool (*)(int32_t iSimID, int32_t iKind, BasePayload*& pPayload,
                                       PhysicsMan*& pPhysics);
  static void SetSimulationSpawnHook(SimulationSpawnHook pfnHook) { c_pfnSimulationSpawn = pfnHook; }
  // What the payloads of an AI simulation permit its gadget: the query goes
  // to every payload in play in that simulation's pools (installed with the
  // AI; false when there is no such simulation, the query untouched).
  using SimulationStatusHook = bool (*)(int32_t iSimID, PayloadInputQuery& rQuery);
  static void SetSimulationStatusHook(SimulationStatusHook pfnHook) { c_pfnSimulationStatus = pfnHook; }
  static bool CollectSimulationStatus(int32_t iSimID, PayloadInputQuery& rQuery) {
    return c_pfnSimulationStatus != nullptr && c_pfnSimulationStatus(iSimID, rQuery);
  }
  static SimulationDropHook GetSimulationDropHook() { return c_pfnSimulationDrop; }
  static SimulationStatusHook GetSimulationStatusHook() { return c_pfnSimulationStatus; }
  static SimulationSpawnHook GetSimulationSpawnHook() { return c_pfnSimulationSpawn; }

  PayloadMan();
  ~PayloadMan() override;
  static PayloadMan* GetInstance() { return c_pTheInstance; }

  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;
  void OnRemoved() override;

  // --- spawning ---
  // A landscape object (world position): dropped from the kind's pool; on
  // the ground it moves down while the next position is free. A random one
  // is placed by the landscape's placement search, kept away from creatures
  // (mines: from whatever sets them off) and static guns and spread over the
  // world's width by the count, then settled on the land; one that finds no
  // place is taken out of play and the answer is false.
  virtual bool PlaceLandscapePayload(const SpawnParams& params, bool bPlaceOnGround, bool bRandomPlacement,
                                     uint32_t uRandomCount);
  // The same, answering the placed payload (null when none was placed).
  BasePayload* PlaceLandscapePayloadAndGet(const SpawnParams& params, bool bPlaceOnGround, bool bRandomPlacement,
                                           uint32_t uRandomCount);
  void SpawnPayload(const PayloadDrop& drop);
  // The payload this call spawned, or null.
  BasePayload* SpawnPayloadAndGet(const PayloadDrop& drop);
  // The pool choice; null when the pool is empty, or full without replace.
  BasePayload* FindFreePayload(int32_t iKind);
  // Where a drop may enter play. The kind's free payload is tested at the
  // drop position against what its drop makes it collide with (a pooled
  // payload never dropped has no collision types of its own yet): free,
  // nothing changes (kFreeAlready). Otherwise it is tried up, then down, by
  // 0 .. its mask's height - 1, at the drop position and then at the
  // launcher's side of the drop offset; the first free spot becomes the
  // drop's position (kHigher or kLower). The answer is true only for a lower
  // spot (as the shot simulation reads it). A simulation's drop is tested
  // with that simulation's free payload in its physics. No free payload, no
  // physics manager or no free spot: kNone.
  enum class SpawnSpace : uint8_t { kNone, kFreeAlready, kHigher, kLower };
  bool FindSpawnPosition(PayloadDrop& drop, SpawnSpace* pFound = nullptr);
  // Whether the drop has room: free where it is, or moved to a free spot.
  bool HasSpawnRoom(PayloadDrop& drop);
  bool IsKindAvailable(int32_t iKind);
  // The strikes' names: whether the kind's pool can supply a payload now,
  // and its first pooled object (its physics settings), null for none.
  bool HasFreePayload(int32_t iKind) { return IsKindAvailable(iKind); }
  BasePayload* GetPayloadTemplate(int32_t iKind) const;

  // --- queries ---
  // The radius within which the equipment's placed payload arms: the
  // first pooled mine's for Mine and TankMine, the first pooled gun's sight
  // range for SentryGun and SentryGunLite; any other equipment, or a kind
  // without a pool, is reported and answers 3.4028235e38.
  float GetArmedRadius(int32_t iEquip);
  // The largest armed radius of the pooled mine and sentry gun kinds, found
  // at Initialize; 0 (reported) when no such kind has one.
  float GetMaxArmedRadius() const;
  // The same without the report (0 when no kind has one).
  float PeekMaxArmedRadius() const { return m_fMaxArmedRadius; }
  // Of the equipment's first pooled payload's explosion: the larger of its
  // shock and push reaches, and its greatest shock damage; 0 without one.
  float GetExplosionRange(int32_t iEquip);
  float GetMaxShockDamage(int32_t iEquip);
  // How far the placement search keeps other objects from a payload of the
  // equipment's kind (an electromagnet's range): the first pooled
  // payload's answer, 0 without one.
  float GetPlacementAvoidRadius(int32_t iEquip);
  BasePayload* GetFirstOfKind(int32_t iKind);
  BasePayload* GetPayloadByHandle(uint32_t uHandle);
  bool IsHandleInPlay(uint32_t uHandle);
  int32_t GetVisionTeam(uint32_t uHandle);
  bool GetFuseTime(uint32_t uHandle, float& fTime);
  uint32_t GetPositionsOfKind(int32_t iKind, float* pXY, uint32_t uMax);
  float GetRandom(uint32_t uIndex) const { return m_Ld.m_SharedRandoms[uIndex & 15u]; }
  uint32_t GetRoundRandomWord() const { return m_Ld.m_RoundRandomWord; }
  void SetRoundRandomWord(uint32_t uWord) {
    m_Ld.m_RoundRandomWord = uWord;
    MarkLogicalDataWritten();
  }
  bool IsKindSettled(int32_t iKind);
  bool AnyPayloadHoldsTurnEnd() const;
  // The round is running: tells every pooled payload.
  void NotifyRoundStart();
  // The round is over: tells every pooled payload.
  void NotifyRoundEnd();
  void NotifyTurnStart();
  // A legacy weapon's burst is over: outside a simulation the turn's
  // equipment counts as used. The kind must lie in 1..81.
  void NoteLegacyFire(uint32_t uPayloadKind);
  // Each payload in play that takes gadget input may clear the query's
  // permissions; entries whose payload left play are dropped from the lists.
  void QueryPayloadPermissions(PayloadInputQuery& rQuery);
  // The round's tally for the log (not logical): drops outside AI
  // simulations, and those that took a camera activity the flow waits on.
  void NoteDrop(bool bHoldsFlow) {
    ++m_uDrops;
    if (bHoldsFlow) ++m_uFlowDrops;
  }
  uint32_t GetPoolSize(int32_t iKind) const;
  uint32_t GetTotalPooled() const;

  // --- the earlier form's names, kept for their callers ---
  bool IsAnyPayloadActive() const { return AnyPayloadHoldsTurnEnd(); }
  uint32_t Spawn(const SpawnParams& params);
  bool Remove(uint32_t uHandle);
  uint32_t GetNumTrackedPayloads() const;
  uint32_t GetTrackedPayload(uint32_t uIndex) const;
  bool GetPayloadPosition(uint32_t uHandle, float& fX, float& fY);
  int32_t GetPayloadTeam(uint32_t uHandle);
  uint32_t GetPayloadPositions(int32_t iKind, float* pXY, uint32_t uMax) {
    return GetPositionsOfKind(iKind, pXY, uMax);
  }

  const PayloadData& GetData() const { return m_Ld; }
  // Every write of the block is one of this class's functions, and each
  // marks it: a quiet manager keeps its per-tick checksum hash.
  bool MarksLogicalWrites() const override { return true; }
  TASK_DECLARE_LOGICAL_DATA()
  // A block from outside: every listed handle names a pooled payload.
  bool IsValidBlock(const PayloadData& data) const;

 private:
  bool FindSpawnSpace(PayloadDrop& drop, SpawnSpace& eSpace);
  BasePayload* Spawn(const PayloadDrop& drop);
  bool IsKindSettledDepth(int32_t iKind, int32_t iDepth);
  bool PlaceRandomly(BasePayload& payload, int32_t iKind, uint32_t uCount);
  // Physics task types a randomly placed object keeps its distance from.
  static constexpr uint32_t kPlaceAvoidCreatures = 1u << 2;
  static constexpr uint32_t kPlaceAvoidVehicles = 1u << 20;
  static constexpr uint32_t kPlaceAvoidStaticGuns = 1u << 21;

  PayloadData m_Ld;
  float m_fMaxArmedRadius = 0.0f;
  uint32_t m_uDrops = 0;
  uint32_t m_uFlowDrops = 0;
  struct Pool {
    bool m_Replace = false;
    std::vector<QebPtr<BasePayload>> m_Objects;
  };
  Pool m_Pools[kPayload_Max];
  static inline PayloadMan* c_pTheInstance = nullptr;
  static inline SimulationDropHook c_pfnSimulationDrop = nullptr;
  static inline SimulationSpawnHook c_pfnSimulationSpawn = nullptr;
  static inline SimulationStatusHook c_pfnSimulationStatus = nullptr;
};
