// The controls screens' fields: the layout list and choice for the layout's
// player (saved, with a busy save manager retried), the control
// descriptions of each layout ("FE.Controls.Jump" and
// "FE.Controls.FireSelect" swap in the modern layout), and the remap device
// list, which holds only the keyboard while no pad is available.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_Store.h"
#include "common/ui/cNDS_System.h"
#include "common/ui/cVI2_2DButton.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVUZ_Filter.h"
#include "game/frontend/NUI_Cache.h"
#include "game/input/UserMan.h"
#include "game/match/BaseTurnStats.h"
#include "game/netplay/NetGame.h"
#include "game/saves/SaveGame.h"
#include "game/saves/SaveGameHelper.h"
#include "game/saves/SaveGameMan.h"
#include "game/uicallbacks/nds_controls.h"
#include "qeb/qebplatform/QebPlatformConfab.h"
#include "qeb/qebplatform/QebPlatformGamer.h"
#include "qeb/qebscript/Datum.h"
#include "tests/game/saves/SaveTestSupport.h"
#include "tests/support/MatchSpecSetup.h"

namespace {

using namespace NDSInterface_controls;

constexpr uint64_t kControlsGamer = 0x0110000100000321ull;

class NdsControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SaveGameMan::GetInstance()->Clear();
    ASSERT_TRUE(savetest::StartWithProgramTemplate());
    SaveGame::AddGamer(kControlsGamer);
    SaveGameHelper::SetPrimaryGamer(kControlsGamer);
    SaveGameHelper::InstallUserSaveHooks();
    UserMan::GetInstance()->Clear();
    UserMan::GetInstance()->SetPeep(0, true, Sibling(QebPlatform::Gamer::CreateLocal(kControlsGamer), 0));
    UserMan::SetPrimaryPeep(0);
    NUI_Cache::Create();
    ResetPendingSave();
  }
  void TearDown() override {
    ResetPendingSave();
    NUI_Cache::Destroy();
    UserMan::SetPrimaryPeep(UserMan::kInvalidPeep);
    UserMan::GetInstance()->Clear();
    UserMan::SetSaveHooks(UserMan::SaveHooks{});
    SaveGameHelper::SetPrimaryGamer(0);
    SaveGameMan::GetInstance()->Clear();
  }
  static void FinishSaving() {
    for (int i = 0; i < 1000 && !SaveGameMan::GetInstance()->IsIdle(); ++i)
      SaveGameMan::GetInstance()->LogicalUpdate(1.0f / 60.0f);
    ASSERT_TRUE(SaveGameMan::GetInstance()->IsIdle());
  }
  static std::vector<XID> List(int (*pfn)(cNDS_Query*), int32_t* piCurrent, int* piAnswer) {
    cNDS_Store store;
    store.SetCurrentIndex(-1);
    cNDS_Query query;
    query.m_pStore = &store;
    *piAnswer = pfn(&query);
    std::vector<XID> ids;
    if (cVUZ_Filter* pList = store.GetIDList())
      for (int32_t i = 0; i < pList->GetCount(); ++i) ids.push_back(pList->GetAt(i));
    *piCurrent = store.GetCurrentIndex();
    return ids;
  }
  static std::string Text(int (*pfn)(cNDS_Query*), XID context, bool bUser = false, int* piAnswer = nullptr) {
    cNDS_Query query;
    query.m_ContextID = context;
    if (bUser) query.m_Flags = cNDS_Query::NDSQUERY_USER_ACTION;
    const int iAnswer = pfn(&query);
    if (piAnswer != nullptr) *piAnswer = iAnswer;
    EXPECT_EQ(query.m_ResultID, context);
    return query.m_TitleToken.c_str();
  }
};

