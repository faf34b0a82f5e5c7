// The shipped scene files of the start-up screens, the main menu, the
// front end's backdrop, the controller remap, the display mode's
// confirmation and the small dialogs hold every element their scene
// callbacks look for (entering each one reports nothing missing) and every
// event their ways out wait on.
#include <json/json.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "HudSceneFile.h"
#include "UICBSceneTestSupport.h"
#include "common/ui/cVI2_2DTxt.h"
#include "tests/support/SourceData.h"
#include "game/uicallbacks/UICB_Scene_AutoSaveWarningScreen.h"
#include "game/uicallbacks/UICB_Scene_CreateNetworkGameDialog.h"
#include "game/uicallbacks/UICB_Scene_ControllerRemap.h"
#include "game/uicallbacks/UICB_Scene_CreditsScreen.h"
#include "game/uicallbacks/UICB_Scene_FrontendScreen.h"
#include "game/uicallbacks/UICB_Scene_GamerDetails.h"
#include "game/uicallbacks/UICB_Scene_Home.h"
#include "game/uicallbacks/UICB_Scene_NetworkError.h"
#include "game/uicallbacks/UICB_Scene_SplashScreen.h"
#include "game/uicallbacks/UICB_Scene_VideoSettingsChanged.h"
#include "game/uicallbacks/UICallbacks_ALL_SCENE.h"

namespace {

class UICBBootScenesFileTest : public uicbtest::SceneTest {};

// Each shipped scene file that loads (the empty placeholders do not), by
// its file name.
void ForEachShippedScene(const std::function<void(const std::string&, cVI2_2DScene&)>& fnVisit) {
  const std::string strFolder = test_support::SourceDataFolder() + "/UIData/menus";
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(strFolder)) {
    if (entry.path().extension() != ".scn") continue;
    const std::string strFile = entry.path().filename().string();
    cVI2_2DScene scene;
    scene.Initialise(0);
    std::string strErrors;
    if (uicbtest::LoadShippedScene(scene, strFile.c_str(), strErrors)) fnVisit(strFile, scene);
  }
}

TEST_F(UICBBootScenesFileTest, EveryShippedSceneHoldsTheElementsItsCallbackLooksFor) {
  using Callback = int (*)(cVI2_2DP*, VI2_CB_MESSAGE);
  struct Row {
    const char* pszFile;
    Callback pfnCallback;
    // An element the callback must have found.
    cVI2_2DP* const* ppKept;
    uint32_t uGlobalId;
  };
  namespace cb = UICBInterface_ALL_SCENE;
  const Row kRows[] = {
      {"PQX_Splash.scn", &cb::UICallback_SplashScreen, &gUICB_SplashScreen_DATA.m_ButtonTextItem, UICB_Scene_SplashScreen::kGlobalCallbackId},
      {"PQX_AutoSaveWarning.scn", &cb::UICallback_AutoSaveWarningScreen, &gUICB_AutoSaveWarning_DATA.m_pFadePoly,
       UICB_Scene_AutoSaveWarningScreen::kGlobalCallbackId},
      {"PQX_Home.scn", &cb::UICallback_Home, &gUICB_Home_DATA.m_pControllerRemapList, 0x2AFE0034u},
      {"PQX_Frontend.scn", &cb::UICallback_FrontendScreen, &gUICB_FrontEndScreen_DATA.m_pFadePoly, 0x2AFE0012u},
      {"PQX_Credits.scn", &cb::UICallback_CreditsScreen, &gUICB_Credits_DATA.m_pCreditMenu, 0x2AFE0096u},
      {"PQX_NetworkError.scn", &cb::UICallback_NetworkError, &gUICB_NetworkErrorDialog_DATA.m_pOkayButton,
       UICB_Scene_NetworkError::kGlobalCallbackId},
      {"PQX_GamerDetails.scn", &cb::UICallback_GamerDetails, &gUICB_GamerDetails_DATA.m_pMasterMenu, UICB_Scene_GamerDetails::kGlobalCallbackId},
      {"PQX_CreateNetworkGame.scn", &cb::UICallback_CreateNetworkGameDialog,
       &gUICB_CreateNetworkGameDialog_DATA.m_pCancelButton,
       UICB_Scene_CreateNetworkGameDialog::kGlobalCallbackId},
      {"PQX_ControllerRemap.scn", &cb::UICallback_ControllerRemap, &gUICB_ControllerRemap_DATA.m_pMaster, 0x2AFE00C9u},
      {"PQX_VideoSettingsChanged.scn", &cb::UICallback_VideoSettingsChanged, &gUICB_VideoSettingsChanged_DATA.m_pBtnOK,
       0x2AFE00CAu},
  };
  UICB_Scene_Home::SetCurrentOverride(1);
  for (const Row& row : kRows) {
    cVI2_2DScene scene;
    scene.Initialise(0);
    std::string strErrors;
    ASSERT_TRUE(uicbtest::LoadShippedScene(scene, row.pszFile, strErrors)) << row.pszFile << ": " << strErrors;
    EXPECT_EQ(scene.DescribeUnmetNeed(cb::SceneNeeds(XID::FromU32(row.uGlobalId))), "") << row.pszFile;
    m_Asserts.Clear();
    row.pfnCallback(scene.GetRoot(), VI2CB_MSG_ENTER);
    EXPECT_NE(*row.ppKept, nullptr) << row.pszFile;
    for (const QebAssertRecord& r : m_Asserts.Records())
      EXPECT_EQ(r.strExpression.find("Missing"), std::string::npos) << row.pszFile << ": " << r.strExpression;
    row.pfnCallback(scene.GetRoot(), VI2CB_MSG_EXIT);
  }
  UICB_Scene_Home::SetCurrentOverride(-1);
}

