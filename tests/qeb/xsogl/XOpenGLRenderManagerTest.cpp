#include "qeb/xsogl/XOpenGLRenderManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <tuple>

#include "qeb/xbase/QebRenderGate.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/XTMutex.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/QebSystemReport.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xsogl/XOglWindow.h"
#include <cstring>
#include "qeb/xsogl/XOglDrawAction.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/XPsShape.h"
#include "qeb/xs/XAttribute.h"
#include "qeb/xs/XGeometry.h"
#include "qeb/xs/XPsProg.h"
#include "qeb/xs/XPsShaderInstance.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xrm/SceneLayer.h"
#include "qeb/xs/XBoundAction.h"
#include "qeb/xs/XCullSortAction.h"
#include "qeb/xs/XScene.h"
#include <string>
#include <vector>

#include "qeb/xsogl/IXRenderEventHandler.h"
#include "qeb/xsogl/XOglDebugText.h"
#include "tests/support/PrimitiveRecords.h"
#include "qeb/xs/XFont.h"
#include "tests/support/DrawActionStart.h"
#include "qeb/xbase/XTextStream.h"
#include "qeb/xbase/XString.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xmath/XCoord.h"
#include "qeb/xs/XLight.h"
#include "qeb/xs/XResourceManager.h"
#include "qeb/xs/XSpriteSet.h"

namespace {
struct CountingHandler : IXRenderEventHandler {
  HRESULT QueryInterface(const GUID&, void** ppOut) override {
    *ppOut = nullptr;
    return E_NOTIMPL;
  }
  uint32_t AddRef() override { return uRefs++; }
  uint32_t Release() override { return --uRefs; }
  QebClass* GetClass() override { return nullptr; }
  HRESULT OnBeginFrame() override { return ++iBegin, 0; }
  HRESULT OnEndFrame() override { return ++iEnd, 0; }
  HRESULT OnWindowChanged(IXUnknown*) override { return events.push_back("window"), 0; }
  HRESULT OnDisplayChanging(const XDisplaySettings& rRequested) override {
    events.push_back(std::string("changing ") + (rRequested.bFullscreen ? "full" : "windowed") +
                     (pRm && pRm->GetContext() ? " with context" : " without context"));
    return 0;
  }
  HRESULT OnDisplayLost() override {
    events.push_back(std::string("lost") + (pRm && pRm->GetContext() ? " with context" : " without context"));
    return 0;
  }
  HRESULT OnDisplayReset(const XDisplaySettings& rCurrent) override {
    events.push_back(std::string("reset") + (pRm && pRm->GetContext() ? " with context" : " without context"));
    resetWith = rCurrent;
    return ++iReset, 0;
  }
  XDisplaySettings resetWith;  // what the last reset was told
  uint32_t uRefs = 0;
  int iBegin = 0, iEnd = 0, iReset = 0;
  XOpenGLRenderManager* pRm = nullptr;  // what the events look at
  std::vector<std::string> events;
};
}  // namespace

TEST(XOpenGLRenderManagerTest, KeepsTheModeAndItsHandlersWithoutDrawing) {
  QebPtr<XOpenGLRenderManager> pRm = new XOpenGLRenderManager;
  EXPECT_EQ(pRm->GetType(), 2u);
  XDisplaySettings settings;
  settings.iWidth = 1920;
  settings.bFullscreen = 1;
  // A requested mode is not the current one until it is applied or a
  // display is made from it.
  EXPECT_EQ(pRm->SetDisplayMode(&settings), 0);
  EXPECT_EQ(pRm->GetRequestedSettings()->iWidth, 1920);
  EXPECT_EQ(pRm->GetCurrentSettings()->iWidth, 800);
  EXPECT_EQ(pRm->SetDisplayMode(nullptr), E_POINTER);
  EXPECT_EQ(pRm->SetFullScreen(0), 0);
  EXPECT_EQ(pRm->GetRequestedSettings()->bFullscreen, 0);

  CountingHandler handler;
  EXPECT_EQ(pRm->AddRenderEventHandler(&handler), 0);
  EXPECT_EQ(pRm->AddRenderEventHandler(&handler), 0);  // held once
  EXPECT_EQ(handler.uRefs, 1u);
  pRm->Render(0.016f, -1, -1);
  settings.iWidth = 1024;
  ASSERT_EQ(pRm->ApplyDisplayMode(&settings), 0);
  pRm->ResetDisplay();
  EXPECT_EQ(handler.iBegin, 1);
  EXPECT_EQ(handler.iEnd, 1);
  EXPECT_EQ(handler.iReset, 1);
  EXPECT_EQ(handler.resetWith.iWidth, 1024);  // the current settings
  EXPECT_EQ(pRm->GetFrameCount(), 1u);
  EXPECT_EQ(pRm->GetRenderWindow(), nullptr);
  EXPECT_EQ(pRm->RemoveRenderEventHandler(&handler), 0);
  EXPECT_EQ(pRm->RemoveRenderEventHandler(&handler), XOpenGLRenderManager::kHandlerNotFound);
  EXPECT_EQ(handler.uRefs, 0u);
}

TEST(XOpenGLRenderManagerTest, ALayersSortModesGoToItsTwoBinsAndNeedAScript) {
  QebPtr<XOpenGLRenderManager> pRm = new XOpenGLRenderManager;
  XRenderInit init;
  ASSERT_EQ(pRm->Initialise(&init, nullptr, nullptr), 0);
  XCullSortAction* pCull = pRm->GetCullSortAction();
  ASSERT_NE(pCull, nullptr);
  {
    QebAssertCapture asserts;
    EXPECT_EQ(pRm->SetLayerSort("DRL_RenderGeometry_GameBG", 3, 1), E_FAIL);
    EXPECT_EQ(asserts.Count(), 1u);
    EXPECT_TRUE(asserts.HasExpression("A scene script must exist for this function to work"));
  }
  auto* pScript = new SceneScript(320, 200);
  pScript->AddRef();
  ASSERT_EQ(pScript->Parse("Define Pass 'First' Using Canvas None Opaque\n{\n 'LayerA'\n}\n"
                           "Define Pass 'Second' Using Canvas None Transparent\n"
                           "{\n Shared 'DRL_RenderGeometry_GameBG'\n}\n"),
            0);
  pRm->SetSceneScript(pScript);
  SceneLayer* pLayer = pScript->FindLayer("DRL_RenderGeometry_GameBG");
  ASSERT_NE(pLayer, nullptr);
  const auto i = static_cast<uint32_t>(pLayer->GetIndex());
  const auto iA = static_cast<uint32_t>(pScript->FindLayer("First:LayerA")->GetIndex());
  ASSERT_NE(iA, i);
  const uint32_t uOpaqueA = pCull->GetBinSortMode(2 * iA), uTransparentA = pCull->GetBinSortMode(2 * iA + 1);
  {
    QebAssertCapture asserts;
    EXPECT_EQ(pRm->SetLayerSort("DRL_RenderGeometry_GameBG", 3, 1), 0);
    EXPECT_EQ(pRm->SetLayerSort("NoSuchLayer", 2, 2), 0);  // left alone, not reported
    EXPECT_EQ(asserts.Count(), 0u);
  }
  int32_t iOpaque = -1, iTransparent = -1;
  pLayer->GetSortOrders(&iOpaque, &iTransparent);
  EXPECT_EQ(iOpaque, 3);
  EXPECT_EQ(iTransparent, 1);
  EXPECT_EQ(pCull->GetBinSortMode(2 * i), 3u);
  EXPECT_EQ(pCull->GetBinSortMode(2 * i + 1), 1u);
  // The other layer's bins are untouched.
  EXPECT_EQ(pCull->GetBinSortMode(2 * iA), uOpaqueA);
  EXPECT_EQ(pCull->GetBinSortMode(2 * iA + 1), uTransparentA);
  pRm->SetSceneScript(nullptr);
  pScript->Release();
}

TEST(XOpenGLRenderManagerTest, ACircleIsItsSegmentsLinesRoundTheCentreStartingUpTheYAxis) {
  QebPtr<XOpenGLRenderManager> pRm = new XOpenGLRenderManager;
  SceneLayer layer;
  layer.SetIndex(3);
  const float afCentre[3] = {10.0f, 20.0f, 5.0f};
  const float afColour[4] = {1.0f, 0.5f, 0.25f, 1.0f};
  pRm->AddCircle(&layer, afCentre, 4.0f, 4, 99, afColour, 0x10000u);
  const auto lines = test_support::PrimitiveRecords(pRm->GetPrimitiveSystem(), &layer);
  ASSERT_EQ(lines.size(), 4u);
  // Quarter turns: up, right, down, left, and back up.
  const float kExpected[5][2] = {{10, 24}, {14, 20}, {10, 16}, {6, 20}, {10, 24}};
  for (size_t k = 0; k < lines.size(); ++k) {
    SCOPED_TRACE(k);
    const XPrimitive& line = lines[k];
    EXPECT_EQ(line.uKind, 3u);
    EXPECT_FLOAT_EQ(line.fWidth, 2.0f);
    EXPECT_EQ(line.iOrder, 0);
    EXPECT_EQ(line.uFlags, 0x10000u);
    EXPECT_EQ(line.aafCornerColours[0][2], 0.25f);
    EXPECT_NEAR(line.afPointA[0], kExpected[k][0], 1e-5f);
    EXPECT_NEAR(line.afPointA[1], kExpected[k][1], 1e-5f);
    EXPECT_NEAR(line.afPointB[0], kExpected[k + 1][0], 1e-5f);
    EXPECT_NEAR(line.afPointB[1], kExpected[k + 1][1], 1e-5f);
    EXPECT_EQ(line.afPointA[2], 5.0f);
    EXPECT_EQ(line.afPointB[2], 5.0f);
  }
  pRm->AddCircle(&layer, afCentre, 4.0f, 0, 0, afColour, 0);  // no segments, no lines
  EXPECT_EQ(test_support::PrimitiveRecords(pRm->GetPrimitiveSystem(), &layer).size(), 4u);
}

