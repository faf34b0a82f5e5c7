// A gamer's progress tracker built from a fuzzed ProgressLocks descriptor and
// a fuzzed main data (its "ProgressLocks", "MissionInfo" and "RivalsMetList"
// sections): cycles, huge requirement lists, states of 4 or more and
// missing names give reports and defaults, never a crash, a hang or
// unbounded memory. The input is the descriptor's text, a line "%%", and
// the main data's text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/progression/ProgressTrackerImpl.h"
#include "game/progression/ProgressTracking.h"
#include "game/saves/ResourceGroupControllers.h"
#include "game/saves/ResourceGroupMan.h"
#include "game/saves/SaveGame.h"
#include "game/saves/SaveGameHelper.h"
#include "qeb/qebplatform/QebPlatformGamer.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {
constexpr uint64_t kFuzzGamer = 0xF00D;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  QebAssertCapture capture;  // every fault of the data is reported, not fatal
  static ResourceGroupMan* s_pGroups = [] {
    auto* p = new ResourceGroupMan;
    p->AddRef();
    p->Initialise();
    return p;
  }();
  (void)s_pGroups;  // made once: the trackers read its groups
  const std::string strInput(reinterpret_cast<const char*>(pData), uSize);
  const size_t uSplit = strInput.find("\n%%\n");
  const std::string strLocks = strInput.substr(0, uSplit);
  const std::string strMain = uSplit == std::string::npos ? std::string() : strInput.substr(uSplit + 4);

  ProgressTracking::Shutdown();
  ProgressTracking::InitialiseCriteriaNames();
  RGProgressLocks* pLocks = RGProgressLocks::GetController();
  pLocks->Clear();
  QebPtr<QebScript::Datum> pDescriptor =
      QebScript::Datum::Parse("ProgressLocks.txt", strLocks.data(), strLocks.data() + strLocks.size());
  if (pDescriptor) pLocks->AddGroup(ResourceGroup{1, pDescriptor});

  SaveGame::Shutdown();
  SaveGame::Initialise();
  SaveGame::AddGamer(kFuzzGamer);
  QebPtr<QebScript::Datum> pMain =
      QebScript::Datum::Parse("MainData", strMain.data(), strMain.data() + strMain.size());
  if (pMain) {
    pMain->SetName("MainData");
    SaveGame::SetMainData(kFuzzGamer, pMain.Get());
  }

  const QebPlatform::Gamer gamer = QebPlatform::Gamer::CreateLocal(kFuzzGamer);
  {
    QebPtr<ProgressTracking::ProgressTrackerImpl> pTracker = new ProgressTracking::ProgressTrackerImpl(gamer);
    const uint32_t uCount = pTracker->GetEntryCount();
    if (uCount > ProgressTracking::ProgressTrackerImpl::kMaxProgressId + 1) std::abort();
    if (!pTracker->IsComplete(kProgressId_NoLock)) std::abort();
    for (uint32_t i = 0; i < uCount; ++i) {
      const bool bComplete = pTracker->IsComplete(i);
      if (pTracker->IsSeekingAttention(i) && !bComplete) std::abort();
      if (bComplete) pTracker->Acknowledge(i);
    }
    for (uint32_t i = uCount; i-- > 0;) pTracker->ForceComplete(i);
    pTracker->CompleteAll();
    for (uint32_t i = 0; i < pTracker->GetEntryCount(); ++i)
      if (i != kProgressId_NeverUnlocked && !pTracker->IsComplete(i)) std::abort();
  }
  // The other outside sections, through their accessors.
  uint32_t u = 0;
  float f = 0.0f;
  bool b = false;
  for (uint32_t n = 0; n < 4; ++n) {
    SaveGameHelper::GetMissionPlayed(kFuzzGamer, n, u, false);
    SaveGameHelper::GetMissionStars(kFuzzGamer, n, f, true);
    SaveGameHelper::GetMissionVideoSeen(kFuzzGamer, n, b, false);
    SaveGameHelper::SetMissionPlayed(kFuzzGamer, n, 1, n % 2 == 0);
  }
  SaveGameHelper::AddRivalMet(kFuzzGamer, 1, 2);
  SaveGameHelper::GetNumRivalsMet(kFuzzGamer, u);
  if (SaveGame::GetLockDepth() != 0) std::abort();
  ProgressTracking::Shutdown();
  SaveGame::Shutdown();
  return 0;
}
