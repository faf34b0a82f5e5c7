#include "game/tasktree/TickSums.h"

#include <bit>
#include <cstring>
#include <vector>

#include "game/tasktree/TaskMan.h"
#include "game/tasktree/TaskObject.h"

namespace {

uint32_t FnvWord(uint32_t uHash, uint32_t uWord) {
  for (uint32_t i = 0; i < 4; ++i) uHash = (uHash ^ ((uWord >> (8 * i)) & 0xFF)) * 16777619u;
  return uHash;
}

constexpr uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
constexpr uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
constexpr uint64_t kPrime3 = 0x165667B19E3779F9ull;

constexpr uint64_t RotateLeft(uint64_t u, int iBits) { return (u << iBits) | (u >> (64 - iBits)); }

constexpr uint64_t LaneStep(uint64_t uLane, uint64_t uWord) {
  return RotateLeft(uLane + uWord * kPrime2, 31) * kPrime1;
}

// The little-endian word at p, read as one load: a tick hashes the whole
// logical state, and eight checked byte reads per word were most of that
// time in the sanitised build. The value is sys::LoadLE64's on every host.
inline uint64_t LoadWord(const uint8_t* p) {
  uint64_t u;
  std::memcpy(&u, p, sizeof u);
  if constexpr (std::endian::native == std::endian::big) u = __builtin_bswap64(u);
  return u;
}

uint64_t Avalanche(uint64_t u) {
  u ^= u >> 33;
  u *= kPrime2;
  u ^= u >> 29;
  u *= kPrime3;
  u ^= u >> 32;
  return u;
}

}  // namespace

// Four lanes over 32-byte stripes (each lane a multiply chain of its own, so
// the processor runs them side by side), then the last words and bytes into
// the merged value. Little-endian loads and unsigned arithmetic only: the same
// bytes give the same hash on every build.
uint64_t TickSums::HashBytes(const uint8_t* p, uint32_t uSize) {
  uint64_t a = kPrime1 + kPrime2, b = kPrime2, c = 0, d = 0 - kPrime1;
  uint32_t i = 0;
  for (; i + 32 <= uSize; i += 32) {
    a = LaneStep(a, LoadWord(p + i));
    b = LaneStep(b, LoadWord(p + i + 8));
    c = LaneStep(c, LoadWord(p + i + 16));
    d = LaneStep(d, LoadWord(p + i + 24));
  }
  uint64_t uHash = RotateLeft(a, 1) + RotateLeft(b, 7) + RotateLeft(c, 12) + RotateLeft(d, 18) + uSize;
  for (; i + 8 <= uSize; i += 8)
    uHash = RotateLeft(uHash ^ LaneStep(0, LoadWord(p + i)), 27) * kPrime1 + kPrime3;
  for (; i < uSize; ++i) uHash = RotateLeft(uHash ^ (p[i] * kPrime3), 11) * kPrime1;
  return Avalanche(uHash);
}

uint64_t TickSums::ObjectHash(TaskObject* pObject, std::vector<uint8_t>& buffer) {
  const uint32_t uSize = pObject->GetDataSize();
  if (buffer.size() < uSize) buffer.resize(uSize);
  const uint32_t uSaved = pObject->SaveData(buffer.data());
  return HashBytes(buffer.data(), uSaved <= uSize ? uSaved : uSize);
}

void TickSums::HashObjectInto(TaskObject* pObject, Walk& walk) {
  uint64_t uObjectHash = 0;
  // A pool's spare out of play keeps its data until its flags change or a
  // restore writes it, and an object that marks its writes keeps it until it
  // marks one: its hash is kept.
  const uint8_t uFlags = pObject->GetFlags();
  if (walk.bUseKept && (uFlags & TaskObject::kActive)) pObject->m_bTickSumInPlay = true;
  const bool bResting = ((uFlags & TaskObject::kActive) == 0 && pObject->KeepsDataWhileResting()) ||
                        pObject->MarksLogicalWrites();
  if (walk.bUseKept && bResting && pObject->m_bTickSumKept && pObject->m_uTickSumFlags == uFlags) {
    uObjectHash = pObject->m_uTickSumHash;
    if (walk.bCheckKept) {
      const uint64_t uFresh = ObjectHash(pObject, walk.buffer);
      if (uFresh != uObjectHash) {
        ++walk.uStale;
        if (walk.uFirstStale == kNoObject) {
          walk.uFirstStale = walk.uIndex;
          walk.pszFirstStaleClass = pObject->GetClass()->GetClassInfo()->pszName;
        }
        uObjectHash = uFresh;
      }
    }
  } else {
    uObjectHash = ObjectHash(pObject, walk.buffer);
  }
  if (walk.bUseKept) {
    pObject->m_uTickSumHash = uObjectHash;
    pObject->m_uTickSumFlags = uFlags;
    pObject->m_bTickSumKept = bResting;
  }
  walk.uHash = RotateLeft(walk.uHash ^ uObjectHash, 29) * kPrime1 + kPrime2;
  ++walk.uIndex;
}

