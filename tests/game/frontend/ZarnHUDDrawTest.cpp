// The drawn HUD against the render manager's primitive records: the
// program's scene script installed (no OpenGL), a world camera of one unit a
// pixel on an 800 x 600 screen, DejaVu Sans standing in for the HUD's faces.
// Each frame runs the manager's and its elements' graphical updates, then
// reads the records the name-plate layer and the capture layer got, and
// empties the layers as the frame's drawing would.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/ui/FM_FontManager.h"
#include "common/ui/cRM_System.h"
#include "common/ui/cRM_Texture.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVUZ_Paths.h"
#include "common/ui/cVUZ_String.h"
#include "game/app/GameOptions.h"
#include "game/audio/ChromaEffect.h"
#include "game/audio/ChromaMan.h"
#include "game/frontend/ZarnHUDCurrentArrow.h"
#include "game/frontend/ZarnHUDDamage.h"
#include "game/frontend/ZarnHUDDraw.h"
#include "game/frontend/ZarnHUDFuseTimer.h"
#include "game/frontend/ZarnHUDGadgetIcon.h"
#include "game/equipment/EquipEnum.h"
#include "game/frontend/ZarnHUDMan.h"
#include "game/frontend/ZarnHUDPowerBar.h"
#include "game/frontend/ZarnHUDReplay.h"
#include "game/frontend/ZarnHUDSelect.h"
#include "game/input/InputSystem.h"
#include "game/input/LogicalGuiInput.h"
#include "game/input/UserMan.h"
#include "common/worldsystem/WS_RSGNodeText.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/stream/IXStorage.h"
#include "qeb/stream/XDefaultFileSystemStorage.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "qeb/xrm/SceneLayer.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "qeb/xsogl/XPrimitiveSystem.h"
#include "tests/support/RecordingLightingLibrary.h"
#include "tests/support/TestSceneScript.h"

