// The hit-scan gun that fires at scripted times (gadget kind 12): its
// bullets leave at the times of the "BulletTimes" list, each delay counted
// from the bullet before. An empty or missing list gives a deployment
// without bullets. Each bullet shows one of a ring of sixteen beam meshes
// from the barrel to what it hit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/gadgets/DirectFireGadget.h"

class TimedDirectFireGadget : public DirectFireGadget {
  QEB_DECLARE_CLASS_RECORD(TimedDirectFireGadget, XEntityClass)

 public:
  // The longest list of bullet times read.
  static constexpr uint32_t kMaxBulletTimes = 256;
  static constexpr uint32_t kNumBeams = 16;
  static constexpr const char* kBeamLayer = "FWDP_Transparent:WS_RenderGeometry_GameMID";
  static constexpr const char* kBeamAnim = "FireBeam";

  struct TimedData {
    uint32_t m_NextDelay;
    uint32_t m_NextBeam;  // 0 to 15
  };
  static_assert(sizeof(TimedData) == 8);
  static constexpr uint32_t kOwnDataSize = sizeof(TimedData);

  TimedDirectFireGadget();
  void Initialize() override;
  TASK_DECLARE_LOGICAL_DATA()

  void Select(GadgetParams* pParams) override;
  void Deselect(GadgetParams* pParams) override;
  void UpdateGadget(GadgetParams& rParams) override;
  float GetFirstBulletDelay() override;
  float GetBulletDelay() override;
  uint32_t GetNumBullets() override { return static_cast<uint32_t>(m_Delays.size()); }
  void FireBullet(GadgetParams& rParams) override;

  const std::vector<float>& GetDelays() const { return m_Delays; }
  const TimedData& GetTimedData() const { return m_TimedLd; }
  // A beam of the ring (null inside a simulation or out of range).
  BaseMesh* GetBeamMesh(uint32_t i) const { return i < kNumBeams ? m_apBeams[i] : nullptr; }
  // The bullet delays of a list of bullet times (each from the one before).
  static std::vector<float> DelaysFromTimes(const float* pTimes, uint32_t uCount);

 private:
  TimedData m_TimedLd;
  std::vector<float> m_Delays;
  std::string m_strBeamMesh;
  float m_fBeamMeshLength = 1.0f;
  // Children of the gadget, which owns them; none inside a simulation.
  BaseMesh* m_apBeams[kNumBeams] = {};
  int32_t m_iBeamAnim = -1;
};
