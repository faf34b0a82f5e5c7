// The OpenGL side of the primitive system: compiles the primitive shaders,
// sets the render state each batch asks for and draws the batches the base
// builds. One shared vertex buffer and one shared index buffer are reused
// by every batch; programs and textures are switched only when they change.
// Its GL objects belong to the context that was current when they were
// made: on another context they are made again (EnsureShaders). Main
// thread, inside the render manager's frame.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "qeb/xsogl/XPrimitiveSystem.h"

class XOpenGLPrimitiveSystem : public XPrimitiveSystem {
 public:
  XOpenGLPrimitiveSystem();
  ~XOpenGLPrimitiveSystem() override;

  // The base, then the programs when a context is current (else they are
  // made at the first draw on one). False when a program fails: its
  // message is printed, and the types already loaded stay.
  bool Initialise(int32_t iMaxLayers, int32_t iMaxItemsPerLayer, bool bEditorMode) override;
  // The base alone: the programs are made by the first EnsureShaders on a
  // context, so that a context no primitive layer is drawn on compiles none.
  bool InitialiseLayers(int32_t iMaxLayers, int32_t iMaxItemsPerLayer, bool bEditorMode);
  // Makes the programs on the current context when they were made on no
  // or another context. False without GL or when a program fails.
  bool EnsureShaders();

  bool DrawCaptureObjectBatch(XPrimitiveBatch* pBatch, const XMatrix4f& viewProjection) override;
  bool DrawQuadBatch(XPrimitiveBatch* pBatch, const XMatrix4f& viewProjection) override;
  bool DrawLineBatch(XPrimitiveBatch* pBatch, const XMatrix4f& viewProjection) override;
  bool DrawSilhouetteBatch(XPrimitiveBatch* pBatch, const XMatrix4f& viewProjection) override;
  bool DrawWorldSilhouetteBatch(XPrimitiveBatch* pBatch, const XMatrix4f& viewProjection) override;
  bool DrawFontBatch(XPrimitiveBatch* pBatch, const XMatrix4f& viewProjection) override;
  bool BindBatchShader(XPrimitiveBatch* pBatch) override;
  void ReleaseShaders() override;
  bool DrawBakeBatch(XPrimitiveBatch* pBatch, const XMatrix4f& viewProjection);

  // Draws the 3-D capture layer's scene with the camera into the viewport
  // (x, y, w, h of the current target) under the scissor box, putting both
  // back after; false when nothing could be drawn. It clears the depth of
  // the scissor box first: the capture pass clears no depth of its own
  // while capture draws are all that use it. The render manager gives it.
  using CaptureSceneDrawer =
      std::function<bool(SceneLayer* pLayer, XCamera* pCamera, const int32_t aViewport[4], const int32_t aScissor[4])>;
  void SetCaptureSceneDrawer(CaptureSceneDrawer drawer) { m_DrawCaptureScene = std::move(drawer); }

  // The display size the clip rectangles are scaled by.
  void SetDisplaySize(float fWidth, float fHeight) {
    m_fDisplayWidth = fWidth;
    m_fDisplayHeight = fHeight;
  }
  // The 3-D captures drawn since the start (each a draw of an object into
  // its rectangle of the scratch surface).
  uint64_t GetCaptureObjectDraws() const { return m_uCaptureObjectDraws; }
  // The last message of a program that failed ("" when none did).
  const std::string& GetLastShaderError() const { return m_strLastError; }
  // The shader texts of a type (vertex, fragment) with their version lines,
  // as they are compiled.
  static void GetShaderTexts(uint32_t uType, bool bEditorMode, std::string& rVertex, std::string& rFragment);

 private:
  bool LoadShaders();
  bool CreateProgram(uint32_t uType, XPRIM_SHADER& rShader);
  // The render state shared by every draw but kind 7; false for an empty
  // batch.
  bool SetRenderState(const XPrimitiveBatch* pBatch, const XMatrix4f& viewProjection);
  bool DrawTriangles(XPrimitiveBatch* pBatch, const XMatrix4f& viewProjection);
  void FinishDraw(const XPrimitiveBatch* pBatch, const XPRIM_SHADER& shader);
  void PointAttributes(const XPRIM_SHADER& shader);

  CaptureSceneDrawer m_DrawCaptureScene;
  uint64_t m_uContextSerial = 0;  // the context the programs were made on
  bool m_bShadersFailed = false;  // on m_uContextSerial
  float m_fDisplayWidth = 0.0f;
  float m_fDisplayHeight = 0.0f;
  uint64_t m_uCaptureObjectDraws = 0;
  std::string m_strLastError;
};
