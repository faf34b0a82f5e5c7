/*
 * Runs one round as a numbered state machine: each LogicUpdate call handles the case for
 * m_RoundLd.m_State, and a case that must wait leaves the state as it is and is tried again at the
 * next logic step. States 0 to 4 build the round's managers as child tasks, 5 to 11 open it and
 * take the start snapshot, 12 is play, 13 to 19 deal with the end, the results and a restart, and
 * 20 to 25 take everything down. The turn ender and the round ender drive the end through their
 * signals. A restart has no state of its own: it restores the start snapshot, and the state number
 * comes back with the logical data. Drawing work is asked for through m_GraphicalState, which lies
 * outside that data.
 */
#include "game/match/BaseRoundLogic.h"

#include <algorithm>
#include <string>

#include "common/eventsystem/ES_System.h"
#include "common/eventsystem/XID.h"
#include "common/worldsystem/WS_RunTimeSceneGraph.h"
#include "common/worldsystem/WS_System.h"
#include "game/ai/AIInfluenceMap.h"
#include "game/ai/AIMan.h"
#include "game/ai/AISimulationManager.h"
#include "game/app/GameApp.h"
#include "game/app/GameOptions.h"
#include "game/app/InGameTime.h"
#include "game/audio/SoundMan.h"
#include "game/audio/SoundResourceMan.h"
#include "game/creatures/BaseZarnPlacerLogic.h"
#include "game/creatures/ZarnMan.h"
#include "game/effects/EffectsMan.h"
#include "game/equipment/CraftingMan.h"
#include "game/equipment/InGameHelper.h"
#include "game/equipment/PayloadMan.h"
#include "game/frontend/NUI_Cache.h"
#include "game/frontend/ZarnHUDMan.h"
#include "game/gadgets/GadgetMan.h"
#include "game/input/LogicalGuiInput.h"
#include "game/input/UserMan.h"
#include "game/match/ActivityMan.h"
#include "game/match/BaseFlowEnder.h"
#include "game/match/BaseMatchStats.h"
#include "game/match/BaseRoundEnder.h"
#include "game/match/BaseRoundStats.h"
#include "game/match/BaseTurnLogic.h"
#include "game/match/BaseTurnStats.h"
#include "game/match/TurnLogic.h"
#include "game/matchspec/MatchSpec.h"
#include "game/netplay/CheckpointFunctions.h"
#include "game/netplay/NetGame.h"
#include "game/netplay/NetLeaderboards.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/ReplayFileMan.h"
#include "game/netplay/ReplayMan.h"
#include "game/profiler/LevelProfiler.h"
#include "game/progression/ProgressTracking.h"
#include "game/progression/StatsMan.h"
#include "game/progression/TallyMan.h"
#include "game/render/CameraMan.h"
#include "game/render/FadeMan.h"
#include "game/render/PaperMeshShow.h"
#include "game/render/PostProcessor.h"
#include "game/saves/ProfileMan.h"
#include "game/saves/ResourceGroupControllers.h"
#include "game/saves/SaveGameHelper.h"
#include "game/saves/SaveGameMan.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/TaskMan.h"
#include "game/tasktree/TickSums.h"
#include "game/teams/TeamLogic.h"
#include "game/vehicles/VehicleMan.h"
#include "game/world/BackgroundMan.h"
#include "game/world/LandscapeObjectMan.h"
#include "game/world/PhysicsMan.h"
#include "game/world/ThemeMan.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssert.h"

inline constexpr GUID CLSID_BaseRoundLogic = {0x5999F1E0, 0x8061, 0x4949, {0x9A, 0x46, 0x2A, 0x45, 0xDA, 0xAF, 0x45, 0x3D}};