namespace ZarnHUDDrawTestLocal {

const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Whether any node of the capture tree is still handed out.
bool AnyNodeInUse(const CXPrimitiveCaptureNode* pNode) {
  if (pNode == nullptr) return false;
  return pNode->m_bInUse || AnyNodeInUse(pNode->m_pLeftChild) || AnyNodeInUse(pNode->m_pRightChild);
}

struct Frame {
  std::vector<XPrimitive> plates;   // the name-plate layer's records
  std::vector<XPrimitive> capture;  // the capture layer's records
};

class ZarnHUDDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pAsserts = std::make_unique<QebAssertCapture>();
    LogicalGuiInput::Shutdown();
    LogicalGuiInput::Initialise();
    if (InputSystem::FindChannel("ZarnPanelNext") < 0) InputSystem::AddChannel("ZarnPanelNext");
    m_pRm = new XOpenGLRenderManager;
    XOpenGLRenderManager::c_pTheInstance = m_pRm.Get();
    m_pScript = test_support::InstallProgramSceneScript(m_pRm.Get(), 800, 600);
    ASSERT_NE(m_pScript, nullptr);
    ASSERT_TRUE(m_pRm->InitialiseCapture());
    cVI2_2DSystem::GetInstance()->SetScreenSize(800.0f, 600.0f);
    BindWorldCamera();
    if (std::filesystem::exists(kDejaVu)) {
      // A UI root whose font folder lists no special character it has:
      // every face the HUD asks for is the fallback face.
      m_FontRoot = std::filesystem::temp_directory_path() / ("zarnhud_draw_" + std::to_string(::getpid()));
      std::filesystem::create_directories(m_FontRoot);
      // The host's files, whatever storage an earlier test left as the default.
      m_pOldStorage = QebGetDefaultFileSystem();
      if (m_pOldStorage != nullptr) m_pOldStorage->AddRef();
      QebSetDefaultFileSystem(QebNewDefaultFileSystem());
      cVUZ_Paths* pPaths = cVUZ_Paths::GetInstance();
      pPaths->AddAlias("[FONT]", "<FONT>", "/ui_fonts/");  // kept when another test set it
      m_strOldRoot = pPaths->GetRoot();
      m_OldDir = std::filesystem::current_path();
      std::filesystem::current_path(m_FontRoot);
      pPaths->SetRoot((m_FontRoot.string() + "/").c_str());
      cVUZ_String strFolder;
      pPaths->GetPath("[FONT]", "<FONT>", strFolder);
      std::filesystem::create_directories(std::string(strFolder.c_str()));
      std::ofstream(std::string(strFolder.c_str()) + "/specialchars_pc.txt") << "icons/none.png\r\n";
      FM_FontManager::DestroyInstance();
      FM_FontManager* pFonts = FM_FontManager::GetInstance();
      pFonts->SetFallbackFaceFile(kDejaVu);
      ASSERT_TRUE(pFonts->Initialise(2048.0f));
      pFonts->AddFont(ZarnHUDDraw::kPlateFace, 20, 1021);
      pFonts->AddFont(ZarnHUDDraw::kPlateFace, ZarnHUDMan::kLabelPixelSize, 1022);
      m_bFonts = pFonts->FindFont(ZarnHUDDraw::kPlateFace, 20) != nullptr;
    }
    m_pHud = new ZarnHUDMan;
    m_pHud->Initialize();
  }
  void TearDown() override {
    if (m_pHud) {
      ForEachTaskChild(m_pHud.Get(), [](TaskObject* p) { p->OnRemoved(); });
      m_pHud->OnRemoved();
      m_pHud = nullptr;
    }
    FM_FontManager::DestroyInstance();
    if (!m_FontRoot.empty()) {
      cVUZ_Paths::GetInstance()->SetRoot(m_strOldRoot.c_str());
      std::error_code error;
      std::filesystem::current_path(m_OldDir, error);
      QebSetDefaultFileSystem(m_pOldStorage);
      if (m_pOldStorage != nullptr) m_pOldStorage->Release();
      std::filesystem::remove_all(m_FontRoot, error);
    }
    cVI2_2DSystem::DestroyInstance();
    XOpenGLRenderManager::c_pTheInstance = nullptr;
    m_pRm = nullptr;
    LogicalGuiInput::Shutdown();
    m_pAsserts.reset();
  }
  // How many reports named exactly this expression.
  size_t CountAsserts(const char* pszText) const {
    size_t n = 0;
    for (const QebAssertRecord& r : m_pAsserts->Records()) n += r.strExpression == pszText ? 1u : 0u;
    return n;
  }
  // An orthographic world camera over 800 x 600 world units about the
  // origin: one world unit a screen pixel.
  void BindWorldCamera() {
    QebPtr<XCamera> pCamera = new XCamera;
    pCamera->SetFrustum(-400.0f, 400.0f, -300.0f, 300.0f, 1.0f, 2000.0f, true);
    pCamera->SetPosition(XVector3f{0.0f, 0.0f, 500.0f});
    pCamera->SetLookAt(XVector3f{0.0f, 0.0f, 0.0f});
    pCamera->SetUpVector(XVector3f{0.0f, 1.0f, 0.0f});
    ASSERT_EQ(m_pRm->SetLayerCamera(ZarnHUDMan::kWorldCameraLayerName, static_cast<IXCamera*>(pCamera.Get())), 0);
  }
  // One frame of the HUD, then the two layers as the frame's drawing would
  // take them (and empty them).
  Frame RunFrame() {
    m_fTime += 1.0f / 60.0f;
    m_pHud->GraphicalUpdate(m_fTime);
    ForEachTaskChild(m_pHud.Get(), [&](TaskObject* p) {
      if ((p->GetFlags() & TaskObject::kLogicSuspended) == 0) p->GraphicalUpdate(m_fTime);
    });
    XPrimitiveSystem& prims = m_pRm->GetPrimitiveSystem();
    Frame frame;
    const XPrimitiveLayer* pPlates = prims.GetLayer(m_pHud->GetNamePlateLayer());
    const XPrimitiveLayer* pCapture = prims.GetLayer(prims.GetCaptureLayer2D());
    for (int32_t i = 0; pPlates && i < pPlates->m_Count; ++i) frame.plates.push_back(pPlates->m_pSubList[i]);
    for (int32_t i = 0; pCapture && i < pCapture->m_Count; ++i) frame.capture.push_back(pCapture->m_pSubList[i]);
    prims.ResetLayers();
    prims.Update(1.0f / 60.0f, 1);
    return frame;
  }
  // The quads of a frame that show a capture (textured from the surface).
  static std::vector<XPrimitive> CaptureQuads(const Frame& frame) {
    std::vector<XPrimitive> out;
    for (const XPrimitive& r : frame.plates)
      if ((r.uFlags & XPrimitive::kFlagPremultiplied) != 0 && r.uKind == XPrimitive::kQuad) out.push_back(r);
    return out;
  }
  static void ExpectCentredAt(const XPrimitive& r, float fX, float fY) {
    EXPECT_NEAR(r.fX + r.fWidth / 2.0f, fX, 0.01f);
    EXPECT_NEAR(r.fY - r.fHeight / 2.0f, fY, 0.01f);
  }

  QebPtr<XOpenGLRenderManager> m_pRm;
  SceneScript* m_pScript = nullptr;
  QebPtr<ZarnHUDMan> m_pHud;
  std::unique_ptr<QebAssertCapture> m_pAsserts;
  float m_fTime = 0.0f;
  bool m_bFonts = false;
  std::filesystem::path m_FontRoot;
  std::string m_strOldRoot;
  std::filesystem::path m_OldDir;
  IXStorage* m_pOldStorage = nullptr;
};

