// The root of the legacy layer: the per-pixel world of collision masks and
// the physics step, in legacy coordinates (x right, y down, one unit per
// landscape pixel). The round logic creates it for each round; its
// Initialize reads the legacy settings and brings up the legacy landscape
// and the land entity. Its 20-byte block is logical data.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/tasktree/BaseEntity.h"
#include "qeb/xbase/QebPtr.h"

inline constexpr GUID CLSID_LegacyRagnavor = {
    0x8D7F6573, 0x9DD4, 0x4697, {0xBB, 0x40, 0xB9, 0xB4, 0xEE, 0xCD, 0xC6, 0x57}};

class LegacyRagnavor : public BaseEntity {
  QEB_DECLARE_CLASS_RECORD(LegacyRagnavor, XEntityClass)

 public:
  struct Data {
    uint32_t m_Values[5];
  };
  static constexpr uint32_t kOwnDataSize = 20;

  LegacyRagnavor();
  ~LegacyRagnavor() override;
  static LegacyRagnavor* GetInstance();
  static LegacyRagnavor* PeekInstance() { return c_pTheInstance; }

  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;
  float GraphicalUpdate(float fGraphicalTime) override;
  TASK_DECLARE_LOGICAL_DATA()
  // Its block is written by Initialize alone, which marks it.
  bool MarksLogicalWrites() const override { return true; }

  // Program-wide legacy settings ("LegacyZarnsAnimRate", "ReticuleDistScale").
  static float GetAnimRate() { return c_fAnimRate; }
  static float GetReticuleDistScale() { return c_fReticuleDistScale; }

 private:
  Data m_Ld;
  // The legacy landscape, held while this root lives.
  QebPtr<TaskObject> m_pLandscape;
  static inline LegacyRagnavor* c_pTheInstance = nullptr;
  static inline float c_fAnimRate = 50.0f;
  static inline float c_fReticuleDistScale = 3.0f;
};

static_assert(sizeof(LegacyRagnavor::Data) == LegacyRagnavor::kOwnDataSize);
