// The GUI pump with 10 enabled users over 124 channels and 300 items (all
// of them pressing keys, or one while the others are idle), the same for
// one user, and SaveUser / LoadUser of all 10 users.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game/gui/GuiCore.h"
#include "game/gui/GuiFoundation.h"
#include "qeb/stream/StreamReader.h"
#include "qeb/stream/StreamWriter.h"
#include "qeb/stream/XMemoryStream.h"

namespace {

// 10 panels of 30 focusable items under GuiMain, every user enabled.
void GuiCoreBenchStart() {
  Gui::InitParams params;
  // GuiCoreBenchFeed writes the pointer to channels 120 and 121 by number, so these values and the
  // two SetAnalogChannel calls must change together with it.
  params.PointerXChannel = 120;
  params.PointerYChannel = 121;
  Gui::Init(params);
  Gui::SetAnalogChannel(120);
  Gui::SetAnalogChannel(121);
  // Each panel counts as one of its 30 items: 10 x (1 + 29) = 300.
  for (int32_t p = 0; p < 10; ++p) {
    Gui::GridItem panel(new Gui::GridItemImpl(nullptr));
    panel->SetName(Gui::Hash(("Panel" + std::to_string(p)).c_str()));
    panel.SetFlags(Gui::kBaseFlag_Visible | Gui::kBaseFlag_Enabled | Gui::kBaseFlag_FocusChildren, 0);
    for (int32_t i = 0; i < 29; ++i) {
      Gui::BaseItem item(new Gui::BaseItemImpl(nullptr));
      item->SetName(Gui::Hash(("Item" + std::to_string(i)).c_str()));
      item.SetFlags(Gui::kBaseFlag_Visible | Gui::kBaseFlag_Enabled | Gui::kBaseFlag_Focusable, 0);
      item.SetSize(Gui::Point(20.0f, 10.0f));
      panel.AddChild(item);
      // Set after AddChild because the index refers to the child just added. Items of 20 x 10
      // stand 25 apart from x -400 to 300, and each panel's row is 40 below or above the next, so
      // none overlap.
      panel->SetChildPosition(i, Gui::Point(static_cast<float>(i * 25 - 400), static_cast<float>(p * 40 - 200)));
    }
    Gui::GetMainRoot().AddChild(panel.AsBaseItem());
  }
  for (int32_t u = 0; u < Gui::kMaxUsers; ++u) Gui::EnableUser(u, true);
}

void GuiCoreBenchStop() {
  Gui::Shutdown();
  Gui::FoundationShutdown();
}

// Holds each key channel down for three steps out of seven, shifted by its number, so changes
// occur at every step. Channel 0 is down at steps 0 to 2 and up at 3 to 6; channel 5 goes down at
// step 2, as (2 + 5) % 7 is 0.
void GuiCoreBenchFeed(int32_t iUser, uint32_t uStep) {
  for (int32_t c = 0; c < Gui::kCoreInput_Limit; ++c)
    Gui::SetInputValue(iUser, c, ((uStep + static_cast<uint32_t>(c)) % 7u) < 3u ? 1.0f : 0.0f);
  // Written after the loop so that the pointer's values stand even if the loop covers these
  // channels. X sweeps from 0 to 0.99 over 100 steps while Y stays in the middle.
  Gui::SetInputValue(iUser, 120, static_cast<float>(uStep % 100u) / 100.0f);
  Gui::SetInputValue(iUser, 121, 0.5f);
}

void BM_GuiPumpTenUsers(benchmark::State& state) {
  GuiCoreBenchStart();
  uint32_t uStep = 0;
  for (auto _ : state) {
    // The feeding is inside the timed loop, so the result includes the channel writes of all users
    // as well as the pump.
    for (int32_t u = 0; u < Gui::kMaxUsers; ++u) GuiCoreBenchFeed(u, uStep);
    Gui::Pump();
    ++uStep;
  }
  GuiCoreBenchStop();
}
BENCHMARK(BM_GuiPumpTenUsers);

// The game's usual step: ten users pumped, one of them (the player's)
// pressing keys, the other nine with nothing new on any channel.
void BM_GuiPumpTenUsersOneActive(benchmark::State& state) {
  GuiCoreBenchStart();
  uint32_t uStep = 0;
  for (auto _ : state) {
    GuiCoreBenchFeed(0, uStep++);
    Gui::Pump();
  }
  GuiCoreBenchStop();
}
BENCHMARK(BM_GuiPumpTenUsersOneActive);

void BM_GuiPumpOneUser(benchmark::State& state) {
  GuiCoreBenchStart();
  uint32_t uStep = 0;
  for (auto _ : state) {
    GuiCoreBenchFeed(0, uStep++);
    Gui::Pump(0);
  }
  GuiCoreBenchStop();
}
BENCHMARK(BM_GuiPumpOneUser);

void BM_GuiSaveAndLoadTenUsers(benchmark::State& state) {
  GuiCoreBenchStart();
  Gui::Pump();
  std::vector<uint8_t> buffer(64 * 1024);
  // Argument 0 times saving, argument 1 times loading.
  const bool bLoad = state.range(0) != 0;
  uint32_t uWritten = 0;
  {
    IXMemoryMappedStream* pStream = QebCreateStaticStream(buffer.data(), static_cast<uint32_t>(buffer.size()));
    StreamWriter writer;
    writer.Attach(pStream, false);
    for (uint32_t u = 0; u < 10; ++u) Gui::SaveUser(u, writer);
    writer.Detach();
    // Read before the stream is released. The load variant opens its stream with exactly this
    // length, so it ends where the saved data ends and not at the end of the 64 KB buffer.
    uWritten = static_cast<XStaticStream*>(pStream)->GetPosition();
    pStream->Release();
  }
  for (auto _ : state) {
    IXMemoryMappedStream* pStream =
        QebCreateStaticStream(buffer.data(), bLoad ? uWritten : static_cast<uint32_t>(buffer.size()));
    if (bLoad) {
      // Reader and writer are local to their branches, so they are gone before the stream is
      // released below.
      StreamReader reader;
      reader.Attach(pStream);
      // All users share one stream, so they must be loaded in the order they were saved. A failed
      // load ends the program, since the time would no longer be that of a full load.
      for (uint32_t u = 0; u < 10; ++u)
        if (FAILED(Gui::LoadUser(u, reader))) std::abort();
    } else {
      StreamWriter writer;
      writer.Attach(pStream, false);
      for (uint32_t u = 0; u < 10; ++u) Gui::SaveUser(u, writer);
    }
    pStream->Release();
  }
  GuiCoreBenchStop();
}
BENCHMARK(BM_GuiSaveAndLoadTenUsers)->Arg(0)->Arg(1);

}  // namespace
