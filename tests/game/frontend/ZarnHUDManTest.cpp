#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/app/GameOptions.h"
#include "game/frontend/TargetCursor.h"
#include "game/frontend/ZarnHUDActivity.h"
#include "game/frontend/ZarnHUDCrateContents.h"
#include "game/frontend/ZarnHUDCurrentArrow.h"
#include "game/frontend/ZarnHUDDamage.h"
#include "game/frontend/ZarnHUDFuseTimer.h"
#include "game/frontend/ZarnHUDGadgetIcon.h"
#include "game/frontend/ZarnHUDMan.h"
#include "game/frontend/ZarnHUDPanel.h"
#include "game/frontend/ZarnHUDPowerBar.h"
#include "game/frontend/ZarnHUDReplay.h"
#include "game/frontend/ZarnHUDSelect.h"
#include "game/input/InputSystem.h"
#include "game/input/LogicalGuiInput.h"
#include "game/match/ActivityMan.h"
#include "game/netplay/CNetSync.h"
#include "game/netplay/NetGame.h"
#include "game/render/CameraMan.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xbase/QebAssert.h"
#include "tests/support/PositionThing.h"
#include "tests/game/input/LogicalGuiInputFeed.h"

namespace ZarnHUDManTestLocal {

std::vector<std::string>& Asserts() {
  static std::vector<std::string> s_Asserts;
  return s_Asserts;
}

void RecordAssert(const char*, const char*, int32_t, const char* pszExpression) {
  Asserts().push_back(pszExpression);
}

class ZarnHUDManTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Asserts().clear();
    m_pfnOldHook = QebSetAssertHook(&RecordAssert);
    LogicalGuiInput::Shutdown();
    LogicalGuiInput::Initialise();
    if (InputSystem::FindChannel("ZarnPanelNext") < 0) InputSystem::AddChannel("ZarnPanelNext");
    m_pHud = new ZarnHUDMan;
    m_pHud->Initialize();
  }
  void TearDown() override {
    m_pHud->OnRemoved();
    m_pHud = nullptr;
    LogicalGuiInput::Shutdown();
    QebSetAssertHook(m_pfnOldHook);
  }
  // One logic tick of the manager and of every element below it, in tree order.
  void Tick(float fTime) {
    m_pHud->LogicUpdate(fTime);
    ForEachTaskChild(m_pHud.Get(), [&](TaskObject* p) {
      if ((p->GetFlags() & TaskObject::kLogicSuspended) == 0) p->LogicUpdate(fTime);
    });
  }
  void Press() {
    const int32_t iChannel = InputSystem::FindChannel("ZarnPanelNext");
    ASSERT_GE(iChannel, 0);
    logicalinputtest::SendInput(14, iChannel, 1.0f);
  }

  QebPtr<ZarnHUDMan> m_pHud;
  QebAssertHook m_pfnOldHook = nullptr;
};

TEST_F(ZarnHUDManTest, InitializeCreatesEveryElementInOrderAndLinksTheInput) {
  std::vector<const char*> names;
  ForEachTaskChild(m_pHud.Get(), [&](TaskObject* p) { names.push_back(p->GetClass()->GetName()); });
  ASSERT_EQ(names.size(), 48u + 48u + 9u + 12u);
  EXPECT_STREQ(names[0], "ZarnHUDPanel");
  EXPECT_STREQ(names[47], "ZarnHUDPanel");
  EXPECT_STREQ(names[48], "ZarnHUDDamage");
  const char* const kSingles[] = {"ZarnHUDPowerBar",  "ZarnHUDAimReticle", "TargetCursor",
                                  "ZarnHUDCurrentArrow", "ZarnHUDFuseTimer", "ZarnHUDSelect",
                                  "ZarnHUDGadgetIcon", "ZarnHUDActivity",   "ZarnHUDReplay"};
  for (size_t i = 0; i < std::size(kSingles); ++i) EXPECT_STREQ(names[96 + i], kSingles[i]);
  EXPECT_STREQ(names[105], "ZarnHUDCrateContents");
  EXPECT_STREQ(names.back(), "ZarnHUDCrateContents");
  for (int32_t i = 0; i < ZarnHUDMan::kNumPanels; ++i)
    EXPECT_NE(m_pHud->GetPanel(i)->GetFlags() & TaskObject::kSuspended, 0) << i;
  EXPECT_TRUE(LogicalGuiInput::IsInNode(LogicalGuiInput::kNode_Game, "ZarnHUDMan", 0));
  EXPECT_NE(m_pHud->GetAimReticle(), nullptr);
  EXPECT_NE(m_pHud->GetTargetCursor(), nullptr);
  EXPECT_NE(m_pHud->GetPowerBar(), nullptr);
}

