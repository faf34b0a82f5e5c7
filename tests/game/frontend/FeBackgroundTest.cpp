// The front-end background: the theme meshes by index, the requests served
// at the next update (loading both meshes, or only the background one in a
// match), the transition animations queued one at a time on the background
// mesh, and the depth-of-field blocks read from their script.
#include <gtest/gtest.h>

#include <string>

#include "game/app/GameState.h"
#include "game/frontend/FeBackground.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/stream/IXStorage.h"
#include "qeb/stream/XMultiStorage.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "qeb/xrm/SceneLayer.h"
#include "tests/game/frontend/FeTestSupport.h"
#include "tests/game/render/BaseMeshTestMesh.h"
#include "tests/qeb/xrm/XrmBundleTestSupport.h"
#include "tests/qeb/xrm/XrmTestKind.h"
#include "tests/support/SourceData.h"

namespace {

// A started manager with the background's layer and two clip meshes (the
// theme's with a looped clip of the given name, the background's with an
// opening clip of the given name, when named).
struct BackgroundTestManager {
  explicit BackgroundTestManager(const char* pszThemeClip = nullptr, const char* pszOpeningClip = nullptr) {
    xrmbundletest::StartClasses();
    XGraphicalResourceManager::RegisterKindPool(kRDT_Mesh, &XMeshDescriptor::GetPool());
    scope.pGrm->SetMaxInstances(kRDT_Mesh, 4);
    scope.Start();
    auto* pLayer = new SceneLayer;
    pLayer->SetName(FeBackground::kPass);
    scope.pScript->AddLayer(pLayer);
    scope.pScript->RenumberLayers();
    scope.pGrm->RegisterDescriptor(BaseMeshTestClipMesh("BG_FactoryTheme_01", pszThemeClip));
    scope.pGrm->RegisterDescriptor(BaseMeshTestClipMesh("BG_TestBackground", pszOpeningClip));
  }
  ~BackgroundTestManager() { FeBackground::ReleaseMeshes(); }
  xrmtest::GrmTestScope scope;
};

class FeBackgroundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_iStateBefore = GameState::GetInstance()->GetRequestedState();
    QebScript::Datum::InitSystem();
    FeBackground::Shutdown();
    FeBackground::Init();
    FeBackground::Update();
  }
  void TearDown() override {
    FeBackground::Shutdown();
    GameState::GetInstance()->RequestState(m_iStateBefore);
  }
  void InMatch(bool bInMatch) { GameState::GetInstance()->RequestState(bInMatch ? kGameState_InMatch : 0); }
  int32_t m_iStateBefore = 0;
};

TEST_F(FeBackgroundTest, ThemeMeshesAreNamedByIndexAndAnyOtherIndexIsReported) {
  const char* const kNames[] = {"BG_FactoryTheme_01", "BG_FactoryExteriorTheme_02", "BG_WeaponsTestSiteTheme_03",
                                "GreenPastures_unknown"};
  QebAssertCapture asserts;
  for (int32_t i = 0; i < FeBackground::kMaxBackgroundThemes; ++i)
    EXPECT_STREQ(FeBackground::GetThemeMeshName(i), kNames[i]) << i;
  EXPECT_EQ(asserts.Count(), 0u);
  for (int32_t i : {4, -1}) {
    asserts.Clear();
    EXPECT_STREQ(FeBackground::GetThemeMeshName(i), "") << i;
    EXPECT_TRUE(asserts.HasExpression("(theme>=0) && (theme<kMaxBackgroundThemes)")) << i;
  }
}

TEST_F(FeBackgroundTest, WithoutItsMeshPlayingAnAnimationDoesNothing) {
  QebAssertCapture asserts;
  FeBackground::PlayAnimation("On");
  FeBackground::PlayAnimation("Flip1");
  EXPECT_EQ(FeBackground::GetNextAnimIndex(), -1);
  EXPECT_FALSE(FeBackground::IsAnimating());
  EXPECT_EQ(asserts.Count(), 0u);
}

