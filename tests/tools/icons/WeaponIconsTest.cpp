// The weapon icons as zarns_icons draws them from the shipped table: one
// row per equipment naming the same three pictures as the equipment table,
// a picture for every id, each a plate with the equipment's drawing and
// letters, the delayed one with its clock and the unavailable one greyed
// and struck; the pages hold each picture where its record says; a table
// that does not hold is refused with its line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/equipment/EquipEnum.h"
#include "tests/support/SourceData.h"
#include "tools/content/ContentBuilder.h"
#include "tools/content/ContentModel.h"
#include "tools/icons/UiArt.h"
#include "tools/icons/WeaponIcons.h"

namespace {

bool ReadSource(const std::string& strPath, std::string& rText) {
  std::ifstream in(test_support::SourceDataFolder() + "/" + strPath, std::ios::binary);
  if (!in) return false;
  rText.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// The quoted values that follow the key ("Image = \"", say) in a script of
// the data folder, in the order they stand.
std::vector<std::string> QuotedAfter(const std::string& strScript, const std::string& strKey) {
  std::string strText;
  std::vector<std::string> values;
  if (!ReadSource(strScript, strText)) return values;
  for (size_t uAt = strText.find(strKey); uAt != std::string::npos; uAt = strText.find(strKey, uAt + 1)) {
    const size_t uStart = uAt + strKey.size();
    values.push_back(strText.substr(uStart, strText.find('"', uStart) - uStart));
  }
  return values;
}

class WeaponIconsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Content::StartClasses();
    std::string strStyle, strTable, strError;
    ASSERT_TRUE(ReadSource(Content::kStylePath, strStyle));
    ASSERT_TRUE(ReadSource(Icons::kTablePath, strTable));
    ASSERT_TRUE(Content::ReadStyle(Content::kStylePath, strStyle, s_style, strError)) << strError;
    ASSERT_TRUE(Icons::ReadTable(Icons::kTablePath, strTable, s_style, s_table, strError)) << strError;
    ASSERT_TRUE(Icons::MakePictures(s_table, &ReadSource, s_style, s_pictures, strError)) << strError;
    std::string strArt;
    ASSERT_TRUE(ReadSource(Icons::kUiArtPath, strArt));
    ASSERT_TRUE(Icons::ReadUiArt(Icons::kUiArtPath, strArt, s_style, s_art, strError)) << strError;
  }
  static const Icons::Picture* PictureOf(uint16_t uId) {
    for (const Icons::Picture& picture : s_pictures)
      if (picture.uId == uId) return &picture;
    return nullptr;
  }
  // The share of a region's pixels that pass the test.
  template <typename Test>
  static float Share(const Icons::Image& image, int x0, int y0, int x1, int y1, Test test) {
    int iHits = 0, iAll = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x, ++iAll) iHits += test(image.At(x, y)) ? 1 : 0;
    return static_cast<float>(iHits) / static_cast<float>(iAll);
  }

  static Content::Style s_style;
  static Icons::Table s_table;
  static std::vector<Icons::Picture> s_pictures;
  static std::vector<Icons::ArtEntry> s_art;  // the shipped UI art
};

Content::Style WeaponIconsTest::s_style;
Icons::Table WeaponIconsTest::s_table;
std::vector<Icons::Picture> WeaponIconsTest::s_pictures;
std::vector<Icons::ArtEntry> WeaponIconsTest::s_art;

TEST_F(WeaponIconsTest, EveryEquipmentHasItsRowWithTheEquipmentTablesThreePictures) {
  ASSERT_EQ(s_table.rows.size(), static_cast<size_t>(EquipEnum::kEquip_Max));
  EXPECT_EQ(s_table.uBlank, 141u);
  for (int32_t i = 0; i < EquipEnum::kEquip_Max; ++i) {
    const Icons::Row& row = s_table.rows[static_cast<size_t>(i)];
    EXPECT_EQ(row.strEquip, EquipEnum::GetEquipName(i)) << "row " << i;
    EXPECT_EQ(row.auIds[Icons::kNormal], EquipEnum::GetIconResourceID(i)) << row.strEquip;
    EXPECT_EQ(row.auIds[Icons::kDelayed], EquipEnum::GetDelayedIconResourceID(i)) << row.strEquip;
    EXPECT_EQ(row.auIds[Icons::kUnavailable], EquipEnum::GetUnavailableIconResourceID(i)) << row.strEquip;
  }
  // A picture for every id named, the blank plate and the crafting
  // ingredients, once each; nothing else.
  std::set<uint16_t> wanted = {s_table.uBlank};
  for (const Icons::Row& row : s_table.rows)
    for (uint16_t uId : row.auIds)
      if (uId != 0) wanted.insert(uId);
  std::set<std::string> files;
  for (const Icons::Named& named : s_table.named) wanted.insert(named.uId);
  std::set<uint16_t> made;
  for (const Icons::Picture& picture : s_pictures) {
    EXPECT_TRUE(made.insert(picture.uId).second) << "twice: " << picture.uId;
    EXPECT_TRUE(files.insert(picture.strFile).second) << "twice: " << picture.strFile;
    EXPECT_EQ(picture.image.iWidth, Icons::kCell);
    EXPECT_EQ(picture.image.iHeight, Icons::kCell);
  }
  EXPECT_EQ(made, wanted);
  for (const char* pszFile : {"FE_Craft_TumpySauce_01.png", "FE_Craft_DonkeyPaste_01.png",
                              "FE_Craft_BananaSeed_01.png", "FE_Craft_ZarnTears_01.png"})
    EXPECT_EQ(files.count(pszFile), 1u) << pszFile;
}