// The pointer picks only items under the scene's active menu, so a button
// beside the menus answers keys (which fall back to the whole scene while
// the menu has no children) but never a click. In every shipped scene with
// a menu, each button is a descendant of one; the main menu's
// customisation tab is not chosen through a menu.
TEST_F(UICBBootScenesFileTest, EveryButtonOfAShippedSceneWithAMenuIsUnderOne) {
  size_t uChecked = 0;
  ForEachShippedScene([&](const std::string& strFile, cVI2_2DScene& scene) {
    std::vector<const cVI2_2DP*> buttons;
    bool bHasMenu = false;
    std::vector<const cVI2_2DP*> pending = {scene.GetRoot()};
    while (!pending.empty()) {
      const cVI2_2DP* pItem = pending.back();
      pending.pop_back();
      for (const cVI2_2DP* pChild = pItem->GetFirstChild(); pChild != nullptr; pChild = pChild->GetNext())
        pending.push_back(pChild);
      const std::string strName = pItem->GetName();
      bHasMenu = bHasMenu || pItem->IsMenu();
      if (strName.rfind("BTN_", 0) == 0 && strName != "BTN_Customisation") buttons.push_back(pItem);
    }
    if (!bHasMenu) return;
    for (const cVI2_2DP* pButton : buttons) {
      bool bUnder = false;
      for (const cVI2_2DP* pUp = pButton->GetParent(); pUp != nullptr && !bUnder; pUp = pUp->GetParent())
        bUnder = pUp->IsMenu();
      EXPECT_TRUE(bUnder) << strFile << ": " << pButton->GetName() << " is under no menu";
      ++uChecked;
    }
  });
  EXPECT_GT(uChecked, 20u);
}