TEST_F(NdsControlsTest, EachLayoutDescribesItsControlsAndTheModernOneSwapsJumpAndFire) {
  int32_t iCurrent = 0;
  int iAnswer = 0;
  const std::vector<XID> entries = List(&NDSPRIMER_ControlDescriptionList, &iCurrent, &iAnswer);
  ASSERT_EQ(iAnswer, 11);
  EXPECT_EQ(entries.front(), XID(kControlBindingType, 1));
  EXPECT_EQ(entries.back(), XID(kControlBindingType, 11));
  struct Case {
    uint32_t uLayout;
    uint16_t uEntry;
    const char* pszKey;
  };
  const Case cases[] = {
      {0, 9, "FE.Controls.FireSelect"}, {0, 10, "FE.Controls.Jump"}, {1, 9, "FE.Controls.Jump"},
      {1, 10, "FE.Controls.FireSelect"}, {1, 1, "FE.Controls.ZoomOut"}, {2, 9, "INVALID LAYOUT"},
      {0, 12, "INVALID LAYOUT"},
  };
  for (const Case& c : cases) {
    SaveGameHelper::SetUserPadLayout(kControlsGamer, c.uLayout);
    EXPECT_EQ(Text(&NDSPRIMER_ControlDescription, XID(kControlBindingType, c.uEntry)), c.pszKey)
        << c.uLayout << " " << c.uEntry;
  }
  EXPECT_EQ(Text(&NDSPRIMER_ControlDescription, XID(kControlSchemeType, 1)), "");
}

// Choosing a layout gives it to the player and saves; while the save
// manager is busy the choice answers 0 and a later call saves.
TEST_F(NdsControlsTest, ChoosingALayoutStoresItAndSavesOnceTheSaveManagerIsIdle) {
  SaveGameHelper::SetUserPadLayout(kControlsGamer, 0);
  int32_t iCurrent = -1;
  int iAnswer = 0;
  EXPECT_EQ(List(&NDSPRIMER_PadLayoutList, &iCurrent, &iAnswer),
            (std::vector<XID>{XID(kControlSchemeType, 1), XID(kControlSchemeType, 2)}));
  EXPECT_EQ(iCurrent, 0);
  EXPECT_EQ(Text(&NDSPRIMER_PadLayout, XID(kControlSchemeType, 2)), "FE.PadLayout.Modern");
  EXPECT_EQ(UserMan::GetPeepControlScheme(0), 0u);

  UserMan::SetControlSchemeChanged(false);
  SaveGameMan* pSaves = SaveGameMan::GetInstance();
  const uint32_t uSaves = pSaves->GetSaveCount();
  EXPECT_EQ(Text(&NDSPRIMER_PadLayout, XID(kControlSchemeType, 2), true, &iAnswer), "FE.PadLayout.Modern");
  EXPECT_EQ(iAnswer, 1);
  EXPECT_EQ(UserMan::GetPeepControlScheme(0), 1u);
  EXPECT_TRUE(UserMan::IsControlSchemeChanged());
  EXPECT_TRUE(SaveGameHelper::GetSeenControlLayoutDialog(kControlsGamer));
  EXPECT_EQ(pSaves->GetSaveCount(), uSaves + 1);
  List(&NDSPRIMER_PadLayoutList, &iCurrent, &iAnswer);
  EXPECT_EQ(iCurrent, 1);

  // The save still runs: the next choice waits, then saves.
  ASSERT_FALSE(pSaves->IsIdle());
  Text(&NDSPRIMER_PadLayout, XID(kControlSchemeType, 1), true, &iAnswer);
  EXPECT_EQ(iAnswer, 0);
  Text(&NDSPRIMER_PadLayout, XID(kControlSchemeType, 1), false, &iAnswer);
  EXPECT_EQ(iAnswer, 0);
  FinishSaving();
  Text(&NDSPRIMER_PadLayout, XID(kControlSchemeType, 1), false, &iAnswer);
  EXPECT_EQ(iAnswer, 1);
  EXPECT_EQ(pSaves->GetSaveCount(), uSaves + 2);
  EXPECT_EQ(UserMan::GetPeepControlScheme(0), 0u);
}

