/*
 * Steps a round through its turns as a state machine: sudden death check, crate drop, hot seat,
 * creature choice, play, damage, replay, rising water and synchronisation, then the next turn or
 * the end. StartMain_ methods enter a state and do its one-time work; RunMainUpdate and the
 * UpdateMain_ methods wait for the condition that leaves it. The clock and the request flags are
 * shared through BaseTurnStats, while BaseTurnEnder and BaseRoundEnder say when a turn or the
 * round is over. State, sub-state, flags and dying indices sit in m_TurnLd, the block that
 * snapshots restore.
 */
#include "game/match/TurnLogic.h"

#include <algorithm>
#include <cmath>

#include "common/eventsystem/ES_EventBase.h"
#include "common/eventsystem/ES_System.h"
#include "common/worldsystem/WS_System.h"
#include "game/ai/AIInfluenceMap.h"
#include "game/ai/AIMan.h"
#include "game/app/GameOptions.h"
#include "game/audio/ChromaMan.h"
#include "game/audio/CommentaryMan.h"
#include "game/audio/SoundMan.h"
#include "game/audio/SoundResourceMan.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/creatures/ZarnSpeechMan.h"
#include "game/equipment/CraftingMan.h"
#include "game/equipment/EquipEnum.h"
#include "game/equipment/PayloadMan.h"
#include "game/frontend/NUI_Cache.h"
#include "game/frontend/ZarnHUDMan.h"
#include "game/gadgets/GadgetMan.h"
#include "game/gui/GuiText.h"
#include "game/input/InputSystem.h"
#include "game/input/LogicalGuiInput.h"
#include "game/input/UserMan.h"
#include "game/match/ActivityMan.h"
#include "game/match/BaseMatchStats.h"
#include "game/match/BaseRoundEnder.h"
#include "game/match/BaseRoundStats.h"
#include "game/match/BaseTurnEnder.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/netplay/NetGame.h"
#include "game/netplay/NetStats.h"
#include "game/netplay/Platform.h"
#include "game/netplay/ReplayFileMan.h"
#include "game/netplay/Replay.h"
#include "game/netplay/ReplayMan.h"
#include "game/progression/StatsMan.h"
#include "game/progression/TallyMan.h"
#include "game/render/CameraMan.h"
#include "game/render/PostProcessor.h"
#include "game/saves/SaveGameHelper.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/TaskMan.h"
#include "game/teams/TeamLogic.h"
#include "game/vehicles/BaseVehicle.h"
#include "game/vehicles/CrateMan.h"
#include "game/vehicles/VehicleMan.h"
#include "game/world/BackgroundMan.h"
#include "game/world/BuildingMan.h"
#include "game/world/ThemeMan.h"
#include "qeb/xbase/QebAssert.h"

inline constexpr GUID CLSID_TurnLogic = {0x2C401AFA, 0xECEC, 0x47A4, {0xAF, 0x5C, 0x6B, 0x7B, 0x1C, 0x8C, 0x93, 0x3A}};

