// The commands that switch items on and off, make them clickable, move
// them in the item tree and change what text and picture items show.
#include "common/ui/cVI2_2DAni_State.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <map>
#include <memory>
#include <string>

#include "AniRoundTrip.h"
#include "common/ui/cVI2_2DAni_Transform.h"
#include "common/ui/cVI2_2DEvent.h"
#include "common/ui/cVI2_2DEventSys.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_2DTex.h"

namespace cVI2_2DAniStateTestCases {

class CountingAni : public cVI2_2DAni {
 public:
  int32_t Execute(float, float) override {
    ++m_iRuns;
    return VI2ANI_RESULT_CONTINUE;
  }
  int32_t m_iRuns = 0;
};

// A text item as a scene holds one: it keeps what it is told to show.
class RecordingText : public cVI2_2DPoly {
 public:
  uint16_t GetType() const override { return VI2UI_TYPE_TEXT; }
  void SetItemText(const char* pszText, int32_t) override { m_strText = pszText; }
  void SetLocaliseToken(const char* pszToken) override { m_strToken = pszToken; }
  std::string m_strText, m_strToken;
};

// Panel P (3) with child C (4) and grandchild G (5), all live; item O (6)
// at the root, whose event 9 runs the commands. Every item's "ON
// ACTIVATE" (event 6) counts its runs over 0 to 10.
class CVI22DAniStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cVI2_2DSystem::DestroyInstance();
    m_p2D = cVI2_2DSystem::GetInstance();
    m_Scene.Initialise(0);
    Make("P", 3, 0);
    Make("C", 4, 3);
    Make("G", 5, 4);
    Make("O", 6, 0);
  }
  void TearDown() override {
    m_Scene.Clear();
    cVI2_2DSystem::DestroyInstance();
  }
  void Make(const char* pszName, uint16_t uIndex, uint16_t uParent) {
    cVI2_2DP* pItem = m_Scene.CreateItem(VI2UI_TYPE_POLY, XID(VI2UI_TYPE_POLY, uIndex).ToU32(),
                                         uParent ? XID(VI2UI_TYPE_POLY, uParent).ToU32() : 0u);
    pItem->SetActive(true);
    cVI2_2DEvent* pActivate = pItem->GetOrCreateEventSystem()->GetOrCreateEvent(6);
    auto* pCounter = new CountingAni();
    pCounter->SetWindow(0.0f, 10.0f);
    pActivate->AddCommand(pCounter);
    pItem->GetEventSystem()->GetOrCreateEvent(9)->SetActive(true);
    m_Items[pszName] = pItem;
    m_Counters[pszName] = pCounter;
  }
  template <class T>
  std::unique_ptr<T> Command(const char* pszOwner = "O") {
    auto pCommand = std::make_unique<T>();
    pCommand->SetOwner(m_Items[pszOwner]->GetEventSystem()->HandlerGet(9));
    pCommand->SetWindow(4.0f, 3.0f);
    return pCommand;
  }
  cVI2_2DEvent* OwnerEvent() { return m_Items["O"]->GetEventSystem()->HandlerGet(9); }
  std::string Runs() {
    std::string s;
    for (const char* psz : {"P", "C", "G", "O"}) s += std::to_string(m_Counters[psz]->m_iRuns);
    return s;
  }

  cVI2_2DSystem* m_p2D = nullptr;
  cVI2_2DScene m_Scene;
  std::map<std::string, cVI2_2DP*> m_Items;
  std::map<std::string, CountingAni*> m_Counters;
};

TEST_F(CVI22DAniStateTest, ActivatingPlaysTheActivationOfTheItemItsChildrenAndTwiceBelowThem) {
  m_Items["P"]->SetActive(false);
  auto activate = Command<cVI2_2DAni_Activate>();
  activate->m_iReceiver = 3;
  activate->m_iState = 1;
  EXPECT_EQ(activate->Execute(5.0f, 1.0f), VI2ANI_RESULT_CONTINUE);
  EXPECT_TRUE(m_Items["P"]->IsActiveWithParents());
  EXPECT_TRUE(m_Items["G"]->IsActiveWithParents());
  EXPECT_EQ(Runs(), "1220");  // the panel once, everything live below it twice
  EXPECT_EQ(OwnerEvent()->GetTime(), 7.0f);  // jumped to its end

  // State 0 switches the panel off and plays nothing; ActivatePos plays
  // it whatever its state and puts the item where it says.
  activate->m_iState = 0;
  activate->Execute(5.0f, 1.0f);
  EXPECT_FALSE(m_Items["P"]->IsActiveWithParents());
  EXPECT_FALSE(m_Items["C"]->IsActiveWithParents());
  EXPECT_EQ(Runs(), "1220");
  auto place = Command<cVI2_2DAni_ActivatePos>();
  place->m_iReceiver = 3;
  place->m_afPosition[0] = 40.0f;
  place->m_afPosition[1] = -8.0f;
  place->Execute(5.0f, 1.0f);
  EXPECT_EQ(m_Counters["P"]->m_iRuns, 2);
  // The point is on screen: the panel hangs under the scene's root, so it
  // is kept relative to the root's centre, as the screen-position setter
  // keeps it.
  const float fX = m_Items["P"]->GetX(), fY = m_Items["P"]->GetY();
  m_Items["P"]->SetPositionCentred(40.0f, -8.0f);
  EXPECT_EQ(m_Items["P"]->GetX(), fX);
  EXPECT_EQ(m_Items["P"]->GetY(), fY);
  EXPECT_NE(fX, 0.0f);
}

