// Where the progression services keep their state in a gamer's "MainData":
// criterion state nodes ("Milestones.<milestone>.<criterion>"), each
// milestone's "Progress" beside them, and "Achievements.<name>" =
// "Unlocked".
//
// Reads use the live main data. An edit copies the main data under the save
// lock and stores the copy back once; a Batch keeps one copy open for many
// edits of the same gamer (a save pass writes hundreds of criteria through
// one copy, not one copy each).
//
// Names of nodes come from data: a name outside [A-Za-z0-9_]{1,64} is
// refused with a report, so a milestone file cannot shape the save's tree.
#pragma once

#include <cstdint>

#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebPtr.h"

namespace ProgressionSave {

inline constexpr uint32_t kMaxNodeName = 64;
bool IsValidNodeName(const char* pszName);

// The node "<section>.<owner>.<name>" of the gamer's main data; null when a
// level is missing or a name is refused.
const QebScript::Datum* GetNestedDatum(uint64_t uGamerCode, const char* pszSection, const char* pszOwner,
                                       const char* pszName);
// Stores the node (its own name names it) at "<section>.<owner>", making the
// levels that are missing and replacing a child of the same name. False when
// the gamer has no main data or a name is refused.
bool SetNestedDatum(uint64_t uGamerCode, const char* pszSection, const char* pszOwner, const QebScript::Datum* pNode);

// "Milestones.<name>.Progress"; false (the output untouched) when unsaved.
bool GetMilestoneProgress(uint64_t uGamerCode, const char* pszMilestone, float& fOut);
bool SetMilestoneProgress(uint64_t uGamerCode, const char* pszMilestone, float fProgress);
// "Achievements.<name>" = "Unlocked".
bool IsAchievementUnlocked(uint64_t uGamerCode, const char* pszName);
bool SetAchievementUnlocked(uint64_t uGamerCode, const char* pszName);

// One copy of a gamer's main data for every edit made while it lives; the
// copy is stored back, and the save lock let go, when it ends. Batches of
// one gamer nest (the outer one stores).
class Batch {
 public:
  explicit Batch(uint64_t uGamerCode);
  ~Batch();
  Batch(const Batch&) = delete;
  Batch& operator=(const Batch&) = delete;

 private:
  uint64_t m_uCode;
  bool m_bOwner = false;
};

}  // namespace ProgressionSave
