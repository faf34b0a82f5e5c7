#include "game/tasktree/TickSums.h"

#include <bit>
#include <cstring>
#include <ctime>
#include <vector>

#include "game/tasktree/TaskMan.h"
#include "game/tasktree/TaskObject.h"
#include "qeb/xbase/QebUncheckedReads.h"

namespace {

uint32_t FnvWord(uint32_t uHash, uint32_t uWord) {
  for (uint32_t i = 0; i < 4; ++i) uHash = (uHash ^ ((uWord >> (8 * i)) & 0xFF)) * 16777619u;
  return uHash;
}

constexpr uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
constexpr uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
constexpr uint64_t kPrime3 = 0x165667B19E3779F9ull;

QEB_UNCHECKED constexpr uint64_t RotateLeft(uint64_t u, int iBits) {
  return (u << iBits) | (u >> (64 - iBits));
}

// The little-endian word at p, read as one load: a tick hashes the whole
// logical state, and eight checked byte reads per word were most of that
// time in the sanitised build. The value is sys::LoadLE64's on every host.
QEB_UNCHECKED inline uint64_t LoadWord(const uint8_t* p) {
  uint64_t u;
  std::memcpy(&u, p, sizeof u);
  if constexpr (std::endian::native == std::endian::big) u = __builtin_bswap64(u);
  return u;
}

// The word at p of a part stripe with uLeft bytes from p on, the bytes past
// the end read as zeros. (Put together in a register: a copy to a padded
// buffer read back by words stalled the loads, most of a small object's
// time.)
QEB_UNCHECKED inline uint64_t TailWord(const uint8_t* p, uint32_t uLeft) {
  if (uLeft >= 8) return LoadWord(p);
  uint64_t u = 0;
  for (uint32_t k = 0; k < uLeft; ++k) u |= static_cast<uint64_t>(p[k]) << (8 * k);
  return u;
}

QEB_UNCHECKED uint64_t Avalanche(uint64_t u) {
  u ^= u >> 33;
  u *= kPrime2;
  u ^= u >> 29;
  u *= kPrime3;
  u ^= u >> 32;
  return u;
}

// CRC-32C (the Castagnoli polynomial, reflected), without the usual
// inversions: a lane's value after one more little-endian word, a byte at a
// time from the lowest, as the processors' CRC-32C instruction gives it.
struct Crc32cTable {
  uint32_t a[256];
  constexpr Crc32cTable() : a() {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1u) ? (c >> 1) ^ 0x82F63B78u : c >> 1;
      a[i] = c;
    }
  }
};
constexpr Crc32cTable kCrc32c;

QEB_UNCHECKED inline uint32_t Crc32cWord(uint32_t uLane, uint64_t uWord) {
  for (int k = 0; k < 8; ++k)
    uLane = kCrc32c.a[(uLane ^ static_cast<uint32_t>(uWord >> (8 * k))) & 0xFFu] ^ (uLane >> 8);
  return uLane;
}

constexpr uint32_t kLaneStarts[4] = {0x9E3779B9u, 0x85EBCA77u, 0xC2B2AE3Du, 0x27D4EB2Fu};

// The four lanes merged with the length.
QEB_UNCHECKED inline uint64_t MergeLanes(uint64_t a, uint64_t b, uint64_t c, uint64_t d, uint32_t uSize) {
  return Avalanche(((a << 32) | b) ^ RotateLeft(((c << 32) | d) * kPrime1 + uSize, 29));
}

