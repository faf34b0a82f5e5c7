// The computer teams' share in weapon crafting. At the start of each of its
// turns a team may dismantle a spare weapon or craft a priority weapon it
// lacks, through the same crafting requests a player makes, or save a
// token: a note of the turn and of the ingredients it held. A token old and
// rich enough is spent when a shot is chosen, turning the shot's equipment
// into one of its crafted variants, which is crafted at once just before
// the shot is fired: tokens stand in for the turns a player's crafting
// waits.
#include <cstdio>
#include <string>

#include "game/ai/AIDebug.h"
#include "game/ai/AIEquipPriorityList.h"
#include "game/ai/AIInfluenceMap.h"
#include "game/ai/AINodeMan.h"
#include "game/ai/AIShotMan.h"
#include "game/audio/CommentaryMan.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/creatures/ZarnPoser.h"
#include "game/equipment/CraftingMan.h"
#include "game/equipment/EquipEnum.h"
#include "game/match/BaseTurnStats.h"
#include "game/teams/TeamLogic.h"
#include "game/vehicles/CraftingRecipe.h"
#include "qeb/xbase/XString.h"

namespace AIShotManCraftingLocal {

// Weapons a team crafts whenever it has none of them.
constexpr int32_t kPriorityWeapons[] = {
    EquipEnum::kEquip_JetPack,  EquipEnum::kEquip_Parachute,  EquipEnum::kEquip_AirStrike,
    EquipEnum::kEquip_BunkerBuster, EquipEnum::kEquip_HomingMissile, EquipEnum::kEquip_Donkey,
    EquipEnum::kEquip_Teleport, EquipEnum::kEquip_ZarnSelect, EquipEnum::kEquip_CarpetBomb,
    EquipEnum::kEquip_VEVEvivud};
// Serves both as the number of draws PerformCrafting makes and as the factor that turns a random
// float into an equipment id, so changing it alters how long the search lasts and which ids it can
// reach.
constexpr uint32_t kCraftDraws = 35;
constexpr uint32_t kTankMineProximityFlag = 0x10000;  // an occupied vehicle or static gun nearby
// What the crafting manager's refusals the AI still crafts through: none,
// too few ingredients, and the turn's own limit.
constexpr uint32_t kCraftError_Ingredients = 0x10, kCraftError_Turn = 0x40;

// PerformCrafting uses this to split its draws: a listed weapon may only be crafted there, an
// unlisted one only dismantled.
bool IsPriorityWeapon(int32_t iEquip) {
  for (int32_t i : kPriorityWeapons)
    if (i == iEquip) return true;
  return false;
}

// The codes are compared whole and not as bits: 0x10 or 0x40 alone passes, but both together,
// 0x50, are refused like other errors.
bool MayCraftAtOnce(uint32_t uError) {
  return uError == 0 || uError == kCraftError_Ingredients || uError == kCraftError_Turn;
}

// Gives -1 while there are no turn statistics. IsEnabled turns a negative team down, so callers
// that test it first need no check of their own.
int32_t TeamOnTurn() {
  const BaseTurnStats* p = BaseTurnStats::GetInstance();
  return p != nullptr ? static_cast<int32_t>(p->GetCurrentTeamIndex()) : -1;
}

int32_t TurnCount() {
  const BaseTurnStats* p = BaseTurnStats::GetInstance();
  return p != nullptr ? p->GetTurnCount() : 0;
}

// Without an influence map the result is 0, which passes the "<=" tests in PerformCrafting for a
// chance of 0 or more.
float RandomFloat() {
  AIInfluenceMap* p = AIInfluenceMap::GetInstance();
  return p != nullptr ? p->GetRandomFloat() : 0.0f;
}

bool IsEnabled(const CraftingMan* pCrafting, int32_t iTeam) {
  return pCrafting != nullptr && iTeam >= 0 && pCrafting->IsCraftingEnabledForTeam(iTeam);
}

// The result is a snapshot that a token can keep while the team's real stock goes on changing.
// Without team logic or with a negative team it is a freshly constructed set.
CraftingIngredients TeamIngredients(int32_t iTeam) {
  CraftingIngredients have;
  const TeamLogic* pTeams = TeamLogic::GetInstance();
  if (pTeams == nullptr || iTeam < 0) return have;
  uint32_t aCounts[TeamLogic::kIngredientTypes] = {};
  pTeams->GetCraftingIngredients(static_cast<uint32_t>(iTeam), aCounts);
  // The two classes each have their own count of ingredient types, so the loop stops at the
  // smaller one and reads or writes past neither.
  for (int32_t t = 0; t < CraftingIngredients::kCount && t < static_cast<int32_t>(TeamLogic::kIngredientTypes); ++t)
    have.Set(t, aCounts[t]);
  return have;
}

// The team is tested before the cast, as -1 would otherwise become a huge unsigned index. An
// unknown team counts as owning nothing.
uint32_t Ammo(int32_t iTeam, int32_t iEquip) {
  const TeamLogic* pTeams = TeamLogic::GetInstance();
  return pTeams != nullptr && iTeam >= 0 ? pTeams->GetAmmo(static_cast<uint32_t>(iTeam), iEquip) : 0u;
}

}  // namespace AIShotManCraftingLocal

