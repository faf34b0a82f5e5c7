/*
 * Holds the primary player's ranked points, charges and returns a stake around each match, and
 * turns points into placements. The data sits in one process-wide record, so the static functions
 * work without the service object, whose part is to set the record up at task birth and drive the
 * load from LogicalUpdate. A load goes from refresh requested to requesting, or to retry and back,
 * and ends in ready; stakes, awards and uploads do nothing to the points before that.
 * ApplyEntryStake has to run before AwardPoints for the same match, because the stake it records
 * is what AwardPoints gives back.
 */
#include "game/netplay/NetRank.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "game/input/UserMan.h"
#include "game/netplay/NetLeaderboards.h"
#include "game/progression/TallyMan.h"
#include "game/saves/PlayerProfile.h"
#include "game/saves/ProfileMan.h"
#include "game/tasktree/GameUnit.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xapp/Message.h"
#include "qeb/xbase/QebAssert.h"

static const QebClassInfo s_NetRankInfo = {"NetRank", 0, sizeof(NetRank), &CLSID_NetRank, &g_GameUnit, 0,
                                           0,         0, nullptr,         nullptr};
XServiceClass NetRank::c_class(&s_NetRankInfo, &Service::c_class, &QebCreateTracked<NetRank>, kCategoryService,
                               nullptr);

namespace {

constexpr const char* kRankedBoard = "Ranked";
// Returned by LogicalUpdate as the delay to its next call when a waiting read has failed.
constexpr float kRetryDelay = 1.0f;

// The process's ranked points and tables.
struct RankRecord {
  // Indexed by game type, then by finishing position minus 1. Entries may be negative, and the
  // lowest of a row sets the entry stake.
  int32_t awards[NetRank::eGameTypeMax][NetRank::NETRANK_MAX_POSITIONS] = {};
  int32_t thresholds[NetRank::NETRANK_MAX_PLACEMENTS] = {};
  // One more row than there are thresholds, because placement 0 has an icon too.
  char icons[NetRank::NETRANK_MAX_PLACEMENTS + 1][NetRank::NETRANK_MAX_ICON_NAME_LEN] = {};
  uint32_t uLoadState = NetRank::kState_NotLoaded;
  uint32_t uPoints = 0;        // masked
  uint32_t uAcknowledged = 0;  // masked
  // The points really taken at match entry, held as a positive number and not masked.
  int32_t iPendingStake = 0;
  bool bChanged = false;
  // Set by MarkPointsSeen. The next LogicalUpdate then clears both flags, so other callers can
  // still see the change until that update.
  bool bSeen = false;
  uint32_t uMask = 0;
};

RankRecord& Record() {
  // Built on first use and kept until the process ends, whether or not a NetRank exists.
  static RankRecord s_Record;
  return s_Record;
}

// XOR undoes itself: with mask 0xF0, 5 is stored as 0xF5 and comes back as 5. That holds only
// while the mask stays the same between storing and reading.
int32_t Unmask(uint32_t uMasked) { return static_cast<int32_t>(uMasked ^ Record().uMask); }
uint32_t Mask(int32_t iValue) { return static_cast<uint32_t>(iValue) ^ Record().uMask; }

bool ValidGameType(int32_t iGameType) {
  const bool bValid = iGameType >= 0 && iGameType < NetRank::eGameTypeMax;
  QEB_ASSERT(bValid && "(gameType < eGameTypeMax) Invalid gameType");
  return bValid;
}

uint64_t PrimaryGamerCode() { return UserMan::GetPeepSibling(UserMan::GetPrimaryPeep()).GetGamerCode(); }

// AwardPoints relies on a true answer when it uses the manager and the web profile without testing
// them again.
bool ProfileAvailable() {
  const ProfileMan* pProfiles = ProfileMan::GetInstance();
  return pProfiles != nullptr && pProfiles->GetWebProfile() != nullptr;
}

}  // namespace

NetRank::NetRank() {
  if (c_pTheInstance != nullptr) QebAssertFailed("NetRank", __LINE__, "c_pTheInstance == 0");
  // A second instance is reported and then takes over the pointer.
  c_pTheInstance = this;
}