// Four lanes over 32-byte stripes, each lane a CRC-32C of its own word of
// every stripe; the last part stripe is padded with zeros. With the
// instruction the lanes run side by side, about 8 bytes a cycle.
template <uint32_t (*step)(uint32_t, uint64_t)>
[[gnu::always_inline]] QEB_UNCHECKED inline uint64_t LaneHash(const uint8_t* p, uint32_t uSize) {
  uint32_t a = kLaneStarts[0], b = kLaneStarts[1], c = kLaneStarts[2], d = kLaneStarts[3];
  uint32_t i = 0;
  for (; i + 32 <= uSize; i += 32) {
    a = step(a, LoadWord(p + i));
    b = step(b, LoadWord(p + i + 8));
    c = step(c, LoadWord(p + i + 16));
    d = step(d, LoadWord(p + i + 24));
  }
  if (i < uSize) {
    const uint32_t uLeft = uSize - i;
    a = step(a, TailWord(p + i, uLeft));
    b = step(b, TailWord(p + i + 8, uLeft > 8 ? uLeft - 8 : 0));
    c = step(c, TailWord(p + i + 16, uLeft > 16 ? uLeft - 16 : 0));
    d = step(d, TailWord(p + i + 24, uLeft > 24 ? uLeft - 24 : 0));
  }
  return MergeLanes(a, b, c, d, uSize);
}

#if defined(__x86_64__)
[[gnu::target("sse4.2")]] QEB_UNCHECKED inline uint32_t Crc32cInstructionWord(uint32_t uLane,
                                                                              uint64_t uWord) {
  return static_cast<uint32_t>(__builtin_ia32_crc32di(uLane, uWord));
}
[[gnu::target("sse4.2")]] QEB_UNCHECKED uint64_t LaneHashWithInstruction(const uint8_t* p, uint32_t uSize) {
  return LaneHash<&Crc32cInstructionWord>(p, uSize);
}
const bool g_bCrcInstruction = __builtin_cpu_supports("sse4.2");
#endif

QEB_UNCHECKED uint64_t LaneHashByTable(const uint8_t* p, uint32_t uSize) {
  return LaneHash<&Crc32cWord>(p, uSize);
}

}  // namespace

// The lanes read only the range checked here: the sanitisers' check of
// every word made a tick's hash of the whole state six times as slow.
uint64_t TickSums::HashBytesByTable(const uint8_t* p, uint32_t uSize) {
  QebCheckReadable(p, uSize);
  return LaneHashByTable(p, uSize);
}

uint64_t TickSums::HashBytes(const uint8_t* p, uint32_t uSize) {
  QebCheckReadable(p, uSize);
#if defined(__x86_64__)
  if (g_bCrcInstruction) return LaneHashWithInstruction(p, uSize);
#endif
  return LaneHashByTable(p, uSize);
}

uint64_t TickSums::ObjectHash(TaskObject* pObject, std::vector<uint8_t>& buffer, uint32_t* pDataSize) {
  const uint32_t uSize = pObject->GetDataSize();
  if (pDataSize != nullptr) *pDataSize = uSize;
  if (buffer.size() < uSize) buffer.resize(uSize);
  const uint32_t uSaved = pObject->SaveSummedData(buffer.data());
  return HashBytes(buffer.data(), uSaved <= uSize ? uSaved : uSize);
}

TickSums::KeptOrder TickSums::s_Order;

namespace {
// An object's part of the state hash: its bytes' hash mixed with its place
// among the logical objects in snapshot order. For each place the mix is
// one to one, so a change of any one object always changes the state hash,
// and the same hashes at other places give other parts. The parts are
// added up: an object read again changes the sum by its own part alone,
// and the objects whose hashes are kept cost nothing a tick.
inline uint64_t PlacePart(uint32_t uPlace, uint64_t uObjectHash) {
  return Avalanche(uObjectHash + (static_cast<uint64_t>(uPlace) + 1) * kPrime1);
}
}  // namespace

void TickSums::Walk::Start() {
  uSum = 0;
  uIndex = 0;
}

inline void TickSums::Walk::Add(uint64_t uObjectHash) {
  uSum += PlacePart(uIndex, uObjectHash);
  ++uIndex;
}