// The first-time layout question: a row names its layout; choosing one
// gives it to the primary user, marks the question seen and saves both (a
// busy save manager is waited for). Another kind of id names nothing and
// changes nothing.
TEST_F(NdsControlsTest, TheFirstTimeQuestionsChoiceIsThePrimaryUsersLayoutAndIsSavedSeen) {
  SaveGameHelper::SetUserPadLayout(kControlsGamer, 0);
  SaveGameMan* pSaves = SaveGameMan::GetInstance();
  const uint32_t uSaves = pSaves->GetSaveCount();
  int iAnswer = 0;
  EXPECT_EQ(Text(&NDSPRIMER_PrimaryPadLayout, XID(kControlBindingType, 2), true, &iAnswer), "");
  EXPECT_EQ(iAnswer, 1);
  EXPECT_EQ(Text(&NDSPRIMER_PrimaryPadLayout, XID(kControlSchemeType, 1)), "FE.PadLayout.Ragnavor");
  EXPECT_EQ(Text(&NDSPRIMER_PrimaryPadLayout, XID(kControlSchemeType, 2)), "FE.PadLayout.Modern");
  EXPECT_FALSE(SaveGameHelper::GetSeenControlLayoutDialog(kControlsGamer));
  EXPECT_EQ(pSaves->GetSaveCount(), uSaves);

  UserMan::SetControlSchemeChanged(false);
  Text(&NDSPRIMER_PrimaryPadLayout, XID(kControlSchemeType, 2), true, &iAnswer);
  EXPECT_EQ(iAnswer, 1);
  EXPECT_EQ(UserMan::GetPeepControlScheme(0), 1u);
  uint32_t uSaved = 0;
  EXPECT_EQ(SaveGameHelper::GetUserPadLayout(kControlsGamer, uSaved), S_OK);
  EXPECT_EQ(uSaved, 1u);
  EXPECT_TRUE(UserMan::IsControlSchemeChanged());
  EXPECT_TRUE(SaveGameHelper::GetSeenControlLayoutDialog(kControlsGamer));
  EXPECT_EQ(pSaves->GetSaveCount(), uSaves + 1);

  ASSERT_FALSE(pSaves->IsIdle());
  Text(&NDSPRIMER_PrimaryPadLayout, XID(kControlSchemeType, 1), true, &iAnswer);
  EXPECT_EQ(iAnswer, 0);
  FinishSaving();
  Text(&NDSPRIMER_PrimaryPadLayout, XID(kControlSchemeType, 1), false, &iAnswer);
  EXPECT_EQ(iAnswer, 1);
  EXPECT_EQ(pSaves->GetSaveCount(), uSaves + 2);
  EXPECT_EQ(UserMan::GetPeepControlScheme(0), 0u);
}

// In a local match the layout chosen is the player's whose team has the
// turn (a second person on the machine, here); during an online session it
// is always the primary user's.
TEST_F(NdsControlsTest, TheLayoutChosenInAMatchIsTheTurnsPlayersButOnlineThePrimaryUsers) {
  constexpr uint64_t kSecondGamer = 0x0110000100000322ull;
  SaveGame::AddGamer(kSecondGamer);
  UserMan::GetInstance()->SetPeep(1, true, Sibling(QebPlatform::Gamer::CreateLocal(kSecondGamer), 0));
  UserMan::SetPeepTeam(0, 0);
  UserMan::SetPeepTeam(1, 1);
  matchspec_test::OpenRepairedForEdit();
  MatchSpec::SetNumTeams(2);
  MatchSpecDebug::EndHack();
  MatchSpec::LockMatch();
  QebPtr<BaseTurnStats> pTurn(new BaseTurnStats());
  pTurn->SetCurrentTeamIndex(1);
  struct Case {
    bool bOnline;
    uint32_t uPrimaryLayout, uSecondLayout;
  };
  for (const Case& c : {Case{false, 0, 1}, Case{true, 1, 0}}) {
    SCOPED_TRACE(c.bOnline ? "online" : "local");
    NetGame::ResetAll();
    if (c.bOnline) NetGame::Init(QebPlatform::Confab::Open(QebPlatform::kResult_Running), true);
    ASSERT_EQ(NetGame::IsConfabActive(), c.bOnline);
    UserMan::SetPeepControlScheme(0, 0);
    UserMan::SetPeepControlScheme(1, 0);
    FinishSaving();
    int iAnswer = 0;
    Text(&NDSPRIMER_PadLayout, XID(kControlSchemeType, 2), true, &iAnswer);
    EXPECT_EQ(UserMan::GetPeepControlScheme(0), c.uPrimaryLayout);
    EXPECT_EQ(UserMan::GetPeepControlScheme(1), c.uSecondLayout);
    // The layout list shows the layout of the same player.
    int32_t iCurrent = -1;
    List(&NDSPRIMER_PadLayoutList, &iCurrent, &iAnswer);
    EXPECT_EQ(iCurrent, 1);
  }
  NetGame::ResetAll();
  pTurn = nullptr;
  MatchSpec::Kill();
}