TEST_F(CVI22DAniStateTest, TheActivationRunsTheTimelinesEarlyCommandsAtOnce) {
  cVI2_2DEvent* pActivate = m_Items["O"]->GetEventSystem()->HandlerGet(6);
  auto* pEarly = static_cast<cVI2_2DAni_SetPos*>(pActivate->CreateCommand(VI2UI_TYPE_ANI_SETPOS));
  pEarly->SetWindow(2.0f, 0.0f);
  pEarly->m_afValue[0] = 11.0f;
  auto* pLate = static_cast<cVI2_2DAni_SetPos*>(pActivate->CreateCommand(VI2UI_TYPE_ANI_SETPOS));
  pLate->SetWindow(3.0f, 0.0f);
  pLate->m_afValue[0] = 99.0f;
  auto activate = Command<cVI2_2DAni_Activate>();
  activate->m_iState = 1;
  EXPECT_EQ(activate->Execute(5.0f, 1.0f), VI2ANI_RESULT_CONTINUE);  // receiver 0: the owning item
  EXPECT_EQ(m_Items["O"]->GetX(), 11.0f);

  activate->m_iReceiver = 6;  // its own item by index: the owning event ends
  EXPECT_EQ(activate->Execute(5.0f, 1.0f), VI2ANI_RESULT_STOP_EVENT);
  activate->m_iReceiver = 77;  // missing: nothing, but the jump
  EXPECT_EQ(activate->Execute(5.0f, 1.0f), VI2ANI_RESULT_CONTINUE);
}

TEST_F(CVI22DAniStateTest, ClickAndTheGlobalSwitchTakeAnyNonZeroStateAsOn) {
  auto click = Command<cVI2_2DAni_Click>();
  click->m_iReceiver = 4;
  click->m_iState = 5;
  click->Execute(5.0f, 1.0f);
  EXPECT_TRUE(m_Items["C"]->HasFlags(cVI2_2DP::kFlagClickable));
  EXPECT_EQ(OwnerEvent()->GetTime(), 0.0f);  // no jump
  click->m_iState = 0;
  click->Execute(5.0f, 1.0f);
  EXPECT_FALSE(m_Items["C"]->HasFlags(cVI2_2DP::kFlagClickable));

  auto global = Command<cVI2_2DAni_GlobalClickable>();
  global->Execute(5.0f, 1.0f);  // the flow does not run: nothing
  EXPECT_TRUE(m_p2D->GetNavigation().m_bInputEnabled);
  m_p2D->GetClock().Start();
  global->Execute(5.0f, 1.0f);
  EXPECT_FALSE(m_p2D->GetNavigation().m_bInputEnabled);
  global->m_iState = -3;
  global->Execute(5.0f, 1.0f);
  EXPECT_TRUE(m_p2D->GetNavigation().m_bInputEnabled);
}

TEST_F(CVI22DAniStateTest, SetParentAndSetChildMoveItemsButNeverCloseALoop) {
  cVI2_2DP* pRoot = m_Items["P"]->GetParent();  // the scene's root
  auto setParent = Command<cVI2_2DAni_SetParent>("P");
  setParent->m_uParentIndex = 99;  // missing: the time is left, so it runs again
  setParent->Execute(5.0f, 1.0f);
  EXPECT_EQ(m_Items["P"]->GetParent(), pRoot);
  EXPECT_EQ(m_Items["P"]->GetEventSystem()->HandlerGet(9)->GetTime(), 0.0f);
  setParent->m_uParentIndex = 5;  // its own grandchild: refused as missing
  setParent->Execute(5.0f, 1.0f);
  EXPECT_EQ(m_Items["P"]->GetParent(), pRoot);
  EXPECT_EQ(m_Items["G"]->GetParent(), m_Items["C"]);
  setParent->m_uParentIndex = 6;
  setParent->Execute(5.0f, 1.0f);
  EXPECT_EQ(m_Items["P"]->GetParent(), m_Items["O"]);
  EXPECT_EQ(m_Items["P"]->GetEventSystem()->HandlerGet(9)->GetTime(), 7.0f);

  auto setChild = Command<cVI2_2DAni_SetChild>("G");
  setChild->m_uChildIndex = 3;  // G's own ancestor
  setChild->Execute(5.0f, 1.0f);
  EXPECT_EQ(m_Items["P"]->GetParent(), m_Items["O"]);
  auto adopt = Command<cVI2_2DAni_SetChild>("O");
  adopt->m_uChildIndex = 5;
  adopt->m_afPosition[0] = 12.0f;
  adopt->m_afPosition[1] = 13.0f;
  adopt->Execute(5.0f, 1.0f);
  EXPECT_EQ(m_Items["G"]->GetParent(), m_Items["O"]);
  EXPECT_EQ(m_Items["G"]->GetX(), 12.0f);
  EXPECT_EQ(m_Items["G"]->GetY(), 13.0f);
}

