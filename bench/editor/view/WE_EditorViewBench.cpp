// The editor's 3-D view on Mesa's llvmpipe. Targets: a frame of the island
// (IslandWorld.wld) in a 1024 x 768 view <= 33 ms; the grid of an 8192 x
// 4096 world at step 64 <= 2 ms; the 2048 x 1024 level capture (SaveImage)
// with its shrink loop <= 3 s.
//
// BM_EditorViewFrameIsland/grid:0 and /grid:1 run `zarns /RUNMODE:USER_EDITOR`
// in a child process (the engine starts once a process) on a copy of the
// build's data folder, in a window on an X server of its own (Xvfb, GLX on
// llvmpipe), open the island through the editor window, fix the view at
// 1024 x 768 and, after kWarmUpMilliseconds, time kTimedFrames of the view's
// own frames as the editor runs them (each paint runs one editor frame and
// asks for the next), each from the end of one paint to the end of the
// next, so that the window's showing of it is in it. "frame_ms" is the
// mean, "frame_max_ms" the longest, "process_cpu_ms" the CPU time of every
// thread per frame (the driver's rasteriser threads included: a loaded
// machine moves it far less than the wall time), "frames_skipped" the
// frames a busy display skipped meanwhile, "warm_up_frames" the frames
// before, "nodes" the level's nodes. /grid:1 shows the grid: the
// difference of the two is what the grid costs in a whole frame.
//
// BM_EditorViewGrid8192x4096Step64 builds the grid as a frame does (the
// view's DrawGrid into the grid layer of the program's scene scripts) and
// the layer's line batches from it, without a GL context: the CPU's part of
// the grid, which the frames above draw. "lines" is the layer's count.
//
// BM_EditorViewSaveImage/limit:1048576 captures the island as the workshop
// preview does (2048 x 1024, at most 1 MiB) in the same windowed child,
// kCaptures times into a folder that does not exist yet; /limit:1 gives a
// limit no picture meets, so that the shrink loop runs to its end (heights
// 896, 768, ... 128). "capture_s" is the mean, "capture_max_s" the
// longest, "saved_width", "saved_height" and "saved_bytes" the last file's.
//
// BM_EditorBakeIsland bakes the island as "Test Landscape" (F5) does, into
// the missions folder of the same windowed child, kBakes times, each from
// the call to its completion (the land-share warning the island gives is
// closed at once, as a person would). "bake_s" is the mean, "bake_max_s"
// the longest, "baked_bytes" the last file's size. No target: the figure
// is for the record.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QImageReader>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "common/worldsystem/WS_Report.h"
#include "common/worldsystem/WS_SceneGraph.h"
#include "common/worldsystem/WS_System.h"
#include "editor/WE_EditorView.h"
#include "editor/WE_EditorWindow.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "qeb/xsogl/XPrimitiveSystem.h"
#include "shell/QtShell_App.h"
#include "tests/editor/WE_ProgramRun.h"
#include "tests/support/SourceData.h"
#include "tests/support/XvfbServer.h"