NetRank::~NetRank() {
  // The comparison keeps an older instance's end from clearing a newer one's pointer.
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

HRESULT NetRank::OnMessage(Message* pMsg) {
  const HRESULT hr = Service::OnMessage(pMsg);
  // The base class handles the message first, and a birth it fails skips the set-up. The death
  // branch runs whatever the base returned; it resets the load state but keeps points and tables.
  if (pMsg != nullptr && pMsg->GetType() == kMsgTaskBirth && hr >= 0) Initialise();
  if (pMsg != nullptr && pMsg->GetType() == kMsgTaskDeath) End();
  return hr;
}

void NetRank::Initialise() {
  RankRecord& r = Record();
  // The mask hides the values from an editor of the process's memory; it
  // is no part of the simulation.
  r.uMask = std::random_device{}();
  r.uLoadState = kState_NotLoaded;
  // Both masked fields must be stored again after a new mask is drawn, or the old bits would
  // unmask to unrelated numbers.
  r.uPoints = Mask(0);
  r.uAcknowledged = Mask(0);
  r.iPendingStake = 0;
  r.bChanged = r.bSeen = false;
  ClearTables();
  LoadAwards();
}

void NetRank::ClearTables() {
  RankRecord& r = Record();
  std::memset(r.awards, 0, sizeof r.awards);
  std::memset(r.thresholds, 0, sizeof r.thresholds);
  std::memset(r.icons, 0, sizeof r.icons);
}

bool NetRank::LoadAwards(const char* pszPath) {
  const QebPtr<QebScript::Datum> root = QebScript::Datum::Load(pszPath);
  if (!root) {
    QEB_ASSERT(root && "Failed to load RankAwards.txt.");
    // With the tables cleared each threshold is 0, so PlacementOf gives placement 1 to any points
    // from 0 up.
    ClearTables();
    return false;
  }
  ReadAwards(root.Get());
  return true;
}

void NetRank::ReadAwards(const QebScript::Datum* pRoot) {
  // Entries that are missing or cannot be read keep the zeros set here, since the loops below
  // report them and move on.
  ClearTables();
  if (pRoot == nullptr) return;
  RankRecord& r = Record();
  char szName[32];
  for (uint32_t b = 0; b < pRoot->GetChildCount(); ++b) {
    const QebScript::Datum* pBlock = pRoot->GetChild(b);
    const char* pszBlock = pBlock != nullptr ? pBlock->GetNameText() : nullptr;
    if (pszBlock == nullptr) {
      QEB_ASSERT(pszBlock != nullptr && "Failed to find game type");
      continue;
    }
    // The result doubles as the row in awards; -1 passes the block on to the other names.
    const int32_t iType = std::strcmp(pszBlock, "Ranked2Player") == 0   ? 0
                          : std::strcmp(pszBlock, "Ranked4Player") == 0 ? 1
                                                                        : -1;
    if (iType >= 0) {
      // Positions 1 to n of a block of n entries; a block of more than six
      // fills the six there are.
      const int32_t iEntries =
          std::min<int32_t>(static_cast<int32_t>(pBlock->GetChildCount()), NETRANK_MAX_POSITIONS);
      for (int32_t i = 1; i <= iEntries; ++i) {
        std::snprintf(szName, sizeof szName, "?Position%d", i);
        int32_t iAward = 0;
        if (FAILED(QebScript::ToNumber(pBlock, szName, iAward))) {
          QEB_ASSERT(false && "Failed to read rank award for position");
          continue;
        }
        // Names count from 1 and the array from 0, so position 1 lands in column 0.
        r.awards[iType][i - 1] = iAward;
      }
    } else if (std::strcmp(pszBlock, "PlacementTable") == 0) {
      const uint32_t numPlacements = pBlock->GetChildCount();
      // Unlike the awards, this table is all or nothing by count: 9 or 11 entries leave all ten
      // thresholds at 0.
      if (numPlacements != static_cast<uint32_t>(NETRANK_MAX_PLACEMENTS)) {
        QEB_ASSERT(numPlacements == NETRANK_MAX_PLACEMENTS && "Wrong number of placements");
        continue;
      }
      for (int32_t i = 1; i <= NETRANK_MAX_PLACEMENTS; ++i) {
        std::snprintf(szName, sizeof szName, "?RankPlacement%d", i);
        int32_t iThreshold = 0;
        if (FAILED(QebScript::ToNumber(pBlock, szName, iThreshold))) {
          QEB_ASSERT(false && "Failed to read rank placement");
          continue;
        }
        r.thresholds[i - 1] = iThreshold;
      }
    } else if (std::strcmp(pszBlock, "PlacementIconTable") == 0) {
      const uint32_t numPlacements = pBlock->GetChildCount();
      if (numPlacements != static_cast<uint32_t>(NETRANK_MAX_PLACEMENTS + 1)) {
        QEB_ASSERT(numPlacements == (NETRANK_MAX_PLACEMENTS + 1) && "Wrong number of placements");
        continue;
      }
      for (int32_t i = 0; i <= NETRANK_MAX_PLACEMENTS; ++i) {
        std::snprintf(szName, sizeof szName, "?RankPlacementIcon%d", i);
        const char* pszIcon = nullptr;
        if (FAILED(QebScript::AsText(pBlock, szName, pszIcon)) || pszIcon == nullptr) {
          QEB_ASSERT(false && "Failed to read rank placement icon");
          continue;
        }
        const size_t len = std::strlen(pszIcon);
        // The longest name accepted is 63 characters, so the copy below fits with its closing 0.
        if (len >= static_cast<size_t>(NETRANK_MAX_ICON_NAME_LEN)) {
          QEB_ASSERT(len < NETRANK_MAX_ICON_NAME_LEN && "Invalid placement icon name");
          continue;
        }
        std::memcpy(r.icons[i], pszIcon, len + 1);
      }
    }
    // A block of any other name is skipped.
  }
}

int32_t NetRank::GetAward(int32_t iGameType, int32_t iPosition) {
  // Bad arguments give 0 without a report, unlike ValidGameType.
  if (iGameType < 0 || iGameType >= eGameTypeMax || iPosition < 1 || iPosition > NETRANK_MAX_POSITIONS) return 0;
  return Record().awards[iGameType][iPosition - 1];
}

int32_t NetRank::GetThreshold(int32_t iPlacement) {
  return iPlacement >= 1 && iPlacement <= NETRANK_MAX_PLACEMENTS ? Record().thresholds[iPlacement - 1] : 0;
}

void NetRank::RequestLoad() {
  // Asking while ready leaves that state, so IsLoaded is false and stakes, awards and uploads are
  // held off until the new read ends. A load already requested or under way is not restarted.
  if (!IsLoading()) Record().uLoadState = kState_RefreshRequested;
}

uint32_t NetRank::GetState() { return Record().uLoadState; }
void NetRank::SetState(uint32_t uState) { Record().uLoadState = uState; }

int32_t NetRank::GetPoints() { return Unmask(Record().uPoints); }

void NetRank::SetPoints(int32_t iPoints) {
  QEB_ASSERT((iPoints >= 0) && "Rank points should be a non-negative number");
  // Negative points are stored as 0. The changed flag is raised even when the new number equals
  // the old one.
  Record().uPoints = Mask(std::max(iPoints, 0));
  Record().bChanged = true;
}

int32_t NetRank::GetAcknowledgedPoints() { return Unmask(Record().uAcknowledged); }

void NetRank::SetAcknowledgedPoints(int32_t iPoints) {
  QEB_ASSERT((iPoints >= 0) && "Rank points should be a non-negative number");
  Record().uAcknowledged = Mask(std::max(iPoints, 0));
}

void NetRank::AcknowledgePoints() {
  // Both fields use the same mask, so the masked value can be copied as it is.
  if (GetPoints() != GetAcknowledgedPoints()) Record().uAcknowledged = Record().uPoints;
}

int32_t NetRank::GetPendingStake() { return Record().iPendingStake; }

bool NetRank::MarkPointsSeen() {
  if (!IsLoaded() || !Record().bChanged) return false;
  Record().bSeen = true;
  return true;
}

bool NetRank::HasChanged() { return Record().bChanged; }

void NetRank::MarkChanged() { Record().bChanged = true; }

uint32_t NetRank::PlacementOf(int32_t iPoints) {
  // Relies on thresholds running from highest to lowest, since the first one reached wins. If the
  // list starts 1000, 800, then 850 points stop at i = 1 and give placement 2. Points below the
  // last threshold still give 10.
  for (int32_t i = 0; i < NETRANK_MAX_PLACEMENTS; ++i)
    if (iPoints >= Record().thresholds[i]) return static_cast<uint32_t>(i + 1);
  return NETRANK_MAX_PLACEMENTS;
}

uint32_t NetRank::GetPlacement(bool bIncludePending) {
  // Added in 64 bits so the sum cannot overflow, then clamped before it is narrowed.
  const int64_t iPoints = static_cast<int64_t>(GetPoints()) + (bIncludePending ? Record().iPendingStake : 0);
  return PlacementOf(static_cast<int32_t>(std::clamp<int64_t>(iPoints, INT32_MIN, INT32_MAX)));
}

int32_t NetRank::GetNextPlacementThreshold() {
  const uint32_t uPlacement = GetPlacement(false);
  // Placement p has its threshold at p - 1, so the next better one is at p - 2: placement 4 reads
  // index 2, the threshold of placement 3.
  return uPlacement <= 1 ? 0 : Record().thresholds[uPlacement - 2];
}

// A negative threshold is raised to 0 first; cast to unsigned it would become a huge number.
uint32_t NetRank::GetLevelPoints() { return static_cast<uint32_t>(std::max(0, GetThreshold(static_cast<int32_t>(GetPlacement(false))))); }

int32_t NetRank::ComparePlacement() {
  if (!IsLoaded()) return 0;
  const uint32_t uNow = PlacementOf(GetPoints());
  const uint32_t uBefore = PlacementOf(GetAcknowledgedPoints());
  // Lower numbers are better, so going from placement 5 to 4 answers 1.
  return uNow < uBefore ? 1 : uNow > uBefore ? 2 : 0;
}

int32_t NetRank::CompareRankLevels(uint32_t uA, uint32_t uB) const {
  if (!IsLoaded() || uA == uB) return 0;
  return uB < uA ? 1 : 2;
}

const char* NetRank::GetPlacementIcon(uint32_t uPlacement) {
  return Record().icons[uPlacement <= static_cast<uint32_t>(NETRANK_MAX_PLACEMENTS) ? uPlacement : 0];
}

void NetRank::ApplyEntryStake(int32_t iGameType) {
  const bool bValid = ValidGameType(iGameType);
  // Cleared before the checks, so a stake left from an earlier match is not carried into this one.
  Record().iPendingStake = 0;
  if (!bValid || !IsLoaded()) return;
  int32_t iWorst = 0;
  // Starting at 0 means a row without negative awards costs nothing, and the function then returns
  // without an upload.
  for (int32_t i = 0; i < NETRANK_MAX_POSITIONS; ++i) iWorst = std::min(iWorst, Record().awards[iGameType][i]);
  if (iWorst >= 0) return;
  const int32_t iPoints = GetPoints();
  const int32_t iNew = std::max(iPoints + iWorst, 0);
  // Records what was really taken, not the full loss. With a worst award of -20, 50 points become
  // 30 with a stake of 20, but 12 points become 0 with a stake of 12.
  Record().iPendingStake = iPoints - iNew;
  SetPoints(iNew);
  // The board holds the reduced points from here on, until AwardPoints uploads the result.
  UploadPoints();
}

void NetRank::AwardPoints(int32_t iGameType, int32_t iPosition, bool bNoAward) {
  const bool bType = ValidGameType(iGameType);
  const bool bPosition = iPosition >= 1 && iPosition <= NETRANK_MAX_POSITIONS;
  QEB_ASSERT(bPosition && "(position >= 1) && (position <= NETRANK_MAX_POSITIONS) Invalid position (1-6)");
  if (!bType || !bPosition || !IsLoaded()) {
    Record().iPendingStake = 0;
    return;
  }
  // After a stake of 20 left 30 points, an award of 30 gives 30 + 30 + 20 = 80, and an award of
  // -20 gives 30, the same as at entry. With bNoAward the stake alone comes back, giving 50.
  const int64_t iNew = static_cast<int64_t>(bNoAward ? 0 : Record().awards[iGameType][iPosition - 1]) + GetPoints() +
                       Record().iPendingStake;
  SetPoints(static_cast<int32_t>(std::clamp<int64_t>(iNew, 0, INT32_MAX)));
  // Cleared once returned, so a second call cannot add it again.
  Record().iPendingStake = 0;
  UploadPoints();
  // The points are already stored and uploaded here; the profile matters only to the tally and the
  // best placement.
  if (!ProfileAvailable()) return;
  const uint32_t uPlacement = GetPlacement(false);
  if (TallyMan* pTally = TallyMan::GetInstance()) {
    UserEventInfo info;
    info.m_infoType = UserEventInfo::kRankReached;
    info.m_Value = uPlacement;
    pTally->TallyUserEvent(info);
  }
  // The player's best placement (1 is the best) is kept in the profile.
  PlayerProfile* pProfile = ProfileMan::GetInstance()->GetWebProfile();
  // Strictly lower, so matching the old best writes nothing.
  if (uPlacement < pProfile->GetHighestRank()) pProfile->SetHighestRank(uPlacement);
}

void NetRank::UploadPoints() {
  // Before the load is done the local points are not the board's, so they must not be written to
  // it.
  if (IsLoaded()) NetLeaderboards::GetInstance()->WriteScore(kRankedBoard, "Points", GetPoints());
}

float NetRank::LogicalUpdate(float fTime) {
  Service::LogicalUpdate(fTime);
  RankRecord& r = Record();
  // Has to come before the early return below, or a change seen in the ready state would never be
  // cleared.
  if (r.bSeen) r.bChanged = r.bSeen = false;
  NetLeaderboards* pBoards = NetLeaderboards::GetInstance();
  if (r.uLoadState == kState_Ready || pBoards == nullptr || !ProfileAvailable()) return kLogicUpdateDelay;
  switch (r.uLoadState) {
    case kState_RefreshRequested: {
      // The state stays as it is while the boards are busy, so the request is tried again on the
      // next update.
      if (!pBoards->IsIdle()) break;
      bool bWaiting = false;
      pBoards->ReadLeaderboard(kRankedBoard, "MyScore", 1, true, bWaiting);
      // An error is looked at first, then a read that has to wait, then one under way. If none
      // applies the state is unchanged and the next update asks again.
      if (pBoards->GetLastError() != 0)
        r.uLoadState = kState_NotLoaded;
      else if (bWaiting)
        r.uLoadState = kState_Retry;
      else if (!pBoards->IsIdle())
        r.uLoadState = kState_Requesting;
      break;
    }
    case kState_Retry:
      if (pBoards->GetLastError() != 0) {
        r.uLoadState = kState_NotLoaded;
        return kRetryDelay;
      }
      // Once the boards are idle the read is issued afresh through the refresh state.
      if (pBoards->IsIdle()) r.uLoadState = kState_RefreshRequested;
      break;
    case kState_Requesting: {
      if (!pBoards->IsIdle()) break;
      // A read that failed leaves the points unknown: taking them as 0
      // would upload 0 over the board's points at the next match.
      if (pBoards->GetReadBoard() != kRankedBoard || pBoards->GetLastError() != 0) {
        r.uLoadState = kState_NotLoaded;
        break;
      }
      const NetLeaderboards::Entry* pEntry = pBoards->FindRow(PrimaryGamerCode());
      // After a successful read, a missing row counts as 0 points, and a negative score is raised
      // to 0.
      const int32_t iPoints = pEntry != nullptr ? std::max(pEntry->iScore, 0) : 0;
      SetPoints(iPoints);
      // Setting both to the same number makes ComparePlacement answer 0 after a load, so loading
      // does not show as a promotion. SetPoints has still raised the changed flag.
      SetAcknowledgedPoints(iPoints);
      r.uLoadState = kState_Ready;
      break;
    }
    // Not loaded ends up here and stays so until RequestLoad is called; a failed read is not
    // repeated by itself.
    default: break;
  }
  return kLogicUpdateDelay;
}

void NetRank::SetThresholds(const uint32_t (&thresholds)[kNumLevels]) {
  for (uint32_t i = 0; i < kNumLevels; ++i) Record().thresholds[i] = static_cast<int32_t>(thresholds[i]);
}

void NetRank::SetPoints(uint32_t uPoints, uint32_t uPendingStake) {
  // This overload stores the numbers as given, without the clamp or the changed flag of the
  // one-argument form.
  Record().uPoints = Mask(static_cast<int32_t>(uPoints));
  Record().iPendingStake = static_cast<int32_t>(uPendingStake);
}

void NetRank::Reset() {
  RankRecord& r = Record();
  // The mask and the tables are kept, unlike in Initialise, so thresholds set beforehand still
  // apply.
  r.uLoadState = kState_NotLoaded;
  r.uPoints = r.uAcknowledged = Mask(0);
  r.iPendingStake = 0;
  r.bChanged = r.bSeen = false;
}
