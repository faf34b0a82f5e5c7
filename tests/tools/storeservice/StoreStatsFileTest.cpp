/*
 * Checks that a user's achievement names survive a write and a read through a real file, and that
 * damaged text yields an empty set with a reason. The first test works in its own folder under the
 * system's temporary one and takes one path through three states in order: missing, written, then
 * a directory. The second hands text straight to the parser and touches no disk. Sets passed in
 * holding "stale" show that old content is dropped, on failure too.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "tools/storeservice/StoreStatsFile.h"

namespace {

TEST(StoreStatsFileTest, AFileReadsBackAsItWasWrittenAndAMissingOneAsNone) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "zarns_store_stats_test";
  // A file left by an interrupted run would spoil the missing-file read below.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string strPath = (dir / tools::StoreStatsFileName(0x0110000100000001ull)).string();
  // The id is written as sixteen hex digits, its leading zero kept.
  EXPECT_EQ(tools::StoreStatsFileName(0x0110000100000001ull), "stats-0110000100000001.json");
  std::set<std::string> achievements = {"stale"};
  std::string strWhy;
  EXPECT_TRUE(tools::ReadStoreStats(strPath, achievements, strWhy));
  EXPECT_TRUE(achievements.empty());
  const std::set<std::string> written = {"ACH_B", "ACH_A", "with \"quotes\" and \\"};
  // The explicit length 3 carries the zero byte; a plain literal would end at "a".
  EXPECT_FALSE(tools::IsStoreAchievementName(std::string("a\0b", 3)));
  EXPECT_FALSE(tools::IsStoreAchievementName("\xff"));
  ASSERT_TRUE(tools::WriteStoreStats(strPath, 0x0110000100000001ull, written, strWhy)) << strWhy;
  EXPECT_TRUE(tools::ReadStoreStats(strPath, achievements, strWhy)) << strWhy;
  EXPECT_EQ(achievements, written);
  // A folder in the file's place cannot be read.
  std::filesystem::remove(strPath);
  std::filesystem::create_directory(strPath);
  EXPECT_FALSE(tools::ReadStoreStats(strPath, achievements, strWhy));
  EXPECT_TRUE(achievements.empty());
  std::filesystem::remove_all(dir);
}

TEST(StoreStatsFileTest, DamagedTextReadsAsNoAchievements) {
  const struct {
    // Being a C string, the text cannot hold a raw zero byte, so that case spells it as a JSON
    // escape.
    const char* pszText;
    const char* pszWhy;
  } kCases[] = {
      {"", "not JSON"},
      {"{\"achievements\": [\"A\"", "not JSON"},
      {"[\"A\"]", "no \"achievements\" list"},
      {"{\"achievements\": \"A\"}", "no \"achievements\" list"},
      {"{\"achievements\": [\"A\", 7]}", "not a name"},
      {"{\"achievements\": [\"\"]}", "not a name"},
      {"{\"achievements\": [\"a\\u0000b\"]}", "not a name"},
      {"{\"achievements\": [\"\xff\xfe\"]}", "not a name"},
      {"{\"achievements\": [[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]}", "not JSON"},
  };
  for (const auto& c : kCases) {
    std::set<std::string> achievements = {"stale"};
    std::string strWhy;
    EXPECT_FALSE(tools::ParseStoreStats(c.pszText, achievements, strWhy)) << c.pszText;
    EXPECT_TRUE(achievements.empty()) << c.pszText;
    EXPECT_NE(strWhy.find(c.pszWhy), std::string::npos) << c.pszText << ": " << strWhy;
  }
  std::string strLong = "{\"achievements\": [\"" + std::string(129, 'x') + "\"]}";
  std::set<std::string> achievements;
  std::string strWhy;
  EXPECT_FALSE(tools::ParseStoreStats(strLong, achievements, strWhy));
  std::string strMany = "{\"achievements\": [";
  // Gives "a0" to "a400", 401 distinct names, one over the limit; the closing "]}" is added in the
  // call.
  for (int i = 0; i < 401; ++i) strMany += (i ? ",\"a" : "\"a") + std::to_string(i) + "\"";
  EXPECT_FALSE(tools::ParseStoreStats(strMany + "]}", achievements, strWhy));
  EXPECT_NE(strWhy.find("more than 400"), std::string::npos);
}

}  // namespace
