/*
 * Sets up and runs matches headlessly on the calling thread, one logic step at a time.
 * BuildMatchSpec fills the global MatchSpec, FlowHarness prepares the singletons and task
 * managers, and RunMatch creates the flow objects whose class ids the spec holds, so the spec has
 * to be built before RunMatch reads it. FlowHarness keeps the clock and root, while RunMatch
 * gathers signals, deaths, winner and checksums as it ticks. Much of the state is process-wide,
 * which is why the harness resets it both on construction and on destruction, and why harnesses
 * follow one another rather than overlap.
 */
#include "tests/game/match/MatchFlowHarness.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/worldsystem/WS_System.h"
#include "game/ai/AICommands.h"
#include "game/ai/AIInfluenceMap.h"
#include "game/ai/AIInfluenceMapCell.h"
#include "game/ai/AIMan.h"
#include "game/ai/AIPayloadMan.h"
#include "game/ai/AIPhantomZarn.h"
#include "game/ai/AISimulationState.h"
#include "game/app/GameJobPool.h"
#include "game/app/GameState.h"
#include "game/app/GameGuiBoot.h"
#include "game/app/GameTickSteps.h"
#include "game/gui/GameGuiResources.h"
#include "game/gui/GuiCore.h"
#include "game/audio/BaseSound.h"
#include "game/audio/CommentaryMan.h"
#include "game/audio/SoundMan.h"
#include "game/creatures/BaseZarnPlacerLogic.h"
#include "game/creatures/ZarnMan.h"
#include "game/creatures/ZarnSpeechMan.h"
#include "game/creatures/ZarnTracker.h"
#include "game/effects/BaseBackground.h"
#include "game/effects/EffectsMan.h"
#include "game/effects/FlameMan.h"
#include "game/effects/Giblet.h"
#include "game/effects/GibletMan.h"
#include "game/effects/GibletPool.h"
#include "game/effects/ParticleMan.h"
#include "game/effects/WaterMan.h"
#include "game/equipment/CraftingMan.h"
#include "game/equipment/ExplosionMan.h"
#include "game/equipment/PayloadMan.h"
#include "game/frontend/UISettings.h"
#include "game/frontend/ZarnHUDMan.h"
#include "game/gadgets/GadgetMan.h"
#include "game/input/LogicalGuiInput.h"
#include "tests/game/input/LogicalGuiInputFeed.h"
#include "game/input/UserMan.h"
#include "game/match/ActivityMan.h"
#include "game/match/BaseBriefLogic.h"
#include "game/match/BaseMatchEnder.h"
#include "game/match/BaseMatchLogic.h"
#include "game/match/BaseMatchStats.h"
#include "game/match/BaseRoundEnder.h"
#include "game/match/BaseRoundLogic.h"
#include "game/match/BaseRoundStats.h"
#include "game/match/BaseTurnEnder.h"
#include "game/match/BaseTurnLogic.h"
#include "game/match/BaseTurnStats.h"
#include "game/match/RoundEnderCrates.h"
#include "game/match/RoundEnderFastest.h"
#include "game/match/TurnLogic.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "game/progression/StatsMan.h"
#include "game/progression/TallyMan.h"
#include "game/render/CameraMan.h"
#include "game/render/NinjaRopeGraphicsMan.h"
#include "game/tasktree/DataSnapshot.h"
#include "game/tasktree/Trackable.h"
#include "game/tasktree/TickSums.h"
#include "game/teams/TeamLogic.h"
#include "game/vehicles/CrateMan.h"
#include "game/vehicles/VehicleMan.h"
#include "game/world/BackgroundMan.h"
#include "game/world/BuildingMan.h"
#include "game/world/LandPhysicsEntity.h"
#include "game/world/LandscapeObjectMan.h"
#include "game/world/LegacyLandscape.h"
#include "game/world/LegacyRagnavor.h"
#include "game/world/LegacyWeaponData.h"
#include "game/world/LegacyWeapons.h"
#include "game/world/PhysicsMan.h"
#include "qeb/stream/IXStorage.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xs/XDisplayManager.h"
#include "tests/game/gadgets/GadgetClassList.h"
#include "tests/game/vehicles/VehicleTestSupport.h"
#include "tests/support/MatchSpecSetup.h"
#include "tests/support/SourceData.h"

