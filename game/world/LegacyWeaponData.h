// The fixed table of legacy weapon records that the creature's legacy firing
// code consults: for each legacy weapon type, how it is fired (projectile,
// dropped, special, close-range tool), with what repeat count, pause, spread
// or fixed launch power. Program code writes the values; nothing reads them
// from a file. The legacy layer creates the entity and fills the table when
// it initialises; the table does not change afterwards.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/tasktree/BaseEntity.h"

inline constexpr GUID CLSID_LegacyWeaponData = {
    0x85CB6178, 0xDC2C, 0x405E, {0xB8, 0x81, 0x06, 0x4E, 0xE1, 0x7F, 0x91, 0x75}};

class LegacyWeaponData : public BaseEntity {
  QEB_DECLARE_CLASS_RECORD(LegacyWeaponData, XEntityClass)

 public:
  static constexpr uint32_t kNumTypes = 43;
  static constexpr uint32_t kSlotsPerRecord = 90;
  static constexpr uint32_t kRecordSize = kSlotsPerRecord * 4;

  // Fire classes (the slot at offset 40).
  static constexpr int32_t kFire_None = 0;
  static constexpr int32_t kFire_Projectile = 1;
  static constexpr int32_t kFire_Dropped = 2;
  static constexpr int32_t kFire_Special = 3;
  static constexpr int32_t kFire_CloseRange = 4;

  // One record: 90 signed 32-bit slots, addressed by byte offset.
  struct Record {
    int32_t m_Slots[kSlotsPerRecord];
    int32_t At(uint32_t uOffset) const { return m_Slots[uOffset / 4]; }
    int32_t GetFireClass() const { return At(40); }
    int32_t GetSubtype() const { return At(44); }
  };

  LegacyWeaponData();
  ~LegacyWeaponData() override;
  // The singleton; made directly (not through the class manager) when none
  // exists yet.
  static LegacyWeaponData* GetInstance();
  static LegacyWeaponData* PeekInstance() { return c_pTheInstance; }

  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;
  bool HasLogicalData() override { return false; }

  // The record of a legacy weapon type; null for a type outside the table.
  const Record* GetLegacyWeapon(uint32_t uType) const;
  // The type's name; "unknown" (after an assertion) for a type without one.
  static const char* GetLegacyWeaponName(uint32_t uType);

 private:
  Record m_Records[kNumTypes];
  static inline LegacyWeaponData* c_pTheInstance = nullptr;
};

static_assert(sizeof(LegacyWeaponData::Record) == LegacyWeaponData::kRecordSize);
