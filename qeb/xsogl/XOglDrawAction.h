// XOglDrawAction: the draw action of the OpenGL back-end, the scene-graph
// visitor that turns a scene into OpenGL calls. The render manager makes one,
// gives it the render context (XOglContext) and applies it to what it draws;
// each node goes to the handler the action's method table holds for its
// class. The handlers are grouped by what they draw: geometry, render states,
// programs and uniforms (XOglDrawGeometry.cpp), textures
// (XOglDrawTextures.cpp), the screen copy, font pages and deferred-lighting
// passes (XOglDrawPasses.cpp) and the world's landscape, damage, water and
// girder sets (XOglDrawWorld.cpp). This object keeps what they share: the
// matrices and lights (from XDrawAction), the current shape, shader instance,
// uniform location and index set, the stream buffer, the texture-size view's
// coded maps and the bounding-sphere view. All OpenGL calls go through
// XGLWindows. Render thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/xs/XDrawAction.h"

class XBlendModeGL;
class XGLWindows;
class XOglContext;
class XPsProg;
class XPsShape;
class XPsShaderInstance;
class XShape;
class XSkinShape;
class XTextureMap;
class XUniformVector4f;

inline constexpr GUID CLSID_XOglDrawAction = {
    0x6A0F3E52, 0x9B1D, 0x4C7E, {0x8D, 0x24, 0x51, 0xC3, 0x0E, 0x96, 0xA7, 0x3B}};

class XOglDrawAction : public XDrawAction {
 public:
  static XActionClass c_class;
  QebClass* GetClass() override { return &c_class; }

  // The largest base-2 texture size the texture-size view accepts, and the
  // extent of its table (12 x 12 sizes: exponents 0 to 11).
  static constexpr uint32_t kMaxMapPow = 12;
  static constexpr uint32_t kMapPowCount = 12;
  static constexpr uint32_t kDefaultStreamBufferSize = 0x20000;
  // Render-flag bits.
  static constexpr uint8_t kRenderFlagTraversal = 0x01;
  static constexpr uint8_t kRenderFlagUnitsChanged = 0x04;
  static constexpr uint8_t kRenderFlagNoPolygonOffset = 0x10;

  XOglDrawAction();
  ~XOglDrawAction() override;

  // One traversal: BeginApply, the object's handler, EndApply, then the
  // queued bounding spheres.
  HRESULT Apply(XContainer* pCtr) override;
  HRESULT Start(XContainer* pCtr) override;   // BeginApply
  HRESULT Finish(XContainer* pCtr) override;  // EndApply

  // Keeps the object's render-context interface; null or an object without
  // it leaves no context and gives E_INVALIDARG.
  HRESULT SetRenderContext(IXUnknown* pContext) override;
  XOglContext* GetOglContext() const { return m_pContext; }

  HRESULT ContextSetProjection(const XMatrix4f& m) override;
  XTextureMap* ContextFindTexture(const char* pszName) override;
  XUniformProxy* ContextFindUniformProxy(const char* pszName) override;
  void ApplyMatrices() override { LoadModelView(); }

  // The model-view (world x view) into the engine's model-view stack.
  void LoadModelView();
  void LoadModelViewIfDirty() { FlushMatrices(); }
  const XMatrix4f& GetModelViewMatrix() { return GetWorldViewMatrix(); }

  // Render attributes that win over the shapes' own, one per kind.
  HRESULT PushOverrideAttribute(XAttribute* pAttr) { return SetDefaultAttribute(pAttr); }
  HRESULT RemoveOverrideAttribute(const QebClass* pClass) { return RemoveDefaultAttribute(pClass); }
  XAttribute* const* GetOverrideAttributes(uint32_t* puCount) const { return GetDefaultAttributes(puCount); }

  // The stream buffer of the sprite batches: 16-byte steps from one block
  // allocated on the first traversal. An allocation that would reach the
  // end of the block is refused (null) and reported.
  HRESULT SetStreamBufferSize(uint32_t uBytes);
  uint32_t GetStreamBufferSize() const { return m_nStreamBufferSize; }
  uint8_t* AllocateStream(uint32_t uBytes);
  void ResetStream() { m_nStreamBufferBaseOffset = 0; }
  uint32_t GetStreamOffset() const { return m_nStreamBufferBaseOffset; }

  // The pass or layer being drawn (four-character code; 0 draws every shape).
  void SetLayer(const uint32_t* pLayer) { m_uLayer = pLayer ? *pLayer : 0; }
  const uint32_t* GetLayer() const { return &m_uLayer; }

