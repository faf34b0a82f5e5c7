// The text library's lookup (10,000 keys), Find in a GUI data file of 1,000
// descriptions, and token replacement in a 100-character text.
#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "game/gui/GuiData.h"
#include "game/gui/GuiFileWriter.h"
#include "game/gui/GuiText.h"
#include "game/gui/GuiTextLibImpl.h"

namespace {

// Hashes prefix plus number, such as "Key.0", ahead of the timing, so the loops measure the lookup
// and not the building of strings. The prefix must match the names stored in the file under test.
std::vector<Gui::Hash> GuiBenchKeys(uint32_t uCount, const char* pszPrefix) {
  std::vector<Gui::Hash> keys;
  for (uint32_t i = 0; i < uCount; ++i) keys.emplace_back((pszPrefix + std::to_string(i)).c_str());
  return keys;
}

void BM_TextLibLookup10000(benchmark::State& state) {
  std::vector<std::pair<std::string, std::string>> texts;
  for (uint32_t i = 0; i < 10000; ++i) texts.emplace_back("Key." + std::to_string(i), "Text number " + std::to_string(i));
  std::vector<uint8_t> bytes;
  std::string strWhy;
  Gui::WriteTextFile(texts, false, bytes, strWhy);
  // Only initialises when needed, while the end of the function shuts the library down each time,
  // so a repeated run starts again from here.
  if (!Gui::TextLibImpl::IsInited()) Gui::TextLibImpl::TextLibImplInit();
  Gui::TextLibImpl::SetLanguageImage(0, bytes.data(), static_cast<uint32_t>(bytes.size()), "bench");
  const std::vector<Gui::Hash> keys = GuiBenchKeys(10000, "Key.");
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Gui::TextLibImpl::Lookup(keys[i]));
    // 7919 shares no factor with 10,000, so the index visits every key once before it repeats, in
    // scattered order: 0, 7919, 5838 and so on.
    i = (i + 7919) % keys.size();
  }
  Gui::TextLibImpl::TextLibShutdown();
}
BENCHMARK(BM_TextLibLookup10000);

void BM_DataLibFind1000(benchmark::State& state) {
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> blocks;
  const std::vector<Gui::Hash> ids = GuiBenchKeys(1000, "Item.");
  for (const Gui::Hash& id : ids) {
    Gui::DescriptionWriter writer(false);
    writer.ItemHeader("BaseItemImpl", "", id, 3, 0xFF, 0xFF, 10.0f, 10.0f, "");
    // Files each block under its id's hash value, the same ids that Find is asked for below.
    blocks.emplace_back(id.Value(), writer.Bytes());
  }
  std::vector<uint8_t> file;
  std::string strWhy;
  Gui::WriteDataFile(blocks, 0, false, file, strWhy);
  Gui::DataLib::LoadImage(file.data(), static_cast<uint32_t>(file.size()), "bench");
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Gui::DataLib::Find(ids[i]));
    // The same stride over 1,000 ids: 0, 919, 838 and so on, again reaching each one before
    // repeating.
    i = (i + 7919) % ids.size();
  }
  Gui::DataLib::Shutdown();
}
BENCHMARK(BM_DataLibFind1000);

void BM_ReplaceToken100(benchmark::State& state) {
  // 100 characters with two markers.
  const std::string strText =
      "Well played, #name#! Your team scored a fine result this round; next up: %name% against the computer";
  for (auto _ : state) {
    // A new Text in each pass, so none starts from a text whose markers are already replaced. Its
    // construction and destruction are part of the measured time.
    Gui::Text text(strText.c_str());
    benchmark::DoNotOptimize(text.ReplaceToken("name", "Bob"));
  }
}
BENCHMARK(BM_ReplaceToken100);

}  // namespace
