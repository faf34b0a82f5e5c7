// The bake's layer pictures on the GPU, through the scene script's pass
// "BakePass": in a run that draws, the pass is found once in the process
// (it stays off); its own 8192 x 4096 RGBA target is made and bound through
// a frame buffer of the baker's at the first layer drawn (most runs load a
// baked world and never bake: they never pay for the target), and each
// render of a layer division draws the pictures the baker queued into it
// with the engine's picture draw; the second render is read back whole.
//
// Only what is seen is drawn here. The land-state colours, which decide the
// land every machine plays, are always drawn on the CPU, whatever the run.
// Main thread, inside the frame, on the render context.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "common/worldsystem/WS_BakeTarget.h"
#include "qeb/xsogl/XOglBakeDraw.h"

class ScenePass;
class SceneLayer;
class SceneScript;
class XCamera;

class WS_BakeGpu {
 public:
  static constexpr const char* kPass = "BakePass";
  static constexpr const char* kLayer = "BakePass:PPL_BAKE_1";
  // The world system's scene-layer slot that holds the bake layer once the
  // pass is found; while the baker draws a texture node, the node's tier
  // slot (0, 1 or 2) holds it too.
  static constexpr int32_t kSceneLayerSlot = 12;

  WS_BakeGpu() = default;
  ~WS_BakeGpu();
  WS_BakeGpu(const WS_BakeGpu&) = delete;
  WS_BakeGpu& operator=(const WS_BakeGpu&) = delete;

  // Whether this run draws on a render context with a scene script now:
  // a run that draws the world, or one told that its bakes draw (the
  // editor, whose views draw but not through the world's drawn objects).
  static bool IsAvailable();
  // Set by the shell for a run that draws without drawing the world as the
  // game does (the editor's modes); a run told not to draw never sets it.
  static void SetBakesDraw(bool bDraw);

  // The set-up, at the bake target's first state: FindPass takes the pass
  // and its layer, sets the pass's orthographic camera over the whole world
  // and answers whether both were found. AttachTarget makes the pass's
  // colour target (the first draw does it) and binds its texture to a frame
  // buffer: true when the frame buffer is complete. A set-up or a target
  // that fails leaves the GPU unused: the CPU draws the pictures.
  bool FindPass();
  bool AttachTarget();
  // The pass was found and nothing failed: a layer may be drawn here.
  bool IsReady() const { return m_pPass != nullptr && !m_bFailed; }
  bool IsTargetAttached() const { return m_bAttached && !m_bFailed; }
  // The render context went: the program, the frame buffer and the
  // pictures' textures are forgotten (not deleted); the next draw finds the
  // pass and binds its target again on the current context.
  void ForgetContext();

  // Clears the pass's target and draws every queued draw of the target (all
  // pictures, in their order) into it; with pOut, reads the whole picture
  // back into it (WS_BakeTarget::kBytes, bottom row first). A queue equal
  // to the one drawn last, into the same target, is not drawn again (a
  // layer's second render gives its first one's picture): the target
  // already holds it. False, with nothing read, when not ready, when the
  // program does not build or a queued draw is not a picture: the caller
  // then draws on the CPU.
  bool DrawPictures(const WS_BakeTarget& target, uint8_t* pOut);
  // How many of the calls drew (the others found their picture drawn).
  uint32_t GetPictureDrawCount() const { return m_uPictureDraws; }
  // Deletes the pictures' textures, made for one bake (nothing without a
  // context).
  void ReleasePictures();
  uint32_t GetDrawCount() const { return m_uDrawn; }
  // The pass's target texture the frame buffer draws into (0 before the
  // first draw).
  uint32_t GetTargetTexture() const { return m_uTarget; }
  // The pass's layer (null before it is found).
  SceneLayer* GetLayer() const { return m_pLayer; }

 private:
  uint32_t TextureOf(const WS_BakeTarget::Picture& picture);
  // The pass's colour target now; 0 when it has none of the bake's size.
  uint32_t PassTexture() const;
  void MakeFrameBuffer(uint32_t uTexture);
  // The pass of the current script and its target bound to the frame
  // buffer: made at the first draw, and again where the script, the target
  // or the context changed.
  bool Rebind();

  ScenePass* m_pPass = nullptr;
  const SceneScript* m_pScript = nullptr;
  SceneLayer* m_pLayer = nullptr;
  XCamera* m_pCamera = nullptr;  // counted
  XOglBakeDraw m_Draw;
  uint32_t m_uTarget = 0;
  uint32_t m_uFrameBuffer = 0;
  uint32_t m_uDrawn = 0;
  uint32_t m_uPictureDraws = 0;
  // What the target holds: the queue drawn last (its quads and pictures)
  // and the texture it was drawn into; forgotten with the context.
  struct DrawnQuad {
    XBakeQuad quad;
    const WS_BakeTarget::Picture* pPicture;
  };
  std::vector<DrawnQuad> m_LastDrawn;
  uint32_t m_uLastDrawnTarget = 0;
  bool m_bFailed = false;
  bool m_bAttached = false;
  std::map<const WS_BakeTarget::Picture*, uint32_t> m_Textures;
};
