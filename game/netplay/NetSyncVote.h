// The state repair's election of the device whose state the others copy.
//
// Each device's summary ("SyncTest": its device code, StateHash and bribe)
// is gathered by every device. The bribe pass elects the one highest bribe
// (a tie elects nobody); without a winner the majority pass elects a device
// holding the most common summary. Both passes depend on the order of the
// summaries, so they are sorted by device code first: every device that
// gathered the same summaries, in whatever order they came, elects the same
// master (an election in the order of arrival could leave two devices each
// waiting for the other's blocks).
#pragma once

#include <cstdint>
#include <vector>

class NetSyncVote {
 public:
  // A vote keeps tables for this many devices (a match has no more devices
  // than teams); further summaries are left out of it.
  static constexpr uint32_t kMaxTeamsPerRound = 6;
  static constexpr uint32_t kBribeDecided = 0x80000000u;
  static constexpr uint32_t kMajorityDecided = 0x40000000u;

  struct Summary {
    uint64_t uDeviceCode = 0;
    uint32_t uStateHash = 0;
    uint32_t uBribe = 0;
  };
  struct Ballot {
    uint64_t uElect = 0;
    // kBribeDecided + the highest bribe, or kMajorityDecided + it.
    uint32_t uBribe = 0;
  };

  // Sorts the summaries by device code and elects.
  static Ballot Elect(std::vector<Summary> summaries);
  // Whether every summary holds the first's StateHash.
  static bool AllMatch(const std::vector<Summary>& summaries);
  // The master of the gathered ballots: the one the lowest device code
  // cast, each given as (device code, elected code).
  static uint64_t MasterOf(std::vector<std::pair<uint64_t, uint64_t>> ballots);
};
