// The primary user's mission progress: the missions won, in the order they
// were first won. Kept for the program's run; it joins the saved file when
// the save-data format does.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace QebPlatform {
class Gamer;
}

class ProgressTracking {
 public:
  static ProgressTracking* GetInstance();

  // A mission won; a mission already won keeps its place.
  void OnMissionCompleted(uint32_t uMission);
  bool IsMissionCompleted(uint32_t uMission) const;
  const std::vector<uint32_t>& GetCompletedMissions() const { return m_Completed; }
  // The index of a named criterion ("TrainingMission07"); a name not seen
  // yet is given the next free index.
  int32_t GetCriteriaIndex(const std::string& strName);
  // Marks the gamer's criterion complete; an index never handed out is
  // ignored.
  void CompleteObjective(const QebPlatform::Gamer& rGamer, int32_t iIndex);
  bool IsObjectiveComplete(const QebPlatform::Gamer& rGamer, int32_t iIndex) const;
  bool IsObjectiveComplete(const QebPlatform::Gamer& rGamer, const std::string& strName) const;
  void Clear() {
    m_Completed.clear();
    m_CriteriaNames.clear();
    m_CompletedObjectives.clear();
  }

 private:
  std::vector<uint32_t> m_Completed;
  std::vector<std::string> m_CriteriaNames;
  // (gamer code, criterion index)
  std::set<std::pair<uint64_t, int32_t>> m_CompletedObjectives;
};
