// The received events of a remote turn, waiting for the tick that
// simulates their frame: a fixed list of 10,240 entries. A new entry takes
// the lowest free slot; each owns a copy of its bytes (length + 1, so that
// an event without data owns one too).
//
// Each tick the receiver purges the entries of frames already passed,
// advances its expected sequence over at most ten entries received without
// a gap (the newest of their frames is the last complete frame, up to which
// the clock may run), and takes out the entries due in this frame in the
// order of their sequence numbers (the sender's order, whatever order they
// came in).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class NetEventList {
 public:
  static constexpr uint32_t kCapacity = 10240;
  static constexpr uint32_t kMaxAdvance = 10;
  // The most bytes an entry hands out when it is taken.
  static constexpr uint32_t kMaxTaken = 2048;

  NetEventList();

  // False (nothing kept) when every entry is in use.
  bool Add(int32_t iType, int32_t iFrame, uint32_t uSequence, const uint8_t* pData, uint32_t uLength);
  // Frees the entries of frames below iFrame.
  void Purge(int32_t iFrame);
  // Consumes the entries whose sequence follows uSequence, at most
  // kMaxAdvance of them, stopping at the first gap; when one was found
  // iLastComplete gets the frame of the last. Answers how many.
  uint32_t Advance(uint32_t& uSequence, int32_t& iLastComplete) const;
  // The entry of that frame with the lowest sequence number (the lowest
  // slot among equal ones), copied out (type, bytes at pOut, which holds
  // kMaxTaken bytes, and length) and freed. An entry longer than
  // kMaxTaken is reported and left to be purged. False when none is due.
  bool TakeDue(int32_t iFrame, int32_t& iType, uint8_t* pOut, uint32_t& uLength);
  void Clear();
  uint32_t GetActiveCount() const { return m_uActive; }

 private:
  struct Entry {
    bool bActive = false;
    int32_t iType = 0;
    int32_t iFrame = 0;
    uint32_t uSequence = 0;
    std::unique_ptr<uint8_t[]> pData;
    uint32_t uLength = 0;
  };
  void Free(Entry& entry);

  std::vector<Entry> m_Entries;
  uint32_t m_uActive = 0;
  // Every slot below this one is in use.
  uint32_t m_uFirstFree = 0;
  // Slots of the frame being taken, found in one pass: the next one to try.
  int32_t m_iDueFrame = 0;
  std::vector<uint32_t> m_Due;
  size_t m_uDueNext = 0;
  bool m_bDueValid = false;
};