void TickSums::HashTree(TaskObject* pObject, Walk& walk) {
  if (pObject == nullptr || !pObject->HasLogicalData()) return;
  walk.Add(ObjectHash(pObject, walk.buffer));
  for (TaskObject* pChild = pObject->GetFirstChild(); pChild != nullptr; pChild = pChild->GetNextSibling())
    HashTree(pChild, walk);
}

void TickSums::OrderTree(TaskObject* pObject, std::vector<OrderEntry>& order) {
  if (pObject == nullptr) return;
  const bool bLogical = pObject->HasLogicalData();
  order.push_back({pObject, 0, 0, bLogical, false});
  if (!bLogical) return;
  for (TaskObject* pChild = pObject->GetFirstChild(); pChild != nullptr; pChild = pChild->GetNextSibling())
    OrderTree(pChild, order);
}

// The order made again: an object that was in the old one at the place it
// holds, with its data in the snapshot as it was, keeps its hash and mark.
// The sum of the parts is made again from the hashes (a new object's, 0
// until it is read, is marked and read in the same tick).
void TickSums::MakeOrder(TaskObject* pRoot) {
  std::vector<OrderEntry> old = std::move(s_Order.entries);
  std::vector<uint8_t> oldMarks = std::move(s_Marks);
  s_Order.entries.clear();
  OrderTree(pRoot, s_Order.entries);
  const size_t uCount = s_Order.entries.size();
  // Whole words of marks, the padding never marked: the walk looks at eight
  // marks at a time.
  s_Marks.assign((uCount + 7) / 8 * 8, 0);
  uint64_t uSum = 0;
  uint32_t uPlace = 0;
  for (uint32_t i = 0; i < uCount; ++i) {
    OrderEntry& entry = s_Order.entries[i];
    s_Marks[i] = 1;
    const uint32_t uWas = entry.pObject->m_uTickSumSlot;
    if (uWas < old.size() && old[uWas].pObject == entry.pObject && old[uWas].bLogical == entry.bLogical) {
      entry.uHash = old[uWas].uHash;
      entry.bKept = old[uWas].bKept;
      s_Marks[i] = oldMarks[uWas];
    }
    entry.pObject->m_uTickSumSlot = i;
    entry.uPlace = uPlace;
    if (entry.bLogical) {
      uSum += PlacePart(uPlace, entry.uHash);
      ++uPlace;
    }
  }
  s_Order.uSum = uSum;
  s_Order.uLogicalCount = uPlace;
  s_Order.pRoot = pRoot;
  s_Order.uTreeEdits = TaskMan::GetTreeEdits();
  s_Order.bValid = true;
}

uint32_t TickSums::Finish(uint64_t uSum, uint32_t uObjects, uint32_t uTick) {
  const uint64_t uHash = Avalanche(uSum ^ (kPrime3 ^ (static_cast<uint64_t>(uTick) * kPrime1)) ^
                                   RotateLeft(uObjects * kPrime2, 31));
  return static_cast<uint32_t>(uHash ^ (uHash >> 32));
}

uint32_t TickSums::StateHash(uint32_t uTick, TaskObject* pRoot) {
  thread_local Walk t_Walk;
  t_Walk.Start();
  HashTree(pRoot, t_Walk);
  return Finish(t_Walk.uSum, t_Walk.uIndex, uTick);
}

