/*
 * Turns craft, dismantle and cancel calls into work on the per-team tasks in m_Ld. The two Can...
 * checks collect refusal reasons as bits; the three request methods then act on the task or, for a
 * local call online, go through SendRequest, which sends a record and sets m_Pending. LogicUpdate
 * takes records in, m_Queue holds them, and ProcessNetEvents carries them out through the same
 * three methods with bFromNetwork set. Initialize must come first, because started tasks take
 * their recipes from m_Recipes, which it fills.
 */
#include "game/equipment/CraftingMan.h"

#include <cstring>

#include "game/audio/SoundMan.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/creatures/ZarnPoser.h"
#include "game/creatures/ZarnSpeechMan.h"
#include "game/equipment/EquipData.h"
#include "game/equipment/EquipEnum.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/netplay/NetGame.h"
#include "game/netplay/NetSetup.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/TaskMan.h"
#include "game/teams/TeamLogic.h"
#include "game/world/LandscapeMan.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xmath/XVector2.h"

inline constexpr GUID CLSID_CraftingMan = {0x576E367E, 0x9505, 0x49B2, {0xA2, 0x3E, 0xDD, 0xB9, 0x57, 0x14, 0xAD, 0x45}};

static const QebClassInfo s_CraftingManInfo = {"CraftingMan", 0, sizeof(CraftingMan), &CLSID_CraftingMan,
                                               &g_GameUnit, 0, 0, 0, nullptr, nullptr};
// The second argument is the record of the C++ base class and the third the function that makes an
// instance, so both have to follow the class declaration if its parent changes.
XEntityClass CraftingMan::c_class(&s_CraftingManInfo, &BaseManager::c_class, &QebCreateTracked<CraftingMan>,
                                  kCategoryEntity, nullptr);

