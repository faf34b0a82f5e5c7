/*
 * Drives a round turn by turn as a state machine that takes one step per logic tick. LogicUpdate
 * calls RunMainUpdate, which switches on the main state: the StartMain_ methods enter a state and
 * prepare its data, and the UpdateMain_ methods poll until it can be left. A turn runs from
 * InitTurn through the hot seat to InTurn, then through EndingTurn, damage, replay and water to
 * Sync, which starts the next turn or goes to Dead. The methods exchange requests with the rest of
 * the game through flags in BaseTurnStats and signals on the turn and round enders. The machine's
 * position is kept in m_TurnLd, the block that the functions at the end restore and turn into
 * checksum text.
 */
#include "game/app/TurnLogic.h"

#include <cmath>

#include "game/app/ActivityMan.h"
#include "game/app/BaseMatchStats.h"
#include "game/app/BaseRoundEnder.h"
#include "game/app/BaseRoundStats.h"
#include "game/app/BaseTurnEnder.h"
#include "game/app/BaseTurnStats.h"
#include "game/app/GameClassRegistry.h"
#include "game/app/GameOptions.h"
#include "game/app/LogicalData.h"
#include "game/app/TaskMan.h"
#include "game/audio/ChromaMan.h"
#include "game/creatures/ZarnMan.h"
#include "game/matchspec/MatchSpec.h"
#include "game/teams/TeamLogic.h"
#include "qeb/xbase/QebAssert.h"

inline constexpr GUID CLSID_TurnLogic = {0x2C401AFA, 0xECEC, 0x47A4, {0xAF, 0x5C, 0x6B, 0x7B, 0x1C, 0x8C, 0x93, 0x3A}};

