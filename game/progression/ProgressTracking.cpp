/*
 * Owns the process-wide progress state: the table of names and ids, one counted tracker per gamer
 * code, and shared trackers for the special cases. Calls for one gamer go through GetTracker,
 * which picks the tracker and creates a missing one on demand; calls for everyone work on a
 * counted copy of the registered trackers. The name table has to exist before a tracker is built,
 * because building one turns the declared names into ids. The state has no lock of its own.
 */
#include "game/progression/ProgressTracking.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/eventsystem/XID.h"
#include "game/app/GameOptions.h"
#include "game/progression/NullTracker.h"
#include "game/progression/ProgressTrackerImpl.h"
#include "game/progression/TallyMan.h"
#include "game/progression/YesTracker.h"
#include "game/saves/ResourceGroupControllers.h"
#include "qeb/qebplatform/QebPlatformGamer.h"
#include "qeb/qebplatform/QebPlatformRealm.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/XString.h"
#include "qeb/xctr/XBptree.h"

// This unit's trace realm, registered at start-up.
QEB_PLATFORM_UNIT_REALM(g_ProgressTrackingRealm, "ProgressTracking", 6);

namespace {

void TrackingReport(int32_t iLine, const char* pszText) {
  QebAssertFailed("ProgressTracking", iLine, pszText);
}

// The criteria-name table: name to id, hashed on the exact bytes (names that
// differ in letter case are different names), with the names by id.
struct CriteriaNameHash {
  using is_transparent = void;
  // Hashing a string_view, together with the transparent equal_to, lets a look-up run without
  // building a std::string.
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};
struct CriteriaNameTree {
  std::unordered_map<std::string, uint32_t, CriteriaNameHash, std::equal_to<>> ids;
  std::vector<std::string> names;
  // A name already present keeps its id and the call returns false. Otherwise both directions are
  // filled, the names vector growing to the id.
  bool Insert(std::string_view name, uint32_t uId) {
    if (!ids.emplace(std::string(name), uId).second) return false;
    if (names.size() <= uId) names.resize(uId + 1);
    names[uId] = name;
    return true;
  }
};

using GamerTrackerTree = XBptree<uint64_t, QebPtr<ProgressTracking::ProgressTracker>, 4>;

struct TrackingModuleState {
  std::unique_ptr<CriteriaNameTree> pNames;
  uint32_t uNextIndex = 0;
  std::unique_ptr<GamerTrackerTree> pGamers;
  QebPtr<ProgressTracking::NullTracker> pNull;
  QebPtr<ProgressTracking::YesTracker> pYes;
};

// A function-local static is built on first use, so a ProgressId made from a name during static
// initialisation can already reach it.
TrackingModuleState& TrackingState() {
  static TrackingModuleState s_State;
  return s_State;
}

bool TrackingIsMissing() { return !TrackingState().pGamers || !TrackingState().pNull; }

// The registered trackers, counted, in descending order of gamer code.
std::vector<QebPtr<ProgressTracking::ProgressTracker>> TrackingTrackersDescending(
    const char* pszUninitialised) {
  if (!TrackingState().pGamers) {
    // A null text means the caller accepts an uninitialised module without a report.
    if (pszUninitialised != nullptr) TrackingReport(__LINE__, pszUninitialised);
    ProgressTracking::InitialiseCriteriaNames();
  }
  // The copies hold references, so a tracker stays alive for the whole loop even if its gamer is
  // removed meanwhile.
  std::vector<QebPtr<ProgressTracking::ProgressTracker>> trackers;
  trackers.reserve(TrackingState().pGamers->GetSize());
  TrackingState().pGamers->ForEach([&](uint64_t, const QebPtr<ProgressTracking::ProgressTracker>& p) {
    if (p) trackers.push_back(p);
  });
  return {trackers.rbegin(), trackers.rend()};
}

// The option is read on each call, so a change takes effect at the next GetTracker; a failed read
// counts as not set.
bool TrackingIgnoreLocks() {
  bool bValue = false;
  return GameOptions::GetBool("?IgnoreLocks", bValue) >= 0 && bValue;
}

}  // namespace

// Each part is created only if missing, so a repeated call keeps the names, ids and trackers
// already there.
void ProgressTracking::InitialiseCriteriaNames() {
  TrackingModuleState& s = TrackingState();
  if (!s.pNames) {
    s.pNames = std::make_unique<CriteriaNameTree>();
    s.uNextIndex = 0;
    // Fixed names go in at their own ids, 0 to 95, to match the kProgressId constants; names met
    // later start at 96.
    for (uint32_t i = 0; i < kNumFixedProgressIds; ++i)
      if (!s.pNames->Insert(ProgressIds::GetFixedName(i), i))
        TrackingReport(__LINE__, "res == CriteriaNameTree::kResult_Success");
    s.uNextIndex = kNumFixedProgressIds;
  }
  if (!s.pNull) s.pNull = new NullTracker;
  if (!s.pGamers) s.pGamers = std::make_unique<GamerTrackerTree>();
}

