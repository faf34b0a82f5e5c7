// The core's cursor pass with the program's own cursor descriptions: the
// slot comes from the hover item (an index outside 0..15 is none) or the
// override (which wins while the user is enabled and the pointer free),
// the item of the slot's name is built from its description with the hot
// spot that follows it, and a missing description or an unknown factory
// leaves the user without a cursor and without a report.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "game/gui/GuiCore.h"
#include "game/gui/GuiData.h"
#include "game/gui/GuiFoundation.h"
#include "game/gui/GuiIconItem.h"
#include "game/gui/GuiScreen.h"
#include "game/gui/GuiSource.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/support/SourceData.h"

namespace guicorecursor {

constexpr int32_t kUser = 1;

class GuiCoreCursorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ifstream in(test_support::SourceDataFolder() + "/" + Gui::kGuiSourcePath, std::ios::binary);
    std::string strSource((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(strSource.empty());
    // A cursor whose factory nobody registered.
    strSource += "\n[item StrangeCursor]\nfactory = NoSuchItemImpl\nflags = 0x1\nsize = 8 8\nfloat = 1\nfloat = 1\n";
    std::string strWhy;
    ASSERT_TRUE(Gui::CompileGuiSource(strSource, m_Files, strWhy)) << strWhy;
    Gui::FoundationInit();
    for (const auto& file : m_Files.files) {
      if (file.first.find(".gui") == std::string::npos) continue;
      ASSERT_TRUE(Gui::DataLib::LoadImage(file.second.data(), static_cast<uint32_t>(file.second.size()), "gui"));
    }
    Gui::InitParams params;
    params.PointerXChannel = 120;
    params.PointerYChannel = 121;
    const char* apszNames[6] = {"PointerCursor", "HandCursorNormal", "HandCursorPoint",
                                "HandCursorGrab", "NoSuchCursor",    "StrangeCursor"};
    for (int32_t i = 0; i < 6; ++i) params.CursorNames[kUser][i] = apszNames[i];
    Gui::Init(params);
    Gui::EnableUser(kUser, true);
    m_Hover = Gui::BaseItem(new Gui::BaseItemImpl(nullptr));
    m_Hover.SetFlags(Gui::kBaseFlag_Visible | Gui::kBaseFlag_Enabled, 0);
    Gui::GetMainRoot().AddChild(m_Hover);
    Gui::SetHover(kUser, m_Hover);
  }
  void TearDown() override {
    m_Hover.Release();
    Gui::Shutdown();
    Gui::FoundationShutdown();
  }
  // One drawn frame; the slot shown after it.
  int32_t Frame() {
    Gui::GraphicalUpdate();
    return Gui::GetCursorShown(kUser);
  }

  Gui::GuiSourceFiles m_Files;
  Gui::BaseItem m_Hover;
};

TEST_F(GuiCoreCursorTest, TheSlotFollowsTheHoverItemAndTheOverrideWhileThePointerIsFree) {
  QebAssertCapture asserts;  // no resource manager: the icons make no sprite
  const struct {
    int32_t iHoverCursor;
    bool bOverride;
    int32_t iOverride;
    bool bDisabled;
    bool bPointerLocked;
    bool bPointerOff;
    int32_t iSlot;
  } cases[] = {
      {0, false, 0, false, false, false, 0},   // the hover item's slot
      {2, false, 0, false, false, false, 2},
      {-1, false, 0, false, false, false, -1},  // no cursor index
      {3, true, 1, false, false, false, 1},    // the override wins
      {-1, true, 3, false, false, false, 3},   // over no hover cursor too
      {3, true, 1, false, true, false, -1},    // nothing while the pointer is locked
      {3, true, 1, true, false, false, -1},    // or the user disabled
      {3, true, 1, false, false, true, -1},    // or the pointer switched off
  };
  for (const auto& c : cases) {
    m_Hover.SetCursorIndex(c.iHoverCursor);
    Gui::SetCursorOverride(kUser, c.bOverride, static_cast<uint32_t>(c.iOverride));
    if (c.bDisabled) Gui::EnableUser(kUser, false);
    if (c.bPointerLocked) Gui::LockPointer(kUser, false);
    if (c.bPointerOff) Gui::SetPointerEnabled(kUser, false);
    EXPECT_EQ(Frame(), c.iSlot) << c.iHoverCursor << " " << c.bOverride;
    Gui::BaseItem cursor = Gui::GetCursorItem(kUser);
    EXPECT_EQ(cursor.IsValid(), c.iSlot >= 0);
    if (c.bDisabled) Gui::EnableUser(kUser, true);
    if (c.bPointerLocked) Gui::LockPointer(kUser, true);
    if (c.bPointerOff) Gui::SetPointerEnabled(kUser, true);
  }
}

TEST_F(GuiCoreCursorTest, TheProgramsCursorsAreIconsWithHotSpotsAndRegisterNoHitArea) {
  QebAssertCapture asserts;
  m_Hover.SetCursorIndex(0);
  ASSERT_EQ(Frame(), 0);
  Gui::BaseItem cursor = Gui::GetCursorItem(kUser);
  ASSERT_TRUE(cursor.IsValid());
  ASSERT_TRUE(cursor->IsKindOf(Gui::IconItemImpl::g_TypeId));
  EXPECT_STREQ(static_cast<Gui::IconItemImpl*>(cursor.Get())->GetImageName().c_str(), "PointerCursor");
  EXPECT_FLOAT_EQ(cursor.GetSize().x, 32.0f);
  EXPECT_FLOAT_EQ(Gui::GetCursorHotSpot(kUser).x, -15.0f);
  EXPECT_FLOAT_EQ(Gui::GetCursorHotSpot(kUser).y, 15.0f);
  // The same slot keeps its item; another slot builds its own.
  Gui::BaseItemImpl* pFirst = cursor.Get();
  Frame();
  EXPECT_EQ(Gui::GetCursorItem(kUser).Get(), pFirst);
  m_Hover.SetCursorIndex(3);
  Frame();
  EXPECT_STREQ(static_cast<Gui::IconItemImpl*>(Gui::GetCursorItem(kUser).Get())->GetImageName().c_str(),
               "HandCursorGrab");
  // The pass gave its screen lock and its mode back.
  EXPECT_FALSE(Gui::IsScreenLocked());
  EXPECT_EQ(Gui::GetModeCount(), 1);
}

TEST_F(GuiCoreCursorTest, AMissingDescriptionOrAnUnknownFactoryLeavesNoCursorUnreported) {
  for (int32_t iSlot : {4, 5, 9}) {
    QebAssertCapture asserts;
    m_Hover.SetCursorIndex(iSlot);
    EXPECT_EQ(Frame(), iSlot);
    EXPECT_FALSE(Gui::GetCursorItem(kUser).IsValid()) << iSlot;
    EXPECT_EQ(asserts.Count(), 0u) << iSlot;
  }
}

}  // namespace guicorecursor
