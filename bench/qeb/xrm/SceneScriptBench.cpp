// Scene scripts: FindLayer among 64 layers (target at most 100 ns) and
// parsing the game's default script (measured).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "qeb/xrm/SceneScript.h"
#include "tests/support/SourceData.h"

namespace {

// Times a layer lookup and a full parse of scene script text. The lookup asks for the last of the
// 64 layers, the worst case for a search from the front, by pass and layer name joined with a
// colon. The parse uses a new script object each time, so its construction and release count too.
void BM_SceneScriptFindLayerAmong64(benchmark::State& state) {
  std::string strText = "Define Pass 'P' Using Canvas None {";
  for (int i = 0; i < 64; ++i) strText += " 'Layer_" + std::to_string(i) + "'";
  strText += "}";
  auto* pScript = new SceneScript(1280, 720);
  pScript->AddRef();
  if (pScript->Parse(strText.c_str()) != 0) state.SkipWithError("the script did not parse");
  for (auto _ : state) benchmark::DoNotOptimize(pScript->FindLayer("P:Layer_63"));
  pScript->Release();
}
BENCHMARK(BM_SceneScriptFindLayerAmong64);

void BM_SceneScriptParseDefault(benchmark::State& state) {
  const std::string strPath = test_support::SourceDataFolder() + "/Scripts/SceneScript.xss";
  std::ifstream in(strPath, std::ios::binary);
  const std::string strText((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Without this check a missing file would time the parsing of no text and give a flattering
  // figure.
  if (strText.empty()) {
    state.SkipWithError((strPath + " is missing or empty").c_str());
    return;
  }
  for (auto _ : state) {
    auto* pScript = new SceneScript(1280, 720);
    pScript->AddRef();
    benchmark::DoNotOptimize(pScript->Parse(strText.c_str()));
    pScript->Release();
  }
}
BENCHMARK(BM_SceneScriptParseDefault);

}  // namespace