uint32_t TickSums::KeptStateHash(uint32_t uTick, TaskObject* pRoot, bool bCheck, uint32_t* pStale,
                                 uint32_t* pFirstStale, const char** ppszFirstStaleClass) {
  static std::vector<uint8_t> s_Buffer;
  uint32_t uStale = 0, uFirstStale = kNoObject;
  const char* pszFirstStaleClass = "";
  const auto countStale = [&](TaskObject* pObject, uint32_t uPlace) {
    ++uStale;
    if (uFirstStale == kNoObject) {
      uFirstStale = uPlace;
      pszFirstStaleClass = pObject->GetClass()->GetClassInfo()->pszName;
    }
  };
  // The tree's snapshot order, kept while no link changes. Only the marked
  // objects are read: those written since they were read, and those whose
  // hash is not kept (their mark stays), besides the sweep's and, with the
  // check, all. An object whose logical data came or went since (its subtree
  // joins or leaves the order) has the order made again.
  for (;;) {
    // A root never ordered (its place is still none) is a new object, though
    // it may stand at a freed root's address with no tree edit between.
    if (s_Order.pRoot != pRoot || s_Order.uTreeEdits != TaskMan::GetTreeEdits() || !s_Order.bValid ||
        (pRoot != nullptr && pRoot->m_uTickSumSlot == kNoSlot))
      MakeOrder(pRoot);
    uint64_t uSum = s_Order.uSum;
    OrderEntry* pEntries = s_Order.entries.data();
    uint8_t* pMarks = s_Marks.data();
    const size_t uCount = s_Order.entries.size();
    // The sweep's places this tick: every s_uSweepTicks-th from the tick's
    // own, so that each kept hash is read again within that many ticks.
    const size_t uSweepStep = s_uSweepTicks != 0 ? s_uSweepTicks : uCount + 1;
    size_t uNextSwept = s_uSweepTicks != 0 ? uTick % s_uSweepTicks : uCount;
    // The marked objects are spread over the heap and mostly cold in the
    // caches: their first lines are asked for together before any is read,
    // so that their loads overlap instead of waiting one after another.
    if (!bCheck)
      for (size_t w = 0; w < uCount; w += 8) {
        uint64_t uWord;
        std::memcpy(&uWord, pMarks + w, sizeof uWord);
        for (; uWord != 0; uWord &= uWord - 1) {
          const size_t i = w + static_cast<size_t>(std::countr_zero(uWord)) / 8;
          if (i < uCount) __builtin_prefetch(pEntries[i].pObject);
        }
      }
    bool bRemade = false;
    for (size_t w = 0; w < uCount && !bRemade; w += 8) {
      uint64_t uWord;
      std::memcpy(&uWord, pMarks + w, sizeof uWord);
      if (uWord == 0 && !bCheck && uNextSwept >= w + 8) continue;
      const size_t uEnd = w + 8 < uCount ? w + 8 : uCount;
      for (size_t i = w; i < uEnd; ++i) {
        const bool bSwept = i == uNextSwept;
        if (bSwept) uNextSwept += uSweepStep;
        const bool bMarked = pMarks[i] != 0;
        if (!bMarked && !bCheck && !bSwept) continue;
        OrderEntry& entry = pEntries[i];
        // A kept hash that no mark has called in: it should still hold.
        const bool bTrusted = entry.bKept && !bMarked;
        TaskObject* pObject = entry.pObject;
        const bool bLogical = pObject->HasLogicalData();
        if (bLogical != entry.bLogical) {
          if (bTrusted) countStale(pObject, entry.uPlace);
          bRemade = true;
          break;
        }
        // Cleared before the read: a mark made while the object is read
        // stays for the next tick.
        pMarks[i] = 0;
        if (!bLogical) {
          entry.bKept = true;
          continue;
        }
        // A pool's spare out of play keeps its data until its flags change or
        // a restore writes it, and an object that marks its writes keeps it
        // until it marks one: its hash is kept.
        const uint8_t uFlags = pObject->GetFlags();
        if (uFlags & TaskObject::kActive) pObject->m_bTickSumInPlay = true;
        uint32_t uDataSize = 0;
        const uint64_t uFresh = ObjectHash(pObject, s_Buffer, &uDataSize);
        if (uFresh != entry.uHash) {
          if (bTrusted) countStale(pObject, entry.uPlace);
          uSum += PlacePart(entry.uPlace, uFresh) - PlacePart(entry.uPlace, entry.uHash);
          entry.uHash = uFresh;
        }
        // Logical data that is the flags byte alone changes only with the
        // flags, and every change of the flags marks the object.
        entry.bKept = ((uFlags & TaskObject::kActive) == 0 && pObject->KeepsDataWhileResting()) ||
                      uDataSize == TaskObject::kBaseSnapshotDataSize || pObject->MarksLogicalWrites();
        if (!entry.bKept) pMarks[i] = 1;
      }
    }
    s_Order.uSum = uSum;
    if (!bRemade) break;
    s_Order.bValid = false;
  }
  if (pStale != nullptr) *pStale = uStale;
  if (pFirstStale != nullptr) *pFirstStale = uFirstStale;
  if (ppszFirstStaleClass != nullptr) *ppszFirstStaleClass = pszFirstStaleClass;
  return Finish(s_Order.uSum, s_Order.uLogicalCount, uTick);
}

