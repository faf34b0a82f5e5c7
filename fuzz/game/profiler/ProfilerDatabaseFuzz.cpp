// The level profiler's database file, read when a level begins and used to
// place the level's timings among the comparison levels.
//
// The input is the database file (any length); its first byte also picks
// the level and how many frames are recorded. The checks: a block that is
// read writes back to the same bytes; a result, when there is one, is
// finite; and a file shorter than the table is not taken.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "game/profiler/LevelProfiler.h"

namespace {

int32_t g_iProfilerFuzzLevel = 1;
int32_t ProfilerFuzzMissionId() { return g_iProfilerFuzzLevel; }

// Names the failed check's line before stopping.
void ProfilerFuzzCheckAt(bool bCondition, int iLine) {
  if (bCondition) return;
  std::fprintf(stderr, "check failed at line %d\n", iLine);
  std::abort();
}
#define ProfilerFuzzCheck(c) ProfilerFuzzCheckAt((c), __LINE__)

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > 4 * LevelProfiler::kDatabaseBytes) return 0;
  static const std::string s_strFile = [] {
    char szTemplate[] = "/tmp/zarns_fuzz_profiler_XXXXXX";
    const char* pszDir = ::mkdtemp(szTemplate);
    return std::string(pszDir ? pszDir : "/tmp") + "/ProfileDB_0";
  }();

  // The block form on its own.
  LevelProfiler::LevelRecord levels[LevelProfiler::kLevels];
  std::memset(levels, 0, sizeof(levels));
  if (LevelProfiler::FromBytes(pData, static_cast<uint32_t>(uSize), levels)) {
    uint8_t aBack[LevelProfiler::kDatabaseBytes];
    LevelProfiler::ToBytes(levels, aBack);
    ProfilerFuzzCheck(std::memcmp(aBack, pData, sizeof(aBack)) == 0);
  }

  // The file as the profiler reads it at the start of a level.
  std::ofstream(s_strFile, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(pData), static_cast<std::streamsize>(uSize));
  LevelProfiler::SetDatabaseFile(s_strFile);
  LevelProfiler::SetMissionIdSource(&ProfilerFuzzMissionId);
  const uint8_t uPick = uSize > 0 ? pData[0] : 0;
  g_iProfilerFuzzLevel = uPick % (LevelProfiler::kLevels + 2);  // 0 and 21 are no comparison level
  LevelProfiler* pProfiler = LevelProfiler::Create();
  pProfiler->BeginLevel();
  ProfilerFuzzCheck(pProfiler->AreComparisonLevelsLoaded());
  if (uSize < LevelProfiler::kDatabaseBytes) {
    for (int i = 0; i < LevelProfiler::kLevels; ++i) ProfilerFuzzCheck(pProfiler->GetLevel(i).iFrames == 0);
  }
  const uint32_t uFrames = LevelProfiler::kMinFrames + (uPick & 0x0F);
  for (uint32_t i = 0; i < uFrames; ++i) pProfiler->RecordSample(1000 + (i * 7919u) % 40000u, 500 + (i * 104729u) % 30000u);
  pProfiler->EndLevel();
  float fPosition = 0.0f, fTarget = 0.0f;
  int32_t iNeeded = 0;
  if (pProfiler->GetResult(fPosition, fTarget, iNeeded)) ProfilerFuzzCheck(std::isfinite(fPosition) && std::isfinite(fTarget));
  LevelProfiler::Destroy();
  LevelProfiler::SetMissionIdSource(nullptr);
  return 0;
}

#undef ProfilerFuzzCheck
