// The baked-world tool paints a land line with the world picture it names:
// a name that is no picture of the texture folder (missing, not a PNG, a
// path out of the folder) stops the bake with the line that named it, and
// nothing is written; without a texture folder the names are not read.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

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

}  // namespace