TEST_F(FeBackgroundTest, AThemeChosenInAMatchLoadsOnlyAtTheNextStart) {
  InMatch(true);
  FeBackground::SetTheme(0, "BG_TestBackground");
  EXPECT_STREQ(FeBackground::GetThemeMesh(), "BG_FactoryTheme_01");
  EXPECT_STREQ(FeBackground::GetBackgroundMesh(), "BG_TestBackground");
  EXPECT_EQ(FeBackground::GetRequest(), 0u);
  FeBackground::Start(nullptr);
  EXPECT_EQ(FeBackground::GetRequest(), FeBackground::kRequest_LoadBackground);
  InMatch(false);
  FeBackground::SetMeshes("A", "B");
  EXPECT_EQ(FeBackground::GetRequest(), FeBackground::kRequest_Release | FeBackground::kRequest_Load);
  FeBackground::Start(nullptr);
  EXPECT_EQ(FeBackground::GetRequest(), FeBackground::kRequest_Load);
  FeBackground::Stop();
  EXPECT_EQ(FeBackground::GetRequest(), FeBackground::kRequest_Release);
  FeBackground::Update();
  EXPECT_EQ(FeBackground::GetRequest(), 0u);
  // A name past the buffer is cut to it.
  const std::string strLong(300, 'x');
  FeBackground::SetMeshes(strLong.c_str(), "");
  EXPECT_EQ(std::string(FeBackground::GetThemeMesh()).size(), FeBackground::kMaxNameLength - 1);
}

TEST_F(FeBackgroundTest, TransitionAnimationsPlayOneAtATimeAndASecondQueuedOneIsDropped) {
  BackgroundTestManager manager;
  InMatch(false);
  FeBackground::SetTheme(0, "BG_TestBackground");
  FeBackground::Update();
  ASSERT_TRUE(FeBackground::HasThemeInstance());
  ASSERT_TRUE(FeBackground::HasBackgroundInstance());
  XVector3f position, scale, rotation;
  FeBackground::GetBackgroundPlacement(position, scale, rotation);
  EXPECT_FLOAT_EQ(position.x, 271.0f);
  EXPECT_FLOAT_EQ(scale.y, 22.5f);
  EXPECT_FLOAT_EQ(rotation.y, 0.16580628f);

  QebAssertCapture asserts;
  FeBackground::PlayAnimation("Walk");
  const int32_t iWalk = FeBackground::GetNextAnimIndex();
  EXPECT_NE(iWalk, -1);
  FeBackground::PlayAnimation("Jump");
  EXPECT_TRUE(asserts.HasExpression("g_NextAnimIndex == (~0)"));
  EXPECT_EQ(FeBackground::GetNextAnimIndex(), iWalk);
  FeBackground::Update();
  EXPECT_TRUE(FeBackground::IsAnimating());
  EXPECT_EQ(FeBackground::GetNextAnimIndex(), -1);
  // A name the mesh does not have queues nothing.
  asserts.Clear();
  FeBackground::PlayAnimation("NoSuchClip");
  EXPECT_EQ(FeBackground::GetNextAnimIndex(), -1);
  // Stop lets both meshes go at the next update.
  FeBackground::Stop();
  FeBackground::Update();
  EXPECT_FALSE(FeBackground::HasThemeInstance());
  EXPECT_FALSE(FeBackground::HasBackgroundInstance());
  EXPECT_FALSE(FeBackground::IsAnimating());
}

