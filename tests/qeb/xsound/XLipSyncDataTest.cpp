// Lip-sync data: the ".lsd" reader within its limits, the writer's text,
// the name hash and the builder from the sound designer's project.
#include "qeb/xsound/XLipSyncData.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::vector<LipSyncEntry> Read(const std::string& strText, HRESULT& hr) {
  std::vector<LipSyncEntry> entries;
  hr = XLipSync::ReadText(strText.data(), strText.size(), entries);
  return entries;
}

TEST(XLipSyncDataTest, TheReaderTakesIdsInCNotationAndKeepsWhatItReadOnAnOpenEntry) {
  HRESULT hr = E_FAIL;
  std::vector<LipSyncEntry> entries =
      Read("junk\n<name>G/A</name>\n12\n0x10\n010\r\n;\n<name>G/B<\n10\n9\nnot a number\n;\n", hr);
  EXPECT_EQ(hr, S_OK);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].m_EventPath, "G/A");
  EXPECT_EQ(entries[0].m_Ids, (std::vector<uint32_t>{12, 16, 8}));
  EXPECT_EQ(entries[1].m_EventPath, "G/B");
  EXPECT_EQ(entries[1].m_Ids, (std::vector<uint32_t>{10, 9, 0}));
  // An entry without its ";": E_FAIL, the entries kept.
  entries = Read("<name>G/A</name>\n1\n;\n<name>G/B</name>\n2\n", hr);
  EXPECT_EQ(hr, E_FAIL);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].m_Ids, std::vector<uint32_t>{2});
  // An empty line ends the text.
  entries = Read("<name>G/A</name>\n1\n;\n\n<name>G/B</name>\n2\n;\n", hr);
  EXPECT_EQ(hr, S_OK);
  EXPECT_EQ(entries.size(), 1u);
  EXPECT_EQ(XLipSync::ReadText(nullptr, 10, entries), S_OK);
  EXPECT_TRUE(entries.empty());
}

TEST(XLipSyncDataTest, TheReaderNeverReadsPastItsLimits) {
  // A line longer than 511 bytes is taken to 511; a text beyond 5095 bytes
  // is read to there.
  std::string strLong = "<name>" + std::string(600, 'x') + "\n;\n";
  HRESULT hr = E_FAIL;
  std::vector<LipSyncEntry> entries = Read(strLong, hr);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].m_EventPath.size(), XLipSync::kMaxLine - 6);
  std::string strMany;
  while (strMany.size() < 6000) strMany += "<name>G/A</name>\n1\n;\n";
  entries = Read(strMany, hr);
  EXPECT_EQ(entries.size(), (XLipSync::kMaxFileBytes - 1) / 21 + 1);  // the last cut short
}

TEST(XLipSyncDataTest, TheWriterAndTheNameHash) {
  EXPECT_EQ(XLipSync::WriteEntry({"G/A", {1, 4294967295u}}), "<name>G/A</name>\n1\n4294967295\n;\n");
  EXPECT_EQ(XLipSync::NameHash(""), 5381u);
  EXPECT_EQ(XLipSync::NameHash("a"), (5381u * 33u) ^ 'a');
  EXPECT_EQ(XLipSync::NameHash("ab"), (((5381u * 33u) ^ 'a') * 33u) ^ 'b');
  // What the writer writes, the reader reads.
  const LipSyncEntry entry{"Speech/Hi", {XLipSync::NameHash("one"), 7}};
  HRESULT hr = E_FAIL;
  const std::vector<LipSyncEntry> entries = Read(XLipSync::WriteEntry(entry), hr);
  EXPECT_EQ(hr, S_OK);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].m_Ids, entry.m_Ids);
}

TEST(XLipSyncDataTest, VariationsComeFromTheSoundsPositions) {
  // Three sounds at 0, 0.34 and 0.67: factor 3.03, variations 0, 1, 2.
  EXPECT_EQ(XLipSync::VariationIds({"a", "b", "c"}, {0.0f, 0.34f, 0.67f}),
            (std::vector<uint32_t>{XLipSync::NameHash("a"), XLipSync::NameHash("b"), XLipSync::NameHash("c")}));
  // Two truncating to the same index: one id for it, none for the missing.
  EXPECT_EQ(XLipSync::VariationIds({"a", "b"}, {0.1f, 0.2f}), std::vector<uint32_t>{XLipSync::NameHash("a")});
}

TEST(XLipSyncDataTest, TheBuilderReadsTheDesignersProject) {
  const std::string strProject =
      "<eventgroup>\n<name>Other</name>\n</eventgroup>\n"
      "<eventgroup>\n<name>Speech</name>\n"
      "<event>\n<name>Hello</name>\n"
      "<sound>\n<name>hello_a</name>\n<x>0.0</x>\n<sound>\n<name>hello_b</name>\n<x>0.5</x>\n</event>\n"
      "</eventgroup>\n";
  FILE* pProject = std::tmpfile();
  ASSERT_NE(pProject, nullptr);
  std::fputs(strProject.c_str(), pProject);
  std::rewind(pProject);
  FILE* pOut = std::tmpfile();
  std::vector<LipSyncEntry> entries;
  EXPECT_EQ(XLipSync::BuildFromProject(pProject, "Speech/Speech", entries, pOut), S_OK);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].m_EventPath, "Speech/Speech/Hello");
  EXPECT_EQ(entries[0].m_Ids, (std::vector<uint32_t>{XLipSync::NameHash("hello_a"), XLipSync::NameHash("hello_b")}));
  std::rewind(pOut);
  char szText[256] = {};
  const size_t uRead = std::fread(szText, 1, sizeof(szText) - 1, pOut);
  EXPECT_EQ(std::string(szText, uRead), XLipSync::WriteEntry(entries[0]));
  std::fclose(pOut);
  std::rewind(pProject);
  EXPECT_EQ(XLipSync::BuildFromProject(pProject, "Nowhere", entries, nullptr), E_FAIL);
  EXPECT_TRUE(entries.empty());
  std::fclose(pProject);
  EXPECT_EQ(XLipSync::BuildFromProject(nullptr, "Speech", entries, nullptr), E_FAIL);
}

}  // namespace