TEST_F(ZarnHUDManTest, ADamageNumberRisesFivePerTickAndIsDoneAfterAHundredTicks) {
  EXPECT_TRUE(m_pHud->AreDamageNumbersDone());
  ASSERT_EQ(m_pHud->ShowDamage(10.0f, 20.0f, 0.0f, 50), 0);
  const ZarnHUDDamage* p = m_pHud->GetDamageNumber(0);
  EXPECT_EQ(p->GetText(), "50");
  EXPECT_FLOAT_EQ(p->GetBlock().m_Colour[0], 1.0f);  // red
  float fTime = 0.0f;
  for (int i = 1; i < 100; ++i) {
    Tick(fTime += TaskMan::kLogicStep);
    ASSERT_FALSE(m_pHud->AreDamageNumbersDone()) << i;
  }
  EXPECT_FLOAT_EQ(p->GetBlock().m_Position[1], 20.0f + 99.0f * 5.0f);
  Tick(fTime += TaskMan::kLogicStep);
  EXPECT_TRUE(m_pHud->AreDamageNumbersDone());
  // Healing is green.
  ASSERT_EQ(m_pHud->ShowHealing(0.0f, 0.0f, 0.0f, 25), 0);
  EXPECT_FLOAT_EQ(p->GetBlock().m_Colour[1], 1.0f);
  EXPECT_FLOAT_EQ(p->GetBlock().m_Colour[0], 0.0f);
}

TEST_F(ZarnHUDManTest, ZeroShowsNothingAndAFullPoolDropsTheRequest) {
  EXPECT_EQ(m_pHud->ShowDamage(0.0f, 0.0f, 0.0f, 0), -1);
  EXPECT_TRUE(m_pHud->AreDamageNumbersDone());
  for (int32_t i = 0; i < ZarnHUDMan::kNumDamageNumbers; ++i) ASSERT_EQ(m_pHud->ShowDamage(0, 0, 0, 7), i);
  EXPECT_EQ(m_pHud->ShowDamage(0.0f, 0.0f, 0.0f, 7), -1);
  // Bad pool indices from callers change nothing.
  EXPECT_EQ(m_pHud->GetDamageNumber(48), nullptr);
  EXPECT_EQ(m_pHud->GetDamageNumber(-1), nullptr);
  EXPECT_EQ(m_pHud->GetCrateContents(12), nullptr);
  m_pHud->SuspendZarnPanel(48);
  m_pHud->SuspendZarnPanel(-3);
  m_pHud->SetZarnPanel(99, false);
  EXPECT_EQ(Asserts().size(), 1u);
}

TEST_F(ZarnHUDManTest, ARestoredDamageNumberGetsPositionColourAndIdleButKeepsItsText) {
  ZarnHUDDamage* p = m_pHud->GetDamageNumber(3);
  p->Start(1.0f, 2.0f, 3.0f, 40, ZarnHUDDamage::kStyle_Healing);
  ASSERT_EQ(p->GetDataSize(), 44u + TaskObject::kBaseSnapshotDataSize);
  std::vector<uint8_t> saved(p->GetDataSize());
  ASSERT_EQ(p->SaveData(saved.data()), saved.size());
  p->Start(9.0f, 9.0f, 9.0f, 77, ZarnHUDDamage::kStyle_Damage);
  for (int i = 0; i < 100; ++i) p->LogicUpdate(0.0f);
  ASSERT_TRUE(p->IsIdle());
  p->RestoreData(saved.data());
  EXPECT_FALSE(p->IsIdle());
  EXPECT_FLOAT_EQ(p->GetBlock().m_Position[0], 1.0f);
  EXPECT_FLOAT_EQ(p->GetBlock().m_Colour[1], 1.0f);
  EXPECT_EQ(p->GetText(), "77");
  // Blocks that could never finish their rise (and so would hold the match
  // flow) are refused whole.
  struct BadCase {
    size_t uOffset;
    float fValue;
  };
  const BadCase kBad[] = {{4, NAN}, {4, 1.0e30f}, {4, 600.0f}, {4, -1.0f}, {16, 1.0e7f}, {24, INFINITY}};
  for (const BadCase& c : kBad) {
    std::vector<uint8_t> bad = saved;
    std::memcpy(bad.data() + c.uOffset, &c.fValue, sizeof(float));
    p->Start(5.0f, 5.0f, 5.0f, 1, ZarnHUDDamage::kStyle_Damage);
    p->RestoreData(bad.data());
    EXPECT_FLOAT_EQ(p->GetBlock().m_Position[0], 5.0f) << c.uOffset << " " << c.fValue;
  }
  std::vector<uint8_t> bad = saved;
  bad[40] = 7;
  p->RestoreData(bad.data());
  EXPECT_FLOAT_EQ(p->GetBlock().m_Position[0], 5.0f);
}