TEST_F(ZarnHUDDrawTest, TheLayersAreFoundByNameAndThePlatesGetAPixelView) {
  EXPECT_EQ(m_pHud->GetNewGuiLayer(), m_pScript->FindLayer("UIPass:PPL_NEWGUI_1")->GetIndex());
  EXPECT_EQ(m_pHud->GetGameForegroundLayer(), m_pScript->FindLayer("FWDP_Transparent:PPL_GUIGAMEFG")->GetIndex());
  EXPECT_EQ(m_pHud->GetNamePlateLayer(), m_pScript->FindLayer("PostProcessA:PPL_NAME_PLATES")->GetIndex());
  EXPECT_EQ(CountAsserts("pLayer != NULL"), 0u);
  RunFrame();
  auto* pView = m_pRm->GetLayerCamera<IXCamera>(ZarnHUDMan::kNamePlateLayerName);
  ASSERT_NE(pView, nullptr);
  EXPECT_FLOAT_EQ(pView->GetFrustum().fLeft, -400.0f);
  EXPECT_FLOAT_EQ(pView->GetFrustum().fTop, 300.0f);
  // The capture's 2-D scratch layer has its view of the scratch surface.
  auto* pScratch = m_pRm->GetLayerCamera<IXCamera>("Pass_PrimScratch:Layer_PrimScratch");
  ASSERT_NE(pScratch, nullptr);
  EXPECT_FLOAT_EQ(pScratch->GetFrustum().fRight, m_pRm->GetPrimitiveSystem().GetCapture().GetSurfaceWidth() / 2.0f);
  // A script without the HUD's layers: each missing one is reported.
  test_support::InstallSceneScript(m_pRm.Get(), test_support::kCaptureSceneScript);
  m_pHud->FindLayers();
  EXPECT_EQ(CountAsserts("pLayer != NULL"), 3u);
  EXPECT_EQ(m_pHud->GetNamePlateLayer(), -1);
}

TEST_F(ZarnHUDDrawTest, WorldToScreenGoesThroughTheMiddleGameLayersCamera) {
  struct Case {
    float afWorld[3];
    float fScreenW, fScreenH;
    float afExpected[2];
  };
  const Case kCases[] = {
      {{0.0f, 0.0f, 0.0f}, 800.0f, 600.0f, {0.0f, 0.0f}},
      {{100.0f, 50.0f, 0.0f}, 800.0f, 600.0f, {100.0f, 50.0f}},
      {{-400.0f, -300.0f, 1.0f}, 800.0f, 600.0f, {-400.0f, -300.0f}},
      // Half the screen's width and height scale the normalised point.
      {{100.0f, 50.0f, 0.0f}, 1600.0f, 1200.0f, {200.0f, 100.0f}},
  };
  for (const Case& c : kCases) {
    cVI2_2DSystem::GetInstance()->SetScreenSize(c.fScreenW, c.fScreenH);
    float afOut[2] = {-1.0f, -1.0f};
    EXPECT_TRUE(ZarnHUDMan::WorldToScreen(c.afWorld, afOut));
    EXPECT_NEAR(afOut[0], c.afExpected[0], 1e-3f) << c.afWorld[0] << " at " << c.fScreenW;
    EXPECT_NEAR(afOut[1], c.afExpected[1], 1e-3f) << c.afWorld[1] << " at " << c.fScreenH;
  }
  // Without the layer's camera the centre is answered, with the report.
  m_pRm->SetLayerCamera(ZarnHUDMan::kWorldCameraLayerName, static_cast<IXUnknown*>(nullptr));
  const float afPoint[3] = {100.0f, 50.0f, 0.0f};
  float afOut[2] = {-1.0f, -1.0f};
  EXPECT_FALSE(ZarnHUDMan::WorldToScreen(afPoint, afOut));
  EXPECT_EQ(afOut[0], 0.0f);
  EXPECT_EQ(afOut[1], 0.0f);
  EXPECT_EQ(CountAsserts("pLayer != NULL"), 1u);
}

