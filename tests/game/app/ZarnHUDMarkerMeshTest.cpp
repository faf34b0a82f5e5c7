// The HUD's five markers as the running game draws them: the application
// started as the shell starts it, with the game's scene script and the
// marker meshes our content tool makes for the in-game bundle, a world
// camera on the middle game layer, and the HUD's graphical updates run
// frame by frame. Each marker is its mesh in the HUD's pixel layer, tinted
// through its material, at its point's screen place.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>
#include <string>
#include <utility>

#include "game/frontend/TargetCursor.h"
#include "game/frontend/ZarnHUDAimReticle.h"
#include "game/frontend/ZarnHUDCurrentArrow.h"
#include "game/frontend/ZarnHUDDraw.h"
#include "game/frontend/ZarnHUDMan.h"
#include "game/frontend/ZarnHUDMarkerMesh.h"
#include "game/frontend/ZarnHUDPowerBar.h"
#include "game/frontend/ZarnHUDSelect.h"
#include "game/input/LogicalGuiInput.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xmath/XMatrix43f.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xs/XMatrix.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSearchAction.h"
#include "qeb/xs/XShader.h"
#include "qeb/xs/XUniform.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "tests/game/app/GameAppTestSupport.h"
#include "tests/support/SourceData.h"
#include "tests/support/TestSceneScript.h"
#include "tools/content/ContentBuilder.h"

