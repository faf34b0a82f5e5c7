// Geometries that are not triangle lists in the object file: sprite sets
// (one textured quad per sprite), the depth sprite set, multi-page sprite
// sets for text with a colour gradient, particle sets and screen text; and
// the seven geometries the game's own renderers fill at run time (water,
// landscape, girders, damage, and the deferred renderer's lights, light
// overdraw and blood), which carry their shaders' handles and parameters.
// All report transparency mode 0.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "qeb/xctr/XContainer.h"
#include "qeb/xctr/XContainerClass.h"
#include "qeb/xmath/XColor.h"
#include "qeb/xmath/XMatrix4f.h"
#include "qeb/xmath/XVector2.h"
#include "qeb/xmath/XVector3.h"
#include "qeb/xmath/XVector4.h"
#include "qeb/xs/XDamageGeomEntries.h"
#include "qeb/xs/XGeometry.h"

class QebArray;
struct XCoord2f;

// What the draw back-end keeps for one of the world's geometry sets: its
// vertex array and buffers, whether they hold the data and the program
// locations it looked up on first draw (empty: not yet). Never stored.
struct XWorldGeomDrawState {
  int32_t iVertexArray = -1;
  uint32_t uVertexBuffer = 0;
  uint32_t uIndexBuffer = 0;
  uint8_t bVertexUploaded = 0;
  uint8_t bIndexUploaded = 0;
  uint8_t bChanged = 0;  // the owner's mark: upload the data again
  std::vector<int32_t> Locations;
  std::vector<uint32_t> Textures;  // texture names found with the locations
};

// Element i of each per-sprite array describes sprite i.
class XSpriteSet : public XGeometry {
  XCTR_DECLARE_CONTAINER(XSpriteSet)
 public:
  QebArray* m_FrameNumber = nullptr;  // 8-bit texture frames
  QebArray* m_Position = nullptr;
  QebArray* m_Rotation = nullptr;
  QebArray* m_Size = nullptr;  // width and height
  QebArray* m_Color = nullptr;
  QebArray* m_Enable = nullptr;  // non-zero: drawn
  // The draw back-end's (never stored).
  uint32_t m_CurrentVBStride = 0;
  uint32_t m_IndexAPIHandle = 0;
  uint32_t m_CurrentMaxSpriteCount = 0;
  uint8_t m_RenderHints = 0;
  uint8_t m_bSpriteChanged = 1;  // no field declares it
};

// Sprites that face the viewer.
class XBillboardSpriteSet : public XSpriteSet {
  XCTR_DECLARE_CONTAINER(XBillboardSpriteSet)
};

// Sprites in a plane that the draw back-end fills in (never stored).
class XPlaneAlignedSpriteSet : public XSpriteSet {
  XCTR_DECLARE_CONTAINER(XPlaneAlignedSpriteSet)
 public:
  XVector3f m_PlaneXAxis{0.0f, 0.0f, 0.0f};
  XVector3f m_PlaneYAxis{0.0f, 0.0f, 0.0f};
};

class XDepthSpriteSet : public XGeometry {
  XCTR_DECLARE_CONTAINER(XDepthSpriteSet)
 public:
  QebArray* m_FrameNumber = nullptr;
  XContainer* m_pDepthImage = nullptr;  // depth values drawn with the sprites
  QebArray* m_Position = nullptr;
  QebArray* m_Rotation = nullptr;
  QebArray* m_Size = nullptr;  // three components
  QebArray* m_Color = nullptr;
  QebArray* m_Enable = nullptr;
  uint32_t m_CurrentVBStride = 0;
  uint32_t m_IndexAPIHandle = 0;
  uint32_t m_CurrentMaxSpriteCount = 0;
  uint8_t m_RenderHints = 0;
  uint8_t m_bSpriteChanged = 1;
};

enum GradientFlags : int32_t { kGradientNone = 0, kGradientTop = 1, kGradientBottom = 2, kGradientBoth = 3 };

// The sprites of a text drawn from several font pages. The gradient
// setters mark the sprites changed, even for the value already held.
class XMultiPageSpriteSet : public XGeometry {
  XCTR_DECLARE_CONTAINER(XMultiPageSpriteSet)
 public:
  void SetGradientSettings(int32_t eSettings);
  void SetTopColor(const XColor4ub& color);
  void SetBottomColor(const XColor4ub& color);
  void SetFirstGradientCharacter(uint32_t uIndex);

