// The lobby service's option tables: an idle lobby's update (the option
// exchange with nothing changed), table 0 built again with a scheme copied
// into it, and the record of every option of table 0 written and read back;
// the whole update (the flow, session tracking, roster and option exchange)
// of the host of an online lobby of six.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "game/matchspec/Scheme.h"
#include "game/matchspec/SchemeValueMapping.h"
#include "game/netplay/NetChat.h"
#include "game/netplay/NetSetup.h"
#include "qeb/xbase/QebPtr.h"
#include "tests/game/netplay/LobbyDeviceSupport.h"

namespace {

// A lobby of six seated players with the shipped value maps.
QebPtr<NetSetup> SixPlayerLobby() {
  lobby_support::LoadShippedValueMaps();
  NetSetup::Destroy();
  QebPtr<NetSetup> pSetup = new NetSetup;
  pSetup->RebuildOptionTables();
  for (int i = 0; i < 6; ++i) pSetup->AddLocalCpuPlayer();
  pSetup->UpdateOptionExchange();  // takes the changes of the build
  return pSetup;
}

void BM_NetSetupIdleLobbyUpdate(benchmark::State& state) {
  QebPtr<NetSetup> pSetup = SixPlayerLobby();
  float fTime = 0.0f;
  for (auto _ : state) {
    pSetup->LogicalUpdate(fTime);
    fTime += 1.0f / 60.0f;
  }
}
BENCHMARK(BM_NetSetupIdleLobbyUpdate);

void BM_NetSetupTable0RebuildWithScheme(benchmark::State& state) {
  QebPtr<NetSetup> pSetup = SixPlayerLobby();
  Scheme::Description d;
  d.Data = lobby_support::ParseDataFile("Scripts/Schemes/Default.txt", "Scheme");
  d.Origin = Scheme::kOrigin_Working;
  const Scheme scheme(d);
  for (auto _ : state) {
    pSetup->SetCurrentOptionList(0);
    pSetup->DestroyCurrentOptionList();
    pSetup->BuildOptionTable();
    pSetup->ApplySchemeToOptions(scheme);
  }
  state.counters["options"] = pSetup->CountOptions(0);
}
BENCHMARK(BM_NetSetupTable0RebuildWithScheme)->Unit(benchmark::kMicrosecond);

void BM_NetSetupTable0SerialiseDeserialise(benchmark::State& state) {
  QebPtr<NetSetup> pSetup = SixPlayerLobby();
  std::vector<uint8_t> bytes(NetSetup::kSendBufferSize);
  uint32_t uOptions = 0;
  for (auto _ : state) {
    uOptions = 0;
    for (uint32_t i = 0; i < NetSetup::kMaxOptions; ++i) {
      NetOptions* pOption = pSetup->GetTableEntry(0, i);
      if (pOption == nullptr) continue;
      uint8_t* pEnd = pOption->Serialise(bytes.data(), bytes.data() + bytes.size());
      benchmark::DoNotOptimize(pOption->Deserialise(bytes.data(), pEnd));
      ++uOptions;
    }
  }
  state.counters["options"] = uOptions;
}
BENCHMARK(BM_NetSetupTable0SerialiseDeserialise)->Unit(benchmark::kMicrosecond);

void BM_NetSetupOnlineLobbyOfSixUpdate(benchmark::State& state) {
  lobby_support::LoadShippedValueMaps();
  NetSetup::Destroy();
  lobby_support::Devices devices({1, 1, 1, 1, 1, 1});
  devices.Play(0);
  QebPtr<NetSetup> pSetup = new NetSetup;
  pSetup->RebuildOptionTables();
  float fNow = 0.0f;
  for (int i = 0; i < 120; ++i) pSetup->Update(fNow += 1.0f / 60.0f);  // the newcomers' options exchanged
  for (auto _ : state) benchmark::DoNotOptimize(pSetup->Update(fNow += 1.0f / 60.0f));
  state.counters["slots"] = pSetup->GetNumOccupiedSlots();
  state.counters["rivals"] = pSetup->GetKnownRivalCount();
  state.counters["state"] = pSetup->GetState();
}
BENCHMARK(BM_NetSetupOnlineLobbyOfSixUpdate)->Unit(benchmark::kMicrosecond);

// A 256-byte chat line of coloured words and a plain bracket.
void BM_NetChatMarkupOf256Bytes(benchmark::State& state) {
  std::string strLine;
  while (strLine.size() < 256 - 32) strLine += "[colour=#D98FD3]Al:[/colour] hi ";
  strLine += "[b] ";
  strLine.resize(256, 'x');
  std::string strText;
  std::vector<FM_ColourMarker> spans;
  for (auto _ : state) {
    NetChat::ParseMarkup(strLine, strText, spans);
    benchmark::DoNotOptimize(strText.data());
  }
  state.counters["runs"] = static_cast<double>(spans.size());
}
BENCHMARK(BM_NetChatMarkupOf256Bytes)->Unit(benchmark::kMicrosecond);

}  // namespace
