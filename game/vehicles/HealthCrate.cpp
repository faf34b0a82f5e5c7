/*
 * Applies a collected health crate to the creature that took it. OnCollected settles the amount,
 * cures and heals, then shows and tallies the healing, and it ends in FinishCollection on every
 * path, a null creature included. The two static helpers hold the arithmetic and touch no state.
 */
#include "game/vehicles/HealthCrate.h"

#include "game/audio/ChromaEffect.h"
#include "game/audio/ChromaMan.h"
#include "game/creatures/Zarn.h"
#include "game/frontend/ZarnHUDMan.h"
#include "game/matchspec/MatchSpec.h"
#include "game/progression/TallyMan.h"
#include "game/tasktree/GameUnit.h"

static const QebClassInfo s_HealthCrateInfo = {"HealthCrate", 0, sizeof(HealthCrate), &CLSID_HealthCrate,
                                               &g_GameUnit,  0, 0, 0,                   nullptr,            nullptr};
XEntityClass HealthCrate::c_class(&s_HealthCrateInfo, &BaseCrate::c_class, &QebCreateTracked<HealthCrate>,
                                  kCategoryEntity, nullptr);

int32_t HealthCrate::HealingAmount(int32_t iCrateAmount, int32_t iSchemeValue) {
  return iCrateAmount >= 1 ? iCrateAmount : iSchemeValue;
}

// The sum is made in 64 bits so that a huge amount cannot overflow before the cap is applied.
// Health 90 plus 25 with a maximum of 100 gives 100. A maximum of 0 or less sets no cap, which
// leaves INT32_MAX as the limit.
int32_t HealthCrate::HealedHealth(int32_t iHealth, int32_t iMaxHealth, int32_t iAmount) {
  if (iHealth == kUnchangedHealth) return iHealth;
  const int64_t iNew = static_cast<int64_t>(iHealth) + iAmount;
  if (iMaxHealth >= 1 && iNew > iMaxHealth) return iMaxHealth;
  return iNew > INT32_MAX ? INT32_MAX : static_cast<int32_t>(iNew);
}

void HealthCrate::OnCollected(DestructibleEntity* pCreature) {
  // Without a live MatchSpec the fallback is 0, so a crate with no amount of its own heals nothing
  // and skips the flash, the HUD and the tally.
  const int32_t iScheme = MatchSpec::IsAlive() ? static_cast<int32_t>(MatchSpec::GetCrateHealthValue()) : 0;
  const int32_t iAmount = HealingAmount(GetAmount(), iScheme);
  if (pCreature != nullptr) {
    // The cure comes before the health test, so a Zarn at kUnchangedHealth still loses its poison.
    if (pCreature->GetClass()->IsKindOf(&Zarn::c_class)) static_cast<Zarn*>(pCreature)->CurePoison();
    const int32_t iHealth = pCreature->GetHealth();
    if (iHealth != kUnchangedHealth) {
      pCreature->SetHealth(HealedHealth(iHealth, pCreature->GetMaxHealth(), iAmount));
      // A green flash on every lighting device there is.
      if (ChromaMan* pChroma = ChromaMan::GetInstance(); !IsInSimulation() && pChroma != nullptr && iAmount > 0)
        pChroma->AddEffectToEveryDevice(ChromaColorFlashData(6, 0x000000u, 0x00FF00u, 0.0667f, 0.0f, 0.0223f, 1.0f));
      // The gain rises over the creature in the healing colour.
      if (ZarnHUDMan* pHud = ZarnHUDMan::GetInstance(); !IsInSimulation() && pHud != nullptr && iAmount > 0) {
        const auto position = pCreature->GetPosition();
        pHud->ShowHealing(position.x, position.y, 0.0f, static_cast<uint32_t>(iAmount));
      }
    }
    if (iAmount > 0 && !pCreature->IsInSimulation())
      if (TallyMan* pTally = TallyMan::GetInstance(); pTally != nullptr) {
        ZarnEventInfo info;
        info.m_infoType = ZarnEventInfo::kHealed;
        const int32_t iTeam = pCreature->GetTeamIndex();
        info.m_Team = iTeam >= 0 ? static_cast<uint32_t>(iTeam) : 0u;
        info.m_Amount = static_cast<uint32_t>(iAmount);
        pTally->TallyZarnEvent(info);
      }
  }
  FinishCollection();
}