TEST_F(ZarnHUDManTest, PanelNextCyclesTheModeAndASnapshotHoldsAClearedInput) {
  EXPECT_EQ(m_pHud->GetPanelMode(), 1u);
  const uint32_t kExpected[] = {2, 3, 0, 1};
  float fTime = 0.0f;
  for (uint32_t uMode : kExpected) {
    Press();
    Tick(fTime += TaskMan::kLogicStep);
    EXPECT_EQ(m_pHud->GetPanelMode(), uMode);
    EXPECT_EQ(m_pHud->GetPanel(5)->GetDisplayMode(), uMode);
    Tick(fTime += TaskMan::kLogicStep);  // a held key cycles once
    EXPECT_EQ(m_pHud->GetPanelMode(), uMode);
  }
  Press();
  EXPECT_EQ(m_pHud->ReadInput() & ZarnHUDMan::kState_PressedPositive, ZarnHUDMan::kState_PressedPositive);
  m_pHud->PreSaveSnapshot();
  ASSERT_EQ(m_pHud->GetDataSize(), 12u + TaskObject::kBaseSnapshotDataSize);
  std::vector<uint8_t> saved(m_pHud->GetDataSize());
  m_pHud->SaveData(saved.data());
  ZarnHUDMan::InputBlock block;
  std::memcpy(&block, saved.data(), sizeof(block));
  EXPECT_EQ(block.m_Values[0], 0.0f);
  EXPECT_EQ(block.m_States[0], 0);
  EXPECT_EQ(block.m_Filter & 1, 1);
  EXPECT_EQ(block.m_Padding[0] | block.m_Padding[1], 0);
  // Channels other than "ZarnPanelNext" are ignored; a bad one is reported.
  logicalinputtest::SendInput(14, 124, 0.0f);
  EXPECT_EQ(m_pHud->ReadInput(), 0);
  ASSERT_EQ(Asserts().size(), 1u);
  EXPECT_EQ(Asserts()[0], "Invalid Channel");
}

// The panel's channel is the one of that name in the channel table as it
// stands: emptied, the table has none (every press is ignored); filled
// again, the channel is found at its new index and the old one is ignored.
TEST_F(ZarnHUDManTest, ThePanelsChannelIsFoundAgainWhenTheChannelTableChanges) {
  const int32_t iOld = InputSystem::FindChannel("ZarnPanelNext");
  ASSERT_GE(iOld, 0);
  std::vector<std::string> table;
  for (uint32_t i = 0; i < InputSystem::GetChannelCount(); ++i)
    table.emplace_back(InputSystem::GetChannelName(i));
  const auto pressed = [&](int32_t iChannel) {
    logicalinputtest::SendInput(-2, 0, 0.0f);  // (the input's states reset)
    logicalinputtest::SendInput(14, iChannel, 1.0f);
    return m_pHud->ReadInput() != 0;
  };
  EXPECT_TRUE(pressed(iOld));
  InputSystem::ClearChannels();
  EXPECT_FALSE(pressed(iOld));
  for (int32_t i = 0; i <= iOld; ++i) InputSystem::AddChannel(("ZarnHUDManTest" + std::to_string(i)).c_str());
  EXPECT_FALSE(pressed(iOld));
  const int32_t iNew = InputSystem::AddChannel("ZarnPanelNext");
  ASSERT_GT(iNew, iOld);
  EXPECT_TRUE(pressed(iNew));
  EXPECT_FALSE(pressed(iOld));
  // The table as it was, for the other tests.
  InputSystem::ClearChannels();
  for (const std::string& strName : table) InputSystem::AddChannel(strName.c_str());
  EXPECT_TRUE(pressed(iOld));
}