TEST_F(ZarnHUDDrawTest, ADamageNumberDrawsFromTheFrameAfterItsPictureIsTaken) {
  if (!m_bFonts) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  ASSERT_EQ(m_pHud->ShowDamage(100.0f, 50.0f, 0.0f, 35), 0);
  const ZarnHUDDamage* pNumber = m_pHud->GetDamageNumber(0);
  const Frame first = RunFrame();
  EXPECT_TRUE(CaptureQuads(first).empty()) << "nothing shows in the frame that takes the picture";
  ASSERT_NE(pNumber->GetCapture(), nullptr);
  // The picture: the digits in red over their shadow.
  bool bRed = false, bShadow = false;
  for (const XPrimitive& r : first.capture) {
    bRed |= r.aafCornerColours[0][0] == 1.0f && r.aafCornerColours[0][1] == 0.0f && r.aafCornerColours[0][3] == 1.0f;
    bShadow |= r.aafCornerColours[0][0] == 0.0f && std::fabs(r.aafCornerColours[0][3] - 150.0f / 255.0f) < 1e-4f;
  }
  EXPECT_TRUE(bRed);
  EXPECT_TRUE(bShadow);
  const Frame second = RunFrame();
  EXPECT_TRUE(second.capture.empty()) << "the picture is taken once";
  const std::vector<XPrimitive> quads = CaptureQuads(second);
  ASSERT_EQ(quads.size(), 1u);
  ExpectCentredAt(quads[0], 100.0f, 50.0f);
  EXPECT_EQ(quads[0].iOrder, 305);
  EXPECT_NEAR(quads[0].fWidth, pNumber->GetCapture()->m_fW, 1e-4f);
  // A healing number is green.
  ASSERT_EQ(m_pHud->ShowHealing(0.0f, 0.0f, 0.0f, 20), 1);
  bool bGreen = false;
  for (const XPrimitive& r : RunFrame().capture)
    bGreen |= r.aafCornerColours[0][1] == 1.0f && r.aafCornerColours[0][0] == 0.0f;
  EXPECT_TRUE(bGreen);
}

TEST_F(ZarnHUDDrawTest, ReleasedGraphicsFreeEachCaptureOnceAndTheNextFramesMakeThemAgain) {
  if (!m_bFonts) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  ZarnHUDFuseTimer* pTimer = m_pHud->GetFuseTimer();
  pTimer->SetVisible(true);
  pTimer->SetTime(3.7f);
  pTimer->SetPosition(10.0f, 20.0f, 1.0f);
  ASSERT_EQ(m_pHud->ShowDamage(-50.0f, 0.0f, 0.0f, 12), 0);
  RunFrame();
  RunFrame();
  ASSERT_NE(pTimer->GetCapture(), nullptr);
  ASSERT_NE(m_pHud->GetDamageNumber(0)->GetCapture(), nullptr);
  const CXPrimitiveCaptureTree& tree = m_pRm->GetPrimitiveSystem().GetCapture().GetTree();
  EXPECT_TRUE(AnyNodeInUse(tree.GetRoot()));
  // A reset of the graphics: every capture given back once, handles cleared.
  TaskMan::ReleaseGraphicsSubtree(m_pHud.Get());
  EXPECT_EQ(pTimer->GetCapture(), nullptr);
  EXPECT_EQ(m_pHud->GetDamageNumber(0)->GetCapture(), nullptr);
  EXPECT_FALSE(AnyNodeInUse(tree.GetRoot()));
  size_t uErased = 0;
  const XPrimitiveLayer* pCapture = m_pRm->GetPrimitiveSystem().GetLayer(m_pRm->GetPrimitiveSystem().GetCaptureLayer2D());
  for (int32_t i = 0; i < pCapture->m_Count; ++i)
    uErased += (pCapture->m_pSubList[i].uFlags & XPrimitive::kFlagReplace) != 0 ? 1u : 0u;
  EXPECT_EQ(uErased, 2u) << "each released rectangle is erased once";
  TaskMan::ReleaseGraphicsSubtree(m_pHud.Get());  // nothing left to free
  uErased = 0;
  for (int32_t i = 0; i < pCapture->m_Count; ++i)
    uErased += (pCapture->m_pSubList[i].uFlags & XPrimitive::kFlagReplace) != 0 ? 1u : 0u;
  EXPECT_EQ(uErased, 2u);
  // The next frame takes both pictures again, the one after shows them.
  RunFrame();
  EXPECT_NE(pTimer->GetCapture(), nullptr);
  EXPECT_NE(m_pHud->GetDamageNumber(0)->GetCapture(), nullptr);
  EXPECT_EQ(CaptureQuads(RunFrame()).size(), 2u);
}

