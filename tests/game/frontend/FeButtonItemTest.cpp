// The front-end button item: the mesh variants its "Mesh" child takes from
// the mesh-set table, what a press does (handled, back, change of screen),
// the disabled look taken at the next submit, the highlight look bits and
// the front-end sounds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/frontend/FeButtonItem.h"
#include "game/frontend/FeScreenManager.h"
#include "game/frontend/FeSounds.h"
#include "game/gui/GuiEvent.h"
#include "game/gui/GuiMeshItem.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/game/frontend/FeTestSupport.h"

namespace {

using namespace FeTestSupport;
using ButtonItem = Gui::TypedHandle<FeButtonItemImpl>;

// Logs the event as RecordingHandler does but claims button presses as handled. Other types return
// false, so a "Back" event would still be logged if the button sent one.
bool HandlesPresses(Gui::BaseItemImpl* pItem, Gui::BaseEventImpl* pEvent) {
  RecordingHandler(pItem, pEvent);
  return pEvent->GetType() == Gui::kEvent_ButtonPressed;
}

// A button whose "Mesh" child shows the named mesh.
struct StagedButton {
  // Both handles are members, so the test keeps the mesh item in reach after it has become a child
  // of the button.
  ButtonItem button{new FeButtonItemImpl(nullptr)};
  Gui::MeshItem mesh{new Gui::MeshItemImpl(nullptr)};
  explicit StagedButton(const char* pszMesh) {
    mesh.SetName(Gui::Hash("Mesh"));
    // The name must be there before Refresh, which picks the button's row of the table by the mesh
    // its child shows at that time.
    mesh.SetMeshName(pszMesh);
    button->AddChild(mesh.Get());
    button->SetFlags(Gui::kBaseFlag_Visible | Gui::kBaseFlag_Enabled, 0);
    // Refresh comes last, as it needs the child and its mesh name. A name in no row is reported
    // from here, while the constructor runs.
    button->Refresh();
  }
  std::string MeshFor(int32_t iState) {
    button->SetMeshState(iState);
    // The name is read back from the mesh item and not from the table, so the result is what the
    // button really put there. A null text becomes "" to keep the std::string valid.
    const Gui::Text name = mesh.GetMeshName();
    return name.c_str() != nullptr ? name.c_str() : "";
  }
};

class FeButtonItemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseNamedChannels();
    Seen().clear();
  }
  void TearDown() override {
    while (FeScreenManager::IsTransitioning()) FeScreenManager::Update();
    // A change of screen still under way is run to its end above before the manager is shut down,
    // so a test may stop in the middle of one.
    FeScreenManager::Shutdown();
    Gui::ReleaseAllRequests();
    Seen().clear();
  }
};

