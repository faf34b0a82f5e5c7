// An rtg entry's "kdtree" and "palettise" options, as the bundle tool runs
// them on the court of the data folder: the same tree and bits on every
// run, and wrong arguments refused with their line.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "qeb/stream/XMemoryStream.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/XGraphSet.h"
#include "qeb/xs/XLevelData.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xsaux/XRtgLoader.h"
#include "tests/support/SourceData.h"
#include "tools/bundles/BootBundles.h"
#include "tools/bundles/BundleVisibility.h"

namespace {

// Opens the path below the data folder in binary mode, so the bytes arrive unchanged. A file that
// cannot be opened returns false and leaves rText as it was. MakeBundle also hands this function
// to Build as its reader.
bool ReadSource(const std::string& strPath, std::string& rText) {
  std::ifstream in(test_support::SourceDataFolder() + "/" + strPath, std::ios::binary);
  if (!in) return false;
  rText.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// The bundle of one manifest line, the tool's log lines, and the error.
struct Made {
  bool bBuilt = false;
  // Stays empty unless the build succeeded and gave exactly two files.
  std::vector<uint8_t> bytes;
  std::vector<std::string> log;
  std::string strError;
};

Made MakeBundle(const std::string& strLine) {
  Made made;
  BootBundles::StartClasses();
  // The callback holds a reference to the local made, so it must be unset before this function
  // returns; a later log line would otherwise write to a dead object.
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
  // Both stay empty when no log line matches; sscanf then cannot fill three figures and the
  // assertion below fails.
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
  // A binary tree with L leaves has L - 1 inner nodes: 5 leaves give 4 inner nodes, 9 in all.
  EXPECT_EQ(uNodes, 2 * uLeaves - 1) << "every inner node has two children";
  EXPECT_GT(uLeaves, 1u) << "296 triangles do not fit one leaf of 64";
  EXPECT_GE(uBits, uNodes) << "each node sees itself";
  // Visibility is a bit for each pair of nodes, so 9 nodes set between 9 bits (each sees itself)
  // and 81.
  EXPECT_LE(uBits, uNodes * uNodes);
  EXPECT_EQ(strPictures, "Court: 1 images palettised to 256 colours");
  const Made second = MakeBundle("rtg Court Models/Court.rtg kdtree 64 palettise 256");
  EXPECT_EQ(second.log, first.log);
  EXPECT_TRUE(second.bytes == first.bytes) << "the bundle is made the same every run";
  // A smaller leaf cuts finer.
  const Made finer = MakeBundle("rtg Court Models/Court.rtg kdtree 16");
  ASSERT_TRUE(finer.bBuilt) << finer.strError;
  // Starts false so that a log without a readable tree line fails as well.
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
  // The numbers 0 and 257 lie just outside their ranges; the other rows cover a word for a number,
  // a missing argument and a repeated option.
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

namespace {

// Loads the court's text and returns its first geometry graph as a container, or null on failure.
// The reference got from the graph set is not released here: the caller attaches it and so owns
// it.
XContainer* ReadCourt() {
  std::string strText;
  if (!ReadSource("Models/Court.rtg", strText)) return nullptr;
  QebPtr<IXMemoryMappedStream> pStream;
  pStream.Attach(QebCreateMemoryStream(strText.data(), static_cast<uint32_t>(strText.size())));
  QebPtr<XRtgLoader> pLoader = static_cast<XRtgLoader*>(static_cast<IXRtgLoader*>(XRtgLoader::c_class.CreateInstance()));
  // Starts null so that a load that sets nothing is caught by the test below, before any call
  // through it.
  IXGraphSet* pGraphs = nullptr;
  pLoader->Load(pStream, nullptr, &pGraphs);
  QebPtr<IXGraphSet> pHeld;
  pHeld.Attach(pGraphs);
  IXUnknown* pRoot = nullptr;
  if (pGraphs == nullptr || FAILED(pGraphs->GetGraphOfType(&GUID_RtgGeometry, 0, &pRoot)) || pRoot == nullptr)
    return nullptr;
  return XContainerFromUnknown(pRoot);
}

// The tree-cull fuzz target's seeds: the court's KD root group as an object
// file, the same with a NextOutside loop, and with a PVS one byte short.
// With ZARNS_WRITE_GOLDEN=1 they are written anew.
TEST(BundleVisibilityTest, TheTreeCullFuzzSeedsAreTheCourtsTreeAndTwoFaults) {
  BootBundles::StartClasses();
  QebPtr<XContainer> pCourt;
  pCourt.Attach(ReadCourt());
  ASSERT_TRUE(pCourt);
  BootBundles::KdTreeFigures figures;
  std::string strError;
  ASSERT_TRUE(BootBundles::BuildKdTree(pCourt.Get(), "Court", 64, figures, strError)) << strError;
  auto* pRoot = static_cast<XInteriorNode*>(pCourt.Get());
  // The tree's group is taken as the root's last child; the count checked below shows that it is
  // also the only one.
  auto* pKd = static_cast<XGroup*>(XSListEntry(pRoot->m_Children, XSListCount(pRoot->m_Children) - 1));
  ASSERT_NE(pKd, nullptr);
  EXPECT_STREQ(pKd->m_Name.c_str(), "KD_Root_Court");
  EXPECT_EQ(XSListCount(pRoot->m_Children), 1u) << "the court's own groups went with their geometry";
  auto* pNode = static_cast<XTreeCullNode*>(pKd->m_pCore);
  std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds;
  // Written before the node is altered: all three seeds come from the same live tree, so their
  // order matters.
  seeds.push_back({"court.qeb", BootBundles::WriteObjectFile(static_cast<IXSerializable*>(pKd))});
  {
    const uint32_t n = pNode->m_NextOutside->GetElementCount();
    // The count stays the same; the call yields the pointer through which the 16-bit entries are
    // changed.
    auto* pNext = reinterpret_cast<uint16_t*>(XMFImpl::Resize(&pNode->m_NextOutside, n, 2, 0));
    const uint16_t uKept = pNext[1];
    pNext[1] = 0;  // back to the root
    seeds.push_back({"next_outside_loop.qeb", BootBundles::WriteObjectFile(static_cast<IXSerializable*>(pKd))});
    // Put back so that the next seed differs from the court in its PVS alone.
    pNext[1] = uKept;
  }
  {
    const uint32_t uBytes = pNode->m_PVS->GetElementCount();
    // Not restored, as no later seed is written from this tree.
    XMFImpl::Resize(&pNode->m_PVS, uBytes - 1, 1, 0);
    seeds.push_back({"pvs_short.qeb", BootBundles::WriteObjectFile(static_cast<IXSerializable*>(pKd))});
  }
  const std::string strFolder = test_support::SourceDataFolder() + "/../fuzz/qeb/xsaux/corpus/pvs/";
  const char* pszWrite = std::getenv("ZARNS_WRITE_GOLDEN");
  for (const auto& [strName, bytes] : seeds) {
    // Checked before writing, so an empty result never replaces a stored seed.
    ASSERT_FALSE(bytes.empty()) << strName;
    // Only the first character counts. In this mode each seed is written and the comparison is
    // skipped.
    if (pszWrite != nullptr && *pszWrite == '1') {
      std::ofstream out(strFolder + strName, std::ios::binary);
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
      continue;
    }
    std::ifstream in(strFolder + strName, std::ios::binary);
    // A missing file reads as empty and fails the comparison, since bytes is known not to be. The
    // extra parentheses keep this from being parsed as a function declaration.
    const std::vector<uint8_t> stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(stored == bytes) << strName << " is not the court's tree of today: ZARNS_WRITE_GOLDEN=1 writes it";
  }
}

}  // namespace
