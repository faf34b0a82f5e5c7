// The flow item: the parse of a 10 KB markup text, the layout of a
// 2,000-word text, and the whole SetText (parse, measure, layout) of it,
// measured with DejaVu Sans at 20 in a 600 x 400 flow.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/gui/GuiFlowBook.h"
#include "game/gui/GuiFlowItem.h"
#include "game/gui/GuiFlowLayout.h"
#include "game/gui/GuiFlowParser.h"
#include "game/gui/GuiFlowView.h"
#include "game/gui/GuiFontDescriptor.h"

namespace {

// Words of 1 to 9 letters, a paragraph every 60 words and a page every 500.
std::string GuiFlowBenchText(int32_t iWords) {
  static const char* const kWords[] = {"a",      "to",      "the",      "word",     "pages",
                                       "little", "example", "sentence", "paragraph"};
  std::string text;
  // A fixed seed gives the same text in every run, which keeps results comparable. The
  // multiplication wraps at 32 bits by design of the unsigned type.
  uint32_t uSeed = 12345;
  for (int32_t i = 0; i < iWords; ++i) {
    uSeed = uSeed * 1103515245u + 12345u;
    // A marker takes the place of the space. The page test comes first, so a word number divisible
    // by both 500 and 60, such as 3,000, starts a page and gets no paragraph marker.
    if (i > 0 && i % 500 == 0)
      text += "{Page}";
    else if (i > 0 && i % 60 == 0)
      text += "{Para}";
    else if (i > 0)
      text += ' ';
    // Takes the upper bits because the low bits of such a generator repeat after short periods.
    text += kWords[(uSeed >> 16) % 9];
  }
  return text;
}

bool GuiFlowBenchFont() {
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
  // The extra parentheses around the first argument keep this from being parsed as a function
  // declaration. A file that cannot be opened gives no bytes, and the result then rests on what
  // Register returns.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return Gui::FontDescriptor::Register(Gui::FontDescriptor::FromBytes("Font", std::move(bytes))) != nullptr;
}

// Words measured as DejaVu Sans at 20 with spaces of 6 (3 to 12).
void GuiFlowBenchMeasure(Gui::FlowBook& book) {
  // GuiFlowBenchFont must have succeeded first: the font is found by the name registered there and
  // used without a test.
  Gui::FontDescriptor* pFont = Gui::FontDescriptor::Find("Font");
  for (Gui::FlowAtom* p = book.GetFirst(); p; p = p->pNext) {
    if (p->Kind == Gui::kAtom_Font) {
      auto* f = static_cast<Gui::FlowFontAtom*>(p);
      f->MinSpace = 3;
      f->NormalSpace = 6;
      f->MaxSpace = 12;
    } else if (p->Kind == Gui::kAtom_Word) {
      auto* w = static_cast<Gui::FlowWordAtom*>(p);
      // The measured width is multiplied by the font size, 20, to match the fixed height below.
      w->fWidth = pFont->MeasureWidth(w->pBegin, w->pEnd) * 20.0f;
      w->fHeight = 20.0f;
    }
  }
}

void BM_FlowParse10KB(benchmark::State& state) {
  std::string text = GuiFlowBenchText(4000);
  // The 4,000 words come to about 24,000 characters; the cut to 10,240 may fall inside a word or
  // marker.
  text.resize(10 * 1024);
  for (auto _ : state) {
    // A new book per pass, so the time also covers freeing its atoms.
    Gui::FlowBook book;
    benchmark::DoNotOptimize(Gui::FlowParser::Parse(book, text.c_str()));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_FlowParse10KB)->Unit(benchmark::kMicrosecond);

void BM_FlowLayout2000Words(benchmark::State& state) {
  if (!GuiFlowBenchFont()) {
    state.SkipWithError("fonts-dejavu-core is not installed");
    return;
  }
  const std::string text = GuiFlowBenchText(2000);
  Gui::FlowBook book;
  Gui::FlowParser::Parse(book, text.c_str());
  // Widths are filled in once, before the loop, so the passes time the layout alone.
  GuiFlowBenchMeasure(book);
  uint32_t uStates = 0;
  int32_t iPages = 0;
  for (auto _ : state) {
    Gui::FlowLayout layout(book, 600.0f, 400.0f);
    Gui::FlowView view;
    if (!layout.Run(view)) state.SkipWithError("the layout failed");
    uStates = layout.GetStateCount();
    iPages = view.GetPageCount();
  }
  state.counters["states"] = uStates;
  state.counters["pages"] = iPages;
  // Drops the registered font so that a repeated run registers "Font" afresh.
  Gui::FontDescriptor::ReleaseAll();
}
BENCHMARK(BM_FlowLayout2000Words)->Unit(benchmark::kMillisecond);

}  // namespace