// An item's kind comes from the type in its id: an item whose id names
// another kind than text loads as that kind, and its text block is never
// read (the audio options once showed bars and buttons without a single
// word). In every shipped scene an item with a text block is a text item.
TEST_F(UICBBootScenesFileTest, EveryItemOfAShippedSceneWithATextIsAText) {
  const std::string strFolder = test_support::SourceDataFolder() + "/UIData/menus";
  size_t uChecked = 0;
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(strFolder)) {
    if (entry.path().extension() != ".scn") continue;
    const std::string strFile = entry.path().filename().string();
    std::ifstream in(entry.path(), std::ios::binary);
    Json::CharReaderBuilder builder;
    builder["allowComments"] = true;
    Json::Value root;
    std::string strErrors;
    ASSERT_TRUE(Json::parseFromStream(builder, in, &root, &strErrors)) << strFile << ": " << strErrors;
    const Json::Value& list = root["scene"]["list"];
    if (!list.isObject()) continue;  // the empty placeholders
    for (const std::string& strKey : list.getMemberNames()) {
      const Json::Value& item = list[strKey];
      if (!item.isMember("txt")) continue;
      const uint32_t uType = item["general"]["m_id"].asUInt() >> 16;
      EXPECT_EQ(uType, static_cast<uint32_t>(VI2UI_TYPE_TEXT)) << strFile << ": " << item["general"]["m_Name"].asString();
      ++uChecked;
    }
  }
  EXPECT_GT(uChecked, 100u);
}

// An item loads its corner colours as the file gives them, and a text
// whose file has none is drawn fully transparent: the system dialog's
// title, body and button labels once drew not a single glyph. In every
// shipped scene each text starts out drawn in a colour that can be seen.
TEST_F(UICBBootScenesFileTest, EveryTextOfAShippedSceneIsDrawnInAColourThatShows) {
  size_t uChecked = 0;
  bool bSawTheSystemDialog = false;
  ForEachShippedScene([&](const std::string& strFile, cVI2_2DScene& scene) {
    scene.Update(0.0, 1.0f / 60.0f);
    std::vector<cVI2_2DP*> pending = {scene.GetRoot()};
    while (!pending.empty()) {
      cVI2_2DP* pItem = pending.back();
      pending.pop_back();
      for (cVI2_2DP* pChild = pItem->GetFirstChild(); pChild != nullptr; pChild = pChild->GetNext())
        pending.push_back(pChild);
      if (pItem->GetID().GetType() != VI2UI_TYPE_TEXT) continue;
      const cVI2_Colour& text = pItem->GetFinalColours().GetCorner(0);
      EXPECT_GT(text.a, 0.5f) << strFile << ": " << pItem->GetName();
      bSawTheSystemDialog = bSawTheSystemDialog || strFile == "PQX_SystemDialog.scn";
      ++uChecked;
    }
  });
  EXPECT_TRUE(bSawTheSystemDialog);
  EXPECT_GT(uChecked, 100u);
}

// The display mode's confirmation counts down in its own text: a tick after
// the entry it shows 9 whole seconds left; its OK and Cancel are two
// buttons.
TEST_F(UICBBootScenesFileTest, TheDisplayModeConfirmationCountsDownInItsText) {
  cVI2_2DScene scene;
  scene.Initialise(0);
  std::string strErrors;
  ASSERT_TRUE(uicbtest::LoadShippedScene(scene, "PQX_VideoSettingsChanged.scn", strErrors)) << strErrors;
  namespace cb = UICBInterface_ALL_SCENE;
  cb::UICallback_VideoSettingsChanged(scene.GetRoot(), VI2CB_MSG_ENTER);
  const UICB_VideoSettingsChangedData& data = gUICB_VideoSettingsChanged_DATA;
  ASSERT_NE(data.m_pCountdown, nullptr);
  ASSERT_NE(data.m_pBtnCancel, nullptr);
  EXPECT_NE(data.m_pBtnOK, data.m_pBtnCancel);
  cb::UICallback_VideoSettingsChanged(scene.GetRoot(), VI2CB_MSG_UPDATE);
  EXPECT_STREQ(data.m_pCountdown->GetText().GetString(), "9");
  EXPECT_FALSE(data.m_bClosed);
  cb::UICallback_VideoSettingsChanged(scene.GetRoot(), VI2CB_MSG_EXIT);
}

}  // namespace