TEST_F(ZarnHUDManTest, AFarZoomForcesModeTwoUnlessThePlayerChoseThree) {
  m_pHud->UpdatePanelMode(0.8f);
  EXPECT_EQ(m_pHud->GetPanelMode(), 2u);
  EXPECT_TRUE(m_pHud->IsModeForced());
  Press();  // presses do not cycle while forced
  m_pHud->UpdatePanelMode(0.9f);
  EXPECT_EQ(m_pHud->GetPanelMode(), 2u);
  EXPECT_EQ(m_pHud->GetChosenMode(), 1u);
  m_pHud->UpdatePanelMode(0.5f);  // the press is still this tick's: it cycles now
  EXPECT_EQ(m_pHud->GetPanelMode(), 2u);
  EXPECT_FALSE(m_pHud->IsModeForced());
  // the tree's per-tick event ends the edge
  logicalinputtest::SendToEveryNode(LogicalGuiInput::kLogicalEvent_Update);
  EXPECT_EQ(m_pHud->ReadInput(), ZarnHUDMan::kState_HeldPositive);
  Press();
  m_pHud->UpdatePanelMode(0.0f);
  ASSERT_EQ(m_pHud->GetPanelMode(), 3u);
  m_pHud->UpdatePanelMode(0.95f);
  EXPECT_EQ(m_pHud->GetPanelMode(), 3u);  // the player's "nothing" holds
}

TEST_F(ZarnHUDManTest, ZoomingBackRestoresTheChosenMode) {
  m_pHud->UpdatePanelMode(0.85f);
  ASSERT_EQ(m_pHud->GetPanelMode(), 2u);
  m_pHud->UpdatePanelMode(0.2f);
  EXPECT_EQ(m_pHud->GetPanelMode(), 1u);
}

TEST_F(ZarnHUDManTest, APressWhileTheNetworkGameHoldsPauseBitZeroOrThreeOnlyClearsTheInput) {
  // Bits 0 and 3 hold the input; bit 1 (the pause menu) does not.
  const struct {
    int32_t iBit;
    bool bHeld;
  } kCases[] = {{0, true}, {3, true}, {1, false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.iBit);
    NetGame::ResetAll();
    NetGame::SetGuiLock(c.iBit, true, false);
    const uint32_t uBefore = m_pHud->GetPanelMode();
    Press();
    m_pHud->UpdatePanelMode(0.0f);
    if (c.bHeld) {
      EXPECT_EQ(m_pHud->GetPanelMode(), uBefore);
      EXPECT_EQ(m_pHud->GetInput().m_States[0], 0);
      EXPECT_EQ(m_pHud->GetInput().m_Values[0], 0.0f);
      EXPECT_EQ(m_pHud->ReadInput(), 0);
    } else {
      EXPECT_EQ(m_pHud->GetPanelMode(), (uBefore + 1) % 4);
    }
    // Lowered again, the next press cycles.
    NetGame::SetGuiLock(c.iBit, false, false);
    logicalinputtest::SendToEveryNode(LogicalGuiInput::kLogicalEvent_Update);
    const uint32_t uNow = m_pHud->GetPanelMode();
    Press();
    m_pHud->UpdatePanelMode(0.0f);
    EXPECT_EQ(m_pHud->GetPanelMode(), (uNow + 1) % 4);
    logicalinputtest::SendToEveryNode(LogicalGuiInput::kLogicalEvent_Update);
  }
  NetGame::ResetAll();
}

// The HUD says the match waits only while a network game runs on an active
// confab and the lock-step layer's wait indicator is up: a hold's
// indicator shows after its delay, an immediate one at once, and never
// outside a network game.
TEST_F(ZarnHUDManTest, TheNetworkWaitShowsOnlyWhileANetworkGameWaitsForAPeer) {
  NetGame::ResetAll();
  CNetSync::ResetAll();
  // Outside a network game the indicator alone shows nothing.
  CNetSync::EnableWaitIndicator(true);
  CNetSync::BeginWaitIndicator(true);
  CNetSync::UpdateWaitIndicator();
  ASSERT_TRUE(CNetSync::IsWaitIndicatorShown());
  EXPECT_FALSE(ZarnHUDMan::IsNetworkWaitShown());
  CNetSync::EndWaitIndicator(true);
  NetGame::Init(QebPlatform::Confab::Open(QebPlatform::kResult_Running), true);
  ASSERT_TRUE(NetGame::IsConfabActive());
  CNetSync::UpdateWaitIndicator();
  EXPECT_FALSE(ZarnHUDMan::IsNetworkWaitShown());
  CNetSync::BeginWaitIndicator(true);
  CNetSync::UpdateWaitIndicator();
  EXPECT_TRUE(ZarnHUDMan::IsNetworkWaitShown());
  CNetSync::EndWaitIndicator(false);
  CNetSync::UpdateWaitIndicator();
  EXPECT_FALSE(ZarnHUDMan::IsNetworkWaitShown());
  // A hold arms the indicator, which shows only after its delay.
  CNetSync::BeginWaitIndicator(false);
  CNetSync::UpdateWaitIndicator();
  EXPECT_FALSE(ZarnHUDMan::IsNetworkWaitShown());
  CNetSync::BeginWaitIndicator(true);  // a second waiter that cannot wait
  CNetSync::UpdateWaitIndicator();
  EXPECT_TRUE(ZarnHUDMan::IsNetworkWaitShown());
  // The game's end disables it.
  NetGame::Shutdown();
  CNetSync::UpdateWaitIndicator();
  EXPECT_FALSE(ZarnHUDMan::IsNetworkWaitShown());
  NetGame::ResetAll();
  CNetSync::ResetAll();
}

