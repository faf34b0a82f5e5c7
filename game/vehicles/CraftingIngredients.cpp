/*
 * Holds four unsigned counts, one per ingredient type, and does arithmetic, comparison and naming
 * on them. The name tables are indexed by the same type number as the counts, so a type found by
 * its display name can go straight into Set or GetCount. Methods that take a type from a caller
 * check it before indexing and fall back to a neutral result.
 */
#include "game/vehicles/CraftingIngredients.h"

#include <cstdio>
#include <cstring>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XString.h"

namespace CraftingIngredientsNames {

// Indexed by ingredient type, in step with kKeys below. The two texts of a type need not match:
// type 2 shows as "Revide Dode Seeds" but has the key "BananaBombSeeds", so neither can be derived
// from the other.
constexpr const char* kNames[CraftingIngredients::kCount] = {"Tumpy's Special Sauce", "Sticky Donkey Paste",
                                                             "Revide Dode Seeds", "Tears Of A Zarn"};
constexpr const char* kKeys[CraftingIngredients::kCount] = {"TumpysSpecialSauce", "StickyDonkeyPaste",
                                                            "BananaBombSeeds", "TearsOfAZarn"};

bool TypeOk(int32_t type) {
  if (type >= 0 && type < CraftingIngredients::kCount) return true;
  QebAssertFailed("CraftingIngredients", __LINE__, "type >= 0 && type < kCount");
  return false;
}

}  // namespace CraftingIngredientsNames

uint32_t CraftingIngredients::GetCount(int32_t type) const {
  return CraftingIngredientsNames::TypeOk(type) ? m_Counts[type] : 0u;
}

void CraftingIngredients::Set(int32_t type, uint32_t uCount) {
  if (CraftingIngredientsNames::TypeOk(type)) m_Counts[type] = uCount;
}

void CraftingIngredients::Clear() {
  for (uint32_t& u : m_Counts) u = 0;
}

uint32_t CraftingIngredients::GetTotal() const {
  uint32_t u = 0;
  for (uint32_t c : m_Counts) u += c;
  return u;
}

bool CraftingIngredients::operator==(const CraftingIngredients& other) const {
  if (this == &other) return true;
  for (int32_t i = 0; i < kCount; ++i)
    if (m_Counts[i] != other.m_Counts[i]) return false;
  return true;
}

CraftingIngredients& CraftingIngredients::operator+=(const CraftingIngredients& other) {
  for (int32_t i = 0; i < kCount; ++i) m_Counts[i] += other.m_Counts[i];
  return *this;
}

CraftingIngredients& CraftingIngredients::operator-=(const CraftingIngredients& other) {
  // The counts are unsigned, so the comparison comes before the subtraction: 3 minus 5 gives 0
  // here instead of wrapping to a huge number.
  for (int32_t i = 0; i < kCount; ++i) m_Counts[i] = m_Counts[i] > other.m_Counts[i] ? m_Counts[i] - other.m_Counts[i] : 0u;
  return *this;
}

// One equal or larger count is enough for false, so two values can both fail to be less than the
// other, as {1,5,0,0} and {2,4,0,0} do.
bool operator<(const CraftingIngredients& a, const CraftingIngredients& b) {
  for (int32_t i = 0; i < CraftingIngredients::kCount; ++i)
    if (!(a.m_Counts[i] < b.m_Counts[i])) return false;
  return true;
}

bool CraftingIngredients::Covers(const CraftingIngredients& a, const CraftingIngredients& b) {
  for (int32_t i = 0; i < kCount; ++i)
    if (a.m_Counts[i] < b.m_Counts[i]) return false;
  return true;
}

XString CraftingIngredients::ToString() const {
  // Four counts of at most 10 digits, three commas, two brackets and the terminator need 46 bytes.
  char sz[64];
  std::snprintf(sz, sizeof(sz), "[%u,%u,%u,%u]", m_Counts[0], m_Counts[1], m_Counts[2], m_Counts[3]);
  return XString(sz);
}

XString CraftingIngredients::GetName(int32_t ingredientType) {
  if (ingredientType < 0 || ingredientType >= kCount) {
    QebAssertFailed("CraftingIngredients", __LINE__, "ingredientType >= 0 && ingredientType < kCount");
    return XString("");
  }
  return XString(CraftingIngredientsNames::kNames[ingredientType]);
}

int32_t CraftingIngredients::FromName(const char* pszName) {
  if (pszName == nullptr) return -1;
  for (int32_t i = 0; i < kCount; ++i)
    if (std::strcmp(CraftingIngredientsNames::kNames[i], pszName) == 0) return i;
  return -1;
}

const char* CraftingIngredients::GetKey(int32_t ingredientType) {
  return ingredientType >= 0 && ingredientType < kCount ? CraftingIngredientsNames::kKeys[ingredientType] : "";
}