TEST_F(FeButtonItemTest, EachMeshStateShowsItsColumnOfTheButtonsRow) {
  // The normal name is also the one the button is staged with, so it picks the row. Rows differ in
  // which columns repeat: "FE_BackButton_01" has no disabled mesh of its own, and
  // "FE_ACommunity_01" shows its normal mesh again when pressed.
  const struct {
    const char* pszNormal;
    const char* pszDisabled;
    const char* pszHighlighted;
    const char* pszPressed;
  } kRows[] = {
      {"FE_BackButton_01", "FE_BackButton_01", "FE_BackButtonHighlight_01", "FE_BackButtonClick_01"},
      {"FE_ArrowRight_01", "FE_ArrowRight_01", "FE_ArrowRightHighlight_01", "FE_ArrowRightClick_01"},
      {"FE_PlayButtonClick_01", "FE_PlayButton_01", "FE_PlayButtonClick_01", "FE_PlayButtonClick_01"},
      {"FE_MetalButtonTab", "FE_MetalButtonTab", "FE_MetalButtonTab_Highlighted", "FE_MetalButtonTab_Highlighted"},
      // The first of the two rows of each panel button is the one chosen.
      {"FE_PanelButton_Small", "FE_PanelButton_Small", "FE_PanelButtonHighlighted_Small",
       "FE_PanelButtonHighlighted_Small"},
      {"FE_VolumeSegment_01", "FE_VolumeSegment_01", "FE_VolumeSegment_02", "FE_VolumeSegment_02"},
      {"FE_ALevelSelect_Frame_03", "FE_ALevelSelect_Frame_03", "FE_ALevelSelect_FrameH_03",
       "FE_ALevelSelect_FrameH_03"},
      {"FE_ALevelSelect_ArrowLeft_01", "FE_ALevelSelect_ArrowLeftG_01", "FE_ALevelSelect_ArrowLeftH_01",
       "FE_ALevelSelect_ArrowLeftH_01"},
      {"FE_ALevelSelect_ThemeTabD_02", "FE_ALevelSelect_ThemeTabD_02", "FE_ALevelSelect_ThemeTabH_02",
       "FE_ALevelSelect_ThemeTab_02"},
      {"FE_ACommunity_01", "FE_ACommunity_01", "FE_ACommunityH_01", "FE_ACommunity_01"},
      {"FE_ASettings_Tab_02", "FE_ASettings_Tab_01", "FE_ASettings_TabH_02", "FE_ASettings_Tab_01"},
      {"FE_ANextbutton_01", "FE_ANextbuttonG_01", "FE_ANextbuttonH_01", "FE_ANextbutton_01"},
      {"FE_ALevelSelect_MedButton_01", "FE_ALevelSelect_MedButtonG_01", "FE_ALevelSelect_MedButton_01",
       "FE_ALevelSelect_MedButton_01"},
      {"FE_ASettings_BlackStrip_01", "FE_ASettings_BlackStrip_01", "FE_ASettings_WhiteStrip_01",
       "FE_ASettings_BlackStrip_01"},
      {"FE_LevelSelectPanel_02", "FE_LevelSelectPanel_02", "FE_LevelSelectPanelHighlighted_02",
       "FE_LevelSelectPanel_02"},
      {"FE_SteamPanel", "FE_SteamPanel", "FE_SteamPanelHighlight", "FE_SteamPanelHighlight"},
      {"FE_AMapeNode_Unlocked_01", "FE_AMapeNode_Locked_01", "FE_AMapeNode_HIghlight_01",
       "FE_AMapeNode_HIghlight_01"},
      {"FE_boss_car01_unlocked", "FE_boss_car01_locked", "FE_boss_car01_selected", "FE_boss_car01_selected"},
      {"FE_node_generic_01", "FE_node_generic_01", "FE_node_generic_01", "FE_node_generic_01"},
      {"FE_RewardScreenCrate_01", "FE_RewardScreenCrate_01", "FE_RewardScreenCrate_01", "FE_RewardScreenCrate_01"},
  };
  QebAssertCapture asserts;
  for (const auto& r : kRows) {
    // A new button for each row keeps a row chosen earlier from having any effect on this one.
    StagedButton s(r.pszNormal);
    EXPECT_EQ(s.MeshFor(FeButtonItemImpl::kMesh_Disabled), r.pszDisabled) << r.pszNormal;
    EXPECT_EQ(s.MeshFor(FeButtonItemImpl::kMesh_Highlighted), r.pszHighlighted) << r.pszNormal;
    EXPECT_EQ(s.MeshFor(FeButtonItemImpl::kMesh_Pressed), r.pszPressed) << r.pszNormal;
    // Normal is asked for last, when the child already shows another mesh. "FE_ASettings_Tab_02"
    // shows "FE_ASettings_Tab_01" while pressed and must still come back, so the button has to
    // keep its row and not search again by the current name.
    EXPECT_EQ(s.MeshFor(FeButtonItemImpl::kMesh_Normal), r.pszNormal) << r.pszNormal;
  }
  EXPECT_EQ(asserts.Count(), 0u);
  // The count leaves out the closing row, so the rows in use are 0 to 106 and index 107 below is
  // still a valid element.
  EXPECT_EQ(FeButtonItemImpl::GetMeshSetCount(), 107u);
  // The table ends with a row that is not enabled and names nothing.
  const FeButtonMeshSet& last = FeButtonItemImpl::GetMeshSets()[107];
  EXPECT_FALSE(last.Enabled);
  EXPECT_TRUE(last.Names[0].empty());
  // Rows 14 and 24 have the same normal name: the earlier one is chosen.
  StagedButton panel("FE_PanelButton_Small");
  EXPECT_EQ(panel.button->GetMeshSet(), &FeButtonItemImpl::GetMeshSets()[14]);
}