TEST_F(WeaponIconsTest, EachEquipmentsIconIsItsOwnAndShowsADrawingOnItsPlate) {
  // No two equipment share a look unless the equipment table gives them
  // the same picture.
  std::map<std::vector<uint8_t>, std::string> seen;
  for (const Icons::Row& row : s_table.rows) {
    const uint16_t uId = row.auIds[Icons::kNormal];
    if (uId == 0) continue;
    const Icons::Picture* pPicture = PictureOf(uId);
    ASSERT_NE(pPicture, nullptr) << row.strEquip;
    const auto inserted = seen.emplace(pPicture->image.rgba, row.strEquip);
    if (!inserted.second) {
      const std::string& strOther = inserted.first->second;
      const auto first = std::find_if(s_table.rows.begin(), s_table.rows.end(),
                                      [&](const Icons::Row& r) { return r.strEquip == strOther; });
      EXPECT_EQ(first->auIds[Icons::kNormal], uId) << row.strEquip << " looks like " << strOther;
    }
  }
  // The corners are clear of the rounded plate, its middle opaque, and the
  // drawing covers a good part of it with colours other than the plate's.
  const Icons::Picture* pBazooka = PictureOf(s_table.rows[0].auIds[Icons::kNormal]);
  const Icons::Picture* pBlank = PictureOf(s_table.uBlank);
  ASSERT_NE(pBazooka, nullptr);
  ASSERT_NE(pBlank, nullptr);
  EXPECT_EQ(pBazooka->image.At(0, 0)[3], 0u);
  EXPECT_EQ(pBazooka->image.At(63, 63)[3], 0u);
  EXPECT_EQ(pBazooka->image.At(32, 32)[3], 255u);
  int iDiffer = 0;
  for (int y = 4; y < 60; ++y)
    for (int x = 4; x < 60; ++x)
      iDiffer += std::equal(pBazooka->image.At(x, y), pBazooka->image.At(x, y) + 3, pBlank->image.At(x, y)) ? 0 : 1;
  EXPECT_GT(iDiffer, 56 * 56 / 10) << "the bazooka's drawing hardly shows on its plate";
}

TEST_F(WeaponIconsTest, NoTwoWeaponsOfAPanelLookAlikeWithoutTheirLetters) {
  // A player picks a weapon by its drawing: any two weapons' pictures
  // must differ in a good part of the drawing's area above the letters, in
  // shape or in colour (a weapon's variants, such as the two carpet bombs,
  // among them). Equipment the equipment table gives one picture is left
  // alone; the greyed pictures of a weapon's variants may look alike, as
  // they are struck through and cannot be picked.
  auto differing = [](const Icons::Image& a, const Icons::Image& b) {
    int iDiffer = 0;
    for (int y = 4; y < 44; ++y)
      for (int x = 4; x < 60; ++x) {
        const uint8_t* p = a.At(x, y);
        const uint8_t* q = b.At(x, y);
        const int iLight = (p[0] * 3 + p[1] * 6 + p[2]) / 10 - (q[0] * 3 + q[1] * 6 + q[2]) / 10;
        const int iHue = std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]);
        iDiffer += std::abs(iLight) > 40 || iHue > 120 ? 1 : 0;
      }
    return static_cast<float>(iDiffer) / (56.0f * 40.0f);
  };
  std::vector<const Icons::Row*> rows;
  for (const Icons::Row& row : s_table.rows)
    if (row.auIds[Icons::kNormal] != 0 &&
        std::none_of(rows.begin(), rows.end(),
                     [&](const Icons::Row* p) { return p->auIds[Icons::kNormal] == row.auIds[Icons::kNormal]; }))
      rows.push_back(&row);
  for (size_t i = 0; i < rows.size(); ++i)
    for (size_t j = i + 1; j < rows.size(); ++j) {
      const Icons::Picture* pA = PictureOf(rows[i]->auIds[Icons::kNormal]);
      const Icons::Picture* pB = PictureOf(rows[j]->auIds[Icons::kNormal]);
      ASSERT_TRUE(pA != nullptr && pB != nullptr) << rows[i]->strEquip << ", " << rows[j]->strEquip;
      const float fDiffer = differing(pA->image, pB->image);
      EXPECT_GT(fDiffer, 0.06f) << rows[i]->strEquip << " and " << rows[j]->strEquip << " look alike: only "
                                << fDiffer * 100.0f << " % of the drawing differs";
    }
}

TEST_F(WeaponIconsTest, TheDelayedPictureHasAClockAndTheUnavailableOneIsGreyedAndStruck) {
  const Icons::Row& row = s_table.rows[5];  // the shotgun: three pictures of its own
  ASSERT_EQ(row.strEquip, "Shotgun");
  const Icons::Image& normal = PictureOf(row.auIds[Icons::kNormal])->image;
  const Icons::Image& delayed = PictureOf(row.auIds[Icons::kDelayed])->image;
  const Icons::Image& unavailable = PictureOf(row.auIds[Icons::kUnavailable])->image;
  auto white = [](const uint8_t* p) { return p[0] > 240 && p[1] > 240 && p[2] > 240; };
  // The clock's face in the upper right corner.
  EXPECT_GT(Share(delayed, 45, 9, 55, 19, white), 0.4f);
  EXPECT_LT(Share(normal, 45, 9, 55, 19, white), 0.1f);
  // Grey but for the red stroke and the white letters.
  auto grey = [](const uint8_t* p) { return p[3] == 0 || (p[0] == p[1] && p[1] == p[2]); };
  EXPECT_GT(Share(unavailable, 0, 0, 64, 64, grey), 0.75f);
  EXPECT_LT(Share(normal, 0, 0, 64, 64, grey), 0.5f);
  auto red = [](const uint8_t* p) { return p[0] > 180 && p[1] < 90 && p[2] < 90; };
  EXPECT_GT(Share(unavailable, 30, 30, 34, 34, red), 0.9f) << "no stroke through the middle";
  // The letters, white with an ink ring, in the lower left corner of all three.
  for (const Icons::Image* p : {&normal, &delayed, &unavailable}) EXPECT_GT(Share(*p, 6, 44, 30, 58, white), 0.1f);
}

