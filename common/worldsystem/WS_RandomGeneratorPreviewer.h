// The random landscape's preview: after each generation the level's texture
// nodes are drawn once, tier by tier, into the layers of the scene script's
// pass "RandomGenerationPreview" (PPL_RAND_1 to _3), seen by an
// orthographic camera over the whole world (x -4096..4096, y -2048..2048);
// the engine draws the pass in its next frame and the pass goes off again.
// The front end shows the pass's picture. Main thread only, while the
// generator is idle.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "qeb/xbase/XString.h"

class ScenePass;
class XCamera;
class WS_SGNodeBase;

class WS_RandomGeneratorPreviewer {
 public:
  static constexpr const char* kPass = "RandomGenerationPreview";
  static constexpr const char* kLayers[3] = {"RandomGenerationPreview:PPL_RAND_1",
                                             "RandomGenerationPreview:PPL_RAND_2",
                                             "RandomGenerationPreview:PPL_RAND_3"};
  // The world system's scene-layer slot of the first preview layer; the
  // tiers 1 to 3 draw into this slot and the two after it.
  static constexpr int32_t kFirstSlot = 14;

  WS_RandomGeneratorPreviewer() = default;
  ~WS_RandomGeneratorPreviewer();
  WS_RandomGeneratorPreviewer(const WS_RandomGeneratorPreviewer&) = delete;
  WS_RandomGeneratorPreviewer& operator=(const WS_RandomGeneratorPreviewer&) = delete;

  // Stores the name; the first call sets the previewer up, every call asks
  // for a redraw.
  void SetOutput(const char* pszName);
  // The camera, the pass and the three preview layers in slots 14 to 16.
  // Always true; what is missing is asserted.
  bool Setup();
  void SetupOnce();
  // From both world-system renders: the pass goes off once it has drawn,
  // and a requested redraw draws the level.
  void RenderStep();
  bool IsBusy() const;
  // Who wants each finished preview picture: called in the render step
  // that finds the pass drawn, with the pass's target read back (RGBA,
  // bottom row first). The pictures handed out are counted.
  using PictureListener = std::function<void(const uint8_t* pRGBA, int32_t iWidth, int32_t iHeight)>;
  void SetPictureListener(PictureListener listener) { m_PictureListener = std::move(listener); }
  uint32_t GetPicturesDrawn() const { return m_uPicturesDrawn; }
  // Both flags cleared (the set-up is made again at the next output).
  void Reset();

  bool IsSetUp() const { return m_bSetUp; }
  bool IsRedrawRequested() const { return m_bRedraw; }
  const XString& GetOutputName() const { return m_OutputName; }
  int32_t GetWidth() const { return m_iWidth; }
  int32_t GetHeight() const { return m_iHeight; }
  XCamera* GetCamera() const { return m_pCamera; }

 private:
  void DrawLevel();
  void DrawNode(WS_SGNodeBase* pNode);
  // The pass is on and the render manager's last frame drew it.
  bool HasDrawn() const;
  // The pass's target read back for the listener; nothing without one.
  void HandOutPicture();

  bool m_bSetUp = false;
  bool m_bRedraw = false;
  ScenePass* m_pScenePass = nullptr;
  int32_t m_iWidth = 0;
  int32_t m_iHeight = 0;
  XCamera* m_pCamera = nullptr;  // counted
  XString m_OutputName;
  PictureListener m_PictureListener;
  uint32_t m_uPicturesDrawn = 0;
};
