// The render manager's primitive system: the immediate-mode collector of
// screen-space primitives (coloured and textured quads, lines, glyph quads,
// silhouettes and captured objects). During a frame callers add records to
// numbered layers; the render manager draws a layer when it renders the
// scene-script layer of the same index, which sorts the records, merges
// neighbours of the same render state into batches and hands each batch to
// the drawing back-end (XOpenGLPrimitiveSystem); the layer is then empty.
// Records are preallocated per layer and reused every frame: nothing is
// allocated per record. The thread that initialised the system (the main
// thread) alone adds, draws and resets records; the one thing another
// thread may do is hand back a capture node (DrawCapture), which is queued
// and carried out once the frame's records are spent.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <thread>

#include "qeb/xsogl/XPrimitiveCapture.h"

class IXUnknown;
class XBoundAction;
class XCullSortAction;
class SceneScript;
class XCamera;
class XResourceInstance;
struct XMatrix4f;

// Exclusive bounds of the layer count and of a layer's capacity.
inline constexpr int32_t XPRIM_MAX_LAYERS = 200;
inline constexpr int32_t XPRIM_MAX_SUBS = 20000;
inline constexpr uint32_t XPRIM_INVALID_TEXTURE_HANDLE = 0;
inline constexpr int32_t XPRIM_INVALID_UNIFORM_HANDLE = -1;
inline constexpr uint32_t XPRIM_INVALID_SHADER_HANDLE = 0;

// One primitive record. Screen units, origin at the display centre, y up.
struct XPrimitive {
  // Kinds.
  static constexpr uint32_t kEmpty = 0, kPlaceholder = 1, kQuad = 2, kLine = 3, kSilhouette = 4,
                            kWorldSilhouette = 5, kFont = 6, kCaptureObject = 7, kBake = 8, kQuadAlt = 9;
  // Flags (the blending each selects is the back-end's).
  static constexpr uint32_t kFlagMaxAlpha = 0x2u;        // add colour, maximum alpha
  static constexpr uint32_t kFlagMatrix = 0x4u;          // corners through afMatrix
  static constexpr uint32_t kFlagFourColours = 0x8u;     // colour setter: one colour per corner
  static constexpr uint32_t kFlagReplace = 0x10u;        // source only; drawn on a capture layer without node
  static constexpr uint32_t kFlagPremultiplied = 0x20u;  // refined by the three below
  static constexpr uint32_t kFlagAdditive = 0x40u;
  static constexpr uint32_t kFlagColourOnly = 0x80u;
  static constexpr uint32_t kFlagAlphaMax = 0x100u;
  static constexpr uint32_t kFlagClip = 0x200u;  // afClipRect is a scissor rectangle
  static constexpr uint32_t kFlagAddAll = 0x400u;
  static constexpr uint32_t kFlagPremultipliedMaxAlpha = 0x800u;
  static constexpr uint32_t kFlagPremultipliedOneOne = 0x1000u;
  static constexpr uint32_t kFlagPremultipliedOneZero = 0x2000u;
  static constexpr uint32_t kFlagDeferred = 0x4000u;  // handles and uv read through their sources at sort time
  static constexpr uint32_t kFlagReverseSubtract = 0x8000u;
  static constexpr uint32_t kFlagAtlas = 0x10000u;      // no drawing effect; keeps such runs apart
  static constexpr uint32_t kFlagDepthAsZ = 0x20000u;   // default

