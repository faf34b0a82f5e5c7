// The front end's resting scene as the data ships it: its start button's
// "ON FOCUS" timeline slides the button up and fades it in, then loops a
// pulse through a GotoTime, stepped here one logic tick at a time as the
// 2-D system steps it.
#include <gtest/gtest.h>

#include <tuple>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/ui/cVI2_2DEvent.h"
#include "common/ui/cVI2_2DEventSys.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DSystem.h"
#include "tests/common/ui/FrontEndStartButton.h"
#include "tests/common/ui/VUZTestSupport.h"
#include "tests/support/SourceData.h"

namespace {

class CVI2FrontEndSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cVI2_2DSystem::DestroyInstance();
    cVI2_2DSystem::GetInstance();
    m_Scene.Initialise(0);
  }
  void TearDown() override {
    m_Scene.Clear();
    cVI2_2DSystem::DestroyInstance();
  }
  cVI2_2DScene m_Scene;
};

TEST_F(CVI2FrontEndSceneTest, TheStartButtonSlidesInFadesInAndPulsesOnALoopingTimeline) {
  const std::string strPath = test_support::SourceDataFolder() + "/UIData/menus/FrontEnd.scn";
  std::ifstream in(strPath, std::ios::binary);
  ASSERT_TRUE(in.is_open()) << strPath;
  std::stringstream text;
  text << in.rdbuf();
  const std::string strText = text.str();
  ASSERT_TRUE(cVI2_2DSystem::GetInstance()->LoadSceneFromText(strText.data(), static_cast<uint32_t>(strText.size()),
                                                               "FrontEnd.scn", &m_Scene));
  cVI2_2DP* pButton = m_Scene.FindItemByName("Start_Button");
  ASSERT_NE(pButton, nullptr);
  ASSERT_NE(pButton->GetEventSystem(), nullptr);
  // The scene comes up as the flow brings it up, and the button takes the
  // focus (the program's own first render gives it; here it is started).
  m_Scene.ResetAllItems();
  m_Scene.FireEventOnAll(2);
  const cVI2_2DEvent* pOnFocus = pButton->GetEventSystem()->HandlerGet(7);
  ASSERT_NE(pOnFocus, nullptr);
  EXPECT_FALSE(pOnFocus->IsActive());
  pButton->GetEventSystem()->StartEvent(0.0f, 7);

  // 120 ticks: the timeline's time of each pass is the tick until 100,
  // where the jump takes it back to 40, so the pulse's second round plays
  // ticks 101 to 119 as times 41 to 59.
  float fLowest = 1.0f;
  for (int iTick = 0; iTick < 120; ++iTick) {
    const float fPassTime = iTick <= 100 ? static_cast<float>(iTick) : static_cast<float>(iTick - 60);
    m_Scene.Update(iTick / 60.0, 1.0f);
    const frontendtest::StartButtonState want = frontendtest::StartButtonAt(iTick == 100 ? 100.0f : fPassTime);
    SCOPED_TRACE("tick " + std::to_string(iTick));
    EXPECT_NEAR(pButton->GetX(), want.fX, 1e-3f);
    EXPECT_NEAR(pButton->GetY(), want.fY, 1e-3f);
    for (int iCorner = 0; iCorner < 4; ++iCorner) {
      const cVI2_Colour& c = pButton->GetColours().GetCorner(iCorner);
      EXPECT_NEAR(c.a, want.fAlpha, 1e-4f);
      EXPECT_FLOAT_EQ(c.r, 1.0f);
      EXPECT_FLOAT_EQ(c.g, 0.8f);
      EXPECT_FLOAT_EQ(c.b, 0.2f);
    }
    fLowest = std::min(fLowest, pButton->GetColours().GetCorner(0).a);
    EXPECT_TRUE(pOnFocus->IsActive()) << "the loop never ends the timeline";
  }
  EXPECT_NEAR(fLowest, 0.0f, 1e-6f);  // clear at the first tick, never again
}