// The clips follow the UI's ticks and nothing else: the graphical update
// pass, whose step is the frame's time, leaves both meshes where they are;
// the theme's looped "Go" is at ticks / 60 s, and a transition ends after
// its length in ticks, whatever time the frames took.
TEST_F(FeBackgroundTest, BothMeshesClipsRunOnTheUiTicksAndNotOnTheFramesClock) {
  BackgroundTestManager manager("Go", "On");
  InMatch(false);
  FeTestSupport::uiclock::g_uTicks = 1000;
  FeBackground::SetUiTickSource(&FeTestSupport::uiclock::Ticks);
  manager.scope.pGrm->SetClock(&FeTestSupport::uiclock::FrameClock);
  FeBackground::SetTheme(0, "BG_TestBackground");
  FeBackground::Update();
  ASSERT_TRUE(FeBackground::HasThemeInstance());
  EXPECT_FLOAT_EQ(FeBackground::GetThemeTime(), 0.0f);

  // Frames that take seconds each, with no UI tick between them.
  for (int i = 0; i < 3; ++i) {
    FeTestSupport::uiclock::g_fFrameClock += 5.0f;
    manager.scope.pGrm->Update(0.0f);
    FeBackground::Update();
  }
  EXPECT_FLOAT_EQ(FeBackground::GetThemeTime(), 0.0f);
  EXPECT_FLOAT_EQ(FeBackground::GetBackgroundTime(), 0.0f);

  // 30 ticks, in steps of one and of several.
  for (uint32_t uStep : {1u, 1u, 8u, 20u}) {
    FeTestSupport::uiclock::g_uTicks += uStep;
    FeTestSupport::uiclock::g_fFrameClock += 0.25f;
    manager.scope.pGrm->Update(0.0f);
    FeBackground::Update();
  }
  EXPECT_NEAR(FeBackground::GetThemeTime(), 0.5f, 1e-5f);
  EXPECT_NEAR(FeBackground::GetBackgroundTime(), 0.5f, 1e-5f);

  // "Walk" lasts 1.5 s: 90 ticks, however the frames fall.
  FeBackground::PlayAnimation("Walk");
  FeBackground::Update();
  ASSERT_TRUE(FeBackground::IsAnimating());
  FeTestSupport::uiclock::g_uTicks += 89;
  FeTestSupport::uiclock::g_fFrameClock += 100.0f;
  manager.scope.pGrm->Update(0.0f);
  FeBackground::Update();
  EXPECT_TRUE(FeBackground::IsAnimating());
  FeTestSupport::uiclock::g_uTicks += 2;
  FeBackground::Update();
  FeBackground::Update();
  EXPECT_FALSE(FeBackground::IsAnimating());

  manager.scope.pGrm->SetClock(nullptr);
  FeBackground::SetUiTickSource(nullptr);
}

// Init reads the game's own depth-of-field script from the boot scripts'
// folder: the title's and the menu's blocks with their focal distances.
// Without the folder the script is reported missing and both stay empty.
TEST_F(FeBackgroundTest, InitReadsTheGamesDepthOfFieldScript) {
  {
    QebAssertCapture asserts;
    FeBackground::Init();
    EXPECT_TRUE(asserts.HasExpression("pDofDatum != 0"));
    EXPECT_EQ(FeBackground::GetTitleDof(), nullptr);
    EXPECT_EQ(FeBackground::GetMenuDof(), nullptr);
  }
  {
    const FeTestSupport::ScopedBootScripts bootScripts;
    QebAssertCapture asserts;
    FeBackground::Init();
    EXPECT_EQ(asserts.Count(), 0u);
    ASSERT_NE(FeBackground::GetTitleDof(), nullptr);
    ASSERT_NE(FeBackground::GetMenuDof(), nullptr);
    const QebScript::Datum* pTitle = FeBackground::GetTitleDof()->FindChild("FocalDistance");
    const QebScript::Datum* pMenu = FeBackground::GetMenuDof()->FindChild("FocalDistance");
    ASSERT_NE(pTitle, nullptr);
    ASSERT_NE(pMenu, nullptr);
    EXPECT_STREQ(pTitle->GetValueText(), "300.0");
    EXPECT_STREQ(pMenu->GetValueText(), "160.0");
  }
  FeBackground::Shutdown();
}

TEST_F(FeBackgroundTest, TheDepthOfFieldBlocksAreReadOrReportedMissing) {
  const struct {
    const char* pszText;
    bool bTitle;
    bool bMenu;
  } kCases[] = {
      {"FrontendDOF = { Title = { Near = 1.0; } Menu = { Near = 2.0; } }", true, true},
      {"FrontendDOF = { Title = { Near = 1.0; } }", true, false},
      {"", false, false},
      {"FrontendDOF = { Title = { Near = ", false, false},
  };
  for (const auto& c : kCases) {
    QebAssertCapture asserts;
    const bool bRead =
        FeBackground::LoadDof("FrontendDOF.txt", c.pszText, static_cast<uint32_t>(std::string(c.pszText).size()));
    EXPECT_EQ(bRead, c.bTitle && c.bMenu) << c.pszText;
    EXPECT_EQ(FeBackground::GetTitleDof() != nullptr, c.bTitle) << c.pszText;
    EXPECT_EQ(FeBackground::GetMenuDof() != nullptr, c.bMenu) << c.pszText;
    if (!c.bMenu) {
      EXPECT_TRUE(asserts.HasExpression("g_pMenuScreenDof != 0")) << c.pszText;
    }
  }
}

}  // namespace