  QebArray* m_FrameNumber = nullptr;  // 16-bit: glyph and page
  QebArray* m_Position = nullptr;
  QebArray* m_Rotation = nullptr;
  QebArray* m_Size = nullptr;
  QebArray* m_Color = nullptr;
  QebArray* m_Enable = nullptr;
  uint8_t m_RenderHints = 0;
  uint8_t m_bSpriteChanged = 1;
  int32_t m_GradientSettings = kGradientNone;
  XColor4ub m_TopColor;
  XColor4ub m_BottomColor;
  uint32_t m_FirstGradientCharacter = 0;

  // Where each font page's vertices lie in the draw back-end's one vertex
  // buffer of the set (never stored).
  struct PageBuffer {
    uint32_t uFirstVertex = 0;
    uint32_t uVertexCount = 0;
    uint32_t uStride = 0;
    uint8_t bValid = 0;
  };
  static constexpr uint32_t kMaxPages = 10;
  PageBuffer m_PageBuffers[kMaxPages];
};

class XParticleSet : public XGeometry {
  XCTR_DECLARE_CONTAINER(XParticleSet)
 public:
  QebArray* m_PositionSize = nullptr;  // x, y, z and the size
  QebArray* m_Alpha = nullptr;
  QebArray* m_Color = nullptr;
  QebArray* m_Frame = nullptr;
  QebArray* m_Rotation = nullptr;
};

// Text items drawn in screen space: element i of the four item arrays
// (text, position, font size, colour) describes item i.
class XScreenText : public XGeometry {
  XCTR_DECLARE_CONTAINER(XScreenText)
 public:
  // Empties the four item arrays.
  void Clear();
  // Appends one item and answers its index (the count before). Arrays whose
  // counts differ from the text's are each reported, and still appended to.
  uint32_t AddText(const XString& strText, const XCoord2f& position, uint16_t uFontSize, const XColor4f& color);

  XContainer* m_pFont = nullptr;
  QebArray* m_Text = nullptr;
  QebArray* m_Color = nullptr;
  QebArray* m_FontSize = nullptr;
  QebArray* m_Position = nullptr;  // screen positions
};

class XDRLightSet : public XGeometry {
  XCTR_DECLARE_CONTAINER(XDRLightSet)
 public:
  QebArray* m_ShaderParamHandles = nullptr;  // never stored
};

class XDRLightOverdrawSet : public XGeometry {
  XCTR_DECLARE_CONTAINER(XDRLightOverdrawSet)
 public:
  QebArray* m_ShaderParamHandles = nullptr;  // never stored
};

// One blood splat of the deferred renderer (84 bytes).
struct XDRBloodSplat {
  float aPosition[4];
  uint32_t uUnused;
  float aTransform[16];
};
static_assert(sizeof(XDRBloodSplat) == 84);

class XDRBloodSet : public XGeometry {
  XCTR_DECLARE_CONTAINER(XDRBloodSet)
 public:
  // The splats to draw, filled by the deferred renderer (never stored).
  std::vector<XDRBloodSplat> m_Splats;
  QebArray* m_ShaderParamHandles = nullptr;  // never stored
  XColor4f m_IntenseColour;
  XColor4f m_WeakColour;
  XColor4f m_SpecularColour;
  XVector4f m_DirectionalLightDir{0.0f, 0.0f, 0.0f, 0.0f};
  uint32_t m_aRuntimeWords[2] = {};
};

// The damage pass's queues: what was handed over since they were last
// drawn, in submission order. The draw back-end empties them (ResetQueues)
// after drawing; every entry is drawn once.
class XDamageGeomSet : public XGeometry {
  XCTR_DECLARE_CONTAINER(XDamageGeomSet)
 public:
  using ExplosionTypes = XDamageExplosionType;
  static constexpr uint32_t kMaxSubmissions = 75050;
  static constexpr uint32_t kMaxBlasts = 75000;
  static constexpr uint32_t kMaxOmg = 50;
  static constexpr uint32_t kMaxGirders = 50;