// A damage number takes its picture in the frame's graphical pass, and the
// logic tick that follows, on the logic thread while the main thread
// waits, removes the number (its entity goes with the round): the frame's
// capture records still place the picture's quads by the number's node
// when the surface's layer is drawn, and the node is handed back after.
TEST_F(ZarnHUDDrawTest, ANumberRemovedOnTheLogicThreadLeavesItsNodeToTheFrameThatCapturedIt) {
  if (!m_bFonts) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  ASSERT_EQ(m_pHud->ShowDamage(100.0f, 50.0f, 0.0f, 35), 0);
  ZarnHUDDamage* pNumber = m_pHud->GetDamageNumber(0);
  m_pHud->GraphicalUpdate(1.0f / 60.0f);
  pNumber->GraphicalUpdate(1.0f / 60.0f);
  XPrimitiveSystem& prims = m_pRm->GetPrimitiveSystem();
  ASSERT_NE(pNumber->GetCapture(), nullptr);
  const int32_t i2D = prims.GetCaptureLayer2D();
  ASSERT_TRUE(prims.LayerHasPrimitives(i2D)) << "the picture's records wait for the scratch pass";
  std::thread logic([pNumber] { pNumber->ReleaseGraphics(); });
  logic.join();
  EXPECT_EQ(pNumber->GetCapture(), nullptr);
  ASSERT_TRUE(prims.BuildBatches(i2D));
  EXPECT_FALSE(prims.GetScratchVertices().empty()) << "the picture is still drawn into its node";
  prims.ResetLayers();
  EXPECT_FALSE(AnyNodeInUse(prims.GetCapture().GetTree().GetRoot())) << "and the node handed back after";
}

TEST_F(ZarnHUDDrawTest, TheFuseTimerIsDrawnAgainOnlyWhenItsWholeSecondsChange) {
  if (!m_bFonts) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  ZarnHUDFuseTimer* pTimer = m_pHud->GetFuseTimer();
  pTimer->SetVisible(true);
  pTimer->SetPosition(10.0f, 20.0f, 1.0f);
  struct Step {
    float fTime;
    bool bRendered;  // a new picture is taken this frame
  };
  const Step kSteps[] = {{3.7f, true}, {3.7f, false}, {3.2f, false}, {2.9f, true}, {2.1f, false}, {6.0f, false}};
  for (const Step& step : kSteps) {
    pTimer->SetTime(step.fTime);
    const Frame frame = RunFrame();
    EXPECT_EQ(!frame.capture.empty(), step.bRendered) << step.fTime;
    const std::vector<XPrimitive> quads = CaptureQuads(frame);
    if (step.fTime > 5.0f) {
      EXPECT_TRUE(quads.empty()) << "above 5 seconds the timer is not shown";
    } else if (!step.bRendered) {
      ASSERT_EQ(quads.size(), 1u) << step.fTime;
      ExpectCentredAt(quads[0], 10.0f - 25.0f, 20.0f + 55.0f);
    }
  }
}

TEST_F(ZarnHUDDrawTest, ARestoredNumberTakesANewPictureRatherThanShowTheOldOne) {
  if (!m_bFonts) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  ASSERT_EQ(m_pHud->ShowDamage(0.0f, 0.0f, 0.0f, 40), 0);
  ZarnHUDDamage* pNumber = m_pHud->GetDamageNumber(0);
  RunFrame();
  ASSERT_EQ(CaptureQuads(RunFrame()).size(), 1u);
  std::vector<uint8_t> block(pNumber->GetDataSize());
  pNumber->SaveData(block.data());
  // The healing colour in the restored block.
  float afGreen[4] = {0.0f, 1.0f, 0.0f, 1.0f};
  std::memcpy(block.data() + 24, afGreen, sizeof(afGreen));
  pNumber->RestoreData(block.data());
  pNumber->PostRestoreSnapshot();
  const Frame restored = RunFrame();
  EXPECT_TRUE(CaptureQuads(restored).empty());
  bool bGreen = false;
  for (const XPrimitive& r : restored.capture) bGreen |= r.aafCornerColours[0][1] == 1.0f && r.aafCornerColours[0][0] == 0.0f;
  EXPECT_TRUE(bGreen) << "the new picture has the restored colour";
  EXPECT_EQ(CaptureQuads(RunFrame()).size(), 1u);
}

