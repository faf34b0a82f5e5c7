// The equipment table's names, by equipment id (0 to 125).
#pragma once

#include <cstdint>

namespace EquipEnum {

inline constexpr int32_t kEquip_Max = 126;
inline constexpr int32_t kEquip_Nothing = 35;
// Ids 0 to 34 name the per-equipment blocks of a scheme and the entries of
// a match's equipment lists.
inline constexpr int32_t kEquip_NumSchemeEquip = 35;

// The name of the equipment id; "[unknown equip]" for an id outside 0..125.
const char* GetEquipName(int32_t nEquipId);

// The id whose name matches exactly; kEquip_Max when none does.
int32_t FindEquipID(const char* pszName);

}  // namespace EquipEnum
