// The depfile our tools write for the build: the made file, then each
// source, absolute and escaped as ninja and make read them; written only
// when its text changes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/content/ContentDepfile.h"

namespace {

namespace fs = std::filesystem;

TEST(ContentDepfileTest, TheMadeFileAndEachSourceAreAbsoluteWithTheirSpecialCharactersEscaped) {
  const struct {
    const char* pszSource;
    const char* pszWritten;
  } kCases[] = {
      {"/data/Content/Style.txt", "/data/Content/Style.txt"},
      {"/data/Shaders/System/Textures/Water Fresnel_RGB.png",
       "/data/Shaders/System/Textures/Water\\ Fresnel_RGB.png"},
      {"/data/a#b.txt", "/data/a\\#b.txt"},
      {"/data/a\\b.txt", "/data/a\\\\b.txt"},
      {"/data/Content/../Bundles/./In-Game.bdl.txt", "/data/Bundles/In-Game.bdl.txt"},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(Content::DepfileText("/out/made file.bdl", {c.pszSource}),
              std::string("/out/made\\ file.bdl: \\\n  ") + c.pszWritten + "\n")
        << c.pszSource;
  // A relative path is taken from the working folder; no source, no line.
  EXPECT_EQ(Content::DepfileText("made.bdl", {}), (fs::current_path() / "made.bdl").generic_string() + ":\n");
}

TEST(ContentDepfileTest, ItIsWrittenInItsFolderAndLeftAloneWhileItsTextStays) {
  const fs::path root = fs::temp_directory_path() / ("content_depfile_" + std::to_string(::getpid()));
  fs::remove_all(root);
  const fs::path depfile = root / "deps" / "In-Game.bdl.d";
  ASSERT_TRUE(Content::WriteDepfile(depfile.string(), "/out/In-Game.bdl", {"/data/a.txt", "/data/b.txt"}));
  std::ifstream in(depfile);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "/out/In-Game.bdl: \\\n  /data/a.txt \\\n  /data/b.txt\n");
  const fs::file_time_type written = fs::last_write_time(depfile);
  fs::last_write_time(depfile, written - std::chrono::hours(1));
  ASSERT_TRUE(Content::WriteDepfile(depfile.string(), "/out/In-Game.bdl", {"/data/a.txt", "/data/b.txt"}));
  EXPECT_EQ(fs::last_write_time(depfile), written - std::chrono::hours(1))
      << "the same text was written again";
  ASSERT_TRUE(Content::WriteDepfile(depfile.string(), "/out/In-Game.bdl", {"/data/a.txt"}));
  EXPECT_NE(fs::last_write_time(depfile), written - std::chrono::hours(1));
  // A folder where the file should be: reported.
  fs::create_directories(root / "taken.d");
  EXPECT_FALSE(Content::WriteDepfile((root / "taken.d").string(), "/out/x", {"/data/a.txt"}));
  fs::remove_all(root);
}

}  // namespace
