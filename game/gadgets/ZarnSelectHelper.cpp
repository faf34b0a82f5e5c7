/*
 * Carries one team's selection from a highlighted unit to a committed current creature. Start arms
 * the helper; Update, run once per tick, then turns the collected GUI input into Begin, SelectNext
 * or Commit. OnGuiInput fills m_Input between ticks and Update empties it at its end, so input
 * counts for one tick only. Progress lives in m_Ld, and functions that write it directly after
 * construction open with WatchLogical, which new writers need too. HUD calls are skipped in a
 * simulation, and sounds are only noted in m_Ld for LogicUpdate to play.
 */
#include "game/gadgets/ZarnSelectHelper.h"

#include <cmath>
#include <cstring>

#include "game/app/GameOptions.h"
#include "game/audio/SoundMan.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/frontend/ZarnHUDMan.h"
#include "game/frontend/ZarnHUDSelect.h"
#include "game/match/ActivityMan.h"
#include "game/gadgets/GadgetHelperData.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseTurnEnder.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/TaskMan.h"
#include "game/teams/TeamLogic.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xmath/XVector2.h"

inline constexpr GUID CLSID_ZarnSelectHelper = {
    0x0AF06BDF, 0x312E, 0x4DDD, {0xA4, 0x37, 0x11, 0x61, 0x7B, 0x3E, 0x1F, 0x64}};

