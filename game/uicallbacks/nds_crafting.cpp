/*
 * Answers the queries of the HUD crafting page: recipe costs and yields, the team's ingredients,
 * the craft, dismantle and cancel buttons, and the variations and description of an equipment. The
 * ingredient fields share three helpers and differ only in the ingredient number they pass. The
 * craft and dismantle buttons first ask CraftingMan for a mask of refusal bits, where 0 allows the
 * press, and that mask then decides the action, the reject comment, the log line and the colour.
 * An accepted press refreshes the equipment panel and asks for the weapons tab.
 */
#include "game/uicallbacks/nds_crafting.h"

#include "common/eventsystem/ES_EntityManager.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_Store.h"
#include "common/ui/cVI2_CBRegistry.h"
#include "common/ui/cVUZ_Filter.h"
#include "game/audio/CommentaryMan.h"
#include "game/audio/SoundMan.h"
#include "game/equipment/CraftingMan.h"
#include "game/equipment/EquipEnum.h"
#include "game/app/GuiTextLib.h"
#include "game/teams/TeamLogic.h"
#include "game/uicallbacks/NDS_InGameHelpers.h"
#include "game/uicallbacks/NDS_MasterRegister.h"
#include "game/uicallbacks/NDS_PanelEquip.h"
#include "game/uicallbacks/UICB_Scene_MainGame.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"

