// A match run without a window: a MatchSpec, the engine and game task
// managers, the flow classes registered for creation by class id, and a root
// that hands a match over as the game flow does. Shared by the match flow
// tests and the game's main benchmark, so it does not use GoogleTest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/match/BaseFlowEnder.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseRoundEnder.h"
#include "game/match/BaseRoundLogic.h"
#include "game/tasktree/BaseManager.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebPtr.h"

class ParticleMan;

namespace matchflow_test {

struct SpecOptions {
  uint32_t uTeams = 2;
  uint32_t uZarnsPerTeam = 2;
  // Alliance of each team (teams 0..n-1); empty: one team per alliance.
  std::vector<uint32_t> alliances;
  std::vector<bool> aiTeams;
  // The CPU character of each computer team ("Tapezarn" where none given).
  std::vector<std::string> aiCharacters;
  // Equipment every team carries, with this ammunition and no delay.
  std::vector<int32_t> equip;
  uint8_t uEquipAmmo = 10;
  // Every team chooses its creature at the start of its turn.
  bool bZarnSelect = false;
  uint8_t uTurnTimeSecs = 2;
  uint8_t uHotSeatTimeSecs = 1;
  uint8_t uRoundTimeMins = 1;
  uint32_t uWaterRise = 0;
  uint32_t uRoundsToWin = 0;
  uint32_t uType = 0;
  // The mission the match set-up names ("" leaves the default).
  std::string strMissionName;
  uint32_t uSeed = 1234;
  bool bGangUp = false;
  bool bRoundIsBrief = false;
  // How the placer places every creature: 3, not at all, keeps the spread
  // the creature manager gives them across the world.
  uint32_t uPlacementMode = 3;
};

// Kill, Initialise, OpenMatch, repair, the options, LockMatch.
void BuildMatchSpec(const SpecOptions& options);
// Registers every class the flow creates by class id.
void RegisterFlowClasses();

// Records the flow's log lines and trace markers while alive.
class FlowRecorder {
 public:
  FlowRecorder();
  ~FlowRecorder();
  static std::vector<std::string>& Lines();
  static std::vector<std::string>& Traces();
  bool HasLine(const std::string& text) const;
};

// The engine and game task managers with a root, in match state.
class FlowHarness {
 public:
  FlowHarness();
  ~FlowHarness();
  void Tick(uint32_t uCount = 1);
  TaskMan* GetTaskMan() const { return m_pTaskMan.Get(); }
  TaskObject* GetRoot() const { return m_pRoot.Get(); }
  // Checksum of the whole tree's snapshot as it stands.
  uint32_t TreeChecksum();
  // The hash TreeChecksum takes of a tree snapshot's bytes.
  static uint32_t HashSnapshot(const uint8_t* pData, size_t uSize);
  // When set, each tick's AI thinking update appends its wall time in
  // seconds (benchmarks).
  void SetAIUpdateTimes(std::vector<double>* pTimes) { m_pAIUpdateTimes = pTimes; }

 private:
  QebPtr<TaskManager> m_pEngine;
  QebPtr<TaskMan> m_pTaskMan;
  QebPtr<BaseManager> m_pRoot;
  // The game's particle catalogue, as the program's flow loads it (payload
  // trails and creature effects take their handles from it).
  QebPtr<ParticleMan> m_pParticles;
  // Whether this harness started the GUI (and takes it down again).
  bool m_bGuiBooted = false;
  float m_fTime = 0.0f;
  // Reused by TreeChecksum: a tick's snapshot is large, and a fresh buffer
  // each tick costs more than the checksum.
  std::vector<uint8_t> m_Snapshot;
  std::vector<double>* m_pAIUpdateTimes = nullptr;
};

// The round pair a match logic makes for local teams: one user per team,
// the ender and the round under the harness's root, the round initialised
// (built and opened by later ticks).
void AddLocalRound(FlowHarness& harness, uint32_t uTeams, QebPtr<BaseRoundEnder>& pEnder,
                   QebPtr<BaseRoundLogic>& pRound);

// Creates the pair by class id under the root, Init, and runs ticks until
// the logic is at 7 (or the tick budget is spent), opening it at 3 as the
// game flow does. Records the logic's signal after every tick.
struct MatchRun {
  std::vector<int32_t> signals;
  std::vector<uint32_t> checksums;
  uint32_t uTicks = 0;
  int32_t iWinner = -2;
  uint32_t uDeaths = 0;
  bool bDead = false;
  // The checksum after the last tick (with every tick's, or on its own).
  uint32_t uLastChecksum = 0;
};
// onTick, when given, runs before each tick (outside it), as input would.
// Without every tick's checksum, bLastChecksum takes the last tick's alone.
MatchRun RunMatch(FlowHarness& harness, uint32_t uMaxTicks, bool bChecksums,
                  const std::function<void(uint32_t)>& onTick = nullptr, bool bLastChecksum = false);
// Runs the match of options once per worker count, on the game's job pool,
// each in a fresh harness, with checksums unless told otherwise: one result
// per count, in order.
std::vector<MatchRun> RunMatchOnWorkers(const SpecOptions& options, const std::vector<uint32_t>& workers,
                                        const std::function<void(uint32_t)>& onTick = nullptr,
                                        bool bChecksums = true);

}  // namespace matchflow_test
