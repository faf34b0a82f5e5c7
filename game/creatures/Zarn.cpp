/*
 * Runs one creature through a match: its state machine, walking, jumping, collisions, damage,
 * death, drowning and the checks on its restored data. LogicUpdate works on the logic thread: it
 * takes up the queued state, adds damage that was recorded elsewhere, plays sounds and speech,
 * reads input and then arms the creature's job. RunPreStepJobs runs that job ahead of the physics
 * step, and the job and the contact handlers hand results back through m_ZarnLd: a state in
 * m_StatePending, damage in the Due fields, sounds and speech as flags. SetState changes the state
 * at once. Initialize has to come before SetUp, which uses the tunables it reads.
 */
#include "game/creatures/Zarn.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/app/GameOptions.h"
#include "game/audio/CommentaryMan.h"
#include "game/audio/SoundMan.h"
#include "game/gui/GuiText.h"
#include "game/input/UserMan.h"
#include "game/creatures/BaseZarnPlacerLogic.h"
#include "game/creatures/ZarnMan.h"
#include "game/netplay/ReplayMan.h"
#include "game/vehicles/BaseVehicle.h"
#include "game/vehicles/CrateMan.h"
#include "game/frontend/ZarnHUDMan.h"
#include "game/gadgets/GadgetParams.h"
#include "game/creatures/ZarnSpeechMan.h"
#include "game/creatures/ZarnPoser.h"
#include "game/equipment/ExplosionDesc.h"
#include "game/match/ActivityMan.h"
#include "game/match/BaseFlowEnder.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseRoundStats.h"
#include "game/match/BaseTurnEnder.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/progression/StatsMan.h"
#include "game/progression/TallyMan.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/Property.h"
#include "game/tasktree/TaskMan.h"
#include "game/world/LegacyRagnavor.h"
#include "game/world/PhysicsMan.h"
#include "common/worldsystem/WS_RunTimeSceneGraph.h"
#include "common/worldsystem/WS_System.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XLog.h"

