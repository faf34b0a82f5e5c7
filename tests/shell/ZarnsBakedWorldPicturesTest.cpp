// The baked-world tool paints a land line with the world picture it names:
// a name that is no picture of the texture folder (missing, not a PNG, a
// path out of the folder) stops the bake with the line that named it, and
// nothing is written; without a texture folder the names are not read.
// A building line bakes a building prefab as the game's bake draws it,
// with the textures of the resource list named before it. A waves line
// gives the environment's wave scales and speeds.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/SourceData.h"

namespace {

namespace fs = std::filesystem;

struct BakeRun {
  int iExit = -1;
  std::string strOutput;
};

// Runs the tool (CTest names it in the environment) on a one-line level
// and the first match file, with the texture folder when one is given.
BakeRun BakeWithPicture(const fs::path& folder, const std::string& strLand, bool bTextures) {
  const char* pszBaker = std::getenv("ZARNS_BAKEDWORLD");
  BakeRun run;
  if (pszBaker == nullptr) return run;
  std::ofstream(folder / "level.txt") << strLand << "\n";
  fs::remove(folder / "level.bkw");
  const std::string strCommand =
      std::string("'") + pszBaker + "' '" + (folder / "level.txt").string() + "' '" +
      test_support::SourceDataFolder() + "/Scripts/MatchSpecs/FirstMatch.txt' '" +
      (folder / "level.bkw").string() + "'" +
      (bTextures ? " '" + (folder / "textures").string() + "'" : std::string()) + " 2>&1";
  FILE* pPipe = ::popen(strCommand.c_str(), "r");
  if (pPipe == nullptr) return run;
  char acBuffer[512];
  while (std::fgets(acBuffer, sizeof acBuffer, pPipe) != nullptr) run.strOutput += acBuffer;
  const int iStatus = ::pclose(pPipe);
  run.iExit = WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : -1;
  return run;
}

TEST(ZarnsBakedWorldPicturesTest, ALandLineIsPaintedWithAPictureOfTheFolderOrRefusedWithItsLine) {
  if (std::getenv("ZARNS_BAKEDWORLD") == nullptr) GTEST_SKIP() << "ZARNS_BAKEDWORLD is not set";
  const fs::path folder = fs::absolute("baked_world_pictures");
  fs::remove_all(folder);
  fs::create_directories(folder / "textures");
  fs::copy_file(test_support::DataFolder() + "/Worlds/Textures/island_rock.png",
                folder / "textures" / "rock.png");
  std::ofstream(folder / "textures" / "text.png") << "not a picture";
  std::ofstream(folder / "outside.png") << "not a picture either";

  const BakeRun good = BakeWithPicture(folder, "land 0 -100 64 -80 0 0 rock.png", true);
  EXPECT_EQ(good.iExit, 0) << good.strOutput;
  EXPECT_TRUE(fs::is_regular_file(folder / "level.bkw"));
  for (const char* pszName : {"missing.png", "text.png", "../outside.png", "."}) {
    const BakeRun bad = BakeWithPicture(folder, std::string("land 0 -100 64 -80 0 0 ") + pszName, true);
    EXPECT_EQ(bad.iExit, 1) << pszName;
    EXPECT_NE(bad.strOutput.find((folder / "level.txt").string() + ":1: the picture '" + pszName +
                                 "' is no PNG picture in " + (folder / "textures").string()),
              std::string::npos)
        << pszName << ": " << bad.strOutput;
    EXPECT_FALSE(fs::exists(folder / "level.bkw")) << pszName;
  }
  // A bake given no texture folder paints flat colours whatever is named.
  const BakeRun flat = BakeWithPicture(folder, "land 0 -100 64 -80 0 0 missing.png", false);
  EXPECT_EQ(flat.iExit, 0) << flat.strOutput;
  fs::remove_all(folder);
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The first level's hut, baked from its prefab, is the file its walls'
// land line bakes: the same land of building 1 over the same cells, the
// walls' picture in the middle layer and the back wall's grey in the
// background. A building line that cannot be baked stops the bake with its
// line, and nothing is written.
TEST(ZarnsBakedWorldPicturesTest, ABuildingLineBakesItsPrefabAsTheLandOfItsPartsOrIsRefusedWithItsLine) {
  if (std::getenv("ZARNS_BAKEDWORLD") == nullptr) GTEST_SKIP() << "ZARNS_BAKEDWORLD is not set";
  const fs::path folder = fs::absolute("baked_world_buildings");
  fs::remove_all(folder);
  fs::create_directories(folder / "textures");
  const std::string strData = test_support::SourceDataFolder();
  fs::copy_file(strData + "/UIData/worlds/buildings/firsthut.bld", folder / "firsthut.bld");
  fs::copy_file(strData + "/UIData/system/reslist.txt", folder / "reslist.txt");
  for (const char* pszPicture : {"first_hut.png", "first_hut_back.png"})
    fs::copy_file(strData + "/Worlds/Textures/" + pszPicture, folder / "textures" / pszPicture);

  const BakeRun land = BakeWithPicture(folder, "land 300 -100 360 -40 0 1 first_hut.png", true);
  ASSERT_EQ(land.iExit, 0) << land.strOutput;
  const std::string strLand = ReadFile(folder / "level.bkw");
  const BakeRun building =
      BakeWithPicture(folder, "resources reslist.txt\nbuilding 330 -70 firsthut.bld", true);
  ASSERT_EQ(building.iExit, 0) << building.strOutput;
  const std::string strBuilding = ReadFile(folder / "level.bkw");
  EXPECT_GT(strBuilding.size(), 16u << 20) << "two layer blocks of one cell each";
  EXPECT_TRUE(strBuilding == strLand) << "the building's bake differs from its land line's";

  struct Refused {
    const char* pszLevel;
    const char* pszMessage;
  };
  const std::vector<Refused> refused = {
      {"building 330 -70 firsthut.bld",
       ":1: the picture of the part 'FirstHutWalls' is not in the resource list or not in the texture "
       "folder"},
      {"resources missing.txt", ":1: expected 'resources file' naming a resource list that reads"},
      {"resources reslist.txt\nbuilding 330.5 -70 firsthut.bld",
       ":2: expected 'building x y file' at whole units"},
      {"resources reslist.txt\nbuilding 330 -70 missing.bld",
       ":2: expected 'building x y file' at whole units"},
      {"resources reslist.txt\nbuilding 330 -70 reslist.txt",
       ":2: expected 'building x y file' at whole units"},
      {"resources reslist.txt\nbuilding 330 -70 firsthut.bld\nland 0 -100 64 -80 0 1",
       ":3: expected 'land x0 y0 x1 y1 indestructible building' within the world, its building no building "
       "line's"},
      {"resources reslist.txt\nland 0 -100 64 -80 0 1\nland 0 -200 64 -180 0 2\nland 0 -300 64 -280 0 3\n"
       "land 0 -400 64 -380 0 4\nland 0 -500 64 -480 0 5\nland 0 -600 64 -580 0 6\nbuilding 330 -70 "
       "firsthut.bld",
       ":8: a level holds no more than six buildings"}};
  for (const Refused& r : refused) {
    const BakeRun bad = BakeWithPicture(folder, r.pszLevel, true);
    EXPECT_EQ(bad.iExit, 1) << r.pszLevel << ": " << bad.strOutput;
    EXPECT_NE(bad.strOutput.find((folder / "level.txt").string() + r.pszMessage), std::string::npos)
        << r.pszLevel << ": " << bad.strOutput;
    EXPECT_FALSE(fs::exists(folder / "level.bkw")) << r.pszLevel;
  }
  fs::remove_all(folder);
}

// A waves line's eight numbers are the baked environment's four wave
// scales and four wave speeds (its JSON text, in the environment's chunk);
// a level without one keeps still water. A line that is not eight finite
// numbers stops the bake with its line, and nothing is written.
TEST(ZarnsBakedWorldPicturesTest, AWavesLineGivesTheEnvironmentsWavesOrIsRefusedWithItsLine) {
  if (std::getenv("ZARNS_BAKEDWORLD") == nullptr) GTEST_SKIP() << "ZARNS_BAKEDWORLD is not set";
  const fs::path folder = fs::absolute("baked_world_waves");
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string strLand = "land 0 -100 64 -80 0 0\n";

  const BakeRun waves = BakeWithPicture(folder, strLand + "waves 0.5 0.25 0.125 2 -1.5 1 1.5 -4", false);
  ASSERT_EQ(waves.iExit, 0) << waves.strOutput;
  const std::string strWaves = ReadFile(folder / "level.bkw");
  EXPECT_NE(strWaves.find("\"m_WaveScale\":{\"w\":2.0,\"x\":0.5,\"y\":0.25,\"z\":0.125}"), std::string::npos);
  EXPECT_NE(strWaves.find("\"m_WaveSpeed\":{\"w\":-4.0,\"x\":-1.5,\"y\":1.0,\"z\":1.5}"), std::string::npos);
  const BakeRun still = BakeWithPicture(folder, strLand, false);
  ASSERT_EQ(still.iExit, 0) << still.strOutput;
  EXPECT_NE(ReadFile(folder / "level.bkw").find("\"m_WaveSpeed\":{\"w\":0.0,\"x\":0.0,\"y\":0.0,\"z\":0.0}"),
            std::string::npos);

  for (const char* pszWaves :
       {"waves", "waves 1 2 3 4 5 6 7", "waves 1 2 3 4 5 6 7 8 9", "waves 1 2 3 4 5 6 7 x",
        "waves 1 2 3 4 5 6 7 nan", "waves 1 2 3 4 5 6 7 inf", "waves 1 2 3 4 5 6 7 1e39"}) {
    const BakeRun bad = BakeWithPicture(folder, strLand + pszWaves, false);
    EXPECT_EQ(bad.iExit, 1) << pszWaves << ": " << bad.strOutput;
    EXPECT_NE(bad.strOutput.find(
                  (folder / "level.txt").string() +
                  ":2: expected 'waves' and eight finite numbers: four wave scales, four wave speeds"),
              std::string::npos)
        << pszWaves << ": " << bad.strOutput;
    EXPECT_FALSE(fs::exists(folder / "level.bkw")) << pszWaves;
  }
  fs::remove_all(folder);
}

}  // namespace
