// Read answers of the leaderboards as the game's client takes them: the
// bytes choose how many answer dockets there are (0 to 4), each one's
// "NumRows" and its rows (0 to 150), and for each row its fields and its
// columns (0 to 3, each present or not, with a value). The client keeps at
// most a hundred rows, no more than the rows there are, and a row without
// a first column keeps -1.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/support/FuzzByteReader.h"
#include "game/netplay/NetLeaderboards.h"
#include "qeb/qebplatform/QebPlatformDataFormImpl.h"
#include "qeb/qebplatform/QebPlatformDataPageImpl.h"
#include "qeb/qebplatform/QebPlatformFieldKeys.h"
#include "qeb/xbase/QebAssert.h"

namespace {

// The caller must keep the returned pointer for as long as pages are built on the form, since each
// page is given only the raw pointer from Get().
QebPlatform::ImplPtr<QebPlatform::DataFormImpl> RowsFuzzForm(const char* pszName,
                                                              std::initializer_list<std::pair<const char*, QebPlatform::ClassIdEnum>> fields) {
  QebPlatform::ImplPtr<QebPlatform::DataFormImpl> form =
      new QebPlatform::DataFormImpl(QebPlatform::FieldKey(pszName), "Fuzz");
  for (const auto& [pszField, eType] : fields) form->AddField(pszField, eType);
  return form;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > 8192) return 0;
  static const bool s_bQuiet = [] {
    QebSetAssertHook([](const char*, const char*, int32_t, const char*) {});
    return true;
  }();
  (void)s_bQuiet;
  using QebPlatform::kClassId_String;
  using QebPlatform::kClassId_Uint32;
  using QebPlatform::kClassId_Uint64;
  using QebPlatform::kClassId_Vector;
  // The forms are static, so they are built on the first input and shared by every later one.
  static auto s_Results = RowsFuzzForm("PortalReadLeaderboardResults",
                                       {{"NumRows", kClassId_Uint32}, {"Leaderboard", kClassId_String}, {"Rows", kClassId_Vector}});
  static auto s_Row = RowsFuzzForm("LeaderboardRow", {{"GamerCode", kClassId_Uint64}, {"GamerName", kClassId_String},
                                                      {"Rank", kClassId_Uint32}, {"Columns", kClassId_Vector}});
  static auto s_Column = RowsFuzzForm("LeaderboardColumn", {{"ColumnName", kClassId_String}, {"Value", QebPlatform::kClassId_Sint32}});
  // This form has none of the row's fields, and its "Value" is a string where the column form has
  // a Sint32. Rows and columns built on it therefore have missing or mistyped fields.
  static auto s_Other = RowsFuzzForm("Other", {{"Value", kClassId_String}});
  fuzzsupport::ByteReader in{pData, uSize};
  std::vector<QebPlatform::Docket> answers;
  size_t uRowsThere = 0;
  const uint8_t uAnswers = in.Read<uint8_t>() % 5;
  for (uint8_t a = 0; a < uAnswers; ++a) {
    QebPlatform::Docket answer(new QebPlatform::DataPageImpl(s_Results.Get()));
    // The claimed count, 0 to 299, is drawn apart from the real number of rows, so it can be too
    // high or too low.
    const uint32_t uNumRows = in.Read<uint32_t>() % 300;
    answer.SetUint32("NumRows", uNumRows);
    const uint8_t uRows = in.Read<uint8_t>() % 151;
    std::vector<QebPlatform::Docket> rows;
    for (uint8_t r = 0; r < uRows; ++r) {
      // Bits 0 to 2 choose the row's fields, bits 3 and 4 the number of columns, bit 5 the
      // columns' form, bit 6 whether they are attached and bit 7 the row's form. For example, 0x4B
      // sets GamerCode and GamerName but no Rank, and attaches one column of the proper form.
      const uint8_t uShape = in.Read<uint8_t>();
      QebPlatform::Docket row(new QebPlatform::DataPageImpl((uShape & 0x80) ? s_Other.Get() : s_Row.Get()));
      if (uShape & 1) row.SetUint64("GamerCode", in.Read<uint32_t>());
      if (uShape & 2) row.SetString("GamerName", XtsString("G"));
      if (uShape & 4) row.SetUint32("Rank", in.Read<uint32_t>());
      std::vector<QebPlatform::Docket> columns;
      for (uint8_t c = 0; c < ((uShape >> 3) & 3); ++c) {
        QebPlatform::Docket column(new QebPlatform::DataPageImpl((uShape & 0x20) ? s_Other.Get() : s_Column.Get()));
        column.SetSint32("Value", static_cast<int32_t>(in.Read<uint32_t>()));
        columns.push_back(column);
      }
      // The column values were already read from the input, so this bit does not shift the bytes
      // that later rows get.
      if (uShape & 0x40) row.SetVector("Columns", columns);
      rows.push_back(row);
    }
    answer.SetVector("Rows", rows);
    // NumRows 299 with 20 rows adds 20, and NumRows 5 with 20 rows adds 5. An answer replaced by
    // an empty docket below is still counted, so the sum is an upper bound.
    uRowsThere += std::min<size_t>(uNumRows, rows.size());
    answers.push_back((in.Read<uint8_t>() & 7) == 0 ? QebPlatform::Docket() : answer);
  }
  NetLeaderboards* pBoards = NetLeaderboards::GetInstance();
  // The count is checked against this input's rows alone, so rows from an earlier input must not
  // remain.
  pBoards->Reset();
  pBoards->TakeRows(answers);
  if (pBoards->GetRowCount() > NetLeaderboards::kMaxRows || pBoards->GetRowCount() > uRowsThere) std::abort();
  // The index one past the last row must give null; with no rows that is entry 0.
  if (pBoards->GetEntry(pBoards->GetRowCount()) != nullptr) std::abort();
  return 0;
}