  // Lights: the frame's list (the cull-and-sort action's records; null
  // clears it), the n-th in scope, and by id (the light's name hash).
  void SetLightList(XDrawLightList* pList) { SetLightRecords(pList); }
  XDrawLightRecord* GetEnabledLight(uint32_t n) const { return GetLight(n); }
  XDrawLightRecord* FindLightById(uint32_t uId) const { return FindLightByHash(uId); }
  // The light projection of a pass drawn with a shadow source: the source
  // camera's view and its projection mapped to texture space (0..1); off,
  // the identity.
  void SetLightProjection(const XMatrix4f& view, const XMatrix4f& projection, bool bOn) {
    SetShadowMatrix(view, projection, bOn);
  }
  bool IsLightProjectionOn() const { return IsShadowMatrixSet(); }
  // A value kept for the caller (the render manager's layer marker).
  void SetUserValue(const uint32_t* pValue) { SetStoredValue(pValue); }
  uint32_t GetUserValue() { return *GetStoredValueAddress(); }

  // While set, the depth-compare shadow texture is in use and culling turns
  // to the opposite faces.
  void SetStoredFlag(bool bFlag) override;
  void SetShadowCompare(bool bOn) { SetStoredFlag(bOn); }
  bool IsShadowCompare() const { return m_bStoredFlag; }

  // Statistics of the last traversal.
  uint32_t GetTriangleCount() const { return m_uTriangleCount; }
  void AddTriangles(uint32_t n) { m_uTriangleCount += n; }
  uint32_t GetSecondCount() const { return m_uSecondCount; }
  uint32_t GetDrawStatistic() const { return m_uTraversalCountCopy; }

  // Debug views.
  bool IsWireframe() const { return m_bWireframe; }
  void SetWireframe(bool bOn);
  bool IsCullingDisabled() const { return m_bCullingDisabled; }
  void SetCullingDisabled(bool bOn);
  bool IsShowBounds() const { return m_bShowBounds; }
  void SetShowBounds(bool bOn) { m_bShowBounds = bOn; }
  bool IsTextureSizeView() const { return m_bTextureSizeView; }
  void SetTextureSizeView(bool bOn);
  uint8_t GetDrawOptionA() const { return m_uDrawOptionA; }
  uint8_t GetDrawOptionB() const { return m_uDrawOptionB; }
  void SetDrawOptionA(uint8_t) {}
  void SetDrawOptionB(uint8_t) {}

  void SetScreenSize(int32_t iWidth, int32_t iHeight) {
    m_iScreenWidth = iWidth;
    m_iScreenHeight = iHeight;
  }
  int32_t GetScreenWidth() const { return m_iScreenWidth; }
  int32_t GetScreenHeight() const { return m_iScreenHeight; }

  // Binds the action's buffer of the full-screen quad (four vertices of four
  // floats, made on first use) and answers its vertex count.
  int32_t BindFullScreenQuad();
  // Draws a full-screen quad geometry with the current program: four
  // vertices of position (x, y, z, w) and texture coordinate (u, v) from a
  // buffer shared by all such quads (made on first use), fed to the
  // program's "INvertposition" and "INverttexCoord" attributes (looked up
  // again only when the program changed or a location was not found).
  // Both quad buffers are the action's, made on the context current at
  // their first use, and go with the action.
  HRESULT DrawFullScreenQuadGeometry();