  IXUnknown* pObject = nullptr;  // kind 7: counted reference, released on reset
  uint32_t uKind = kEmpty;
  float fX = 0.0f;  // left edge
  float fY = 0.0f;  // top edge; the quad spans fY - fHeight .. fY
  float fWidth = 1.0f;  // a line's width in pixels
  float fHeight = 1.0f;
  float afTexCoords[4] = {0.0f, 0.0f, 1.0f, 1.0f};  // left u, top v, right u, bottom v
  const float* pTexCoordSource = nullptr;            // with kFlagDeferred
  float fDepth = 0.0f;
  float afPointA[3] = {0.0f, 0.0f, 0.0f};  // a line's first end; kind 7: the 3-D camera's position
  float afPointB[3] = {0.0f, 0.0f, 0.0f};
  float aafCornerColours[4][4] = {};  // top-left, top-right, bottom-right, bottom-left
  uint32_t m_TexID[3] = {0, 0, 0};
  const uint32_t* apTexSources[3] = {nullptr, nullptr, nullptr};  // with kFlagDeferred
  uint32_t uBatchCount = 0;  // while merging: records of the batch this one leads
  int32_t iOrder = 0;        // primary sort key, lower first
  float fRotation = 0.0f;    // radians about (fX, fY); ignored with kFlagMatrix
  float afKey[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // silhouette key colour; kind 5: world details
  uint32_t uFlags = kFlagDepthAsZ;
  float afMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float fMaskTest = 0.0f;
  float fDesaturation = 0.0f;
  float fToning = 0.0f;
  float afPaperColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  float afStainColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  bool bTexFX = false;  // such records never merge
  CXPrimitiveCaptureNode* pCaptureNode = nullptr;
  float afClipRect[4] = {0.0f, 0.0f, 1.0f, 1.0f};  // x, y, w, h; kept across resets

  // The record as AddPrimitive hands it out (the clip rectangle is kept).
  void Reset();
  void SetAllColours(const float afColour[4]);
  // The first colour on the top-left corner; with kFlagFourColours the
  // next twelve values give the other corners, else all four take the
  // first. A null colour is reported and gives opaque magenta.
  void SetColours(uint32_t uFlags, const float* pColour);
};

// One merged run of records, drawn with one program and one render state.
// Its vertices live in the system's scratch arrays.
struct XPrimitiveBatch {
  IXUnknown* m_pQeb = nullptr;  // kind 7
  uint32_t uKind = 0;
  uint32_t m_TexID[3] = {0, 0, 0};
  uint32_t uFirstVertex = 0;  // in floats of the scratch vertex array
  uint32_t uVertexCount = 0;
  uint32_t uFirstIndex = 0;
  uint32_t uIndexCount = 0;
  uint32_t uRecordCount = 0;
  float fLineWidth = 1.0f;
  float fRotation = 0.0f;
  float afKey[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  uint32_t uFlags = 0;
  bool bTexFX = false;
  float fDesaturation = 0.0f, fToning = 0.0f;
  float afPaperColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  float afStainColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  // Kinds 4 and 8: the atlas lookup's corner and edge vectors.
  int32_t aiBL[2] = {0, 0}, aiVersorX[2] = {0, 0}, aiVersorY[2] = {0, 0};
  bool bCaptureNode = false;
  float afRect[4] = {0.0f, 0.0f, 1.0f, 1.0f};  // clip, or kind 7's target rectangle
  float fMaskTest = 0.0f;
  int32_t aiAtlasOffset[2] = {0, 0};

  void Reset();
};

// A growable array that keeps its storage from frame to frame and leaves
// new elements unset (they are written at once): the per-layer vertex and
// index scratch, refilled every draw.
template <class T>
class XPrimitiveScratch {
 public:
  void clear() { m_uSize = 0; }
  size_t size() const { return m_uSize; }
  T* data() { return m_pData.get(); }
  const T* data() const { return m_pData.get(); }
  // Keeps the first elements; grows the storage to at least twice its size.
  void resize(size_t uSize) {
    if (uSize > m_uCapacity) {
      const size_t uCapacity = uSize > 2 * m_uCapacity ? uSize : 2 * m_uCapacity;
      std::unique_ptr<T[]> pData = std::make_unique_for_overwrite<T[]>(uCapacity);
      if (m_uSize) std::memcpy(pData.get(), m_pData.get(), m_uSize * sizeof(T));
      m_pData = std::move(pData);
      m_uCapacity = uCapacity;
    }
    m_uSize = uSize;
  }
  std::span<const T> View() const { return std::span<const T>(m_pData.get(), m_uSize); }

