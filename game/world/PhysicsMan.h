// The manager of every object that moves under the physics step.
//
// It hands out collision ids (never reused, at most kMaxEntities per round)
// and keeps the table from id to entity, one main list of the entities in
// play and one list per task type; once per logic tick it runs each active
// entity's physics job, inline or on the game job pool ("ThreadedCollision");
// it answers the collision queries (at a point, along a line, in a range,
// under a mask) and hands explosions to the entities they reach. Its world
// constants and lists are its 25836-byte logical block.
//
// Lists and registration change on the logic thread only, never while jobs
// run; jobs read other entities at their previous positions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "game/tasktree/BaseManager.h"
#include "game/world/CollisionMask.h"
#include "qeb/xapp/XEntityClass.h"

class EntityBoxTable;
class PhysicsEntity;
struct ExplosionDesc;

inline constexpr GUID CLSID_PhysicsMan = {0x78F1109E, 0x0763, 0x4ACD, {0xA5, 0x27, 0xC9, 0xB4, 0x3E, 0x44, 0x5B, 0xF7}};

class PhysicsMan : public BaseManager {
  QEB_DECLARE_CLASS_RECORD(PhysicsMan, XEntityClass)

 public:
  static constexpr uint32_t kMaxEntities = 3200;
  static constexpr uint32_t kTypeListCapacity = 128;
  static constexpr int32_t kNumTypeLists = 25;
  static constexpr uint32_t kInvalidObjIndex = 0xFFFFFFFFu;
  static constexpr uint32_t kInvalidSimID = 0xFFFFFFFFu;
  static constexpr int32_t kReportLines = 26;

  template <uint32_t N>
  struct EntityList {
    uint32_t m_TailIndex;
    uint32_t m_NextFreeIndex;
    uint32_t m_ColEntIDs[N];

    void Reset();
    bool AddObj(uint32_t uID);
    bool RemoveObj(uint32_t uID);
    // Indexes, invariants and ids below uNumEntities (or empty).
    bool IsValid(uint32_t uNumEntities) const;
  };
  using MainList = EntityList<kMaxEntities>;
  using TypeList = EntityList<kTypeListCapacity>;

  struct Data {
    uint8_t m_EntitiesLocked;
    uint8_t m_ListsChanged;
    uint8_t m_Reserved[2];
    MainList m_MainList;
    TypeList m_TypeLists[kNumTypeLists];
    uint32_t m_TickCounter;
    float WorldGravity;
    float WorldFriction;
    float WorldMaxWind;
    float ProjectileSpinSpeed;
    float MaxRopeSpeed;
  };
  static constexpr uint32_t kOwnDataSize = 25836;

  PhysicsMan();
  ~PhysicsMan() override;

  static PhysicsMan* GetMainInstance() { return c_pMainInstance; }
  static void SetMainInstance(PhysicsMan* pManager);
  // The explosion manager's apply hook: the main instance's ApplyExplosion
  // (0 damage without one).
  static int32_t ApplyExplosionToMain(const ExplosionDesc& desc);
  // Start-up: routes the explosion manager's apply hook here and names,
  // through the log line callback, what the world cannot do yet.
  static void InstallStartUpHooks(void (*pfnLog)(const char* pszLine));
  // Puts an entity's job on the game job pool (inline while the pool is not
  // part of the tick).
  static void QueueJob(PhysicsEntity* pEntity);

  void Initialize() override;
  uint32_t GetUpdateFlags() override { return kUpdateLogical; }
  float LogicUpdate(float fLogicalTime) override;
  float GraphicalUpdate(float fGraphicalTime) override;
  void OnRemoved() override;
  int32_t GetSimulationID() override { return static_cast<int32_t>(m_uSimulationID); }
  void RegisterLogicalRanges() override;
  TASK_DECLARE_LOGICAL_DATA()
  // Each list up to its tail only: the slots past it are empty by the
  // lists' own rule (EntityList::IsValid), so they add nothing.
  uint32_t SaveSummedData(uint8_t* pOut) override;
  void StreamSummedData(TickSums::Stream& rStream) override;

  virtual void AddToLists(PhysicsEntity* pEntity);
  virtual void RemoveFromLists(PhysicsEntity* pEntity);
  virtual void ChangeTaskType(PhysicsEntity* pEntity, int32_t iNewType);
  virtual bool CanInsert(int32_t iType);
  virtual PhysicsEntity* CheckEntityCollision(PhysicsEntity* pEntity, float x, float y, bool bIncludeIgnored);
  virtual PhysicsEntity* CheckEntityCollisionTypes(PhysicsEntity* pEntity, float x, float y, uint32_t uTypeMask,
                                                   bool bIncludeIgnored);
  virtual PhysicsEntity* FindEntityOverlappingMask(int32_t iMaskId, float x, float y, uint32_t uTypeMask);

