// Icon items built from descriptions: the image name, scale, mode and
// colour bytes (A, R, G, B in the file), the prompt that becomes the image
// name, and the sprite that cannot be made without a resource manager.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/gui/GuiCore.h"
#include "game/gui/GuiData.h"
#include "game/gui/GuiFileWriter.h"
#include "game/gui/GuiFoundation.h"
#include "game/gui/GuiIconItem.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/game/gui/GuiTestTexts.h"

namespace {

struct IconDescription {
  const char* pszItem;
  uint32_t uFlags;
  const char* pszPromptKey;
  uint32_t uNameLength;  // as written; past the block for a truncated one
  const char* pszImage;
};

class GuiIconItemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Gui::Init(Gui::InitParams());
    Gui::FoundationInit();
    GuiTestTexts::Set("Pick", "Pick me");
  }
  void TearDown() override {
    Gui::FoundationShutdown();
    Gui::Shutdown();
  }
  static void Load(const std::vector<IconDescription>& rows) {
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> blocks;
    for (const IconDescription& row : rows) {
      Gui::DescriptionWriter writer(false);
      writer.ItemHeader(Gui::IconItemImpl::g_TypeId, Gui::Hash(""), Gui::Hash(row.pszItem), row.uFlags, 0xFF, 0xFF,
                        40.0f, 20.0f, Gui::Hash(row.pszPromptKey));
      writer.U32(row.uNameLength);
      writer.Raw(row.pszImage, static_cast<uint32_t>(std::strlen(row.pszImage)));
      writer.Float(2.0f);
      writer.Float(0.5f);
      writer.U32(0x1234);
      for (uint8_t u : {0x80, 0x10, 0x20, 0x30}) writer.U8(u);
      blocks.emplace_back(Gui::Hash(row.pszItem).Value(), writer.Bytes());
    }
    std::vector<uint8_t> file;
    std::string strWhy;
    ASSERT_TRUE(Gui::WriteDataFile(blocks, 0, false, file, strWhy)) << strWhy;
    ASSERT_TRUE(Gui::DataLib::LoadImage(file.data(), static_cast<uint32_t>(file.size()), "icons"));
  }
};

// The prompt is the image name; it stays shown only when the description
// asked for one (flag 0x10) and its key gave a text.
TEST_F(GuiIconItemTest, ADescriptionGivesTheImageAndItsNameBecomesThePrompt) {
  const std::vector<IconDescription> rows = {
      {"Shown", 0x11, "Pick", 4, "Star"},
      {"NoKey", 0x11, "", 4, "Star"},
      {"NotAsked", 0x01, "Pick", 4, "Star"},
      {"Truncated", 0x11, "Pick", 4000, "Star"},
  };
  Load(rows);
  for (const IconDescription& row : rows) {
    Gui::BaseItem item;
    ASSERT_TRUE(item.Create(Gui::Hash(row.pszItem))) << row.pszItem;
    Gui::IconItem icon(item);
    ASSERT_TRUE(icon.IsValid()) << row.pszItem;
    const bool bWhole = std::string(row.pszItem) != "Truncated";
    EXPECT_STREQ(icon.GetImageName().c_str() ? icon.GetImageName().c_str() : "", bWhole ? "Star" : "")
        << row.pszItem;
    EXPECT_STREQ(icon.GetPrompt().c_str() ? icon.GetPrompt().c_str() : "", bWhole ? "Star" : "") << row.pszItem;
    EXPECT_EQ(icon.HasPrompt(), std::string(row.pszItem) == "Shown") << row.pszItem;
    if (bWhole) {
      EXPECT_EQ(icon->GetScale(), Gui::Point(2.0f, 0.5f));
      EXPECT_EQ(icon.GetMode(), 0x1234u);
      EXPECT_EQ(icon.GetColour(), (Gui::Colour{0x10, 0x20, 0x30, 0x80}));
    }
  }
}

// Without a sprite resource the creation is reported at every Prepare and
// the icon draws nothing; an empty name asks for "WhiteSquare". Setters
// ask for a rebuild; a hidden icon draws nothing either.
TEST_F(GuiIconItemTest, AnIconWithoutItsSpriteIsReportedAndDrawsNothing) {
  QebAssertCapture capture;
  Gui::IconItem icon(new Gui::IconItemImpl(nullptr));
  icon.SetFlags(Gui::kBaseFlag_Visible, 0);
  EXPECT_EQ(icon->Submit(5, Gui::Placement()), 5);
  EXPECT_STREQ(icon.GetImageName().c_str(), "WhiteSquare");
  EXPECT_TRUE(capture.HasExpression("XSUCCEEDED(Result)"));
  const uint32_t uReports = capture.Count();
  EXPECT_EQ(icon->Submit(5, Gui::Placement()), 5);
  EXPECT_EQ(capture.Count(), 2 * uReports);  // tried again

  icon.SetImageNameAndMode("Arrow", 3);
  EXPECT_TRUE(icon.AreAllFlags(Gui::kBaseFlag_Rebuild));
  icon->Prepare();
  EXPECT_FALSE(icon.AreAnyFlags(Gui::kBaseFlag_Rebuild));
  EXPECT_STREQ(icon.GetImageName().c_str(), "Arrow");
  icon.SetColour(Gui::Colour{1, 2, 3, 4});
  EXPECT_TRUE(icon.AreAllFlags(Gui::kBaseFlag_Rebuild));

  capture.Clear();
  icon.SetFlags(0, Gui::kBaseFlag_Visible);
  EXPECT_EQ(icon->Submit(1, Gui::Placement()), 1);
  EXPECT_EQ(capture.Count(), 0u);
}

}  // namespace
