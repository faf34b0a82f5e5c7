/*
 * Runs one job for a team from Start through AdvanceTurn to Complete, or to Cancel. Start takes
 * the price from the team at once, and the recipe copy kept in the task later tells what to hand
 * over or give back. TeamLogic holds the team's ingredients, ammo and upgraded weapon entries,
 * while tally, commentary and sound report the progress. SetTeam has to come before Start, as
 * Start charges whichever team is stored.
 */
#include "game/vehicles/CraftingTask.h"

#include "game/app/GuiTextLib.h"
#include "game/audio/CommentaryMan.h"
#include "game/audio/SoundMan.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/creatures/ZarnPoser.h"
#include "game/equipment/EquipEnum.h"
#include "game/gui/GuiText.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/progression/TallyMan.h"
#include "game/saves/ProfileMan.h"
#include "game/teams/TeamLogic.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XString.h"
#include "qeb/xmath/XVector2.h"

namespace CraftingTaskLocal {

// Unpacks the counts into a plain array for the TeamLogic calls. The temporary built in a call's
// argument lives until that call returns, so its array can be passed directly.
struct Counts {
  uint32_t a[TeamLogic::kIngredientTypes];
  explicit Counts(const CraftingIngredients& in) {
    for (uint32_t t = 0; t < TeamLogic::kIngredientTypes; ++t) a[t] = in.GetCount(static_cast<int32_t>(t));
  }
};

uint32_t CurrentTeam() {
  const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  return pStats != nullptr ? pStats->GetCurrentTeamIndex() : 0u;
}

void Tally(int32_t iInfo, int32_t iEquip, int32_t iTeam) {
  TallyMan* pTally = TallyMan::GetInstance();
  if (pTally == nullptr) return;
  CraftEventInfo info;
  info.m_infoType = iInfo;
  info.m_Equipment = static_cast<uint32_t>(iEquip);
  info.m_CraftingTeam = static_cast<uint32_t>(iTeam);
  info.m_CurrentTeam = CurrentTeam();
  pTally->TallyCraftEvent(info);
}

void AnnounceCrafting(int32_t iTeam) {
  CommentaryMan* pCommentary = CommentaryMan::GetInstance();
  if (pCommentary == nullptr) return;
  // The team's name: the match's name for it (network games name the
  // owning player through the same field of the match, which carries the
  // platform name there).
  const XString name = MatchSpec::IsAlive() ? MatchSpec::GetTeamName(static_cast<uint32_t>(iTeam)) : XString("");
  Gui::Text text(pCommentary->GetRandomComment(CommentaryMan::kKind_TeamCrafting).c_str());
  text.ReplaceToken("TeamName", name.c_str());
  pCommentary->AddMessage(XString(text.c_str()), false);
}

// The creature that shows a finished task: the current one, or the team's
// next creature in turn order when the current one plays for another team.
Zarn* ShowingCreature(int32_t iTeam) {
  ZarnMan* pZarns = ZarnMan::GetInstance();
  if (pZarns == nullptr) return nullptr;
  Zarn* pZarn = pZarns->GetCurrentZarnEntity();
  if (pZarn == nullptr) return nullptr;
  if (pZarn->GetTeamIndex() != iTeam) {
    const TeamLogic* pTeams = TeamLogic::GetInstance();
    const int32_t iNext = pTeams != nullptr ? pTeams->GetNextTurnZarn(static_cast<uint32_t>(iTeam)) : -1;
    pZarn = iNext >= 0 ? pZarns->GetZarnEntity(iNext) : nullptr;
  }
  return pZarn;
}

// Without a creature to show the task the sound still plays, at position (0, 0).
void PlayCompletionSound(int32_t iTeam, const char* pszSound) {
  XVector2f where{0.0f, 0.0f};
  if (Zarn* pZarn = ShowingCreature(iTeam); pZarn != nullptr) {
    if (ZarnPoser* pPoser = pZarn->GetPoser(); pPoser != nullptr) pPoser->SetCraftingPose();
    const auto p = pZarn->GetPosition();
    where = XVector2f{p.x, p.y};
  }
  SoundMan::PlaySoundAt(pszSound, where);
}

}  // namespace CraftingTaskLocal

void CraftingTask::Reset() {
  m_Type = kType_Craft;
  m_Team = 0;
  m_Recipe.Reset();
  m_TurnsLeft = 0;
  m_ManagerValue = 0;
}

// Keeps the team and the manager value, unlike Reset, so the task can be started again for the
// same team.
void CraftingTask::Clear() {
  m_Type = kType_Craft;
  m_Recipe.Reset();
  m_TurnsLeft = 0;
}

