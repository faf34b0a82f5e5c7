// The scene graphs the data ships (worlds, seed templates, land pieces,
// random groups, buildings): every node of a file has an index of its own,
// and every parent a node names is a node of the same file. The loader
// skips a node whose index is taken, so a piece with two nodes of one index
// silently loses one of them wherever it is placed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "common/worldsystem/WS_Json.h"
#include "tests/support/SourceData.h"

namespace {

namespace fs = std::filesystem;

TEST(WS_ShippedSceneFilesTest, EveryShippedSceneGraphHasDistinctNodeIndicesAndParentsOfItsOwn) {
  const fs::path worlds = fs::path(test_support::SourceDataFolder()) / "UIData" / "worlds";
  ASSERT_TRUE(fs::is_directory(worlds)) << worlds;
  size_t uFiles = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(worlds)) {
    const std::string strExt = entry.path().extension().string();
    if (!entry.is_regular_file() || (strExt != ".wld" && strExt != ".lnd" && strExt != ".rgr" && strExt != ".bld"))
      continue;
    SCOPED_TRACE(entry.path().string());
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string strText((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Json::Value document;
    ASSERT_TRUE(WS_Json::Parse(strText.data(), strText.size(), document));
    const Json::Value& graph =
        document.isMember("World") ? document["World"]["scenegraph"] : document["scenegraph"];
    ASSERT_TRUE(graph.isObject());
    ++uFiles;
    std::map<uint32_t, std::string> byIndex;
    for (const std::string& strKey : graph.getMemberNames()) {
      if (strKey.rfind("Node_[", 0) != 0) continue;
      const uint32_t uIndex = graph[strKey]["WSIDBase"]["m_ID"].asUInt() & 0xFFFFu;
      const auto [it, bNew] = byIndex.emplace(uIndex, strKey);
      EXPECT_TRUE(bNew) << strKey << " and " << it->second << " share index " << uIndex;
    }
    for (const std::string& strKey : graph.getMemberNames()) {
      if (strKey.rfind("Node_[", 0) != 0) continue;
      const uint32_t uParent = graph[strKey]["WS_SGNodeBase"].get("ParentID", 0).asUInt() & 0xFFFFu;
      if (uParent != 0) {
        EXPECT_EQ(byIndex.count(uParent), 1u) << strKey << " names parent index " << uParent;
      }
    }
  }
  // The farm's, the beach's and China's seed templates, pieces and groups at least.
  EXPECT_GE(uFiles, 20u);
}

}  // namespace
