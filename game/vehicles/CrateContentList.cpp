#include "game/vehicles/CrateContentList.h"

#include <cstring>

#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/XString.h"

namespace CrateContentList {

namespace {

struct Content {
  const char* pszName;
  int32_t nEquipId;
};

// Equipment id 35 is the equipment table's "Nothing".
constexpr Content kContents[kCount] = {
    {"Bazooka", 0},
    {"HomingMissile", 22},
    {"Grenade", 1},
    {"ClusterBomb", 2},
    {"BananaBomb", 3},
    {"Shotgun", 5},
    {"Uzi", 6},
    {"Firepunch", 10},
    {"Prod", 12},
    {"Dynamite", 15},
    {"Mine", 16},
    {"Sheep", 17},
    {"SuperSheep", 18},
    {"PLACEHOLDER", 35},
    {"SheepOnARope", 30},
    {"AirStrike", 20},
    {"BaseballBat", 11},
    {"HolyHandGrenade", 4},
    {"CarpetBomb", 31},
    {"OldLady", 19},
    {"ConcreteDonkey", 23},
    {"Ragnavor", 24},
    {"SentryGun", 9},
    {"BunkerBuster", 21},
    {"UnwantedPresent", 33},
    {"VEVEvivud", 34},
    {"DodgyPhoneBattery", 32},
    {"Blowtorch", 26},
    {"Girder", 14},
    {"NinjaRope", 25},
    {"Parachute", 8},
    {"Teleport", 27},
    {"SkipGo", 29},
    {"ZarnSelect", 28},
    {"Jetpack", 7},
    {"ElectroMagnet", 13},
    {"ZarnHealth", 35},
    {"TumpysSpecialSauce", 35},
    {"StickyDonkeyPaste", 35},
    {"BananaBombSeeds", 35},
    {"TearsOfAZarn", 35},
    {"Tank", 35},
    {"Helicopter", 35},
    {"Mech", 35},
    {"BrumballCar", 35},
};

constexpr int32_t kEquipNothing = 35;

bool InRange(ID nId) { return static_cast<uint32_t>(nId) < static_cast<uint32_t>(kCount); }

}  // namespace

int32_t GetEquipID(ID nId) { return InRange(nId) ? kContents[nId].nEquipId : kEquipNothing; }

ID FindID(const char* pszName) {
  if (pszName == nullptr) return kNone;
  for (ID i = 0; i < kCount; ++i)
    if (std::strcmp(kContents[i].pszName, pszName) == 0) return i;
  return kNone;
}

XString GetName(ID nId) { return InRange(nId) ? XString(kContents[nId].pszName) : XString(""); }

ID PickContent(const Table& table, uint32_t& uQuantityOut) {
  uQuantityOut = 0;
  uint64_t uSum = 0;
  for (const Entry& e : table.m_Entries) uSum += e.m_Weight;
  if (uSum == 0 || uSum > 0xFFFFFFFFu) return kNone;
  uint32_t r = QebLogicalRandomIndex(static_cast<uint32_t>(uSum));
  for (ID id = 0; id < kCount; ++id) {
    const Entry& e = table.m_Entries[id];
    if (r >= e.m_Weight) {
      r -= e.m_Weight;
      continue;
    }
    uQuantityOut = e.m_Max > e.m_Min ? e.m_Min + QebLogicalRandomIndex(e.m_Max - e.m_Min) : e.m_Min;
    return id;
  }
  return kNone;
}

}  // namespace CrateContentList