namespace {

namespace fs = std::filesystem;

constexpr int kViewWidth = 1024, kViewHeight = 768;
constexpr int kWarmUpMilliseconds = 2000;
constexpr int kTimedFrames = 600;
constexpr int kCaptures = 5;

// What the child measured, handed back through a pipe.
struct ViewFigures {
  int32_t iOk = 0;  // 1 once the measurement ran
  char szWhy[160] = {};
  int32_t iViewWidth = 0, iViewHeight = 0;
  uint32_t uNodes = 0;
  double dFramesSeconds = 0.0, dFrameMaxSeconds = 0.0, dFramesCpuSeconds = 0.0;
  uint32_t uFramesRun = 0, uFramesSkipped = 0;
  uint32_t uWarmUpFrames = 0;  // the view's own frames before the timed ones
  double dCapturesSeconds = 0.0, dCaptureMaxSeconds = 0.0;
  int32_t iCapturesSaved = 0;
  int32_t iSavedWidth = 0, iSavedHeight = 0;
  int64_t iSavedBytes = 0;
  double dBakesSeconds = 0.0, dBakeMaxSeconds = 0.0;
  int32_t iBakesDone = 0;
  int64_t iBakedBytes = 0;
};

enum class ViewJob { kFrames, kCapture, kBake };

// The child's job, set before the program starts (the quit query is a
// plain function).
struct ChildJob {
  ViewJob eJob = ViewJob::kFrames;
  bool bGrid = false;
  int64_t iLimit = 0;
  fs::path scratch;
  ViewFigures figures;
  bool bDone = false;
} g_Job;

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void Why(const std::string& str) { std::snprintf(g_Job.figures.szWhy, sizeof(g_Job.figures.szWhy), "%s", str.c_str()); }

WE_EditorWindow* ShownEditorWindow() {
  for (QWidget* pWidget : QApplication::topLevelWidgets())
    if (auto* pWindow = qobject_cast<WE_EditorWindow*>(pWidget); pWindow && pWindow->isVisible()) return pWindow;
  return nullptr;
}

// The view's own frames, as the editor runs: each paint runs one editor
// frame and asks for the next, and the event loop waits for nothing else.
// Each frame is timed from the end of one paint to the end of the next, so
// that the window's showing of it is in it.
void TimeFrames(WE_EditorView& view) {
  ViewFigures& f = g_Job.figures;
  WS_System::GetInstance()->SetShowGrid(g_Job.bGrid);
  const uint32_t uBefore = view.GetFramesRun();
  QTest::qWait(kWarmUpMilliseconds);
  f.uWarmUpFrames = view.GetFramesRun() - uBefore;
  const uint32_t uSkipped = view.GetFramesSkipped();
  // From the end of a frame.
  uint32_t uLast = view.GetFramesRun();
  while (view.GetFramesRun() == uLast) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  uLast = view.GetFramesRun();
  const uint32_t uFirst = uLast;
  const double dCpu = CpuSeconds();
  auto last = std::chrono::steady_clock::now();
  const auto ceiling = last + std::chrono::seconds(60);
  while (uLast - uFirst < kTimedFrames && std::chrono::steady_clock::now() < ceiling) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (view.GetFramesRun() == uLast) continue;
    const auto now = std::chrono::steady_clock::now();
    const double d = std::chrono::duration<double>(now - last).count();
    f.dFrameMaxSeconds = std::max(f.dFrameMaxSeconds, d / (view.GetFramesRun() - uLast));
    f.dFramesSeconds += d;
    last = now;
    uLast = view.GetFramesRun();
  }
  f.dFramesCpuSeconds = CpuSeconds() - dCpu;
  f.uFramesRun = uLast - uFirst;
  f.uFramesSkipped = view.GetFramesSkipped() - uSkipped;
}

void TimeCaptures(WE_EditorView& view) {
  ViewFigures& f = g_Job.figures;
  QTest::qWait(kWarmUpMilliseconds);
  for (int i = 0; i < kCaptures; ++i) {
    // A folder of its own each time: the capture makes it.
    const fs::path file = g_Job.scratch / ("capture" + std::to_string(i)) / "Preview.png";
    const QString path = QString::fromStdString(file.string());
    const auto start = std::chrono::steady_clock::now();
    const bool bSaved = view.SaveImage(path, 2048, 1024, g_Job.iLimit);
    const double d = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    f.dCapturesSeconds += d;
    f.dCaptureMaxSeconds = std::max(f.dCaptureMaxSeconds, d);
    f.iCapturesSaved += bSaved ? 1 : 0;
    const QSize size = QImageReader(path).size();
    f.iSavedWidth = size.width();
    f.iSavedHeight = size.height();
    std::error_code error;
    f.iSavedBytes = static_cast<int64_t>(fs::file_size(file, error));
  }
}

constexpr int kBakes = 3;

