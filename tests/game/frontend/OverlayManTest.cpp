// The overlay notices on the game's own GUI data ("DropdownDialog"): the
// slide in, the stay and the slide out on the logical clock, the queues'
// order, the panel's texts with and without progress, the mesh, the
// switched-off service, a slide of no length, and Suspend/Resume.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/app/GameOptions.h"
#include "game/frontend/FeProgressBar.h"
#include "game/frontend/OverlayMan.h"
#include "game/gui/GuiCore.h"
#include "game/gui/GuiFoundation.h"
#include "game/gui/GuiListItem.h"
#include "game/gui/GuiMeshItem.h"
#include "game/gui/GuiTextItem.h"
#include "game/gui/GuiTypeLib.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "tests/game/frontend/FeTestSupport.h"

namespace {

// Simulated time in milliseconds, read by the service through TestClock. Only SetUp and Run change
// it, so how far a slide gets does not depend on how fast the machine runs the test.
uint32_t g_uNowMs = 0;
uint32_t TestClock() { return g_uNowMs; }

class OverlayManTest : public ::testing::Test {
 protected:
  // The progress bar type is registered before the layout source loads, because the tests expect
  // the layout's "ProgressBar" child to be an FeProgressBarImpl. The service itself is not made
  // here, so a test can still change options first.
  void SetUp() override {
    QebScript::Datum::InitSystem();
    Gui::Init(Gui::InitParams());
    Gui::TypeLibAdd(FeProgressBarImpl::g_TypeId, &FeProgressBarImpl::Factory);
    const std::string strWhy = FeTestSupport::LoadGameGuiSource(m_Files);
    // LoadGameGuiSource returns the reason for a failure, and an empty string on success. A fatal
    // failure here skips the test body, but TearDown still runs.
    ASSERT_TRUE(strWhy.empty()) << strWhy;
    g_uNowMs = 1000;
    OverlayMan::SetClock(&TestClock);
    GameOptions::SetBool("OverlaysEnabled", true);
    // Options outlive the fixture: the test with a slide of no length sets this one to 0, and
    // setting it again here keeps that from reaching the next test.
    GameOptions::SetUint("OverlayAnimationTime", OverlayMan::kDefaultAnimationTime);
    GameOptions::SetUint("OverlayVisibleTime", OverlayMan::kDefaultVisibleTime);
  }
  void TearDown() override {
    // The service holds a GUI panel, so it is let go while the GUI is still up; the shutdown calls
    // follow.
    m_pOverlays = nullptr;
    OverlayMan::SetClock(nullptr);
    GameOptions::SetBool("OverlaysEnabled", true);
    Gui::ReleaseAllRequests();
    Gui::Shutdown();
    Gui::DataLib::Shutdown();
    Gui::FoundationShutdown();
    FeTestSupport::ReleaseResourceManager();
  }
  // Set m_pOverlays to nullptr before calling this a second time in one test. The right-hand side
  // is evaluated first, so the new service would otherwise be constructed while the old one still
  // lives, and that is reported as an assertion.
  OverlayMan& Start() {
    m_pOverlays = new OverlayMan;
    return *m_pOverlays;
  }
  // Logic ticks of 1/60 s (16 or 17 ms: the clock is in whole milliseconds)
  // until uMs have passed.
  void Run(uint32_t uMs) {
    // The last tick is cut short to land exactly on uEnd. From 1000, Run(17) therefore updates
    // twice, at 1016 and at 1017, and Run(34) three times, at 1016, 1032 and 1034. Run(0) updates
    // nothing.
    const uint32_t uEnd = g_uNowMs + uMs;
    uint32_t uTick = 0;
    while (g_uNowMs < uEnd) {
      g_uNowMs = std::min(uEnd, g_uNowMs + ((++uTick % 3) == 0 ? 17u : 16u));
      // The time step passed is 0, so whatever moves during Run takes its timing from the clock.
      m_pOverlays->LogicalUpdate(0.0f);
    }
  }
  Gui::BaseItemImpl* Child(const char* pszName) {
    auto* pGrid = Gui::KindOf<Gui::GridItemImpl>(m_pOverlays->GetPanel().Get());
    return pGrid != nullptr ? pGrid->FindChild(Gui::Hash(pszName)) : nullptr;
  }
  // A child that cannot be found counts as not shown. The layout test is the one that asserts that
  // all seven named children exist.
  bool Shown(const char* pszName) {
    Gui::BaseItemImpl* p = Child(pszName);
    return p != nullptr && p->AreAllFlags(Gui::kBaseFlag_Visible);
  }
  // A missing child, one that is not a text item and a null string all give "". The null check
  // matters because building a std::string from a null pointer is undefined.
  std::string TextOf(const char* pszName) {
    auto* p = Gui::KindOf<Gui::TextItemImpl>(Child(pszName));
    return p != nullptr && p->GetText().c_str() != nullptr ? p->GetText().c_str() : "";
  }
  // Dereferences the panel without a check, so it is only for tests where the service is switched
  // on and has made one.
  bool PanelShown() { return m_pOverlays->GetPanel().Get()->AreAllFlags(Gui::kBaseFlag_Visible); }
  // The progress value is always 3, so the default range of 0 to 10 gives a bar filled to 0.3. The
  // queue number is passed on unchecked, which lets a test post to a queue that does not exist.
  void Post(uint32_t uQueue, const char* pszTitle, float fMin = 0.0f, float fMax = 10.0f,
            const char* pszMesh = "") {
    OverlayMesh mesh;
    mesh.m_Name = pszMesh;
    mesh.m_Animation = "Spin";
    m_pOverlays->AddNotification(uQueue, pszTitle, "Widgets.Overlay.Message", mesh, 3.0f, fMin, fMax);
  }

