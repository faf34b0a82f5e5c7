// What the program's GUI draws through its text instances (the UI's face
// "Font", FreeType-measured): text items fitted, scrolled, coloured and
// faded, rebuilt only when asked; the test menu's layout (bar, drop-down,
// swing) and colours; a scrolling text field's window; and the program's
// pointer cursor drawn as a sprite of the core bundle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "game/app/GameApp.h"
#include "game/app/GameGuiBoot.h"
#include "game/gui/GameGuiResources.h"
#include "game/gui/GuiCore.h"
#include "game/gui/GuiEvent.h"
#include "game/gui/GuiIconItem.h"
#include "game/gui/GuiKeyboardReader.h"
#include "game/gui/GuiScreen.h"
#include "game/gui/GuiTestItem.h"
#include "game/gui/GuiTextEditItem.h"
#include "game/gui/GuiTextItem.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xmath/XMatrix43f.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xrm/XTextInstance.h"
#include "tests/game/app/GameAppTestSupport.h"
#include "tests/game/app/GameGuiTestSupport.h"
#include "tests/support/SourceData.h"

namespace guidrawing {

uint64_t g_uNow = 0;
uint64_t GuiDrawingNow() { return g_uNow; }

class GameGuiDrawingTest : public GameAppFixture {
 protected:
  void SetUp() override {
    const std::filesystem::path data = test_support::DataFolder();
    if (!std::filesystem::exists(data / "UIData/ui_fonts/font.ttf")) GTEST_SKIP() << "the build's data has no UI font";
    PrepareRoot("gui_drawing");
    apptest::WriteFile(m_strRoot + "/Scripts/GameOptions.txt", "GameOptions = { }\n");
    const std::filesystem::path root = m_strRoot;
    for (const char* pszFolder : {"DataPC/Language", "DataPC/Bundles", "UIData/ui_fonts"})
      std::filesystem::create_directories(root / pszFolder);
    for (const char* pszFile : {"DataPC/FrontEnd.gui", "DataPC/Language/AllTextEng.bin", "DataPC/Bundles/Core.bdl",
                                "UIData/ui_fonts/font.ttf"})
      std::filesystem::copy_file(data / pszFile, root / pszFile, std::filesystem::copy_options::overwrite_existing);
    ASSERT_EQ(StartApp(""), 0);
    ASSERT_NO_FATAL_FAILURE(BootProgramGui());
    ASSERT_EQ(QebGetGraphicalResourceManager()->LoadBundleFile("bootBundles:/Core.bdl", nullptr, 0), 0);
    Gui::SetMillisecondClock(&GuiDrawingNow);
    g_uNow = 50000;
  }
  void TearDown() override {
    Gui::SetMillisecondClock(nullptr);
    ReleaseGameGuiResources();
    if (XGraphicalResourceManager* pGrm = QebGetGraphicalResourceManager()) {
      pGrm->FlushPendingFrees();
      pGrm->UnloadBundleByName("bootBundles:/Core.bdl");
    }
    GameAppFixture::TearDown();
  }
  // A label of the font "Font" at size 20, w wide.
  static Gui::TextItem Label(const char* pszText, float fWidth) {
    Gui::TextItem item(new Gui::TextItemImpl(nullptr));
    item.SetFont(Gui::Text("Font"));
    item.SetFontSize(20.0f);
    item.SetSize(Gui::Point(fWidth, 30.0f));
    item.SetText(Gui::Text(pszText));
    item.SetFlags(Gui::kBaseFlag_Visible, 0);
    return item;
  }
  // The text's width drawn at size 20 (measured x size x 1.05).
  static float DrawnWidth(const char* pszText) {
    Gui::TextItem probe = Label(pszText, 1.0e6f);
    probe->Prepare();
    EXPECT_NE(probe->GetTextInstance(), nullptr);
    return probe->GetTextInstance() ? probe->GetTextInstance()->GetWidth() * 20.0f * 1.05f : 0.0f;
  }
};

// A text a little too wide is shrunk to fit; one more than 1.5 times too
// wide keeps its size and scrolls, asking for layout steps; one that fits
// is drawn as it is. The drawn scale is fit x size.
TEST_F(GameGuiDrawingTest, TextItemsFitSlightlyLongTextsAndScrollLongerOnes) {
  const char* pszText = "Hello there";
  const float fDrawn = DrawnWidth(pszText);
  ASSERT_GT(fDrawn, 0.0f);
  const struct {
    float fRatio;
    float fFit;
    bool bScrolls;
  } cases[] = {{0.5f, 1.0f, false}, {1.2f, 1.0f / 1.2f, false}, {1.6f, 1.0f, true}};
  for (const auto& c : cases) {
    Gui::TextItem item = Label(pszText, fDrawn / c.fRatio);
    Gui::ReleaseAllRequests();
    EXPECT_EQ(item->Submit(3, Gui::Placement()), 4);
    EXPECT_NEAR(item->GetFitScale(), c.fFit, 1e-4f) << c.fRatio;
    EXPECT_EQ(item->GetScrollPosition() != -1.0f, c.bScrolls) << c.fRatio;
    EXPECT_EQ(Gui::IsRequested(Gui::kRequest_Layout, item.Get()), c.bScrolls) << c.fRatio;
    XMatrix43f matrix;
    ASSERT_GE(item->GetTextInstance()->GetNodeMatrix(matrix), 0);
    // The base mode's scale carries GUI units to the screen's.
    EXPECT_NEAR(matrix.m11, Gui::GetMode().transform.At(0, 0) * 20.0f * c.fFit, 1e-3f);
    EXPECT_NEAR(item->GetVisibleRatio(), (fDrawn / c.fRatio) / (20.0f * c.fFit), 1e-2f);
    if (!c.bScrolls) continue;
    // A layout step moves the scroll on (the item needs a parent to scroll).
    Gui::GetMainRoot().AddChild(Gui::BaseItem(item.Get()));
    const float fBefore = item->GetScrollPosition();
    Gui::BaseEventImpl step(Gui::kEvent_LayoutStep);
    EXPECT_TRUE(item->HandleEvent(&step));
    EXPECT_NE(item->GetScrollPosition(), fBefore);
    Gui::GetMainRoot().RemoveChild(Gui::BaseItem(item.Get()));
  }
  Gui::ReleaseAllRequests();
}

// A mode turned in 3-D turns its items' instances: a quarter turn about y
// (the default rotate order) sends what the same mode without the turn
// draws along x into -z, and leaves y as it was.
TEST_F(GameGuiDrawingTest, AModeTurnedAboutYTurnsItsItemsInstancesIntoDepth) {
  Gui::TextItem item = Label("Turn", 400.0f);
  Gui::Placement placement;
  placement.tx = 6.0f;
  placement.ty = 10.0f;
  auto drawn = [&](bool bTurned) {
    Gui::ScreenMode mode;
    mode.pszPass = Gui::GetMode().pszPass;
    GuiScreenMode turn;
    if (bTurned) turn.SetRotation(0.0f, 1.5707964f, 0.0f);
    mode.transform = GuiScreenMode::Scale(2.0f, 2.0f, 2.0f) * turn;
    mode.transform.Translate(100.0f, 50.0f, 0.0f);
    XMatrix43f matrix;
    EXPECT_TRUE(Gui::PushMode(mode));
    item->Submit(0, placement);
    Gui::PopMode();
    EXPECT_NE(item->GetTextInstance(), nullptr);
    if (item->GetTextInstance() != nullptr) {
      EXPECT_GE(item->GetTextInstance()->GetNodeMatrix(matrix), 0);
    }
    return matrix;
  };
  const XMatrix43f flat = drawn(false);
  const XMatrix43f turned = drawn(true);
  EXPECT_GT(flat.m11, 0.0f);
  EXPECT_NEAR(turned.m11, 0.0f, 1e-3f);
  EXPECT_NEAR(turned.m13, -flat.m11, 1e-3f);
  EXPECT_NEAR(turned.m22, flat.m22, 1e-3f);
  EXPECT_NEAR(turned.m41, 100.0f, 1e-3f);
  EXPECT_NEAR(turned.m43, -(flat.m41 - 100.0f), 1e-3f);
  EXPECT_NEAR(turned.m42, flat.m42, 1e-3f);
  Gui::ReleaseAllRequests();
}

// The text instance is made again only after a rebuild request: not by
// frames without changes, nor by the same text or size set again.
TEST_F(GameGuiDrawingTest, TextItemsRebuildOnlyWhenAChangeAsksForIt) {
  Gui::TextItem item = Label("Score", 200.0f);
  item->Submit(0, Gui::Placement());
  const uint32_t uBuilt = Gui::TextItemImpl::GetInstancesBuilt();
  XTextInstance* pFirst = item->GetTextInstance();
  for (int32_t i = 0; i < 3; ++i) item->Submit(0, Gui::Placement());
  item.SetText(Gui::Text("Score"));
  item.SetFontSize(20.0f);
  item->Submit(0, Gui::Placement());
  EXPECT_EQ(Gui::TextItemImpl::GetInstancesBuilt(), uBuilt);
  EXPECT_EQ(item->GetTextInstance(), pFirst);
  item.SetText(Gui::Text("Score 2"));
  EXPECT_TRUE(item->AreAnyFlags(Gui::kBaseFlag_Rebuild));
  item->Submit(0, Gui::Placement());
  EXPECT_EQ(Gui::TextItemImpl::GetInstancesBuilt(), uBuilt + 1);
  EXPECT_STREQ(item->GetTextInstance()->GetText().c_str(), "Score 2");
  // Hidden, it lets its instance go at the next submit.
  item.SetFlags(0, Gui::kBaseFlag_Visible);
  EXPECT_EQ(item->Submit(5, Gui::Placement()), 5);
  EXPECT_EQ(item->GetTextInstance(), nullptr);
}

// Colours: one colour turns two-colour drawing off; a fade goes from its
// start colour to the item's colour on the GUI's clock: half-way through
// a 1000 ms fade from black to white every byte is 0x7F, after it white.
TEST_F(GameGuiDrawingTest, TextItemColoursAndTheirFade) {
  Gui::TextItem item = Label("Fade", 200.0f);
  item.SetColours(Gui::Colour::FromArgb(0xFF112233u), Gui::Colour::FromArgb(0xFF445566u));
  EXPECT_TRUE(item->AreAnyFlags(Gui::TextItemImpl::kTextFlag_TwoColours));
  item.SetColour(Gui::Colour::FromArgb(0xFFFFFFFFu));
  EXPECT_FALSE(item->AreAnyFlags(Gui::TextItemImpl::kTextFlag_TwoColours));
  item->Submit(0, Gui::Placement());
  XTextInstance* pText = item->GetTextInstance();
  ASSERT_NE(pText, nullptr);

  item.StartFade(Gui::Colour::FromArgb(0xFF000000u), 1000);
  EXPECT_TRUE(item->IsFading());
  EXPECT_EQ(item->GetShownColour(), Gui::Colour::FromArgb(0xFF000000u));
  g_uNow += 500;
  Gui::BaseEventImpl step(Gui::kEvent_LayoutStep);
  item->HandleEvent(&step);
  EXPECT_EQ(item->GetShownColour(), (Gui::Colour{0x7F, 0x7F, 0x7F, 0xFF}));
  uint32_t uCount = 0;
  const XColor4ub* pColours = pText->GetTextColours(&uCount);
  ASSERT_GT(uCount, 0u);
  EXPECT_EQ(pColours[0].r, 0x7F);
  EXPECT_TRUE(Gui::IsRequested(Gui::kRequest_Layout, item.Get()));
  g_uNow += 501;
  item->HandleEvent(&step);
  EXPECT_FALSE(item->IsFading());
  EXPECT_EQ(item->GetShownColour(), Gui::Colour::FromArgb(0xFFFFFFFFu));
  Gui::ReleaseAllRequests();
}

// The menu's layout once its texts are made: an entry is as wide as its
// two texts at 15 plus 20, 19 high; the drop-down's entries stand 9.5
// apart right after it opens (no tilt at the first layout), tilt while the
// swing lasts, and stand 19 apart once the amplitude has decayed below
// 0.5 (by 0.975 a layout).
TEST_F(GameGuiDrawingTest, TheTestMenuLaysOutItsBarAndSwingsItsDropDowns) {
  Gui::TestItem root = Gui::GetTestRoot();
  ASSERT_TRUE(root.IsValid());
  for (const char* pszPath : {"File.Open", "File.Save", "File.Quit", "View"})
    root.AddTest(pszPath, Gui::Text(pszPath), Gui::Text("F1"), nullptr);
  root->SetOpen(0, true);
  Gui::TestItemImpl* pFile = root->FindTest("File");
  pFile->SetOpen(0, true);
  // The first frame makes every entry's texts.
  root->Submit(0, Gui::Placement());
  Gui::TestItemImpl* pOpen = pFile->FindTest("Open");
  ASSERT_NE(pOpen->GetLabelInstance(), nullptr);
  const float fOpenWidth =
      (pOpen->GetLabelInstance()->GetWidth() + pOpen->GetValueInstance()->GetWidth()) * 15.0f + 20.0f;
  EXPECT_NEAR(pOpen->GetSize().x, fOpenWidth, 1e-3f);
  EXPECT_FLOAT_EQ(pOpen->GetSize().y, 19.0f);
  // The bar keeps its width, 19 high, at the parent's middle.
  EXPECT_FLOAT_EQ(root->GetSize().y, 19.0f);

  pFile->SetOpen(0, false);
  pFile->SetOpen(0, true);
  auto y = [&](const char* pszName) {
    Gui::TestItemImpl* p = pFile->FindTest(pszName);
    return pFile->GetChildPosition(pFile->FindChildIndex(p)).y;
  };
  auto tilt = [&](const char* pszName) {
    Gui::TestItemImpl* p = pFile->FindTest(pszName);
    return pFile->GetChildRotation(pFile->FindChildIndex(p));
  };
  pFile->GetSize();
  EXPECT_NEAR(y("Open") - y("Save"), 9.5f, 1e-3f);
  EXPECT_NEAR(y("Save") - y("Quit"), 9.5f, 1e-3f);
  for (const char* pszName : {"Open", "Save", "Quit"}) EXPECT_NEAR(tilt(pszName), 0.0f, 1e-3f);
  EXPECT_FLOAT_EQ(pFile->GetSwingAmplitude(), 0.975f);
  pFile->GetSize();
  EXPECT_GT(std::fabs(tilt("Open")), 0.01f);
  // Every entry of the drop-down is given the widest one's width.
  const float fWidest = std::max({pFile->FindTest("Open")->GetSize().x, pFile->FindTest("Save")->GetSize().x,
                                  pFile->FindTest("Quit")->GetSize().x});
  pFile->GetSize();
  for (const char* pszName : {"Open", "Save", "Quit"})
    EXPECT_FLOAT_EQ(pFile->FindTest(pszName)->BaseItemImpl::GetSize().x, fWidest) << pszName;
  while (pFile->GetSwingAmplitude() >= 0.5f) pFile->GetSize();
  pFile->GetSize();
  EXPECT_NEAR(y("Open") - y("Save"), 19.0f, 1e-3f);

  // Colours: an open entry 0xFF804040, others and the root 0xFF808000;
  // the texts white when focused.
  root->Submit(0, Gui::Placement());
  EXPECT_EQ(pFile->GetDrawnBackgroundColour(), 0xFF804040u);
  EXPECT_EQ(root->GetDrawnBackgroundColour(), 0xFF808000u);
  EXPECT_EQ(pOpen->GetDrawnBackgroundColour(), 0xFF808000u);
  Gui::UserEventImpl gained(Gui::kEvent_FocusGained, pOpen, 0);
  pOpen->HandleEvent(&gained);
  uint32_t uCount = 0;
  const XColor4ub* pColours = pOpen->GetLabelInstance()->GetTextColours(&uCount);
  ASSERT_GT(uCount, 0u);
  EXPECT_EQ(pColours[0].g, 0xFF);
  Gui::UserEventImpl lost(Gui::kEvent_FocusLost, pOpen, 0);
  pOpen->HandleEvent(&lost);
  pColours = pOpen->GetLabelInstance()->GetTextColours(&uCount);
  EXPECT_EQ(pColours[0].g, 0xA0);
  // Closed, the menu lets its instances go.
  root->SetOpen(0, false);
  root->Submit(0, Gui::Placement());
  EXPECT_EQ(pOpen->GetLabelInstance(), nullptr);
  EXPECT_EQ(root->GetLabelInstance(), nullptr);
}

// A scrolling field shows the part of its text that fits, measured through
// its text instance, and the window follows the caret: typing at the end
// moves it on, Left at its start moves it back, and the whole text is kept.
TEST_F(GameGuiDrawingTest, AScrollingFieldShowsAWindowThatFollowsTheCaret) {
  Gui::BaseItem item;
  ASSERT_TRUE(item.Create(Gui::Hash("NameEntry")));
  Gui::TextEditItem field(item);
  ASSERT_TRUE(field.IsValid());
  field->SetScrolling(true);
  field.SetMaxLength(64);
  field->SetFontSize(40);
  field->Submit(0, Gui::Placement());
  Gui::UserEventImpl focus(Gui::kEvent_FocusGained, field.Get(), 0);
  field->HandleEvent(&focus);
  const std::string strTyped = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  for (char Ch : strTyped) {
    field.InsertText(std::string(1, Ch).c_str());
    field->Submit(0, Gui::Placement());
    // The window always fits the 300-wide field and ends at the caret.
    EXPECT_LT(field->GetTextWidth(), 300.0f);
    EXPECT_EQ(field->GetWindowStart() + field->GetCaret(), field->GetWindowEnd());
  }
  EXPECT_EQ(std::string(field.GetText().c_str()), strTyped);
  ASSERT_GT(field->GetWindowStart(), 0u);
  EXPECT_EQ(field->GetWindowEnd(), 26u);
  EXPECT_EQ(std::string(field->GetTextInstance()->GetText().c_str()),
            strTyped.substr(field->GetWindowStart(), field->GetWindowEnd() - field->GetWindowStart()));
  // Left at the window's start moves it back one character.
  const uint32_t uStart = field->GetWindowStart();
  field->SetCaret(0);
  field->MoveWindow(false);
  EXPECT_EQ(field->GetWindowStart(), uStart - 1);
  EXPECT_EQ(field->GetCaret(), 0u);
  // An insertion inside the window keeps it from its start and moves the
  // caret on; a deletion keeps the caret on its character.
  field->SetCaret(1);
  field.InsertText("-");
  EXPECT_EQ(field->GetWindowStart(), uStart - 1);
  EXPECT_EQ(field->GetCaret(), 2u);
  EXPECT_EQ(field.GetText().c_str()[uStart], '-');
  field.DeleteAt(0);
  EXPECT_EQ(field.GetText().c_str()[field->GetWindowStart() + field->GetCaret() - 1], '-');
  EXPECT_LT(field->GetTextWidth(), 300.0f);
  field.Finish();
  Gui::ReleaseAllRequests();
}

// The pointer shows the core bundle's own "PointerCursor" picture, drawn
// as a sprite where the pointer is less the hot spot.
TEST_F(GameGuiDrawingTest, ThePointersCursorIsTheCoreBundlesSprite) {
  // The program's parameters, with pointer channels of their own here (no
  // input set-up gives them).
  Gui::InitParams params;
  GameGuiBuildParams(params);
  params.PointerXChannel = 120;
  params.PointerYChannel = 121;
  Gui::Shutdown();
  Gui::Init(params);
  Gui::SetCursorOverride(0, true, 0);
  Gui::EnableUser(0, true);
  Gui::GraphicalUpdate();
  Gui::BaseItem cursor = Gui::GetCursorItem(0);
  ASSERT_TRUE(cursor.IsValid());
  auto* pIcon = static_cast<Gui::IconItemImpl*>(cursor.Get());
  ASSERT_NE(pIcon->GetInstance(), nullptr);
  EXPECT_STREQ(pIcon->GetInstance()->GetDescriptor()->GetResourceId(), "PointerCursor");
  Gui::EnableUser(0, false);
}

}  // namespace guidrawing