 private:
  std::unique_ptr<T[]> m_pData;
  size_t m_uSize = 0;
  size_t m_uCapacity = 0;
};

// A record's sort keys, gathered into one small array so that the sort
// reads them in order rather than the records themselves.
struct XPrimitiveSortKey {
  int32_t iOrder;  // lines: the lowest order of the layer's lines
  uint32_t uKind;
  float fDepth;
  uint32_t uTexture;
  int32_t iWidth;  // lines: the width as an integer
  XPrimitive* pRecord;
};

struct XPrimitiveLayer {
  int32_t m_Index = 0;
  std::unique_ptr<XPrimitive[]> m_pSubList;
  int32_t m_Capacity = 0;
  int32_t m_Count = 0;
  std::unique_ptr<XPrimitiveBatch[]> m_pBatchList;
  int32_t m_BatchCount = 0;
  std::unique_ptr<XPrimitive*[]> m_pSortList;
  std::unique_ptr<XPrimitiveSortKey[]> m_pSortKeys;
  std::unique_ptr<XPrimitiveSortKey[]> m_pSortScratch;  // the merge sort's other half
  bool m_bCaptureLayer = false;
};

// One program of the primitive shaders and the locations it uses.
struct XPRIM_SHADER {
  enum XPRIM_SHADERTYPE : uint32_t {
    None = 0, Polygon = 1, Textured = 2, Silhouette = 3, WorldSilhouette = 4, Font = 5, TexFX = 6, Unused = 7,
    Bake = 8, MaxShaders = 9
  };
  uint32_t m_ShaderProgramHandle = XPRIM_INVALID_SHADER_HANDLE;
  int32_t m_attribPosition = XPRIM_INVALID_UNIFORM_HANDLE, m_attribColour = XPRIM_INVALID_UNIFORM_HANDLE,
          m_attribUV = XPRIM_INVALID_UNIFORM_HANDLE, m_uniformTexture0 = XPRIM_INVALID_UNIFORM_HANDLE,
          m_uniformTexture1 = XPRIM_INVALID_UNIFORM_HANDLE, m_uniformMtxMVP = XPRIM_INVALID_UNIFORM_HANDLE,
          m_uniformSilhouetteKey = XPRIM_INVALID_UNIFORM_HANDLE, m_FX_Toning = XPRIM_INVALID_UNIFORM_HANDLE,
          m_FX_Desat = XPRIM_INVALID_UNIFORM_HANDLE, m_FX_PaperColour = XPRIM_INVALID_UNIFORM_HANDLE,
          m_FX_StainColour = XPRIM_INVALID_UNIFORM_HANDLE, m_uniformMaskTest = XPRIM_INVALID_UNIFORM_HANDLE,
          m_AtlasOffset = XPRIM_INVALID_UNIFORM_HANDLE, m_VersorX = XPRIM_INVALID_UNIFORM_HANDLE,
          m_VersorY = XPRIM_INVALID_UNIFORM_HANDLE, m_BL = XPRIM_INVALID_UNIFORM_HANDLE;
};

class XPrimitiveSystem {
 public:
  XPrimitiveSystem();
  virtual ~XPrimitiveSystem();
  XPrimitiveSystem(const XPrimitiveSystem&) = delete;
  XPrimitiveSystem& operator=(const XPrimitiveSystem&) = delete;

