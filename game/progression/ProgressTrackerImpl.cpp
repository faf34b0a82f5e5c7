/*
 * Builds one gamer's progress table from the resource groups and the saved states, then answers
 * questions from memory. Objectives are completed directly, while a quest's completion is worked
 * out by a recursive walk over its requirements and then remembered. The walks hold references
 * into the entry vector, so the table must be grown before a walk starts and never during one.
 * GetEntry may grow it and serves the declarations and changes; FindEntry never does and serves
 * the questions.
 */
#include "game/progression/ProgressTrackerImpl.h"

#include <algorithm>

#include "game/progression/ProgressTracking.h"
#include "game/saves/ResourceGroupMan.h"
#include "game/saves/SaveGameHelper.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"

namespace {
void TrackerReport(int32_t iLine, const char* pszText) {
  QebAssertFailed("ProgressTrackerImpl", iLine, pszText);
}
}  // namespace

ProgressTracking::ProgressTrackerImpl::ProgressTrackerImpl(const QebPlatform::Gamer& gamer) : m_Gamer(gamer) {
  Initialise();
}

ProgressTracking::ProgressTrackerImpl::~ProgressTrackerImpl() {
  m_Entries.clear();
  m_Gamer = QebPlatform::Gamer();
}

void ProgressTracking::ProgressTrackerImpl::Initialise() {
  m_Entries.clear();
  // The three fixed entries exist before anything is read, so FindEntry can fall back to entry 0
  // even when the resource manager is missing.
  m_Entries.resize(3);
  m_Entries[kProgressId_Invalid].m_Name = "INVALID";
  m_Entries[kProgressId_NoLock].m_Name = "NO_LOCK";
  m_Entries[kProgressId_NoLock].m_bComplete = true;
  m_Entries[kProgressId_NeverUnlocked].m_Name = "NEVER_UNLOCKED";
  ResourceGroupMan* pRGM = ResourceGroupMan::GetInstance();
  if (pRGM == nullptr) return TrackerReport(__LINE__, "pRGM");
  if (!pRGM->IsInitialised()) pRGM->Initialise();
  const uint32_t uGroups = pRGM->GetResourceGroupCount(kResourceType_ProgressLocks);
  for (uint32_t i = 0; i < uGroups; ++i)
    ReadProgressLocks(pRGM->GetResourceGroupDatum(kResourceType_ProgressLocks, i));
}

void ProgressTracking::ProgressTrackerImpl::ReadProgressLocks(const QebScript::Datum* pDatum) {
  if (pDatum == nullptr) return;
  // Blocks are taken last to first, so names not met before get their ids in the reverse of the
  // data order.
  for (uint32_t i = pDatum->GetChildCount(); i-- > 0;) {
    const QebScript::Datum* pChild = pDatum->GetChild(i);
    if (QebStricmp(pChild->GetNameText(), "Objective") == 0)
      ReadObjective(pChild);
    else if (QebStricmp(pChild->GetNameText(), "Quest") == 0)
      ReadQuest(pChild);
  }
}

// INVALID, NO_LOCK and NEVER_UNLOCKED keep their meaning whatever the
// descriptors say: a block naming one of them would load a saved state
// over it (and lock everything that needs no lock), so it is refused.
bool ProgressTracking::ProgressTrackerImpl::IsFixedId(const ProgressId& id, const XString& name) {
  // GetCriteriaIndex returns 0 when it cannot add a name, so such a block is refused here as well.
  if (id > kProgressId_NeverUnlocked) return false;
  QebPrintf("ProgressTracking: \"%s\" is a fixed progress id: its block in the progress locks is ignored\n",
            name.c_str());
  TrackerReport(__LINE__, "id > kProgressId_NeverUnlocked");
  return true;
}

void ProgressTracking::ProgressTrackerImpl::ReadObjective(const QebScript::Datum* pBlock) {
  XString name;
  if (QebScript::ToString(pBlock, "+Name", name) < 0 || name.IsEmpty()) return;
  const ProgressId id = GetCriteriaIndex(name);
  if (IsFixedId(id, name)) return;
  ProgressEntry* pEntry = GetEntry(id);
  if (pEntry == nullptr) return;
  pEntry->m_Name = name;
  LoadEntryState(*pEntry);
}

