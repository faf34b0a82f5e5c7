// The names of the crafting ingredients, by ingredient type (0 to 3).
#pragma once

#include <cstdint>

class XString;

namespace CraftingIngredients {

inline constexpr int32_t kCount = 4;

// A copy of the ingredient's name. A type outside 0..3 reports
// "ingredientType >= 0 && ingredientType < kCount" and gives "".
XString GetName(int32_t ingredientType);
// The type whose name equals pszName exactly, trying 0 to 3 in order; -1
// when none matches or for a null name.
int32_t FindType(const char* pszName);

}  // namespace CraftingIngredients
