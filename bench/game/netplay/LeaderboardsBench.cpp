// The game's leaderboard client: a read answer of 100 rows (one column
// each) taken into its row records, the service's round trip left out.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "game/netplay/NetLeaderboards.h"
#include "qeb/qebplatform/QebPlatformDataFormImpl.h"
#include "qeb/qebplatform/QebPlatformDataPageImpl.h"
#include "qeb/qebplatform/QebPlatformFieldKeys.h"

namespace {

// Makes a form from name and type pairs. The pages below take a plain pointer from it, so the
// caller holds the returned pointer while it builds them.
QebPlatform::ImplPtr<QebPlatform::DataFormImpl> BenchForm(
    const char* pszName, std::initializer_list<std::pair<const char*, QebPlatform::ClassIdEnum>> fields) {
  QebPlatform::ImplPtr<QebPlatform::DataFormImpl> form =
      new QebPlatform::DataFormImpl(QebPlatform::FieldKey(pszName), "Bench");
  for (const auto& [pszField, eType] : fields) form->AddField(pszField, eType);
  return form;
}

// The answer is nested pages: one result page holds the rows, and each row holds a vector with a
// single column page. All of it is built before the loop, so only the taking is timed.
void BM_LeaderboardReadOfAHundredRows(benchmark::State& state) {
  using namespace QebPlatform;
  auto results = BenchForm("PortalReadLeaderboardResults",
                           {{"NumRows", kClassId_Uint32}, {"Leaderboard", kClassId_String}, {"Rows", kClassId_Vector}});
  auto rowForm = BenchForm("LeaderboardRow", {{"GamerCode", kClassId_Uint64}, {"GamerName", kClassId_String},
                                              {"Rank", kClassId_Uint32}, {"Columns", kClassId_Vector}});
  auto columnForm = BenchForm("LeaderboardColumn", {{"ColumnName", kClassId_String}, {"Value", kClassId_Sint32}});
  std::vector<Docket> rows;
  for (uint32_t i = 0; i < 100; ++i) {
    Docket row(new DataPageImpl(rowForm.Get()));
    // Adding i gives each row a code of its own.
    row.SetUint64("GamerCode", 0x0110000100000001ull + i);
    row.SetString("GamerName", XtsString(("Player " + std::to_string(i)).c_str()));
    row.SetUint32("Rank", i + 1);
    Docket column(new DataPageImpl(columnForm.Get()));
    column.SetString("ColumnName", XtsString("Points"));
    // Values fall as ranks rise: row 0 has rank 1 and 5000 points, row 99 has rank 100 and 4901.
    column.SetSint32("Value", static_cast<int32_t>(5000 - i));
    row.SetVector("Columns", {column});
    rows.push_back(row);
  }
  Docket answer(new DataPageImpl(results.Get()));
  // Has to match the number of rows built by the loop above.
  answer.SetUint32("NumRows", 100);
  answer.SetString("Leaderboard", XtsString("Ranked"));
  answer.SetVector("Rows", rows);
  const std::vector<Docket> answers = {answer};
  NetLeaderboards* pBoards = NetLeaderboards::GetInstance();
  for (auto _ : state) {
    // Empties the list inside the timed pass, so that each pass takes the 100 rows into an empty
    // list.
    pBoards->SetEntries({});
    pBoards->TakeRows(answers);
    benchmark::DoNotOptimize(pBoards->GetRowCount());
  }
  // The instance outlives this function, so the bench rows are cleared from it.
  pBoards->Reset();
}
BENCHMARK(BM_LeaderboardReadOfAHundredRows)->Unit(benchmark::kMicrosecond);

}  // namespace
