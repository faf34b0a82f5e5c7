// The match-spec panes over the full default set-up with every list but
// the crates at its largest size (six teams of 48 creatures, 12 vehicles,
// 16 mines and barrels, 8 sentry guns and magnets: about 350 rows with
// markers): rebuilding the tree with its markers (target: at most 50 ms)
// and filling the property sheet of a creature's row (target: at most
// 5 ms).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTreeWidgetItemIterator>
#include <cstdlib>
#include <string>

#include "common/eventsystem/ES_EntityManager.h"
#include "common/eventsystem/ES_System.h"
#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WS_Report.h"
#include "common/worldsystem/WS_System.h"
#include "editor/WE_MSLevelData.h"
#include "editor/WE_MSLevelMetaData.h"
#include "editor/WE_MSPropertiesWidget.h"
#include "editor/WE_MSTreeWidget.h"
#include "editor/WE_MSTreeWidgetItem.h"
#include "qeb/stream/XMultiStorage.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "tests/support/SourceData.h"

namespace {

// The application, the world tools over the source data, the metadata, and
// the full default as the current set-up.
bool SetUp() {
  static bool s_bReady = [] {
    static int s_iArgc = 1;
    static char s_szName[] = "bench_editor_panes";
    static char* s_aArgv[] = {s_szName, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    WS_SetReportCallback(nullptr);
    WS_System::GetInstance()->Initialise(1, ".", false);
    new QApplication(s_iArgc, s_aArgv);
    WSRM_System::GetInstance()->InitialiseTables(2, "/base", false, false);
    XMultiStorage* pMulti = XMultiStorage::Create();
    pMulti->AddRef();
    pMulti->AddStorage(QebGetDefaultFileSystem());
    QebSetDefaultFileSystem(pMulti);
    pMulti->AddAlias("root", (test_support::SourceDataFolder() + "/").c_str(), nullptr);
    if (!WE_MSLevelMetaData::GetInstance()->LoadMetaData()) return false;
    WE_MSLevelData* pLevel = WE_MSLevelData::GetInstance();
    if (!pLevel->ResetToDefault()) return false;
    QebScript::Datum* pRoot = pLevel->GetRootDatum().Get();
    const QebScript::Datum* pFull = pLevel->GetDefaultFull().Get();
    pRoot->RemoveAllChildren();
    for (uint32_t i = 0; i < pFull->GetChildCount(); ++i) pRoot->AddChild(pFull->GetChild(i)->Clone(true).Get());
    // Every list but the crates full.
    const auto fill = [pRoot](const char* pszPath, const char* pszCount) {
      QebScript::Datum* pCount = pRoot->Find(pszPath);
      if (!pCount) return false;
      QebScript::Token token;
      token.Set(QebScript::kToken_Unsigned, pszCount);
      pCount->SetValue(token);
      return true;
    };
    for (int i = 0; i < 6; ++i)
      if (!fill(("m_Match.Teams.[" + std::to_string(i) + "].Zarns.Count.Value").c_str(), "48")) return false;
    for (const auto& [pszPath, pszCount] :
         {std::pair{"m_Match.Teams.Count.Value", "6"}, {"m_Match.Vehicles.Count.Value", "12"},
          {"m_Match.Mines.Count.Value", "16"}, {"m_Match.OilBarrels.Count.Value", "16"},
          {"m_Match.SentryGuns.Count.Value", "8"}, {"m_Match.Electromagnets.Count.Value", "8"}})
      if (!fill(pszPath, pszCount)) return false;
    ES_System::GetInstance()->GetEntityManager().Initialise();
    return true;
  }();
  return s_bReady;
}

int Rows(QTreeWidget& tree) {
  int iRows = 0;
  for (QTreeWidgetItemIterator it(&tree); *it; ++it) ++iRows;
  return iRows;
}

void BM_RebuildFullDefault(benchmark::State& state) {
  if (!SetUp()) {
    state.SkipWithError("no metadata or set-up");
    return;
  }
  WE_MSTreeWidget tree;
  for (auto _ : state) tree.Rebuild();
  int iMarkers = 0;
  for (QTreeWidgetItemIterator it(&tree); *it; ++it) iMarkers += static_cast<WE_MSTreeWidgetItem*>(*it)->GetMarker() ? 1 : 0;
  state.counters["rows"] = Rows(tree);
  state.counters["markers"] = iMarkers;
}
BENCHMARK(BM_RebuildFullDefault)->Unit(benchmark::kMillisecond);

void BM_PopulateCreatureRow(benchmark::State& state) {
  if (!SetUp()) {
    state.SkipWithError("no metadata or set-up");
    return;
  }
  WE_MSTreeWidget tree;
  tree.Rebuild();
  WE_MSTreeWidgetItem* pZarn = nullptr;
  for (QTreeWidgetItemIterator it(&tree); *it && !pZarn; ++it)
    if (static_cast<WE_MSTreeWidgetItem*>(*it)->GetItemId() == QLatin1String("team_zarn"))
      pZarn = static_cast<WE_MSTreeWidgetItem*>(*it);
  if (!pZarn) {
    state.SkipWithError("no creature row");
    return;
  }
  WE_MSPropertiesWidget sheet;
  for (auto _ : state) sheet.Populate(pZarn);
  state.counters["rows"] = sheet.properties().size();
}
BENCHMARK(BM_PopulateCreatureRow)->Unit(benchmark::kMillisecond);

}  // namespace
