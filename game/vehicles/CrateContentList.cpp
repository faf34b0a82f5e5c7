/*
 * Stores a weight and an amount range per content id and draws one content from them. A changed
 * weight marks the cached total stale, GetTotalWeight sums again when it is next asked, and Pick
 * uses that total for its draw. The static lookups work on a fixed table instead and turn a picked
 * id into an equipment, ingredient or vehicle.
 */
#include "game/vehicles/CrateContentList.h"

#include <cstring>

#include "game/vehicles/VehicleEnum.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/XString.h"

namespace CrateContentListTable {

// A row's position in the table is its content id, so moving or inserting rows changes what ids
// mean: row 1 is "HomingMissile" with equipment 22. The four ingredient rows must start at 37 and
// the four vehicle rows at 41.
struct Content {
  const char* pszName;
  int32_t nEquipId;
};

// Equipment id 35 is the equipment table's "Nothing".
constexpr Content kContents[CrateContentList::kCount] = {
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
// In the order of table rows 41 to 44, because GetVehicleID indexes it with the id minus 41.
constexpr int32_t kVehicles[4] = {kVehicle_Tank, kVehicle_Helicopter, kVehicle_Mech, kVehicle_BrumballCar};

}  // namespace CrateContentListTable

CrateContentList::CrateContentList() { Clear(); }

CrateContentList::CrateContentList(const CrateContentList& other) { *this = other; }

CrateContentList& CrateContentList::operator=(const CrateContentList& other) {
  if (this == &other) return *this;
  std::memcpy(m_Weights, other.m_Weights, sizeof(m_Weights));
  std::memcpy(m_Ranges, other.m_Ranges, sizeof(m_Ranges));
  m_TotalWeight = other.m_TotalWeight;
  m_TotalDirty = true;
  return *this;
}

CrateContentList::~CrateContentList() = default;

void CrateContentList::Clear() {
  for (ID i = 0; i < kCount; ++i) {
    m_Weights[i] = 0;
    // A content that is given just a weight thus yields an amount of 1.
    m_Ranges[i] = {1, 1};
  }
  m_TotalWeight = 0;
  m_TotalDirty = true;
}

void CrateContentList::SetWeight(ID nId, uint32_t uWeight) {
  if (!InRange(nId)) return;
  m_Weights[nId] = uWeight;
  m_TotalDirty = true;
}

uint32_t CrateContentList::GetWeight(ID nId) const { return InRange(nId) ? m_Weights[nId] : 0u; }

void CrateContentList::SetAmountRange(ID nId, uint32_t uMin, uint32_t uMax) {
  if (InRange(nId)) m_Ranges[nId] = {uMin, uMax};
}

void CrateContentList::GetAmountRange(ID nId, uint32_t& uMin, uint32_t& uMax) const {
  if (!InRange(nId)) return;
  uMin = m_Ranges[nId].m_Min;
  uMax = m_Ranges[nId].m_Max;
}

uint32_t CrateContentList::GetTotalWeight() const {
  if (m_TotalDirty) {
    // 64 bits hold the sum of 45 full 32-bit weights, so the cap below sees the true sum.
    uint64_t uSum = 0;
    for (uint32_t w : m_Weights) uSum += w;
    m_TotalWeight = uSum > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(uSum);
    m_TotalDirty = false;
  }
  return m_TotalWeight;
}

void CrateContentList::Pick(ID& nIdOut, uint32_t& uAmountOut) const {
  const uint32_t r = QebLogicalRandomIndex(GetTotalWeight());
  ID nPicked = 0;
  uint64_t s = 0;
  for (ID i = 0; i < kCount; ++i) {
    const uint32_t w = m_Weights[i];
    // Zero weights are skipped because their empty span would still match when r equals s. With
    // weights 10 and 20 in the first two contents and 0 elsewhere, r lies in 0 to 29: 0 to 10
    // gives id 0, 11 to 29 gives id 1.
    if (w != 0 && s <= r && r <= s + w) {
      nPicked = i;
      break;
    }
    s += w;
  }
  nIdOut = nPicked;
  // A range of 2 to 5 adds 0, 1 or 2 to the minimum, giving 2, 3 or 4. Equal ends give the minimum
  // without a second draw, so the range decides how many logical random numbers are used.
  const Range& range = m_Ranges[nPicked];
  // A range whose maximum lies below its minimum (bad data) gives the minimum.
  uAmountOut = range.m_Max > range.m_Min ? range.m_Min + QebLogicalRandomIndex(range.m_Max - range.m_Min)
                                         : range.m_Min;
}

int32_t CrateContentList::GetEquipID(ID nId) {
  return InRange(nId) ? CrateContentListTable::kContents[nId].nEquipId : CrateContentListTable::kEquipNothing;
}

// Content 39 gives type 39 - 37 = 2, which fits the type numbers of CraftingIngredients.
int32_t CrateContentList::GetIngredientType(ID nId) {
  return nId >= kFirstIngredient && nId < kFirstVehicle ? nId - kFirstIngredient : -1;
}

int32_t CrateContentList::GetVehicleID(ID nId) {
  return nId >= kFirstVehicle && nId < kCount ? CrateContentListTable::kVehicles[nId - kFirstVehicle] : kVehicle_None;
}

CrateContentList::ID CrateContentList::FromName(const char* pszName) {
  if (pszName == nullptr) return kNone;
  for (ID i = 0; i < kCount; ++i)
    if (std::strcmp(CrateContentListTable::kContents[i].pszName, pszName) == 0) return i;
  return kNone;
}

const char* CrateContentList::GetNameText(ID nId) {
  return InRange(nId) ? CrateContentListTable::kContents[nId].pszName : "";
}

XString CrateContentList::GetName(ID nId) { return XString(GetNameText(nId)); }