static const QebClassInfo s_TurnLogicInfo = {
    "TurnLogic", 0, sizeof(TurnLogic), &CLSID_TurnLogic, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass TurnLogic::c_class(&s_TurnLogicInfo, &BaseTurnLogic::c_class, &QebCreateTracked<TurnLogic>,
                                kCategoryEntity, nullptr);

namespace {

// The clocks here move by this fixed step and not by the time passed to LogicUpdate, which returns
// the same constant as its interval.
constexpr float kStep = TaskMan::kLogicStep;

// Gives 0 without a match spec, so the tests for type 1 fail and the ordinary rules apply.
uint32_t MatchType() { return MatchSpec::IsAlive() ? static_cast<uint32_t>(MatchSpec::GetType()) : 0; }

// Any signal other than kEnd_None counts as ended. Without a round ender the round counts as still
// running.
bool RoundEnded() {
  BaseRoundEnder* p = BaseRoundEnder::GetInstance();
  return p != nullptr && !p->IsSignalled(BaseFlowEnder::kEnd_None);
}

bool TurnEnderAt(int32_t iEnd) {
  BaseTurnEnder* p = BaseTurnEnder::GetInstance();
  return p != nullptr && p->IsSignalled(iEnd);
}

void SignalTurnEnder(int32_t iEnd) {
  if (BaseTurnEnder* p = BaseTurnEnder::GetInstance(); p != nullptr) p->Signal(iEnd);
}

bool NoActivity() { return !ActivityMan::IsAnyActivity(); }

// Indexed directly by the state value, so the order must follow the enum. GetStateString also
// accepts kMaxMainStates itself, so the table needs one entry more than that number.
const char* const kMainStateNames[] = {
    "Born",         "WaitInit",        "Init",           "WaitOpen",        "InitTurn",
    "SuddenDeath",  "CrateDrop",       "KnockoutCycle",  "HotSeat",         "ZarnSelect",
    "InTurn",       "WaitQuiescence",  "ApplyingDamage1", "RetreatTime",    "EndingTurn",
    "ApplyingDamage2", "WaitReactions", "Replay1",        "Replay2",         "RaisingWater",
    "ApplyingDamage3", "WaitForScript", "Sync",           "Dead",            "MainStates",
};
const char* const kSubStateNames[] = {"Invalid",       "PreApplyDamageDelay",   "ApplyingDamage",     "Waiting",
                                      "PayloadAction", "VehicleDeathSequence", "ZarnDeathSequence", "SubStates"};

}  // namespace

// In these fields -1 means "none": no dying vehicle or creature, no registered activity and a
// damage delay that has not started. Zero would be taken for a real value, as ApplyDamageStep and
// RemoveTurnActivity compare against -1 or test for >= 0.
TurnLogic::TurnLogic() {
  m_TurnLd.m_MainState = kMainState_Born;
  m_TurnLd.m_SubState = kSubState_Invalid;
  m_TurnLd.m_Flags = 0;
  m_TurnLd.m_DyingVehicle = -1;
  m_TurnLd.m_DyingZarn = -1;
  m_TurnLd.m_Reserved = 0;
  m_TurnLd.m_DamageDelay = -1.0f;
  m_TurnLd.m_Activity = -1;
}

TurnLogic::~TurnLogic() = default;

const char* TurnLogic::GetStateString(int32_t iState) {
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
  // The bound is the width of m_Flags in bits. Shifting by that width or more would be undefined
  // behaviour, so such an index is reported and ignored.
  if (!(uIndex < sizeof(m_TurnLd.m_Flags) * 8)) {
    QebAssertFailed("PropertyFlags", __LINE__, "uIndex < sizeof(m_Flags) * 8");
    return false;
  }
  return (m_TurnLd.m_Flags >> uIndex) & 1u;
}

void TurnLogic::SetFlag(uint32_t uIndex, bool bValue) {
  if (!(uIndex < sizeof(m_TurnLd.m_Flags) * 8)) {
    QebAssertFailed("PropertyFlags", __LINE__, "uIndex < sizeof(m_Flags) * 8");
    return;
  }
  if (bValue)
    m_TurnLd.m_Flags |= 1u << uIndex;
  else
    m_TurnLd.m_Flags &= ~(1u << uIndex);
}

// Asking for the current state returns early and leaves the sub-state as it was, even when
// bResetSubState is true.
void TurnLogic::SetMainState(int32_t iState, bool bResetSubState) {
  // (The AI manager's phase flags are set here once the AI joins.)
  if (iState == m_TurnLd.m_MainState) return;
  m_TurnLd.m_MainState = iState;
  if (bResetSubState) m_TurnLd.m_SubState = kSubState_Invalid;
}

void TurnLogic::Initialize() {
  BaseTurnLogic::Initialize();
  // Puts an object that has already run back to the start, so that RunMainUpdate waits for the
  // initialising signal again.
  if (m_TurnLd.m_MainState != kMainState_Born) {
    m_TurnLd.m_MainState = kMainState_Born;
    m_TurnLd.m_SubState = kSubState_Invalid;
  }
  if (BaseRoundStats* pRound = BaseRoundStats::GetInstance(); pRound != nullptr && MatchSpec::IsAlive()) {
    // A match of type 1 starts its round clock at 0 because UpdateTimers counts it upwards.
    if (MatchType() == 1) {
      pRound->SetRoundTime(0.0f);
    } else {
      // The setting is in minutes and the clock in seconds: 20 gives 1200. The value 255 selects
      // counting up from 15300, so the clock moves away from the 0 that StartMain_SuddenDeath
      // tests for.
      const uint32_t uMins = MatchSpec::GetRoundTimeMins();
      pRound->SetRoundTimeCountingUp(uMins == 255);
      pRound->SetRoundTime(static_cast<float>(uMins * 60u));
    }
  }
  m_TurnLd.m_Reserved = 0;
  GameOptions::GetFloat("WarningTime", m_WarningTime);
  GameOptions::GetFloat("ZarnDeathDelaySecs", m_DeathDelay);
  GameOptions::GetBool("Camera.CenterUponDeath", m_bCentreUponDeath);
  // A negative result means the option could not be read. The grace is then 0 and Sync adds no
  // pause between turns.
  if (GameOptions::GetUint("EndOfTurnGracePeriod", m_EndOfTurnGrace) < 0) m_EndOfTurnGrace = 0;
}

// Only marks the trace and signals the turn ender. The main state stays the same, so the caller
// must move to EndingTurn itself or test the ender afterwards.
void TurnLogic::SignalTurnEnd(const char* pszWhere) {
  TraceMarker(pszWhere, 0, 0);
  SignalTurnEnder(BaseFlowEnder::kEnd_Ended);
}

float TurnLogic::LogicUpdate(float fLogicalTime) {
  BaseTurnLogic::LogicUpdate(fLogicalTime);
  // This test comes before the state's own update, so a final end or the ending signal stops the
  // machine from whatever state it is in. RunMainUpdate then finds Dead and does nothing.
  if (m_TurnLd.m_MainState != kMainState_Dead &&
      (TurnEnderAt(BaseFlowEnder::kEnd_Final) || IsSignalled(kSignal_Ending)))
    StartMain_Dead();
  if (BaseTurnStats* pStats = BaseTurnStats::GetInstance(); pStats != nullptr) pStats->CountTurnFrame();
  RunMainUpdate();
  // (The sound effects' fade-in joins with the sound manager.)
  return TaskMan::kLogicStep;
}

// Runs the update of one state per call. A state entered here normally gets its first update on
// the next tick, although some StartMain_ methods pass straight on to another state, such as
// ZarnSelect to InTurn.
void TurnLogic::RunMainUpdate() {
  BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  switch (m_TurnLd.m_MainState) {
    // The opening is a handshake: this state waits for Initialising and the next answers with
    // Init, then Init waits for Opening and WaitOpen answers with Opened. UpdateMain_Sync later
    // needs Opened before it will end the round.
    case kMainState_Born:
      if (IsSignalled(kSignal_Initialising)) StartMain_WaitInit();
      break;
    case kMainState_WaitInit:
      Signal(kSignal_Init);
      SetMainState(kMainState_Init, false);
      break;
    case kMainState_Init:
      if (IsSignalled(kSignal_Opening)) StartMain_WaitOpen();
      break;
    case kMainState_WaitOpen:
      Signal(kSignal_Opened);
      // No intro camera plays in this build: the round opens at once.
      TraceMarker("WaitOpen done", 0, 0);
      StartMain_InitTurn();
      break;
    // The work of this state was done on entry by StartMain_InitTurn, so its update only moves on.
    case kMainState_InitTurn:
      StartMain_SuddenDeath();
      break;
    case kMainState_SuddenDeath:
      if (NoActivity()) StartMain_CrateDrop();
      break;
    case kMainState_CrateDrop:
      // Every crate has landed when there is no crate manager.
      if (NoActivity()) {
        if (pStats != nullptr) pStats->SetIsDroppingCrate(false);
        SetMainState(kMainState_KnockoutCycle, false);
      }
      break;
    case kMainState_KnockoutCycle:
      StartMain_HotSeat();
      break;
    case kMainState_HotSeat:
      UpdateTimers();
      // Comparing a float with exactly 0 works because UpdateTimers clamps the clock to 0.0f. An
      // unlimited hot seat holds -1 and does not match, so it ends only when the flag is set from
      // elsewhere.
      if (pStats != nullptr && pStats->GetTurnTime() == 0.0f) pStats->SetEndOfHotSeatRequested(true);
      if (pStats != nullptr && pStats->IsEndOfHotSeatRequested()) {
        EndHotSeat();
        StartMain_ZarnSelect();
      }
      break;
    case kMainState_ZarnSelect: {
      // Without a gadget manager the creature choice is finished at once.
      if (pStats != nullptr && MatchSpec::GetTeamIsZarnSelectEnabled(pStats->GetCurrentTeamIndex()))
        StartMain_InTurn();
      UpdateTimers();
      TeamLogic* pTeams = TeamLogic::GetInstance();
      // This can overrule the move to InTurn made just above: a clock at 0 or a team that is out
      // sends the turn to EndingTurn in the same tick.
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
      // The vital creatures are checked only once the damage has fully settled. The result is not
      // needed because the turn is already ending; the call matters for the teams it knocks out.
      if (ApplyDamageStep()) {
        CheckVitalZarns();
        SetMainState(kMainState_WaitReactions, false);
      }
      break;
    case kMainState_WaitReactions:
      if (NoActivity()) StartMain_Replay1();
      break;
    case kMainState_Replay1:
      // No replay manager holds a shot in this build: no instant replay.
      if (NoActivity()) SetMainState(kMainState_Replay2, true);
      break;
    case kMainState_Replay2:
      StartMain_RaisingWater();
      break;
    case kMainState_RaisingWater:
      if (NoActivity()) StartMain_ApplyingDamage3();
      break;
    case kMainState_ApplyingDamage3:
      if (ApplyDamageStep()) StartMain_WaitForScript();
      break;
    case kMainState_WaitForScript:
      // Without turn stats nothing can hold the turn, so the machine goes on to Sync.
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
  // (The sound effects are silenced here once the sound manager joins.)
  SetMainState(kMainState_WaitInit, false);
}

void TurnLogic::StartMain_WaitOpen() {
  TraceMarker("StartMain_WaitOpen", 0, 0);
  SetFlag(kFlag_Reserved3, false);
  SetFlag(kFlag_Reserved6, false);
  // Decided when the round opens: a turn time of 0 seconds or a match of type 1 means no limit.
  // EndHotSeat later turns the flag into a turn clock of -1.
  const bool bUntimed = MatchSpec::IsAlive() && (MatchSpec::GetTurnTimeSecs() == 0 || MatchType() == 1);
  SetFlag(kFlag_NoTurnLimit, bUntimed);
  SetMainState(kMainState_WaitOpen, false);
}

void TurnLogic::StartMain_InitTurn() {
  SetMainState(kMainState_InitTurn, false);
  if (TeamLogic* pTeams = TeamLogic::GetInstance(); pTeams != nullptr) {
    pTeams->NextTurn();
    pTeams->PrepareTurn();
  }
  if (BaseTurnStats* pStats = BaseTurnStats::GetInstance(); pStats != nullptr) {
    pStats->NextTurn();
    // Requests left over from the last turn are dropped. UpdateMain_InTurn acts on a retreat
    // request or pending damage the first time it runs, so a stale flag would cut the new turn
    // short.
    pStats->SetGadgetBusy(false);
    pStats->SetWeaponSelectAllowed(true);
    pStats->SetDamagePending(false);
    pStats->SetZarnDamagePending(false);
    pStats->SetRetreatRequested(false);
    pStats->SetWaitingForScript(false);
    MatchFlowLog("TurnLogic: turn %d, team %u, unit %u", pStats->GetTurnCount(), pStats->GetCurrentTeamIndex(),
                 pStats->GetCurrentUnitIndex());
  }
  // Takes back the Ended signal of the previous turn, which would otherwise make UpdateMain_InTurn
  // leave at once.
  SignalTurnEnder(BaseFlowEnder::kEnd_None);  // a final 4 stays
}

// Runs once per turn, on entry. A round clock that reaches 0 in the middle of a turn therefore
// brings sudden death only when the next turn starts. A water rise setting of 0 or a match of type
// 1 turns it off.
void TurnLogic::StartMain_SuddenDeath() {
  SetMainState(kMainState_SuddenDeath, false);
  if (!MatchSpec::IsAlive() || static_cast<uint32_t>(MatchSpec::GetWaterRiseSetting()) == 0 || MatchType() == 1)
    return;
  BaseRoundStats* pRound = BaseRoundStats::GetInstance();
  if (pRound == nullptr) return;
  const float fRoundTime = pRound->GetRoundTime();
  // The warning time is in minutes and the round clock in seconds. With a warning time of 2, a
  // clock of 119 gives about 1.98 and warns, while 120 gives exactly 2 and does not. The flag
  // stops the warning from repeating each turn.
  if (!IsFlag(kFlag_SuddenDeathWarned) && m_WarningTime > fRoundTime / 60.0f) {
    SetFlag(kFlag_SuddenDeathWarned, true);
    MatchFlowLog("TurnLogic: sudden death warning");
  }
  if (IsFlag(kFlag_SuddenDeath)) return;
  // The exact comparison is reliable because UpdateTimers clamps a clock that counts down to 0.0f.
  if (fRoundTime == 0.0f) {
    SetFlag(kFlag_SuddenDeath, true);
    ++m_SuddenDeathTally;
    MatchFlowLog("TurnLogic: sudden death");
    StartSuddenDeathEffects();
  }
}

void TurnLogic::StartSuddenDeathEffects() {
  // Screen effects, the camera shake and the sudden-death music join with
  // the render and sound managers; the lighting flash is queued here.
  ChromaMan* pChroma = ChromaMan::GetInstance();
  // Without the manager only the flash is lost, since the caller has already set the flag and
  // raised the tally.
  if (pChroma == nullptr) return;
  float afColour[3] = {0.0f, 0.0f, 0.0f};
  GameOptions::GetVector3("SuddenDeathColour", afColour);
  ChromaColorFlashData flash;
  flash.m_Kind = 8;
  flash.m_Colour = TaskMan::PackColour(afColour[0], afColour[1], afColour[2]);
  flash.m_Timing1 = 0.0057471f;
  flash.m_Timing2 = 0.0018519f;
  flash.m_Intensity = 1.0f;
  pChroma->AddEffect(flash, {ChromaTarget::kKeyboard, 0, 6, 0, 22});
  pChroma->AddEffect(flash, {ChromaTarget::kMouse, 0, 0, 0, 30});
  pChroma->AddEffect(flash, {ChromaTarget::kMouseMat, 0, 0, 0, 15});
}

void TurnLogic::StartMain_CrateDrop() {
  TraceMarker("TurnLogic::StartMain_CrateDrop", 0, 0);
  // RunMainUpdate clears this flag when it finds no activity left and leaves the state.
  if (BaseTurnStats* pStats = BaseTurnStats::GetInstance(); pStats != nullptr) pStats->SetIsDroppingCrate(true);
  SetMainState(kMainState_CrateDrop, false);
}

void TurnLogic::StartMain_HotSeat() {
  SetMainState(kMainState_HotSeat, true);
  BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  if (pStats == nullptr) return;
  pStats->SetTurnTimerRunning(true);
  // A clock of -1 stands for "no limit". UpdateTimers leaves it alone in this state while
  // kFlag_NoHotSeatLimit is set.
  pStats->SetTurnTime(IsFlag(kFlag_NoHotSeatLimit) ? -1.0f
                                                    : static_cast<float>(MatchSpec::GetHotSeatTimeSecs()));
  // Drops the fraction of a second, so 754.36 becomes 754. The round clock does not run during the
  // hot seat, so it rests on that whole number until the turn proper begins.
  if (BaseRoundStats* pRound = BaseRoundStats::GetInstance(); pRound != nullptr)
    pRound->SetRoundTime(std::floor(pRound->GetRoundTime()));
  pStats->SetInHotSeatTime(true);
  pStats->SetTurnTimeExpired(false);
  pStats->SetPlayerActed(false);
  if (BaseRoundStats* pRound = BaseRoundStats::GetInstance(); pRound != nullptr)
    pStats->RandomiseWind(pRound->GetWindDirection(), pRound->GetWindPower());
  // Cleared on entry because RunMainUpdate leaves the hot seat as soon as it sees this request,
  // and one left from the previous turn would skip the wait.
  pStats->SetEndOfHotSeatRequested(false);
}

// Gives the player control and loads the turn clock. RunMainUpdate calls it just before
// StartMain_ZarnSelect, so the clock is already set when the next states start to count it down.
void TurnLogic::EndHotSeat() {
  BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  if (pStats == nullptr) return;
  pStats->SetPlayerInControl(true);
  pStats->SetTurnFrames(0);
  pStats->SetInHotSeatTime(false);
  pStats->SetTurnTimerRunning(true);
  pStats->SetTurnTime(IsFlag(kFlag_NoTurnLimit) ? -1.0f : static_cast<float>(MatchSpec::GetTurnTimeSecs()));
  if (BaseRoundStats* pRound = BaseRoundStats::GetInstance(); pRound != nullptr)
    pRound->SetRoundTime(std::floor(pRound->GetRoundTime()));
  pStats->SetShotRecorded(false);
}

void TurnLogic::StartMain_ZarnSelect() {
  SetMainState(kMainState_ZarnSelect, false);
  BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  // When the team may not choose a creature, the state is passed through within this call and its
  // update does not run.
  if (pStats == nullptr || !MatchSpec::GetTeamIsZarnSelectEnabled(pStats->GetCurrentTeamIndex())) StartMain_InTurn();
}

// Entered at the start of a turn and again from ApplyingDamage1 when the turn goes on. The turn
// clock is not reloaded here, so a resumed turn continues with the time it had left, while idle
// time and the speech marks start afresh.
void TurnLogic::StartMain_InTurn() {
  SetMainState(kMainState_InTurn, true);
  BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  if (pStats == nullptr) {
    QebAssertFailed("TurnLogic", __LINE__, "pBts != nullptr");
  } else {
    pStats->SetIdleTime(0.0f);
    pStats->SetWaitingForScript(false);
    pStats->SetPlayerInControl(true);
  }
  SetFlag(kFlag_FiveSecondsSpoken, false);
  SetFlag(kFlag_IdleSpoken, false);
  SetFlag(kFlag_ShortOnTimeSpoken, false);
  // If the round is already over, the turn goes straight to Sync and skips the damage, replay and
  // water states.
  if (RoundEnded()) StartMain_Sync();
}

void TurnLogic::UpdateMain_InTurn() {
  BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  // The common checks run before the clock is advanced, so a clock that reaches 0 in this tick
  // ends the turn on the next one.
  UpdateMain_TurnCommon();
  UpdateTimers();
  if (pStats == nullptr) return;
  if (pStats->HasPlayerActed()) {
    SetFlag(kFlag_IdleSpoken, false);
    pStats->SetIdleTime(0.0f);
  } else {
    // Idle time grows by one step for each tick in which the player has not acted; at 10 seconds
    // the idle mark is set, unless equipment is in use.
    pStats->SetIdleTime(pStats->GetIdleTime() + kStep);
  }
  // Speech marks (the lines themselves join with the speech manager).
  if (!MatchSpec::IsAITeam(pStats->GetCurrentTeamIndex())) {
    if (!pStats->IsRetreatRequested()) {
      if (pStats->GetTurnTime() < 15.0f && !IsFlag(kFlag_ShortOnTimeSpoken)) SetFlag(kFlag_ShortOnTimeSpoken, true);
      if (pStats->GetTurnTime() < 5.0f && !IsFlag(kFlag_FiveSecondsSpoken)) SetFlag(kFlag_FiveSecondsSpoken, true);
    }
    if (!IsFlag(kFlag_IdleSpoken) && pStats->GetIdleTime() >= 10.0f && !pStats->IsEquipInUse())
      SetFlag(kFlag_IdleSpoken, true);
  }
  bool bLeft = true;
  // The order sets the priority: an ended turn wins over a retreat request, and a retreat request
  // over pending damage. Leaving by any of the three takes control away from the player.
  if (TurnEnderAt(BaseFlowEnder::kEnd_Ended))
    StartMain_EndingTurn();
  else if (pStats->IsRetreatRequested())
    StartMain_RetreatTime();
  else if (pStats->IsDamagePending())
    StartMain_WaitQuiescence();
  else
    bLeft = false;
  if (bLeft) pStats->SetPlayerInControl(false);
}

void TurnLogic::StartMain_WaitQuiescence() { SetMainState(kMainState_WaitQuiescence, false); }

void TurnLogic::UpdateMain_WaitQuiescence() {
  BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  UpdateMain_TurnCommon();
  UpdateTimers();
  // Equipment in use or a retreat request holds off the end of the turn, even with the clock at 0.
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
  SetMainState(kMainState_ApplyingDamage1, false);
  // ApplyDamageStep returns false without doing anything for kSubState_Invalid, so the sub-state
  // must be set here or the machine would stay in this state. The same holds for the other two
  // damage states.
  SetSubState(kSubState_PreApplyDamageDelay);
}

void TurnLogic::UpdateMain_ApplyingDamage1() {
  if (!ApplyDamageStep()) return;
  BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  if (pStats != nullptr) {
    pStats->SetDamagePending(false);
    pStats->SetZarnDamagePending(false);
  }
  // A lost vital creature does not end the turn by itself: at most one alliance may be left as
  // well. With two alliances alive the turn resumes in InTurn.
  const bool bVitalOk = CheckVitalZarns();
  TeamLogic* pTeams = TeamLogic::GetInstance();
  if (TurnEnderAt(BaseFlowEnder::kEnd_Ended) ||
      (!bVitalOk && pTeams != nullptr && pTeams->CountLivingAlliances() <= 1)) {
    SignalTurnEnd("SignalTurnEnd(TurnLogic::UpdateMain_ApplyingDamage1)");
    StartMain_EndingTurn();
  } else {
    StartMain_InTurn();
  }
  // Must follow the state change, because StartMain_InTurn clears this flag.
  if (pStats != nullptr) pStats->SetWaitingForScript(true);
}

void TurnLogic::StartMain_RetreatTime() {
  SetMainState(kMainState_RetreatTime, true);
  BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  if (pStats == nullptr) return;
  pStats->SetTurnTimerRunning(true);
  pStats->SetInRetreatTime(true);
  pStats->SetTurnTime(IsFlag(kFlag_NoRetreatLimit) ? -1.0f : pStats->GetRetreatTime());
  if (BaseRoundStats* pRound = BaseRoundStats::GetInstance(); pRound != nullptr)
    pRound->SetRoundTime(std::floor(pRound->GetRoundTime()));
  // The request has been served. While it stayed set, UpdateMain_TurnCommon would not signal the
  // end of the turn when the clock runs out.
  pStats->SetRetreatRequested(false);
}

void TurnLogic::UpdateMain_RetreatTime() {
  BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  UpdateMain_TurnCommon();
  UpdateTimers();
  // Tested after UpdateTimers, so the retreat ends in the same tick in which its clock reaches 0.
  // Unlike UpdateMain_TurnCommon, this does not wait for equipment in use.
  if (pStats != nullptr && pStats->GetTurnTime() == 0.0f) SignalTurnEnder(BaseFlowEnder::kEnd_Ended);
  if (TurnEnderAt(BaseFlowEnder::kEnd_Ended)) {
    TraceMarker("SignalTurnEnd(TurnLogic::UpdateMain_RetreatTime)", 0, 0);
    if (pStats != nullptr) pStats->SetInRetreatTime(false);
    StartMain_EndingTurn();
  }
}

void TurnLogic::StartMain_EndingTurn() {
  SetMainState(kMainState_EndingTurn, false);
  SetFlag(kFlag_Reserved6, false);
}

void TurnLogic::UpdateMain_EndingTurn() {
  // A match of type 1 goes on at once; other matches wait until nothing is active any more.
  if (MatchType() != 1 && !NoActivity()) return;
  StartMain_ApplyingDamage2();
}

void TurnLogic::StartMain_ApplyingDamage2() {
  SetMainState(kMainState_ApplyingDamage2, false);
  SetSubState(kSubState_PreApplyDamageDelay);
}

void TurnLogic::StartMain_Replay1() { SetMainState(kMainState_Replay1, true); }

void TurnLogic::StartMain_RaisingWater() {
  // A finished round needs no rising water and no third round of damage, so it goes directly to
  // Sync.
  if (RoundEnded()) {
    StartMain_Sync();
    return;
  }
  // (The water rise of sudden death joins with the background manager.)
  if (m_TurnLd.m_SubState == kSubState_ZarnDeathSequence) SetFlag(kFlag_Reserved6, true);
  SetMainState(kMainState_RaisingWater, false);
}

void TurnLogic::StartMain_ApplyingDamage3() {
  SetMainState(kMainState_ApplyingDamage3, false);
  SetSubState(kSubState_PreApplyDamageDelay);
}

void TurnLogic::StartMain_WaitForScript() {
  SetMainState(kMainState_WaitForScript, true);
  if (BaseTurnStats* pStats = BaseTurnStats::GetInstance(); pStats != nullptr) pStats->SetWaitingForScript(true);
}

void TurnLogic::StartMain_Sync() {
  SetMainState(kMainState_Sync, true);
  if (BaseRoundStats* pRound = BaseRoundStats::GetInstance(); pRound != nullptr) pRound->CalculateRankings();
  BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  if (pStats == nullptr) return;
  // The turn clock is reused for the pause between turns. With no grace it starts at 0, and the
  // first UpdateMain_Sync goes on without waiting.
  const bool bNoGrace = MatchType() == 1 || (MatchSpec::IsAlive() && MatchSpec::GetDisableWeaponsEndTurn());
  pStats->SetTurnTime(bNoGrace ? 0.0f : static_cast<float>(m_EndOfTurnGrace));
  if (BaseRoundStats* pRound = BaseRoundStats::GetInstance(); pRound != nullptr)
    pRound->SetRoundTime(std::floor(pRound->GetRoundTime()));
  // UpdateTimers skips a stopped clock in matches other than type 1, so without this the grace
  // would not run down and UpdateMain_Sync would keep returning early.
  pStats->SetTurnTimerRunning(true);
}

void TurnLogic::UpdateMain_Sync() {
  UpdateTimers();
  BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  if (pStats != nullptr && pStats->GetTurnTime() > 0.0f) return;
  // Ending is raised only for a round that was opened and has ended. Otherwise the machine goes
  // back to InitTurn for the next turn.
  if (IsSignalled(kSignal_Opened) && RoundEnded()) Signal(kSignal_Ending);
  if (IsSignalled(kSignal_Ending))
    StartMain_Dead();
  else
    StartMain_InitTurn();
}

// Tells both sides that this logic is finished: its own signal and the final mark on the turn
// ender. LogicUpdate tests for the Dead state first, so it does not come here again on later
// ticks.
void TurnLogic::StartMain_Dead() {
  Signal(kSignal_Dead);
  SignalTurnEnder(BaseFlowEnder::kEnd_Final);
  SetMainState(kMainState_Dead, true);
  MatchFlowLog("TurnLogic: dead");
}

void TurnLogic::UpdateTimers() {
  BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  if (pStats == nullptr) return;
  const bool bType1 = MatchType() == 1;
  // Matches of type 1 keep their clocks going even when the turn timer is stopped.
  if (!pStats->IsTurnTimerRunning() && !bType1) return;
  const int32_t s = m_TurnLd.m_MainState;
  // Each no-limit flag counts only in the state it belongs to.
  const bool bUnlimited = (s == kMainState_HotSeat && IsFlag(kFlag_NoHotSeatLimit)) ||
                          (s == kMainState_InTurn && IsFlag(kFlag_NoTurnLimit)) ||
                          (s == kMainState_RetreatTime && IsFlag(kFlag_NoRetreatLimit));
  if (!bUnlimited) {
    const float fClock = pStats->GetTurnTime();
    // Clamps to exactly 0, which the expiry tests elsewhere rely on. A clock of 1.5 steps goes to
    // 0.5 steps and then to 0.
    pStats->SetTurnTime(fClock > kStep ? fClock - kStep : 0.0f);
  }
  BaseRoundEnder* pRoundEnder = BaseRoundEnder::GetInstance();
  // Once the round has ended, only the turn clock goes on. Round and match time also stand still
  // in the hot seat and in Sync, so waiting there costs the round nothing.
  if (pRoundEnder != nullptr && pRoundEnder->IsSignalled(BaseFlowEnder::kEnd_Ended)) return;
  if (s == kMainState_HotSeat || s == kMainState_Sync) return;
  if (BaseRoundStats* pRound = BaseRoundStats::GetInstance(); pRound != nullptr) {
    const float fRound = pRound->GetRoundTime();
    if (bType1 || pRound->IsRoundTimeCountingUp())
      pRound->SetRoundTime(fRound + kStep);
    else
      pRound->SetRoundTime(fRound > kStep ? fRound - kStep : 0.0f);
    // Time played grows in both directions of counting, so it can be read without knowing how the
    // round clock runs.
    pRound->AddRoundTimePlayed(kStep);
  }
  if (BaseMatchStats* pMatch = BaseMatchStats::GetInstance(); pMatch != nullptr)
    pMatch->SetMatchTime(pMatch->GetMatchTime() + kStep);
}

// Shared by InTurn, WaitQuiescence and RetreatTime. It only raises signals and flags; the calling
// state reads the turn ender afterwards and decides where to go.
void TurnLogic::UpdateMain_TurnCommon() {
  if (RoundEnded()) SignalTurnEnd("SignalTurnEnd(TurnLogic::UpdateMain_TurnCommon)");
  BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  if (pStats == nullptr) return;
  if (!pStats->IsEquipInUse() && MatchSpec::IsAlive() && MatchSpec::GetDisableWeaponsEndTurn())
    pStats->SetWeaponSelectAllowed(true);
  if (MatchType() == 1 || pStats->GetTurnTime() != 0.0f) return;
  // The expired mark is set as soon as the clock is at 0, but the end is signalled only when no
  // equipment is in use and no retreat is requested. The test is repeated on each tick, so the
  // signal follows once both are clear.
  pStats->SetTurnTimeExpired(true);
  if (!pStats->IsEquipInUse() && !pStats->IsRetreatRequested())
    SignalTurnEnd("SignalTurnEnd(TurnLogic::UpdateMain_TurnCommon)");
}

// Applies pending damage in passes until nothing is dying and nothing is active, and returns true
// only then. A pass with a death goes from the delay to applying, waiting and the death sequence,
// then back to the delay, since one death may cause more damage. The callers call it once per tick
// and stay in their state while it returns false.
bool TurnLogic::ApplyDamageStep() {
  ZarnMan* pZarns = ZarnMan::GetInstance();
  switch (m_TurnLd.m_SubState) {
    case kSubState_PreApplyDamageDelay:
      // A negative value means the delay has not started, so the first tick loads m_DeathDelay and
      // later ticks count it down. A delay of 0 is loaded on one tick and has passed on the next.
      // Matches of type 1 go on after the first countdown tick whatever the delay is.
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
      // (Payloads and vehicles join with their managers: none is active here.)
      m_TurnLd.m_DyingVehicle = -1;
      m_TurnLd.m_DyingZarn = -1;
      if (pZarns != nullptr) {
        pZarns->ApplyPendingDamage();
        m_TurnLd.m_DyingZarn = pZarns->FindDyingZarn();
      }
      const bool bMustDie = m_TurnLd.m_DyingVehicle != -1 || m_TurnLd.m_DyingZarn != -1;
      // The activity is registered while something has to die. A pass that finds no death removes
      // it before NoActivity is asked, so one left from an earlier pass is gone by then.
      if (bMustDie)
        AddTurnActivity();
      else
        RemoveTurnActivity();
      // Even without a death, damage may have set something in motion. The step then waits for
      // quiet and makes another pass instead of reporting that it is done.
      if (!NoActivity() || bMustDie) {
        SetSubState(kSubState_Waiting);
        return false;
      }
      return true;
    }
    case kSubState_Waiting:
      // A death starts only after everything has come to rest. With nothing dying, the next pass
      // begins with a new delay.
      if (!NoActivity()) return false;
      if (m_TurnLd.m_DyingVehicle != -1)
        SetSubState(kSubState_VehicleDeathSequence);
      else if (m_TurnLd.m_DyingZarn != -1)
        SetSubState(kSubState_ZarnDeathSequence);
      else
        SetSubState(kSubState_PreApplyDamageDelay);
      return false;
    case kSubState_VehicleDeathSequence:
      SetSubState(kSubState_PreApplyDamageDelay);
      return false;
    case kSubState_ZarnDeathSequence:
      if (pZarns != nullptr) {
        MatchFlowLog("TurnLogic: creature %d dies", m_TurnLd.m_DyingZarn);
        pZarns->StartZarnDeath(m_TurnLd.m_DyingZarn);
      }
      // Going back to the delay lets the next pass apply what this death caused and look for
      // another dying creature.
      SetSubState(kSubState_PreApplyDamageDelay);
      return false;
    default:
      return false;
  }
}

// Looks for a vital creature that is no longer in play and knocks out each team of its alliance.
// Returns false when one is found, and true when there is none or no match or team logic to ask.
bool TurnLogic::CheckVitalZarns() {
  TeamLogic* pTeams = TeamLogic::GetInstance();
  if (pTeams == nullptr || !MatchSpec::IsAlive()) return true;
  const uint32_t uTeams = MatchSpec::GetNumTeams();
  for (uint32_t t = 0; t < uTeams && t < 6; ++t) {
    const uint32_t uUnits = MatchSpec::GetTeamZarnCount(t);
    for (uint32_t u = 0; u < uUnits && u < 48; ++u) {
      if (!MatchSpec::GetZarnIsVital(t, u) || pTeams->IsUnitInPlay(t, u)) continue;
      const int32_t iAlliance = MatchSpec::GetTeamAlliance(t);
      // A team without an alliance has no allies to look up, so nobody is knocked out here, but
      // the loss is still reported.
      if (iAlliance < 0) return false;
      const uint32_t uAllianceTeams = MatchSpec::GetNumAllianceTeams(static_cast<uint32_t>(iAlliance));
      for (uint32_t i = 0; i < uAllianceTeams && i < 6; ++i)
        pTeams->KnockOutTeam(MatchSpec::GetAllianceTeam(static_cast<uint32_t>(iAlliance), i), "AllyVitalZarnDied");
      return false;
    }
  }
  return true;
}

void TurnLogic::AddTurnActivity() {
  ActivityMan* pActivities = ActivityMan::GetInstance();
  if (pActivities == nullptr) return;
  // One activity is kept and reused: a second call only sets its interest again, so a single
  // removal is enough.
  if (m_TurnLd.m_Activity == -1) {
    m_TurnLd.m_Activity = pActivities->AddActivity({GetHandle(), 0});
    pActivities->SetActivityFlag(m_TurnLd.m_Activity, 0);
  }
  pActivities->SetInterest(m_TurnLd.m_Activity, Interest::kInterest_Medium);
}

void TurnLogic::RemoveTurnActivity() {
  ActivityMan* pActivities = ActivityMan::GetInstance();
  if (m_TurnLd.m_Activity != -1 && pActivities != nullptr) pActivities->RemoveActivity(m_TurnLd.m_Activity);
  // The index is forgotten even when the manager is already gone, so that a later AddTurnActivity
  // registers a new one.
  m_TurnLd.m_Activity = -1;
}

void TurnLogic::OnRemoved() {
  // The activity carries this entity's handle, so it is taken back before the base class removes
  // the entity.
  RemoveTurnActivity();
  BaseTurnLogic::OnRemoved();
}

void TurnLogic::PostRestoreSnapshot() {
  // Music, post-processing and input routing are set again here once their
  // subsystems join.
  BaseTurnLogic::PostRestoreSnapshot();
}

void TurnLogic::Peek(uint32_t uFourCC, TrackableQuery& query, uint32_t) {
  // Packs the four characters with the first in the lowest byte: 'P', 'o', 's', '2' gives
  // 0x32736F50.
  constexpr uint32_t kPos2 = ('P') | ('o' << 8) | ('s' << 16) | ('2' << 24);
  if ((query.m_Flags & TrackableQuery::kComplete) || uFourCC != kPos2) return;
  // Entities have no positions in this build: the managers' default position.
  query.SetVector2(0.0f, 0.0f);
}

FLOW_DATA_DEFINE_CHAIN(TurnLogic, BaseTurnLogic, m_TurnLd)

uint32_t TurnLogic::RestoreData(const uint8_t* pIn) {
  // This class's block comes first and the base class's data follows directly after it. The sum
  // returned tells a derived caller where its own remaining data begins.
  const uint32_t uOwn = FlowData::Restore(this, "TurnLogic", &m_TurnLd, pIn, kOwnDataSize);
  return uOwn + BaseTurnLogic::RestoreData(pIn + uOwn);
}

std::string TurnLogic::GetDataMemberName(uint32_t uOffset) {
  // Offsets follow the same layout as RestoreData: those below kOwnDataSize belong to this class,
  // and kOwnDataSize itself becomes offset 0 in the base class.
  if (uOffset < kOwnDataSize) return FlowData::ClassName(this);
  return BaseTurnLogic::GetDataMemberName(uOffset - kOwnDataSize);
}

void TurnLogic::GetChecksumText(std::string& strOut) {
  std::string strBase;
  BaseTurnLogic::GetChecksumText(strBase);
  // The own block's text goes in front of the base text, in the same order as the restored data.
  strOut = FlowData::ChecksumText(&m_TurnLd, kOwnDataSize) + strBase;
}