// An unavailable weapon looks as a player expects a greyed-out button to
// look: its own picture, pixel for pixel, with the colour taken out and
// darker (its lightness at 0.7), so that the same drawing is still known by
// its shape; only the stroke and the letters are drawn over it. Every
// weapon with a picture of each kind is held to it, not one example.
TEST_F(WeaponIconsTest, EachUnavailablePictureIsItsWeaponsPictureGreyedAndDarker) {
  auto nearStroke = [](int x, int y) {
    // Within reach of the stroke from the lower left to the upper right.
    const float fT =
        std::clamp(((x - 10.0f) * 44.0f + (y - 54.0f) * -44.0f) / (2.0f * 44.0f * 44.0f), 0.0f, 1.0f);
    return std::hypot(x + 0.5f - (10.0f + 44.0f * fT), y + 0.5f - (54.0f - 44.0f * fT)) <= 7.0f;
  };
  unsigned uWeapons = 0;
  for (const Icons::Row& row : s_table.rows) {
    const uint16_t uNormal = row.auIds[Icons::kNormal], uGreyed = row.auIds[Icons::kUnavailable];
    if (uNormal == 0 || uGreyed == 0 || uNormal == uGreyed) continue;
    const Icons::Picture* pNormal = PictureOf(uNormal);
    const Icons::Picture* pGreyed = PictureOf(uGreyed);
    ASSERT_TRUE(pNormal != nullptr && pGreyed != nullptr) << row.strEquip;
    ++uWeapons;
    int iWrong = 0;
    for (int y = 0; y < 42; ++y)  // above the letters
      for (int x = 0; x < Icons::kCell; ++x) {
        if (nearStroke(x, y)) continue;
        const uint8_t* p = pNormal->image.At(x, y);
        const uint8_t* q = pGreyed->image.At(x, y);
        const int iLight = static_cast<int>(std::lround((0.30f * p[0] + 0.59f * p[1] + 0.11f * p[2]) * 0.7f));
        const bool bSame = q[3] == p[3] && q[0] == q[1] && q[1] == q[2] && std::abs(q[0] - iLight) <= 1;
        iWrong += bSame ? 0 : 1;
      }
    EXPECT_EQ(iWrong, 0) << row.strEquip << ": pixels that are not its picture greyed";
  }
  EXPECT_GT(uWeapons, 60u);
}

TEST_F(WeaponIconsTest, ADrawingIsLitFromTheUpperLeftAndRingedInInk) {
  Content::Model model;
  model.bones.push_back(Content::Bone{"Root", -1, {0.0f, 0.0f, 0.0f}, 1.0f});
  Content::Part ball;
  ball.eShape = Content::Shape::kEllipsoid;
  ball.afSize[0] = ball.afSize[1] = ball.afSize[2] = 10.0f;
  ball.uSegments = 24;
  ball.colour = Content::Colour{0.2f, 0.8f, 0.3f};
  model.parts.push_back(ball);
  const Icons::Image image = Icons::DrawModel(model, s_style, 48);
  ASSERT_EQ(image.iWidth, 48);
  auto brightness = [&](int x, int y) { return image.At(x, y)[1]; };
  EXPECT_GT(brightness(17, 17), brightness(31, 31)) << "the upper left is not the lit side";
  EXPECT_EQ(image.At(24, 24)[3], 255u);
  EXPECT_EQ(image.At(0, 0)[3], 0u);
  // Across the middle row from the left: clear, then ink, then the ball.
  int x = 0;
  while (x < 24 && image.At(x, 24)[3] < 128) ++x;
  ASSERT_LT(x, 24);
  const uint8_t* pEdge = image.At(x + 1, 24);
  EXPECT_LT(pEdge[0] + pEdge[1] + pEdge[2], 120) << "no outline at the ball's edge";
  // A model with nothing to draw gives a clear picture, not a fault.
  const Icons::Image empty = Icons::DrawModel(Content::Model{}, s_style, 48);
  EXPECT_TRUE(std::all_of(empty.rgba.begin(), empty.rgba.end(), [](uint8_t b) { return b == 0; }));
}

TEST_F(WeaponIconsTest, ThePagesHoldEachPictureWhereItsRecordSaysAndTheListNamesItById) {
  std::string strAtlas, strList;
  const std::vector<Icons::Page> pages = Icons::Pack(s_pictures, "textures", 100, strAtlas, strList);
  constexpr size_t kPerPage = Icons::kPageCells * Icons::kPageCells;
  ASSERT_EQ(pages.size(), (s_pictures.size() + kPerPage - 1) / kPerPage);
  std::map<std::string, const Icons::Page*> byFile;
  for (const Icons::Page& page : pages) byFile["uidata/textures/" + page.strFile] = &page;
  std::istringstream atlas(strAtlas);
  std::map<uint32_t, const Icons::Page*> byKey;
  size_t uImages = 0;
  for (std::string strKind, strPath; atlas >> strKind >> strPath;) {
    uint32_t uKey = 0;
    atlas >> uKey;
    if (strKind == "atlas") {
      int iWidth = 0, iHeight = 0;
      atlas >> iWidth >> iHeight;
      ASSERT_EQ(byFile.count(strPath), 1u) << strPath;
      EXPECT_EQ(byFile[strPath]->uKey, uKey);
      EXPECT_EQ(byFile[strPath]->image.iWidth, iWidth);
      EXPECT_EQ(byFile[strPath]->image.iHeight, iHeight);
      byKey[uKey] = byFile[strPath];
      continue;
    }
    ASSERT_EQ(strKind, "image");
    int x = 0, y = 0, w = 0, h = 0;
    atlas >> x >> y >> w >> h;
    ASSERT_EQ(byKey.count(uKey), 1u) << strPath;
    const Icons::Picture& picture = s_pictures[uImages++];
    EXPECT_EQ(strPath, "uidata/textures/" + picture.strFile);
    ASSERT_EQ(w, picture.image.iWidth);
    ASSERT_EQ(h, picture.image.iHeight);
    const Icons::Image& page = byKey[uKey]->image;
    ASSERT_LE(x + w, page.iWidth);
    ASSERT_LE(y + h, page.iHeight);
    for (int row = 0; row < h; row += 7)
      ASSERT_TRUE(std::equal(picture.image.At(0, row), picture.image.At(0, row) + w * 4, page.At(x, y + row)))
          << picture.strFile << " row " << row;
  }
  EXPECT_EQ(uImages, s_pictures.size());
  // The list: the folder, a line per picture by its id, the end.
  std::istringstream list(strList);
  std::string strLine;
  ASSERT_TRUE(std::getline(list, strLine));
  EXPECT_EQ(strLine, "[DIR] textures/");
  for (const Icons::Picture& picture : s_pictures) {
    ASSERT_TRUE(std::getline(list, strLine));
    EXPECT_EQ(strLine, "[TEXTURE] " + std::to_string(picture.uId) + " " + picture.strFile);
  }
  ASSERT_TRUE(std::getline(list, strLine));
  EXPECT_EQ(strLine, "[END]");
}