TEST(XOpenGLRenderManagerTest, UpdateAndRenderUpdatesTheResourcesThenRendersOneLayerUnderItsLock) {
  QebPtr<XOpenGLRenderManager> pRm = new XOpenGLRenderManager;
  EXPECT_EQ(pRm->GetRenderLock(), nullptr);
  XRenderInit init;
  ASSERT_EQ(pRm->Initialise(&init, nullptr, nullptr), 0);
  ASSERT_NE(pRm->GetRenderLock(), nullptr);
  ASSERT_NE(pRm->GetUpdateLock(), nullptr);
  const uint32_t uFrames = pRm->GetFrameCount();
  EXPECT_EQ(pRm->UpdateAndRender(0.25f, -1), 0);
  EXPECT_EQ(pRm->GetFrameCount(), uFrames + 1);
  EXPECT_FLOAT_EQ(pRm->GetTime(), 0.25f);
  // Another thread holding the update lock keeps a second update waiting
  // until it lets go; afterwards both locks are free.
  std::atomic<int> iStage{0};
  std::thread holder([&] {
    pRm->GetUpdateLock()->Lock();
    iStage = 1;
    while (iStage.load() != 2) std::this_thread::yield();
    pRm->GetUpdateLock()->Unlock();
  });
  while (iStage.load() != 1) std::this_thread::yield();
  std::thread updater([&] {
    pRm->UpdateAndRender(0.25f, -1);
    iStage = 3;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(iStage.load(), 1);  // still waiting for the update lock
  EXPECT_EQ(pRm->GetFrameCount(), uFrames + 1);
  iStage = 2;
  updater.join();
  holder.join();
  EXPECT_EQ(iStage.load(), 3);
  EXPECT_EQ(pRm->GetFrameCount(), uFrames + 2);
  std::thread checker([&] {
    EXPECT_TRUE(pRm->GetRenderLock()->TryLock());
    pRm->GetRenderLock()->Unlock();
    EXPECT_TRUE(pRm->GetUpdateLock()->TryLock());
    pRm->GetUpdateLock()->Unlock();
  });
  checker.join();
}

TEST(XOpenGLRenderManagerTest, TheRenderContextLivesFromInitialiseToShutdown) {
  QebPtr<XOpenGLRenderManager> pRm = new XOpenGLRenderManager;
  const std::vector<std::string> defines = {"-DSHADOW_QUALITY=2", "-DAMBIENT_OCCLUSION"};
  EXPECT_FALSE(pRm->HasRenderContext());
  EXPECT_EQ(pRm->SetShaderDefines(defines), E_FAIL);
  EXPECT_FALSE(pRm->SendContextCommand(0, "Name"));

  // Its own window is titled with the application's name.
  Qebmo* pQebmo = Qebmo::GetInstance();
  XString strSavedName;
  pQebmo->GetApplicationName(strSavedName);
  pQebmo->SetApplicationName("The Application");
  XRenderInit init;
  init.m_pRenderManager = pRm.Get();
  ASSERT_EQ(pRm->Initialise(&init, nullptr, nullptr), 0);
  pQebmo->SetApplicationName(strSavedName);
  ASSERT_TRUE(pRm->HasRenderContext());
  ASSERT_TRUE(pRm->GetWindow()->OwnsWindow());
  EXPECT_STREQ(pRm->GetWindow()->GetTitle(), "The Application");
  EXPECT_EQ(pRm->SetShaderDefines(defines), 0);
  EXPECT_EQ(pRm->GetShaderDefines(), defines);
  EXPECT_FALSE(pRm->SendContextCommand(0, ""));
  EXPECT_FALSE(pRm->SendContextCommand(0, nullptr));
  EXPECT_TRUE(pRm->SendContextCommand(1, "Water"));
  EXPECT_TRUE(pRm->SendContextCommand(0, "Sky"));
  const std::vector<std::pair<uint32_t, std::string>> expected = {{1u, "Water"}, {0u, "Sky"}};
  EXPECT_EQ(pRm->GetContextCommands(), expected);

  const float afWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  ASSERT_NE(pRm->GetPrimitiveSystem().AddRect(4, 0.0f, 0.0f, 8.0f, 8.0f, 0.0f, 0, afWhite, 0), nullptr);
  pRm->Shutdown();
  EXPECT_FALSE(pRm->HasRenderContext());
  EXPECT_TRUE(pRm->GetShaderDefines().empty());
  EXPECT_TRUE(pRm->GetContextCommands().empty());
  // The primitive layers come back empty and keep taking records.
  EXPECT_FALSE(pRm->GetPrimitiveSystem().LayerHasPrimitives(4));
  EXPECT_NE(pRm->GetPrimitiveSystem().AddRect(4, 0.0f, 0.0f, 8.0f, 8.0f, 0.0f, 0, afWhite, 0), nullptr);
}

namespace {
std::vector<std::string> g_Calls;
void RecordCall(SceneCallRecord*, const char* pszArgument, void* pDrawContext) {
  g_Calls.emplace_back(pszArgument ? pszArgument : "(null)");
  if (pDrawContext == nullptr) g_Calls.back() += " without context";
  // The frame is a render in progress at the render gate.
  if (QebRenderGate::GetRendersInProgress() != 1) g_Calls.back() += " outside the gate";
}
}  // namespace

TEST(XOpenGLRenderManagerTest, KeepsTheSceneSizeInSixteenBitsAndPassRectangles) {
  QebPtr<XOpenGLRenderManager> pRm = new XOpenGLRenderManager;
  struct Case {
    int32_t iWidth, iHeight;
    uint16_t uWidth, uHeight;
  };
  const Case kCases[] = {{2560, 1440, 2560, 1440}, {70000, -5, 65535, 0}, {65535, 65536, 65535, 65535}};
  for (const Case& c : kCases) {
    pRm->SetSceneSize(c.iWidth, c.iHeight, true);
    EXPECT_EQ(pRm->GetSceneWidth(), c.uWidth);
    EXPECT_EQ(pRm->GetSceneHeight(), c.uHeight);
  }
  EXPECT_TRUE(pRm->IsSceneFullscreen());

  XOpenGLRenderManager::PassRect rect = {9.0f, 9.0f, 9.0f, 9.0f};
  EXPECT_FALSE(pRm->GetPassRect("EffectsPass", &rect));
  EXPECT_EQ(rect.fX, 9.0f);
  EXPECT_EQ(pRm->SetPassRect("EffectsPass", {0.0f, 0.0f, 800.0f, 600.0f}), 0);
  EXPECT_EQ(pRm->SetPassRect("EffectsPass", {0.0f, 0.0f, 1280.0f, 1024.0f}), 0);
  EXPECT_EQ(pRm->SetPassRect("", {0.0f, 0.0f, 1.0f, 1.0f}), E_INVALIDARG);
  ASSERT_TRUE(pRm->GetPassRect("EffectsPass", &rect));
  EXPECT_EQ(rect.fWidth, 1280.0f);
  EXPECT_EQ(rect.fHeight, 1024.0f);

  EXPECT_FALSE(pRm->NotifyContextDisplayChanged());  // no context before Initialise
  XRenderInit init;
  ASSERT_EQ(pRm->Initialise(&init, nullptr, nullptr), 0);
  EXPECT_TRUE(pRm->NotifyContextDisplayChanged());
  EXPECT_EQ(pRm->GetContextDisplayChangeCount(), 1u);
  pRm->Shutdown();
  EXPECT_FALSE(pRm->GetPassRect("EffectsPass", nullptr));
}

#include "XGLFakeDriver.h"
#include "XOglTestShapes.h"
#include "qeb/xs/XDisplayManager.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XRenderCanvas.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xsogl/XGLDisplay.h"
#include "qeb/xsogl/XGLWindows.h"
#include "qeb/xsogl/XOglContext.h"
#include "qeb/xsogl/XOglDisplayMode.h"
#include "tests/support/SceneLibraryStart.h"
#include "tests/support/TestSceneScript.h"
#include "qeb/xrm/ScenePass.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xs/XMatrix.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XScene.h"

namespace {

XOglDisplayMode* XOpenGLRenderManagerTestMode(int32_t w, int32_t h, uint32_t uBits, uint32_t uHz) {
  XDevMode m;
  m.uPelsWidth = static_cast<uint32_t>(w);
  m.uPelsHeight = static_cast<uint32_t>(h);
  m.uBitsPerPel = uBits;
  m.uDisplayFrequency = uHz;
  auto* p = new XOglDisplayMode();
  p->Setup(0, m);
  return p;
}

}  // namespace

// Cameras belong to the installed script: a pass name binds the pass's
// camera, a full layer name (or a shared layer's bare name) the layer's.
TEST(XOpenGLRenderManagerTest, LayerCamerasAreTheScriptsPassAndLayerAttachments) {
  QebPtr<XOpenGLRenderManager> pRm = new XOpenGLRenderManager;
  QebPtr<XCamera> pCamera = new XCamera;
  QebPtr<XCamera> pOther = new XCamera;
  {
    QebAssertCapture asserts;
    EXPECT_EQ(pRm->SetLayerCamera("Pass_PP_BlurV:Layer_BlurV", pCamera.Get()), E_FAIL);
    EXPECT_EQ(pRm->GetLayerCamera("Pass_PP_BlurV:Layer_BlurV"), nullptr);
    EXPECT_EQ(asserts.Count(), 2u);
    EXPECT_TRUE(asserts.HasExpression("A scene script must exist for this function to work"));
    EXPECT_EQ(pRm->FindLayerCamera("Pass_PP_BlurV:Layer_BlurV"), nullptr);  // quiet
    EXPECT_EQ(asserts.Count(), 2u);
  }
  SceneScript* pScript = test_support::InstallSceneScript(pRm.Get(),
                                                          "Define Pass 'Pass_PP_BlurV' Using Canvas None\n"
                                                          "{\n 'Layer_BlurV'\n}\n"
                                                          "Define Pass 'Pass_PP_BlurH' Using Canvas None\n"
                                                          "{\n 'Layer_BlurH'\n Shared 'Backdrop'\n}\n");
  ASSERT_NE(pScript, nullptr);
  SceneLayer* pBlurV = pScript->FindLayer("Pass_PP_BlurV:Layer_BlurV");
  SceneLayer* pBlurH = pScript->FindLayer("Pass_PP_BlurH:Layer_BlurH");
  ScenePass* pPassV = pScript->FindPass("Pass_PP_BlurV");
  ASSERT_TRUE(pBlurV && pBlurH && pPassV);
  const uint32_t uRefs = pCamera->GetRefCount();
  {
    QebAssertCapture asserts;
    EXPECT_EQ(pRm->SetLayerCamera("Pass_PP_BlurV:Layer_BlurV,Pass_PP_BlurH:Layer_BlurH", pCamera.Get()), 0);
    EXPECT_EQ(pBlurV->GetAttachment(), static_cast<IXUnknown*>(pCamera.Get()));
    EXPECT_EQ(pBlurH->GetAttachment(), static_cast<IXUnknown*>(pCamera.Get()));
    EXPECT_EQ(pCamera->GetRefCount(), uRefs + 2);  // one for each layer
    // A pass name binds the pass's camera; its layer keeps its own.
    EXPECT_EQ(pRm->SetLayerCamera("Pass_PP_BlurV", pOther.Get()), 0);
    EXPECT_EQ(pPassV->GetAttachment(), static_cast<IXUnknown*>(pOther.Get()));
    EXPECT_EQ(pRm->GetLayerCamera<IXCamera>("Pass_PP_BlurV"), static_cast<IXCamera*>(pOther.Get()));
    EXPECT_EQ(pRm->GetLayerCamera<IXCamera>("Pass_PP_BlurV:Layer_BlurV"), static_cast<IXCamera*>(pCamera.Get()));
    // A shared layer goes by its bare name.
    EXPECT_EQ(pRm->SetLayerCamera("Backdrop", pOther.Get()), 0);
    EXPECT_EQ(pScript->FindLayer("Backdrop")->GetAttachment(), static_cast<IXUnknown*>(pOther.Get()));
    EXPECT_EQ(asserts.Count(), 0u);
  }

  // Names the script lacks and names too long for the list's buffer are
  // reported and fail; the other names of the list are still bound.
  const std::string strLong(256, 'L');
  const std::string strLongest(255, 'L');
  struct Case {
    std::string strNames;
    const char* pszReport;
    SceneLayer* pStillBound;
  };
  const Case cases[] = {
      {"Nope", "The layer could not be found", nullptr},
      {"Layer_BlurV", "The layer could not be found", nullptr},  // a local layer needs its pass
      {"Nope,Pass_PP_BlurH:Layer_BlurH", "The layer could not be found", pBlurH},
      {"Pass_PP_BlurV:Layer_BlurV,Nope", "The layer could not be found", pBlurV},
      {strLong + ",Pass_PP_BlurH:Layer_BlurH", "Layer name too long", pBlurH},
      {strLongest + ",Pass_PP_BlurV:Layer_BlurV", "The layer could not be found", pBlurV},
  };
  for (const Case& c : cases) {
    pBlurV->SetAttachment(nullptr);
    pBlurH->SetAttachment(nullptr);
    QebAssertCapture asserts;
    EXPECT_EQ(pRm->SetLayerCamera(c.strNames.c_str(), pCamera.Get()), E_FAIL) << c.strNames.substr(0, 40);
    EXPECT_EQ(asserts.Count(), 1u) << c.strNames.substr(0, 40);
    EXPECT_TRUE(asserts.HasExpression(c.pszReport)) << c.strNames.substr(0, 40);
    for (SceneLayer* pLayer : {pBlurV, pBlurH})
      EXPECT_EQ(pLayer->GetAttachment(),
                pLayer == c.pStillBound ? static_cast<IXUnknown*>(pCamera.Get()) : nullptr)
          << c.strNames.substr(0, 40) << " " << pLayer->GetName();
  }
  {
    QebAssertCapture asserts;
    EXPECT_EQ(pRm->GetLayerCamera("Nope"), nullptr);
    EXPECT_TRUE(asserts.HasExpression("The layer could not be found"));
  }
  // A null camera unbinds; a new script starts with no cameras.
  EXPECT_EQ(pRm->SetLayerCamera("Pass_PP_BlurV:Layer_BlurV,Pass_PP_BlurH:Layer_BlurH", nullptr), 0);
  EXPECT_EQ(pBlurV->GetAttachment(), nullptr);
  EXPECT_EQ(pRm->SetLayerCamera("Pass_PP_BlurV:Layer_BlurV", pCamera.Get()), 0);
  ASSERT_NE(test_support::InstallSceneScript(pRm.Get(),
                                             "Define Pass 'Pass_PP_BlurV' Using Canvas None\n{\n 'Layer_BlurV'\n}\n"),
            nullptr);
  EXPECT_EQ(pRm->GetLayerCamera("Pass_PP_BlurV:Layer_BlurV"), nullptr);
  pRm->SetSceneScript(nullptr);
  EXPECT_EQ(pCamera->GetRefCount(), uRefs);  // the old script let its cameras go
}

// The scene is gathered from every layer's root, emptied first each time.
TEST(XOpenGLRenderManagerTest, RebuildingTheSceneGathersTheCamerasOfEveryLayerAfresh) {
  StartSceneLibraryOnce();
  QebPtr<XOpenGLRenderManager> pRm = new XOpenGLRenderManager;
  SceneScript* pScript = test_support::InstallSceneScript(
      pRm.Get(), "Define Pass 'First' Using Canvas None\n{\n 'A'\n 'B'\n}\n");
  ASSERT_NE(pScript, nullptr);
  auto* pCameraA = XSNewContainer<XSceneCamera>();
  auto* pCameraB = XSNewContainer<XSceneCamera>();
  ASSERT_TRUE(pCameraA && pCameraB);
  XInteriorNode* pRootA = pScript->FindLayer("First:A")->GetRootNode();
  XInteriorNode* pRootB = pScript->FindLayer("First:B")->GetRootNode();
  for (auto [pRoot, pCamera] : {std::pair{pRootA, pCameraA}, std::pair{pRootB, pCameraB}})
    XMFImpl::AppendInterface(pRoot, QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                             static_cast<IXSerializable*>(pCamera));
  ASSERT_EQ(pRm->RebuildScene(), 0);
  XScene* pScene = pRm->GetScene();
  ASSERT_NE(pScene, nullptr);
  ASSERT_EQ(pScene->GetCameraCount(), 2u);
  const XMatrix43f* pWorld = nullptr;
  EXPECT_EQ(pScene->GetCameraTransform(pCameraA, pRootA, &pWorld), S_OK);
  EXPECT_EQ(pScene->GetCameraTransform(pCameraB, pRootB, &pWorld), S_OK);
  // Taken out of its layer, a camera is gone from the next gathering.
  XMFImpl::RemoveInterfaces(pRootB, QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                            XSListCount(pRootB->m_Children) - 1, 1);
  ASSERT_EQ(pRm->RebuildScene(), 0);
  EXPECT_EQ(pRm->GetScene(), pScene);
  EXPECT_EQ(pScene->GetCameraCount(), 1u);
  EXPECT_EQ(pScene->GetCameraTransform(pCameraB, pRootB, &pWorld), E_FAIL);
  pRm->SetSceneScript(nullptr);
  pCameraA->Release();
  pCameraB->Release();
}

TEST(XOpenGLRenderManagerTest, FullScreenTakesTheFirstModeOfTheBestScore) {
  XDisplaySettings wanted;
  wanted.iWidth = 1920;
  wanted.iHeight = 1080;
  wanted.uPixelValueA = 24;
  wanted.uPixelValueB = 32;
  wanted.uRefreshA = wanted.uRefreshB = 60;
  QebPtr<XOglDisplayMode> modes[4];
  modes[0] = XOpenGLRenderManagerTestMode(1920, 1080, 32, 59);  // 11
  modes[1] = XOpenGLRenderManagerTestMode(1920, 1080, 32, 60);  // 12
  modes[2] = XOpenGLRenderManagerTestMode(1920, 1080, 32, 60);  // 12, later: not taken
  modes[3] = XOpenGLRenderManagerTestMode(1280, 1080, 16, 60);  // 7
  EXPECT_EQ(XOpenGLRenderManager::ChooseDisplayMode(wanted, modes, 4), 1);
  EXPECT_EQ(XOpenGLRenderManager::ChooseDisplayMode(wanted, modes, 1), 0);
  EXPECT_EQ(XOpenGLRenderManager::ChooseDisplayMode(wanted, modes, 0), -1);
}

namespace {
// The recording driver and the host's "Game" display, as the shell
// registers it: its id, 0 when it cannot be made.
uint32_t HostGameDisplay(XGLTestHost& host) {
  StartSceneLibraryOnce();
  XDisplayManager* pDisplays = XDisplayManager::GetInstance();
  if (XGLFakeDriver::Get().InstallAndInitialise() != 0 || !pDisplays) return 0;
  return pDisplays->Create(new XGLDisplay, "Game", &host, &host);
}
// A render manager asking for a 320 x 200 display.
QebPtr<XOpenGLRenderManager> RenderManager320x200() {
  QebPtr<XOpenGLRenderManager> pRm = new XOpenGLRenderManager;
  XDisplaySettings settings;
  settings.iWidth = 320;
  settings.iHeight = 200;
  pRm->SetDisplayMode(&settings);
  return pRm;
}
}  // namespace

// Applying a mode makes it current at once: a new swap interval is handed
// to the driver then, the same one is not; the size is the next display
// creation's, so the window, the context's viewport and the requested
// settings stay as they were.
TEST(XOpenGLRenderManagerTest, ApplyingAModeSwitchesSwapIntervalAtOnceAndSizeLater) {
  XGLTestHost host;
  const uint32_t uGame = HostGameDisplay(host);
  ASSERT_NE(uGame, 0u);
  QebPtr<XOpenGLRenderManager> pRm = RenderManager320x200();
  XRenderInit init;
  ASSERT_EQ(pRm->Initialise(&init, nullptr, nullptr), 0);
  XOglWindow* pWindow = pRm->GetWindow();
  ASSERT_NE(pWindow, nullptr);
  EXPECT_EQ(pRm->GetCurrentSettings()->iWidth, 320);  // made from the request
  XGLFakeDriver& driver = XGLFakeDriver::Get();

  XDisplaySettings settings = *pRm->GetCurrentSettings();
  driver.ClearCalls();
  EXPECT_EQ(pRm->ApplyDisplayMode(&settings), 0);
  EXPECT_EQ(driver.Count("wglSwapIntervalEXT"), 0u);  // the same interval: no call
  settings.iWidth = 1024;
  EXPECT_EQ(pRm->ApplyDisplayMode(&settings), 0);
  EXPECT_EQ(driver.Count("wglSwapIntervalEXT"), 0u);
  EXPECT_EQ(pRm->GetCurrentSettings()->iWidth, 1024);
  EXPECT_EQ(pRm->GetRequestedSettings()->iWidth, 320);
  EXPECT_EQ(pRm->GetWindow(), pWindow);
  int32_t w = 0, h = 0;
  pRm->GetContext()->GetViewport(nullptr, nullptr, &w, &h);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 200);
  settings.uVerticalSync = 0;
  EXPECT_EQ(pRm->ApplyDisplayMode(&settings), 0);
  EXPECT_EQ(driver.Count("wglSwapIntervalEXT(0)"), 1u);
  EXPECT_EQ(driver.Count("wglSwapIntervalEXT"), 1u);
  EXPECT_EQ(pRm->GetCurrentSettings()->uVerticalSync, 0u);
  EXPECT_EQ(pRm->ApplyDisplayMode(nullptr), E_POINTER);
  EXPECT_EQ(pRm->GetCurrentSettings()->uVerticalSync, 0u);

  EXPECT_EQ(pRm->Shutdown(), 0);
  XDisplayManager::GetInstance()->Destroy(uGame);
  XGLWindows::GetInstance()->SetContext(nullptr);
}

TEST(XOpenGLRenderManagerTest, InitialiseAttachesToTheHostsGameDisplayAndShutdownLetsGo) {
  XGLTestHost host;
  const uint32_t uGame = HostGameDisplay(host);
  ASSERT_NE(uGame, 0u);
  XDisplayManager* pDisplays = XDisplayManager::GetInstance();
  XDisplayBase* pGame = pDisplays->Get(uGame);

  QebPtr<XOpenGLRenderManager> pRm = RenderManager320x200();
  XRenderInit init;
  ASSERT_EQ(pRm->Initialise(&init, nullptr, nullptr), 0);
  ASSERT_NE(pRm->GetWindow(), nullptr);
  EXPECT_FALSE(pRm->GetWindow()->OwnsWindow());
  EXPECT_EQ(pRm->GetWindow()->GetDisplayId(), uGame);
  ASSERT_NE(pRm->GetContext(), nullptr);
  EXPECT_EQ(pRm->GetContext()->GetTargetWindow(), static_cast<IXOglWindow*>(pRm->GetWindow()));
  int32_t w = 0, h = 0;
  pRm->GetContext()->GetViewport(nullptr, nullptr, &w, &h);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 200);
  // No display is left current between frames.
  EXPECT_EQ(pDisplays->GetCurrent(), nullptr);

  EXPECT_EQ(pRm->Shutdown(), 0);
  EXPECT_EQ(pRm->GetWindow(), nullptr);
  EXPECT_EQ(pRm->GetContext(), nullptr);
  EXPECT_EQ(pDisplays->Get(uGame), pGame);  // the host's display stays
  pDisplays->Destroy(uGame);
  XGLWindows::GetInstance()->SetContext(nullptr);
}

