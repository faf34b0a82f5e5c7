// Weapon hot keys of the legacy layer: eight keys ("Weapon1".."Weapon8"),
// each bound to a section of the weapon panel, cycle through that section
// and make the next weapon the playing team can use current for the playing
// creature. It also applies a weapon chosen in the in-game weapon panel or
// received from the network or a replay, picks a creature's starting weapon
// at the start of its turn, and colours each section's keys on lit keyboards
// by whether the section holds a weapon usable now (green), only weapons on
// delay (orange) or none (red). A singleton entity with a 120-byte logical
// block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/input/PropertyInput.h"
#include "game/tasktree/BaseEntity.h"

inline constexpr GUID CLSID_LegacyWeapons = {
    0x5FB0B8BF, 0xF743, 0x4396, {0x8F, 0xFB, 0x2C, 0xDC, 0x8D, 0x5A, 0x5A, 0xC9}};

class LegacyWeapons : public BaseEntity {
  QEB_DECLARE_CLASS_RECORD(LegacyWeapons, XEntityClass)

 public:
  static constexpr uint32_t kTotalSections = 8;
  static constexpr uint32_t kSectionSize = 6;
  static constexpr int32_t kNothing = 35;
  // Lighting colours (0x00BBGGRR) and section states.
  static constexpr uint32_t kColourUsable = 0x00FF00;
  static constexpr uint32_t kColourDelayed = 0x00A5FF;
  static constexpr uint32_t kColourNone = 0x0000FF;
  enum LightState : uint8_t { kLight_None = 0, kLight_Delayed = 1, kLight_Usable = 2, kLight_NotShown = 3 };

  struct Data {
    PropertyInput<8> m_Input;
    uint32_t m_Section;
    uint32_t m_Column;
    int32_t m_LastSelected;
    uint32_t m_Reserved;
    uint8_t m_HotSeat;
    uint8_t m_Pad[3];
    int32_t m_Crafted[kSectionSize];
  };
  static constexpr uint32_t kOwnDataSize = 120;

  LegacyWeapons();
  ~LegacyWeapons() override;
  // The singleton; made directly when none exists yet.
  static LegacyWeapons* GetInstance();
  static LegacyWeapons* PeekInstance() { return c_pTheInstance; }

  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;
  TASK_DECLARE_LOGICAL_DATA()
  // Every function that writes its block watches it: a quiet one keeps its
  // per-tick checksum hash.
  bool MarksLogicalWrites() const override { return true; }

  // The in-game weapon panel's choice, applied on the next tick.
  void SetPendingEquip(int32_t iEquip) { m_PendingEquip = iEquip; }
  // The weapons panel's selection: the pending choice of the instance (none
  // is made for it), logged; false without an instance.
  static bool RequestWeapon(int32_t iEquip);
  int32_t GetPendingEquip() const { return m_PendingEquip; }
  // The creature's weapon at the start of its turn.
  void SelectStartingWeapon(int32_t iEquip, bool bChooseFirst);
  // Reads the keys bound to each section's channel again.
  static void RebuildKeyLighting();
  // A section's entry; 35 past the list, and 35 after an assertion for a
  // section outside 0..7.
  int32_t GetSectionEntry(uint32_t uSection, uint32_t uColumn) const;
  // The logical input callback; never consumes the message.
  bool OnInput(const LogicalGuiInput::Event& rEvent);

  const Data& GetData() const { return m_Ld; }
  // A block from outside is refused whole when its section or column would
  // index past the tables.
  static bool IsValidBlock(const Data& rData);
  // The lighting state a section was last shown with.
  static uint8_t GetShownLightState(uint32_t uSection);
  static const std::vector<uint16_t>& GetSectionKeys(uint32_t uSection);
  int32_t GetLightingEffectId(uint32_t uState) const { return uState < 3 ? m_EffectIds[uState] : -1; }

 private:
  void RebuildCraftedSection();
  void UpdateLighting();
  void UpdateHotKeys();
  void SelectFromSection(uint32_t uSection);
  void AddLightingEffects();
  void RemoveLightingEffects();

  Data m_Ld;
  int32_t m_PendingEquip = kNothing;
  // The hot-key channels "Weapon1".."Weapon8" are inputs 0..7 of the block.
  GadgetChannelMap m_ChannelMap;
  // Green, orange and red, as the lighting manager holds them.
  int32_t m_EffectIds[3] = {-1, -1, -1};
  static inline LegacyWeapons* c_pTheInstance = nullptr;
};

static_assert(sizeof(LegacyWeapons::Data) == LegacyWeapons::kOwnDataSize);
static_assert(offsetof(LegacyWeapons::Data, m_Section) == 76);
static_assert(offsetof(LegacyWeapons::Data, m_HotSeat) == 92);
static_assert(offsetof(LegacyWeapons::Data, m_Crafted) == 96);
