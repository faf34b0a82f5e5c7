// CDeferredRenderer: the game's small singleton that keeps the deferred
// side of the frame in step with the display: the display size, the camera
// of the main game layer, the light-overdraw pass and the render context's
// deferred flags, and the render manager's cull-and-sort lists. Lights and
// light sets are drawn by the draw action from the scene script's passes;
// this class only switches passes and caches state around them.
//
// The same unit builds full-screen shapes: one quad (corners at -1 and 1)
// drawn by a vertex and a fragment program with a fixed set of render
// states, into a FullScreenShapeSet. The post-processor builds all its
// shapes with it.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebPtr.h"

class IXCamera;
class XAlphaTest;
class XBlendModeGL;
class XContainer;
class XCullFace;
class XCustomInstance;
class XDepthTest;
class XPsGeoSet;
class XPsProgReference;
class XPsShaderInstance;
class XPsShape;
class XPsVertexDataSet;
class XZBufferWriteEnable;

// One full-screen shape and the engine objects behind it. Every member but
// the root is a counted reference the set owns.
struct FullScreenShapeSet {
  FullScreenShapeSet();
  ~FullScreenShapeSet();
  FullScreenShapeSet(const FullScreenShapeSet&) = delete;
  FullScreenShapeSet& operator=(const FullScreenShapeSet&) = delete;

  // Built: it has a shape.
  bool IsBuilt() const { return static_cast<bool>(m_pShape); }
  // Takes the shape out of the root's children (when there is a root),
  // forgets the root, releases and clears the other members.
  void Release();
  void ReleaseMembers();

  XContainer* m_pRoot = nullptr;  // not counted
  QebPtr<XCustomInstance> m_pInstance;
  QebPtr<XPsShape> m_pShape;
  QebPtr<XPsShaderInstance> m_pShaderInstance;
  QebPtr<XPsProgReference> m_pFragmentProgram;
  QebPtr<XPsProgReference> m_pVertexProgram;
  QebPtr<XPsVertexDataSet> m_pPositionSet;
  QebPtr<XPsVertexDataSet> m_pUVSet;
  QebPtr<XCullFace> m_pCullState;
  QebPtr<XDepthTest> m_pDepthTest;
  QebPtr<XZBufferWriteEnable> m_pDepthWrite;
  QebPtr<XAlphaTest> m_pAlphaTest;
  QebPtr<XBlendModeGL> m_pBlendMode;
  QebPtr<XPsGeoSet> m_pGeoSet;
};

// Builds the set's shape below the root (a container with children): the
// programs of the names, the render states (no culling, depth compare
// "always" with the test as given, depth writes as given, alpha test
// "always", blending one / zero), a quad of positions "INvert.Position" and
// UVs "INvert.UV". A tag of four characters is packed first character
// lowest into the shape's tag; a null tag leaves the tag. A built set is
// left as it is; a missing argument is reported and nothing is built.
void BuildFullScreenShape(XContainer* pRoot, FullScreenShapeSet* pSet, const char* pszShapeName,
                          const char* pszShaderName, const char* pszVertexProgram, const char* pszFragmentProgram,
                          bool bDepthWrite, bool bDepthTest, const char* pszTag);
// The quad's corners: UVs (0,0) (1,0) (1,1) (0,1), positions (-1,-1,0)
// (1,-1,0) (1,1,0) (-1,1,0), as 32-bit floats.
void FillFullScreenQuad(FullScreenShapeSet* pSet);

class CDeferredRenderer {
 public:
  // Created on first use ("c_pTheInstance" is reported when it cannot be).
  static CDeferredRenderer* GetInstance();
  // Null when none was made.
  static CDeferredRenderer* PeekInstance();
  // Runs the destructor, frees the instance and forgets it.
  static void DestroyInstance();

  // Also run by the constructor: disabled, set-up and rebuild pending,
  // context option 0, no camera.
  void Reset();
  // First frame: the display size, the game camera ("pCamera" reported
  // when the layer has none), the light-overdraw pass off; enabled. Nothing
  // when already enabled. True.
  bool Initialise();
  // When enabled and a set-up is pending: the display size again, the
  // context option applied afresh, the camera fetched again.
  void SetUp();
  // When forced, or enabled with a rebuild requested: the size forgotten
  // (-1) and a set-up pending.
  void ReleaseAll(bool bForce);
  void RequestRebuild() { m_uRebuildRequested = 1; }
  // When enabled with a context option: release, set up, size change
  // consumed. True.
  bool Update();
  // Stores the three and marks the size changed when any differs.
  void SetScreenSize(int32_t iWidth, int32_t iHeight, uint8_t uFullScreen);
  // When enabled and the value differs: the render context's deferred
  // permission follows it (only when it differs), its light-scope option is
  // its negation.
  void SetContextOption(uint8_t uOn);
  // Switches "DRP_LightOverdraw" when the value differs.
  void EnableLightOverdraw(bool bOn);
  bool DisableLightOverdraw();
  // Empties the per-frame bins of the render manager's cull-and-sort action;
  // nothing without a render manager or an action.
  void ClearCullSortLists();

  bool IsEnabled() const { return m_uEnabled != 0; }
  bool IsSetUpPending() const { return m_uSetUpPending != 0; }
  bool IsRebuildRequested() const { return m_uRebuildRequested != 0; }
  uint8_t GetContextOption() const { return m_uContextOption; }
  int32_t GetWidth() const { return m_iWidth; }
  int32_t GetHeight() const { return m_iHeight; }
  int32_t GetFullScreen() const { return m_iFullScreen; }
  bool IsSizeChanged() const { return m_uSizeChanged != 0; }
  bool IsLightOverdrawOn() const { return m_uLightOverdraw != 0; }
  IXCamera* GetGameCamera() const { return m_pGameCamera; }

 private:
  CDeferredRenderer();
  ~CDeferredRenderer();
  CDeferredRenderer(const CDeferredRenderer&) = delete;
  CDeferredRenderer& operator=(const CDeferredRenderer&) = delete;

  void ReadDisplaySize();
  void FetchCamera();
  static void SetOverdrawPass(bool bOn);

  uint8_t m_uContextOption = 0;
  uint8_t m_uEnabled = 0;
  uint8_t m_uSetUpPending = 0;
  uint8_t m_uRebuildRequested = 0;
  int32_t m_iWidth = -1;
  int32_t m_iHeight = -1;
  uint8_t m_uSizeChanged = 0;
  int32_t m_iFullScreen = -1;
  QebPtr<IXCamera> m_pGameCamera;
  uint8_t m_uLightOverdraw = 0;
};