TEST_F(WeaponIconsTest, ATableThatDoesNotHoldIsRefusedWithItsLine) {
  struct Case {
    const char* pszText;
    const char* pszReason;
  };
  const std::string strHead = "WeaponIcons =\n{\n    Blank = 141;\n";
  const Case kCases[] = {
      {"    Bogus = 1;\n", ":4: the table holds \"Bogus\""},
      {"    Row = { Equip = \"A\"; Plate = \"Red\"; Colour = 3; }\n", ":4: a row has no field \"Colour\""},
      {"    Row = { Equip = \"A\"; Icon = 70000; Plate = \"Red\"; }\n", ":4: \"Icon\" is 70000, not an id"},
      {"    Row = { Equip = \"A\"; Icon = -1; Plate = \"Red\"; }\n", ":4: \"Icon\" is -1, not an id"},
      {"    Row = { Equip = \"A\"; Icon = 141; Plate = \"Red\"; }\n", ":4: the id 141 is the blank"},
      {"    Row = { Equip = \"A\"; Plate = \"Red\"; }\n    Row = { Equip = \"A\"; Plate = \"Red\"; }\n",
       ":5: the equipment \"A\" is named twice"},
      {"    Row = { Equip = \"A\"; Plate = \"Mauve\"; }\n", ":4: the colour \"Mauve\" is not in the palette"},
      {"    Row = { Equip = \"A\"; Plate = \"Red\"; Letters = \"ab\"; }\n", ":4: the letters \"ab\""},
      {"    Row = { Equip = \"A\"; Plate = \"Red\"; Letters = \"ABCD\"; }\n", ":4: the letters \"ABCD\""},
      {"    Row = { Plate = \"Red\"; }\n", ":4: the row names no \"Equip\""},
      {"    Named = { File = \"../x.png\"; Id = 5; Letters = \"X\"; Plate = \"Red\"; }\n",
       ":4: the named picture has no plain \"File\" name"},
      {"    Named = { File = \"x.png\"; Id = 5; Letters = \"X\"; Plate = \"Red\"; }\n"
       "    Row = { Equip = \"A\"; Unavailable = 5; Plate = \"Red\"; }\n",
       ":5: the id 5 is the blank or a named picture's"},
      {"    Sources = { Table = \"/etc/passwd\"; }\n", ":4: \"Table\" names no path below the data folder"},
  };
  for (const Case& c : kCases) {
    Icons::Table table;
    std::string strError;
    EXPECT_FALSE(Icons::ReadTable("t.txt", strHead + c.pszText + "}\n", s_style, table, strError)) << c.pszText;
    EXPECT_NE(strError.find(std::string("t.txt") + c.pszReason), std::string::npos)
        << c.pszText << " gave: " << strError;
  }
  Icons::Table table;
  std::string strError;
  EXPECT_FALSE(Icons::ReadTable("t.txt", "WeaponIcons = { }\n", s_style, table, strError));
  EXPECT_NE(strError.find("names no \"Blank\""), std::string::npos) << strError;
  // A row whose mesh no source holds stops the drawing, naming it.
  ASSERT_TRUE(Icons::ReadTable("t.txt", strHead + "    Row = { Equip = \"NoSuchThing\"; Icon = 5; Plate = \"Red\"; }\n}\n",
                               s_style, table, strError))
      << strError;
  std::vector<Icons::Picture> pictures;
  EXPECT_FALSE(Icons::MakePictures(table, &ReadSource, s_style, pictures, strError));
  EXPECT_NE(strError.find("\"NoSuchThing\" has no mesh \"NoSuchThing\""), std::string::npos) << strError;
}