namespace NDSInterface_crafting {
namespace {

using NDS_PanelEquip::EquipOf;

// Indexed by ingredient number: 0 sauce, 1 paste, 2 seeds, 3 tears. The team's counts are read
// with the same numbers, so the order must not change on its own.
constexpr const char* kIngredientKeys[TeamLogic::kIngredientTypes] = {"FE.Crafting.Sauce", "FE.Crafting.Paste",
                                                                      "FE.Crafting.Seeds", "FE.Crafting.Tears"};

std::string IngredientName(int32_t iType) {
  const XString text = GuiTextLib::GetText(kIngredientKeys[iType]);
  // A std::string must not be built from a null pointer, so a text without characters becomes an
  // empty string.
  return text.c_str() ? text.c_str() : "";
}

void SetText(cNDS_Query& query, const std::string& strText) {
  query.m_DisplayText = strText.c_str();
  query.m_bDisplayTextLiteral = true;
}

bool IsUserAction(const cNDS_Query& query) { return (query.m_Flags & cNDS_Query::NDSQUERY_USER_ACTION) != 0; }

// The shared start of a recipe field: the context's equipment, or -1 with
// the answer to give.
int32_t RecipeEquip(cNDS_Query& query, int& iAnswer) {
  // The two failures answer differently: 1 when there is no crafting manager, 0 when the context
  // is no valid equipment. Callers pass iAnswer on unchanged, and it is not written on success.
  query.m_ResultID = query.m_ContextID;
  if (CraftingMan::GetInstance() == nullptr) {
    iAnswer = 1;
    return -1;
  }
  if (query.m_ContextID.GetType() != ES_Types::GAME_EQUIP) {
    iAnswer = 0;
    return -1;
  }
  // Contexts count from 1, so index 1 is equipment 0 and index 0 becomes -1, which the test below
  // refuses.
  const int32_t e = static_cast<int32_t>(query.m_ContextID.GetIndex()) - 1;
  // (Index 0: no equipment; its recipe would be read out of the table.)
  if (e < 0 || e >= EquipEnum::kEquip_Max) {
    iAnswer = 0;
    return -1;
  }
  return e;
}

// Shows what the team holds against what the recipe needs. With bNeedsTeams set, a missing
// TeamLogic ends the call before the query is touched; otherwise the holdings just count as 0.
int CostShape(cNDS_Query* pQuery, int32_t iType, bool bNeedsTeams) {
  if (pQuery == nullptr) return 0;
  if (bNeedsTeams && TeamLogic::GetInstance() == nullptr) return 1;
  int iAnswer = 1;
  const int32_t e = RecipeEquip(*pQuery, iAnswer);
  if (e < 0) return iAnswer;
  const uint32_t uNeed = CraftingMan::GetInstance()->GetRecipe(e).GetIngredients().GetCount(iType);
  // Stays all zero when there is no TeamLogic or no panel team, so a need of 3 then shows as 0/3
  // in red.
  uint32_t auHave[TeamLogic::kIngredientTypes] = {};
  uint32_t uTeam = 0;
  if (const TeamLogic* pTeams = TeamLogic::GetInstance(); pTeams && NDS_PanelEquip::PanelTeam(uTeam))
    pTeams->GetCraftingIngredients(uTeam, auHave);
  const uint32_t uHave = auHave[iType];
  SetText(*pQuery, NDS_InGame::Printf("%u/%u %s", uHave, uNeed, IngredientName(iType).c_str()));
  // Holding exactly the need is enough: 3/3 is white, 2/3 red, and 0/0 white.
  NDS_PanelEquip::SetColour(*pQuery, uHave < uNeed ? NDS_PanelEquip::kColourRed : NDS_PanelEquip::kColourWhite);
  return 1;
}

// Shows what dismantling gives back. A yield of 2 reads "+2" and the name, while a yield of 0 has
// no plus sign.
int YieldShape(cNDS_Query* pQuery, int32_t iType) {
  if (pQuery == nullptr) return 0;
  int iAnswer = 1;
  const int32_t e = RecipeEquip(*pQuery, iAnswer);
  if (e < 0) return iAnswer;
  const uint32_t y = CraftingMan::GetInstance()->GetRecipe(e).GetDismantleIngredients().GetCount(iType);
  SetText(*pQuery, NDS_InGame::Printf(y != 0 ? "+%u %s" : "%u %s", y, IngredientName(iType).c_str()));
  NDS_PanelEquip::SetColour(*pQuery, NDS_PanelEquip::kColourWhite);
  return 1;
}

// Shows the panel team's holding as a bare number and ignores the context. Without a panel team it
// shows 0; without TeamLogic the query is left as it was.
int TeamCount(cNDS_Query* pQuery, int32_t iType) {
  if (pQuery == nullptr) return 0;
  const TeamLogic* pTeams = TeamLogic::GetInstance();
  if (pTeams == nullptr) return 1;
  uint32_t auHave[TeamLogic::kIngredientTypes] = {};
  uint32_t uTeam = 0;
  if (NDS_PanelEquip::PanelTeam(uTeam)) pTeams->GetCraftingIngredients(uTeam, auHave);
  SetText(*pQuery, NDS_InGame::Printf("%u", auHave[iType]));
  return 1;
}

// Pairs one refusal bit with the number of the fixed comment spoken for it.
struct CommentRow {
  uint32_t uBit;
  int32_t iKind;
};
// The order is the priority, as the first matching row wins. Bit 0x08 comes last on purpose of
// that search: a mask of 0x18 gives comment 31 through 0x10, and only 0x08 without the other
// listed bits gives 30.
constexpr CommentRow kRefusalComments[] = {{0x04, 29}, {0x10, 31}, {0x20, 32}, {0x40, 33}, {0x100, 34}, {0x08, 30}};

// The refused press: the reject sound and the comment of the first bit.
void Refuse(uint32_t uBits) {
  SoundMan::PlaySound(kRejectSound);
  // This refusal is not expected from a press, so it is reported as a failed assertion and gets no
  // comment.
  if (uBits & CraftingMan::Error::kNotAvailable) {
    QebAssertFailed(__FILE__, __LINE__, "!\"Should this happen?\"");
    return;
  }
  const int32_t iKind = RefusalCommentKind(uBits);
  CommentaryMan* pComments = CommentaryMan::GetInstance();
  // Bits without a row in the table get the reject sound alone.
  if (iKind < 0 || pComments == nullptr) return;
  pComments->AddMessage(pComments->GetFixedComment(static_cast<uint32_t>(iKind)), false);
}

// The player's craft or dismantle press, as it went: what the team holds
// afterwards (a craft takes its cost at once, a dismantle gives its yield
// when it completes).
void LogPress(const char* pszVerb, uint32_t uTeam, int32_t e, uint32_t uBits) {
  if (uBits != 0) {
    QebPrintf("HUD crafting page: team %u may not %s %s (0x%x)\n", uTeam, pszVerb, EquipEnum::GetEquipName(e), uBits);
    return;
  }
  // Read at the time of the log, so the call has to follow the craft for the printed holdings to
  // show its cost already taken.
  uint32_t auHave[TeamLogic::kIngredientTypes] = {};
  if (const TeamLogic* pTeams = TeamLogic::GetInstance()) pTeams->GetCraftingIngredients(uTeam, auHave);
  QebPrintf("HUD crafting page: team %u starts to %s %s, holding %u sauce, %u paste, %u seeds, %u tears\n", uTeam,
            pszVerb, EquipEnum::GetEquipName(e), auHave[0], auHave[1], auHave[2], auHave[3]);
}

}  // namespace

// Gives the comment number of the first table row whose bit is set, or -1 when no row matches.
int32_t RefusalCommentKind(uint32_t uBits) {
  for (const CommentRow& row : kRefusalComments)
    if (uBits & row.uBit) return row.iKind;
  return -1;
}

// A closed turn wins over everything else and greys the button. After that, any bit from 0x02 to
// 0x40 or a delay turns it red; a mask with bits outside both tests stays white.
uint32_t ButtonColour(uint32_t uBits, bool bDelayed) {
  if (uBits & CraftingMan::Error::kTurnClosed) return NDS_PanelEquip::kColourGrey;
  if ((uBits & 0x7Eu) != 0 || bDelayed) return NDS_PanelEquip::kColourRed;
  return NDS_PanelEquip::kColourWhite;
}

// The number is the ingredient's index in the key table. Seeds is the one cost field that asks for
// TeamLogic before doing anything.
int NDSPRIMER_CraftCostSeeds(cNDS_Query* pQuery) { return CostShape(pQuery, 2, true); }
int NDSPRIMER_CraftCostSauce(cNDS_Query* pQuery) { return CostShape(pQuery, 0, false); }
int NDSPRIMER_CraftCostPaste(cNDS_Query* pQuery) { return CostShape(pQuery, 1, false); }
int NDSPRIMER_CraftCostTears(cNDS_Query* pQuery) { return CostShape(pQuery, 3, false); }
int NDSPRIMER_TeamSauceCount(cNDS_Query* pQuery) { return TeamCount(pQuery, 0); }
int NDSPRIMER_TeamPasteCount(cNDS_Query* pQuery) { return TeamCount(pQuery, 1); }
int NDSPRIMER_TeamSeedsCount(cNDS_Query* pQuery) { return TeamCount(pQuery, 2); }
int NDSPRIMER_TeamTearsCount(cNDS_Query* pQuery) { return TeamCount(pQuery, 3); }
int NDSPRIMER_DismantleYieldSeeds(cNDS_Query* pQuery) { return YieldShape(pQuery, 2); }
int NDSPRIMER_DismantleYieldPaste(cNDS_Query* pQuery) { return YieldShape(pQuery, 1); }
int NDSPRIMER_DismantleYieldSauce(cNDS_Query* pQuery) { return YieldShape(pQuery, 0); }
int NDSPRIMER_DismantleYieldTears(cNDS_Query* pQuery) { return YieldShape(pQuery, 3); }

// Answers the craft button's prompt and colour, and on a user action starts the craft or refuses
// it.
int NDSPRIMER_CraftButton(cNDS_Query* pQuery) {
  CraftingMan* pCrafting = CraftingMan::GetInstance();
  if (pQuery == nullptr || pCrafting == nullptr) return 1;
  const int32_t e = EquipOf(pQuery->m_ContextID);
  if (e < 0 || e >= EquipEnum::kEquip_Max) return 1;
  pQuery->m_ResultID = pQuery->m_ContextID;
  const XString key = EquipEnum::GetPromptTextKey(e);
  pQuery->m_TitleToken = key.c_str() ? key.c_str() : "";
  // The prompt travels as a text key in the title token, and the display text is only a literal
  // blank.
  SetText(*pQuery, " ");
  uint32_t uTeam = 0;
  const bool bTeam = NDS_PanelEquip::PanelTeam(uTeam);
  // Without a panel team the mask is set to a nonzero value by hand, so a press is refused and
  // CraftWeapon is never reached with a team that was not found.
  const uint32_t uBits = bTeam ? pCrafting->CanCraftWeapon(static_cast<int32_t>(uTeam), e) : 0x02u;
  if (IsUserAction(*pQuery)) {
    if (uBits != 0) {
      Refuse(uBits);
    } else {
      pCrafting->CraftWeapon(static_cast<int32_t>(uTeam), e, false);
      // Refreshed after the craft has started, so the panel is rebuilt from the new state.
      UICB_Scene_MainGame::RefreshPanelEquipment();
      g_bSelectWeaponsTab = true;
    }
    LogPress("craft", uTeam, e, uBits);
  }
  // The colour uses the mask taken before the press. What the craft itself changed shows when the
  // field is asked again.
  NDS_PanelEquip::SetColour(*pQuery, ButtonColour(uBits, false));
  return 1;
}

int NDSPRIMER_DismantleButton(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  if (pQuery->m_ContextID.GetType() == 0 || pQuery->m_ContextID.GetIndex() == 0) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  CraftingMan* pCrafting = CraftingMan::GetInstance();
  const TeamLogic* pTeams = TeamLogic::GetInstance();
  // Index 0 was turned away above, so this is never negative and only the upper bound is tested
  // below.
  const int32_t e = static_cast<int32_t>(pQuery->m_ContextID.GetIndex()) - 1;
  uint32_t uTeam = 0;
  if (pCrafting == nullptr || pTeams == nullptr || e >= EquipEnum::kEquip_Max || !NDS_PanelEquip::PanelTeam(uTeam))
    return 1;
  const uint32_t uBits = pCrafting->CanDismantleWeapon(static_cast<int32_t>(uTeam), e);
  if (IsUserAction(*pQuery)) {
    if (uBits != 0) {
      Refuse(uBits);
    } else {
      pCrafting->DismantleWeapon(static_cast<int32_t>(uTeam), e, false);
      UICB_Scene_MainGame::RefreshPanelEquipment();
      g_bSelectWeaponsTab = true;
    }
    LogPress("dismantle", uTeam, e, uBits);
  }
  // A delay on the equipment reddens the button but does not enter the mask, so whether a press
  // goes through still rests on uBits alone.
  NDS_PanelEquip::SetColour(*pQuery, ButtonColour(uBits, pTeams->GetEquipDelay(uTeam, e) != 0));
  return 1;
}

// Cancels the panel team's crafting task. The context must name something for a press to count,
// but which equipment it is plays no part, because the task is cancelled by team.
int NDSPRIMER_CraftCancelButton(cNDS_Query* pQuery) {
  CraftingMan* pCrafting = CraftingMan::GetInstance();
  if (pQuery == nullptr || pCrafting == nullptr) return 1;
  const uint32_t d = CraftingMan::IsCraftingDisabled();
  if (IsUserAction(*pQuery)) {
    if (pQuery->m_ContextID.GetType() == 0 || pQuery->m_ContextID.GetIndex() == 0) return 0;
    uint32_t uTeam = 0;
    // Any disabling bit stops the cancel, and it does so silently, without the reject sound or a
    // comment. Only the closed-turn bit greys the button.
    if (d == 0 && NDS_PanelEquip::PanelTeam(uTeam)) {
      pCrafting->CancelCraftingTask(static_cast<int32_t>(uTeam), false);
      UICB_Scene_MainGame::RefreshPanelEquipment();
    }
  }
  NDS_PanelEquip::SetColour(*pQuery, (d & CraftingMan::Error::kTurnClosed) ? NDS_PanelEquip::kColourGrey
                                                                           : NDS_PanelEquip::kColourWhite);
  return 1;
}

// Lists the base equipment first and its variations after it. A crafted variant is traced back to
// its base, so the base and its variants give the same list: if 12 is a variant of 5, both start
// with 5.
int NDSPRIMER_CraftVariationList(cNDS_Query* pQuery) {
  const CraftingMan* pCrafting = CraftingMan::GetInstance();
  if (pQuery == nullptr || pCrafting == nullptr || pQuery->m_pStore == nullptr || !pQuery->m_pStore->CreateIDStore())
    return 0;
  const int32_t e = EquipOf(pQuery->m_ContextID);
  if (pQuery->m_ContextID.GetType() == 0 || e < 0 || e >= EquipEnum::kEquip_Max) return 0;
  cVUZ_Filter* pList = pQuery->m_pStore->GetIDList();
  if (pList == nullptr || !pList->Allocate(3)) return 0;
  int32_t b = e;
  if (EquipEnum::IsCraftedVariant(b)) {
    const int32_t iOf = pCrafting->GetRecipe(b).GetVariationOf();
    // A recipe that names no valid base leaves the equipment itself at the head of the list.
    if (iOf >= 0 && iOf < EquipEnum::kEquip_Max) b = iOf;
  }
  pList->Add(NDS_PanelEquip::EquipXID(b));
  const CraftingRecipe& recipe = pCrafting->GetRecipe(b);
  // Appends past the three places are dropped by the list.
  for (uint32_t v = 0; v < recipe.GetVariationCount(); ++v) pList->Add(NDS_PanelEquip::EquipXID(recipe.GetVariation(v)));
  return pList->GetCount();
}

int NDSPRIMER_CraftDescription(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  int iAnswer = 1;
  const int32_t e = RecipeEquip(*pQuery, iAnswer);
  if (e < 0) return iAnswer;
  const XString key = CraftingMan::GetInstance()->GetRecipe(e).GetDescription();
  // Only the text key is set here; the display text is not touched.
  pQuery->m_TitleToken = key.c_str() ? key.c_str() : "";
  return 1;
}

bool __RegisterInterface(cVI2_CBRegistry& reg) {
  // Registration follows the order of these rows, which is not the order of the functions above.
  static const NDS_PrimerRow kRows[] = {
      {&NDSPRIMER_CraftCostSeeds, kFieldCraftCostSeeds},
      {&NDSPRIMER_TeamSauceCount, kFieldTeamSauceCount},
      {&NDSPRIMER_TeamPasteCount, kFieldTeamPasteCount},
      {&NDSPRIMER_TeamSeedsCount, kFieldTeamSeedsCount},
      {&NDSPRIMER_TeamTearsCount, kFieldTeamTearsCount},
      {&NDSPRIMER_DismantleButton, kFieldDismantleButton},
      {&NDSPRIMER_CraftButton, kFieldCraftButton},
      {&NDSPRIMER_CraftCostSauce, kFieldCraftCostSauce},
      {&NDSPRIMER_CraftVariationList, kFieldCraftVariationList},
      {&NDSPRIMER_CraftCostPaste, kFieldCraftCostPaste},
      {&NDSPRIMER_CraftCostTears, kFieldCraftCostTears},
      {&NDSPRIMER_CraftCancelButton, kFieldCraftCancelButton},
      {&NDSPRIMER_CraftDescription, kFieldCraftDescription},
      {&NDSPRIMER_DismantleYieldSeeds, kFieldDismantleYieldSeeds},
      {&NDSPRIMER_DismantleYieldPaste, kFieldDismantleYieldPaste},
      {&NDSPRIMER_DismantleYieldSauce, kFieldDismantleYieldSauce},
      {&NDSPRIMER_DismantleYieldTears, kFieldDismantleYieldTears},
  };
  NDS_RegisterPrimers(reg, kRows);
  return true;
}

}  // namespace NDSInterface_crafting