TEST_F(FeButtonItemTest, AMeshInNoRowIsReportedAndGivesEmptyMeshNames) {
  QebAssertCapture asserts;
  StagedButton s("FE_NotInTheTable_01");
  EXPECT_TRUE(asserts.HasExpression("The horribly horrible array needs updating!"));
  // The button gets a row that is not enabled instead of a null pointer, so code that changes the
  // mesh state needs no null check; its names come out empty.
  ASSERT_NE(s.button->GetMeshSet(), nullptr);
  EXPECT_FALSE(s.button->GetMeshSet()->Enabled);
  for (int32_t iState = 0; iState < 4; ++iState) EXPECT_EQ(s.MeshFor(iState), "") << iState;
}

TEST_F(FeButtonItemTest, AnUnhandledPressOfTheBackTargetSendsBackAfterThePress) {
  SoundLog sounds;
  StagedButton s("FE_BackButton_01");
  s.button->SetHandler(&RecordingHandler);
  s.button->SetTarget(Gui::Hash("BACK"));
  s.button->Press(2);
  // The two indexed reads below need both entries, so a wrong count ends the test here. The order
  // matters too: the handler sees the press first, and "Back" follows because RecordingHandler
  // left the press unhandled.
  ASSERT_EQ(Seen().size(), 2u);
  EXPECT_EQ(Seen()[0].iType, Gui::kEvent_ButtonPressed);
  EXPECT_EQ(Seen()[1].iType, Gui::kEvent_Back);
  EXPECT_EQ(Seen()[1].iUser, 2);
  // The back sound takes the place of the select sound; the two are not played together.
  EXPECT_EQ(sounds.Played(), std::vector<std::string>({FeSounds::kBackSound}));
  EXPECT_TRUE(s.button->AreAnyFlags(FeBaseButtonImpl::kLook_Pressed));
  EXPECT_TRUE(FeScreenManager::IsIdle());
}

TEST_F(FeButtonItemTest, AHandledPressNeverChangesTheScreenWhateverTheTarget) {
  // The log stands outside the loop and gathers the sounds of all three presses, while the events
  // are cleared for each target.
  SoundLog sounds;
  for (const char* pszTarget : {"BACK", "Options", ""}) {
    Seen().clear();
    StagedButton s("FE_PlayButton_01");
    s.button->SetHandler(&HandlesPresses);
    s.button->SetTarget(Gui::Hash(pszTarget));
    s.button->Press(0);
    EXPECT_EQ(CountSeen(Gui::kEvent_ButtonPressed), 1) << pszTarget;
    EXPECT_EQ(CountSeen(Gui::kEvent_Back), 0) << pszTarget;
    EXPECT_TRUE(FeScreenManager::IsIdle()) << pszTarget;
  }
  // Three presses give three select sounds. Even the "BACK" target plays no back sound here, since
  // that goes with the "Back" event, which a handled press does not send.
  EXPECT_EQ(sounds.Played(), std::vector<std::string>(3, FeSounds::kSelectSound));
}

