// Opening the matron: four small configuration files read, merged, their
// forms registered and three digests chained, then the switch's pump thread
// started and stopped again (measured; no target).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "qeb/qebplatform/QebPlatformMatronImpl.h"
#include "qeb/qebscript/Datum.h"

namespace {

using namespace QebPlatform;

// Times opening a matron from configuration text. Four files are first written to a temporary
// directory, and they lead from one to the next: AppletConfig.txt names Matron.txt, which names
// Switch.txt and Steam.txt. Each iteration creates a new matron, updates it twice, loads the
// target configuration and reads the target digest, then stops it with the timer paused.
void BM_MatronOpenWithDigests(benchmark::State& state) {
  QebScript::Datum::InitSystem();
  // The process id in the name keeps two runs at the same time out of each other's files.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("qeb_matron_bench_" + std::to_string(static_cast<long>(getpid())));
  std::filesystem::create_directories(dir);
  const std::string strMatron = (dir / "Matron.txt").string();
  const std::string strSwitch = (dir / "Switch.txt").string();
  const std::string strTarget = (dir / "Steam.txt").string();
  // Each stream is a temporary that is flushed and closed at the end of its statement, so the
  // files are complete before Create reads them.
  std::ofstream(dir / "AppletConfig.txt") << "Applet = { matron_config = \"" << strMatron << "\";\n"
                                          << " data_forms = { AppletMsg = { Text = kClassId_String; } }\n"
                                          << " Menus = { __applet_data__ = { Colour = red; } }\n}\n";
  std::ofstream(strMatron) << "Matron = { switch_vector = { __switch_Mswin__; __switch_Xb360__; }\n"
                           << " target_vector = { Steam = \"" << strTarget << "\"; }\n"
                           << " switch_config = \"" << strSwitch << "\";\n"
                           << " data_forms = { MatronStopRst = { Result = kClassId_Uint32; } }\n"
                           << " __switch_Mswin__ = { dialogs = { A = { TitleIdent = \"a\"; } } }\n}\n";
  std::ofstream(strSwitch) << "Switch = { auto_bridge = false; dialogs = { B = { Pri = 2; } } }\n";
  std::ofstream(strTarget) << "Target = { data_forms = { BridgeOpenReq = { } } app_id = 480; }\n";
  const std::string strApplet = (dir / "AppletConfig.txt").string();
  for (auto _ : state) {
    Matron matron;
    matron.Create(strApplet.c_str());
    matron.Update();
    matron.Update();
    matron.GetImpl()->LoadTargetConfig(strTarget.c_str());
    benchmark::DoNotOptimize(matron.GetImpl()->GetTargetDigest()[0]);
    state.PauseTiming();
    matron.Stop();
    // Stopping takes further updates: the loop keeps calling Update until the result is neither
    // Running nor Pending. The wait is not timed, but the matron's destructor runs after
    // ResumeTiming and is.
    while (matron.GetResult() == kResult_Running || matron.GetResult() == kResult_Pending) {
      matron.Update();
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    state.ResumeTiming();
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_MatronOpenWithDigests)->Unit(benchmark::kMicrosecond);

}  // namespace