// Every shipped scene loads whole: each item of its file is made as the
// kind its id names (none is "Unable to create Node"), and the loading
// screen holds its text, value bar and button.
TEST_F(CVI2FrontEndSceneTest, EveryShippedSceneMakesEachOfItsItemsAsItsKind) {
  namespace fs = std::filesystem;
  vuztest::OutputCapture output;
  size_t uScenes = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(test_support::SourceDataFolder() + "/UIData/menus")) {
    if (entry.path().extension() != ".scn") continue;
    ++uScenes;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string strText = text.str();
    cVI2_2DScene scene;
    scene.Initialise(0);
    EXPECT_TRUE(cVI2_2DSystem::GetInstance()->LoadSceneFromText(
        strText.data(), static_cast<uint32_t>(strText.size()), entry.path().filename().c_str(), &scene))
        << entry.path();
    if (entry.path().filename() == "PQX_LoadingScreen.scn") {
      const struct {
        const char* pszName;
        uint16_t uType;
      } kItems[] = {{"TXT_LevelName", VI2UI_TYPE_TEXT}, {"SCL_LoadProgress", VI2UI_TYPE_SCALAR},
                    {"BTN_Loading", VI2UI_TYPE_BUTTON}};
      for (const auto& item : kItems) {
        const cVI2_2DP* pItem = scene.FindItemByName(item.pszName);
        ASSERT_NE(pItem, nullptr) << item.pszName;
        EXPECT_EQ(pItem->GetType(), item.uType) << item.pszName;
      }
    }
    if (entry.path().filename() == "PQX_TeamEditor.scn") {
      // The team editor's entries, lists and buttons, and the new-team
      // entry's five answers.
      const struct {
        const char* pszName;
        uint16_t uType;
      } kItems[] = {{"TXE_NewTeamName", VI2UI_TYPE_TEXT_ENTRY}, {"TXE_TeamName", VI2UI_TYPE_TEXT_ENTRY},
                    {"LST_SavedTeams", VI2UI_TYPE_LIST},        {"LST_Zarns", VI2UI_TYPE_LIST},
                    {"TXE_ZarnName", VI2UI_TYPE_TEXT_ENTRY},    {"LST_Gravestone", VI2UI_TYPE_LIST},
                    {"BTN_Use", VI2UI_TYPE_POLY},               {"BTN_Back", VI2UI_TYPE_POLY},
                    {"TXE_RenameTeam", VI2UI_TYPE_TEXT_ENTRY}};
      for (const auto& item : kItems) {
        const cVI2_2DP* pItem = scene.FindItemByName(item.pszName);
        ASSERT_NE(pItem, nullptr) << item.pszName;
        EXPECT_EQ(pItem->GetType(), item.uType) << item.pszName;
      }
      // The rename entry is bound to the rename field.
      cVI2_2DP* pRename = scene.FindItemByName("TXE_RenameTeam");
      EXPECT_EQ(pRename->GetNDSID().m_FieldID.ToU32(), 0x2EE20282u);
      const cVI2_2DP* pNewTeam = scene.FindItemByName("TXE_NewTeamName");
      ASSERT_NE(pNewTeam->GetEventSystem(), nullptr);
      for (int32_t iEvent = 9; iEvent <= 13; ++iEvent)
        EXPECT_NE(pNewTeam->GetEventSystem()->HandlerGet(iEvent), nullptr) << iEvent;
    }
    if (entry.path().filename() == "PQX_Debug.scn") {
      // Each entry of the debug page names its debug field; Back, last,
      // leaves by the flow's first link.
      const struct {
        const char* pszName;
        uint32_t uField;
      } kEntries[] = {{"BTN_CameraDisplayInfo", 0x2EE20098u},   {"BTN_LandscapeObjectDebug", 0x2EE200B7u},
                      {"BTN_UnlockLevels", 0x2EE201B9u},        {"BTN_Giblets", 0x2EE200A0u},
                      {"BTN_EventSystemDisplay", 0x2EE200B6u},  {"BTN_NetworkGameOverride", 0x2EE200B1u},
                      {"BTN_AllWeapons", 0x2EE2009Au},          {"BTN_RoundTime", 0x2EE20099u},
                      {"BTN_WeakenComputerTeams", 0x2EE201BCu}, {"BTN_CompleteLevel", 0x2EE201DCu}};
      for (const auto& item : kEntries) {
        cVI2_2DP* pItem = scene.FindItemByName(item.pszName);
        ASSERT_NE(pItem, nullptr) << item.pszName;
        EXPECT_EQ(pItem->GetNDSID().m_FieldID.ToU32(), item.uField) << item.pszName;
      }
      cVI2_2DP* pBack = scene.FindItemByName("BTN_Back");
      ASSERT_NE(pBack, nullptr);
      EXPECT_EQ(pBack->GetNDSID().m_ExitID.ToU32(), 655622145u);
    }
    // The news and how-to-play pages: a list over their field, each row's
    // text bound to the row's entry.
    for (const auto& page : {std::make_tuple("PQX_News.scn", "LST_News", 0x2EE201C5u, "TXT_News", 0x2EE201C4u),
                             std::make_tuple("PQX_HowToPlay.scn", "LST_HelpTopics", 0x2EE20124u, "TXT_HelpTopics",
                                             0x2EE20125u)}) {
      if (entry.path().filename() != std::get<0>(page)) continue;
      cVI2_2DP* pList = scene.FindItemByName(std::get<1>(page));
      ASSERT_NE(pList, nullptr) << std::get<1>(page);
      EXPECT_EQ(pList->GetType(), VI2UI_TYPE_LIST);
      EXPECT_EQ(pList->GetNDSID().m_FieldID.ToU32(), std::get<2>(page));
      cVI2_2DP* pRowText = scene.FindItemByName(std::get<3>(page));
      ASSERT_NE(pRowText, nullptr) << std::get<3>(page);
      EXPECT_EQ(pRowText->GetNDSID().m_FieldID.ToU32(), std::get<4>(page));
      ASSERT_NE(scene.FindItemByName("BTN_Back"), nullptr);
    }
    if (entry.path().filename() == "PQX_LoadingRandomLandscape.scn") {
      // The fade the scene steps by ("ON USER 1" running, "ON USER 2" whose
      // exit leaves the scene) and the loading picture.
      const cVI2_2DP* pFade = scene.FindItemByName("Fade_Poly");
      ASSERT_NE(pFade, nullptr);
      ASSERT_NE(pFade->GetEventSystem(), nullptr);
      ASSERT_NE(pFade->GetEventSystem()->HandlerGet(9), nullptr);
      EXPECT_TRUE(pFade->GetEventSystem()->HandlerGet(9)->IsActive());
      ASSERT_NE(pFade->GetEventSystem()->HandlerGet(10), nullptr);
      EXPECT_FALSE(pFade->GetEventSystem()->HandlerGet(10)->IsActive());
      const cVI2_2DP* pPicture = scene.FindItemByName("TEX_Loading_01");
      ASSERT_NE(pPicture, nullptr);
      EXPECT_EQ(pPicture->GetType(), VI2UI_TYPE_TEXTURE);
    }
    scene.Clear();
  }
  EXPECT_GE(uScenes, 7u);
  for (const std::string& strLine : output.Lines())
    EXPECT_EQ(strLine.find("Unable to create Node"), std::string::npos) << strLine;
}

}  // namespace
