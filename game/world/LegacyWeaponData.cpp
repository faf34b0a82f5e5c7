/*
 * Fills and serves the table of legacy weapon records, indexed by weapon type. Initialize zeroes
 * the whole table and then writes the nonzero slots of each record by byte offset, so a slot that
 * is not listed reads as 0. Two records are made last, as copies of the sheep record with some
 * slots replaced. Readers get a record through GetLegacyWeapon, and the names come from a separate
 * switch that does not depend on the table.
 */
#include "game/world/LegacyWeaponData.h"

#include <cstring>
#include <initializer_list>

#include "game/tasktree/GameUnit.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xbase/QebAssert.h"

static const QebClassInfo s_LegacyWeaponDataInfo = {
    "LegacyWeaponData", 0, sizeof(LegacyWeaponData), &CLSID_LegacyWeaponData, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass LegacyWeaponData::c_class(&s_LegacyWeaponDataInfo, &BaseEntity::c_class,
                                       &QebCreateTracked<LegacyWeaponData>, kCategoryEntity, nullptr);

namespace LegacyWeaponDataLocal {

// One assignment in a record. The offset is in bytes, as in Record::At, and must be a multiple of
// 4 below kRecordSize.
struct SlotValue {
  uint16_t m_Offset;
  int32_t m_Value;
};

// Changes only the slots listed and leaves the others as they were, which is what lets it adjust a
// copied record. Offset 44 goes to slot 44 / 4 = 11; the highest offset used, 356, goes to slot
// 89, the last of the 90. The index is not checked.
void Write(LegacyWeaponData::Record& record, std::initializer_list<SlotValue> values) {
  for (const SlotValue& v : values) record.m_Slots[v.m_Offset / 4] = v.m_Value;
}

// A record made from the "Sheep" record: the copy must carry a drop kind.
void CopySheep(LegacyWeaponData::Record& to, const LegacyWeaponData::Record& sheep) {
  // Replaces the whole record, so changes to the target must be written after this call.
  to = sheep;
  if (to.At(44) == 0)
    QebAssertFailed("LegacyWeaponData.cpp", __LINE__,
                    "w->Dropped.Type!=WeaponDropped_None && \"check sheep has info to copy!\"");
}

}  // namespace LegacyWeaponDataLocal

LegacyWeaponData::LegacyWeaponData() {
  if (c_pTheInstance != nullptr) QebAssertFailed("LegacyWeaponData.cpp", __LINE__, "c_pTheInstance == 0");
  c_pTheInstance = this;
  // Before Initialize runs, each type reads as kFire_None with all slots 0.
  std::memset(m_Records, 0, sizeof(m_Records));
}

LegacyWeaponData::~LegacyWeaponData() {
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

LegacyWeaponData* LegacyWeaponData::GetInstance() {
  // The constructor sets c_pTheInstance. The object made here is not linked into the task tree,
  // and its table stays zero until Initialize is called.
  if (c_pTheInstance == nullptr) {
    // Held for the program's life, like an instance the tree keeps.
    LegacyWeaponData* p = new LegacyWeaponData;
    p->AddRef();
    if (c_pTheInstance == nullptr) QebAssertFailed("LegacyWeaponData.cpp", __LINE__, "c_pTheInstance");
  }
  return c_pTheInstance;
}

void LegacyWeaponData::Initialize() {
  using LegacyWeaponDataLocal::Write;
  // Needed when a later round initialises the same instance: Write leaves unlisted slots alone, so
  // old values would otherwise remain. Types 0, 3, 8, 25, 29, 30, 31 and 42 get no values below
  // and stay kFire_None.
  std::memset(m_Records, 0, sizeof(m_Records));
  Record* r = m_Records;
  // To read an entry: {40, 1} gives fire class kFire_Projectile, and {44, 3} is the subtype within
  // that class.
  Write(r[1], {{12, 1}, {16, 1}, {20, 1}, {28, 1}, {40, 1}, {44, 3}, {48, 2}, {52, 2}, {64, 1}, {92, 29},
               {96, 21}, {100, 50}, {104, 100}, {108, 50}, {128, 2}, {352, 100}, {356, 100}});
  Write(r[2], {{16, 1}, {20, 1}, {28, 1}, {40, 1}, {44, 12}, {48, 2}, {52, 2}, {64, 17}, {92, 44}, {104, 100},
               {108, 50}, {128, 1}, {136, 45}, {140, 21}, {144, 50}, {148, 100}, {152, 50}, {156, 1}, {160, 500},
               {164, 4500}, {352, 100}, {356, 100}});
  Write(r[4], {{12, 1}, {16, 1}, {20, 1}, {28, 1}, {40, 1}, {44, 2}, {48, 2}, {52, 2}, {64, 2}, {92, 20},
               {96, 21}, {104, 100}, {108, 50}, {128, 2}, {352, 100}, {356, 70}});
  Write(r[5], {{12, 1}, {16, 1}, {20, 1}, {28, 1}, {40, 1}, {44, 2}, {48, 2}, {52, 2}, {64, 4}, {92, 37},
               {96, 21}, {104, 100}, {108, 50}, {128, 2}, {352, 25}, {356, 70}});
  Write(r[6], {{16, 1}, {20, 1}, {28, 1}, {40, 1}, {44, 2}, {48, 2}, {52, 2}, {64, 6}, {92, 49}, {96, 21},
               {104, 100}, {108, 50}, {128, 2}, {352, 25}, {356, 100}});
  Write(r[7], {{12, 1}, {16, 1}, {20, 1}, {28, 1}, {40, 1}, {44, 5}, {48, 1}, {52, 1}, {56, 500}, {64, 1},
               {72, 0x361F3E}, {80, 100}, {84, 25}, {92, 2}, {352, 10}, {356, 20}});
  Write(r[9], {{12, 1}, {16, 1}, {20, 1}, {28, 1}, {40, 1}, {44, 1}, {48, 1}, {52, 10}, {60, 5}, {64, 1},
               {72, 0x361F3E}, {80, 200}, {84, 5}, {92, 5}, {352, 10}, {356, 20}});
  Write(r[10], {{12, 1}, {16, 1}, {20, 1}, {28, 1}, {40, 4}, {44, 1}, {48, 30}, {52, 30}, {56, 60}, {60, 100},
                {352, 100}});
  Write(r[11], {{16, 1}, {20, 1}, {28, 1}, {40, 4}, {44, 4}, {52, 5}, {56, 22}, {352, 100}});
  Write(r[12], {{40, 2}, {44, 2}, {48, 2}, {52, 5}, {60, 10}, {88, 42}, {92, 21}, {100, 100}, {104, 50},
                {124, 2}, {352, 50}, {356, 100}});
  // Types 13, 33 and 34 differ only in the slot at offset 60: 19, 25 and 29.
  Write(r[13], {{40, 2}, {44, 1}, {60, 19}, {352, 50}});
  // The sheep record is the source of types 26 and 15 below, so it must be written before they are
  // copied, and a change here reaches both unless they replace the slot.
  Write(r[14], {{40, 2}, {44, 2}, {48, 2}, {52, 5}, {60, 11}, {88, 43}, {92, 21}, {100, 100}, {104, 50},
                {124, 3}, {352, 100}});
  // Only the fire class is set: GetFireClass gives kFire_Special and GetSubtype gives 0. Types 19,
  // 23, 36 and 39 are the same.
  Write(r[16], {{40, 3}});
  Write(r[17], {{20, 1}, {28, 1}, {40, 3}, {48, 40}, {52, 5}, {56, 32}, {60, 100}, {64, 2}, {68, 2},
                {84, 0x321D3E}, {92, 100}, {96, 30}, {108, 41}, {112, 21}, {116, 10}, {120, 100}, {124, 50},
                {132, 9000}, {144, 2}, {148, 0x40000}, {152, 1}, {160, 8}, {352, 50}, {356, 100}});
  Write(r[18], {{12, 1}, {16, 1}, {20, 1}, {24, -1}, {28, 1}, {40, 4}, {44, 5}, {48, 15}, {52, 30}, {56, 45},
                {60, 5000}, {352, 100}});
  Write(r[19], {{40, 3}});
  Write(r[20], {{12, 1}, {16, 1}, {20, 1}, {28, 1}, {40, 4}, {44, 2}, {48, 30}, {52, 120}, {352, 100}});
  Write(r[21], {{16, 1}, {40, 4}, {44, 3}, {352, 100}});
  Write(r[22], {{16, 1}, {24, -1}, {40, 4}, {44, 6}, {352, 100}});
  Write(r[23], {{40, 3}});
  Write(r[24], {{16, 1}, {20, 1}, {28, 1}, {40, 1}, {44, 2}, {48, 2}, {52, 2}, {64, 3}, {92, 50}, {96, 21},
                {104, 100}, {108, 50}, {128, 2}, {352, 50}});
  Write(r[27], {{20, 1}, {28, 1}, {40, 3}, {52, 1}, {64, 2}, {68, 4}, {88, 100}, {92, 100}, {96, 100},
                {108, 51}, {112, 21}, {120, 100}, {132, 16000}, {144, 2}, {148, 0x300936}, {152, 70}, {160, 8},
                {168, 100}, {172, 100}, {176, 100}, {352, 50}, {356, 100}});
  Write(r[28], {{40, 2}, {44, 1}});
  Write(r[32], {{16, 1}, {24, -1}, {40, 4}, {44, 7}, {48, 50}, {352, 100}});
  Write(r[33], {{40, 2}, {44, 1}, {60, 25}, {352, 50}});
  Write(r[34], {{40, 2}, {44, 1}, {60, 29}, {352, 50}});
  // Holds the same values as type 4, but as its own list, so a change to one does not reach the
  // other.
  Write(r[35], {{12, 1}, {16, 1}, {20, 1}, {28, 1}, {40, 1}, {44, 2}, {48, 2}, {52, 2}, {64, 2}, {92, 20},
                {96, 21}, {104, 100}, {108, 50}, {128, 2}, {352, 100}, {356, 70}});
  Write(r[36], {{40, 3}});
  // Types 37 and 38 differ only in the slot at offset 60, which is 11 here and 30 there.
  Write(r[37], {{40, 2}, {44, 2}, {48, 2}, {52, 5}, {60, 11}, {88, 43}, {100, 100}, {104, 50}, {124, 3}});
  Write(r[38], {{40, 2}, {44, 2}, {48, 2}, {52, 5}, {60, 30}, {88, 43}, {100, 100}, {104, 50}, {124, 3}});
  Write(r[39], {{40, 3}});
  Write(r[40], {{40, 1}, {44, 1}, {48, 1}});
  Write(r[41], {{40, 1}, {44, 5}, {48, 1}});

  // "Old Lady" and "SuperSheep" are the sheep with their own changes.
  LegacyWeaponDataLocal::CopySheep(r[26], r[14]);
  // Slots not listed keep the sheep's values: offset 60 changes from 11 to 13, while offset 92
  // stays 21.
  Write(r[26], {{60, 13}, {352, 100}, {356, 0}, {88, 46}, {136, 33}, {144, 45}, {148, 25}, {152, 0}, {160, 0},
                {164, 0}, {168, 0}, {112, 10000}});
  LegacyWeaponDataLocal::CopySheep(r[15], r[14]);
  // The slot at offset 128 is read from the finished copy, before Write changes anything. The
  // sheep record leaves it unset, so offset 132 receives 0.
  Write(r[15], {{60, 12}, {352, 100}, {356, 0}, {176, 47}, {180, 48}, {132, r[15].At(128)}});
}

float LegacyWeaponData::LogicUpdate(float) { return TaskMan::kLogicStep; }

const LegacyWeaponData::Record* LegacyWeaponData::GetLegacyWeapon(uint32_t uType) const {
  // A type below kNumTypes that has no values still gives a record, filled with zeros, so null
  // means only that the type is out of range. The pointer stays usable across Initialize, which
  // rewrites the records in place.
  return uType < kNumTypes ? &m_Records[uType] : nullptr;
}

const char* LegacyWeaponData::GetLegacyWeaponName(uint32_t uType) {
  // The named types are not the same set as the filled records: 16 and 33 to 39 have records but
  // no name here, and 25, 29, 31 and 42 have names but zero records.
  switch (uType) {
    case 1: return "Bazooka";
    case 2: return "Homing Missile";
    case 4: return "Grenade";
    case 5: return "Cluster Bomb";
    case 6: return "Revide Dode";
    case 7: return "Shotgun";
    case 9: return "Uzi";
    case 10: return "FirePunch";
    case 11: return "Prod";
    case 12: return "Dynamite";
    case 13: return "Mine";
    case 14: return "Sheep";
    case 15: return "SuperSheep";
    case 17: return "AirStrike";
    case 18: return "BlowTorch";
    case 19: return "Girder";
    case 20: return "BaseballBat";
    case 21: return "NinjaRope";
    case 22: return "Parachute";
    case 23: return "Teleport";
    case 24: return "HolyHand  Grenade";
    case 25: return "Static Flame Thrower";
    case 26: return "Old Lady";
    case 27: return "Concrete Donkey";
    case 28: return "Ragnavor";
    case 29: return "SkipGo";
    case 31: return "Zarn Select";
    case 32: return "JetPack";
    case 40: return "Static Machine Gun ";
    case 41: return "Static Sniper";
    case 42: return "Static Dubstep Gun ";
    default: break;
  }
  QebAssertFailed("LegacyWeaponData.cpp", __LINE__, "unknown legacy weapon type");
  return "unknown";
}