static const QebClassInfo s_ZarnSelectHelperInfo = {"ZarnSelectHelper", 0, sizeof(ZarnSelectHelper),
                                                    &CLSID_ZarnSelectHelper, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass ZarnSelectHelper::c_class(&s_ZarnSelectHelperInfo, &BaseEntity::c_class,
                                       &QebCreateTracked<ZarnSelectHelper>, kCategoryEntity, nullptr);

namespace ZarnSelectHelperLocal {
// The order must match the Input enum in the header, since a name's position here is the channel
// number: entry 0 is read as kInput_Fire and entry 5 as kInput_Vehicle.
const char* const kInputNames[ZarnSelectHelper::kNumInputs] = {"ZarnFireWeapon", "FuseNext",
                                                               "ZarnLeft",       "ZarnRight",
                                                               "ZarnJumpPrimary", "ZarnEnterExitVehicle"};
GadgetChannelMap g_ChannelMap(kInputNames, ZarnSelectHelper::kNumInputs);
const char* const kLinkName = "ZarnSelectHelper";
// A highlight keeps the "new" interest this long unless the turn ends.
constexpr float kActivitySecs = 500.0f;
// The activity manager keeps 256 records: a handle outside them (the
// unwritten handle before the first Start) names none.
constexpr int32_t kMaxActivities = 256;
void Report(int32_t iLine, const char* pszExpr) { QebAssertFailed("ZarnSelectHelper", iLine, pszExpr); }
// The HUD's marker over the highlighted creature (none without a HUD).
ZarnHUDSelect* Marker() {
  const ZarnHUDMan* pHUD = ZarnHUDMan::GetInstance();
  return pHUD != nullptr ? pHUD->GetSelect() : nullptr;
}
// Answers kInterest_None both when the options hold no text for the name and when the text is no
// known short name, so callers never pass kInterest_Max on.
int32_t InterestOf(const char* pszName) {
  XString text;
  if (GameOptions::GetInterestText(pszName, nullptr, nullptr, nullptr, text) < 0) return Interest::kInterest_None;
  const int32_t i = Interest::FromShortName(text.c_str());
  return i == Interest::kInterest_Max ? Interest::kInterest_None : i;
}
float LogicalNow() {
  const TaskMan* pTasks = TaskMan::GetInstance();
  return pTasks != nullptr ? pTasks->GetLogicalTime() : 0.0f;
}
void SetZarnInterest(int32_t iZarn, int32_t iInterest) {
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  if (Zarn* pZarn = pZarns != nullptr ? pZarns->GetZarnEntity(iZarn) : nullptr) pZarn->SetActivityInterest(iInterest);
}
}  // namespace ZarnSelectHelperLocal

ZarnSelectHelper::ZarnSelectHelper() {
  // The reserved bytes, the paddings after the flags and the sound flags
  // and the activity handle keep the fill of a new object until written.
  std::memset(&m_Ld.m_Input, 0, sizeof(m_Ld.m_Input));
  m_Ld.m_Input.m_Mask = 0xFF;
  m_Ld.m_Flags = 0;
  m_Ld.m_HighlightX = m_Ld.m_HighlightY = 0.0f;
  m_Ld.m_SoundX = m_Ld.m_SoundY = 0.0f;
}

// Clears the flags as well, so kFlag_Immediate has to be set after this call and before Start if
// the selection is to begin at once.
void ZarnSelectHelper::Initialize() {
  const auto watch = WatchLogical(m_Ld);
  BaseEntity::Initialize();
  m_Ld.m_Flags = 0;
  m_Ld.m_State = kState_Idle;
  m_Ld.m_TeamIndex = -1;
  m_Ld.m_UnitIndex = -1;
  // One helper per main manager: its link is number 0.
  m_Ld.m_InputLinkKey = 0;
  m_Ld.m_FirstReleaseSeen = 0;
  m_Ld.m_ActivityExpiry = -1.0f;
  m_Ld.m_TabSoundPending = 0;
  m_Ld.m_HighlightSoundPending = 0;
  // The link keeps this object's address as handler data, so it must not outlive the object; the
  // destructor and OnRemoved both drop it under the same key.
  LogicalGuiInput::RegisterLink(ZarnSelectHelperLocal::kLinkName, m_Ld.m_InputLinkKey,
                                      &ZarnSelectHelper::OnSelectGuiInput, this);
}

ZarnSelectHelper::~ZarnSelectHelper() {
  LogicalGuiInput::UnregisterLink(ZarnSelectHelperLocal::kLinkName, m_Ld.m_InputLinkKey);
}

void ZarnSelectHelper::OnRemoved() {
  LogicalGuiInput::UnregisterLink(ZarnSelectHelperLocal::kLinkName, m_Ld.m_InputLinkKey);
  BaseEntity::OnRemoved();
}

// Plays the noted sounds outside a simulation and clears their flags. Several highlights before
// one call still give one sound of each kind, at the position of the last highlight.
float ZarnSelectHelper::LogicUpdate(float fLogicalTime) {
  const auto watch = WatchLogical(m_Ld);
  if (!IsInSimulation()) {
    const XVector2f at{m_Ld.m_SoundX, m_Ld.m_SoundY};
    if (m_Ld.m_TabSoundPending != 0) SoundMan::PlaySoundAt("Zarns/Weapons/ZarnsSelectTab", at);
    if (m_Ld.m_HighlightSoundPending != 0) SoundMan::PlaySoundAt("VadivIduz/Frontend/FE_HighlightShift", at);
    m_Ld.m_TabSoundPending = 0;
    m_Ld.m_HighlightSoundPending = 0;
  }
  return BaseEntity::LogicUpdate(fLogicalTime);
}

// Moves one step round the ring Idle, Armed, Selecting, Idle. Callers rely on the state they start
// from: Begin needs Armed to reach Selecting, and EndSelection needs Selecting to reach Idle.
void ZarnSelectHelper::Advance() {
  const auto watch = WatchLogical(m_Ld);
  m_Ld.m_State = m_Ld.m_State == kState_Idle ? kState_Armed
                 : m_Ld.m_State == kState_Armed ? kState_Selecting
                                                : kState_Idle;
}

// Opens an activity if none is held, then restarts its expiry and sets its interest. If the
// manager gives no handle (-1), the interest is skipped and the next Highlight tries again.
void ZarnSelectHelper::UpdateActivity(const char* pszInterest) {
  const auto watch = WatchLogical(m_Ld);
  ActivityMan* pActivities = ActivityMan::GetInstance();
  if (pActivities == nullptr) return;
  if (m_Ld.m_ActivityHandle < 0 || m_Ld.m_ActivityHandle >= ZarnSelectHelperLocal::kMaxActivities) {
    m_Ld.m_ActivityHandle = pActivities->AddActivity(ActivityOwner::Of(kActivitySource_Helper, ActivityOwner::kHelper_ZarnSelect));
    if (m_Ld.m_ActivityHandle != -1) pActivities->SetActivityFlag(m_Ld.m_ActivityHandle, 1);
  }
  m_Ld.m_ActivityExpiry = ZarnSelectHelperLocal::LogicalNow() + ZarnSelectHelperLocal::kActivitySecs;
  if (m_Ld.m_ActivityHandle != -1)
    pActivities->SetInterest(m_Ld.m_ActivityHandle, ZarnSelectHelperLocal::InterestOf(pszInterest));
}

// Can be called repeatedly: the handle and expiry are reset even when no activity is held or the
// manager is gone, so a stale handle is never removed twice.
void ZarnSelectHelper::RemoveActivity() {
  const auto watch = WatchLogical(m_Ld);
  if (m_Ld.m_ActivityHandle >= 0 && m_Ld.m_ActivityHandle < ZarnSelectHelperLocal::kMaxActivities) {
    if (ActivityMan* pActivities = ActivityMan::GetInstance()) pActivities->RemoveActivity(m_Ld.m_ActivityHandle);
  }
  m_Ld.m_ActivityHandle = -1;
  m_Ld.m_ActivityExpiry = -1.0f;
}

// Moves the highlight to a unit and notes its sound. A pair that names no creature is reported and
// leaves the unit, position and sound as they were, although the activity has already been
// refreshed. If the index is valid but the entity is absent, the unit changes and the old position
// stays.
void ZarnSelectHelper::Highlight(int32_t iTeam, int32_t iUnit) {
  const auto watch = WatchLogical(m_Ld);
  UpdateActivity("ZarnSelectNew");
  const TeamLogic* pTeams = TeamLogic::GetInstance();
  const int32_t iZarn = pTeams != nullptr ? pTeams->GetZarnIndex(iTeam, iUnit) : -1;
  if (iZarn == -1) {
    ZarnSelectHelperLocal::Report(__LINE__, "uZarnIndex != kInvalidZarnIndex");
    return;
  }
  m_Ld.m_UnitIndex = iUnit;
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  if (Zarn* pZarn = pZarns != nullptr ? pZarns->GetZarnEntity(iZarn) : nullptr) {
    const CollisionVec2 pos = pZarn->GetPosition();
    m_Ld.m_HighlightX = pos.x;
    m_Ld.m_HighlightY = pos.y;
  }
  if (ZarnHUDSelect* pMarker = !IsInSimulation() ? ZarnSelectHelperLocal::Marker() : nullptr)
    pMarker->SetTarget(m_Ld.m_HighlightX, m_Ld.m_HighlightY, 1.0f, iZarn);
  // The sound gets its own copy of the position because SetTrackPosition3 and Poke may move the
  // highlight before LogicUpdate plays it.
  m_Ld.m_SoundX = m_Ld.m_HighlightX;
  m_Ld.m_SoundY = m_Ld.m_HighlightY;
  m_Ld.m_HighlightSoundPending = 1;
}

// Arms the helper for a team and its starting unit; nothing is highlighted until Begin. The input
// link joins the gadget node here, and Stop takes it off again.
void ZarnSelectHelper::Start(int32_t iTeam, int32_t iUnit) {
  const auto watch = WatchLogical(m_Ld);
  m_Ld.m_TeamIndex = iTeam;
  m_Ld.m_UnitIndex = iUnit;
  m_Ld.m_State = kState_Armed;
  m_Ld.m_ActivityHandle = -1;
  m_Ld.m_FirstReleaseSeen = 0;
  if (!IsInSimulation()) {
    LogicalGuiInput::RemoveFromNode(LogicalGuiInput::kNode_Gadget, ZarnSelectHelperLocal::kLinkName, m_Ld.m_InputLinkKey);
    LogicalGuiInput::AddToNodeOnce(LogicalGuiInput::kNode_Gadget, ZarnSelectHelperLocal::kLinkName, m_Ld.m_InputLinkKey);
  }
  // Must come after the state is set to Armed, because Begin ends with Advance. This path skips
  // the -1 check that Update makes, so an immediate start needs a valid team and unit.
  if ((m_Ld.m_Flags & kFlag_Immediate) != 0) Begin();
}

void ZarnSelectHelper::Begin() {
  const auto watch = WatchLogical(m_Ld);
  if (ZarnHUDSelect* pMarker = !IsInSimulation() ? ZarnSelectHelperLocal::Marker() : nullptr) pMarker->SetVisible(true);
  Highlight(m_Ld.m_TeamIndex, m_Ld.m_UnitIndex);
  Advance();
}

void ZarnSelectHelper::EndSelection() {
  if (ZarnHUDSelect* pMarker = !IsInSimulation() ? ZarnSelectHelperLocal::Marker() : nullptr) pMarker->SetVisible(false);
  RemoveActivity();
  Advance();
}

// Ages the activity, then takes at most one step of the selection. The press that begins a
// selection is not also given to SelectingStep, since the two are branches of one test and the
// input is reset below. The result is already true on the tick that begins and already false on
// the tick that commits.
bool ZarnSelectHelper::Update() {
  const auto watch = WatchLogical(m_Ld);
  if (m_Ld.m_ActivityHandle >= 0 && m_Ld.m_ActivityHandle < ZarnSelectHelperLocal::kMaxActivities) {
    if (const BaseTurnEnder* pEnder = BaseTurnEnder::GetInstance(); pEnder != nullptr && pEnder->IsSignalled(3))
      RemoveActivity();
    // A highlight made at logical time 20 expires at 520; the first tick after that switches to
    // the old interest and sets a new expiry 500 seconds on.
    if (m_Ld.m_ActivityExpiry < ZarnSelectHelperLocal::LogicalNow()) UpdateActivity("ZarnSelectOld");
  }
  if (m_Ld.m_State == kState_Armed && (m_Ld.m_Input.GetState(kInput_Fire) & 0x80) != 0) {
    if (m_Ld.m_TeamIndex != -1 && m_Ld.m_UnitIndex != -1)
      Begin();
    else
      m_Ld.m_Input.Consume(kInput_Fire);
  } else if (m_Ld.m_State == kState_Selecting) {
    SelectingStep();
  }
  // Every input lasts one tick.
  m_Ld.m_Input.Reset();
  return m_Ld.m_State == kState_Selecting;
}

// Decides between commit and cycling. After a fire press began the selection, the first release
// only sets m_FirstReleaseSeen, and the second one commits. An immediate start or an AI team has
// no such opening press, so the flag is set beforehand and the first release commits.
void ZarnSelectHelper::SelectingStep() {
  const auto watch = WatchLogical(m_Ld);
  const bool bReleased = (m_Ld.m_Input.GetState(kInput_Fire) & 0x40) != 0;
  if ((m_Ld.m_Flags & kFlag_Immediate) != 0 ||
      (m_Ld.m_TeamIndex >= 0 && MatchSpec::IsAlive() && MatchSpec::IsAITeam(static_cast<uint32_t>(m_Ld.m_TeamIndex))))
    m_Ld.m_FirstReleaseSeen = 1;
  // Any held move, jump or vehicle key commits without waiting for a release. The loop runs over
  // channels 2 to 5, so those enum values must stay adjacent.
  bool bAction = false;
  for (int32_t i = kInput_Left; i <= kInput_Vehicle && !bAction; ++i)
    bAction = (m_Ld.m_Input.GetState(i) & 0x04) != 0;
  if (bReleased && m_Ld.m_FirstReleaseSeen == 0) {
    // The release of the press that began the selection commits nothing.
    m_Ld.m_FirstReleaseSeen = 1;
    return;
  }
  // Commit may refuse, for example for a locked unit. Its result is not needed here: the state
  // then stays Selecting and the player can cycle on.
  if (bReleased || bAction) {
    Commit();
    return;
  }
  if ((m_Ld.m_Input.GetState(kInput_Next) & 0x80) != 0) {
    SelectNext();
    if (BaseTurnStats* pStats = BaseTurnStats::GetInstance()) pStats->SetPlayerActed(true);
  }
}

// With 4 units and iUnit 2 the loop tries 3, 0 and 1, then meets 2 again and stops. An iUnit
// outside the team becomes -1, so the loop tries 0, 1, 2 and 3, and the test for the starting unit
// never matches.
int32_t ZarnSelectHelper::NextSelectableUnit(uint32_t uTeam, int32_t iUnit) {
  const TeamLogic* pTeams = TeamLogic::GetInstance();
  if (pTeams == nullptr || !MatchSpec::IsAlive()) return -1;
  const int32_t n = static_cast<int32_t>(MatchSpec::GetNumZarns(uTeam));
  if (n <= 0) return -1;
  const int32_t u = iUnit >= 0 && iUnit < n ? iUnit : -1;
  for (int32_t k = 1; k <= n; ++k) {
    const int32_t iNext = (u + k) % n;
    if (iNext == u) break;  // back where it started: no other unit
    if (pTeams->CanSelectUnit(uTeam, static_cast<uint32_t>(iNext))) return iNext;
  }
  return -1;
}

// When no other unit can be selected, the highlight stays and no tab sound is noted.
void ZarnSelectHelper::SelectNext() {
  const auto watch = WatchLogical(m_Ld);
  if (m_Ld.m_TeamIndex < 0) return;
  const int32_t iNext = NextSelectableUnit(static_cast<uint32_t>(m_Ld.m_TeamIndex), m_Ld.m_UnitIndex);
  if (iNext == -1) return;
  Highlight(m_Ld.m_TeamIndex, iNext);
  m_Ld.m_TabSoundPending = 1;
}

// Reaches a given unit by repeated SelectNext calls and answers the number of steps. In a team of
// 4 selectable units, going from 1 to 0 passes 2, 3 and 0 and answers 3. The answer 0 means either
// that the unit was refused or that it was already highlighted.
uint32_t ZarnSelectHelper::SelectUnit(int32_t iUnit) {
  const auto watch = WatchLogical(m_Ld);
  const TeamLogic* pTeams = TeamLogic::GetInstance();
  if (pTeams == nullptr || m_Ld.m_TeamIndex < 0 || iUnit < 0 || !MatchSpec::IsAlive() ||
      !pTeams->CanSelectUnit(static_cast<uint32_t>(m_Ld.m_TeamIndex), static_cast<uint32_t>(iUnit)))
    return 0;
  const uint32_t uTeamZarns = MatchSpec::GetNumZarns(static_cast<uint32_t>(m_Ld.m_TeamIndex));
  uint32_t uCount = 0;
  while (m_Ld.m_UnitIndex != iUnit) {
    // Highlight leaves m_UnitIndex alone when it finds no creature, so the loop might not advance;
    // the team size bounds it.
    if (uCount >= uTeamZarns) {
      ZarnSelectHelperLocal::Report(__LINE__, "uCount < MatchSpec::GetNumZarns( m_Ld.m_uCurrentTeamIndex )");
      break;
    }
    SelectNext();
    ++uCount;
  }
  return uCount;
}

// Makes the highlighted unit current and ends the selection. A missing team logic, an unset index
// or a locked unit answers false before anything is changed.
bool ZarnSelectHelper::Commit() {
  const auto watch = WatchLogical(m_Ld);
  TeamLogic* pTeams = TeamLogic::GetInstance();
  if (pTeams == nullptr) {
    ZarnSelectHelperLocal::Report(__LINE__, "pTL != nullptr");
    return false;
  }
  if (m_Ld.m_TeamIndex < 0 || m_Ld.m_UnitIndex < 0 ||
      pTeams->IsUnitSelectLocked(static_cast<uint32_t>(m_Ld.m_TeamIndex), static_cast<uint32_t>(m_Ld.m_UnitIndex)))
    return false;
  ZarnMan* pZarns = ZarnMan::GetInstance();
  // The outgoing creature has to be looked up before the calls below change which one is current.
  // Clearing first also lets a creature that is chosen again end with the very high interest.
  if (pZarns != nullptr) ZarnSelectHelperLocal::SetZarnInterest(pZarns->GetCurrentZarn(-1), Interest::kInterest_None);
  const int32_t iZarn = pTeams->GetZarnIndex(m_Ld.m_TeamIndex, m_Ld.m_UnitIndex);
  pTeams->SetCurrentUnit(static_cast<uint32_t>(m_Ld.m_TeamIndex), static_cast<uint32_t>(m_Ld.m_UnitIndex));
  // The turn stats are written first because ZarnMan is then told to take its current creature
  // from them.
  if (BaseTurnStats* pStats = BaseTurnStats::GetInstance()) {
    pStats->SetCurrentUnitIndex(static_cast<uint32_t>(m_Ld.m_UnitIndex));
    if (iZarn >= 0) pStats->SetCurrentZarnIndex(static_cast<uint32_t>(iZarn));
  }
  if (pZarns != nullptr && iZarn >= 0) {
    pZarns->SetCurrentFromTurnStats();
    ZarnSelectHelperLocal::SetZarnInterest(iZarn, Interest::kInterest_VeryHigh);
  }
  m_Ld.m_FirstReleaseSeen = 0;
  EndSelection();
  return true;
}

// Sets Idle directly instead of through Advance, so it works from any state. In a simulation it
// returns with nothing changed.
void ZarnSelectHelper::Stop() {
  const auto watch = WatchLogical(m_Ld);
  if (IsInSimulation()) return;
  RemoveActivity();
  if (ZarnHUDSelect* pMarker = ZarnSelectHelperLocal::Marker()) pMarker->SetVisible(false);
  LogicalGuiInput::RemoveFromNode(LogicalGuiInput::kNode_Gadget, ZarnSelectHelperLocal::kLinkName,
                                        m_Ld.m_InputLinkKey);
  m_Ld.m_State = kState_Idle;
  m_Ld.m_FirstReleaseSeen = 0;
}

int32_t ZarnSelectHelper::GetSelectedZarn() const {
  const TeamLogic* pTeams = TeamLogic::GetInstance();
  return pTeams != nullptr ? pTeams->GetZarnIndex(m_Ld.m_TeamIndex, m_Ld.m_UnitIndex) : -1;
}

void ZarnSelectHelper::OnGuiInput(const LogicalGuiInput::Event& rEvent) {
  const auto watch = WatchLogical(m_Ld);
  m_Ld.m_Input.OnEvent(rEvent, ZarnSelectHelperLocal::g_ChannelMap, "ZarnSelectHelper",
                       "Channel < LOGICAL_GUI_INPUT_LIMIT && \"Invalid Channel\"");
}

bool ZarnSelectHelper::OnSelectGuiInput(Gui::BaseItemImpl* pItem, Gui::BaseEventImpl* pGuiEvent) {
  const LogicalGuiInput::Event rEvent(pGuiEvent);
  void* pData = LogicalGuiInput::GetHandlerData(pItem);
  // The cast back is valid because Initialize registered a pointer of exactly this type as the
  // handler data.
  static_cast<ZarnSelectHelper*>(pData)->OnGuiInput(rEvent);
  return false;
}

// Accepts -1 for team and unit, the unset value from Initialize. Floats must be finite: a NaN
// expiry, for instance, would compare false in Update and the activity would never age. The
// activity handle is not tested here, because its users check its range themselves.
bool ZarnSelectHelper::IsValidData(const SelectData& d) {
  if (d.m_State < kState_Idle || d.m_State > kState_Selecting) return false;
  if (d.m_TeamIndex < -1 || d.m_TeamIndex > 5 || d.m_UnitIndex < -1 || d.m_UnitIndex > 47) return false;
  if (d.m_FirstReleaseSeen > 1 || d.m_TabSoundPending > 1 || d.m_HighlightSoundPending > 1) return false;
  for (int32_t i = 0; i < kNumInputs; ++i)
    if (!std::isfinite(d.m_Input.m_Values[i]) || !std::isfinite(d.m_Input.m_RestValues[i])) return false;
  return std::isfinite(d.m_HighlightX) && std::isfinite(d.m_HighlightY) && std::isfinite(d.m_SoundX) &&
         std::isfinite(d.m_SoundY) && std::isfinite(d.m_ActivityExpiry);
}

GADGET_HELPER_DATA_DEFINE(ZarnSelectHelper, BaseEntity, SelectData)

// ---- tracking ----

void ZarnSelectHelper::GetTrackPosition3(float& x, float& y, float& z) const {
  x = m_Ld.m_HighlightX;
  y = m_Ld.m_HighlightY;
  z = 0.0f;
}

void ZarnSelectHelper::SetTrackPosition3(float x, float y, float /*z*/) {
  const auto watch = WatchLogical(m_Ld);
  m_Ld.m_HighlightX = x;
  m_Ld.m_HighlightY = y;
}

void ZarnSelectHelper::Peek(uint32_t uFourCC, TrackableQuery& query, uint32_t /*uArgument*/) {
  const auto watch = WatchLogical(m_Ld);
  if ((query.m_Flags & TrackableQuery::kComplete) != 0) return;
  if (uFourCC == TrackableTag("Pos2")) {
    query.SetVector2(m_Ld.m_HighlightX, m_Ld.m_HighlightY);
  } else if (uFourCC == TrackableTag("Pos3")) {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    GetTrackPosition3(x, y, z);
    query.SetVector3(x, y, z);
  }
}

// Moves the tracked position until the next Highlight overwrites it; the HUD marker and the noted
// sound stay where they are. An unset query, or one whose first two values are not finite, is
// ignored.
void ZarnSelectHelper::Poke(uint32_t uFourCC, TrackableQuery& query, uint32_t /*uArgument*/) {
  const auto watch = WatchLogical(m_Ld);
  if (query.m_Type == TrackableQuery::kt_Unset) return;
  if (!std::isfinite(query.m_Value[0]) || !std::isfinite(query.m_Value[1])) return;
  if (uFourCC == TrackableTag("Pos2")) {
    m_Ld.m_HighlightX = query.m_Value[0];
    m_Ld.m_HighlightY = query.m_Value[1];
  } else if (uFourCC == TrackableTag("Pos3")) {
    // A query of another type supplies no third value, so z is 0. SetTrackPosition3 is virtual and
    // this class ignores z, but an override receives it.
    SetTrackPosition3(query.m_Value[0], query.m_Value[1], query.m_Type == TrackableQuery::kt_Vector3 ? query.m_Value[2] : 0.0f);
  }
}