TEST_F(ZarnHUDDrawTest, TheFramesCaptureBudgetIsTwentyFiveAndStartsAgainEachFrame) {
  for (uint32_t i = 0; i < ZarnHUDMan::kMaxCapturesPerFrame; ++i) EXPECT_TRUE(m_pHud->TakeCapture()) << i;
  EXPECT_FALSE(m_pHud->TakeCapture());
  EXPECT_EQ(m_pHud->GetCapturesThisFrame(), 25u);
  RunFrame();
  EXPECT_EQ(m_pHud->GetCapturesThisFrame(), 0u);
  EXPECT_TRUE(m_pHud->TakeCapture());
}

TEST_F(ZarnHUDDrawTest, TheReplayMarkSitsAtItsCorner) {
  // The replay mark: 130 pixels from the left edge, 106 from the top.
  m_pHud->GetReplay()->SetState(ZarnHUDReplay::kState_Requested);
  bool bMark = false;
  for (const XPrimitive& r : RunFrame().plates)
    if (r.iOrder == 300) {
      bMark = true;
      EXPECT_NEAR(r.afMatrix[12], 130.0f - 400.0f, 1e-3f);
      EXPECT_NEAR(r.afMatrix[13], 300.0f - 106.0f, 1e-3f);
    }
  EXPECT_TRUE(bMark);
}

// The gadget icon and the pop-ups show the equipment's picture from the UI
// resources, by its icon id or (an ingredient's) by its file name, with the
// picture's part of its atlas page; where the data has no picture they fall
// back to a tile of the kind's colour with no texture.
TEST_F(ZarnHUDDrawTest, EquipmentIconsShowTheirPicturesAndATileWhereTheDataHasNone) {
  cRM_System* pResources = cRM_System::GetInstance();
  pResources->DestroyAllResources();
  pResources->Reset();
  ASSERT_TRUE(pResources->Initialise(nullptr, 2, false));
  const uint16_t uShotgun = EquipEnum::GetIconResourceID(5);
  const std::string strList = "[DIR] textures/\n[TEXTURE] " + std::to_string(uShotgun) +
                              " weaponicon_shotgun.png\n[TEXTURE] 3001 FE_Craft_TumpySauce_01.png\n[END]\n";
  pResources->ReadResourceBuffer(strList.data(), static_cast<uint32_t>(strList.size()), "root:/UIData/");
  auto* pShotgun = static_cast<cRM_Texture*>(pResources->GetResource(XID(cRM_System::kTypeTexture, uShotgun)));
  auto* pSauce = static_cast<cRM_Texture*>(pResources->FindResource("FE_Craft_TumpySauce_01.png", cRM_System::kTypeTexture));
  ASSERT_NE(pShotgun, nullptr);
  ASSERT_NE(pSauce, nullptr);
  const float afCell[4] = {0.125f, 0.25f, 0.25f, 0.375f};
  pShotgun->SetTextureName(77);
  pShotgun->SetTexRect(afCell);
  pShotgun->SetSize(64, 64);
  pSauce->SetTextureName(78);
  auto textured = [](const Frame& frame, uint32_t uTexture) {
    std::vector<XPrimitive> out;
    for (const XPrimitive& r : frame.plates)
      if (r.m_TexID[0] == uTexture) out.push_back(r);
    return out;
  };
  ZarnHUDGadgetIcon* pIcon = m_pHud->GetGadgetIcon();
  ASSERT_NE(pIcon, nullptr);
  pIcon->SetEquip(5);
  pIcon->SetVisible(true);
  const std::vector<XPrimitive> icons = textured(RunFrame(), 77);
  ASSERT_EQ(icons.size(), 1u);
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(icons[0].afTexCoords[i], afCell[i]);
  // The picture at 0.6 of its own size.
  EXPECT_NEAR(icons[0].afMatrix[0], 64.0f * 0.6f, 1e-3f);
  EXPECT_FLOAT_EQ(icons[0].aafCornerColours[0][3], 1.0f);

  // An ingredient's picture by its name, at the pop-up's alpha.
  // A picture whose size is unknown takes the caller's.
  EXPECT_FLOAT_EQ(ZarnHUDDraw::IconSide(0, "FE_Craft_TumpySauce_01.png", 48.0f), 48.0f);
  ZarnHUDDraw::DrawIcon(m_pHud->GetNamePlateLayer(), 0, "FE_Craft_TumpySauce_01.png", 0.0f, 0.0f, 48.0f, 0.0f, 0.5f,
                        300);
  const std::vector<XPrimitive> sauce = textured(RunFrame(), 78);
  ASSERT_EQ(sauce.size(), 1u);
  EXPECT_FLOAT_EQ(sauce[0].aafCornerColours[0][3], 0.5f);

  // Without the pictures: the tile, untextured, in the icon's place.
  pResources->DestroyAllResources();
  const Frame bare = RunFrame();
  EXPECT_TRUE(textured(bare, 77).empty());
  EXPECT_TRUE(std::any_of(bare.plates.begin(), bare.plates.end(),
                          [](const XPrimitive& r) { return r.iOrder == 306 && r.m_TexID[0] == 0; }));
  pResources->Reset();
}

