/*
 * Places a round's creatures in two phases, both driven by LogicUpdate. The static phase puts
 * creatures at fixed or searched positions in one step and suspends those that are to teleport.
 * The teleport phase then gives each of those a short turn: hot seat, target choice or automatic
 * placement, damage and deaths, a calm-down, then the next creature. The state machines, timers
 * and the count of creatures still to place live in m_Ld, which is saved and restored as a block.
 * Initialize sets that count, static placement lowers it first, and the teleport phase runs on
 * what is left.
 */
#include "game/creatures/BaseZarnPlacerLogic.h"

#include <cmath>
#include <cstring>

#include "game/app/GameOptions.h"
#include "game/audio/SoundMan.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/effects/EffectsMan.h"
#include "game/frontend/ZarnHUDMan.h"
#include "game/gadgets/TargetHelper.h"
#include "game/input/UserMan.h"
#include "game/equipment/BasePayload.h"
#include "game/equipment/ExplosionDesc.h"
#include "game/equipment/ExplosionMan.h"
#include "game/equipment/PayloadEnum.h"
#include "game/equipment/PayloadMan.h"
#include "game/match/ActivityMan.h"
#include "game/match/BaseFlowEnder.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseRoundEnder.h"
#include "game/match/BaseRoundStats.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/netplay/NetGame.h"
#include "game/netplay/Platform.h"
#include "game/render/CameraMan.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/TaskMan.h"
#include "game/teams/TeamLogic.h"
#include "game/world/BuildingMan.h"
#include "game/world/LandscapeMan.h"
#include "game/world/PhysicsMan.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"

inline constexpr GUID CLSID_BaseZarnPlacerLogic = {
    0x5D613C01, 0xF8D5, 0x4958, {0xBA, 0x52, 0x53, 0xF1, 0x6D, 0x6C, 0xF1, 0x4E}};

static const QebClassInfo s_BaseZarnPlacerLogicInfo = {"BaseZarnPlacerLogic",
                                                       0,
                                                       sizeof(BaseZarnPlacerLogic),
                                                       &CLSID_BaseZarnPlacerLogic,
                                                       &g_GameUnit,
                                                       0,
                                                       0,
                                                       0,
                                                       nullptr,
                                                       nullptr};
XEntityClass BaseZarnPlacerLogic::c_class(&s_BaseZarnPlacerLogicInfo, &BaseEntity::c_class,
                                          &QebCreateTracked<BaseZarnPlacerLogic>, kCategoryEntity, nullptr);

namespace BaseZarnPlacerLogicLocal {

void Report(int iLine, const char* pszText) { QebAssertFailed("BaseZarnPlacerLogic.cpp", iLine, pszText); }

// Bit 11, so 0x800. The same bit is part of the 0xA04 avoid mask in PlaceZarn, where sentry guns
// get a second check with a radius of their own.
constexpr uint32_t kSentryGunMask = 1u << 11;  // TaskType_SentryGun
// The step that LogicUpdate returns and that the hot seat, placing and settle clocks count by.
// They add or subtract this constant rather than measure time, so a different update rate would
// stretch or shrink them.
constexpr float kLogicInterval = 1.0f / 60.0f;
constexpr GUID CLSID_TargetHelper = {0x0E33FA97, 0xD1EB, 0x4F63, {0xBF, 0x0B, 0x45, 0xF7, 0x86, 0x6D, 0x0D, 0x9D}};
// Equals (1 << 11) - 1, one bit for each user number from 0 to 10; SetupTurnNodeUserMask checks a
// user against the same 11 before shifting.
constexpr uint32_t kFullUserMask = 2047;  // the eleven GUI users
// The first edges of the placement inputs (a press in either direction).
constexpr uint8_t kPressEdges = 0x80 | 0x20;

// The position in this list is the channel number that AnyInputEdge passes to GetState, so the
// list has to stay in step with kNumInputs.
const char* const kInputNames[BaseZarnPlacerLogic::kNumInputs] = {
    "TargetSelect", "TargetLeftRight", "TargetUpDown", "TargetUp", "TargetDown", "TargetLeft", "TargetRight"};
GadgetChannelMap g_ChannelMap(kInputNames, BaseZarnPlacerLogic::kNumInputs);

// Without a live match set-up both questions answer false: the game counts as local and the team
// as human.
bool IsNetworkGame() { return MatchSpec::IsAlive() && MatchSpec::GetIsNetworkGame(); }
bool IsComputerTeam(uint32_t uTeam) { return MatchSpec::IsAlive() && MatchSpec::IsAITeam(uTeam); }

// A helper clock: missing, not a number, negative or too long takes the
// default.
float ReadClock(const QebScript::Datum* pTree, const char* pszKey, float fDefault) {
  float f = fDefault;
  if (pTree == nullptr || FAILED(QebScript::ToNumber(pTree, pszKey, f))) return fDefault;
  // The finite test has to be there because a NaN fails both comparisons and would otherwise pass
  // as a valid time. Zero is accepted and makes the clock run out at once.
  if (!std::isfinite(f) || f < 0.0f || f > BaseZarnPlacerLogic::kMaxHelperTime) return fDefault;
  return f;
}

// The placement mode of a creature's match set-up; 3 (not placed) without one.
uint32_t PlacementModeOf(int32_t iTeam, int32_t iUnit) {
  // Negative indexes are caught before the casts, which would turn -1 into a huge unsigned team or
  // unit number.
  if (!MatchSpec::IsAlive() || iTeam < 0 || iUnit < 0) return BaseZarnPlacerLogic::kMode_NotPlaced;
  return static_cast<uint32_t>(
      MatchSpec::GetZarnPlacementMode(static_cast<uint32_t>(iTeam), static_cast<uint32_t>(iUnit)));
}

// The placement radius of the first pooled payload of a kind, 1 without one.
float PooledRadius(int32_t iKind) {
  const PayloadMan* pPayloads = PayloadMan::GetInstance();
  BasePayload* pTemplate = pPayloads != nullptr ? pPayloads->GetPayloadTemplate(iKind) : nullptr;
  const float fRadius = pTemplate != nullptr ? pTemplate->GetPlacementAvoidRadius() : 0.0f;
  // Written as "greater than zero" so that a missing template, a zero and a negative radius all
  // end up as 1, and the range checks built on it keep a real extent.
  return fRadius > 0.0f ? fRadius : 1.0f;
}

}  // namespace BaseZarnPlacerLogicLocal

namespace ZPL = BaseZarnPlacerLogicLocal;

