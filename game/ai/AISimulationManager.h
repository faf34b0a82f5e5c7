// The AI's simulations: private copies of the moving part of the match in
// which the thinking code plays candidate moves and shots out.
//
// A fixed set of simulations (ids 0..N-1) is made once per round; the mode
// says how many are in use, whether they use phantoms and whether their
// jobs may run on the game job pool. Look-ups by simulation id answer with
// a simulation's copies, and with the live objects for id -1. The main
// update is the window in which simulations may write logical data.
//
// Not linked under the game's task tree: the AI code drives it.
#pragma once

#include <cstdint>

#include "game/ai/AISimMode.h"
#include "game/tasktree/TaskObject.h"
#include "qeb/xbase/QebPtr.h"

class AIPayloadMan;
class AISimulationState;
class BaseVehicle;
class GadgetMan;
class PhysicsEntity;
class PhysicsMan;
struct ExplosionDesc;
class Zarn;

class AISimulationManager : public TaskObject {
 public:
  static constexpr int32_t kInvalidSimID = -1;
  // A runaway "AIMaxSimulations" option is cut here.
  static constexpr uint32_t kMaxSimulationsCap = 32;

  AISimulationManager();
  ~AISimulationManager() override;
  static AISimulationManager* GetInstance() { return c_pTheInstance; }
  // Whether the AI's main update is open now (false without a manager).
  static bool IsInMainUpdateNow();

  void Initialize() override;
  void OnRemoved() override;
  uint32_t GetUpdateFlags() override { return 0; }

  void SetSimMode(AISimMode mode);
  void EndSimMode(bool bKeepPayloads);
  AISimMode GetSimMode() const { return m_SimMode; }
  void BeginUpdate(int32_t iSimID);
  void EndUpdate(int32_t iSimID);
  void BeginMainUpdate() { BeginUpdate(kInvalidSimID); }
  void EndMainUpdate() { EndUpdate(kInvalidSimID); }
  void LockSimPhysics();

  uint32_t GetMaxSimulations() const { return m_MaxSimulations; }
  uint32_t GetNumSimulations() const { return GetNumSimulations(m_SimMode); }
  uint32_t GetNumSimulations(AISimMode mode) const;
  static const char* GetSimModeName(AISimMode mode);
  const char* GetSimModeName() const { return GetSimModeName(m_SimMode); }
  bool IsUsingPhantoms() const { return m_SimMode == AISimMode::kTraversal || m_SimMode == AISimMode::kShot; }
  bool IsSimulatingPayloads() const { return m_SimMode == AISimMode::kShot || m_SimMode == AISimMode::kLegacy; }
  bool IsThreadedSimEnabled(AISimMode mode) const;
  bool IsInMainUpdate() const;

  AISimulationState* GetSimState(int32_t iSimID) const;
  PhysicsMan* GetSimPhysicsMan(int32_t iSimID) const;
  AIPayloadMan* GetSimPayloadMan(int32_t iSimID) const;
  // The explosion manager's simulation hook (installed at start-up): a shot
  // simulation's explosion applies to that simulation's physics only; false
  // when no such simulation runs.
  static bool ApplyExplosionToSimulation(int32_t iSimID, const ExplosionDesc& desc);
  // The physics manager of the simulation with the id, for the gadgets
  // that fire inside it; null for any other id (never the main world's).
  static PhysicsMan* FindSimulationPhysics(int32_t iSimID);
  GadgetMan* GetSimGadgetMan(int32_t iSimID) const;
  Zarn* GetCurrentZarn(int32_t iSimID) const;
  Zarn* GetZarn(int32_t iSimID, int32_t iZarnIndex) const;
  Zarn* GetPhantomZarn(int32_t iSimID, int32_t iPhantomIndex) const;

  bool AddEntity(PhysicsEntity* pEntity, int32_t iSimID);
  // The simulation's phantom of the live vehicle (0), or -1.
  int32_t AddPhantomVehicle(BaseVehicle* pRealVehicle, int32_t iSimID);
  // Vehicle n as simulation iSimID sees it: its phantom vehicle when the
  // phantom in use stands for n (phantom modes only), else the live one.
  BaseVehicle* GetSimulationVehicle(int32_t iSimID, int32_t iVehicleIndex) const;
  int32_t AddPhantomZarn(Zarn* pRealZarn, int32_t iSimID);
  void ClearDynamicEntities(int32_t iSimID);
  void SimulatePhysics(int32_t iSimID);
  void UpdateSimulation(int32_t iSimID, float fTime);
  void EnableSimGadgets(bool bEnabled);
  // The round restarts from its start snapshot, which holds nothing of the
  // simulations: what of them outlives a think command goes back to the
  // round's start (AISimulationState::OnRoundRestart), so that the replayed
  // round's simulations draw what the first playing drew.
  void OnRoundRestart();

  void RaiseReaction(int32_t iBit) { m_Reactions |= 1u << (static_cast<uint32_t>(iBit) & 31u); }
  void RaiseReactions(uint32_t uMask) { m_Reactions |= uMask; }
  uint32_t TakeReactions() {
    const uint32_t u = m_Reactions;
    m_Reactions = 0;
    return u;
  }

 private:
  // Calls fn(state) for each simulation of the current mode.
  template <class Fn>
  void ForEachModeState(Fn&& fn);

  uint32_t m_MaxSimulations = 0;
  bool m_ThreadedSim[3] = {false, false, false};
  uint32_t m_MaxSimsPerMode[3] = {0, 0, 0};
  AISimMode m_SimMode = AISimMode::kInvalid;
  QebPtr<AISimulationState>* m_SimStates = nullptr;
  uint32_t m_Reactions = 0;
  static inline AISimulationManager* c_pTheInstance = nullptr;
};