// A world text label: captured once (on one line, even for a node whose
// rectangle is narrower than its text), shown from the next frame halfway down its node,
// drawn again when the control bindings change, and let go when its node
// turns invisible.
TEST_F(ZarnHUDDrawTest, AWorldLabelIsCapturedOnceShownFromItsCaptureAndLetGoWhenHidden) {
  if (!m_bFonts) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  XPrimitiveSystem& prims = m_pRm->GetPrimitiveSystem();
  const int32_t iLayer = m_pScript->FindLayer(ZarnHUDMan::kLabelLayerName)->GetIndex();
  WS_RSGNodeText node;
  node.SetText("Welcome to Zarns Island");
  node.SetPosition2D(100.0f, 200.0f);
  UserMan::SetControlSchemeChanged(false);
  auto Labels = [&]() {
    m_pHud->DrawWorldLabels({&node});
    Frame frame;
    const XPrimitiveLayer* pLabels = prims.GetLayer(iLayer);
    const XPrimitiveLayer* pCapture = prims.GetLayer(prims.GetCaptureLayer2D());
    for (int32_t i = 0; pLabels && i < pLabels->m_Count; ++i) frame.plates.push_back(pLabels->m_pSubList[i]);
    for (int32_t i = 0; pCapture && i < pCapture->m_Count; ++i) frame.capture.push_back(pCapture->m_pSubList[i]);
    prims.ResetLayers();
    return frame;
  };
  const Frame first = Labels();
  EXPECT_TRUE(first.plates.empty());
  EXPECT_GT(first.capture.size(), 20u) << "the text and its shadow";
  const CXPrimitiveCaptureNode* pCapture = node.GetTextCapture();
  ASSERT_NE(pCapture, nullptr);
  EXPECT_LT(pCapture->m_fH, 1.6f * ZarnHUDMan::kLabelPixelSize) << "one line, not a word a line";
  EXPECT_GT(pCapture->m_fW, 8.0f * ZarnHUDMan::kLabelPixelSize);
  const Frame second = Labels();
  EXPECT_TRUE(second.capture.empty());
  ASSERT_EQ(second.plates.size(), 1u);
  EXPECT_EQ(second.plates[0].iOrder, 1);
  ExpectCentredAt(second.plates[0], 100.0f, 200.0f + node.GetRect().h * 0.5f - pCapture->m_fH * 0.5f);
  // New bindings name other keys: drawn again, and the flag is read.
  UserMan::SetControlSchemeChanged(true);
  EXPECT_FALSE(Labels().capture.empty());
  EXPECT_FALSE(UserMan::IsControlSchemeChanged());
  EXPECT_NE(node.GetTextCapture(), nullptr);
  node.SetInvisible(true);
  const Frame hidden = Labels();
  EXPECT_EQ(node.GetTextCapture(), nullptr);
  EXPECT_TRUE(hidden.plates.empty());
  EXPECT_FALSE(AnyNodeInUse(prims.GetCapture().GetTree().GetRoot()));
}

