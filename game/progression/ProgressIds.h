// Progress ids: the small numbers that stand for progress names ("Campaign07",
// "TrainingMission03") for as long as the process runs. What is stored
// (save data, data files) always holds the names.
//
// The first 96 ids belong to fixed names, in a fixed order; names first met
// later are numbered from 96 in the order of their first look-up.
#pragma once

#include <cstdint>

class XString;

class ProgressId {
 public:
  constexpr ProgressId() = default;
  constexpr ProgressId(uint32_t uValue) : m_uValue(uValue) {}  // NOLINT: a progress id is its number
  // The id of a name (ProgressTracking::GetCriteriaIndex: a new name is
  // added).
  explicit ProgressId(const char* pszName);
  explicit ProgressId(const XString& name);
  constexpr operator uint32_t() const { return m_uValue; }  // NOLINT

 private:
  uint32_t m_uValue = 0;
};

// The pseudo-ids every tracker answers the same way.
inline constexpr uint32_t kProgressId_Invalid = 0;        // "INVALID": no progress id
inline constexpr uint32_t kProgressId_NoLock = 1;         // "NO_LOCK": always complete
inline constexpr uint32_t kProgressId_NeverUnlocked = 2;  // "NEVER_UNLOCKED": never opens
// "Campaign06" to "Campaign30", asked in order by the next-mission step.
inline constexpr uint32_t kProgressId_FirstCampaign = 36;
inline constexpr uint32_t kProgressId_LastCampaign = 60;
inline constexpr uint32_t kNumFixedProgressIds = 96;

namespace ProgressIds {
// The fixed name of id i (below kNumFixedProgressIds).
const char* GetFixedName(uint32_t uId);
}  // namespace ProgressIds