  virtual void Shutdown();
  virtual bool Initialise(int32_t iMaxLayers, int32_t iMaxItemsPerLayer, bool bEditorMode);
  virtual bool InitialiseCapture();
  virtual bool Update(float fDt, int32_t iFrameValue);
  virtual void ResetLayers();
  virtual bool DrawCaptureObjectBatch(XPrimitiveBatch* pBatch, const XMatrix4f& viewProjection) = 0;
  virtual bool DrawQuadBatch(XPrimitiveBatch* pBatch, const XMatrix4f& viewProjection) = 0;
  virtual bool DrawLineBatch(XPrimitiveBatch* pBatch, const XMatrix4f& viewProjection) = 0;
  virtual bool DrawSilhouetteBatch(XPrimitiveBatch* pBatch, const XMatrix4f& viewProjection) = 0;
  virtual bool DrawWorldSilhouetteBatch(XPrimitiveBatch* pBatch, const XMatrix4f& viewProjection) = 0;
  virtual bool DrawFontBatch(XPrimitiveBatch* pBatch, const XMatrix4f& viewProjection) = 0;
  // Vertex building: records first .. first + count - 1 of the layer's
  // sorted list into the batch. The base builds into the scratch arrays.
  virtual void BuildQuadVertices(XPrimitiveLayer* pLayer, XPrimitiveBatch* pBatch, int32_t iFirst, int32_t iCount);
  virtual void BuildLineVertices(XPrimitiveLayer* pLayer, XPrimitiveBatch* pBatch, int32_t iFirst, int32_t iCount);
  virtual void BuildCaptureBatch(XPrimitiveLayer* pLayer, XPrimitiveBatch* pBatch, int32_t iIndex,
                                 int32_t iBatchAmount);
  virtual bool BindBatchShader(XPrimitiveBatch* pBatch) = 0;
  virtual void ReleaseShaders() = 0;

  // A reset record of the layer (of a capture layer while a capture is
  // open), or null: a bad index, or the layer full, which empties every
  // layer for this frame.
  XPrimitive* AddPrimitive(int32_t iLayerIndex, bool bUse3DCaptureLayer = false);
  // Typed shortcuts: AddPrimitive, the fields, then the colours through
  // SetColours. Angles are in degrees. Null or false when no record.
  XPrimitive* AddRect(int32_t iLayer, float fX, float fY, float fW, float fH, float fAngleDegrees, int32_t iOrder,
                      const float* pColour, uint32_t uFlags);
  XPrimitive* AddRectWithDepth(int32_t iLayer, float fX, float fY, float fDepth, float fW, float fH,
                               float fAngleDegrees, const float* pColour, uint32_t uFlags);
  XPrimitive* AddTexturedRect(int32_t iLayer, uint32_t uTexture, float fX, float fY, float fW, float fH,
                              float fAngleDegrees, int32_t iOrder, const float* pColour, uint32_t uFlags);
  XPrimitive* AddTexturedRectWithDepth(int32_t iLayer, uint32_t uTexture, float fX, float fY, float fDepth, float fW,
                                       float fH, float fAngleDegrees, const float* pColour, uint32_t uFlags);
  XPrimitive* AddTexturedRectUV(int32_t iLayer, uint32_t uTexture, const float afUV[4], float fX, float fY, float fW,
                                float fH, float fAngleDegrees, int32_t iOrder, const float* pColour,
                                uint32_t uFlags);
  XPrimitive* AddFontQuad(int32_t iLayer, uint32_t uTexture, const float afUV[4], float fX, float fY, float fW,
                          float fH, float fAngleDegrees, int32_t iOrder, const float* pColour, uint32_t uFlags,
                          const float* pClipRect);
  XPrimitive* AddTexFXRect(int32_t iLayer, uint32_t uTexture, const float afUV[4], float fX, float fY, float fW,
                           float fH, float fAngleDegrees, float fDesaturation, float fToning,
                           const float afPaperColour[4], const float afStainColour[4], int32_t iOrder,
                           const float* pColour, uint32_t uFlags);
  XPrimitive* AddLine(int32_t iLayer, const float afPointA[3], const float afPointB[3], float fWidth, int32_t iOrder,
                      const float* pColour, uint32_t uFlags);
  XPrimitive* AddSilhouette(int32_t iLayer, uint32_t uTexture, float fX, float fY, float fW, float fH,
                            float fAngleDegrees, const float afKey[4], int32_t iOrder, uint32_t uFlags);