// A full-screen switch makes the display again: the handlers hear of it
// before the old context goes, after it has gone and once the new one is
// made on the host's display; before Initialise only the request changes.
TEST(XOpenGLRenderManagerTest, AFullScreenSwitchMakesTheDisplayAgainBetweenItsEvents) {
  XGLTestHost host;
  const uint32_t uGame = HostGameDisplay(host);
  ASSERT_NE(uGame, 0u);
  XDisplayManager* pDisplays = XDisplayManager::GetInstance();

  QebPtr<XOpenGLRenderManager> pRm = RenderManager320x200();
  CountingHandler handler;
  handler.pRm = pRm.Get();
  ASSERT_EQ(pRm->AddRenderEventHandler(&handler), 0);
  EXPECT_EQ(pRm->SetFullScreen(1), 0);
  EXPECT_TRUE(handler.events.empty());
  EXPECT_EQ(pRm->GetRequestedSettings()->bFullscreen, 1);

  XRenderInit init;
  ASSERT_EQ(pRm->Initialise(&init, nullptr, nullptr), 0);
  ASSERT_NE(pRm->GetContext(), nullptr);
  // A named surface of the old context, to tell the contexts apart.
  ASSERT_EQ(pRm->GetContext()->CreateRenderSurface("Old", 8, 8, XImage::kImageFormat_A8R8G8B8), 0);
  ASSERT_EQ(pRm->GetContext()->GetRenderSurfaceCount(), 1u);
  // A size applied since is given up: the display is made from the request.
  XDisplaySettings applied = *pRm->GetCurrentSettings();
  applied.iWidth = 640;
  ASSERT_EQ(pRm->ApplyDisplayMode(&applied), 0);
  EXPECT_EQ(pRm->SetFullScreen(0), 0);
  EXPECT_EQ(handler.events, (std::vector<std::string>{"changing windowed with context", "lost without context",
                                                      "window", "reset with context"}));
  EXPECT_EQ(handler.iReset, 1);
  ASSERT_NE(pRm->GetContext(), nullptr);
  EXPECT_EQ(pRm->GetContext()->GetRenderSurfaceCount(), 0u);
  ASSERT_NE(pRm->GetWindow(), nullptr);
  EXPECT_EQ(pRm->GetWindow()->GetDisplayId(), uGame);
  EXPECT_EQ(pRm->GetCurrentSettings()->bFullscreen, 0);
  EXPECT_EQ(pRm->GetCurrentSettings()->iWidth, 320);
  EXPECT_EQ(handler.resetWith.iWidth, 320);  // told the settings it runs with
  EXPECT_EQ(handler.resetWith.bFullscreen, 0);
  int32_t w = 0, h = 0;
  pRm->GetContext()->GetViewport(nullptr, nullptr, &w, &h);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 200);

  // Without a display to attach to, the switch reports that none was made.
  EXPECT_EQ(pRm->Shutdown(), 0);
  handler.events.clear();
  EXPECT_EQ(pRm->SetFullScreen(1), 0);
  EXPECT_TRUE(handler.events.empty());
  EXPECT_EQ(pRm->RemoveRenderEventHandler(&handler), 0);
  pDisplays->Destroy(uGame);
  XGLWindows::GetInstance()->SetContext(nullptr);
}

// A render manager started on the host's "Game" display, over the
// recording driver.
struct FrameRig {
  XGLTestHost host;
  XDisplayManager* pDisplays = nullptr;
  uint32_t uGame = 0;
  QebPtr<XOpenGLRenderManager> pRm;
};

void StartFrameRig(FrameRig& rig) {
  StartDrawActionOnce();
  ASSERT_EQ(XGLFakeDriver::Get().InstallAndInitialise(), 0);
  rig.pDisplays = XDisplayManager::GetInstance();
  rig.uGame = rig.pDisplays->Create(new XGLDisplay, "Game", &rig.host, &rig.host);
  ASSERT_NE(rig.uGame, 0u);
  rig.pRm = new XOpenGLRenderManager;
  XRenderInit init;
  ASSERT_EQ(rig.pRm->Initialise(&init, nullptr, nullptr), 0);
}

void StopFrameRig(FrameRig& rig) {
  EXPECT_EQ(rig.pRm->Shutdown(), 0);
  rig.pDisplays->Destroy(rig.uGame);
  XGLWindows::GetInstance()->SetContext(nullptr);
}

// Initialise makes the draw action on the context, a bound action and a
// scene; a second Initialise makes both anew, and the scene gathered into
// follows. Without a scene script a frame draws nothing and clears
// nothing, yet it is counted, its time passes and the primitive system has
// its frame.
TEST(XOpenGLRenderManagerTest, InitialiseMakesItsActionsAndAFrameWithoutAScriptDrawsNothing) {
  FrameRig rig;
  ASSERT_NO_FATAL_FAILURE(StartFrameRig(rig));
  XGLFakeDriver& d = XGLFakeDriver::Get();
  QebPtr<XOpenGLRenderManager>& pRm = rig.pRm;
  ASSERT_NE(pRm->GetDrawAction(), nullptr);
  EXPECT_EQ(pRm->GetDrawAction()->GetOglContext(), pRm->GetContext());
  XBoundAction* pBound = pRm->GetBoundAction();
  XScene* pScene = pRm->GetScene();
  ASSERT_NE(pBound, nullptr);
  ASSERT_NE(pScene, nullptr);
  // Held by the manager alone: a second Initialise lets the first ones go.
  const uint32_t uBoundLive = XBoundAction::c_class.GetInstanceCount();
  ASSERT_GE(uBoundLive, 1u);
  ASSERT_EQ(pRm->RebuildScene(), 0);
  EXPECT_EQ(pRm->GetScene(), pScene);
  XRenderInit init;
  ASSERT_EQ(pRm->Initialise(&init, nullptr, nullptr), 0);
  EXPECT_NE(pRm->GetScene(), nullptr);
  EXPECT_NE(pRm->GetScene(), pScene);
  EXPECT_NE(pRm->GetBoundAction(), nullptr);
  EXPECT_EQ(XBoundAction::c_class.GetInstanceCount(), uBoundLive);
  // The scene gathered into is the new one (a camera of the resource
  // manager's root, when there is one, would be in it).
  pScene = pRm->GetScene();
  ASSERT_EQ(pRm->RebuildScene(), 0);
  EXPECT_EQ(pRm->GetScene(), pScene);

  ASSERT_EQ(pRm->GetSceneScript(), nullptr);
  const uint32_t uFrames = pRm->GetFrameCount();
  const float fPrimitiveTime = pRm->GetPrimitiveSystem().GetAccumulatedTime();
  d.ClearCalls();
  pRm->Render(0.5f, -1, -1);
  pRm->Render(0.25f, -1, -1);
  EXPECT_EQ(d.Count("glDraw"), 0u);
  EXPECT_EQ(d.Count("glClear("), 0u);
  EXPECT_TRUE(pRm->GetLastFramePasses().empty());
  EXPECT_EQ(pRm->GetFrameCount(), uFrames + 2);
  EXPECT_EQ(pRm->GetPrimitiveSystem().GetFrameValue(), static_cast<int32_t>(uFrames + 2));
  EXPECT_FLOAT_EQ(pRm->GetPrimitiveSystem().GetAccumulatedTime(), fPrimitiveTime + 0.75f);
  EXPECT_FLOAT_EQ(pRm->GetTime(), 0.75f);
  EXPECT_FLOAT_EQ(pRm->GetDrawAction()->GetTime(), 0.75f);

  EXPECT_EQ(pRm->Shutdown(), 0);
  EXPECT_EQ(pRm->GetDrawAction(), nullptr);
  rig.pDisplays->Destroy(rig.uGame);
  XGLWindows::GetInstance()->SetContext(nullptr);
}

