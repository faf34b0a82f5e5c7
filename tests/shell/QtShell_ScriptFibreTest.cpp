// Script fibres in the program as `zarns` runs it: the game's own start-up
// brings the script system up and its logic tick updates the fibres. The
// game ships no script of its own that it starts, so this test loads two
// compiled scripts from the data folder when the match begins (a game-state
// observer, the program's own notification of state changes) and starts a
// fibre of each: one counts its runs and yields, one faults at once. The
// counting fibre must advance once per logic tick of the match; the fault
// must be reported in the program's log and stop only its own fibre; the
// match still plays to a winner and the program exits 0.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/app/GameState.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/qebscript/ScriptSystem.h"
#include "qeb/qebscript/Vmach.h"
#include "tests/qeb/qebscript/ChunkAssembler.h"
#include "tests/shell/ShellProgramRun.h"

namespace {

using QebScriptTest::ChunkAssembler;
using V = QebScript::Vmach;

constexpr const char* kCounterScript = "scripts:/Scripts/Fibres/Counter";
constexpr const char* kFaultScript = "scripts:/Scripts/Fibres/Fault";

// Throws outside any try block: the fibre fails on its first run.
ChunkAssembler FaultScript() {
  ChunkAssembler a;
  a.Op(V::kOp_Throw);
  a.Op(V::kOp_Halt);
  return a;
}

void WriteChunk(const std::filesystem::path& file, const ChunkAssembler& a) {
  std::filesystem::create_directories(file.parent_path());
  const std::vector<uint8_t> bytes = a.Build();
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

struct FibreWatch {
  std::string strResult;
  uint32_t uCounter = 0;
  uint32_t uFault = 0;
  double dStartTicks = 0.0;
  bool bStarted = false;
  bool bRead = false;
  uint32_t uRuns = 0;
  uint32_t uTicks = 0;
};
FibreWatch g_Watch;

// Logic ticks so far: the unpaused ones are counted as frames, the paused
// ones only as time (a float sum, exact enough over a short pause).
double TicksSoFar() {
  const TaskMan* pTaskMan = TaskMan::GetInstance();
  if (pTaskMan == nullptr) return 0.0;
  return double(pTaskMan->GetLogicalFrame()) +
         double(pTaskMan->GetPausedTime()) / double(TaskMan::kLogicStep);
}

// Called by the game flow on every change of the game's state, on the
// logic thread between ticks.
void OnGameStateChange(uint32_t) {
  GameState* pState = GameState::GetInstance();
  if (pState == nullptr) return;
  if (pState->IsCurrentState(kGameState_InMatch) && !g_Watch.bStarted) {
    g_Watch.bStarted = true;
    if (FAILED(QebScript::Load(kCounterScript)) || FAILED(QebScript::Load(kFaultScript))) {
      g_Watch.strResult += "LOAD-FAILED ";
      return;
    }
    if (FAILED(QebScript::Exec(kCounterScript, &g_Watch.uCounter)) ||
        FAILED(QebScript::Exec(kFaultScript, &g_Watch.uFault)))
      g_Watch.strResult += "EXEC-FAILED ";
    g_Watch.dStartTicks = TicksSoFar();
    return;
  }
  if (g_Watch.bStarted && !g_Watch.bRead && !pState->IsCurrentState(kGameState_InMatch)) {
    g_Watch.bRead = true;
    if (QebScript::Vmach* pVm = QebScript::FindVmach(g_Watch.uCounter))
      g_Watch.uRuns = pVm->GetStatic(0).RawUint();
    else
      g_Watch.strResult += "COUNTER-FIBRE-GONE ";
    if (QebScript::IsAlive(g_Watch.uFault)) g_Watch.strResult += "FAULTY-FIBRE-ALIVE ";
    g_Watch.uTicks = uint32_t(TicksSoFar() - g_Watch.dStartTicks + 0.5);
  }
}

// In its own process (the engine starts once per process).
void RunMatchWithFibres() {
  GameState* pState = GameState::GetInstance();
  if (pState == nullptr || pState->AddObserver(&OnGameStateChange, 0) < 0) {
    std::fprintf(stderr, "NO-GAME-STATE\n");
    std::_Exit(1);
  }
  std::string strLog;
  const int iExit = shelltest::RunProgramOnDataCopy(
      "shellfibre_data", "300", nullptr, strLog, [](const std::filesystem::path& root) {
        WriteChunk(root / "Scripts" / "Fibres" / "Counter.lef", ChunkAssembler::RunCounter());
        WriteChunk(root / "Scripts" / "Fibres" / "Fault.lef", FaultScript());
      });
  std::string& strResult = g_Watch.strResult;
  if (!g_Watch.bStarted) strResult += "MATCH-NEVER-STARTED ";
  if (!g_Watch.bRead) strResult += "MATCH-NEVER-LEFT ";
  // One run per logic tick of the match, paused or not.
  if (g_Watch.uRuns < 60 || g_Watch.uRuns != g_Watch.uTicks)
    strResult +=
        "RUNS[" + std::to_string(g_Watch.uRuns) + " in " + std::to_string(g_Watch.uTicks) + " ticks] ";
  // The fault is reported once, naming its script; the match goes on.
  if (shelltest::CountIn(strLog, "script runtime failure!") != 1) strResult += "FAULT-NOT-REPORTED-ONCE ";
  if (shelltest::CountIn(strLog, std::string("from '") + kFaultScript + "'") != 1)
    strResult += "FAULT-SCRIPT-NOT-NAMED ";
  strResult += shelltest::WinnerAndCleanShutdownMarks(strLog);
  std::fprintf(stderr, "%s\n", strResult.empty() ? "FIBRES-OK" : strResult.c_str());
  std::fflush(stderr);
  std::_Exit(iExit);
}

TEST(QtShellScriptFibreTest, TheProgramsTickAdvancesAFibreAndStopsOneThatFaults) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunMatchWithFibres(), ::testing::ExitedWithCode(0), "FIBRES-OK");
}

}  // namespace
