#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <system_error>

#include "tests/shell/BakedWorldCache.h"
#include "tests/shell/FirstMatchRun.h"

namespace baked_world_cache_test {

namespace fs = std::filesystem;

void WriteFile(const fs::path& file, const std::string& strBytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary | std::ios::trunc) << strBytes;
}

// A data folder as a test copies it: a level, its match, a picture bigger
// than one read block, and the baked world the tool writes.
fs::path MakeData(const fs::path& root) {
  fs::remove_all(root);
  WriteFile(root / "Missions" / "FirstWorld.txt", "land 200 -300 1400 -100 0 0 island_land.png\n");
  WriteFile(root / "Scripts" / "MatchSpecs" / "FirstMatch.txt", "TurnTimeSecs { Value = 20; }\n");
  WriteFile(root / "Worlds" / "Textures" / "island_land.png", std::string(3 << 20, 'x'));
  WriteFile(root / "Missions" / "FirstWorld.bkw", "baked");
  return root;
}

fs::path Out(const fs::path& root) { return root / "Missions" / "FirstWorld.bkw"; }

// A tool and a data folder with its key; the test's folders and files are
// removed at its end.
class BakedWorldCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(tool, "tool");
    strKey = shelltest::BakedWorldCache::KeyOf(tool, a, Out(a));
    ASSERT_FALSE(strKey.empty());
  }
  void TearDown() override {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fs::current_path(), ec))
      if (entry.path().filename().string().rfind("baked_world_cache_test_", 0) == 0)
        fs::remove_all(entry.path(), ec);
  }
  const fs::path tool = fs::absolute("baked_world_cache_test_tool");
  const fs::path a = MakeData(fs::absolute("baked_world_cache_test_a"));
  std::string strKey;
};

// The same data gives the same key, whatever its folder and whatever the
// baked world there holds; any change the tool could read gives another.
TEST_F(BakedWorldCacheTest, OnlyTheSameDataAndToolGiveTheSameKey) {
  {
    const fs::path b = MakeData(fs::absolute("baked_world_cache_test_b"));
    WriteFile(Out(b), "another bake");
    EXPECT_EQ(shelltest::BakedWorldCache::KeyOf(tool, b, Out(b)), strKey);
    fs::remove(Out(b));
    EXPECT_EQ(shelltest::BakedWorldCache::KeyOf(tool, b, Out(b)), strKey) << "no baked world yet";
  }
  const struct {
    const char* pszChange;
    std::function<void(const fs::path&)> pfnChange;
  } changes[] = {
      {"the match",
       [](const fs::path& r) { WriteFile(r / "Scripts" / "MatchSpecs" / "FirstMatch.txt", "x"); }},
      {"one byte of a picture's second block",
       [](const fs::path& r) {
         std::string s(3 << 20, 'x');
         s[(1 << 20) + 5] = 'y';
         WriteFile(r / "Worlds" / "Textures" / "island_land.png", s);
       }},
      {"a file added", [](const fs::path& r) { WriteFile(r / "UIData" / "worlds" / "hut.bld", "hut"); }},
      {"a file renamed",
       [](const fs::path& r) {
         fs::rename(r / "Missions" / "FirstWorld.txt", r / "Missions" / "SecondWorld.txt");
       }},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.pszChange);
    const fs::path changed = MakeData(fs::absolute("baked_world_cache_test_c"));
    c.pfnChange(changed);
    EXPECT_NE(shelltest::BakedWorldCache::KeyOf(tool, changed, Out(changed)), strKey);
  }
  // Another tool (its size or time) makes another key.
  WriteFile(tool, "tool, built again");
  EXPECT_NE(shelltest::BakedWorldCache::KeyOf(tool, a, Out(a)), strKey);
  EXPECT_EQ(shelltest::BakedWorldCache::KeyOf(tool.string() + "_missing", a, Out(a)), "");
}

// A kept bake is handed to a later bake of the same key as a file of its
// own: a baked world that was a hard link to another folder's keeps that
// folder's bytes.
TEST_F(BakedWorldCacheTest, AKeptBakeIsCopiedToTheSameKeysOutNeverThroughALink) {
  const std::string strOther = strKey + "another data folder";
  EXPECT_FALSE(shelltest::BakedWorldCache::CopyEarlierBake(strKey, Out(a)));
  WriteFile(Out(a), "the bake of a");
  shelltest::BakedWorldCache::Keep(strKey, Out(a));

  const fs::path b = MakeData(fs::absolute("baked_world_cache_test_b"));
  fs::remove(Out(b));
  fs::create_hard_link(Out(a), Out(b));
  WriteFile(Out(a), "the bake of a, changed since");
  EXPECT_FALSE(shelltest::BakedWorldCache::CopyEarlierBake(strOther, Out(b)));
  ASSERT_TRUE(shelltest::BakedWorldCache::CopyEarlierBake(strKey, Out(b)));
  EXPECT_EQ(shelltest::firstmatchrun_detail::ReadText(Out(b)), "the bake of a");
  EXPECT_EQ(shelltest::firstmatchrun_detail::ReadText(Out(a)), "the bake of a, changed since")
      << "written through the link";
  EXPECT_FALSE(fs::equivalent(Out(a), Out(b)));
}

}  // namespace baked_world_cache_test