namespace {

class ZarnHUDMarkerMeshTest : public GameAppFixture {
 protected:
  static constexpr std::pair<const char*, const char*> kMarkerSources[] = {
      {ZarnHUDSelect::kMeshName, "Content/Markers/Select.txt"},
      {ZarnHUDCurrentArrow::kMeshName, "Content/Markers/TurnArrow.txt"},
      {ZarnHUDAimReticle::kMeshName, "Content/Markers/Reticle.txt"},
      {TargetCursor::kMeshName, "Content/Markers/TargetSquare.txt"},
      {ZarnHUDPowerBar::kMeshName, "Content/Markers/PowerBar.txt"}};
  void SetUp() override {
    PrepareRoot("hud_markers");
    apptest::WriteFile(m_strRoot + "/Scripts/GameOptions.txt", "GameOptions = { }\n");
    CopyGameSceneScript();
    if (HasFatalFailure()) return;
    ASSERT_EQ(StartApp(""), 0);
    m_pGrm = QebGetGraphicalResourceManager();
    ASSERT_NE(m_pGrm, nullptr);
    // The five marker meshes as the bundle tool makes them for the in-game
    // bundle, from their sources.
    const Content::Reader read = [](const std::string& strPath, std::string& rText) {
      std::ifstream in(test_support::SourceDataFolder() + "/" + strPath, std::ios::binary);
      if (!in) return false;
      rText.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      return true;
    };
    for (const auto& [pszMesh, pszSource] : kMarkerSources) {
      Content::Made made;
      std::string strError;
      ASSERT_TRUE(Content::Build(pszMesh, pszSource, read, made, strError)) << strError;
      ASSERT_EQ(m_pGrm->RegisterDescriptor(made.pMesh), 0) << pszMesh;
    }
    QebPtr<XCamera> pCamera = new XCamera;
    pCamera->SetFrustum(-400.0f, 400.0f, -300.0f, 300.0f, 1.0f, 2000.0f, true);
    pCamera->SetPosition(XVector3f{0.0f, 0.0f, 500.0f});
    pCamera->SetLookAt(XVector3f{0.0f, 0.0f, 0.0f});
    pCamera->SetUpVector(XVector3f{0.0f, 1.0f, 0.0f});
    XOpenGLRenderManager* pRm = QebGetOpenGLRenderManager();
    ASSERT_NE(pRm, nullptr);
    // The HUD finds its layers and cameras in the render manager's script.
    if (pRm->GetSceneScript() == nullptr) {
      ASSERT_NE(test_support::InstallProgramSceneScript(pRm, 800, 600), nullptr);
    }
    ASSERT_EQ(pRm->SetLayerCamera(ZarnHUDMan::kWorldCameraLayerName, static_cast<IXCamera*>(pCamera.Get())), 0);
    LogicalGuiInput::Shutdown();
    LogicalGuiInput::Initialise();
    m_pHud = new ZarnHUDMan;
    m_pHud->Initialize();
  }
  void TearDown() override {
    if (m_pHud) {
      ForEachTaskChild(m_pHud.Get(), [](TaskObject* p) { p->OnRemoved(); });
      m_pHud->OnRemoved();
      m_pHud = nullptr;
    }
    LogicalGuiInput::Shutdown();
    if (m_pGrm != nullptr) m_pGrm->FlushPendingFrees();
    GameAppFixture::TearDown();
  }
  void Frame() {
    m_fTime += 1.0f / 60.0f;
    m_pHud->GraphicalUpdate(m_fTime);
    ForEachTaskChild(m_pHud.Get(), [&](TaskObject* p) {
      if ((p->GetFlags() & TaskObject::kLogicSuspended) == 0) p->GraphicalUpdate(m_fTime);
    });
  }
  static XMatrix43f MatrixOf(const ZarnHUDMarkerMesh& mesh) {
    XMatrix43f m;
    EXPECT_GE(mesh.Get()->GetNodeMatrix(m), 0);
    return m;
  }
  // How many tints the shader of that name holds.
  static uint32_t TintsOf(const ZarnHUDMarkerMesh& mesh, const char* pszMaterial) {
    std::vector<XNode*> todo{mesh.Get()->GetRootNode()};
    while (!todo.empty()) {
      XNode* p = todo.back();
      todo.pop_back();
      if (p->GetClass()->IsKindOf(&XShape::c_class)) {
        auto* pShader = static_cast<XSimpleShader*>(static_cast<XShape*>(p)->m_pShader);
        if (pShader == nullptr || !(pShader->m_Name == pszMaterial)) continue;
        uint32_t n = 0;
        for (uint32_t i = 0; i < XSListCount(pShader->m_Attributes); ++i)
          n += XSListEntry(pShader->m_Attributes, i)->GetClass() == &XUniformVector4f::c_class ? 1u : 0u;
        return n;
      }
      if (!p->GetClass()->IsKindOf(&XInteriorNode::c_class)) continue;
      QebArray* pChildren = static_cast<XInteriorNode*>(p)->m_Children;
      for (uint32_t i = 0; i < XSListCount(pChildren); ++i) todo.push_back(static_cast<XNode*>(XSListEntry(pChildren, i)));
    }
    return 0;
  }