namespace matchflow_test {

void BuildMatchSpec(const SpecOptions& o) {
  matchspec_test::OpenRepairedForEdit();
  MatchSpec::SetNumTeams(o.uTeams);
  for (uint32_t t = 0; t < o.uTeams; ++t) {
    MatchSpec::SetTeamZarnCount(t, o.uZarnsPerTeam);
    for (uint32_t u = 0; u < o.uZarnsPerTeam; ++u) {
      MatchSpec::SetZarnHealth(t, u, 100);
      MatchSpec::SetZarnPlacementMode(t, u, static_cast<eZarnPlacementMode>(o.uPlacementMode));
    }
    // Both vectors may be shorter than the team count: a team past the end of aiTeams is no
    // computer team, and one past the end of aiCharacters gets the default name. With two teams
    // and aiTeams {true}, team 0 is the computer's and team 1 is not.
    const bool bAI = t < o.aiTeams.size() && o.aiTeams[t];
    const char* pszCharacter = t < o.aiCharacters.size() ? o.aiCharacters[t].c_str() : "Tapezarn";
    MatchSpec::SetTeamAICharacter(t, bAI ? pszCharacter : "");
    for (int32_t e : o.equip) MatchSpec::SetTeamEquip(t, e, o.uEquipAmmo, 0);
    MatchSpec::SetTeamIsZarnSelectEnabled(t, o.bZarnSelect);
  }
  // A non-empty list needs at least uTeams entries, because the loops below index it by team
  // without a bounds check.
  std::vector<uint32_t> alliances = o.alliances;
  if (alliances.empty())
    for (uint32_t t = 0; t < o.uTeams; ++t) alliances.push_back(t);
  // The count is the highest alliance index plus one, so gaps count too: {0, 2} gives three
  // alliances, and alliance 1 gets zero teams.
  uint32_t uAlliances = 0;
  for (uint32_t a : alliances) uAlliances = a + 1 > uAlliances ? a + 1 : uAlliances;
  MatchSpec::SetNumAlliances(uAlliances);
  for (uint32_t a = 0; a < uAlliances; ++a) {
    // n first counts the members, then restarts as the slot index, so the size is set before the
    // slots are filled. For {0, 1, 0}, alliance 0 gets size 2, with team 0 in slot 0 and team 2 in
    // slot 1.
    uint32_t n = 0;
    for (uint32_t t = 0; t < o.uTeams; ++t)
      if (alliances[t] == a) ++n;
    MatchSpec::SetNumAllianceTeams(a, n);
    n = 0;
    for (uint32_t t = 0; t < o.uTeams; ++t)
      if (alliances[t] == a) MatchSpec::SetAllianceTeam(a, n++, t);
  }
  MatchSpec::SetTurnTimeSecs(o.uTurnTimeSecs);
  MatchSpec::SetHotSeatTimeSecs(o.uHotSeatTimeSecs);
  MatchSpec::SetRoundTimeMins(o.uRoundTimeMins);
  MatchSpec::SetWaterRiseSetting(static_cast<eWaterRiseRate>(o.uWaterRise));
  MatchSpec::SetRoundsToWin(o.uRoundsToWin);
  MatchSpec::SetType(static_cast<eMatchType>(o.uType));
  if (!o.strMissionName.empty()) MatchSpec::SetMissionName(XString(o.strMissionName.c_str()));
  MatchSpec::SetLogicalRandomSeed(o.uSeed);
  MatchSpec::SetAIGangUpMode(o.bGangUp);
  MatchSpec::SetIsWindEnabled(true);
  MatchSpec::SetWindDirection(kWindDirection_Random);
  MatchSpec::SetWindPower(static_cast<eWindPower>(5));
  // These ids are looked up when the flow objects are created, so the classes behind them must be
  // registered by then; the FlowHarness constructor does that.
  MatchSpec::SetMatchLogicGuid(*BaseMatchLogic::c_class.GetClassId());
  MatchSpec::SetMatchEnderGuid(*BaseMatchEnder::c_class.GetClassId());
  MatchSpec::SetRoundLogicGuid(o.bRoundIsBrief ? *BaseBriefLogic::c_class.GetClassId()
                                               : *BaseRoundLogic::c_class.GetClassId());
  MatchSpec::SetRoundEnderGuid(*BaseRoundEnder::c_class.GetClassId());
  MatchSpec::SetTurnEnderGuid(*BaseTurnEnder::c_class.GetClassId());
  MatchSpecDebug::EndHack();
  MatchSpec::LockMatch();
}

void RegisterFlowClasses() {
  QebClass* const kClasses[] = {
      &BaseFlowLogic::c_class,
      &BaseFlowEnder::c_class,
      &BaseMatchLogic::c_class,
      &BaseMatchEnder::c_class,
      &BaseRoundLogic::c_class,
      &BaseRoundEnder::c_class,
      &RoundEnderFastest::c_class,
      &RoundEnderCrates::c_class,
      &BaseTurnLogic::c_class,
      &TurnLogic::c_class,
      &BaseBriefLogic::c_class,
      &BaseTurnEnder::c_class,
      &ActivityMan::c_class,
      &BaseTurnStats::c_class,
      &BaseRoundStats::c_class,
      &BaseMatchStats::c_class,
      &TeamLogic::c_class,
      &ZarnMan::c_class,
      &BaseZarnPlacerLogic::c_class,
      &ZarnTracker::c_class,
      // The round's gameplay managers.
      &ZarnSpeechMan::c_class,
      &ExplosionMan::c_class,
      &PayloadMan::c_class,
      &FlameMan::c_class,
      &CraftingMan::c_class,
      &GadgetMan::c_class,
      &VehicleMan::c_class,
      &CrateMan::c_class,
      &AIMan::c_class,
      &AIInfluenceMap::c_class,
      &LandscapeObjectMan::c_class,
      &BuildingMan::c_class,
      &AIInfluenceMapCell::c_class,
      &AISimulationState::c_class,
      &AIPhantomZarn::c_class,
      &AIPayloadMan::c_class,
      // The round's presentation managers.
      &CameraMan::c_class,
      &EffectsMan::c_class,
      &GibletMan::c_class,
      &GibletPool::c_class,
      &Giblet::c_class,
      &WaterMan::c_class,
      &ZarnHUDMan::c_class,
      &CommentaryMan::c_class,
      &NinjaRopeGraphicsMan::c_class,
      &SoundMan::c_class,
      &BaseSound::c_class,
      // Statistics, tallies and the interface settings.
      &StatsMan::c_class,
      &TallyMan::c_class,
      &UISettings::c_class,
      // The game world: the legacy layer and the physics manager.
      &PhysicsMan::c_class,
      &LegacyRagnavor::c_class,
      &LegacyLandscape::c_class,
      &LandPhysicsEntity::c_class,
      &LegacyWeaponData::c_class,
      &LegacyWeapons::c_class,
      &BackgroundMan::c_class,
      &BaseBackground::c_class,
  };
  // The registry outlives a harness and each new harness comes through here again, so classes it
  // already knows are skipped.
  for (QebClass* p : kClasses)
    if (Qebmo::GetInstance()->FindClass(*p->GetClassId()) == nullptr) Qebmo::GetInstance()->RegisterClass(p);
  // The gadget manager's kinds and its creature selection.
  gadgettest::RegisterGadgetClasses();
  // The vehicle pool's objects.
  vehicletest::RegisterVehicleClasses();
  // The crate pool's kinds and the landscape's placement search.
  vehicletest::RegisterCrateClasses();
}

namespace {
// The sink is a plain function with no context argument, so it reaches the recorder's storage
// through the static Lines(). The text is copied into a string, and psz need not outlive the call.
void LineSink(const char* psz) { FlowRecorder::Lines().push_back(psz); }
}  // namespace

// The lists are shared by all recorders, so constructing one discards what an earlier one
// gathered. They are cleared before the sink is installed, so no new line is lost.
FlowRecorder::FlowRecorder() {
  Lines().clear();
  Traces().clear();
  SetMatchFlowLogSink(&LineSink);
}
// Detaches the sink but leaves the lists alone: recorded lines stay readable until the next
// recorder is made.
FlowRecorder::~FlowRecorder() { SetMatchFlowLogSink(nullptr); }
std::vector<std::string>& FlowRecorder::Lines() {
  static std::vector<std::string> s;
  return s;
}
std::vector<std::string>& FlowRecorder::Traces() {
  static std::vector<std::string> s;
  return s;
}
// Matches text as a case-sensitive substring of a single line; text spread over two recorded lines
// is not found.
bool FlowRecorder::HasLine(const std::string& text) const {
  for (const std::string& s : Lines())
    if (s.find(text) != std::string::npos) return true;
  return false;
}

// Resets what an earlier harness may have left, then builds the engine manager, the game's task
// manager and the root in that order. Users must be added after construction, since the user list
// is cleared here.
FlowHarness::FlowHarness() {
  // The program's tick steps and snapshot state sources, over the world
  // system that the program makes at start-up.
  WS_System::GetInstance();
  // Input the tests feed reaches the tree at the GUI pump's place in the
  // tick.
  logicalinputtest::InstallPumpFeed();
  GameTickSteps::Install(nullptr);
  RegisterFlowClasses();
  Trackable::ClearAll();
  TaskObject::SetCreationEnabled(true);
  UserMan::GetInstance()->Clear();
  // The GUI runs as the program's boot leaves it, before any user joins:
  // the users' input reaches the match through its pump and focus.
  if (!Gui::IsInited()) m_bGuiBooted = SUCCEEDED(GameGuiBoot());
  GameState::GetInstance()->Reset();
  GameState::GetInstance()->RequestState(kGameState_InMatch);
  m_pEngine = new TaskManager;
  m_pTaskMan = new TaskMan;
  m_pTaskMan->OnTaskBirth();
  TaskMan::SetSnapshotWork(&DataSnapshot::ProcessToDos);
  m_pRoot = new BaseManager;
  m_pTaskMan->SetRoot(m_pRoot.Get());
  // An existing catalogue is reused, and m_pParticles then stays null, so the destructor releases
  // only a catalogue this harness made.
  if (ParticleMan::GetInstance() == nullptr) {
    m_pParticles = new ParticleMan;
    const std::string strFolder = test_support::SourceDataFolder() + "/Particles/";
    IXStorage* pFiles = QebGetDefaultFileSystem();
    // The destructor leaves the alias in place, so one from an earlier harness is dropped before
    // it is added again.
    pFiles->RemoveAlias("particles");
    pFiles->AddAlias("particles", strFolder.c_str(), nullptr);
    m_pParticles->Load();
  }
}

// The tree is emptied while both managers still exist, and the static hooks are removed before the
// objects go. The explicit resets let the root go before the particle catalogue; implicit member
// destruction would release the catalogue first.
FlowHarness::~FlowHarness() {
  m_pTaskMan->LockTaskTree(false);
  TaskMan::RemoveAllChildren(m_pRoot.Get());
  m_pTaskMan->RemoveRoot();
  TaskMan::SetSnapshotWork(nullptr);
  GameTickSteps::Uninstall();
  logicalinputtest::UninstallPumpFeed();
  LogicalGuiInput::Shutdown();
  // A GUI that was already running when this harness was made is left running.
  if (m_bGuiBooted) ReleaseGameGuiResources();
  m_pRoot = nullptr;
  m_pParticles = nullptr;
  m_pTaskMan = nullptr;
  m_pEngine = nullptr;
  TaskObject::SetCreationEnabled(true);
  UserMan::GetInstance()->Clear();
  GameState::GetInstance()->Reset();
}

// The clock carries on across calls, so Tick(2) reaches the same time as two calls of Tick(). Time
// advances before the update, so the first tick runs at one logic step, not at zero.
void FlowHarness::Tick(uint32_t uCount) {
  for (uint32_t i = 0; i < uCount; ++i) {
    m_fTime += TaskMan::kLogicStep;
    m_pTaskMan->LogicalUpdate(m_fTime);
    // As the engine's task manager after each tick, on this thread: the
    // logical displays (the world's destruction passes draw in one).
    if (XDisplayManager* pDisplays = XDisplayManager::PeekInstance())
      pDisplays->UpdateLogicalDisplays(m_fTime);
    // The program's engine task manager runs the AI service once per tick
    // beside the game's task manager; this harness has no engine loop.
    AIMan* pAI = AIMan::GetInstance();
    // With no AI manager the tick ends here, its logical update and displays already done.
    if (pAI == nullptr) continue;
    // Only the ticks that think are timed.
    const AICommandStack& rPlan = pAI->GetProcessor().GetStack();
    // The plan is examined before the update, which may change it. IsEmpty is tested ahead of
    // Peek(0), so an empty stack is never peeked.
    if (m_pAIUpdateTimes == nullptr || rPlan.IsEmpty() || AICommandGroupOf(rPlan.Peek(0)) != kAIGroup_Think) {
      pAI->LogicalUpdate(m_fTime);
      continue;
    }
    const auto start = std::chrono::steady_clock::now();
    pAI->LogicalUpdate(m_fTime);
    m_pAIUpdateTimes->push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}


// Hashes the saved bytes plus the header, not the whole buffer: m_Snapshot is reused, and bytes
// past that length must not affect the result.
uint32_t FlowHarness::TreeChecksum() {
  const uint32_t uSaved = m_pTaskMan->SaveSnapshot(m_Snapshot, 0);
  return HashSnapshot(m_Snapshot.data(), uSaved + TaskMan::kSnapshotHeaderSize);
}

// Runs compare their per-tick checksums with each other, never with stored
// values, so any well-mixed hash serves: the tick sums' own hash of bytes,
// library code built optimised. (The game's digest of a whole tree snapshot,
// a megabyte with every payload pool, cost most of the match tests' time,
// and a hash of the test's own, built as test code without optimisation,
// still a quarter of it.)
uint32_t FlowHarness::HashSnapshot(const uint8_t* pData, size_t uSize) {
  const uint64_t uHash = TickSums::HashBytes(pData, static_cast<uint32_t>(uSize));
  // Folds the upper half into the lower so that all 64 bits count: 0x0000000100000003 becomes 1 ^
  // 3 = 2.
  return static_cast<uint32_t>(uHash ^ (uHash >> 32));
}

MatchRun RunMatch(FlowHarness& harness, uint32_t uMaxTicks, bool bChecksums,
                  const std::function<void(uint32_t)>& onTick, bool bLastChecksum) {
  MatchRun run;
  QebPtr<TaskObject> pEnder = FlowCreateTaskObject(MatchSpec::GetMatchEnderGuid(), "test");
  QebPtr<TaskObject> pLogic = FlowCreateTaskObject(MatchSpec::GetMatchLogicGuid(), "test");
  // If either object can't be created, the caller gets an untouched result: no signals, uTicks 0,
  // iWinner -2 and bDead false.
  if (!pEnder || !pLogic) return run;
  auto* pFlowEnder = static_cast<BaseFlowEnder*>(pEnder.Get());
  auto* pFlowLogic = static_cast<BaseFlowLogic*>(pLogic.Get());
  harness.GetRoot()->AddChild(pEnder.Get());
  harness.GetRoot()->AddChild(pLogic.Get());
  pFlowLogic->Init(pFlowEnder);
  bool bOpened = false;
  // The break on death skips the increment, so uTicks is the index of the final tick: a match that
  // dies on its tenth tick gives uTicks 9 and ten signals. When the budget runs out, uTicks equals
  // uMaxTicks.
  for (; run.uTicks < uMaxTicks; ++run.uTicks) {
    // The game flow is updated before its children: it opens the match
    // logic the tick after it finds it initialised.
    if (!bOpened && pFlowLogic->IsSignalled(BaseFlowLogic::kSignal_Init)) {
      pFlowLogic->Open();
      bOpened = true;
    }
    if (onTick) onTick(run.uTicks);
    harness.Tick();
    run.signals.push_back(pFlowLogic->GetSignal());
    // Deaths and winner are copied out on every tick while their sources exist, so the last values
    // survive if the objects go away before the match ends. Without round statistics on any tick,
    // iWinner stays -2.
    if (ZarnMan* pZarns = ZarnMan::GetInstance(); pZarns != nullptr) run.uDeaths = pZarns->GetDeathCount();
    if (bChecksums) run.checksums.push_back(harness.TreeChecksum());
    if (BaseRoundStats* pRound = BaseRoundStats::GetInstance(); pRound != nullptr)
      run.iWinner = pRound->GetWinningAlliance();
    if (pFlowLogic->IsSignalled(BaseFlowLogic::kSignal_Dead)) {
      run.bDead = true;
      break;
    }
  }
  // Must come before the children are removed, or the checksum would describe an emptied tree. If
  // no tick ran, it stays 0.
  if (bChecksums && !run.checksums.empty())
    run.uLastChecksum = run.checksums.back();
  else if (bLastChecksum && !run.signals.empty())
    run.uLastChecksum = harness.TreeChecksum();
  TaskMan::RemoveAllChildren(harness.GetRoot());
  return run;
}

// The spec is rebuilt for each count, and each harness is destroyed at the end of its pass, before
// the next count is set. A match gets at most 60 * 60 * 4 = 14400 ticks. Afterwards the worker
// count is 1, whatever it was before.
std::vector<MatchRun> RunMatchOnWorkers(const SpecOptions& options, const std::vector<uint32_t>& workers,
                                        const std::function<void(uint32_t)>& onTick, bool bChecksums) {
  std::vector<MatchRun> runs;
  GameJobPool::InstallTickHook(true);
  for (const uint32_t uWorkers : workers) {
    GameJobPool::SetWorkerCount(uWorkers);
    BuildMatchSpec(options);
    FlowHarness harness;
    runs.push_back(RunMatch(harness, 60 * 60 * 4, bChecksums, onTick));
  }
  GameJobPool::InstallTickHook(false);
  GameJobPool::SetWorkerCount(1);
  return runs;
}

// User t is tied to team t. Call it after the harness is constructed, as the constructor clears
// the users. The caller's two pointers hold references of their own and should be released before
// the harness goes.
void AddLocalRound(FlowHarness& harness, uint32_t uTeams, QebPtr<BaseRoundEnder>& pEnder,
                   QebPtr<BaseRoundLogic>& pRound) {
  for (uint32_t t = 0; t < uTeams; ++t) {
    UserMan::GetInstance()->SetPeep(t, true, Sibling());
    UserMan::GetInstance()->SetTeamPeep(t, t);
  }
  pEnder = new BaseRoundEnder;
  pRound = new BaseRoundLogic;
  harness.GetRoot()->AddChild(pEnder.Get());
  harness.GetRoot()->AddChild(pRound.Get());
  pRound->Init(pEnder.Get());
}

}  // namespace matchflow_test