// The primitive programs are compiled when a primitive layer is first drawn
// on the context, once: neither the manager's start, nor its display, nor
// its shutdown compiles a program no layer draws with, and the layers left
// by the shutdown still take records.
TEST(XOpenGLRenderManagerTest, ThePrimitiveProgramsAreCompiledAtTheFirstPrimitiveDrawOnly) {
  FrameRig rig;
  ASSERT_NO_FATAL_FAILURE(StartFrameRig(rig));
  XGLFakeDriver& d = XGLFakeDriver::Get();
  QebPtr<XOpenGLRenderManager>& pRm = rig.pRm;
  EXPECT_EQ(d.Count("glCreateProgram"), 0u) << "at the start";
  EXPECT_EQ(d.Count("glLinkProgram"), 0u) << "at the start";

  const float afWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  XOpenGLPrimitiveSystem& rPrimitives = pRm->GetPrimitiveSystem();
  for (int iDraw = 0; iDraw < 2; ++iDraw) {
    SCOPED_TRACE(iDraw);
    d.ClearCalls();
    ASSERT_NE(rPrimitives.AddRect(4, 0.0f, 0.0f, 8.0f, 8.0f, 0.0f, 0, afWhite, 0), nullptr);
    pRm->DrawPrimitiveLayer(4, XMatrix4f::c_Identity);
    EXPECT_EQ(d.Count("glCreateProgram"), iDraw == 0 ? 7u : 0u);
    EXPECT_EQ(d.Count("glLinkProgram"), iDraw == 0 ? 7u : 0u);
    EXPECT_GE(d.Count("glDraw"), 1u) << "the rectangle is drawn with its program";
    EXPECT_TRUE(rPrimitives.GetLastShaderError().empty());
  }

  d.ClearCalls();
  EXPECT_EQ(pRm->Shutdown(), 0);
  EXPECT_EQ(d.Count("glCreateProgram"), 0u) << "at the shutdown";
  EXPECT_EQ(d.Count("glLinkProgram"), 0u) << "at the shutdown";
  EXPECT_FALSE(rPrimitives.LayerHasPrimitives(4));
  EXPECT_NE(rPrimitives.AddRect(4, 0.0f, 0.0f, 8.0f, 8.0f, 0.0f, 0, afWhite, 0), nullptr);
  rig.pDisplays->Destroy(rig.uGame);
  XGLWindows::GetInstance()->SetContext(nullptr);
}

TEST(XOpenGLRenderManagerTest, TheFrameCullsTheScriptsLayersAndDrawsItsPassesInOrder) {
  FrameRig rig;
  ASSERT_NO_FATAL_FAILURE(StartFrameRig(rig));
  XGLFakeDriver& d = XGLFakeDriver::Get();
  XDisplayManager* pDisplays = rig.pDisplays;
  const uint32_t uGame = rig.uGame;
  QebPtr<XOpenGLRenderManager>& pRm = rig.pRm;
  ASSERT_NE(pRm->GetCullSortAction(), nullptr);

  auto* pScript = new SceneScript(320, 200);
  pScript->AddRef();
  ASSERT_EQ(pScript->RegisterFunction(&RecordCall, "Record"), 0);
  ASSERT_EQ(pScript->Parse("Define Pass 'First' Using Canvas None Opaque Clear Colour(0,0,0,255)\n"
                           "{\n 'LayerA'\n 'LayerB' Call Function 'Record'('b')\n}\n"
                           "Define Pass 'Second' Using Canvas None Transparent\n"
                           "{\n 'LayerC'\n}\n"),
            0);
  pRm->SetSceneScript(pScript);
  // Every drawn bin needs a camera to be drawn in.
  QebPtr<XCamera> pCamera = new XCamera;
  ASSERT_EQ(pRm->SetLayerCamera("First,Second", pCamera.Get()), 0);
  // A quad shape: opaque unless bTransparent.
  std::vector<XContainer*> made;
  auto quad = [&made](bool bTransparent) {
    XPsShape* pShape = MakeQuadShape(made);
    if (bTransparent) pShape->m_Flags = 2;
    return pShape;
  };
  auto put = [&](const char* pszLayer, XContainer* pShape) {
    SceneLayer* pLayer = pScript->FindLayer(pszLayer);
    ASSERT_NE(pLayer, nullptr);
    XMFImpl::AppendInterface(pLayer->GetGroup(), QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                             static_cast<IXSerializable*>(pShape));
  };
  put("First:LayerA", quad(false));
  put("First:LayerA", quad(true));  // not in the opaque pass
  put("Second:LayerC", quad(true));
  put("Second:LayerC", quad(false));  // not in the transparent pass

  // Every layer culled, each pass draws its class: one quad each.
  d.ClearCalls();
  pRm->Render(0.5f, -1, -1);
  EXPECT_EQ(pRm->GetLastFramePasses(), (std::vector<std::string>{"First", "Second"}));
  EXPECT_EQ(d.Count("glDrawArrays(7,0,4)"), 2u);
  EXPECT_EQ(d.Count("glClear("), 1u);
  EXPECT_EQ(pRm->GetCurrentPass(), nullptr);
  // One layer in range: only its quad is drawn, though both passes run.
  const int32_t iC = pScript->GetLayerIndex("Second:LayerC");
  d.ClearCalls();
  pRm->Render(0.5f, iC, iC);
  EXPECT_EQ(pRm->GetLastFramePasses().size(), 2u);
  EXPECT_EQ(d.Count("glDrawArrays(7,0,4)"), 1u);
  // Both sort modes unsorted: the transparent quad goes with the opaque
  // ones, so the opaque pass draws both of layer A.
  EXPECT_EQ(pRm->SetLayerSort("First:LayerA", 3, 3), 0);
  d.ClearCalls();
  pRm->Render(0.5f, -1, -1);
  EXPECT_EQ(d.Count("glDrawArrays(7,0,4)"), 3u);
  // A pass bound to another display is skipped with its layers.
  pScript->FindPass("Second")->SetDisplay(static_cast<int32_t>(uGame) + 7);
  d.ClearCalls();
  pRm->Render(0.5f, -1, -1);
  EXPECT_EQ(pRm->GetLastFramePasses(), (std::vector<std::string>{"First"}));
  EXPECT_EQ(d.Count("glDrawArrays(7,0,4)"), 2u);
  // Ids -1 and -2 are for every display.
  for (const int32_t iAny : {-2, -1}) {
    pScript->FindPass("Second")->SetDisplay(iAny);
    d.ClearCalls();
    pRm->Render(0.5f, -1, -1);
    EXPECT_EQ(pRm->GetLastFramePasses(), (std::vector<std::string>{"First", "Second"})) << iAny;
    EXPECT_EQ(d.Count("glDrawArrays(7,0,4)"), 3u) << iAny;
  }
  pScript->FindPass("Second")->SetDisplay(static_cast<int32_t>(uGame) + 7);
  // A layer that is off draws nothing of its own but still runs its
  // callbacks, with their argument and the pass's draw context.
  put("First:LayerB", quad(false));
  pScript->FindLayer("First:LayerB")->SetEnabled(false);
  g_Calls.clear();
  d.ClearCalls();
  pRm->Render(0.5f, -1, -1);
  EXPECT_EQ(d.Count("glDrawArrays(7,0,4)"), 2u);
  EXPECT_EQ(g_Calls, std::vector<std::string>{"b"});
  // With rendering off the frame is counted, time stands and nothing
  // draws; the primitive system still has its frame.
  const uint32_t uFrames = pRm->GetFrameCount();
  const float fTime = pRm->GetTime();
  const float fPrimitiveTime = pRm->GetPrimitiveSystem().GetAccumulatedTime();
  pRm->SetRenderingDisabled(true);
  d.ClearCalls();
  pRm->Render(0.5f, -1, -1);
  EXPECT_EQ(pRm->GetFrameCount(), uFrames + 1);
  EXPECT_EQ(pRm->GetPrimitiveSystem().GetFrameValue(), static_cast<int32_t>(uFrames + 1));
  EXPECT_FLOAT_EQ(pRm->GetPrimitiveSystem().GetAccumulatedTime(), fPrimitiveTime + 0.5f);
  EXPECT_FLOAT_EQ(pRm->GetTime(), fTime);
  EXPECT_EQ(d.Count("glDrawArrays("), 0u);
  EXPECT_TRUE(pRm->GetLastFramePasses().empty());
  EXPECT_EQ(g_Calls.size(), 1u);
  // Once the engine's shut-down has closed the render gate, a frame is
  // counted as with rendering off; the gate opened again, frames draw.
  pRm->SetRenderingDisabled(false);
  QebRenderGate::Close();
  d.ClearCalls();
  pRm->Render(0.5f, -1, -1);
  const bool bGateWasIdle = QebRenderGate::IsIdle();
  QebRenderGate::Open();
  EXPECT_TRUE(bGateWasIdle);
  EXPECT_EQ(pRm->GetFrameCount(), uFrames + 2);
  EXPECT_EQ(pRm->GetPrimitiveSystem().GetFrameValue(), static_cast<int32_t>(uFrames + 2));
  EXPECT_FLOAT_EQ(pRm->GetPrimitiveSystem().GetAccumulatedTime(), fPrimitiveTime + 1.0f);
  EXPECT_FLOAT_EQ(pRm->GetTime(), fTime);
  EXPECT_EQ(d.Count("glDrawArrays("), 0u);
  EXPECT_TRUE(pRm->GetLastFramePasses().empty());
  EXPECT_EQ(g_Calls.size(), 1u);
  pRm->Render(0.5f, -1, -1);
  EXPECT_EQ(d.Count("glDrawArrays(7,0,4)"), 2u);
  EXPECT_EQ(g_Calls, (std::vector<std::string>{"b", "b"}));
  EXPECT_EQ(QebRenderGate::GetRendersInProgress(), 0u);

  pRm->SetSceneScript(nullptr);
  pScript->Release();
  for (XContainer* p : made) p->Release();
  EXPECT_EQ(pRm->Shutdown(), 0);
  pDisplays->Destroy(uGame);
  XGLWindows::GetInstance()->SetContext(nullptr);
}

// A pass that only clears its depth and has nothing to draw leaves the
// clear out when its depth surface is its own; a depth surface another
// pass draws with, anything culled into its layers, a callback (even of a
// layer that is off), a colour clear or the texture debug view keep it.
TEST(XOpenGLRenderManagerTest, ADepthClearNobodyCanSeeIsLeftOutOfTheFrame) {
  FrameRig rig;
  ASSERT_NO_FATAL_FAILURE(StartFrameRig(rig));
  XGLFakeDriver& d = XGLFakeDriver::Get();
  QebPtr<XOpenGLRenderManager>& pRm = rig.pRm;
  constexpr const char* kScript =
      "Define Surface 'OC' Format 'ARGB8' Width 16 Height 8\n"
      "Define Surface 'OD' Format 'DEPTH24STENCIL8' Width 16 Height 8\n"
      "Define Surface 'MC' Format 'ARGB8' Width 16 Height 8\n"
      "Define Surface 'MD' Format 'DEPTH24STENCIL8' Width 16 Height 8\n"
      "Define Canvas 'Own' Colour 'OC' Depth 'OD'\n"
      "Define Canvas 'Main' Colour 'MC' Depth 'MD'\n"
      "Define Pass 'Scratch' Using Canvas 'Own' Transparent Clear Depth\n"
      "{\n 'Drawn'\n 'Calls' Call Function 'Record'('scratch')\n}\n"
      "Define Pass 'Shared' Using Canvas 'Main' Transparent Clear Depth\n"
      "{\n 'Nothing'\n}\n"
      "Define Pass 'Later' Using Canvas 'Main' Transparent\n"
      "{\n 'Over'\n}\n";
  struct Row {
    const char* pszWhat;
    bool bQuad;          // a quad culled into 'Scratch:Drawn'
    bool bDrawnOff;      // that layer off
    bool bCallback;      // the callback of 'Scratch:Calls' on
    bool bCallsOff;      // that layer off (its callback still runs)
    bool bClearColour;   // the pass clears its colour as well
    bool bTextureDebug;  // the texture debug view on
    bool bCleared;       // the scratch pass's depth cleared
  };
  const Row kRows[] = {
      {"nothing to draw", false, false, false, false, false, false, false},
      {"a quad to draw", true, false, false, false, false, false, true},
      {"a quad in a layer that is off", true, true, false, false, false, false, false},
      {"a callback", false, false, true, false, false, false, true},
      {"a callback of a layer that is off", false, false, true, true, false, false, true},
      {"a colour clear with it", false, false, false, false, true, false, true},
      {"the texture debug view", false, false, false, false, false, true, true},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.pszWhat);
    auto* pScript = new SceneScript(320, 200);
    pScript->AddRef();
    ASSERT_EQ(pScript->RegisterFunction(&RecordCall, "Record"), 0);
    ASSERT_EQ(pScript->Parse(kScript), 0);
    pRm->SetSceneScript(pScript);
    QebPtr<XCamera> pCamera = new XCamera;
    ASSERT_EQ(pRm->SetLayerCamera("Scratch,Shared,Later", pCamera.Get()), 0);
    std::vector<XContainer*> made;
    if (row.bQuad) {
      XPsShape* pShape = MakeQuadShape(made);
      pShape->m_Flags = 2;
      XMFImpl::AppendInterface(pScript->FindLayer("Scratch:Drawn")->GetGroup(),
                               QEB_FIELD_OFFSET(XInteriorNode, m_Children), static_cast<IXSerializable*>(pShape));
    }
    pScript->FindLayer("Scratch:Drawn")->SetEnabled(!row.bDrawnOff);
    SceneLayer* pCalls = pScript->FindLayer("Scratch:Calls");
    pCalls->SetEnabled(!row.bCallsOff);
    for (uint32_t c = 0; c < pCalls->GetNumCallbacks(); ++c) pCalls->GetCallback(c)->bEnabled = row.bCallback;
    ScenePass* pScratch = pScript->FindPass("Scratch");
    pScratch->SetClearsColour(row.bClearColour);
    QebSetTextureDebug(row.bTextureDebug);
    g_Calls.clear();
    d.ClearCalls();
    pRm->Render(0.5f, -1, -1);
    QebSetTextureDebug(false);
    // Every pass still runs; the shared depth is cleared whatever its pass
    // draws, since the pass after it draws with it.
    EXPECT_EQ(pRm->GetLastFramePasses(), (std::vector<std::string>{"Scratch", "Shared", "Later"}));
    // The clears' masks: (depth, colour) bits of each, in order.
    std::vector<std::tuple<bool, bool>> clears;
    for (const std::string& strCall : d.calls)
      if (strCall.rfind("glClear(", 0) == 0) {
        const uint32_t uMask = static_cast<uint32_t>(std::stoul(strCall.substr(8)));
        clears.emplace_back((uMask & XGL_DEPTH_BUFFER_BIT) != 0, (uMask & XGL_COLOR_BUFFER_BIT) != 0);
      }
    std::vector<std::tuple<bool, bool>> expected;
    if (row.bCleared) expected.emplace_back(true, row.bClearColour);
    expected.emplace_back(true, false);
    EXPECT_EQ(clears, expected);
    if (!row.bTextureDebug) {  // (the view draws its own quads)
      EXPECT_EQ(d.Count("glDrawArrays(7,0,4)"), row.bQuad && !row.bDrawnOff ? 1u : 0u);
    }
    EXPECT_EQ(g_Calls.size(), row.bCallback ? 1u : 0u);
    pRm->SetSceneScript(nullptr);
    pScript->Release();
    for (XContainer* p : made) p->Release();
  }
  StopFrameRig(rig);
}