// Does at most one thing per call: craft, dismantle or save a token. The token list is then
// copied, so that ResetCrafting can undo what ChooseCraftedVariant spends later.
void AIShotMan::PerformCrafting(int32_t iTeam) {
  using namespace AIShotManCraftingLocal;
  CraftingMan* pCrafting = CraftingMan::GetInstance();
  auto trace = [&](const char* pszLine) {
    if (m_bDebugCrafting) AIDebug::Print(pszLine);
  };
  // A debug message is shown for two seconds and traced.
  auto message = [&](const std::string& strText) {
    if (!m_bDebugCrafting) return;
    if (CommentaryMan* pCommentary = CommentaryMan::GetInstance(); pCommentary != nullptr)
      pCommentary->ShowPriorityMessage(XString(strText.c_str()), 2.0f);
    AIDebug::Print((strText + "\n").c_str());
  };
  if (!IsEnabled(pCrafting, iTeam)) {
    trace("[AICrafting] PerformCrafting: disabled.\n");
    return;
  }
  trace("[AICrafting] PerformCrafting: enabled.\n");
  // A flag left over from an earlier turn would let ResetCrafting put back a list that no longer
  // fits, so flag and backup are cleared together before anything else is decided.
  m_bCraftingTokenUsed = false;
  m_CraftingTokensBackup.clear();
  const CraftingIngredients& ref = pCrafting->GetRecipe(EquipEnum::kEquip_Prod).GetIngredients();
  const CraftingIngredients have = TeamIngredients(iTeam);
  const AIShotScore& T = CurrentTweaks();
  // Only ingredient types 0 and 1 are compared, and both must be at or below the recipe's amounts.
  // If the recipe asked for 2 and 1, a team holding 2 and 1 would go straight to the draws, while
  // one holding 3 and 1 would leave it to chance.
  bool bCraftOrDismantle = have.GetCount(0) <= ref.GetCount(0) && have.GetCount(1) <= ref.GetCount(1);
  if (!bCraftOrDismantle) {
    // The second chance is drawn only after the first has failed. With evenly spread draws and
    // chances of 0.3 and 0.5, the team goes on to the draws below 30 percent of the time, saves a
    // token 35 percent and does nothing 35 percent.
    if (RandomFloat() <= T.ChanceToDismantle) {
      bCraftOrDismantle = true;
    } else if (RandomFloat() <= T.ChanceToCraft) {
      const int32_t iTeamOnTurn = TeamOnTurn();
      // Saving a token takes nothing from the team's stock. The owner is the team on turn but the
      // ingredients are those of iTeam, so the two agree only when the caller passes the team on
      // turn.
      m_CraftingTokens.push_back(AICraftingToken{TurnCount(), iTeamOnTurn, have});
      uint32_t uTeamTokens = 0;
      // The list is shared by the computer teams, so the tokens of this one have to be picked out
      // to be counted.
      for (const AICraftingToken& t : m_CraftingTokens) uTeamTokens += t.m_Team == iTeamOnTurn ? 1u : 0u;
      char szCount[64];
      std::snprintf(szCount, sizeof(szCount), "%d. CURRENT TOKENS: %u", iTeamOnTurn, uTeamTokens);
      message(std::string("DEBUG: AI CREATED CRAFTING TOKEN. CURRENT TEAM: ") + szCount);
      const ZarnMan* pZarns = ZarnMan::GetInstance();
      Zarn* pZarn = pZarns != nullptr ? pZarns->GetCurrentZarnEntity(-1) : nullptr;
      if (pZarn != nullptr && pZarn->GetPoser() != nullptr) pZarn->GetPoser()->PlayCraftingAnimation();
    }
  }
  for (uint32_t uDraw = 1; bCraftOrDismantle && uDraw <= kCraftDraws; ++uDraw) {
    // The cast drops the fraction: a draw of 0.5 gives 17.5 and so id 17. The same id can come up
    // more than once.
    const int32_t m = static_cast<int32_t>(RandomFloat() * static_cast<float>(kCraftDraws));
    if (IsPriorityWeapon(m)) {
      // Here the manager must answer exactly 0. The milder test of MayCraftAtOnce is not used,
      // since this is an ordinary request paid from the team's real ingredients.
      if (Ammo(iTeam, m) == 0 && pCrafting->CanCraftWeapon(iTeam, m) == 0) {
        pCrafting->CraftWeapon(iTeam, m, false);
        message(std::string("DEBUG: AI STARTED PRIORITY WEAPON CRAFTING: ") + EquipEnum::GetEquipName(m));
        break;
      }
      // A priority weapon that is owned or can't be crafted uses up the draw and never reaches the
      // dismantling test.
      continue;
    }
    // At least two must be in stock, so the team doesn't give up its last one.
    if (pCrafting->CanDismantleWeapon(iTeam, m) == 0 && Ammo(iTeam, m) >= 2) {
      if (uDraw == kCraftDraws) break;
      pCrafting->DismantleWeapon(iTeam, m, false);
      char szTeam[48];
      std::snprintf(szTeam, sizeof(szTeam), "DEBUG: AI TEAM: %d DISMANTLED - ", TeamOnTurn());
      message(std::string(szTeam) + EquipEnum::GetEquipName(m));
      break;
    }
  }
  // Copied after a new token may have been added, so a later restore keeps the token saved this
  // turn.
  m_CraftingTokensBackup = m_CraftingTokens;
}