namespace CraftingManLocal {

// The caller passes its own line, because __LINE__ used in here would give the same number for
// every report.
void Report(int32_t iLine, const char* pszText) { QebAssertFailed("CraftingMan", iLine, pszText); }

// Accepts 0 to 125. kEquipCancel (126) fails, so the id that a cancel record carries can't be used
// to index m_Recipes.
bool EquipOk(int32_t iEquip) { return iEquip >= 0 && iEquip < CraftingMan::kEquipCount; }

// Match types 1 and 2 have no crafting.
bool IsCraftlessMatch() {
  if (!MatchSpec::IsAlive()) return false;
  const uint32_t uType = static_cast<uint32_t>(MatchSpec::GetType());
  return uType == 1u || uType == 2u;
}

CraftingIngredients TeamIngredients(int32_t iTeam) {
  CraftingIngredients held;
  if (const TeamLogic* pTeams = TeamLogic::GetInstance(); pTeams != nullptr) {
    // The array starts uninitialised and the loop below reads every entry, so
    // GetCraftingIngredients has to fill all kIngredientTypes of them.
    uint32_t a[TeamLogic::kIngredientTypes];
    pTeams->GetCraftingIngredients(static_cast<uint32_t>(iTeam), a);
    for (uint32_t t = 0; t < TeamLogic::kIngredientTypes; ++t) held.Set(static_cast<int32_t>(t), a[t]);
  }
  return held;
}

// Slot 0 counts as a free slot; a negative result means there is none. Without TeamLogic the
// answer is false, so a crafted variant is then refused.
bool HasFreeCraftedSlot(int32_t iTeam) {
  const TeamLogic* pTeams = TeamLogic::GetInstance();
  return pTeams != nullptr && pTeams->GetFreeUpgradeSlot(static_cast<uint32_t>(iTeam)) >= 0;
}

bool IsCavern() {
  const LandscapeMan* pLand = LandscapeMan::GetInstance();
  return pLand != nullptr && pLand->IsCavern();
}

// Shifting the value out lowest byte first gives the same bytes on any host: 0x00020005 is written
// as 05 00 02 00.
void PutU32(uint8_t* p, uint32_t u) {
  p[0] = static_cast<uint8_t>(u);
  p[1] = static_cast<uint8_t>(u >> 8);
  p[2] = static_cast<uint8_t>(u >> 16);
  p[3] = static_cast<uint8_t>(u >> 24);
}
// Each byte is widened to uint32_t before its shift; as a plain int, a top byte of 0x80 or more
// moved up by 24 would reach the sign bit.
uint32_t GetU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace CraftingManLocal

void CraftingMan::WriteNetData(const NetData& data, uint8_t (&aOut)[kNetDataSize]) {
  // The fields fill bytes 0 to 12 only. Clearing first makes bytes 13 to 15 zero instead of
  // whatever the caller's buffer held.
  std::memset(aOut, 0, sizeof(aOut));
  CraftingManLocal::PutU32(aOut + 0, data.m_Team);
  CraftingManLocal::PutU32(aOut + 4, data.m_SequenceId);
  CraftingManLocal::PutU32(aOut + 8, data.m_Equip);
  aOut[12] = data.m_Flags;
}

// On false, out is left untouched. Team and equipment are not range-checked here; ProcessNetEvents
// does that before it uses them.
bool CraftingMan::ReadNetData(const uint8_t* pBytes, uint32_t uSize, NetData& out) {
  if (pBytes == nullptr || uSize != kNetDataSize) return false;
  out.m_Team = CraftingManLocal::GetU32(pBytes + 0);
  out.m_SequenceId = CraftingManLocal::GetU32(pBytes + 4);
  out.m_Equip = CraftingManLocal::GetU32(pBytes + 8);
  out.m_Flags = pBytes[12];
  return true;
}

CraftingMan::CraftingMan() {
  if (c_pTheInstance != nullptr) CraftingManLocal::Report(__LINE__, "c_pTheInstance == nullptr");
  c_pTheInstance = this;
  // Clears the padding bytes too, so the block's raw bytes are defined before the tasks are reset
  // one by one.
  std::memset(static_cast<void*>(&m_Ld), 0, sizeof(m_Ld));
  for (int32_t t = 0; t < kMaxTeamsPerRound; ++t) {
    m_Ld.m_Tasks[t].Reset();
    m_Ld.m_Tasks[t].SetTeam(t);
  }
  for (CraftingRecipe& r : m_Recipes) r.Reset();
}

CraftingMan::~CraftingMan() {
  if (c_pTheInstance == nullptr) CraftingManLocal::Report(__LINE__, "c_pTheInstance != nullptr");
  // The pointer is cleared only by the instance it names, so destroying an older manager doesn't
  // unhook a newer one.
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

bool CraftingMan::IsOnline() { return MatchSpec::IsAlive() && MatchSpec::GetIsNetworkGame(); }

// Reports a bad index under the caller's line and returns false; each caller then returns early or
// falls back to a valid index.
bool CraftingMan::TeamOk(int32_t iTeam, int32_t iLine) {
  if (iTeam >= 0 && iTeam < kMaxTeamsPerRound) return true;
  CraftingManLocal::Report(iLine, "teamIndex >= 0 && teamIndex < kMaxTeamsPerRound");
  return false;
}

void CraftingMan::Initialize() {
  MarkLogicalDataWritten();
  BaseManager::Initialize();
  m_Ld.m_OpenThisTurn = 0;
  for (int32_t t = 0; t < kMaxTeamsPerRound; ++t) {
    m_Ld.m_Tasks[t].Reset();
    m_Ld.m_Tasks[t].SetTeam(t);
  }
  // Recipes have to be loaded before the delays are set, because SetCraftedVariantDelays asks each
  // recipe which equipment it is a variant of.
  LoadRecipes();
  SetCraftedVariantDelays();
  m_Pending.Reset();
  m_uRequestCounter = 0;
  m_uNumReceiving = 0;
}

void CraftingMan::LoadRecipes() {
  // All recipes are reset in a pass of their own. A variant may name a base with a higher id than
  // itself, and resetting that base later in a shared loop would wipe the variation just added to
  // it.
  for (int32_t j = 0; j < kEquipCount; ++j) {
    m_Recipes[j].Reset();
    m_Recipes[j].SetEquipID(j);
  }
  for (int32_t j = 0; j < kEquipCount; ++j) {
    CraftingRecipe& recipe = m_Recipes[j];
    const QebScript::Datum* pData = EquipData::GetLoadCount() > 0 ? EquipData::GetDatum(j) : nullptr;
    const QebScript::Datum* pIngredients = pData != nullptr ? pData->FindChild("Ingredients") : nullptr;
    if (pIngredients != nullptr && !recipe.IsLoaded()) recipe.Load(pIngredients);
    const int32_t iStoredBase = recipe.GetStoredVariationOf();
    // kEquipNothing marks a recipe that is no variant of anything, so there is no base to register
    // it with.
    if (iStoredBase == kEquipNothing) continue;
    const int32_t iBase = recipe.GetVariationOf();
    if (CraftingManLocal::EquipOk(iBase)) m_Recipes[iBase].AddVariation(j);
    // Variants of the bazooka and the grenade are variants of their reward
    // kinds too.
    const int32_t iReward = iStoredBase == EquipEnum::kEquip_Bazooka   ? EquipEnum::kEquip_GoldenBazooka
                            : iStoredBase == EquipEnum::kEquip_Grenade ? EquipEnum::kEquip_SilverGrenade
                                                                       : kEquipNothing;
    // The second test keeps j from being added twice when GetVariationOf has already given the
    // reward kind.
    if (iReward != kEquipNothing && iReward != iBase) m_Recipes[iReward].AddVariation(j);
  }
}

// Gives each crafted variant, for each team in the match, a delay derived from its base equipment.
// Without TeamLogic or a match spec nothing is written. The loop is also bounded by
// kMaxTeamsPerRound, whatever team count the match spec gives.
void CraftingMan::SetCraftedVariantDelays() {
  TeamLogic* pTeams = TeamLogic::GetInstance();
  if (pTeams == nullptr || !MatchSpec::IsAlive()) return;
  const uint32_t uTeams = MatchSpec::GetNumTeams();
  for (int32_t e = 0; e < kEquipCount; ++e) {
    if (!EquipEnum::IsCraftedVariant(e)) continue;
    const int32_t iBase = m_Recipes[e].GetStoredVariationOf();
    for (uint32_t t = 0; t < uTeams && t < static_cast<uint32_t>(kMaxTeamsPerRound); ++t) {
      uint8_t uDelay = CraftingManLocal::EquipOk(iBase) ? MatchSpec::GetTeamEquipDelay(t, iBase) : 0;
      // A delay of 0 and kDelay_Never are passed on unchanged; other values go up by one, so a
      // base delay of 3 gives its variants 4.
      if (uDelay != 0 && uDelay != TeamLogic::kDelay_Never) ++uDelay;
      pTeams->SetEquipDelay(t, e, uDelay);
    }
  }
}

const CraftingRecipe& CraftingMan::GetRecipe(int32_t iEquip) const {
  if (!CraftingManLocal::EquipOk(iEquip)) {
    CraftingManLocal::Report(__LINE__, "EquipID >= 0 && EquipID < kEquip_Max");
    return m_Recipes[kEquipNothing];
  }
  return m_Recipes[EquipEnum::GetSubstitutedID(iEquip)];
}

// Since a reference must be returned, a bad team index is reported and answered with team 0's
// task.
const CraftingTask& CraftingMan::GetTask(int32_t iTeam) const {
  return m_Ld.m_Tasks[TeamOk(iTeam, __LINE__) ? iTeam : 0];
}

// Only online play can be refused here: offline the result is kNone even between CloseTurn and the
// next OpenTurn.
uint32_t CraftingMan::GetTurnError() const {
  return IsOnline() && m_Ld.m_OpenThisTurn == 0 ? Error::kTurnClosed : Error::kNone;
}

// Gathers every reason that applies instead of stopping at the first, so callers can test single
// bits. Online, a team that is already crafting after its turn has closed gets at least 0x020 |
// 0x400 = 0x420. Only a bad team or equipment id returns at once, because the later steps use both
// as indices.
uint32_t CraftingMan::CanCraftWeapon(int32_t iTeam, int32_t iEquip) const {
  if (!TeamOk(iTeam, __LINE__) || !CraftingManLocal::EquipOk(iEquip)) return Error::kNotAvailable;
  uint32_t uError = Error::kNone;
  if (CraftingManLocal::IsCraftlessMatch()) uError |= Error::kMatchType;
  if (EquipEnum::IsCraftedVariant(iEquip) && !CraftingManLocal::HasFreeCraftedSlot(iTeam)) uError |= Error::kNoFreeSlot;
  // The comparison uses the substituted recipe from GetRecipe, the same one CraftWeapon later
  // starts the task with, so the check and the task agree on the ingredients.
  if (!CraftingIngredients::Covers(CraftingManLocal::TeamIngredients(iTeam), GetRecipe(iEquip).GetIngredients()))
    uError |= Error::kMissingIngredients;
  const CraftingTask& task = m_Ld.m_Tasks[iTeam];
  if (task.IsActive()) uError |= task.GetType() == CraftingTask::kType_Craft ? Error::kCrafting : Error::kDismantling;
  if (CraftingManLocal::IsCavern() && !EquipEnum::IsEnabledInCaverns(iEquip)) uError |= Error::kCavern;
  return uError | GetTurnError();
}

// Collects bits in the same way as CanCraftWeapon, but asks whether the team holds the item and
// has no delay on it, and makes no cavern test.
uint32_t CraftingMan::CanDismantleWeapon(int32_t iTeam, int32_t iEquip) const {
  if (!TeamOk(iTeam, __LINE__) || !CraftingManLocal::EquipOk(iEquip)) return Error::kNotAvailable;
  uint32_t uError = Error::kNone;
  if (CraftingManLocal::IsCraftlessMatch()) uError |= Error::kMatchType;
  const TeamLogic* pTeams = TeamLogic::GetInstance();
  const uint32_t uTeam = static_cast<uint32_t>(iTeam);
  // Crafted variants are looked up among the team's upgraded weapons, while other equipment counts
  // as held when its ammo is not 0. Without TeamLogic nothing is held.
  const bool bHeld = pTeams != nullptr && (EquipEnum::IsCraftedVariant(iEquip) ? pTeams->HasUpgradedWeapon(uTeam, iEquip)
                                                                               : pTeams->GetAmmo(uTeam, iEquip) != 0);
  if (!bHeld) uError |= Error::kNotHeld;
  const uint8_t uDelay = pTeams != nullptr ? pTeams->GetEquipDelay(uTeam, iEquip) : 0;
  // kDelay_Never is left out on purpose of the test: equipment with that delay can still be
  // dismantled if it is held.
  if (uDelay != 0 && uDelay != TeamLogic::kDelay_Never) uError |= Error::kDelayed;
  const CraftingTask& task = m_Ld.m_Tasks[iTeam];
  if (task.IsActive()) uError |= task.GetType() == CraftingTask::kType_Craft ? Error::kCrafting : Error::kDismantling;
  return uError | GetTurnError();
}

// Finds a creature to attach the sound to: the current one if it belongs to iTeam, else the one
// whose turn comes next in that team. If the team has no next creature the current one is kept,
// and with no creature at all the sound plays at (0, 0). bAnimate switches both the animation and
// the speech.
void CraftingMan::ShowRequestStart(int32_t iTeam, const char* pszSound, bool bAnimate) {
  Zarn* pZarn = nullptr;
  if (ZarnMan* pZarns = ZarnMan::GetInstance(); pZarns != nullptr) {
    pZarn = pZarns->GetCurrentZarnEntity();
    if (pZarn != nullptr && pZarn->GetTeamIndex() != iTeam) {
      const TeamLogic* pTeams = TeamLogic::GetInstance();
      const int32_t iNext = pTeams != nullptr ? pTeams->GetNextTurnZarn(static_cast<uint32_t>(iTeam)) : -1;
      if (iNext >= 0) pZarn = pZarns->GetZarnEntity(iNext);
    }
  }
  XVector2f where{0.0f, 0.0f};
  if (pZarn != nullptr) {
    if (bAnimate && pZarn->GetPoser() != nullptr) pZarn->GetPoser()->PlayCraftingAnimation();
    const auto p = pZarn->GetPosition();
    where = XVector2f{p.x, p.y};
  }
  SoundMan::PlaySoundAt(pszSound, where);
  if (bAnimate)
    if (ZarnSpeechMan* pSpeech = ZarnSpeechMan::GetInstance(); pSpeech != nullptr) pSpeech->OnCraftingInitiated(iTeam);
}

void CraftingMan::CraftWeapon(int32_t iTeam, int32_t iEquip, bool bFromNetwork) {
  MarkLogicalDataWritten();
  if (!TeamOk(iTeam, __LINE__) || !CraftingManLocal::EquipOk(iEquip)) return;
  // Callers are expected to have asked CanCraftWeapon already; a refusal at this point is reported
  // and the call carries on.
  if (CanCraftWeapon(iTeam, iEquip) != Error::kNone) CraftingManLocal::Report(__LINE__, "canCraftWeapon == Error::kNone");
  // The task is left alone here. It starts when the record comes back and ProcessNetEvents calls
  // again with bFromNetwork true, which also keeps the request from being sent a second time.
  if (IsOnline() && !bFromNetwork) {
    SendRequest(iTeam, iEquip, kFlag_Craft);
    return;
  }
  ShowRequestStart(iTeam, "Zarns/HUD/Crafting_Initiated", true);
  m_Ld.m_Tasks[iTeam].Start(CraftingTask::kType_Craft, GetRecipe(iEquip), false);
}

void CraftingMan::DismantleWeapon(int32_t iTeam, int32_t iEquip, bool bFromNetwork) {
  MarkLogicalDataWritten();
  if (!TeamOk(iTeam, __LINE__) || !CraftingManLocal::EquipOk(iEquip)) return;
  if (CanDismantleWeapon(iTeam, iEquip) != Error::kNone)
    CraftingManLocal::Report(__LINE__, "canDismantleWeapon == Error::kNone");
  if (IsOnline() && !bFromNetwork) {
    SendRequest(iTeam, iEquip, kFlag_Dismantle);
    return;
  }
  ShowRequestStart(iTeam, "Zarns/HUD/Crafting_Dismantle_Initiated", false);
  // The current creature holding its team's last one of it puts it away.
  if (ZarnMan* pZarns = ZarnMan::GetInstance(); pZarns != nullptr) {
    Zarn* pZarn = pZarns->GetCurrentZarnEntity();
    const TeamLogic* pTeams = TeamLogic::GetInstance();
    // With an ammo of 2 the last test fails and the creature keeps the item in hand; the other
    // tests make sure it is this team's creature and that it holds this very item.
    if (pZarn != nullptr && pTeams != nullptr && pZarn->GetCurrentEquip() == iEquip &&
        pZarn->GetTeamIndex() == iTeam && pTeams->GetAmmo(static_cast<uint32_t>(iTeam), iEquip) == 1)
      pZarn->RequestCurrentEquip(kEquipNothing, false);
  }
  m_Ld.m_Tasks[iTeam].Start(CraftingTask::kType_Dismantle, GetRecipe(iEquip), false);
}

void CraftingMan::CancelCraftingTask(int32_t iTeam, bool bFromNetwork) {
  MarkLogicalDataWritten();
  if (!TeamOk(iTeam, __LINE__)) return;
  if (IsOnline() && !bFromNetwork) {
    // kEquipCancel is one past the last equipment id and stands in the record because a cancel
    // concerns the team's task, whatever its item.
    SendRequest(iTeam, kEquipCancel, kFlag_Cancel);
    return;
  }
  m_Ld.m_Tasks[iTeam].Cancel();
}

void CraftingMan::CraftImmediately(int32_t iTeam, int32_t iEquip) {
  MarkLogicalDataWritten();
  if (!TeamOk(iTeam, __LINE__) || !CraftingManLocal::EquipOk(iEquip)) return;
  (void)CanCraftWeapon(iTeam, iEquip);
  // Everything below works on this copy, so a task the team already has in m_Ld keeps its recipe
  // and progress.
  CraftingTask task = m_Ld.m_Tasks[iTeam];
  task.Start(CraftingTask::kType_Craft, GetRecipe(iEquip), false);
  // A recipe of 0 turns completes on the first step.
  if (!task.IsActive()) task.Complete();
  while (task.IsActive()) task.AdvanceTurn();
}

uint32_t CraftingMan::IsCraftingDisabled() {
  if (!MatchSpec::IsAlive() || !MatchSpec::GetIsNetworkGame() || MatchSpec::GetCraftingEnabled()) return Error::kNone;
  return Error::kTurnClosed;
}

// Match types 1 and 2 have no crafting. Types 3 and 4 allow it for teams that aren't AI, without
// looking at the crafting setting. The others need the setting switched on, and there an AI team
// is accepted only in type 0: in type 5, for example, it gets false.
bool CraftingMan::IsCraftingEnabledForTeam(int32_t iTeam) const {
  if (!TeamOk(iTeam, __LINE__) || !MatchSpec::IsAlive()) return false;
  const uint32_t uType = static_cast<uint32_t>(MatchSpec::GetType());
  const bool bAI = MatchSpec::IsAITeam(static_cast<uint32_t>(iTeam));
  if (uType == 1u || uType == 2u) return false;
  if (uType == 3u || uType == 4u) return !bAI;
  if (!MatchSpec::GetCraftingEnabled()) return false;
  return bAI ? uType == 0u : true;
}

void CraftingMan::OpenTurn() {
  MarkLogicalDataWritten();
  m_Ld.m_OpenThisTurn = 1;
  // Every team's task advances at each opened turn, not just the task of the team whose turn it
  // is.
  for (CraftingTask& task : m_Ld.m_Tasks) task.AdvanceTurn();
}

void CraftingMan::CloseTurn() {
  MarkLogicalDataWritten();
  m_Ld.m_OpenThisTurn = 0;
}

void CraftingMan::ResetRequests() {
  // The pending task is reset before its manager value is written, the same order SendRequest
  // uses.
  m_Pending.Reset();
  m_Pending.SetManagerValue(0);
}

bool CraftingMan::IsTaskActive(int32_t iTeam) const { return TeamOk(iTeam, __LINE__) && m_Ld.m_Tasks[iTeam].IsActive(); }

bool CraftingMan::IsCrafting(int32_t iTeam) const {
  if (!IsTaskActive(iTeam)) return false;
  return m_Ld.m_Tasks[iTeam].GetType() == CraftingTask::kType_Craft ||
         (m_Pending.GetTeam() == iTeam && m_Pending.GetType() == CraftingTask::kType_Craft && m_Pending.IsActive());
}

bool CraftingMan::IsDismantling(int32_t iTeam) const {
  if (!IsTaskActive(iTeam)) return false;
  return m_Ld.m_Tasks[iTeam].GetType() == CraftingTask::kType_Dismantle ||
         (m_Pending.GetTeam() == iTeam && m_Pending.GetType() == CraftingTask::kType_Dismantle);
}

bool CraftingMan::IsCraftingEquip(int32_t iTeam, int32_t iEquip) const {
  return IsCrafting(iTeam) && m_Ld.m_Tasks[iTeam].GetRecipe().GetEquipID() == iEquip;
}

bool CraftingMan::IsDismantlingEquip(int32_t iTeam, int32_t iEquip) const {
  return IsDismantling(iTeam) && m_Ld.m_Tasks[iTeam].GetRecipe().GetEquipID() == iEquip;
}

// Sends the record first and then sets up the local preview, whose manager value is the record's
// sequence id; ProcessNetEvents compares the two to know when the preview has served its purpose.
void CraftingMan::SendRequest(int32_t iTeam, int32_t iEquip, uint8_t uFlags) {
  const uint16_t uCounter = m_uRequestCounter++;
  NetData data;
  data.m_Team = static_cast<uint32_t>(iTeam);
  // The counter is 16 bits wide, so it wraps from 65535 to 0 without touching the team bits. Team
  // 2 with counter 5 gives 0x00020005.
  data.m_SequenceId = (static_cast<uint32_t>(iTeam) << 16) | uCounter;
  data.m_Equip = static_cast<uint32_t>(iEquip);
  data.m_Flags = uFlags;
  uint8_t aBytes[kNetDataSize];
  WriteNetData(data, aBytes);
  NetGame::SendCraftingEvent(aBytes, static_cast<uint16_t>(kNetDataSize));
  TeamLogic* pTeams = TeamLogic::GetInstance();
  // The record has already gone out at this point, so without TeamLogic only the preview is
  // skipped.
  if (pTeams == nullptr) return;
  if (uFlags == kFlag_Cancel) {
    // A cancel drops the preview at once, while the team's task in m_Ld runs on until the record
    // is processed.
    m_Pending.Reset();
    m_Pending.SetManagerValue(data.m_SequenceId);
    pTeams->ClearPendingCraft();
    return;
  }
  m_Pending.Reset();
  m_Pending.SetTeam(iTeam);
  m_Pending.Start(uFlags == kFlag_Craft ? CraftingTask::kType_Craft : CraftingTask::kType_Dismantle, GetRecipe(iEquip),
                  true);
  m_Pending.SetManagerValue(data.m_SequenceId);
  const int32_t iSlot = pTeams->GetFreeUpgradeSlot(static_cast<uint32_t>(iTeam));
  // Without a free slot no pending craft is shown in TeamLogic, though the request is sent and
  // m_Pending is set all the same.
  if (iSlot >= 0) pTeams->SetPendingCraft(static_cast<uint32_t>(iTeam), iEquip, static_cast<uint32_t>(iSlot));
}

void CraftingMan::ReceiveNetEvent(const void* pData, uint32_t uSize) {
  NetData data;
  // Null data or a size of 0 is ignored without a report; only a record of a wrong, non-zero size
  // is worth one.
  if (pData == nullptr || uSize == 0) return;
  if (!ReadNetData(static_cast<const uint8_t*>(pData), uSize, data)) {
    CraftingManLocal::Report(__LINE__, "!\"Crafting data somehow different sizes.\"");
    return;
  }
  if (m_uNumReceiving >= static_cast<uint32_t>(kMaxTeamsPerRound)) {
    CraftingManLocal::Report(__LINE__, "m_numReceivingNetEvents < kMaxTeamsPerRound && \"Too many ReceiveNetEvent calls!\"");
    return;
  }
  m_Queue[m_uNumReceiving++] = data;
}

void CraftingMan::ProcessNetEvents() {
  for (uint32_t i = 0; i < m_uNumReceiving; ++i) {
    const NetData& data = m_Queue[i];
    // The preview is removed before the request is carried out, so it gives way to the real task
    // within the same update.
    if (data.m_SequenceId == m_Pending.GetManagerValue()) {
      m_Pending.Reset();
      if (TeamLogic* pTeams = TeamLogic::GetInstance(); pTeams != nullptr) pTeams->ClearPendingCraft();
    }
    // A record from a peer is checked before any table is indexed with it.
    const bool bTeamOk = data.m_Team < static_cast<uint32_t>(kMaxTeamsPerRound);
    // A cancel may carry 126, everything else at most 125. Both fields are unsigned, so a value
    // that began as a negative number is huge and fails the test as well.
    const uint32_t uEquipLimit = (data.m_Flags & kFlag_Cancel) != 0 ? static_cast<uint32_t>(kEquipCancel)
                                                                     : static_cast<uint32_t>(kEquipCount) - 1u;
    if (!bTeamOk || data.m_Equip > uEquipLimit) {
      CraftingManLocal::Report(__LINE__, "CraftingNetData out of range");
      // Only this record is dropped; the rest of the queue is still worked through.
      continue;
    }
    const int32_t iTeam = static_cast<int32_t>(data.m_Team);
    const int32_t iEquip = static_cast<int32_t>(data.m_Equip);
    // The flags are tested in the order craft, dismantle, cancel, and only the first one found is
    // acted on.
    if ((data.m_Flags & kFlag_Craft) != 0)
      CraftWeapon(iTeam, iEquip, true);
    else if ((data.m_Flags & kFlag_Dismantle) != 0)
      DismantleWeapon(iTeam, iEquip, true);
    else if ((data.m_Flags & kFlag_Cancel) != 0)
      CancelCraftingTask(iTeam, true);
    else
      CraftingManLocal::Report(__LINE__, "!\"No flag was set on the CraftingNetData.\"");
  }
  m_uNumReceiving = 0;
}

float CraftingMan::LogicUpdate(float fLogicalTime) {
  BaseManager::LogicUpdate(fLogicalTime);
  if (IsOnline()) {
    if (NetSetup::IsTurnPlayerLocal()) {
      uint8_t aBytes[64];
      uint32_t uSize = 0;
      // At most one event is taken in per update and handled in that same update, since
      // ProcessNetEvents runs right after it.
      if (NetGame::TakeCraftingEvent(aBytes, sizeof(aBytes), &uSize)) {
        if (uSize != kNetDataSize) CraftingManLocal::Report(__LINE__, "!\"Crafting data somehow different sizes.\"");
        ReceiveNetEvent(aBytes, uSize);
      }
    }
    ProcessNetEvents();
  }
  return TaskMan::kLogicStep;
}

void CraftingMan::SpeakCraftedWeaponFired(int32_t) {
  if (ZarnSpeechMan* pSpeech = ZarnSpeechMan::GetInstance(); pSpeech != nullptr) pSpeech->OnCraftedWeaponFired();
}

void CraftingMan::PlayCraftedSpeech(int32_t iTeam) {
  if (ZarnSpeechMan* pSpeech = ZarnSpeechMan::GetInstance(); pSpeech != nullptr) pSpeech->OnCraftingCompleted(iTeam);
}

FLOW_DATA_DEFINE_CHAIN(CraftingMan, BaseManager, m_Ld)
FLOW_DATA_DEFINE_NAMES(CraftingMan, BaseManager, m_Ld)

uint32_t CraftingMan::RestoreData(const uint8_t* pIn) {
  // The bytes are copied into a local block and checked there, so m_Ld is still whole if they are
  // refused.
  CraftingData incoming;
  std::memcpy(&incoming, pIn, kOwnDataSize);
  bool bOk = incoming.m_OpenThisTurn <= 1;
  for (const CraftingTask& task : incoming.m_Tasks) bOk = bOk && task.IsValid();
  if (bOk)
    FlowData::Restore(this, "CraftingMan", &m_Ld, pIn, kOwnDataSize);
  else
    CraftingManLocal::Report(__LINE__, "a restored crafting block out of range");
  // The own block's size is counted even after a refusal, so the base class still reads from its
  // right place, 964 bytes further on.
  return kOwnDataSize + BaseManager::RestoreData(pIn + kOwnDataSize);
}
