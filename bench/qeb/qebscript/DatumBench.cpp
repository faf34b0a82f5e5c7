// Script data files: parsing throughput and dotted-path lookup.
#include <benchmark/benchmark.h>

#include <string>

#include "qeb/qebscript/Datum.h"

namespace {

struct DataSystem {
  DataSystem() { QebScript::Datum::InitSystem(); }
};
const DataSystem s_DataSystem;

// A configuration text of about nBytes: sections of settings with numbers,
// reals, identifiers, quoted texts, nested blocks and comments, as the
// game's option, scheme and weapon files are written.
std::string MakeConfigText(size_t nBytes) {
  std::string text = "Config =\r\n{\r\n";
  int section = 0;
  while (text.size() < nBytes) {
    text += "    Section" + std::to_string(section) + " =\r\n    {\r\n";
    text += "        // settings of section " + std::to_string(section) + "\r\n";
    for (int i = 0; i < 20; ++i) {
      const std::string n = std::to_string(i);
      text += "        Weapon" + n + " =\r\n        {\r\n";
      text += "            Damage = " + std::to_string(10 + i) + ";\r\n";
      text += "            Radius = " + std::to_string(i) + ".25;\r\n";
      text += "            Offset = -" + n + ";\r\n";
      text += "            Mode = Explosive;\r\n";
      text += "            Name = \"Weapon number " + n + "\";\r\n";
      text += "            Colour.red = 0x" + std::to_string(i % 10) + "F;\r\n";
      text += "        }\r\n";
    }
    text += "    }\r\n";
    ++section;
  }
  text += "}\r\n";
  return text;
}

// The parse alone: the tree is released outside the timing.
void BM_ParseScriptDataFile(benchmark::State& state) {
  const std::string text = MakeConfigText(5u << 20);
  for (auto _ : state) {
    QebPtr<QebScript::Datum> root = QebScript::Datum::Parse("bench.txt", text.data(), text.data() + text.size());
    if (!root) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(root.Get());
    state.PauseTiming();
    root = nullptr;
    state.ResumeTiming();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ParseScriptDataFile)->Unit(benchmark::kMillisecond);

// Parse and release of the whole tree.
void BM_ParseAndReleaseScriptDataFile(benchmark::State& state) {
  const std::string text = MakeConfigText(5u << 20);
  for (auto _ : state) {
    QebPtr<QebScript::Datum> root = QebScript::Datum::Parse("bench.txt", text.data(), text.data() + text.size());
    benchmark::DoNotOptimize(root.Get());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ParseAndReleaseScriptDataFile)->Unit(benchmark::kMillisecond);

// A tree shaped like the engine's configuration: 60 sections of 40 entries
// of 8 leaves; the path looks up the middle of each level.
void BM_FindDottedPath(benchmark::State& state) {
  QebPtr<QebScript::Datum> root(new QebScript::Datum());
  for (int s = 0; s < 60; ++s) {
    QebScript::Datum* section = root->Insert(("Section" + std::to_string(s)).c_str(), "");
    for (int e = 0; e < 40; ++e) {
      QebScript::Datum* entry = section->Insert(("Entry" + std::to_string(e)).c_str(), "");
      for (int l = 0; l < 8; ++l) entry->Insert(("Leaf" + std::to_string(l)).c_str(), "1");
    }
  }
  const char* path = "Section30.Entry20.Leaf4";
  for (auto _ : state) benchmark::DoNotOptimize(root->Find(path));
}
BENCHMARK(BM_FindDottedPath);

void BM_FindShortPath(benchmark::State& state) {
  QebPtr<QebScript::Datum> root(new QebScript::Datum());
  QebScript::Datum* a = root->Insert("a", "");
  for (int i = 0; i < 20; ++i) root->Insert(("x" + std::to_string(i)).c_str(), "");
  QebScript::Datum* b = a->Insert("b", "");
  b->Insert("c", "1");
  for (auto _ : state) benchmark::DoNotOptimize(root->Find("a.b.c"));
}
BENCHMARK(BM_FindShortPath);

}  // namespace