// The lights the frame's culling met reach the draw action, and a layer's
// light scope puts its lights in force while the layer's shapes are drawn.
TEST(XOpenGLRenderManagerTest, TheLightsCulledFromTheLayersReachTheDrawActionInTheirScopes) {
  FrameRig rig;
  ASSERT_NO_FATAL_FAILURE(StartFrameRig(rig));
  XGLFakeDriver& d = XGLFakeDriver::Get();
  QebPtr<XOpenGLRenderManager>& pRm = rig.pRm;
  auto* pScript = new SceneScript(320, 200);
  pScript->AddRef();
  ASSERT_EQ(pScript->Parse("Define Pass 'Main' Using Canvas None {\n 'Dark'\n 'Lit'\n}\n"
                           "Define Pass 'Back' Using Canvas None {\n 'Lit'\n 'Dark'\n}\n"),
            0);
  pScript->FindPass("Back")->SetEnabled(false);
  pRm->SetSceneScript(pScript);
  QebPtr<XCamera> pCamera = new XCamera;
  ASSERT_EQ(pRm->SetLayerCamera("Main,Back", pCamera.Get()), 0);
  std::vector<XContainer*> made;
  auto* pLamp = XSNewContainer<XPsLight>();
  made.push_back(pLamp);
  pLamp->m_Name = "Lamp";
  auto put = [&](const char* pszLayer, XContainer* pNode) {
    XMFImpl::AppendInterface(pScript->FindLayer(pszLayer)->GetGroup(), QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                             static_cast<IXSerializable*>(pNode));
  };
  put("Main:Dark", MakeQuadShape(made));
  put("Main:Lit", pLamp);
  put("Main:Lit", MakeQuadShape(made));
  pScript->FindLayer("Main:Lit")->AddLight(pLamp);
  XOglDrawAction* pDraw = pRm->GetDrawAction();

  d.ClearCalls();
  pRm->Render(0.5f, -1, -1);
  EXPECT_EQ(d.Count("glDrawArrays(7,0,4)"), 2u);
  ASSERT_NE(pDraw->GetLightRecords(), nullptr);
  ASSERT_EQ(pDraw->GetLightRecords()->size(), 1u);
  EXPECT_EQ(pDraw->GetLightRecords()->front().pLight, pLamp);
  // The lit layer drew last, under its own scope: the lamp is in force and
  // found by name (any case) and by its name hash.
  EXPECT_EQ(pLamp->m_InScope, 1u);
  ASSERT_NE(pDraw->FindLightByName("LAMP"), nullptr);
  EXPECT_EQ(pDraw->FindLightById(XPsLight::HashName("Lamp")), pDraw->FindLightByName("lamp"));
  // Drawn first, the lit layer's scope is followed by the dark layer's,
  // which takes the lamp out of force again.
  pScript->FindPass("Main")->SetEnabled(false);
  pScript->FindPass("Back")->SetEnabled(true);
  put("Back:Lit", pLamp);
  put("Back:Lit", MakeQuadShape(made));
  put("Back:Dark", MakeQuadShape(made));
  pScript->FindLayer("Back:Lit")->AddLight(pLamp);
  pRm->Render(0.5f, -1, -1);
  EXPECT_EQ(pLamp->m_InScope, 0u);
  EXPECT_EQ(pDraw->FindLightByName("Lamp"), nullptr);
  // A light switched off is not filed at all.
  pLamp->m_Enable = 0;
  pRm->Render(0.5f, -1, -1);
  EXPECT_TRUE(pDraw->GetLightRecords()->empty());

  pRm->SetSceneScript(nullptr);
  pScript->Release();
  for (XContainer* p : made) p->Release();
  EXPECT_EQ(pRm->Shutdown(), 0);
  rig.pDisplays->Destroy(rig.uGame);
  XGLWindows::GetInstance()->SetContext(nullptr);
}

// Each layer's two bins see the pass's camera when the pass has one, else
// the layer's own.
TEST(XOpenGLRenderManagerTest, TheFrameGivesALayersBinsThePassCameraBeforeItsOwn) {
  FrameRig rig;
  ASSERT_NO_FATAL_FAILURE(StartFrameRig(rig));
  QebPtr<XOpenGLRenderManager>& pRm = rig.pRm;
  XCullSortAction* pCull = pRm->GetCullSortAction();
  ASSERT_NE(pCull, nullptr);
  SceneScript* pScript = test_support::InstallSceneScript(pRm.Get(),
                                                          "Define Pass 'World' Using Canvas None\n"
                                                          "{\n 'Land'\n 'Sky'\n}\n"
                                                          "Define Pass 'Gui' Using Canvas None\n{\n 'Menu'\n}\n",
                                                          320, 200);
  ASSERT_NE(pScript, nullptr);
  QebPtr<XCamera> pLand = new XCamera, pMenu = new XCamera, pGui = new XCamera;
  ASSERT_EQ(pRm->SetLayerCamera("World:Land", pLand.Get()), 0);
  ASSERT_EQ(pRm->SetLayerCamera("Gui:Menu", pMenu.Get()), 0);
  ASSERT_EQ(pRm->SetLayerCamera("Gui", pGui.Get()), 0);
  pRm->Render(0.1f, -1, -1);
  auto bins = [&](const char* pszLayer) {
    const auto i = static_cast<uint32_t>(pScript->GetLayerIndex(pszLayer));
    return std::pair{pCull->GetBinCamera(2 * i), pCull->GetBinCamera(2 * i + 1)};
  };
  const std::pair<IXCamera*, IXCamera*> kNone{nullptr, nullptr};
  EXPECT_EQ(bins("World:Land"), (std::pair<IXCamera*, IXCamera*>{pLand.Get(), pLand.Get()}));
  EXPECT_EQ(bins("World:Sky"), kNone);
  EXPECT_EQ(bins("Gui:Menu"), (std::pair<IXCamera*, IXCamera*>{pGui.Get(), pGui.Get()}));
  // Without the pass camera the layer's own is used.
  ASSERT_EQ(pRm->SetLayerCamera("Gui", nullptr), 0);
  pRm->Render(0.1f, -1, -1);
  EXPECT_EQ(bins("Gui:Menu"), (std::pair<IXCamera*, IXCamera*>{pMenu.Get(), pMenu.Get()}));
  pRm->SetSceneScript(nullptr);
  EXPECT_EQ(pRm->Shutdown(), 0);
  rig.pDisplays->Destroy(rig.uGame);
  XGLWindows::GetInstance()->SetContext(nullptr);
}

TEST(XOpenGLRenderManagerTest, FullScreenQuadsShareTheirStateAndDrawFourVerticesFromOneBuffer) {
  FrameRig rig;
  ASSERT_NO_FATAL_FAILURE(StartFrameRig(rig));
  XGLFakeDriver& d = XGLFakeDriver::Get();
  QebPtr<XOpenGLRenderManager>& pRm = rig.pRm;
  EXPECT_EQ(pRm->CreateFullScreenQuad(nullptr, "Frag"), nullptr);
  XPsShape* pFirst = pRm->CreateFullScreenQuad("QuadVert", "QuadFrag");
  XPsShape* pSecond = pRm->CreateFullScreenQuad("OtherVert", "OtherFrag");
  ASSERT_NE(pFirst, nullptr);
  ASSERT_NE(pSecond, nullptr);
  auto attributes = [](XPsShape* pShape) {
    std::vector<XContainer*> list;
    auto* pShader = static_cast<XPsShaderInstance*>(pShape->m_pShader);
    for (uint32_t i = 0; pShader && i < XSListCount(pShader->m_ShaderAttributes); ++i)
      list.push_back(XSListEntry(pShader->m_ShaderAttributes, i));
    return list;
  };
  const std::vector<XContainer*> first = attributes(pFirst), second = attributes(pSecond);
  ASSERT_EQ(first.size(), 4u);
  ASSERT_EQ(second.size(), 4u);
  // Blending by source alpha first, its own object per quad; then the three
  // kept attributes, the same objects in every quad.
  auto* pBlend = dynamic_cast<XBlendModeGL*>(first[0]);
  ASSERT_NE(pBlend, nullptr);
  EXPECT_EQ(pBlend->m_SourceFactor, kBlendFactorSrcAlpha);
  EXPECT_EQ(pBlend->m_DestFactor, kBlendFactorOneMinusSrcAlpha);
  EXPECT_NE(first[0], second[0]);
  for (size_t i = 1; i < 4; ++i) EXPECT_EQ(first[i], second[i]) << i;
  auto* pCull = dynamic_cast<XCullFace*>(first[1]);
  auto* pDepth = dynamic_cast<XDepthTest*>(first[2]);
  auto* pWrite = dynamic_cast<XZBufferWriteEnable*>(first[3]);
  ASSERT_TRUE(pCull && pDepth && pWrite);
  EXPECT_EQ(pCull->m_CullMode, kCullModeOff);
  EXPECT_EQ(pDepth->m_CompareFunction, kCompareFunctionNever);
  EXPECT_EQ(pDepth->m_Enable, 0);
  EXPECT_EQ(pWrite->m_Enable, 0);
  EXPECT_STREQ(pFirst->GetName().c_str(), "Full-screen quad");
  ASSERT_NE(pFirst->m_pGeometry, nullptr);
  EXPECT_TRUE(pFirst->m_pGeometry->GetClass()->IsKindOf(&XFullScreenQuad::c_class));
  // The programs by name: vertex, then fragment.
  auto* pPrototype = static_cast<XPsShaderInstance*>(pFirst->m_pShader)->m_Prototype;
  ASSERT_NE(pPrototype, nullptr);
  ASSERT_EQ(XSListCount(pPrototype->m_Programs), 2u);
  EXPECT_STREQ(static_cast<XPsProgReference*>(XSListEntry(pPrototype->m_Programs, 0))->m_Name.c_str(), "QuadVert");
  EXPECT_STREQ(static_cast<XPsProgReference*>(XSListEntry(pPrototype->m_Programs, 1))->m_Name.c_str(), "QuadFrag");

  // Two frames draw the quad's geometry twice from one buffer of four
  // vertices of six floats.
  d.ClearCalls();
  XFullScreenQuad* pGeometry = static_cast<XFullScreenQuad*>(pFirst->m_pGeometry);
  pRm->GetDrawAction()->Apply(pGeometry);
  pRm->GetDrawAction()->Apply(pGeometry);
  EXPECT_EQ(d.Count("glBufferData(34962,96,p,35044)"), 1u);
  EXPECT_EQ(d.Count("glDrawArrays(7,0,4)"), 2u);
  pFirst->Release();
  pSecond->Release();
  // The display goes with the rig's host, so that no later display shares
  // with a context that is gone.
  EXPECT_EQ(pRm->Shutdown(), 0);
  rig.pDisplays->Destroy(rig.uGame);
  XGLWindows::GetInstance()->SetContext(nullptr);
}

// The named full-screen quad is made once from "vertex,fragment", kept
// and registered with the scene script under both names, and drawn on
// every call; a text without a comma is refused with its report.
TEST(XOpenGLRenderManagerTest, TheNamedFullScreenQuadIsMadeOnceAndDrawnOnEveryCall) {
  FrameRig rig;
  ASSERT_NO_FATAL_FAILURE(StartFrameRig(rig));
  XGLFakeDriver& d = XGLFakeDriver::Get();
  QebPtr<XOpenGLRenderManager>& pRm = rig.pRm;
  {
    QebAssertCapture asserts;
    EXPECT_FALSE(pRm->DrawNamedFullScreenQuad("NoComma"));
    EXPECT_FALSE(pRm->DrawNamedFullScreenQuad(nullptr));
    EXPECT_EQ(asserts.Count(), 2u);
    EXPECT_EQ(pRm->GetNamedFullScreenQuad(), nullptr);
  }
  auto* pScript = new SceneScript(64, 64);
  pRm->SetSceneScript(pScript);  // the manager's reference is the only one
  d.ClearCalls();
  ASSERT_TRUE(pRm->DrawNamedFullScreenQuad("A,B"));
  XPsShape* pQuad = pRm->GetNamedFullScreenQuad();
  ASSERT_NE(pQuad, nullptr);
  EXPECT_EQ(pScript->FindNamedObject("A", "B"), static_cast<IXUnknown*>(static_cast<IXSerializable*>(pQuad)));
  auto* pPrototype = static_cast<XPsShaderInstance*>(pQuad->m_pShader)->m_Prototype;
  ASSERT_NE(pPrototype, nullptr);
  EXPECT_STREQ(static_cast<XPsProgReference*>(XSListEntry(pPrototype->m_Programs, 0))->m_Name.c_str(), "A");
  EXPECT_STREQ(static_cast<XPsProgReference*>(XSListEntry(pPrototype->m_Programs, 1))->m_Name.c_str(), "B");
  ASSERT_TRUE(pRm->DrawNamedFullScreenQuad("C,D"));
  EXPECT_EQ(pRm->GetNamedFullScreenQuad(), pQuad) << "the kept quad, whatever the text";
  EXPECT_EQ(pScript->FindNamedObject("C", "D"), nullptr);
  EXPECT_EQ(d.Count("glDrawArrays(7,0,4)"), 2u);
  pRm->SetSceneScript(nullptr);
  EXPECT_EQ(pRm->Shutdown(), 0);
  rig.pDisplays->Destroy(rig.uGame);
  XGLWindows::GetInstance()->SetContext(nullptr);
}