TEST_F(ZarnHUDManTest, TheFuseTimerRedrawsOnlyWhenItsWholeSecondsChange) {
  ZarnHUDFuseTimer* p = m_pHud->GetFuseTimer();
  p->SetVisible(true);
  p->SetTime(3.7f);
  EXPECT_EQ(p->GetText(), "4");
  p->MarkDrawn();
  p->SetTime(3.2f);
  EXPECT_FALSE(p->IsDirty());
  EXPECT_FLOAT_EQ(p->GetTime(), 3.7f);
  p->SetTime(2.9f);
  EXPECT_TRUE(p->IsDirty());
  EXPECT_EQ(p->GetText(), "3");
  EXPECT_TRUE(p->IsShowing());
  p->SetTime(5.5f);
  EXPECT_FALSE(p->IsShowing());
  p->SetTime(-1.0f);
  EXPECT_FALSE(p->IsShowing());
  // Without a payload in play the manager hides it.
  Tick(TaskMan::kLogicStep);
  EXPECT_FALSE(p->IsVisible());
}

TEST_F(ZarnHUDManTest, CratePopUpsSkipEmptyCodesFillTwelveSlotsAndStaggerCogItems) {
  EXPECT_EQ(m_pHud->ShowCrateContents(-1, 0.0f, 0.0f, 1), -1);
  EXPECT_EQ(m_pHud->ShowCrateContents(45, 0.0f, 0.0f, 1), -1);
  for (int32_t i = 0; i < ZarnHUDMan::kNumCrateContents; ++i)
    ASSERT_EQ(m_pHud->ShowCrateContentsDelayed(37 + (i % 4), 0.0f, 0.0f, 2, static_cast<uint32_t>(i)), i);
  EXPECT_EQ(m_pHud->ShowCrateContents(38, 0.0f, 0.0f, 1), -1);
  for (int32_t k = 0; k < ZarnHUDMan::kNumCrateContents; ++k) {
    const ZarnHUDCrateContents* p = m_pHud->GetCrateContents(k);
    EXPECT_EQ(p->IsWaiting(), k != 0) << k;
    EXPECT_FLOAT_EQ(p->GetDelayedStart(), k == 0 ? 0.0f : 0.25f * static_cast<float>(k)) << k;
  }
  EXPECT_STREQ(m_pHud->GetCrateContents(1)->GetTextureName(), "FE_Craft_DonkeyPaste_01.png");
}

TEST_F(ZarnHUDManTest, ACratePopUpSwingsRisesAndFadesOnlyAtTheEnd) {
  ZarnHUDCrateContents* p = m_pHud->GetCrateContents(0);
  ASSERT_TRUE(p->Start(0, 0.0f, 0.0f, 255, 0.0f));
  ASSERT_TRUE(p->IsActive());
  ASSERT_FLOAT_EQ(p->GetEndTime(), p->GetStartTime() + 1.25f);
  EXPECT_EQ(p->GetCountText("Infinite"), "x Infinite");
  float fTime = 0.0f;
  p->LogicUpdate(fTime += TaskMan::kLogicStep);
  EXPECT_FLOAT_EQ(p->GetAngle(), 25.0f - 0.666f);
  EXPECT_FLOAT_EQ(p->GetY(), 2.43f);
  EXPECT_FLOAT_EQ(p->GetAlpha(), 1.0f);
  while (p->IsActive() && fTime < 0.9f) p->LogicUpdate(fTime += TaskMan::kLogicStep);
  EXPECT_FLOAT_EQ(p->GetAlpha(), 1.0f);  // not yet in the last 0.3 s
  while (p->IsActive() && fTime < 3.0f) p->LogicUpdate(fTime += TaskMan::kLogicStep);
  EXPECT_FALSE(p->IsActive());
  EXPECT_LT(fTime, 1.25f + 2.0f * TaskMan::kLogicStep);
}