  void SetSimulationID(uint32_t uSimID);
  void BeginSimulation();
  void EndSimulation();
  bool IsSimulationRunning() const { return m_bSimulationRunning; }
  void SimulateEntity(PhysicsEntity* pEntity);
  void CopyEntitiesFromMain();
  // A simulation copy takes the place of the real entity with its id.
  void InsertPhantom(PhysicsEntity* pPhantom);
  // Unless kept, the main list's simulation copies give their places back
  // to the main instance's entities.
  void RelinkPhantoms(bool bKeep);

  uint32_t RegisterObj(PhysicsEntity* pEntity);
  PhysicsEntity* GetEntity(uint32_t uID);
  // The table entry as it is (null when empty or past the end), unreported:
  // for scans that visit every id.
  PhysicsEntity* PeekEntity(uint32_t uID) const { return uID < m_NumEntities ? m_Entities[uID] : nullptr; }
  // A destroyed entity's table entry is emptied (its id is not reused), so
  // that nothing reaches it through the table afterwards.
  void ForgetEntity(PhysicsEntity* pEntity);
  void LockEntities();
  bool IsEntitiesLocked() const { return m_Ld.m_EntitiesLocked != 0; }
  uint32_t GetNumEntities() const { return m_NumEntities; }
  uint32_t GetMainListCount() const { return m_Ld.m_MainList.m_TailIndex; }
  PhysicsEntity* GetMainListEntity(uint32_t uSlot);
  uint32_t GetTypeListCount(int32_t iList);
  PhysicsEntity* GetTypeListEntity(int32_t iList, uint32_t uSlot);
  PhysicsEntity* GetLandEntity();
  const MainList& GetMainList() const { return m_Ld.m_MainList; }
  const TypeList* GetTypeList(int32_t iList);

  PhysicsEntity* GetNextEntityInRange(const CollisionVec2& worldPoint, float fRadius, uint32_t uTypeMask,
                                      int32_t* pListIndex, uint32_t* pSlotIndex);
  PhysicsEntity* GetFirstEntityInRange(const CollisionVec2& worldPoint, float fRadius, uint32_t uTypeMask,
                                       int32_t* pListIndex, uint32_t* pSlotIndex);
  PhysicsEntity* GetEntityAtPoint(const CollisionVec2& worldPoint, uint32_t uTypeMask);
  PhysicsEntity* GetFirstEntityOnLine(const CollisionVec2& worldFrom, CollisionVec2& worldTo, uint32_t uTypeMask);
  // Applies the explosion to every entity in its range; answers the damage
  // it added to creatures.
  int32_t ApplyExplosion(const ExplosionDesc& desc);

  void UpdateEntityFromJob(PhysicsEntity* pEntity, int32_t iUpdateKey);
  // The step of one entity: rest, sea, gravity, wind and friction, the
  // sweep with its contact responses, spin and the rest countdown. Writes
  // only the stepped entity, so steps of many entities run at once.
  void LogicUpdateEntity(PhysicsEntity* pEntity);
  // Moves the entity one pixel at a time along timeLeft × velocity and stops
  // in the last free pixel before a blocking entity, which it answers with
  // the contact direction (1 up, 2 right, 3 down, 4 left); timeLeft keeps
  // the part of the path not covered.
  PhysicsEntity* SweepEntity(PhysicsEntity* pEntity, int32_t& iDirection, float& fTimeLeft);
  // The broad phase of one sweep: the ids, list by list in list order, of
  // the entities that the entity's mask could meet at some point of the
  // legacy rectangle [xMin, xMax] × [yMin, yMax], which must hold every
  // point the sweep tests with at least one unit to spare on each side.
  // Nothing that the collision test reads of other entities changes during
  // a sweep, so testing these ids answers what testing the whole lists
  // would, in the same order.
  struct SweepCandidates {
    // Bit i: type list i has an id among the candidates.
    uint32_t m_ListsHeld = 0;
    uint32_t m_ListBegin[kNumTypeLists + 1];
    uint32_t m_IDs[kNumTypeLists * kTypeListCapacity];
  };
  void GatherSweepCandidates(PhysicsEntity* pEntity, float xMin, float yMin, float xMax, float yMax,
                             uint32_t uTypeMask, SweepCandidates& out);
  // CheckEntityCollisionTypes over the gathered ids only.
  PhysicsEntity* CheckSweepCandidates(PhysicsEntity* pEntity, float x, float y, uint32_t uTypeMask,
                                      const SweepCandidates& candidates);
  void IntegrateEntity(PhysicsEntity* pEntity);
  void IntegrateRopedEntity(PhysicsEntity* pEntity);
  void IntegrateAny(PhysicsEntity* pEntity);
  // The pull of the electromagnets within kMagnetReach of a magnetic
  // entity: each active magnet's force, scaled by the entity's remaining
  // magnet strength, its magnet factor and its mass, pushes it; the
  // strength then wears off over the entity's magnet decay time. Answers
  // whether a magnet acted.
  bool ApplyElectromagnets(PhysicsEntity* pEntity);
  static constexpr float kMagnetReach = 500.0f;
  // The rope of a hanging entity: its geometry from the rope points (kept
  // with the entity), whether the anchor or a wrap point has lost its land,
  // one swing of the free part about its pivot (answers what blocked it;
  // timeLeft keeps the part of the tick not swung), and the whole rope step
  // of a tick (at most kMaxRopeSwings swings).
  bool UpdateRopeGeometry(PhysicsEntity* pEntity);
  bool IsRopeDetached(PhysicsEntity* pEntity);
  PhysicsEntity* SwingRope(PhysicsEntity* pEntity, float& fTimeLeft);
  void StepRope(PhysicsEntity* pEntity);
  static constexpr int32_t kMaxRopeSwings = 10;
  // True when the sea took the entity over this tick (no gravity then).
  bool UpdateSea(PhysicsEntity* pEntity, bool bWasInSea);
  // Runs a fall backwards from the target position up to releaseY: where a
  // dropped object must start to land there. A fall that climbs no higher
  // (no friction left) stops after kMaxBacktrackSteps.
  static void BacktrackFall(float fWind, float fGravity, float fFriction, float fReleaseY, float vx, float vy,
                            CollisionVec2& position);
  static constexpr float kEpsilon = 1.0f / 65536.0f;
  static constexpr int32_t kMaxSweeps = 1000;
  static constexpr int32_t kMaxBacktrackSteps = 100000;