TEST(XOpenGLRenderManagerTest, TheTextOverlayIsLaidOutAndDrawnAtTheEndOfEachDrawnFrame) {
  FrameRig rig;
  ASSERT_NO_FATAL_FAILURE(StartFrameRig(rig));
  XGLFakeDriver& d = XGLFakeDriver::Get();
  QebPtr<XOpenGLRenderManager>& pRm = rig.pRm;
  {
    XImage* pImage = XImage::Create();
    ASSERT_NE(pImage, nullptr);
    pImage->AddRef();
    pImage->m_Width = 64;
    pImage->m_Height = 32;
    pImage->m_Format = XImage::kImageFormat_A8R8G8B8;
    ASSERT_TRUE(pImage->AllocateLevels(true));
    ASSERT_EQ(XResourceManager::GetInstance()->AddImage("FrameOverlayFont", pImage), 0);
    pImage->Release();
  }
  EXPECT_EQ(pRm->GetTextOverlay(), nullptr);
  EXPECT_EQ(pRm->GetFlags(), XOpenGLRenderManager::kFlagClear);
  auto* pScript = new SceneScript(320, 200);
  pScript->AddRef();
  ASSERT_EQ(pScript->Parse("Define Pass 'Only' Using Canvas None\n{\n 'Layer'\n}\n"), 0);
  pRm->SetSceneScript(pScript);

  XTextStream* pWriter = pRm->CreateTextOverlay("FrameOverlayFont");
  ASSERT_NE(pWriter, nullptr);
  EXPECT_EQ(pWriter, pRm->GetTextOverlayWriter());
  XOglDebugText* pOverlay = pRm->GetTextOverlay();
  ASSERT_NE(pOverlay, nullptr);
  ASSERT_NE(pOverlay->GetShape(), nullptr);
  EXPECT_EQ(pRm->GetFlags() & XOpenGLRenderManager::kFlagTextOverlay, XOpenGLRenderManager::kFlagTextOverlay);

  *pWriter << "fps " << 60 << "\n";
  pOverlay->BeginBlock(200.0f, 10.0f);
  pOverlay->Printf("corner");
  pOverlay->EndBlock();
  d.ClearCalls();
  pRm->Render(0.016f, -1, -1);
  XScreenText* pText = pOverlay->GetScreenText();
  ASSERT_EQ(pText->m_Text->GetElementCount(), 2u);
  EXPECT_STREQ(reinterpret_cast<const XString*>(pText->m_Text->GetElements())[0].c_str(), "fps 60");
  EXPECT_STREQ(reinterpret_cast<const XString*>(pText->m_Text->GetElements())[1].c_str(), "corner");
  EXPECT_EQ(reinterpret_cast<const XCoord2f*>(pText->m_Position->GetElements())[1], (XCoord2f{200.0f, 10.0f}));
  EXPECT_EQ(pOverlay->GetBufferedBytes(), 0u);
  EXPECT_EQ(pOverlay->GetFlushCount(), 2u);
  // The shape went through the draw action: its font became the current
  // one, and the font's texture was made.
  EXPECT_EQ(pRm->GetDrawAction()->GetCurrentFont(), static_cast<XContainer*>(pOverlay->GetFont()));

  // A frame that draws nothing leaves the text for the next drawn one.
  *pWriter << "later\n";
  pRm->SetRenderingDisabled(true);
  pRm->Render(0.016f, -1, -1);
  EXPECT_EQ(pOverlay->GetFlushCount(), 2u);
  EXPECT_NE(pOverlay->GetBufferedBytes(), 0u);
  pRm->SetRenderingDisabled(false);
  pRm->Render(0.016f, -1, -1);
  EXPECT_EQ(pOverlay->GetFlushCount(), 3u);
  ASSERT_EQ(pText->m_Text->GetElementCount(), 1u);
  EXPECT_STREQ(reinterpret_cast<const XString*>(pText->m_Text->GetElements())[0].c_str(), "later");

  // A second overlay replaces the first, with its own writer; an unknown
  // font gives an overlay that collects text and draws nothing.
  XTextStream* pSecond = pRm->CreateTextOverlay("NoSuchOverlayFont");
  ASSERT_NE(pSecond, nullptr);
  ASSERT_NE(pRm->GetTextOverlay(), nullptr);
  EXPECT_EQ(pRm->GetTextOverlay()->GetShape(), nullptr);
  *pSecond << "unseen\n";
  pRm->Render(0.016f, -1, -1);
  EXPECT_EQ(pRm->GetTextOverlay()->GetFlushCount(), 1u);

  // The flags: overlay flag off, clear flag off and on again with a colour.
  pRm->SetTextOverlayFlag(false);
  const float aGrey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
  EXPECT_EQ(pRm->SetClearColour(false, aGrey), 0);
  EXPECT_EQ(pRm->GetFlags(), 0u);
  EXPECT_FALSE(pRm->GetClearFlag());
  float aRead[4] = {};
  pRm->GetContext()->GetClearColour(aRead);
  EXPECT_EQ(aRead[0], 0.5f);
  EXPECT_EQ(pRm->SetClearColour(true, nullptr), 0);
  EXPECT_TRUE(pRm->GetClearFlag());

  pRm->SetSceneScript(nullptr);
  pScript->Release();
  EXPECT_EQ(pRm->Shutdown(), 0);
  rig.pDisplays->Destroy(rig.uGame);
  XGLWindows::GetInstance()->SetContext(nullptr);
}