// Without an available pad only the keyboard is listed and a gamepad
// choice falls back to it; the device field names each device and sets
// the remapped one.
TEST_F(NdsControlsTest, WithoutAPadOnlyTheKeyboardIsListed) {
  NUI_Cache* pCache = NUI_Cache::GetInstance();
  pCache->m_KeyBindingController = UserMan::RCT_GamePad;
  int32_t iCurrent = -1;
  int iAnswer = 0;
  EXPECT_EQ(List(&NDSPRIMER_RemapDeviceList, &iCurrent, &iAnswer), (std::vector<XID>{XID(kControlRemapType, 1)}));
  EXPECT_EQ(iAnswer, 1);
  EXPECT_EQ(pCache->m_KeyBindingController, static_cast<uint32_t>(UserMan::RCT_Keyboard));
  EXPECT_EQ(iCurrent, 0);
  pCache->m_KeyBindingController = NUI_Cache::kKeyBindingController_None;
  EXPECT_TRUE(List(&NDSPRIMER_RemapDeviceList, &iCurrent, &iAnswer).empty());
  EXPECT_EQ(iAnswer, 0);

  cNDS_Query device;
  device.m_ContextID = XID(kControlRemapType, 2);
  device.m_Flags = cNDS_Query::NDSQUERY_USER_ACTION;
  EXPECT_EQ(NDSPRIMER_RemapDevice(&device), 1);
  EXPECT_STREQ(device.m_DisplayText.c_str(), "Gui.Controls.GamePad");
  EXPECT_EQ(pCache->m_KeyBindingController, static_cast<uint32_t>(UserMan::RCT_GamePad));
  cNDS_Query other;
  other.m_ContextID = XID(kControlRemapType, 3);
  other.m_Flags = cNDS_Query::NDSQUERY_USER_ACTION;
  EXPECT_EQ(NDSPRIMER_RemapDevice(&other), 1);
  EXPECT_STREQ(other.m_DisplayText.c_str(), " ");
  EXPECT_EQ(pCache->m_KeyBindingController, static_cast<uint32_t>(UserMan::RCT_GamePad));
}

QebPtr<QebScript::Datum> ControlMap(const char* pszText) {
  return QebScript::Datum::Parse("map", pszText, pszText + std::strlen(pszText));
}

constexpr const char* kIncompleteMap =
    "Binder = {\n"
    "  Jump = Get { Source = Keyboard; Action = Space; }\n"
    "  Fire = Get { Source = Keyboard; Action = Return; }\n"
    "  Lost = Get { Source = Keyboard; Action = \"\"; }\n"
    "}\n";
constexpr const char* kCompleteMap =
    "Binder = {\n"
    "  Jump = Get { Source = Keyboard; Action = J; }\n"
    "  Fire = Get { Source = Keyboard; Action = Return; }\n"
    "}\n";

// The remap fields read the cache's map for the device: each action's
// place, keys and name; without a map or a device they show nothing.
TEST_F(NdsControlsTest, TheRemapFieldsShowTheMapsActionsForTheDevice) {
  NUI_Cache* pCache = NUI_Cache::GetInstance();
  int32_t iCurrent = 0;
  int iAnswer = 0;
  EXPECT_TRUE(List(&NDSPRIMER_RemapActionList, &iCurrent, &iAnswer).empty());
  EXPECT_EQ(iAnswer, 0);
  pCache->SetKeyBindingEdit(ControlMap(kIncompleteMap));
  ASSERT_NE(pCache->GetKeyBindingEdit(), nullptr);
  pCache->m_KeyBindingController = UserMan::RCT_Keyboard;
  EXPECT_EQ(List(&NDSPRIMER_RemapActionList, &iCurrent, &iAnswer),
            (std::vector<XID>{XID(kControlRemapType, 1), XID(kControlRemapType, 2), XID(kControlRemapType, 3)}));
  EXPECT_EQ(iAnswer, 3);
  struct Case {
    int (*pfn)(cNDS_Query*);
    uint16_t uEntry;
    int iAnswer;
    const char* pszText;
  };
  const Case cases[] = {
      {&NDSPRIMER_RemapActionBinding, 1, 1, "Gui.Keyboard.Space"},
      {&NDSPRIMER_RemapActionBinding, 2, 1, "Gui.Keyboard.Return"},
      {&NDSPRIMER_RemapActionBinding, 4, 1, " "},
      {&NDSPRIMER_RemapActionName, 1, 1, "Gui.Controls.Jump"},
      {&NDSPRIMER_RemapActionName, 3, 1, "Gui.Controls.Lost"},
      {&NDSPRIMER_RemapActionName, 0, 1, " "},
  };
  for (const Case& c : cases) {
    cNDS_Query query;
    query.m_ContextID = XID(kControlRemapType, c.uEntry);
    EXPECT_EQ(c.pfn(&query), c.iAnswer) << c.uEntry;
    EXPECT_STREQ(query.m_DisplayText.c_str(), c.pszText) << c.uEntry;
  }
  // No device: the binding and the list answer 0.
  pCache->m_KeyBindingController = NUI_Cache::kKeyBindingController_None;
  cNDS_Query none;
  none.m_ContextID = XID(kControlRemapType, 1);
  EXPECT_EQ(NDSPRIMER_RemapActionBinding(&none), 0);
  EXPECT_STREQ(none.m_DisplayText.c_str(), " ");
  EXPECT_TRUE(List(&NDSPRIMER_RemapActionList, &iCurrent, &iAnswer).empty());
}