void TimeBakes(WE_EditorWindow& window) {
  ViewFigures& f = g_Job.figures;
  QTest::qWait(kWarmUpMilliseconds);
  // The warning box a bake shows is answered at once.
  QTimer boxes;
  boxes.setInterval(10);
  QObject::connect(&boxes, &QTimer::timeout, [] {
    if (auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      QAbstractButton* pButton = pBox->defaultButton();
      if (!pButton && !pBox->buttons().isEmpty()) pButton = pBox->buttons().first();
      if (pButton) pButton->click();
    }
  });
  boxes.start();
  for (int i = 0; i < kBakes; ++i) {
    bool bFinished = false, bBaked = false;
    const auto start = std::chrono::steady_clock::now();
    const XString name = window.BakeWorldToMissions("IslandWorld", [&](XString, bool bOk) {
      bFinished = true;
      bBaked = bOk;
    });
    if (name.GetLength() == 0) return Why("the bake did not start");
    for (int iWait = 0; iWait < 6000 && !bFinished; ++iWait) QTest::qWait(10);
    const double d = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!bFinished) return Why("a bake did not finish within a minute");
    f.dBakesSeconds += d;
    f.dBakeMaxSeconds = std::max(f.dBakeMaxSeconds, d);
    f.iBakesDone += bBaked ? 1 : 0;
    std::error_code error;
    f.iBakedBytes = static_cast<int64_t>(
        fs::file_size(WE_EditorWindow::MissionsPathFor("IslandWorld").toLocal8Bit().constData(), error));
  }
}

void RunJob(WE_EditorWindow& window) {
  auto* pView = qobject_cast<WE_EditorView*>(window.GetGLView());
  if (!pView) return Why("the editor window has no 3-D view");
  const fs::path island = fs::path(std::getenv("ZARNS_DATA_ROOT")) / "UIData" / "worlds" / "IslandWorld.wld";
  if (!window.OpenWorld(QString::fromStdString(island.string()))) return Why("IslandWorld.wld did not open");
  // The frames in a view of the size asked; a capture sizes the view
  // itself (and a fixed size would hold it).
  if (g_Job.eJob == ViewJob::kFrames) {
    pView->setFixedSize(kViewWidth, kViewHeight);
    window.adjustSize();
  }
  QApplication::setActiveWindow(&window);
  QTest::qWait(200);
  ViewFigures& f = g_Job.figures;
  f.iViewWidth = pView->width();
  f.iViewHeight = pView->height();
  if (const WS_SceneGraph* pLevel = WS_System::GetInstance()->GetCurrentSceneGraph())
    f.uNodes = pLevel->GetNodeCount();
  if (g_Job.eJob == ViewJob::kFrames)
    TimeFrames(*pView);
  else if (g_Job.eJob == ViewJob::kCapture)
    TimeCaptures(*pView);
  else
    TimeBakes(window);
  if (f.szWhy[0] == '\0') f.iOk = 1;
}

// The shell's quit query: the job runs once the editor window is shown and
// the shell ready; the program then ends.
bool DriveJob() {
  if (g_Job.bDone) return true;
  const QtShell_App* pApp = QtShell_App::PeekInstance();
  WE_EditorWindow* pWindow = ShownEditorWindow();
  if (!pApp || !pApp->IsShellReady() || !pWindow) return false;
  g_Job.bDone = true;
  RunJob(*pWindow);
  return true;
}