  Gui::GuiSourceFiles m_Files;
  QebPtr<OverlayMan> m_pOverlays;
};

TEST_F(OverlayManTest, TheLayoutMakesTheHiddenPanelBelowTheBottomEdgeAndRestsItJustAboveIt) {
  OverlayMan& overlays = Start();
  ASSERT_TRUE(overlays.GetPanel().IsValid());
  EXPECT_EQ(overlays.GetPanel()->GetName(), Gui::Hash("DropdownDialog"));
  EXPECT_FALSE(PanelShown());
  // Every child shows but takes no focus; the panel is 128 units high.
  for (const char* psz : {"Title1", "Message1", "Title2", "Message2", "Mesh", "BackingPanel", "ProgressBar"}) {
    Gui::BaseItemImpl* p = Child(psz);
    ASSERT_NE(p, nullptr) << psz;
    EXPECT_TRUE(p->AreAllFlags(Gui::kBaseFlag_Visible)) << psz;
    EXPECT_FALSE(p->AreAnyFlags(Gui::kBaseFlag_Enabled | Gui::kBaseFlag_Focusable)) << psz;
  }
  const float fGuiY = 576.0f;
  // The panel's half height is 64 and the bottom edge lies at -288, half of 576 below the centre.
  // Hidden, y is -357.76, so the panel's top is at -293.76, under the edge. Shown, y is -212.48,
  // so its bottom is at -276.48, just above the edge.
  EXPECT_FLOAT_EQ(overlays.GetHiddenPosition().y, -(64.0f + fGuiY * 0.51f));
  EXPECT_FLOAT_EQ(overlays.GetShownPosition().y, -(fGuiY * 0.48f - 64.0f));
  EXPECT_EQ(overlays.GetPanelPosition(), overlays.GetHiddenPosition());
}

TEST_F(OverlayManTest, ANoticeIsInAfterHalfASecondLeavesThreeSecondsLaterAndIsGoneHalfASecondAfterThat) {
  OverlayMan& overlays = Start();
  Post(OverlayMan::kMilestoneQueue, "Widgets.Overlay.Title");
  Run(17);  // the first tick takes the notice
  ASSERT_NE(overlays.GetCurrent(), nullptr);
  EXPECT_TRUE(PanelShown());
  // The target state is where the panel is heading and changes as soon as a slide starts; GetState
  // follows once the panel has arrived.
  EXPECT_EQ(overlays.GetTargetState(), OverlayMan::kState_Shown);
  Run(250);
  // Half-way in, between its two positions.
  const float fMid = overlays.GetPanelPosition().y;
  EXPECT_GT(fMid, overlays.GetHiddenPosition().y);
  EXPECT_LT(fMid, overlays.GetShownPosition().y);
  // The clock goes from 1267 to 1527. The notice was taken at about 1016, so the 500 ms slide is
  // over.
  Run(260);
  EXPECT_EQ(overlays.GetState(), OverlayMan::kState_Shown);
  EXPECT_EQ(overlays.GetPanelPosition(), overlays.GetShownPosition());
  // This stops at 4507, 2980 ms after the panel was seen at rest; the 40 ms that follow carry the
  // clock past the 3000 ms stay.
  Run(2980);
  EXPECT_EQ(overlays.GetTargetState(), OverlayMan::kState_Shown) << "still on screen before 3000 ms";
  Run(40);
  EXPECT_EQ(overlays.GetTargetState(), OverlayMan::kState_Hidden) << "leaving after 3000 ms";
  Run(520);
  EXPECT_EQ(overlays.GetState(), OverlayMan::kState_Hidden);
  EXPECT_FALSE(PanelShown());
  EXPECT_EQ(overlays.GetPanelPosition(), overlays.GetHiddenPosition());
  // The queues ran dry: the next tick lets the notice go.
  Run(17);
  EXPECT_EQ(overlays.GetCurrent(), nullptr);
}

TEST_F(OverlayManTest, QueueTwoGoesFirstThenOneThenZeroAndQueuesOutsideTheThreeAreIgnored) {
  OverlayMan& overlays = Start();
  Post(0, "zero");
  Post(1, "one");
  Post(3, "three");
  Post(2, "two");
  // The post to queue 3 is dropped without an error, so four posts leave three notices waiting.
  EXPECT_EQ(overlays.GetQueueLength(0) + overlays.GetQueueLength(1) + overlays.GetQueueLength(2), 3u);
  std::vector<std::string> shown;
  // No tick ran between the posts, so the first pick is made with all three queues filled, and
  // "two" wins although it was posted last. A pass lasts 4037 ms, slightly more than the 4000 ms
  // one notice needs, so each pass meets the next title.
  for (int i = 0; i < 3; ++i) {
    Run(17);
    ASSERT_NE(overlays.GetCurrent(), nullptr);
    shown.push_back(overlays.GetCurrent()->m_Title.c_str());
    Run(500 + 3000 + 520);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"two", "one", "zero"}));
}

