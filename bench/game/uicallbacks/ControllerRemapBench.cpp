// Target: one remap write with duplicate marking over the whole control map
// (the game's 119 actions, each a keyboard key and both halves of a pad
// stick or a button, a third of them on the captured stick half): <= 200 us.
#include <benchmark/benchmark.h>

#include <string>

#include "game/input/UserMan.h"
#include "game/uicallbacks/UICB_Scene_ControllerRemap.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"

namespace {

// Builds a control map as script text, parses it once, and times the writing of one captured stick
// movement into a fresh clone of it. The remap screen works on global data, so each pass resets
// that data and fills it by hand, in place of the screen, before the captured input is applied.
// UserMan holds the remap rules meanwhile, and both are emptied at the end.
constexpr int kActions = 119;

std::string ControlMapText() {
  static const char* const kAxes[] = {"RightX", "LeftX", "LeftY"};
  std::string text = "Binder = {\n";
  for (int i = 0; i < kActions; ++i) {
    // The axes take turns: Action0 is on RightX, Action1 on LeftX, Action2 on LeftY, Action3 on
    // RightX again. Of the 119 actions 40 are on RightX, and these are the ones the captured input
    // collides with.
    const char* pszAxis = kAxes[i % 3];
    text += "  Action" + std::to_string(i) + " = Xor { K = Get { Source = Keyboard; Action = k" + std::to_string(i) +
            "; } N = Map { Imin = -1.000000; Imax = 0.000000; Omin = 1.000000; Omax = 0.000000; Mapper = Get { "
            "Source = GamePad0; Action = " + pszAxis +
            "; } } P = Map { Imin = 0.000000; Imax = 1.000000; Omin = 0.000000; Omax = 1.000000; Mapper = Get { "
            "Source = GamePad0; Action = " + pszAxis + "; } } }\n";
  }
  return text + "}\n";
}

void BM_ControllerRemapWriteWithDuplicates(benchmark::State& state) {
  QebScript::Datum::InitSystem();
  QebAssertCapture asserts;
  const std::string text = ControlMapText();
  // The two actions listed as shareable, 1 and 4, are both on LeftX in the map, and Action1 is the
  // one being remapped.
  const std::string remap = "ControlRemap = { ControlActionShareable = { Action1 = 1; Action4 = 1; } }";
  QebPtr<QebScript::Datum> pRemap = QebScript::Datum::Parse("remap", remap.data(), remap.data() + remap.size());
  UserMan::SetControlRemapData(pRemap.Get());
  QebPtr<QebScript::Datum> pSource = QebScript::Datum::Parse("map", text.data(), text.data() + text.size());
  UICB_ControllerRemapData& data = gUICB_ControllerRemap_DATA;
  for (auto _ : state) {
    // The write changes the map, so each pass needs an untouched clone; cloning, resetting and
    // classifying stay outside the measured time.
    state.PauseTiming();
    QebPtr<QebScript::Datum> pMap = pSource->Clone(true);
    UICB_Scene_ControllerRemap::Reset();
    data.m_iControllerType = UserMan::RCT_GamePad;
    data.m_ControllerName = "GamePad";
    data.m_ControlMap = pMap;
    data.m_ActionMap = pMap->GetChild(1u);  // on LeftX
    UICB_Scene_ControllerRemap::ClassifyBinding(data.m_ActionMap.Get());
    state.ResumeTiming();
    benchmark::DoNotOptimize(UICB_Scene_ControllerRemap::ApplyCapturedInput("RightX", -1.0f));
  }
  // The global data, UserMan and the local pointers let go of their trees before the script system
  // that serves them is shut down.
  UICB_Scene_ControllerRemap::Reset();
  UserMan::SetControlRemapData(nullptr);
  pSource = nullptr;
  pRemap = nullptr;
  QebScript::Datum::ShutdownSystem();
}
BENCHMARK(BM_ControllerRemapWriteWithDuplicates)->Unit(benchmark::kMicrosecond);

}  // namespace