// Numbering starts afresh after the next initialisation, so an id of 96 or above kept across a
// shutdown may then stand for another name.
void ProgressTracking::Shutdown() {
  TrackingModuleState& s = TrackingState();
  if (s.pGamers) {
    s.pGamers->Clear();
    s.pGamers.reset();
  }
  s.pNull = nullptr;
  if (s.pNames) {
    s.pNames.reset();
    s.uNextIndex = 0;
  }
}

bool ProgressTracking::IsInitialised() { return TrackingState().pNames && !TrackingIsMissing(); }

ProgressId ProgressTracking::GetCriteriaIndex(const XString& name) {
  TrackingModuleState& s = TrackingState();
  if (!s.pNames) {
    TrackingReport(__LINE__,
                   "ProgressTracking::GetCriteriaIndex() called while progress tracking uninitialised");
    InitialiseCriteriaNames();
  }
  const std::string_view key(name.c_str(), name.GetLength());
  // "Campaign07" finds its fixed id 37, while "campaign07" is a different key and gets a new id of
  // 96 or above.
  if (const auto it = s.pNames->ids.find(key); it != s.pNames->ids.end()) return it->second;
  const uint32_t uId = s.uNextIndex++;
  if (!s.pNames->Insert(key, uId)) {
    TrackingReport(__LINE__, "ProgressTracking::GetCriteriaIndex() failed");
    return kProgressId_Invalid;
  }
  return uId;
}

// The pointer leads into the names vector. Adding a name may move the strings, so use or copy the
// result before the next look-up that could add one.
const char* ProgressTracking::GetCriteriaName(const ProgressId& id) {
  const TrackingModuleState& s = TrackingState();
  return s.pNames && id < s.pNames->names.size() ? s.pNames->names[id].c_str() : "";
}

ProgressTracking::ProgressTracker* ProgressTracking::GetTracker(const QebPlatform::Gamer& gamer) {
  if (TrackingIsMissing()) {
    TrackingReport(__LINE__, "GetTracker() called while ProgressTracking not initialised");
    InitialiseCriteriaNames();
  }
  TrackingModuleState& s = TrackingState();
  // Tested before the option, so an invalid gamer gets the null tracker even while locks are
  // ignored.
  if (!gamer.IsValid()) return s.pNull.Get();
  if (TrackingIgnoreLocks()) {
    if (!s.pYes) s.pYes = new YesTracker;
    return s.pYes.Get();
  }
  const QebPtr<ProgressTracker>* pFound = s.pGamers->Lookup(gamer.GetCode());
  if (pFound == nullptr) {
    AddGamer(gamer);
    // AddGamer returns nothing, so a second look-up shows whether the tracker was stored.
    pFound = s.pGamers->Lookup(gamer.GetCode());
  }
  if (pFound == nullptr || !*pFound) {
    TrackingReport(__LINE__, "ProgressTracking::GetTracker() failed");
    return s.pNull.Get();
  }
  return pFound->Get();
}

void ProgressTracking::AddGamer(const QebPlatform::Gamer& gamer) {
  if (TrackingIsMissing()) {
    TrackingReport(__LINE__, "ProgressTracking::AddGamer called while progress tracking not initialised");
    InitialiseCriteriaNames();
  }
  // Checked before the tracker is built, because building one reads all declarations and saved
  // states.
  if (TrackingState().pGamers->Lookup(gamer.GetCode()) != nullptr)
    return;  // the first tracker and its state stay
  QebPtr<ProgressTracker> pTracker(new ProgressTrackerImpl(gamer));
  const GamerTrackerTree::Result res = TrackingState().pGamers->Insert(gamer.GetCode(), pTracker);
  if (res != GamerTrackerTree::kResult_Success && res != GamerTrackerTree::kResult_AlreadyExists)
    TrackingReport(__LINE__,
                   "res == GamerTrackerTree::kResult_Success || res == GamerTrackerTree::kResult_KeyExists");
}

void ProgressTracking::RemoveGamer(const QebPlatform::Gamer& gamer) {
  if (TrackingIsMissing()) {
    TrackingReport(__LINE__,
                   "ProgressTracking::RemoveGamer() called while progress tracking not initialised");
    InitialiseCriteriaNames();
  }
  QebPtr<ProgressTracker> pRemoved;
  // A gamer who was not registered is reported. Otherwise, pointers obtained earlier from
  // GetTracker must not be used after this call unless a reference was taken.
  if (TrackingState().pGamers->Remove(gamer.GetCode(), pRemoved) != GamerTrackerTree::kResult_Success)
    TrackingReport(__LINE__, "res == GamerTrackerTree::kResult_Success");
}

