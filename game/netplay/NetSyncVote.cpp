/*
 * Turns gathered state hashes and bribes into one elected device code. Elect tries the bribes
 * first and falls back to counting equal hashes; the flag it adds to the returned bribe tells
 * which pass decided. MasterOf then settles the ballots, and no state is kept between calls.
 */
#include "game/netplay/NetSyncVote.h"

#include <algorithm>

#include "qeb/xbase/QebAssert.h"

NetSyncVote::Ballot NetSyncVote::Elect(std::vector<Summary> summaries) {
  std::stable_sort(summaries.begin(), summaries.end(),
                   [](const Summary& a, const Summary& b) { return a.uDeviceCode < b.uDeviceCode; });
  // The cut follows the sort, so it drops the highest device codes whatever the arrival order, and
  // keeps the indexes inside counts.
  if (summaries.size() > kMaxTeamsPerRound) {
    QEB_ASSERT(!"g_Dockets.GetTailSize() <= kMaxTeamsPerRound");
    summaries.resize(kMaxTeamsPerRound);
  }
  Ballot ballot;
  if (summaries.empty()) return ballot;
  // Bribe pass: the one highest bribe wins; a tie leaves nobody.
  uint32_t uBest = 0;
  int32_t iWinner = -1;
  for (size_t i = 0; i < summaries.size(); ++i) {
    if (summaries[i].uBribe > uBest) {
      uBest = summaries[i].uBribe;
      iWinner = static_cast<int32_t>(i);
    } else if (summaries[i].uBribe == uBest) {
      iWinner = -1;
    }
  }
  if (iWinner >= 0) {
    ballot.uElect = summaries[iWinner].uDeviceCode;
    ballot.uBribe = uBest + kBribeDecided;
    return ballot;
  }
  // Majority pass: a summary held by k devices counts 2k for each.
  uint32_t counts[kMaxTeamsPerRound] = {};
  for (size_t i = 0; i < summaries.size(); ++i)
    for (size_t j = 0; j < summaries.size(); ++j)
      if (summaries[i].uStateHash == summaries[j].uStateHash) counts[i] += 2;
  uint32_t uTop = 0;
  iWinner = -1;
  // Hashes A, B, B count 2, 4, 4: index 0 leads, index 1 clears it and index 2 takes over, so B's
  // second holder is elected.
  for (size_t i = 0; i < summaries.size(); ++i) {
    if (counts[i] <= uTop) continue;
    if (iWinner < 0) {
      iWinner = static_cast<int32_t>(i);
      uTop = counts[i];
    } else if (summaries[iWinner].uStateHash != summaries[i].uStateHash) {
      iWinner = -1;
    }
  }
  if (iWinner < 0) iWinner = 0;  // a scan that ends on a tie keeps the first
  ballot.uElect = summaries[iWinner].uDeviceCode;
  ballot.uBribe = uBest + kMajorityDecided;
  return ballot;
}

// An empty list matches, as the loop never reaches front().
bool NetSyncVote::AllMatch(const std::vector<Summary>& summaries) {
  for (const Summary& s : summaries)
    if (s.uStateHash != summaries.front().uStateHash) return false;
  return true;
}

uint64_t NetSyncVote::MasterOf(std::vector<std::pair<uint64_t, uint64_t>> ballots) {
  if (ballots.empty()) return 0;
  return std::min_element(ballots.begin(), ballots.end())->second;
}