  // The program of plain shapes (those whose shader is no platform shader
  // instance, such as the content tool's and the RTG reader's): the
  // library's vertex and fragment programs named here, fed the shape's
  // positions, normals, colours and texture coordinates ("INvertPosition",
  // "INvertNormal", "INvertColour", "INvertTexCoord") and the world, view
  // and projection ("ModelViewProj"), drawn opaque with depth test and no
  // culling. Made on first use; null when it cannot be made.
  static constexpr const char* kPlainVertexProgram = "Root.Content.CelV.Vert";
  static constexpr const char* kPlainFragmentProgram = "Root.Content.CelF.Frag";
  XPsShaderInstance* GetPlainShader();
  // The program of plain shapes whose shader shows a picture (its first
  // texture stage, a texture map with an image) and whose set has texture
  // coordinates: the same attributes and matrix, the picture on unit 0
  // ("Picture") modulated by the vertex colour, blended by its alpha (texels
  // that are all but clear are dropped), with the plain program's depth and
  // culling. Made on first use; null when it cannot be made, and such a set
  // then draws with the plain program.
  static constexpr const char* kTexturedVertexProgram = "Root.Content.CelTexV.Vert";
  static constexpr const char* kTexturedFragmentProgram = "Root.Content.CelTexF.Frag";
  static constexpr const char* kTexturedSampler = "Picture";
  XPsShaderInstance* GetTexturedShader();
  // The program of plain skinned shapes: a skinned shape's set whose weights
  // are in palette form (one to four bones a vertex, "INvertBones" and
  // "INvertWeights") is moved by its bones' transforms ("Bones", one world
  // matrix a bone, at most kMaxSkinnedBones) and drawn with the view and
  // projection alone; the plain fragment program, depth and culling. Made on
  // first use; null when it cannot be made, and such a set then draws
  // unskinned with the plain program.
  static constexpr const char* kSkinnedVertexProgram = "Root.Content.CelSkinV.Vert";
  static constexpr const char* kSkinnedBones = "Bones";
  static constexpr uint32_t kMaxSkinnedBones = 32;
  XPsShaderInstance* GetSkinnedShader();
  // The programs of see-through plain shapes: those whose simple shader
  // holds a blend of its own (a blend mode among its attributes, such as the
  // content tool's see-through and darkening parts). The plain or skinned
  // vertex program, a fragment program that keeps the colour's alpha times
  // the tint's, the shape's blend, depth test without depth writes: what
  // lies behind shows through and later shapes are not hidden by it. One
  // per blend and kind, made on first use; null when it cannot be made, and
  // such a set then draws with the opaque program of its kind.
  static constexpr const char* kSeeThroughFragmentProgram = "Root.Content.CelSeeF.Frag";
  XPsShaderInstance* GetSeeThroughShader(bool bSkinned, int32_t eSource, int32_t eDest);
  // The blend of the plain shape being drawn (the first blend mode its
  // simple shader's attributes hold), set while it is visited; null
  // otherwise.
  const XBlendModeGL* GetPlainBlend() const { return m_pPlainBlend; }
  void SetPlainBlend(const XBlendModeGL* pBlend) { m_pPlainBlend = pBlend; }
  // The depth-write setting of the plain shape being drawn (the first one
  // its simple shader's attributes hold), applied after the program's own
  // states; null when it has none, and the program's stand.
  XContainer* GetPlainDepthWrite() const { return m_pPlainDepthWrite; }
  void SetPlainDepthWrite(XContainer* pWrite) { m_pPlainDepthWrite = pWrite; }
  // Whether the last plain set drawn had its own depth-write setting.
  bool m_bPlainDepthWriteSet = false;
  // The skinned shape being drawn, set while it is visited; null otherwise.
  XSkinShape* GetPlainSkin() const { return m_pPlainSkin; }
  void SetPlainSkin(XSkinShape* pShape) { m_pPlainSkin = pShape; }
  // The tint of the plain shape being drawn: a "TintColor" four-float
  // uniform that its simple shader's attributes hold (a material a game
  // colours at run time, such as the HUD's team-coloured markers), set
  // while the shape is visited; null otherwise. The plain and skinned
  // programs multiply their colour by it, by white without one.
  static constexpr const char* kPlainTint = "TintColor";
  const XUniformVector4f* GetPlainTint() const { return m_pPlainTint; }
  void SetPlainTint(const XUniformVector4f* pTint) { m_pPlainTint = pTint; }
  // The picture of the plain shape being drawn (the texture map of its
  // shader's first stage when it has an image), set while the shape is
  // visited; null otherwise.
  XTextureMap* GetPlainPicture() const { return m_pPlainPicture; }
  void SetPlainPicture(XTextureMap* pMap) { m_pPlainPicture = pMap; }

  // Program lookups on the current shader instance's program (-1: absent).
  int32_t GetAttributeLocation(const char* pszName) const;
  int32_t GetUniformLocation(const char* pszName) const;
  uint32_t GetCurrentProgram() const;
  // Bytes of one component of a GL type (0 for an unknown type).
  static uint32_t GetComponentSize(uint32_t uType);
  // How program references find their programs by name (the graphical
  // resource manager installs its library lookup; without one a reference
  // finds nothing and is reported).
  using ProgramFinder = XPsProg* (*)(const char* pszName);
  static void SetProgramFinder(ProgramFinder pfnFinder);
  // How the world sets find named texture resources ("DamagedLand",
  // "WaterBump"...): the texture name, 0 when there is none.
  using TextureFinder = uint32_t (*)(const char* pszName);
  static void SetTextureFinder(TextureFinder pfnFinder);
  static uint32_t FindTextureResource(const char* pszName);

  // The bounding-sphere view: spheres queued this traversal, and the mesh.
  const std::vector<XMatrix4f>& GetSphereQueue() const { return m_SphereQueue; }
  void QueueSphere(const XShape* pShape);
  // The sphere mesh's 182 points and 360 triangles.
  static void BuildSpherePoints(float* pPoints /*182 x 3*/);
  static void BuildSphereIndices(uint16_t* pIndices /*1080*/);
  XShape* GetSphereShape();