// The class is registered as a child of BaseFlowLogic, and the object size given here has to be
// that of the class itself. The factory named in the record below is what makes the object when
// the class id is asked for.
static const QebClassInfo s_BaseRoundLogicInfo = {"BaseRoundLogic", 0, sizeof(BaseRoundLogic), &CLSID_BaseRoundLogic,
                                                  &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass BaseRoundLogic::c_class(&s_BaseRoundLogicInfo, &BaseFlowLogic::c_class,
                                     &QebCreateTracked<BaseRoundLogic>, kCategoryEntity, nullptr);

namespace {

// The level's scripts end with the round: sequences and object ids go.
void ClearLevelScripts() {
  // Runs on both ways out of a played round, from state 13 when the match is final and from state
  // 19 after the results. Without an event system there is nothing to clear.
  if (ES_System* pEventSystem = ES_System::PeekInstance(); pEventSystem != nullptr) pEventSystem->Clear();
}

// The name goes only into the log and m_BuildSteps; the class id alone decides what is created.
// Nothing compares the two, so an entry with a wrong id would build one thing and log another.
struct ManagerId {
  const char* pszName;
  GUID clsid;
};

// The round's world, in the order it is built.
const ManagerId kUISettings = {"UISettings", {0xDA26FE87, 0xB0CD, 0x42FD, {0x8A, 0xF5, 0xD8, 0xCC, 0x90, 0x5D, 0xFC, 0xB8}}};
const ManagerId kRoundStats = {"BaseRoundStats", {0x8114A115, 0x2DCA, 0x44DE, {0x96, 0x17, 0x0A, 0xDC, 0x8E, 0xCB, 0x60, 0x2C}}};
const ManagerId kActivityMan = {"ActivityMan", {0x7B968E79, 0x0126, 0x430D, {0x9A, 0xB2, 0x0C, 0xDC, 0x8D, 0x14, 0xCA, 0x0F}}};
// Not created through CreateManager: state 1 has to check its class and hand it the turn ender
// through Init, so it is built by hand there.
const ManagerId kTurnLogic = {"TurnLogic", {0x2C401AFA, 0xECEC, 0x47A4, {0xAF, 0x5C, 0x6B, 0x7B, 0x1C, 0x8C, 0x93, 0x3A}}};
// Created in this order in state 1, after the turn pair and before PhysicsMan.
const ManagerId kPart1[] = {
    {"TeamLogic", {0x00C6BEC0, 0xCF31, 0x4DA6, {0xA1, 0x30, 0x96, 0xBC, 0xA7, 0xDA, 0x84, 0x5E}}},
    {"CameraMan", {0xB3D27EF6, 0x27FA, 0x43D6, {0x89, 0x4F, 0x59, 0xAE, 0x49, 0x6D, 0x30, 0x46}}},
};
// Kept out of the lists because state 1 needs the new object at once to make it the main instance,
// and state 22 removes it ahead of the other children.
const ManagerId kPhysicsMan = {"PhysicsMan", {0x78F1109E, 0x0763, 0x4ACD, {0xA5, 0x27, 0xC9, 0xB4, 0x3E, 0x44, 0x5B, 0xF7}}};
const ManagerId kPart1b[] = {
    {"NinjaRopeGraphicsMan", {0x3E4F8132, 0x9346, 0x4749, {0xAA, 0x8B, 0x3E, 0x64, 0x4B, 0xAB, 0x51, 0x56}}},
    {"LegacyRagnavor", {0x8D7F6573, 0x9DD4, 0x4697, {0xBB, 0x40, 0xB9, 0xB4, 0xEE, 0xCD, 0xC6, 0x57}}},
};
// Created in array order in state 2, which is also the order they are linked as children. State 2
// picks out the gadget manager by its position, index 3, so an entry inserted before it or a
// change of order must be matched there.
const ManagerId kPart2[] = {
    {"GibletMan", {0x2AD95B68, 0x08CB, 0x461C, {0xAE, 0xCE, 0x79, 0xB9, 0xAF, 0x24, 0xE9, 0xF9}}},
    {"LandscapeMan", {0x7ED012A5, 0x97E8, 0x4EFA, {0xA1, 0x09, 0x57, 0xB7, 0xE4, 0x54, 0x7E, 0x17}}},
    {"ExplosionMan", {0x6DA5BF8A, 0x5999, 0x4FCE, {0xAF, 0xC3, 0xDB, 0xED, 0xB8, 0x30, 0x7C, 0xFB}}},
    {"GadgetMan", {0x52BC6088, 0x28F0, 0x4549, {0xA5, 0x3B, 0xDE, 0x4F, 0x9F, 0x0A, 0xF1, 0x8B}}},
    {"VehicleMan", {0x343D7282, 0xC896, 0x4FA7, {0xA9, 0xEA, 0x19, 0x31, 0x95, 0x40, 0x9C, 0x80}}},
    {"ZarnHUDMan", {0x706A5CC7, 0xF940, 0x4FF4, {0xA5, 0xD4, 0x55, 0xDD, 0x87, 0x15, 0x5E, 0xA6}}},
    {"ZarnMan", {0xA8B2CBE2, 0xD9A9, 0x446A, {0xB4, 0x54, 0xA1, 0x67, 0x7E, 0x4B, 0x14, 0xE0}}},
    {"CommentaryMan", {0xDF434F90, 0x7AB7, 0x4B82, {0xA5, 0x49, 0x6E, 0xBE, 0x2E, 0x7B, 0x04, 0xF5}}},
    {"ZarnSpeechMan", {0x4155761B, 0x8CCE, 0x45EC, {0x90, 0xF8, 0xDA, 0x6A, 0xC3, 0x53, 0xFB, 0xDF}}},
    {"CraftingMan", {0x576E367E, 0x9505, 0x49B2, {0xA2, 0x3E, 0xDD, 0xB9, 0x57, 0x14, 0xAD, 0x45}}},
    {"PayloadMan", {0x07735AD5, 0xD0D7, 0x4141, {0x9A, 0xD4, 0x06, 0xDD, 0x47, 0x18, 0x09, 0x81}}},
    {"BuildingMan", {0xC7836D4A, 0x2047, 0x4666, {0x8C, 0x61, 0x35, 0x87, 0x58, 0x59, 0x86, 0xEC}}},
    {"CrateMan", {0x580FE898, 0x29B9, 0x4F20, {0x9A, 0x7E, 0x0B, 0x40, 0xE1, 0xA0, 0xFB, 0x61}}},
    {"LandscapeObjectMan", {0x5B6FFA63, 0x5F68, 0x41B1, {0x96, 0xBE, 0xE9, 0x0B, 0x7F, 0x5D, 0x31, 0xBC}}},
    {"WaterMan", {0x82531635, 0x8CDE, 0x4AEB, {0xA6, 0x95, 0x4F, 0xF5, 0x9B, 0x66, 0x97, 0x63}}},
};
// Created after the whole of kPart2, so the team, landscape and creature managers have had their
// turn when static placement starts.
const ManagerId kZarnPlacer = {"BaseZarnPlacerLogic", {0x5D613C01, 0xF8D5, 0x4958, {0xBA, 0x52, 0x53, 0xF1, 0x6D, 0x6C, 0xF1, 0x4E}}};
// Created only when a computer team plays and no AIMan exists yet.
const ManagerId kAIInfluenceMap = {"AIInfluenceMap", {0xC9214F92, 0x4D2C, 0x4FA7, {0xA1, 0x83, 0x4C, 0x8C, 0x6D, 0x9F, 0xDD, 0x8B}}};
// Created in state 3, once static placement is complete, and moved to the end of the child list in
// state 4.
const ManagerId kEffectsMan = {"EffectsMan", {0x170EF64B, 0x9203, 0x4A6F, {0xAC, 0xDA, 0xDB, 0x2D, 0x79, 0x35, 0x11, 0x46}}};
const ManagerId kStatsMan = {"StatsMan", {0x21231F5F, 0x013C, 0x438C, {0x9F, 0xDA, 0x76, 0xA3, 0x57, 0xC7, 0xB5, 0xAE}}};
const ManagerId kBackgroundMan = {"BackgroundMan", {0xAB02509F, 0x5523, 0x4754, {0x82, 0xCD, 0x31, 0xD9, 0x6E, 0x52, 0xFC, 0x19}}};

void ResetClocks() {
  if (TaskMan* pTaskMan = TaskMan::GetInstance(); pTaskMan != nullptr) pTaskMan->ResetLogicalClocks();
}

// Goes together with TaskObject::SetCreationEnabled: OpenPlay locks the tree and forbids creation,
// EndPlay and the destructor undo both.
void SetTreeLocked(bool bLocked) {
  if (TaskMan* pTaskMan = TaskMan::GetInstance(); pTaskMan != nullptr) pTaskMan->LockTaskTree(bLocked);
}

NUI_Cache* Cache() { return NUI_Cache::GetInstance(); }

// The level of the interface's current mission starts: counted in the tally
// manager, when there is one.
void CountLevelStarted() {
  TallyMan* pTally = TallyMan::GetInstance();
  if (pTally == nullptr) return;
  LevelEventInfo info;
  info.m_infoType = LevelEventInfo::kLevelStarted;
  if (const NUI_Cache* pCache = Cache(); pCache != nullptr) {
    info.m_Name = pCache->m_MissionName.c_str();
    // Only the low 16 bits of the mission id are tallied, so 0x10003 would count as 3.
    // CountLevelResult masks the id in the same way, which keeps a level's start and its result
    // under one number.
    info.m_MissionId = pCache->GetCurrentMissionID() & 0xFFFFu;
  }
  pTally->TallyLevelEvent(info);
}

// No loading scene drives the cache's loading states in a headless match:
// the round logic takes its part, at points its own logical state fixes, so
// a restored round finds the states the original found. The round starts
// loading (1, then 2: the match's logic is active), waits for the round to
// open once built (3), and at its opening wait fades out at once (4 raises
// the clock's loading pause, 5 lowers it).
void StartLoading(NUI_Cache* pCache) {
  if (!pCache->HasMissionLoadFinished()) return;  // a loading scene drives it
  // Records who drives the loading states. FinishLoading acts on them only while this is set, and
  // leaves them to the loading scene otherwise.
  pCache->m_bRoundDrivesLoading = true;
  pCache->SetInitialLoadingState();
  pCache->AdvanceLoadingState();
  pCache->m_bGameLogicActive = true;
}

// Called by OpenPlay at every step of state 9, so it has to bear repetition: after the first full
// pass the drive flag is down and later calls only set the ready flag again.
void FinishLoading(NUI_Cache* pCache) {
  pCache->m_bRoundReady = true;
  // A loading scene plays its own fade-off once the round is ready.
  if (!pCache->m_bRoundDrivesLoading || pCache->m_LoadingState != NUI_Cache::kLoading_WaitRound) return;
  pCache->m_bRoundDrivesLoading = false;
  pCache->AdvanceLoadingState();
  pCache->SetLoadingState(NUI_Cache::kLoading_Loaded);
  pCache->m_bMatchSearchActive = false;
}

// The round closes: it is no longer ready and its logic ends.
void CloseLoading(NUI_Cache* pCache) {
  pCache->m_bRoundReady = false;
  pCache->m_bGameLogicActive = false;
}

// A match without a HUD manager counts as ready; otherwise states 14 and 15 would wait for damage
// numbers that nothing shows.
bool HudReady() {
  const ZarnHUDMan* pHud = ZarnHUDMan::GetInstance();
  return pHud == nullptr || pHud->AreDamageNumbersDone();
}

void SetCameraFollow(bool bFollow) {
  // Following is the camera's tracking selection: 1 follows, 2 is off.
  if (CameraMan* pCamera = CameraMan::GetInstance()) pCamera->SetTrackingSelection(bFollow ? 1 : 2);
}

// Each team's speech bank, loaded with the round and unloaded with it.
template <typename Fn>
void ForEachTeamSpeechBank(Fn fn) {
  // Nothing is called without a sound resource manager or a live match spec, and teams past the
  // sixth or without a bank name are skipped. Two teams that share a bank get two calls, when
  // loading as well as when unloading, so the calls pair up as long as the match spec keeps its
  // teams.
  SoundResourceMan* pSound = SoundResourceMan::GetInstance();
  if (pSound == nullptr || !MatchSpec::IsAlive()) return;
  const uint32_t n = MatchSpec::GetNumTeams();
  for (uint32_t t = 0; t < n && t < 6; ++t) {
    const XString strBank = MatchSpec::GetTeamSpeechBank(t);
    if (!strBank.IsEmpty()) fn(pSound, strBank.c_str());
  }
}

// The camera's intro animation of the round, paused until the turn logic
// opens the round.
void StartIntroCamera(CameraMan* pCamera) {
  // The camera starts at the match spec's position and moves to the target, which stays at 0, 0
  // unless the creature that TeamLogic names for the first turn has placement mode 2. In that case
  // target and start are the same point and only the zoom can change.
  const XVector2f start = MatchSpec::GetInitialCameraPosition();
  XVector2f target = {0.0f, 0.0f};
  if (TeamLogic* pTeams = TeamLogic::GetInstance(); pTeams != nullptr) {
    int32_t iAlliance = -1, iTeam = -1, iZarn = -1, iUnit = -1;
    pTeams->FindNextTurn(iAlliance, iTeam, iZarn, iUnit);
    // The first creature's own position joins with the creature entities;
    // a creature placed at the camera's position starts the camera there.
    if (iTeam >= 0 && iUnit >= 0 &&
        static_cast<uint32_t>(MatchSpec::GetZarnPlacementMode(static_cast<uint32_t>(iTeam),
                                                              static_cast<uint32_t>(iUnit))) == 2)
      target = start;
  }
  const int32_t iTargetZoom = static_cast<int32_t>(MatchSpec::GetInitialCameraAnimationZoom());
  // A custom zoom is passed only with target zoom 2; with 0, 1 or 3, for example, the value handed
  // over is 0.0f.
  pCamera->SetIntroCameraAnimation(start.x, start.y, static_cast<int32_t>(MatchSpec::GetInitialCameraZoom()),
                                   MatchSpec::GetInitialCameraAnimationHold(), target.x, target.y, iTargetZoom,
                                   MatchSpec::GetInitialCameraAnimationTime(),
                                   iTargetZoom == 2 ? MatchSpec::GetInitialCameraAnimationCustomZoom() : 0.0f, true);
}

// Decides in state 2 whether the AI manager and its influence map are built, and in state 4
// whether the AI simulation's physics is locked. Without a live match spec the answer is no, and
// at most six teams are looked at.
bool AnyAITeam() {
  if (!MatchSpec::IsAlive()) return false;
  const uint32_t n = MatchSpec::GetNumTeams();
  for (uint32_t t = 0; t < n && t < 6; ++t)
    if (MatchSpec::IsAITeam(t)) return true;
  return false;
}

}  // namespace

// Gives the members defined values until Initialize runs, which sets the round's start state again
// and reads the options. The enders, stats and managers stay null until state 1 or 2 creates them,
// so code that runs earlier has to test them.
BaseRoundLogic::BaseRoundLogic()
    : m_GraphicalState(kGraphicalIdle),
      m_Reserved2(kGraphicalIdle),
      m_pRoundStats(nullptr),
      m_pPhysicsMan(nullptr),
      m_pGadgetMan(nullptr),
      m_pTurnFlowLogic(nullptr),
      m_pTurnFlowEnder(nullptr),
      m_pZarnPlacer(nullptr),
      m_DofFocusPoint(2000.0f),
      m_DofFocusLength(1350.0f),
      m_bSnapshotRequested(false),
      m_bTreeLocked(false),
      m_bGraphicsToRelease(false),
      m_bGraphicsReleased(false),
      m_RandomMark(0) {
  m_RoundLd.m_State = 0;
}

// The creation switch is static and the lock belongs to TaskMan, so both outlive this object. A
// round destroyed in the middle of play, before EndPlay, would otherwise leave the next round
// unable to create its tasks.
BaseRoundLogic::~BaseRoundLogic() {
  TaskObject::SetCreationEnabled(true);
  SetTreeLocked(false);
  // A round removed before its teardown state leaves no camera proxy behind.
  if (m_bCameraProxyCreated) InGameTime::DestroyCameraProxy();
}

void BaseRoundLogic::Initialize() {
  // m_RoundLd is written by hand below, so the write is announced first. LogicUpdate has a watch
  // for this, and EndPlay and OpenPlay go through SetLogical.
  MarkLogicalDataWritten();
  m_RoundLd.m_State = 0;
  m_RoundLd.m_Reserved = 0;
  m_RoundLd.m_GraceEndTime = 0.0f;
  m_RoundLd.m_GraceStarted = 0;
  m_GraphicalState = kGraphicalIdle;
  m_Reserved2 = kGraphicalIdle;
  m_bSnapshotRequested = false;
  m_bFadeInAwaited = false;
  m_bRestoreRefused = false;
  m_bTreeLocked = false;
  m_bGraphicsReleased = false;
  // These are the values that hold when the options do not set their own.
  m_DofFocusPoint = 2000.0f;
  m_DofFocusLength = 1350.0f;
  GameOptions::GetFloat("DOF_FocusPoint", m_DofFocusPoint);
  GameOptions::GetFloat("DOF_FocusLength", m_DofFocusLength);
  // Here -1 means that no blur size was given: the post processor is touched only when the option
  // changed it, so a setting of 3.0 is passed on and a missing one leaves the blur as it was.
  float fBlurSize = -1.0f;
  GameOptions::GetFloat("PP_BlurSize", fBlurSize);
  if (fBlurSize != -1.0f) PostProcessor::GetInstance()->SetBlurSize(fBlurSize);
  ResetClocks();
  // The interface settings are created here already, before the round is asked to build; the other
  // managers wait for state 1.
  CreateManager(kUISettings.pszName, kUISettings.clsid);
}

// Creates a manager, initialises it and only then links it under the round. The pointer returned
// does not own the object and may be null, in which case the build goes on, so callers have to
// test it. Stored copies must be dropped when the children are removed, as states 22 and 23 do.
TaskObject* BaseRoundLogic::CreateManager(const char* pszName, const GUID& clsid) {
  QebPtr<TaskObject> pObject = FlowCreateTaskObject(clsid, "BaseRoundLogic:");
  // Recorded before the null test, so that the list of build steps shows failed creations too.
  m_BuildSteps.push_back({pszName, clsid, pObject.Get() != nullptr});
  if (!pObject) return nullptr;
  pObject->Initialize();
  TaskMan::LinkChild(this, pObject.Get());
  TaskMan::SetTreeChanged();
  MatchFlowLog("BaseRoundLogic: created %s", pszName);
  return pObject.Get();
}

void BaseRoundLogic::Open() {
  TraceMarker("BaseRoundLogic::Open", 0, 0);
  BaseFlowLogic::Open();
}

void BaseRoundLogic::OnRemoved() {
  // The bank names are read from the match spec, so this unloads something only while the spec is
  // still alive. The flag keeps a second removal from unloading banks that are already gone.
  if (m_bSpeechBanksLoaded)
    ForEachTeamSpeechBank([](SoundResourceMan* pSound, const char* pszBank) { pSound->UnloadSpeechBank(pszBank); });
  m_bSpeechBanksLoaded = false;
  // A round removed before its teardown state takes its AI manager with it.
  AIMan::Destroy();
  BaseFlowLogic::OnRemoved();
}

// States 13, 15 and 18 and OpenPlay call this at each step while the round ender stands at
// kEnd_Restart, so a restore already pending must not be queued again. No state is set here: the
// round's state number changes when the snapshot's data is put back.
void BaseRoundLogic::RequestRestore() {
  if (m_RoundSnapshot.IsPending()) return;
  // A start snapshot that was never taken whole, or whose restore failed,
  // would fail again on every tick: say so once and ask no more.
  if (!m_RoundSnapshot.IsValid() || m_RoundSnapshot.GetSnapSize() == 0 || m_RoundSnapshot.HasRestoreFailed()) {
    if (!m_bRestoreRefused) MatchFlowLog("BaseRoundLogic: the round's start snapshot cannot be restored");
    m_bRestoreRefused = true;
    return;
  }
  // Remembers whether the restore was really queued; PostRestoreSnapshot reads it to tell a
  // restart from any other restore. The flag is a plain member outside m_RoundLd, so restoring the
  // logical data does not overwrite it.
  m_bRestartRestoreQueued = m_RoundSnapshot.QueueRestore();
  if (m_bRestartRestoreQueued) MatchFlowLog("BaseRoundLogic: restarting the round");
}

void BaseRoundLogic::PostRestoreSnapshot() {
  // Only after a restart asked for the restore: a replay's or a peer's
  // restore leaves the computer players to the turn logic.
  if (m_bRestartRestoreQueued) {
    // Lowered at once, so that a later restore which no restart asked for is not treated as one.
    m_bRestartRestoreQueued = false;
    if (AIMan* pAI = AIMan::GetInstance()) pAI->OnRoundRestart();
    // The restarted round starts unfaded, as the round did. The restore
    // comes on the tick the restart asked for it, before the restart's
    // fade to black has been drawn at all: that fade is dropped, or it
    // would start afterwards and leave the restarted round black.
    if (FadeMan* pFade = FadeMan::GetInstance()) pFade->CancelPendingFade();
    ClearFade();
  }
  BaseFlowLogic::PostRestoreSnapshot();
}

void BaseRoundLogic::ClearFade() {
  // The screen fade is drawing only: finishing it changes no logical state.
  if (FadeMan* pFade = FadeMan::GetInstance()) {
    pFade->FinishCurrentFade();
    pFade->RequestClearColour();
  }
}

// Every way out of play comes through here. Creation and the tree lock have to be released before
// the next state, since teardown takes children out of the tree that OpenPlay locked.
void BaseRoundLogic::EndPlay(int32_t iNextState) {
  TaskObject::SetCreationEnabled(true);
  SetTreeLocked(false);
  m_bTreeLocked = false;
  SetLogical(m_RoundLd.m_State, iNextState);
}

// Handles one state per call and asks to be called again after one logic step. A new state set
// here therefore takes effect at the next step, and a break that leaves the state alone means wait
// and try again.
float BaseRoundLogic::LogicUpdate(float fLogicalTime) {
  // The round's states are set all over the update: one watch marks them.
  const auto watch = WatchLogical(m_RoundLd);
  BaseFlowLogic::LogicUpdate(fLogicalTime);
  // Holds the logical clocks at their start while the round waits to be told to build. The reset
  // comes before the switch, so the step that leaves state 0 is covered too.
  if (m_RoundLd.m_State == 0) ResetClocks();
  BaseRoundEnder* pRoundEnder = BaseRoundEnder::GetInstance();
  // Read before the switch: a turn ender created in state 1 is seen here from the next step on,
  // and after state 23 this is null.
  BaseFlowEnder* pTurnEnder = m_pTurnFlowEnder;
  switch (m_RoundLd.m_State) {
    case 0:
      if (IsSignalled(kSignal_Initialising)) {
        // Notes that a build has begun. RunGraphicalState unloads the theme's music and ambient
        // sounds only when this is set, so a round that loaded none gives none back.
        m_bGraphicsToRelease = true;
        m_RoundLd.m_State = 1;
      }
      break;
    case 1: {
      MatchFlowLog("BaseRoundLogic: building the round");
      if (NUI_Cache* pCache = Cache()) StartLoading(pCache);
      LogicalGuiInput::Initialise();
      InGameHelper::OnRoundStart();
      InGameHelper::ResetMenuRequests();
      // Every trigger of the world starts the round untouched; the start
      // snapshot taken later holds them so, and a restart brings that back.
      if (WS_System* pWorld = WS_System::PeekInstance(); pWorld != nullptr && pWorld->GetRunTimeSceneGraph() != nullptr)
        pWorld->GetRunTimeSceneGraph()->ResetTriggers();
      // The profiler starts on the round's level but takes no samples while
      // the round loads. It is outside the logical state.
      if (LevelProfiler* pProfiler = LevelProfiler::GetInstance()) {
        pProfiler->BeginLevel();
        pProfiler->SetPaused(true);
      }
      // The seed has to be set before anything in the build draws a logical random number. A new
      // draw added between here and a later one would shift the whole sequence, and the same seed
      // would no longer give the same round.
      if (MatchSpec::IsAlive()) TaskManager::SeedRandom(MatchSpec::GetLogicalRandomSeed());
      // The match spec supplies the placement seed, or 0 without one, and the option overrides it:
      // with 1234 in the spec and 77 in the option, the round stats get 77.
      uint32_t uPlacementSeed = MatchSpec::IsAlive() ? MatchSpec::GetPlacementSeed() : 0;
      GameOptions::GetUint("?PlacementSeed", uPlacementSeed);
      m_RandomMark = QebLogicalRandom();
      if (SoundMan* pSoundMan = SoundMan::GetInstance()) {
        if (pSoundMan->IsActive()) QebAssertFailed("BaseRoundLogic", __LINE__, "!pSoundMan->IsActive()");
        pSoundMan->Activate();
      }
      TaskObject* pStats = CreateManager(kRoundStats.pszName, kRoundStats.clsid);
      // The cast is unchecked and relies on the class id in kRoundStats being that of
      // BaseRoundStats. The pointer is used throughout the round, with a null test where creation
      // may have failed.
      m_pRoundStats = pStats != nullptr ? static_cast<BaseRoundStats*>(pStats) : nullptr;
      CreateManager(kActivityMan.pszName, kActivityMan.clsid);
      if (m_pRoundStats != nullptr) {
        m_pRoundStats->SetPlacementSeed(uPlacementSeed);
        m_pRoundStats->SetReservedTime1(0.0f);
        m_pRoundStats->SetReservedTime2(0.0f);
        m_pRoundStats->SetResultsReported(false);
      }
      // The turn pair.
      const GUID enderId = MatchSpec::IsAlive() ? MatchSpec::GetTurnEnderGuid() : *BaseFlowEnder::c_class.GetClassId();
      QebPtr<TaskObject> pEnder = FlowCreateTaskObject(enderId, "BaseRoundLogic: turn ender");
      m_BuildSteps.push_back({"TurnEnder", enderId, pEnder.Get() != nullptr});
      if (pEnder && !pEnder->GetClass()->IsKindOf(XRUNTIME_CLASS(BaseFlowEnder)))
        QebAssertFailed("BaseRoundLogic", __LINE__, "m_pTurnFlowEnder->GetClass()->IsKindOf(XRUNTIME_CLASS(BaseFlowEnder))");
      // An ender of another class is reported and still becomes a child, but it is not kept as the
      // turn ender. The states that read m_pTurnFlowEnder then find null and skip their tests of
      // it.
      m_pTurnFlowEnder = pEnder && pEnder->GetClass()->IsKindOf(XRUNTIME_CLASS(BaseFlowEnder))
                             ? static_cast<BaseFlowEnder*>(pEnder.Get())
                             : nullptr;
      if (pEnder) AddChild(pEnder.Get());
      QebPtr<TaskObject> pLogic = FlowCreateTaskObject(kTurnLogic.clsid, "BaseRoundLogic: turn logic");
      m_BuildSteps.push_back({kTurnLogic.pszName, kTurnLogic.clsid, pLogic.Get() != nullptr});
      if (pLogic && !pLogic->GetClass()->IsKindOf(XRUNTIME_CLASS(BaseTurnLogic)))
        QebAssertFailed("BaseRoundLogic", __LINE__, "m_pTurnFlowLogic->GetClass()->IsKindOf(XRUNTIME_CLASS(BaseTurnLogic))");
      m_pTurnFlowLogic = pLogic && pLogic->GetClass()->IsKindOf(XRUNTIME_CLASS(BaseTurnLogic))
                             ? static_cast<BaseTurnLogic*>(pLogic.Get())
                             : nullptr;
      if (pLogic) AddChild(pLogic.Get());
      // Needs both halves of the pair, so the ender is created first and the turn logic second.
      // The ender passed may be null.
      if (m_pTurnFlowLogic != nullptr) m_pTurnFlowLogic->Init(m_pTurnFlowEnder);
      for (const ManagerId& m : kPart1) CreateManager(m.pszName, m.clsid);
      m_pPhysicsMan = CreateManager(kPhysicsMan.pszName, kPhysicsMan.clsid);
      // Made the main instance before the managers that follow are created, and only if the class
      // is right, as the cast is unchecked.
      if (m_pPhysicsMan != nullptr && m_pPhysicsMan->GetClass()->IsKindOf(&PhysicsMan::c_class))
        PhysicsMan::SetMainInstance(static_cast<PhysicsMan*>(m_pPhysicsMan));
      for (const ManagerId& m : kPart1b) CreateManager(m.pszName, m.clsid);
      CheckpointFunctions::Reset();
      // The banks are loaded once for the life of the object; OnRemoved unloads them and lowers
      // the flag.
      if (!m_bSpeechBanksLoaded) {
        ForEachTeamSpeechBank([](SoundResourceMan* pSound, const char* pszBank) { pSound->LoadSpeechBank(pszBank); });
        m_bSpeechBanksLoaded = true;
      }
      // The theme's music, then its ambient and water sounds.
      ThemeMan::LoadResources(ThemeMan::kResource_Music);
      ThemeMan::LoadResources(ThemeMan::kResource_Ambient);
      // Asks the next GraphicalUpdate to apply the background blur setting.
      m_GraphicalState = 0;
      m_RoundLd.m_State = 2;
      break;
    }
    case 2: {
      for (const ManagerId& m : kPart2) {
        TaskObject* p = CreateManager(m.pszName, m.clsid);
        if (&m == &kPart2[3]) m_pGadgetMan = p;
      }
      // Called even when creation failed or gave another class: passing null then clears the main
      // instance instead of leaving an earlier one in place.
      GadgetMan::SetMainInstance(m_pGadgetMan != nullptr && m_pGadgetMan->GetClass()->IsKindOf(&GadgetMan::c_class)
                                     ? static_cast<GadgetMan*>(m_pGadgetMan)
                                     : nullptr);
      m_pZarnPlacer = CreateManager(kZarnPlacer.pszName, kZarnPlacer.clsid);
      // Only starts the placement. State 3 waits for it, because landscape objects, effects and
      // the camera are set up after the creatures are in place.
      if (BaseZarnPlacerLogic* pPlacer = BaseZarnPlacerLogic::GetInstance(); pPlacer != nullptr)
        pPlacer->StartStaticPlacement();
      if (AnyAITeam() && AIMan::GetInstance() == nullptr) {
        // An engine service task, not a child: it lives until state 22.
        AIMan* pAI = AIMan::Create();
        if (pAI == nullptr)
          QebAssertFailed("BaseRoundLogic", __LINE__,
                          "AIMan::GetInstance()!=0 && \"Failed to create an instance of the AIMan!\"");
        else
          MatchFlowLog("BaseRoundLogic: created AIMan");
        CreateManager(kAIInfluenceMap.pszName, kAIInfluenceMap.clsid);
      }
      m_RoundLd.m_State = 3;
      break;
    }
    case 3: {
      BaseZarnPlacerLogic* pPlacer = BaseZarnPlacerLogic::GetInstance();
      // Tried again at each step until the creatures are placed; without a placer there is nothing
      // to wait for.
      if (pPlacer != nullptr && !pPlacer->IsStaticPlacementComplete()) break;
      CreateManager(kEffectsMan.pszName, kEffectsMan.clsid);
      // In this logic update: every choice of the placing is a logical draw.
      if (LandscapeObjectMan* pObjects = LandscapeObjectMan::GetInstance(); pObjects != nullptr)
        pObjects->PlaceLandscapeObjects();
      CreateManager(kStatsMan.pszName, kStatsMan.clsid);
      CameraMan* pCamera = CameraMan::GetInstance();
      if (pCamera == nullptr) {
        QebAssertFailed("BaseRoundLogic", __LINE__, "pCameraMan != nullptr");
      } else {
        // The camera fits the round's world and starts from rest.
        pCamera->SetUpWorld();
        pCamera->ResetCamera();
        if (MatchSpec::IsAlive()) StartIntroCamera(pCamera);
      }
      if (BaseTurnStats* pTurnStats = BaseTurnStats::GetInstance(); pTurnStats != nullptr && m_pRoundStats != nullptr)
        pTurnStats->RandomiseWind(m_pRoundStats->GetWindDirection(), m_pRoundStats->GetWindPower());
      CreateManager(kBackgroundMan.pszName, kBackgroundMan.clsid);
      //     Debug: the mesh that "?PaperMesh" names.
      PaperMeshShow::Start(this);
      InGameTime::StartRound();
      // Remembered so that the destructor removes the proxy if the round goes before state 22 does
      // it.
      m_bCameraProxyCreated = InGameTime::GetCameraProxy() != nullptr;
      // Moves the loading on to the wait for the round. FinishLoading looks for that state, so a
      // match without a loading scene would not get past loading if this step were left out.
      if (NUI_Cache* pCache = Cache(); pCache != nullptr && pCache->m_LoadingState == NUI_Cache::kLoading_Match)
        pCache->AdvanceLoadingState();
      m_RoundLd.m_State = 4;
      break;
    }
    case 4:
      // Every entity that collides in this round has registered by now.
      if (PhysicsMan* pPhysics = PhysicsMan::GetMainInstance(); pPhysics != nullptr) pPhysics->LockEntities();
      if (AnyAITeam())
        if (AISimulationManager* pSims = AISimulationManager::GetInstance(); pSims != nullptr) pSims->LockSimPhysics();
      CountLevelStarted();
      Signal(kSignal_Init);
      // EffectsMan was linked before StatsMan, BackgroundMan and whatever PaperMeshShow added; the
      // move puts it behind them in the child list.
      if (EffectsMan* pEffects = EffectsMan::GetInstance()) TaskMan::MoveChildToEnd(this, pEffects);
      MatchFlowLog("BaseRoundLogic: round built");
      m_RoundLd.m_State = 5;
      break;
    // Waits for the opening signal, which comes from outside this update. The wind is set again at
    // each step of the wait, the last one included, so the round starts with the values drawn
    // latest.
    case 5:
      if (IsSignalled(kSignal_Opening)) m_RoundLd.m_State = 6;
      if (BaseTurnStats* pTurnStats = BaseTurnStats::GetInstance(); pTurnStats != nullptr && m_pRoundStats != nullptr)
        pTurnStats->RandomiseWind(m_pRoundStats->GetWindDirection(), m_pRoundStats->GetWindPower());
      break;
    case 6:
      InGameHelper::UnlockInGameMenu();
      if (SoundResourceMan* pSound = SoundResourceMan::GetInstance())
        for (uint32_t uSlot = 0; uSlot < SoundResourceMan::kNumSlots; ++uSlot) pSound->ResetTrack(uSlot, 0);
      m_RoundLd.m_State = 8;
      break;
    case 7:
      break;
    case 8:
      // A match that became final while the round was being built goes straight to teardown: play
      // is never opened, and no snapshot is taken or results reported.
      if (pTurnEnder != nullptr && pTurnEnder->IsSignalled(BaseFlowEnder::kEnd_Final)) {
        if (pRoundEnder != nullptr) pRoundEnder->Signal(BaseFlowEnder::kEnd_Final);
        Signal(kSignal_Ending);
        EndPlay(20);
        break;
      }
      SaveGameHelper::SetInMatch(true);
      if (QebScript::Datum* pPostProcess = nullptr;
          GameOptions::GetDatum("PostProcess", pPostProcess) == S_OK && pPostProcess != nullptr)
        PostProcessor::GetInstance()->LoadExplosionEffects(pPostProcess);
      TraceMarker("BaseRoundLogic::Update_Welcome2", 0, 0);
      if (GameOptions::GetAutoBakeWorld()) NetGame::OnWaitingForBake();
      m_bTreeLocked = false;
      m_RoundLd.m_State = 9;
      break;
    case 9:
      // Called at each step until OpenPlay moves the state on, to 10 when play opens or to 20 when
      // the match is already final.
      OpenPlay();
      break;
    case 10:
      // Play must not run on until the snapshot is complete, or a restart would bring back a later
      // point than the round's start. A snapshot that failed does not stop the round;
      // RequestRestore will then refuse a restart.
      if (m_RoundSnapshot.IsPending()) break;
      if (m_RoundSnapshot.IsValid() && m_RoundSnapshot.GetSnapSize() != 0)
        MatchFlowLog("BaseRoundLogic: the round's start snapshot is taken (%u bytes)", m_RoundSnapshot.GetSnapSize());
      else
        MatchFlowLog("BaseRoundLogic: the round's start snapshot could not be taken");
      m_RoundLd.m_State = 11;
      break;
    case 11:
      // The snapshot is taken while the round is in state 9 or 10, so a restarted round passes
      // through here again. What must be set up afresh for each run of the round, such as the
      // gadgets, the replay file and the kept team results, belongs here and not in the build
      // states.
      if (LevelProfiler* pProfiler = LevelProfiler::GetInstance()) pProfiler->SetPaused(false);
      if (GadgetMan* pGadgets = GadgetMan::GetInstance(); pGadgets != nullptr) pGadgets->OnRoundStart();
      if (ReplayFileMan* pReplayFile = ReplayFileMan::GetInstance()) pReplayFile->OnRoundStart();
      Signal(kSignal_Opened);
      // The numbers a round before this one finished with are not this
      // round's.
      if (NUI_Cache* pCache = Cache()) pCache->ClearTeamResults();
      SetCameraFollow(true);
      if (const TaskMan* pTaskMan = TaskMan::GetInstance()) TickSums::OnRoundRunning(pTaskMan->GetLogicalFrame());
      MatchFlowLog("BaseRoundLogic: round running");
      m_RoundLd.m_State = 12;
      break;
    case 12:
      if (BaseTurnStats* pTurnStats = BaseTurnStats::GetInstance(); pTurnStats != nullptr)
        pTurnStats->ClearPlayerActed();
      // A final signal at the turn ender ends the whole match, so it is handed up to the round
      // ender, and the test below then sees it in the same step.
      if (pTurnEnder != nullptr && pTurnEnder->IsSignalled(BaseFlowEnder::kEnd_Final) && pRoundEnder != nullptr)
        pRoundEnder->Signal(BaseFlowEnder::kEnd_Final);
      // Play goes on for as long as the round ender has signalled nothing. All that follows runs
      // once, at the step that first finds a signal.
      if (pRoundEnder == nullptr || pRoundEnder->IsSignalled(BaseFlowEnder::kEnd_None)) break;
      if (GadgetMan* pGadgets = GadgetMan::GetInstance(); pGadgets != nullptr) pGadgets->OnRoundEnd();
      // A round can end while a turn is still open, for example on the round clock. State 15 waits
      // for the turn ender to be final, so one that has signalled nothing is closed here; one that
      // already has a signal keeps it.
      if (pTurnEnder != nullptr && pTurnEnder->IsSignalled(BaseFlowEnder::kEnd_None))
        pTurnEnder->Signal(BaseFlowEnder::kEnd_Final);
      if (TeamLogic* pTeams = TeamLogic::GetInstance(); pTeams != nullptr) pTeams->OnRoundEnd();
      if (CraftingMan* pCrafting = CraftingMan::GetInstance(); pCrafting != nullptr) pCrafting->ResetRequests();
      TickSums::OnRoundOver();
      MatchFlowLog("BaseRoundLogic: round over (round ender %d, winning alliance %d)", pRoundEnder->GetEndSignal(),
                   BaseRoundStats::GetInstance() != nullptr ? BaseRoundStats::GetInstance()->GetWinningAlliance() : -1);
      m_RoundLd.m_State = 13;
      break;
    case 13:
      // (The front end's results flag joins with the front end: nothing holds
      // the results here.)
      if (pRoundEnder == nullptr || pRoundEnder->IsSignalled(BaseFlowEnder::kEnd_Final)) {
        if (LevelProfiler* pProfiler = LevelProfiler::GetInstance()) pProfiler->EndLevel();
        ClearLevelScripts();
        if (NUI_Cache* pCache = Cache()) CloseLoading(pCache);
        EndPlay(20);
      } else if (pRoundEnder->IsSignalled(BaseFlowEnder::kEnd_Restart)) {
        if (LevelProfiler* pProfiler = LevelProfiler::GetInstance()) pProfiler->BeginLevel();
        if (FadeMan* pFade = FadeMan::GetInstance()) pFade->FadeOut();
        RequestRestore();
        // This break also skips the ending signal below: a round that starts again is not ending,
        // and those who wait for that signal must not act on it.
        break;
      } else {
        if (LevelProfiler* pProfiler = LevelProfiler::GetInstance()) pProfiler->BeginLevel();
        InGameHelper::OnRoundEnd();
        InGameHelper::LockInGameMenu();
        m_RoundLd.m_State = 14;
      }
      Signal(kSignal_Ending);
      break;
    case 14: {
      // The world settles first only while the turn's player is still in
      // the match: one who has left holds nothing up.
      const ZarnMan* pZarns = ZarnMan::GetInstance();
      if (NetSetup::IsCurrentPlayerPresent() &&
          (ActivityMan::IsAnyActivity() || (pZarns != nullptr && pZarns->IsAnyZarnDying(true)) ||
           !HudReady()))
        break;
      SetCameraFollow(false);
      ReportResults();
      m_RoundLd.m_State = 15;
      break;
    }
    case 15: {
      // A restart can still be asked for while the results are prepared, and again in state 18. It
      // is tested first, so that neither a busy world nor the grace time holds it up.
      if (pRoundEnder != nullptr && pRoundEnder->IsSignalled(BaseFlowEnder::kEnd_Restart)) {
        RequestRestore();
        break;
      }
      if (NetSetup::IsCurrentPlayerPresent()) {
        const ZarnMan* pZarns = ZarnMan::GetInstance();
        if (pTurnEnder != nullptr && !pTurnEnder->IsSignalled(BaseFlowEnder::kEnd_Final)) break;
        if (ActivityMan::IsAnyActivity() || (pZarns != nullptr && pZarns->IsAnyZarnDying(true)) ||
            !HudReady())
          break;
      }
      // The flag is logical data, so the awards and results are stored and the timer is set once
      // for a round, also when a snapshot from within the grace time is restored.
      if (!m_RoundLd.m_GraceStarted) {
        // The turn logic is dead: the round's last turn has handed its
        // record (its damage and kills) to its team, so the results screen
        // shows the whole round.
        ShowTeamAwards();
        KeepTeamResults();
        float fGrace = 1.0f;
        GameOptions::GetFloat("EndOfGameGracePeriod", fGrace);
        m_RoundLd.m_GraceEndTime = fLogicalTime + fGrace;
        m_RoundLd.m_GraceStarted = 1;
      }
      // With the default of one second, a timer started at logical time 42.0 ends at 43.0, and the
      // state changes at the first step later than that; a step at exactly 43.0 still waits.
      if (fLogicalTime > m_RoundLd.m_GraceEndTime) {
        if (VehicleMan* pVehicles = VehicleMan::GetInstance(); pVehicles != nullptr) pVehicles->OnRoundEnd();
        m_RoundLd.m_State = 16;
      }
      break;
    }
    case 16: {
      bool bAutoExec = false, bScriptEditor = false;
      GameOptions::GetBool("?AutoExec", bAutoExec);
      GameOptions::GetBool("?ScriptEditor", bScriptEditor);
      // Runs started with either option skip the saving and the wait for the results screen, since
      // state 17, which marks the round finished in the cache, is passed over.
      if (bAutoExec || bScriptEditor) {
        m_RoundLd.m_State = 18;
        break;
      }
      if (SaveGameMan* pSaves = SaveGameMan::GetInstance()) pSaves->SaveAll();
      m_RoundLd.m_State = 17;
      break;
    }
    case 17: {
      SaveGameMan* pSaves = SaveGameMan::GetInstance();
      // SaveAll only starts the saving in state 16; the round is announced as finished when the
      // manager is idle again. Without a save manager there is no wait.
      if (pSaves != nullptr && !pSaves->IsIdle()) break;
      if (NUI_Cache* pCache = Cache()) {
        pCache->m_bRoundFinished = true;
        // A mission's results decide whether its round ends or starts
        // again: the round waits for them when the HUD will lead there.
        if (MatchSpec::IsAlive() && MatchSpec::GetType() != kMatchType_Normal && pCache->m_bMatchHudShown)
          pCache->m_bRoundResultsAwaited = true;
      }
      m_RoundLd.m_State = 18;
      break;
    }
    case 18:
      if (pRoundEnder != nullptr && pRoundEnder->IsSignalled(BaseFlowEnder::kEnd_Restart)) {
        RequestRestore();
        break;
      }
      // Either flag holds the round here. The awaited flag set in state 17 bridges the time until
      // the results are on screen; without it the round would close before they had appeared.
      if (NUI_Cache* pCache = Cache();
          pCache != nullptr && (pCache->m_bRoundResultsShown || pCache->m_bRoundResultsAwaited))
        break;
      SetCameraFollow(false);
      m_RoundLd.m_State = 19;
      break;
    case 19:
      InGameTime::UpdatePauseSound();
      // An ended turn is enough to close the round at this point, so the round ender is raised to
      // final, which the next test demands.
      if (pTurnEnder != nullptr && pTurnEnder->IsSignalled(BaseFlowEnder::kEnd_Ended) && pRoundEnder != nullptr)
        pRoundEnder->Signal(BaseFlowEnder::kEnd_Final);
      if (pRoundEnder != nullptr && !pRoundEnder->IsSignalled(BaseFlowEnder::kEnd_Final)) break;
      if (BaseMatchStats* pMatch = BaseMatchStats::GetInstance(); pMatch != nullptr && pMatch->IsRestartCheck()) {
        // A restart that succeeds leaves the round in this state with the menu unlocked. One that
        // fails is noted in the match stats, and the round goes on to close in the same step.
        if (CheckpointFunctions::TryRestart()) {
          InGameHelper::UnlockInGameMenu();
          break;
        }
        pMatch->SetRestartRefused(true);
      }
      InGameHelper::ClearRoundState();
      CheckpointFunctions::Reset();
      ClearLevelScripts();
      if (NUI_Cache* pCache = Cache()) CloseLoading(pCache);
      InGameTime::StopPauseSound();
      EndPlay(20);
      break;
    case 20:
      // Teardown goes down the tree in stages, one per state: finish here, suspend in 21, shut
      // down in 22 and remove in 23. The children stay linked until the last stage, so each can
      // still be reached by the one before.
      TaskMan::FinishSubtree(this);
      InGameTime::StopRound();
      m_RoundLd.m_State = 21;
      m_GraphicalState = 1;
      // Run at once and not left to the next frame, so state 21 finds the graphical state idle and
      // a match that draws no frames does not hang there.
      RunGraphicalState();
      if (MatchSpec::IsAlive())
        SaveGameHelper::SetLastPlayed(Cache() != nullptr ? Cache()->m_MissionName.c_str() : nullptr);
      break;
    case 21:
      if (m_GraphicalState != kGraphicalIdle) break;
      TaskMan::SuspendSubtree(this);
      m_RoundLd.m_State = 22;
      m_GraphicalState = 2;
      break;
    case 22:
      InGameTime::DestroyCameraProxy();
      // Lowered with the proxy, so that the destructor does not destroy it a second time.
      m_bCameraProxyCreated = false;
      TaskMan::ShutdownSubtree(this);
      // Physics is taken out only after the whole subtree has been shut down, but before the other
      // children, which go in state 23.
      if (m_pPhysicsMan != nullptr) TaskMan::RemoveChild(this, m_pPhysicsMan);
      m_pPhysicsMan = nullptr;
      InGameHelper::ClearRoundState();
      // The AI manager is not a child of the round, so the calls on the subtree do not reach it
      // and it has to be destroyed by name.
      AIMan::Destroy();
      LogicalGuiInput::Shutdown();
      m_RoundLd.m_State = 23;
      m_GraphicalState = 2;
      RunGraphicalState();
      break;
    case 23:
      // The children may go only after their graphics have been released, which case 2 of
      // RunGraphicalState does and then marks with this flag.
      if (!m_bGraphicsReleased) break;
      if (BackgroundMan* pBackground = BackgroundMan::GetInstance()) pBackground->StopWind();
      TaskMan::RemoveAllChildren(this);
      // These point at children that have just been removed. They must be cleared in the same
      // step, because LogicUpdate reads the turn ender at the start of each call, also in the
      // states that follow.
      m_pRoundStats = nullptr;
      m_pGadgetMan = nullptr;
      m_pTurnFlowLogic = nullptr;
      m_pTurnFlowEnder = nullptr;
      m_pZarnPlacer = nullptr;
      m_GraphicalState = 2;
      m_RoundLd.m_State = 24;
      break;
    case 24:
      if (SoundMan* pSoundMan = SoundMan::GetInstance()) pSoundMan->Reset();
      m_RoundLd.m_State = 25;
      break;
    case 25:
      // Dead: waits here to be removed (later signals are absorbed).
      if (!IsSignalled(kSignal_Dead)) {
        MatchFlowLog("BaseRoundLogic: round dead");
        if (NUI_Cache* pCache = Cache()) pCache->m_bTurnStarted = false;
      }
      Signal(kSignal_Dead);
      break;
    default:
      QebAssertFailed("BaseRoundLogic", __LINE__, "false");
      break;
  }
  return TaskMan::kLogicStep;
}

// Hands each team's award to the interface cache and logs the tallies behind it. Called once, in
// state 15, when the last turn's numbers have reached the teams. It does nothing without the stats
// manager, the cache or a live match spec.
void BaseRoundLogic::ShowTeamAwards() {
  StatsMan* pStats = StatsMan::GetInstance();
  NUI_Cache* pCache = Cache();
  if (pStats == nullptr || pCache == nullptr || !MatchSpec::IsAlive()) return;
  const uint32_t uTeams = MatchSpec::GetNumTeams();
  for (uint32_t t = 0; t < uTeams && t < StatsMan::kNumTeams; ++t) {
    // Both start as no award, so a team for which the manager sets nothing is shown without one
    // and logged as "none".
    uint16_t uImageId = StatsMan::kNoAwardImageId;
    XString textKey;
    pStats->GetTeamAwardDisplay(t, uImageId, textKey);
    pCache->SetTeamAward(t, uImageId, textKey.c_str());
    // What the results screen shows for the team, and the tallies behind it.
    const TeamStats& team = pStats->GetTeamStats(t);
    MatchFlowLog("BaseRoundLogic: team %u tallies: damage %u, kills %u, friendly kills %u, crates %u, shots %u, "
                 "turn seconds %u; award %s",
                 static_cast<unsigned>(t), static_cast<unsigned>(team.Get(TeamStats::kDamage)),
                 static_cast<unsigned>(team.Get(TeamStats::kKills)),
                 static_cast<unsigned>(team.Get(TeamStats::kFriendlyKills)),
                 static_cast<unsigned>(team.Get(TeamStats::kCratesCollected)),
                 static_cast<unsigned>(team.Get(TeamStats::kShotsFired)),
                 static_cast<unsigned>(team.Get(TeamStats::kTurnSeconds)),
                 textKey.IsEmpty() ? "none" : StatsMan::GetAwardName(pStats->GetBestAwardForTeam(t)));
  }
}

void BaseRoundLogic::KeepTeamResults() {
  NUI_Cache* pCache = Cache();
  const BaseRoundStats* pStats = m_pRoundStats;
  if (pCache == nullptr || pStats == nullptr || !MatchSpec::IsAlive()) return;
  // The count is capped at the lobby's player limit, so a match spec with more teams stores the
  // results of the first ones only.
  const uint32_t uTeams = std::min<uint32_t>(MatchSpec::GetNumTeams(), NETSETUP_MAX_LOBBY_PLAYERS);
  for (uint32_t t = 0; t < uTeams; ++t) {
    const int32_t iTeam = static_cast<int32_t>(t);
    pCache->KeepTeamResult(t, {.m_Health = pStats->GetTeamHealth(iTeam),
                               .m_Kills = pStats->GetTeamKills(iTeam),
                               .m_DamageDealt = pStats->GetTeamDamageDealt(iTeam)});
  }
}

// Credits every team of the winning alliance, not just the one that played last: if teams 2 and 3
// form the alliance with 1 and 0 rounds won, they go to 2 and 1. A draw, given as -1, credits
// nobody.
void BaseRoundLogic::CountTeamWins(int32_t iWinningAlliance) {
  NUI_Cache* pCache = Cache();
  if (pCache == nullptr || iWinningAlliance < 0 || !MatchSpec::IsAlive()) return;
  const uint32_t uAlliance = static_cast<uint32_t>(iWinningAlliance);
  const uint32_t uTeams = MatchSpec::GetNumAllianceTeams(uAlliance);
  for (uint32_t i = 0; i < uTeams && i < 6; ++i) {
    const uint32_t uTeam = MatchSpec::GetAllianceTeam(uAlliance, i);
    pCache->SetRoundsWon(uTeam, pCache->GetRoundsWon(uTeam) + 1);
  }
}

void BaseRoundLogic::ReportResults() {
  NetSetup* pNet = NetSetup::GetInstance();
  const ReplayMan* pReplay = ReplayMan::GetInstance();
  // A network game in play reports through its session, and a replay has
  // been counted when it was played: neither counts anything here.
  if ((pNet != nullptr && pNet->IsInGameState()) || (pReplay != nullptr && pReplay->IsPlayingBack())) return;
  if (MatchSpec::IsAlive() && m_pRoundStats != nullptr) {
    // Type 0 is a match between teams, type 1 a timed level judged by the clock, and types 2 to 4
    // are missions judged by the winning alliance.
    switch (static_cast<uint32_t>(MatchSpec::GetType())) {
      case 0:
        // The rankings are worked out even if the results have been reported before; the counting
        // below is done once per report.
        m_pRoundStats->CalculateRankings();
        if (!m_pRoundStats->AreResultsReported()) {
          const int32_t iOutcome = LocalPlayerOutcome();
          // The local player's team took part: the match ends on its profile.
          if (iOutcome != LevelEventInfo::kLevelNoLocalResult) UpdateProfile();
          CountLevelResult(iOutcome);
          CountTeamWins(m_pRoundStats->GetWinningAlliance());
        }
        break;
      case 1:
        // The flag is set by BaseRoundEnder, for example when the round clock passes the slowest
        // medal time. A failed level is counted but writes no time to the leaderboard or the
        // profile.
        if (Cache() != nullptr && Cache()->m_bMissionFailed) {
          CountLevelResult(LevelEventInfo::kLevelFailed);
        } else {
          const float fTime = m_pRoundStats->GetRoundTimePlayed();
          // The time played is passed along explicitly; otherwise CountLevelResult would take the
          // round clock. The same value goes to the training result, so tally and leaderboard
          // agree.
          CountLevelResult(LevelEventInfo::kLevelCompleted, 0xFFFFFFFFu, fTime);
          ReportTrainingResult(fTime);
        }
        break;
      case 2:
      case 3:
      case 4:
        CountMissionResult();
        break;
      default:
        break;
    }
  }
  if (pNet != nullptr) {
    pNet->OnRoundResults();
    // A network match's ranked result goes once match tracking has its
    // verdict.
    pNet->PrepareRankReport();
  }
  if (m_pRoundStats != nullptr) m_pRoundStats->SetResultsReported(true);
}

// The alliance decides, not the team: a local team that is out still gets a completed level while
// its alliance is in play. Without a local team or TeamLogic there is no local result, and
// ReportResults then leaves the profile alone.
int32_t BaseRoundLogic::LocalPlayerOutcome() const {
  const int32_t iTeam = FindLocalTeam();
  const TeamLogic* pTeams = TeamLogic::GetInstance();
  if (iTeam < 0 || pTeams == nullptr) return LevelEventInfo::kLevelNoLocalResult;
  // (The building statistics join with the building manager.)
  const int32_t iAlliance = MatchSpec::GetTeamAlliance(static_cast<uint32_t>(iTeam));
  return iAlliance >= 0 && pTeams->IsAllianceInPlay(static_cast<uint32_t>(iAlliance))
             ? LevelEventInfo::kLevelCompleted
             : LevelEventInfo::kLevelFailed;
}

void BaseRoundLogic::UpdateProfile() {
  ProfileMan* pProfile = ProfileMan::GetInstance();
  if (pProfile == nullptr) return;
  if (MatchSpec::IsAlive() && MatchSpec::GetIsNetworkGame())
    pProfile->AwardOnlineMatchResult();
  else
    pProfile->AwardLocalMatchXP();
}

// Returns the index of the first team whose player has the local player's gamer code, or -1 when
// that player holds no team, as in a match of computer teams. The codes are compared, not the
// sibling objects.
int32_t BaseRoundLogic::FindLocalTeam() {
  const NetSetup* pNet = NetSetup::GetInstance();
  const UserMan* pUsers = UserMan::GetInstance();
  // Without a network set-up the local player is the primary local user.
  const uint64_t uCode = pNet != nullptr ? pNet->GetLocalGamerCode()
                                         : pUsers->GetPeepSibling(pUsers->GetPrimaryPeep()).GetGamerCode();
  const Sibling local = pUsers->FindSiblingByGamerCode(uCode);
  if (!local.IsValid()) return -1;
  const uint32_t uTeams = MatchSpec::GetNumTeams();
  for (uint32_t t = 0; t < uTeams && t < UserMan::kMaxTeams; ++t) {
    const Sibling team = pUsers->GetTeamSibling(t);
    if (team.IsValid() && team.GetGamerCode() == local.GetGamerCode()) return static_cast<int32_t>(t);
  }
  return -1;
}

void BaseRoundLogic::ReportTrainingResult(float fTimeSecs) {
  const NUI_Cache* pCache = Cache();
  // Used only to build a board name when the cache has no mission name: mission 12 would write to
  // "Mission 12".
  const uint32_t uMission = pCache != nullptr ? pCache->GetCurrentMissionID() : 0;
  // The level's leaderboard (and its monthly twin) takes the time in
  // milliseconds.
  const std::string strBoard = pCache != nullptr && !pCache->m_MissionName.empty()
                                   ? pCache->m_MissionName
                                   : "Mission " + std::to_string(uMission);
  // Adding a half before the cast rounds to the nearest millisecond: 12.3456 seconds become 12346,
  // where a bare cast would give 12345.
  NetLeaderboards::GetInstance()->WriteScore(strBoard.c_str(), "Time",
                                             static_cast<int32_t>(fTimeSecs * 1000.0f + 0.5f));
  // The player's training result: completed, and the medal time unless the
  // kept one is better.
  RecordTrainingResult(fTimeSecs);
  // The medal time counts in the profile's experience: the profile is
  // recomputed and saved now.
  if (ProfileMan* pProfile = ProfileMan::GetInstance(); pProfile != nullptr) {
    if (PlayerProfile* pWeb = pProfile->GetWebProfile(); pWeb != nullptr) pWeb->Recalculate();
    pProfile->SaveAndUploadProfile();
  }
}

namespace {

// The name of the mission being played: the one the UI chose, else the one
// the level's own match set-up names (a level loaded without a mission
// screen, as the developer start loads it). Empty without one.
std::string BaseRoundMissionName() {
  const NUI_Cache* pCache = NUI_Cache::GetInstance();
  if (pCache != nullptr && !pCache->m_MissionName.empty()) return pCache->m_MissionName;
  return MatchSpec::IsAlive() ? std::string(MatchSpec::GetMissionName().c_str()) : std::string();
}

// The mission record of the mission being played (by its group name) and
// its 1-based position in the missions group; null without one.
const CampaignStruct* BaseRoundMissionRecord(uint32_t& uPosition, std::string& strName) {
  RGCampaign* pMissions = RGCampaign::GetController();
  // The name is filled in before the first return, so the caller has it even when no record is
  // found.
  strName = BaseRoundMissionName();
  if (pMissions == nullptr || strName.empty()) return nullptr;
  for (uint32_t i = 0; i < pMissions->GetCount(); ++i) {
    const auto& entry = pMissions->m_List[i];
    // Names are compared without regard to case, and the first entry that matches decides. Entries
    // without a datum are passed over but still count in the position.
    if (entry.group.pDatum && QebStricmp(entry.group.pDatum->GetNameText(), strName.c_str()) == 0) {
      // The position and the record's own index are two different numbers: the fourth entry has
      // position 4 whatever its index. The index selects the save data and the position the
      // unlock, so they must not be exchanged.
      uPosition = i + 1;
      return entry.record.Index >= 0 ? &entry.record : nullptr;
    }
  }
  return nullptr;
}

// The mission's own progress id, and the one its record's "Unlocks" opens.
void BaseRoundCompleteMission(const std::string& strName, uint32_t uPosition) {
  const QebPlatform::Gamer gamer = UserMan::GetPeepSibling(UserMan::GetPrimaryPeep()).GetGamer();
  // The objective is found by the mission's name and the unlock by its position in the missions
  // group, so renaming a mission affects the first and reordering the group affects the second.
  ProgressTracking::CompleteObjective(gamer, ProgressTracking::GetCriteriaIndex(XString(strName.c_str())));
  ProgressTracking::CompleteMissionUnlock(
      gamer, XID(ProgressTracking::kMissionXIDType, static_cast<uint16_t>(uPosition)).ToU32());
  MatchFlowLog("BaseRoundLogic: mission %s completed", strName.c_str());
}

}  // namespace

void BaseRoundLogic::RecordTrainingResult(float fTimeSecs) {
  uint32_t uPosition = 0;
  std::string strName;
  const CampaignStruct* pRecord = BaseRoundMissionRecord(uPosition, strName);
  // Written as a negated comparison because any comparison with NaN is false; a plain test for
  // less than zero would let NaN through.
  if (pRecord == nullptr || !(fTimeSecs >= 0.0f)) return;  // no record, or a negative or NaN time
  const uint64_t uGamer = SaveGameHelper::GetPrimaryGamer();
  const uint32_t uNumber = static_cast<uint32_t>(pRecord->Index);
  SaveGameHelper::SetTrainingCompleted(uGamer, uNumber, 1);
  // A kept time of 0 is no time yet.
  float fKept = 0.0f;
  // The new time is stored when none can be read, when the kept one is not above zero, or when the
  // new one is shorter. With 40.0 kept, 35.5 replaces it and 41.0 does not.
  if (SaveGameHelper::GetTrainingMedalTime(uGamer, uNumber, fKept) < 0 || !(fKept > 0.0f) ||
      fTimeSecs < fKept)
    SaveGameHelper::SetTrainingMedalTime(uGamer, uNumber, fTimeSecs);
  BaseRoundCompleteMission(strName, uPosition);
}

void BaseRoundLogic::RecordMissionProgress() {
  uint32_t uPosition = 0;
  std::string strName;
  const CampaignStruct* pRecord = BaseRoundMissionRecord(uPosition, strName);
  if (pRecord == nullptr) return;
  const uint64_t uGamer = SaveGameHelper::GetPrimaryGamer();
  const uint32_t uNumber = static_cast<uint32_t>(pRecord->Index);
  // A campaign or bonus mission won again earns the replay experience.
  uint32_t uDoneBefore = 0;
  const uint32_t uType = static_cast<uint32_t>(MatchSpec::GetType());
  // Has to be read before the switch below marks the mission as completed; afterwards each win
  // would look like a repeat. Other match types leave the value at 0 and earn no experience here.
  if (uType == kMatchType_Campaign) SaveGameHelper::GetCampaignCompleted(uGamer, uNumber, uDoneBefore);
  if (uType == kMatchType_Bonus) SaveGameHelper::GetBonusCompleted(uGamer, uNumber, uDoneBefore);
  if (ProfileMan* pProfile = ProfileMan::GetInstance();
      pProfile != nullptr && (uType == kMatchType_Campaign || uType == kMatchType_Bonus))
    pProfile->AwardCampaignReplayXP(uDoneBefore == 0);
  // Only campaign and bonus missions have a completion mark to set. A mission of another type
  // still has its objective and unlock completed at the end.
  switch (uType) {
    case kMatchType_Campaign:
      SaveGameHelper::SetCampaignCompleted(uGamer, uNumber, 1);
      SaveGameHelper::SetMissionPlayed(uGamer, uNumber, 1, false);
      break;
    case kMatchType_Bonus:
      SaveGameHelper::SetBonusCompleted(uGamer, uNumber, 1);
      break;
    default:
      break;
  }
  BaseRoundCompleteMission(strName, uPosition);
}

void BaseRoundLogic::CountMissionResult() {
  // The round stats are not tested here: ReportResults, which calls this, has done so.
  const int32_t iWinner = m_pRoundStats->GetWinningAlliance();
  // Without a winner nothing is tallied or recorded from here.
  if (iWinner == -1) return;
  if (iWinner >= 0 && MatchSpec::AllianceHasHumanTeam(static_cast<uint32_t>(iWinner))) {
    RecordMissionProgress();
    // Counts the creatures the computer teams have left: two such teams with 2 and 1 living give
    // 3. A mission won through its crates can end with some still standing.
    uint32_t uAIZarnsStanding = 0;
    if (const TeamLogic* pTeams = TeamLogic::GetInstance(); pTeams != nullptr) {
      const uint32_t uTeams = MatchSpec::GetNumTeams();
      for (uint32_t t = 0; t < uTeams && t < 6; ++t)
        if (MatchSpec::IsAITeam(t)) uAIZarnsStanding += static_cast<uint32_t>(pTeams->CountLivingUnits(t));
    }
    CountLevelResult(LevelEventInfo::kLevelCompleted, uAIZarnsStanding);
  } else {
    // A computer alliance has won. The failed flag is set along with the tally, as BaseRoundEnder
    // does when it ends a level as lost.
    CountLevelResult(LevelEventInfo::kLevelFailed);
    if (NUI_Cache* pCache = Cache()) pCache->m_bMissionFailed = true;
  }
}

void BaseRoundLogic::CountLevelResult(int32_t iOutcome, uint32_t uAIZarnsStanding, float fRoundTime) {
  TallyMan* pTally = TallyMan::GetInstance();
  if (pTally == nullptr) return;
  LevelEventInfo info;
  info.m_infoType = iOutcome;
  if (const NUI_Cache* pCache = Cache(); pCache != nullptr) {
    info.m_Name = pCache->m_MissionName.c_str();
    info.m_MissionId = pCache->GetCurrentMissionID() & 0xFFFFu;
  }
  if (const BaseTurnStats* pTurnStats = BaseTurnStats::GetInstance(); pTurnStats != nullptr)
    info.m_TurnsPlayed = static_cast<uint32_t>(pTurnStats->GetTurnCount());
  if (m_pRoundStats != nullptr) {
    // A negative time means that the caller gave none, and the round clock is used; 0 is a valid
    // time and is kept.
    info.m_RoundTime = fRoundTime >= 0.0f ? fRoundTime : m_pRoundStats->GetRoundTime();
    // A round without a winner, -1, becomes 0xFFFFFFFF through this cast, so readers of the tally
    // event must not use the value as an index untested.
    info.m_WinningAlliance = static_cast<uint32_t>(m_pRoundStats->GetWinningAlliance());
  }
  info.m_AIZarnsStanding = uAIZarnsStanding;
  pTally->TallyLevelEvent(info);
}

// Runs at each step of state 9. It lets the loading fade finish, then takes the start snapshot
// once, waits for the teleport placement and finally opens the turn logic. Each return leaves the
// state at 9, so the parts that must not be repeated are guarded by m_bSnapshotRequested.
void BaseRoundLogic::OpenPlay() {
  BaseRoundEnder* pRoundEnder = BaseRoundEnder::GetInstance();
  TraceMarker("BaseRoundLogic::Update_WaitOpen1", 0, 0);
  NUI_Cache* pCache = Cache();
  if (pCache != nullptr) FinishLoading(pCache);
  // The loading scene fades the ready round in with the match clock held,
  // while the flow logic runs on. The round's start is taken once the fade
  // is over: a restart restores it without a fade, and must go on from the
  // same point. (A scene reacts to the ready round at the next tick; one
  // that does not is not waited for.)
  if (!m_bSnapshotRequested && pCache != nullptr) {
    // True for one step at most, because the flag set below turns it off. A loading scene thus has
    // one step to react; if it then requests the loading pause, the second test waits until that
    // ends, and if it does nothing the round goes on.
    const bool bFadePending = !pCache->m_bRoundDrivesLoading && pCache->m_bRoundReady &&
                              pCache->GetLoadingState() == NUI_Cache::kLoading_WaitRound && !m_bFadeInAwaited;
    m_bFadeInAwaited = true;
    if (bFadePending || InGameTime::IsLoadingPauseRequested()) return;
  }
  if (!m_bSnapshotRequested) {
    // The flag is not part of the logical data, so it is still set after a restart: the restored
    // round neither takes a second snapshot nor draws the payload word again.
    m_bSnapshotRequested = true;
    // The round's payload random word, drawn before the start snapshot so
    // that a restart plays on from the same word and the same draws.
    const uint32_t uPayloadWord = QebLogicalRandom();
    if (PayloadMan* pPayloads = PayloadMan::GetInstance()) pPayloads->SetRoundRandomWord(uPayloadWord);
    ClearFade();
    m_RoundSnapshot.QueueTake(kSnapshotFlags);
    if (BaseZarnPlacerLogic* pPlacer = BaseZarnPlacerLogic::GetInstance(); pPlacer != nullptr)
      pPlacer->StartTeleportPlacement();
    InGameTime::ResetClock();
    // From here until EndPlay no task object can be created and the tree is locked, so whatever
    // the round needs has to be made in the build states. This comes last because the steps above
    // still belong to the setting up.
    TaskObject::SetCreationEnabled(false);
    SetTreeLocked(true);
    m_bTreeLocked = true;
  }
  if (pRoundEnder != nullptr && pRoundEnder->IsSignalled(BaseFlowEnder::kEnd_Restart)) RequestRestore();
  BaseZarnPlacerLogic* pPlacer = BaseZarnPlacerLogic::GetInstance();
  if (pPlacer != nullptr && !pPlacer->IsTeleportPlacementDone()) return;
  TraceMarker("BaseRoundLogic::Update_WaitOpen1", 1, 0);
  // The match can become final while the placement is waited for. The round is then torn down
  // without the turn logic ever being opened.
  if (m_pTurnFlowEnder != nullptr && m_pTurnFlowEnder->IsSignalled(BaseFlowEnder::kEnd_Final)) {
    if (pRoundEnder != nullptr) pRoundEnder->Signal(BaseFlowEnder::kEnd_Final);
    Signal(kSignal_Ending);
    EndPlay(20);
    return;
  }
  if (m_pTurnFlowLogic != nullptr) m_pTurnFlowLogic->Open();
  SetLogical(m_RoundLd.m_State, 10);
}

// Does the drawing work asked for through m_GraphicalState and returns to idle, so each request is
// carried out once. Teardown calls it directly from states 20 and 22.
void BaseRoundLogic::RunGraphicalState() {
  switch (m_GraphicalState) {
    case 0:
    case 3:
    case 4:
    case 5:
    case 6:
      m_GraphicalState = kGraphicalIdle;
      break;
    case 1:
      // (The world's round graphics join with rendering.)
      if (ZarnMan* pZarns = ZarnMan::GetInstance(); pZarns != nullptr) pZarns->ReleaseAllAttachments();
      m_GraphicalState = kGraphicalIdle;
      break;
    case 2:
      // State 2 can be asked for more than once during teardown, but the graphics are released
      // only the first time.
      if (!m_bGraphicsReleased) {
        TaskMan::ReleaseGraphicsSubtree(this);
        if (EffectsMan* pEffects = EffectsMan::GetInstance()) pEffects->ReleaseAllGraphics();
        PostProcessor::GetInstance()->EnableBlur(false, false);
        // Gives back the two kinds of theme resources that state 1 loaded; a kind added there has
        // to be added here.
        if (m_bGraphicsToRelease) ThemeMan::UnloadResources(ThemeMan::kResource_Music | ThemeMan::kResource_Ambient);
        m_bGraphicsToRelease = false;
        // State 23 waits for this before it removes the children, so it is set only when the
        // releases above are done.
        m_bGraphicsReleased = true;
      }
      m_GraphicalState = kGraphicalIdle;
      break;
    case kGraphicalIdle:
      break;
    default:
      QebAssertFailed("BaseRoundLogic", __LINE__, "false && \"unhandled graphic update state\"");
      break;
  }
}

float BaseRoundLogic::GraphicalUpdate(float) {
  // States 1 and 2 run at the logical step that asks for them; the frame
  // handles the start-of-round state only.
  if (m_GraphicalState == 0) {
    if (const GameApp* pApp = GameApp::GetInstance(); pApp != nullptr)
      PostProcessor::GetInstance()->EnableBlur(pApp->IsBackgroundBlurEnabled(), false);
    else
      QebAssertFailed("BaseRoundLogic", __LINE__, "pGameApp");
    m_GraphicalState = kGraphicalIdle;
  }
  return 0.0f;
}

// The data block is this class's own m_RoundLd followed by that of BaseFlowLogic. Size, save,
// stream, restore, compare and the member names all follow that order, so a change to one has to
// be made in all.
uint32_t BaseRoundLogic::GetDataSize() { return FlowData::Size(this, kOwnDataSize, BaseFlowLogic::GetDataSize()); }

uint32_t BaseRoundLogic::SaveData(uint8_t* pOut) {
  const uint32_t uOwn = FlowData::Save("BaseRoundLogic", pOut, &m_RoundLd, kOwnDataSize);
  // Each step advances by the bytes it wrote itself: the base's data begins right after this
  // class's block, and the sum is the size of both.
  return uOwn + BaseFlowLogic::SaveData(pOut + uOwn);
}

void BaseRoundLogic::StreamData(TickSums::Stream& rStream) {
  rStream.Add(&m_RoundLd, kOwnDataSize);
  BaseFlowLogic::StreamData(rStream);
}

uint32_t BaseRoundLogic::RestoreData(const uint8_t* pIn) {
  // Reads the blocks in the order SaveData wrote them. Only m_RoundLd and the base's data come
  // back; the plain members, such as the manager pointers and the snapshot flags, keep their
  // present values.
  const uint32_t uOwn = FlowData::Restore(this, "BaseRoundLogic", &m_RoundLd, pIn, kOwnDataSize);
  return uOwn + BaseFlowLogic::RestoreData(pIn + uOwn);
}

uint32_t BaseRoundLogic::CompareData(const uint8_t* pThis, const uint8_t* pOther, uint32_t* pDifferences,
                                     uint32_t uFrame) {
  const uint32_t uOwn = FlowData::Compare(this, "BaseRoundLogic", pThis, pOther, kOwnDataSize, pDifferences, uFrame);
  return uOwn + BaseFlowLogic::CompareData(pThis + uOwn, pOther + uOwn, pDifferences, uFrame);
}

std::string BaseRoundLogic::GetDataMemberName(uint32_t uOffset) {
  if (uOffset < kOwnDataSize) return FlowData::ClassName(this);
  // The base counts its offsets from its own start: an offset equal to kOwnDataSize is the base's
  // byte 0.
  return BaseFlowLogic::GetDataMemberName(uOffset - kOwnDataSize);
}

uint32_t BaseRoundLogic::GetDataChecksum() { return LogicalData::Checksum(&m_RoundLd, kOwnDataSize); }

void BaseRoundLogic::GetChecksumText(std::string& strOut) {
  std::string strBase;
  BaseFlowLogic::GetChecksumText(strBase);
  strOut = FlowData::ChecksumText(&m_RoundLd, kOwnDataSize) + strBase;
}