// Runs the job in a child on its own X server; false (with the reason) when
// it gave no figures.
bool RunViewChild(ViewFigures& rOut, std::string& strWhy) {
  test_support::XvfbServer server("1600x1200x24");
  if (!server.IsRunning()) {
    strWhy = "no X server could be started (/usr/bin/Xvfb)";
    return false;
  }
  const fs::path scratch = fs::temp_directory_path() / ("bench_editor_view_" + std::to_string(::getpid()));
  fs::remove_all(scratch);
  int aPipe[2];
  if (::pipe(aPipe) != 0) {
    strWhy = "no pipe";
    return false;
  }
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(aPipe[0]);
    // The program's own log goes to out/log.txt; what else it says, here.
    fs::create_directories(scratch);
    std::freopen((scratch / "child.txt").c_str(), "w", stdout);
    std::freopen((scratch / "child.txt").c_str(), "a", stderr);
    ::setenv("DISPLAY", server.GetDisplay().c_str(), 1);
    ::setenv("GALLIUM_DRIVER", "llvmpipe", 1);
    g_Job.scratch = scratch / "captures";
    QtShell_App::SetEditorWindowFactory(&WE_EditorWindow::Create);
    QtShell_App::SetQuitQuery(&DriveJob);
    wetest::RunProgramOnDataCopy(scratch / "data", scratch / "out", 600.0, {"/RUNMODE:USER_EDITOR"});
    if (!g_Job.bDone) Why("the editor window was never shown");
    [[maybe_unused]] const ssize_t iWritten = ::write(aPipe[1], &g_Job.figures, sizeof(g_Job.figures));
    ::_exit(0);
  }
  ::close(aPipe[1]);
  const ssize_t iRead = pid > 0 ? ::read(aPipe[0], &rOut, sizeof(rOut)) : -1;
  ::close(aPipe[0]);
  int iStatus = 0;
  if (pid > 0) ::waitpid(pid, &iStatus, 0);
  const bool bFigures = iRead == static_cast<ssize_t>(sizeof(rOut)) && rOut.iOk;
  if (!bFigures) {
    // The child's output and log are kept for a look.
    strWhy = (iRead == static_cast<ssize_t>(sizeof(rOut)) ? std::string(rOut.szWhy)
                                                          : std::string("the editor's child gave no figures")) +
             " (see " + scratch.string() + ")";
    return false;
  }
  // The data copy and its configuration and user folders lie inside.
  std::error_code error;
  fs::remove_all(scratch, error);
  return true;
}

void ViewCounters(benchmark::State& state, const ViewFigures& f) {
  state.counters["view_width"] = f.iViewWidth;
  state.counters["view_height"] = f.iViewHeight;
  state.counters["nodes"] = f.uNodes;
}

void BM_EditorViewFrameIsland(benchmark::State& state) {
  for (auto _ : state) {
    g_Job = ChildJob{};
    g_Job.eJob = ViewJob::kFrames;
    g_Job.bGrid = state.range(0) != 0;
    ViewFigures f;
    std::string strWhy;
    if (!RunViewChild(f, strWhy)) {
      state.SkipWithError(strWhy.c_str());
      return;
    }
    if (f.uFramesRun == 0) {
      state.SkipWithError("the view ran no frame");
      return;
    }
    state.SetIterationTime(f.dFramesSeconds / f.uFramesRun);
    ViewCounters(state, f);
    state.counters["frame_ms"] = f.dFramesSeconds * 1000.0 / f.uFramesRun;
    state.counters["frame_max_ms"] = f.dFrameMaxSeconds * 1000.0;
    state.counters["process_cpu_ms"] = f.dFramesCpuSeconds * 1000.0 / f.uFramesRun;
    state.counters["frames_run"] = f.uFramesRun;
    state.counters["frames_skipped"] = f.uFramesSkipped;
    state.counters["warm_up_frames"] = f.uWarmUpFrames;
  }
}
BENCHMARK(BM_EditorViewFrameIsland)
    ->ArgName("grid")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_EditorViewSaveImage(benchmark::State& state) {
  for (auto _ : state) {
    g_Job = ChildJob{};
    g_Job.eJob = ViewJob::kCapture;
    g_Job.iLimit = state.range(0);
    ViewFigures f;
    std::string strWhy;
    if (!RunViewChild(f, strWhy)) {
      state.SkipWithError(strWhy.c_str());
      return;
    }
    if (f.iCapturesSaved != kCaptures) state.SkipWithError("a capture answered false");
    state.SetIterationTime(f.dCapturesSeconds / kCaptures);
    ViewCounters(state, f);
    state.counters["capture_s"] = f.dCapturesSeconds / kCaptures;
    state.counters["capture_max_s"] = f.dCaptureMaxSeconds;
    state.counters["saved_width"] = f.iSavedWidth;
    state.counters["saved_height"] = f.iSavedHeight;
    state.counters["saved_bytes"] = static_cast<double>(f.iSavedBytes);
  }
}
BENCHMARK(BM_EditorViewSaveImage)
    ->ArgName("limit")
    ->Arg(1048576)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_EditorBakeIsland(benchmark::State& state) {
  for (auto _ : state) {
    g_Job = ChildJob{};
    g_Job.eJob = ViewJob::kBake;
    ViewFigures f;
    std::string strWhy;
    if (!RunViewChild(f, strWhy)) {
      state.SkipWithError(strWhy.c_str());
      return;
    }
    if (f.iBakesDone != kBakes) state.SkipWithError("a bake finished without its file");
    state.SetIterationTime(f.dBakesSeconds / kBakes);
    ViewCounters(state, f);
    state.counters["bake_s"] = f.dBakesSeconds / kBakes;
    state.counters["bake_max_s"] = f.dBakeMaxSeconds;
    state.counters["baked_bytes"] = static_cast<double>(f.iBakedBytes);
  }
}
BENCHMARK(BM_EditorBakeIsland)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// --- the grid, without a GL context ----------------------------------------

