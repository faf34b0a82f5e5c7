// The program as `zarns` runs it, on the data folder's first match: the
// round takes its start snapshot, and a restart of the round (its ender
// signalled to restart, as the in-game menu does) restores that snapshot
// through the round logic's own road. From the restore on, the match passes
// through the same logical states, tick for tick, as it did from the take
// on. The test only looks: it runs the tick's own snapshot work and then
// hashes the tree, and asks for the restart between frames.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game/match/BaseFlowEnder.h"
#include "game/match/BaseRoundEnder.h"
#include "game/tasktree/DataSnapshot.h"
#include "game/tasktree/TaskMan.h"
#include "game/tasktree/TaskObject.h"
#include "shell/QtShell_App.h"
#include "tests/shell/ShellProgramRun.h"

namespace {

// Ticks recorded from the take on and from the restore on (50 s of play):
// the round's start, the first turn's camera, the computer players' choice
// and use of their equipment, the damage their shots do and the speech it
// brings (a be-hit line's time is kept outside the snapshot), and the turns
// that follow.
constexpr size_t kRoundRestartTicks = 3000;

struct RoundRestartWatch {
  // The tree at the end of each tick from the take's on (the take is the
  // round's first snapshot work), and from the restore's on.
  std::vector<uint32_t> before;
  std::vector<uint32_t> after;
  std::vector<std::vector<uint8_t>> beforeBytes;
  // The objects whose data differ at the first tick that differs.
  std::string strDiffering;
  bool bTaken = false;
  bool bRestartAsked = false;
  bool bRestored = false;
  bool bGaveUp = false;
  uint32_t uFramesSinceAsked = 0;
};
RoundRestartWatch g_RoundRestart;

std::vector<uint8_t> RoundRestartTreeBytes(TaskMan& rTaskMan) {
  std::vector<uint8_t> bytes(rTaskMan.GetSnapshotSize());
  const uint32_t uWritten = rTaskMan.SaveSnapshot(bytes.data(), static_cast<uint32_t>(bytes.size()));
  bytes.resize(uWritten == 0 ? 0 : uWritten + TaskMan::kSnapshotHeaderSize);
  return bytes;
}

// FNV-1a over the logical objects' own checksums, in snapshot order, and
// the logical frame: what a restore must bring back (an object's flags byte,
// which some objects keep through a restore, is not in its checksum).
void RoundRestartHashObjects(TaskObject* pObject, uint32_t& rHash) {
  if (pObject == nullptr || !pObject->HasLogicalData()) return;
  const uint32_t uSum = pObject->GetDataChecksum();
  for (uint32_t i = 0; i < 4; ++i) rHash = (rHash ^ ((uSum >> (8 * i)) & 0xFF)) * 16777619u;
  for (TaskObject* pChild = pObject->GetFirstChild(); pChild != nullptr; pChild = pChild->GetNextSibling())
    RoundRestartHashObjects(pChild, rHash);
}
uint32_t RoundRestartHash(TaskMan& rTaskMan) {
  uint32_t uHash = 2166136261u ^ rTaskMan.GetLogicalFrame();
  RoundRestartHashObjects(rTaskMan.GetRoot(), uHash);
  return uHash;
}

// Names the objects (in snapshot order) whose data differ between two
// snapshots of the same tree.
void RoundRestartNameDifferences(TaskObject* pObject, const std::vector<uint8_t>& a,
                                 const std::vector<uint8_t>& b, size_t& rAt, std::string& rOut) {
  if (pObject == nullptr || !pObject->HasLogicalData()) return;
  const size_t uSize = pObject->GetDataSize();
  for (size_t i = rAt; i < rAt + uSize && i < a.size() && i < b.size(); ++i)
    if (a[i] != b[i]) {
      rOut +=
          pObject->GetDataMemberName(static_cast<uint32_t>(i - rAt)) + "@" + std::to_string(i - rAt) + " ";
      break;
    }
  rAt += uSize;
  for (TaskObject* pChild = pObject->GetFirstChild(); pChild != nullptr; pChild = pChild->GetNextSibling())
    RoundRestartNameDifferences(pChild, a, b, rAt, rOut);
}

// The tick's own snapshot work, then a look at the tree it leaves. In the
// round the first work is the start snapshot's take, and the first after
// the restart is asked for is its restore.
void RoundRestartSnapshotWork() {
  RoundRestartWatch& w = g_RoundRestart;
  TaskMan* pTaskMan = TaskMan::GetInstance();
  const bool bWork = DataSnapshot::GetPendingCount() > 0 && BaseRoundEnder::GetInstance() != nullptr;
  DataSnapshot::ProcessToDos();
  if (pTaskMan == nullptr) return;
  if (bWork && !w.bTaken) w.bTaken = true;
  if (bWork && w.bRestartAsked) w.bRestored = true;
  if (w.bTaken && !w.bRestartAsked && w.before.size() < kRoundRestartTicks) {
    w.before.push_back(RoundRestartHash(*pTaskMan));
    if (w.beforeBytes.size() < 64) w.beforeBytes.push_back(RoundRestartTreeBytes(*pTaskMan));
  } else if (w.bRestored && w.after.size() < kRoundRestartTicks) {
    const size_t i = w.after.size();
    w.after.push_back(RoundRestartHash(*pTaskMan));
    if (w.strDiffering.empty() && i < w.beforeBytes.size() && w.before[i] != w.after[i]) {
      size_t uAt = TaskMan::kSnapshotHeaderSize;
      RoundRestartNameDifferences(pTaskMan->GetRoot(), w.beforeBytes[i], RoundRestartTreeBytes(*pTaskMan),
                                  uAt, w.strDiffering);
      if (w.strDiffering.empty()) w.strDiffering = "(the header or the size)";
    }
  }
}

// Between frames: asks for the restart once the round's first ticks are
// recorded, and ends the run once the ticks after the restore are (or when
// no restore comes).
bool RoundRestartProbe() {
  RoundRestartWatch& w = g_RoundRestart;
  if (!w.bRestartAsked) {
    BaseRoundEnder* pEnder = BaseRoundEnder::GetInstance();
    if (pEnder != nullptr && w.before.size() >= kRoundRestartTicks) {
      pEnder->Signal(BaseFlowEnder::kEnd_Restart);
      w.bRestartAsked = true;
    }
    return false;
  }
  if (w.bRestored) return w.after.size() >= kRoundRestartTicks;
  if (++w.uFramesSinceAsked > 2000) w.bGaveUp = true;
  return w.bGaveUp;
}

size_t RoundRestartCount(const std::string& strLog, const std::string& strText) {
  size_t uCount = 0;
  for (size_t uAt = strLog.find(strText); uAt != std::string::npos; uAt = strLog.find(strText, uAt + 1))
    ++uCount;
  return uCount;
}

[[noreturn]] void RoundRestartRun() {
  std::string strLog;
  QtShell_App::SetQuitQuery(&RoundRestartProbe);
  TaskMan::SetSnapshotWork(&RoundRestartSnapshotWork);
  const int iExit = shelltest::RunProgramOnDataCopy("roundrestart_data", "300", nullptr, strLog);
  TaskMan::SetSnapshotWork(nullptr);
  QtShell_App::SetQuitQuery(nullptr);
  const RoundRestartWatch& w = g_RoundRestart;
  std::string strResult;
  if (RoundRestartCount(strLog, "BaseRoundLogic: the round's start snapshot is taken") == 0)
    strResult += "START-SNAPSHOT-NOT-TAKEN ";
  if (RoundRestartCount(strLog, "BaseRoundLogic: restarting the round") == 0) strResult += "NO-RESTART ";
  if (RoundRestartCount(strLog, "cannot be restored") != 0) strResult += "RESTORE-REFUSED ";
  if (!w.bRestartAsked) strResult += "RESTART-NEVER-ASKED ";
  if (!w.bRestored || w.bGaveUp) strResult += "NOT-RESTORED ";
  // Every tick from the restore on agrees with the same tick from the take on.
  size_t uCompared = 0;
  for (size_t i = 0; i < w.after.size() && i < w.before.size(); ++i, ++uCompared)
    if (w.before[i] != w.after[i]) {
      strResult += "DIFFERS-AT-TICK-" + std::to_string(i) + "[" + w.strDiffering + "] ";
      break;
    }
  if (uCompared < kRoundRestartTicks) strResult += "TOO-FEW-TICKS[" + std::to_string(uCompared) + "] ";
  std::fprintf(stderr, "%s\n", strResult.empty() ? "ROUND-RESTART-OK" : strResult.c_str());
  std::fflush(stderr);
  std::_Exit(iExit);
}

TEST(QtShellRoundRestartTest, ARestartedRoundReplaysItsStartTickForTick) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RoundRestartRun(), ::testing::ExitedWithCode(0), "ROUND-RESTART-OK");
  std::filesystem::remove_all("roundrestart_data");
}

}  // namespace
