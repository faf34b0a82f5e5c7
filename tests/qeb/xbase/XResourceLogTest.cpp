// The resource log: nothing is kept until it is started; each name is one
// entry per asker whose state is the last ask's, whose kind stays once
// known and whose misses are counted; the list is sorted, one line an entry,
// and a file that cannot be written is reported.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "qeb/xbase/XResourceLog.h"

namespace {

class XResourceLogTest : public ::testing::Test {
 protected:
  void SetUp() override { XResourceLog::Stop(); }
  void TearDown() override { XResourceLog::Stop(); }
};

using State = XResourceLog::State;

TEST_F(XResourceLogTest, NothingIsNotedUntilTheLogStarts) {
  XResourceLog::Note("grm", "Mesh", "Zarn", State::kFound);
  EXPECT_FALSE(XResourceLog::IsOn());
  EXPECT_EQ(XResourceLog::Text(), "# asker state kind asks missed name\n");
  XResourceLog::Start();
  XResourceLog::Note("grm", "Mesh", "Zarn", State::kFound);
  EXPECT_EQ(XResourceLog::Count(State::kFound), 1u);
  // Stopping forgets.
  XResourceLog::Stop();
  XResourceLog::Start();
  EXPECT_EQ(XResourceLog::Count(State::kFound), 0u);
}

TEST_F(XResourceLogTest, EachNameIsOneSortedEntryPerAskerWithItsLastStateAndItsMisses) {
  XResourceLog::Start();
  // Missing before its bundle loads, found after: found, one miss, and the
  // kind it was found as is kept when a later ask finds nothing.
  XResourceLog::Note("grm", nullptr, "Zarn", State::kMissing);
  XResourceLog::Note("grm", "Mesh", "Zarn", State::kFound);
  XResourceLog::Note("grm", "Mesh", "Zarn", State::kFound);
  XResourceLog::Note("grm", nullptr, "Giblet", State::kMissing);
  XResourceLog::Note("grm", "Mesh", "Hills", State::kPlaceholder);
  XResourceLog::Note("grm", "Null", "Anchor", State::kFound);
  XResourceLog::Note("grm", nullptr, "Anchor", State::kMissing);
  // The same name asked of another asker is its own entry; a kind with a
  // space and a name with a line break keep the list one line an entry.
  XResourceLog::Note("ui", "Base Class", "Zarn", State::kFound);
  XResourceLog::Note("ui", "Texture", "two\nlines.png", State::kFound);
  EXPECT_EQ(XResourceLog::Text(),
            "# asker state kind asks missed name\n"
            "grm missing Null 2 1 Anchor\n"
            "grm missing unknown 1 1 Giblet\n"
            "grm placeholder Mesh 1 0 Hills\n"
            "grm found Mesh 3 1 Zarn\n"
            "ui found Base_Class 1 0 Zarn\n"
            "ui found Texture 1 0 two lines.png\n");
  EXPECT_EQ(XResourceLog::Count(State::kFound), 3u);
  EXPECT_EQ(XResourceLog::Count(State::kMissing), 2u);
  EXPECT_EQ(XResourceLog::Count(State::kPlaceholder), 1u);
  XResourceLog::Note("grm", "Mesh", nullptr, State::kFound);  // no name: nothing
  EXPECT_EQ(XResourceLog::Count(State::kFound), 3u);
}

// A shapeless mesh whose owner hangs its shape under the instance at run
// time is found once the owner says so, whether it was asked for before or
// after; the rule is that asker's and that name's only, the asks keep
// their counts, a missing one stays missing, and nothing is kept while the
// log is off.
TEST_F(XResourceLogTest, AMeshShapedAtRunTimeIsFoundOnceItsOwnerHasHungTheShape) {
  XResourceLog::NoteShapedAtRunTime("grm", "Early");
  XResourceLog::Start();
  XResourceLog::Note("grm", "Mesh", "Early", State::kPlaceholder);
  XResourceLog::Note("grm", "Mesh", "Rope", State::kPlaceholder);
  XResourceLog::Note("grm", "Mesh", "Rope", State::kPlaceholder);
  XResourceLog::Note("ui", "Mesh", "Rope", State::kPlaceholder);
  XResourceLog::Note("grm", "Mesh", "Other", State::kPlaceholder);
  XResourceLog::Note("grm", nullptr, "Gone", State::kMissing);
  XResourceLog::NoteShapedAtRunTime("grm", "Rope");
  XResourceLog::NoteShapedAtRunTime("grm", "Gone");
  XResourceLog::NoteShapedAtRunTime("grm", "Later");
  XResourceLog::Note("grm", "Mesh", "Later", State::kPlaceholder);
  XResourceLog::Note("grm", "Mesh", "Rope", State::kPlaceholder);
  XResourceLog::Note("grm", nullptr, "Gone", State::kMissing);
  EXPECT_EQ(XResourceLog::Text(),
            "# asker state kind asks missed name\n"
            "grm placeholder Mesh 1 0 Early\n"
            "grm missing unknown 2 2 Gone\n"
            "grm found Mesh 1 0 Later\n"
            "grm placeholder Mesh 1 0 Other\n"
            "grm found Mesh 3 0 Rope\n"
            "ui placeholder Mesh 1 0 Rope\n");
  // Stopping forgets the rule with the entries.
  XResourceLog::Stop();
  XResourceLog::Start();
  XResourceLog::Note("grm", "Mesh", "Rope", State::kPlaceholder);
  EXPECT_EQ(XResourceLog::Count(State::kPlaceholder), 1u);
}

TEST_F(XResourceLogTest, TheListIsWrittenOrItsFileReported) {
  XResourceLog::Start();
  XResourceLog::Note("world", "Texture", "WaterBump", State::kFound);
  const std::string strPath = ::testing::TempDir() + "/resource_log_test.txt";
  std::string strError;
  ASSERT_TRUE(XResourceLog::Write(strPath, strError)) << strError;
  std::ifstream in(strPath, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()),
            XResourceLog::Text());
  EXPECT_FALSE(XResourceLog::Write("/nonexistent-folder/log.txt", strError));
  EXPECT_EQ(strError, "the resource log /nonexistent-folder/log.txt cannot be written");
}

}  // namespace
