#include "game/vehicles/CraftingIngredients.h"

#include <cstring>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XString.h"

namespace CraftingIngredients {

namespace {

constexpr const char* kNames[kCount] = {"Tumpy's Special Sauce", "Sticky Donkey Paste", "Revide Dode Seeds",
                                        "Tears Of A Zarn"};

}  // namespace

XString GetName(int32_t ingredientType) {
  QEB_ASSERT(ingredientType >= 0 && ingredientType < kCount);
  if (ingredientType < 0 || ingredientType >= kCount) return XString("");
  return XString(kNames[ingredientType]);
}

int32_t FindType(const char* pszName) {
  if (pszName == nullptr) return -1;
  for (int32_t i = 0; i < kCount; ++i)
    if (std::strcmp(kNames[i], pszName) == 0) return i;
  return -1;
}

}  // namespace CraftingIngredients
