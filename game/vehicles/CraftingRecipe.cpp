/*
 * Fills, changes and checks the record of one recipe. Reset gives a blank record, SetEquipID names
 * the equipment and opens plain equipment to the teams, and Load copies the data block's values in
 * and marks the record loaded. Load leaves the equipment id, the variation list and the team flags
 * alone, so those come from the other setters. IsValid tests a record whose bytes may not have
 * come through these methods.
 */
#include "game/vehicles/CraftingRecipe.h"

#include <cstring>

#include "game/equipment/EquipEnum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XString.h"

namespace CraftingRecipeLocal {

void ReadIngredients(const QebScript::Datum* pBlock, CraftingIngredients& out) {
  out.Clear();
  for (int32_t t = 0; t < CraftingIngredients::kCount; ++t) {
    const QebScript::Datum* pKey = pBlock->FindChild(CraftingIngredients::GetKey(t));
    uint32_t u = 0;
    if (pKey != nullptr && QebScript::ToNumber(pKey, u) >= 0) out.Set(t, u);
  }
}

}  // namespace CraftingRecipeLocal

void CraftingRecipe::Reset() {
  // Zeroes the padding too, which makes blank records equal byte for byte. The ids are then set by
  // hand because 0 is itself an id that IsValid accepts, not a mark for no equipment.
  std::memset(static_cast<void*>(this), 0, sizeof(*this));
  m_Equip = kEquipNothing;
  m_VariationOf = kEquipNothing;
  for (int32_t& v : m_Variations) v = kEquipNothing;
}

void CraftingRecipe::SetEquipID(int32_t iEquip) {
  m_Equip = iEquip;
  // Sets flags but clears none: a crafted variant keeps the flags it had, which after Reset means
  // no team until SetAvailableToTeam opens it.
  if (!EquipEnum::IsCraftedVariant(iEquip))
    for (uint8_t& b : m_Available) b = 1;
}

void CraftingRecipe::Load(const QebScript::Datum* pIngredients) {
  if (pIngredients == nullptr) return;
  CraftingRecipeLocal::ReadIngredients(pIngredients, m_Cost);
  if (const QebScript::Datum* pTurns = pIngredients->FindChild("TurnsToCraft"); pTurns != nullptr) {
    uint32_t u = 0;
    if (QebScript::ToNumber(pTurns, u) >= 0) m_TurnsToCraft = u;
  }
  if (const QebScript::Datum* pText = pIngredients->FindChild("Description"); pText != nullptr) {
    const char* psz = nullptr;
    if (QebScript::AsText(pText, psz) >= 0 && psz != nullptr) {
      // strncpy writes no terminator when the text has 63 characters or more, so the last byte is
      // set by hand.
      std::strncpy(m_Description, psz, kDescriptionSize - 1);
      m_Description[kDescriptionSize - 1] = 0;
    }
  }
  // Cleared first so that loading again with a block that names no base drops the earlier one.
  m_VariationOf = kEquipNothing;
  if (const QebScript::Datum* pBase = pIngredients->FindChild("IsAVariationOf"); pBase != nullptr) {
    const char* psz = nullptr;
    if (QebScript::AsText(pBase, psz) >= 0 && psz != nullptr && psz[0] != 0) {
      const int32_t id = EquipEnum::FindEquipID(psz);
      m_VariationOf = id >= 0 && id < EquipEnum::kEquip_Max ? id : kEquipNothing;
    }
  }
  // The cost must be read before this point, because without a Dismantle block it is copied as the
  // yield: a cost of [2,0,1,0] gives back [2,0,1,0].
  if (const QebScript::Datum* pDismantle = pIngredients->FindChild("Dismantle"); pDismantle != nullptr)
    CraftingRecipeLocal::ReadIngredients(pDismantle, m_Dismantle);
  else
    m_Dismantle = m_Cost;
  m_Loaded = 1;
}

XString CraftingRecipe::GetDescription() const { return XString(m_Description); }

int32_t CraftingRecipe::GetVariationOf() const {
  if (m_VariationOf == EquipEnum::kEquip_Bazooka && EquipEnum::IsRewardBazookaActive())
    return EquipEnum::kEquip_GoldenBazooka;
  if (m_VariationOf == EquipEnum::kEquip_Grenade && EquipEnum::IsRewardGrenadeActive())
    return EquipEnum::kEquip_SilverGrenade;
  return m_VariationOf;
}

int32_t CraftingRecipe::GetVariation(uint32_t uIndex) const {
  if (uIndex >= m_VariationCount) {
    QebAssertFailed("CraftingRecipe", __LINE__, "index < m_variationCount");
    return kEquipNothing;
  }
  return m_Variations[uIndex];
}

void CraftingRecipe::AddVariation(int32_t iEquip) {
  if (m_VariationCount >= static_cast<uint32_t>(kMaxVariations)) {
    QebAssertFailed("CraftingRecipe", __LINE__, "m_variationCount < kMaxVariations");
    return;
  }
  m_Variations[m_VariationCount++] = iEquip;
}

bool CraftingRecipe::IsAvailableToTeam(uint32_t uTeam) const {
  if (uTeam >= static_cast<uint32_t>(kMaxTeamsPerRound)) {
    QebAssertFailed("CraftingRecipe", __LINE__, "teamIndex < kMaxTeamsPerRound");
    return false;
  }
  return m_Available[uTeam] != 0;
}

void CraftingRecipe::SetAvailableToTeam(uint32_t uTeam, bool bAvailable) {
  if (uTeam >= static_cast<uint32_t>(kMaxTeamsPerRound)) {
    QebAssertFailed("CraftingRecipe", __LINE__, "teamIndex < kMaxTeamsPerRound");
    return;
  }
  m_Available[uTeam] = bAvailable ? 1 : 0;
}

bool CraftingRecipe::IsValid() const {
  const auto equipOk = [](int32_t id) { return id >= 0 && id < EquipEnum::kEquip_Max; };
  if (m_Loaded > 1 || !equipOk(m_Equip) || !equipOk(m_VariationOf)) return false;
  if (m_VariationCount > static_cast<uint32_t>(kMaxVariations)) return false;
  for (int32_t v : m_Variations)
    if (!equipOk(v)) return false;
  for (uint8_t b : m_Available)
    if (b > 1) return false;
  // A zero byte must lie within the 64 bytes, since the description is read as a C string without
  // a length.
  return std::memchr(m_Description, 0, kDescriptionSize) != nullptr;
}