  // The layer's storage with the capacity (-1: the system's per-layer
  // capacity), empty; the world system calls it for its layers at load
  // time. Its arrays are made with the layer's first record (most layers
  // of a run are never drawn into), painted magenta.
  bool CreateLayerStorage(int32_t iLayerIndex, int32_t iCapacity);
  bool LayerHasPrimitives(int32_t iLayerIndex) const;
  bool HasLayerStorage(int32_t iLayerIndex) const {
    const XPrimitiveLayer* pLayer = GetLayer(iLayerIndex);
    return pLayer && pLayer->m_Capacity > 0;
  }
  // What a layer's draw may leave out under an opaque cover (below):
  // nothing; the batches before the layer's own last cover, tested against
  // the viewport's size (the caller knows the viewport is its whole
  // target); or every batch, a later layer of the pass covering the
  // viewport.
  enum class Cover { kNone, kInLayer, kLaterLayer };
  // Sorts, batches and draws the layer with the view-projection matrix,
  // then empties it. False without layers or when batching fails. Batches
  // left out under a cover are built as any other, not drawn.
  bool DrawLayer(int32_t iLayerIndex, const XMatrix4f& viewProjection, const int32_t aiViewport[4],
                 Cover eCover = Cover::kNone);
  // Whether the record, drawn through the view-projection into a viewport
  // of fWidth x fHeight pixels, gives every pixel of it the record's own
  // colour whatever the pixel held: an untextured quad with four opaque
  // corners in the plain blend (no blend or clip flag, no capture node, no
  // paper effect), its edges on the axes and past every pixel centre,
  // between the near and far planes, through a view-projection without
  // perspective or rotation. Whatever a pass drew into the viewport before
  // such a record cannot be seen.
  static bool IsOpaqueCover(const XPrimitive& record, const XMatrix4f& viewProjection, float fWidth,
                            float fHeight);
  // Whether one of the layer's records is such a cover and the program
  // that draws it is there (never on a capture layer; a record whose
  // values are read at sort time is not taken).
  bool LayerHasOpaqueCover(int32_t iLayerIndex, const XMatrix4f& viewProjection, float fWidth,
                           float fHeight) const;
  // The batches left out under covers since the system was made.
  uint64_t GetBatchesLeftCovered() const { return m_uBatchesLeftCovered; }
  // Sorts and merges the layer and builds its batches without drawing (the
  // first half of DrawLayer).
  bool BuildBatches(int32_t iLayerIndex);

  void SetLimits(int32_t iMaxLayers, int32_t iMaxItemsPerLayer);
  int32_t GetMaxLayersLimit() const { return m_iMaxLayersLimit; }
  int32_t GetMaxItemsLimit() const { return m_iMaxItemsLimit; }
  int32_t GetLayerAmount() const { return m_LayerAmount; }
  int32_t GetLayerCapacity() const { return m_iLayerCapacity; }
  // The layer the debug text overlay's glyphs go through, drawn at once by
  // the screen-text handler: the last one, past the scene script's layers
  // (the program's script has fewer than the 80 the shell asks for). -1
  // without layers.
  int32_t GetOverlayLayer() const { return m_LayerAmount - 1; }
  const XPrimitiveLayer* GetLayer(int32_t iLayerIndex) const;
  XPrimitiveLayer* GetLayer(int32_t iLayerIndex);
  bool IsEditorMode() const { return m_bEditorMode; }