  const Data& GetData() const { return m_Ld; }
  bool IsThreadedCollision() const { return m_bThreadedCollision; }
  void SetThreadedCollision(bool b) { m_bThreadedCollision = b; }
  bool IsUsageDebugging() const { return m_bEnableEntityUsageDebugging; }
  void SetUsageDebugging(bool b) { m_bEnableEntityUsageDebugging = b; }
  const std::string& GetReportLine(int32_t i) const { return m_ReportLines[i]; }
  // Checks a block from outside against this manager's table.
  bool IsValidData(const Data& d) const;

  // Change stamps, for scans that keep their own copy of what an entity's
  // distance reads (its saved position, mask and task type) and of the id
  // table, so that they can tell whether that copy still holds. Changes
  // are counted per task type (types from 32 up share one count), and
  // every change to an id table, a restored entity block included, counts
  // for all types. The stamp of a type set (bit n = type n) grows with
  // every change that concerns it; counts are shared by every manager and
  // thread, so another's changes can only make a copy look stale.
  static uint64_t GetChangeStamp(uint32_t uTypeSet);
  static void NoteEntityChange(int32_t iType);
  static void NoteTableChange();
  // This manager's packed copy of entity boxes for scans of a type set
  // (one per set, made on first use, at most kMaxBoxTables; the scan
  // refreshes it).
  EntityBoxTable& GetBoxTable(uint32_t uTypeSet);
  static constexpr uint32_t kMaxBoxTables = 4;

 private:
  bool ListIndexOk(int32_t iList) const;
  // The entity of a listed id (not kInvalidObjIndex); a listed id without
  // an entity is reported and gives null.
  PhysicsEntity* ListedEntity(uint32_t uID) const {
    PhysicsEntity* p = PeekEntity(uID);
    if (p == nullptr) ReportMissingEntity();
    return p;
  }
  static void ReportMissingEntity();
  // The collision test over the type lists, or over the ids of a sweep's
  // broad phase when given.
  PhysicsEntity* FindFirstOverlap(PhysicsEntity* pEntity, float x, float y, uint32_t uTypeMask,
                                  bool bIncludeIgnored, const SweepCandidates* pCandidates);
  void RebuildUsageReport();

  PhysicsEntity* m_Entities[kMaxEntities];
  uint32_t m_NumEntities;
  bool m_bThreadedCollision;
  bool m_bSimulationRunning;
  uint32_t m_uSimulationID;
  bool m_bUseNewRopePrawnReboundFix;
  Data m_Ld;
  bool m_bEnableEntityUsageDebugging;
  std::string m_ReportLines[kReportLines];
  float m_ReportFractions[kReportLines];
  std::unique_ptr<EntityBoxTable> m_apBoxTables[kMaxBoxTables];
  uint32_t m_auBoxTableSets[kMaxBoxTables] = {};
  static inline PhysicsMan* c_pMainInstance = nullptr;
};

static_assert(sizeof(PhysicsMan::Data) == PhysicsMan::kOwnDataSize);
static_assert(offsetof(PhysicsMan::Data, m_MainList) == 4);
static_assert(offsetof(PhysicsMan::Data, m_MainList.m_NextFreeIndex) == 8);
static_assert(offsetof(PhysicsMan::Data, m_MainList.m_ColEntIDs) == 12);
static_assert(offsetof(PhysicsMan::Data, m_TypeLists) == 12812);
static_assert(sizeof(PhysicsMan::TypeList) == 520);
static_assert(offsetof(PhysicsMan::Data, m_TickCounter) == 25812);
static_assert(offsetof(PhysicsMan::Data, WorldGravity) == 25816);
static_assert(offsetof(PhysicsMan::Data, WorldFriction) == 25820);
static_assert(offsetof(PhysicsMan::Data, WorldMaxWind) == 25824);
static_assert(offsetof(PhysicsMan::Data, ProjectileSpinSpeed) == 25828);
static_assert(offsetof(PhysicsMan::Data, MaxRopeSpeed) == 25832);
