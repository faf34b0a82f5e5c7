// The editor's 3-D view without a GL context (offscreen platform): the render
// set-up against scene scripts that lack one piece each, the zoom steps both
// ways with the centre kept, the cameras' frustums, the pan with its glide,
// clamps and rate scaling, the status text, and selection and dragging.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointF>
#include <cmath>
#include <iterator>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "common/worldsystem/IWS_RSGEntityDelegate.h"
#include "common/worldsystem/WSRM_Resource.h"
#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WSRM_ThemeManager.h"
#include "common/worldsystem/WS_SGNodePrefab.h"
#include "common/worldsystem/WS_SceneGraph.h"
#include "common/worldsystem/WS_RSGNodeEntity.h"
#include "common/worldsystem/WS_SGNodeBase.h"
#include "common/worldsystem/WS_SGNodePlacement.h"
#include "common/worldsystem/WS_SilhouetteRenderer.h"
#include "common/worldsystem/WS_System.h"
#include "editor/WE_EditorView.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "qeb/xsogl/XPrimitiveSystem.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/support/SourceData.h"

namespace {

// Every pass and layer the view looks for; each test case drops one line.
const std::vector<std::string> kScriptLines = {
    "Define Pass 'BackgroundPass' Using Canvas None Opaque { 'WS_Background' }",
    "Define Pass 'WaterPassBack' Using Canvas None Transparent { 'DRL_WaterLayer' }",
    "Define Pass 'WorldEditor' Using Canvas None Transparent { 'PPL_EDITOR_1' 'PPL_EDITOR_2' 'PPL_EDITOR_3' }",
    "Define Pass 'FishTankPass' Using Canvas None Transparent { 'FishTank' }",
    "Define Pass 'WaterPassFront' Using Canvas None Transparent { 'DRL_WaterLayer' 'DRL_FishTank' }",
    "Define Pass 'WE_PostProcess' Using Canvas None Transparent { 'PPL_EDITOR_4' 'PPL_EDITOR_5' }",
};

SceneScript* MakeScript(const std::vector<std::string>& lines) {
  auto* pScript = new SceneScript(1024, 768);
  pScript->AddRef();
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  EXPECT_EQ(pScript->Parse(text.c_str()), 0) << text;
  return pScript;
}

class WE_EditorViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    float* b = WS_System::GetInstance()->GetWorldInfo().m_WorldBounds;
    b[0] = -4096.0f;
    b[1] = 2048.0f;
    b[2] = 4096.0f;
    b[3] = -2048.0f;
    m_pView = std::make_unique<WE_EditorView>(nullptr, nullptr);
  }
  void TearDown() override {
    m_pView.reset();
    // The world keeps the layers the set-up found: the script goes with them.
    WS_System* pWorld = WS_System::GetInstance();
    for (int32_t i = 0; i < WS_System::WS_SS_LAYER_MAX; ++i) pWorld->SetSceneLayer(i, nullptr);
    float* b = pWorld->GetWorldInfo().m_WorldBounds;
    b[0] = b[1] = 0.0f;
    b[2] = b[3] = 1.0f;
    if (m_pScript) m_pScript->Release();
  }
  // A view set up on the full script with a 1024 x 768 viewport.
  void SetUpView() {
    m_pScript = MakeScript(kScriptLines);
    ASSERT_TRUE(m_pView->SetUpFromScript(m_pScript));
    for (int i = 0; i < static_cast<int>(WE_EditorView::eRenderingPasses::eCount); ++i)
      m_pView->GetScenePass(static_cast<WE_EditorView::eRenderingPasses>(i))->SetViewport(0, 0, 1024, 768);
    m_pView->SetProjections();
    m_pView->PlaceCameras();
  }
  QPointF World(QPointF p) {
    m_pView->ScreenToWorld(p);
    return p;
  }

  shelltest::OffscreenApp m_Qt;
  std::unique_ptr<WE_EditorView> m_pView;
  SceneScript* m_pScript = nullptr;
};

TEST_F(WE_EditorViewTest, ReadsTheWorldSizeAndStartsAtTheDefaultCamera) {
  EXPECT_EQ(m_pView->objectName(), QStringLiteral("EditorView"));
  EXPECT_FLOAT_EQ(m_pView->GetWorldWidth(), 8192.0f);
  EXPECT_FLOAT_EQ(m_pView->GetWorldHeight(), 4096.0f);
  EXPECT_FLOAT_EQ(m_pView->GetZoom(), 23.0f);
  EXPECT_FALSE(m_pView->IsRenderSetupDone());
}