TEST_F(OverlayManTest, ThePanelShowsTheProgressPairOrThePlainPairByTheRange) {
  struct Case {
    float fMin, fMax;
    bool bProgress;
  };
  for (const Case& c : {Case{0.0f, 10.0f, true}, Case{5.0f, 5.0f, false}, Case{5.0f, 5.0f + 1e-12f, false},
                        Case{-10.0f, 10.0f, true}}) {
    SCOPED_TRACE(testing::Message() << c.fMin << ".." << c.fMax);
    m_pOverlays = nullptr;
    OverlayMan& overlays = Start();
    Post(1, "Widgets.Overlay.Title", c.fMin, c.fMax);
    Run(17);
    ASSERT_NE(overlays.GetCurrent(), nullptr);
    EXPECT_EQ(overlays.GetCurrent()->m_bHasProgress, c.bProgress);
    const char* pszTitle = c.bProgress ? "Title1" : "Title2";
    const char* pszMessage = c.bProgress ? "Message1" : "Message2";
    EXPECT_TRUE(Shown(pszTitle));
    EXPECT_TRUE(Shown(pszMessage));
    EXPECT_FALSE(Shown(c.bProgress ? "Title2" : "Title1"));
    EXPECT_FALSE(Shown(c.bProgress ? "Message2" : "Message1"));
    // The bar follows the same choice as the text pairs: a range of no width has no fraction to
    // show, so the plain pair appears without a bar.
    EXPECT_EQ(Shown("ProgressBar"), c.bProgress);
    // Keys come out of the text library.
    EXPECT_EQ(TextOf(pszTitle), "Milestone progress");
    EXPECT_EQ(TextOf(pszMessage), "Collect ten crates in one match.");
    if (c.bProgress) {
      auto* pBar = Gui::KindOf<FeProgressBarImpl>(Child("ProgressBar"));
      ASSERT_NE(pBar, nullptr);
      EXPECT_FLOAT_EQ(pBar->GetValue(), 3.0f);
      // For 0 to 10 the fill is 3 / 10 = 0.3; for -10 to 10 it is (3 + 10) / 20 = 0.65, which
      // shows that the minimum is taken off first.
      EXPECT_FLOAT_EQ(pBar->GetShownFill(), (3.0f - c.fMin) / (c.fMax - c.fMin));
    }
  }
}

TEST_F(OverlayManTest, AnEmptyMeshNameHidesTheMeshAndANamedOneShowsIt) {
  OverlayMan& overlays = Start();
  // Queue 1 goes before queue 0, so the notice with a mesh comes first and the one without must
  // hide what the first left showing on the same panel.
  Post(1, "with", 0.0f, 10.0f, "FE_Button_001");
  Post(0, "without");
  Run(17);
  EXPECT_TRUE(Shown("Mesh"));
  auto* pMesh = Gui::KindOf<Gui::MeshItemImpl>(Child("Mesh"));
  ASSERT_NE(pMesh, nullptr);
  EXPECT_STREQ(pMesh->GetMeshName().c_str(), "FE_Button_001");
  Run(500 + 3000 + 520 + 17);
  ASSERT_NE(overlays.GetCurrent(), nullptr);
  EXPECT_STREQ(overlays.GetCurrent()->m_Title.c_str(), "without");
  EXPECT_FALSE(Shown("Mesh"));
}

TEST_F(OverlayManTest, SwitchedOffTheServiceQueuesNothingAndMakesNoPanel) {
  // Has to come before Start, since whether a panel exists is already settled when the service has
  // been constructed.
  GameOptions::SetBool("OverlaysEnabled", false);
  OverlayMan& overlays = Start();
  EXPECT_FALSE(overlays.IsEnabled());
  EXPECT_FALSE(overlays.GetPanel().IsValid());
  Post(1, "ignored");
  EXPECT_EQ(overlays.GetQueueLength(1), 0u);
  Run(100);
  EXPECT_EQ(overlays.GetCurrent(), nullptr);
  // Suspend and Resume do nothing either.
  overlays.Suspend(true);
  EXPECT_FALSE(overlays.IsSuspended());
}