  // Allocates the four queues, empty; false (asserted) when one cannot be.
  bool CreateQueues();
  bool HasQueues() const { return m_SubmissionQueue != nullptr; }
  // Each copies the entry into its queue and appends it to the submission
  // order; false, with nothing queued, when a queue is full.
  bool AppendBlast(const XDamageBlastEntry& entry);
  bool AppendOmg(const XDamageOmgEntry& entry);
  bool AppendGirder(const XDamageGirderEntry& entry);
  // Whether one more entry of the kind fits this frame.
  bool HasRoomFor(uint32_t uKind) const;
  void ResetQueues();

  const XDamageSubmission* GetSubmissionQueue() const { return m_SubmissionQueue.get(); }
  const XDamageBlastEntry* GetBlastQueue() const { return m_BlastQueue.get(); }
  const XDamageOmgEntry* GetOmgQueue() const { return m_OmgQueue.get(); }
  const XDamageGirderEntry* GetGirderQueue() const { return m_GirderQueue.get(); }

  uint32_t m_SubmissionQueueCount = 0;
  uint32_t m_SubmissionQueueCountOMG = 0;
  uint32_t m_SubmissionQueueCountBLAST = 0;
  uint32_t m_SubmissionQueueCountGIRDER = 0;
  uint64_t m_GPUVertexBufferHolder = 0;
  int32_t m_AttribHandle_Positions = -1;
  int32_t m_AttribHandle_UV = -1;
  int32_t m_UniformHandle_Centroid = -1;
  int32_t m_UniformHandle_Mode = -1;
  int32_t m_UniformHandle_Dimensions = -1;
  int32_t m_UniformHandle_Radius = -1;
  int32_t m_UniformHandle_Angle = -1;
  int32_t m_UniformHandle_Cutout = -1;
  int32_t m_UniformHandle_DamageOMG_UVMult = -1;
  int32_t m_UniformHandle_PositionSnapped = -1;
  int32_t m_SamplerHandle_Blast = -1;
  int32_t m_SamplerHandle_Rim = -1;
  int32_t m_SamplerHandle_DamageOMG_Beam = -1;
  int32_t m_SamplerHandle_DamageOMG_Occluders = -1;
  int32_t m_SamplerHandle_DamageOMG_OccluderSurface = -1;
  int32_t m_UniformHandle_BlastFade = -1;
  float m_aViewSize[2] = {0.0f, 0.0f};
  int32_t m_iRimTexture = -1;
  int32_t m_iOccluderSurfaceTexture = -1;
  int32_t m_iOccluderCanvasTexture = -1;
  XWorldGeomDrawState m_Draw;
  // The back-end's members that no field declares.
  uint32_t m_aRuntimeWords[4] = {};
  uint8_t m_aRuntimeBlock[20] = {};
  uint32_t m_aRuntimeTail[3] = {};

 private:
  bool Submit(uint32_t uKind, uint32_t uIndex);

  std::unique_ptr<XDamageSubmission[]> m_SubmissionQueue;
  std::unique_ptr<XDamageBlastEntry[]> m_BlastQueue;
  std::unique_ptr<XDamageOmgEntry[]> m_OmgQueue;
  std::unique_ptr<XDamageGirderEntry[]> m_GirderQueue;
};

// The girders drawn this frame (live previews and baked girders) with
// their textures' handles and sizes.
class XGirderGeomSet : public XGeometry {
  XCTR_DECLARE_CONTAINER(XGirderGeomSet)
 public:
  static constexpr uint32_t kMaxGirders = 50;
  static constexpr uint32_t kTextures = 4;

  // Allocates the girder and texture-coordinate multiplier arrays, zeroed;
  // false (asserted) when they cannot be.
  bool CreateArrays();
  bool HasArrays() const { return m_Girders != nullptr; }
  // Copies up to kMaxGirders girders and sets the count.
  void SetGirders(const XGirderDesc* pGirders, uint32_t uCount);
  const XGirderDesc* GetGirders() const { return m_Girders.get(); }
  const XVector2f* GetUVMultipliers() const { return m_FinalUVMultipliers.get(); }
  uint32_t m_TextureHandles[kTextures] = {};
  XVector2f m_TextureSizes[kTextures] = {};

