/*
 * Keeps the round's teams: their units, whose turn comes next, and each team's ammunition, delays,
 * ingredients and crafted weapons. Initialize fills this from the match specification, draws the
 * alliance order and registers the teams. Then AdvanceTurn picks the next unit, OnTurnStart counts
 * the turn and lowers delays, and LogicUpdate applies peers' surrenders and frees the slots of
 * used-up crafted weapons. The block m_Ld is the logical state that is restored and checksummed,
 * so its setters mark it as written; the new-item flags, the craft preview and the lighting ids
 * lie outside it.
 */
#include "game/teams/TeamLogic.h"

#include <cstdio>
#include <cstring>

#include "common/eventsystem/ES_EntityManager.h"
#include "common/eventsystem/ES_System.h"
#include "game/audio/ChromaMan.h"
#include "game/audio/CommentaryMan.h"
#include "game/creatures/ZarnMan.h"
#include "game/creatures/ZarnTracker.h"
#include "game/equipment/EquipEnum.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseRoundStats.h"
#include "game/match/BaseTurnEnder.h"
#include "game/match/BaseTurnStats.h"
#include "game/gui/GuiText.h"
#include "game/input/Sibling.h"
#include "game/input/UserMan.h"
#include "game/matchspec/MatchSpec.h"
#include "game/netplay/NetGame.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/world/DestructibleEntity.h"
#include "game/world/LandscapeMan.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssert.h"

inline constexpr GUID CLSID_TeamLogic = {0x00C6BEC0, 0xCF31, 0x4DA6, {0xA1, 0x30, 0x96, 0xBC, 0xA7, 0xDA, 0x84, 0x5E}};

static const QebClassInfo s_TeamLogicInfo = {
    "TeamLogic", 0, sizeof(TeamLogic), &CLSID_TeamLogic, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass TeamLogic::c_class(&s_TeamLogicInfo, &BaseEntity::c_class, &QebCreateTracked<TeamLogic>,
                                kCategoryEntity, nullptr);

namespace TeamLogicHelpers {

// The line comes from the caller, so a check shared by many methods (TeamOk, EquipOk) is reported
// at the line of the method that asked.
void Report(int32_t iLine, const char* pszExpression) {
  QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), iLine, pszExpression);
}

// A record as constructed: 0xCD under everything, then the set fields. The
// padding keeps its 0xCD, which peers compare.
void ConstructRecord(TeamLogic::TeamRecord& r) {
  std::memset(&r, 0xCD, sizeof(r));
  r.m_TeamIndex = 0;
  r.m_UnitCount = 0;
  for (int32_t& z : r.m_ZarnIndex) z = -1;
  std::memset(r.m_Alive, 0, sizeof(r.m_Alive));
  std::memset(r.m_TakesTurns, 0, sizeof(r.m_TakesTurns));
  std::memset(r.m_SelectLocked, 0, sizeof(r.m_SelectLocked));
  r.m_Reserved = -1;
  r.m_Out = 0;
  std::memset(r.m_Ammo, 0, sizeof(r.m_Ammo));
  std::memset(r.m_Delay, 0, sizeof(r.m_Delay));
  for (uint32_t& u : r.m_Ingredients) u = 0;
  // An empty slot is the pair nothing and ready. Ready 0 together with an equipment id means a
  // craft still in progress.
  for (TeamLogic::UpgradeSlot& s : r.m_Slots) {
    s.m_Equip = TeamLogic::kEquip_Nothing;
    s.m_Ready = 1;
  }
  r.m_RewardBazooka = 0;
  r.m_RewardGrenade = 0;
}

// Initialize clears every field but the padding at 601 and 662.
void ClearRecord(TeamLogic::TeamRecord& r) {
  r.m_TeamIndex = 0;
  r.m_UnitCount = 0;
  // Entries past a team's unit count stay 0 after BuildTeams, and 0 is also a real creature's
  // index. Searches through the list must therefore stop at m_UnitCount.
  std::memset(r.m_ZarnIndex, 0, sizeof(r.m_ZarnIndex));
  std::memset(r.m_Alive, 0, sizeof(r.m_Alive));
  std::memset(r.m_TakesTurns, 0, sizeof(r.m_TakesTurns));
  std::memset(r.m_SelectLocked, 0, sizeof(r.m_SelectLocked));
  r.m_Reserved = 0;
  r.m_Out = 0;
  std::memset(r.m_Ammo, 0, sizeof(r.m_Ammo));
  std::memset(r.m_Delay, 0, sizeof(r.m_Delay));
  std::memset(r.m_Ingredients, 0, sizeof(r.m_Ingredients));
  std::memset(r.m_Slots, 0, sizeof(r.m_Slots));
  r.m_RewardBazooka = 0;
  r.m_RewardGrenade = 0;
}

// Answers 0 without a match specification, so loops over the teams simply do not run. The cap
// keeps those loops inside the per-team arrays.
uint32_t NumTeams() {
  if (!MatchSpec::IsAlive()) return 0;
  const uint32_t n = MatchSpec::GetNumTeams();
  return n < TeamLogic::kMaxTeamsPerRound ? n : TeamLogic::kMaxTeamsPerRound;
}

// Asks the specification without testing that it is alive. The callers here first compare the
// alliance with NumAlliances, which is 0 when there is none.
uint32_t AllianceTeams(uint32_t uAlliance) {
  const uint32_t n = MatchSpec::GetNumAllianceTeams(uAlliance);
  return n < TeamLogic::kMaxTeamsPerRound ? n : TeamLogic::kMaxTeamsPerRound;
}

}  // namespace TeamLogicHelpers

TeamLogic::TeamLogic() {
  // A second instance is reported but still takes over the pointer.
  if (c_pTheInstance != nullptr) TeamLogicHelpers::Report(__LINE__, "c_pTheInstance == 0");
  c_pTheInstance = this;
  // The whole block gets one fixed byte first, so that padding between the fields is the same on
  // every machine and not whatever the memory held.
  std::memset(&m_Ld, 0xCD, sizeof(m_Ld));
  m_Ld.m_CurrentAlliance = 0;
  for (int32_t i = 0; i < kMaxTeams; ++i) {
    m_Ld.m_AllianceTeamPos[i] = 0;
    m_Ld.m_CurrentUnit[i] = 0;
    m_Ld.m_AllianceOrder[i] = i;
    TeamLogicHelpers::ConstructRecord(m_Ld.m_Teams[i]);
  }
  for (int32_t& t : m_Ld.m_ZarnTeam) t = -1;
  for (int32_t i = 0; i < kMaxTeams; ++i) m_TeamIndices[i] = i;
  // Built at once so that a team logic made outside a round answers from the
  // match specification; joining the task tree builds it again and draws the
  // turn order.
  BuildTeams();
}