uint32_t TickSums::Chain(uint32_t uChain, uint32_t uHash) { return FnvWord(uChain, uHash); }

bool TickSums::Open(const std::string& strPath) {
  Close();
  s_pFile = std::fopen(strPath.c_str(), "w");
  s_uRound = 0;
  return s_pFile != nullptr;
}

void TickSums::Close() {
  if (s_pFile != nullptr) std::fclose(s_pFile);
  s_pFile = nullptr;
  s_bRunning = false;
  s_bOverAfterTick = false;
}

void TickSums::SetCheck(uint32_t uEveryTicks, ReportHook pfnReport) {
  s_uCheckEvery = uEveryTicks;
  s_pfnReport = pfnReport;
  s_uCheckedTicks = 0;
  s_uStaleTicks = 0;
}

void TickSums::OnRoundRunning(uint32_t uLogicalFrame) {
  s_bRunning = true;
  s_bOverAfterTick = false;
  s_uStartFrame = uLogicalFrame;
  s_uLastFrame = uLogicalFrame;
  s_uChain = kChainStart;
  ++s_uRound;
}

void TickSums::OnRoundOver() {
  if (s_bRunning) s_bOverAfterTick = true;
}

void TickSums::AfterTick(TaskMan& rTaskMan) {
  if (s_pFile == nullptr || !s_bRunning) return;
  const uint32_t uFrame = rTaskMan.GetLogicalFrame();
  // The tick that set the round running is the round's start; a paused
  // tick (the frame stands still) adds nothing.
  if (uFrame > s_uStartFrame && uFrame != s_uLastFrame) {
    s_uLastFrame = uFrame;
    const uint32_t uTick = uFrame - s_uStartFrame - 1;
    const bool bCheck = s_uCheckEvery != 0 && uTick % s_uCheckEvery == 0;
    uint32_t uStale = 0, uFirstStale = kNoObject;
    const char* pszClass = "";
    timespec start{};
    const bool bTimed = s_bTimed && uTick % kTimedEvery == 0;
    if (bTimed) ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
    const uint32_t uHash = KeptStateHash(uTick, rTaskMan.GetRoot(), bCheck, &uStale, &uFirstStale, &pszClass);
    if (bTimed) {
      timespec end{};
      ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
      s_dHashSeconds += static_cast<double>(end.tv_sec - start.tv_sec) +
                        static_cast<double>(end.tv_nsec - start.tv_nsec) * 1e-9;
      ++s_uTimedTicks;
    }
    if (bCheck) ++s_uCheckedTicks;
    if (uStale != 0) {
      ++s_uStaleTicks;
      if (s_pfnReport != nullptr) s_pfnReport(s_uRound, uTick, uStale, uFirstStale, pszClass);
    }
    s_uChain = Chain(s_uChain, uHash);
    std::fprintf(s_pFile, "%u %u %08x %08x\n", s_uRound, uTick, uHash, s_uChain);
  }
  if (s_bOverAfterTick) {
    s_bRunning = false;
    s_bOverAfterTick = false;
    std::fflush(s_pFile);
  }
}