std::string FileText(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void BM_EditorViewGrid8192x4096Step64(benchmark::State& state) {
  // An application of its own, gone at the end: the other benchmarks'
  // children start the program's.
  static int s_iArgc = 1;
  static char s_szName[] = "bench_editor_view";
  static char* s_aArgv[] = {s_szName, nullptr};
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  WS_SetReportCallback(nullptr);
  auto pApp = std::make_unique<QApplication>(s_iArgc, s_aArgv);
  WS_System* pWorld = WS_System::GetInstance();
  float* b = pWorld->GetWorldInfo().m_WorldBounds;
  const float aSavedBounds[4] = {b[0], b[1], b[2], b[3]};
  b[0] = -4096.0f;
  b[1] = 2048.0f;
  b[2] = 4096.0f;
  b[3] = -2048.0f;
  pWorld->SetShowGrid(true);
  // The program's scene script with the editor's passes after it, as the
  // editor's run modes read them.
  const fs::path scripts = fs::path(test_support::SourceDataFolder()) / "Scripts";
  const std::string strScript = FileText(scripts / "SceneScript.xss") + "\n" + FileText(scripts / "EditorSceneScript.xss");
  QebPtr<SceneScript> pScript(new SceneScript(kViewWidth, kViewHeight));
  QebPtr<XOpenGLRenderManager> pRender(new XOpenGLRenderManager);
  XOpenGLRenderManager::c_pTheInstance = pRender.Get();
  {
    WE_EditorView view(nullptr, nullptr);
    // The primitives' limits as the program's render manager sets them, in
    // the editor's mode.
    XPrimitiveSystem& primitives = pRender->GetPrimitiveSystem();
    if (pScript->Parse(strScript.c_str()) != 0 || !view.SetUpFromScript(pScript.Get()) ||
        !primitives.Initialise(primitives.GetMaxLayersLimit(), primitives.GetMaxItemsLimit(), true) || view.GetGridLayer() < 0) {
      state.SkipWithError("the scene scripts lack the editor's grid layer");
    } else {
      view.SetProjections();
      view.PlaceCameras();
      const int32_t iLayer = view.GetGridLayer();
      for (auto _ : state) {
        primitives.ResetLayers();
        view.DrawGrid();
        benchmark::DoNotOptimize(primitives.BuildBatches(iLayer));
      }
      const XPrimitiveLayer* pLayer = primitives.GetLayer(iLayer);
      state.counters["lines"] = pLayer ? pLayer->m_Count : 0;
    }
  }
  XOpenGLRenderManager::c_pTheInstance = nullptr;
  for (int32_t i = 0; i < WS_System::WS_SS_LAYER_MAX; ++i) pWorld->SetSceneLayer(i, nullptr);
  pWorld->SetShowGrid(false);
  std::copy(std::begin(aSavedBounds), std::end(aSavedBounds), b);
}
BENCHMARK(BM_EditorViewGrid8192x4096Step64)->Unit(benchmark::kMicrosecond);

}  // namespace