// The HUD's art: every picture the HUD asks for by name, at the sizes its
// layout takes (the plate 26 tall with a one-pixel box between 6-pixel
// caps), painted with an ink edge; a table that does not hold is refused
// with its line.
TEST_F(WeaponIconsTest, TheHudArtIsPaintedAtItsSizesWithAnInkEdge) {
  const std::vector<Icons::ArtEntry>& entries = s_art;
  std::string strError;
  std::map<std::string, Icons::Image> art;
  for (const Icons::Picture& picture : Icons::PaintAllArt(entries, s_style)) {
    EXPECT_EQ(PictureOf(picture.uId), nullptr) << picture.strFile << " takes an icon's id";
    art[picture.strFile] = picture.image;
  }
  struct Size {
    const char* pszFile;
    int32_t iWidth, iHeight;
  };
  for (const Size& size : {Size{"HU_NamePanel_01.png", 6, 26}, Size{"HU_NamePanel_02.png", 1, 26},
                           Size{"HU_NamePanel_03.png", 6, 26}, Size{"HU_NamePanelVital_01.png", 6, 26},
                           Size{"HU_NamePanelVital_02.png", 1, 26}, Size{"HU_NamePanelVital_03.png", 6, 26},
                           Size{"HU_SideArrow_01.png", 24, 32}, Size{"HU_RecordDot_01.png", 28, 28},
                           Size{"HU_RecordR_01.png", 28, 28}}) {
    ASSERT_EQ(art.count(size.pszFile), 1u) << size.pszFile;
    EXPECT_EQ(art[size.pszFile].iWidth, size.iWidth) << size.pszFile;
    EXPECT_EQ(art[size.pszFile].iHeight, size.iHeight) << size.pszFile;
  }
  const Content::Colour& ink = Icons::OutlineOf(s_style);
  auto isInk = [&](const uint8_t* p) {
    return p[3] > 128 && std::abs(p[0] - Icons::ToByte(ink.r)) < 8 && std::abs(p[2] - Icons::ToByte(ink.b)) < 8;
  };
  // The box: ink at its top and bottom rows, the lit fill above the dark.
  const Icons::Image& box = art["HU_NamePanel_02.png"];
  EXPECT_TRUE(isInk(box.At(0, 0)));
  EXPECT_TRUE(isInk(box.At(0, 25)));
  EXPECT_FALSE(isInk(box.At(0, 12)));
  EXPECT_GT(box.At(0, 4)[0] + box.At(0, 4)[1], box.At(0, 22)[0] + box.At(0, 22)[1]);
  // The caps round off outwards: the left cap's outer top corner is clear,
  // its inner edge meets the box; the right cap mirrors it.
  const Icons::Image& left = art["HU_NamePanel_01.png"];
  const Icons::Image& right = art["HU_NamePanel_03.png"];
  EXPECT_LT(left.At(0, 0)[3], 64u);
  EXPECT_TRUE(isInk(left.At(5, 0)));
  EXPECT_LT(right.At(5, 0)[3], 64u);
  EXPECT_TRUE(isInk(right.At(0, 0)));
  // The arrow's tip is at its right edge, its tail at the left; the
  // replay mark carries its white letter where the dot has none.
  const Icons::Image& arrow = art["HU_SideArrow_01.png"];
  EXPECT_GT(arrow.At(19, 16)[3], 128u);
  EXPECT_LT(arrow.At(19, 2)[3], 64u);
  EXPECT_LT(arrow.At(2, 2)[3], 64u);
  EXPECT_GT(arrow.At(2, 16)[3], 128u);
  auto white = [](const uint8_t* p) { return p[0] > 240 && p[1] > 240 && p[2] > 240 && p[3] > 240; };
  EXPECT_GT(Share(art["HU_RecordR_01.png"], 8, 8, 20, 20, white), 0.15f);
  EXPECT_EQ(Share(art["HU_RecordDot_01.png"], 8, 8, 20, 20, white), 0.0f);

  struct Case {
    const char* pszText;
    const char* pszReason;
  };
  const std::string strPicture = "    Picture = { File = \"a.png\"; Id = 1; Painter = \"Box\"; Fill = \"Red\"; ";
  const Case kCases[] = {
      {"    Frame = { }\n", ":3: the table holds \"Frame\""},
      {"Width = 57; }\n", ":3: \"Width\" is 57, not 1 to 56"},
      {"Height = 0; }\n", ":3: \"Height\" is 0, not 1 to 56"},
      {"Alpha = 1.5; }\n", ":3: \"Alpha\" is 1.5, not 0 to 1"},
      {"Shade = 1; }\n", ":3: a picture has no field \"Shade\""},
      {"}\n    Picture = { File = \"a.png\"; Id = 2; Painter = \"Box\"; Fill = \"Red\"; }\n",
       ":4: the picture \"a.png\" or its id is named twice"},
  };
  for (const Case& c : kCases) {
    const std::string strTable =
        "UiArt =\n{\n" + (c.pszText[0] == ' ' ? std::string() : strPicture) + c.pszText + "}\n";
    std::vector<Icons::ArtEntry> refused;
    EXPECT_FALSE(Icons::ReadUiArt("a.txt", strTable, s_style, refused, strError)) << strTable;
    EXPECT_NE(strError.find(std::string("a.txt") + c.pszReason), std::string::npos) << strTable << " gave: " << strError;
  }
  for (const char* pszBad : {"Painter = \"Blob\";", "Painter = \"Mark\";", "Fill = \"Mauve\";"}) {
    const std::string strTable =
        std::string("UiArt =\n{\n    Picture = { File = \"a.png\"; Id = 1; Fill = \"Red\"; Painter = \"Dot\"; ") + pszBad + " }\n}\n";
    std::vector<Icons::ArtEntry> refused;
    EXPECT_FALSE(Icons::ReadUiArt("a.txt", strTable, s_style, refused, strError)) << pszBad;
    EXPECT_NE(strError.find("a.txt:3: "), std::string::npos) << pszBad << " gave: " << strError;
  }
}

