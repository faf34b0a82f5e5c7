// What the build's data folder weighs, as the program would ship it (linked
// sources followed): the art our tools make (the boot bundles, the UI
// archives, the painted pictures and particle sheets) stays within the 12 MB
// content budget, and its pictures (the loose ones and the UI archives of
// atlas pages; a bundle's pictures count with their bundle) within 8 MB.
// The whole folder's figure and its heaviest files are printed beside it:
// the baked first level (its terrain chunk kept as uncompressed cells) and
// the fonts are not art of ours and lie outside what this test holds to the
// budget.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "tests/support/SourceData.h"

namespace {

namespace fs = std::filesystem;

inline constexpr uint64_t kMegabyte = 1024u * 1024u;  // 2^20 bytes
inline constexpr uint64_t kContentBudget = 12u * kMegabyte;
inline constexpr uint64_t kTextureBudget = 8u * kMegabyte;

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return s;
}

// What a file of the data folder is, by where it lies and what it ends in.
enum class Part { kBundle, kArchive, kPicture, kBakedWorld, kFont, kOther };

Part PartOf(const fs::path& relative) {
  const std::string strPath = Lower(relative.generic_string());
  const std::string strExtension = Lower(relative.extension().string());
  if (strExtension == ".bkw") return Part::kBakedWorld;
  if (strExtension == ".ttf" || strExtension == ".otf") return Part::kFont;
  if (strPath.rfind("datapc/bundles/", 0) == 0) return Part::kBundle;
  if (strExtension == ".wad") return Part::kArchive;
  if (strExtension == ".png" || strExtension == ".dds" || strExtension == ".tga" || strExtension == ".bmp")
    return Part::kPicture;
  return Part::kOther;
}

struct Weights {
  std::map<Part, uint64_t> parts;
  uint64_t uWhole = 0;
  std::vector<std::pair<uint64_t, std::string>> files;
};

Weights Weigh(const fs::path& root) {
  Weights w;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, fs::directory_options::follow_directory_symlink, ec), end;
       !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;  // follows a linked source
    const uint64_t uBytes = it->file_size(ec);
    if (ec) continue;
    const fs::path relative = fs::relative(it->path(), root, ec);
    w.parts[PartOf(relative)] += uBytes;
    w.uWhole += uBytes;
    w.files.emplace_back(uBytes, relative.generic_string());
  }
  std::sort(w.files.rbegin(), w.files.rend());
  return w;
}

std::string InMegabytes(uint64_t uBytes) {
  char sz[32];
  std::snprintf(sz, sizeof(sz), "%.2f MB", static_cast<double>(uBytes) / static_cast<double>(kMegabyte));
  return sz;
}

TEST(ContentBudgetTest, TheArtOurToolsMakeStaysWithinTheContentBudget) {
  const fs::path root = test_support::DataFolder();
  ASSERT_TRUE(fs::exists(root / "DataPC" / "Bundles" / "In-Game.bdl")) << root << " holds no made bundles";
  Weights w = Weigh(root);
  const uint64_t uArt = w.parts.at(Part::kBundle) + w.parts[Part::kArchive] + w.parts[Part::kPicture];
  const uint64_t uPictures = w.parts[Part::kArchive] + w.parts[Part::kPicture];
  std::string strHeaviest;
  for (size_t i = 0; i < w.files.size() && i < 6; ++i)
    strHeaviest += "\n  " + InMegabytes(w.files[i].first) + "  " + w.files[i].second;
  std::printf(
      "The build's data folder: %s; the art of our tools %s (bundles %s, UI archives %s, pictures %s), "
      "the baked levels %s, the fonts %s, the rest %s. The heaviest files:%s\n",
      InMegabytes(w.uWhole).c_str(), InMegabytes(uArt).c_str(),
      InMegabytes(w.parts.at(Part::kBundle)).c_str(), InMegabytes(w.parts[Part::kArchive]).c_str(),
      InMegabytes(w.parts[Part::kPicture]).c_str(), InMegabytes(w.parts[Part::kBakedWorld]).c_str(),
      InMegabytes(w.parts[Part::kFont]).c_str(), InMegabytes(w.parts[Part::kOther]).c_str(),
      strHeaviest.c_str());
  ::testing::Test::RecordProperty("DataFolderBytes", std::to_string(w.uWhole));
  ::testing::Test::RecordProperty("ArtBytes", std::to_string(uArt));
  EXPECT_LE(uArt, kContentBudget) << "the art our tools make is " << InMegabytes(uArt)
                                  << ", over the budget of " << InMegabytes(kContentBudget);
  EXPECT_LE(uPictures, kTextureBudget) << "the pictures are " << InMegabytes(uPictures)
                                       << ", over their budget of " << InMegabytes(kTextureBudget);
}

}  // namespace
