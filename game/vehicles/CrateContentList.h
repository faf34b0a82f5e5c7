// The contents a crate can hold, by crate content id (0 to 44), with the
// equipment each one gives. -1 stands for no contents (the default of the
// event system's crate spawner fields, type name "CrateContentList::ID").
// Contents that are no equipment give equipment id 35, "Nothing".
//
// Several names are written differently from the equipment table's names of
// the same equipment ("Firepunch", "Blowtorch", "Jetpack", "ElectroMagnet",
// "ConcreteDonkey"); each table keeps its own form.
#pragma once

#include <cstdint>

class XString;

namespace CrateContentList {

using ID = int32_t;

inline constexpr ID kNone = -1;
inline constexpr ID kCount = 45;

// The equipment id of a content; 35 (Nothing) for an id outside 0..44
// (compared unsigned, so -1 gives 35 too).
int32_t GetEquipID(ID nId);
// The id whose name equals pszName exactly (case significant), trying ids 0
// to 44 in order; -1 when none matches or for a null name.
ID FindID(const char* pszName);
// A copy of the content's name; "" for an id outside 0..44.
XString GetName(ID nId);

// A crate's contents: a weight and a quantity range per content id.
struct Entry {
  uint32_t m_Weight;
  uint32_t m_Min;
  uint32_t m_Max;
};
struct Table {
  Entry m_Entries[kCount];
};
// Picks a content by weight with the logical random numbers, and its
// quantity (the minimum, or minimum + a number below maximum - minimum).
// Every weight 0: no draw, the id kNone and quantity 0.
ID PickContent(const Table& table, uint32_t& uQuantityOut);

}  // namespace CrateContentList