// Picks a random variant to begin with and moves on through the later ones until a token can pay.
// On success only the shot's equipment changes here; its aim and launch node stay as they were
// tested.
void AIShotMan::ChooseCraftedVariant(AIShot* pShot) {
  using namespace AIShotManCraftingLocal;
  const CraftingMan* pCrafting = CraftingMan::GetInstance();
  const int32_t iTeamOnTurn = TeamOnTurn();
  if (pShot == nullptr || !IsEnabled(pCrafting, iTeamOnTurn)) return;
  auto trace = [&](const char* pszLine) {
    if (m_bDebugCrafting) AIDebug::Print(pszLine);
  };
  if (m_CraftingTokens.empty()) {
    trace("AI Crafting Failed: No tokens to craft with!\n");
    return;
  }
  if (EquipEnum::IsCraftedVariant(pShot->EquipID)) {
    trace("AI Crafting Failed: AI tried to upgrade an upgrade!\n");
    return;
  }
  const CraftingRecipe& recipe = pCrafting->GetRecipe(pShot->EquipID);
  const uint32_t n = recipe.GetVariationCount() < CraftingRecipe::kMaxVariations ? recipe.GetVariationCount()
                                                                                 : CraftingRecipe::kMaxVariations;
  if (n == 0) return;
  // The range 0 to 1 is cut into n equal parts and the search begins at the part holding r. With n
  // = 2 and r = 0.6, variant 0 ends at 0.5 and is skipped, and variant 1 ends at 1.0 and is tried.
  float r = RandomFloat();
  const float s = 1.0f / static_cast<float>(n);
  std::string strText;
  auto fail = [&](int32_t v, const char* pszWhy) {
    strText += std::string("Weapon - ") + EquipEnum::GetEquipName(v) + ": AI Crafting Failed: " + pszWhy;
  };
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  Zarn* pZarn = pZarns != nullptr ? pZarns->GetCurrentZarnEntity(-1) : nullptr;
  const int32_t iCrafter = pZarn != nullptr ? pZarn->GetTeamIndex() : iTeamOnTurn;
  const AIEquipPriorityList* pList = AIEquipPriorityList::GetInstance();
  bool bRestarted = false;
  for (uint32_t i = 0; i < n; ++i) {
    if (static_cast<float>(i + 1) * s <= r) continue;
    const int32_t v = recipe.GetVariation(i);
    if (v == EquipEnum::kEquip_TankMine) {
      const AINode* pLaunch = m_pNodes != nullptr ? m_pNodes->GetNode(pShot->uLaunchStartNode) : nullptr;
      // Without a launch node that has the flag the whole search ends, so variants after the tank
      // mine aren't tried either.
      if (pLaunch == nullptr || (pLaunch->m_ProximityFlags & kTankMineProximityFlag) == 0) break;
    }
    if (pList != nullptr && !pList->IsEquipAllowed(v)) {
      // A start partway through the list may have skipped usable variants, so the search begins
      // again once, with r at -1 so that nothing is skipped. Without bRestarted it would meet the
      // same unsupported variant and restart forever.
      if (i != 0 && !bRestarted) {
        strText += std::string("Weapon - ") + EquipEnum::GetEquipName(v) +
                   ": AI Crafting Failed: Tried to craft for an unsupported weapon!\n";
        bRestarted = true;
        r = -1.0f;
        i = static_cast<uint32_t>(-1);  // the loop's step starts it again at 0
      }
      continue;
    }
    // A shortage of ingredients or the turn's limit doesn't rule a variant out here, because the
    // token's age and noted ingredients are tested instead.
    if (!MayCraftAtOnce(pCrafting->CanCraftWeapon(iCrafter, v))) {
      fail(v, "Was not allowed to craft by CraftingMan!\n");
      continue;
    }
    // The wait is read from the variant's own recipe, the cost from the recipe of the equipment
    // being replaced.
    const uint32_t uTurns = pCrafting->GetRecipe(v).GetTurnsToCraft();
    const CraftingIngredients& cost = recipe.GetIngredients();
    const int32_t iTurn = TurnCount();
    bool bValid = false;
    bool bSpent = false;
    for (size_t k = 0; k < m_CraftingTokens.size(); ++k) {
      const AICraftingToken& token = m_CraftingTokens[k];
      // A token saved on turn 5 for a variant that takes 2 turns can be spent from turn 7 on. Both
      // sides are widened to 64 bits because adding the unsigned wait to a signed turn would give
      // an unsigned sum.
      if (token.m_Team != iTeamOnTurn || static_cast<int64_t>(iTurn) < static_cast<int64_t>(token.m_Turn) + uTurns)
        continue;
      // Set before the ingredients are compared, so the failure text can tell a token that was too
      // poor from having none old enough.
      bValid = true;
      if (!CraftingIngredients::Covers(token.m_Ingredients, cost)) continue;
      // The team is copied first because token refers into the vector, and after the erase that
      // place holds another element or none.
      const int32_t iTeam = token.m_Team;
      m_CraftingTokens.erase(m_CraftingTokens.begin() + static_cast<std::ptrdiff_t>(k));
      // After the erase, index k is the next token. Later tokens of the team noted stock that this
      // craft uses too: one that noted 6 of an ingredient drops to 3 when the cost is 3.
      for (size_t j = k; j < m_CraftingTokens.size(); ++j)
        if (m_CraftingTokens[j].m_Team == iTeam) m_CraftingTokens[j].m_Ingredients -= cost;
      pShot->EquipID = v;
      m_bCraftingTokenUsed = true;
      bSpent = true;
      break;
    }
    if (bSpent) break;
    fail(v, bValid ? "Did not have enough ingredients!\n" : "Had no valid tokens!\n");
  }
  if (!m_bDebugCrafting) return;
  if (strText.empty())
    strText = std::string("Weapon - ") + EquipEnum::GetEquipName(pShot->EquipID) +
              ": AI Crafting success!\n";
  AIDebug::Print(strText.c_str());
}