// The front end's pieces and the pointer's pictures as their users take
// them: a nine-slice picture stretches without a seam (everything but flat
// colour lies within its Slice of an edge); the button's four states and
// the tick box's two can be told apart; the frame's middle is clear; the
// backdrop is opaque and lighter towards its horizon; each cursor is drawn
// where the GUI data's hot spot stands and clear far from it.
TEST_F(WeaponIconsTest, TheFrontEndsPiecesStretchAndTheCursorsStandOnTheirHotSpots) {
  const std::vector<Icons::ArtEntry>& entries = s_art;
  std::string strError;
  std::map<std::string, Icons::Image> art;
  size_t uNineSlices = 0;
  for (const Icons::ArtEntry& entry : entries) {
    const Icons::Image image = Icons::PaintArt(entry, s_style);
    art[entry.strFile] = image;
    if (!Icons::IsNineSlice(entry.ePainter)) continue;
    ++uNineSlices;
    const int32_t s = entry.iSlice;
    ASSERT_LT(2 * s, std::min(image.iWidth, image.iHeight)) << entry.strFile << " has no middle to stretch";
    for (int32_t y = 0; y < image.iHeight; ++y)
      for (int32_t x = 0; x < image.iWidth; ++x) {
        const bool bMidX = x >= s && x < image.iWidth - s, bMidY = y >= s && y < image.iHeight - s;
        if (bMidX) {
          ASSERT_EQ(std::memcmp(image.At(x, y), image.At(s, y), 4), 0) << entry.strFile << " at " << x << ", " << y;
        }
        if (bMidY) {
          ASSERT_EQ(std::memcmp(image.At(x, y), image.At(x, s), 4), 0) << entry.strFile << " at " << x << ", " << y;
        }
      }
    // The corners are rounded off and the edge is inked.
    EXPECT_LT(image.At(0, 0)[3], 64u) << entry.strFile;
    EXPECT_GT(image.At(s, 0)[3], 128u) << entry.strFile;
  }
  EXPECT_GE(uNineSlices, 9u);
  for (const char* psz : {"FE_Panel_01.png", "FE_Frame_01.png", "FE_Button_Normal.png", "FE_Button_Focus.png",
                          "FE_Button_Pressed.png", "FE_Button_Disabled.png", "FE_TickBox_Off.png", "FE_TickBox_On.png",
                          "FE_Slider_Track.png", "FE_Slider_Knob.png", "FE_Backdrop_Day.png", "HU_WeaponCell_01.png",
                          "PointerCursor.png", "HandCursorNormal.png", "HandCursorPoint.png", "HandCursorGrab.png",
                          "Star.png"})
    ASSERT_EQ(art.count(psz), 1u) << psz;
  const auto middle = [&](const char* psz) {
    const Icons::Image& image = art[psz];
    const uint8_t* p = image.At(image.iWidth / 2, image.iHeight / 2);
    return std::vector<uint8_t>(p, p + 4);
  };
  const char* const apszStates[] = {"FE_Button_Normal.png", "FE_Button_Focus.png", "FE_Button_Pressed.png",
                                    "FE_Button_Disabled.png"};
  for (const char* pszA : apszStates)
    for (const char* pszB : apszStates)
      if (pszA < pszB) {
        EXPECT_NE(middle(pszA), middle(pszB)) << pszA << " looks like " << pszB;
      }
  EXPECT_LT(middle("FE_Button_Disabled.png")[3], middle("FE_Button_Normal.png")[3]);
  // Pressed sinks in: its dark lip is above, the raised button's below.
  const auto lum = [](const uint8_t* p) { return p[0] + p[1] + p[2]; };
  EXPECT_LT(lum(art["FE_Button_Pressed.png"].At(28, 4)), lum(art["FE_Button_Pressed.png"].At(28, 23)));
  EXPECT_GT(lum(art["FE_Button_Focus.png"].At(28, 4)), lum(art["FE_Button_Focus.png"].At(28, 23)));
  EXPECT_NE(middle("FE_TickBox_Off.png"), middle("FE_TickBox_On.png"));
  // The tick box item's box differs under the focus; its tick is the mark
  // alone, the box it is drawn over showing through around it.
  for (const char* psz : {"FE_CheckBox_01.png", "FE_CheckBox_02.png", "FE_CheckBox_03.png"})
    ASSERT_EQ(art.count(psz), 1u) << psz;
  EXPECT_NE(middle("FE_CheckBox_01.png"), middle("FE_CheckBox_02.png"));
  const Icons::Image& tick = art["FE_CheckBox_03.png"];
  EXPECT_EQ(tick.At(0, 0)[3], 0u);
  EXPECT_EQ(tick.At(tick.iWidth / 4, tick.iHeight / 5)[3], 0u);
  EXPECT_EQ(tick.At(tick.iWidth * 43 / 100, tick.iHeight * 74 / 100)[3], 255u);
  EXPECT_EQ(middle("FE_Frame_01.png")[3], 0u);
  const Icons::Image& sky = art["FE_Backdrop_Day.png"];
  EXPECT_EQ(Share(sky, 0, 0, sky.iWidth, sky.iHeight, [](const uint8_t* p) { return p[3] == 255; }), 1.0f);
  EXPECT_LT(lum(sky.At(1, 1)), lum(sky.At(1, sky.iHeight - 2)));

  struct Spot {
    const char* pszFile;
    int32_t x, y;
  };
  for (const Spot& spot : {Spot{"PointerCursor.png", 1, 1}, Spot{"HandCursorNormal.png", 11, 4},
                           Spot{"HandCursorPoint.png", 11, 4}, Spot{"HandCursorGrab.png", 16, 16}}) {
    const Icons::Image& cursor = art[spot.pszFile];
    ASSERT_EQ(cursor.iWidth, 32) << spot.pszFile;
    ASSERT_EQ(cursor.iHeight, 32) << spot.pszFile;
    EXPECT_GT(cursor.At(spot.x, spot.y)[3], 200u) << spot.pszFile << " is not drawn on its hot spot";
    EXPECT_EQ(cursor.At(31, 0)[3], 0u) << spot.pszFile;
  }
  // The pointer's tip is ink, white inside; the pointing hand's finger
  // stands alone above its folded ones.
  auto white = [](const uint8_t* p) { return p[0] > 240 && p[1] > 240 && p[2] > 240 && p[3] > 240; };
  EXPECT_FALSE(white(art["PointerCursor.png"].At(1, 1)));
  EXPECT_TRUE(white(art["PointerCursor.png"].At(4, 12)));
  EXPECT_TRUE(white(art["HandCursorPoint.png"].At(11, 8)));
  EXPECT_LT(art["HandCursorPoint.png"].At(21, 8)[3], 64u);
  EXPECT_GT(art["HandCursorNormal.png"].At(21, 8)[3], 200u);
  // The star is filled at its middle and clear between its points.
  EXPECT_GT(art["Star.png"].At(16, 17)[3], 200u);
  EXPECT_EQ(art["Star.png"].At(3, 3)[3], 0u);

  // A nine-slice picture needs its Slice, at most half its side.
  for (const char* pszBad : {"Painter = \"Panel\"; Width = 20; Height = 20;",
                             "Painter = \"Button\"; Width = 20; Height = 20; Slice = 11;"}) {
    const std::string strTable =
        std::string("UiArt =\n{\n    Picture = { File = \"a.png\"; Id = 1; Fill = \"Red\"; ") + pszBad + " }\n}\n";
    std::vector<Icons::ArtEntry> refused;
    EXPECT_FALSE(Icons::ReadUiArt("a.txt", strTable, s_style, refused, strError)) << pszBad;
    EXPECT_NE(strError.find("a.txt:3: a nine-slice picture needs a \"Slice\""), std::string::npos)
        << pszBad << " gave: " << strError;
  }
}

