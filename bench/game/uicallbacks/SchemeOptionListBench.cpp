// Target: the scheme screen's turn-time list filled from a map of twenty
// entries, with the current scheme's value selected: at most 10 us.
#include <benchmark/benchmark.h>

#include <string>

#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_Store.h"
#include "game/matchspec/SchemeMan.h"
#include "game/matchspec/SchemeValueMapping.h"
#include "game/uicallbacks/nds_scheme.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

QebPtr<QebScript::Datum> ParseText(const std::string& strText) {
  return QebScript::Datum::Parse("bench", strText.data(), strText.data() + strText.size());
}

// Builds the option map and the current scheme from script text, then times the primer that joins
// the two: it lists the map's entries and selects the one holding the scheme's value.
void BM_SchemeTurnTimeListFill(benchmark::State& state) {
  QebScript::Datum::InitSystem();
  QebAssertCapture asserts;
  std::string strOptions = "SchemeOptions = { TurnTime = { type = uint8; ";
  // Steps of 5 from 5 to 100 give twenty entries; the value 5 is at index 0 and 100 at index 19.
  for (int v = 5; v <= 100; v += 5)
    strOptions +=
        "Option = { DisplayString = \"" + std::to_string(v) + "\"; Value = " + std::to_string(v) + "; } ";
  strOptions += "} }\n";
  QebPtr<QebScript::Datum> pOptions = ParseText(strOptions);
  // The mapping is static state, so an earlier one is shut down before this text is loaded and
  // counted.
  SchemeValueMapping::Shutdown();
  SchemeValueMapping::InitialiseFromDatum(pOptions.Get());
  const ValueMap<uint8_t>* pMap = SchemeValueMapping::GetMapping_TurnTime();
  if (pMap == nullptr || pMap->GetCount() != 20) {
    state.SkipWithError("the turn-time map did not load twenty entries");
    return;
  }
  // The current scheme holds the last entry's value (the longest search).
  Scheme::Description d;
  // The text "100" is the same turn time as the last option's Value, which makes 19 the index to
  // expect after the fill.
  d.Data = ParseText("Scheme = { Name = \"Bench\"; TurnTime = \"100\"; }\n");
  d.Origin = Scheme::kOrigin_Working;
  SchemeMan::GetCurrentScheme() = Scheme(d);
  // The store outlives the loop because the selected index is read from it once the timing is
  // over.
  cNDS_Store store;
  int iCount = 0;
  for (auto _ : state) {
    cNDS_Query query;
    query.m_pStore = &store;
    iCount = NDSInterface_scheme::NDSPRIMER_SchemeTurnTimeList(&query);
    benchmark::DoNotOptimize(iCount);
  }
  // Checked once, on the last fill, so the check adds nothing to the measured time.
  if (iCount != 20 || store.GetCurrentIndex() != 19) {
    const std::string strWhy = "the list was not filled as the screen needs: " + std::to_string(iCount) +
                               " entries, " + std::to_string(store.GetCurrentIndex()) + " selected";
    state.SkipWithError(strWhy.c_str());
  }
  // The current scheme is shared and refers to parsed data, so an empty one replaces it before the
  // script data system shuts down.
  SchemeMan::GetCurrentScheme() = Scheme();
  SchemeValueMapping::Shutdown();
  QebScript::Datum::ShutdownSystem();
}
BENCHMARK(BM_SchemeTurnTimeListFill)->Unit(benchmark::kMicrosecond);

}  // namespace
