#include "qeb/xsogl/XOpenGLRenderManager.h"

#include <gtest/gtest.h>

#include "qeb/xbase/QebPtr.h"

#include "qeb/xsogl/IXRenderEventHandler.h"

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
  HRESULT OnWindowChanged(IXUnknown*) override { return 0; }
  HRESULT OnDisplayReset() override { return ++iReset, 0; }
  uint32_t uRefs = 0;
  int iBegin = 0, iEnd = 0, iReset = 0;
};
}  // namespace

TEST(XOpenGLRenderManagerTest, KeepsTheModeAndItsHandlersWithoutDrawing) {
  QebPtr<XOpenGLRenderManager> pRm = new XOpenGLRenderManager;
  EXPECT_EQ(pRm->GetType(), 2u);
  DisplaySettings settings;
  settings.iWidth = 1920;
  settings.bFullscreen = 1;
  EXPECT_EQ(pRm->SetDisplaySettings(&settings), 0);
  EXPECT_EQ(pRm->GetDisplaySettings()->iWidth, 1920);
  EXPECT_EQ(pRm->SetDisplaySettings(nullptr), E_POINTER);
  pRm->SetFullscreen(false);
  EXPECT_EQ(pRm->GetDisplaySettings()->bFullscreen, 0);

  CountingHandler handler;
  EXPECT_EQ(pRm->AddRenderEventHandler(&handler), 0);
  EXPECT_EQ(pRm->AddRenderEventHandler(&handler), S_FALSE);
  EXPECT_EQ(handler.uRefs, 1u);
  pRm->Render(0.016f, -1, -1);
  pRm->ResetDisplay();
  EXPECT_EQ(handler.iBegin, 1);
  EXPECT_EQ(handler.iEnd, 1);
  EXPECT_EQ(handler.iReset, 1);
  EXPECT_EQ(pRm->GetFrameCount(), 1u);
  EXPECT_FALSE(pRm->IsDrawing());
  EXPECT_EQ(pRm->GetRenderWindow(), nullptr);
  EXPECT_EQ(pRm->RemoveRenderEventHandler(&handler), 0);
  EXPECT_EQ(pRm->RemoveRenderEventHandler(&handler), E_FAIL);
  EXPECT_EQ(handler.uRefs, 0u);
}
