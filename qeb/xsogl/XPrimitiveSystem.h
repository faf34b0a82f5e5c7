// The render manager's primitive system: immediate-mode primitives drawn
// into scratch scene passes.
//
// What the game start-up needs of it so far is the capture set-up: the
// system is told which of its passes, and which two layers of that pass
// (the 2-D and the 3-D one, named "pass:layer"), receive captured
// primitives. The passes come from the render manager's scene script; a
// system that holds none refuses the capture at once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class SceneLayer;

// One primitive record of a scene layer, as the drawing back-end takes it.
struct XPrimitive {
  // Kinds: 2 untextured or textured quad, 3 line from point A to point B,
  // 4 tinted textured quad, 5 silhouette with a second texture, 8 bake
  // primitive.
  uint32_t uKind = 0;
  float fX = 0.0f;  // top-left corner
  float fY = 0.0f;
  float fWidth = 0.0f;  // a line's width in pixels
  float fHeight = 0.0f;
  float fRotation = 0.0f;  // degrees
  uint32_t hTexture = 0;
  uint32_t hTexture2 = 0;
  float afTint[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  float fDepth = 0.0f;  // render priority
  float fSortValue = 0.0f;
  int32_t iOrder = 0;  // primary sort key, lower first
  float afPointA[3] = {0.0f, 0.0f, 0.0f};  // a line's ends
  float afPointB[3] = {0.0f, 0.0f, 0.0f};
  // 4: transform by afMatrix; 0x10000: point sampling; 0x20000: cleared by
  // the world system; kCornersGiven: a quad's four corners are given (any
  // convex four-sided shape).
  static constexpr uint32_t kCornersGiven = 0x40000u;
  uint32_t uFlags = 0;
  float afMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float afTexCoords[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  float aafCornerColours[4][4] = {};

  void SetAllColours(const float afColour[4]);
};

// A capture: the records queued, on any layer, between BeginCapture and
// EndCapture, with their layers. Least form of the capture facility: no
// capture surface is drawn into, so a capture is the list of its records,
// held until it is handed back.
struct XPrimitiveCapture {
  std::vector<std::pair<const SceneLayer*, XPrimitive>> m_Records;
};

class XPrimitiveSystem {
 public:
  // A scene pass the system may draw into. An empty name or a pass already
  // known is ignored (answers false).
  bool AddPass(const char* pszPass);
  bool HasPass(const char* pszPass) const;
  uint32_t GetPassCount() const { return static_cast<uint32_t>(m_Passes.size()); }

  // Routes captured primitives to the two layers of the pass. Answers false
  // at once while the system holds no passes; a pass it does not hold, or a
  // layer that is not "<pass>:<name>" of that pass, is reported as a
  // failed set-up and answers false (the previous capture is kept).
  bool SetUpCapture(const char* pszPass, const char* pszLayer, const char* pszLayer3D);
  bool IsCaptureSetUp() const { return !m_strCapturePass.empty(); }
  const std::string& GetCapturePass() const { return m_strCapturePass; }
  const std::string& GetCaptureLayer() const { return m_strCaptureLayer; }
  const std::string& GetCaptureLayer3D() const { return m_strCaptureLayer3D; }

  // Registers a scene layer for primitives with its sub-list capacity (-1:
  // the system's default). Registrations are kept in order, a layer
  // registered twice appearing twice; a null layer is refused (false).
  bool RegisterLayer(const SceneLayer* pLayer, int32_t iCapacity);
  struct LayerRegistration {
    const SceneLayer* pLayer;
    int32_t iCapacity;
  };
  const std::vector<LayerRegistration>& GetLayerRegistrations() const { return m_Registrations; }

  // The next free record of a registered layer, cleared; null for a layer
  // that is not registered or is full. Records live until the frame is
  // drawn (ClearPrimitives).
  XPrimitive* AddPrimitive(const SceneLayer* pLayer, int32_t iReserved = 0);
  // The layer's records of this frame (empty for an unknown layer).
  const std::vector<XPrimitive>& GetPrimitives(const SceneLayer* pLayer) const;
  void ClearPrimitives();
  // A quad of kind 2 (the texture, if any, tinted by the colour), with
  // texture coordinates when pTexCoords is given; false when the layer
  // gives no record.
  bool DrawTexturedQuad(const SceneLayer* pLayer, uint32_t hTexture, const float* pTexCoords, float fX, float fY,
                        float fWidth, float fHeight, float fRotation, float fDepth, const float afColour[4],
                        uint32_t uFlags);
  // A quad of kind 2 through four corners (x, y each; in order round the
  // shape), held in afMatrix's first eight values with kCornersGiven;
  // untextured, or with a texture stretched over it (its left edge along
  // the first and last corners); false when the layer gives no record.
  bool DrawCornerQuad(const SceneLayer* pLayer, const float afCorners[4][2], float fDepth, const float afColour[4],
                      uint32_t hTexture = 0);
  // A tinted textured quad of kind 4; a null texture handle is reported
  // ("texHandle != INVALID_TEXTURE_HANDLE") and nothing is drawn.
  bool DrawTintedQuad(const SceneLayer* pLayer, uint32_t hTexture, float fX, float fY, float fWidth, float fHeight,
                      float fRotation, const float afColour[4], float fDepth, uint32_t uFlags);
  // A line of kind 3 from A to B (x, y, z each), no texture, its width in
  // pixels, in the colour at both ends; false when the layer gives no
  // record.
  bool AddLine(const SceneLayer* pLayer, const float afPointA[3], const float afPointB[3], float fWidth,
               int32_t iOrder, const float afColour[4], uint32_t uFlags);
  // Captures. BeginCapture hands the previous capture back (DrawCapture)
  // and opens a new one; EndCapture closes it and answers it, or null when
  // none was open or nothing was queued in between. DrawCapture hands a
  // capture back: it is freed (false for null or one this system does not
  // hold).
  void BeginCapture(XPrimitiveCapture* pPrevious);
  XPrimitiveCapture* EndCapture();
  bool DrawCapture(XPrimitiveCapture* pCapture);
  uint32_t GetCaptureCount() const { return static_cast<uint32_t>(m_Captures.size()); }
  // Records per layer when registered with capacity -1.
  static constexpr uint32_t kDefaultCapacity = 2048;

  // Forgets the passes, the layers and the capture (the render manager's
  // shutdown).
  void Reset();

 private:
  std::vector<std::string> m_Passes;
  std::vector<LayerRegistration> m_Registrations;
  // Records of this frame, one list per registration (a layer registered
  // twice fills its first list).
  std::vector<std::vector<XPrimitive>> m_Primitives;
  // Where each layer's list stood at BeginCapture; empty while no capture
  // is open.
  std::vector<size_t> m_CaptureStarts;
  std::vector<std::unique_ptr<XPrimitiveCapture>> m_Captures;
  std::string m_strCapturePass;
  std::string m_strCaptureLayer;
  std::string m_strCaptureLayer3D;
};
