/*
 * Turns the scheme options tree into typed tables and hands them out by mapping id. Loading walks
 * the blocks of the tree, finds the slot by the block's name, picks the value type from its "type"
 * key and builds a map of that type into the slot. The typed accessors then read the slot and
 * check the type again at run time, so they give null before loading, after Shutdown, or when the
 * file declares another type. The table and its initialised flag are shared by the whole process,
 * and Shutdown has to come between two loads. A separate helper formats integers with digit
 * grouping.
 */
#include "game/matchspec/SchemeValueMapping.h"

#include <cstdio>
#include <memory>
#include <type_traits>

#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebDefs.h"
#include "qeb/xbase/StandardWrappers.h"

using QebScript::Datum;

namespace {

// The position is the mapping id, so the order has to follow the MappingID enum: index 18 is
// "MineFuseTime" because kMapping_MineFuseTime is 18. A name out of place would load its block
// into another option's slot.
const char* const kMappingNames[kNumMappings] = {
    "TurnTime",           "RoundTimer",          "NumberOfRounds",         "RetreatTime",
    "HotseatTime",        "RopeRetreatTime",     "ZarnHealth",             "EnableZarnSelect",
    "TeleportIn",         "ArtilleryMode",       "FallDamage",             "GirderRestriction",
    "JetpackFuel",        "RopeSwings",          "IndestructibleLand",     "Replays",
    "NumberOfMines",      "DudMines",            "MineFuseTime",           "NumberOfOilDrums",
    "NumberOfElectromagnets", "NumberOfSentryGuns", "NumberOfVehicles",    "NumberOfStaticGuns",
    "NumberOfAntiTankMines", "WeaponPercentage", "UtilityPercentage",      "HealthPercentage",
    "HealthValue",        "CraftPercentage",     "CraftValue",             "VehiclePercentage",
    "Ammo",               "Delay",               "CraftingEnabled",        "StartingSpecialSauce",
    "StartingDonkeyPaste", "StartingBananaBombSeeds", "StartingTearsOfAZarn", "CanDrop",
};

bool g_bInitialised = false;
// Owns the maps. Pointers given out by the accessors stay valid until Shutdown or until the slot
// is replaced.
std::unique_ptr<ValueMapBase> g_Mappings[kNumMappings];

// Reads one "Value" by the map's type; a value that does not convert stays 0.
template <class T>
void ReadValue(const Datum* pValue, T& out) {
  if (!pValue) return;
  // The branch is chosen at compile time because truth values and numbers are read through
  // different conversions. The result goes to a local first, so a failed conversion leaves the
  // caller's value as it was.
  if constexpr (std::is_same_v<T, bool>) {
    bool b = false;
    if (SUCCEEDED(pValue->GetValue().ToBool(b))) out = b;
  } else {
    T v{};
    if (SUCCEEDED(pValue->GetValue().ToNumber(v))) out = v;
  }
}

template <class T>
std::unique_ptr<ValueMapBase> BuildMap(const Datum* pBlock) {
  using Entry = typename ValueMap<T>::Entry;
  const uint32_t uChildren = pBlock->GetChildCount();
  // One child is the "type" key; every other child may be an entry. A block
  // that has no "type" key never gets more entries than its children less one.
  const uint32_t n = uChildren > 0 ? uChildren - 1 : 0;
  // The map keeps n entries even when fewer "Option" blocks are found; the slots left over hold an
  // empty key and a zero value. A "type" key with three "Option" blocks gives four children and
  // exactly three entries.
  std::vector<Entry> entries(n);
  uint32_t uNext = 0;
  for (uint32_t i = 0; i < uChildren && uNext < n; ++i) {
    const Datum* pChild = pBlock->GetChild(i);
    // Skips the "type" key and other children by name, so "type" may stand anywhere in the block.
    if (QebStricmp(pChild->GetNameText(), "Option") != 0) continue;
    Entry& e = entries[uNext++];
    e.Id = 0;
    const Datum* pText = pChild->FindChild("DisplayString");
    e.Display = pText ? pText->GetValueText() : "";
    // FindValue compares exactly, so the key is lowered once here: "Sudden Death" is displayed as
    // written but is found as "sudden death".
    e.Key = e.Display;
    e.Key.MakeLower();
    ReadValue<T>(pChild->FindChild("Value"), e.Value);
  }
  return std::make_unique<ValueMap<T>>(n, entries.data(), 0);
}

template <class T>
const ValueMap<T>* MappingAs(uint32_t uId) {
  // The cast gives null for an empty slot and also for a map built with another value type, for
  // example a bool block read through a uint8_t accessor. The id is not checked here; the
  // accessors pass enum constants.
  return dynamic_cast<const ValueMap<T>*>(g_Mappings[uId].get());
}

}  // namespace

