// The giblets of one giblet file: ten pre-made pieces per description, kept
// suspended as children of the pool until a spawn launches them, and 256
// random latches that each logical update refills, so that every spawn
// draws values taken at a logical update (replays and network peers agree).
//
// The latches (2048 bytes) are the pool's logical block.
#pragma once

#include <cstdint>
#include <string>

#include "game/tasktree/TaskObject.h"
#include "game/world/CollisionMask.h"
#include "qeb/xapp/XEntityClass.h"
#include "qeb/xapp/XRandomLatch.h"
#include "qeb/xbase/QebPtr.h"

namespace QebScript {
class Datum;
}
class Giblet;

inline constexpr GUID CLSID_GibletPool = {
    0x9E1C4F37, 0x2B6D, 0x4A8E, {0xB1, 0x74, 0x0C, 0x5F, 0xE2, 0x93, 0x6A, 0xD1}};

class GibletPool : public TaskObject {
  QEB_DECLARE_CLASS_RECORD(GibletPool, XEntityClass)

 public:
  static constexpr uint32_t kMaxDescriptions = 50;
  static constexpr uint32_t kGibletsPerDescription = 10;
  // The most rounds one spawn runs: every piece a pool can hold.
  static constexpr uint32_t kMaxSpawnRounds = kMaxDescriptions * kGibletsPerDescription;
  static constexpr uint32_t kMaxThreadedRands = 256;
  static constexpr uint32_t kOwnDataSize = kMaxThreadedRands * 8;
  // A launch leaves the burst this far from its centre: 8 across, 20 up.
  static constexpr float kStartOffsetX = 8.0f;
  static constexpr float kStartOffsetY = 20.0f;

  GibletPool();
  ~GibletPool() override;

  // Loads "scripts:/Scripts/Giblets/<name>.txt" and makes its giblets.
  void Load(const char* pszName, int32_t iIndex);
  // Launches NumberToSpawn pieces (at most uMaximum), times the scale. The
  // answer is how many were launched.
  uint32_t SpawnGiblets(const CollisionVec2& position, const CollisionVec2& direction, float fScale,
                        uint32_t uMaximum);
  // Draws from the first ready latch: k x value truncated, or the value;
  // 0 or 0.5 (and a report) when every latch is used.
  uint32_t GetThreadedRand(uint32_t uRange);
  float GetThreadedRand();
  // Refills the used latches (always a prefix) with logical draws.
  void RefillThreadedRands();
  uint32_t GetActiveGibletCount() const;
  void RemoveAllGiblets();

  const std::string& GetName() const { return m_Name; }
  int32_t GetIndex() const { return m_iIndex; }
  uint32_t GetSpawnMin() const { return m_uSpawnMin; }
  uint32_t GetSpawnMax() const { return m_uSpawnMax; }
  uint32_t GetDescriptionCount() const { return m_uDescCount; }
  Giblet* GetGiblet(uint32_t uDesc, uint32_t uColumn) const;
  uint32_t GetReadyLatchCount() const;

  float LogicUpdate(float fLogicalTime) override;
  // The latches change only by a take or a refill here, each marking the
  // block: a pool no spawn drew from keeps its per-tick checksum hash.
  bool MarksLogicalWrites() const override { return true; }
  TASK_DECLARE_LOGICAL_DATA()

 private:
  void Reset();
  void LaunchGiblet(Giblet* pGiblet, const CollisionVec2& position, const CollisionVec2& direction);

  std::string m_Name = "UNDEFINED";
  int32_t m_iIndex = -1;
  QebPtr<QebScript::Datum> m_pTweakFile;
  uint32_t m_uSpawnMin = 0;
  uint32_t m_uSpawnMax = 0;
  QebPtr<Giblet> m_pGiblets[kMaxDescriptions][kGibletsPerDescription];
  uint32_t m_uDescCount = 0;
  XRandomLatch m_Latches[kMaxThreadedRands];
};

static_assert(sizeof(XRandomLatch) * GibletPool::kMaxThreadedRands == GibletPool::kOwnDataSize);