TEST_F(CVI22DAniStateTest, SetTextReachesOnlyTextItemsAndSetBmpWithoutAResourceShowsNone) {
  auto* pText = new RecordingText();
  ASSERT_TRUE(m_Scene.AddItem(pText, XID(VI2UI_TYPE_TEXT, 8).ToU32(), true));
  pText->WriteFlag(cVI2_2DP::kFlagTokenResolved, true);
  auto setText = Command<cVI2_2DAni_SetText>();
  setText->m_iReceiver = 8;
  setText->m_string = "Ready";
  setText->m_LocaliseToken = "FE_READY";
  setText->Execute(5.0f, 1.0f);
  EXPECT_EQ(pText->m_strText, "Ready");
  EXPECT_EQ(pText->m_strToken, "FE_READY");
  EXPECT_FALSE(pText->HasFlags(cVI2_2DP::kFlagTokenResolved));
  setText->m_iReceiver = 4;  // a polygon: nothing to show text with
  m_Items["C"]->WriteFlag(cVI2_2DP::kFlagTokenResolved, true);
  setText->Execute(5.0f, 1.0f);
  EXPECT_TRUE(m_Items["C"]->HasFlags(cVI2_2DP::kFlagTokenResolved));

  cVI2_2DP* pPicture = m_Scene.CreateItem(VI2UI_TYPE_TEXTURE, XID(VI2UI_TYPE_TEXTURE, 9).ToU32(), 0u);
  pPicture->SetResID(1234);
  auto setBmp = Command<cVI2_2DAni_SetBMP>();
  setBmp->m_iReceiver = 9;
  setBmp->Execute(5.0f, 1.0f);
  EXPECT_EQ(static_cast<cVI2_2DTex*>(pPicture)->GetTextureResource(), nullptr);
}

TEST(CVI22DAniStateFileTest, EveryClassKeepsItsFieldsThroughSaveLoadAndClone) {
  auto fill = [](cVI2_2DAni& command) {
    command.SetWindow(2.0f, 9.0f);
    command.SetEditorActive(false);
    if (auto* p = dynamic_cast<cVI2_2DAni_Activate*>(&command)) {
      p->m_iReceiver = 7;
      p->m_iState = 2;
    }
    if (auto* p = dynamic_cast<cVI2_2DAni_ActivatePos*>(&command)) {
      p->m_afPosition[0] = 1.5f;
      p->m_afPosition[2] = -2.5f;
    }
    if (auto* p = dynamic_cast<cVI2_2DAni_Click*>(&command)) {
      p->m_iReceiver = 8;
      p->m_iState = 1;
    }
    if (auto* p = dynamic_cast<cVI2_2DAni_GlobalClickable*>(&command)) p->m_iState = 1;
    if (auto* p = dynamic_cast<cVI2_2DAni_SetParent*>(&command)) p->m_uParentIndex = 31;
    if (auto* p = dynamic_cast<cVI2_2DAni_SetChild*>(&command)) {
      p->m_uChildIndex = 32;
      p->m_afPosition[1] = 4.0f;
    }
    if (auto* p = dynamic_cast<cVI2_2DAni_SetText*>(&command)) {
      p->m_iReceiver = 33;
      p->m_string = "Hello";
      p->m_LocaliseToken = "FE_HELLO";
    }
    if (auto* p = dynamic_cast<cVI2_2DAni_SetBMP*>(&command)) {
      p->m_uResID = 0x00020011u;
      p->m_iReceiver = 34;
    }
  };
  const uint32_t kTypes[] = {VI2UI_TYPE_ANI_ACTIVATE,  VI2UI_TYPE_ANI_ACTIVATEPOS, VI2UI_TYPE_ANI_CLICK,
                             VI2UI_TYPE_ANI_GLOBAL_CLICKABLE, VI2UI_TYPE_ANI_SETPARENT, VI2UI_TYPE_ANI_SETCHILD,
                             VI2UI_TYPE_ANI_SETTEXT,   VI2UI_TYPE_ANI_SETBMP};
  for (uint32_t uType : kTypes) anitest::ExpectFileRoundTrip(uType, fill);
  // The texts are written only when there are some.
  cVI2_2DAni_SetText empty;
  Json::Value saved;
  empty.SaveJSON(saved);
  EXPECT_FALSE(saved.isMember("m_string"));
  EXPECT_FALSE(saved.isMember("m_LocaliseToken"));
}

}  // namespace cVI2_2DAniStateTestCases