TEST_F(FeButtonItemTest, AnUnhandledPressOfAScreenTargetAsksTheScreenManagerForTheChange) {
  SoundLog sounds;
  Gui::GridItem screen{new Gui::GridItemImpl(nullptr)};
  Gui::GridItem panel{new Gui::GridItemImpl(nullptr)};
  StagedButton s("FE_OptionsButton_01");
  // The button sits two levels down, in a panel inside the screen, so the request has to come from
  // a nested item and not from a direct child of the screen.
  screen.AddChild(panel.AsBaseItem());
  panel->AddChild(s.button.Get());
  s.button->SetTarget(Gui::Hash("Options"));
  // No handler is set, so nobody claims the press and the target decides what happens.
  s.button->Press(1);
  EXPECT_TRUE(FeScreenManager::IsTransitioning());
  EXPECT_EQ(sounds.Played(), std::vector<std::string>({FeSounds::kSelectSound}));
  // No sounds at all once they are switched off.
  while (FeScreenManager::IsTransitioning()) FeScreenManager::Update();
  s.button->SetSoundsEnabled(false);
  // With the target cleared, the press asks for no new change of screen. The count of 1 below is
  // the sound of the first press, so the second added none.
  s.button->SetTarget(Gui::Hash());
  s.button->Press(1);
  EXPECT_EQ(sounds.Played().size(), 1u);
}

TEST_F(FeButtonItemTest, DisablingAButtonShowsTheDisabledMeshAtTheNextSubmit) {
  StagedButton s("FE_ALevelSelect_ArrowUp_01");
  // Clearing the flag does not touch the mesh: the state is still Normal until Submit compares it
  // with the flags. Visible is cleared too, which shows that a hidden button also takes the new
  // look.
  s.button->SetFlags(0, Gui::kBaseFlag_Enabled | Gui::kBaseFlag_Visible);
  EXPECT_EQ(s.button->GetMeshState(), FeButtonItemImpl::kMesh_Normal);
  s.button->Submit(0, Gui::Placement());
  EXPECT_EQ(s.button->GetMeshState(), FeButtonItemImpl::kMesh_Disabled);
  EXPECT_STREQ(s.mesh.GetMeshName().c_str(), "FE_ALevelSelect_ArrowUpG_01");
  // Enabled alone is given back, and the return to the normal mesh waits for a submit in the same
  // way.
  s.button->SetFlags(Gui::kBaseFlag_Enabled, 0);
  s.button->Submit(0, Gui::Placement());
  EXPECT_EQ(s.button->GetMeshState(), FeButtonItemImpl::kMesh_Normal);
  EXPECT_STREQ(s.mesh.GetMeshName().c_str(), "FE_ALevelSelect_ArrowUp_01");
}

TEST_F(FeButtonItemTest, FocusHighlightsWithTheHighlightMeshSoundAndLookBits) {
  SoundLog sounds;
  StagedButton s("FE_BackButton_01");
  Gui::UserEventImpl gained(Gui::kEvent_FocusGained, s.button.Get(), 0);
  // Gaining the focus changes the mesh and plays the sound at once, but the look bits go in two
  // steps: HighlightOn is set here, and UpdateHighlight turns it into HighlightShown.
  s.button->HandleEvent(&gained);
  EXPECT_STREQ(s.mesh.GetMeshName().c_str(), "FE_BackButtonHighlight_01");
  EXPECT_TRUE(s.button->AreAnyFlags(FeButtonItemImpl::kLook_HighlightOn));
  EXPECT_EQ(sounds.Played(), std::vector<std::string>({FeSounds::kHighlightSound}));
  s.button->UpdateHighlight();
  EXPECT_TRUE(s.button->AreAnyFlags(FeButtonItemImpl::kLook_HighlightShown));
  EXPECT_FALSE(s.button->AreAnyFlags(FeButtonItemImpl::kLook_HighlightOn));
  Gui::UserEventImpl lost(Gui::kEvent_FocusLost, s.button.Get(), 0);
  // The normal mesh is back at once, while the look bits wait for the next UpdateHighlight, which
  // must leave neither HighlightShown nor HighlightOff set.
  s.button->HandleEvent(&lost);
  EXPECT_STREQ(s.mesh.GetMeshName().c_str(), "FE_BackButton_01");
  s.button->UpdateHighlight();
  EXPECT_FALSE(s.button->AreAnyFlags(FeButtonItemImpl::kLook_HighlightShown | FeButtonItemImpl::kLook_HighlightOff));
}

}  // namespace