void CraftingTask::Start(int32_t iType, const CraftingRecipe& recipe, bool bQuiet) {
  if (iType != kType_Craft && iType != kType_Dismantle) {
    QebAssertFailed("CraftingTask", __LINE__, "!\"Invalid CraftingTask::Type\"");
    return;
  }
  m_Type = iType;
  m_Recipe = recipe;
  // Set before the quiet return, so a preview also holds the recipe and its turn count. A recipe
  // of 0 turns leaves the task inactive, and AdvanceTurn then does nothing.
  m_TurnsLeft = recipe.GetTurnsToCraft();
  if (bQuiet) return;
  TeamLogic* pTeams = TeamLogic::GetInstance();
  const uint32_t uTeam = static_cast<uint32_t>(m_Team);
  const int32_t iEquip = recipe.GetEquipID();
  if (iType == kType_Craft) {
    if (pTeams != nullptr) {
      pTeams->SubtractIngredients(uTeam, CraftingTaskLocal::Counts(recipe.GetIngredients()).a);
      pTeams->AddUpgradedWeapon(uTeam, iEquip);
    }
    CraftingTaskLocal::Tally(CraftEventInfo::kCraftingStarted, iEquip, m_Team);
  } else {
    if (pTeams != nullptr) {
      pTeams->SubtractAmmo(uTeam, iEquip, 1);
      // The ammo is looked at after one unit has been taken: a crafted variant with 1 left reaches
      // 0 and loses its entry, while one with 2 left keeps it. The entry for the running job is
      // added after that, so the removal cannot take it away.
      if (EquipEnum::IsCraftedVariant(iEquip) && pTeams->GetAmmo(uTeam, iEquip) == 0)
        pTeams->RemoveUpgradedWeapon(uTeam, iEquip);
      pTeams->AddUpgradedWeapon(uTeam, iEquip);
    }
    CraftingTaskLocal::Tally(CraftEventInfo::kDismantlingStarted, iEquip, m_Team);
  }
  CraftingTaskLocal::AnnounceCrafting(m_Team);
}

void CraftingTask::AdvanceTurn() {
  if (m_TurnsLeft == 0) return;
  if (--m_TurnsLeft == 0) Complete();
}

// Does not look at the turns left, so a direct call finishes the job early. Clear unloads the
// recipe at the end, so a second call returns at the first test and hands nothing over twice.
void CraftingTask::Complete() {
  if (!m_Recipe.IsLoaded()) return;
  TeamLogic* pTeams = TeamLogic::GetInstance();
  const uint32_t uTeam = static_cast<uint32_t>(m_Team);
  const int32_t iEquip = m_Recipe.GetEquipID();
  if (m_Type == kType_Craft) {
    MatchFlowLog("CraftingTask: team %d's %s is crafted", static_cast<int>(m_Team), EquipEnum::GetEquipName(iEquip));
    if (pTeams != nullptr) {
      pTeams->AddAmmo(uTeam, iEquip, 1);
      pTeams->SetLastCraftedEquip(uTeam, iEquip);
      pTeams->SetPendingFocusEquip(uTeam, iEquip);
      pTeams->CompleteUpgradedWeapon(uTeam, iEquip);
      // A crafted variant keeps its completed entry; plain equipment drops it and is left with the
      // added ammo.
      if (!EquipEnum::IsCraftedVariant(iEquip)) pTeams->RemoveUpgradedWeapon(uTeam, iEquip);
    }
    // Without a profile manager (a headless or test run) there is no
    // profile to count the weapon in.
    if (ProfileMan* pProfiles = ProfileMan::GetInstance(); pProfiles != nullptr)
      pProfiles->OnWeaponCrafted(m_Team, iEquip);
    CraftingTaskLocal::Tally(CraftEventInfo::kWeaponCrafted, iEquip, m_Team);
    CraftingTaskLocal::PlayCompletionSound(m_Team, "Zarns/HUD/Crafting_Complete");
  } else if (m_Type == kType_Dismantle) {
    if (pTeams != nullptr) {
      // Pays the recipe's dismantle yield, which can differ from the cost that Cancel pays back
      // for a craft job.
      pTeams->AddIngredients(uTeam, CraftingTaskLocal::Counts(m_Recipe.GetDismantleIngredients()).a);
      pTeams->CompleteUpgradedWeapon(uTeam, iEquip);
      pTeams->RemoveUpgradedWeapon(uTeam, iEquip);
    }
    CraftingTaskLocal::Tally(CraftEventInfo::kWeaponDismantled, iEquip, m_Team);
    CraftingTaskLocal::PlayCompletionSound(m_Team, "Zarns/HUD/Crafting_Dismantle_Complete");
  } else {
    QebAssertFailed("CraftingTask", __LINE__, "!\"Invalid CraftingTask::Type\"");
  }
  // Comes last because the branches above still read m_Recipe. It is also reached for an invalid
  // type, which is reported and then dropped.
  Clear();
}

void CraftingTask::Cancel() {
  if (!m_Recipe.IsLoaded()) return;
  TeamLogic* pTeams = TeamLogic::GetInstance();
  const uint32_t uTeam = static_cast<uint32_t>(m_Team);
  const int32_t iEquip = m_Recipe.GetEquipID();
  // Without team logic nothing is given back, but the task is still cleared.
  if (pTeams != nullptr) {
    if (m_Type == kType_Craft) {
      pTeams->AddIngredients(uTeam, CraftingTaskLocal::Counts(m_Recipe.GetIngredients()).a);
      pTeams->CancelUpgradedWeapon(uTeam, iEquip);
    } else if (m_Type == kType_Dismantle) {
      pTeams->AddAmmo(uTeam, iEquip, 1);
      pTeams->CancelUpgradedWeapon(uTeam, iEquip);
      // Start may have removed the variant's entry with its last unit, so the entry is added and
      // completed again to match the returned ammo.
      if (EquipEnum::IsCraftedVariant(iEquip)) {
        pTeams->AddUpgradedWeapon(uTeam, iEquip);
        pTeams->CompleteUpgradedWeapon(uTeam, iEquip);
      }
    }
  }
  Clear();
}

bool CraftingTask::IsValid() const {
  // The team is tested for a negative value because the other methods cast it to unsigned, where
  // -1 would become a huge index.
  return (m_Type == kType_Craft || m_Type == kType_Dismantle) && m_Team >= 0 &&
         m_Team < CraftingRecipe::kMaxTeamsPerRound && m_Recipe.IsValid();
}