void ProgressTracking::ProgressTrackerImpl::ReadQuest(const QebScript::Datum* pBlock) {
  XString name;
  if (QebScript::ToString(pBlock, "+Name", name) < 0 || name.IsEmpty()) return;
  const ProgressId id = GetCriteriaIndex(name);
  if (IsFixedId(id, name) || GetEntry(id) == nullptr) return;
  // Requirement look-ups may add names; the entry is taken again after them.
  std::vector<ProgressId> requirements;
  if (const QebScript::Datum* pCriteria = pBlock->FindChild("Criteria")) {
    // Requirements A, B, C in the data are stored as C, B, A; the walks start at the end of the
    // list and so meet A first.
    for (uint32_t i = pCriteria->GetChildCount(); i-- > 0;) {
      const ProgressId required = GetCriteriaIndex(XString(pCriteria->GetChild(i)->GetValueText()));
      // This limit also bounds ForceComplete, which grows the table to the highest requirement
      // found.
      if (required > kMaxProgressId) {
        QebPrintf("ProgressTracking: quest \"%s\" requires an id past %u: the requirement is dropped\n",
                  name.c_str(), kMaxProgressId);
        TrackerReport(__LINE__, "id <= kMaxProgressId");
        continue;
      }
      requirements.push_back(required);
    }
  }
  // Indexing is within bounds because GetEntry above grew the table to this id and nothing shrinks
  // it.
  ProgressEntry& entry = m_Entries[id];
  entry.m_Name = name;
  entry.m_bIsQuest = true;
  // Requirements are appended, so a second block for the same quest adds to the first one's list
  // instead of replacing it.
  entry.m_Requirements.insert(entry.m_Requirements.end(), requirements.begin(), requirements.end());
  LoadEntryState(entry);
}

// Clears both flags before reading, so a failed read or an unknown state leaves the entry
// incomplete. The name must be set first, as it is the key of the saved state.
void ProgressTracking::ProgressTrackerImpl::LoadEntryState(ProgressEntry& entry) {
  entry.m_bAcknowledged = false;
  entry.m_bComplete = false;
  uint32_t uState = 0;
  if (SaveGameHelper::GetProgressLock(m_Gamer, entry.m_Name.c_str(), uState) < 0) {
    TrackerReport(__LINE__, "XSUCCEEDED(hRes)");
    uState = 0;
  }
  switch (uState) {
    case 0:
    case 1:
      break;
    case 2:
      entry.m_bComplete = true;
      break;
    case 3:
      entry.m_bComplete = true;
      entry.m_bAcknowledged = true;
      break;
    default:
      TrackerReport(__LINE__, "Saved Progress Data seems to be corrupt");
      break;
  }
}

void ProgressTracking::ProgressTrackerImpl::SaveEntryState(ProgressEntry& entry) {
  // An entry nothing declares has no name to be saved under.
  if (entry.m_Name.IsEmpty()) return;
  uint32_t uState = 1;
  // A quest with its requirements met but not acknowledged is saved as 2; a completed objective
  // has nothing to acknowledge and goes straight to 3.
  if (IsEntryComplete(entry)) uState = entry.m_bIsQuest && !entry.m_bAcknowledged ? 2 : 3;
  if (SaveGameHelper::SetProgressLock(m_Gamer, entry.m_Name.c_str(), uState) < 0)
    TrackerReport(__LINE__, "XSUCCEEDED(hRes)");
}

ProgressTracking::ProgressEntry* ProgressTracking::ProgressTrackerImpl::GetEntry(const ProgressId& id) {
  if (id > kMaxProgressId) {
    QebPrintf("ProgressTracking: progress id %u is past the last one a tracker keeps (%u)\n",
              static_cast<uint32_t>(id), kMaxProgressId);
    TrackerReport(__LINE__, "id <= kMaxProgressId");
    return nullptr;
  }
  // Id 100 on a table of 3 grows it to 101 entries, with unnamed ones in the gap. Growing may move
  // the entries, so references and pointers taken earlier must not be used afterwards.
  if (id >= m_Entries.size()) m_Entries.resize(id + 1);
  return &m_Entries[id];
}

ProgressTracking::ProgressEntry& ProgressTracking::ProgressTrackerImpl::FindEntry(const ProgressId& id) {
  if (id < m_Entries.size()) return m_Entries[id];
  TrackerReport(__LINE__, "Trying to check progress ID not listed in ProgressLocks.txt");
  return m_Entries[kProgressId_Invalid];
}

void ProgressTracking::ProgressTrackerImpl::ReportCycle(ProgressEntry& entry) {
  if (entry.m_bCycleReported) return;
  entry.m_bCycleReported = true;
  QebPrintf("ProgressTracking: the requirements of quest \"%s\" lead back to it: it counts as not complete\n",
            entry.m_Name.c_str());
  TrackerReport(__LINE__, "!\"quest requirements form a cycle\"");
}

