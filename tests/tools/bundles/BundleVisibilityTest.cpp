// An rtg entry's "kdtree" and "palettise" options, as the bundle tool runs
// them on the court of the data folder: the same tree and bits on every
// run, and wrong arguments refused with their line.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/SourceData.h"
#include "tools/bundles/BootBundles.h"

namespace {

bool ReadSource(const std::string& strPath, std::string& rText) {
  std::ifstream in(test_support::SourceDataFolder() + "/" + strPath, std::ios::binary);
  if (!in) return false;
  rText.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// The bundle of one manifest line, the tool's log lines, and the error.
struct Made {
  bool bBuilt = false;
  std::vector<uint8_t> bytes;
  std::vector<std::string> log;
  std::string strError;
};

Made MakeBundle(const std::string& strLine) {
  Made made;
  BootBundles::StartClasses();
  BootBundles::SetLog([&made](const std::string& s) { made.log.push_back(s); });
  std::vector<BootBundles::File> files;
  std::string strStrings;
  EXPECT_TRUE(ReadSource("Bundles/BundleStrings.qeb.txt", strStrings));
  made.bBuilt = BootBundles::Build({{BootBundles::kStringTablesFile, strStrings}, {"Court.bdl", strLine + "\n"}},
                                   &ReadSource, files, made.strError);
  BootBundles::SetLog(nullptr);
  if (made.bBuilt && files.size() == 2) made.bytes = files[1].bytes;
  return made;
}

TEST(BundleVisibilityTest, TheCourtIsCutIntoTheSameTreeEveryRun) {
  const Made first = MakeBundle("rtg Court Models/Court.rtg kdtree 64 palettise 256");
  ASSERT_TRUE(first.bBuilt) << first.strError;
  std::string strTree, strPictures;
  for (const std::string& s : first.log) {
    if (s.find("kd-tree of") != std::string::npos) strTree = s;
    if (s.find("palettised") != std::string::npos) strPictures = s;
  }
  unsigned uNodes = 0, uLeaves = 0, uBits = 0;
  ASSERT_EQ(std::sscanf(strTree.c_str(), "Court: kd-tree of %u nodes, %u leaves, %u visibility bits set", &uNodes,
                        &uLeaves, &uBits),
            3)
      << strTree;
  EXPECT_EQ(uNodes, 2 * uLeaves - 1) << "every inner node has two children";
  EXPECT_GT(uLeaves, 1u) << "296 triangles do not fit one leaf of 64";
  EXPECT_GE(uBits, uNodes) << "each node sees itself";
  EXPECT_LE(uBits, uNodes * uNodes);
  EXPECT_EQ(strPictures, "Court: 1 images palettised to 256 colours");
  const Made second = MakeBundle("rtg Court Models/Court.rtg kdtree 64 palettise 256");
  EXPECT_EQ(second.log, first.log);
  EXPECT_TRUE(second.bytes == first.bytes) << "the bundle is made the same every run";
  // A smaller leaf cuts finer.
  const Made finer = MakeBundle("rtg Court Models/Court.rtg kdtree 16");
  ASSERT_TRUE(finer.bBuilt) << finer.strError;
  bool bFiner = false;
  for (const std::string& s : finer.log) {
    unsigned n = 0, l = 0, b = 0;
    if (std::sscanf(s.c_str(), "Court: kd-tree of %u nodes, %u leaves, %u visibility bits set", &n, &l, &b) == 3)
      bFiner = l > uLeaves;
  }
  EXPECT_TRUE(bFiner);
}

TEST(BundleVisibilityTest, WrongArgumentsAreRefusedWithTheirLine) {
  struct Case {
    const char* pszLine;
    const char* pszReason;
  };
  const Case kCases[] = {
      {"rtg Court Models/Court.rtg kdtree 0", "\"kdtree\" takes a leaf size of 1 to 65535 triangles, not \"0\""},
      {"rtg Court Models/Court.rtg kdtree many", "\"kdtree\" takes a leaf size of 1 to 65535 triangles, not \"many\""},
      {"rtg Court Models/Court.rtg palettise 257", "\"palettise\" takes 1 to 256 colours, not \"257\""},
      {"rtg Court Models/Court.rtg palettise", "the rtg option \"palettise\" takes 1 argument(s)"},
      {"rtg Court Models/Court.rtg kdtree 64 kdtree 32", "the rtg option \"kdtree\" is given twice"},
  };
  for (const Case& c : kCases) {
    const Made made = MakeBundle(c.pszLine);
    EXPECT_FALSE(made.bBuilt) << c.pszLine;
    EXPECT_NE(made.strError.find("line 1"), std::string::npos) << made.strError;
    EXPECT_NE(made.strError.find(c.pszReason), std::string::npos) << made.strError;
  }
}

}  // namespace