// Each missing piece reports its own assertion and leaves the set-up to a
// later paint, which completes it without looking again for what it found.
TEST_F(WE_EditorViewTest, SetUpNamesEachMissingPieceAndCompletesLater) {
  struct Case {
    const char* pszDrop;  // the start of the line left out
    const char* pszAssertion;
  };
  const Case cases[] = {
      {"Define Pass 'WorldEditor'", "m_ScenePasses[(int)eRenderingPasses::eScene]"},
      {"Define Pass 'WaterPassBack'", "m_ScenePasses[(int)eRenderingPasses::eWaterBack]"},
      {"Define Pass 'FishTankPass'", "m_ScenePasses[(int)eRenderingPasses::eFishTank]"},
      {"Define Pass 'WaterPassFront'", "m_ScenePasses[(int)eRenderingPasses::eWaterFront]"},
      {"Define Pass 'WE_PostProcess'", "m_ScenePasses[(int)eRenderingPasses::ePostProcess]"},
      {"Define Pass 'BackgroundPass'", "m_ScenePasses[(int)eRenderingPasses::eBackground]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszDrop);
    WE_EditorView view(nullptr, nullptr);
    std::vector<std::string> lines;
    for (const std::string& line : kScriptLines)
      if (line.rfind(c.pszDrop, 0) != 0) lines.push_back(line);
    SceneScript* pPartial = MakeScript(lines);
    {
      QebAssertCapture asserts;
      EXPECT_FALSE(view.SetUpFromScript(pPartial));
      EXPECT_TRUE(asserts.HasExpression(c.pszAssertion));
      EXPECT_EQ(asserts.Count(), 1u);
    }
    EXPECT_FALSE(view.IsRenderSetupDone());
    IXCamera* pCamera = view.GetCamera3D();
    ASSERT_NE(pCamera, nullptr);
    // A script with everything: the set-up completes, the camera made
    // before is kept.
    SceneScript* pFull = MakeScript(kScriptLines);
    {
      QebAssertCapture asserts;
      EXPECT_TRUE(view.SetUpFromScript(pFull));
      EXPECT_EQ(asserts.Count(), 0u);
    }
    EXPECT_TRUE(view.IsRenderSetupDone());
    EXPECT_EQ(view.GetCamera3D(), pCamera);
    EXPECT_NE(view.GetGridLayer(), -1);
    EXPECT_NE(view.GetGuiLayer(), -1);
    for (int32_t i = 0; i < WS_System::WS_SS_LAYER_MAX; ++i) WS_System::GetInstance()->SetSceneLayer(i, nullptr);
    pPartial->Release();
    pFull->Release();
  }
}

TEST_F(WE_EditorViewTest, SetUpNamesMissingLayers) {
  struct Case {
    const char* pszFrom;
    const char* pszTo;
    const char* pszAssertion;
  };
  const Case cases[] = {
      {"'PPL_EDITOR_2' ", "", "pWorldLayer1 && pWorldLayer2 && pWorldLayer3"},
      {"{ 'WS_Background' }", "{ 'Other' }", "pWaterLayerBack && pWaterLayerFront && pBackgroundLayer"},
      {"{ 'PPL_EDITOR_4' 'PPL_EDITOR_5' }", "{ 'PPL_EDITOR_5' }", "pGridLayer"},
      {"{ 'PPL_EDITOR_4' 'PPL_EDITOR_5' }", "{ 'PPL_EDITOR_4' }", "pGuiLayer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszAssertion);
    WE_EditorView view(nullptr, nullptr);
    std::vector<std::string> lines = kScriptLines;
    for (std::string& line : lines)
      if (auto at = line.find(c.pszFrom); at != std::string::npos) line.replace(at, std::strlen(c.pszFrom), c.pszTo);
    SceneScript* pScript = MakeScript(lines);
    QebAssertCapture asserts;
    EXPECT_FALSE(view.SetUpFromScript(pScript));
    EXPECT_TRUE(asserts.HasExpression(c.pszAssertion));
    EXPECT_FALSE(view.IsRenderSetupDone());
    for (int32_t i = 0; i < WS_System::WS_SS_LAYER_MAX; ++i) WS_System::GetInstance()->SetSceneLayer(i, nullptr);
    pScript->Release();
  }
}

TEST(WE_EditorViewZoomTest, WheelStepsBothWaysStopAtTheEnds) {
  std::vector<float> in;
  for (float z = 23.0f;;) {
    const float next = WE_EditorView::NextZoom(z, 1);
    if (next == z) break;
    in.push_back(next);
    z = next;
    ASSERT_LT(in.size(), 200u);
  }
  std::vector<float> expected;
  for (int i = 22; i >= 1; --i) expected.push_back(static_cast<float>(i));
  for (int i = 19; i >= 1; --i) expected.push_back(0.05f * static_cast<float>(i));
  for (int i = 9; i >= 1; --i) expected.push_back(0.005f * static_cast<float>(i));
  ASSERT_EQ(in.size(), expected.size());
  for (size_t i = 0; i < in.size(); ++i) EXPECT_NEAR(in[i], expected[i], 1e-4f) << "step " << i;
  EXPECT_FLOAT_EQ(WE_EditorView::NextZoom(0.005f, 1), 0.005f);

  std::vector<float> out;
  for (float z = 0.005f;;) {
    const float next = WE_EditorView::NextZoom(z, -1);
    if (next == z) break;
    out.push_back(next);
    z = next;
    ASSERT_LT(out.size(), 200u);
  }
  expected.clear();
  for (int i = 0; i < 19; ++i) expected.push_back(0.055f + 0.05f * static_cast<float>(i));
  for (int i = 1; i <= 30; ++i) expected.push_back(static_cast<float>(i));
  ASSERT_EQ(out.size(), expected.size());
  for (size_t i = 0; i < out.size(); ++i) EXPECT_NEAR(out[i], expected[i], 1e-4f) << "step " << i;
  EXPECT_FLOAT_EQ(WE_EditorView::NextZoom(30.0f, -1), 30.0f);
  EXPECT_FLOAT_EQ(WE_EditorView::NextZoom(7.0f, 0), 7.0f);
}

TEST_F(WE_EditorViewTest, CamerasHaveTheirFrustumsAndDistance) {
  SetUpView();
  const XCameraFrustum& f = m_pView->GetCamera3D()->GetFrustum();
  EXPECT_FLOAT_EQ(f.fLeft, -0.1821251f);
  EXPECT_FLOAT_EQ(f.fRight, 0.1821251f);
  EXPECT_FLOAT_EQ(f.fTop, 0.1821251f / (512.0f / 384.0f));
  EXPECT_FLOAT_EQ(f.fBottom, -0.1821251f / (512.0f / 384.0f));
  EXPECT_FLOAT_EQ(f.fNear, 20.0f);
  EXPECT_FLOAT_EQ(f.fFar, 100000.0f);
  EXPECT_EQ(f.bOrthographic, 0);
  const XCameraFrustum& g = m_pView->GetGUICamera()->GetFrustum();
  EXPECT_FLOAT_EQ(g.fLeft, -512.0f);
  EXPECT_FLOAT_EQ(g.fRight, 512.0f);
  EXPECT_FLOAT_EQ(g.fBottom, -384.0f);
  EXPECT_FLOAT_EQ(g.fTop, 384.0f);
  EXPECT_FLOAT_EQ(g.fNear, -1.0f);
  EXPECT_FLOAT_EQ(g.fFar, 1.0f);
  EXPECT_EQ(g.bOrthographic, 1);
  EXPECT_FLOAT_EQ(std::fabs(m_pView->GetCamera3D()->GetViewMatrix().m43), 23000.0f);
  // The right edge of the view at the default zoom: the frustum's half
  // width at the level's distance.
  const QPointF right = World(QPointF(1024, 384));
  EXPECT_NEAR(right.x(), 23000.0 * 0.1821251, 0.5);
  EXPECT_NEAR(right.y(), 0.0, 0.01);
}

TEST_F(WE_EditorViewTest, TheCentreStaysUnderTheCentreAtEveryWheelStep) {
  SetUpView();
  m_pView->SetCameraPos(1000.0f, -500.0f, 0.0f);
  m_pView->PlaceCameras();
  const QPointF before = World(QPointF(512, 384));
  for (int i = 0; i < 60; ++i) {
    m_pView->WheelStep(i < 40 ? 120 : -120);
    const QPointF now = World(QPointF(512, 384));
    EXPECT_NEAR(now.x(), before.x(), 0.05) << "step " << i << " zoom " << m_pView->GetZoom();
    EXPECT_NEAR(now.y(), before.y(), 0.05) << "step " << i;
  }
}

TEST(WE_EditorViewTextTest, StatusTextTruncatesTowardsZero) {
  EXPECT_EQ(WE_EditorView::WorldPositionText(0.0f, 0.0f), "World Position X : 0 Y : 0");
  EXPECT_EQ(WE_EditorView::WorldPositionText(12.9f, -7.9f), "World Position X : 12 Y : -7");
  EXPECT_EQ(WE_EditorView::WorldPositionText(-0.5f, 0.99f), "World Position X : 0 Y : 0");
  EXPECT_EQ(WE_EditorView::WorldPositionText(-4096.0f, 2047.6f), "World Position X : -4096 Y : 2047");
}

TEST_F(WE_EditorViewTest, TheDefaultCameraShowsTheOriginAtTheCentre) {
  SetUpView();
  const QPointF centre = World(QPointF(512, 384));
  EXPECT_EQ(WE_EditorView::WorldPositionText(static_cast<float>(centre.x()), static_cast<float>(centre.y())),
            "World Position X : 0 Y : 0");
}

TEST(WE_EditorViewGlideTest, DecaysByTheRateAndStops) {
  struct Case {
    float fRate, fSpeed, fExpected;
  };
  const Case cases[] = {
      {60.0f, 10.0f, 8.0f},   // 20 % at 60 frames per second
      {30.0f, 10.0f, 6.0f},   // 40 % at 30
      {120.0f, 10.0f, 9.0f},  // 10 % at 120
      {60.0f, 0.125f, 0.0f},  // 0.1 and below stops
      {0.0f, 10.0f, 10.0f},   // no measured rate yet: unchanged
  };
  for (const Case& c : cases) {
    float x = c.fSpeed, y = -c.fSpeed;
    WE_EditorView::DecayPanSpeed(x, y, c.fRate);
    EXPECT_NEAR(x, c.fExpected, 1e-5f) << c.fRate;
    EXPECT_NEAR(y, -c.fExpected, 1e-5f) << c.fRate;
  }
  // A glide at 60 frames per second comes to rest.
  float x = 50.0f, y = 0.0f;
  int iFrames = 0;
  while (x != 0.0f && iFrames < 100) {
    WE_EditorView::DecayPanSpeed(x, y, 60.0f);
    ++iFrames;
  }
  EXPECT_EQ(iFrames, 28);
}

TEST_F(WE_EditorViewTest, PanMovesByTheDeltaAndClampsKillTheGlide) {
  SetUpView();
  m_pView->SetFramesPerSecond(60.0f);
  // A middle-button drag step.
  m_pView->SetButtons(false, true);
  m_pView->SetPanDelta(-100.0f, 50.0f);
  m_pView->UpdateCameraPan();
  EXPECT_FLOAT_EQ(m_pView->GetCameraPos()[0], 100.0f);
  EXPECT_FLOAT_EQ(m_pView->GetCameraPos()[1], 50.0f);
  // Past the border: clamped, the glide stopped.
  m_pView->SetPan(30.0f, 30.0f, 1.0f, 0.0f);
  m_pView->SetPanDelta(-10000.0f, 10000.0f);
  m_pView->UpdateCameraPan();
  EXPECT_FLOAT_EQ(m_pView->GetCameraPos()[0], 4096.0f);
  EXPECT_FLOAT_EQ(m_pView->GetCameraPos()[1], 2048.0f);
  EXPECT_EQ(m_pView->GetPanSpeedX(), 0.0f);
  EXPECT_EQ(m_pView->GetPanSpeedY(), 0.0f);
  // The glide after the buttons are up: moves along the direction, decays.
  m_pView->SetButtons(false, false);
  m_pView->SetCameraPos(0.0f, 0.0f, 0.0f);
  m_pView->SetPan(10.0f, 10.0f, -1.0f, 0.0f);
  m_pView->UpdateCameraPan();
  EXPECT_FLOAT_EQ(m_pView->GetCameraPos()[0], 10.0f);
  EXPECT_FLOAT_EQ(m_pView->GetPanSpeedX(), 8.0f);
  // A glide into the border: the clamped axis stops, the other goes on.
  m_pView->SetCameraPos(-4090.0f, 0.0f, 0.0f);
  m_pView->SetPan(10.0f, 10.0f, 1.0f, 1.0f);
  m_pView->UpdateCameraPan();
  EXPECT_FLOAT_EQ(m_pView->GetCameraPos()[0], -4096.0f);
  EXPECT_FLOAT_EQ(m_pView->GetCameraPos()[1], 10.0f);
  EXPECT_EQ(m_pView->GetPanSpeedX(), 0.0f);
  EXPECT_FLOAT_EQ(m_pView->GetPanSpeedY(), 8.0f);
}

// Before the set-up has found the scene pass and the camera, a wheel step
// changes nothing and a screen point stays as it is.
TEST_F(WE_EditorViewTest, WithoutTheSetUpWheelAndConversionDoNothing) {
  m_pView->WheelStep(120);
  EXPECT_FLOAT_EQ(m_pView->GetZoom(), 23.0f);
  QPointF p(12.0, 34.0);
  m_pView->ScreenToWorld(p);
  EXPECT_EQ(p, QPointF(12.0, 34.0));
}

// A node added by a node maker becomes the only selection; a selection
// reset forgets the list without telling its nodes.
TEST_F(WE_EditorViewTest, ListenerSlotsSelectTheAddedNodeAndForgetTheList) {
  WS_SGNodePlacement a, b;
  m_pView->SelectNode(&a);
  m_pView->OnNodeAdded(&b);
  ASSERT_EQ(m_pView->GetSelection().size(), 1u);
  EXPECT_EQ(m_pView->GetSelection()[0].pNode, &b);
  EXPECT_FALSE(a.IsSelected());
  m_pView->OnNodeAdded(nullptr);
  EXPECT_EQ(m_pView->GetSelection().size(), 1u);
  m_pView->OnSelectionReset(false);
  EXPECT_TRUE(m_pView->GetSelection().empty());
  EXPECT_TRUE(b.IsSelected());
  b.SetSelected(false);
}

TEST_F(WE_EditorViewTest, HomeResetsTheCamera) {
  m_pView->SetCameraPos(10.0f, 20.0f, 0.0f);
  m_pView->SetZoom(0.5f);
  m_pView->ResetCamera();
  EXPECT_FLOAT_EQ(m_pView->GetCameraPos()[0], 0.0f);
  EXPECT_FLOAT_EQ(m_pView->GetCameraPos()[1], 0.0f);
  EXPECT_FLOAT_EQ(m_pView->GetZoom(), 23.0f);
}

class RecordingDelegate : public IWS_RSGEntityDelegate {
 public:
  void OnEntityMoved(float, float) override {}
  void OnEntitySelected() override { ++m_iSelects; }
  void OnEntityRemoved() override {}
  int m_iSelects = 0;
};

// A click while a pick is on its way is dropped: the renderer keeps the
// first request, whose answer reaches the view and is counted.
TEST_F(WE_EditorViewTest, AClickWhileAPickIsOnItsWayIsDropped) {
  WS_System* pWorld = WS_System::GetInstance();
  ASSERT_TRUE(pWorld->Initialise(WS_System::WS_MODE_BOTH, "", false));
  WS_SilhouetteRenderer* pSilhouettes = pWorld->GetSilhouetteRenderer();
  ASSERT_NE(pSilhouettes, nullptr);
  ASSERT_TRUE(pSilhouettes->IsIdle());
  m_pView->RequestPick(QPointF(10.0, 20.0), false);
  EXPECT_FALSE(pSilhouettes->IsIdle());
  m_pView->RequestPick(QPointF(300.0, 400.0), false);
  EXPECT_EQ(pSilhouettes->GetRequest().m_fMouseX, 10.0f);
  EXPECT_EQ(pSilhouettes->GetRequest().m_fMouseY, 20.0f);
  ASSERT_TRUE(pSilhouettes->GetRequest().m_Callback);
  WS_SGNodePlacement node;
  pSilhouettes->GetRequest().m_Callback(&node);
  EXPECT_EQ(m_pView->GetPicksAnswered(), 1u);
  ASSERT_EQ(m_pView->GetSelection().size(), 1u);
  EXPECT_EQ(m_pView->GetSelection()[0].pNode, &node);
  m_pView->ClearSelection();
  WS_System::DestroyInstance();
}

TEST_F(WE_EditorViewTest, PicksSelectOnlyUsableNodesAndControlAdds) {
  WS_SGNodePlacement a, b, hidden, inactive, locked;
  hidden.SetInvisible(true);
  locked.SetEditable(false);
  inactive.SetActive(false);
  m_pView->OnPicked(&a);
  ASSERT_EQ(m_pView->GetSelection().size(), 1u);
  EXPECT_TRUE(a.IsSelected());
  m_pView->OnPicked(&b);  // without Control: replaces
  ASSERT_EQ(m_pView->GetSelection().size(), 1u);
  EXPECT_FALSE(a.IsSelected());
  EXPECT_TRUE(b.IsSelected());
  for (WS_SGNodeBase* pNode : {static_cast<WS_SGNodeBase*>(&hidden), static_cast<WS_SGNodeBase*>(&inactive),
                               static_cast<WS_SGNodeBase*>(&locked)}) {
    m_pView->SelectNode(&a);
    m_pView->OnPicked(pNode);
    EXPECT_TRUE(m_pView->GetSelection().empty());
    EXPECT_FALSE(pNode->IsSelected());
  }
  m_pView->SelectNode(&a);
  m_pView->OnPicked(nullptr);  // empty space
  EXPECT_TRUE(m_pView->GetSelection().empty());
  // A node is listed once.
  m_pView->SelectNode(&a);
  m_pView->SelectNode(&a);
  EXPECT_EQ(m_pView->GetSelection().size(), 1u);
  QebAssertCapture asserts;
  EXPECT_FALSE(m_pView->SelectNode(nullptr));
  EXPECT_TRUE(asserts.HasExpression("pItem != NULL"));
}

TEST_F(WE_EditorViewTest, OnlyImportedLandscapeMovesWhenDragged) {
  SetUpView();
  WS_SGNodePlacement land, other;
  land.SetName("ImportedLandscape");
  other.SetName("Placement[1]");
  land.SetPosition2D(100.0f, 50.0f);
  other.SetPosition2D(10.0f, 10.0f);
  m_pView->SelectNode(&land);
  m_pView->SelectNode(&other);
  // Button up: the start positions follow the nodes.
  m_pView->UpdateSelectionDrag();
  // A drag of 100 pixels to the right at the default zoom.
  m_pView->SetButtons(true, false);
  m_pView->SetMousePositions(QPointF(512, 384), QPointF(512, 384));
  m_pView->UpdateSelectionDrag();
  EXPECT_FALSE(m_pView->IsSelectionMoved());
  m_pView->SetMousePositions(QPointF(512, 384), QPointF(612, 384));
  m_pView->UpdateSelectionDrag();
  EXPECT_TRUE(m_pView->IsSelectionMoved());
  const float fPerPixel = 23000.0f * 0.1821251f / 512.0f;
  EXPECT_NEAR(land.GetPosition2D().x, 100.0f + 100.0f * fPerPixel, 0.5f);
  EXPECT_NEAR(land.GetPosition2D().y, 50.0f, 0.01f);
  EXPECT_FLOAT_EQ(other.GetPosition2D().x, 10.0f);
  m_pView->OnLeftReleased();
  EXPECT_FALSE(m_pView->IsSelectionMoved());
}

TEST_F(WE_EditorViewTest, SelectingAnEntityTellsItsDelegate) {
  RecordingDelegate delegate;
  WS_RSGNodeEntity entity;
  entity.SetDelegate(&delegate);
  m_pView->SelectNode(&entity);
  EXPECT_EQ(delegate.m_iSelects, 1);
  m_pView->ClearSelection();
  EXPECT_FALSE(entity.IsSelected());
  entity.SetDelegate(nullptr);
}

}  // namespace

namespace {

std::string ReadText(const std::string& strPath) {
  std::ifstream in(strPath, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The editor's script, read after the game's, gives the view everything its
// set-up looks for.
TEST(WE_EditorViewScriptTest, TheEditorScriptCompletesTheGameScript) {
  shelltest::OffscreenApp qt;
  const std::string strScripts = std::string(test_support::SourceDataFolder()) + "/Scripts/";
  auto* pScript = new SceneScript(1024, 768);
  pScript->AddRef();
  ASSERT_EQ(pScript->Parse(ReadText(strScripts + "SceneScript.xss").c_str()), 0);
  EXPECT_EQ(pScript->FindPass("WorldEditor"), nullptr);
  const HRESULT hr = pScript->Parse(ReadText(strScripts + "EditorSceneScript.xss").c_str());
  EXPECT_EQ(hr, 0) << pScript->GetErrorLineBefore() << " >>> " << pScript->GetErrorLineAfter();
  ASSERT_NE(pScript->FindPass("EditorMouseSelection"), nullptr);
  EXPECT_FALSE(pScript->FindPass("EditorMouseSelection")->IsEnabled());
  {
    WE_EditorView view(nullptr, nullptr);
    QebAssertCapture asserts;
    EXPECT_TRUE(view.SetUpFromScript(pScript));
    EXPECT_EQ(asserts.Count(), 0u);
  }
  for (int32_t i = 0; i < WS_System::WS_SS_LAYER_MAX; ++i) WS_System::GetInstance()->SetSceneLayer(i, nullptr);
  pScript->Release();
}

}  // namespace

#include <QStatusBar>
#include <QtTest/QTest>

#include "editor/WE_EditorWindow.h"
#include "shell/QtShell_Editor.h"
#include "tests/editor/WE_MSTestSupport.h"

namespace {

// The editor window's own view, driven by Qt's events: the wheel zooms about
// the centre and a mouse move over the view writes the world position into
// the window's status bar.
TEST(WE_EditorViewWindowTest, TheWheelZoomsAndTheStatusBarShowsTheWorldPosition) {
  shelltest::OffscreenApp qt;
  auto pData = std::make_unique<wemstest::DataRoot>();
  QtShell_Editor editor;
  ASSERT_TRUE(editor.Initialise(1, test_support::SourceDataFolder(), false));
  {
    WE_EditorWindow window(editor);
    window.Initialise();
    window.CreateDocks();
    auto* pView = qobject_cast<WE_EditorView*>(window.GetEditorView());
    ASSERT_NE(pView, nullptr);
    EXPECT_EQ(pView->objectName(), QStringLiteral("EditorView"));
    SceneScript* pScript = MakeScript(kScriptLines);
    ASSERT_TRUE(pView->SetUpFromScript(pScript));
    window.resize(1100, 900);
    window.show();
    QCoreApplication::processEvents();
    const int w = pView->width(), h = pView->height();
    for (int i = 0; i < static_cast<int>(WE_EditorView::eRenderingPasses::eCount); ++i)
      pView->GetScenePass(static_cast<WE_EditorView::eRenderingPasses>(i))
          ->SetViewport(0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h));
    pView->SetProjections();
    pView->PlaceCameras();
    // Three notches in, one out.
    for (int iDelta : {120, 120, 120, -120}) {
      QWheelEvent wheel(QPointF(w / 2, h / 2), pView->mapToGlobal(QPoint(w / 2, h / 2)), QPoint(), QPoint(0, iDelta),
                        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
      QCoreApplication::sendEvent(pView, &wheel);
    }
    EXPECT_FLOAT_EQ(pView->GetZoom(), 21.0f);
    // The centre of the view, with the camera at the origin.
    QTest::mouseMove(pView, QPoint(w / 2, h / 2));
    QCoreApplication::processEvents();
    // Within the world's size of the pixel (the view's centre falls between
    // pixels when its size is odd).
    const float fPerPixel = 21000.0f * WE_EditorView::c_fFrustumHalf / (static_cast<float>(w) / 2.0f);
    const QString centre = window.statusBar()->currentMessage();
    ASSERT_TRUE(centre.startsWith(QStringLiteral("World Position X : "))) << centre.toStdString();
    EXPECT_LE(std::abs(centre.section(QLatin1Char(' '), 4, 4).toInt()), static_cast<int>(fPerPixel) + 1)
        << centre.toStdString();
    EXPECT_LE(std::abs(centre.section(QLatin1Char(' '), 7, 7).toInt()), static_cast<int>(fPerPixel) + 1)
        << centre.toStdString();
    // Half the view's width to the left: the frustum's half width at the
    // level's distance, negative.
    QTest::mouseMove(pView, QPoint(0, h / 2));
    QCoreApplication::processEvents();
    const int iExpected = static_cast<int>(-21000.0f * WE_EditorView::c_fFrustumHalf);
    const QString text = window.statusBar()->currentMessage();
    EXPECT_TRUE(text.startsWith(QStringLiteral("World Position X : -"))) << text.toStdString();
    const int iShown = text.section(QLatin1Char(' '), 4, 4).toInt();
    EXPECT_NEAR(iShown, iExpected, static_cast<int>(fPerPixel) + 1) << text.toStdString();
    window.hide();
    for (int32_t i = 0; i < WS_System::WS_SS_LAYER_MAX; ++i) WS_System::GetInstance()->SetSceneLayer(i, nullptr);
    pScript->Release();
  }
  editor.Shutdown();
}

}  // namespace

// Node creation names each kind by its own index (the runtime kinds with a
// space before the bracket), selects the new node alone, and answers null
// for a theme or unknown type; a prefab that cannot be loaded leaves no node.
TEST_F(WE_EditorViewTest, CreatedNodesAreNamedByKindAndIndex) {
  WS_System* pWorld = WS_System::GetInstance();
  ASSERT_TRUE(pWorld->Initialise(WS_System::WS_MODE_EDITOR, "", false));
  WSRM_System::GetInstance();
  WS_SceneGraph* pGraph = pWorld->GetCurrentSceneGraph();
  ASSERT_NE(pGraph, nullptr);
  m_pView->SetShowsMessageBoxes(false);
  struct Case {
    uint16_t uType;
    const char* pszName;
  };
  const Case cases[] = {
      {WS_TYPE_NODE_PLACEMENT, "Placement[%d]"},   {WS_TYPE_NODE_BRANCH, "Branch[%d]"},
      {WS_TYPE_NODE_LAYER, "Layer[%d]"},           {WS_TYPE_NODE_GROUP, "Group[%d]"},
      {WS_TYPE_NODE_RANDOM, "Random[%d]"},         {WS_TYPE_NODE_RANDOM_START, "Random Start[%d]"},
      {WS_TYPE_NODE_TRIGGER, "Trigger [%d]"},      {WS_TYPE_NODE_PARTICLE, "Particle [%d]"},
      {WS_TYPE_NODE_SOUND, "Sound [%d]"},          {WS_TYPE_NODE_TEXT, "Text [%d]"},
      {WS_TYPE_NODE_QEB_OBJECT, "QebObject [%d]"}, {WS_TYPE_NODE_DRESSING, "Dressing[%d]"},
      {WS_TYPE_NODE_DECAL, "Decal[%d]"},           {WS_TYPE_NODE_TEXTURE, "Texture[%d]"},
      {WS_TYPE_NODE_EXCLUSION, "Exclusion[%d]"},
  };
  for (const Case& c : cases) {
    const XID kind(c.uType, 0);
    WS_SGNodeBase* pNode = m_pView->CreateNodeFromResource(&kind, 12.0f, -34.0f, true, true);
    ASSERT_NE(pNode, nullptr) << c.pszName;
    char szExpected[64];
    std::snprintf(szExpected, sizeof szExpected, c.pszName, static_cast<int>(pNode->GetID().GetIndex()));
    EXPECT_STREQ(pNode->GetName(), szExpected);
    EXPECT_EQ(pNode->GetID().GetType(), c.uType);
    EXPECT_EQ(pGraph->FindNode(pNode->GetID().GetIndex()), pNode);
    ASSERT_EQ(m_pView->GetSelection().size(), 1u) << c.pszName;
    EXPECT_EQ(m_pView->GetSelection().front().pNode, pNode);
  }
  EXPECT_EQ(WE_EditorView::NodeNameFor(WS_TYPE_NODE_PLACEMENT, 7), "Placement[7]");
  EXPECT_EQ(WE_EditorView::NodeNameFor(WS_TYPE_NODE_TRIGGER, 7), "Trigger [7]");
  EXPECT_EQ(WE_EditorView::NodeNameFor(WS_TYPE_NODE_RANDOM_START, 7), "Random Start[7]");
  EXPECT_EQ(WE_EditorView::NodeNameFor(WS_TYPE_NODE_QEB_OBJECT, 7), "QebObject [7]");
  // A theme id or an unknown type: null, the graph and the selection as they were.
  const uint32_t uCount = pGraph->GetNodeCount();
  WS_SGNodeBase* pSelected = m_pView->GetSelection().front().pNode;
  for (const XID id : {XID(WS_TYPE_THEME, 1), XID(4321, 1)}) {
    EXPECT_EQ(m_pView->CreateNodeFromResource(&id, 0.0f, 0.0f, true, true), nullptr);
    EXPECT_EQ(pGraph->GetNodeCount(), uCount);
    ASSERT_EQ(m_pView->GetSelection().size(), 1u);
    EXPECT_EQ(m_pView->GetSelection().front().pNode, pSelected);
  }
  // A prefab id with no resource behind it: the half-made node is gone.
  {
    QebAssertCapture asserts;
    const XID prefab(RM_TYPE_PREFAB, 999);
    EXPECT_EQ(m_pView->CreateNodeFromResource(&prefab, 0.0f, 0.0f, true, true), nullptr);
    EXPECT_EQ(pGraph->GetNodeCount(), uCount);
    EXPECT_EQ(m_pView->GetLastMessage(), QStringLiteral("Failed to load this prefab!"));
  }
  // Removing by id empties the selection and frees the node.
  const XID removed = pSelected->GetID();
  m_pView->RemoveNodeById(removed, false);
  EXPECT_EQ(pGraph->FindNode(removed.GetIndex()), nullptr);
  EXPECT_TRUE(m_pView->GetSelection().empty());
  EXPECT_EQ(pGraph->GetNodeCount(), uCount - 1);
  pWorld->Shutdown();
}

// The cavern border follows the level's theme: only the first border prefab
// of a theme counts, a theme switch swaps the border, clearing the cavern
// flag removes it, and a second update adds nothing.
TEST_F(WE_EditorViewTest, TheCavernBorderFollowsTheThemeAndTheCavernFlag) {
  namespace fs = std::filesystem;
  const fs::path base = fs::absolute("we_editorview_cavern");
  fs::remove_all(base);
  fs::create_directories(base);
  for (const char* pszFile : {"Cavern_Border_A.pfb", "Cavern_Border_A2.pfb", "Cavern_Border_B.pfb"})
    std::ofstream(base / pszFile) << R"({"prefab": {"title": "Border", "version": 2.0},
        "scenegraph": {"nodeloop": 1}})";
  WSRM_System* pResources = WSRM_System::GetInstance();
  ASSERT_TRUE(pResources->InitialiseTables(2, base.c_str(), false, false));
  WSRM_ThemeManager& themes = pResources->GetThemeManager();
  const uint32_t uA = themes.AddTheme("Alpine"), uB = themes.AddTheme("Beach");
  ASSERT_NE(uA, 0u);
  ASSERT_NE(uB, 0u);
  const XID firstA(RM_TYPE_PREFAB_LAND, 4), secondA(RM_TYPE_PREFAB_LAND, 5), borderB(RM_TYPE_PREFAB_LAND, 6);
  const struct {
    XID id;
    const char* pszFile;
    uint32_t uTheme;
  } prefabs[] = {{firstA, "Cavern_Border_A.pfb", uA}, {secondA, "Cavern_Border_A2.pfb", uA},
                 {borderB, "Cavern_Border_B.pfb", uB}};
  for (const auto& p : prefabs) {
    WSRM_Resource* pResource = pResources->CreateResource(p.id.ToU32(), p.pszFile);
    ASSERT_NE(pResource, nullptr) << p.pszFile;
    pResource->SetThemeID(XID::FromU32(themes.GetThemeIDByName(themes.GetThemeName(p.uTheme))));
  }
  WS_System* pWorld = WS_System::GetInstance();
  ASSERT_TRUE(pWorld->Initialise(WS_System::WS_MODE_EDITOR, base.c_str(), false));
  WS_SceneGraph* pGraph = pWorld->GetCurrentSceneGraph();
  m_pView->SetShowsMessageBoxes(false);
  WS_WorldInfo& info = pWorld->GetWorldInfo();
  auto borders = [&]() {
    std::vector<XID> ids;
    for (uint32_t i = 1; i < WS_SceneGraph::kMaxNodes; ++i)
      if (WS_SGNodeBase* pNode = pGraph->FindNode(i)) {
        ids.push_back(pNode->GetResID());
        EXPECT_TRUE(pNode->IsBakeable());
        EXPECT_FLOAT_EQ(pNode->GetPosition3D().x, 0.0f);
        EXPECT_FLOAT_EQ(pNode->GetPosition3D().y, 0.0f);
      }
    return ids;
  };
  info.SetThemeName("Alpine", false);
  info.m_bIsCavern = true;
  m_pView->UpdateCavernWorldNodes();
  EXPECT_EQ(borders(), std::vector<XID>{firstA});
  m_pView->UpdateCavernWorldNodes();  // nothing more
  EXPECT_EQ(borders(), std::vector<XID>{firstA});
  info.SetThemeName("Beach", false);
  m_pView->UpdateCavernWorldNodes();
  EXPECT_EQ(borders(), std::vector<XID>{borderB});
  info.m_bIsCavern = false;
  m_pView->UpdateCavernWorldNodes();
  EXPECT_TRUE(borders().empty());
  info.m_bIsCavern = true;
  m_pView->UpdateCavernWorldNodes();
  EXPECT_EQ(borders(), std::vector<XID>{borderB});
  pWorld->Shutdown();
  WSRM_System::DestroyInstance();
  fs::remove_all(base);
}

// The grid on an 8192 x 4096 world: the two axes (width 2), the four border
// lines (width 4), then a line every 64 units across and down (width 1), in
// that order and colour; nothing with the grid off.
TEST_F(WE_EditorViewTest, TheGridDrawsAxesBorderAndStepLinesInOrder) {
  SetUpView();
  QebPtr<XOpenGLRenderManager> pRm(new XOpenGLRenderManager);
  XOpenGLRenderManager::c_pTheInstance = pRm.Get();
  ASSERT_TRUE(pRm->GetPrimitiveSystem().Initialise(16, 1000, true));
  WS_System* pWorld = WS_System::GetInstance();
  const int32_t iLayer = m_pView->GetGridLayer();
  ASSERT_GE(iLayer, 0);
  pWorld->SetShowGrid(false);
  m_pView->DrawGrid();
  EXPECT_FALSE(pRm->GetPrimitiveSystem().LayerHasPrimitives(iLayer));
  pWorld->SetShowGrid(true);
  m_pView->DrawGrid();
  const XPrimitiveLayer* pLayer = pRm->GetPrimitiveSystem().GetLayer(iLayer);
  ASSERT_NE(pLayer, nullptr);
  ASSERT_EQ(pLayer->m_Count, 2 + 4 + (8192 / 64 + 1) + (4096 / 64 + 1));
  const XPrimitive* p = pLayer->m_pSubList.get();
  struct Line {
    float ax, ay, bx, by, fWidth, r, g, b, a;
  };
  const Line expected[] = {
      {0, 2048, 0, -2048, 2, 0.25f, 0, 0, 1},         {-4096, 0, 4096, 0, 2, 0.25f, 0, 0, 1},
      {-4096, 2048, -4096, -2048, 4, 0.25f, 0.25f, 0, 1}, {4096, 2048, 4096, -2048, 4, 0.25f, 0.25f, 0, 1},
      {-4096, 2048, 4096, 2048, 4, 0.25f, 0.25f, 0, 1},  {-4096, -2048, 4096, -2048, 4, 0.25f, 0.25f, 0, 1},
      {-4096, 2048, -4096, -2048, 1, 0.2f, 0.2f, 0.2f, 0.5f}, {-4032, 2048, -4032, -2048, 1, 0.2f, 0.2f, 0.2f, 0.5f},
  };
  for (size_t i = 0; i < std::size(expected); ++i) {
    const Line& e = expected[i];
    EXPECT_EQ(p[i].uKind, XPrimitive::kLine) << i;
    EXPECT_FLOAT_EQ(p[i].afPointA[0], e.ax) << i;
    EXPECT_FLOAT_EQ(p[i].afPointA[1], e.ay) << i;
    EXPECT_FLOAT_EQ(p[i].afPointB[0], e.bx) << i;
    EXPECT_FLOAT_EQ(p[i].afPointB[1], e.by) << i;
    EXPECT_FLOAT_EQ(p[i].fWidth, e.fWidth) << i;
    EXPECT_FLOAT_EQ(p[i].aafCornerColours[0][0], e.r) << i;
    EXPECT_FLOAT_EQ(p[i].aafCornerColours[0][1], e.g) << i;
    EXPECT_FLOAT_EQ(p[i].aafCornerColours[0][2], e.b) << i;
    EXPECT_FLOAT_EQ(p[i].aafCornerColours[0][3], e.a) << i;
  }
  // The last vertical line is the right border's; the first across is the top's.
  EXPECT_FLOAT_EQ(p[6 + 128].afPointA[0], 4096.0f);
  EXPECT_FLOAT_EQ(p[6 + 129].afPointA[1], -2048.0f);
  EXPECT_FLOAT_EQ(p[6 + 129].afPointB[0], 4096.0f);
  XOpenGLRenderManager::c_pTheInstance = nullptr;
}

// A prefab that places itself three times loads a bounded number of copies
// (the nesting refused at its depth does not end the read, so without a
// bound on the loads the copies would grow with the power of the depth).
TEST_F(WE_EditorViewTest, APrefabPlacingItselfSeveralTimesLoadsABoundedNumberOfCopies) {
  namespace fs = std::filesystem;
  const fs::path base = fs::absolute("we_editorview_prefab_ring");
  fs::remove_all(base);
  fs::create_directories(base);
  const XID ring(RM_TYPE_PREFAB_LAND, 6);
  std::string strNodes;
  for (int i = 1; i <= 3; ++i)
    strNodes += ", \"Node_[" + std::to_string(i) + "]\": {\"WSIDBase\": {\"m_ID\": " +
                std::to_string(XID(WS_TYPE_NODE_PREFAB, static_cast<uint16_t>(i)).ToU32()) +
                "}, \"WS_SGNodeBase\": {\"ParentID\": 0, \"m_ResID\": " + std::to_string(ring.ToU32()) +
                "}, \"WS_SGNodePrefab\": {\"m_bUnique\": false}}";
  std::ofstream(base / "Ring.pfb") << R"({"prefab": {"title": "Ring", "version": 2.0}, "scenegraph": {"nodeloop": 4)"
                                   << strNodes << "}}";
  WSRM_System* pResources = WSRM_System::GetInstance();
  ASSERT_TRUE(pResources->InitialiseTables(2, base.c_str(), false, false));
  ASSERT_NE(pResources->CreateResource(ring.ToU32(), "Ring.pfb"), nullptr);
  WS_System* pWorld = WS_System::GetInstance();
  ASSERT_TRUE(pWorld->Initialise(WS_System::WS_MODE_EDITOR, base.c_str(), false));
  m_pView->SetShowsMessageBoxes(false);
  QebAssertCapture asserts;
  WS_SGNodeBase* pPlaced = m_pView->CreateNodeFromResource(&ring, 0.0f, 0.0f, true, true);
  ASSERT_NE(pPlaced, nullptr);
  // Every prefab node below the placed one, at every depth.
  uint64_t uCopies = 0;
  const auto count = [&uCopies](const auto& self, const WS_SceneGraph& graph) -> void {
    for (uint32_t i = 0; i < WS_SceneGraph::kMaxNodes; ++i) {
      auto* pPrefab = dynamic_cast<const WS_SGNodePrefab*>(graph.FindNode(i));
      if (!pPrefab) continue;
      ++uCopies;
      self(self, pPrefab->GetLocalSceneGraph());
    }
  };
  count(count, static_cast<WS_SGNodePrefab*>(pPlaced)->GetLocalSceneGraph());
  EXPECT_GE(uCopies, 3u);
  // Each of the three placed copies loads at most the bound's prefabs and
  // itself, each holding three prefab nodes (unbounded, 3 to the power of
  // the nesting bound).
  EXPECT_LE(uCopies, 3u + 3u * 3u * (WS_SGNodePrefab::kMaxNestedLoads + 1));
  pWorld->Shutdown();
  WSRM_System::DestroyInstance();
  fs::remove_all(base);
}

// A prefab whose file is missing names the file; while a prefab is edited,
// adding that prefab to itself names the chain; neither leaves a node.
TEST_F(WE_EditorViewTest, APrefabThatCannotLoadNamesWhyAndLeavesNoNode) {
  namespace fs = std::filesystem;
  const fs::path base = fs::absolute("we_editorview_prefabs");
  fs::remove_all(base);
  fs::create_directories(base);
  std::ofstream(base / "Hut.pfb") << R"({"prefab": {"title": "Hut", "version": 2.0}, "scenegraph": {"nodeloop": 1}})";
  WSRM_System* pResources = WSRM_System::GetInstance();
  ASSERT_TRUE(pResources->InitialiseTables(2, base.c_str(), false, false));
  const XID hut(RM_TYPE_PREFAB_LAND, 4), gone(RM_TYPE_PREFAB_LAND, 5);
  ASSERT_NE(pResources->CreateResource(hut.ToU32(), "Hut.pfb"), nullptr);
  ASSERT_NE(pResources->CreateResource(gone.ToU32(), "Gone.pfb"), nullptr);
  WS_System* pWorld = WS_System::GetInstance();
  ASSERT_TRUE(pWorld->Initialise(WS_System::WS_MODE_EDITOR, base.c_str(), false));
  m_pView->SetShowsMessageBoxes(false);
  QebAssertCapture asserts;
  WS_SceneGraph* pLevel = pWorld->GetCurrentSceneGraph();
  EXPECT_EQ(m_pView->CreateNodeFromResource(&gone, 0.0f, 0.0f, true, true), nullptr);
  EXPECT_EQ(m_pView->GetLastMessage(),
            QStringLiteral("Failed to load this prefab due to missing or corrupt data: Gone.pfb"));
  EXPECT_EQ(pLevel->GetNodeCount(), 0u);
  WS_SGNodeBase* pPlaced = m_pView->CreateNodeFromResource(&hut, 5.0f, 6.0f, true, true);
  ASSERT_NE(pPlaced, nullptr);
  EXPECT_EQ(pPlaced->GetResID(), hut);
  ASSERT_TRUE(pWorld->LoadLocal(hut));  // the hut is edited now
  ASSERT_TRUE(pWorld->IsEditingPrefab());
  const uint32_t uBefore = pWorld->GetCurrentSceneGraph()->GetNodeCount();
  EXPECT_EQ(m_pView->CreateNodeFromResource(&hut, 0.0f, 0.0f, true, true), nullptr);
  EXPECT_EQ(m_pView->GetLastMessage(),
            QStringLiteral("Failed to load this prefab to a cyclic reference:\n[Hut.pfb --> Hut.pfb]"));
  EXPECT_EQ(pWorld->GetCurrentSceneGraph()->GetNodeCount(), uBefore);
  pWorld->Shutdown();
  WSRM_System::DestroyInstance();
  fs::remove_all(base);
}