void SchemeValueMapping::Initialise() {
  QEB_ASSERT(!g_bInitialised);
  // Returns before the file is read, so a repeated call leaves the loaded maps alone.
  if (g_bInitialised) return;
  QebPtr<Datum> pSchemeOptions = Datum::Load(kOptionsPath);
  QEB_ASSERT(pSchemeOptions != NULL && "Failed to load SchemeOptions.txt!!");
  InitialiseFromDatum(pSchemeOptions.Get());
}

void SchemeValueMapping::InitialiseFromDatum(const Datum* pSchemeOptions) {
  QEB_ASSERT(!g_bInitialised);
  if (g_bInitialised) return;
  // A null tree counts as one without blocks: no slot is filled, yet the module still becomes
  // initialised.
  const uint32_t uBlocks = pSchemeOptions ? pSchemeOptions->GetChildCount() : 0;
  for (uint32_t b = 0; b < uBlocks; ++b) {
    const Datum* pOptions = pSchemeOptions->GetChild(b);
    QEB_ASSERT(pOptions != NULL && "Failed to find scheme options!");
    if (!pOptions) continue;
    // A block that names no mapping has no slot in the table: refused.
    const uint32_t uId = FindMappingId(pOptions->GetNameText());
    QEB_ASSERT(uId < kNumMappings && "Unknown scheme option block");
    if (uId >= kNumMappings) continue;
    const Datum* pType = pOptions->FindChild("type");
    const char* pszType = pType ? pType->GetValueText() : "";
    std::unique_ptr<ValueMapBase> pMap;
    // The type word is compared without regard to case. A missing or unknown word matches no
    // branch and leaves pMap null.
    if (QebStricmp(pszType, "uint8") == 0)
      pMap = BuildMap<uint8_t>(pOptions);
    else if (QebStricmp(pszType, "uint32") == 0)
      pMap = BuildMap<uint32_t>(pOptions);
    else if (QebStricmp(pszType, "float32") == 0)
      pMap = BuildMap<float>(pOptions);
    else if (QebStricmp(pszType, "bool") == 0)
      pMap = BuildMap<bool>(pOptions);
    // When two blocks name the same mapping, the later one replaces and frees the earlier map.
    g_Mappings[uId] = std::move(pMap);
  }
  g_bInitialised = true;
}

void SchemeValueMapping::Shutdown() {
  if (!g_bInitialised) return;
  for (uint32_t Index = 0; Index < kNumMappings; ++Index) {
    // Reports each slot that no block filled; resetting an empty slot does nothing.
    QEB_ASSERT(g_Mappings[Index]);
    g_Mappings[Index].reset();
  }
  g_bInitialised = false;
}

bool SchemeValueMapping::IsInitialised() { return g_bInitialised; }

XString SchemeValueMapping::GetMappingName(uint32_t uId) {
  if (uId < kNumMappings) {
    XString name;
    name.Format("kMapping_%s", kMappingNames[uId]);
    return name;
  }
  if (uId == kNumMappings) return XString("kNumMappings");
  QEB_ASSERT(false && "Unknown MappingID");
  return XString("Unknown");
}

uint32_t SchemeValueMapping::FindMappingId(const char* pszName) {
  // kNumMappings doubles as the "not found" result, so callers have to test for it before
  // indexing. Names are compared without the prefix: "turntime" gives 0, "kMapping_TurnTime" gives
  // 40.
  if (!pszName) return kNumMappings;
  for (uint32_t i = 0; i < kNumMappings; ++i)
    if (QebStricmp(kMappingNames[i], pszName) == 0) return i;
  return kNumMappings;
}