// Without a key-binding edit the two row fields answer nothing and say
// that nothing comes until an edit exists; every change of the edit moves
// the data stamp, so that rows waiting on it ask again. With an edit, with
// one and no device, or without a cache, the answer says no such thing.
TEST_F(NdsControlsTest, TheRemapRowsWaitForAnEditAndEveryChangeOfTheEditEndsTheWait) {
  NUI_Cache* pCache = NUI_Cache::GetInstance();
  pCache->m_KeyBindingController = UserMan::RCT_Keyboard;
  struct Asked {
    int iAnswer;
    bool bWaits;
  };
  const auto ask = [](int (*pfn)(cNDS_Query*)) {
    cNDS_Query query;
    query.m_ContextID = XID(kControlRemapType, 1);
    const int iAnswer = pfn(&query);
    return Asked{iAnswer, (query.m_Flags & cNDS_Query::NDSQUERY_NOTHING_UNTIL_DATA) != 0};
  };
  const auto expectRows = [&](int iAnswer, bool bWaits) {
    for (auto* pfn : {&NDSPRIMER_RemapActionBinding, &NDSPRIMER_RemapActionName}) {
      const Asked asked = ask(pfn);
      EXPECT_EQ(asked.iAnswer, iAnswer);
      EXPECT_EQ(asked.bWaits, bWaits);
    }
  };
  expectRows(0, true);
  struct Change {
    const char* pszWhat;
    std::function<void()> change;
    bool bEdit;
  };
  const Change changes[] = {
      {"an edit given", [&] { pCache->SetKeyBindingEdit(ControlMap(kIncompleteMap)); }, true},
      {"the edit taken away", [&] { pCache->SetKeyBindingEdit(nullptr); }, false},
      {"an edit begun from the player's bindings", [&] { pCache->BeginKeyBindingEdit(); }, true},
      {"the cache reset", [&] { pCache->Reset(); }, false},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.pszWhat);
    const uint32_t uStamp = cNDS_System::GetDataStamp();
    c.change();
    EXPECT_NE(cNDS_System::GetDataStamp(), uStamp);
    pCache->m_KeyBindingController = UserMan::RCT_Keyboard;
    ASSERT_EQ(pCache->GetKeyBindingEdit() != nullptr, c.bEdit);
    expectRows(c.bEdit ? 1 : 0, !c.bEdit);
  }
  // An edit but no device: the binding answers nothing, without waiting.
  pCache->SetKeyBindingEdit(ControlMap(kIncompleteMap));
  pCache->m_KeyBindingController = NUI_Cache::kKeyBindingController_None;
  const Asked noDevice = ask(&NDSPRIMER_RemapActionBinding);
  EXPECT_EQ(noDevice.iAnswer, 0);
  EXPECT_FALSE(noDevice.bWaits);
  // The cache going moves the stamp too; without one nothing is awaited.
  const uint32_t uStamp = cNDS_System::GetDataStamp();
  NUI_Cache::Destroy();
  EXPECT_NE(cNDS_System::GetDataStamp(), uStamp);
  expectRows(0, false);
  NUI_Cache::Create();
}