void TickSums::HashTree(TaskObject* pObject, Walk& walk) {
  if (pObject == nullptr || !pObject->HasLogicalData()) return;
  HashObjectInto(pObject, walk);
  for (TaskObject* pChild = pObject->GetFirstChild(); pChild != nullptr; pChild = pChild->GetNextSibling())
    HashTree(pChild, walk);
}

void TickSums::OrderTree(TaskObject* pObject, std::vector<OrderEntry>& order) {
  if (pObject == nullptr) return;
  const bool bLogical = pObject->HasLogicalData();
  order.push_back({pObject, bLogical});
  if (!bLogical) return;
  for (TaskObject* pChild = pObject->GetFirstChild(); pChild != nullptr; pChild = pChild->GetNextSibling())
    OrderTree(pChild, order);
}

uint32_t TickSums::Finish(const Walk& walk) {
  const uint64_t uHash = Avalanche(walk.uHash ^ walk.uIndex);
  return static_cast<uint32_t>(uHash ^ (uHash >> 32));
}

uint32_t TickSums::StateHash(uint32_t uTick, TaskObject* pRoot) {
  thread_local Walk t_Walk;
  t_Walk.Start(uTick, false, false);
  HashTree(pRoot, t_Walk);
  return Finish(t_Walk);
}

uint32_t TickSums::KeptStateHash(uint32_t uTick, TaskObject* pRoot, bool bCheck, uint32_t* pStale,
                                 uint32_t* pFirstStale, const char** ppszFirstStaleClass) {
  thread_local Walk t_Walk;
  // The tree's snapshot order, kept while no link changes: the objects are
  // then read from a list, the next ones fetched ahead, instead of one
  // pointer after another. An object whose logical data came or went since
  // (its subtree joins or leaves the order) has the order made again.
  thread_local KeptOrder t_Order;
  for (;;) {
    if (t_Order.pRoot != pRoot || t_Order.uTreeEdits != TaskMan::GetTreeEdits() || !t_Order.bValid) {
      t_Order.entries.clear();
      OrderTree(pRoot, t_Order.entries);
      t_Order.pRoot = pRoot;
      t_Order.uTreeEdits = TaskMan::GetTreeEdits();
      t_Order.bValid = true;
    }
    t_Walk.Start(uTick, true, bCheck);
    const OrderEntry* pEntries = t_Order.entries.data();
    const size_t uCount = t_Order.entries.size();
    constexpr size_t kAhead = 8;
    size_t i = 0;
    for (; i < uCount; ++i) {
      if (i + kAhead < uCount) __builtin_prefetch(pEntries[i + kAhead].pObject);
      TaskObject* pObject = pEntries[i].pObject;
      const bool bLogical = pObject->HasLogicalData();
      if (bLogical != pEntries[i].bLogical) break;
      if (bLogical) HashObjectInto(pObject, t_Walk);
    }
    if (i == uCount) break;
    t_Order.bValid = false;
  }
  if (pStale != nullptr) *pStale = t_Walk.uStale;
  if (pFirstStale != nullptr) *pFirstStale = t_Walk.uFirstStale;
  if (ppszFirstStaleClass != nullptr) *ppszFirstStaleClass = t_Walk.pszFirstStaleClass;
  return Finish(t_Walk);
}

void TickSums::Walk::Start(uint32_t uTick, bool bKept, bool bCheck) {
  uHash = kPrime3 ^ (uTick * kPrime1);
  uIndex = 0;
  uStale = 0;
  uFirstStale = kNoObject;
  pszFirstStaleClass = "";
  bUseKept = bKept;
  bCheckKept = bCheck;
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
    const uint32_t uHash = KeptStateHash(uTick, rTaskMan.GetRoot(), bCheck, &uStale, &uFirstStale, &pszClass);
    if (bCheck) {
      ++s_uCheckedTicks;
      if (uStale != 0) {
        ++s_uStaleTicks;
        if (s_pfnReport != nullptr) s_pfnReport(s_uRound, uTick, uStale, uFirstStale, pszClass);
      }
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