TEST_F(ZarnHUDManTest, AGadgetIconOutsideTheEquipmentTableShowsNothing) {
  ZarnHUDGadgetIcon* p = m_pHud->GetGadgetIcon();
  p->SetEquip(0);
  EXPECT_EQ(p->GetEquip(), 0);
  for (int32_t iBad : {-1, 126, 100000}) {
    p->SetEquip(iBad);
    EXPECT_EQ(p->GetEquip(), ZarnHUDGadgetIcon::kNoIcon);
    EXPECT_EQ(p->GetIconResourceID(), 0);
  }
  EXPECT_EQ(Asserts().size(), 3u);
}

TEST_F(ZarnHUDManTest, ReplayStateStaysHiddenWithoutAllowedReplays) {
  Tick(TaskMan::kLogicStep);
  EXPECT_EQ(m_pHud->GetReplay()->GetState(), ZarnHUDReplay::kState_Hidden);
  ZarnHUDReplay* p = m_pHud->GetReplay();
  p->SetState(ZarnHUDReplay::kState_Playing);
  p->Pulse(1.0f / 60.0f);  // 0.3 of the way down per 1/60 s
  EXPECT_FLOAT_EQ(p->GetAlpha(), 0.7f);
}

TEST_F(ZarnHUDManTest, MarkersKeepTheirSettersAndTheArrowSlides) {
  ZarnHUDPowerBar* pBar = m_pHud->GetPowerBar();
  pBar->SetPower(0.0f);
  EXPECT_FLOAT_EQ(pBar->GetFillAnimationPosition(), 1.0f);
  pBar->SetPower(1.0f);
  EXPECT_FLOAT_EQ(pBar->GetFillAnimationPosition(), 0.0f);
  TargetCursor* pCursor = m_pHud->GetTargetCursor();
  pCursor->SetTargetLocked(true);
  EXPECT_TRUE(pCursor->IsRestartRequested());
  ZarnHUDCurrentArrow* pArrow = m_pHud->GetCurrentArrow();
  pArrow->SetVisible(true);
  EXPECT_EQ(pArrow->GetSlideState(), ZarnHUDCurrentArrow::kSlide_Dropping);
  EXPECT_FLOAT_EQ(pArrow->GetOffset()[1], 100.0f);  // no camera: the view's top is 0
  for (int i = 0; i < 200 && pArrow->GetSlideState() != ZarnHUDCurrentArrow::kSlide_Rest; ++i) pArrow->LogicUpdate(0);
  EXPECT_FLOAT_EQ(pArrow->GetOffset()[1], 0.0f);
  // The selection marker hides the arrow.
  m_pHud->GetSelect()->SetVisible(true);
  m_pHud->LogicUpdate(TaskMan::kLogicStep);
  EXPECT_FALSE(pArrow->IsVisible());
  EXPECT_EQ(pArrow->GetSlideState(), ZarnHUDCurrentArrow::kSlide_Rising);
}

TEST(ZarnHUDPanelTest, APeersTeamNameIsCutAtACharacterBoundary) {
  struct Case {
    const char* pszIn;
    const char* pszOut;
  };
  const Case kCases[] = {
      {"Short", "Short"},
      {"Exactly16Letters", "Exactly16Letters"},
      {"SeventeenLetters!", "SeventeenLetters..."},
      {"%s%n%s%n%s%n%s%n%s", "%s%n%s%n%s%n%s%n..."},
      // A two-byte character across byte 16 is left out whole.
      {"ABCDEFGHIJKLMNO\xC3\xA9XYZ", "ABCDEFGHIJKLMNO..."},
      {"\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC", "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC..."},
  };
  for (const Case& c : kCases) EXPECT_EQ(ZarnHUDPanel::CutTeamLine(c.pszIn), c.pszOut) << c.pszIn;
}

TEST(ZarnHUDActivityTest, AnArrowStraightAboveSitsAtTheTopOfTheEllipse) {
  ZarnHUDActivity::Entry e;
  ZarnHUDActivity::PlaceArrow(0.0f, 1000.0f, 1280.0f, 720.0f, e);
  EXPECT_FLOAT_EQ(e.m_Angle, 0.0f);
  EXPECT_NEAR(e.m_Arrow[0], 0.0f, 1e-4f);
  EXPECT_FLOAT_EQ(e.m_Arrow[1], 0.45f * 720.0f);
  EXPECT_EQ(e.m_Text, "676");
}