// Accepting an incomplete remap (an action without a key) commits nothing;
// a complete one goes into the save data, saves and clears the scene's
// modified lock group.
TEST_F(NdsControlsTest, AnIncompleteRemapCommitsNothing) {
  NUI_Cache* pCache = NUI_Cache::GetInstance();
  pCache->m_KeyBindingController = UserMan::RCT_Keyboard;
  pCache->SetKeyBindingEdit(ControlMap(kIncompleteMap));
  cVI2_2DScene scene;
  cVI2_2DButton button;
  button.SetOwnerScene(&scene);
  scene.SetModifiedLockGroup(XID(13032, 7));
  SaveGameMan* pSaves = SaveGameMan::GetInstance();
  const uint32_t uSaves = pSaves->GetSaveCount();
  for (int (*pfn)(cNDS_Query*) : {&NDSPRIMER_RemapAccept, &NDSPRIMER_RemapAcceptAndRelease}) {
    cNDS_Query query;
    query.m_pItem = &button;
    query.m_Flags = cNDS_Query::NDSQUERY_USER_ACTION;
    EXPECT_EQ(pfn(&query), 0);
  }
  EXPECT_FALSE(pCache->AreKeyBindingsComplete());
  EXPECT_EQ(pSaves->GetSaveCount(), uSaves);
  EXPECT_EQ(scene.GetModifiedLockGroup(), XID(13032, 7));
  const Sibling sibling = UserMan::GetPeepSibling(0);
  QebPtr<QebScript::Datum> pSaved;
  SaveGameHelper::GetBinder(pSaved, sibling);
  EXPECT_TRUE(!pSaved || pSaved->FindChild("Lost") == nullptr);

  pCache->SetKeyBindingEdit(ControlMap(kCompleteMap));
  ASSERT_TRUE(pCache->AreKeyBindingsComplete());
  cNDS_Query read;
  read.m_pItem = &button;
  EXPECT_EQ(NDSPRIMER_RemapAccept(&read), 0);  // not the user's action
  EXPECT_EQ(pSaves->GetSaveCount(), uSaves);
  cNDS_Query accept;
  accept.m_pItem = &button;
  accept.m_Flags = cNDS_Query::NDSQUERY_USER_ACTION;
  EXPECT_EQ(NDSPRIMER_RemapAccept(&accept), 0);
  EXPECT_EQ(pSaves->GetSaveCount(), uSaves + 1);
  EXPECT_EQ(scene.GetModifiedLockGroup(), XID());
  SaveGameHelper::GetBinder(pSaved, sibling);
  ASSERT_TRUE(pSaved);
  const QebScript::Datum* pJump = pSaved->FindChild("Jump");
  ASSERT_NE(pJump, nullptr);
  std::string strText, strKey;
  bool bUnbound = false, bAxis = false;
  UserMan::BuildBindingText(pJump, "Keyboard", strText, strKey, bUnbound, bAxis, false);
  EXPECT_EQ(strText, "J");
}

// The lock release lets the held-back input through only for an item of
// the scene's own lock group, and only when the person acts on it; the
// held-back request stays (its resolve still replays it).
TEST_F(NdsControlsTest, TheLockReleaseUnblocksTheScenesInputForAnItemOfItsOwnGroup) {
  const XID group(13032, 7);
  struct Case {
    XID itemGroup;
    bool bUser;
    bool bBlocked;
  };
  for (const Case& c : {Case{group, true, false}, Case{group, false, true}, Case{XID(13032, 8), true, true},
                        Case{XID(), true, true}}) {
    SCOPED_TRACE(std::to_string(c.itemGroup.GetIndex()) + (c.bUser ? " by the user" : " read"));
    cVI2_2DScene scene;
    cVI2_2DButton button;
    button.SetOwnerScene(&scene);
    button.SetModifiedLockGroup(c.itemGroup.ToU32());
    scene.SetModifiedLockGroup(group);
    ASSERT_TRUE(scene.BeginCommit(0, group.ToU32(), XID(), 12, false));
    ASSERT_TRUE(scene.IsInputBlocked());
    cNDS_Query query;
    query.m_pItem = &button;
    query.m_ContextID = XID(13032, 3);
    if (c.bUser) query.m_Flags = cNDS_Query::NDSQUERY_USER_ACTION;
    EXPECT_EQ(NDSPRIMER_RemapLockRelease(&query), 1);
    EXPECT_EQ(query.m_ResultID, XID(13032, 3));
    EXPECT_EQ(scene.IsInputBlocked(), c.bBlocked);
    EXPECT_EQ(scene.GetModifiedLockGroup(), group);
    EXPECT_EQ(scene.GetPendingCommit().iAction, 12);
  }
  EXPECT_EQ(NDSPRIMER_RemapLockRelease(nullptr), 0);
}

}  // namespace