  const XPRIM_SHADER* GetShader(uint32_t uType) const;
  void SetShader(const XPRIM_SHADER* pShader, uint32_t uType);
  uint32_t GetCurrentShaderType() const { return m_uCurrentShaderType; }
  void SetCurrentShaderType(uint32_t uType) { m_uCurrentShaderType = uType; }
  uint32_t GetBoundTexture() const { return m_uBoundTexture; }
  void SetBoundTexture(uint32_t uTexture) { m_uBoundTexture = uTexture; }
  float GetFrameTime() const { return m_fFrameTime; }
  int32_t GetFrameValue() const { return m_iFrameValue; }
  float GetAccumulatedTime() const { return m_fAccumulatedTime; }
  uint32_t GetVertexBufferName() const { return m_uVertexBuffer; }
  uint32_t GetIndexBufferName() const { return m_uIndexBuffer; }
  void SetVertexBufferName(uint32_t uName) { m_uVertexBuffer = uName; }
  void SetIndexBufferName(uint32_t uName) { m_uIndexBuffer = uName; }
  XCullSortAction* GetCullSortAction() const { return m_pCullSortAction; }

  // Capture: see XPrimitiveCapture.h.
  void BeginCapture(CXPrimitiveCaptureNode* pPreviousNode, bool bIs3D);
  CXPrimitiveCaptureNode* EndCapture();
  bool DrawCapturedNode(int32_t iLayer, int32_t iOrder, float fX, float fY, CXPrimitiveCaptureNode* pNode);
  // Hands the node back: its rectangle is erased and the capture may give
  // it out again. On the system's own thread at once, and the records of
  // the frame still made for the node (its content, not yet drawn into the
  // surface) go with it: no record outlives its node. From any other thread
  // (a scene torn down in a logic tick, whose items captured in this
  // frame's graphical pass) the node is only queued: the frame's batches
  // read it as they are built, and the queue is carried out by ResetLayers,
  // once the frame's records are spent. False for a node the capture does
  // not hold (on the system's thread; a queued one is checked when carried
  // out).
  bool DrawCapture(CXPrimitiveCaptureNode* pNode);
  XPrimitiveCapture& GetCapture() { return *m_pCapture; }
  // The 3-D capture's layer, as a layer name list for the graphical
  // resources: objects captured in 3-D are made in it (hidden but for
  // their capture's draw).
  static constexpr const char* kCaptureLayer3DName = "Pass_PrimScratch:Layer_PrimScratch3D";
  // A 3-D capture can be drawn: the capture found its pass and camera.
  bool HasCaptureCamera3D() const { return m_pCapture && m_pCapture->GetScratchCamera3D() && m_iCaptureLayer3D >= 0; }
  // The node's rectangle on the capture surface as the surface is drawn
  // (left and right u exchanged); false without a node or a surface.
  bool GetCaptureUV(const CXPrimitiveCaptureNode* pNode, float (&afUV)[4]) const;
  int32_t GetCaptureLayer2D() const { return m_iCaptureLayer2D; }
  int32_t GetCaptureLayer3D() const { return m_iCaptureLayer3D; }
  void SetCaptureLayers(int32_t iLayer2D, int32_t iLayer3D);

  static void SetCentredOrthoCamera(XCamera* pCamera, float fWidth, float fHeight);
  // Shows or hides an object of the 3-D capture layer: the object and its
  // mesh children. An object there is shown only for its own capture draw:
  // one made visible (as a new instance is) would be drawn by the capture
  // pass over the whole surface, onto the other captures.
  static void ShowCaptureObject(XResourceInstance* pObject, bool bShown);
  // The render manager's scene script, where the capture finds its pass
  // (not owned; the render manager holds it). A new script forgets the
  // capture, whose pass and layers were the old script's.
  void SetSceneScript(SceneScript* pScript);