// Every picture the UI's files name by key is held: the style guide's
// textures and the resource list's are pictures of the UI archive's atlas
// records or painted by this tool (the icons and the UI art); each sprite
// set of the bundles painted from the art ("art:<file>") names a row of it.
TEST_F(WeaponIconsTest, EveryPictureTheUiFilesNameIsInTheArchiveOrPainted) {
  const std::vector<Icons::ArtEntry>& entries = s_art;
  std::set<std::string> held, art;
  for (const Icons::Picture& picture : s_pictures) held.insert(picture.strFile);
  for (const Icons::ArtEntry& entry : entries) held.insert(entry.strFile), art.insert(entry.strFile);
  std::string strAtlases;
  ASSERT_TRUE(ReadSource("UIArchives/uidata_0/atlases.txt", strAtlases));
  std::istringstream atlases(strAtlases);
  for (std::string strLine; std::getline(atlases, strLine);) {
    std::istringstream words(strLine);
    std::string strWord, strPath;
    if (words >> strWord >> strPath && strWord == "image") held.insert(strPath.substr(strPath.rfind('/') + 1));
  }
  std::vector<std::pair<std::string, std::string>> named;  // file, picture
  std::string strGuide, strList;
  ASSERT_TRUE(ReadSource("UIData/system/styleguide.txt", strGuide));
  ASSERT_TRUE(ReadSource("UIData/system/ui_reslist.txt", strList));
  std::istringstream guide(strGuide);
  for (std::string strLine; std::getline(guide, strLine);)
    if (strLine.rfind("[texture] \"", 0) == 0) named.push_back({"styleguide.txt", strLine.substr(11, strLine.size() - 12)});
  std::istringstream list(strList);
  for (std::string strLine; std::getline(list, strLine);) {
    std::istringstream words(strLine);
    std::string strKind, strId, strName;
    if (words >> strKind >> strId >> strName && strKind == "[TEXTURE]") named.push_back({"ui_reslist.txt", strName});
  }
  EXPECT_GE(named.size(), 5u);
  for (const auto& [strFile, strName] : named) EXPECT_EQ(held.count(strName), 1u) << strFile << " names " << strName;
  size_t uArt = 0;
  for (const char* pszBundle : {"Core", "Startup", "SuperBundle", "In-Game", "WorldSystem", "China", "Farm", "Beach"}) {
    std::string strManifest;
    ASSERT_TRUE(ReadSource(std::string("Bundles/") + pszBundle + ".bdl.txt", strManifest)) << pszBundle;
    std::istringstream lines(strManifest);
    for (std::string strLine; std::getline(lines, strLine);) {
      const size_t uArtAt = strLine.find(" art:");
      if (strLine.rfind("spriteset ", 0) != 0 || uArtAt == std::string::npos) continue;
      ++uArt;
      EXPECT_EQ(art.count(strLine.substr(uArtAt + 5)), 1u) << pszBundle << ": " << strLine;
    }
  }
  EXPECT_EQ(uArt, 5u);  // the four cursors and the star
}

// Each theme's picture is painted under the name its "FrontendBackground"
// gives (the lobby shows it for the landscape's theme, asking the UI for a
// texture of that name): opaque, inside an ink edge, the sky above lighter
// than the hills below it, and no two themes' pictures alike.
TEST_F(WeaponIconsTest, EachThemesPictureIsPaintedUnderTheNameItsThemeGives) {
  const std::vector<Icons::ArtEntry>& entries = s_art;
  const std::vector<std::string> names = QuotedAfter("Scripts/Themes.txt", "FrontendBackground = \"");
  ASSERT_EQ(names.size(), 4u);
  const Content::Colour ink = Icons::OutlineOf(s_style);
  const auto lum = [](const uint8_t* p) { return p[0] + p[1] + p[2]; };
  std::set<std::vector<uint8_t>> looks;
  for (const std::string& strName : names) {
    SCOPED_TRACE(strName);
    Icons::Image image;
    ASSERT_TRUE(Icons::PaintNamed(entries, strName, s_style, image));
    ASSERT_GE(image.iWidth, 40);
    ASSERT_GE(image.iHeight, 30);
    EXPECT_EQ(Share(image, 0, 0, image.iWidth, image.iHeight, [](const uint8_t* p) { return p[3] == 255; }), 1.0f);
    // Ink, or a pixel mostly covered by it.
    const auto isInk = [&](const uint8_t* p) {
      return std::abs(p[0] - Icons::ToByte(ink.r)) < 24 && std::abs(p[1] - Icons::ToByte(ink.g)) < 24 &&
             std::abs(p[2] - Icons::ToByte(ink.b)) < 24;
    };
    EXPECT_EQ(Share(image, 0, 0, image.iWidth, 2, isInk), 1.0f) << "no ink along the top";
    EXPECT_EQ(Share(image, 0, image.iHeight - 2, image.iWidth, image.iHeight, isInk), 1.0f) << "no ink along the foot";
    const int32_t cx = image.iWidth / 2;
    EXPECT_GT(lum(image.At(cx, 5)), lum(image.At(cx, image.iHeight - 5))) << "the sky is no lighter than the land";
    EXPECT_FALSE(isInk(image.At(cx, 5)));
    // Both ridges are inked somewhere down the middle column.
    int iInked = 0;
    for (int32_t y = 3; y < image.iHeight - 3; ++y) iInked += isInk(image.At(cx, y)) ? 1 : 0;
    EXPECT_GE(iInked, 2);
    EXPECT_TRUE(looks.insert(image.rgba).second) << "looks like another theme's picture";
  }
}

