// The payload manager of one AI simulation: for each payload kind the AI can
// simulate, a small pool of ready-made payloads created once with the
// simulation. A launch in the simulation takes a free payload of its kind
// (or, where the pool allows it, the oldest one in play); the shot tests
// step every payload in play (PumpSimulation), end those that would keep a
// test waiting, and follow the path of the shot's payload. Between tests
// the pools are emptied again.
//
// A payload's handle is kind x 256 + its index in the pool. The pooled
// payloads take collision ids of their own in the live physics table
// before the round locks it (the simulations copy that table) and move in
// their simulation's physics manager.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/tasktree/BaseManager.h"
#include "qeb/xapp/XEntityClass.h"
#include "qeb/xbase/QebPtr.h"
#include "sys/base/SysTypes.h"

class BasePayload;
class DestructibleEntity;
class PhysicsMan;
struct AIShotSimData;
struct CollisionVec2;
struct PayloadDrop;
struct PayloadInputQuery;

inline constexpr GUID CLSID_AIPayloadMan = {
    0xB264DB99, 0x44FA, 0x4316, {0x96, 0x79, 0x33, 0x0E, 0xFD, 0x63, 0x70, 0xD0}};

class AIPayloadMan : public BaseManager {
  QEB_DECLARE_CLASS_RECORD(AIPayloadMan, XEntityClass)

 public:
  static constexpr int32_t kNumKinds = 82;
  static constexpr uint32_t kHandlesPerKind = 256;
  // Anything still in play after this much simulated time is removed.
  static constexpr float kMaxPayloadSecs = 20.0f;
  // The start-up line naming the pooled kinds that have no payload class
  // in this build (their pools stay empty); empty when every kind has one.
  static std::string LeastFormLine();

  // One pool of the table: kind, count and whether a full pool gives up its
  // oldest payload.
  struct PoolSpec {
    int32_t m_Kind;
    uint8_t m_Count;
    bool m_AllowReuse;
  };
  static constexpr uint32_t kNumPoolSpecs = 33;
  static const PoolSpec kPoolSpecs[kNumPoolSpecs];

  AIPayloadMan();
  ~AIPayloadMan() override;

  void Initialize() override;
  float LogicUpdate(float) override;
  void OnRemoved() override;
  int32_t GetSimulationID() override { return m_SimulationID; }
  void SetSimulationID(int32_t iSimID);
  void RegisterLogicalRanges() override;
  TASK_DECLARE_LOGICAL_DATA()

  // Fills the kind's pool with count payloads (an empty pool when the kind
  // has no class in this build); false when nothing was made.
  bool CreatePool(int32_t iKind, uint32_t uCount, bool bAllowReuse);
  // 0 and the payload to use, or E_FAIL (empty pool, or full without reuse).
  HRESULT FindFreePayload(int32_t iKind, BasePayload*& pOut);
  // Puts a payload of the drop's kind into play in this simulation.
  bool DropSimPayload(const PayloadDrop& drop);
  // Takes every payload out of play unless bKeep.
  void ResetPayloads(bool bKeep);
  // Every pooled payload's random latches emptied, as the round's pools
  // start (a restarted round draws again for its simulations).
  void EmptyRandomLatches();
  // Sets off the explosion of the equipment's payload kind at a world
  // point; the payload itself does not enter play.
  bool ExplodeAt(int32_t iEquip, const CollisionVec2& world);
  // One logic step of every payload in play; true when the test's payload
  // phase is over.
  bool PumpSimulation(AIShotSimData& simData);
  // A payload of an AI simulation (never a live one).
  static bool IsSimPayload(DestructibleEntity* pEntity);

  // Hands the query to every payload in play, pool by pool in kind order,
  // each adding what it permits; answers how many payloads were asked.
  uint32_t CollectPayloadStatus(PayloadInputQuery& rQuery);
  // The live payload manager's status hook: the query goes to that
  // simulation's pools (false when the simulation has none).
  static bool CollectSimulationStatus(int32_t iSimID, PayloadInputQuery& rQuery);

  uint32_t GetPoolSize(int32_t iKind) const;
  BasePayload* GetPooled(int32_t iKind, uint32_t uIndex) const;
  uint32_t CountInPlay() const;

  // The live payload manager hands drops of a simulation to this hook,
  // which finds the simulation's pools; installed with the AI.
  static BasePayload* RouteSimulationDrop(const PayloadDrop& drop);
  // The live payload manager's spawn-position search for a simulation's
  // drop: that simulation's free payload of the kind and its physics.
  static bool FindSimulationSpawnPayload(int32_t iSimID, int32_t iKind, BasePayload*& pPayload,
                                         PhysicsMan*& pPhysics);

 private:
  struct Pool {
    bool m_AllowReuse = false;
    std::vector<QebPtr<BasePayload>> m_Payloads;
  };
  BasePayload* Drop(const PayloadDrop& drop);
  void ForgetPayloads();

  uint8_t m_Ld = 0;
  static constexpr uint32_t kOwnDataSize = 1;
  Pool m_Pools[kNumKinds];
  int32_t m_SimulationID = -1;
};