  XGraphicalResourceManager* m_pGrm = nullptr;
  QebPtr<ZarnHUDMan> m_pHud;
  float m_fTime = 0.0f;
};

// All five load on the first frame, hidden; a shown marker stands at its
// point's screen place (the selection marker and the arrow 175 pixels
// above, in front of the screen's plane), in the turn team's colour.
TEST_F(ZarnHUDMarkerMeshTest, EachMarkerIsItsTintedMeshAtItsPointsScreenPlace) {
  Frame();
  ZarnHUDSelect* pSelect = m_pHud->GetSelect();
  ZarnHUDCurrentArrow* pArrow = m_pHud->GetCurrentArrow();
  ZarnHUDAimReticle* pReticle = m_pHud->GetAimReticle();
  const struct {
    const ZarnHUDMarkerMesh* pMesh;
    bool bTinted;
  } kMarkers[] = {{&pSelect->GetMesh(), true},
                  {&pArrow->GetMesh(), true},
                  {&pReticle->GetMesh(), true},
                  {&m_pHud->GetTargetCursor()->GetMesh(), true},
                  {&m_pHud->GetPowerBar()->GetMesh(), false}};
  for (const auto& m : kMarkers) {
    ASSERT_TRUE(m.pMesh->IsLoaded());
    EXPECT_EQ(m.pMesh->HasTint(), m.bTinted);
    EXPECT_TRUE(m.pMesh->HasGo());
    EXPECT_FALSE(m.pMesh->Get()->IsVisible());
  }
  EXPECT_FALSE(pSelect->NeedsLoad());
  EXPECT_FALSE(pArrow->NeedsLoad());

  pSelect->SetTarget(100.0f, -50.0f, 0.0f, 0);
  pSelect->SetVisible(true);
  pReticle->SetPosition(-80.0f, 20.0f, 0.0f, 12.0f, -4.0f, 0.0f);
  pReticle->SetRotation(0.0f, 0.0f, 1.5707964f);
  pReticle->SetVisible(true);
  Frame();
  float afColour[4];
  ZarnHUDDraw::TurnTeamColour(afColour);
  const float afTarget[3] = {100.0f, -50.0f, 0.0f};
  float afScreen[2];
  ASSERT_TRUE(ZarnHUDMan::WorldToScreen(afTarget, afScreen));
  ASSERT_TRUE(pSelect->GetMesh().Get()->IsVisible());
  XMatrix43f m = MatrixOf(pSelect->GetMesh());
  EXPECT_NEAR(m.m41, afScreen[0], 1e-3f);
  EXPECT_NEAR(m.m42, afScreen[1] + 175.0f, 1e-3f);
  EXPECT_EQ(m.m43, 1.0f);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(pSelect->GetMesh().GetTint()[i], afColour[i]) << i;
  // The reticle: its offset added on the screen, turned a quarter about z.
  const float afAim[3] = {-80.0f, 20.0f, 0.0f};
  ASSERT_TRUE(ZarnHUDMan::WorldToScreen(afAim, afScreen));
  m = MatrixOf(pReticle->GetMesh());
  EXPECT_NEAR(m.m41, afScreen[0] + 12.0f, 1e-3f);
  EXPECT_NEAR(m.m42, afScreen[1] - 4.0f, 1e-3f);
  EXPECT_NEAR(m.m11, 0.0f, 1e-5f);
  EXPECT_NEAR(m.m12, 1.0f, 1e-5f) << "x turned onto y";
  // Hidden again.
  pSelect->SetVisible(false);
  Frame();
  EXPECT_FALSE(pSelect->GetMesh().Get()->IsVisible());
}

// After a reset of the graphics every marker loads its mesh again on the
// next frame, the selection marker and the arrow included, and the tint
// found again is the one the material already holds.
TEST_F(ZarnHUDMarkerMeshTest, MarkersLoadAgainAfterTheGraphicsAreReleased) {
  Frame();
  ZarnHUDSelect* pSelect = m_pHud->GetSelect();
  ZarnHUDCurrentArrow* pArrow = m_pHud->GetCurrentArrow();
  ASSERT_TRUE(pArrow->GetMesh().IsLoaded());
  EXPECT_EQ(TintsOf(pArrow->GetMesh(), ZarnHUDCurrentArrow::kMaterialName), 1u);
  TaskMan::ReleaseGraphicsSubtree(m_pHud.Get());
  EXPECT_FALSE(pSelect->GetMesh().IsLoaded());
  EXPECT_FALSE(pArrow->GetMesh().IsLoaded());
  EXPECT_FALSE(m_pHud->GetPowerBar()->GetMesh().IsLoaded());
  EXPECT_TRUE(pSelect->NeedsLoad()) << "a reset must not leave the marker without its mesh";
  EXPECT_TRUE(pArrow->NeedsLoad());
  pArrow->SetPosition(0.0f, 0.0f, 0.0f);
  pArrow->SetVisible(true);
  Frame();
  EXPECT_FALSE(pArrow->NeedsLoad());
  ASSERT_TRUE(pArrow->GetMesh().IsLoaded());
  EXPECT_TRUE(pArrow->GetMesh().Get()->IsVisible()) << "the arrow draws after the reset";
  EXPECT_EQ(TintsOf(pArrow->GetMesh(), ZarnHUDCurrentArrow::kMaterialName), 1u);
  EXPECT_TRUE(pSelect->GetMesh().IsLoaded());
  EXPECT_TRUE(m_pHud->GetPowerBar()->GetMesh().IsLoaded());
}

// The power bar's fill is its "Go" clip held at 1 - power: each of its ten
// steps shows as far as the power reaches it.
TEST_F(ZarnHUDMarkerMeshTest, ThePowerBarHoldsItsFillAtOneMinusThePower) {
  ZarnHUDPowerBar* pBar = m_pHud->GetPowerBar();
  pBar->SetPosition(0.0f, 0.0f, 0.0f);
  pBar->SetRotation(0.0f, 0.0f, 0.0f);
  pBar->SetVisible(true);
  const struct {
    float fPower;
    float afSteps[3];  // steps 1, 2 and 3 (of 0..9)
  } kCases[] = {{0.25f, {1.0f, 0.5f, 0.0f}}, {0.0f, {0.0f, 0.0f, 0.0f}}, {1.0f, {1.0f, 1.0f, 1.0f}},
                {1.5f, {1.0f, 1.0f, 1.0f}}};
  for (const auto& c : kCases) {
    pBar->SetPower(c.fPower);
    Frame();
    XMeshInstance* pMesh = pBar->GetMesh().Get();
    ASSERT_NE(pMesh, nullptr);
    ASSERT_TRUE(pMesh->IsVisible());
    ASSERT_GE(pMesh->ApplyAnimation(), 0);
    for (int i = 0; i < 3; ++i) {
      const std::string strStep = "Fill" + std::to_string(i + 1);
      auto* pStep = static_cast<XGroup*>(XSearchAction::FindNamed(pMesh->GetRootNode(), strStep.c_str()));
      ASSERT_NE(pStep, nullptr) << strStep;
      ASSERT_NE(pStep->m_pCore, nullptr);
      EXPECT_NEAR(static_cast<XTransform*>(pStep->m_pCore)->m_Scale.x, c.afSteps[i], 1e-4f)
          << c.fPower << " " << strStep;
    }
  }
}

// A marker whose mesh is not in the data is reported once and not asked
// for again until its graphics are released; one whose material is not in
// its mesh is reported and left untinted.
TEST_F(ZarnHUDMarkerMeshTest, AMissingMeshOrMaterialIsReportedWithoutRepeating) {
  QebAssertCapture capture;
  ZarnHUDMarkerMesh missing;
  EXPECT_FALSE(missing.Load("HU_NoSuchMarker", ZarnHUDMan::kNamePlateLayerName, nullptr));
  EXPECT_FALSE(missing.Load("HU_NoSuchMarker", ZarnHUDMan::kNamePlateLayerName, nullptr));
  size_t uReports = 0;
  for (const QebAssertRecord& r : capture.Records()) uReports += r.strExpression == "XSUCCEEDED(hRes)" ? 1u : 0u;
  EXPECT_EQ(uReports, 1u);
  EXPECT_TRUE(missing.HasFailed());
  missing.Release();
  EXPECT_FALSE(missing.HasFailed());
  ZarnHUDMarkerMesh untinted;
  EXPECT_FALSE(untinted.Load(ZarnHUDPowerBar::kMeshName, ZarnHUDMan::kNamePlateLayerName, "UI_NoSuchMaterial"));
  EXPECT_TRUE(capture.HasExpression("Failed to find tint uniform!!"));
  EXPECT_TRUE(untinted.IsLoaded());
  EXPECT_FALSE(untinted.HasTint());
  const float afRed[4] = {1.0f, 0.0f, 0.0f, 1.0f};
  untinted.SetTint(afRed);  // nothing to tint
  EXPECT_EQ(untinted.GetTint(), nullptr);
}

}  // namespace
