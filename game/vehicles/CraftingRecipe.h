// What one piece of equipment costs to craft, what dismantling it gives
// back, how many turns it takes, which equipment it is a crafted variant of
// and which ones are variants of it, and which teams may craft it.
//
// A plain 144-byte value: crafting tasks hold a whole copy inside the
// crafting manager's logical block.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/vehicles/CraftingIngredients.h"

class XString;
namespace QebScript {
class Datum;
}

class CraftingRecipe {
 public:
  static constexpr int32_t kMaxVariations = 5;
  static constexpr int32_t kMaxTeamsPerRound = 6;
  static constexpr int32_t kEquipNothing = 35;
  static constexpr uint32_t kDescriptionSize = 64;

  CraftingRecipe() { Reset(); }

  void Reset();
  // Plain equipment (not a crafted variant) may be crafted by every team.
  void SetEquipID(int32_t iEquip);
  // Reads an equipment's "Ingredients" block: the four ingredient keys
  // (missing ones count 0), "TurnsToCraft" (kept when missing),
  // "Description" (cut to 63 characters), "IsAVariationOf" (an equipment
  // name; empty, missing or unknown gives Nothing) and the optional
  // "Dismantle" block (without it the yield is the cost).
  void Load(const QebScript::Datum* pIngredients);

  bool IsLoaded() const { return m_Loaded != 0; }
  int32_t GetEquipID() const { return m_Equip; }
  const CraftingIngredients& GetIngredients() const { return m_Cost; }
  const CraftingIngredients& GetDismantleIngredients() const { return m_Dismantle; }
  uint32_t GetCostTotal() const { return m_Cost.GetTotal(); }
  uint32_t GetTurnsToCraft() const { return m_TurnsToCraft; }
  XString GetDescription() const;
  const char* GetDescriptionText() const { return m_Description; }
  // The stored base, with Bazooka and Grenade turned into their reward
  // kinds while those are active.
  int32_t GetVariationOf() const;
  int32_t GetStoredVariationOf() const { return m_VariationOf; }
  uint32_t GetVariationCount() const { return m_VariationCount; }
  // An index at or past the count reports "index < m_variationCount" and
  // gives Nothing.
  int32_t GetVariation(uint32_t uIndex) const;

  void SetIngredients(const CraftingIngredients& cost) { m_Cost = cost; }
  void SetDismantleIngredients(const CraftingIngredients& yield) { m_Dismantle = yield; }
  void SetVariationOf(int32_t iEquip) { m_VariationOf = iEquip; }
  void SetTurnsToCraft(uint32_t uTurns) { m_TurnsToCraft = uTurns; }
  // A sixth variation reports "m_variationCount < kMaxVariations" and is
  // not stored.
  void AddVariation(int32_t iEquip);
  // A team outside 0..5 reports "teamIndex < kMaxTeamsPerRound"; the test
  // then answers false and the setter changes nothing.
  bool IsAvailableToTeam(uint32_t uTeam) const;
  void SetAvailableToTeam(uint32_t uTeam, bool bAvailable);

  // Whether a block from outside holds only ids, counts and flags within
  // their ranges (a restored snapshot is checked before it is used).
  bool IsValid() const;

 private:
  uint8_t m_Loaded;
  uint8_t m_Pad0[3];
  int32_t m_Equip;
  int32_t m_VariationOf;
  CraftingIngredients m_Cost;
  CraftingIngredients m_Dismantle;
  int32_t m_Variations[kMaxVariations];
  uint32_t m_VariationCount;
  uint8_t m_Available[kMaxTeamsPerRound];
  uint8_t m_Pad1[2];
  uint32_t m_TurnsToCraft;
  char m_Description[kDescriptionSize];

  friend struct CraftingRecipeLayout;
};

struct CraftingRecipeLayout {
  static constexpr size_t kCost = offsetof(CraftingRecipe, m_Cost);
  static constexpr size_t kVariations = offsetof(CraftingRecipe, m_Variations);
  static constexpr size_t kAvailable = offsetof(CraftingRecipe, m_Available);
  static constexpr size_t kDescription = offsetof(CraftingRecipe, m_Description);
};
static_assert(sizeof(CraftingRecipe) == 144);
static_assert(CraftingRecipeLayout::kCost == 12);
static_assert(CraftingRecipeLayout::kVariations == 44);
static_assert(CraftingRecipeLayout::kAvailable == 68);
static_assert(CraftingRecipeLayout::kDescription == 80);