// Turns the choice made in ChooseCraftedVariant into a real weapon. It acts only in the first-shot
// state, so a later shot of the same turn doesn't craft again.
void AIShotMan::CraftSelectedShotVariant() {
  using namespace AIShotManCraftingLocal;
  if (m_pSelectedShot == nullptr || !EquipEnum::IsCraftedVariant(m_pSelectedShot->EquipID) ||
      m_TurnState != kFirstShot)
    return;
  CraftingMan* pCrafting = CraftingMan::GetInstance();
  if (pCrafting == nullptr) return;
  const int32_t iEquip = m_pSelectedShot->EquipID;
  const int32_t t = TeamOnTurn();
  if (!IsEnabled(pCrafting, t) && m_bDebugCrafting)
    AIDebug::Trace("AI is trying to craft a weapon %s[%d] when it wasn't allowed to!!\n",
                   EquipEnum::GetEquipName(iEquip), iEquip);
  // The same refusals are let through as when the variant was chosen; a stricter test here could
  // leave the shot with a weapon the team doesn't have.
  if (t < 0 || !MayCraftAtOnce(pCrafting->CanCraftWeapon(t, iEquip))) return;
  if (m_bDebugCrafting) AIDebug::Trace("AI is crafting a weapon %s[%d]...\n", EquipEnum::GetEquipName(iEquip), iEquip);
  pCrafting->CraftImmediately(t, iEquip);
}

void AIShotMan::ResetCrafting() {
  if (m_bDebugCrafting)
    AIDebug::Trace("[AICrafting] ResetCrafting! (consumed token: %s)\n", m_bCraftingTokenUsed ? "true" : "false");
  // Nothing is restored unless a token was spent. The whole list comes back, including the
  // ingredients taken off later tokens, and the cleared flag makes a second call do nothing.
  if (!m_bCraftingTokenUsed) return;
  m_bCraftingTokenUsed = false;
  m_CraftingTokens = m_CraftingTokensBackup;
}