void ProgressTracking::RefreshGamer(const QebPlatform::Gamer& gamer) {
  if (!TrackingState().pGamers || TrackingState().pGamers->Lookup(gamer.GetCode()) == nullptr) return;
  // Removal has to come first, as AddGamer leaves an existing tracker in place. A gamer without a
  // tracker is passed over silently above.
  RemoveGamer(gamer);
  AddGamer(gamer);
}

uint32_t ProgressTracking::GetGamerCount() {
  return TrackingState().pGamers ? TrackingState().pGamers->GetSize() : 0;
}

bool ProgressTracking::IsComplete(const QebPlatform::Gamer& gamer, const ProgressId& id) {
  return GetTracker(gamer)->IsComplete(id);
}

bool ProgressTracking::IsSeekingAttention(const QebPlatform::Gamer& gamer, const ProgressId& id) {
  return GetTracker(gamer)->IsSeekingAttention(id);
}

void ProgressTracking::Acknowledge(const QebPlatform::Gamer& gamer, const ProgressId& id) {
  GetTracker(gamer)->Acknowledge(id);
}

void ProgressTracking::ForceComplete(const QebPlatform::Gamer& gamer, const ProgressId& id) {
  GetTracker(gamer)->ForceComplete(id);
}

void ProgressTracking::CompleteObjective(const QebPlatform::Gamer& gamer, const ProgressId& id) {
  GetTracker(gamer)->CompleteObjective(id);
  UserEventInfo info;
  info.m_infoType = UserEventInfo::kObjectiveCompleted;
  info.m_Value = id;
  if (TallyMan* pTally = TallyMan::GetInstance()) pTally->TallyUserEvent(info);
}

void ProgressTracking::CompleteMissionUnlock(const QebPlatform::Gamer& gamer, uint32_t uMissionXID) {
  const XID mission = XID::FromU32(uMissionXID);
  // The type is 13004, or 0x32CC, so 0x32CC0005 means record 5 counted from one, at position 4 in
  // the list. Index 0 is refused because subtracting one would wrap around.
  if (mission.GetType() == 0 || mission.GetIndex() == 0 || mission.GetType() != kMissionXIDType) return;
  RGCampaign* pMissions = RGCampaign::GetController();
  const uint32_t uRecord = mission.GetIndex() - 1u;
  if (pMissions == nullptr || uRecord >= pMissions->GetCount()) return;
  const XString unlocks = pMissions->m_List[uRecord].record.Unlocks;
  // A mission that names nothing to unlock ends here, before an empty name could be given an id.
  if (unlocks.IsEmpty()) return;
  CompleteObjective(gamer, GetCriteriaIndex(unlocks));
}

void ProgressTracking::CompleteNextCampaignMission(const QebPlatform::Gamer& gamer) {
  // With Campaign06 and Campaign07 complete, ids 36 and 37 are skipped, 38 (Campaign08) is
  // completed and the search stops. If all 25 are complete, nothing happens.
  for (uint32_t uId = kProgressId_FirstCampaign; uId <= kProgressId_LastCampaign; ++uId) {
    if (GetTracker(gamer)->IsComplete(uId)) continue;
    CompleteObjective(gamer, uId);
    return;
  }
}

bool ProgressTracking::IsCompleteForAnyone(const ProgressId& id) {
  // The first tracker that says yes ends the search; with no gamer registered the answer is false.
  for (const auto& p :
       TrackingTrackersDescending("IsCompleteForAnyone() called while ProgressTracking not initialised"))
    if (p->IsComplete(id)) return true;
  return false;
}

bool ProgressTracking::IsSeekingAttentionForAnyone(const ProgressId& id) {
  for (const auto& p : TrackingTrackersDescending(
           "IsSeekingAttentionForAnyone() called while ProgressTracking not initialised"))
    if (p->IsSeekingAttention(id)) return true;
  return false;
}

void ProgressTracking::AcknowledgeForEveryone(const ProgressId& id) {
  // Asking first spares trackers with nothing to acknowledge a report, and it also sets the
  // completion flag that Acknowledge tests.
  for (const auto& p :
       TrackingTrackersDescending("AcknowledgeForEveryone() called while ProgressTracking not initialised"))
    if (p->IsSeekingAttention(id)) p->Acknowledge(id);
}

void ProgressTracking::CompleteObjectiveForEveryone(const ProgressId& id) {
  // Goes straight to the trackers, so unlike the call for a single gamer it sends no
  // kObjectiveCompleted event to the tallies.
  for (const auto& p : TrackingTrackersDescending(
           "CompleteObjectiveForEveryone() called while ProgressTracking not initialised"))
    p->CompleteObjective(id);
}

void ProgressTracking::CompleteAllForEveryone() {
  // Passes null, so calling this before initialisation brings the module up without a report and
  // completes nothing.
  for (const auto& p : TrackingTrackersDescending(nullptr)) p->CompleteAll();
}
