#include "game/tasktree/TickSums.h"

#include <vector>

#include "game/tasktree/TaskMan.h"
#include "game/tasktree/TaskObject.h"
#include "sys/base/SysByteOrder.h"

namespace {

uint32_t FnvWord(uint32_t uHash, uint32_t uWord) {
  for (uint32_t i = 0; i < 4; ++i) uHash = (uHash ^ ((uWord >> (8 * i)) & 0xFF)) * 16777619u;
  return uHash;
}

// FNV-1a's step over 64-bit little-endian words (then the last bytes).
uint64_t HashBytes(uint64_t uHash, const uint8_t* p, size_t uSize) {
  constexpr uint64_t kPrime = 1099511628211ull;
  size_t i = 0;
  for (; i + 8 <= uSize; i += 8) {
    uHash = (uHash ^ sys::LoadLE64(p + i)) * kPrime;
  }
  for (; i < uSize; ++i) uHash = (uHash ^ p[i]) * kPrime;
  return uHash;
}

void HashObject(TaskObject* pObject, uint64_t& uHash, std::vector<uint8_t>& buffer) {
  if (pObject == nullptr || !pObject->HasLogicalData()) return;
  const uint32_t uSize = pObject->GetDataSize();
  if (buffer.size() < uSize) buffer.resize(uSize);
  const uint32_t uSaved = pObject->SaveData(buffer.data());
  uHash = HashBytes(uHash, buffer.data(), uSaved <= uSize ? uSaved : uSize);
  for (TaskObject* pChild = pObject->GetFirstChild(); pChild != nullptr; pChild = pChild->GetNextSibling())
    HashObject(pChild, uHash, buffer);
}

}  // namespace

uint32_t TickSums::StateHash(uint32_t uTick, TaskObject* pRoot) {
  thread_local std::vector<uint8_t> t_Buffer;
  uint64_t uHash = 14695981039346656037ull ^ uTick;
  HashObject(pRoot, uHash, t_Buffer);
  return static_cast<uint32_t>(uHash ^ (uHash >> 32));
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
    const uint32_t uHash = StateHash(uTick, rTaskMan.GetRoot());
    s_uChain = Chain(s_uChain, uHash);
    std::fprintf(s_pFile, "%u %u %08x %08x\n", s_uRound, uTick, uHash, s_uChain);
  }
  if (s_bOverAfterTick) {
    s_bRunning = false;
    s_bOverAfterTick = false;
    std::fflush(s_pFile);
  }
}
