// The progress tracker of one gamer: a table of progress entries indexed by
// progress id. What progress exists comes from the "ProgressLocks" resource
// groups (Objective and Quest blocks); how far the gamer is comes from the
// "ProgressLocks" block of the gamer's main data, one state per name:
//   0 or missing, 1: not complete; 2: complete, not acknowledged;
//   3: complete and acknowledged; 4 or more: corrupt (reported, incomplete).
// Each change writes the changed entry's state at once.
//
// Quests whose requirements form a cycle count as not complete (reported
// once per quest); ids above kMaxProgressId are refused; entries without a
// name are never written.
#pragma once

#include <cstdint>
#include <vector>

#include "game/progression/ProgressTracker.h"
#include "qeb/qebplatform/QebPlatformGamer.h"
#include "qeb/xbase/XString.h"

namespace QebScript {
class Datum;
}

namespace ProgressTracking {

struct ProgressEntry {
  XString m_Name;
  bool m_bIsQuest = false;
  // The required ids, in the reverse of their order in the data.
  std::vector<ProgressId> m_Requirements;
  bool m_bAcknowledged = false;
  bool m_bComplete = false;
  // Set while a walk over requirements is inside this entry.
  bool m_bVisiting = false;
  bool m_bCycleReported = false;
};

class ProgressTrackerImpl : public ProgressTracker {
 public:
  // No block declares more ids than this.
  static constexpr uint32_t kMaxProgressId = 4096;

  explicit ProgressTrackerImpl(const QebPlatform::Gamer& gamer);
  ~ProgressTrackerImpl() override;

  bool IsComplete(const ProgressId& id) override;
  void Acknowledge(const ProgressId& id) override;
  bool IsSeekingAttention(const ProgressId& id) override;
  void CompleteObjective(const ProgressId& id) override;
  void ForceComplete(const ProgressId& id) override;
  void CompleteAll() override;

  // The declarations of one ProgressLocks datum (its direct Objective and
  // Quest children), each entry's saved state read.
  void ReadProgressLocks(const QebScript::Datum* pDatum);
  uint32_t GetEntryCount() const { return static_cast<uint32_t>(m_Entries.size()); }
  const ProgressEntry* PeekEntry(uint32_t uId) const {
    return uId < m_Entries.size() ? &m_Entries[uId] : nullptr;
  }

 private:
  void Initialise();
  void ReadObjective(const QebScript::Datum* pBlock);
  void ReadQuest(const QebScript::Datum* pBlock);
  bool IsFixedId(const ProgressId& id, const XString& name);
  void LoadEntryState(ProgressEntry& entry);
  void SaveEntryState(ProgressEntry& entry);
  // The entry of the id, the table grown to it; null (reported) for an id
  // above kMaxProgressId.
  ProgressEntry* GetEntry(const ProgressId& id);
  // The entry of the id, or entry 0 (reported) beyond the table.
  ProgressEntry& FindEntry(const ProgressId& id);
  bool IsEntryComplete(ProgressEntry& entry);
  void ForceCompleteEntry(ProgressEntry& entry);
  void ReportCycle(ProgressEntry& entry);

  QebPlatform::Gamer m_Gamer;
  std::vector<ProgressEntry> m_Entries;
};

}  // namespace ProgressTracking