// The power bar lights the keyboard, the mouse mat and the mouse's strips
// while it shows: the three effects fill to the power in the aim's
// direction, and go off once it hides.
TEST(ZarnHUDPowerBarLightingTest, TheBarsEffectsFillToThePowerAndGoOffWhenItHides) {
  test_support::RecordingLightingLibrary library;
  ChromaMan* pLighting = ChromaMan::Create();
  ASSERT_NE(pLighting, nullptr);
  {
    QebPtr<ZarnHUDPowerBar> pBar = new ZarnHUDPowerBar;
    pBar->Initialize();
    const int32_t* aiIds = pBar->GetLightingEffects();
    for (int i = 0; i < 3; ++i) ASSERT_GE(aiIds[i], 0) << i;
    pBar->SetVisible(true);
    pBar->SetPower(0.6f);
    pBar->SetRotation(0.0f, 0.0f, 1.0f);  // above pi/4, facing right: filled from the last row
    pBar->UpdateLighting();
    EXPECT_TRUE(pBar->IsLightingActive());
    const int32_t kExpected[3] = {4, 1, 4};  // keyboard, mouse mat, mouse strips
    for (int i = 0; i < 3; ++i) {
      ChromaEffect* pEffect = pLighting->FindEffect(aiIds[i]);
      ASSERT_NE(pEffect, nullptr);
      EXPECT_EQ(pEffect->GetState(), 1);
      auto* pFill = static_cast<ChromaGradientFillData*>(pEffect->GetDescription());
      EXPECT_EQ(pFill->GetLayer(), 3);
      EXPECT_EQ(pFill->m_StartColour, 0x00D8FFu);
      EXPECT_EQ(pFill->m_EndColour, 0x1902E1u);
      EXPECT_FLOAT_EQ(pFill->m_Fraction, 0.6f);
      EXPECT_EQ(pFill->m_Direction, kExpected[i]) << i;
    }
    pBar->SetVisible(false);
    pBar->UpdateLighting();
    EXPECT_FALSE(pBar->IsLightingActive());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(pLighting->FindEffect(aiIds[i])->GetState(), 0);
    pBar->OnRemoved();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(pLighting->FindEffect(aiIds[i]), nullptr);
  }
  ChromaMan::Destroy();
}

TEST(ZarnHUDPowerBarLightingTest, DirectionsFollowTheAimAndTheFacing) {
  struct Case {
    float fAngle;
    bool bRight;
    int32_t aiExpected[3];
  };
  constexpr float kPi = 3.1415927f;
  const Case kCases[] = {
      {1.0f, true, {4, 4, 1}},           {0.0f, true, {1, 3, 1}},         {-1.0f, true, {3, 3, 1}},
      {kPi / 2.0f, false, {4, 4, 2}},    {kPi, false, {2, 3, 2}},         {4.5f, false, {3, 3, 2}},
  };
  for (const Case& c : kCases) {
    int32_t aiOut[3];
    ZarnHUDPowerBar::LightingDirections(c.fAngle, c.bRight, aiOut);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(aiOut[i], c.aiExpected[i]) << c.fAngle << " " << c.bRight << " " << i;
  }
}

// The label colours from the options, held to 0..255 before they become
// 0..1; a missing option leaves its channel as it was.
TEST(ZarnHUDLabelColourTest, LabelOptionsAreHeldToTheirRange) {
  LogicalGuiInput::Shutdown();
  LogicalGuiInput::Initialise();
  GameOptions::SetFloat("?WS_UI_Font_Red", 400.0f);
  GameOptions::SetFloat("?WS_UI_Font_Green", -30.0f);
  GameOptions::SetFloat("?WS_UI_Font_Blue", 51.0f);
  GameOptions::SetFloat("?WS_UI_Font_DropShadow_Red", 255.0f);
  QebPtr<ZarnHUDMan> pHud = new ZarnHUDMan;
  pHud->Initialize();
  EXPECT_FLOAT_EQ(pHud->GetLabelColour()[0], 1.0f);
  EXPECT_FLOAT_EQ(pHud->GetLabelColour()[1], 0.0f);
  EXPECT_FLOAT_EQ(pHud->GetLabelColour()[2], 0.2f);
  EXPECT_FLOAT_EQ(pHud->GetLabelColour()[3], 1.0f);
  EXPECT_FLOAT_EQ(pHud->GetLabelShadowColour()[0], 1.0f);
  EXPECT_FLOAT_EQ(pHud->GetLabelShadowColour()[3], 1.0f);
  pHud->OnRemoved();
  pHud = nullptr;
  for (const char* psz : {"?WS_UI_Font_Red", "?WS_UI_Font_Green", "?WS_UI_Font_Blue", "?WS_UI_Font_DropShadow_Red"})
    GameOptions::SetText(psz, "");
  LogicalGuiInput::Shutdown();
}

}  // namespace ZarnHUDDrawTestLocal