const ValueMapBase* SchemeValueMapping::GetMapping(uint32_t uId) {
  return uId < kNumMappings ? g_Mappings[uId].get() : nullptr;
}

// Name is pasted into both the accessor and the enum constant, which keeps the two in step. T has
// to repeat the return type declared in the header.
#define MS_MAPPING(T, Name) \
  const ValueMap<T>* SchemeValueMapping::GetMapping_##Name() { return MappingAs<T>(kMapping_##Name); }
MS_MAPPING(uint8_t, TurnTime)
MS_MAPPING(uint8_t, RoundTimer)
MS_MAPPING(uint8_t, NumberOfRounds)
MS_MAPPING(uint8_t, RetreatTime)
MS_MAPPING(uint8_t, HotseatTime)
MS_MAPPING(uint8_t, RopeRetreatTime)
MS_MAPPING(uint32_t, ZarnHealth)
MS_MAPPING(bool, EnableZarnSelect)
MS_MAPPING(bool, TeleportIn)
MS_MAPPING(bool, ArtilleryMode)
MS_MAPPING(bool, FallDamage)
MS_MAPPING(bool, GirderRestriction)
MS_MAPPING(uint8_t, JetpackFuel)
MS_MAPPING(uint8_t, RopeSwings)
MS_MAPPING(bool, IndestructibleLand)
MS_MAPPING(bool, Replays)
MS_MAPPING(uint8_t, NumberOfMines)
MS_MAPPING(bool, DudMines)
MS_MAPPING(uint8_t, MineFuseTime)
MS_MAPPING(uint8_t, NumberOfOilDrums)
MS_MAPPING(uint8_t, NumberOfElectromagnets)
MS_MAPPING(uint8_t, NumberOfSentryGuns)
MS_MAPPING(uint8_t, NumberOfVehicles)
MS_MAPPING(uint8_t, NumberOfStaticGuns)
MS_MAPPING(uint8_t, NumberOfAntiTankMines)
MS_MAPPING(uint8_t, WeaponPercentage)
MS_MAPPING(uint8_t, UtilityPercentage)
MS_MAPPING(uint8_t, HealthPercentage)
MS_MAPPING(uint8_t, HealthValue)
MS_MAPPING(uint8_t, CraftPercentage)
MS_MAPPING(uint8_t, CraftValue)
MS_MAPPING(uint8_t, VehiclePercentage)
MS_MAPPING(uint8_t, Ammo)
MS_MAPPING(uint8_t, Delay)
MS_MAPPING(bool, CraftingEnabled)
MS_MAPPING(uint8_t, StartingSpecialSauce)
MS_MAPPING(uint8_t, StartingDonkeyPaste)
MS_MAPPING(uint8_t, StartingBananaBombSeeds)
MS_MAPPING(uint8_t, StartingTearsOfAZarn)
MS_MAPPING(bool, CanDrop)
#undef MS_MAPPING

void FormatWithSeparators(int32_t nValue, XString& text, const char* pszSeparator) {
  if (nValue == 0) {
    text = "0";
    return;
  }
  XString out;
  // Widened before negating, because the lowest int32_t has no positive counterpart in 32 bits.
  int64_t v = nValue < 0 ? -static_cast<int64_t>(nValue) : nValue;
  char group[16];
  for (;;) {
    const int64_t g = v % 1000;
    const int64_t q = v / 1000;
    // Groups come out from the right, and all but the leftmost are padded to three digits. 1005
    // gives "005" first, then "1", joined as "1,005"; without the padding it would read "1,5".
    std::snprintf(group, sizeof(group), q == 0 ? "%d" : "%03d", static_cast<int>(g));
    XString piece(group);
    // The separator goes in only once there is a group to its right. A null separator joins the
    // groups directly.
    if (!out.IsEmpty() && pszSeparator) piece += pszSeparator;
    piece += out.c_str();
    out = piece;
    if (q == 0) break;
    v = q;
  }
  // The sign is added after grouping, so it never counts as a digit: -1234567 gives "-1,234,567".
  if (nValue < 0) {
    XString negative("-");
    negative += out.c_str();
    out = negative;
  }
  text = out;
}