static const QebClassInfo s_TurnLogicInfo = {
    "TurnLogic", 0, sizeof(TurnLogic), &CLSID_TurnLogic, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass TurnLogic::c_class(&s_TurnLogicInfo, &BaseTurnLogic::c_class, &QebCreateTracked<TurnLogic>,
                                kCategoryEntity, nullptr);

namespace {

constexpr float kStep = TaskMan::kLogicStep;

// Raises a turn's event type for the level scripts. The turn's types never
// run every-update work, so the update flag is cleared first.
void RaiseTurnScriptEvent(int32_t iEventType) {
  ES_System* pEventSystem = ES_System::PeekInstance();
  if (pEventSystem == nullptr) return;
  pEventSystem->SetUpdateEnabled(false);
  pEventSystem->Update(BaseFlowLogic::CurrentLogicalTime(), iEventType);
}

// Gives 0 when no match spec is alive. Type 1 is treated apart throughout: its turns have no
// limit, its round clock counts up from zero, and it has no sudden death, no instant replay and no
// grace period.
uint32_t MatchType() { return MatchSpec::IsAlive() ? static_cast<uint32_t>(MatchSpec::GetType()) : 0; }

// The round counts as ended as soon as its ender is no longer at kEnd_None; without a round ender
// it does not end here.
bool RoundEnded() {
  BaseRoundEnder* p = BaseRoundEnder::GetInstance();
  return p != nullptr && !p->IsSignalled(BaseFlowEnder::kEnd_None);
}

// Sudden death's music, alert and water-rise sound.
constexpr const char* kSuddenDeathGroup = "Zarns/Themes/SuddenDeath";
constexpr const char* kSuddenDeathMusic = "Zarns/Themes/SuddenDeath/Music/SuddenDeath";
constexpr const char* kSuddenDeathAlert = "Zarns/Weapons/SuddenDeathAlert";
constexpr const char* kWaterRiseSound = "Zarns/Weapons/WaterRise";

void AddComment(uint32_t uKind, bool bFlush) {
  if (CommentaryMan* pCommentary = CommentaryMan::GetInstance())
    pCommentary->AddMessage(pCommentary->GetRandomComment(uKind), bFlush);
}

constexpr const char* kInputKey = "TurnLogic";

bool IgnoreInput(Gui::BaseItemImpl*, Gui::BaseEventImpl*) { return false; }

// Returns the DisableWeaponsEndTurn setting as it is, so true means that using a weapon does not
// end the turn. False when no match spec is alive.
bool WeaponsEndTurn() { return MatchSpec::IsAlive() && MatchSpec::GetDisableWeaponsEndTurn(); }

// Unlocks the turn node and enables it again unless a remote player holds
// the turn's input (a computer team's turn always takes it back).
void ReleaseTurnNode(bool bAITeam) {
  // The lock is lifted in either case; enabling the node is the part that depends on who holds the
  // input.
  LogicalGuiInput::SetTurnNodeLocked(false);
  if (!NetGame::GetTurnInputFlag() || bAITeam) LogicalGuiInput::EnableNode(LogicalGuiInput::kNode_Turn);
}

// Counts a turn event in the tally manager, when there is one.
void CountTurnEvent(int32_t iKind, int32_t iTurnCount) {
  TallyMan* pTally = TallyMan::GetInstance();
  if (pTally == nullptr) return;
  TurnEventInfo info;
  info.m_infoType = iKind;
  info.m_TurnNumber = static_cast<uint32_t>(iTurnCount);
  pTally->TallyTurnEvent(info);
}

// Does nothing unless the replay manager is recording, so several phases can call it for the same
// turn.
void CloseReplayTurn() {
  if (ReplayMan* pReplay = ReplayMan::GetInstance(); pReplay != nullptr && pReplay->IsRecording())
    pReplay->EndTurn();
}

// False without a turn ender, so a missing ender reads as a turn that goes on.
bool TurnEnderAt(int32_t iEnd) {
  BaseTurnEnder* p = BaseTurnEnder::GetInstance();
  return p != nullptr && p->IsSignalled(iEnd);
}

void SignalTurnEnder(int32_t iEnd) {
  if (BaseTurnEnder* p = BaseTurnEnder::GetInstance(); p != nullptr) p->Signal(iEnd);
}

bool NoActivity() { return !ActivityMan::IsAnyActivity(); }

bool CurrentTeamIsAI() {
  BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  return pStats != nullptr && MatchSpec::IsAlive() && MatchSpec::IsAITeam(pStats->GetCurrentTeamIndex());
}

// The AI manager keeps the three phases as separate flags; they are sent together so that an old
// phase is cleared in the call that sets the new one.
void SetAIPhases(bool bHotSeat, bool bInTurn, bool bRetreat) {
  AIMan* pAI = AIMan::GetInstance();
  if (pAI == nullptr) return;
  pAI->SetInHotSeat(bHotSeat);
  pAI->SetInTurn(bInTurn);
  pAI->SetInRetreatTime(bRetreat);
}

// Takes the speech event as a member pointer, so that callers need no check of their own for a
// missing speech manager.
void Say(void (ZarnSpeechMan::*pfnEvent)()) {
  if (ZarnSpeechMan* pSpeech = ZarnSpeechMan::GetInstance(); pSpeech != nullptr) (pSpeech->*pfnEvent)();
}

// Indexed directly by the main state, so the order must match the kMainState_ enumerators. The
// last entry stands for the count, which GetStateString also accepts.
const char* const kMainStateNames[] = {
    "Born",         "WaitInit",        "Init",           "WaitOpen",        "InitTurn",
    "SuddenDeath",  "CrateDrop",       "KnockoutCycle",  "HotSeat",         "ZarnSelect",
    "InTurn",       "WaitQuiescence",  "ApplyingDamage1", "RetreatTime",    "EndingTurn",
    "ApplyingDamage2", "WaitReactions", "Replay1",        "Replay2",         "RaisingWater",
    "ApplyingDamage3", "WaitForScript", "Sync",           "Dead",            "MainStates",
};
// Indexed by the sub-state in the same way; a new sub-state needs its name at the same position.
const char* const kSubStateNames[] = {"Invalid",       "PreApplyDamageDelay",   "ApplyingDamage",     "Waiting",
                                      "PayloadAction", "VehicleDeathSequence", "ZarnDeathSequence", "SubStates"};

}  // namespace

TurnLogic::TurnLogic() {
  m_TurnLd.m_MainState = kMainState_Born;
  m_TurnLd.m_SubState = kSubState_Invalid;
  m_TurnLd.m_Flags = 0;
  m_TurnLd.m_DyingVehicle = -1;
  m_TurnLd.m_DyingZarn = -1;
  m_TurnLd.m_Reserved = 0;
  m_TurnLd.m_DamageDelay = -1.0f;
  m_TurnLd.m_Activity = -1;
  c_pActivityHolder = this;
  // The resolver ignores its argument and gives the static holder. An activity's owner therefore
  // resolves to null once the holder is cleared, not to a destroyed object.
  ActivityMan::SetOwnerResolver(kActivitySource_Turn, [](uint32_t) -> Trackable* { return c_pActivityHolder; });
}

TurnLogic::~TurnLogic() {
  // Cleared just when it still names this object, so that a turn logic created meanwhile keeps its
  // place as holder.
  if (c_pActivityHolder == this) c_pActivityHolder = nullptr;
}

const char* TurnLogic::GetStateString(int32_t iState) {
  // The upper bound itself passes, because the table has a name for it; anything beyond is
  // reported and answered with a fixed text, not read from outside the table.
  if (iState < 0 || iState > kMaxMainStates) {
    QebAssertFailed("TurnLogic", __LINE__, "Please add missing value to TurnLogic::GetStateString!");
    return "UNKNOWN";
  }
  return kMainStateNames[iState];
}

const char* TurnLogic::GetSubStateString(int32_t iState) {
  if (iState < 0 || iState > kNumSubStates) {
    QebAssertFailed("TurnLogic", __LINE__, "Please add missing value to TurnLogic::GetSubStateString!");
    return "UNKNOWN";
  }
  return kSubStateNames[iState];
}

bool TurnLogic::IsFlag(uint32_t uIndex) const {
  // The limit is the number of bits in m_Flags. An index outside it is reported and reads as
  // false, since a shift by the full width is undefined.
  if (!(uIndex < sizeof(m_TurnLd.m_Flags) * 8)) {
    QebAssertFailed("PropertyFlags", __LINE__, "uIndex < sizeof(m_Flags) * 8");
    return false;
  }
  return (m_TurnLd.m_Flags >> uIndex) & 1u;
}

void TurnLogic::SetFlag(uint32_t uIndex, bool bValue) {
  const auto watch = WatchLogical(m_TurnLd);
  // An index out of range is reported and leaves the flags as they were.
  if (!(uIndex < sizeof(m_TurnLd.m_Flags) * 8)) {
    QebAssertFailed("PropertyFlags", __LINE__, "uIndex < sizeof(m_Flags) * 8");
    return;
  }
  if (bValue)
    m_TurnLd.m_Flags |= 1u << uIndex;
  else
    m_TurnLd.m_Flags &= ~(1u << uIndex);
}

void TurnLogic::SetMainState(int32_t iState, bool bResetSubState) {
  const auto watch = WatchLogical(m_TurnLd);
  // Sent before the test for an unchanged state, so entering a state again still refreshes the
  // AI's phases. At most one of the three is true; in the other states all are false.
  SetAIPhases(iState == kMainState_HotSeat, iState == kMainState_InTurn, iState == kMainState_RetreatTime);
  if (iState == m_TurnLd.m_MainState) return;
  m_TurnLd.m_MainState = iState;
  // The sub-state is cleared just on a real change of state. Callers that pass false keep the old
  // one, and the damage phases set theirs straight afterwards.
  if (bResetSubState) m_TurnLd.m_SubState = kSubState_Invalid;
  // Told after both fields are written, so the names it receives belong to the new state.
  if (NetStats* pNetStats = NetStats::GetInstance()) {
    const BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
    pNetStats->SetTurnState(GetStateString(m_TurnLd.m_MainState), GetSubStateString(m_TurnLd.m_SubState),
                            pTurn != nullptr ? pTurn->GetTurnTime() : 0.0f);
  }
}

void TurnLogic::Initialize() {
  const auto watch = WatchLogical(m_TurnLd);
  BaseTurnLogic::Initialize();
  // Both links carry this object as their data, which OnInputLink casts back. OnRemoved must
  // therefore unregister the key before the object goes.
  LogicalGuiInput::RegisterLink(kInputKey, 0, &IgnoreInput, this);
  LogicalGuiInput::RegisterLink(kInputKey, 1, &OnInputLink, this);
  // A simulation registers the links but does not attach them to the input nodes, so live input
  // does not reach it.
  if (!IsInSimulation()) {
    LogicalGuiInput::AddToNodeOnce(LogicalGuiInput::kNode_Game, kInputKey, 0);
    LogicalGuiInput::AddToNodeOnce(LogicalGuiInput::kNode_Turn, kInputKey, 1);
  }
  SetAIPhases(false, false, false);
  EquipEnum::SetRewardBazookaActive(false);
  EquipEnum::SetRewardGrenadeActive(false);
  // Written directly, not through SetMainState; the AI's phases were already cleared above.
  if (m_TurnLd.m_MainState != kMainState_Born) {
    m_TurnLd.m_MainState = kMainState_Born;
    m_TurnLd.m_SubState = kSubState_Invalid;
  }
  if (BaseRoundStats* pRound = BaseRoundStats::GetInstance(); pRound != nullptr && MatchSpec::IsAlive()) {
    if (MatchType() == 1) {
      pRound->SetRoundTime(0.0f);
    } else {
      const uint32_t uMins = MatchSpec::GetRoundTimeMins();
      // 255 minutes selects a clock that counts up. It then starts at 255 * 60 = 15300 seconds and
      // rises, so it does not come down to the zero that sudden death waits for. A setting of 10
      // gives 600 seconds counting down.
      pRound->SetRoundTimeCountingUp(uMins == 255);
      pRound->SetRoundTime(static_cast<float>(uMins * 60u));
    }
  }
  m_TurnLd.m_Reserved = 0;
  GameOptions::GetFloat("WarningTime", m_WarningTime);
  GameOptions::GetFloat("ZarnDeathDelaySecs", m_DeathDelay);
  GameOptions::GetBool("Camera.CenterUponDeath", m_bCentreUponDeath);
  QebScript::Datum* pPostProcess = nullptr;
  if (GameOptions::GetDatum("PostProcess", pPostProcess) == S_OK && pPostProcess != nullptr) {
    // The order here fixes the meaning of m_aShake: 0 and 1 are the durations, 2 and 3 the
    // magnitudes, 4 and 5 the frequencies. StartSuddenDeathEffects picks them by these indices.
    const char* const kShakeKeys[6] = {"ShakeDuration",   "ShakeFadeOffDuration", "ShakeMagnitudeX",
                                       "ShakeMagnitudeY", "ShakeFrequencyX",      "ShakeFrequencyY"};
    for (int i = 0; i < 6; ++i) GameOptions::GetFloat("PostProcess", kShakeKeys[i], m_aShake[i]);
    GameOptions::GetFloat("PostProcess.VignetteDefault", m_VignetteDefault);
    const char* const kTint[4] = {"PostProcess.TintDefaults.Colour.r", "PostProcess.TintDefaults.Colour.g",
                                  "PostProcess.TintDefaults.Colour.b", "PostProcess.TintDefaults.Colour.a"};
    // The three colour parts are read in the loop; the configured alpha becomes the tint's
    // strength, while the colour's own fourth part is fixed at 1.
    for (int i = 0; i < 3; ++i) GameOptions::GetFloat(kTint[i], m_afTintColour[i]);
    m_afTintColour[3] = 1.0f;
    GameOptions::GetFloat(kTint[3], m_TintStrength);
  }
  SoundResourceMan* pSound = SoundResourceMan::GetInstance();
  // Volume and target start equal, so FadeInEffects has nothing to do until a phase sets the
  // volume to 0.
  m_EffectsTarget = m_EffectsVolume = pSound != nullptr ? pSound->GetVolume(SoundResourceMan::kCategory_SFX) : 1.0f;
  // Half a step per step of logic time: a fade from 0 to 1 takes two seconds.
  m_FadeStep = kStep * 0.5f;
  m_bFadeHold = false;
  // A failed read gives a negative result code, and the grace period is then 0, so that Sync waits
  // for no clock.
  if (GameOptions::GetUint("EndOfTurnGracePeriod", m_EndOfTurnGrace) < 0) m_EndOfTurnGrace = 0;
}

// Marks the place in the trace and signals the turn ender; it does not change the main state. The
// caller does that itself or a later test of the ender picks it up.
void TurnLogic::SignalTurnEnd(const char* pszWhere) {
  TraceMarker(pszWhere, 0, 0);
  SignalTurnEnder(BaseFlowEnder::kEnd_Ended);
}

float TurnLogic::LogicUpdate(float fLogicalTime) {
  BaseTurnLogic::LogicUpdate(fLogicalTime);
  // Runs before the state machine moves, because a recorded request counts for the state the turn
  // was in when the tick began.
  PlayRecordedReplayRequest();
  // A final turn ender or an ending signal closes the turn logic from whatever state it is in. The
  // test for Dead keeps StartMain_Dead, which signals the final end itself, from running again.
  if (m_TurnLd.m_MainState != kMainState_Dead &&
      (TurnEnderAt(BaseFlowEnder::kEnd_Final) || IsSignalled(kSignal_Ending)))
    StartMain_Dead();
  if (BaseTurnStats* pStats = BaseTurnStats::GetInstance(); pStats != nullptr) pStats->CountTurnFrame();
  // The request just signals the turn ender here; the state update below sees it in this same tick
  // if its state tests the ender.
  if (const NetStats* pNetStats = NetStats::GetInstance(); pNetStats != nullptr && pNetStats->IsTurnEndRequested())
    SignalTurnEnd("NetStats::IsTurnEndRequested");
  RunMainUpdate();
  // Comes after the state update, so a hold released by the crate drop lets the fade begin in the
  // same tick.
  FadeInEffects();
  return TaskMan::kLogicStep;
}

float TurnLogic::GraphicalUpdate(float /*fTime*/) {
  if (ES_System* pEventSystem = ES_System::PeekInstance(); pEventSystem != nullptr) pEventSystem->RenderDebug();
  return 0.0f;
}

void TurnLogic::RunMainUpdate() {
  const auto watch = WatchLogical(m_TurnLd);
  BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  // One case runs per tick. A StartMain_ call made in a case enters the next state at once, but
  // that state's own case is first run in the following tick.
  switch (m_TurnLd.m_MainState) {
    case kMainState_Born:
      if (IsSignalled(kSignal_Initialising)) StartMain_WaitInit();
      break;
    case kMainState_WaitInit:
      // Announces initialisation and moves on in the same tick; the next state then waits until
      // opening is signalled from outside.
      Signal(kSignal_Init);
      SetMainState(kMainState_Init, false);
      break;
    case kMainState_Init:
      if (IsSignalled(kSignal_Opening)) StartMain_WaitOpen();
      break;
    case kMainState_WaitOpen: {
      Signal(kSignal_Opened);
      NUI_Cache* pCache = NUI_Cache::GetInstance();
      // Set again on each tick of this state, which lasts until the intro camera is done.
      if (pCache != nullptr) pCache->m_bTurnStarted = true;
      const bool bLoaded = pCache == nullptr || pCache->HasMissionLoadFinished();
      // A network game is expected to have finished loading by now; the report does not stop the
      // wait below.
      if (!bLoaded && MatchSpec::IsAlive() && MatchSpec::GetIsNetworkGame())
        QebAssertFailed("TurnLogic", __LINE__,
                        "!MatchSpec::GetIsNetworkGame() || NUI_Cache::GetInstance()->HasMissionLoadFinished() == true");
      CameraMan* pCamera = CameraMan::GetInstance();
      if (bLoaded && pCamera != nullptr) pCamera->ResumeIntroCam();
      // Without a camera manager there is no intro to wait for and the first turn starts at once.
      if (pCamera == nullptr || !pCamera->IsIntroCamActive()) {
        TraceMarker("WaitOpen done", 0, 0);
        StartMain_InitTurn();
      }
      break;
    }
    case kMainState_InitTurn:
      if (pStats != nullptr && MatchSpec::IsAlive()) {
        // Done a tick after StartMain_InitTurn, when the team logic has already advanced to the
        // team whose turn this is.
        EquipEnum::SetRewardBazookaActive(MatchSpec::TeamUsesRewardBazooka(pStats->GetCurrentTeamIndex()));
        EquipEnum::SetRewardGrenadeActive(MatchSpec::TeamUsesRewardGrenade(pStats->GetCurrentTeamIndex()));
      }
      StartMain_SuddenDeath();
      break;
    case kMainState_SuddenDeath:
      if (NoActivity()) StartMain_CrateDrop();
      break;
    case kMainState_CrateDrop: {
      CrateMan* pCrates = CrateMan::GetInstance();
      // Two conditions: nothing active in the world, and the crates settled. Without a crate
      // manager the first is enough.
      if (NoActivity() && (pCrates == nullptr || pCrates->AreAllCratesSettled())) {
        if (pCrates != nullptr) pCrates->LeaveCrateDrop();
        if (pStats != nullptr) pStats->SetIsDroppingCrate(false);
        SetMainState(kMainState_KnockoutCycle, false);
      }
      break;
    }
    case kMainState_KnockoutCycle:
      // A state of one tick that leads straight to the hot seat.
      StartMain_HotSeat();
      break;
    case kMainState_HotSeat:
      UpdateTimers();
      // Running out of time takes the same way out as a key press: both set the request, and the
      // test below ends the hot seat. An unlimited hot seat holds the clock at -1, so just the
      // request ends it.
      if (pStats != nullptr && pStats->GetTurnTime() == 0.0f) pStats->SetEndOfHotSeatRequested(true);
      if (pStats != nullptr && pStats->IsEndOfHotSeatRequested()) {
        // EndHotSeat puts the turn's own time on the clock and must come before the creature
        // choice, which already runs on that time.
        EndHotSeat();
        StartMain_ZarnSelect();
      }
      break;
    case kMainState_ZarnSelect: {
      if (pStats != nullptr && MatchSpec::GetTeamIsZarnSelectEnabled(pStats->GetCurrentTeamIndex())) {
        // Without a gadget manager the creature choice is finished at once.
        GadgetMan* pGadgets = GadgetMan::GetInstance();
        if (pGadgets != nullptr) pGadgets->UpdateZarnSelection();
        // The choice is over when its gadget is no longer active; play then begins in this tick.
        if (pGadgets == nullptr || !pGadgets->IsGadgetActive()) StartMain_InTurn();
      }
      UpdateTimers();
      TeamLogic* pTeams = TeamLogic::GetInstance();
      // The time spent choosing comes off the turn's clock. If it runs out, or the team is out of
      // the round, the turn goes to its ending.
      if ((pStats != nullptr && pStats->GetTurnTime() == 0.0f) ||
          (pTeams != nullptr && pStats != nullptr && pTeams->IsTeamOut(pStats->GetCurrentTeamIndex()))) {
        SignalTurnEnd("SignalTurnEnd(TurnLogic::UpdateMain_ZarnSelect)");
        StartMain_EndingTurn();
      }
      break;
    }
    case kMainState_InTurn:
      UpdateMain_InTurn();
      break;
    case kMainState_WaitQuiescence:
      UpdateMain_WaitQuiescence();
      break;
    case kMainState_ApplyingDamage1:
      UpdateMain_ApplyingDamage1();
      break;
    case kMainState_RetreatTime:
      UpdateMain_RetreatTime();
      break;
    case kMainState_EndingTurn:
      UpdateMain_EndingTurn();
      break;
    case kMainState_ApplyingDamage2:
      // Called on each tick until it reports that nothing is left to damage or kill; then the loss
      // of vital creatures is judged.
      if (ApplyDamageStep()) {
        CheckVitalZarns();
        SetMainState(kMainState_WaitReactions, false);
      }
      break;
    case kMainState_WaitReactions: {
      const ZarnHUDMan* pHud = ZarnHUDMan::GetInstance();
      const SoundMan* pSoundMan = SoundMan::GetInstance();
      // The replay must wait until the damage numbers have been shown and the sounds that hold the
      // turn are over, besides the world being at rest.
      if (NoActivity() && (pHud == nullptr || pHud->AreDamageNumbersDone()) && (pSoundMan == nullptr || !pSoundMan->IsHoldingTurn()))
        StartMain_Replay1();
      break;
    }
    case kMainState_Replay1:
      if (NoActivity()) UpdateMain_Replay1();
      break;
    case kMainState_Replay2:
      // A lock left from the damage phase is lifted before the next turn. With weapons that do not
      // end the turn, no lock was set by that phase.
      if (LogicalGuiInput::IsTurnNodeLocked() && !WeaponsEndTurn()) ReleaseTurnNode(false);
      StartMain_RaisingWater();
      break;
    case kMainState_RaisingWater:
      if (NoActivity()) StartMain_ApplyingDamage3();
      break;
    case kMainState_ApplyingDamage3:
      if (ApplyDamageStep()) StartMain_WaitForScript();
      break;
    case kMainState_WaitForScript:
      // A level script can hold the turn here for as long as it keeps its flag set.
      if (pStats == nullptr || !pStats->IsScriptHoldingTurn()) StartMain_Sync();
      break;
    case kMainState_Sync:
      UpdateMain_Sync();
      break;
    case kMainState_Dead:
      break;
    default:
      QebAssertFailed("TurnLogic", __LINE__, "Invalid Main State");
      break;
  }
}

void TurnLogic::StartMain_WaitInit() {
  if (SoundResourceMan* pSound = SoundResourceMan::GetInstance()) pSound->SetVolumes(-1.0f, 0.0f, -1.0f, -1.0f);
  // Holds the fade at silence until StartMain_CrateDrop releases it, so the effects stay quiet
  // through loading and the intro.
  m_bFadeHold = true;
  m_EffectsVolume = 0.0f;
  SetMainState(kMainState_WaitInit, false);
}

void TurnLogic::StartMain_WaitOpen() {
  if (UserMan* pUsers = UserMan::GetInstance(); pUsers != nullptr && pUsers->IsPeepActive(pUsers->GetPrimaryPeep()))
    SaveGameHelper::SetLastTheme(ThemeMan::GetCurrentThemeName().c_str());
  TraceMarker("StartMain_WaitOpen", 0, 0);
  SetFlag(kFlag_Reserved3, false);
  SetFlag(kFlag_Reserved6, false);
  // A configured turn time of 0 means no limit, not a turn that is over at once.
  const bool bUntimed = MatchSpec::IsAlive() && (MatchSpec::GetTurnTimeSecs() == 0 || MatchType() == 1);
  SetFlag(kFlag_NoTurnLimit, bUntimed);
  SetMainState(kMainState_WaitOpen, false);
}

void TurnLogic::StartMain_InitTurn() {
  SetMainState(kMainState_InitTurn, false);
  if (TeamLogic* pTeams = TeamLogic::GetInstance(); pTeams != nullptr) {
    // The team logic chooses the next team and unit first; the log line, the input routing and the
    // reward weapons that follow all read the current team.
    pTeams->AdvanceTurn();
    pTeams->OnTurnStart();
  }
  if (BaseTurnStats* pStats = BaseTurnStats::GetInstance(); pStats != nullptr) {
    // Just for the first turn, and just if the start-up has not muted the effects already. The
    // volume is read before it is set to 0, so that the fade aims at the level in force before.
    if (pStats->GetTurnCount() == 0 && !m_bFadeHold) {
      SoundResourceMan* pSound = SoundResourceMan::GetInstance();
      if (pSound != nullptr) {
        m_EffectsTarget = pSound->GetVolume(SoundResourceMan::kCategory_SFX);
        pSound->SetVolumes(-1.0f, 0.0f, -1.0f, -1.0f);
      }
      m_bFadeHold = true;
      m_EffectsVolume = 0.0f;
    }
    pStats->NextTurn();
    // Flags of the previous turn are cleared here, before a phase of the new turn can test them. A
    // damage or retreat request left over would pull the new turn out of play in its first tick.
    pStats->SetGadgetBusy(false);
    pStats->SetWeaponUsed(false);
    pStats->SetWeaponSelectAllowed(true);
    pStats->SetDamagePending(false);
    pStats->SetZarnDamagePending(false);
    pStats->SetRetreatRequested(false);
    pStats->SetWaitingForScript(false);
    CountTurnEvent(TurnEventInfo::kTurnStarted, pStats->GetTurnCount());
    // The sum of every logical block's checksum and the hash of the land
    // state the turn starts on: two runs of one match, with or without
    // sound, drawing or a window, log the same sums.
    const TaskMan* pTasks = TaskMan::GetInstance();
    // Without a task tree the sum is logged as 0, and likewise the land hash without a world.
    const uint32_t uBlocks =
        pTasks != nullptr && pTasks->GetRoot() != nullptr ? TaskMan::SumDataChecksums(pTasks->GetRoot()) : 0;
    WS_System* pWorld = WS_System::PeekInstance();
    const uint64_t uLand = pWorld != nullptr ? pWorld->GetCollisionManager().HashLandState() : 0;
    MatchFlowLog("TurnLogic: turn %d, team %u, unit %u, blocks %08x, land %016llx", pStats->GetTurnCount(),
                 pStats->GetCurrentTeamIndex(), pStats->GetCurrentUnitIndex(), uBlocks,
                 static_cast<unsigned long long>(uLand));
  }
  SignalTurnEnder(BaseFlowEnder::kEnd_None);  // a final 4 stays
  // A new turn: the camera chooses afresh, and the main phase has not begun.
  if (CameraMan* pCamera = CameraMan::GetInstance()) pCamera->ResetTracking();
  // Stays false through the sudden death check and the crate drop; StartMain_HotSeat sets it.
  if (BaseTurnStats* pStats = BaseTurnStats::GetInstance()) pStats->SetMainPhaseActive(false);
  // The end of the previous turn removed this link from the turn node.
  if (!IsInSimulation()) LogicalGuiInput::AddToNodeOnce(LogicalGuiInput::kNode_Turn, kInputKey, 1);
  SetUpInputRouting();
}

void TurnLogic::StartMain_SuddenDeath() {
  SetMainState(kMainState_SuddenDeath, false);
  // Leaves the state entered but does nothing more when the water does not rise or the match type
  // has no sudden death; the machine goes on to the crate drop.
  if (!MatchSpec::IsAlive() || static_cast<uint32_t>(MatchSpec::GetWaterRiseSetting()) == 0 || MatchType() == 1)
    return;
  BaseRoundStats* pRound = BaseRoundStats::GetInstance();
  if (pRound == nullptr) return;
  const float fRoundTime = pRound->GetRoundTime();
  // The warning time is in minutes and the clock in seconds: a warning time of 1 is announced at
  // the first turn start with less than 60 seconds left. The flag keeps the warning to once a
  // round.
  if (!IsFlag(kFlag_SuddenDeathWarned) && m_WarningTime > fRoundTime / 60.0f) {
    SetFlag(kFlag_SuddenDeathWarned, true);
    AddComment(CommentaryMan::kKind_MinutesLeft, false);
    MatchFlowLog("TurnLogic: sudden death warning");
  }
  if (IsFlag(kFlag_SuddenDeath)) return;
  // Tested once a turn, at its start, so a clock that runs out during a turn takes effect with the
  // next one. The exact comparison works because UpdateTimers stops the clock at 0.0.
  if (fRoundTime == 0.0f) {
    SetFlag(kFlag_SuddenDeath, true);
    AddComment(CommentaryMan::kKind_SuddenDeath, true);
    if (SoundResourceMan* pSound = SoundResourceMan::GetInstance()) {
      pSound->QueueMusicTrack(0, kSuddenDeathGroup, kSuddenDeathMusic, 0);
      pSound->StopMusicTrack(0, 0);
      pSound->QueueMusicTrack(0, "", kSuddenDeathAlert, 1);
      pSound->StopMusicTrack(0, 1);
    }
    ++m_SuddenDeathTally;
    if (const BaseTurnStats* pStats = BaseTurnStats::GetInstance(); pStats != nullptr)
      CountTurnEvent(TurnEventInfo::kSuddenDeath, pStats->GetTurnCount());
    MatchFlowLog("TurnLogic: sudden death");
    StartSuddenDeathEffects();
  }
}

// Uses the settings read by Initialize; the list of effects is loaded from the script settings at
// this moment.
void TurnLogic::StartSuddenDeathEffects() {
  PostProcessor* pPost = PostProcessor::GetInstance();
  QebScript::Datum* pSettings = nullptr;
  if (GameOptions::GetDatum("PostProcess", pSettings) == S_OK && pSettings != nullptr)
    pPost->LoadEffectList(pSettings, "SuddenDeathEffect", PostProcessor::kMaxLoadedEffects);
  pPost->SetTint(m_afTintColour, m_TintStrength);
  pPost->SetVignette(m_VignetteDefault);
  if (CameraMan* pCamera = CameraMan::GetInstance())
    pCamera->StartShake(m_aShake[2], m_aShake[3], m_aShake[4], m_aShake[5], m_aShake[0], m_aShake[1]);
  ChromaMan* pChroma = ChromaMan::GetInstance();
  if (pChroma == nullptr) return;
  float afColour[3] = {0.0f, 0.0f, 0.0f};
  GameOptions::GetVector3("SuddenDeathColour", afColour);
  // Fades in over about three seconds and out over about nine.
  const ChromaColorFlashData flash(8, 0, TaskMan::PackColour(afColour[0], afColour[1], afColour[2]), 0.0057471f,
                                   0.0f, 0.0018519f, 1.0f);
  pChroma->AddEffectToEveryDevice(flash);
}

void TurnLogic::StartMain_CrateDrop() {
  TraceMarker("TurnLogic::StartMain_CrateDrop", 0, 0);
  if (const BaseTurnStats* pTurn = BaseTurnStats::GetInstance(); pTurn != nullptr) {
    // The network game and the replay file open the turn under the same team index, before the
    // crates are dropped.
    NetGame::StartTurn(static_cast<int32_t>(pTurn->GetCurrentTeamIndex()));
    if (ReplayFileMan* pReplayFile = ReplayFileMan::GetInstance()) pReplayFile->BeginTurn(pTurn->GetCurrentTeamIndex());
  }
  // The crates about to fall are followed at once.
  if (CameraMan* pCamera = CameraMan::GetInstance()) pCamera->ResetLookTimer();
  CrateMan* pCrates = CrateMan::GetInstance();
  // Entering comes before DropCratesForTurn below, and the state's case calls LeaveCrateDrop when
  // the crates have settled.
  if (pCrates != nullptr) pCrates->EnterCrateDrop();
  if (BaseTurnStats* pStats = BaseTurnStats::GetInstance(); pStats != nullptr) pStats->SetIsDroppingCrate(true);
  SetMainState(kMainState_CrateDrop, false);
  // The effects may be heard from the first crate drop on; FadeInEffects raises them from here.
  m_bFadeHold = false;
  if (pCrates != nullptr && MatchSpec::IsAlive() && MatchSpec::GetNumCratesPerTurn() != 0) {
    // The record is added before the crates are chosen, and just in turns that drop some.
    if (NetStats* pNetStats = NetStats::GetInstance()) pNetStats->AddCrcRecord("TurnLogic::StartMain_CrateDrop");
    pCrates->DropCratesForTurn();
  }
}

void TurnLogic::StartMain_HotSeat() {
  SetMainState(kMainState_HotSeat, true);
  BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  if (pStats == nullptr) return;
  pStats->SetTurnTimerRunning(true);
  // -1 marks a clock without limit: UpdateTimers leaves it alone in this state, and the tests for
  // 0.0 do not match it.
  pStats->SetTurnTime(IsFlag(kFlag_NoHotSeatLimit) ? -1.0f
                                                    : static_cast<float>(MatchSpec::GetHotSeatTimeSecs()));
  // The round clock is cut to whole seconds at this change of phase, as it is at the end of the
  // hot seat, at the retreat and in Sync: 123.7 becomes 123.
  if (BaseRoundStats* pRound = BaseRoundStats::GetInstance(); pRound != nullptr)
    pRound->SetRoundTime(std::floor(pRound->GetRoundTime()));
  pStats->SetInHotSeatTime(true);
  pStats->SetTurnTimeExpired(false);
  pStats->SetPlayerActed(false);
  // The main phase begins: crates may be followed again until the player
  // drives the camera.
  pStats->SetMainPhaseActive(true);
  if (CameraMan* pCamera = CameraMan::GetInstance()) pCamera->ClearTrackingFilter();
  if (ReplayMan* pReplay = ReplayMan::GetInstance()) pReplay->ClearTurn();
  // The managers prepare for the turn.
  if (GadgetMan* pGadgets = GadgetMan::GetInstance(); pGadgets != nullptr) pGadgets->OnTurnStart();
  if (VehicleMan* pVehicles = VehicleMan::GetInstance(); pVehicles != nullptr) pVehicles->OnTurnStart();
  if (ZarnSpeechMan* pSpeech = ZarnSpeechMan::GetInstance(); pSpeech != nullptr) pSpeech->OnTurnStart();
  if (BuildingMan* pBuildings = BuildingMan::GetInstance(); pBuildings != nullptr && !IsInSimulation())
    pBuildings->EnableVisibility();
  if (CraftingMan* pCrafting = CraftingMan::GetInstance(); pCrafting != nullptr) pCrafting->OpenTurn();
  // The script event comes after the managers have prepared, so scripts find the new turn's state
  // in place.
  RaiseTurnScriptEvent(ES_EVENT_TURN_START);
  if (BaseRoundStats* pRound = BaseRoundStats::GetInstance(); pRound != nullptr)
    pStats->RandomiseWind(pRound->GetWindDirection(), pRound->GetWindPower());
  // Cleared after the preparations, so a request raised earlier does not end the new hot seat at
  // once.
  pStats->SetEndOfHotSeatRequested(false);
  if (CurrentTeamIsAI()) {
    // The computer player plans during the hot seat, for the creature the
    // team logic chose: it is the creature manager's current one from now.
    if (ZarnMan* pZarns = ZarnMan::GetInstance(); pZarns != nullptr) pZarns->SetCurrentFromTurnStats();
    if (AIMan* pAI = AIMan::GetInstance(); pAI != nullptr) pAI->StartTurn();
  }
  // Every turn start brings the AI's influence map up to date.
  if (AIInfluenceMap* pMap = AIInfluenceMap::GetInstance(); pMap != nullptr) pMap->MarkAllDirty();
}

void TurnLogic::EndHotSeat() {
  BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  if (pStats == nullptr) return;
  pStats->SetPlayerInControl(true);
  // The frame count starts afresh here, so it covers the turn without its hot seat.
  pStats->SetTurnFrames(0);
  pStats->SetInHotSeatTime(false);
  pStats->SetTurnTimerRunning(true);
  if (CommentaryMan* pCommentary = CommentaryMan::GetInstance()) {
    const BaseRoundStats* pRound = BaseRoundStats::GetInstance();
    // The match's own opening line is added once, while the count of turns played is 1.
    if (pRound != nullptr && pRound->GetNumTurnsPlayed() == 1 && MatchSpec::IsAlive() &&
        !MatchSpec::GetInitialCommentary().IsEmpty())
      pCommentary->AddMessage(MatchSpec::GetInitialCommentary(), false);
    // A turn-start line may name the creature whose turn it is ("#name#").
    if (!IsFlag(kFlag_NoTurnLimit)) {
      Gui::Text text(pCommentary->GetRandomComment(CommentaryMan::kKind_TurnStart).c_str());
      const ZarnMan* pZarns = ZarnMan::GetInstance();
      Zarn* pZarn =
          pZarns != nullptr ? pZarns->GetZarnEntity(static_cast<int32_t>(pStats->GetCurrentZarnIndex())) : nullptr;
      // Without a creature for the current index the token stays as it is and the line is still
      // added.
      if (pZarn != nullptr) text.ReplaceToken("name", pZarn->GetName().c_str());
      pCommentary->AddMessage(XString(text.c_str()), false);
    }
  }
  // Replaces what is left of the hot seat's time; the unlimited turn gets -1.
  pStats->SetTurnTime(IsFlag(kFlag_NoTurnLimit) ? -1.0f : static_cast<float>(MatchSpec::GetTurnTimeSecs()));
  if (BaseRoundStats* pRound = BaseRoundStats::GetInstance(); pRound != nullptr)
    pRound->SetRoundTime(std::floor(pRound->GetRoundTime()));
  pStats->SetShotRecorded(false);
  CloseReplayTurn();
  // From here the turn has statistics of its own. StartMain_Dead relies on this when it decides
  // whether there is a record to hand over.
  if (StatsMan* pStatsMan = StatsMan::GetInstance(); pStatsMan != nullptr) pStatsMan->ResetTurnStats();
  if (ZarnMan* pZarns = ZarnMan::GetInstance(); pZarns != nullptr) {
    const int32_t z = static_cast<int32_t>(pStats->GetCurrentZarnIndex());
    // A creature that is no longer in play does not start a turn.
    if (pZarns->IsInPlay(z)) pZarns->StartTurn();
  }
}

void TurnLogic::StartMain_ZarnSelect() {
  SetMainState(kMainState_ZarnSelect, false);
  BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  // Teams that may not choose their creature go straight into play, in the same tick.
  if (pStats == nullptr || !MatchSpec::GetTeamIsZarnSelectEnabled(pStats->GetCurrentTeamIndex())) {
    StartMain_InTurn();
    return;
  }
  if (GadgetMan* pGadgets = GadgetMan::GetInstance(); pGadgets != nullptr)
    pGadgets->StartZarnSelection(pStats->GetCurrentTeamIndex(), pStats->GetCurrentUnitIndex());
  if (AIMan* pAI = AIMan::GetInstance(); pAI != nullptr) pAI->ZarnSelectStarted();
}

void TurnLogic::StartMain_InTurn() {
  SetMainState(kMainState_InTurn, true);
  BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  if (pStats == nullptr) {
    QebAssertFailed("TurnLogic", __LINE__, "pBts != nullptr");
  } else {
    // The idle time begins at zero on each entry, also when play resumes after damage was applied.
    pStats->SetIdleTime(0.0f);
    // UpdateMain_ApplyingDamage1 sets this flag again after calling here, so its order of calls
    // matters.
    pStats->SetWaitingForScript(false);
    pStats->SetPlayerInControl(true);
  }
  // The spoken lines are freed on each entry, so a turn that resumes after damage may hear them
  // again.
  SetFlag(kFlag_FiveSecondsSpoken, false);
  SetFlag(kFlag_IdleSpoken, false);
  SetFlag(kFlag_ShortOnTimeSpoken, false);
  // A round that is already over skips play and the ending phases and goes straight to Sync.
  if (RoundEnded()) StartMain_Sync();
}

void TurnLogic::UpdateMain_InTurn() {
  RaiseTurnScriptEvent(ES_EVENT_IN_TURN);
  BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  // Looks at the clock before UpdateTimers lowers it: a clock that reaches 0 in this tick ends the
  // turn in the next one.
  UpdateMain_TurnCommon();
  UpdateTimers();
  if (pStats == nullptr) return;
  if (pStats->HasPlayerActed()) {
    // Acting frees the idle line again, so a player who acts and then rests for another ten
    // seconds can hear it anew.
    SetFlag(kFlag_IdleSpoken, false);
    pStats->SetIdleTime(0.0f);
  } else {
    pStats->SetIdleTime(pStats->GetIdleTime() + kStep);
  }
  // The current creature's hurry-up and idle lines.
  if (!MatchSpec::IsAITeam(pStats->GetCurrentTeamIndex())) {
    if (!pStats->IsRetreatRequested()) {
      if (pStats->GetTurnTime() < 15.0f && !IsFlag(kFlag_ShortOnTimeSpoken)) {
        Say(&ZarnSpeechMan::OnShortOnTime);
        SetFlag(kFlag_ShortOnTimeSpoken, true);
      }
      if (pStats->GetTurnTime() < 5.0f && !IsFlag(kFlag_FiveSecondsSpoken)) {
        Say(&ZarnSpeechMan::OnFiveSecondsLeft);
        SetFlag(kFlag_FiveSecondsSpoken, true);
      }
    }
    // Ten seconds without action, and no equipment in use; the flag keeps the line from repeating
    // on each further tick.
    if (!IsFlag(kFlag_IdleSpoken) && pStats->GetIdleTime() >= 10.0f && !pStats->IsEquipInUse()) {
      SetFlag(kFlag_IdleSpoken, true);
      Say(&ZarnSpeechMan::OnNoAction);
    }
  }
  bool bLeft = true;
  // The order decides when several apply: the end of the turn goes before a retreat, and a retreat
  // before pending damage. So damage done by the shot that ends a turn is left to the ending
  // phases.
  if (TurnEnderAt(BaseFlowEnder::kEnd_Ended))
    StartMain_EndingTurn();
  else if (pStats->IsRetreatRequested())
    StartMain_RetreatTime();
  else if (pStats->IsDamagePending())
    StartMain_WaitQuiescence();
  else
    bLeft = false;
  // Control is taken away on each of the three ways out; StartMain_InTurn gives it back if play
  // resumes.
  if (bLeft) pStats->SetPlayerInControl(false);
}

void TurnLogic::StartMain_WaitQuiescence() {
  SetMainState(kMainState_WaitQuiescence, false);
  if (ZarnMan* pZarns = ZarnMan::GetInstance(); pZarns != nullptr) pZarns->OnCurrentWaitQuiescence();
}

void TurnLogic::UpdateMain_WaitQuiescence() {
  RaiseTurnScriptEvent(ES_EVENT_IN_TURN);
  BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  UpdateMain_TurnCommon();
  UpdateTimers();
  // Tests the clock after UpdateTimers, so here a clock that has just run out ends the turn in
  // this tick. Equipment in use or a requested retreat holds that off.
  if (pStats != nullptr && pStats->GetTurnTime() == 0.0f && !IsFlag(kFlag_NoTurnLimit) && !pStats->IsEquipInUse() &&
      !pStats->IsRetreatRequested()) {
    SignalTurnEnd("SignalTurnEnd(TurnLogic::UpdateMain_WaitQuiescence)");
    StartMain_EndingTurn();
    pStats->SetPlayerInControl(false);
  } else if (pStats != nullptr && pStats->IsRetreatRequested()) {
    StartMain_RetreatTime();
  } else if (NoActivity()) {
    StartMain_ApplyingDamage1();
  } else if (TurnEnderAt(BaseFlowEnder::kEnd_Ended)) {
    StartMain_EndingTurn();
  }
}

void TurnLogic::StartMain_ApplyingDamage1() {
  // Input to the turn is shut off while damage is applied, unless weapons leave the turn running.
  // UpdateMain_ApplyingDamage1 lifts the lock under the same condition, so the two tests must stay
  // alike.
  if (!WeaponsEndTurn()) {
    LogicalGuiInput::DisableNode(LogicalGuiInput::kNode_Turn);
    LogicalGuiInput::SetTurnNodeLocked(true);
  }
  if (TurnEnderAt(BaseFlowEnder::kEnd_Ended))
    if (ZarnMan* pZarns = ZarnMan::GetInstance(); pZarns != nullptr) pZarns->PrepareAll();
  SetMainState(kMainState_ApplyingDamage1, false);
  // Set after the main state; ApplyDamageStep starts from this sub-state, and in kSubState_Invalid
  // it would return false on each call.
  SetSubState(kSubState_PreApplyDamageDelay);
}

void TurnLogic::UpdateMain_ApplyingDamage1() {
  if (!ApplyDamageStep()) return;
  BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  if (pStats != nullptr) {
    // Cleared before play resumes, as a flag still set would lead from InTurn straight back into
    // the wait for quiescence.
    pStats->SetDamagePending(false);
    pStats->SetZarnDamagePending(false);
  }
  if (!WeaponsEndTurn()) ReleaseTurnNode(pStats != nullptr && MatchSpec::IsAITeam(pStats->GetCurrentTeamIndex()));
  // Kills are praised just when the creature whose turn it is can still be found, not when it has
  // fallen itself.
  if (ZarnMan* pZarns = ZarnMan::GetInstance(); pZarns != nullptr && pZarns->GetKillsThisTurn() > 0 && pStats != nullptr &&
                                                 pZarns->FindZarn(static_cast<int32_t>(pStats->GetCurrentTeamIndex()),
                                                                  static_cast<int32_t>(pStats->GetCurrentUnitIndex())) >= 0) {
    const uint32_t n = pZarns->GetKillsThisTurn();
    // One kill gives kind 4 and ten give kind 13; from eleven on the ten-kill comment is used.
    AddComment(n < 11 ? n + 3 : static_cast<uint32_t>(CommentaryMan::kKind_ZarnKill10), false);
  }
  const bool bVitalOk = CheckVitalZarns();
  TeamLogic* pTeams = TeamLogic::GetInstance();
  // The turn also ends when a vital creature was lost and at most one alliance remains in play.
  // With more alliances left, play goes on.
  if (TurnEnderAt(BaseFlowEnder::kEnd_Ended) ||
      (!bVitalOk && pTeams != nullptr && pTeams->CountAlliancesInPlay() <= 1)) {
    SignalTurnEnd("SignalTurnEnd(TurnLogic::UpdateMain_ApplyingDamage1)");
    StartMain_EndingTurn();
  } else {
    StartMain_InTurn();
  }
  // Comes after StartMain_InTurn, which clears the flag.
  if (pStats != nullptr) pStats->SetWaitingForScript(true);
}

void TurnLogic::StartMain_RetreatTime() {
  SetMainState(kMainState_RetreatTime, true);
  // Told after the state has changed and before the clock below gets the retreat time.
  if (ZarnMan* pZarns = ZarnMan::GetInstance(); pZarns != nullptr) pZarns->BeginCurrentRetreat();
  BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  if (pStats == nullptr) return;
  pStats->SetTurnTimerRunning(true);
  // Set before the request is cleared at the end, so IsRetreating does not drop to false in
  // between.
  pStats->SetInRetreatTime(true);
  pStats->SetTurnTime(IsFlag(kFlag_NoRetreatLimit) ? -1.0f : pStats->GetRetreatTime());
  if (BaseRoundStats* pRound = BaseRoundStats::GetInstance(); pRound != nullptr)
    pRound->SetRoundTime(std::floor(pRound->GetRoundTime()));
  pStats->SetRetreatRequested(false);
}

void TurnLogic::UpdateMain_RetreatTime() {
  RaiseTurnScriptEvent(ES_EVENT_IN_TURN);
  BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  UpdateMain_TurnCommon();
  UpdateTimers();
  ZarnMan* pZarns = ZarnMan::GetInstance();
  if (pStats != nullptr && pStats->GetTurnTime() == 0.0f) {
    // The creature is halted before the end is signalled, so it does not walk on after its time.
    if (pZarns != nullptr) pZarns->StopCurrentZarn();
    SignalTurnEnder(BaseFlowEnder::kEnd_Ended);
  }
  // Also reached when something else ended the turn during the retreat, which is why the creature
  // is stopped here too.
  if (TurnEnderAt(BaseFlowEnder::kEnd_Ended)) {
    TraceMarker("SignalTurnEnd(TurnLogic::UpdateMain_RetreatTime)", 0, 0);
    if (pZarns != nullptr) pZarns->StopCurrentZarn();
    if (pStats != nullptr) pStats->SetInRetreatTime(false);
    StartMain_EndingTurn();
  }
}

void TurnLogic::StartMain_EndingTurn() {
  // The creature whose turn ends stops listening to its player at once, though the ending itself
  // may still wait for the world to settle.
  if (ZarnMan* pZarns = ZarnMan::GetInstance(); pZarns != nullptr && !IsInSimulation()) {
    const int32_t iZarn = pZarns->GetCurrentZarn();
    if (iZarn >= 0) pZarns->SetInputEnabled(iZarn, false);
  }
  SetMainState(kMainState_EndingTurn, false);
  GadgetMan* pGadgets = GadgetMan::GetInstance();
  // A gadget still selected is put away before UpdateMain_EndingTurn looks at the current gadget.
  if (pGadgets != nullptr && pGadgets->IsGadgetActive()) pGadgets->DeselectGadget();
  SetFlag(kFlag_Reserved6, false);
  if (VehicleMan* pVehicles = VehicleMan::GetInstance(); pVehicles != nullptr) pVehicles->ResetVehiclesAfterTurn();
  if (BuildingMan* pBuildings = BuildingMan::GetInstance(); pBuildings != nullptr && !IsInSimulation())
    pBuildings->DisableVisibility();
  // The turn time used goes to the turn's statistics once, here: the
  // end-of-turn phase runs for many ticks and would otherwise add it on each
  // of them.
  if (StatsMan* pStatsMan = StatsMan::GetInstance(); pStatsMan != nullptr) {
    if (const BaseTurnStats* pTurn = BaseTurnStats::GetInstance(); pTurn != nullptr && MatchSpec::IsAlive()) {
      const int32_t iUsed =
          static_cast<int32_t>(MatchSpec::GetTurnTimeSecs()) - static_cast<int32_t>(pTurn->GetTurnTime());
      // Whole seconds: a 45 second turn that ends with 12.6 left on the clock counts 45 - 12 = 33.
      // A clock above the turn's time counts 0, since a negative number must not be turned into an
      // unsigned one.
      pStatsMan->AddTurnSeconds(iUsed > 0 ? static_cast<uint32_t>(iUsed) : 0u);
    }
  }
}

void TurnLogic::UpdateMain_EndingTurn() {
  BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  GadgetMan* pGadgets = GadgetMan::GetInstance();
  bool bToolActive = false;
  if (pGadgets != nullptr) {
    switch (pGadgets->GetCurrentGadgetType()) {
      case GadgetMan::kGadget_JetPack:
      case GadgetMan::kGadget_NinjaRope:
      case GadgetMan::kGadget_Parachute:
      case GadgetMan::kGadget_Balloon:
      case GadgetMan::kGadget_JetPackDropTank:
        // A tool for moving that is still active lets the turn end below, even while there is
        // activity.
        bToolActive = pGadgets->IsCurrentToolActive();
        break;
      case GadgetMan::kGadget_BombDrop:
      case GadgetMan::kGadget_RandomStrike:
      case GadgetMan::kGadget_LaserStrike:
        // A strike whose equipment is still in use holds the ending back, whatever the activity
        // manager says.
        if (pStats != nullptr && pStats->IsEquipInUse()) return;
        break;
      default:
        break;
    }
  }
  // From here on the code runs once a turn: the state is left at the bottom. Match type 1 does not
  // wait for the world to come to rest.
  if (MatchType() != 1 && !NoActivity() && !bToolActive) return;
  // False tells the AI that one turn is over; StartMain_Dead passes true when the turn logic
  // closes.
  if (CurrentTeamIsAI())
    if (AIMan* pAI = AIMan::GetInstance(); pAI != nullptr) pAI->TurnEnded(false);
  if (CraftingMan* pCrafting = CraftingMan::GetInstance(); pCrafting != nullptr) pCrafting->CloseTurn();
  if (pGadgets != nullptr) pGadgets->OnTurnEnd();
  if (ZarnMan* pZarns = ZarnMan::GetInstance(); pZarns != nullptr) pZarns->EndCurrentTurn();
  if (ZarnSpeechMan* pSpeech = ZarnSpeechMan::GetInstance(); pSpeech != nullptr) pSpeech->OnTurnEnd();
  if (VehicleMan* pVehicles = VehicleMan::GetInstance(); pVehicles != nullptr) pVehicles->OnTurnEnd();
  // Asked for after the managers have ended their turn and before the script event and the damage
  // phase.
  if (ReplayFileMan* pReplayFile = ReplayFileMan::GetInstance()) pReplayFile->RequestSnapshot();
  RaiseTurnScriptEvent(ES_EVENT_TURN_END);
  if (pStats != nullptr) CountTurnEvent(TurnEventInfo::kTurnEnded, pStats->GetTurnCount());
  StartMain_ApplyingDamage2();
  // The turn stops listening until StartMain_InitTurn adds the link again.
  if (!IsInSimulation()) LogicalGuiInput::RemoveFromNode(LogicalGuiInput::kNode_Turn, kInputKey, 1);
}

void TurnLogic::StartMain_ApplyingDamage2() {
  // The creatures are prepared before the damage phase begins; the first damage phase does so just
  // when the turn has already ended.
  if (ZarnMan* pZarns = ZarnMan::GetInstance(); pZarns != nullptr) pZarns->PrepareAll();
  SetMainState(kMainState_ApplyingDamage2, false);
  SetSubState(kSubState_PreApplyDamageDelay);
}

void TurnLogic::StartMain_Replay1() {
  SetMainState(kMainState_Replay1, true);
  // A replayed turn that comes this far is over: its viewing sequence
  // winds down. Otherwise the turn's recording is closed here.
  if (Replay::IsActive())
    Replay::Skip();
  else if (ReplayMan* pReplay = ReplayMan::GetInstance())
    pReplay->EndTurn();
}

void TurnLogic::UpdateMain_Replay1() {
  ReplayMan* pReplay = ReplayMan::GetInstance();
  BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  // Replays are considered just for a live match outside simulation; the state moves on to Replay2
  // in any case.
  if (!Replay::IsActive() && pReplay != nullptr && pStats != nullptr && MatchSpec::IsAlive() && !IsInSimulation()) {
    bool bDebugAllow = true;
    GameOptions::GetBool("?DebugAllowReplays", bDebugAllow);
    const uint32_t uTeam = pStats->GetCurrentTeamIndex();
    const bool bHuman = !MatchSpec::IsAITeam(uTeam);
    const bool bAllowed = bDebugAllow && MatchSpec::GetAllowReplays() && MatchType() != 1;
    // The recording is judged last, so EvaluateAutoReplay runs just for a human team's turn with
    // replays allowed and a shot recorded.
    const bool bEarned = bAllowed && bHuman && pStats->IsShotRecorded() && pReplay->EvaluateAutoReplay(0);
    if (bHuman)
      MatchFlowLog("TurnLogic: team %u's turn %s instant replay (replays %s, shot %s, replay %s)", uTeam,
                   bEarned ? "earns an" : "earns no", bAllowed ? "allowed" : "not allowed",
                   pStats->IsShotRecorded() ? "recorded" : "not recorded",
                   pReplay->IsReplayRequested() ? "requested" : "not requested");
    if (bEarned) {
      if (MatchSpec::GetIsNetworkGame())
        QebAssertFailed("TurnLogic", __LINE__, "This gets the UI stuck currently on a black screen!");
      // The viewing is started for the peep who plays the team whose shot it was.
      Replay::Start(UserMan::GetTeamPeep(uTeam));
      AddComment(CommentaryMan::kKind_ReplayComments, false);
    }
  }
  SetMainState(kMainState_Replay2, true);
}

void TurnLogic::StartMain_RaisingWater() {
  // With the round over, the water, the last damage phase and the wait for scripts are skipped.
  if (RoundEnded()) {
    StartMain_Sync();
    return;
  }
  // The water rises once a turn while sudden death lasts; otherwise the state is entered with
  // nothing to wait for but other activity.
  if (IsFlag(kFlag_SuddenDeath)) {
    // The camera frames the whole water line while it rises.
    if (CameraMan* pCamera = CameraMan::GetInstance()) pCamera->ShowWaterRise();
    SoundMan::PlaySound(kWaterRiseSound);
    if (BackgroundMan* pBackground = BackgroundMan::GetInstance(); pBackground != nullptr && MatchSpec::IsAlive())
      pBackground->StartWaterRise(static_cast<int32_t>(MatchSpec::GetWaterRiseSetting()));
  }
  if (m_TurnLd.m_SubState == kSubState_ZarnDeathSequence) SetFlag(kFlag_Reserved6, true);
  SetMainState(kMainState_RaisingWater, false);
}

void TurnLogic::StartMain_ApplyingDamage3() {
  // This last damage pass deals with what the rising water did. The delay sub-state must be set,
  // as the step does not advance from kSubState_Invalid.
  SetMainState(kMainState_ApplyingDamage3, false);
  SetSubState(kSubState_PreApplyDamageDelay);
}

void TurnLogic::StartMain_WaitForScript() {
  SetMainState(kMainState_WaitForScript, true);
  // Set on entry, for the script side to see; the wait itself ends by another flag,
  // IsScriptHoldingTurn.
  if (BaseTurnStats* pStats = BaseTurnStats::GetInstance(); pStats != nullptr) pStats->SetWaitingForScript(true);
}

void TurnLogic::StartMain_Sync() {
  SetMainState(kMainState_Sync, true);
  // The turn is settled: the damage its shots did, the creatures they killed
  // and drowned, are applied in the phases after its end began. Only now
  // does its record go to the team whose turn it was, once, before the next
  // turn starts a fresh record.
  if (StatsMan* pStatsMan = StatsMan::GetInstance(); pStatsMan != nullptr && !IsInSimulation()) pStatsMan->EndTurn();
  if (BaseRoundStats* pRound = BaseRoundStats::GetInstance(); pRound != nullptr) {
    // Rankings are computed first, because the statistics manager is then told of them.
    pRound->CalculateRankings();
    if (StatsMan* pStatsMan = StatsMan::GetInstance(); pStatsMan != nullptr) pStatsMan->OnRankings();
  }
  CloseReplayTurn();
  // The network game learns at once whether this was the last turn.
  NetGame::EndTurn(TurnEnderAt(BaseFlowEnder::kEnd_Final));
  BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  if (pStats == nullptr) return;
  const bool bNoGrace = MatchType() == 1 || (MatchSpec::IsAlive() && MatchSpec::GetDisableWeaponsEndTurn());
  // The turn clock now serves as the grace period before the next turn. UpdateTimers counts it
  // down in this state but leaves the round clock standing.
  pStats->SetTurnTime(bNoGrace ? 0.0f : static_cast<float>(m_EndOfTurnGrace));
  if (BaseRoundStats* pRound = BaseRoundStats::GetInstance(); pRound != nullptr)
    pRound->SetRoundTime(std::floor(pRound->GetRoundTime()));
  pStats->SetTurnTimerRunning(true);
}

void TurnLogic::UpdateMain_Sync() {
  // While other machines are awaited the timers do not run, so the grace period begins after the
  // turns are in step.
  if (NetGame::IsAwaitingTurnSync()) return;
  UpdateTimers();
  BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  if (pStats != nullptr && pStats->GetTurnTime() > 0.0f) return;
  // The round's end may be due while the ender still waits for the world
  // to settle (a creature dying, damage numbers showing, something still
  // moving): no further turn starts before it has signalled.
  if (BaseRoundEnder* pRoundEnder = BaseRoundEnder::GetInstance();
      pRoundEnder != nullptr && !RoundEnded() && pRoundEnder->IsEndDue())
    return;
  // The round ends through the signal and not by a direct jump: the flow logic is marked as
  // ending, and the test below then finds it.
  if (IsSignalled(kSignal_Opened) && RoundEnded()) Signal(kSignal_Ending);
  if (IsSignalled(kSignal_Ending))
    StartMain_Dead();
  else
    StartMain_InitTurn();
}

void TurnLogic::StartMain_Dead() {
  // The round may end while its last turn still applies damage or waits
  // for the world: that turn's record (its kills among them) has not gone
  // to its team through the end-of-turn phase yet, and goes now. Before the
  // hot seat ends a turn has no record of its own; from Sync on it is
  // already counted.
  const int32_t iState = m_TurnLd.m_MainState;
  // Relies on the order of the enumerators: ZarnSelect up to WaitForScript are the states with an
  // open record. The state is read before SetMainState replaces it below.
  if (iState >= kMainState_ZarnSelect && iState <= kMainState_WaitForScript && !IsInSimulation())
    if (StatsMan* pStatsMan = StatsMan::GetInstance(); pStatsMan != nullptr) pStatsMan->EndTurn();
  if (ES_System* pEventSystem = ES_System::PeekInstance(); pEventSystem != nullptr)
    pEventSystem->SetUpdateEnabled(false);
  Signal(kSignal_Dead);
  LogicalGuiInput::SetTurnNodeLocked(false);
  CloseReplayTurn();
  if (AIMan* pAI = AIMan::GetInstance(); pAI != nullptr) pAI->TurnEnded(true);
  // The final end stays in place, so that StartMain_InitTurn's reset could not reopen the ender.
  SignalTurnEnder(BaseFlowEnder::kEnd_Final);
  if (SoundResourceMan* pSound = SoundResourceMan::GetInstance()) pSound->StopMusicTracks(1);
  SetMainState(kMainState_Dead, true);
  MatchFlowLog("TurnLogic: dead");
}

void TurnLogic::UpdateTimers() {
  BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  if (pStats == nullptr) return;
  const bool bType1 = MatchType() == 1;
  // A stopped turn timer halts the round and match clocks too, except in match type 1.
  if (!pStats->IsTurnTimerRunning() && !bType1) return;
  const int32_t s = m_TurnLd.m_MainState;
  // The no-limit flags hold the clock just in the phase they belong to.
  const bool bUnlimited = (s == kMainState_HotSeat && IsFlag(kFlag_NoHotSeatLimit)) ||
                          (s == kMainState_InTurn && IsFlag(kFlag_NoTurnLimit)) ||
                          (s == kMainState_RetreatTime && IsFlag(kFlag_NoRetreatLimit));
  if (!bUnlimited) {
    const float fClock = pStats->GetTurnTime();
    // Stops at exactly 0.0 when one step or less is left, so the clock does not go below zero and
    // the comparisons with 0.0 elsewhere hold.
    pStats->SetTurnTime(fClock > kStep ? fClock - kStep : 0.0f);
  }
  BaseRoundEnder* pRoundEnder = BaseRoundEnder::GetInstance();
  // Once the round ender has signalled the end, the round and match clocks stand still.
  if (pRoundEnder != nullptr && pRoundEnder->IsSignalled(BaseFlowEnder::kEnd_Ended)) return;
  // The hand-over between players and the grace period cost no round time.
  if (s == kMainState_HotSeat || s == kMainState_Sync) return;
  if (BaseRoundStats* pRound = BaseRoundStats::GetInstance(); pRound != nullptr) {
    const float fRound = pRound->GetRoundTime();
    if (bType1 || pRound->IsRoundTimeCountingUp())
      pRound->SetRoundTime(fRound + kStep);
    else
      pRound->SetRoundTime(fRound > kStep ? fRound - kStep : 0.0f);
    // Time played grows in both directions of the round clock.
    pRound->AddRoundTimePlayed(kStep);
  }
  if (BaseMatchStats* pMatch = BaseMatchStats::GetInstance(); pMatch != nullptr)
    pMatch->SetMatchTime(pMatch->GetMatchTime() + kStep);
}

void TurnLogic::UpdateMain_TurnCommon() {
  // A round that ends during play ends the turn too; the caller sees the signal when it tests the
  // turn ender.
  if (RoundEnded()) SignalTurnEnd("SignalTurnEnd(TurnLogic::UpdateMain_TurnCommon)");
  BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  if (pStats == nullptr) return;
  // When weapons do not end the turn, the next one may be chosen as soon as the last is no longer
  // in use.
  if (!pStats->IsEquipInUse() && MatchSpec::IsAlive() && MatchSpec::GetDisableWeaponsEndTurn())
    pStats->SetWeaponSelectAllowed(true);
  if (MatchType() == 1 || pStats->GetTurnTime() != 0.0f) return;
  pStats->SetTurnTimeExpired(true);
  // A shot in progress or a requested retreat outlives the clock: the expiry is noted above, but
  // the end is signalled on a later tick, when neither applies.
  if (!pStats->IsEquipInUse() && !pStats->IsRetreatRequested())
    SignalTurnEnd("SignalTurnEnd(TurnLogic::UpdateMain_TurnCommon)");
}

// Advances the sub-state by one step per tick and returns true when no damage, death or activity
// is left. At most one vehicle or creature dies per pass: delay, apply, wait, death sequence, then
// the delay again. Two dead creatures thus take two passes, and a third pass finds nothing and
// finishes. The caller must have set kSubState_PreApplyDamageDelay on entry and leaves the main
// state when this returns true.
bool TurnLogic::ApplyDamageStep() {
  const auto watch = WatchLogical(m_TurnLd);
  ZarnMan* pZarns = ZarnMan::GetInstance();
  switch (m_TurnLd.m_SubState) {
    case kSubState_PreApplyDamageDelay:
      // A negative value means that no delay is running. The first tick loads m_DeathDelay, the
      // later ones count it down, and -1 is stored again at the end for the next pass. Match type
      // 1 leaves after its second tick.
      if (m_TurnLd.m_DamageDelay >= 0.0f) {
        m_TurnLd.m_DamageDelay -= kStep;
        if (m_TurnLd.m_DamageDelay <= 0.0f || MatchType() == 1) {
          m_TurnLd.m_DamageDelay = -1.0f;
          SetSubState(kSubState_ApplyingDamage);
        }
      } else {
        m_TurnLd.m_DamageDelay = m_DeathDelay;
      }
      return false;
    case kSubState_ApplyingDamage: {
      m_TurnLd.m_DyingVehicle = -1;
      m_TurnLd.m_DyingZarn = -1;
      const PayloadMan* pPayloads = PayloadMan::GetInstance();
      // The damage phase within a turn does not look at payloads; the two after the turn hold
      // their damage back while one is active.
      const bool bPayloadsActive = m_TurnLd.m_MainState != kMainState_ApplyingDamage1 && pPayloads != nullptr &&
                                   pPayloads->IsAnyPayloadActive();
      if (!bPayloadsActive) {
        if (VehicleMan* pVehicles = VehicleMan::GetInstance(); pVehicles != nullptr) {
          pVehicles->ApplyPendingDamageToAll();
          m_TurnLd.m_DyingVehicle = pVehicles->FindVehicleToDestroy();
        }
        // Creatures take their damage just when no vehicle is due for destruction, so a vehicle's
        // end is played out before creatures are judged.
        if (m_TurnLd.m_DyingVehicle == -1 && pZarns != nullptr) {
          pZarns->ApplyAllPendingDamage();
          m_TurnLd.m_DyingZarn = pZarns->FindNextDeadZarn();
        }
        if (ZarnSpeechMan* pSpeech = ZarnSpeechMan::GetInstance(); pSpeech != nullptr) pSpeech->OnAttackResolved();
      }
      // The turn holds an activity of its own while something is dying. Its owner resolves to this
      // object, whose Peek gives the position of the dying one.
      const bool bMustDie = m_TurnLd.m_DyingVehicle != -1 || m_TurnLd.m_DyingZarn != -1;
      if (bMustDie)
        AddTurnActivity();
      else
        RemoveTurnActivity();
      // Whatever is still going on sends the step into the wait; the damage is then looked at
      // again from the delay, since a death or a payload may have caused more.
      if (!NoActivity() || bPayloadsActive || bMustDie) {
        SetSubState(kSubState_Waiting);
        return false;
      }
      return true;
    }
    case kSubState_Waiting:
      if (!NoActivity()) return false;
      // The vehicle goes first if both were set. With neither, the wait was for activity or
      // payloads and a new pass begins.
      if (m_TurnLd.m_DyingVehicle != -1)
        SetSubState(kSubState_VehicleDeathSequence);
      else if (m_TurnLd.m_DyingZarn != -1)
        SetSubState(kSubState_ZarnDeathSequence);
      else
        SetSubState(kSubState_PreApplyDamageDelay);
      return false;
    case kSubState_VehicleDeathSequence:
      if (VehicleMan* pVehicles = VehicleMan::GetInstance(); pVehicles != nullptr) {
        MatchFlowLog("TurnLogic: vehicle %d is destroyed", m_TurnLd.m_DyingVehicle);
        // The death is scheduled, not finished, here; the next pass runs while it plays and ends
        // when all activity is over.
        pVehicles->ScheduleVehicleDeath(m_TurnLd.m_DyingVehicle);
      }
      CentreCameraUponDeath();
      SetSubState(kSubState_PreApplyDamageDelay);
      return false;
    case kSubState_ZarnDeathSequence:
      if (pZarns != nullptr) {
        MatchFlowLog("TurnLogic: creature %d dies", m_TurnLd.m_DyingZarn);
        // Goes back to the delay, so the remaining dead creatures are found one after another.
        pZarns->ScheduleZarnDeath(m_TurnLd.m_DyingZarn);
      }
      CentreCameraUponDeath();
      SetSubState(kSubState_PreApplyDamageDelay);
      return false;
    default:
      return false;
  }
}

// Returns false when a vital creature is no longer alive, after making its whole alliance
// surrender. True without team logic or match spec.
bool TurnLogic::CheckVitalZarns() {
  TeamLogic* pTeams = TeamLogic::GetInstance();
  if (pTeams == nullptr || !MatchSpec::IsAlive()) return true;
  const uint32_t uTeams = MatchSpec::GetNumTeams();
  // The limits of 6 teams and 48 creatures hold even if the spec gives larger counts.
  for (uint32_t t = 0; t < uTeams && t < 6; ++t) {
    const uint32_t uUnits = MatchSpec::GetTeamZarnCount(t);
    for (uint32_t u = 0; u < uUnits && u < 48; ++u) {
      if (!MatchSpec::GetZarnIsVital(t, u) || pTeams->IsUnitAlive(t, u)) continue;
      const int32_t iAlliance = MatchSpec::GetTeamAlliance(t);
      // A team without an alliance is still reported as having lost, but there is no alliance to
      // surrender.
      if (iAlliance < 0) return false;
      const uint32_t uAllianceTeams = MatchSpec::GetNumAllianceTeams(static_cast<uint32_t>(iAlliance));
      for (uint32_t i = 0; i < uAllianceTeams && i < 6; ++i)
        pTeams->Surrender(MatchSpec::GetAllianceTeam(static_cast<uint32_t>(iAlliance), i), "AllyVitalZarnDied");
      // The first loss found decides the call; others are not looked at.
      return false;
    }
  }
  return true;
}

void TurnLogic::AddTurnActivity() {
  const auto watch = WatchLogical(m_TurnLd);
  ActivityMan* pActivities = ActivityMan::GetInstance();
  if (pActivities == nullptr) return;
  // -1 means that no activity is held. An existing one is kept, so repeated deaths in a phase do
  // not add a second.
  if (m_TurnLd.m_Activity == -1) {
    m_TurnLd.m_Activity = pActivities->AddActivity(ActivityOwner::Of(kActivitySource_Turn, 0));
    // Set again because RemoveTurnActivity clears the holder, without which the owner would
    // resolve to null.
    c_pActivityHolder = this;
    pActivities->SetActivityFlag(m_TurnLd.m_Activity, 0);
  }
  pActivities->SetInterest(m_TurnLd.m_Activity, Interest::kInterest_Medium);
}

void TurnLogic::RemoveTurnActivity() {
  const auto watch = WatchLogical(m_TurnLd);
  ActivityMan* pActivities = ActivityMan::GetInstance();
  if (m_TurnLd.m_Activity != -1 && pActivities != nullptr) pActivities->RemoveActivity(m_TurnLd.m_Activity);
  // The handle is forgotten even without an activity manager, so that a later death adds a new
  // activity.
  m_TurnLd.m_Activity = -1;
  if (c_pActivityHolder == this) c_pActivityHolder = nullptr;
}

void TurnLogic::OnRemoved() {
  ResetScreenTint();
  RemoveTurnActivity();
  // Must happen while the object still exists, as the registered links hold a pointer to it.
  LogicalGuiInput::UnregisterKey(kInputKey);
  BaseTurnLogic::OnRemoved();
}

void TurnLogic::PostRestoreSnapshot() {
  // The AI's plan belonged to the state before the restore; its phases
  // follow the restored state.
  if (AIMan* pAI = AIMan::GetInstance(); pAI != nullptr) pAI->AbortPlan();
  const int32_t s = m_TurnLd.m_MainState;
  // A restore writes the state without passing through SetMainState, so the AI's phases are sent
  // from here.
  SetAIPhases(s == kMainState_HotSeat, s == kMainState_InTurn, s == kMainState_RetreatTime);
  // The restored state may lie before sudden death while the screen still shows its tint.
  if (!IsFlag(kFlag_SuddenDeath)) ResetScreenTint();
  SelectRoundMusic();
  // The world system's state read leaves its restored flag set. The event
  // system keeps no such flag: its sequences are not part of the snapshots
  // (the world system's state hook reads the runtime scene graph and the
  // destruction, not the event system), so a restore leaves nothing of it
  // to clear.
  if (WS_System* pWorld = WS_System::PeekInstance()) pWorld->ClearStateRestored();
  // The restored turn may belong to another team than the one whose users were routed before.
  SetUpInputRouting();
  // (Post-processing is set again here once the post-processor joins.)
  BaseTurnLogic::PostRestoreSnapshot();
}

namespace {

// The team this device's own player plays: the primary user's, else (no
// profile signed in) the first team seated for one of this device's rivals;
// -1 for none.
int32_t OwnTeam() {
  UserMan* pUsers = UserMan::GetInstance();
  // A negative team means that the primary user plays none, and the search through the seats
  // follows.
  if (const int32_t iTeam = pUsers->GetPeepTeam(pUsers->GetPrimaryPeep()); iTeam >= 0) return iTeam;
  const QebPlatform::Confab confab = Platform::GetConfab();
  if (!confab.IsActive()) return -1;
  for (uint32_t uTeam = 0; uTeam < UserMan::kMaxTeams; ++uTeam) {
    const PeepIndex uPeep = UserMan::GetTeamPeep(uTeam);
    // An index at or above the maximum is no peep whose rival code could be asked for.
    if (uPeep >= UserMan::kMaxPeeps) continue;
    const uint64_t uCode = UserMan::GetPeepRivalCode(uPeep);
    const QebPlatform::Rival rival = uCode != 0 ? confab.FindRival(uCode) : QebPlatform::Rival();
    // A seat counts just when its rival is known to the match object and sits at this device.
    if (rival.IsValid() && rival.IsLocal()) return static_cast<int32_t>(uTeam);
  }
  return -1;
}

}  // namespace

void TurnLogic::SetUpInputRouting() {
  const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  UserMan* pUsers = UserMan::GetInstance();
  if (pStats == nullptr || pUsers == nullptr || !MatchSpec::IsAlive()) return;
  const uint32_t uTeam = pStats->GetCurrentTeamIndex();
  const bool bAI = MatchSpec::IsAITeam(uTeam);
  const uint32_t uGuiUser = pUsers->GetTeamGuiUser(uTeam);
  // One bit per user: interface user 3 gives 1 << 3 = 8. An index of 11 or more gives an empty
  // mask, so no user drives the turn node.
  const uint32_t uUser = uGuiUser < 11 ? 1u << uGuiUser : 0u;
  const uint32_t uAllUsers = UserMan::GetAllUsersMask();
  const bool bNet = bAI || Platform::GetConfab().IsActive();
  // In a network game this machine's users play its own team whoever's turn
  // it is (another device's team takes its input from the network); at one
  // machine the users of the team whose turn it is play.
  if (MatchSpec::GetIsNetworkGame() || Platform::GetConfab().IsActive())
    pUsers->ActivateTeamUsers(OwnTeam());
  else if (!bAI)
    pUsers->ActivateTeamUsers(static_cast<int32_t>(uTeam));
  LogicalGuiInput::SetNodeUserMask(LogicalGuiInput::kNode_Game, uAllUsers);
  // During a computer team's turn all users may use the crate node; otherwise just the user of the
  // current team.
  LogicalGuiInput::SetNodeUserMask(LogicalGuiInput::kNode_CrateMan, bAI ? uAllUsers : uUser);
  LogicalGuiInput::SetNodeUserMask(LogicalGuiInput::kNode_Turn, uUser);
  // The camera is open to all users when the turn is the computer's or a network match is active,
  // since watching players have no turn of their own to steer by.
  LogicalGuiInput::SetNodeUserMask(LogicalGuiInput::kNode_CameraMan, bNet ? uAllUsers : uUser);
}

bool TurnLogic::OnInputLink(Gui::BaseItemImpl* pItem, Gui::BaseEventImpl* pGuiEvent) {
  const LogicalGuiInput::Event rEvent(pGuiEvent);
  void* pData = LogicalGuiInput::GetHandlerData(pItem);
  // The data is the pointer that Initialize gave at registration, which is what makes this cast
  // valid.
  static_cast<TurnLogic*>(pData)->OnInput(rEvent);
  return false;
}

void TurnLogic::OnInput(const LogicalGuiInput::Event& rEvent) {
  if (rEvent.m_Kind != 14 && rEvent.m_Kind != 16) return;
  const int32_t iState = m_TurnLd.m_MainState;
  if (iState == kMainState_HotSeat) {
    // Input ends the hand-over, unless a network match object speaks for
    // the players.
    const UserMan* pUsers = UserMan::GetInstance();
    if (pUsers != nullptr && pUsers->IsAnyInputOnChannel(rEvent.m_Channel) && !Platform::GetConfab().IsActive())
      if (BaseTurnStats* pStats = BaseTurnStats::GetInstance()) pStats->SetEndOfHotSeatRequested(true);
    return;
  }
  // Replays can be asked for during play, and not in a network game.
  if (iState != kMainState_InTurn || MatchSpec::GetIsNetworkGame()) return;
  if (rEvent.m_Channel != InputSystem::FindChannel("ZarnRequestReplay")) return;
  // A match being recorded keeps the request: its channel is no recorded
  // one, and a playback's peep hears no live key of it.
  if (ReplayFileMan* pReplayFile = ReplayFileMan::GetInstance()) pReplayFile->RecordReplayRequest();
  RequestReplay();
}

void TurnLogic::RequestReplay() {
  ReplayMan* pReplay = ReplayMan::GetInstance();
  // Tested before the request is made below, so pressing the key again while one is pending is not
  // counted twice.
  if (!IsInSimulation() && (pReplay == nullptr || !pReplay->IsReplayRequested()))
    if (StatsMan* pStatsMan = StatsMan::GetInstance()) pStatsMan->AddReplayRequested(1);
  if (pReplay != nullptr) pReplay->RequestReplay();
}

void TurnLogic::PlayRecordedReplayRequest() {
  // Taken in the tick it was recorded in, and in the state the request was
  // heard in then (the input came before the turn's update).
  ReplayFileMan* pReplayFile = ReplayFileMan::GetInstance();
  if (pReplayFile == nullptr || pReplayFile->GetMode() != ReplayFileMan::eMode::kPlayback) return;
  if (!pReplayFile->TakeReplayRequest()) return;
  // Uses the same states as the live key in OnInput and the same RequestReplay, so a playback
  // counts and marks the request as the recorded match did.
  if (m_TurnLd.m_MainState == kMainState_InTurn && !MatchSpec::GetIsNetworkGame()) RequestReplay();
}

void TurnLogic::SelectRoundMusic() {
  SoundResourceMan* pSound = SoundResourceMan::GetInstance();
  if (pSound == nullptr) return;
  if (IsFlag(kFlag_SuddenDeath)) {
    const char* pszEvent = pSound->GetMusicTrackEvent(0, 0);
    // The track is queued again just when another one is in place, so music that already plays is
    // not restarted. The null test comes first because a string cannot be built from a null
    // pointer.
    if (pszEvent == nullptr || std::string(pszEvent) != kSuddenDeathMusic)
      pSound->QueueMusicTrack(0, kSuddenDeathGroup, kSuddenDeathMusic, 0);
  }
  // (Outside sudden death the theme's own music is chosen again from the
  // theme's description when themes carry one.)
}

void TurnLogic::CentreCameraUponDeath() {
  // Follows the Camera.CenterUponDeath option read in Initialize.
  if (!m_bCentreUponDeath) return;
  if (CameraMan* pCamera = CameraMan::GetInstance()) pCamera->CentreOnTarget();
}

void TurnLogic::ResetScreenTint() {
  const float afNone[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  PostProcessor::GetInstance()->SetTint(afNone, 0.0f);
  PostProcessor::GetInstance()->SetVignette(0.0f);
}

void TurnLogic::FadeInEffects() {
  // Nothing happens while a phase holds the effects muted or once the target is reached.
  if (m_bFadeHold || !(m_EffectsVolume < m_EffectsTarget)) return;
  // The last step is cut to the target: from 0.999 with a target of 1 the volume becomes 1 and the
  // fade is over.
  m_EffectsVolume = std::min(m_EffectsVolume + m_FadeStep, m_EffectsTarget);
  if (SoundResourceMan* pSound = SoundResourceMan::GetInstance())
    pSound->SetVolumes(-1.0f, m_EffectsVolume, -1.0f, -1.0f);
}

void TurnLogic::Peek(uint32_t uFourCC, TrackableQuery& query, uint32_t) {
  const auto watch = WatchLogical(m_TurnLd);
  // The letters are packed with the first in the lowest byte, giving 0x32736F50; the code asked
  // for must be packed the same way to match.
  constexpr uint32_t kPos2 = ('P') | ('o' << 8) | ('s' << 16) | ('2' << 24);
  if ((query.m_Flags & TrackableQuery::kComplete) || uFourCC != kPos2) return;
  // The dying vehicle's position, else the dying creature's; the default
  // when neither is set or its entity is gone.
  float fX = 0.0f, fY = 0.0f;
  // These are the indices that ApplyDamageStep stores; they are reset at the start of the next
  // pass, so the position stays available through the death sequence.
  if (m_TurnLd.m_DyingVehicle != -1) {
    if (VehicleMan* pVehicles = VehicleMan::GetInstance(); pVehicles != nullptr) {
      if (BaseVehicle* pVehicle = pVehicles->GetVehicle(m_TurnLd.m_DyingVehicle); pVehicle != nullptr) {
        const CollisionVec2 pos = pVehicle->GetPosition();
        fX = pos.x;
        fY = pos.y;
      }
    }
  } else if (m_TurnLd.m_DyingZarn != -1) {
    if (ZarnMan* pZarns = ZarnMan::GetInstance(); pZarns != nullptr) {
      if (Zarn* pZarn = pZarns->GetZarnEntity(m_TurnLd.m_DyingZarn); pZarn != nullptr) {
        const CollisionVec2 pos = pZarn->GetPosition();
        fX = pos.x;
        fY = pos.y;
      }
    }
  }
  query.SetVector2(fX, fY);
}

FLOW_DATA_DEFINE_CHAIN(TurnLogic, BaseTurnLogic, m_TurnLd)

uint32_t TurnLogic::RestoreData(const uint8_t* pIn) {
  // The own block is read first and the base continues behind it; the sum is the total read.
  const uint32_t uOwn = FlowData::Restore(this, "TurnLogic", &m_TurnLd, pIn, kOwnDataSize);
  return uOwn + BaseTurnLogic::RestoreData(pIn + uOwn);
}

std::string TurnLogic::GetDataMemberName(uint32_t uOffset) {
  // Offsets below kOwnDataSize lie in this class's block; the rest are shifted down by that size
  // for the base, matching the order in RestoreData.
  if (uOffset < kOwnDataSize) return FlowData::ClassName(this);
  return BaseTurnLogic::GetDataMemberName(uOffset - kOwnDataSize);
}

void TurnLogic::GetChecksumText(std::string& strOut) {
  std::string strBase;
  BaseTurnLogic::GetChecksumText(strBase);
  // The own block's text stands before the base's, in the same order as the data.
  strOut = FlowData::ChecksumText(&m_TurnLd, kOwnDataSize) + strBase;
}
