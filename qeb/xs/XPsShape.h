// Platform geometry: vertex streams as raw bytes with a described format,
// geometry sets with a primitive type and optional instancing, shapes that
// draw them with a platform shader instance, batches, multi-sets and
// particle sets. The renderer's handles live in run-time members that are
// never stored.
#pragma once

#include <cstdint>

#include "qeb/xs/XGeometry.h"
#include "qeb/xs/XNode.h"

class QebArray;
class XIndexArray;
class XPsLight;

enum PsGeoSetEnum : int32_t {
  kPsGeoType_IndexedTriangles = 0,
  kPsGeoType_IndexedTriangleStrip = 1,
  kPsGeoType_Quads = 2,
};
enum ParticleBlendMode : int32_t {
  kParticleBlendModeNormal = 0,
  kParticleBlendModeAdditive = 1,
  kParticleBlendModeSub = 2,
};
enum RotationLockMode : int32_t { RLM_NO_LOCK = 0, RLM_EMITTER = 1, RLM_VELOCITY = 2, RLM_UP = 3 };
enum PsVertexStreamInputClassificationEnum : int32_t {
  kPsVertexStreamInputClassificationEnum_PerVertex = 0,
  kPsVertexStreamInputClassificationEnum_PerInstance = 1,
};

class XPsShape : public XShape {
  XCTR_DECLARE_CONTAINER(XPsShape)
 public:
  // Clears both handle flags, resets the shader's uniform handles (a
  // platform shader instance, or each page of a multi-page font) and the
  // shape's own uniform handles.
  void ResetHandles();

  uint32_t m_PassTag = 0;  // four-character code
  QebArray* m_GeometryParameterHandles = nullptr;  // never stored
  QebArray* m_TextureParameterHandles = nullptr;   // never stored
  uint8_t m_GeometryParameterHandlesValid = 0;     // never stored
  uint8_t m_TextureParameterHandlesValid = 0;      // never stored
  QebArray* m_Uniforms = nullptr;  // XUniformInstance references
};

class XPsSkinShape : public XPsShape {
  XCTR_DECLARE_CONTAINER(XPsSkinShape)
 public:
  QebArray* m_Bones = nullptr;           // XBone references
  QebArray* m_BoneTransforms = nullptr;  // bytes
  uint32_t m_LastFrameProcessed = 0xFFFFFFFFu;  // no frame yet; never stored
};

class XPsMultiShape : public XPsShape {
  XCTR_DECLARE_CONTAINER(XPsMultiShape)
 public:
  QebArray* m_Batches = nullptr;  // XPsGeoBatch references
};

class XPsGeoSet;

class XPsGeoBatch : public XContainer {
  XCTR_DECLARE_CONTAINER(XPsGeoBatch)
 public:
  // "ApiHandle" and every uniform handle back to 0; answers the number of
  // uniforms.
  uint32_t ResetHandles();

  XPsGeoSet* m_Geometry = nullptr;
  QebArray* m_Uniforms = nullptr;  // XUniformInstance references
  uint32_t m_ApiHandle = 0;        // never stored
};

class XPsGeoSet : public XGeometry {
  XCTR_DECLARE_CONTAINER(XPsGeoSet)
 public:
  uint32_t m_PrimitiveCount = 0;
  QebArray* m_VertexData = nullptr;  // XPsVertexDataSet references
  XIndexArray* m_IndexSet = nullptr;
  int32_t m_Type = kPsGeoType_IndexedTriangles;
  uint32_t m_NumInstances = 0;
  // The renderer's run-time members.
  uint8_t m_uRunByte0 = 0;
  uint32_t m_aRunWords[3] = {0, 0, 0};
  uint8_t m_uRunByte1 = 0;
};

class XPsMultiGeoSet : public XGeometry {
  XCTR_DECLARE_CONTAINER(XPsMultiGeoSet)
 public:
  QebArray* m_Geosets = nullptr;       // XPsGeoSet references
  QebArray* m_Visibilities = nullptr;  // one flag per geoset; never stored
};

class XPsParticleSet : public XGeometry {
  XCTR_DECLARE_CONTAINER(XPsParticleSet)
 public:
  QebArray* m_PositionSize = nullptr;
  QebArray* m_Velocity = nullptr;
  QebArray* m_Offsets = nullptr;
  QebArray* m_Alpha = nullptr;
  QebArray* m_Color = nullptr;
  QebArray* m_Frame = nullptr;
  QebArray* m_Rotation = nullptr;
  float m_FrameWidth = 0.0f;
  float m_FrameHeight = 0.0f;
  uint16_t m_PageFrameWidth = 0;
  int32_t m_blendMode = kParticleBlendModeNormal;
  uint8_t m_ParticlesInWorldSpace = 0;
  float m_StretchMul = 0.0f;
  int32_t m_RotationLockMode = RLM_NO_LOCK;
  XPsLight* m_DeferredLight = nullptr;
  uint8_t m_VelocityStretchEnabled = 0;
  float m_InitialSpeed = 0.0f;
  // The renderer's handles.
  uint32_t m_aRunHandles[3] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
  // The emitter whose particles the set holds, which the cull-and-sort
  // action culls with the set's shape (set by the particle unit; not
  // counted, never stored).
  XContainer* m_pEmitter = nullptr;
  // The emitter's tint, which the draw folds into each particle's colour
  // and alpha (set by the particle unit; never stored).
  float m_aTint[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

class XPsVertexDataSet : public XContainer {
  XCTR_DECLARE_CONTAINER(XPsVertexDataSet)
 public:
  XString m_PsParameterName;
  QebArray* m_Data = nullptr;
  int32_t m_Format = 0;  // an OpenGL component type code (5122: 16-bit signed)
  int32_t m_Dimensions = 0;
  int32_t m_ElementCount = 0;
  int32_t m_VbHandle = 0;  // never stored
  uint8_t m_LittleEndian = 1;
  int32_t m_UsageType = 0;  // PsVertexStreamUsageEnum
  uint8_t m_Dynamic = 0;
  uint8_t m_Modifiable = 0;
  int32_t m_InputClassification = kPsVertexStreamInputClassificationEnum_PerVertex;
  uint32_t m_InstanceStepRate = 0;
  uint32_t m_aRunWords[2] = {0, 0};
};