  // The texture-size view's coded map for a size (null when none yet).
  XTextureMap* GetSizeViewMap(uint32_t u, uint32_t v) const {
    return u < kMapPowCount && v < kMapPowCount ? m_apSizeViewMaps[kMapPowCount * u + v] : nullptr;
  }
  void SetSizeViewMap(uint32_t u, uint32_t v, XTextureMap* pMap);

  // What the handlers share during a traversal.
  uint8_t m_uRenderFlags = 0;
  using PendingCallback = void (*)(XContainer* pShader);
  PendingCallback m_pfnPendingCallback = nullptr;
  int32_t m_iCurrentUniformLocation = -1;
  uint32_t m_uIndexType = 0;
  const void* m_pIndexPointer = nullptr;
  uint32_t m_uIndexCount = 0;
  int32_t* m_piAttributeLocations = nullptr;
  int32_t m_iCurrentFragmentShader = -1;
  int32_t m_iCurrentVertexShader = -1;
  XPsShape* m_pCurrentShape = nullptr;                    // not counted
  XPsShaderInstance* m_pCurrentShaderInstance = nullptr;  // not counted
  // The platform shape whose geometry is being drawn, its program in use
  // (null outside a platform shape's geometry).
  XPsShape* m_pGeometryShape = nullptr;  // not counted
  int32_t m_iGroupOffset = 0;
  uint16_t m_uLastTextureWidth = 0;
  uint16_t m_uLastTextureHeight = 0;
  // Program links that failed (each program is reported once).
  uint32_t m_uFailedLinks = 0;
  // Set while the texture-size view binds its coded map.
  bool m_bBindingSizeView = false;

  // The light and blood passes keep their program locations process-wide;
  // the render context makes them look again when it lets go of its
  // resources.
  static void ForgetPassLocations();
  // The world geometry sets keep their buffers, program locations and
  // textures in their draw state; when the render context lets go of its
  // resources every set forgets them (they are not deleted) and finds them
  // again at its next draw.
  static void ForgetWorldDrawStates();

 private:
  XOglContext* m_pContext = nullptr;  // counted through m_pRenderContext
  uint32_t m_uLayer = 0;
  // Stream buffer.
  uint8_t m_bStreamBufferEnabled = 1;
  uint8_t m_bStreamBufferInitialized = 0;
  uint8_t* m_pStreamBuffer = nullptr;
  uint32_t m_nStreamBufferSize = kDefaultStreamBufferSize;
  uint32_t m_nStreamBufferBaseOffset = 0;
  // Counters.
  uint32_t m_uTriangleCount = 0;
  uint32_t m_uSecondCount = 0;
  uint32_t m_uTraversalCount = 0;
  uint32_t m_uTraversalCountCopy = 0;
  // Views.
  bool m_bWireframe = false;
  bool m_bCullingDisabled = false;
  bool m_bShowBounds = false;
  bool m_bTextureSizeView = false;
  uint8_t m_uDrawOptionA = 0;
  uint8_t m_uDrawOptionB = 0;
  int32_t m_iScreenWidth = 0;
  int32_t m_iScreenHeight = 0;
  // The full-screen quad geometry's buffer and its program's attribute
  // locations (position, texture coordinate).
  uint32_t m_uQuadGeometryBuffer = 0;
  // The passes' quad (four positions of four floats).
  uint32_t m_uPassQuadBuffer = 0;
  // The platform context both quad buffers were made on (its serial; 0:
  // none yet): they are deleted with the action only while it is current.
  uint64_t m_uQuadBufferContext = 0;
  uint32_t m_uQuadProgram = 0;
  int32_t m_aiQuadLocations[2] = {-1, -1};
  // Bounding spheres.
  XShape* m_pSphereShape = nullptr;                // counted
  XPsShaderInstance* m_pPlainShader = nullptr;     // counted
  XPsShaderInstance* m_pTexturedShader = nullptr;  // counted
  XPsShaderInstance* m_pSkinnedShader = nullptr;   // counted
  const XUniformVector4f* m_pPlainTint = nullptr;  // the shape's, while it is visited
  XTextureMap* m_pPlainPicture = nullptr;          // not counted
  XSkinShape* m_pPlainSkin = nullptr;              // not counted
  XContainer* m_pPlainDepthWrite = nullptr;        // not counted
  const XBlendModeGL* m_pPlainBlend = nullptr;     // not counted
  struct SeeThroughShader {
    bool bSkinned;
    int32_t eSource, eDest;
    XPsShaderInstance* pInstance;  // counted
  };
  std::vector<SeeThroughShader> m_SeeThroughShaders;
  std::vector<XMatrix4f> m_SphereQueue;
  XTextureMap* m_apSizeViewMaps[kMapPowCount * kMapPowCount] = {};  // counted
};

// Puts the OpenGL draw action's binding list into the component registry
// (once); the handler groups add theirs.
void XOgl_RegisterDrawMethods();