TEST_F(OverlayManTest, ASlideOfNoLengthTakesOneTickInsteadOfDividingByZero) {
  GameOptions::SetUint("OverlayAnimationTime", 0);
  OverlayMan& overlays = Start();
  // The option says 0, yet the service reports a positive length, which keeps the slide's fraction
  // of elapsed time over length finite.
  EXPECT_GT(overlays.GetAnimationTime(), 0u);
  Post(1, "quick");
  Run(17);
  Run(34);
  EXPECT_EQ(overlays.GetState(), OverlayMan::kState_Shown);
  const Gui::Point at = overlays.GetPanelPosition();
  EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y));
  EXPECT_EQ(at, overlays.GetShownPosition());
}

TEST_F(OverlayManTest, SuspendTakesThePanelOutAndResumeShowsTheInterruptedNoticeAgain) {
  for (bool bImmediate : {false, true}) {
    SCOPED_TRACE(bImmediate ? "immediate" : "sliding out");
    m_pOverlays = nullptr;
    OverlayMan& overlays = Start();
    Post(1, "first");
    Post(1, "second");
    // 537 ms is enough for "first" to be taken and come to rest, while "second" still waits in the
    // queue.
    Run(17 + 520);
    ASSERT_EQ(overlays.GetState(), OverlayMan::kState_Shown);
    overlays.Suspend(bImmediate);
    EXPECT_TRUE(overlays.IsSuspended());
    EXPECT_EQ(overlays.GetTargetState(), OverlayMan::kState_Hidden);
    // An immediate suspend hides the panel within the call, with no tick needed; the other kind
    // only turns the target to hidden and leaves the slide to later ticks.
    if (bImmediate) {
      EXPECT_EQ(overlays.GetState(), OverlayMan::kState_Hidden);
      EXPECT_FALSE(PanelShown());
    }
    // Held for longer than a whole notice: the second one never comes.
    Run(6000);
    EXPECT_EQ(overlays.GetState(), OverlayMan::kState_Hidden);
    EXPECT_FALSE(PanelShown());
    // The count stays at 1 for "second" alone: the interrupted notice is kept apart from the
    // queue, and Resume brings it back ahead of the queued one.
    EXPECT_EQ(overlays.GetQueueLength(1), 1u);
    overlays.Resume();
    Run(17);
    ASSERT_NE(overlays.GetCurrent(), nullptr);
    EXPECT_STREQ(overlays.GetCurrent()->m_Title.c_str(), "first");
    EXPECT_TRUE(PanelShown());
    Run(500 + 3000 + 520 + 17);
    ASSERT_NE(overlays.GetCurrent(), nullptr);
    EXPECT_STREQ(overlays.GetCurrent()->m_Title.c_str(), "second");
  }
}

TEST_F(OverlayManTest, ASuspendWhileSlidingInPutsThePanelBackAndResumeSlidesItInAfresh) {
  OverlayMan& overlays = Start();
  Post(1, "first");
  Run(17 + 200);
  ASSERT_EQ(overlays.GetTargetState(), OverlayMan::kState_Shown);
  // About 200 ms into the 500 ms slide. Even without the immediate flag the panel jumps straight
  // to its hidden position, unlike a suspend at rest, which slides out.
  overlays.Suspend(false);
  EXPECT_EQ(overlays.GetPanelPosition(), overlays.GetHiddenPosition());
  EXPECT_FALSE(PanelShown());
  overlays.Resume();
  Run(17);
  EXPECT_TRUE(PanelShown());
  EXPECT_EQ(overlays.GetTargetState(), OverlayMan::kState_Shown);
  Run(520);
  EXPECT_EQ(overlays.GetState(), OverlayMan::kState_Shown);
  EXPECT_STREQ(overlays.GetCurrent()->m_Title.c_str(), "first");
}

TEST_F(OverlayManTest, ASecondServiceIsReportedAndLeavesTheFirstInPlace) {
  OverlayMan& first = Start();
  // Collects the assertion raised by the second constructor so that the test can look for its
  // expression.
  QebAssertCapture capture;
  QebPtr<OverlayMan> pSecond = new OverlayMan;
  EXPECT_TRUE(capture.HasExpression("spTheInstance == 0"));
  EXPECT_EQ(OverlayMan::GetInstance(), &first);
  // Destroying the second service must not clear the instance pointer, which still belongs to the
  // first.
  pSecond = nullptr;
  EXPECT_EQ(OverlayMan::GetInstance(), &first);
}

}  // namespace