TeamLogic::~TeamLogic() {
  // Only the current holder clears the pointer: an older instance that goes after a newer one was
  // made must not leave the newer one unreachable.
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

// --- device lighting -----------------------------------------------------------

namespace TeamLogicHelpers {
// The effects' strips and fill directions, in the order of the kept ids.
struct LightingStrip {
  bool bMouseMat;
  int32_t iFirst, iSecond;
  int32_t iDirection;
};
// The order matters: UpdateLighting gives the first two entries to the local player's team and the
// last two to the team whose turn it is. Each pair is a mouse strip and a mat strip.
constexpr LightingStrip kLightingStrips[TeamLogic::kLightingEffects] = {
    {false, 1, 0, 4}, {true, 7, 15, 2}, {false, 0, 1, 4}, {true, 0, 7, 1}};
}  // namespace TeamLogicHelpers

void TeamLogic::AddLightingEffects() {
  // BuildTeams runs more than once in an object's life (constructor, then Initialize). Without
  // this, each run would add four more effects and lose the ids of the old ones.
  RemoveLightingEffects();
  ChromaMan* pChroma = ChromaMan::GetInstance();
  if (pChroma == nullptr) return;
  for (uint32_t i = 0; i < kLightingEffects; ++i) {
    const TeamLogicHelpers::LightingStrip& rStrip = TeamLogicHelpers::kLightingStrips[i];
    const ChromaColorFillData fill(2, 0, 0.0f, rStrip.iDirection);
    ChromaEffect effect = rStrip.bMouseMat
                              ? ChromaEffect(fill, ChromaMouseMatStripData(rStrip.iFirst, rStrip.iSecond))
                              : ChromaEffect(fill, ChromaMouseStripData(rStrip.iFirst, rStrip.iSecond));
    effect.SetState(0);  // lit from the first logic update on
    m_LightingIds[i] = pChroma->AddEffect(effect);
  }
}

// The ids go back to -1 even when the lighting manager is already gone, so a repeated call finds
// nothing to remove.
void TeamLogic::RemoveLightingEffects() {
  ChromaMan* pChroma = ChromaMan::GetInstance();
  for (int32_t& iId : m_LightingIds) {
    if (iId >= 0 && pChroma != nullptr) pChroma->RemoveEffect(iId);
    iId = -1;
  }
}

// The event system holds pointers into this object's m_TeamIndices, so the teams must be
// unregistered before the object goes.
void TeamLogic::OnRemoved() {
  RemoveLightingEffects();
  UnregisterTeams();
  BaseEntity::OnRemoved();
}

// The mice and mats show the health of the local player's team and of the
// team whose turn it is, as a share of the healthiest team's.
void TeamLogic::UpdateLighting() {
  ChromaMan* pChroma = ChromaMan::GetInstance();
  const ZarnTracker* pTracker = ZarnTracker::GetInstance();
  if (pChroma == nullptr || pTracker == nullptr) return;
  // Health is summed per team over the tracked creatures. One whose team is negative or outside
  // the match is left out, since the team is the index here.
  int32_t aSums[kMaxTeams] = {};
  const uint32_t uTeams = TeamLogicHelpers::NumTeams();
  const uint32_t uTracked = pTracker->GetNumZarns() < kMaxZarnsPerRound ? pTracker->GetNumZarns() : kMaxZarnsPerRound;
  for (uint32_t z = 0; z < uTracked; ++z) {
    const int32_t iTeam = pTracker->GetTeamIndex(z);
    if (iTeam >= 0 && static_cast<uint32_t>(iTeam) < uTeams) aSums[iTeam] += pTracker->GetHealth(z);
  }
  // The healthiest team sets the scale: with sums of 150 and 300 the first team's strip is filled
  // to 0.5 and the second's to 1.0.
  int32_t iLargest = 0;
  for (uint32_t t = 0; t < uTeams; ++t)
    if (aSums[t] > iLargest) iLargest = aSums[t];
  const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  const int32_t iCurrent = pStats != nullptr && pStats->GetCurrentTeamIndex() != BaseTurnStats::kNoTeam
                               ? static_cast<int32_t>(pStats->GetCurrentTeamIndex())
                               : -1;
  const PeepIndex uPrimary = UserMan::GetPrimaryPeep();
  const int32_t iLocal = uPrimary != UserMan::kInvalidPeep ? UserMan::GetPeepTeam(uPrimary) : -1;
  bool bChanged = false;
  for (uint32_t i = 0; i < kLightingEffects; ++i) {
    ChromaEffect* pEffect = m_LightingIds[i] >= 0 ? pChroma->FindEffect(m_LightingIds[i]) : nullptr;
    if (pEffect == nullptr) continue;
    pEffect->SetState(1);
    ChromaEffectData* pDescription = pEffect->GetDescription();
    // The kind is checked before the cast below, which does no check of its own.
    if (pDescription == nullptr || pDescription->GetKind() != ChromaEffectData::kColorFill) continue;
    auto* pFill = static_cast<ChromaColorFillData*>(pDescription);
    // An index of -1 (no local player, or no team at its turn) fails the range test that follows
    // and gives an unlit strip.
    const int32_t iTeam = i < 2 ? iLocal : iCurrent;
    const bool bTeam = iTeam >= 0 && static_cast<uint32_t>(iTeam) < uTeams;
    // With every team at no health nothing is lit.
    const float fFraction =
        bTeam && iLargest > 0 ? static_cast<float>(aSums[iTeam]) / static_cast<float>(iLargest) : 0.0f;
    // The manager is told of a change only when a fraction really moved, not on every logic
    // update.
    if (fFraction != pFill->m_Fraction) {
      pFill->SetFraction(fFraction);
      bChanged = true;
    }
    pFill->m_Colour = bTeam ? MatchSpec::GetTeamColour(static_cast<uint32_t>(iTeam)) & 0x00FFFFFFu : 0u;
  }
  if (bChanged) pChroma->SetDirty();
}

float TeamLogic::LogicUpdate(float fLogicalTime) {
  // 1. A surrender a peer sent, applied on every machine at the same tick.
  int32_t iSurrendering = -1;
  if (NetGame::TakeSurrender(&iSurrendering)) ApplyNetworkSurrender(static_cast<uint32_t>(iSurrendering));
  // 2. Crafted weapons the current team has used up leave their slots.
  const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  // The range test also guards the index into m_Teams below, at times when no team has the turn.
  if (pStats != nullptr && pStats->GetCurrentTeamIndex() < kMaxTeamsPerRound) {
    const uint32_t uTeam = pStats->GetCurrentTeamIndex();
    for (uint32_t i = 0; i < kMaxUpgradedWeaponTypes; ++i) {
      const UpgradeSlot& rSlot = m_Ld.m_Teams[uTeam].m_Slots[i];
      const int32_t iEquip = rSlot.m_Equip;
      // Empty slots and crafts still in progress are passed over. The range tests come before the
      // id is used as an index into m_Ammo.
      if (iEquip == kEquip_Nothing || rSlot.m_Ready == 0 || iEquip < 0 || iEquip >= kEquip_Max) continue;
      // A ready slot with no ammunition is freed at the next update, so whoever completes a craft
      // must have given the team its ammunition by then.
      if (EquipEnum::IsCraftedVariant(iEquip) && m_Ld.m_Teams[uTeam].m_Ammo[iEquip] == 0)
        RemoveUpgradedWeapon(uTeam, iEquip);
    }
  }
  // 3. Lighting (this machine only).
  UpdateLighting();
  return BaseEntity::LogicUpdate(fLogicalTime);
}

// Like NumTeams, 0 without a match specification and capped at the array size, so its result can
// bound any loop over alliances.
uint32_t TeamLogic::NumAlliances() const {
  if (!MatchSpec::IsAlive()) return 0;
  const uint32_t n = MatchSpec::GetNumAlliances();
  return n < kMaxTeamsPerRound ? n : kMaxTeamsPerRound;
}

// Reports and answers false instead of stopping, so each caller must leave or answer a neutral
// value itself.
bool TeamLogic::TeamOk(uint32_t uTeam, int32_t iLine) const {
  if (uTeam < kMaxTeamsPerRound) return true;
  TeamLogicHelpers::Report(iLine, "uTeamIndex < kMaxTeamsPerRound");
  return false;
}

// Checks the team first, so a bad team is reported once as a team and the equipment id is not
// looked at.
bool TeamLogic::EquipOk(uint32_t uTeam, int32_t iEquip, int32_t iLine) const {
  if (!TeamOk(uTeam, iLine)) return false;
  if (iEquip >= 0 && iEquip < kEquip_Max) return true;
  TeamLogicHelpers::Report(iLine, "EquipID < kEquip_Max");
  return false;
}

// The order is needed: BuildTeams sets the alliance order back to plain numbering, so a shuffle
// made before it would be lost.
void TeamLogic::Initialize() {
  BuildTeams();
  ShuffleAlliances();
  RegisterTeams();
}

// A normal match plays its alliances in an order drawn from the round's
// placement seed; any other kind of match starts with alliance 0.
void TeamLogic::ShuffleAlliances() {
  MarkLogicalDataWritten();
  if (!MatchSpec::IsAlive() || MatchSpec::GetType() != kMatchType_Normal) return;
  const uint32_t uAlliances = NumAlliances();
  const BaseRoundStats* pRound = BaseRoundStats::GetInstance();
  // The placement seed is reduced to 0 to 999; a seed of 4003 gives 3. Without round statistics
  // the value is 0.
  const uint32_t v = (pRound != nullptr ? pRound->GetPlacementSeed() : 0u) % 1000u;
  // These v + 1 draws are thrown away: they only move the logical generator on, by 4 draws for v =
  // 3. A different number of draws would change both this order and whatever is drawn later.
  for (uint32_t i = 0; i <= v; ++i) static_cast<void>(QebLogicalRandomIndex(v));
  // Both numbers are drawn even when they turn out equal, so the count is sixteen draws whatever
  // happens. Swapping entries keeps every alliance in the order exactly once: 0 1 2 with a = 0 and
  // b = 2 becomes 2 1 0.
  for (int32_t i = 0; i < 8; ++i) {
    const uint32_t a = QebLogicalRandomIndex(uAlliances);
    const uint32_t b = QebLogicalRandomIndex(uAlliances);
    if (a != b && a < kMaxTeamsPerRound && b < kMaxTeamsPerRound) {
      const int32_t iSwap = m_Ld.m_AllianceOrder[a];
      m_Ld.m_AllianceOrder[a] = m_Ld.m_AllianceOrder[b];
      m_Ld.m_AllianceOrder[b] = iSwap;
    }
  }
  // The first turn goes to the alliance after order entry 0.
  m_Ld.m_CurrentAlliance = m_Ld.m_AllianceOrder[0];
  // Three characters an entry hold a space and two digits, with one more for the closing zero.
  char szOrder[3 * kMaxTeams + 1] = {};
  for (uint32_t i = 0, uAt = 0; i < uAlliances && i < static_cast<uint32_t>(kMaxTeams); ++i)
    uAt += static_cast<uint32_t>(std::snprintf(szOrder + uAt, sizeof(szOrder) - uAt, i == 0 ? "%d" : " %d",
                                               m_Ld.m_AllianceOrder[i]));
  // The logged opener is entry 1 because the turn search starts behind the current alliance, which
  // is entry 0. A lone alliance follows itself.
  MatchFlowLog("TeamLogic: alliance order %s from placement seed %u, alliance %d opens", szOrder, v,
               m_Ld.m_AllianceOrder[uAlliances > 1 ? 1 : 0]);
}

// The event system finds each team under its match id; what it finds is the
// team's index (the first and only field), valid for the whole round.
void TeamLogic::RegisterTeams() {
  // Old entries go first, since the ids of this match's teams may differ from those registered
  // before.
  UnregisterTeams();
  ES_System* pSystem = ES_System::PeekInstance();
  if (pSystem == nullptr) return;
  const uint32_t uTeams = TeamLogicHelpers::NumTeams();
  for (uint32_t t = 0; t < uTeams; ++t) {
    // The id has the entity type in its high 16 bits and the team's match id in the low 16. The
    // mask keeps a wide or negative match id from spilling into the type.
    const uint32_t uId = (static_cast<uint32_t>(ES_Types::GAME_TEAM) << 16) |
                         (static_cast<uint32_t>(MatchSpec::GetTeamID(t)) & 0xFFFFu);
    // The address itself is handed over, not a copy, so the m_TeamIndices entry must stay in place
    // and unchanged while registered.
    pSystem->GetEntityManager().RegisterEntity(XID::FromU32(uId), &m_TeamIndices[t]);
    // The id is kept so that UnregisterTeams need not ask the match specification, which may hold
    // another match by then.
    m_RegisteredTeamIds[t] = uId;
  }
}

void TeamLogic::UnregisterTeams() {
  ES_System* pSystem = ES_System::PeekInstance();
  for (int32_t t = 0; t < kMaxTeams; ++t) {
    const uint32_t uId = m_RegisteredTeamIds[t];
    // Forgotten before the early continue, so that an id is dropped even when the event system no
    // longer exists. 0 stands for not registered.
    m_RegisteredTeamIds[t] = 0;
    if (uId == 0 || pSystem == nullptr) continue;
    // A level's scripts may have gone (and taken the id) before the team
    // logic: only our own entry is removed.
    ES_EntityManager& rEntities = pSystem->GetEntityManager();
    if (rEntities.GetEntity(XID::FromU32(uId)) == &m_TeamIndices[t]) rEntities.UnregisterEntity(XID::FromU32(uId));
  }
}

void TeamLogic::BuildTeams() {
  // The tick sums may go on using a kept hash until the object is marked. The setters of m_Ld
  // therefore mark first, even where a check then refuses the change; a needless mark only costs
  // another read.
  MarkLogicalDataWritten();
  const uint32_t uAlliances = NumAlliances();
  // The turn order over alliances starts as their numbering; the first turn
  // goes to alliance 0 and each alliance's first team and unit.
  for (int32_t i = 0; i < kMaxTeams; ++i) m_Ld.m_AllianceOrder[i] = i;
  // Starts on the last alliance because the search begins one behind the current: with three
  // alliances it is 2, and (2 + 1) % 3 gives alliance 0.
  m_Ld.m_CurrentAlliance = uAlliances > 0 ? static_cast<int32_t>(uAlliances) - 1 : 0;
  // The same trick one level down: an alliance of two teams starts at position 1, so its team 0 is
  // tried first. An alliance without teams gets -1.
  for (uint32_t a = 0; a < kMaxTeamsPerRound; ++a)
    m_Ld.m_AllianceTeamPos[a] = a < uAlliances ? static_cast<int32_t>(TeamLogicHelpers::AllianceTeams(a)) - 1 : 0;
  // Everything not written below relies on this clearing, such as the delays of crafted and
  // vehicle weapons and the entries past a team's units.
  for (TeamRecord& r : m_Ld.m_Teams) TeamLogicHelpers::ClearRecord(r);
  for (int32_t& t : m_Ld.m_ZarnTeam) t = 0;
  // These flags and the pending focus are not part of m_Ld, so a restore does not bring them back;
  // only a rebuild resets them all.
  std::memset(m_EquipNew, 0, sizeof(m_EquipNew));
  std::memset(m_IngredientNew, 0, sizeof(m_IngredientNew));
  for (int32_t& e : m_PendingFocus) e = kEquip_Nothing;
  // Creature indices run on across the teams: a first team of four units gets 0 to 3, a second
  // team of three gets 4 to 6.
  int32_t iCreature = 0;
  const uint32_t uTeams = TeamLogicHelpers::NumTeams();
  for (uint32_t t = 0; t < uTeams; ++t) {
    TeamRecord& r = m_Ld.m_Teams[t];
    uint32_t uUnits = MatchSpec::GetTeamZarnCount(t);
    // A team gets no more units than there are creature indices left, so neither m_ZarnIndex nor
    // m_ZarnTeam is written past its end. Teams late in the list are the ones cut short.
    if (uUnits > kMaxZarnsPerRound - static_cast<uint32_t>(iCreature))
      uUnits = kMaxZarnsPerRound - static_cast<uint32_t>(iCreature);
    r.m_UnitCount = uUnits;
    for (uint32_t u = 0; u < uUnits; ++u) {
      r.m_ZarnIndex[u] = iCreature;
      m_Ld.m_ZarnTeam[iCreature++] = static_cast<int32_t>(t);
      r.m_Alive[u] = 1;
      r.m_TakesTurns[u] = MatchSpec::GetZarnHasTurn(t, u) ? 1 : 0;
      r.m_SelectLocked[u] = 0;
    }
    r.m_Reserved = static_cast<int32_t>(kMaxZarnsPerRound);
    r.m_Out = 0;
    r.m_RewardBazooka = MatchSpec::TeamUsesRewardBazooka(t) ? 1 : 0;
    r.m_RewardGrenade = MatchSpec::TeamUsesRewardGrenade(t) ? 1 : 0;
    // A team's starting stock of each ingredient is its own bonus plus the match's: 2 and 3 give
    // 5.
    uint8_t aBonus[4] = {};
    MatchSpec::GetTeamBonusValues(t, &aBonus[0], &aBonus[1], &aBonus[2], &aBonus[3]);
    uint8_t aMatch[4] = {};
    MatchSpec::GetBonusValues(&aMatch[0], &aMatch[1], &aMatch[2], &aMatch[3]);
    for (uint32_t k = 0; k < kIngredientTypes; ++k) r.m_Ingredients[k] = uint32_t{aBonus[k]} + aMatch[k];
    for (UpgradeSlot& s : r.m_Slots) {
      s.m_Equip = kEquip_Nothing;
      s.m_Ready = 1;
    }
    for (int32_t e = 0; e < kEquip_Max; ++e) {
      // Crafted variants start at none whatever the specification says.
      if (EquipEnum::IsCraftedVariant(e)) {
        r.m_Ammo[e] = 0;
        continue;
      }
      // These belong to a vehicle or a gun and not to the team's stock, so they never run out and
      // no delay is read for them.
      if (EquipIsVehicleWeapon(e) || EquipIsStaticGun(e)) {
        r.m_Ammo[e] = kAmmo_Unlimited;
        continue;
      }
      if (e == 36 || e == 37) continue;  // the reward variants take their base's entry below
      // With s = 2 the stored count is 3. ReleaseDelays lowers it to 2 and 1 at the team's first
      // two turn starts, and to 0 at the third, when the equipment becomes usable.
      const uint8_t s = MatchSpec::GetTeamEquipDelay(t, e);
      // A delay of s withholds the equipment for the team's first s turns:
      // the count goes down at each of its turn starts, this one included.
      const uint8_t d = s != 0 ? static_cast<uint8_t>(s + 1) : 0;
      const uint8_t uAmmo = MatchSpec::GetTeamEquipAmmo(t, e);
      // The entries 36 and 37 copy those of 0 and 1, and this happens before the loop reaches
      // them. The skip above then keeps the copies from being overwritten.
      if (e == 0 || e == 1) {
        r.m_Ammo[36 + e] = uAmmo;
        r.m_Delay[36 + e] = d;
      }
      // Equipment that stands in for a different reward weapon is left at the cleared 0.
      // Everything else, a reward weapon standing for itself included, takes its own ammunition
      // and delay.
      const int32_t iStandsFor = EquipEnum::GetSubstitutedID(e);
      if (!EquipEnum::IsRewardWeapon(iStandsFor) || iStandsFor == e) {
        r.m_Ammo[e] = uAmmo;
        r.m_Delay[e] = d;
      }
    }
    // One before the first unit in turn order, so unit 0 plays first. A team without units gets
    // -1, which IsValidBlock accepts.
    m_Ld.m_CurrentUnit[t] = static_cast<int32_t>(uUnits) - 1;
  }
  ClearPendingCraft();
  AddLightingEffects();
}

// Checks the fields that other methods use as indices or loop bounds. Ammunition, delays and flags
// are not looked at, as any byte value can be stored in them.
bool TeamLogic::IsValidBlock(const TeamData& rData) {
  if (rData.m_CurrentAlliance < 0 || rData.m_CurrentAlliance >= kMaxTeams) return false;
  for (int32_t i = 0; i < kMaxTeams; ++i) {
    if (rData.m_AllianceTeamPos[i] < -1 || rData.m_AllianceTeamPos[i] >= kMaxTeams) return false;
    if (rData.m_CurrentUnit[i] < -1 || rData.m_CurrentUnit[i] >= static_cast<int32_t>(kMaxZarnsPerRound)) return false;
    if (rData.m_AllianceOrder[i] < 0 || rData.m_AllianceOrder[i] >= kMaxTeams) return false;
    const TeamRecord& r = rData.m_Teams[i];
    // Must come before the loop below, which trusts the count as its bound.
    if (r.m_UnitCount > kMaxZarnsPerRound) return false;
    // Entries past the count are left unchecked, because the searches stop at the count too.
    for (uint32_t u = 0; u < r.m_UnitCount; ++u)
      if (r.m_ZarnIndex[u] < 0 || r.m_ZarnIndex[u] >= static_cast<int32_t>(kMaxZarnsPerRound)) return false;
    for (const UpgradeSlot& s : r.m_Slots)
      if (s.m_Equip < 0 || s.m_Equip >= kEquip_Max) return false;
  }
  for (const int32_t t : rData.m_ZarnTeam)
    if (t < -1 || t >= kMaxTeams) return false;
  return true;
}

// --- turn order ---------------------------------------------------------------

bool TeamLogic::FindNextTurn(int32_t& iAlliance, int32_t& iTeam, int32_t& iZarn, int32_t& iUnit) const {
  // Walks alliances, then the alliance's teams, then the team's units, each from the place after
  // the last one used, and stops at the first unit able to take a turn. Nothing is changed, and
  // the four results are written only when it answers true.
  const int32_t nAlliances = static_cast<int32_t>(NumAlliances());
  if (nAlliances <= 0) return false;
  // With the order 2 0 1 and alliance 0 current, iPos is 1 and the alliances are tried as 1, 2, 0.
  // If the current one is not in the order, iPos stays -1 and the walk starts at entry 0.
  int32_t iPos = -1;
  for (int32_t k = 0; k < nAlliances && iPos < 0; ++k)
    if (m_Ld.m_AllianceOrder[k] == m_Ld.m_CurrentAlliance) iPos = k;
  // The current alliance is examined last.
  for (int32_t k = 1; k <= nAlliances; ++k) {
    const int32_t a = m_Ld.m_AllianceOrder[(iPos + k) % nAlliances];
    // A restored block may hold any order below kMaxTeams, so an entry beyond this match's
    // alliances is passed over.
    if (a < 0 || a >= nAlliances) continue;
    const int32_t nTeams = static_cast<int32_t>(TeamLogicHelpers::AllianceTeams(static_cast<uint32_t>(a)));
    // Starting at j = 1 puts the team that played last at the end, so the teams of an alliance
    // take turns. A position of -1 leads to slot 0.
    for (int32_t j = 1; j <= nTeams; ++j) {
      const int32_t iSlot = (m_Ld.m_AllianceTeamPos[a] + j) % nTeams;
      const uint32_t t = MatchSpec::GetAllianceTeam(static_cast<uint32_t>(a), static_cast<uint32_t>(iSlot));
      if (t >= kMaxTeamsPerRound) continue;
      const TeamRecord& r = m_Ld.m_Teams[t];
      const int32_t nUnits = static_cast<int32_t>(r.m_UnitCount);
      for (int32_t n = 1; n <= nUnits; ++n) {
        // The second modulo keeps the result from going negative whatever the stored unit is. With
        // three units and unit 2 current, the units are tried as 0, 1, 2.
        const int32_t u = ((m_Ld.m_CurrentUnit[t] + n) % nUnits + nUnits) % nUnits;
        if (!IsUnitTurnable(t, static_cast<uint32_t>(u))) continue;
        iAlliance = a;
        iTeam = static_cast<int32_t>(t);
        iZarn = r.m_ZarnIndex[u];
        iUnit = u;
        return true;
      }
    }
  }
  return false;
}

// Stores what FindNextTurn found, so that the next search starts behind it, and passes it on to
// the turn statistics. When nobody can play, the old turn's values all stay.
void TeamLogic::AdvanceTurn() {
  MarkLogicalDataWritten();
  int32_t a = -1, t = -1, z = -1, u = -1;
  if (!FindNextTurn(a, t, z, u)) return;  // nobody left to play: the round is ending
  m_Ld.m_CurrentAlliance = a;
  const int32_t nTeams = static_cast<int32_t>(TeamLogicHelpers::AllianceTeams(static_cast<uint32_t>(a)));
  // The search gives the team's number in the match, but the position to keep is its place within
  // the alliance, so that place is looked up again.
  for (int32_t s = 0; s < nTeams; ++s)
    if (MatchSpec::GetAllianceTeam(static_cast<uint32_t>(a), static_cast<uint32_t>(s)) == static_cast<uint32_t>(t))
      m_Ld.m_AllianceTeamPos[a] = s;
  m_Ld.m_CurrentUnit[t] = u;
  if (BaseTurnStats* pStats = BaseTurnStats::GetInstance(); pStats != nullptr) {
    pStats->SetCurrentTeamIndex(static_cast<uint32_t>(t));
    // The creature manager's own numbering while it keeps one.
    const ZarnMan* pZarns = ZarnMan::GetInstance();
    const int32_t iCreature = pZarns != nullptr ? pZarns->FindZarn(t, u) : z;
    // An unknown creature leaves the old index in the statistics, since -1 cast to unsigned would
    // look like a huge index.
    if (iCreature >= 0) pStats->SetCurrentZarnIndex(static_cast<uint32_t>(iCreature));
    pStats->SetCurrentUnitIndex(static_cast<uint32_t>(u));
  }
}

// Expects AdvanceTurn to have run, because the team is read from the turn statistics it sets. It
// must run once per turn: a second call would count the turn twice and lower the delays twice.
void TeamLogic::OnTurnStart() {
  BaseRoundStats* pRound = BaseRoundStats::GetInstance();
  BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
  if (pRound == nullptr || pTurn == nullptr) return;
  const uint32_t t = pTurn->GetCurrentTeamIndex();
  if (t >= kMaxTeamsPerRound) return;
  pRound->CountTurnPlayed();
  pRound->CountTeamTurnPlayed(static_cast<int32_t>(t));
  // Only the team at its turn is lowered, so a delay counts that team's own turns and not those of
  // the match.
  ReleaseDelays(t);
}

// The next search starts behind this unit, so selecting unit 1 of three makes unit 2 the team's
// next candidate.
void TeamLogic::SetCurrentUnit(uint32_t uTeam, uint32_t uUnit) {
  MarkLogicalDataWritten();
  if (!TeamOk(uTeam, __LINE__)) return;
  if (uUnit >= m_Ld.m_Teams[uTeam].m_UnitCount) {
    TeamLogicHelpers::Report(__LINE__, "uUnitIndex < MatchSpec::GetNumZarns( uTeamIndex )");
    return;
  }
  m_Ld.m_CurrentUnit[uTeam] = static_cast<int32_t>(uUnit);
}

void TeamLogic::SetCurrentAlliance(int32_t iAlliance) {
  MarkLogicalDataWritten();
  if (iAlliance >= 0 && iAlliance <= static_cast<int32_t>(NumAlliances()) && iAlliance < kMaxTeams)
    m_Ld.m_CurrentAlliance = iAlliance;
}

// Looks ahead within one team and moves nothing. The current unit is tried last, so a team with a
// single able unit gets that one again. A team without units never reaches the modulo and answers
// -1.
int32_t TeamLogic::GetNextTurnZarn(uint32_t uTeam) const {
  if (!TeamOk(uTeam, __LINE__)) return -1;
  const TeamRecord& r = m_Ld.m_Teams[uTeam];
  const int32_t n = static_cast<int32_t>(r.m_UnitCount);
  for (int32_t k = 1; k <= n; ++k) {
    const int32_t u = ((m_Ld.m_CurrentUnit[uTeam] + k) % n + n) % n;
    if (IsUnitTurnable(uTeam, static_cast<uint32_t>(u))) return r.m_ZarnIndex[u];
  }
  return -1;
}

// --- units ----------------------------------------------------------------------

int32_t TeamLogic::GetZarnIndex(int32_t iTeam, int32_t iUnit) const {
  if (iTeam < 0 || iUnit < 0 || iTeam >= kMaxTeams || iUnit >= static_cast<int32_t>(kMaxZarnsPerRound)) return -1;
  return m_Ld.m_Teams[iTeam].m_ZarnIndex[iUnit];
}

// Searches the teams' unit lists, which a match fills only up to each count, and answers -1 for a
// creature in none of them.
int32_t TeamLogic::GetTeamOfZarn(int32_t iZarn) const {
  for (int32_t t = 0; t < kMaxTeams; ++t)
    for (uint32_t u = 0; u < m_Ld.m_Teams[t].m_UnitCount && u < kMaxZarnsPerRound; ++u)
      if (m_Ld.m_Teams[t].m_ZarnIndex[u] == iZarn) return t;
  return -1;
}

int32_t TeamLogic::GetUnitOfZarn(int32_t iZarn) const {
  for (int32_t t = 0; t < kMaxTeams; ++t)
    for (uint32_t u = 0; u < m_Ld.m_Teams[t].m_UnitCount && u < kMaxZarnsPerRound; ++u)
      if (m_Ld.m_Teams[t].m_ZarnIndex[u] == iZarn) return static_cast<int32_t>(u);
  return -1;
}

// A macro, so that __LINE__ is the line of the method using it. A bad team is reported, while a
// bad unit is refused silently. The unit is held against the array size and not against the team's
// own count.
#define TEAMLOGIC_UNIT_OK(uTeam, uUnit) (TeamOk(uTeam, __LINE__) && (uUnit) < kMaxZarnsPerRound)

void TeamLogic::SetUnitAlive(uint32_t uTeam, uint32_t uUnit, bool bAlive) {
  MarkLogicalDataWritten();
  if (TEAMLOGIC_UNIT_OK(uTeam, uUnit)) m_Ld.m_Teams[uTeam].m_Alive[uUnit] = bAlive ? 1 : 0;
}

// The one test of life that the counts and the turn search build on. Setting m_Out is enough to
// take a whole team out of play, though the units' own alive flags stay set.
bool TeamLogic::IsUnitAlive(uint32_t uTeam, uint32_t uUnit) const {
  if (!TEAMLOGIC_UNIT_OK(uTeam, uUnit) || uUnit >= m_Ld.m_Teams[uTeam].m_UnitCount) return false;
  if (m_Ld.m_Teams[uTeam].m_Alive[uUnit] == 0 || m_Ld.m_Teams[uTeam].m_Out != 0) return false;
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  // Without a creature manager the stored flag decides alone; with one, the creature must also be
  // in play.
  return pZarns == nullptr ||
         pZarns->IsInPlay(pZarns->FindZarn(static_cast<int32_t>(uTeam), static_cast<int32_t>(uUnit)));
}

void TeamLogic::SetUnitTakesTurns(uint32_t uTeam, uint32_t uUnit, bool bTakes) {
  MarkLogicalDataWritten();
  if (TEAMLOGIC_UNIT_OK(uTeam, uUnit)) m_Ld.m_Teams[uTeam].m_TakesTurns[uUnit] = bTakes ? 1 : 0;
}

// Does not compare the unit with the team's count. IsUnitTurnable gets that from IsUnitAlive,
// which it asks first.
bool TeamLogic::GetUnitTakesTurns(uint32_t uTeam, uint32_t uUnit) const {
  return TEAMLOGIC_UNIT_OK(uTeam, uUnit) && m_Ld.m_Teams[uTeam].m_TakesTurns[uUnit] != 0;
}

void TeamLogic::SetUnitSelectLocked(bool bLocked, uint32_t uTeam, uint32_t uUnit) {
  MarkLogicalDataWritten();
  if (TEAMLOGIC_UNIT_OK(uTeam, uUnit)) m_Ld.m_Teams[uTeam].m_SelectLocked[uUnit] = bLocked ? 1 : 0;
}

bool TeamLogic::IsUnitSelectLocked(uint32_t uTeam, uint32_t uUnit) const {
  // A unit out of range counts as locked, so that a selection based on this answer is refused.
  if (uTeam >= kMaxTeamsPerRound || uUnit >= kMaxZarnsPerRound) {
    TeamLogicHelpers::Report(__LINE__, "uTeamIndex < kMaxTeamsPerRound && uUnitIndex < kMaxZarnsPerRound");
    return true;
  }
  return m_Ld.m_Teams[uTeam].m_SelectLocked[uUnit] != 0;
}

#undef TEAMLOGIC_UNIT_OK

bool TeamLogic::IsUnitTurnable(uint32_t uTeam, uint32_t uUnit) const {
  if (!IsUnitAlive(uTeam, uUnit) || !GetUnitTakesTurns(uTeam, uUnit)) return false;
  // A creature at no health whose death has not played yet is in play but
  // cannot be given a turn; nor can one that sinks, whose health stays until
  // its drowning damage is applied (its turn would end at once).
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  if (pZarns == nullptr) return true;
  const int32_t iZarn = pZarns->FindZarn(static_cast<int32_t>(uTeam), static_cast<int32_t>(uUnit));
  // The record can be missing, for instance when the creature is not found; the unit then gets no
  // turn.
  const ZarnMan::ZarnRecord* pZarn = pZarns->GetZarn(iZarn);
  return pZarn != nullptr && pZarn->m_State == ZarnMan::kState_Alive && pZarn->m_Health > 0 &&
         !pZarns->IsSinking(iZarn);
}

// Only units of the team at its turn can be selected. The lock bars selection alone: FindNextTurn
// does not look at it, so a locked unit still gets its regular turn.
bool TeamLogic::CanSelectUnit(uint32_t uTeam, uint32_t uUnit) const {
  const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  return pStats != nullptr && pStats->GetCurrentTeamIndex() == uTeam && IsUnitTurnable(uTeam, uUnit) &&
         !IsUnitSelectLocked(uTeam, uUnit);
}

bool TeamLogic::CanSelectZarn(DestructibleEntity* pZarn) const {
  if (pZarn == nullptr) return false;
  // Both indices are tested for negative values before the casts, which would otherwise turn -1
  // into a huge number and have it reported as a bad team.
  const int32_t iTeam = pZarn->GetTeamIndex();
  const int32_t iUnit = pZarn->GetUnitIndex();
  return iTeam >= 0 && iUnit >= 0 && CanSelectUnit(static_cast<uint32_t>(iTeam), static_cast<uint32_t>(iUnit));
}

// --- teams and alliances -------------------------------------------------------

bool TeamLogic::IsTeamOut(uint32_t uTeam) const { return uTeam < kMaxTeamsPerRound && m_Ld.m_Teams[uTeam].m_Out != 0; }

// Unlike the setters, the counting methods answer 0 for a team out of range without reporting it.
int32_t TeamLogic::CountLivingUnits(uint32_t uTeam) const {
  if (uTeam >= kMaxTeamsPerRound) return 0;
  int32_t n = 0;
  for (uint32_t u = 0; u < m_Ld.m_Teams[uTeam].m_UnitCount; ++u) n += IsUnitAlive(uTeam, u) ? 1 : 0;
  return n;
}

// Dead means not counted as living, so a surrendered team of four has four dead units, whatever
// their health.
int32_t TeamLogic::CountDeadUnits(uint32_t uTeam) const {
  return uTeam < kMaxTeamsPerRound ? static_cast<int32_t>(m_Ld.m_Teams[uTeam].m_UnitCount) - CountLivingUnits(uTeam) : 0;
}

int32_t TeamLogic::CountTurnableUnits(uint32_t uTeam) const {
  if (uTeam >= kMaxTeamsPerRound) return 0;
  int32_t n = 0;
  for (uint32_t u = 0; u < m_Ld.m_Teams[uTeam].m_UnitCount; ++u) n += IsUnitTurnable(uTeam, u) ? 1 : 0;
  return n;
}

// Takes in the dead as well as living units that may not take turns: of four units with one dead
// and one barred from turns, the answer is 2.
int32_t TeamLogic::CountNonTurnableUnits(uint32_t uTeam) const {
  return uTeam < kMaxTeamsPerRound ? static_cast<int32_t>(m_Ld.m_Teams[uTeam].m_UnitCount) - CountTurnableUnits(uTeam)
                                   : 0;
}

bool TeamLogic::IsTeamInPlay(uint32_t uTeam) const { return !IsTeamOut(uTeam) && CountLivingUnits(uTeam) > 0; }
// Stricter than being in play: a team whose living units all may not take turns is in play but not
// playable.
bool TeamLogic::IsTeamPlayable(uint32_t uTeam) const { return IsTeamInPlay(uTeam) && CountTurnableUnits(uTeam) > 0; }

bool TeamLogic::IsAllianceInPlay(uint32_t uAlliance) const {
  if (uAlliance >= NumAlliances()) return false;
  // The team number goes on unchecked. One out of range has no living units by CountLivingUnits,
  // so it does not count as in play.
  for (uint32_t i = 0; i < TeamLogicHelpers::AllianceTeams(uAlliance); ++i)
    if (IsTeamInPlay(MatchSpec::GetAllianceTeam(uAlliance, i))) return true;
  return false;
}

bool TeamLogic::AllianceHasTurnableUnits(uint32_t uAlliance) const {
  if (uAlliance >= NumAlliances()) return false;
  for (uint32_t i = 0; i < TeamLogicHelpers::AllianceTeams(uAlliance); ++i)
    if (IsTeamPlayable(MatchSpec::GetAllianceTeam(uAlliance, i))) return true;
  return false;
}

uint32_t TeamLogic::CountAlliancesInPlay() const {
  uint32_t n = 0;
  for (uint32_t a = 0; a < NumAlliances(); ++a) n += IsAllianceInPlay(a) ? 1 : 0;
  return n;
}

// Cannot drop below zero, as the alliances subtracted were counted within the same total.
uint32_t TeamLogic::CountAlliancesOutOfPlay() const { return NumAlliances() - CountAlliancesInPlay(); }

uint32_t TeamLogic::CountAlliancesWithTurnableUnits() const {
  uint32_t n = 0;
  for (uint32_t a = 0; a < NumAlliances(); ++a) n += AllianceHasTurnableUnits(a) ? 1 : 0;
  return n;
}

uint32_t TeamLogic::CountAlliancesWithoutTurnableUnits() const {
  return NumAlliances() - CountAlliancesWithTurnableUnits();
}

uint32_t TeamLogic::CountTeamsWithLivingUnits() const {
  uint32_t n = 0;
  for (uint32_t t = 0; t < TeamLogicHelpers::NumTeams(); ++t) n += CountLivingUnits(t) > 0 ? 1 : 0;
  return n;
}

uint32_t TeamLogic::CountTeamsWithoutLivingUnits() const {
  return TeamLogicHelpers::NumTeams() - CountTeamsWithLivingUnits();
}

uint32_t TeamLogic::CountTeamsWithTurnableUnits() const {
  uint32_t n = 0;
  for (uint32_t t = 0; t < TeamLogicHelpers::NumTeams(); ++t) n += CountTurnableUnits(t) > 0 ? 1 : 0;
  return n;
}

uint32_t TeamLogic::CountTeamsWithoutTurnableUnits() const {
  return TeamLogicHelpers::NumTeams() - CountTeamsWithTurnableUnits();
}

// Answers the lowest-numbered team of another alliance that is still in play, not the nearest or
// the strongest.
int32_t TeamLogic::FindEnemyTeam(uint32_t uTeam) const {
  if (!MatchSpec::IsAlive() || uTeam >= kMaxTeamsPerRound) return -1;
  const int32_t iOwn = MatchSpec::GetTeamAlliance(uTeam);
  for (uint32_t t = 0; t < TeamLogicHelpers::NumTeams(); ++t)
    if (MatchSpec::GetTeamAlliance(t) != iOwn && IsTeamInPlay(t)) return static_cast<int32_t>(t);
  return -1;
}

// Goes from the creature to its team, to an enemy team, to that team's first living unit, and
// answers -1 as soon as one step finds nothing.
int32_t TeamLogic::FindEnemyZarn(int32_t iZarn) const {
  const int32_t iTeam = GetTeamOfZarn(iZarn);
  if (iTeam < 0) return -1;
  const int32_t iEnemy = FindEnemyTeam(static_cast<uint32_t>(iTeam));
  if (iEnemy < 0) return -1;
  for (uint32_t u = 0; u < m_Ld.m_Teams[iEnemy].m_UnitCount; ++u)
    if (IsUnitAlive(static_cast<uint32_t>(iEnemy), u)) return m_Ld.m_Teams[iEnemy].m_ZarnIndex[u];
  return -1;
}

void TeamLogic::Surrender(uint32_t uTeam, const char* pszReason) {
  MarkLogicalDataWritten();
  // A team can surrender only once. A repeat leaves here, so the first reason is kept and the turn
  // ender is not signalled again.
  if (uTeam >= kMaxTeamsPerRound || m_Ld.m_Teams[uTeam].m_Out) return;
  // From here on IsUnitAlive is false for all the team's units, so the turn search and the counts
  // pass over the team at once.
  m_Ld.m_Teams[uTeam].m_Out = 1;
  // The text is only a note of the cause and lies outside m_Ld, so it takes no part in what a
  // restore brings back.
  m_strLastReason = pszReason != nullptr ? pszReason : "";
  if (BaseTurnStats* pStats = BaseTurnStats::GetInstance(); pStats != nullptr) {
    pStats->SetTurnTimerRunning(true);
    pStats->SetEquipInUse(false);
  }
  // The round's statistics keep a health value of their own for the team, which the flag set above
  // does not change.
  if (BaseRoundStats* pRound = BaseRoundStats::GetInstance(); pRound != nullptr)
    pRound->SetTeamHealth(static_cast<int32_t>(uTeam), 0);
  if (BaseTurnEnder* pEnder = BaseTurnEnder::GetInstance(); pEnder != nullptr) pEnder->Signal(3);
}

// The index arrives as a signed number cast to unsigned, so a negative one becomes huge and is
// refused by the same test: -1 turns into 4294967295.
void TeamLogic::ApplyNetworkSurrender(uint32_t uTeam) {
  // A peer's index outside the match's teams would mark a team nobody plays.
  if (uTeam >= TeamLogicHelpers::NumTeams()) {
    TeamLogicHelpers::Report(__LINE__, "uSurrenderingTeam < MatchSpec::GetNumTeams()");
    return;
  }
  Surrender(uTeam, "NetRecvSurrender");
}

// --- ammunition and delays -----------------------------------------------------

uint8_t TeamLogic::GetAmmo(uint32_t uTeam, int32_t iEquip) const {
  return EquipOk(uTeam, iEquip, __LINE__) ? m_Ld.m_Teams[uTeam].m_Ammo[iEquip] : 0;
}

uint8_t TeamLogic::GetEquipDelay(uint32_t uTeam, int32_t iEquip) const {
  return EquipOk(uTeam, iEquip, __LINE__) ? m_Ld.m_Teams[uTeam].m_Delay[iEquip] : 0;
}

// The case of no team at its turn is caught first and answers 0; passed on to GetAmmo, it would be
// reported as a bad index.
uint8_t TeamLogic::GetCurrentTeamAmmo(int32_t iEquip) const {
  const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  if (pStats == nullptr || pStats->GetCurrentTeamIndex() == BaseTurnStats::kNoTeam) return 0;
  return GetAmmo(pStats->GetCurrentTeamIndex(), iEquip);
}

uint8_t TeamLogic::GetCurrentTeamEquipDelay(int32_t iEquip) const {
  const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  if (pStats == nullptr || pStats->GetCurrentTeamIndex() == BaseTurnStats::kNoTeam) return 0;
  return GetEquipDelay(pStats->GetCurrentTeamIndex(), iEquip);
}

// Limited ammunition stops at 9, so 7 and 5 more give 9 and not 12. Unlimited stays unlimited, and
// adding the unlimited value makes the entry unlimited. The sum is taken in 32 bits, so it cannot
// wrap before the comparison.
void TeamLogic::AddAmmo(uint32_t uTeam, int32_t iEquip, uint8_t uCount) {
  MarkLogicalDataWritten();
  if (!EquipOk(uTeam, iEquip, __LINE__)) return;
  uint8_t& rAmmo = m_Ld.m_Teams[uTeam].m_Ammo[iEquip];
  if (rAmmo == kAmmo_Unlimited) return;
  if (uCount == kAmmo_Unlimited) rAmmo = kAmmo_Unlimited;
  else rAmmo = static_cast<uint8_t>(uint32_t{rAmmo} + uCount > 9 ? 9 : rAmmo + uCount);
  m_EquipNew[uTeam][iEquip] = 1;
}

// Replaces the entry outright, so unlike AddAmmo and SubtractAmmo it can end an unlimited supply.
// Counts above 9 are stored as 9.
void TeamLogic::SetAmmo(uint32_t uTeam, int32_t iEquip, uint8_t uCount) {
  MarkLogicalDataWritten();
  if (!EquipOk(uTeam, iEquip, __LINE__)) return;
  m_Ld.m_Teams[uTeam].m_Ammo[iEquip] = uCount == kAmmo_Unlimited ? kAmmo_Unlimited : (uCount <= 9 ? uCount : 9);
  m_EquipNew[uTeam][iEquip] = 1;
}

// Stops at 0, since the byte would otherwise wrap: taking 3 from 2 leaves 0 and not 255. Unlimited
// ammunition is not reduced.
void TeamLogic::SubtractAmmo(uint32_t uTeam, int32_t iEquip, uint8_t uCount) {
  MarkLogicalDataWritten();
  if (!EquipOk(uTeam, iEquip, __LINE__)) return;
  uint8_t& rAmmo = m_Ld.m_Teams[uTeam].m_Ammo[iEquip];
  if (rAmmo == kAmmo_Unlimited) return;
  rAmmo = static_cast<uint8_t>(rAmmo > uCount ? rAmmo - uCount : 0);
  m_EquipNew[uTeam][iEquip] = 1;
}

// The delay is stored as given, with no cap, and the equipment is flagged as new because its
// availability may have changed.
void TeamLogic::SetEquipDelay(uint32_t uTeam, int32_t iEquip, uint8_t uDelay) {
  MarkLogicalDataWritten();
  if (!EquipOk(uTeam, iEquip, __LINE__)) return;
  m_Ld.m_Teams[uTeam].m_Delay[iEquip] = uDelay;
  m_EquipNew[uTeam][iEquip] = 1;
}

namespace TeamLogicHelpers {

// The team whose turn it is, or -1.
int32_t CurrentTeam() {
  const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  if (pStats == nullptr || pStats->GetCurrentTeamIndex() == BaseTurnStats::kNoTeam) return -1;
  return static_cast<int32_t>(pStats->GetCurrentTeamIndex());
}

}  // namespace TeamLogicHelpers

// This and the other setters for the current team do nothing, and report nothing, while no team
// has the turn.
void TeamLogic::AddCurrentTeamAmmo(int32_t iEquip, uint8_t uCount) {
  if (const int32_t iTeam = TeamLogicHelpers::CurrentTeam(); iTeam >= 0)
    AddAmmo(static_cast<uint32_t>(iTeam), iEquip, uCount);
}

void TeamLogic::SetCurrentTeamAmmo(int32_t iEquip, uint8_t uCount) {
  if (const int32_t iTeam = TeamLogicHelpers::CurrentTeam(); iTeam >= 0)
    SetAmmo(static_cast<uint32_t>(iTeam), iEquip, uCount);
}

void TeamLogic::SubtractCurrentTeamAmmo(int32_t iEquip, uint8_t uCount) {
  if (const int32_t iTeam = TeamLogicHelpers::CurrentTeam(); iTeam >= 0)
    SubtractAmmo(static_cast<uint32_t>(iTeam), iEquip, uCount);
}

void TeamLogic::SetCurrentTeamEquipDelay(int32_t iEquip, uint8_t uDelay) {
  if (const int32_t iTeam = TeamLogicHelpers::CurrentTeam(); iTeam >= 0)
    SetEquipDelay(static_cast<uint32_t>(iTeam), iEquip, uDelay);
}

bool TeamLogic::IsEquipAvailable(uint32_t uTeam, int32_t iEquip) const {
  // An unknown id is simply not available. The check comes first because the id is used as an
  // index into two tables below.
  if (!EquipOk(uTeam, iEquip, __LINE__)) return false;
  // Strikes from the sky and the like are off underground.
  const LandscapeMan* pLand = LandscapeMan::GetInstance();
  // Tested before the vehicle weapons and guns, so a cavern rules those out too when they are not
  // enabled there.
  if (pLand != nullptr && pLand->IsCavern() && !EquipEnum::IsEnabledInCaverns(iEquip)) return false;
  // These need no stock, so ammunition and delay are not asked.
  if (EquipIsVehicleWeapon(iEquip) || EquipIsStaticGun(iEquip)) return true;
  // Both must hold: equipment with ammunition but a delay of 1 is not available until the delay
  // reaches 0.
  return m_Ld.m_Teams[uTeam].m_Ammo[iEquip] != 0 && m_Ld.m_Teams[uTeam].m_Delay[iEquip] == 0;
}

// The team's name for the commentary: in a network game the name of the
// gamer who plays it (its sibling's, else its rival's), else the match's.
XString TeamLogic::GetTeamDisplayName(uint32_t uTeam) {
  if (!MatchSpec::IsAlive()) return XString();
  // Outside a network game the match's own name is enough, and the users are not asked at all.
  if (!MatchSpec::GetIsNetworkGame()) return MatchSpec::GetTeamName(uTeam);
  const Sibling sibling = UserMan::GetTeamSibling(uTeam);
  if (sibling.GetGamer().IsValid()) return XString(sibling.GetGamer().GetName().GetText());
  const QebPlatform::Gamer rival = UserMan::GetTeamPlatformUser(uTeam);
  if (rival.IsValid()) return XString(rival.GetName().GetText());
  // Nobody known plays the team, so the name is left empty and not taken from the match.
  return XString();
}

// Picks a random comment of the kind and puts the team's name in it. It changes no logical data,
// so a machine without commentary keeps the same state as the others.
void TeamLogic::AnnounceDelayOver(uint32_t uTeam) {
  CommentaryMan* pCommentary = CommentaryMan::GetInstance();
  if (pCommentary == nullptr) return;
  Gui::Text text(pCommentary->GetRandomComment(CommentaryMan::kKind_DelayOver).c_str());
  text.ReplaceToken("TeamName", GetTeamDisplayName(uTeam).c_str());
  pCommentary->AddMessage(XString(text.c_str()), false);
}

// Lowers every running delay of the team by one and answers the first equipment that became
// available, or -1.
int32_t TeamLogic::ReleaseDelays(uint32_t uTeam) {
  MarkLogicalDataWritten();
  if (!TeamOk(uTeam, __LINE__)) return -1;
  int32_t iAnnounced = -1;
  for (int32_t e = 0; e < kEquip_Max; ++e) {
    const uint8_t uDelay = m_Ld.m_Teams[uTeam].m_Delay[e];
    // 0 would wrap round to 255 if lowered, and kDelay_Never must stay as it is, or the equipment
    // would come free after enough turns.
    if (uDelay == 0 || uDelay == kDelay_Never) continue;
    // Must come before the test below, which asks for a delay of 0. Equipment without ammunition
    // reaches 0 as well but is not announced, because it is still not available.
    SetEquipDelay(uTeam, e, static_cast<uint8_t>(uDelay - 1));
    // One announcement per turn: the commentary names the first.
    if (iAnnounced < 0 && IsEquipAvailable(uTeam, e)) iAnnounced = e;
  }
  if (iAnnounced >= 0) AnnounceDelayOver(uTeam);
  return iAnnounced;
}

// The new flags steer no rule in this class and lie outside m_Ld, so setting or clearing one needs
// no mark for the sums.
bool TeamLogic::IsEquipNew(uint32_t uTeam, int32_t iEquip) const {
  return EquipOk(uTeam, iEquip, __LINE__) && m_EquipNew[uTeam][iEquip] != 0;
}
void TeamLogic::SetEquipNew(uint32_t uTeam, int32_t iEquip) {
  if (EquipOk(uTeam, iEquip, __LINE__)) m_EquipNew[uTeam][iEquip] = 1;
}
void TeamLogic::ClearEquipNew(uint32_t uTeam, int32_t iEquip) {
  if (EquipOk(uTeam, iEquip, __LINE__)) m_EquipNew[uTeam][iEquip] = 0;
}

// --- crafting -----------------------------------------------------------------

void TeamLogic::GetCraftingIngredients(uint32_t uTeam, uint32_t (&aCounts)[kIngredientTypes]) const {
  // A bad team gives zeros, so the caller's array is filled in either case.
  for (uint32_t k = 0; k < kIngredientTypes; ++k) aCounts[k] = TeamOk(uTeam, __LINE__) ? m_Ld.m_Teams[uTeam].m_Ingredients[k] : 0;
}

// Only ingredients whose count really changes are flagged as new; a zero in the list leaves its
// flag alone.
void TeamLogic::AddIngredients(uint32_t uTeam, const uint32_t (&aCounts)[kIngredientTypes]) {
  MarkLogicalDataWritten();
  if (!TeamOk(uTeam, __LINE__)) return;
  for (uint32_t k = 0; k < kIngredientTypes; ++k) {
    if (aCounts[k] != 0) m_IngredientNew[uTeam][k] = 1;
    m_Ld.m_Teams[uTeam].m_Ingredients[k] += aCounts[k];
  }
}

// Each ingredient stops at 0 on its own: 3 less 5 leaves 0. It does not tell whether there was
// enough, so a caller that charges a price must compare beforehand.
void TeamLogic::SubtractIngredients(uint32_t uTeam, const uint32_t (&aCounts)[kIngredientTypes]) {
  MarkLogicalDataWritten();
  if (!TeamOk(uTeam, __LINE__)) return;
  for (uint32_t k = 0; k < kIngredientTypes; ++k) {
    if (aCounts[k] != 0) m_IngredientNew[uTeam][k] = 1;
    uint32_t& r = m_Ld.m_Teams[uTeam].m_Ingredients[k];
    r = r > aCounts[k] ? r - aCounts[k] : 0;
  }
}

// The same pattern as EquipOk, for the ingredient tables: team first, then the type.
bool TeamLogic::IngredientOk(uint32_t uTeam, uint32_t uType, int32_t iLine) const {
  if (!TeamOk(uTeam, iLine)) return false;
  if (uType < kIngredientTypes) return true;
  TeamLogicHelpers::Report(iLine, "type < CraftingIngredients::Type::kCount");
  return false;
}

bool TeamLogic::IsIngredientNew(uint32_t uTeam, uint32_t uType) const {
  return IngredientOk(uTeam, uType, __LINE__) && m_IngredientNew[uTeam][uType] != 0;
}
void TeamLogic::SetIngredientNew(uint32_t uTeam, uint32_t uType) {
  if (IngredientOk(uTeam, uType, __LINE__)) m_IngredientNew[uTeam][uType] = 1;
}
void TeamLogic::ClearIngredientNew(uint32_t uTeam, uint32_t uType) {
  if (IngredientOk(uTeam, uType, __LINE__)) m_IngredientNew[uTeam][uType] = 0;
}

void TeamLogic::SetLastCraftedEquip(uint32_t uTeam, int32_t iEquip) {
  if (EquipOk(uTeam, iEquip, __LINE__)) m_LastCrafted[uTeam] = iEquip;
}

int32_t TeamLogic::GetLastCraftedEquip(uint32_t uTeam) const {
  return TeamOk(uTeam, __LINE__) ? m_LastCrafted[uTeam] : kEquip_Nothing;
}

int32_t TeamLogic::GetPendingFocusEquip(uint32_t uTeam) const {
  return TeamOk(uTeam, __LINE__) ? m_PendingFocus[uTeam] : kEquip_Nothing;
}

// Nothing is a legal value here and takes the focus request away, so only the team is checked for
// it.
void TeamLogic::SetPendingFocusEquip(uint32_t uTeam, int32_t iEquip) {
  if (iEquip == kEquip_Nothing ? TeamOk(uTeam, __LINE__) : EquipOk(uTeam, iEquip, __LINE__))
    m_PendingFocus[uTeam] = iEquip;
}

// A slot goes from empty to in progress here, then to ready in CompleteUpgradedWeapon or back to
// empty in CancelUpgradedWeapon. With every slot in use the call does nothing, so the caller
// should ask GetFreeUpgradeSlot first.
void TeamLogic::AddUpgradedWeapon(uint32_t uTeam, int32_t iEquip) {
  MarkLogicalDataWritten();
  if (!TeamOk(uTeam, __LINE__)) return;
  for (UpgradeSlot& s : m_Ld.m_Teams[uTeam].m_Slots)
    if (s.m_Equip == kEquip_Nothing) {
      s.m_Equip = iEquip;
      s.m_Ready = 0;
      return;
    }
}

// Takes back only a craft in progress. A finished weapon of the same kind stays, because the ready
// flag is part of the match.
void TeamLogic::CancelUpgradedWeapon(uint32_t uTeam, int32_t iEquip) {
  MarkLogicalDataWritten();
  if (!TeamOk(uTeam, __LINE__)) return;
  for (UpgradeSlot& s : m_Ld.m_Teams[uTeam].m_Slots)
    if (s.m_Equip == iEquip && s.m_Ready == 0) {
      s.m_Equip = kEquip_Nothing;
      s.m_Ready = 1;
      return;
    }
}

// Finishes the first craft in progress of this kind, and leaves other crafts alone.
void TeamLogic::CompleteUpgradedWeapon(uint32_t uTeam, int32_t iEquip) {
  MarkLogicalDataWritten();
  if (!TeamOk(uTeam, __LINE__)) return;
  UpgradeSlot* aSlots = m_Ld.m_Teams[uTeam].m_Slots;
  for (uint32_t i = 0; i < kMaxUpgradedWeaponTypes; ++i) {
    if (aSlots[i].m_Equip != iEquip || aSlots[i].m_Ready != 0) continue;
    // A kind needs only one ready slot, as its ammunition is counted per team and not per slot. If
    // slot 0 already holds it ready, the craft in slot 1 is emptied and slot 0 goes on standing
    // for both.
    for (uint32_t j = 0; j < kMaxUpgradedWeaponTypes; ++j)
      if (aSlots[j].m_Equip == iEquip && aSlots[j].m_Ready == 1) aSlots[i].m_Equip = kEquip_Nothing;
    // Must stay after the loop: set earlier, the slot would match itself there and be emptied.
    aSlots[i].m_Ready = 1;
    return;
  }
}

// The counterpart for ready slots, used by LogicUpdate when the ammunition is gone. The ready flag
// stays 1, which is right for an empty slot.
void TeamLogic::RemoveUpgradedWeapon(uint32_t uTeam, int32_t iEquip) {
  MarkLogicalDataWritten();
  if (!TeamOk(uTeam, __LINE__)) return;
  for (UpgradeSlot& s : m_Ld.m_Teams[uTeam].m_Slots)
    if (s.m_Equip == iEquip && s.m_Ready == 1) {
      s.m_Equip = kEquip_Nothing;
      return;
    }
}

// A craft in progress does not count: the weapon is had only once its slot is ready.
bool TeamLogic::HasUpgradedWeapon(uint32_t uTeam, int32_t iEquip) const {
  if (!TeamOk(uTeam, __LINE__)) return false;
  for (const UpgradeSlot& s : m_Ld.m_Teams[uTeam].m_Slots)
    if (s.m_Equip == iEquip && s.m_Ready == 1) return true;
  return false;
}

// Looks at the stored slots only, so a slot covered by the craft preview still counts as free.
int32_t TeamLogic::GetFreeUpgradeSlot(uint32_t uTeam) const {
  if (!TeamOk(uTeam, __LINE__)) return -1;
  for (uint32_t i = 0; i < kMaxUpgradedWeaponTypes; ++i)
    if (m_Ld.m_Teams[uTeam].m_Slots[i].m_Equip == kEquip_Nothing) return static_cast<int32_t>(i);
  return -1;
}

// The stored slot, or null for indices out of range; *pPending when the
// pending-craft preview covers it.
const TeamLogic::UpgradeSlot* TeamLogic::FindSlot(uint32_t uTeam, uint32_t uSlot, bool* pPending) const {
  // The pending flag is written only when a slot is returned, so callers set it to false
  // beforehand.
  if (!TeamOk(uTeam, __LINE__)) return nullptr;
  if (uSlot >= kMaxUpgradedWeaponTypes) {
    TeamLogicHelpers::Report(__LINE__, "uCraftingSlot < kMaxUpgradedWeaponTypes");
    return nullptr;
  }
  *pPending = static_cast<int32_t>(uTeam) == m_iPendingTeam && static_cast<int32_t>(uSlot) == m_iPendingSlot;
  return &m_Ld.m_Teams[uTeam].m_Slots[uSlot];
}

// The preview wins over the stored slot, so a craft can be shown in place without touching the
// logical data.
int32_t TeamLogic::GetUpgradeSlotEquip(uint32_t uTeam, uint32_t uSlot) const {
  bool bPending = false;
  const UpgradeSlot* pSlot = FindSlot(uTeam, uSlot, &bPending);
  if (!pSlot) return kEquip_Nothing;
  return bPending ? m_iPendingEquip : pSlot->m_Equip;
}

// A previewed slot is never ready. An empty one answers true, since empty slots keep their flag at
// 1, so a caller that wants a usable weapon must ask for its equipment as well.
bool TeamLogic::IsUpgradeSlotReady(uint32_t uTeam, uint32_t uSlot) const {
  bool bPending = false;
  const UpgradeSlot* pSlot = FindSlot(uTeam, uSlot, &bPending);
  return pSlot && !bPending && pSlot->m_Ready != 0;
}

// Held outside the logical block and so without a mark. The values are not checked: a team or slot
// out of range simply matches no slot in FindSlot.
void TeamLogic::SetPendingCraft(uint32_t uTeam, int32_t iEquip, uint32_t uSlot) {
  m_iPendingTeam = static_cast<int32_t>(uTeam);
  m_iPendingEquip = iEquip;
  m_iPendingSlot = static_cast<int32_t>(uSlot);
}

// With -1 for team and slot no stored slot can match, so FindSlot finds no preview anywhere.
void TeamLogic::ClearPendingCraft() {
  m_iPendingEquip = kEquip_Nothing;
  m_iPendingSlot = -1;
  m_iPendingTeam = -1;
}

// --- logical data --------------------------------------------------------------

FLOW_DATA_DEFINE_CHAIN(TeamLogic, BaseEntity, m_Ld)

uint32_t TeamLogic::RestoreData(const uint8_t* pIn) {
  // A block from outside is checked whole: a bad one leaves the state as it
  // was rather than indexing the arrays with its counts.
  TeamData incoming;
  // Starts from the present state, so whatever the restore does not write keeps its current value
  // and the check sees a complete block.
  std::memcpy(&incoming, &m_Ld, sizeof(incoming));
  const uint32_t uOwn = FlowData::Restore(this, "TeamLogic", &incoming, pIn, kOwnDataSize);
  if (IsValidBlock(incoming)) std::memcpy(&m_Ld, &incoming, sizeof(m_Ld));
  else TeamLogicHelpers::Report(__LINE__, "a restored TeamLogic block is out of range");
  // The base's data lies straight behind this class's own. It is read even when the own block was
  // refused, so the length returned still leads to the next object's data.
  return uOwn + BaseEntity::RestoreData(pIn + uOwn);
}

// Offsets follow the same layout, own block first. With the own size taken off, the base sees an
// offset counted from its own start.
std::string TeamLogic::GetDataMemberName(uint32_t uOffset) {
  if (uOffset < kOwnDataSize) return "TeamLogic";
  return BaseEntity::GetDataMemberName(uOffset - kOwnDataSize);
}

// The base writes into a text of its own, because strOut is assigned as a whole and the own block
// has to stand first.
void TeamLogic::GetChecksumText(std::string& strOut) {
  std::string strBase;
  BaseEntity::GetChecksumText(strBase);
  strOut = FlowData::ChecksumText(&m_Ld, kOwnDataSize) + strBase;
}
