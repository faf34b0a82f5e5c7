// The UI base library: name hashes, alias look-ups, text-script loading and
// string rebuilding.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/ui/cVUZ_File.h"
#include "common/ui/cVUZ_Paths.h"
#include "common/ui/cVUZ_Script.h"
#include "common/ui/cVUZ_String.h"

namespace {

void BM_GetHash32(benchmark::State& state) {
  // The length matters more than the text: the result stands for one hash of a 32-byte name, so
  // another name needs the same length to stay comparable.
  const char* pszName = "ui_fonts/Blitzkrieg_NF_24_00.tga";  // 32 bytes
  for (auto _ : state) {
    // Makes the compiler treat the pointer as unknown in every pass; otherwise the hash of a
    // constant string could be worked out once and lifted out of the loop.
    benchmark::DoNotOptimize(pszName);
    benchmark::DoNotOptimize(cVUZ_String::GetHash(pszName));
  }
}
BENCHMARK(BM_GetHash32);

void BM_GetPathAlias(benchmark::State& state) {
  // The working folder belongs to the whole process, so it is saved here and put back before
  // timing starts, or later benchmarks would resolve relative paths elsewhere.
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(std::filesystem::temp_directory_path());  // the info log's folder
  cVUZ_Paths* pPaths = cVUZ_Paths::GetInstance();
  pPaths->Initialise("./WorldSystemPaths.txt");
  std::filesystem::current_path(previous);
  cVUZ_String strOut;
  for (auto _ : state) {
    pPaths->GetPath("[themes]", "<THEMES>", strOut);  // the last group of the default set
    benchmark::DoNotOptimize(strOut.GetString());
  }
}
BENCHMARK(BM_GetPathAlias);

void BM_ScriptLoad10000Lines(benchmark::State& state) {
  const std::string strFile = (std::filesystem::temp_directory_path() / "bench_vuz_script.txt").string();
  {
    // Binary mode keeps each "\r\n" as written on every platform, and the inner scope closes the
    // stream so the whole text is on disk before the first load.
    std::ofstream out(strFile, std::ios::binary);
    for (int i = 0; i < 10000; ++i) out << "0x" << i << " glyph_" << i << " 24 ui_fonts/glyph.tga // note\r\n";
  }
  for (auto _ : state) {
    cVUZ_Script script;
    script.Load(strFile.c_str());
    benchmark::DoNotOptimize(script.GetLineCount());
  }
  std::remove(strFile.c_str());
}
BENCHMARK(BM_ScriptLoad10000Lines)->Unit(benchmark::kMillisecond);

// The whole-file read of the same 0.5 MB file alone.
void BM_LoadFileOfTheScript(benchmark::State& state) {
  const std::string strFile = (std::filesystem::temp_directory_path() / "bench_vuz_load.txt").string();
  {
    std::ofstream out(strFile, std::ios::binary);
    for (int i = 0; i < 10000; ++i) out << "0x" << i << " glyph_" << i << " 24 ui_fonts/glyph.tga // note\r\n";
  }
  for (auto _ : state) {
    uint32_t uSize = 0;
    // The returned array belongs to the caller, so it is freed within the timed pass; delete[] on
    // null does nothing, so a failed load would not stop the run.
    delete[] cVUZ_File::LoadFile(strFile.c_str(), uSize);
    benchmark::DoNotOptimize(uSize);
  }
  std::remove(strFile.c_str());
}
BENCHMARK(BM_LoadFileOfTheScript)->Unit(benchmark::kMillisecond);

// The same text split from memory: the part of the load that is the
// script's own.
void BM_ScriptParse10000Lines(benchmark::State& state) {
  std::string strText;
  for (int i = 0; i < 10000; ++i)
    strText += "0x" + std::to_string(i) + " glyph_" + std::to_string(i) + " 24 ui_fonts/glyph.tga // note\r\n";
  for (auto _ : state) {
    cVUZ_Script script;
    script.Parse(reinterpret_cast<const uint8_t*>(strText.data()), static_cast<uint32_t>(strText.size()));
    benchmark::DoNotOptimize(script.GetLineCount());
  }
}
BENCHMARK(BM_ScriptParse10000Lines)->Unit(benchmark::kMillisecond);

void BM_AssignAndReplace1KiB(benchmark::State& state) {
  std::string strText;
  while (strText.size() < 1024) strText += "root:/UIData//menus/\\scene.jsn ";
  // The piece is 31 bytes, so 33 whole pieces give 1023 and one "r" fills the last byte: 33 "//"
  // pairs in all.
  strText.resize(1024);
  cVUZ_String str;
  for (auto _ : state) {
    // Assigned afresh in every pass, so Replace starts from all 33 pairs and not from its own
    // earlier result.
    str = strText.c_str();
    benchmark::DoNotOptimize(str.Replace("//", "/"));
  }
}
BENCHMARK(BM_AssignAndReplace1KiB);

}  // namespace