  float m_WaterHeight = 0.0f;
  int32_t m_GirdersCount = 0;
  int32_t m_AttribHandle_Positions = -1;
  int32_t m_AttribHandle_UV = -1;
  int32_t m_SamplerHandle_Colour = -1;
  int32_t m_SamplerHandle_Damage = -1;
  int32_t m_SamplerHandle_DamagedLand = -1;
  int32_t m_SamplerHandle_AmbientMap = -1;
  uint64_t m_GPUVertexBufferHolder = 0;
  int32_t m_UniformHandle_UVMultiplier = -1;
  int32_t m_UniformHandle_Color = -1;
  int32_t m_UniformHandle_Centroid = -1;
  int32_t m_UniformHandle_Angle = -1;
  int32_t m_UniformHandle_Dimensions = -1;
  int32_t m_UniformHandle_WaterHeight = -1;
  XWorldGeomDrawState m_Draw;
  // The back-end's members that no field declares.
  uint8_t m_aRuntimeBlock32[32] = {};
  uint8_t m_aRuntimeBlock16[16] = {};
  uint32_t m_aRuntimeWords[4] = {};

 private:
  std::unique_ptr<XGirderDesc[]> m_Girders;
  std::unique_ptr<XVector2f[]> m_FinalUVMultipliers;
};

class XLandscapeGeomSet : public XGeometry {
  XCTR_DECLARE_CONTAINER(XLandscapeGeomSet)
 public:
  QebArray* m_ShaderParamHandles = nullptr;
  uint32_t m_NumCells = 0;
  uint32_t m_NumVertices = 0;
  uint32_t m_NumIndices = 0;
  uint32_t m_NumLinearIndex = 0;
  uint32_t m_NumBuildingFades = 0;
  uint32_t m_Stride = 0;
  uint32_t m_UVOffset = 0;
  int32_t m_AttribHandle_Positions = -1;
  int32_t m_AttribHandle_UV = -1;
  int32_t m_SamplerHandle_Colour = -1;
  int32_t m_SamplerHandle_BackTileColour = 0;
  int32_t m_SamplerHandle_Damage = -1;
  int32_t m_SamplerHandle_DamagedLand = -1;
  int32_t m_SamplerHandle_AmbientMap = -1;
  int32_t m_TexHandle_Damage = 0;
  int32_t m_TexHandle_DamagedLand = 0;
  int32_t m_TexHandle_AmbientMap = 0;
  int32_t m_UniformHandle_ScreenDims = -1;
  int32_t m_UniformHandle_BuildingFades = -1;
  float m_PolyOffset = 0.0f;
  uint32_t m_aRuntimeWords[7] = {};  // the back-end's, no field declares them
  // What the world system fills (never stored): vertices of 5 floats
  // (position, texture coordinate), one tile's 6 indices over 4 vertices,
  // the tiles to draw and each tile's textures (0: none), the building fades.
  std::vector<float> m_Vertices;
  std::vector<uint16_t> m_Indices;
  std::vector<uint32_t> m_Tiles;
  std::vector<uint32_t> m_TileTextures;
  std::vector<uint32_t> m_BackTileTextures;
  std::vector<float> m_BuildingFades;
  XWorldGeomDrawState m_Draw;
};

class XWaterGeomSet : public XGeometry {
  XCTR_DECLARE_CONTAINER(XWaterGeomSet)
 public:
  XWaterGeomSet() { InitWaterGeomDefaults(); }
  // The world system's starting values of the water parameters and shader
  // handles (texture handles of the normal maps, Fresnel and depth 0, the
  // others -1), and its own run-time members cleared.
  void InitWaterGeomDefaults();