static const QebClassInfo s_ZarnInfo = {"Zarn", 0, sizeof(Zarn), &CLSID_Zarn, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass Zarn::c_class(&s_ZarnInfo, &PhysicsEntity::c_class, &QebCreateTracked<Zarn>, kCategoryEntity, nullptr);

// Distances from the start of a walk cycle by frame, not steps to add up. WalkStep takes the frame
// from the fraction of the walk phase: phase 0.48 gives 0.48 * 15 = 7.2, so entry 7, 6.619 units
// from the cycle's base. The last entry is a little below the one before it, so the target moves
// back slightly at the end of a cycle. ReadTunables also uses that last entry as the cycle's
// length.
const float Zarn::kWalkTable[Zarn::kWalkTableSize] = {0.0f,   0.529f, 2.079f, 3.46f, 4.539f, 6.188f, 6.289f, 6.619f,
                                                      7.091f, 7.632f, 8.199f, 8.672f, 9.043f, 9.19f, 9.0f};

namespace ZarnLocal {

// IsAtRest compares both velocity axes with this value, and JobStep passes it to IsMoving before
// it lets a standing creature fall. Changing it moves both decisions together.
constexpr float kRestEpsilon = 1.52587890625e-05f;  // 2^-16
// The two masks differ in bit 0x4 alone. SetUp stores them in m_PhysicsFlagWords, and the first
// word is the one put back when a creature leaves its vehicle seat.
constexpr uint32_t kCollisionFlagsNormal = 0x01361E06u;
constexpr uint32_t kCollisionFlagsBatting = 0x01361E02u;

// Indexed directly by the state number, so the order must follow the state enumeration. The last
// name belongs to ZarnState_MAX, which the creature's data uses for "no state".
const char* const kStateNames[ZarnState_MAX + 1] = {
    "Standing", "Walking",  "Aiming",     "Powerup",     "PreFiring",  "PostFiring",
    "RepeatFiring", "InitialFiringNinjaRope", "RopePrawning", "GettingUp", "PreJump", "Jumping",
    "Landing",  "Roping",   "Falling",    "Sliding",     "Prawning",   "Blasted",
    "LandDieing", "LandDieingTeleport", "Drowning", "Dead", "Surrendered", "Skimming",
    "GadgetControl", "InVehicle", "UsingStaticGun", "MAX"};

// Reporting does not end the caller's work: the code after a report carries on, so each caller has
// to put a usable value in place or return by itself.
void Report(int iLine, const char* pszText) { QebAssertFailed("Zarn", iLine, pszText); }

// A key without a default that is missing is reported and takes the stated
// fallback, never whatever the allocation left there.
float FloatRequired(const char* pszKey, float fFallback) {
  // A negative result means the key could not be read. The fallback is then written a second time,
  // so the answer does not depend on what the failed read did to the variable.
  float f = fFallback;
  if (GameOptions::GetFloat(pszKey, f) < 0) {
    char sz[128];
    std::snprintf(sz, sizeof(sz), "!\"%s setting missing\"", pszKey);
    Report(__LINE__, sz);
    f = fFallback;
  }
  return f;
}
float FloatOptional(const char* pszKey, float fDefault) {
  float f = fDefault;
  GameOptions::GetFloat(pszKey, f);
  return f;
}
bool BoolOptional(const char* pszKey, bool bDefault, bool bReported) {
  bool b = bDefault;
  if (GameOptions::GetBool(pszKey, b) < 0) {
    b = bDefault;
    if (bReported) {
      char sz[128];
      std::snprintf(sz, sizeof(sz), "!\"%s setting missing\"", pszKey);
      Report(__LINE__, sz);
    }
  }
  return b;
}
void VectorOptional(const char* pszKey, float (&af)[2]) {
  af[0] = af[1] = 0.0f;
  if (GameOptions::GetVector2(pszKey, af) < 0) af[0] = af[1] = 0.0f;
}
// Two failures end in "no interest": the option is absent, or its text is no known short name,
// which FromShortName answers with kInterest_Max. That value must not get out, as callers store
// the result as an interest.
int32_t InterestOf(const char* pszName) {
  XString text;
  if (GameOptions::GetInterestText(pszName, nullptr, nullptr, nullptr, text) < 0) return Interest::kInterest_None;
  const int32_t i = Interest::FromShortName(text.c_str());
  return i == Interest::kInterest_Max ? Interest::kInterest_None : i;
}
// Rounds down rather than towards zero, so a negative input also lands between 0 and 1: 1.25 gives
// 0.25 and -1.25 gives 0.75. JobStep relies on this when it multiplies the angle by a facing of
// -1.
float Frac(float f) { return f - std::floor(f); }
// These states let a creature push others and be pushed, and they run the push friction timer.
// RopePrawning is not among them, so a creature that has just come off a rope does not count as
// tumbling until its state becomes Prawning.
bool IsTumbleState(int32_t s) {
  return s == ZarnState_Falling || s == ZarnState_Sliding || s == ZarnState_Prawning || s == ZarnState_Blasted ||
         s == ZarnState_Skimming;
}
BaseTurnStats* TurnStats() { return BaseTurnStats::GetInstance(); }
int32_t CurrentZarnIndex() {
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  return pZarns != nullptr ? pZarns->GetCurrentZarn(-1) : -1;
}
int32_t CurrentTeamIndex() {
  BaseTurnStats* pStats = TurnStats();
  return pStats != nullptr ? static_cast<int32_t>(pStats->GetCurrentTeamIndex()) : -1;
}

// The commentary's line on a creature's loss: kind 1 (died) names the
// creature, kind 2 (drowned) its team too.
constexpr uint32_t kComment_Died = 1;
constexpr uint32_t kComment_Drowned = 2;
// The name a drowning line gives the team: in a network game the platform
// name of the player who owns it (the team's sibling's gamer), otherwise, or
// when that player has no name, the team's own.
std::string LossTeamName(uint32_t uTeam) {
  if (MatchSpec::GetIsNetworkGame()) {
    const QebPlatform::Gamer gamer = UserMan::GetTeamPlatformUser(uTeam);
    if (gamer.IsValid()) {
      std::string strName = gamer.GetName().GetText();
      if (!strName.empty()) return strName;
    }
  }
  return MatchSpec::GetTeamName(uTeam).c_str();
}

void AnnounceLoss(uint32_t uKind, Zarn& zarn) {
  CommentaryMan* pCommentary = CommentaryMan::GetInstance();
  if (pCommentary == nullptr) return;
  Gui::Text text(pCommentary->GetRandomComment(uKind).c_str());
  const int32_t iTeam = zarn.GetTeamIndex();
  if (uKind == kComment_Drowned && MatchSpec::IsAlive() && iTeam >= 0)
    text.ReplaceToken("TeamName", LossTeamName(static_cast<uint32_t>(iTeam)).c_str());
  text.ReplaceToken("ZarnName", zarn.GetName().c_str());
  pCommentary->AddMessage(XString(text.c_str()), false);
}

// A blast that throws a creature farther than this (squared) makes it speak.
constexpr float kThrownFarSquared = 1000.0f * 1000.0f;

// The speech event for the current creature's seat: the first bit when it
// sits in a mobile vehicle, the second in a static gun, none on foot.
uint16_t FromCurrentsSeat(uint16_t uVehicle, uint16_t uStaticGun) {
  ZarnMan* pZarns = ZarnMan::GetInstance();
  Zarn* pCur = pZarns != nullptr ? pZarns->GetZarnEntity(CurrentZarnIndex()) : nullptr;
  // An answer of 0 lets callers OR the result into the speech events without a test.
  // ApplyPendingDamage passes 0x0040 and 0x0080 for a hit, ScheduleDeath 0x0200 and 0x0400 for a
  // kill.
  if (pCur == nullptr) return 0;
  if (pCur->IsInVehicle()) return uVehicle;
  return pCur->IsUsingStaticGun() ? uStaticGun : 0;
}

}  // namespace ZarnLocal

// ZarnState_MAX is accepted and has a name of its own, because the state fields hold it before the
// first state is set. Numbers beyond it or below 0 give "UNKNOWN" instead of reading past the
// table.
const char* ZarnStateName(int32_t iState) {
  return (iState >= 0 && iState <= ZarnState_MAX) ? ZarnLocal::kStateNames[iState] : "UNKNOWN";
}

void Zarn::ResetGadgetFlags() {
  // The record's defaults: every movement permission, gravity on.
  const ::GadgetParams reset;
  // Only the fields named here go back to their defaults; the rest of the record keeps its
  // contents. The two values whose names end in Plus1 are stored one higher than their meaning, so
  // 0 says that there is none.
  GadgetParams& gp = m_ZarnLd.m_GadgetParams;
  gp.m_InputFlags = reset.m_InputFlags.m_Bits;
  gp.m_StateFlags = reset.m_StateFlags.m_Bits;
  gp.m_Commands = reset.m_RequestFlags.m_Bits;
  gp.m_Facing = reset.m_Input.m_Facing;
  gp.m_Team = gp.m_Unit = -1;
  m_ZarnLd.m_GadgetStatus = 0;
  m_ZarnLd.m_HUDNumberPlus1 = 0.0f;
  m_ZarnLd.m_GadgetPowerPlus1 = 0.0f;
}

// The logical block is hashed and copied as raw bytes, so padding and unused fields need fixed
// contents as well: leftovers from the allocation would make two equal creatures differ in their
// checksums. A field added to the block has to be given a value here too.
Zarn::Zarn() : m_ZarnJob(this), m_fLastBeHitTime(kNoBeHitYet) {
  Data& d = m_ZarnLd;
  d.m_RepeatDelay = 0;
  // The pad bytes behind the input block are logical data too.
  std::memset(&d.m_Input, 0, sizeof(d.m_Input));
  d.m_Input.Clear();
  d.m_RequestedEquip = d.m_CurrentEquip = 0;
  d.m_EquipRequestPending = 0;
  // GetChecksumText hashes the whole block with the unused rope points in it, so these bytes need
  // a fixed fill even though AddSummedBlock leaves out the points beyond the rope's count.
  std::memset(d.m_RopeData, 0xCD, sizeof(d.m_RopeData));
  std::memset(&d.m_GadgetParams, 0, sizeof(d.m_GadgetParams));
  for (XRandomLatch& r : d.m_ThreadedRands) new (&r) XRandomLatch();
  std::memset(&d.m_LegacyAnim, 0, sizeof(d.m_LegacyAnim));
  d.m_JumpStart = {0.0f, 0.0f};
  d.m_AftertouchScale = d.m_AftertouchInput = 0.0f;
  d.m_DrownDamageDue = 0;
  d.m_JobArmed = 0;
  d.m_JobTime = 0.0f;
  d.m_FallDamageDue = 0;
  std::memset(d.m_Pad1, 0, sizeof(d.m_Pad1));
  d.m_GadgetStatus = 0;
  d.m_HUDNumberPlus1 = 0.0f;
  d.m_GadgetPowerPlus1 = 0.0f;
  std::memset(d.m_Reserved, 0, sizeof(d.m_Reserved));
  EnableDeferredSuspend();
  // ZarnState_MAX means "no state yet" in m_State and "nothing queued" in m_StatePending.
  // LogicUpdate tests the second against it on every update.
  d.m_State = d.m_StatePending = ZarnState_MAX;
  // SetUp stores the team and the place in the team one higher than they are: team 0, unit 2 is
  // held as 1 and 3. The -1 here marks a creature that has not been set up, and IsValidData
  // accepts it.
  d.m_ZarnIndex = d.m_TeamPlus1 = d.m_IndexInTeamPlus1 = -1;
  std::memset(&m_Tun, 0, sizeof(m_Tun));
  for (int32_t& i : m_aStateInterest) i = Interest::kInterest_None;
  for (int32_t& i : m_aTurnInterest) i = Interest::kInterest_None;
}

Zarn::~Zarn() {
  // The input tree must not keep a handler that points at a gone creature.
  if (m_bInputRegistered) LogicalGuiInput::UnregisterLink(ZarnMan::kInputKey, GetZarnIndex());
}

// Builds the parts that last for the creature's whole life. A simulation copy gets no poser, which
// is why uses of m_pPoser elsewhere test it first. The tunables are read at the end, and SetUp
// takes the bounce, land drag and air friction from them.
void Zarn::Initialize() {
  PhysicsEntity::Initialize();
  SetTaskTypeAndMask(TaskType_Zarn, 3);
  if (!IsSimulationCopy()) {
    // Created through its class record; a program that has not registered
    // the class (a unit test) builds the same class directly.
    QebPtr<TaskObject> pObject = FlowCreateTaskObject(CLSID_ZarnPoser, "Zarn:");
    // The cast is made only after the class check, so an object of some other class registered
    // under that id is not used as a poser; a plain ZarnPoser is built in its place.
    m_pPoser = (pObject && pObject->GetClass()->IsKindOf(&ZarnPoser::c_class)) ? static_cast<ZarnPoser*>(pObject.Get())
                                                                               : new ZarnPoser;
    m_pPoser->Initialize();
    TaskMan::LinkChild(this, m_pPoser.Get());
    TaskMan::SetTreeChanged();
  }
  Data& d = m_ZarnLd;
  d.m_State = d.m_StatePending = ZarnState_MAX;
  d.m_RequestedEquip = d.m_CurrentEquip = kEquip_Nothing;
  d.m_EquipRequestPending = 0;
  d.m_SetUpEquip = (MatchSpec::IsAlive() && MatchSpec::GetType() != 0) ? 0 : kEquip_Nothing;
  d.m_BlastTime = 0.0f;
  d.m_BlastPosition = {0.0f, 0.0f};
  d.m_PushFrictionTimer = 0.0f;
  d.m_PushFrictionStart = {0.0f, 0.0f};
  d.m_fZarnPushFriction = 1.0f;
  d.m_DrowningTimer = 0.0f;
  d.m_TouchedCrates[0] = d.m_TouchedCrates[1] = -1;
  d.m_TouchedCrateCount = 0;
  ReadTunables();
  ReadDeathExplosion();
}

void Zarn::ReadDeathExplosion() {
  QebScript::Datum* pDatum = nullptr;
  if (GameOptions::GetDatum("ZarnDeathExplosion", pDatum) < 0 || pDatum == nullptr) {
    ZarnLocal::Report(__LINE__, "!\"Missing or invalid ZarnDeathExplosion value in GameOptions!\"");
    // The blank description overwrites what an earlier read may have left. GetExplosionDesc then
    // refuses it, and the creature dies without a blast.
    m_DeathExplosion = ExplosionDesc();
    return;
  }
  m_DeathExplosion.ConstructFromDatum(pDatum, 0.0f, 0.0f);
}

void Zarn::ReadTunables() {
  using namespace ZarnLocal;
  // The tunables live outside m_ZarnLd, so they are neither hashed with it nor replaced by a
  // restore. FloatRequired reports a missing key and uses the stated value; FloatOptional takes
  // its default without a report.
  Tunables& t = m_Tun;
  t.bIncreaseCheckPrecisionWhenStuck = BoolOptional("IncreaseCheckPrecisionWhenStuck", false, false);
  uint32_t uPrecision = 1;
  GameOptions::GetUint("ZarnWalkCheckPrecision", uPrecision);
  if (uPrecision == 0) {
    // A sub-step of 0 would never finish a walk: raised to one pixel.
    Report(__LINE__, "m_uZarnWalkCheckPrecision && \"ERROR: THIS WILL CAUSE AN INFINITE LOOP\"");
    uPrecision = 1;
  }
  t.uWalkCheckPrecision = uPrecision;
  t.iWalkStep = static_cast<int32_t>(FloatRequired("ZarnWalkStep", 8.0f));
  t.fWalkSpeed = FloatRequired("ZarnWalkSpeed", 1.0f);
  t.bNewCollisionVelocityTransfer = BoolOptional("UseNewZarnCollisionVelocitytransfer", false, false);
  t.fPushFrictionMinPrawnSecs = FloatOptional("ZarnPushFrictionMinPrawnSecs", 10.0f);
  // Limited to 0..1 because PushedBy multiplies the friction by it again and again. A value of 1
  // switches push friction off: UpdatePushFriction returns at once and PushedBy skips the damping.
  t.fPushFrictionDecay = std::fmin(1.0f, std::fmax(0.0f, FloatOptional("ZarnPushFrictionDecay", 1.0f)));
  const float fReset = FloatRequired("ZarnPushFrictionResetDist", 100.0f);
  // Kept squared so that UpdatePushFriction can compare squared distances without a root: the
  // fallback of 100 units becomes 10000.
  t.fPushFrictionResetDistSq = fReset * fReset;
  t.fPreJumpSecs = FloatRequired("ZarnPreJumpSecs", 0.25f);
  VectorOptional("ZarnJumpForward", t.afJumpForward);
  VectorOptional("ZarnJumpBackflip", t.afJumpBackflip);
  t.fForwardAftertouch = FloatRequired("ZarnJumpForward.AftertouchForce", 0.0f);
  t.fBackflipAftertouch = FloatRequired("ZarnJumpBackflip.AftertouchForce", 0.0f);
  t.fPrawnVelY = FloatRequired("ZarnPrawnVelY", 10.0f);
  t.fAirDrag = FloatRequired("ZarnAirDrag", 1.0f);
  // The share of full power added by one logic step: over PowerupTime seconds of steps it adds up
  // to 1.
  t.fPowerupRate = TaskMan::kLogicStep / FloatOptional("PowerupTime", 1.0f);
  const float fTwang = FloatRequired("ZarnTwangMinSpeed", 0.0f);
  t.fTwangMinSpeedSq = fTwang * fTwang;
  // Stored as a cosine because TwangCheck compares it with vertical speed over total speed. A
  // wider angle gives a smaller limit and lets more impacts through: 60 degrees gives 0.5, while
  // the fallback of 0 gives 1 and accepts a straight fall only.
  t.fTwangCosMaxAngle = std::cos(FloatRequired("ZarnTwangMaxAngleDeg", 0.0f) * 3.14159265358979f / 180.0f);
  uint32_t uLevel = 50;
  if (GameOptions::GetUint("FallDamageLevel", uLevel) < 0) {
    Report(__LINE__, "!\"FallDamageLevel setting missing\"");
    uLevel = 50;
  }
  t.uFallDamageLevel = uLevel;
  t.fFallDamageMinVelocity = FloatRequired("FallDamageMinVelocity", 8.67f);
  t.fFallDamageMaxVelocity = FloatRequired("FallDamageMaxVelocity", 20.0f);
  t.fFallDamageScaleMin = FloatRequired("FallDamageScaleMin", 0.002f);
  t.fFallDamageScaleMax = FloatRequired("FallDamageScaleMax", 0.07f);
  int32_t iConstant = 1;
  if (GameOptions::GetInt("FallDamageConstant", iConstant) < 0) {
    Report(__LINE__, "!\"FallDamageConstant setting missing\"");
    iConstant = 1;
  }
  t.iFallDamageConstant = iConstant;
  t.bFallDamageAfterExplosions = BoolOptional("FallDamageAfterExplosions", true, true);
  if (!(t.fFallDamageMaxVelocity > t.fPrawnVelY)) Report(__LINE__, "m_fFallDamageMaxVelocity > m_fZarnPrawnVelY");
  if (!(t.fFallDamageScaleMax > t.fFallDamageScaleMin)) Report(__LINE__, "m_fFallDamageScaleMax > m_fFallDamageScaleMin");
  t.fSkim = FloatOptional("ZarnSkim", 2.0f);
  SetSkimFactor(t.fSkim);
  t.fBounceX = FloatOptional("ZarnBounceX", 0.6f);
  t.fBounceY = FloatOptional("ZarnBounceY", 0.0f);
  t.fLandDrag = FloatOptional("ZarnLandDrag", 0.96f);
  t.fYOffset = FloatOptional("ZarnYOffset", 0.0f);
  t.fBeHitSpeechFrequency = FloatOptional("ZarnBeHitSpeechFrequency", 1.0f);
  t.fDrowningTimeout = FloatRequired("Interest.ZarnDrowningTimeout", 2.0f);
  const char* const kDeadZones[4] = {"ControlDeadZones.AimUp", "ControlDeadZones.AimDown", "ControlDeadZones.Left",
                                     "ControlDeadZones.Right"};
  for (int32_t i = 0; i < 4; ++i) t.afDeadZones[i] = FloatOptional(kDeadZones[i], 0.0f);
  t.fWalkCycleSpeed = (kWalkTable[kWalkTableSize - 1] * t.fWalkSpeed) / (TaskMan::kLogicStep * 15.0f);
  int32_t iRevenge = 0;
  GameOptions::GetInt("ZarnRevengeMinimum", iRevenge);
  t.iRevengeMinimum = iRevenge;
  t.fRopeAimMin = std::fmin(1.0f, std::fmax(0.0f, FloatOptional("NinjaRopeAimAngleMin", 0.0f)));
  // The lower end is already clamped, and the upper end may not fall below it. With a minimum of
  // 0.6 and a maximum of 0.2 in the options, both become 0.6 and the range is still in order.
  t.fRopeAimMax = std::fmin(1.0f, std::fmax(t.fRopeAimMin, FloatOptional("NinjaRopeAimAngleMax", 1.0f)));
  // Cleared first, so that states without an option below keep "no interest" even when the options
  // are read a second time.
  for (int32_t& i : m_aStateInterest) i = Interest::kInterest_None;
  m_aStateInterest[ZarnState_Powerup] = InterestOf("ZarnPowerUp");
  m_aStateInterest[ZarnState_Blasted] = m_aStateInterest[ZarnState_Prawning] = m_aStateInterest[ZarnState_Skimming] =
      InterestOf("ZarnBlasted");
  m_aStateInterest[ZarnState_Falling] = InterestOf("ZarnFalling");
  m_aStateInterest[ZarnState_LandDieing] = m_aStateInterest[ZarnState_LandDieingTeleport] = InterestOf("ZarnDying");
  m_aStateInterest[ZarnState_Drowning] = InterestOf("ZarnDrowning");
  m_aStateInterest[ZarnState_GadgetControl] = InterestOf("ZarnGadgetControl");
  const char* const kTurn[5] = {"ZarnEnterTurn", "CurrentZarnMoving", "ZarnRetreatStart", "ZarnPendingDamage",
                                "ZarnDamageOver"};
  for (int32_t i = 0; i < 5; ++i) m_aTurnInterest[i] = InterestOf(kTurn[i]);
}

// Puts the creature into its starting condition for a match. Team and unit may be negative, in
// which case the match settings for facing and vehicle start are not asked. The y passed in counts
// downwards as in the physics, so the world position takes it with the sign turned.
void Zarn::SetUp(int32_t iZarnIndex, int32_t iTeam, int32_t iIndexInTeam, float x, float y) {
  DestructibleEntity::SetUp();
  Data& d = m_ZarnLd;
  d.m_RepeatDelay = 0;
  d.m_ZarnFlags = d.m_EventFlags = 0;
  d.m_IdlePoseBits = d.m_SpeechEvents = 0;
  d.m_SpeechRequests = d.m_HadOccupant = 0;
  d.m_SpeechDamage = d.m_SpeechId = 0;
  ResetGadgetFlags();
  d.m_GroundNormal = {0.0f, 1.0f};
  d.m_Poison = 0;
  d.m_ZarnIndex = iZarnIndex;
  d.m_TeamPlus1 = iTeam + 1;
  d.m_IndexInTeamPlus1 = iIndexInTeam + 1;
  d.m_StillTicks = 0;
  d.m_AimInput = 0.0f;
  d.m_ZarnFlags |= kZarn_Walked;
  d.m_AimDirection = 0;
  d.m_Walk = {-1, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0, 0};
  d.m_FacingChangeTick = 0;
  int32_t iFacing = 2;
  if (MatchSpec::IsAlive() && iTeam >= 0 && iIndexInTeam >= 0)
    iFacing = static_cast<int32_t>(MatchSpec::GetZarnFacing(static_cast<uint32_t>(iTeam), static_cast<uint32_t>(iIndexInTeam)));
  // A match setting of 0 faces left and 1 right. Any other value, and the 2 used when no match
  // set-up can be asked, turns the creature towards x = 0: a start at x = -200 faces right, one at
  // x = 200 left.
  d.m_Facing = iFacing == 0 ? -1 : iFacing == 1 ? 1 : (x < 0.0f ? 1 : -1);
  d.m_ImpactIntensity = d.m_MaxImpactX = d.m_MaxImpactY = 0.0f;
  d.m_AimState[0] = d.m_AimState[2] = 0.0f;
  d.m_AimState[1] = d.m_AimState[3] = 0.5f;
  for (int32_t& r : d.m_MoveRequests) r = 0;
  d.m_JumpTime = 0.0f;
  d.m_JumpKind = 1;
  d.m_JumpStart = {0.0f, 0.0f};
  d.m_AftertouchScale = d.m_AftertouchInput = 0.0f;
  d.m_AftertouchBlocked = 0;
  d.m_repeat_pos = d.m_repeat_max = 0;
  d.m_WeaponIndex = 0;
  d.m_FallDamageLevel = 0;
  d.m_LastImpactSpeed = 0.0f;
  d.m_PhysicsFlagWords[0] = ZarnLocal::kCollisionFlagsNormal;
  d.m_PhysicsFlagWords[1] = ZarnLocal::kCollisionFlagsBatting;
  d.m_DrowningTimer = 0.0f;
  d.m_FiringCountdown = 0;
  d.m_StuckCount = 0;
  d.m_DrownDamageDue = 0;
  d.m_FallDamageDue = 0;
  d.m_VehicleSearch = d.m_IdlePoseActive = d.m_WalkingBlocked = d.m_bRopeInUse = d.m_ReboundBoost = 0;
  d.m_InSea = d.m_LandingSoundPending = d.m_GraveImpactPending = d.m_DeathSoundPending = 0;
  d.m_ExplosionFallDamage = d.m_Stop = 0;
  d.m_ImpactSoundIntensity = d.m_GraveImpactSpeed = 0.0f;
  d.m_RememberedDamage = 0;
  d.m_DeathCause = 0;
  std::memset(&d.m_LegacyAnim, 0, sizeof(d.m_LegacyAnim));
  SetLegacyPositionXY(x, y);
  PhysicsEntity::SetPositionXY(x, -y);
  SetCollisionTypeMask(0x300000);
  SetCollisionTypeMask(static_cast<int32_t>(d.m_PhysicsFlagWords[0]));
  // A per-creature physics factor from its start position.
  SetRollScale(0.75f + ZarnLocal::Frac((x + y) / 256.0f) / 20.0f);
  SetBounceX(m_Tun.fBounceX);
  SetBounceY(m_Tun.fBounceY);
  SetLandDrag(m_Tun.fLandDrag);
  SetAirFriction(m_Tun.fAirDrag);
  SetClimbsSteps(true);
  SetPhysicsEnabled(true);
  d.m_PoserMode = 0;
  d.m_NearbyVehicle = d.m_VehicleIndex = d.m_RevengeTarget = -1;
  d.m_BlastTime = 0.0f;
  if (!IsInSimulation()) {
    // The creature's camera activity: flagged while it is anywhere but at
    // rest on its feet (the state change keeps the flag), so the turn waits
    // for a creature still flying, tumbling, dying or sinking after a shot.
    if (!IsSimulationCopy() && ActivityMan::GetInstance() != nullptr) {
      AddActivity();
      SetActivityInterest(Interest::kInterest_None);
    }
    // The activity has to exist by now, because SetState clears its flag for a resting creature.
    // The legacy animation is wiped afterwards, so the creature starts without one.
    SetState(ZarnState_Standing);
    std::memset(&d.m_LegacyAnim, 0, sizeof(d.m_LegacyAnim));
  }
  if (m_pPoser) m_pPoser->SetUp(static_cast<uint32_t>(iZarnIndex), iTeam, iIndexInTeam);
  if (MatchSpec::IsAlive() && iTeam >= 0 && iIndexInTeam >= 0)
    d.m_VehicleSearch = MatchSpec::GetZarnSpawnInVehicle(static_cast<uint32_t>(iTeam), static_cast<uint32_t>(iIndexInTeam)) ? 1 : 0;
  SaveLastMotion();
}

bool Zarn::operator==(Zarn& other) {
  // An invalid index is reported but the comparison still goes ahead, so two creatures that have
  // not been set up compare as equal.
  if (GetZarnIndex() == kInvalidObjIndex) ZarnLocal::Report(__LINE__, "GetZarnIndex() != kInvalidObjIndex");
  if (other.GetZarnIndex() == kInvalidObjIndex) ZarnLocal::Report(__LINE__, "rZarn.GetZarnIndex() != kInvalidObjIndex");
  return GetZarnIndex() == other.GetZarnIndex();
}

std::string Zarn::GetName() {
  const int32_t iTeam = GetTeamIndex();
  const int32_t iUnit = GetIndexInTeam();
  // A creature without a place in the match gets a marker text instead of a name, so loss messages
  // can ask for the name without checking first.
  if (iTeam < 0 || iUnit < 0 || m_ZarnLd.m_IndexInTeamPlus1 == 0 || !MatchSpec::IsAlive()) return "!!!INVALID!!!";
  return MatchSpec::GetZarnName(static_cast<uint32_t>(iTeam), static_cast<uint32_t>(iUnit)).c_str();
}

std::string Zarn::GetDebugDescription() {
  std::string s = PhysicsEntity::GetDebugDescription();
  char sz[96];
  std::snprintf(sz, sizeof(sz), "(S=%s[%d]", ZarnStateName(m_ZarnLd.m_State), m_ZarnLd.m_State);
  s += sz;
  if (m_ZarnLd.m_StatePending != ZarnState_MAX) {
    std::snprintf(sz, sizeof(sz), ", PS=%s[%d]", ZarnStateName(m_ZarnLd.m_StatePending), m_ZarnLd.m_StatePending);
    s += sz;
  }
  if (IsJetpackBoosting()) s += ", JetpackBoosting";
  if (m_ZarnLd.m_ZarnFlags & kZarn_Moved) s += ", kMoved";
  if (IsRetreating()) s += ", kRetreating";
  if (IsCurrent()) s += ", IsCurrent";
  if (HasPendingDamage()) s += ", HasPendingDamage";
  if (IsDying()) s += ", IsDying";
  return s + ")";
}

void Zarn::SetCurrent(bool bCurrent) {
  m_ZarnLd.m_ZarnFlags = static_cast<uint8_t>(bCurrent ? (m_ZarnLd.m_ZarnFlags | kZarn_IsCurrent)
                                                       : (m_ZarnLd.m_ZarnFlags & ~kZarn_IsCurrent));
}

bool Zarn::IsDying() {
  return m_ZarnLd.m_State == ZarnState_LandDieing || m_ZarnLd.m_State == ZarnState_LandDieingTeleport;
}

int32_t Zarn::GetInterestForState(int32_t iState) const {
  return (iState >= 0 && iState < ZarnState_MAX) ? m_aStateInterest[iState] : Interest::kInterest_None;
}

float Zarn::GetImpactIntensity() const {
  // Uses the hardest impact on each axis since the creature last stood, not the latest one. Maxima
  // of 6 and 8 give 100 / 400 = 0.25; 12 and 16 reach the full 1.
  const float f = (m_ZarnLd.m_MaxImpactX * m_ZarnLd.m_MaxImpactX + m_ZarnLd.m_MaxImpactY * m_ZarnLd.m_MaxImpactY) / 400.0f;
  return std::fmin(1.0f, std::fmax(0.0f, f));
}

bool Zarn::IsAtRest() const {
  const Vec2& v = m_PhysLd.m_Velocity;
  return std::fabs(v.x) <= ZarnLocal::kRestEpsilon && std::fabs(v.y) <= ZarnLocal::kRestEpsilon;
}

void Zarn::ResetLegacyAnim() { std::memset(&m_ZarnLd.m_LegacyAnim, 0, sizeof(m_ZarnLd.m_LegacyAnim)); }

void Zarn::SetLegacyAnim(int32_t iNumber, float fFrame) {
  // Clearing the record also puts m_Progress back to 0. JobStep counts it up to 1 again, and the
  // Landing and GettingUp states end when it gets there, so restarting their animation lengthens
  // the state.
  ResetLegacyAnim();
  m_ZarnLd.m_LegacyAnim.m_Number = iNumber;
  m_ZarnLd.m_LegacyAnim.m_Frame = fFrame;
  m_ZarnLd.m_LegacyAnim.m_Rate = LegacyRagnavor::GetAnimRate();
}

void Zarn::SetLegacyAnimFrame(float fFrame) {
  // An animation that has a rate is moved on by JobStep; a frame set from outside is accepted only
  // while the rate is 0.
  if (m_ZarnLd.m_LegacyAnim.m_Rate == 0.0f) m_ZarnLd.m_LegacyAnim.m_Frame = fFrame;
}

// ---- state machine ----

void Zarn::SetState(int32_t iNewState) {
  using namespace ZarnLocal;
  // Works in a fixed order: queued state dropped, vehicle and rope let go, task type chosen, entry
  // actions run, then m_State written, then drowning, interest and activity flag. Up to the write,
  // questions about the creature's own state are still answered for the state it is leaving, and
  // the steps before and after depend on that. Entry actions touch the collision mask, velocity
  // and activity, so a physics job queues a change in m_StatePending rather than calling this.
  Data& d = m_ZarnLd;
  // Both drowning checks only report; the requested change still goes ahead.
  if (iNewState != ZarnState_Drowning && d.m_StatePending == ZarnState_Drowning)
    Report(__LINE__,
           "(newState == ZarnState_Drowning || m_Ld.m_StatePending != ZarnState_Drowning) && \"Something is trying to "
           "leave drowning!\"");
  if (iNewState != ZarnState_Dead && d.m_State == ZarnState_Drowning)
    Report(__LINE__,
           "(newState == ZarnState_Dead || m_Ld.m_State != ZarnState_Drowning) && \"Something is trying to leave "
           "drowning, apart from dead!\"");
  const int32_t iOld = d.m_State;
  // A change made at once replaces one that was still queued. Clearing here, before the entry
  // actions, also means a state found pending after this call was asked for during it, which
  // LogicUpdate reports.
  d.m_StatePending = ZarnState_MAX;
  // The legacy handlers see the animation the creature leaves.
  const int32_t iOldAnim = d.m_LegacyAnim.m_Number;
  const float fOldFrame = d.m_LegacyAnim.m_Frame;
  // A creature tumbling off a rope is swept pixel by pixel (the physics
  // step's rope rebound), and stays so while the tumble goes on.
  if (iNewState == ZarnState_RopePrawning)
    SetNinjaRopeRebound(true);
  else if (iNewState != ZarnState_Sliding && iNewState != ZarnState_Prawning)
    SetNinjaRopeRebound(false);
  // The queued state is already gone at this point, so a change meant for a gravestone is simply
  // dropped. The activity flag is lowered so that the turn does not wait for it.
  if (iOld == ZarnState_Dead || iOld == ZarnState_Surrendered) {
    // Dead and surrendered creatures never change state again.
    if (HasActivity()) SetActivityFlag(false);
    return;
  }
  if (iOld == ZarnState_InVehicle && iNewState != ZarnState_InVehicle) {
    // Out of the seat the creature collides and moves under physics again
    // (the seat made it immovable and without collisions).
    SetCollisionTypeMask(static_cast<int32_t>(d.m_PhysicsFlagWords[0]));
    SetPhysicsSuspended(false);
  }
  if (iOld == ZarnState_InVehicle && d.m_VehicleIndex != kInvalidVehicleIndex && iNewState != ZarnState_Drowning)
    Report(__LINE__, "newState==ZarnState_Drowning && \"INVALID state change from InVehicle without unsetting vehicle index!\"");
  if ((iOld == ZarnState_InVehicle || iOld == ZarnState_UsingStaticGun) && d.m_VehicleIndex != kInvalidVehicleIndex) {
    // Leaving the state leaves the vehicle: the vehicle drops its occupant
    // too, so that neither side points at the other any more.
    BaseVehicle* pVehicle = GetVehicle();
    // The order matters: the pointer is fetched while the index is still set, and the index is
    // cleared before RemoveOccupant, so whatever that call does to this creature finds it without
    // a vehicle.
    d.m_VehicleIndex = kInvalidVehicleIndex;
    // The vehicle is emptied only if it belongs to the same simulation and names this creature as
    // its occupant. Otherwise another creature, or the same one in another simulation, would lose
    // its seat.
    if (pVehicle != nullptr && pVehicle->GetSimulationID() == GetSimulationID() &&
        pVehicle->GetOccupantIndex() == GetZarnIndex())
      pVehicle->RemoveOccupant();
  }
  // Jump flag: the physics step does not climb steps while jumping.
  if (iNewState == ZarnState_Jumping)
    SetClimbsSteps(false);
  else if (iOld == ZarnState_Jumping)
    SetClimbsSteps(true);
  // Going to any state but Roping while on the rope arms fall damage, so a drop from the rope can
  // hurt. Without this the fall damage level could still be 0 and ComputeFallDamage would answer
  // 0.
  if (iNewState == ZarnState_Roping)
    d.m_ReboundBoost = 0;
  else if (IsOnRope())
    ArmFallDamage();
  // Entering the same state again does not restart the timer; only a real change into walking or
  // landing does.
  if ((iNewState == ZarnState_Walking || iNewState == ZarnState_Landing) && iNewState != iOld) ResetGroundTestTimer();
  // Other entities judge the creature by this type: CollideWithEntity and TransferMomentum look
  // for ZarnMoving and ZarnJumping in whoever runs into them. The ground states keep the value
  // chosen here, so a creature driven by a jetpack or a gadget counts as moving while its state
  // says Standing.
  int32_t iType = (IsJetpackBoosting() || IsGadgetMoving()) ? TaskType_ZarnMoving : TaskType_Zarn;
  switch (iNewState) {
    case ZarnState_Standing:
    case ZarnState_Walking:
    case ZarnState_Aiming:
    case ZarnState_Landing:
    case ZarnState_LandDieingTeleport:
      break;
    case ZarnState_RopePrawning:
    case ZarnState_Roping:
      iType = TaskType_ZarnRoping;
      break;
    case ZarnState_PreJump:
    case ZarnState_Jumping:
      iType = TaskType_ZarnJumping;
      break;
    case ZarnState_Dead:
    case ZarnState_Surrendered:
      iType = TaskType_Gravestone;
      break;
    case ZarnState_InVehicle:
      iType = TaskType_ZarnInVehicle;
      break;
    case ZarnState_UsingStaticGun:
      iType = TaskType_Zarn;
      break;
    default:
      iType = TaskType_ZarnMoving;
      break;
  }
  if (iNewState >= 0 && iNewState < ZarnState_MAX) SetTaskType(iType);
  switch (iNewState) {
    case ZarnState_Standing:
      // Standing closes the account of the last fall. With the level back at 0, ComputeFallDamage
      // answers 0 until fall damage is armed again, and the impact maxima start afresh for the
      // next sound.
      d.m_MaxImpactX = d.m_MaxImpactY = 0.0f;
      d.m_FallDamageLevel = 0;
      SetAngle(0.0f);
      // Asks JobStep to measure the ground's slope once the creature is at rest; the flag stays up
      // until ground has been found.
      d.m_ZarnFlags |= kZarn_Walked;
      break;
    case ZarnState_Walking: SetLegacyAnim(8); break;
    case ZarnState_Jumping: SetLegacyAnim(3); break;
    case ZarnState_PreJump: SetLegacyAnim(1); break;
    case ZarnState_Falling: SetLegacyAnim(2); break;
    case ZarnState_Blasted: SetLegacyAnim(11); break;
    case ZarnState_Skimming: SetLegacyAnim(11); break;
    case ZarnState_GettingUp:
      SetLegacyAnim(7);
      d.m_ZarnFlags |= kZarn_Walked;
      break;
    case ZarnState_Sliding:
      SetLegacyAnim(13);
      SetAngle(0.0f);
      break;
    case ZarnState_RopePrawning:
    case ZarnState_Prawning:
      SetLegacyAnim(12);
      SetAngle(0.0f);
      break;
    case ZarnState_Landing:
      SetLegacyAnim(std::fabs(m_PhysLd.m_Velocity.y) < 6.0f ? 5 : 6);
      SetAngle(0.0f);
      d.m_ZarnFlags |= kZarn_Walked;
      break;
    case ZarnState_Aiming:
    case ZarnState_PreFiring:
    case ZarnState_PostFiring:
    case ZarnState_RepeatFiring:
    case ZarnState_Roping:
      LegacyStateEntry(iNewState, iOld, iOldAnim, fOldFrame);
      break;
    case ZarnState_LandDieing:
      SetVelocityXY(0.0f, 0.0f);
      SetSpin(0.0f);
      // Holds the body where it died while the dying clip plays. The change to Dead gives physics
      // back, so the gravestone can drop.
      SetPhysicsSuspended(true);
      break;
    case ZarnState_Drowning:
      ResetLegacyAnim();
      SetCollisionTypeMask(0x40000);
      break;
    case ZarnState_Dead:
      // RemoveFromPlay raises the removed flag after calling here, so on that path the gravestone
      // gets its own mask and a small push upwards (negative y is up). A creature already marked
      // as removed keeps its mask and velocity.
      if (!(d.m_ZarnFlags & kZarn_Removed)) {
        SetCollisionTypeMask(0x40002);
        SetVelocityXY(0.0f, -0.5f);
      }
      SetPhysicsSuspended(false);
      break;
    case ZarnState_Surrendered:
      SetCollisionTypeMask(0x40002);
      SetPhysicsSuspended(false);
      break;
    case ZarnState_InVehicle:
      // An empty mask and suspended physics leave the movement to the vehicle. Leaving the state
      // undoes both near the top of this function; without that the creature would hang in place
      // and touch nothing.
      SetCollisionTypeMask(0);
      SetVelocityXY(0.0f, 0.0f);
      SetSpin(0.0f);
      SetPhysicsSuspended(true);
      break;
    case ZarnState_UsingStaticGun:
      SetVelocityXY(0.0f, 0.0f);
      SetSpin(0.0f);
      break;
    case ZarnState_Powerup:
    case ZarnState_InitialFiringNinjaRope:
    case ZarnState_GadgetControl:
      break;
    default: {
      QebDebugPrintf(0, "unhandled state %d\n", iNewState);
      Report(__LINE__, "0&&\"unhandled state\"");
      break;
    }
  }
  // The events are only marked here. LogicUpdate turns the bits into speech and sound, which keeps
  // those calls on the logic thread.
  if (!IsInSimulation() && IsInPlay(false, false)) {
    if (iNewState == ZarnState_Jumping) d.m_SpeechEvents |= 0x0001;
    if (iNewState == ZarnState_Drowning) d.m_SpeechEvents |= 0x0002;
  }
  // From here on the new state is the one that answers. StartDrowning checks for it, so it has to
  // be called after this line.
  d.m_State = iNewState;
  if (iOld != ZarnState_Drowning && iNewState == ZarnState_Drowning) StartDrowning();
  switch (iNewState) {
    case ZarnState_Standing:
      // The current creature keeps its camera interest when it comes to a stand; others drop
      // theirs. States that are not listed in this switch leave the interest as it was.
      if (iOld != ZarnState_Standing && !IsCurrent()) SetActivityInterest(Interest::kInterest_None);
      break;
    case ZarnState_Powerup:
    case ZarnState_Falling:
    case ZarnState_Prawning:
    case ZarnState_Blasted:
    case ZarnState_LandDieing:
    case ZarnState_LandDieingTeleport:
    case ZarnState_Drowning:
    case ZarnState_Skimming:
      SetActivityInterest(m_aStateInterest[iNewState]);
      break;
    default:
      break;
  }
  if (HasActivity()) {
    // These states do not hold up the turn unless a jetpack is boosting. Surrendered is not among
    // them: its flag stays up until LogicUpdate removes the activity at the end of the surrender
    // animation.
    const bool bQuiet = iNewState == ZarnState_Standing || iNewState == ZarnState_Walking ||
                        iNewState == ZarnState_Aiming || iNewState == ZarnState_Dead ||
                        iNewState == ZarnState_InVehicle || iNewState == ZarnState_UsingStaticGun;
    SetActivityFlag(!(bQuiet && !IsJetpackBoosting()));
  }
}

void Zarn::SetActivityInterest(int32_t iInterest) { DestructibleEntity::SetActivityInterest(iInterest); }

void Zarn::SetPositionXY(float x, float y) {
  // The world position (y up) and the physics position (y down) move together.
  PhysicsEntity::SetPositionXY(x, y);
  SetLegacyPositionXY(x, -y);
}

// ---- per tick ----

float Zarn::LogicUpdate(float fLogicalTime) {
  // The order of the steps carries meaning. The queued state comes first so that the rest sees it;
  // recorded damage is added before the poser is updated; sounds and speech are played and their
  // flags cleared before input is read; the job is armed last, so it works with this tick's input.
  // Much of the reporting is skipped in a simulation, which must not affect the real match.
  Data& d = m_ZarnLd;
  PhysicsEntity::LogicUpdate(fLogicalTime);
  if (m_pPoser) m_pPoser->SetLogicalTime(fLogicalTime);
  UpdatePushFriction();
  if (d.m_StatePending != ZarnState_MAX) {
    // Asking for the state the creature is already in does nothing, so its animation is not
    // restarted. A further change queued during SetState is reported and then discarded by the
    // reset below.
    if (d.m_StatePending != d.m_State) {
      SetState(d.m_StatePending);
      if (d.m_StatePending != ZarnState_MAX) ZarnLocal::Report(__LINE__, "GetPendingState() == ZarnState_MAX");
    }
    d.m_StatePending = ZarnState_MAX;
  }
  if (!IsInSimulation()) ServeEquipRequest();
  // The vehicle search of set-up enters the vehicle found at the creature's
  // place: it waits while the round's placer has still to put the
  // creatures where the match places them (they are made at a start
  // position first).
  // Afterwards the current creature keeps its nearby vehicle.
  const BaseZarnPlacerLogic* pPlacer = IsInSimulation() ? nullptr : BaseZarnPlacerLogic::GetInstance();
  if (d.m_VehicleSearch != 0 && (pPlacer == nullptr || !pPlacer->IsStaticPlacementPending())) {
    d.m_VehicleSearch = 0;
    RefreshNearbyVehicle(fLogicalTime, true);
    if (EnterVehicle(true, -1) && !IsInSimulation())
      MatchFlowLog("Zarn: creature %d starts in vehicle %d", static_cast<int>(GetZarnIndex()),
                   static_cast<int>(d.m_VehicleIndex));
  } else {
    RefreshNearbyVehicle(fLogicalTime, false);
  }
  if ((d.m_State == ZarnState_InVehicle || d.m_State == ZarnState_UsingStaticGun) &&
      d.m_VehicleIndex != kInvalidVehicleIndex)
    UpdateInVehicle();
  // Drowning damage that the job decided on is added here, on the logic
  // thread, where the damage reaches the statistics.
  if (d.m_DrownDamageDue > 0) {
    const int32_t iDue = d.m_DrownDamageDue;
    d.m_DrownDamageDue = 0;
    AddPendingDamage(iDue, 1);
  }
  // A sinking creature holds the turn until its drowning time is over and
  // all its remaining health is pending: then only the camera may still
  // watch it go down.
  if (d.m_State == ZarnState_Drowning && d.m_DrowningTimer <= 0.0f && HasActivity() && GetActivityFlag()) {
    // With unlimited health only type 1 counts, the kind drowning damage is added as. Otherwise
    // all pending damage does: 60 health with 25 pending and 35 from drowning leaves 0, and the
    // turn is released.
    const int32_t iPending = GetHealth() == kUnlimitedHealth ? GetPendingDamage(1) : GetTotalPendingDamage();
    if (GetHealth() - iPending <= 0) {
      SetActivityInterest(Interest::kInterest_None);
      SetActivityFlag(false);
    }
  }
  if (d.m_FallDamageDue > 0) {
    if (m_pPoser && !IsInSimulation()) m_pPoser->SetFlag(ZarnPoser::kFlag_FallDamage, true);
    const int32_t iDue = d.m_FallDamageDue;
    d.m_FallDamageDue = 0;
    AddPendingDamage(iDue, 0);
  }
  PosterUpdate();
  // A surrendered creature lets go of its activity once its surrender is
  // played out.
  if (d.m_State == ZarnState_Surrendered && HasActivity() && (!m_pPoser || m_pPoser->IsAnimationFinished()))
    RemoveActivity();
  // The current creature's own pickup: the first crate within its reach.
  if (IsCurrent() && !IsInSimulation())
    if (CrateMan* pCrates = CrateMan::GetInstance(); pCrates != nullptr) pCrates->CollectCratesInReach(this);
  if (!IsInSimulation()) {
    PostTriggerProbes();
    // The current creature's time in vehicles, and in helicopters, for the
    // match statistics.
    if (StatsMan* pStats = StatsMan::GetInstance(); pStats != nullptr && IsCurrent()) {
      if (IsInVehicle()) {
        pStats->StartVehicleTimer();
        if (IsInVehicleOfType(kVehicle_Helicopter)) pStats->StartHelicopterTimer();
      } else {
        pStats->StopVehicleTimer();
        pStats->StopHelicopterTimer();
      }
    }
    // The sounds the tick (or its job) made due play here, on the logic
    // thread, where the creature is.
    const CollisionVec2 world = GetPosition();
    const XVector2f vAt{world.x, world.y};
    if (d.m_LandingSoundPending)
      SoundMan::PlaySoundAtWithParameter(kImpactSound, vAt, kVelocityParameter, d.m_ImpactSoundIntensity);
    if (d.m_GraveImpactPending)
      SoundMan::PlaySoundAtWithParameter(kGraveImpactSound, vAt, kVelocityParameter, d.m_GraveImpactSpeed);
    if (d.m_DeathSoundPending) SoundMan::PlaySoundAt(kDeathSound, vAt);
    // Jump kinds 0 and 2 are the ones Launch starts with the backflip's upward force, so they get
    // the flip sound; the forward jump, kind 1, does not.
    if ((d.m_SpeechEvents & 0x0001) && (d.m_JumpKind == 0 || d.m_JumpKind == 2)) SoundMan::PlaySoundAt(kFlipSound, vAt);
    // The speech events the tick (or its job) raised are said here, on the
    // logic thread.
    if (ZarnSpeechMan* pSpeech = ZarnSpeechMan::GetInstance(); pSpeech != nullptr && d.m_SpeechEvents != 0) {
      const int32_t iSelf = GetZarnIndex();
      if (d.m_SpeechEvents & 0x0001) pSpeech->OnJump(iSelf);
      if (d.m_SpeechEvents & 0x0004) pSpeech->OnWeaponSwap();
      if (d.m_SpeechEvents & 0x0008) pSpeech->OnTurnStartSpeech(GetHealth());
      if (d.m_SpeechEvents & 0x0002) pSpeech->OnWaterDeath(iSelf);
      if (d.m_SpeechEvents & 0x0010) pSpeech->OnFireDamage(iSelf);
      if (d.m_SpeechEvents & 0x0020) pSpeech->OnRevengeHit(iSelf);
      // SetSurrendered raises the same bit as ScheduleDeath. The test for dying keeps a
      // surrendering creature from speaking its death line.
      if ((d.m_SpeechEvents & 0x0800) && IsDying()) pSpeech->OnDeath(iSelf);
      if (d.m_SpeechEvents & 0x4000) pSpeech->OnBounce(iSelf);
      if (d.m_SpeechEvents & 0x1000) pSpeech->OnEnterVehicle(iSelf, d.m_HadOccupant != 0);
      if (d.m_SpeechEvents & 0x2000) pSpeech->OnEnterStaticGun(iSelf, d.m_HadOccupant != 0);
      if (d.m_SpeechEvents & 0x0040) pSpeech->OnVehicleWeaponHit(iSelf);
      if (d.m_SpeechEvents & 0x0080) pSpeech->OnStaticGunHit(iSelf);
      if (d.m_SpeechEvents & 0x0200) pSpeech->OnVehicleKill(iSelf);
      if (d.m_SpeechEvents & 0x0400) pSpeech->OnStaticGunKill(iSelf);
      if (d.m_SpeechEvents & 0x8000) pSpeech->OnThrownIntoAir(iSelf);
    }
    if (ZarnSpeechMan* pSpeech = ZarnSpeechMan::GetInstance(); pSpeech != nullptr && (d.m_SpeechRequests & 0x01))
      pSpeech->OnCrateCollected(GetZarnIndex(), d.m_SpeechId);
    // A be-hit line at most once per "ZarnBeHitSpeechFrequency" seconds.
    if (ZarnSpeechMan* pSpeech = ZarnSpeechMan::GetInstance();
        pSpeech != nullptr && (d.m_SpeechRequests & kSpeech_BeHit) &&
        fLogicalTime - m_fLastBeHitTime > m_Tun.fBeHitSpeechFrequency) {
      // A request that comes too early is dropped rather than kept, since the requests are cleared
      // below in any case. With a frequency of 1, hits at 10.0 and 10.5 seconds give one line, and
      // a hit at 11.2 gives the next.
      m_fLastBeHitTime = fLogicalTime;
      pSpeech->OnBeHit(GetZarnIndex());
    }
    // Cleared even when there is no speech manager, so old events cannot pile up. What input, the
    // job or a collision raises after this point waits for the next update.
    d.m_SpeechEvents = 0;
    d.m_SpeechRequests = 0;
    d.m_LandingSoundPending = d.m_GraveImpactPending = d.m_DeathSoundPending = 0;
  }
  for (XRandomLatch& r : d.m_ThreadedRands)
    if (!r.Update()) break;
  if (d.m_Stop) SetVelocityXY(0.0f, 0.0f);
  UpdateGadgetLink();
  ServeTouchedCrates();
  if (d.m_ZarnFlags & kZarn_HookLegacyWeapon) {
    // Lowered before the call, so a request raised while the hook runs is kept for the next update
    // instead of being wiped.
    d.m_ZarnFlags = static_cast<uint8_t>(d.m_ZarnFlags & ~kZarn_HookLegacyWeapon);
    HookLegacyWeapon();
  }
  ProcessInput();
  // A simulation copy stands in the simulation's copy of the lists without
  // being listed itself: it moves all the same.
  if (IsCollisionActive() || IsSimulationCopy()) {
    // The time is stored in the logical block together with the armed flag, so the job runs with
    // the time of the tick that armed it, and a snapshot taken between the two keeps both. A
    // simulation copy does not wait for the physics job and runs at once.
    d.m_JobTime = fLogicalTime;
    m_ZarnJob.SetTime(fLogicalTime);
    if (IsSimulationCopy())
      m_ZarnJob.Run();
    else
      d.m_JobArmed = 1;  // run by this creature's physics job, before its step
  }
  return TaskMan::kLogicStep;
}

bool Zarn::IsOfComputerTeam() {
  const int32_t iTeam = GetTeamIndex();
  return MatchSpec::IsAlive() && iTeam >= 0 && MatchSpec::IsAITeam(static_cast<uint32_t>(iTeam));
}

// The level's triggers learn where the creature stands: a square around it
// for any creature, and the same square once more for a creature that a
// player steers (the triggers that only people set off). The runtime graph
// tests them at the world's next logical update.
void Zarn::PostTriggerProbes() {
  const WS_System* pWorld = WS_System::PeekInstance();
  WS_RunTimeSceneGraph* pRuntime = pWorld != nullptr ? pWorld->GetRunTimeSceneGraph() : nullptr;
  if (pRuntime == nullptr) return;
  const CollisionVec2 at = GetPosition();
  pRuntime->AddRectProbe(WS_ENTITY_CREATURE, at.x, at.y, kTriggerProbeSize, kTriggerProbeSize);
  if (!IsOfComputerTeam())
    pRuntime->AddRectProbe(WS_ENTITY_HUMAN_CREATURE, at.x, at.y, kTriggerProbeSize, kTriggerProbeSize);
}

void Zarn::RunPreStepJobs() {
  if (!m_ZarnLd.m_JobArmed) return;
  // Disarmed before it runs: one LogicUpdate leads to at most one job, even if this is called
  // again before the next update.
  m_ZarnLd.m_JobArmed = 0;
  m_ZarnJob.SetTime(m_ZarnLd.m_JobTime);
  m_ZarnJob.Run();
}

void Zarn::PosterUpdate() {
  Data& d = m_ZarnLd;
  // Turns the state into a movement mode and starts a poser action only when the mode changes, so
  // an action is not restarted on each tick. States not named in the switch use mode 2.
  const int32_t s = GetStateOrPending();
  // A surrendered creature keeps its movement mode; its poser goes on
  // playing the surrender.
  int32_t iMode = s == ZarnState_Surrendered ? d.m_PoserMode : 2;
  switch (s) {
    case ZarnState_Walking: iMode = 1; break;
    case ZarnState_PreJump: iMode = 3; break;
    case ZarnState_RopePrawning:
    case ZarnState_Jumping: iMode = 4; break;
    case ZarnState_Aiming:
    // Aiming and falling show the airborne mode 5 only without ground underfoot and without
    // jetpack boost; otherwise they look like standing. This keeps an aiming creature from playing
    // a fall on firm ground.
    case ZarnState_Falling: iMode = (IsOnGround(false) || IsJetpackBoosting()) ? 2 : 5; break;
    case ZarnState_Roping: iMode = 6; break;
    case ZarnState_Sliding: iMode = 7; break;
    case ZarnState_Prawning: iMode = 8; break;
    case ZarnState_Landing: iMode = 9; break;
    case ZarnState_Blasted: iMode = 10; break;
    case ZarnState_Drowning: iMode = 11; break;
    default: break;
  }
  const float x = m_PhysLd.m_Position.x;
  // y grows downwards, so taking the offset away draws the creature higher. While the rope is in
  // use the offset is left out and the drawn place is the physics position itself.
  const float y = m_PhysLd.m_Position.y - (d.m_bRopeInUse ? 0.0f : m_Tun.fYOffset);
  if (iMode != d.m_PoserMode && m_pPoser) {
    // What the new action starts (a landing's dust, the skid's) starts
    // where the creature is on this tick.
    if (!IsInSimulation()) m_pPoser->SetDrawnPosition(x, -y);
    // Indexed by mode, with -1 for "start nothing here". A blast, for example, is mode 10 and
    // starts action 9 on the tick it begins. Mode 4 is decided separately on the next lines:
    // action 15 while the legacy weapon hook is waiting, otherwise none, as Launch has already set
    // the jump's action. A new mode needs an entry here.
    static constexpr int32_t kAnims[12] = {0, 1, 0, 2, -1, 4, 14, 13, 8, 0, 9, 11};
    int32_t iAnim = kAnims[iMode];
    if (iMode == 4) iAnim = (d.m_ZarnFlags & kZarn_HookLegacyWeapon) ? 15 : -1;
    if (iAnim >= 0 && !IsInSimulation()) m_pPoser->SetAction(static_cast<uint32_t>(iAnim));
  }
  d.m_PoserMode = iMode;
  if (m_pPoser && !IsInSimulation()) {
    const bool bShown = IsInPlay(false, false) && !IsInVehicle() && !IsUsingStaticGun() && !d.m_Stop;
    m_pPoser->SetCreatureMotion(m_PhysLd.m_Velocity.x, m_PhysLd.m_Velocity.y, IsOnGround(false));
    m_pPoser->LogicUpdate(x, y, x, -y, 0.0f, d.m_Facing > 0 ? 1u : 0u, bShown, IsCurrent());
  }
}

float Zarn::GraphicalUpdate(float fGraphicalTime) { return PhysicsEntity::GraphicalUpdate(fGraphicalTime); }

bool Zarn::IsReadyToSuspend() { return m_pPoser ? m_pPoser->IsReadyToSuspend() : true; }

float Zarn::GetThreadedRand() {
  // Hands out the first latch that is ready; LogicUpdate is where the latches are updated. The
  // size of the array limits how many numbers can be had between updates, and when none is ready
  // the fixed 0.5 keeps equal runs equal.
  for (XRandomLatch& r : m_ZarnLd.m_ThreadedRands)
    if (r.IsReady()) return r.Take();
  ZarnLocal::Report(__LINE__, "0 && \"Zarn::GetThreadedRand - ran out - kMaxThreadedRands too low?\"");
  return 0.5f;
}

// ---- job step and movement ----

bool Zarn::CanWalk() {
  const int32_t iTeam = GetTeamIndex(), iUnit = GetIndexInTeam();
  // A creature without a team or without a live match may walk; only a match setting can forbid
  // it.
  if (!MatchSpec::IsAlive() || iTeam < 0 || iUnit < 0) return true;
  return MatchSpec::GetZarnCanWalk(static_cast<uint32_t>(iTeam), static_cast<uint32_t>(iUnit));
}

void Zarn::JobStep(float fTime) {
  // One step of the creature's own movement. It ages the animation, serves the move requests, runs
  // the step of the present state, then looks for creatures that have come to rest or begun to
  // move. The state is read again after each part that may have changed it. New states are queued
  // in m_StatePending and take effect in the next LogicUpdate.
  Data& d = m_ZarnLd;
  if (!IsInPlay(false, false)) return;
  LegacyAimSmoothing();
  if (IsCurrent() && IsAtRest()) {
    ++d.m_StillTicks;
    if (d.m_StillTicks >= 25) LegacyStillToAiming();
  }
  // The legacy animation runs at its rate over its ten frames.
  if (d.m_LegacyAnim.m_Rate != 0.0f && d.m_LegacyAnim.m_Number != 0)
    d.m_LegacyAnim.m_Frame += d.m_LegacyAnim.m_Rate * 0.02f / 10.0f;
  // Grows by 0.02 a step, so a landing or getting up lasts about 50 job steps. A simulation copy
  // is given the end value at once and does not spend its steps waiting for an animation.
  d.m_LegacyAnim.m_Progress = IsSimulationCopy() ? 1.0f : std::fmin(1.0f, d.m_LegacyAnim.m_Progress + 0.02f);
  if (IsDying() || IsSurrendered()) return;
  // Away from walking the walk rate returns to 1 and a part step saved up is forgotten, so a new
  // walk does not begin with steps left over from the last one.
  if (GetStateOrPending() != ZarnState_Walking) {
    d.m_Walk.m_Rate = 1.0f;
    d.m_Walk.m_Accumulator = 0.0f;
  }
  const int32_t s0 = GetStateOrPending();
  if (d.m_GadgetParams.IsInputFlagSet(4) &&
      (s0 == ZarnState_Jumping || s0 == ZarnState_Falling || s0 == ZarnState_Sliding)) {
    ArmFallDamage();
    // Falling at or above the prawn speed turns a jump, fall or slide into a tumble. With the
    // fallback of 10, a downward speed of 9.9 stays as it is and 10 tumbles.
    if (m_PhysLd.m_Velocity.y >= m_Tun.fPrawnVelY) d.m_StatePending = ZarnState_Prawning;
  }
  UpdateMoveRequests(fTime);
  const int32_t s = GetStateOrPending();
  switch (s) {
    case ZarnState_Standing:
    case ZarnState_PreFiring:
    case ZarnState_PostFiring:
    case ZarnState_RepeatFiring:
      LegacyStateTick(s);
      break;
    case ZarnState_RopePrawning:
    case ZarnState_Prawning:
      // The tumble's frame follows the body's rotation: an angle of 1.25 gives frame 0.25 when
      // facing right and 0.75 when facing left.
      if (d.m_LegacyAnim.m_Number == 12)
        d.m_LegacyAnim.m_Frame = ZarnLocal::Frac(GetAngle() * static_cast<float>(d.m_Facing));
      break;
    case ZarnState_GettingUp:
    case ZarnState_Landing:
      if (d.m_LegacyAnim.m_Progress >= 1.0f) d.m_StatePending = ZarnState_Standing;
      break;
    case ZarnState_PreJump:
      // JumpPrimary and JumpSecondary set this time. A simulation copy has 0 there and therefore
      // takes off on its first job step after the jump was asked for.
      if (fTime >= d.m_JumpTime) Launch();
      break;
    case ZarnState_Jumping: Aftertouch(); break;
    case ZarnState_Sliding:
      if (IsAtRest()) d.m_StatePending = ZarnState_GettingUp;
      break;
    case ZarnState_Blasted:
    case ZarnState_Skimming:
      if (m_PhysLd.m_Velocity.x < -0.4f) d.m_Facing = -1;
      if (m_PhysLd.m_Velocity.x > 0.4f) d.m_Facing = 1;
      break;
    case ZarnState_Drowning: DrowningStep(); break;
    default: break;
  }
  const int32_t s2 = GetStateOrPending();
  switch (s2) {
    case ZarnState_RopePrawning:
    case ZarnState_Jumping:
    case ZarnState_Falling:
    case ZarnState_Sliding:
    case ZarnState_Prawning:
    case ZarnState_Blasted:
    case ZarnState_Skimming:
      // A slide that has come to rest has just queued GettingUp in the switch above. The exception
      // keeps Standing from overwriting it, which would cut out the getting-up animation.
      if (IsAtRest() && !(s2 == ZarnState_Sliding && d.m_StatePending == ZarnState_GettingUp)) {
        d.m_StatePending = ZarnState_Standing;
        d.m_bRopeInUse = 0;
      }
      break;
    case ZarnState_Roping:
    case ZarnState_Drowning:
    case ZarnState_InVehicle:
    case ZarnState_UsingStaticGun:
      break;
    default:
      // A creature in a ground state that is nevertheless moving has lost its footing or was
      // pushed, so it starts to fall. Rope, drowning and the vehicle states are left out above
      // because they move for reasons of their own.
      if (d.m_GadgetParams.IsInputFlagSet(4) && IsMoving(ZarnLocal::kRestEpsilon)) d.m_StatePending = ZarnState_Falling;
      break;
  }
  // The ground under a creature that walked and has come to rest: its slope
  // becomes the aim input and its normal the ground normal.
  if ((d.m_ZarnFlags & kZarn_Walked) && IsAtRest()) {
    // Starts as level ground: a sum of 0 over a count of 1, which also gives the normal a length
    // to divide by. A result of (3, 4) makes the aim input 0.75 and the normal (0.6, 0.8). When no
    // ground is found the walked flag stays up and the next step at rest measures again.
    CollisionVec2 sumCount{0.0f, 1.0f};
    const bool bFound = MeasureGroundSlope(m_PhysLd.m_Position.x, m_PhysLd.m_Position.y,
                                           static_cast<float>(m_Tun.iWalkStep), sumCount);
    d.m_AimInput = bFound ? sumCount.x / sumCount.y : 0.0f;
    if (bFound) d.m_ZarnFlags = static_cast<uint8_t>(d.m_ZarnFlags & ~kZarn_Walked);
    const float fLength = std::sqrt(sumCount.x * sumCount.x + sumCount.y * sumCount.y);
    d.m_GroundNormal = {sumCount.x / fLength, sumCount.y / fLength};
  }
  // The slope as the creature faces it, with a dead band so the aim direction does not flicker. It
  // switches on beyond 0.33 and off only after the sign changes: 0.4 sets 1, 0.2 keeps it, -0.1
  // clears it to 0, and a later -0.4 sets -1.
  const float fProduct = static_cast<float>(d.m_Facing) * d.m_AimInput;
  if (d.m_AimDirection == 0)
    d.m_AimDirection = fProduct > 0.33f ? 1 : fProduct < -0.33f ? -1 : 0;
  else if (d.m_AimDirection == 1 && fProduct < 0.0f)
    d.m_AimDirection = 0;
  else if (d.m_AimDirection == -1 && fProduct >= 0.0f)
    d.m_AimDirection = 0;
  if (GetStateOrPending() != ZarnState_Jumping) d.m_AftertouchBlocked = 0;
  // Thrown far from where the blast caught it.
  if (!IsInSimulation() && GetStateOrPending() == ZarnState_Blasted) {
    const float dx = m_PhysLd.m_Position.x - d.m_BlastPosition.x;
    const float dy = m_PhysLd.m_Position.y - d.m_BlastPosition.y;
    if (dx * dx + dy * dy > ZarnLocal::kThrownFarSquared) d.m_SpeechEvents |= 0x8000;
  }
}

void Zarn::UpdateMoveRequests(float fTime) {
  Data& d = m_ZarnLd;
  int32_t* r = d.m_MoveRequests;
  // Opposite requests cancel each other. Entries 2 and 3 walk left and right, 0 and 1 change the
  // aim, and walking wins when both kinds are present.
  if (r[2] && r[3]) r[2] = r[3] = 0;
  if (r[0] && r[1]) r[0] = r[1] = 0;
  const int32_t s = GetStateOrPending();
  const bool bDropped = s == ZarnState_Roping || s == ZarnState_PreJump || s == ZarnState_Falling ||
                        s == ZarnState_Prawning || s == ZarnState_RopePrawning || s == ZarnState_Blasted;
  if (!bDropped && s != ZarnState_InVehicle && s != ZarnState_UsingStaticGun) {
    if (r[2] || r[3]) {
      if (!d.m_WalkingBlocked && (s == ZarnState_Standing || s == ZarnState_Walking || s == ZarnState_Aiming)) {
        // Turns the rate into whole walk steps. At a rate of 2.5 the first job step takes two and
        // keeps 0.5, the next takes three and keeps 0. IsValidData limits the rate and the
        // accumulator to 16, which bounds this loop after a restore.
        d.m_Walk.m_Accumulator += d.m_Walk.m_Rate;
        while (d.m_Walk.m_Accumulator >= 1.0f) {
          d.m_Walk.m_Accumulator -= 1.0f;
          WalkStep(fTime);
          // A step may have ended the walk, for instance by going over an edge. What is left in
          // the accumulator is then thrown away by the next JobStep.
          if (GetStateOrPending() != ZarnState_Walking) break;
        }
      }
    } else if (r[0] || r[1]) {
      if (s == ZarnState_Walking) d.m_StatePending = ZarnState_Standing;
      LegacyAimUpdate();
    } else if (s == ZarnState_Walking) {
      d.m_StatePending = ZarnState_Standing;
    }
  }
  // Requests last for one job step, served or not, so a held direction has to be asked for again
  // on every tick.
  r[0] = r[1] = r[2] = r[3] = 0;
}

void Zarn::WalkStep(float fTime) {
  Data& d = m_ZarnLd;
  const int32_t iDirection = d.m_MoveRequests[3] - d.m_MoveRequests[2];
  SetAngle(0.0f);
  SetSpin(0.0f);
  Vec2f pos{m_PhysLd.m_Position.x, m_PhysLd.m_Position.y};
  const float fOldX = pos.x;
  // Starting to walk or turning round begins a new cycle from the present place. Without this the
  // table's distance would be measured from the old base and the creature would jump.
  if (GetStateOrPending() != ZarnState_Walking || iDirection != d.m_Walk.m_Direction) {
    d.m_Walk.m_Distance = 0.0f;
    d.m_Walk.m_BaseX = pos.x;
    d.m_Walk.m_StartTick = static_cast<int32_t>(fTime / TaskMan::kLogicStep);
    d.m_Walk.m_CycleIndex = -1;
    d.m_Walk.m_Phase = 0.0f;
  }
  d.m_Walk.m_Direction = iDirection;
  d.m_Facing = iDirection;
  if (CanWalk()) {
    // The fraction is below 1, but rounding could still give 15; the lookup on the next line holds
    // such a frame at 14. The distance is the table's place for this frame minus where the
    // creature already is: base 100, facing right, frame 7 and position 106.289 give 106.619 -
    // 106.289 = 0.33.
    const int32_t iFrame = static_cast<int32_t>(ZarnLocal::Frac(d.m_Walk.m_Phase) * 15.0f);
    const float dx = static_cast<float>(iDirection) * kWalkTable[iFrame < 15 ? iFrame : 14] * d.m_Walk.m_SpeedFactor +
                     d.m_Walk.m_BaseX - pos.x;
    const Vec2f before = pos;
    const int32_t iResult = WalkTo(pos, iDirection, dx, m_Tun.iWalkStep, m_Tun.iWalkStep);
    // Counts steps in a row that got nowhere, and any movement clears it. WalkTo uses the count to
    // look more finely when that option is on.
    if (iResult == 0 || (pos.x == before.x && pos.y == before.y))
      ++d.m_StuckCount;
    else
      d.m_StuckCount = 0;
    // WalkTo answers -1 for no ground underfoot, 0 for blocked and 1 for a place to stand. A
    // blocked creature keeps its state and place, so it goes on trying while the direction is
    // held.
    if (iResult == -1)
      d.m_StatePending = ZarnState_Falling;
    else if (iResult == 1 && GetStateOrPending() != ZarnState_Walking)
      d.m_StatePending = ZarnState_Walking;
  }
  SetLegacyPositionXY(pos.x, pos.y);
  PhysicsEntity::SetPositionXY(pos.x, -pos.y);
  d.m_Walk.m_Distance += pos.x - fOldX;
  d.m_ZarnFlags |= kZarn_Walked;
  if (GetStateOrPending() == ZarnState_Walking) {
    d.m_Walk.m_Phase += 0.06f;
    // The whole part of the phase numbers the cycles. At 0.06 a step, the phase passes 1 on the
    // 17th step; the base then moves to the present place, because the table starts again from 0.
    // The -1 set at the start of a walk makes the first step count as such a change.
    if (static_cast<int32_t>(d.m_Walk.m_Phase) != d.m_Walk.m_CycleIndex) {
      d.m_Walk.m_BaseX = pos.x;
      d.m_Walk.m_CycleIndex = static_cast<int32_t>(d.m_Walk.m_Phase);
    }
    if (m_pPoser && !IsInSimulation()) m_pPoser->SetWalkSpeed(std::fmin(1.0f, std::fmax(0.0f, d.m_Walk.m_SpeedFactor)));
    d.m_LegacyAnim.m_Frame = d.m_Walk.m_Phase;
  } else if (m_pPoser && !IsInSimulation()) {
    m_pPoser->SetWalkSpeed(1.0f);
  }
}

int32_t Zarn::WalkTo(Vec2f& pos, int32_t iDirection, float dx, int32_t iStepUp, int32_t iStepDown) {
  const Data& d = m_ZarnLd;
  // The length of a sub-step in units. With the stuck option on it shrinks by one for each failed
  // step: a precision of 4 with one failure gives 3, and from three failures on it is 1.
  int32_t e = static_cast<int32_t>(m_Tun.uWalkCheckPrecision);
  if (m_Tun.bIncreaseCheckPrecisionWhenStuck)
    e = d.m_StuckCount < m_Tun.uWalkCheckPrecision ? e - static_cast<int32_t>(d.m_StuckCount) : 1;
  if (e < 1) e = 1;  // a sub-step of 0 would never finish
  const Vec2f start = pos;
  // Counts the whole units crossed, after cutting off fractions. A move that crosses no more than
  // one sub-step needs just the final check below.
  const int32_t n = std::abs(static_cast<int32_t>(std::trunc(start.x + dx)) - static_cast<int32_t>(std::trunc(start.x)));
  bool bAny = false;
  int32_t iLast = 0;
  Vec2f last = start;
  if (n > e) {
    // Each sub-step is tested from the starting point with a growing distance, so the climb and
    // drop limits apply to the whole move and do not add up. From x = 100 with dx = 3 and a
    // sub-step of 1, distances 1 and 2 are tried here and 3 afterwards. A failure at the first one
    // leaves the creature where it is; a later one stops it at the last good place.
    for (int32_t k = 1; k * e < n; ++k) {
      Vec2f p = start;
      const int32_t iResult = WalkCheck(p, iDirection, static_cast<float>(iDirection * k * e), iStepUp, iStepDown);
      if (iResult != 1) {
        if (!bAny) return 0;
        pos = last;
        return iLast;
      }
      bAny = true;
      iLast = iResult;
      last = p;
    }
  }
  Vec2f p = start;
  const int32_t iResult = WalkCheck(p, iDirection, dx, iStepUp, iStepDown);
  // The full distance is blocked but part of the way was free: the creature goes as far as the
  // last sub-step that found ground.
  if (iResult == 0 && bAny) {
    pos = last;
    return iLast;
  }
  if (iResult != 0) pos = p;
  return iResult;
}

int32_t Zarn::WalkCheck(Vec2f& pos, int32_t iDirection, float dx, int32_t iStepUp, int32_t iStepDown) {
  // Every point tested below lies in the columns x + dx and x + direction,
  // from iStepUp above to one below iStepDown below the current height:
  // the entities within reach of that box are gathered once, and each test
  // looks at those only. The broad phase keeps every entity any point of
  // the box could meet, so the answers are those of IsBlockedAt.
  PhysicsMan* pPhysics = m_pPhysicsMan;
  const uint32_t uTypeMask = static_cast<uint32_t>(GetCollisionTypeMask());
  // One list for each thread, reused between calls so that a walk does not allocate on every
  // check. Creatures' jobs can run side by side, so a list shared by all threads would be
  // overwritten during use.
  thread_local PhysicsMan::SweepCandidates t_Near;
  if (pPhysics != nullptr) {
    const float x1 = pos.x + dx, x2 = pos.x + static_cast<float>(iDirection);
    pPhysics->GatherSweepCandidates(this, std::fmin(x1, x2), pos.y + static_cast<float>(-iStepUp), std::fmax(x1, x2),
                                    (pos.y + static_cast<float>(iStepDown)) + 1.0f, uTypeMask, t_Near);
  }
  auto blocked = [&](float x, float y) {
    return pPhysics != nullptr && pPhysics->CheckSweepCandidates(this, x, y, uTypeMask, t_Near) != nullptr;
  };
  // The walk position at x + dx: the lowest free spot from iStepUp above to
  // iStepDown below the current height that stands on something. Nothing
  // moves while it looks, so a height already found free is not asked
  // again: the walk down starts on the free height, and each height it
  // reaches is, to the bit, the one found free below the last.
  auto find = [&](float fx, Vec2f& out) -> int32_t {
    // y grows downwards, so the search starts at the highest step allowed. At height 50 with
    // limits of 8 and a floor that blocks from 53, it finds 42 free, walks down and stops at 52.
    // It answers 0 if every height is blocked, which is a wall, and -1 if there is free room but
    // no ground down to the limit.
    for (int32_t up = -iStepUp; up <= iStepDown; ++up) {
      const float fy = pos.y + static_cast<float>(up);
      if (blocked(fx, fy)) continue;
      // The first free height found from the top: walk down to the ground.
      float fFree = fy;
      for (int32_t down = up; down <= iStepDown; ++down) {
        const float gy = pos.y + static_cast<float>(down);
        const float fBelow = gy + 1.0f;
        if (blocked(fx, fBelow)) {
          out = {fx, gy};
          return 1;
        }
        if (std::bit_cast<uint32_t>(gy) != std::bit_cast<uint32_t>(fFree) && blocked(fx, gy)) break;
        fFree = fBelow;
      }
      return -1;
    }
    return 0;
  };
  Vec2f out = pos;
  const float fAt = pos.x + dx;
  int32_t iResult = find(fAt, out);
  // Open air at the target is not yet a fall. Only if the column one unit ahead has no ground
  // either does the creature go over the edge, at its old height; in the other case the answer is
  // 1 with the position unchanged.
  if (iResult == -1) {
    // A step of one unit has looked at that column already and found it -1.
    const float fNext = pos.x + static_cast<float>(iDirection);
    Vec2f one = pos;
    if (std::bit_cast<uint32_t>(fNext) != std::bit_cast<uint32_t>(fAt))
      iResult = find(fNext, one) == -1 ? -1 : 1;
    if (iResult == -1) out = {pos.x + dx, pos.y};
  }
  if (iResult != 0) pos = out;
  return iResult;
}

void Zarn::JumpPrimary(float fNow) {
  Data& d = m_ZarnLd;
  // A creature that the match forbids to walk cannot jump either, except from a rope.
  if (!CanWalk() && !IsOnRope()) return;
  const int32_t s = GetStateOrPending();
  if (s == ZarnState_Standing || s == ZarnState_Walking || s == ZarnState_Aiming || s == ZarnState_Landing) {
    d.m_JumpKind = 1;
    SetState(ZarnState_PreJump);
    // The forward jump waits for the crouch before JobStep launches it. Pressing again during that
    // wait turns it into kind 0, the jump straight up. A simulation copy does not wait.
    d.m_JumpTime = IsSimulationCopy() ? 0.0f : fNow + m_Tun.fPreJumpSecs;
  } else if (s == ZarnState_PreJump) {
    d.m_JumpKind = 0;
  }
}

void Zarn::JumpSecondary(float fNow) {
  Data& d = m_ZarnLd;
  if (!CanWalk()) return;
  const int32_t s = GetStateOrPending();
  if (s == ZarnState_Standing || s == ZarnState_Walking || s == ZarnState_Aiming || s == ZarnState_Landing) {
    // Kind 2, the backflip, needs no wait for a second press: its launch time is now, so the next
    // job step takes off.
    d.m_JumpKind = 2;
    SetState(ZarnState_PreJump);
    d.m_JumpTime = IsSimulationCopy() ? 0.0f : fNow;
  }
}

void Zarn::Launch() {
  Data& d = m_ZarnLd;
  // Upward speeds are negative because y grows downwards. With a forward jump of (3, 5) and a
  // creature facing left, kind 1 starts at (-3, -5). Kind 0 goes straight up with the backflip's
  // height and keeps its sideways force for steering. Kind 2 gets a steering scale of 0, so
  // aftertouch does nothing to it.
  const float f = static_cast<float>(d.m_Facing);
  const float* F = m_Tun.afJumpForward;
  const float* B = m_Tun.afJumpBackflip;
  float vx = 0.0f, vy = 0.0f;
  int32_t iPose = 0;
  switch (d.m_JumpKind) {
    case 0: vy = -B[1]; iPose = 4; d.m_AftertouchScale = f * B[0] * TaskMan::kLogicStep; break;
    case 1: vx = f * F[0]; vy = -F[1]; iPose = 3; d.m_AftertouchScale = TaskMan::kLogicStep * f * F[0]; break;
    case 2: vx = f * B[0]; vy = -B[1]; iPose = 5; d.m_AftertouchScale = 0.0f; break;
    default: ZarnLocal::Report(__LINE__, "0 && \"unknown jump kind\""); break;
  }
  if (m_pPoser && !IsInSimulation() && iPose != 0) m_pPoser->SetAction(static_cast<uint32_t>(iPose));
  ApplyImpulse(vx, vy, 0.0f);
  // Aftertouch steers only while the creature is above this height, so it cannot push itself along
  // once it has dropped below its take-off point.
  d.m_JumpStart = {m_PhysLd.m_Position.x, m_PhysLd.m_Position.y};
  d.m_StatePending = ZarnState_Jumping;
}

void Zarn::Aftertouch() {
  Data& d = m_ZarnLd;
  SetSpin(0.0f);
  if (d.m_AftertouchBlocked || !(m_PhysLd.m_Position.y < d.m_JumpStart.y) || std::fabs(d.m_AftertouchInput) <= 1e-9f)
    return;
  // The first steering input decides which way a straight jump flips. From then on it counts as
  // kind 2, but it keeps the scale Launch gave it, so unlike a backflip begun as one it can still
  // be steered.
  if (d.m_JumpKind == 0) {
    d.m_JumpKind = 2;
    if (m_pPoser && !IsInSimulation()) m_pPoser->SetAction(d.m_AftertouchInput < 0.0f ? 5u : 6u);
  }
  const float F = d.m_JumpKind == 1 ? m_Tun.fForwardAftertouch : -m_Tun.fBackflipAftertouch;
  ApplyImpulse(d.m_AftertouchScale * d.m_AftertouchInput * F, 0.0f, 0.0f);
}

int32_t Zarn::ComputeFallDamage(float v) const {
  // Level 0 means that no fall damage has been armed. With level 50 and the fallback settings, an
  // impact at 15 is 6.33 over the minimum; t is 0.5, the scale 0.068 * 0.25 + 0.002 = 0.019, and
  // 0.019 * 316.5 is cut to 6, plus the constant 1 makes 7. At 9 the product is below 1, so only
  // the constant 1 remains.
  const int32_t L = m_ZarnLd.m_FallDamageLevel;
  if (L == 0) return 0;
  const float dv = v - m_Tun.fFallDamageMinVelocity;
  if (!(dv > 0.0f)) return 0;
  float t = (v - m_Tun.fPrawnVelY) / (m_Tun.fFallDamageMaxVelocity - m_Tun.fPrawnVelY);
  t = std::fmin(1.0f, std::fmax(0.0f, t));
  const float fScale = (m_Tun.fFallDamageScaleMax - m_Tun.fFallDamageScaleMin) * t * t + m_Tun.fFallDamageScaleMin;
  return static_cast<int32_t>(fScale * (static_cast<float>(L) * dv)) + m_Tun.iFallDamageConstant;
}

bool Zarn::ApplyImpactRules(int32_t iDirection, float vx, float vy, PhysicsEntity* pOther, bool bTumbling) {
  Data& d = m_ZarnLd;
  d.m_MaxImpactX = std::fmax(d.m_MaxImpactX, std::fabs(vx));
  d.m_MaxImpactY = std::fmax(d.m_MaxImpactY, std::fabs(vy));
  d.m_ImpactIntensity = std::fmin(1.0f, d.m_ImpactIntensity + (std::fabs(vx) + std::fabs(vy)) / 6.0f);
  // Only hits from above or below count towards fall damage. A sideways hit has a speed of 0 here,
  // though it still raises the impact figures. The answer is true only when TwangCheck has stopped
  // the creature, and the caller must then skip its own rebound.
  const float v = (iDirection == 1 || iDirection == 3) ? std::fabs(vy) : 0.0f;
  int32_t iDamage = 0;
  if (d.m_FallDamageLevel != 0) {
    const bool bFallDamage = !MatchSpec::IsAlive() || MatchSpec::GetFallDamage();
    if (bFallDamage) {
      iDamage = ComputeFallDamage(v);
      d.m_LastImpactSpeed = v;
    } else if (IsCurrent() && v > m_Tun.fFallDamageMinVelocity && !IsInSimulation()) {
      // A match without fall damage ends the current creature's turn instead.
      if (BaseTurnEnder* pEnder = BaseTurnEnder::GetInstance()) pEnder->Signal(BaseFlowEnder::kEnd_Ended);
    }
  }
  // The sum is capped at 100000 by comparing before adding, so it cannot overflow when several
  // contacts fall between two updates: 99990 due plus 20 gives 100000.
  if (iDamage > 0 && IsInPlay(false, false)) {
    // Recorded on the worker; the next LogicUpdate adds it.
    d.m_FallDamageDue = d.m_FallDamageDue > 100000 - iDamage ? 100000 : d.m_FallDamageDue + iDamage;
    if (!IsInSimulation()) d.m_SpeechEvents |= 0x4000;
  }
  if (bTumbling && pOther != nullptr && pOther->getTaskType() == TaskType_Land) {
    d.m_LandingSoundPending = 1;
    d.m_ImpactSoundIntensity = GetImpactIntensity();
    if (iDamage > 0) return TwangCheck();
  }
  return false;
}

bool Zarn::TwangCheck() {
  Data& d = m_ZarnLd;
  const float vx = m_PhysLd.m_Velocity.x, vy = m_PhysLd.m_Velocity.y;
  const float fSpeedSq = vx * vx + vy * vy;
  // Looks for a fast and steep impact that stops the creature dead. The ratio tested below is the
  // cosine of the angle from straight down: a velocity of (3, 4) gives 0.8, which passes a limit
  // of 45 degrees. The test for zero speed guards that division when the minimum speed is set to
  // 0.
  if (fSpeedSq < m_Tun.fTwangMinSpeedSq) return false;
  if (fSpeedSq == 0.0f) {
    ZarnLocal::Report(__LINE__, "x * x + y * y != 0.0f");
    return false;
  }
  if (vy / std::sqrt(fSpeedSq) < m_Tun.fTwangCosMaxAngle) return false;
  const float x = m_PhysLd.m_Position.x, y = m_PhysLd.m_Position.y;
  // Searches upwards for free room, no farther than the impact speed: at 12.7 it tries the present
  // place and up to 12 units above. A free spot is only the condition for stopping; the creature
  // is not moved to it.
  const int32_t iReach = static_cast<int32_t>(std::fabs(vy));
  bool bFree = false;
  for (int32_t i = 0; i <= iReach && !bFree; ++i)
    bFree = QueryCollisionAt(x, y - static_cast<float>(i)) == nullptr;
  if (!bFree) return false;
  d.m_ImpactIntensity = d.m_MaxImpactX = d.m_MaxImpactY = 0.0f;
  SetVelocityXY(0.0f, 0.0f);
  SetSpin(0.0f);
  if (m_pPoser && !IsInSimulation()) m_pPoser->SetAction(12u);
  return true;
}

// The turn's instant replay scores how long a blasted creature flew: the
// whole seconds since it was blasted or since its previous contact.
void Zarn::NoteBlastedContact() {
  Data& d = m_ZarnLd;
  const TaskMan* pTaskMan = TaskMan::GetInstance();
  ReplayMan* pReplay = ReplayMan::GetInstance();
  if (pTaskMan == nullptr || pReplay == nullptr || GetZarnIndex() < 0) return;
  // The last contact is the replay's own note, outside the creature's
  // logical state: a blast after it starts the count afresh.
  const float fNow = pTaskMan->GetLogicalTime();
  const float fSince = m_fLastBlastedContact > d.m_BlastTime ? m_fLastBlastedContact : d.m_BlastTime;
  // Half a second is added so that the cast rounds to the nearest whole second: a flight of 2.7
  // seconds scores 3, one of 0.4 stays below 1 and is not reported.
  const float fSeconds = fNow - fSince + 0.5f;
  m_fLastBlastedContact = fNow;
  if (fSeconds >= 1.0f)
    pReplay->AddEvent(ReplaySeg::kType_ZarnBlasted, m_PhysLd.m_Position.x, m_PhysLd.m_Position.y,
                      static_cast<uint32_t>(GetZarnIndex()), static_cast<uint32_t>(fSeconds));
}

bool Zarn::Collide(PhysicsEntity* pOther, int32_t iDirection) {
  Data& d = m_ZarnLd;
  // The speeds are read before anything else because the cases below may set the velocity to 0.
  // Damage, the choice between sliding and prawning, and the facing are all judged by the speed
  // before the impact.
  const float vx = m_PhysLd.m_Velocity.x, vy = m_PhysLd.m_Velocity.y;
  // A gravestone knocked hard enough is heard by the next update.
  if (!IsInSimulation() && (d.m_ZarnFlags & kZarn_Removed)) {
    const float fSpeed = std::sqrt(vx * vx + vy * vy);
    if (fSpeed > 1.0f) {
      d.m_GraveImpactPending = 1;
      d.m_GraveImpactSpeed = std::fmin(fSpeed / 20.0f, 1.0f);
    }
  }
  // The current creature takes a crate it runs into, lands on or stands on:
  // the contact is noted here, in the physics step, and its next update
  // collects the crate.
  if (pOther != nullptr && TouchCrate(pOther, false, true)) return true;
  d.m_WalkingBlocked = 0;
  const int32_t s = GetStateOrPending();
  if (s == ZarnState_Blasted && !IsInSimulation()) NoteBlastedContact();
  // s keeps the old state although the change to Prawning is now queued, so the contact still goes
  // through the tumbling branch below.
  if (s == ZarnState_RopePrawning) {
    if (vy >= m_Tun.fPrawnVelY) ArmFallDamage();
    d.m_StatePending = ZarnState_Prawning;
  }
  if (s == ZarnState_Jumping || s == ZarnState_Falling || s == ZarnState_GadgetControl) {
    switch (iDirection) {
      case 1:
        if (pOther == nullptr || pOther->getTaskType() != TaskType_ZarnJumping) {
          SetVelocityXY(0.0f, 0.0f);
          SetSpin(0.0f);
          return true;
        }
        break;
      case 3:
        d.m_LandingSoundPending = 1;
        d.m_ImpactSoundIntensity = GetImpactIntensity();
        d.m_GadgetParams.m_InputFlags |= 1u;
        // Uses the speeds saved at the top and comes before the velocity is cleared. The last
        // argument is false, so a landing from a jump can hurt but does not go on to TwangCheck.
        ApplyImpactRules(iDirection, vx, vy, pOther, false);
        d.m_StatePending = ZarnState_Landing;
        SetVelocityXY(0.0f, 0.0f);
        SetSpin(0.0f);
        return true;
      case 2:
      case 4:
        // Hitting something sideways ends a jump or fall but not a gadget's control. The velocity
        // is left alone, and the general collision further down decides the rebound.
        if (s != ZarnState_GadgetControl) d.m_StatePending = ZarnState_Landing;
        SetSpin(0.0f);
        break;
      default: ZarnLocal::Report(__LINE__, "0&&\"invalid collision dir\""); break;
    }
  } else if (s == ZarnState_Blasted || s == ZarnState_RopePrawning || s == ZarnState_Sliding ||
             s == ZarnState_Prawning || s == ZarnState_Skimming) {
    if (s == ZarnState_Blasted && !IsInSimulation()) d.m_EventFlags |= kEvent_BlastedLanding;
    // The explosion's request is used up by the first contact: fall damage is armed here so that
    // ApplyImpactRules below can already charge for this impact.
    if (s == ZarnState_Blasted && d.m_ExplosionFallDamage) {
      ArmFallDamage();
      d.m_ExplosionFallDamage = 0;
    } else if (s == ZarnState_Blasted && pOther != nullptr && pOther->getTaskType() == TaskType_Land) {
      // Blasted by an explosion that asked for no fall damage: a hard
      // landing on land may stop it dead.
      d.m_LandingSoundPending = 1;
      d.m_ImpactSoundIntensity = GetImpactIntensity();
      if (TwangCheck()) return true;
    }
    if (ApplyImpactRules(iDirection, vx, vy, pOther, true)) return true;
  }
  const bool bHandled = PhysicsEntity::Collide(pOther, iDirection);
  const int32_t s2 = GetStateOrPending();
  if (s2 == ZarnState_Sliding || s2 == ZarnState_Prawning || s2 == ZarnState_Blasted || s2 == ZarnState_Skimming) {
    // A fast sideways impact keeps the creature tumbling, a slower one lets it slide: 12 gives
    // Prawning, 6 gives Sliding.
    const int32_t iNext = std::fabs(vx) >= 10.0f ? ZarnState_Prawning : ZarnState_Sliding;
    if (iNext != s2) d.m_StatePending = iNext;
  }
  const int32_t iTick = d.m_Walk.m_StartTick;
  if (iTick - d.m_FacingChangeTick > 10 && s2 != ZarnState_Jumping) {
    if (vx < -0.4f) d.m_Facing = -1;
    if (vx > 0.4f) d.m_Facing = 1;
    d.m_FacingChangeTick = iTick;
  }
  return bHandled;
}

bool Zarn::CollideWithEntity(PhysicsEntity* pMover, int32_t iDirection, bool bPush) {
  if (bPush) ZarnLocal::Report(__LINE__, "!bOverriddenPush");
  // The cases are tried in order: a crate is passed on but answered with false, then a creature
  // jumping up from below, then a tumbling creature, then this creature's own state. A creature
  // standing firmly takes none of them and answers false. A null mover gets the invalid type and
  // so matches none of the mover's cases.
  const int32_t iKind = pMover != nullptr ? pMover->getTaskType() : TaskType_Invalid;
  if (iKind == TaskType_Crate) {
    PhysicsEntity::CollideWithEntity(pMover, iDirection, true);
    return false;
  }
  if (IsJumpingUpInto(pMover)) return PhysicsEntity::CollideWithEntity(pMover, iDirection, true);
  if (iKind == TaskType_ZarnMoving && pMover->GetClass()->IsKindOf(&Zarn::c_class) &&
      ZarnLocal::IsTumbleState(static_cast<Zarn*>(pMover)->GetStateOrPending()))
    return PhysicsEntity::CollideWithEntity(pMover, iDirection, true);
  const int32_t s = GetStateOrPending();
  if (s == ZarnState_Jumping || ZarnLocal::IsTumbleState(s)) return PhysicsEntity::CollideWithEntity(pMover, iDirection, false);
  return false;
}

bool Zarn::IsJumpingUpInto(PhysicsEntity* pMover) {
  if (pMover == nullptr || pMover->getTaskType() != TaskType_ZarnJumping) return false;
  const float dx = pMover->GetLegacyPosition().x - m_PhysLd.m_Position.x;
  const float dy = pMover->GetLegacyPosition().y - m_PhysLd.m_Position.y;  // y grows downwards
  // The mover must be clearly below, and more below than beside. One 12 units lower and 5 to the
  // side counts; at 20 to the side it does not.
  return dy > 8.0f && std::fabs(dx) < std::fabs(dy);
}

bool Zarn::TransferMomentum(PhysicsEntity* pMover, int32_t iDirection) {
  if (pMover == nullptr) return false;
  const int32_t iKind = pMover->getTaskType();
  if (iKind == TaskType_Crate) {
    TouchCrate(pMover, true, false);
    return false;
  }
  // The contacts a mover's physics step collected are handed over in the
  // mover's own LogicUpdate (or, in an AI simulation, in the simulation's
  // step of the mover), never from a physics job: the creature's state
  // changes at once, on the thread that runs this creature's updates, in
  // the task tree's order. Nothing takes a sinking creature out of the sea.
  const bool bSinking = IsDrowning() || m_ZarnLd.m_StatePending == ZarnState_Drowning;
  // The physics jobs step entities side by side from the tick's start, so a
  // mover can meet this creature where it stood although both now move
  // apart. Such a contact pushes and exchanges nothing: a push there would
  // be handed back by the exchange, tick after tick, and both creatures
  // would speed up without end.
  const bool bApproaching = IsApproachedBy(*pMover);
  if (!bSinking && IsJumpingUpInto(pMover)) {
    SetState(ZarnState_Falling);
  } else if (!bSinking && bApproaching && iKind == TaskType_ZarnMoving &&
             pMover->GetClass()->IsKindOf(&Zarn::c_class)) {
    Zarn* pOther = static_cast<Zarn*>(pMover);
    if (ZarnLocal::IsTumbleState(pOther->GetStateOrPending())) PushedBy(*pOther);
  }
  // Read afresh, because SetState or PushedBy may just have sent this creature tumbling. For a
  // contact between bodies moving apart the answer is true although nothing was exchanged.
  const int32_t s = GetStateOrPending();
  if (s == ZarnState_Jumping || ZarnLocal::IsTumbleState(s))
    return bApproaching ? PhysicsEntity::TransferMomentum(pMover, iDirection) : true;
  return false;
}

bool Zarn::IsApproachedBy(PhysicsEntity& rMover) const {
  const CollisionVec2 moverPos = rMover.GetLegacyPosition(), moverVel = rMover.GetVelocity();
  const float dx = m_PhysLd.m_Position.x - moverPos.x, dy = m_PhysLd.m_Position.y - moverPos.y;
  const float vx = moverVel.x - m_PhysLd.m_Velocity.x, vy = moverVel.y - m_PhysLd.m_Velocity.y;
  // Positive when the relative velocity points along the line from the mover to this creature. A
  // mover 10 units to the left and 3 faster to the right gives 30; equal velocities give 0, which
  // does not count as approaching.
  return dx * vx + dy * vy > 0.0f;
}

void Zarn::PushedBy(Zarn& rOther) {
  Data& d = m_ZarnLd;
  const int32_t sOther = rOther.GetStateOrPending();
  if (ZarnLocal::IsTumbleState(GetStateOrPending()) && m_Tun.bNewCollisionVelocityTransfer) return;
  float fPush = rOther.m_PhysLd.m_Velocity.x;
  bool bApply = true;
  // Damps pushes between creatures that have tumbled for a long time without getting away. With a
  // decay of 0.5, the first push after the waiting time keeps half its strength and the next a
  // quarter, until it is too small to apply. UpdatePushFriction lifts the damping again.
  if (m_Tun.fPushFrictionDecay < 1.0f && d.m_PushFrictionTimer >= m_Tun.fPushFrictionMinPrawnSecs) {
    d.m_fZarnPushFriction *= m_Tun.fPushFrictionDecay;
    fPush *= d.m_fZarnPushFriction;
    bApply = std::fabs(fPush) >= 1e-9f;
  }
  if (bApply) ApplyImpulse(fPush, 0.0f, 0.0f);
  // The pushed creature joins in the other's kind of tumble, but the current creature only slides.
  if (GetStateOrPending() != sOther) SetState(IsCurrent() ? ZarnState_Sliding : sOther);
}

void Zarn::Rebound(PhysicsEntity* pOther) {
  if (pOther != nullptr && TouchCrate(pOther, false, true)) return;
  PhysicsEntity::Rebound(pOther);
  Data& d = m_ZarnLd;
  const float vx = m_PhysLd.m_Velocity.x, vy = m_PhysLd.m_Velocity.y;
  // One extra push along the rebound, for a creature marked for it. A rebound of (5, -7) sums to
  // 12, below 16, and gets an impulse of the same size. A faster rebound gets none and leaves the
  // mark for a later one.
  if (d.m_ReboundBoost && std::fabs(vx) + std::fabs(vy) < 16.0f) {
    d.m_ReboundBoost = 0;
    ApplyImpulse(vx, vy, 0.0f);
  }
}

void Zarn::UpdatePushFriction() {
  Data& d = m_ZarnLd;
  if (m_Tun.fPushFrictionDecay >= 1.0f) {
    if (d.m_fZarnPushFriction != 1.0f) ZarnLocal::Report(__LINE__, "m_Ld.m_fZarnPushFriction.Get() == 1.0f");
    return;
  }
  if (!ZarnLocal::IsTumbleState(GetStateOrPending())) return;
  // A timer of 0 marks the start of a stretch of tumbling, and its place is remembered. The time
  // goes on counting across several tumbles. Once the creature is far enough from that place, 100
  // units by the fallback, the timer and the friction start afresh, so creatures that really
  // travel are not damped.
  if (d.m_PushFrictionTimer == 0.0f) d.m_PushFrictionStart = {m_PhysLd.m_Position.x, m_PhysLd.m_Position.y};
  d.m_PushFrictionTimer += TaskMan::kLogicStep;
  const float dx = m_PhysLd.m_Position.x - d.m_PushFrictionStart.x, dy = m_PhysLd.m_Position.y - d.m_PushFrictionStart.y;
  if (dx * dx + dy * dy >= m_Tun.fPushFrictionResetDistSq) {
    d.m_PushFrictionTimer = 0.0f;
    d.m_fZarnPushFriction = 1.0f;
  }
}

// ---- damage, death, drowning ----

void Zarn::AddPendingDamage(int32_t iDamage, int32_t iType) {
  Data& d = m_ZarnLd;
  // A surrendered creature takes no more damage. The block below is for the real match: a current
  // creature that is hurt marks the damage in the turn's figures and ends its turn. In a
  // simulation the damage is counted without any of that.
  if (IsSurrendered()) return;
  if (!IsInSimulation() && iDamage > 0) {
    if (IsCurrent()) {
      if (BaseTurnStats* pStats = ZarnLocal::TurnStats()) pStats->SetZarnDamagePending(true);
      if (BaseTurnEnder* pEnder = BaseTurnEnder::GetInstance()) pEnder->Signal(BaseFlowEnder::kEnd_Ended);
    }
    d.m_EventFlags |= kEvent_Damage;
    d.m_RememberedDamage = iDamage;
    // Health about to fall below 30 shows the worried face.
    if (m_pPoser && GetHealth() - iDamage < 30) m_pPoser->SetFlag(ZarnPoser::kFlag_LowHealth, true);
  }
  d.m_AimState[2] = 0.0f;
  DestructibleEntity::AddPendingDamage(iDamage, iType);
}

void Zarn::TallyEvent(int32_t iKind, int32_t iAmount) {
  TallyMan* pTally = TallyMan::GetInstance();
  if (pTally == nullptr) return;
  ZarnEventInfo info;
  info.m_infoType = iKind;
  info.m_Zarn = static_cast<uint32_t>(GetZarnIndex());
  info.m_Team = static_cast<uint32_t>(GetTeamIndex());
  // An index of -1, when no creature has the turn, is carried as the largest unsigned value, so
  // readers must not use the field as an index without a check.
  info.m_ActingZarn = static_cast<uint32_t>(ZarnLocal::CurrentZarnIndex());
  info.m_ActingTeam = static_cast<uint32_t>(ZarnLocal::CurrentTeamIndex());
  info.m_Amount = static_cast<uint32_t>(iAmount);
  if (const BaseTurnStats* pStats = ZarnLocal::TurnStats(); pStats != nullptr)
    info.m_TurnNumber = static_cast<uint32_t>(pStats->GetTurnCount());
  // The weapon of the creature whose turn it is, as its damage is counted
  // (animal weapons are told apart by it).
  if (const ZarnMan* pZarns = ZarnMan::GetInstance(); pZarns != nullptr)
    if (const Zarn* pCurrent = pZarns->GetCurrentZarnEntity();
        pCurrent != nullptr && pCurrent->GetCurrentEquip() >= 0)
      info.m_Equipment = static_cast<uint32_t>(pCurrent->GetCurrentEquip());
  info.m_ExplosionKind = static_cast<uint32_t>(GetLastExplosionKind());
  pTally->TallyZarnEvent(info);
}

void Zarn::ApplyPendingDamage() {
  Data& d = m_ZarnLd;
  if (IsInSimulation()) {
    DestructibleEntity::ApplyPendingDamage();
    return;
  }
  // Read before the base class applies the damage, because the statistics, the number on the HUD,
  // the speech and the replay further down report this amount. Health is asked for again after
  // that call.
  const int32_t iTotal = GetTotalPendingDamage();
  const int32_t iCurrent = ZarnLocal::CurrentZarnIndex();
  const int32_t iCurTeam = ZarnLocal::CurrentTeamIndex();
  // Keeps a grudge for damage above the minimum. A victim from another team remembers the current
  // creature; if the current creature was itself after this victim, its grudge is settled and it
  // says so. Damage a creature does to itself is left out.
  if (iTotal > m_Tun.iRevengeMinimum && iCurrent != -1 && iCurrent != GetZarnIndex()) {
    if (GetTeamIndex() != iCurTeam) d.m_RevengeTarget = iCurrent;
    if (ZarnMan* pZarns = ZarnMan::GetInstance()) {
      Zarn* pCur = pZarns->GetZarnEntity(iCurrent);
      if (pCur != nullptr && pCur->GetRevengeTarget() == GetZarnIndex()) {
        pCur->SetRevengeTarget(-1);
        pCur->m_ZarnLd.m_SpeechEvents |= 0x0020;
      }
    }
  }
  // Hurt by the current creature from a vehicle or a static gun.
  if (iTotal > 0 && iCurrent != -1 && iCurrent != GetZarnIndex())
    d.m_SpeechEvents |= ZarnLocal::FromCurrentsSeat(0x0040, 0x0080);
  d.m_SpeechDamage = iTotal;
  if (iTotal > 0) {
    BaseTurnStats* pTurn = ZarnLocal::TurnStats();
    // Damage dealt while creatures are still being placed is not credited to a team. Outside
    // placement it counts only when the victim is neither on the current team nor allied with it.
    if (pTurn == nullptr || !pTurn->IsInPlacement()) {
      BaseRoundStats* pRound = BaseRoundStats::GetInstance();
      const bool bOtherAlliance = iCurTeam >= 0 && iCurTeam < 6 && GetTeamIndex() >= 0 &&
                                  !(MatchSpec::IsAlive() && MatchSpec::AreTeamsAllied(static_cast<uint32_t>(iCurTeam),
                                                                                    static_cast<uint32_t>(GetTeamIndex()))) &&
                                  iCurTeam != GetTeamIndex();
      if (pRound != nullptr && bOtherAlliance) pRound->IncrementTeamDamageDealt(iCurTeam, iTotal);
    }
    TallyEvent(ZarnEventInfo::kDamaged, iTotal);
  }
  // A creature at 1000 health cannot be hurt: no number rises from it.
  if (ZarnHUDMan* pHud = ZarnHUDMan::GetInstance(); pHud != nullptr && GetHealth() != 1000 && iTotal > 0) {
    const CollisionVec2 pos = GetPosition();
    pHud->ShowDamage(pos.x, pos.y, 0.0f, static_cast<uint32_t>(iTotal));
  }
  DestructibleEntity::ApplyPendingDamage();
  if (ZarnSpeechMan* pSpeech = ZarnSpeechMan::GetInstance(); pSpeech != nullptr && iTotal > 0)
    pSpeech->OnDamaged(GetZarnIndex(), iTotal);
  // The team's health has changed: the HUD shows its health panel again.
  if (BaseTurnStats* pTurn = ZarnLocal::TurnStats(); pTurn != nullptr && iTotal > 0) pTurn->RequestTeamPanelRefresh();
  int32_t iEscape = 0;
  GameOptions::GetInt("Replay_EscapeDeathDamage", iEscape);
  // A narrow escape is exactly 1 health left after a hit of at least the option's size. Without
  // the option the limit is 0, and any real damage that leaves 1 qualifies.
  const bool bEscaped = GetHealth() == 1 && iTotal >= iEscape && iTotal > 0;
  if (bEscaped) d.m_EventFlags |= kEvent_EscapedDeath;
  // The turn's instant replay scores the damage and a narrow escape.
  if (ReplayMan* pReplay = ReplayMan::GetInstance(); pReplay != nullptr && iTotal > 0 && GetZarnIndex() >= 0) {
    const uint32_t uZarn = static_cast<uint32_t>(GetZarnIndex());
    const float fX = m_PhysLd.m_Position.x, fY = m_PhysLd.m_Position.y;
    pReplay->AddDamageEvent(uZarn, static_cast<uint32_t>(iTotal), fX, fY);
    if (bEscaped && !IsDying()) pReplay->AddEvent(ReplaySeg::kType_EscapeDeath, fX, fY, uZarn, 0);
  }
}

void Zarn::ClearPendingDamage() {
  DestructibleEntity::ClearPendingDamage();
  if (!HasActivity()) return;
  if (IsDying())
    SetActivityInterest(Interest::kInterest_High);
  else if (IsCurrent() && HasPendingDamage())
    SetActivityInterest(m_aTurnInterest[4]);
  else
    SetActivityInterest(Interest::kInterest_None);
}

bool Zarn::IsTeamOut() {
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  return pZarns != nullptr && GetTeamIndex() >= 0 && pZarns->CountActive(GetTeamIndex()) == 0;
}

void Zarn::CountLoss() {
  BaseRoundStats* pRound = BaseRoundStats::GetInstance();
  if (pRound == nullptr || GetTeamIndex() < 0) return;
  // The loss is counted for this creature's team in any case, but a kill is credited only to a
  // different team that is not allied. Drowning and kamikaze deaths are counted here as well.
  pRound->AddTeamZarnsLost(GetTeamIndex(), 1);
  const int32_t iCurTeam = ZarnLocal::CurrentTeamIndex();
  if (iCurTeam >= 0 && iCurTeam < 6 && iCurTeam != GetTeamIndex() &&
      !(MatchSpec::IsAlive() &&
        MatchSpec::AreTeamsAllied(static_cast<uint32_t>(iCurTeam), static_cast<uint32_t>(GetTeamIndex()))))
    pRound->AddTeamKills(iCurTeam, 1);
}

bool Zarn::TakeDamage(int32_t iDamage, int32_t iType, int32_t iSimulationID) {
  const bool bTaken = PhysicsEntity::TakeDamage(iDamage, iType, iSimulationID);
  // Damage in the real match throws the creature off a static gun, whether or not the base class
  // took the damage. A mobile vehicle's occupant keeps its seat.
  if (iSimulationID == ExplosionDesc::kInvalidSimID && IsUsingStaticGun()) LeaveVehicle(ZarnState_Standing);
  return bTaken;
}

bool Zarn::ScheduleDeath() {
  Data& d = m_ZarnLd;
  if (!CanScheduleDeath()) return false;
  // The seat is left first. SetState reports a change out of a vehicle whose index is still set,
  // and the vehicle must not be left with a dying occupant.
  if (IsInVehicle() || IsUsingStaticGun()) LeaveVehicle(ZarnState_Standing);
  if (!IsInSimulation()) {
    // Killed by the current creature from a vehicle or a static gun.
    if (ZarnLocal::CurrentZarnIndex() != GetZarnIndex())
      d.m_SpeechEvents |= ZarnLocal::FromCurrentsSeat(0x0200, 0x0400);
    d.m_SpeechEvents |= 0x0800;
    d.m_DeathSoundPending = 1;
    // Set before the base class schedules the death, because the delay comes from the poser
    // through GetDeathDelay.
    if (m_pPoser) m_pPoser->SetAction(ZarnPoser::kDying);
    CountLoss();
    TallyEvent(ZarnEventInfo::kKilled, 0);
    if (!IsSurrendered()) {
      d.m_EventFlags |= kEvent_Died;
      d.m_DeathCause = kDeath_Damage;
      if (IsTeamOut()) d.m_EventFlags |= kEvent_TeamOut;
    }
    if (ReplayMan* pReplay = ReplayMan::GetInstance(); pReplay != nullptr && GetZarnIndex() >= 0) {
      const uint32_t uZarn = static_cast<uint32_t>(GetZarnIndex());
      const float fX = m_PhysLd.m_Position.x, fY = m_PhysLd.m_Position.y;
      pReplay->AddKilledEvent(uZarn, 0, IsCurrent(), fX, fY);
      if (IsTeamOut()) pReplay->AddEvent(ReplaySeg::kType_TeamEliminated, fX, fY, uZarn, 0);
    }
    if (ZarnHUDMan* pHud = ZarnHUDMan::GetInstance()) pHud->SuspendZarnPanel(GetZarnIndex());
    ZarnLocal::AnnounceLoss(ZarnLocal::kComment_Died, *this);
  }
  const bool bScheduled = DestructibleEntity::ScheduleDeath();
  // The death waits for the dying clip (its length is the delay).
  if (bScheduled && !IsInSimulation())
    MatchFlowLog("Zarn: creature %d dies over %.2f s", static_cast<int>(GetZarnIndex()),
                 static_cast<double>(GetDeathDelay()));
  SetState(ZarnState_LandDieing);
  return bScheduled;
}

void Zarn::KamikazeDeath() {
  Data& d = m_ZarnLd;
  if (!IsInSimulation()) {
    if (ZarnHUDMan* pHud = ZarnHUDMan::GetInstance()) pHud->SuspendZarnPanel(GetZarnIndex());
    CountLoss();
    TallyEvent(ZarnEventInfo::kKilled, 0);
    if (!IsSurrendered()) {
      d.m_EventFlags |= kEvent_Died;
      d.m_DeathCause = kDeath_Kamikaze;
    }
    if (IsTeamOut()) d.m_EventFlags |= kEvent_TeamOut;
    ZarnLocal::AnnounceLoss(ZarnLocal::kComment_Died, *this);
    SetCollisionTypeMask(0);
    if (HasActivity()) SetActivityInterest(Interest::kInterest_None);
    // RemoveFromPlay returns early while the current creature's equipment is in use, and it is not
    // called in a simulation. The SetState at the end of this function gives the Dead state in
    // those cases too; after a full removal it changes nothing, as Dead is final.
    RemoveFromPlay();
  }
  Explode(GetLegacyPosition());
  SetState(ZarnState_Dead);
}

bool Zarn::GetExplosionDesc(ExplosionDesc& desc, const CollisionVec2& point) {
  // Without a death explosion in the options the description has no reach:
  // an explosion of no range is refused by the explosion manager.
  if (!m_DeathExplosion.m_RangeSet || !(m_DeathExplosion.m_Range > 0.0f)) return false;
  desc = m_DeathExplosion;
  desc.SetPosition(point.x + m_DeathExplosion.m_X, point.y + m_DeathExplosion.m_Y);
  desc.CalculateRange();
  // The creature's own collision id groups its death blast for the
  // repeat-hit rules, as a crate's or a payload's launcher's does.
  desc.m_DamageGroup = GetCollisionID(0);
  return true;
}

// Without a poser there is no dying clip to wait for, so a simulation copy's delay is 0.
float Zarn::GetDeathDelay() { return m_pPoser ? m_pPoser->GetDeathDelay() : 0.0f; }

bool Zarn::IsOutOfPlay() {
  // The gravestone is still in the world, but the removed flag makes it count as out of play.
  return DestructibleEntity::IsOutOfPlay() || (m_ZarnLd.m_ZarnFlags & kZarn_Removed) != 0;
}

void Zarn::RemoveFromPlay() {
  Data& d = m_ZarnLd;
  BaseTurnStats* pTurn = ZarnLocal::TurnStats();
  // Equipment still in use may depend on its creature, so the removal is put off and nothing has
  // changed; a caller that needs it has to ask again later.
  if (IsCurrent() && pTurn != nullptr && pTurn->IsEquipInUse()) return;
  LeaveVehicle(ZarnState_Dead);
  if (d.m_State != ZarnState_Dead) {
    // Asked before SetState, which overwrites the answer. A drowned creature goes through the base
    // class removal and returns; any other one stays behind as a gravestone and is flagged at the
    // end.
    const bool bWasDrowning = IsDrowning();
    SetState(ZarnState_Dead);
    if (bWasDrowning) {
      PhysicsEntity::RemoveFromPlay();
      return;
    }
  }
  if (HasActivity()) RemoveActivity();
  // The removal hook ends a scheduled death: the gravestone stays in the
  // world, and a death still scheduled would set off its explosion again at
  // every update.
  OnRemovedFromPlay();
  d.m_ZarnFlags |= kZarn_Removed;
}

void Zarn::OnEnteredSea() {
  Data& d = m_ZarnLd;
  PhysicsEntity::OnEnteredSea();
  if (IsInSimulation() || !IsInPlay(false, false) || !CanScheduleDeath() || IsInVehicle()) return;
  // The timer is filled before Drowning is queued. LogicUpdate lets go of the turn once the timer
  // is 0, so an empty timer would end the wait too early. Occupants of vehicles do not get this
  // far.
  d.m_DrowningTimer = m_Tun.fDrowningTimeout;
  d.m_InSea = 1;
  d.m_StatePending = ZarnState_Drowning;
}

void Zarn::StartDrowning() {
  Data& d = m_ZarnLd;
  if (d.m_State != ZarnState_Drowning) ZarnLocal::Report(__LINE__, "GetState() == ZarnState_Drowning");
  SetCollisionTypeMask(0x40000);
  if (IsInSimulation()) return;
  if (ZarnHUDMan* pHud = ZarnHUDMan::GetInstance()) pHud->SuspendZarnPanel(GetZarnIndex());
  // A surrendered creature is still tallied and counted as a loss below, but it does not raise the
  // died event a second way. No death is scheduled here: DrowningStep uses up the health once the
  // timer has run out.
  if (!IsSurrendered()) {
    // The replay's died and team-out events, as a death by damage reports.
    d.m_EventFlags |= kEvent_Died;
    d.m_DeathCause = kDeath_Drowned;
    if (IsTeamOut()) d.m_EventFlags |= kEvent_TeamOut;
  }
  TallyEvent(ZarnEventInfo::kDrowned, 0);
  TallyEvent(ZarnEventInfo::kKilled, 0);
  CountLoss();
  ZarnLocal::AnnounceLoss(ZarnLocal::kComment_Drowned, *this);
}

void Zarn::DrowningStep() {
  Data& d = m_ZarnLd;
  if (d.m_DrowningTimer > 0.0f) {
    d.m_DrowningTimer = std::fmax(0.0f, d.m_DrowningTimer - TaskMan::kLogicStep);
    return;
  }
  const int32_t iPending = GetHealth() == kUnlimitedHealth ? GetPendingDamage(1) : GetTotalPendingDamage();
  // What is already recorded but not yet added is taken off too, or a second job step before the
  // next update would charge it twice. With 100 health and 30 pending, the first pass records 70
  // and the next finds 100 - 30 - 70 = 0.
  const int32_t iDamage = GetHealth() - iPending - d.m_DrownDamageDue;
  // Recorded here on the worker; the next LogicUpdate adds it.
  if (iDamage > 0) d.m_DrownDamageDue += iDamage;
}

bool Zarn::ApplyExplosion(const ExplosionDesc& desc) {
  if (!IsInPlay(false, false) || IsDying() || IsDrowning() || IsInVehicle() || getTaskType() == TaskType_ZarnKamikazing)
    return false;
  // The base class decides whether the explosion reaches the creature and moves it; the rest
  // applies only after a hit.
  if (!PhysicsEntity::ApplyExplosion(desc)) return false;
  Data& d = m_ZarnLd;
  // Blown off the rope when the explosion reaches it (its let-go request
  // goes to the rope at the next gadget exchange), else tumbling. Another
  // simulation's explosion moves the creature but does not blast it.
  if (IsInPlay(false, false) && desc.m_SimulationID == GetSimulationID()) {
    // Has to be set before the creature can touch anything: Collide arms fall damage at the first
    // contact if this is 1, and clears it.
    d.m_ExplosionFallDamage = desc.m_ZarnFlag ? 1 : 0;
    Blast(RopeHitByExplosion(desc));
  }
  // The first creature of the real match that one explosion reaches asks
  // for its be-hit line; the explosion is marked so no other one does.
  if (!IsInSimulation() && desc.m_SimulationID == ExplosionDesc::kInvalidSimID && !desc.m_ZarnReacted &&
      (d.m_ZarnFlags & kZarn_Removed) == 0) {
    d.m_SpeechRequests |= kSpeech_BeHit;
    desc.m_ZarnReacted = true;
  }
  return true;
}

bool Zarn::ApplyFireExplosion(const ExplosionDesc& desc) {
  if (!IsInPlay(false, false) || IsDying() || IsDrowning() || IsInVehicle() || getTaskType() == TaskType_ZarnKamikazing)
    return false;
  // A main-game fire marks the creature burnt first: its poser's burn tint
  // runs, and it says so.
  if (desc.m_SimulationID == ExplosionDesc::kInvalidSimID && !IsInSimulation()) {
    if (m_pPoser) m_pPoser->StartTint(ZarnPoser::kBurnTint);
    m_ZarnLd.m_SpeechEvents |= 0x0010;
  }
  return ApplyExplosion(desc);
}

bool Zarn::IsBurnt() const {
  const ZarnPoser* pPoser = m_pPoser.Get();
  return pPoser != nullptr && pPoser->GetFlag(ZarnPoser::kFlag_BurnTint);
}

int32_t Zarn::GetEffectValue() const {
  const ZarnPoser* pPoser = m_pPoser.Get();
  return pPoser != nullptr ? static_cast<int32_t>(pPoser->GetAction()) : -1;
}

void Zarn::LeaveRope() {
  if (!IsOnRope()) return;
  PhysicsEntity::LeaveRope();
  // A creature that has entered the sea or has landed is not sent tumbling, because the sea or the
  // landing decides its next state.
  if (m_ZarnLd.m_InSea == 0 && m_PhysLd.m_Landed != kLanded) SetState(ZarnState_RopePrawning);
}

void Zarn::Blast(bool bOnRope) {
  Data& d = m_ZarnLd;
  if (m_Tun.bFallDamageAfterExplosions) ArmFallDamage();
  if (bOnRope) {
    SetState(ZarnState_RopePrawning);
    d.m_GadgetStatus |= 1u << kGadgetStatusLetGo;
  } else {
    SetState(ZarnState_Blasted);
    const TaskMan* pTaskMan = TaskMan::GetInstance();
    // NoteBlastedContact counts the flight time from here. A simulation stores 0, so its block
    // does not take up the real match's clock.
    d.m_BlastTime = (IsInSimulation() || pTaskMan == nullptr) ? 0.0f : pTaskMan->GetLogicalTime();
    // JobStep measures from this place how far the creature was thrown. On the rope branch neither
    // the time nor the place is recorded.
    d.m_BlastPosition = {m_PhysLd.m_Position.x, m_PhysLd.m_Position.y};
  }
}

void Zarn::SetPoisoned(int32_t iAmount) {
  // A creature already poisoned keeps its first dose; a further one is ignored until it is cured.
  if (IsPoisoned()) return;
  m_ZarnLd.m_Poison = iAmount;
  if (!IsInSimulation()) {
    TallyEvent(ZarnEventInfo::kPoisoned, iAmount);
    if (m_pPoser) m_pPoser->SetFlag(ZarnPoser::kFlag_Poisoned, true);
  }
}

void Zarn::ApplyPoison() {
  if (!IsPoisoned()) return;
  const int32_t iHealth = GetHealth();
  // Health 50 with a dose of 10 goes to 40. Health 5 would go to -5 and is held at 1, so the
  // damage is 4. At health 1 nothing is left to take and no damage is added.
  const int32_t iAfter = iHealth - m_ZarnLd.m_Poison > 1 ? iHealth - m_ZarnLd.m_Poison : 1;
  const int32_t iDamage = iHealth - iAfter;
  // Poison never kills: it stops at 1.
  if (iDamage > 0) AddPendingDamage(iDamage, 0);
}

void Zarn::CurePoison() {
  m_ZarnLd.m_Poison = 0;
  if (m_pPoser && !IsInSimulation()) m_pPoser->SetFlag(ZarnPoser::kFlag_Poisoned, false);
}

void Zarn::SetSurrendered(bool bOn) {
  Data& d = m_ZarnLd;
  if (!IsInPlay(false, false) || IsDying() || IsDrowning() || IsSurrendered() == bOn) return;
  if (bOn) {
    LeaveVehicle(ZarnState_Standing);
    // Raised after the vehicle has been left and before the state changes. From here on
    // AddPendingDamage turns away further damage.
    d.m_ZarnFlags |= kZarn_Surrendered;
    if (m_pPoser) m_pPoser->SetAction(ZarnPoser::kSurrender);
    d.m_SpeechEvents |= 0x0800;
    if (!IsInSimulation())
      if (ZarnHUDMan* pHud = ZarnHUDMan::GetInstance()) pHud->SuspendZarnPanel(GetZarnIndex());
    SetState(ZarnState_Surrendered);
  } else {
    d.m_ZarnFlags = static_cast<uint8_t>(d.m_ZarnFlags & ~kZarn_Surrendered);
  }
}

// ---- snapshot data ----

bool Zarn::IsValidData(const Data& d) {
  // Checks the fields that are later used as indices, loop limits or factors. ZarnState_MAX is
  // allowed as a state because it stands for "none".
  auto stateOk = [](int32_t s) { return s >= 0 && s <= ZarnState_MAX; };
  auto indexOk = [](int32_t i, int32_t iMax) { return i >= -1 && i < iMax; };
  if (!stateOk(d.m_State) || !stateOk(d.m_StatePending)) return false;
  // Team and unit are stored plus one, so the limits admit teams 0 to 5 as 1 to 6 and units 0 to 7
  // as 1 to 8; -1 is the value before SetUp.
  if (!indexOk(d.m_ZarnIndex, ZarnMan::kMaxZarns) || !indexOk(d.m_TeamPlus1, 7) || !indexOk(d.m_IndexInTeamPlus1, 9))
    return false;
  if (!indexOk(d.m_VehicleIndex, 64) || !indexOk(d.m_NearbyVehicle, 64) || !indexOk(d.m_RevengeTarget, ZarnMan::kMaxZarns))
    return false;
  auto equipOk = [](int32_t e) { return e >= 0 && e <= 255; };
  if (!equipOk(d.m_CurrentEquip) || !equipOk(d.m_RequestedEquip) || !equipOk(d.m_SetUpEquip)) return false;
  if (d.m_TouchedCrateCount < 0 || d.m_TouchedCrateCount > 2) return false;
  // The facing is used as a factor in walking, jumping and the tumble's frame, so only the two
  // directions are accepted; 0 would leave a forward jump without sideways speed.
  if (d.m_Facing != -1 && d.m_Facing != 1) return false;
  if (d.m_JumpKind < 0 || d.m_JumpKind > 2 || d.m_Walk.m_CycleIndex < -1) return false;
  if (d.m_JobArmed > 1 || !std::isfinite(d.m_JobTime)) return false;
  if (d.m_DrownDamageDue < 0 || d.m_FallDamageDue < 0 || d.m_Poison < 0 || d.m_FallDamageLevel < 0) return false;
  for (int32_t r : d.m_MoveRequests)
    if (r != 0 && r != 1) return false;
  // The walk's counters drive loops and table lookups: finite and small.
  auto within = [](float f, float fMax) { return std::isfinite(f) && std::fabs(f) <= fMax; };
  const WalkState& w = d.m_Walk;
  // The rate and accumulator limits bound the step loop in UpdateMoveRequests. The phase may not
  // be negative, because its whole part is compared with a cycle index in which -1 means a fresh
  // walk.
  if (!within(w.m_Rate, 16.0f) || !within(w.m_Accumulator, 16.0f) || !within(w.m_Phase, 1e6f) || w.m_Phase < 0.0f ||
      !within(w.m_SpeedFactor, 16.0f) || !within(w.m_BaseX, 1e6f) || !within(w.m_Distance, 1e9f))
    return false;
  if (w.m_Direction < -1 || w.m_Direction > 1) return false;
  // The gadget record's power value plus one: finite, 0 for none.
  if (!within(d.m_GadgetPowerPlus1, 1e6f) || d.m_GadgetPowerPlus1 < 0.0f) return false;
  if (!within(d.m_JumpTime, 1e9f) || !within(d.m_AftertouchScale, 1e6f) || !within(d.m_AftertouchInput, 1e6f) ||
      !within(d.m_DrowningTimer, 1e6f) || !within(d.m_AimInput, 1e6f) || !within(d.m_LegacyAnim.m_Rate, 1e9f) ||
      !within(d.m_LegacyAnim.m_Progress, 1e9f) || !within(d.m_fZarnPushFriction, 1e6f) ||
      !within(d.m_PushFrictionTimer, 1e9f))
    return false;
  return true;
}

// The rope's points past its count and the reserved bytes are left out: no
// rule reads them (the rope is walked below its count, and points are
// zeroed as the count grows past them; the reserved bytes are never used).
template <class AddFn>
void Zarn::AddSummedBlock(AddFn&& add) const {
  const auto* p = reinterpret_cast<const uint8_t*>(&m_ZarnLd);
  constexpr uint32_t kRopeAt = offsetof(Data, m_RopeData), kAfterRope = kRopeAt + sizeof(Data::m_RopeData);
  // The count belongs to the base class's block and may come from a restore, so it is clamped
  // before it sets a length. With 3 points the first range ends after the third, and the second
  // starts behind the full rope array. A new logical field has to stand before m_Reserved to be
  // included in the sum.
  const int32_t iPoints = std::clamp(m_PhysLd.rope_count, 0, kMaxRopePoints);
  add(p, kRopeAt + static_cast<uint32_t>(sizeof(RopePoint)) * static_cast<uint32_t>(iPoints));
  add(p + kAfterRope, offsetof(Data, m_Reserved) - kAfterRope);
}

FLOW_DATA_DEFINE_CHAIN_SUMMED(Zarn, PhysicsEntity, m_ZarnLd)

uint32_t Zarn::RestoreData(const uint8_t* pIn) {
  if (!HasLogicalData()) return 0;
  Data incoming;
  // Copied into a local first, because the incoming bytes need not be aligned for Data and must be
  // checked before anything of the creature is overwritten.
  std::memcpy(&incoming, pIn, kOwnDataSize);
  // A block from outside is checked before use and refused whole when bad.
  if (IsValidData(incoming))
    FlowData::Restore(this, "Zarn", &m_ZarnLd, pIn, kOwnDataSize);
  else
    ZarnLocal::Report(__LINE__, "0 && \"restored Zarn block refused\"");
  // The length is counted even when the block was refused, so that the base class still finds its
  // own data behind it and the reader stays in step.
  return kOwnDataSize + PhysicsEntity::RestoreData(pIn + kOwnDataSize);
}

std::string Zarn::GetDataMemberName(uint32_t uOffset) {
  constexpr uint32_t kAll = kOwnDataSize + PhysicsEntity::kOwnDataSize + DestructibleEntity::kOwnDataSize;
  // Offsets run through this class's block and those of the two base classes in turn. Anything
  // beyond belongs to TaskObject, whose offsets start at 0 again.
  if (uOffset < kAll) return GetClass()->GetName();
  return TaskObject::GetDataMemberName(uOffset - kAll);
}

void Zarn::GetChecksumText(std::string& strOut) {
  std::string strBase;
  PhysicsEntity::GetChecksumText(strBase);
  char sz[16];
  std::snprintf(sz, sizeof(sz), " %08x ", LogicalData::Checksum(&m_ZarnLd, kOwnDataSize));
  strOut = sz + strBase;
}

void Zarn::RegisterLogicalRanges() {
  PhysicsEntity::RegisterLogicalRanges();
  Property::RegisterLogicalRange(&m_ZarnLd, &m_ZarnLd + 1);
}

void Zarn::PostRestoreSnapshot() {
  // The poser is a child in the tree: it takes its pose afresh in its own
  // PostRestoreSnapshot.
  PhysicsEntity::PostRestoreSnapshot();
  // The last be-hit line's time is kept outside the block: a restore that
  // takes the clock back (a round restarted from its start) forgets a line
  // said in the time it undoes, or the next one would wait on it.
  if (const TaskMan* pTaskMan = TaskMan::GetInstance();
      pTaskMan != nullptr && m_fLastBeHitTime > pTaskMan->GetLogicalTime())
    m_fLastBeHitTime = kNoBeHitYet;
}

ActivityOwner Zarn::GetActivityOwner() {
  const int32_t iIndex = m_ZarnLd.m_ZarnIndex;
  // Before SetUp the index is -1 and cannot name an owner, so the base class answers instead.
  return iIndex >= 0 ? ActivityOwner::Of(kActivitySource_Zarn, static_cast<uint32_t>(iIndex))
                     : DestructibleEntity::GetActivityOwner();
}

void Zarn::Peek(uint32_t uFourCC, TrackableQuery& query, uint32_t uArgument) {
  // (The poser's own answers join with the poser; the least form has none.)
  PhysicsEntity::Peek(uFourCC, query, uArgument);
  // Steps in only when the base class has neither completed the query nor given it a type, so its
  // answers are not overwritten.
  if (!(query.m_Flags & TrackableQuery::kComplete) && query.m_Type == TrackableQuery::kt_Unset &&
      uFourCC == FourCC("Off2")) {
    query.SetVector2(0.0f, 0.0f);
    query.m_Flags |= TrackableQuery::kComplete;
  }
}

void Zarn::Poke(uint32_t uFourCC, TrackableQuery& query, uint32_t uArgument) {
  // (The poser takes pokes first once it is more than a least form.)
  (void)uArgument;
  if (!(query.m_Flags & TrackableQuery::kComplete) && query.m_Type != TrackableQuery::kt_Unset &&
      uFourCC == FourCC("Pos2"))
    SetPositionXY(query.m_Value[0], query.m_Value[1]);
}
