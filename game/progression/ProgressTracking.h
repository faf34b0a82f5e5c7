// The primary user's mission progress: the missions won, in the order they
// were first won. Kept for the program's run; it joins the saved file when
// the save-data format does.
#pragma once

#include <cstdint>
#include <vector>

class ProgressTracking {
 public:
  static ProgressTracking* GetInstance();

  // A mission won; a mission already won keeps its place.
  void OnMissionCompleted(uint32_t uMission);
  bool IsMissionCompleted(uint32_t uMission) const;
  const std::vector<uint32_t>& GetCompletedMissions() const { return m_Completed; }
  void Clear() { m_Completed.clear(); }

 private:
  std::vector<uint32_t> m_Completed;
};