TEST(XOpenGLRenderManagerTest, EachNewDrawActionGetsTheDefaultRenderStatesAndABlackClearColour) {
  FrameRig rig;
  ASSERT_NO_FATAL_FAILURE(StartFrameRig(rig));
  QebPtr<XOpenGLRenderManager>& pRm = rig.pRm;
  auto check = [&pRm](const char* pszWhen) {
    ASSERT_NE(pRm->GetDrawAction(), nullptr) << pszWhen;
    uint32_t n = 0;
    XAttribute* const* pp = pRm->GetDrawAction()->GetOverrideAttributes(&n);
    ASSERT_EQ(n, 4u) << pszWhen;
    auto* pCull = dynamic_cast<XCullFace*>(pp[0]);
    auto* pShade = dynamic_cast<XShadeMode*>(pp[1]);
    auto* pFill = dynamic_cast<XFillMode*>(pp[2]);
    auto* pAlpha = dynamic_cast<XIgnoreVertexAlpha*>(pp[3]);
    ASSERT_TRUE(pCull && pShade && pFill && pAlpha) << pszWhen;
    EXPECT_EQ(pCull->m_CullMode, kCullModeBack) << pszWhen;
    EXPECT_EQ(pShade->m_ShadeMode, kShadeModeSmooth) << pszWhen;
    EXPECT_EQ(pFill->m_FillMode, kFillModeSolid) << pszWhen;
    EXPECT_EQ(pAlpha->m_Enable, 0) << pszWhen;
    float aColour[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    pRm->GetContext()->GetClearColour(aColour);
    EXPECT_EQ(aColour[0], 0.0f) << pszWhen;
    EXPECT_EQ(aColour[2], 0.0f) << pszWhen;
    EXPECT_EQ(aColour[3], 1.0f) << pszWhen;
  };
  check("after Initialise");
  // The display made again after a full-screen switch has a new draw
  // action, with the same defaults.
  ASSERT_EQ(pRm->SetFullScreen(0), 0);
  check("after a full-screen switch");
  EXPECT_EQ(pRm->Shutdown(), 0);
  rig.pDisplays->Destroy(rig.uGame);
  XGLWindows::GetInstance()->SetContext(nullptr);
}

namespace {
// A manager that counts the canvases its passes' targets made.
class CanvasCountingManager : public XOpenGLRenderManager {
 public:
  HRESULT OnPassCanvasCreated(XRenderCanvas* pCanvas) override {
    made.push_back(pCanvas);
    return 0;
  }
  std::vector<XRenderCanvas*> made;
};
}  // namespace

TEST(XOpenGLRenderManagerTest, TheHostsValuesAndTheDrawActionsViewsGoThroughTheManager) {
  // Without a display: the stored values are kept, the views answer off.
  {
    QebPtr<XOpenGLRenderManager> pRm = new XOpenGLRenderManager;
    EXPECT_EQ(pRm->GetStoredOptionA(), 1);
    EXPECT_EQ(pRm->GetStoredOptionB(), 0);
    EXPECT_EQ(pRm->GetStoredValue(), 0);
    pRm->SetStoredOptionA(7);
    pRm->SetStoredValue(-42);
    EXPECT_EQ(pRm->GetStoredOptionA(), 7);
    EXPECT_EQ(pRm->GetStoredValue(), -42);
    // Each option bit is its own: setting one (any non-zero byte) leaves
    // the others as they were, and reads back as 1.
    using Set = void (XOpenGLRenderManager::*)(uint8_t);
    const Set aSet[] = {&XOpenGLRenderManager::SetOptionBit0, &XOpenGLRenderManager::SetOptionBit1,
                        &XOpenGLRenderManager::SetOptionBit2, &XOpenGLRenderManager::SetOptionBit4};
    const auto bits = [&pRm]() {
      return std::vector<uint8_t>{pRm->GetOptionBit0(), pRm->GetOptionBit1(), pRm->GetOptionBit2()};
    };
    EXPECT_EQ(bits(), (std::vector<uint8_t>{0, 0, 0}));
    for (uint32_t i = 0; i < 3; ++i) {
      (pRm.Get()->*aSet[i])(0x80);
      std::vector<uint8_t> want{0, 0, 0};
      want[i] = 1;
      EXPECT_EQ(bits(), want) << i;
      (pRm.Get()->*aSet[3])(1);  // bit 4 touches none of them
      EXPECT_EQ(bits(), want) << i;
      (pRm.Get()->*aSet[i])(0);
      EXPECT_EQ(bits(), (std::vector<uint8_t>{0, 0, 0})) << i;
    }
    EXPECT_EQ(pRm->SetShowBounds(1), 0);
    EXPECT_EQ(pRm->IsShowBounds(), 0);
    EXPECT_EQ(pRm->GetDrawStatistic(), 0u);
    EXPECT_EQ(pRm->Present(), 0);
    EXPECT_EQ(pRm->GetContextOptionA() + pRm->GetContextOptionB() + pRm->GetContextOptionC(), 0u);
  }

  FrameRig rig;
  ASSERT_NO_FATAL_FAILURE(StartFrameRig(rig));
  QebPtr<XOpenGLRenderManager>& pRm = rig.pRm;
  XOglDrawAction* pDraw = pRm->GetDrawAction();
  ASSERT_NE(pDraw, nullptr);
  EXPECT_EQ(pRm->SetShowBounds(true), 0);
  EXPECT_TRUE(pDraw->IsShowBounds());
  EXPECT_TRUE(pRm->IsShowBounds());
  EXPECT_EQ(pRm->SetTextureSizeView(true), 0);
  EXPECT_TRUE(pDraw->IsTextureSizeView());
  EXPECT_TRUE(pRm->IsTextureSizeView());
  pRm->SetTextureSizeView(false);
  pRm->SetShowBounds(false);
  EXPECT_FALSE(pDraw->IsShowBounds());
  // Presenting swaps the host's buffers.
  const int iSwaps = rig.host.iSwaps;
  EXPECT_EQ(pRm->Present(), 0);
  EXPECT_EQ(rig.host.iSwaps, iSwaps + 1);
  // Time starts again from 0.
  pRm->Render(0.5f, -1, -1);
  pRm->ResetTime();
  EXPECT_EQ(pRm->GetTime(), 0.0f);

  // A new draw action replaces the old one, on the context too; an object
  // that is no draw action leaves none.
  IXUnknown* pOther = XOglDrawAction::c_class.CreateInstance();
  ASSERT_NE(pOther, nullptr);
  pOther->AddRef();
  EXPECT_EQ(pRm->SetDrawAction(pOther), 0);
  EXPECT_EQ(static_cast<IXAction*>(pRm->GetDrawAction()), static_cast<IXAction*>(pOther));
  EXPECT_EQ(pRm->GetContext()->GetDrawAction(), static_cast<IXUnknown*>(static_cast<IXAction*>(pRm->GetDrawAction())));
  pOther->Release();
  XImage* pNotAnAction = XImage::Create();
  ASSERT_NE(pNotAnAction, nullptr);
  pNotAnAction->AddRef();
  EXPECT_EQ(pRm->SetDrawAction(static_cast<IXSerializable*>(pNotAnAction)), 0);
  EXPECT_EQ(pRm->GetDrawAction(), nullptr);
  pNotAnAction->Release();
  EXPECT_EQ(pRm->Shutdown(), 0);
  rig.pDisplays->Destroy(rig.uGame);
  XGLWindows::GetInstance()->SetContext(nullptr);
}

TEST(XOpenGLRenderManagerTest, APassesTargetsAreMadeOnceAndEachNewCanvasIsAnnounced) {
  FrameRig rig;
  ASSERT_NO_FATAL_FAILURE(StartFrameRig(rig));
  // The rig's manager makes way for one that counts its canvases.
  EXPECT_EQ(rig.pRm->Shutdown(), 0);
  rig.pRm = nullptr;
  XDisplayManager* pDisplays = rig.pDisplays;
  const uint32_t uGame = rig.uGame;
  QebPtr<CanvasCountingManager> pRm = new CanvasCountingManager;
  XRenderInit init;
  ASSERT_EQ(pRm->Initialise(&init, nullptr, nullptr), 0);
  auto* pScript = new SceneScript(320, 200);
  pScript->AddRef();
  ASSERT_EQ(pScript->Parse("Define Surface 'C' Format 'RGB8' Width 16 Height 8\n"
                           "Define Canvas 'K' Colour 'C' Depth None\n"
                           "Define Pass 'P' Using Canvas 'K' {}\n"
                           "Define Pass 'Q' Using Canvas 'K' {}\n"
                           "Define Pass 'W' Using Canvas None {}\n"),
            0);
  ScenePass* pP = pScript->FindPass("P");
  ScenePass* pQ = pScript->FindPass("Q");
  ASSERT_TRUE(pP && pQ);
  // Without a script nothing can be made.
  EXPECT_EQ(pRm->CreatePassTargetsFor(pP), E_FAIL);
  pRm->SetSceneScript(pScript);
  EXPECT_EQ(pRm->CreatePassTargetsFor(pP), 0);
  ASSERT_EQ(pRm->made.size(), 1u);
  ASSERT_NE(pP->GetRenderCanvas(), nullptr);
  EXPECT_EQ(pRm->GetContext()->FindRenderCanvas("K"), pRm->made[0]);
  EXPECT_EQ(pRm->GetContext()->GetRenderSurfaceCount(), 1u);
  // The second pass on the same canvas gets the one already made.
  EXPECT_EQ(pRm->CreatePassTargetsFor(pQ), 0);
  EXPECT_EQ(pRm->made.size(), 1u);
  EXPECT_EQ(pQ->GetRenderCanvas(), pP->GetRenderCanvas());
  EXPECT_EQ(pRm->GetContext()->GetRenderSurfaceCount(), 1u);
  // A pass drawn to the window has no targets to make.
  EXPECT_EQ(pRm->CreatePassTargetsFor(pScript->FindPass("W")), E_FAIL);
  EXPECT_EQ(pRm->CreatePassTargetsFor(nullptr), E_FAIL);

  pRm->SetSceneScript(nullptr);
  pScript->Release();
  EXPECT_EQ(pRm->Shutdown(), 0);
  pDisplays->Destroy(uGame);
  XGLWindows::GetInstance()->SetContext(nullptr);
}

namespace {
// What a layer callback got back when it asked for a pass to be drawn now
// from inside the frame.
HRESULT g_NestedResult = S_OK;
XOpenGLRenderManager* g_pNestedManager = nullptr;
void DrawTickPassFromTheFrame(SceneCallRecord*, const char*, void*) {
  g_NestedResult = g_pNestedManager ? g_pNestedManager->RenderPassNow("Tick") : E_POINTER;
}
}  // namespace

TEST(XOpenGLRenderManagerTest, APassDrawnNowDrawsOnlyItsOwnLayersIntoItsTargetAndPutsTheWindowBack) {
  FrameRig rig;
  ASSERT_NO_FATAL_FAILURE(StartFrameRig(rig));
  XGLFakeDriver& d = XGLFakeDriver::Get();
  QebPtr<XOpenGLRenderManager>& pRm = rig.pRm;
  // Without a script there is nothing to draw.
  EXPECT_EQ(pRm->RenderPassNow("Tick"), E_FAIL);

  auto* pScript = new SceneScript(320, 200);
  pScript->AddRef();
  ASSERT_EQ(pScript->RegisterFunction(&RecordCall, "Record"), 0);
  ASSERT_EQ(pScript->RegisterFunction(&DrawTickPassFromTheFrame, "Nested"), 0);
  ASSERT_EQ(pScript->Parse("Define Surface 'T' Format 'RGB8' Width 16 Height 8\n"
                           "Define Canvas 'K' Colour 'T' Depth None\n"
                           "Define Pass 'Frame' Using Canvas None Transparent\n"
                           "{\n 'Seen'\n}\n"
                           "Define Pass 'Tick' Using Canvas 'K' Transparent Disabled Clear Colour(0,0,0,0)\n"
                           "{\n 'Land'\n 'Calls' Call Function 'Record'('tick')\n}\n"
                           "Define Pass 'Asks' Using Canvas None Transparent Disabled\n"
                           "{\n 'Caller' Call Function 'Nested'('')\n}\n"
                           "Define Surface 'B' Format 'R8' Width 16 Height 8\n"
                           "Define Canvas 'KB' Colour 'B' Depth None\n"
                           "Define Pass 'Broken' Using Canvas 'KB' Transparent Disabled\n"
                           "{\n 'Other'\n}\n"),
            0);
  ScenePass* pTick = pScript->FindPass("Tick");
  ASSERT_NE(pTick, nullptr);
  ASSERT_FALSE(pTick->IsEnabled());
  ASSERT_TRUE(pTick->ClearsColour());
  pTick->SetViewport(2.0f, 1.0f, 8.0f, 4.0f);
  pRm->SetSceneScript(pScript);
  QebPtr<XCamera> pCamera = new XCamera;
  ASSERT_EQ(pRm->SetLayerCamera("Frame,Tick,Asks,Broken", pCamera.Get()), 0);
  std::vector<XContainer*> made;
  auto put = [&](const char* pszLayer, bool bTransparent) {
    XPsShape* pShape = MakeQuadShape(made);
    if (bTransparent) pShape->m_Flags = 2;
    SceneLayer* pLayer = pScript->FindLayer(pszLayer);
    ASSERT_NE(pLayer, nullptr);
    XMFImpl::AppendInterface(pLayer->GetGroup(), QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                             static_cast<IXSerializable*>(pShape));
  };
  put("Frame:Seen", true);
  put("Tick:Land", true);
  put("Tick:Land", false);  // not in a transparent pass
  put("Broken:Other", true);

  // The frame leaves the disabled pass alone.
  g_Calls.clear();
  d.ClearCalls();
  pRm->Render(0.5f, -1, -1);
  EXPECT_EQ(pRm->GetLastFramePasses(), std::vector<std::string>{"Frame"});
  EXPECT_EQ(d.Count("glDrawArrays(7,0,4)"), 1u);
  EXPECT_TRUE(g_Calls.empty());
  const uint32_t uFrames = pRm->GetFrameCount();
  const float fTime = pRm->GetTime();
  int32_t aBefore[4] = {};
  pRm->GetContext()->GetViewport(&aBefore[0], &aBefore[1], &aBefore[2], &aBefore[3]);

  // Drawn now: its own transparent quad only, into its canvas, cleared, in
  // its viewport, with its layers' callbacks; then the window's buffer and
  // viewport are bound again. The pass stays disabled and the frame's
  // records are untouched.
  d.ClearCalls();
  EXPECT_EQ(pRm->RenderPassNow("Tick"), 0);
  EXPECT_EQ(d.Count("glDrawArrays(7,0,4)"), 1u);
  EXPECT_EQ(d.Count("glClear(16384)"), 1u);
  EXPECT_EQ(d.Count("glViewport(2,1,8,4)"), 1u);
  EXPECT_EQ(d.Count("glScissor(2,1,8,4)"), 1u);
  EXPECT_EQ(g_Calls, std::vector<std::string>{"tick"});
  ASSERT_NE(pTick->GetRenderCanvas(), nullptr);
  const auto* pCanvas = static_cast<XRenderCanvas*>(XContainerFromUnknown(pTick->GetRenderCanvas()));
  ASSERT_NE(pCanvas->m_FrameBuffer, 0u);
  const std::string strCanvas = "glBindFramebuffer(36160," + std::to_string(pCanvas->m_FrameBuffer) + ")";
  const auto itCanvas = std::find(d.calls.begin(), d.calls.end(), strCanvas);
  const auto itDraw = std::find(d.calls.begin(), d.calls.end(), "glDrawArrays(7,0,4)");
  const auto itWindow = std::find(itDraw, d.calls.end(), "glBindFramebuffer(36160,0)");
  EXPECT_LT(itCanvas, itDraw);
  EXPECT_NE(itWindow, d.calls.end());
  int32_t aAfter[4] = {};
  pRm->GetContext()->GetViewport(&aAfter[0], &aAfter[1], &aAfter[2], &aAfter[3]);
  EXPECT_TRUE(std::equal(aBefore, aBefore + 4, aAfter));
  EXPECT_EQ(pRm->GetContext()->GetCanvasBound(), XOglContext::kBoundWindow);
  EXPECT_FALSE(pTick->IsEnabled());
  EXPECT_EQ(pRm->GetCurrentPass(), nullptr);
  EXPECT_EQ(pRm->GetFrameCount(), uFrames);
  EXPECT_FLOAT_EQ(pRm->GetTime(), fTime);
  EXPECT_EQ(pRm->GetLastFramePasses(), std::vector<std::string>{"Frame"});
  EXPECT_EQ(pRm->GetPassesDrawnNow(), 1u);
  // The next frame draws as before: the pass's culling left nothing behind.
  d.ClearCalls();
  pRm->Render(0.5f, -1, -1);
  EXPECT_EQ(d.Count("glDrawArrays(7,0,4)"), 1u);

  // Refused: an unknown pass, no name, and from inside the frame's walk.
  EXPECT_EQ(pRm->RenderPassNow("Nowhere"), E_FAIL);
  EXPECT_EQ(pRm->RenderPassNow(nullptr), E_FAIL);
  pScript->FindPass("Asks")->SetEnabled(true);
  g_pNestedManager = pRm.Get();
  g_NestedResult = S_OK;
  d.ClearCalls();
  pRm->Render(0.5f, -1, -1);
  g_pNestedManager = nullptr;
  EXPECT_EQ(g_NestedResult, E_FAIL);
  EXPECT_EQ(d.Count("glDrawArrays(7,0,4)"), 1u);
  EXPECT_EQ(pRm->GetPassesDrawnNow(), 1u);
  // With rendering off, or the render gate closed, nothing is drawn.
  pRm->SetRenderingDisabled(true);
  d.ClearCalls();
  EXPECT_EQ(pRm->RenderPassNow("Tick"), S_FALSE);
  pRm->SetRenderingDisabled(false);
  QebRenderGate::Close();
  EXPECT_EQ(pRm->RenderPassNow("Tick"), S_FALSE);
  QebRenderGate::Open();
  EXPECT_EQ(d.Count("glDrawArrays("), 0u);
  EXPECT_EQ(pRm->GetPassesDrawnNow(), 1u);
  // A target that cannot be bound (an incomplete framebuffer) fails the
  // pass; nothing is drawn and the window's buffer is bound again.
  d.uFramebufferStatus = 0x8CD6;
  d.ClearCalls();
  EXPECT_EQ(pRm->RenderPassNow("Broken"), E_FAIL);
  EXPECT_EQ(d.Count("glDrawArrays("), 0u);
  EXPECT_EQ(pRm->GetContext()->GetCanvasBound(), XOglContext::kBoundWindow);
  EXPECT_EQ(pRm->GetPassesDrawnNow(), 1u);
  d.uFramebufferStatus = 0x8CD5;

  pRm->SetSceneScript(nullptr);
  pScript->Release();
  for (XContainer* p : made) p->Release();
  EXPECT_EQ(pRm->Shutdown(), 0);
  rig.pDisplays->Destroy(rig.uGame);
  XGLWindows::GetInstance()->SetContext(nullptr);
}

// A deferred canvas makes its second colour and emissive surfaces with its
// colour and depth ones, and every surface made samples as its definition
// asks.
TEST(XOpenGLRenderManagerTest, ADeferredCanvasMakesItsFourSurfacesEachSampledAsDefined) {
  FrameRig rig;
  ASSERT_NO_FATAL_FAILURE(StartFrameRig(rig));
  QebPtr<XOpenGLRenderManager>& pRm = rig.pRm;
  auto* pScript = new SceneScript(320, 200);
  pScript->AddRef();
  ASSERT_EQ(pScript->Parse("Define Surface 'Diff' Format 'ARGB8' Width 32 Height 16 MinFilter 'Nearest' "
                           "Clamp 'False' Linear CPUAlloc\n"
                           "Define Surface 'Norm' Format 'ARGB8' Width 32 Height 16\n"
                           "Define Surface 'Emit' Format 'ARGB8' Width 32 Height 16 MagFilter 'Nearest'\n"
                           "Define Surface 'Z' Format 'DEPTH24STENCIL8' Width 32 Height 16\n"
                           "Define Surface 'Over' Format 'ARGB8' Width 32 Height 16\n"
                           "Define Deferred_Canvas 'G' Diffuse 'Diff' Normal 'Norm' Emissive 'Emit' Depth 'Z'\n"
                           "Define Canvas 'O' Colour 'Over' Depth 'Z'\n"
                           "Define Pass 'Geometry' Using Canvas 'G' {}\n"
                           "Define Pass 'Overlay' Using Canvas 'O' {}\n"),
            0);
  pRm->SetSceneScript(pScript);
  ScenePass* pPass = pScript->FindPass("Geometry");
  ASSERT_NE(pPass, nullptr);
  XOglContext* pContext = pRm->GetContext();
  {
    QebAssertCapture asserts;
    ASSERT_EQ(pRm->CreatePassTargetsFor(pPass), 0);
    EXPECT_EQ(asserts.Count(), 0u);
    for (const QebAssertRecord& r : asserts.Records()) ADD_FAILURE() << r.strReport;
    // A canvas sharing the depth surface of one made before takes it as
    // it is: nothing is made twice, nothing fails.
    ScenePass* pOverlay = pScript->FindPass("Overlay");
    ASSERT_EQ(pRm->CreatePassTargetsFor(pOverlay), 0);
    EXPECT_EQ(asserts.Count(), 0u);
    ASSERT_NE(pOverlay->GetRenderCanvas(), nullptr);
    EXPECT_EQ(pContext->FindRenderCanvas("O")->m_pDepthBuffer, pContext->FindNamedRenderSurface("Z"));
  }
  EXPECT_EQ(pContext->GetRenderSurfaceCount(), 5u);
  XRenderCanvas* pCanvas = pContext->FindRenderCanvas("G");
  ASSERT_NE(pCanvas, nullptr);
  EXPECT_EQ(XContainerFromUnknown(pPass->GetRenderCanvas()), pCanvas);
  EXPECT_EQ(pCanvas->m_IsDefferedCanvas, 1);
  EXPECT_EQ(pCanvas->m_pColorBuffer, pContext->FindRenderSurface("Diff"));
  EXPECT_EQ(pCanvas->m_pNormalBuffer, pContext->FindRenderSurface("Norm"));
  EXPECT_EQ(pCanvas->m_pEmissiveBuffer, pContext->FindRenderSurface("Emit"));
  EXPECT_EQ(pCanvas->m_pDepthBuffer, pContext->FindRenderSurface("Z"));
  // Wrap modes, filters and the colour image's layout flags, surface by
  // surface: a depth surface takes the definition's filters (linear unless
  // named otherwise) and none of the colour flags.
  struct Expected {
    const char* pszName;
    int32_t iWrap, iMin, iMag;
    uint16_t uFlags;
  };
  const Expected kExpected[] = {
      {"Diff", kAddressModeRepeat, kFilterModeNearest, kFilterModeLinear, 0x0C00},
      {"Norm", kAddressModeClamp, kFilterModeLinear, kFilterModeLinear, 0},
      {"Emit", kAddressModeClamp, kFilterModeLinear, kFilterModeNearest, 0},
      {"Z", kAddressModeClamp, kFilterModeLinear, kFilterModeLinear, 0},
  };
  for (const Expected& e : kExpected) {
    SCOPED_TRACE(e.pszName);
    XTextureMap* pMap = pContext->FindNamedRenderSurface(e.pszName);
    ASSERT_NE(pMap, nullptr);
    EXPECT_EQ(pMap->m_AddressModeS, e.iWrap);
    EXPECT_EQ(pMap->m_AddressModeT, e.iWrap);
    EXPECT_EQ(pMap->m_MinFilter, e.iMin);
    EXPECT_EQ(pMap->m_MagFilter, e.iMag);
    ASSERT_NE(pMap->m_Texture, nullptr);
    EXPECT_EQ(pMap->m_Texture->m_Flags & 0x0C00, e.uFlags);
  }
  // A frame draws both passes into their canvases.
  pRm->Render(0.5f, -1, -1);
  EXPECT_EQ(pRm->GetLastFramePasses(), (std::vector<std::string>{"Geometry", "Overlay"}));

  pRm->SetSceneScript(nullptr);
  pScript->Release();
  EXPECT_EQ(pRm->Shutdown(), 0);
  rig.pDisplays->Destroy(rig.uGame);
  XGLWindows::GetInstance()->SetContext(nullptr);
}

// An unseen frame (no one looks at the window) is a frame in all but its
// drawing: it is counted, its time passes and its handlers hear of it, but
// the script's passes do not draw, nor do the layers' callbacks run. A pass drawn now draws all the same; once the frames are
// seen again they draw as before.
TEST(XOpenGLRenderManagerTest, AnUnseenFrameDrawsNothingYetCountsItsTimeAndLetsAPassBeDrawnNow) {
  FrameRig rig;
  ASSERT_NO_FATAL_FAILURE(StartFrameRig(rig));
  XGLFakeDriver& d = XGLFakeDriver::Get();
  QebPtr<XOpenGLRenderManager>& pRm = rig.pRm;
  EXPECT_FALSE(pRm->AreFramesUnseen());

  auto* pScript = new SceneScript(320, 200);
  pScript->AddRef();
  ASSERT_EQ(pScript->RegisterFunction(&RecordCall, "Record"), 0);
  ASSERT_EQ(pScript->Parse("Define Surface 'T' Format 'RGB8' Width 16 Height 8\n"
                           "Define Canvas 'K' Colour 'T' Depth None\n"
                           "Define Pass 'Frame' Using Canvas None Transparent Clear Colour(0,0,0,255)\n"
                           "{\n 'Seen'\n 'Calls' Call Function 'Record'('frame')\n}\n"
                           "Define Pass 'Tick' Using Canvas 'K' Transparent Disabled\n"
                           "{\n 'Land'\n 'Calls' Call Function 'Record'('tick')\n}\n"),
            0);
  pRm->SetSceneScript(pScript);
  QebPtr<XCamera> pCamera = new XCamera;
  ASSERT_EQ(pRm->SetLayerCamera("Frame,Tick", pCamera.Get()), 0);
  std::vector<XContainer*> made;
  for (const char* pszLayer : {"Frame:Seen", "Tick:Land"}) {
    XPsShape* pShape = MakeQuadShape(made);
    pShape->m_Flags = 2;
    SceneLayer* pLayer = pScript->FindLayer(pszLayer);
    ASSERT_NE(pLayer, nullptr);
    XMFImpl::AppendInterface(pLayer->GetGroup(), QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                             static_cast<IXSerializable*>(pShape));
  }
  CountingHandler handler;
  EXPECT_EQ(pRm->AddRenderEventHandler(&handler), 0);

  // Seen: the pass and its callback.
  g_Calls.clear();
  d.ClearCalls();
  pRm->Render(0.5f, -1, -1);
  EXPECT_EQ(pRm->GetLastFramePasses(), std::vector<std::string>{"Frame"});
  EXPECT_EQ(d.Count("glDrawArrays(7,0,4)"), 1u);
  EXPECT_EQ(g_Calls, std::vector<std::string>{"frame"});
  const uint32_t uFrames = pRm->GetFrameCount();
  const uint32_t uPasses = pRm->GetPassesDrawn();
  const uint32_t uDraws = pRm->GetDrawCount();
  const float fTime = pRm->GetTime();
  const int iBegin = handler.iBegin, iEnd = handler.iEnd;

  pRm->SetFramesUnseen(true);
  EXPECT_TRUE(pRm->AreFramesUnseen());
  g_Calls.clear();
  d.ClearCalls();
  pRm->Render(0.5f, -1, -1);
  pRm->Render(0.25f, -1, -1);
  EXPECT_EQ(d.Count("glDrawArrays("), 0u);
  EXPECT_EQ(d.Count("glClear("), 0u);
  EXPECT_TRUE(g_Calls.empty());
  EXPECT_TRUE(pRm->GetLastFramePasses().empty());
  EXPECT_EQ(pRm->GetPassesDrawn(), uPasses);
  EXPECT_EQ(pRm->GetDrawCount(), uDraws);
  EXPECT_EQ(pRm->GetFrameCount(), uFrames + 2);
  EXPECT_FLOAT_EQ(pRm->GetTime(), fTime + 0.75f);
  EXPECT_FLOAT_EQ(pRm->GetDrawAction()->GetTime(), fTime + 0.75f);
  EXPECT_EQ(handler.iBegin, iBegin + 2);
  EXPECT_EQ(handler.iEnd, iEnd + 2);
  EXPECT_EQ(pRm->GetCurrentPass(), nullptr);
  EXPECT_EQ(QebRenderGate::GetRendersInProgress(), 0u);

  // The land's kind of pass, drawn now between two unseen frames.
  d.ClearCalls();
  EXPECT_EQ(pRm->RenderPassNow("Tick"), 0);
  EXPECT_EQ(d.Count("glDrawArrays(7,0,4)"), 1u);
  EXPECT_EQ(g_Calls, std::vector<std::string>{"tick"});
  EXPECT_EQ(pRm->GetPassesDrawnNow(), 1u);

  // The texture debug view shows the surfaces the passes draw into: while
  // it is on, an unseen frame is drawn all the same.
  QebSetTextureDebug(true);
  g_Calls.clear();
  pRm->Render(0.5f, -1, -1);
  QebSetTextureDebug(false);
  EXPECT_EQ(pRm->GetLastFramePasses(), std::vector<std::string>{"Frame"});
  EXPECT_EQ(g_Calls, std::vector<std::string>{"frame"});
  EXPECT_EQ(pRm->GetPassesDrawn(), uPasses + 1);
  g_Calls.clear();
  pRm->Render(0.5f, -1, -1);
  EXPECT_TRUE(g_Calls.empty());

  pRm->SetFramesUnseen(false);
  g_Calls.clear();
  d.ClearCalls();
  pRm->Render(0.5f, -1, -1);
  EXPECT_EQ(pRm->GetLastFramePasses(), std::vector<std::string>{"Frame"});
  EXPECT_EQ(d.Count("glDrawArrays(7,0,4)"), 1u);
  EXPECT_EQ(g_Calls, std::vector<std::string>{"frame"});
  EXPECT_EQ(pRm->GetPassesDrawn(), uPasses + 2);
  EXPECT_GT(pRm->GetDrawCount(), uDraws);

  EXPECT_EQ(pRm->RemoveRenderEventHandler(&handler), 0);
  pRm->SetSceneScript(nullptr);
  pScript->Release();
  for (XContainer* p : made) p->Release();
  EXPECT_EQ(pRm->Shutdown(), 0);
  rig.pDisplays->Destroy(rig.uGame);
  XGLWindows::GetInstance()->SetContext(nullptr);
}

namespace {
// What each pass's rule heard, in order, with the layer callbacks' calls.
std::vector<std::string> g_RuleLog;
bool g_bLaterIsCopy = true;
bool AnyItemIsACopy(void*, const XNode*) { return true; }
bool LaterItemIsACopy(void*, const XNode*) { return g_bLaterIsCopy; }
void HearRule(void* pUser, bool bLeftOut) {
  g_RuleLog.push_back(std::string(static_cast<const char*>(pUser)) + (bLeftOut ? " out" : " drawn"));
}
void LogCall(SceneCallRecord*, const char* pszArgument, void*) { g_RuleLog.emplace_back(pszArgument); }
}  // namespace

// A pass whose rule names a later pass is left out only with that pass: the
// later pass's decision is taken at once and held for the frame, so the two
// never part. A pass that is off hears so where it stands, before the
// passes after it draw; a later pass that is off, missing or without a rule
// keeps the first one in.
TEST(XOpenGLRenderManagerTest, APassWhoseRuleNamesALaterPassIsLeftOutOnlyWithIt) {
  FrameRig rig;
  ASSERT_NO_FATAL_FAILURE(StartFrameRig(rig));
  QebPtr<XOpenGLRenderManager>& pRm = rig.pRm;
  auto* pScript = new SceneScript(320, 200);
  pScript->AddRef();
  ASSERT_EQ(pScript->RegisterFunction(&LogCall, "Log"), 0);
  ASSERT_EQ(pScript->Parse("Define Surface 'T1' Format 'RGB8' Width 16 Height 8\n"
                           "Define Canvas 'K1' Colour 'T1' Depth None\n"
                           "Define Surface 'T2' Format 'RGB8' Width 16 Height 8\n"
                           "Define Canvas 'K2' Colour 'T2' Depth None\n"
                           "Define Pass 'Early' Using Canvas 'K1' Transparent\n"
                           "{\n 'EarlyLayer'\n}\n"
                           "Define Pass 'Later' Using Canvas 'K2' Transparent\n"
                           "{\n 'LaterLayer'\n}\n"
                           "Define Pass 'Reader' Using Canvas None Transparent\n"
                           "{\n 'ReaderLayer' Call Function 'Log'('reader draws')\n}\n"),
            0);
  for (const char* pszPass : {"Early", "Later"}) pScript->FindPass(pszPass)->SetViewport(0.0f, 0.0f, 16.0f, 8.0f);
  pRm->SetSceneScript(pScript);
  QebPtr<XCamera> pCamera = new XCamera;
  ASSERT_EQ(pRm->SetLayerCamera("Early,Later,Reader", pCamera.Get()), 0);
  std::vector<XContainer*> made;
  for (const char* pszLayer : {"Early:EarlyLayer", "Later:LaterLayer"}) {
    XPsShape* pShape = MakeQuadShape(made);
    pShape->m_Flags = 2;
    XMFImpl::AppendInterface(pScript->FindLayer(pszLayer)->GetGroup(), QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                             static_cast<IXSerializable*>(pShape));
  }
  static const char kEarly[] = "early", kLater[] = "later";
  XOpenGLRenderManager::PassCopyRule early, later;
  early.pfnIsCopy = &AnyItemIsACopy;
  early.pfnTold = &HearRule;
  early.pUser = const_cast<char*>(kEarly);
  early.pszThenLeftOut = "Later";
  later.pfnIsCopy = &LaterItemIsACopy;
  later.pfnTold = &HearRule;
  later.pUser = const_cast<char*>(kLater);
  pRm->SetPassCopyRule("Early", early);
  pRm->SetPassCopyRule("Later", later);
  ScenePass* pLater = pScript->FindPass("Later");
  using Log = std::vector<std::string>;
  using Passes = std::vector<std::string>;
  const struct {
    const char* pszName;
    bool bLaterIsCopy, bLaterOn, bLaterRule;
    Passes passes;
    Log log;
  } kCases[] = {
      {"the later pass left out too", true, true, true, {"Reader"}, {"early out", "later out", "reader draws"}},
      {"the later pass drawn", false, true, true, {"Early", "Later", "Reader"},
       {"early drawn", "later drawn", "reader draws"}},
      {"the later pass off", true, false, true, {"Early", "Reader"}, {"early drawn", "later drawn", "reader draws"}},
      {"the later pass without a rule", true, true, false, {"Early", "Later", "Reader"},
       {"early drawn", "reader draws"}},
      {"both left out again", true, true, true, {"Reader"}, {"early out", "later out", "reader draws"}},
  };
  for (const auto& c : kCases) {
    g_bLaterIsCopy = c.bLaterIsCopy;
    pLater->SetEnabled(c.bLaterOn);
    pRm->SetPassCopyRule("Later", c.bLaterRule ? later : XOpenGLRenderManager::PassCopyRule{});
    g_RuleLog.clear();
    pRm->Render(0.5f, -1, -1);
    EXPECT_EQ(pRm->GetLastFramePasses(), c.passes) << c.pszName;
    EXPECT_EQ(g_RuleLog, c.log) << c.pszName;
  }
  // The later pass gone from the script's names: the rule's name finds no
  // pass, and the early pass is drawn.
  early.pszThenLeftOut = "Nowhere";
  pRm->SetPassCopyRule("Early", early);
  g_RuleLog.clear();
  pRm->Render(0.5f, -1, -1);
  EXPECT_EQ(pRm->GetLastFramePasses(), (Passes{"Early", "Reader"})) << "a missing later pass";

  pRm->SetPassCopyRule("Early", XOpenGLRenderManager::PassCopyRule{});
  pRm->SetPassCopyRule("Later", XOpenGLRenderManager::PassCopyRule{});
  pRm->SetSceneScript(nullptr);
  pScript->Release();
  for (XContainer* p : made) p->Release();
  EXPECT_EQ(pRm->Shutdown(), 0);
  rig.pDisplays->Destroy(rig.uGame);
  XGLWindows::GetInstance()->SetContext(nullptr);
}
