// A flow item of the program's own GUI data, as the program boots it: the
// application mounts the data folders (fonts included), the language file
// and the front end's GUI data load, the GUI boot step starts the core and
// the item is built from its description. The text is laid out with the
// UI font "Arial" (DejaVu Sans, 2048 units an em) at 32, so every word is
// its advances / 64 wide and 32 high, in a 200 x 100 flow; paragraphs are
// left-aligned with a line gap of 4, pages top-aligned with a paragraph
// gap of 8, spaces 4 to 12 (normally 6):
//   Hello Will mom{Para}Hi{Page}Hello
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "game/app/GameApp.h"
#include "game/gui/GameGuiResources.h"
#include "game/gui/GuiCore.h"
#include "game/gui/GuiFlowItem.h"
#include "tests/game/app/GameAppTestSupport.h"
#include "tests/game/app/GameGuiTestSupport.h"
#include "tests/game/gui/GuiFlowTestSupport.h"
#include "tests/support/SourceData.h"

namespace {

class GameGuiFlowTest : public GameAppFixture {
 protected:
  void SetUp() override {
    const std::filesystem::path data = test_support::DataFolder();
    const std::filesystem::path font = data / "UIData/ui_fonts/arial.ttf";
    if (!std::filesystem::exists(font)) GTEST_SKIP() << "the build's data folder has no UI font";
    PrepareRoot("gui_flow");
    apptest::WriteFile(m_strRoot + "/Scripts/GameOptions.txt", "GameOptions = { }\n");
    const std::filesystem::path root = m_strRoot;
    std::filesystem::create_directories(root / "DataPC/Bundles");
    std::filesystem::create_directories(root / "DataPC/Language");
    std::filesystem::create_directories(root / "UIData/ui_fonts");
    for (const char* pszFile :
         {"DataPC/FrontEnd.gui", "DataPC/Language/AllTextEng.bin", "UIData/ui_fonts/arial.ttf"})
      std::filesystem::copy_file(data / pszFile, root / pszFile,
                                 std::filesystem::copy_options::overwrite_existing);
  }
};

// "Hello" is 5191 / 64 = 81.109375, "Will" 58.3125, "mom" 81.921875 wide.
// "Hello Will mom" (233.34) does not fit 200: filling the first line with
// "Hello Will" (gap 54.6) is cheaper than "Hello" alone (gap 118.9), and
// "mom", last of its paragraph, costs no gap. Its single space stretches to
// the maximum 12. The next paragraph would start at 32 - 8 = 24, too low
// for a 32-high line, so "Hi" opens page 2; "{Page}" opens page 3.
TEST_F(GameGuiFlowTest, TheProgramsFlowItemIsLaidOutInLinesAndPages) {
  ASSERT_EQ(StartApp(""), 0);
  ASSERT_NO_FATAL_FAILURE(BootProgramGui());
  EXPECT_TRUE(Logged("Gui fonts: least form"));

  Gui::BaseItem item;
  ASSERT_TRUE(item.Create(Gui::Hash("FlowDemo")));
  Gui::FlowItem flow(item);
  ASSERT_TRUE(flow.IsValid());
  EXPECT_STREQ(flow->GetText().c_str(), "Hello Will mom{Para}Hi{Page}Hello");
  EXPECT_EQ(flow.GetPageCount(), 3);
  Gui::GetMainRoot().AddChild(flow.AsBaseItem());
  flow->Submit(0, Gui::Placement());
  ASSERT_EQ(flow.GetPage(), 0);
  EXPECT_EQ(flowtest::ShownWords(*flow.Get()), "Hello@0,68 Will@93.1094,68 mom@0,32");
  const char* const apszPages[] = {"Hi@0,68", "Hello@0,68"};
  for (int32_t i = 1; i <= 2; ++i) {
    flow.RequestPage(i);
    flow->Submit(0, Gui::Placement());
    ASSERT_EQ(flow.GetPage(), i);
    EXPECT_EQ(flowtest::ShownWords(*flow.Get()), apszPages[i - 1]) << i;
  }

  flow = Gui::FlowItem();
  item.Release();
  ReleaseGameGuiResources();
  EXPECT_FALSE(Gui::IsInited());
}

}  // namespace