// The state is zeroed as raw bytes, so fields for which zero is a meaningful value are set
// afterwards: creature 0 exists, hence -1 for "no dead creature". A second placer is reported but
// still takes over as the instance.
BaseZarnPlacerLogic::BaseZarnPlacerLogic() {
  if (c_pTheInstance != nullptr) ZPL::Report(__LINE__, "c_pTheInstance == 0");
  c_pTheInstance = this;
  std::memset(&m_Ld, 0, sizeof(m_Ld));
  m_Ld.m_DeadZarn = -1;
  m_Ld.m_SettleLimit = 4.0f;
  m_Ld.m_Input.Clear();
  GameOptions::GetFloat("RandomZarnPlacement_UpLeftRightCheckDist", m_fCheckDistance);
}

BaseZarnPlacerLogic::~BaseZarnPlacerLogic() {
  // Cleared only while it still points here: if a newer placer has taken over, destroying the
  // older one must not drop the newer from the instance pointer.
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

// Creates the target helper and the input link once, then resets the per-round numbers. The count
// left from the last round should have reached zero, and a leftover is reported before it is
// cleared. The count is then rebuilt from the match set-up and covers fixed, automatic and
// teleport placements alike.
void BaseZarnPlacerLogic::Initialize() {
  const auto watch = WatchLogical(m_Ld);
  BaseEntity::Initialize();
  if (m_pTargetHelper == nullptr) {
    QebPtr<TaskObject> pObject = FlowCreateTaskObject(ZPL::CLSID_TargetHelper, "TargetHelper");
    // The object is created by class id, so its class is checked before the cast; an object of
    // another kind leaves the helper null, and RunPlacing then places automatically.
    if (pObject && pObject->GetClass()->IsKindOf(&TargetHelper::c_class)) {
      m_pTargetHelper = static_cast<TargetHelper*>(pObject.Get());
      m_pTargetHelper->SetActivityHelperId(ActivityOwner::kHelper_Placer);
      m_pTargetHelper->Initialize();
      TaskMan::LinkChild(this, m_pTargetHelper);
    }
  }
  std::memset(m_Ld.m_Teleported, 0, sizeof(m_Ld.m_Teleported));
  m_Ld.m_FailedSearches = 0;
  if (m_Ld.m_uNumZarnsToPlace != 0) ZPL::Report(__LINE__, "m_Ld.m_uNumZarnsToPlace == 0");
  m_Ld.m_uNumZarnsToPlace = 0;
  const ZarnMan* pZarnMan = ZarnMan::GetInstance();
  if (pZarnMan == nullptr) {
    ZPL::Report(__LINE__, "pZarnMan != 0");
  } else {
    for (int32_t i = 0; i < pZarnMan->GetNumZarns(); ++i) {
      const ZarnMan::ZarnRecord* pRecord = pZarnMan->GetZarn(i);
      // Relies on the mode numbers: every mode that leads to a placement is at or below
      // kMode_Teleport, while kMode_NotPlaced lies above it and is not counted.
      if (pRecord != nullptr && ZPL::PlacementModeOf(pRecord->m_Team, pRecord->m_Unit) <= kMode_Teleport)
        ++m_Ld.m_uNumZarnsToPlace;
    }
  }
  // Channels may have been added since the last round.
  ZPL::g_ChannelMap.Rebuild();
  // RegisterLink answers 0 on success. The flag prevents a second registration when Initialize
  // runs again and tells OnRemoved whether there is a key to take back.
  if (!m_bLinkRegistered && !IsInSimulation())
    m_bLinkRegistered = LogicalGuiInput::RegisterLink(kInputKey, 0, &OnPlacerGuiInput, this) == 0;
  if (BaseTurnStats* pStats = BaseTurnStats::GetInstance()) pStats->SetInPlacement(false);
}

// The input link carries a raw pointer to this placer, so the key is unregistered before the
// placer leaves. Clearing the helper pointer makes a later Initialize create a new helper.
void BaseZarnPlacerLogic::OnRemoved() {
  if (m_bLinkRegistered) LogicalGuiInput::UnregisterKey(kInputKey);
  // A placer leaving in the middle of a placement gives the HUD back.
  if (!IsInSimulation())
    if (ZarnHUDMan* pHud = ZarnHUDMan::GetInstance()) pHud->SetVisible(true);
  m_bLinkRegistered = false;
  m_pTargetHelper = nullptr;
  m_pHelperTree = nullptr;
  BaseEntity::OnRemoved();
}

// Restoring m_Ld brings back the placer's own state but not what it had set up elsewhere, so the
// input routing and the HUD are derived again from the restored state, after the base class has
// finished its part.
void BaseZarnPlacerLogic::PostRestoreSnapshot() {
  const auto watch = WatchLogical(m_Ld);
  BaseEntity::PostRestoreSnapshot();
  // Only a restore into a placement turn routes the input for it: after the
  // placement the turn logic's routing holds.
  if (m_Ld.m_MainState == kMain_Teleport && !IsTeleportPlacementDone()) SetupTurnNodeUserMask();
  // The HUD keeps no state of its own for the placement: it follows the
  // restored state.
  if (!IsInSimulation())
    if (ZarnHUDMan* pHud = ZarnHUDMan::GetInstance()) pHud->SetVisible(IsHUDShownIn(m_Ld.m_TeleportState));
}

// The creature HUD shows outside the placement turns: before the first
// (waiting for the load), between two and once they are over.
bool BaseZarnPlacerLogic::IsHUDShownIn(uint32_t uTeleportState) {
  return uTeleportState == kTeleport_Idle || uTeleportState == kTeleport_Load || uTeleportState == kTeleport_Finish;
}

bool BaseZarnPlacerLogic::OnPlacerGuiInput(Gui::BaseItemImpl* pItem, Gui::BaseEventImpl* pGuiEvent) {
  const LogicalGuiInput::Event rEvent(pGuiEvent);
  // The handler data is the "this" given to RegisterLink in Initialize, which is why the cast
  // needs no class check.
  void* pData = LogicalGuiInput::GetHandlerData(pItem);
  static_cast<BaseZarnPlacerLogic*>(pData)->OnGuiInput(rEvent);
  return false;
}

void BaseZarnPlacerLogic::OnGuiInput(const LogicalGuiInput::Event& rEvent) {
  const auto watch = WatchLogical(m_Ld);
  m_Ld.m_Input.OnEvent(rEvent, ZPL::g_ChannelMap, "BaseZarnPlacerLogic",
                       "Channel < LOGICAL_GUI_INPUT_LIMIT && \"Invalid Channel\"");
}

float BaseZarnPlacerLogic::LogicUpdate(float fLogicalTime) {
  const auto watch = WatchLogical(m_Ld);
  BaseEntity::LogicUpdate(fLogicalTime);
  // The deadlines of the Wait, Calm and Delay states are compared with this time, so it is stored
  // before the state machine runs. It lies outside m_Ld and is renewed on each update.
  m_fNow = fLogicalTime;
  switch (m_Ld.m_MainState) {
    case kMain_Start:
      m_Ld.m_MainState = kMain_Waiting;
      break;
    case kMain_StaticRequested:
      RunStaticPlacement();
      break;
    case kMain_Teleport:
      TeleportStep();
      break;
    // Nothing happens in these states by themselves; StartStaticPlacement or
    // StartTeleportPlacement has to move the placer out of them.
    case kMain_Waiting:
    case kMain_StaticComplete:
    case kMain_Idle:
      break;
    default:
      ZPL::Report(__LINE__, "0 && \"Invalid Zarn Placer State\"");
      break;
  }
  return ZPL::kLogicInterval;
}

// The round's placement numbers: the round's first counter (its placement
// seed) modulo 1000 gives n, and n + 1 draws below n are made.
void BaseZarnPlacerLogic::StartStaticPlacement() {
  const auto watch = WatchLogical(m_Ld);
  const BaseRoundStats* pStats = BaseRoundStats::GetInstance();
  const uint32_t n = (pStats != nullptr ? pStats->GetPlacementSeed() : 0u) % 1000u;
  // The drawn values are thrown away; what counts is how far the random sequence advances. A seed
  // of 12345 gives n = 345 and so 346 draws. Changing the number of draws would change the logical
  // random numbers that come after it.
  for (uint32_t i = 0; i <= n; ++i) QebLogicalRandomIndex(n);
  m_uDraws = n + 1;
  // Only a request: the creatures are placed by RunStaticPlacement on the next LogicUpdate.
  m_Ld.m_MainState = kMain_StaticRequested;
}

bool BaseZarnPlacerLogic::StartsHidden(const Zarn& zarn) {
  Zarn& z = const_cast<Zarn&>(zarn);
  const int32_t iTeam = z.GetTeamIndex(), iUnit = z.GetUnitIndex();
  // Without a match set-up, or for a creature without team or unit, the answer is false, and
  // FinishPlacement lets the creature join the play.
  return MatchSpec::IsAlive() && iTeam >= 0 && iUnit >= 0 &&
         MatchSpec::GetZarnStartsHidden(static_cast<uint32_t>(iTeam), static_cast<uint32_t>(iUnit));
}

void BaseZarnPlacerLogic::MakeUnavailable(Zarn& zarn) {
  TeamLogic* pTeams = TeamLogic::GetInstance();
  const int32_t iTeam = zarn.GetTeamIndex(), iUnit = zarn.GetUnitIndex();
  if (pTeams != nullptr && iTeam >= 0 && iUnit >= 0)
    pTeams->SetUnitTakesTurns(static_cast<uint32_t>(iTeam), static_cast<uint32_t>(iUnit), false);
}

// Walks the creatures in manager order and carries bStopped from one to the next, so the order
// decides who is still placed after a failure. The phase ends as complete in either case; the
// creatures left out remain in m_uNumZarnsToPlace.
void BaseZarnPlacerLogic::RunStaticPlacement() {
  const auto watch = WatchLogical(m_Ld);
  ZarnMan* pZarnMan = ZarnMan::GetInstance();
  const int32_t iCount = pZarnMan != nullptr ? pZarnMan->GetNumZarns() : 0;
  bool bStopped = false;
  for (int32_t i = 0; i < iCount; ++i) {
    Zarn* pZarn = pZarnMan->GetZarnEntity(i);
    if (pZarn == nullptr) {
      ZPL::Report(__LINE__, "pZarn != 0");
      continue;
    }
    // Once an automatic placement failed, the later creatures wait.
    const ZarnMan::ZarnRecord* pRecord = pZarnMan->GetZarn(i);
    const uint32_t uMode = ZPL::PlacementModeOf(pRecord->m_Team, pRecord->m_Unit);
    // The position is asked for only when the mode uses one; for the other modes the zero vector
    // is a filler that PlaceStatic does not read.
    const XVector2f position = uMode == kMode_Position ? MatchSpec::GetZarnPosition(static_cast<uint32_t>(pRecord->m_Team),
                                                                                     static_cast<uint32_t>(pRecord->m_Unit))
                                                       : XVector2f{0.0f, 0.0f};
    PlaceStatic(*pZarn, uMode, position, bStopped);
  }
  m_Ld.m_MainState = kMain_StaticComplete;
}

void BaseZarnPlacerLogic::PlaceStatic(Zarn& zarn, uint32_t uMode, const XVector2f& position, bool& bStopped) {
  // This test comes before the modes, so after a failure even a creature with a fixed position is
  // suspended instead of placed.
  if (bStopped) {
    zarn.Suspend();
    return;
  }
  if (uMode == kMode_Position) {
    PlaceAtSpecifiedPosition(zarn, position);
  } else if (uMode == kMode_Automatic) {
    CollisionVec2 spot;
    // No arrival effect is shown at the start of a round, and ground is required. A false answer
    // means that both the search and its random fall-back gave up.
    if (!PlaceZarn(zarn, false, true, spot)) bStopped = true;
  } else if (uMode == kMode_Teleport) {
    // Stays suspended and stays in the count until its own teleport turn places and resumes it. A
    // creature that is not to be placed matches no branch and is left alone.
    zarn.Suspend();
  }
}

void BaseZarnPlacerLogic::PlaceAtSpecifiedPosition(Zarn& zarn, const XVector2f& position) {
  const auto watch = WatchLogical(m_Ld);
  zarn.SetPositionXY(position.x, position.y);
  // The guard keeps the count from going below zero and wrapping round to a huge number, which the
  // teleport phase would take for creatures still waiting.
  if (m_Ld.m_uNumZarnsToPlace > 0) --m_Ld.m_uNumZarnsToPlace;
  // A hidden creature takes no turn until something reveals it.
  if (StartsHidden(zarn)) MakeUnavailable(zarn);
  zarn.SaveLastMotion();
  MatchFlowLog("BaseZarnPlacerLogic: creature %d placed at its position (%.2f, %.2f)",
               static_cast<int>(zarn.GetZarnIndex()), static_cast<double>(position.x),
               static_cast<double>(position.y));
}

void BaseZarnPlacerLogic::FinishPlacement(Zarn& zarn, uint32_t, uint32_t) {
  // A hidden creature stays suspended and takes no turn; the others join
  // the play.
  if (StartsHidden(zarn))
    MakeUnavailable(zarn);
  else
    zarn.Resume();
}

// Asks the landscape for a spot, turns it down if a sentry gun is too near, and repeats until a
// spot holds or a limit sends it to PlaceZarnRandomly. On success the count drops, the creature is
// resumed or kept hidden, and spotOut is filled; on failure spotOut and the count stay as they
// were.
bool BaseZarnPlacerLogic::PlaceZarn(Zarn& zarn, bool bTeleportEffect, bool bNeedGround,
                                    CollisionVec2& spotOut) {
  const auto watch = WatchLogical(m_Ld);
  LandscapeMan* pLand = LandscapeMan::GetInstance();
  ZarnMan* pZarnMan = ZarnMan::GetInstance();
  // Left, top, right, bottom. These values remain in use when there is no landscape to ask.
  float afBounds[4] = {-2048.0f, 2048.0f, 2048.0f, -512.0f};
  if (pLand != nullptr) pLand->GetWorldBounds(afBounds);
  const float fCount = static_cast<float>(pZarnMan != nullptr ? pZarnMan->GetNumZarns() : 0);
  // Half of an even share of the world's width. For a world 4096 wide with 7 creatures this is
  // 4096 / 8 * 0.5 = 256. The + 1 also keeps the division valid when there are no creatures.
  const float fSpacing = (afBounds[2] - afBounds[0]) / (fCount + 1.0f) * 0.5f;
  const float fSentryRadius = ZPL::PooledRadius(PayloadEnum::kPayload_SentryGun);
  const float fMineRadius = ZPL::PooledRadius(PayloadEnum::kPayload_Mine);

  LandscapeMan::PlacementParams params;
  params.pEntity = &zarn;
  params.avoidMask = 0xA04;  // creatures, mines and sentry guns
  params.avoidRadius = 1.5f * fMineRadius;
  params.spacingRadius = fSpacing;
  params.minSpacingRadius = 0.0f;
  params.attemptsPerRadius = 15;
  params.requireOpenSide = true;
  params.openSideLength = m_fCheckDistance;

  PhysicsMan* pMainPhysics = PhysicsMan::GetMainInstance();
  uint32_t uSentryRejections = 0;
  bool bPlaced = false;
  CollisionVec2 spot{0.0f, 0.0f};
  for (;;) {
    // Both limits are needed for the loop to end. Sentry rejections are counted per call, but
    // failed searches add up over the whole round until Initialize clears them: once a crowded
    // world has used them up, later creatures go straight to the random fall-back.
    if (uSentryRejections >= kMaxSentryRejections || m_Ld.m_FailedSearches > kMaxFailedSearches) {
      if (!PlaceZarnRandomly(zarn, bTeleportEffect, bNeedGround, spot)) return false;
      bPlaced = true;
      break;
    }
    bool bAreaAboveClear = false;
    // A missing landscape counts as a failed search, so that case too reaches the limit and leaves
    // the loop.
    if (pLand == nullptr || !pLand->FindPlacementPosition(params, spot, bAreaAboveClear, "Zarn")) {
      ++m_Ld.m_FailedSearches;
      continue;
    }
    // The search above kept its distance by the mine radius, so sentry guns are checked again here
    // with the radius of their own payload.
    if (pMainPhysics != nullptr &&
        pMainPhysics->GetFirstEntityInRange(spot, fSentryRadius, ZPL::kSentryGunMask, nullptr, nullptr) !=
            nullptr) {
      ++uSentryRejections;
      continue;
    }
    const CollisionMask* pMask = zarn.GetCollisionMask();
    // Raises the spot by half the creature's height, because the position is the middle of the
    // creature and not its feet: a mask 32 high moves it up by 16.
    spot.y += pMask != nullptr ? static_cast<float>(pMask->GetHeight()) * 0.5f : 0.0f;
    zarn.SetPositionXY(spot.x, spot.y);
    if (bTeleportEffect) ShowTeleportEffect(spot);
    bPlaced = true;
    break;
  }
  if (!bPlaced) return false;
  if (m_Ld.m_uNumZarnsToPlace > 0) --m_Ld.m_uNumZarnsToPlace;
  FinishPlacement(zarn, 0, 0);
  zarn.SaveLastMotion();
  spotOut = spot;
  MatchFlowLog("BaseZarnPlacerLogic: creature %d placed at (%.2f, %.2f)",
               static_cast<int>(zarn.GetZarnIndex()), static_cast<double>(spot.x),
               static_cast<double>(spot.y));
  return true;
}

// The fall-back: random points of the world (legacy coordinates), a hole
// blasted where the creature would be buried.
bool BaseZarnPlacerLogic::PlaceZarnRandomly(Zarn& zarn, bool bTeleportEffect, bool bNeedGround,
                                            CollisionVec2& spotOut) {
  float afBounds[4] = {-2048.0f, 2048.0f, 2048.0f, -512.0f};
  LandscapeMan* pLand = LandscapeMan::GetInstance();
  if (pLand != nullptr) pLand->GetWorldBounds(afBounds);
  const float fLeft = afBounds[0], fTop = afBounds[1], fRight = afBounds[2], fBottom = afBounds[3];
  const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  // The water level is read from the turn statistics in the loop below, so without them the
  // fall-back gives up before it has drawn a number or moved the creature.
  if (pStats == nullptr) {
    ZPL::Report(__LINE__, "pBTS != nullptr");
    return false;
  }
  const CollisionMask* pMask = zarn.GetCollisionMask();
  const float fMaskHeight = pMask != nullptr ? static_cast<float>(pMask->GetHeight()) : 0.0f;

  // The one exit for a successful attempt. It takes legacy coordinates, whose y has the opposite
  // sign: (100, -50) sets the legacy position as it stands, and the world position, the effect and
  // spotOut as (100, 50).
  const auto finishAt = [&](float px, float py) {
    spotOut = {px, -py};
    if (bTeleportEffect) ShowTeleportEffect(spotOut);
    zarn.SetLegacyPositionXY(px, py);
    zarn.SetPositionXY(px, -py);
    FinishPlacement(zarn, 0, 0);
    return true;
  };

  constexpr int32_t kAttempts = 21;
  for (int32_t iAttempt = 1; iAttempt <= kAttempts; ++iAttempt) {
    // Two separate statements fix the order of the draws, x before y. As arguments of one call
    // their order would be unspecified, and the same random sequence could give different points.
    const float r1 = QebLogicalRandomFloat();
    const float r2 = QebLogicalRandomFloat();
    // Spreads the draw evenly about x = 0: with a world from -2048 to 2048, a draw of 0.5 gives 0
    // and 0.75 gives 1024.
    const float x = (r1 - 0.5f) * (fRight - fLeft);
    const float y = (r2 - 0.5f) * (fTop - fBottom - 40.0f);
    const float fWater = pStats->GetWaterLevel(false);
    if (fWater != fBottom)
      ZPL::Report(__LINE__,
                  "fWaterLevel == landscapeBounds.GetBottom() && \"starting with different water levels "
                  "isn't supported\"");
    // Something already occupies the probe point, so the creature would be buried there. The hole
    // is blasted at that same point before the creature is put down.
    if (zarn.QueryCollisionAt(x, y - 20.0f) != nullptr) {
      BlastHole(x, y - 20.0f);
      return finishAt(x, y);
    }
    // Only a caller that needs ground can lose an attempt here. If this happens on all 21 attempts
    // the loop runs out and the method answers false, which makes PlaceStatic stop placing.
    if (bNeedGround) {
      const float fProbeY = y - 20.0f - 16.0f - fMaskHeight;
      if (!(zarn.QueryCollisionAt(x, fProbeY) != nullptr && fProbeY > fWater)) continue;
    }
    const float s = pLand != nullptr ? pLand->FindSurfaceY({x, y - 20.0f}, 20.0f) : -1.0f;
    if ((s > 0.0f && std::fabs(y - 20.0f - s) > 25.0f) || s < 0.0f) {
      zarn.MoveIfFreeXY(x, y - 20.0f);
      return finishAt(x, y - 20.0f);
    }
    if (iAttempt == kAttempts) {
      BlastHole(x, y - 20.0f);
      return finishAt(x, y);
    }
    return finishAt(x, y - 20.0f);
  }
  return false;
}

// Uses the explosion code as a digging tool: damage and push forces are zero and DamageLand is the
// only call made, so the gouge radius of 40 is what takes effect and creatures near the hole are
// not hurt.
void BaseZarnPlacerLogic::BlastHole(float x, float y) const {
  ExplosionMan* pExplosions = ExplosionMan::GetInstance();
  if (pExplosions == nullptr) return;
  ExplosionDesc desc(x, y);
  desc.m_Interest = 2;
  desc.m_LandGougeRadius = 40.0f;
  desc.m_ShockRangeMin = 0.0f;
  desc.m_ShockRangeMax = 1.0f;
  desc.m_ShockDamageMin = desc.m_ShockDamageMax = 0.0f;
  desc.m_PushRangeMin = 0.0f;
  desc.m_PushRangeMax = 1.0f;
  desc.m_PushForceMin = desc.m_PushForceMax = 0.0f;
  desc.m_MaxRepeatDamage = 0.0f;
  desc.m_ParticleHash = 0;
  desc.m_LimitDamage = false;
  desc.m_DegradeDamage = false;
  desc.SetSoundName("");
  desc.SetSimulationID(-1);
  desc.m_DamageGroup = -1;
  desc.CalculateRange();
  pExplosions->DamageLand(desc, true);
}

// Expects world coordinates, not legacy ones; callers that work in legacy coordinates turn the
// sign of y first.
void BaseZarnPlacerLogic::ShowTeleportEffect(const CollisionVec2& spot) const {
  const float afPosition[2] = {spot.x, spot.y};
  const float afColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  if (EffectsMan* pEffects = EffectsMan::GetInstance())
    pEffects->SpawnTransientParticle("PFX_TeleportIn", 16, afPosition, afColour);
  SoundMan::PlaySoundAt("Zarns/Weapons/ZarnSpawn", XVector2f{spot.x, spot.y});
}

BaseZarnPlacerLogic::HelperTimes BaseZarnPlacerLogic::ReadHelperTimes(const QebScript::Datum* pTree) {
  HelperTimes times;
  // The default passed in is the value the field already holds, so a missing tree or a bad entry
  // leaves each clock at its initial setting independently of the other.
  times.m_HotSeat = ZPL::ReadClock(pTree, "TeleportHotSeatTime", times.m_HotSeat);
  times.m_Allowed = ZPL::ReadClock(pTree, "TeleportAllowedTime", times.m_Allowed);
  return times;
}

// Belongs after the static placement: the count then holds only creatures that still wait. Started
// earlier, it would also include those with fixed or automatic places.
void BaseZarnPlacerLogic::StartTeleportPlacement() {
  const auto watch = WatchLogical(m_Ld);
  m_Ld.m_MainState = kMain_Teleport;
  if (m_Ld.m_uNumZarnsToPlace > 0)
    SetTeleportState(kTeleport_Load);
  else
    m_Ld.m_TeleportState = kTeleport_Idle;
  if (BaseTurnStats* pStats = BaseTurnStats::GetInstance()) pStats->SetInPlacement(false);
}

// Every change of the teleport state comes here: the placer's input joins
// the turn node for the hot seat of a network game, and the turn statistics
// say whether creatures are being placed.
void BaseZarnPlacerLogic::SetTeleportState(uint32_t uState) {
  const auto watch = WatchLogical(m_Ld);
  const uint32_t uOld = m_Ld.m_TeleportState;
  // In a network game the placer's input is attached for the hot seat alone. A local game attaches
  // it for the whole placement turn instead, in SetupTurnNodeUserMask, and takes it off again in
  // the Next state.
  if (ZPL::IsNetworkGame() && !IsInSimulation()) {
    if (uState == kTeleport_HotSeat && uOld != kTeleport_HotSeat)
      LogicalGuiInput::AddToNodeOnce(LogicalGuiInput::kNode_Turn, kInputKey, 0);
    else if (uOld == kTeleport_HotSeat && uState != kTeleport_HotSeat)
      LogicalGuiInput::RemoveFromNode(LogicalGuiInput::kNode_Turn, kInputKey, 0);
  }
  m_Ld.m_TeleportState = uState;
  BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  const bool bOutside = uState == kTeleport_Idle || uState == kTeleport_Finish || uState == kTeleport_Load;
  if (pStats != nullptr) pStats->SetInPlacement(!bOutside);
  // Drops presses left over from the placement, so they cannot show up as edges when input is next
  // looked at.
  if (uState == kTeleport_Idle || uState == kTeleport_Finish) m_Ld.m_Input.Apply(GadgetInputEvents::kClear, 0, 0.0f);
  if (!IsInSimulation())
    if (ZarnHUDMan* pHud = ZarnHUDMan::GetInstance()) pHud->SetVisible(IsHUDShownIn(uState));
  if (uOld != uState && !IsInSimulation())
    MatchFlowLog("BaseZarnPlacerLogic: teleport state %u -> %u", uOld, uState);
}

// Follows the turn statistics, so the answer changes as soon as AdvanceTurn has moved to another
// creature. It may be null, and callers have to allow for that.
Zarn* BaseZarnPlacerLogic::CurrentZarn() const {
  const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  if (pStats == nullptr || pZarns == nullptr) return nullptr;
  return pZarns->GetZarnEntity(static_cast<int32_t>(pStats->GetCurrentZarnIndex()));
}

bool BaseZarnPlacerLogic::AnyInputEdge() const {
  for (int32_t i = 0; i < kNumInputs; ++i)
    if ((m_Ld.m_Input.GetState(i) & ZPL::kPressEdges) != 0) return true;
  return false;
}

// One step of the teleport placement (main state 4, once per logic tick).
void BaseZarnPlacerLogic::TeleportStep() {
  const auto watch = WatchLogical(m_Ld);
  if (IsInSimulation()) ZPL::Report(__LINE__, "!IsInSimulation()");
  // A final end of the round cuts the placement short from whatever state it is in. Idle and
  // Finish are left out, as otherwise a placement that is already over would be finished again on
  // every step. The Finish state set here is carried out by RunTeleportState in the same step.
  const BaseRoundEnder* pEnder = BaseRoundEnder::GetInstance();
  if (pEnder != nullptr && pEnder->IsSignalled(BaseFlowEnder::kEnd_Final) &&
      m_Ld.m_TeleportState != kTeleport_Idle && m_Ld.m_TeleportState != kTeleport_Finish)
    SetTeleportState(kTeleport_Finish);
  RunTeleportState();
  // During a placement turn RunHotSeat and RunPlacing count the turn time down themselves, so the
  // regular turn timer is held to keep the time from being counted twice.
  if (BaseTurnStats* pStats = BaseTurnStats::GetInstance())
    pStats->SetTurnTimerRunning(m_Ld.m_TeleportState == kTeleport_Idle || m_Ld.m_TeleportState == kTeleport_Finish);
}

void BaseZarnPlacerLogic::RunTeleportState() {
  const auto watch = WatchLogical(m_Ld);
  ZarnMan* pZarns = ZarnMan::GetInstance();
  switch (m_Ld.m_TeleportState) {
    case kTeleport_Idle:
      break;
    case kTeleport_Load:
      LoadHelperData();
      ChooseNextZarn();
      break;
    case kTeleport_StartHotSeat:
      StartHotSeat();
      break;
    case kTeleport_HotSeat:
      RunHotSeat();
      break;
    case kTeleport_Placing:
      RunPlacing();
      break;
    case kTeleport_Wait:
      // Zero stands for "not set yet": PlaceCurrentAutomatically clears the deadline, and the
      // first step in this state fixes it.
      if (m_Ld.m_WaitDeadline == 0.0f) m_Ld.m_WaitDeadline = m_fNow + kAutoPlacedWait;
      if (m_fNow >= m_Ld.m_WaitDeadline) SetTeleportState(kTeleport_Damage);
      break;
    case kTeleport_Damage:
      // Damage and Deaths form a loop that handles one death at a time. Each pass waits until all
      // activity has ended, applies the damage, and looks for a dead creature; its death may hurt
      // others, so the loop returns here until none is found.
      if (!ActivityMan::IsAnyActivity() && pZarns != nullptr) {
        pZarns->ApplyAllPendingDamage();
        m_Ld.m_DeadZarn = pZarns->FindNextDeadZarn();
        SetTeleportState(kTeleport_Deaths);
      }
      Settle();
      break;
    case kTeleport_Deaths:
      if (!ActivityMan::IsAnyActivity()) {
        if (m_Ld.m_DeadZarn < 0 || pZarns == nullptr) {
          SetTeleportState(kTeleport_Calm);
        } else {
          pZarns->ScheduleZarnDeath(m_Ld.m_DeadZarn);
          SetTeleportState(kTeleport_Damage);
        }
      }
      Settle();
      break;
    case kTeleport_Calm: {
      const Zarn* pZarn = CurrentZarn();
      // With no current creature the state counts as dead, so the placement moves on instead of
      // waiting for a creature that is not there.
      const int32_t iState = pZarn != nullptr ? pZarn->GetState() : ZarnState_Dead;
      if (iState == ZarnState_Standing || iState == ZarnState_Drowning || iState == ZarnState_Dead ||
          iState == ZarnState_Surrendered) {
        m_Ld.m_DelayDeadline = m_fNow + kCalmDelay;
        SetTeleportState(kTeleport_Delay);
      }
      Settle();
      break;
    }
    case kTeleport_Delay:
      if (m_fNow > m_Ld.m_DelayDeadline) {
        m_Ld.m_DelayDeadline = 0.0f;
        // Closes the turn that StartHotSeat opened with NetGame::StartTurn.
        NetGame::EndTurn(false);
        SetTeleportState(kTeleport_Next);
      }
      Settle();
      break;
    case kTeleport_Next:
      if (!ZPL::IsNetworkGame() && !IsInSimulation())
        LogicalGuiInput::RemoveFromNode(LogicalGuiInput::kNode_Turn, kInputKey, 0);
      // The old turn is closed before ChooseNextZarn advances the turn order to the next team.
      if (TeamLogic* pTeams = TeamLogic::GetInstance()) pTeams->OnTurnOver();
      if (m_Ld.m_uNumZarnsToPlace > 0)
        ChooseNextZarn();
      else
        SetTeleportState(kTeleport_Finish);
      break;
    case kTeleport_Finish:
      // Finish lasts a single step: it hands over to Idle and takes control from the player.
      SetTeleportState(kTeleport_Idle);
      if (BaseTurnStats* pStats = BaseTurnStats::GetInstance()) pStats->SetPlayerInControl(false);
      break;
    default:
      ZPL::Report(__LINE__, "0 && \"Invalid TeleportIn State\"");
      break;
  }
}

// Runs before the first creature is chosen, because StartHotSeat and RunHotSeat take their times
// from m_Times. If the tree cannot be loaded, the clocks keep their defaults.
void BaseZarnPlacerLogic::LoadHelperData() {
  m_pHelperTree = QebScript::Datum::Load(kHelperPath);
  m_Times = ReadHelperTimes(m_pHelperTree.Get());
  if (m_pTargetHelper != nullptr) m_pTargetHelper->SetUp(m_pHelperTree.Get(), 0.0f, 0.0f);
}

// The next team in turn order whose creature still waits for its teleport
// takes a placement turn.
void BaseZarnPlacerLogic::ChooseNextZarn() {
  const auto watch = WatchLogical(m_Ld);
  TeamLogic* pTeams = TeamLogic::GetInstance();
  BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  ZarnMan* pZarns = ZarnMan::GetInstance();
  bool bFound = false;
  // The bound matters when the count is above zero but no creature qualifies, for instance after
  // an automatic placement failed: the turn order would otherwise be advanced for ever.
  for (uint32_t i = 0; i < kMaxTurnSearches && pTeams != nullptr && pStats != nullptr && pZarns != nullptr; ++i) {
    pTeams->AdvanceTurn();
    const uint32_t z = pStats->GetCurrentZarnIndex();
    const ZarnMan::ZarnRecord* pRecord = pZarns->GetZarn(static_cast<int32_t>(z));
    // The range test stands before the array access, since the current index may lie outside
    // m_Teleported.
    if (z < kMaxZarns && pRecord != nullptr && m_Ld.m_Teleported[z] == 0 &&
        ZPL::PlacementModeOf(pRecord->m_Team, pRecord->m_Unit) == kMode_Teleport) {
      bFound = true;
      break;
    }
  }
  if (!bFound) {
    SetTeleportState(kTeleport_Idle);
    return;
  }
  pZarns->StartTurn();
  if (Zarn* pZarn = CurrentZarn()) pZarn->SetIsCurrent(false);
  const int32_t iCurrent = pZarns->GetCurrentZarnIndex();
  pZarns->SetAllActivityInterest();
  if (CameraMan* pCamera = CameraMan::GetInstance()) pCamera->ResumeIntroCam();
  const uint32_t z = pStats->GetCurrentZarnIndex();
  // Marked when the turn begins and not when the creature lands, so a creature whose placement
  // fails is not chosen a second time.
  m_Ld.m_Teleported[z] = 1;
  pStats->SetNewTurn();
  SetupTurnNodeUserMask();
  MatchFlowLog("BaseZarnPlacerLogic: creature %d of team %u teleports in", static_cast<int>(iCurrent),
               pStats->GetCurrentTeamIndex());
  SetTeleportState(kTeleport_StartHotSeat);
}

void BaseZarnPlacerLogic::StartHotSeat() {
  const auto watch = WatchLogical(m_Ld);
  BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  if (pStats == nullptr) return;
  NetGame::StartTurn(static_cast<int32_t>(pStats->GetCurrentTeamIndex()));
  pStats->SetTurnTime(m_Times.m_HotSeat);
  pStats->SetPlayerInControl(false);
  pStats->SetEndOfHotSeatRequested(false);
  pStats->SetInHotSeatTime(true);
  // The clearing itself is left to the first step of RunHotSeat, so that presses arriving up to
  // then cannot end the hot seat early.
  m_Ld.m_bFlushInput = 1;
  SetTeleportState(kTeleport_HotSeat);
  m_Ld.m_bComputerTeam = ZPL::IsComputerTeam(pStats->GetCurrentTeamIndex()) ? 1 : 0;
}

void BaseZarnPlacerLogic::RunHotSeat() {
  const auto watch = WatchLogical(m_Ld);
  BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  if (pStats == nullptr) return;
  if (m_Ld.m_bFlushInput != 0) {
    m_Ld.m_bFlushInput = 0;
    m_Ld.m_Input.Apply(GadgetInputEvents::kClear, 0, 0.0f);
    m_Ld.m_SettleTimer = 0.0f;
  }
  float fClock = pStats->GetTurnTime();
  if (fClock > 0.0f) {
    // Stops at exactly zero instead of going below it. A hot seat of 2 s lasts about 120 steps,
    // and one of 0 s ends on its first step.
    fClock = fClock > ZPL::kLogicInterval ? fClock - ZPL::kLogicInterval : 0.0f;
    pStats->SetTurnTime(fClock);
  }
  if (fClock <= 0.0f || AnyInputEdge()) {
    pStats->SetPlayerInControl(true);
    pStats->SetEndOfHotSeatRequested(true);
    pStats->SetInHotSeatTime(false);
  }
  // The flag in the turn statistics decides, not the clock, so a hot seat that was ended elsewhere
  // also moves on to the placing.
  if (pStats->IsInHotSeatTime()) return;
  // The same turn clock is used again, now for the time allowed to choose a target.
  pStats->SetTurnTime(m_Times.m_Allowed);
  if (m_Ld.m_bComputerTeam == 0 && m_pTargetHelper != nullptr) m_pTargetHelper->StartTargeting(&m_Callback, false, false);
  SetTeleportState(kTeleport_Placing);
}

void BaseZarnPlacerLogic::PlaceCurrentAutomatically() {
  const auto watch = WatchLogical(m_Ld);
  Zarn* pZarn = CurrentZarn();
  CollisionVec2 spot{0.0f, 0.0f};
  // Shows the arrival effect and does not insist on ground. A failure is reported but does not
  // hold up the turn, which goes on to the Wait state either way.
  if (pZarn == nullptr || !PlaceZarn(*pZarn, true, false, spot)) ZPL::Report(__LINE__, "bPlaced");
  m_Ld.m_AutoSpot[0] = spot.x;
  m_Ld.m_AutoSpot[1] = spot.y;
  m_Ld.m_WaitDeadline = 0.0f;
  SetTeleportState(kTeleport_Wait);
}

void BaseZarnPlacerLogic::RunPlacing() {
  const auto watch = WatchLogical(m_Ld);
  BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  // A computer team does not aim, and without a helper or turn statistics nobody can, so all three
  // cases are placed automatically.
  if (m_Ld.m_bComputerTeam != 0 || pStats == nullptr || m_pTargetHelper == nullptr) {
    PlaceCurrentAutomatically();
    return;
  }
  const float fClock = pStats->GetTurnTime();
  // Treats the last step as time run out, so the subtraction below cannot make the clock negative.
  // Targeting ends before the automatic placement takes over.
  if (fClock <= ZPL::kLogicInterval) {
    pStats->SetTurnTime(0.0f);
    m_pTargetHelper->EndTargeting();
    PlaceCurrentAutomatically();
    return;
  }
  pStats->SetTurnTime(fClock - ZPL::kLogicInterval);
  if (!m_pTargetHelper->UpdateTargeting()) return;
  if (m_pTargetHelper->IsCancelled()) {
    PlaceCurrentAutomatically();
    return;
  }
  if (!m_pTargetHelper->IsTargetChosen()) return;
  Zarn* pZarn = CurrentZarn();
  const float x = m_pTargetHelper->GetTargetX(), y = m_pTargetHelper->GetTargetY();
  // The target has y pointing up while the collision query and the move take legacy coordinates: a
  // target at (120, 80) is tested and entered at (120, -80), but its effect is shown at (120, 80).
  if (pZarn == nullptr || pZarn->QueryCollisionAt(x, -y) != nullptr) {
    // Taken since the cursor last looked: choose again, on the same clock.
    m_pTargetHelper->RestartTargeting();
    return;
  }
  pZarn->MoveIfFreeXY(x, -y);
  ShowTeleportEffect(CollisionVec2{x, y});
  if (m_Ld.m_uNumZarnsToPlace > 0) --m_Ld.m_uNumZarnsToPlace;
  // Undoes the suspension from PlaceStatic, after the move, so the creature does not become active
  // at its old place.
  pZarn->Resume();
  m_pTargetHelper->EndTargeting();
  pStats->SetTurnTime(0.0f);
  MatchFlowLog("BaseZarnPlacerLogic: creature %d teleported to (%.2f, %.2f)", static_cast<int>(pZarn->GetZarnIndex()),
               static_cast<double>(x), static_cast<double>(y));
  // Goes straight to Damage; the Wait state is for creatures that were placed automatically.
  SetTeleportState(kTeleport_Damage);
}

// While damage and deaths settle: after 4 s of waiting every creature drops
// its interest and activity, so nothing holds the placement for ever.
void BaseZarnPlacerLogic::Settle() {
  const auto watch = WatchLogical(m_Ld);
  // One timer serves Damage, Deaths, Calm and Delay together, and going from one to the next does
  // not reset it. At 1/60 s a step the limit of 4 s is passed after about 240 steps; the timer
  // then starts again, so the release repeats if the placement is still held up.
  if (m_Ld.m_SettleTimer <= m_Ld.m_SettleLimit) {
    m_Ld.m_SettleTimer += ZPL::kLogicInterval;
    return;
  }
  if (const ZarnMan* pZarns = ZarnMan::GetInstance()) {
    for (int32_t i = 0; i < pZarns->GetNumZarns(); ++i) {
      if (Zarn* pZarn = pZarns->GetZarnEntity(i)) {
        pZarn->SetActivityInterest(Interest::kInterest_None);
        pZarn->SetActivityFlag(false);
      }
    }
  }
  m_Ld.m_SettleTimer = 0.0f;
}

// Tests for a collision at the spot first, then for a building, where key 0 means none. Inside a
// building the target holds only if the creature's own alliance occupies it. With no current
// creature, open ground is accepted and buildings are refused.
bool BaseZarnPlacerLogic::IsTargetValid(float fX, float fY) const {
  Zarn* pZarn = CurrentZarn();
  if (pZarn != nullptr && pZarn->QueryCollisionAt(fX, -fY) != nullptr) return false;
  const uint32_t uBuilding = BuildingMan::QueryBuildingKey(fX, fY);
  if (uBuilding == 0) return true;
  const BuildingMan* pBuildings = BuildingMan::GetInstance();
  return pBuildings != nullptr && pZarn != nullptr && pBuildings->IsBuildingOccupiedBy(pZarn->GetAlliance(), uBuilding);
}

void BaseZarnPlacerLogic::SetupTurnNodeUserMask() {
  const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  if (pStats == nullptr) return;
  const uint32_t uTeam = pStats->GetCurrentTeamIndex();
  if (uTeam >= TeamLogic::kMaxTeamsPerRound) return;
  const int32_t iGuiUser = UserMan::GetTeamGuiUser(uTeam);
  // User 3 gives 1 << 3 = 8. A team without a GUI user, or with a number outside 0 to 10, gets an
  // empty mask instead of an invalid shift.
  const uint32_t uOwn = iGuiUser >= 0 && iGuiUser < 11 ? 1u << iGuiUser : 0u;
  const bool bComputer = ZPL::IsComputerTeam(uTeam);
  // On a computer team's turn the turn node listens only to that team's own user, if it has one;
  // on a human turn it listens to all users.
  const uint32_t uTurnMask = bComputer ? uOwn : ZPL::kFullUserMask;
  if (!Platform::GetConfab().IsActive() && !bComputer) UserMan::ActivateTeamUsers(static_cast<int32_t>(uTeam));
  if (!ZPL::IsNetworkGame() && !IsInSimulation()) {
    // Both ChooseNextZarn and a snapshot restore come through here, so the link may already be
    // attached; removing it first leaves a single entry.
    LogicalGuiInput::RemoveFromNode(LogicalGuiInput::kNode_Turn, kInputKey, 0);
    LogicalGuiInput::AddToNodeOnce(LogicalGuiInput::kNode_Turn, kInputKey, 0);
  }
  LogicalGuiInput::SetNodeUserMask(LogicalGuiInput::kNode_Game, ZPL::kFullUserMask);
  LogicalGuiInput::SetNodeUserMask(LogicalGuiInput::kNode_CrateMan, uOwn);
  LogicalGuiInput::SetNodeUserMask(LogicalGuiInput::kNode_CameraMan, ZPL::kFullUserMask);
  LogicalGuiInput::SetNodeUserMask(LogicalGuiInput::kNode_Turn, uTurnMask);
}

FLOW_DATA_DEFINE_CHAIN(BaseZarnPlacerLogic, BaseEntity, m_Ld)
FLOW_DATA_DEFINE_NAMES(BaseZarnPlacerLogic, BaseEntity, m_Ld)

uint32_t BaseZarnPlacerLogic::RestoreData(const uint8_t* pIn) {
  // The placer's own block comes first in the buffer and the base class's data directly behind it.
  // The result is the total number of bytes used, which a derived class needs in order to find its
  // own next position.
  FlowData::Restore(this, "BaseZarnPlacerLogic", &m_Ld, pIn, kOwnDataSize);
  return kOwnDataSize + BaseEntity::RestoreData(pIn + kOwnDataSize);
}