// Activities that lie the same way out of view put their arrows on one
// spot: of their distance labels, which would cover one another, only the
// nearest activity's shows, where the arrow puts it (no column of labels
// along the edge); labels apart all show where they are.
TEST(ZarnHUDActivityTest, OfLabelsOfArrowsOnOneSpotOnlyTheNearestShows) {
  constexpr float kArrow = 34.0f, kWidth = 40.0f, kLine = 20.0f;
  std::array<ZarnHUDActivity::Entry, 4> entries;
  // Three far to the left (two on one spot, one a little higher), one right.
  ZarnHUDActivity::PlaceArrow(-2000.0f, 10.0f, 1280.0f, 720.0f, entries[0]);
  ZarnHUDActivity::PlaceArrow(-2400.0f, 12.0f, 1280.0f, 720.0f, entries[1]);
  ZarnHUDActivity::PlaceArrow(-2200.0f, 11.0f, 1280.0f, 720.0f, entries[2]);
  ZarnHUDActivity::PlaceArrow(2000.0f, 10.0f, 1280.0f, 720.0f, entries[3]);
  float afLabels[4][2] = {};
  bool abShown[4] = {};
  ZarnHUDActivity::LayOutLabels(entries.data(), 4, kArrow, kWidth, kLine, afLabels, abShown);
  // Every label sits 1.5 arrow heights inwards of its arrow, none moved.
  for (int i = 0; i < 4; ++i) {
    const float fIn = i < 3 ? 1.5f * kArrow : -1.5f * kArrow;
    EXPECT_NEAR(afLabels[i][0], entries[i].m_Arrow[0] + fIn, 0.5f) << i;
    EXPECT_NEAR(afLabels[i][1], entries[i].m_Arrow[1], 0.5f) << i;
  }
  // The left-hand three share the nearest's label (the first at 2000 px).
  EXPECT_TRUE(abShown[0]);
  EXPECT_FALSE(abShown[1]);
  EXPECT_FALSE(abShown[2]);
  EXPECT_TRUE(abShown[3]);  // alone on the right
  // The nearest gone, the next nearest (2200) takes the label; an inactive
  // entry covers nothing and shows nothing.
  entries[0].m_bActive = false;
  ZarnHUDActivity::LayOutLabels(entries.data(), 4, kArrow, kWidth, kLine, afLabels, abShown);
  EXPECT_FALSE(abShown[0]);
  EXPECT_FALSE(abShown[1]);
  EXPECT_TRUE(abShown[2]);
  EXPECT_TRUE(abShown[3]);
}

// The activity pointers over a camera looking straight down from 1000
// units above the origin and an activity manager the test fills.
class ZarnHUDActivityTrackTest : public ::testing::Test {
 protected:
  static constexpr float kW = 1280.0f, kH = 720.0f;
  void SetUp() override {
    GameOptions::Create();
    m_pActivities = new ActivityMan;
    m_pActivities->Initialize();
    m_pCamera = new CameraMan;
    const float afStart[3] = {0.0f, 0.0f, 1000.0f};
    m_pCamera->SetGoal(afStart);
    ASSERT_TRUE(m_pCamera->GetViewBounds(m_Min, m_Max));
    m_pActivity = new ZarnHUDActivity;
    m_pActivity->Initialize();
  }
  void TearDown() override {
    m_pActivity = nullptr;
    m_pCamera = nullptr;
    m_pActivities = nullptr;
    GameOptions::Release();
  }
  int32_t Add(PositionThing& thing, uint8_t uFlag) {
    const int32_t h = m_pActivities->AddActivity(ActivityOwner{thing.GetHandle(), 0});
    m_pActivities->SetInterest(h, Interest::kInterest_High);
    m_pActivities->SetActivityFlag(h, uFlag);
    return h;
  }
  bool Tracks(const PositionThing& thing) const {
    for (uint32_t u = 0; u < m_pActivity->GetCount(); ++u)
      if (m_pActivity->GetEntry(u).m_Owner.m_Index == thing.GetHandle()) return m_pActivity->GetEntry(u).m_bActive;
    return false;
  }

  QebPtr<ActivityMan> m_pActivities;
  QebPtr<CameraMan> m_pCamera;
  QebPtr<ZarnHUDActivity> m_pActivity;
  float m_Min[2] = {}, m_Max[2] = {};
};