// Walks the requirements depth first and stops at the first one not complete. If A requires B and
// B requires A, asking for A enters B, meets A again with m_bVisiting set, and both come out as
// not complete.
bool ProgressTracking::ProgressTrackerImpl::IsEntryComplete(ProgressEntry& entry) {
  if (entry.m_bComplete) return true;
  if (entry.m_Requirements.empty()) return false;
  if (entry.m_bVisiting) {
    ReportCycle(entry);
    return false;
  }
  entry.m_bVisiting = true;
  bool bComplete = true;
  // In data order: the last of the list first. Entry references stay valid:
  // nothing here grows the table.
  for (size_t i = entry.m_Requirements.size(); bComplete && i-- > 0;)
    bComplete = IsEntryComplete(FindEntry(entry.m_Requirements[i]));
  entry.m_bVisiting = false;
  // Only a positive result is kept. A negative one is worked out again at the next question, since
  // a requirement may be completed in between.
  if (bComplete) entry.m_bComplete = true;  // in memory only
  return bComplete;
}

bool ProgressTracking::ProgressTrackerImpl::IsComplete(const ProgressId& id) {
  return IsEntryComplete(FindEntry(id));
}

bool ProgressTracking::ProgressTrackerImpl::IsSeekingAttention(const ProgressId& id) {
  ProgressEntry& entry = FindEntry(id);
  // The two flags are tested first, so objectives and acknowledged quests cost no walk.
  return entry.m_bIsQuest && !entry.m_bAcknowledged && IsEntryComplete(entry);
}

void ProgressTracking::ProgressTrackerImpl::Acknowledge(const ProgressId& id) {
  ProgressEntry* pEntry = GetEntry(id);
  if (pEntry == nullptr) return;
  // Tests the remembered flag without walking the requirements. A quest whose requirements have
  // just been met must first be asked about through IsComplete or IsSeekingAttention, which set
  // the flag.
  if (!pEntry->m_bComplete)
    return TrackerReport(__LINE__, "Attempting to acknowledge criteria that is not complete");
  pEntry->m_bAcknowledged = true;
  SaveEntryState(*pEntry);
}

void ProgressTracking::ProgressTrackerImpl::CompleteObjective(const ProgressId& id) {
  ProgressEntry* pEntry = GetEntry(id);
  if (pEntry == nullptr) return;
  // An entry with requirements can be reached only through them, so it is refused here;
  // ForceComplete is the call for those.
  if (!pEntry->m_Requirements.empty())
    return TrackerReport(__LINE__, "Attempting to complete objective on criteria with requirements");
  pEntry->m_bComplete = true;
  SaveEntryState(*pEntry);
}

void ProgressTracking::ProgressTrackerImpl::ForceComplete(const ProgressId& id) {
  // The table is grown to every requirement first, so the walk below holds
  // stable entry references.
  ProgressEntry* pEntry = GetEntry(id);
  if (pEntry == nullptr) return;
  uint32_t uHighest = 0;
  for (const ProgressEntry& entry : m_Entries)
    for (const ProgressId& required : entry.m_Requirements) uHighest = std::max<uint32_t>(uHighest, required);
  if (uHighest >= m_Entries.size()) m_Entries.resize(uHighest + 1);
  // The entry is looked up again because the resize above may have moved it, leaving pEntry
  // dangling.
  ForceCompleteEntry(m_Entries[id]);
}

// Completes and saves the entries without requirements at the ends of the walk. A quest on the way
// is not marked here; the next question about it derives its completion from them.
void ProgressTracking::ProgressTrackerImpl::ForceCompleteEntry(ProgressEntry& entry) {
  if (entry.m_bComplete) return;
  if (entry.m_Requirements.empty()) {
    entry.m_bComplete = true;
    SaveEntryState(entry);
    return;
  }
  if (entry.m_bVisiting) return ReportCycle(entry);
  // A quest reached through its requirements needs nothing more (and a
  // shared requirement is not walked again).
  if (IsEntryComplete(entry)) return;
  // Set only after the IsEntryComplete call above, which uses the same flag: set earlier, it would
  // make that call report a cycle that does not exist.
  entry.m_bVisiting = true;
  for (size_t i = entry.m_Requirements.size(); i-- > 0;)
    ForceCompleteEntry(m_Entries[entry.m_Requirements[i]]);
  entry.m_bVisiting = false;
}

void ProgressTracking::ProgressTrackerImpl::CompleteAll() {
  for (size_t i = m_Entries.size(); i-- > 0;) {
    if (i == kProgressId_NeverUnlocked) continue;
    ProgressEntry& entry = m_Entries[i];
    entry.m_bComplete = true;
    // Acknowledged before saving, so a quest is written as 3 and does not seek attention
    // afterwards.
    if (entry.m_bIsQuest) entry.m_bAcknowledged = true;
    SaveEntryState(entry);
  }
}