  // Vertex layout of the scratch arrays: x, y, z, w, r, g, b, a, u, v.
  static constexpr uint32_t kVertexFloats = 10;
  // Quads drawn by one call: their 16-bit indices stay below 65,536.
  static constexpr uint32_t kQuadsPerChunk = 16384;
  // The current pass's render-target size, which the silhouette and bake
  // batches' atlas lookup is relative to (the render manager sets it).
  void SetAtlasSurfaceSize(float fWidth, float fHeight) {
    m_fAtlasSurfaceWidth = fWidth;
    m_fAtlasSurfaceHeight = fHeight;
  }
  std::span<const float> GetScratchVertices() const { return m_Vertices.View(); }
  std::span<const uint16_t> GetScratchIndices() const { return m_Indices.View(); }
  // Four corners (top-left, top-right, bottom-right, bottom-left) of a
  // quad record as the quad builder places them, before truncation.
  static void QuadCorners(const XPrimitive& record, float afX[4], float afY[4]);

  // The records of a frame counted by kind as their layers are drawn or
  // emptied (a frame's records are the same whether or not it is seen):
  // the frame being made, and the last one ended.
  static constexpr uint32_t kKindCount = XPrimitive::kQuadAlt + 1;
  using KindTally = std::array<uint32_t, kKindCount>;
  const KindTally& GetLastFrameKinds() const { return m_LastFrameKinds; }
  // Keeps this frame's count as the last frame's and starts the next.
  void EndFrameTally() {
    m_LastFrameKinds = m_FrameKinds;
    m_FrameKinds.fill(0);
  }

 protected:
  // Resolves the deferred values of a record (kFlagDeferred) and clears
  // the flag.
  static void ResolveDeferred(XPrimitive& record);
  // The arrays of a layer whose storage was asked for, at its first record.
  static void MakeLayerArrays(XPrimitiveLayer& layer);
  void SortAndMerge(XPrimitiveLayer& layer);
  // Adds the layer's records to this frame's count by kind.
  void TallyLayer(const XPrimitiveLayer& layer);
  // DrawCapture on the system's own thread.
  bool ReleaseCaptureNode(CXPrimitiveCaptureNode* pNode);
  // The nodes queued by other threads, handed back.
  void ReleaseQueuedCaptures();

  std::unique_ptr<XPrimitiveLayer[]> m_pLayers;
  KindTally m_FrameKinds{};
  KindTally m_LastFrameKinds{};
  int32_t m_iMaxLayersLimit = XPRIM_MAX_LAYERS - 1;
  int32_t m_iMaxItemsLimit = XPRIM_MAX_SUBS - 1;
  int32_t m_LayerAmount = 0;
  int32_t m_iLayerCapacity = 0;
  XPRIM_SHADER m_Shaders[XPRIM_SHADER::MaxShaders];
  uint32_t m_uCurrentShaderType = 0;
  uint32_t m_uBoundTexture = 0;
  uint64_t m_uBatchesLeftCovered = 0;
  float m_fAccumulatedTime = 0.0f;
  float m_fFrameTime = 0.0f;
  int32_t m_iFrameValue = 0;
  bool m_bEditorMode = false;
  std::unique_ptr<XPrimitiveCapture> m_pCapture;
  int32_t m_iCaptureStart = -1;
  int32_t m_iCaptureLayer2D = -1;
  int32_t m_iCaptureLayer3D = -1;
  bool m_bCaptureIs3D = false;
  XCullSortAction* m_pCullSortAction = nullptr;  // one reference held
  XBoundAction* m_pBoundAction = nullptr;        // one reference held
  uint32_t m_uVertexBuffer = 0;
  uint32_t m_uIndexBuffer = 0;
  // Scratch vertex and index arrays of the layer being drawn, reused.
  XPrimitiveScratch<float> m_Vertices;
  XPrimitiveScratch<uint16_t> m_Indices;
  SceneScript* m_pSceneScript = nullptr;
  float m_fAtlasSurfaceWidth = 0.0f;
  float m_fAtlasSurfaceHeight = 0.0f;
  // The thread that made or initialised the system.
  std::thread::id m_OwnerThread = std::this_thread::get_id();
};
