// A cog crate: collecting it may give each of the four crafting
// ingredients, each with its own percent chance (the content's weight) and
// amount range; the pickup sound of the last one given plays on the next
// logic step.
#pragma once

#include "game/world/BaseCrate.h"

inline constexpr GUID CLSID_CogCrate = {0xA4910B10, 0xAB02, 0x40A6, {0xB1, 0x4F, 0x98, 0x52, 0x1C, 0xC4, 0xDD, 0xD3}};

class CogCrate : public BaseCrate {
  QEB_DECLARE_CLASS_RECORD(CogCrate, XEntityClass)

 public:
  struct CogData {
    uint8_t m_SoundPending;
    uint8_t m_Pad[3];
    int32_t m_SoundType;  // ingredient type of the pending sound, -1 none
  };
  static_assert(sizeof(CogData) == 8);
  static constexpr uint32_t kCogDataSize = sizeof(CogData);
  static constexpr uint32_t kOwnDataSize = kCogDataSize;

  CogCrate();
  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;
  // Weight 100 and the amount as its range.
  void AddContents(int32_t iContent, int32_t iAmount) override;
  void OnCollected(DestructibleEntity* pCreature) override;
  const CogData& GetCogData() const { return m_CogLd; }

  void RegisterLogicalRanges() override;
  TASK_DECLARE_LOGICAL_DATA()

 private:
  CogData m_CogLd;
};