  int32_t m_AttribHandle_Positions = 0;
  int32_t m_AttribHandle_UV = 0;
  int32_t m_AttribHandle_Normal = 0;
  uint64_t m_GPUVertexBufferHolder = 0;
  int32_t m_SamplerHandle_WaterNormalMap1 = 0;
  int32_t m_TexHandle_WaterNormalMap1 = 0;
  int32_t m_SamplerHandle_WaterNormalMap2 = 0;
  int32_t m_TexHandle_WaterNormalMap2 = 0;
  int32_t m_SamplerHandle_Fresnel = 0;
  int32_t m_TexHandle_Fresnel = 0;
  int32_t m_SamplerHandle_ReflectionLand = 0;
  int32_t m_TexHandle_ReflectionLand = 0;
  int32_t m_SamplerHandle_ReflectionAmbient = 0;
  int32_t m_TexHandle_ReflectionAmbient = 0;
  int32_t m_SamplerHandle_Depth = 0;
  int32_t m_TexHandle_Depth = 0;
  int32_t m_UniformHandle_Time = 0;
  int32_t m_UniformHandle_LightPos = 0;
  int32_t m_UniformHandle_AmbientColor = 0;
  int32_t m_UniformHandle_DiffuseColor = 0;
  int32_t m_UniformHandle_SpecColor = 0;
  int32_t m_UniformHandle_SpecularExp = 0;
  int32_t m_UniformHandle_SpecularMult = 0;
  int32_t m_UniformHandle_Reflectivity = 0;
  int32_t m_UniformHandle_WaterLevel = 0;
  int32_t m_UniformHandle_WaterFrontLevel = 0;
  int32_t m_UniformHandle_TileA = 0;
  int32_t m_UniformHandle_SpeedA = 0;
  int32_t m_UniformHandle_NormalMapMultA = 0;
  int32_t m_UniformHandle_TileB = 0;
  int32_t m_UniformHandle_SpeedB = 0;
  int32_t m_UniformHandle_NormalMapMultB = 0;
  int32_t m_UniformHandle_VertexNormalMult = 0;
  int32_t m_UniformHandle_FinalNormalMult = 0;
  int32_t m_UniformHandle_ModelMatrix = 0;
  int32_t m_UniformHandle_FogStart = 0;
  int32_t m_UniformHandle_FogEnd = 0;
  int32_t m_UniformHandle_FogColor = 0;
  int32_t m_UniformHandle_BackGroundReflectionLevels = 0;
  int32_t m_UniformHandle_BackGroundReflectionLevelsDepthNormalized = 0;
  int32_t m_UniformHandle_WorldSpaceCameraPos = 0;
  int32_t m_UniformHandle_World2Object = 0;
  int32_t m_UniformHandle_WaveScale4 = 0;
  int32_t m_UniformHandle_WaveOffset = 0;
  int32_t m_UniformHandle_ReflDistort = 0;
  int32_t m_UniformHandle_RefrDistort = 0;
  int32_t m_UniformHandle_RefrColor = 0;
  uint32_t m_NumVertices = 0;
  uint32_t m_NumIndices = 0;
  uint32_t m_NumQuads = 0;
  XVector3f m_LightPosition{};
  XVector3f m_AmbientColor{};
  XVector3f m_DiffuseColor{};
  XVector3f m_SpecularColor{};
  XVector3f m_NormalMapMultA{};
  XVector3f m_NormalMapMultB{};
  XVector3f m_VertexNormalMult{};
  XVector3f m_FinalNormalMult{};
  float m_SpecularExp = 0.0f;
  float m_SpecularMult = 0.0f;
  float m_Reflectivity = 0.0f;
  float m_WaterLevel = 0.0f;
  float m_WaterFrontLevel = 0.0f;
  XVector2f m_TileA{};
  XVector2f m_SpeedA{};
  XVector2f m_TileB{};
  XVector2f m_SpeedB{};
  XMatrix4f m_ModelMatrix = XMatrix4f::c_Identity;
  float m_FogStart = 0.0f;
  float m_FogEnd = 0.0f;
  XVector3f m_FogColor{};
  XVector4f m_BackgroundReflectionLevels{};
  XVector4f m_BackgroundReflectionLevelsDepthNormalized{};
  uint8_t m_WireframeMode = 0;
  XVector4f m_WaveScale{};
  XVector4f m_WaveSpeed{};
  uint32_t m_aRuntimeWords[8] = {};  // the world system's own, no field declares them
  // What the world system fills (never stored): vertices of 8 floats
  // (position first), 32-bit indices, the water colour and how reflections
  // are drawn (0: none, 1 and 2: from the "WaterReflection" surface, 3: from
  // the background surface), with the width of the reflection surface.
  std::vector<float> m_Vertices;
  std::vector<uint32_t> m_Indices;
  XVector4f m_WaterColour{0.0f, 0.0f, 0.0f, 0.0f};
  int32_t m_ReflectionMode = 0;
  int32_t m_ReflectionWidth = 0;
  XWorldGeomDrawState m_Draw;
};