TEST_F(ZarnHUDActivityTrackTest, TheViewBoundsAreWhereTheScreenEnds) {
  EXPECT_LT(m_Min[0], 0.0f);
  EXPECT_GT(m_Max[0], 0.0f);
  EXPECT_NEAR(m_Min[0], -m_Max[0], 1e-2f);
  EXPECT_NEAR(m_Max[1] / m_Max[0], 9.0f / 16.0f, 1e-3f);
  const float afIn[2] = {m_Max[0] - 1.0f, m_Max[1] - 1.0f}, afOut[2] = {m_Max[0] + 1.0f, 0.0f};
  EXPECT_FALSE(m_pCamera->IsOffScreen(afIn));
  EXPECT_TRUE(m_pCamera->IsOffScreen(afOut));
}

TEST_F(ZarnHUDActivityTrackTest, FlagsChooseWhichOffScreenActivitiesGetAnArrow) {
  // Flag 0 anywhere off screen; flag 1 only left, right or above the view;
  // flag 2 never; nothing on screen.
  PositionThing left(m_Min[0] - 300.0f, 0.0f), below(0.0f, m_Min[1] - 300.0f), above(0.0f, m_Max[1] + 300.0f),
      belowAny(100.0f, m_Min[1] - 300.0f), right(m_Max[0] + 300.0f, 0.0f), onScreen(10.0f, 10.0f);
  Add(left, 1);
  Add(below, 1);
  Add(above, 1);
  Add(belowAny, 0);
  Add(right, 2);
  Add(onScreen, 0);
  m_pActivity->Track(kW, kH);
  EXPECT_EQ(m_pActivity->GetCount(), 3u);
  EXPECT_TRUE(Tracks(left));
  EXPECT_TRUE(Tracks(above));
  EXPECT_TRUE(Tracks(belowAny));
  EXPECT_FALSE(Tracks(below));
  EXPECT_FALSE(Tracks(right));
  EXPECT_FALSE(Tracks(onScreen));
  // The arrow points the way: left of the view, at the ellipse's left end.
  for (uint32_t u = 0; u < m_pActivity->GetCount(); ++u) {
    const ZarnHUDActivity::Entry& e = m_pActivity->GetEntry(u);
    if (e.m_Owner.m_Index != left.GetHandle()) continue;
    EXPECT_NEAR(e.m_Arrow[0], -0.45f * kW, 0.5f);
    EXPECT_NEAR(e.m_Arrow[1], 0.0f, 0.5f);
    EXPECT_FALSE(e.m_Text.empty());
  }
  // Coming on screen, or its activity ending, takes the arrow away.
  left.m_X = 0.0f;
  m_pActivities->RemoveActivity(m_pActivities->GetRecord(2).m_Handle);
  m_pActivity->Track(kW, kH);
  EXPECT_EQ(m_pActivity->GetCount(), 1u);
  EXPECT_TRUE(Tracks(belowAny));
  EXPECT_FALSE(m_pActivity->GetEntry(1).m_bActive);
}

TEST_F(ZarnHUDActivityTrackTest, ANinthActivityWaitsForOneOfTheEightAndNothingTracksWhileDisabled) {
  std::vector<std::unique_ptr<PositionThing>> things;
  for (int i = 0; i < 9; ++i) {
    things.push_back(std::make_unique<PositionThing>(m_Max[0] + 100.0f + 50.0f * static_cast<float>(i), 0.0f));
    Add(*things.back(), 0);
  }
  m_pActivity->SetEnabled(false);
  m_pActivity->Track(kW, kH);
  EXPECT_EQ(m_pActivity->GetCount(), 0u);
  m_pActivity->SetEnabled(true);
  m_pActivity->Track(kW, kH);
  ASSERT_EQ(m_pActivity->GetCount(), 8u);
  // The walk goes from the last owner: the first one waits.
  EXPECT_FALSE(Tracks(*things[0]));
  m_pActivity->Track(kW, kH);
  EXPECT_EQ(m_pActivity->GetCount(), 8u);
  things[8]->m_X = 0.0f;  // one comes into view: its arrow goes now, the waiting one comes next frame
  m_pActivity->Track(kW, kH);
  EXPECT_FALSE(Tracks(*things[8]));
  m_pActivity->Track(kW, kH);
  EXPECT_EQ(m_pActivity->GetCount(), 8u);
  EXPECT_TRUE(Tracks(*things[0]));
}

}  // namespace ZarnHUDManTestLocal
