// The counts of the four crafting ingredients a team holds or a recipe
// costs, by ingredient type (0 to 3), and the ingredients' names.
//
// A plain 16-byte value: it sits inside the crafting manager's logical
// block, so it has no virtual members.
#pragma once

#include <cstdint>

class XString;

class CraftingIngredients {
 public:
  static constexpr int32_t kCount = 4;

  CraftingIngredients() { Clear(); }
  CraftingIngredients(uint32_t a, uint32_t b, uint32_t c, uint32_t d) : m_Counts{a, b, c, d} {}

  // A type outside 0..3 reports "type >= 0 && type < kCount"; the getter
  // then answers 0 and the setter changes nothing.
  uint32_t GetCount(int32_t type) const;
  void Set(int32_t type, uint32_t uCount);
  void Clear();
  uint32_t GetTotal() const;

  bool operator==(const CraftingIngredients& other) const;
  bool operator!=(const CraftingIngredients& other) const { return !(*this == other); }
  CraftingIngredients& operator+=(const CraftingIngredients& other);
  // Per type, stopping at 0.
  CraftingIngredients& operator-=(const CraftingIngredients& other);
  // True when every count of a is below the same count of b.
  friend bool operator<(const CraftingIngredients& a, const CraftingIngredients& b);
  friend bool operator>(const CraftingIngredients& a, const CraftingIngredients& b) { return b < a; }
  friend bool operator>=(const CraftingIngredients& a, const CraftingIngredients& b) { return !(b < a); }
  // True when every count of a is at least the same count of b: a team
  // holding a can pay b.
  static bool Covers(const CraftingIngredients& a, const CraftingIngredients& b);
  // "[a,b,c,d]".
  XString ToString() const;

  // The display name ("Tumpy's Special Sauce" ...); a type outside 0..3
  // reports "ingredientType >= 0 && ingredientType < kCount" and gives "".
  static XString GetName(int32_t ingredientType);
  // The type whose display name equals the text exactly, -1 when none
  // matches or for a null text.
  static int32_t FromName(const char* pszName);
  static int32_t FindType(const char* pszName) { return FromName(pszName); }
  // The key of the type in data files ("TumpysSpecialSauce" ...); "" outside.
  static const char* GetKey(int32_t ingredientType);

  const uint32_t* GetCounts() const { return m_Counts; }

 private:
  uint32_t m_Counts[kCount];
};
static_assert(sizeof(CraftingIngredients) == 16);