// Each how-to-play topic that names a picture finds it painted under that
// name: a picture of its own, inked, with its fill showing, and clear round
// its drawing.
TEST_F(WeaponIconsTest, EachHowToPlayTopicsPictureIsPaintedUnderTheNameTheTopicGives) {
  const std::vector<Icons::ArtEntry>& entries = s_art;
  const std::vector<std::string> names = QuotedAfter("Scripts/HowToPlay.txt", "Image = \"");
  ASSERT_GE(names.size(), 3u);
  const Content::Colour ink = Icons::OutlineOf(s_style);
  const auto isInk = [&](const uint8_t* p) {
    return p[3] == 255 && std::abs(p[0] - Icons::ToByte(ink.r)) < 24 && std::abs(p[1] - Icons::ToByte(ink.g)) < 24 &&
           std::abs(p[2] - Icons::ToByte(ink.b)) < 24;
  };
  std::set<std::vector<uint8_t>> looks;
  for (const std::string& strName : names) {
    SCOPED_TRACE(strName);
    Icons::Image image;
    ASSERT_TRUE(Icons::PaintNamed(entries, strName, s_style, image));
    EXPECT_GE(image.iWidth, 48);
    EXPECT_GE(image.iHeight, 48);
    const float fInk = Share(image, 0, 0, image.iWidth, image.iHeight, isInk);
    const float fFill = Share(image, 0, 0, image.iWidth, image.iHeight,
                              [&](const uint8_t* p) { return p[3] == 255 && !isInk(p); });
    const float fClear = Share(image, 0, 0, image.iWidth, image.iHeight, [](const uint8_t* p) { return p[3] == 0; });
    EXPECT_GT(fInk, 0.02f);
    EXPECT_GT(fFill, 0.1f);
    EXPECT_GT(fClear, 0.2f);
    EXPECT_TRUE(looks.insert(image.rgba).second) << "looks like another topic's picture";
  }
}

// Each reward that names a front-end asset finds its picture painted under
// that name, drawn as the thing it is: the hat's brim wider than its crown,
// the cross's bar wider than its upright, each inked and clear around.
TEST_F(WeaponIconsTest, EachRewardsFrontEndPictureIsPaintedUnderTheAssetItNames) {
  const std::vector<Icons::ArtEntry>& entries = s_art;
  const std::vector<std::string> assets = QuotedAfter("Scripts/Rewards.txt", "FrontendAsset = \"");
  const std::set<std::string> names(assets.begin(), assets.end());
  // The row (as a share of the height) whose opaque span is the wider.
  struct Case {
    const char* pszName;
    float fWide, fNarrow;
  } static const kCases[] = {{"TopHat", 0.82f, 0.3f}, {"Cross", 0.3f, 0.6f}};
  ASSERT_EQ(names, (std::set<std::string>{"Cross", "TopHat"})) << "a reward names a picture no case draws";
  const auto opaque = [](const uint8_t* p) { return p[3] > 128; };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszName);
    Icons::Image image;
    ASSERT_TRUE(Icons::PaintNamed(entries, c.pszName, s_style, image));
    ASSERT_EQ(image.iWidth, 56);
    const auto rowAt = [&](float fDown) { return static_cast<int>(fDown * static_cast<float>(image.iHeight)); };
    const float fWide = Share(image, 0, rowAt(c.fWide), image.iWidth, rowAt(c.fWide) + 1, opaque);
    const float fNarrow = Share(image, 0, rowAt(c.fNarrow), image.iWidth, rowAt(c.fNarrow) + 1, opaque);
    EXPECT_GT(fWide, fNarrow * 1.5f);
    EXPECT_GT(fNarrow, 0.1f) << "nothing drawn at the narrow row";
    EXPECT_GT(Share(image, 0, 0, image.iWidth, image.iHeight, [](const uint8_t* p) { return p[3] == 0; }), 0.3f);
    EXPECT_EQ(Share(image, 0, 0, 2, image.iHeight, opaque), 0.0f) << "the drawing touches the left edge";
  }
}

// The six default creature portraits stand at the UI cache's pictures 436
// to 441, each its own head colour on the same plate, with white eyes.
TEST_F(WeaponIconsTest, TheSixDefaultPortraitsAreTheGamerPicturesAndEachIsItsOwn) {
  const std::vector<Icons::ArtEntry>& entries = s_art;
  const std::vector<Icons::Picture> pictures = Icons::PaintAllArt(entries, s_style);
  std::set<std::vector<uint8_t>> looks;
  for (uint16_t uId = 436; uId <= 441; ++uId) {
    SCOPED_TRACE(uId);
    const auto it = std::find_if(pictures.begin(), pictures.end(), [&](const Icons::Picture& p) { return p.uId == uId; });
    ASSERT_NE(it, pictures.end());
    const Icons::Image& image = it->image;
    ASSERT_EQ(image.iWidth, 56);
    EXPECT_EQ(image.At(0, 0)[3], 0) << "the plate is round";
    EXPECT_EQ(image.At(28, 28)[3], 255);
    EXPECT_GT(Share(image, 0, 0, 56, 56, [](const uint8_t* p) { return p[0] > 240 && p[1] > 240 && p[2] > 240; }), 0.01f)
        << "no white of the eyes";
    EXPECT_TRUE(looks.insert(image.rgba).second) << "looks like another portrait";
  }
}

}  // namespace
