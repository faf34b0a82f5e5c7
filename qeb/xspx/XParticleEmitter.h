// Emitter definitions: the data that says what one particle emitter looks
// like and how it behaves. They are container classes with registered
// fields, so the engine's object archives read and write them field by
// field; an effect file is an XML object archive whose root is one
// definition.
//
// XParticleEmitter carries the fields every kind shares; XBasicEmitter adds
// spin, flip-book frames, size and colour stages, stretch and a light. The
// run time (EmitterState.h) treats XBasicEmitter and its subclasses as the
// basic kind; the other classes are read and kept but get no run-time
// state here (see XEmitterEntity).
//
// Each live emitter works on its own clone; the run time writes into the
// clone only. The run-time members below the fields are never streamed or
// copied (a clone starts without them).
#pragma once

#include <cstdint>
#include <memory>

#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/XString.h"
#include "qeb/xs/XGeometry.h"

struct BaseEmitterState;

// Enumerations (the value is the enumerator's index).
enum XEmitterBlendMode : int32_t { kBlendModeNormal = 0, kBlendModeAdditive };
enum XEmitterColourChange : int32_t {
  kColourChangeNone = 0,
  kColourChangeSingleStage,
  kColourChangeTwoStage,
  kColourChangeStatic
};
enum XEmitterDefLightMode : int32_t {
  kDefLightModeNoLight = 0,
  kDefLightModeLightConstantOn,
  kDefLightModeLightTurnOn,
  kDefLightModeLightTurnOff,
  kDefLightModeLightToggleOnOff
};
enum XEmitterShape : int32_t {
  kEmitterShapePoint = 0,
  kEmitterShapeDisc,
  kEmitterShapeSphere,
  kEmitterShapeCylinder,
  kEmitterShapeXLine,
  kEmitterShapeXYRect,
  kEmitterShapeXYRect_Edges
};
enum XEmitterFadeMode : int32_t { kFadeModeNone = 0, kFadeModeFadeIn, kFadeModeFadeOut, kFadeModeFadeInOut };
enum XEmitterRotationDirection : int32_t {
  kRotationDirectionNone = 0,
  kRotationDirectionClockwise,
  kRotationDirectionCounterClockwise,
  kRotationDirectionAny,
  kRotationDirectionStatic
};
enum XEmitterSizeChange : int32_t { kSizeChangeNone = 0, kSizeChangeSingleStage, kSizeChangeTwoStage };

// The size and colour stages over a particle's life, shared by the kinds
// that change size or colour (each kind lists them among its own fields).
#define XSPX_SIZE_STAGE_MEMBERS         \
  float m_TargetSizeFactor = 0.0f;      \
  float m_FirstSizeChangeStart = 0.0f;  \
  float m_FirstSizeChangeEnd = 0.0f;    \
  float m_SecondSizeChangeStart = 0.0f; \
  float m_SecondSizeChangeEnd = 0.0f;
#define XSPX_COLOUR_STAGE_MEMBERS                      \
  float m_InitialColour[4] = {0.0f, 0.0f, 0.0f, 0.0f}; \
  float m_TargetColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};  \
  float m_FinalColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};   \
  float m_FirstColourChangeStart = 0.0f;               \
  float m_FirstColourChangeEnd = 0.0f;                 \
  float m_SecondColourChangeStart = 0.0f;              \
  float m_SecondColourChangeEnd = 0.0f;

// The light a basic emitter may carry.
class XEmitterLightData : public XContainer {
  XCTR_DECLARE_CONTAINER(XEmitterLightData)
 public:
  int32_t m_DefLightMode = kDefLightModeNoLight;
  float m_Colour[3] = {0.0f, 0.0f, 0.0f};
  float m_Radius = 0.0f;
  float m_TurnOn = 0.0f;   // running time (s) at which the light turns on
  float m_TurnOff = 0.0f;  // and off
};

class XParticleEmitter : public XGeometry {
  XCTR_DECLARE_CONTAINER(XParticleEmitter)
 public:
  XParticleEmitter();
  ~XParticleEmitter() override;

  // Rows of three floats: three axis rows, then (Matrix43f) the translation.
  static constexpr float kIdentity43[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

  XContainer* m_ParticleSet = nullptr;  // not used by this run time
  XString m_Name;
  uint8_t m_Active = 0;
  uint32_t m_MaxParticles = 0;
  float m_LifeSpan = 0.0f;  // seconds; -1 endless
  uint8_t m_EmitterStaysAliveWhenExpired = 0;
  XString m_GraphicalResource;
  XString m_ShaderResource;
  XString m_TextureResource;
  uint8_t m_MatAdd = 0;
  uint8_t m_MatSub = 0;
  uint8_t m_AllowGroundZero = 1;
  int32_t m_BlendMode = kBlendModeNormal;
  uint8_t m_EmitterUsesWorldSpace = 0;
  float m_EmitterXForm[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  float m_GravityMatrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  float m_CameraMatrix[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  float m_MinSpreadAngle = 0.0f;
  float m_MaxSpreadAngle = 0.0f;
  float m_Gravity = 0.0f;
  uint8_t m_InwardSpreadVelocity = 0;
  float m_EmitterRotation = 0.0f;
  float m_Rate = 0.0f;
  float m_RateDeviation = 0.0f;
  uint8_t m_UseAltRate = 0;
  float m_AltRate = 0.0f;
  float m_AltRateDeviation = 0.0f;
  float m_AltRateS0 = 0.0f;
  float m_FlatAltTimeSpan = 0.0f;
  int32_t m_FadeMode = kFadeModeNone;
  int32_t m_ColourChange = kColourChangeNone;
  int32_t m_SizeChange = kSizeChangeNone;
  int32_t m_EmitterShape = kEmitterShapePoint;
  float m_MaxEmitterRadius = 0.0f;
  float m_MinEmitterRadius = 0.0f;
  float m_BoundsSphereRadius = 10000000.0f;
  float m_CylinderEmitterMinHeight = 0.0f;
  float m_CylinderEmitterMaxHeight = 0.0f;
  float m_InitialSpeed = 0.0f;
  float m_InitialSpeedDeviation = 0.0f;
  float m_InitialEnergy = 0.0f;
  float m_EnergyDeviation = 0.0f;
  float m_InitialSize = 0.0f;
  float m_InitialSizeDeviation = 0.0f;
  float m_FinalSizeFactor = 0.0f;
  float m_InitialAlpha = 0.0f;
  float m_TargetAlpha = 0.0f;
  float m_FinalAlpha = 0.0f;
  float m_FadeInEnergy = 0.0f;
  float m_FadeOutEnergy = 0.0f;
  float m_RateModifier = 0.0f;
  float m_LinearVelocity[3] = {0.0f, 0.0f, 0.0f};
  uint8_t m_RecurringLinearVelocityUpdate = 0;
  float m_WindVector[3] = {0.0f, 0.0f, 0.0f};
  XString m_SecondaryEmitterContainerName;
  XString m_ParticleDeathEmitterContainerName;
  float m_OffsetPhyToRend[3] = {0.0f, 0.0f, 0.0f};
  int32_t m_Edges = 0;

  // The run-time state, owned here and replaced as a whole (the emitter
  // entity creates it and destroys it when it goes).
  BaseEmitterState* GetState() const { return m_pState.get(); }
  void SetState(std::unique_ptr<BaseEmitterState> pState);
  void ClearState();

  // The definition each particle carries along as its own emitter, and the
  // one started where a particle dies (set by the particle service when it
  // makes the emitter; never streamed or cloned).
  XParticleEmitter* GetSecondaryTemplate() const { return m_pSecondaryTemplate.Get(); }
  XParticleEmitter* GetDeathTemplate() const { return m_pDeathTemplate.Get(); }
  void SetSecondaryTemplate(XParticleEmitter* pTemplate);
  void SetDeathTemplate(XParticleEmitter* pTemplate);

  // The most particles a definition read from a file may ask for.
  static constexpr uint32_t kMaxLoadedParticles = 65536;
  // The check every definition read from a file passes before it runs: a
  // MaxParticles above kMaxLoadedParticles is cut to it (reported); an
  // InitialEnergy of 0 or less, or any field that is no finite number,
  // refuses the definition (reported with the file's path).
  static bool AcceptLoaded(XParticleEmitter* pDef, const char* pszPath);

  // True for this class and every class derived from it.
  bool IsKindOf(const QebClass& kind) const;
  // The definition behind an object of any container class, or null when
  // the object is no emitter definition.
  static XParticleEmitter* FromObject(IXUnknown* pObject);

  const float* GetTranslation() const { return m_EmitterXForm + 9; }

 private:
  std::unique_ptr<BaseEmitterState> m_pState;
  QebPtr<XParticleEmitter> m_pSecondaryTemplate;
  QebPtr<XParticleEmitter> m_pDeathTemplate;
};

class XBasicEmitter : public XParticleEmitter {
  XCTR_DECLARE_CONTAINER(XBasicEmitter)
 public:
  ~XBasicEmitter() override;

  float m_MinRotationRate = 0.0f;  // degrees per second
  float m_MaxRotationRate = 0.0f;
  int32_t m_RotationDirection = kRotationDirectionNone;
  int32_t m_RotationLockMode = 0;
  float m_FinalSpeedFactor = 0.0f;
  uint16_t m_NumFrames = 0;
  uint16_t m_PageFrameWidth = 1;
  uint8_t m_RandomStartFrame = 0;
  float m_AnimationFrameRate = 0.0f;
  XSPX_SIZE_STAGE_MEMBERS
  XSPX_COLOUR_STAGE_MEMBERS
  uint8_t m_VelocityStretchEnabled = 0;
  float m_VelocityStretchMultiplier = 1.0f;
  uint8_t m_HasADeferredLight = 0;
  XEmitterLightData* m_DeferredLight = nullptr;
};

class XMissileTrailEmitter : public XBasicEmitter {
  XCTR_DECLARE_CONTAINER(XMissileTrailEmitter)
 public:
  float m_MaxParticleGap = 0.0f;
  float m_RandomParticleOffset = 0.0f;
};

class XRainEmitter : public XParticleEmitter {
  XCTR_DECLARE_CONTAINER(XRainEmitter)
 public:
  float m_MinDistanceFromCamera = 0.0f;
  float m_HeightAboveCamera = 0.0f;
};

class XSnowEmitter : public XParticleEmitter {
  XCTR_DECLARE_CONTAINER(XSnowEmitter)
 public:
  float m_MinDistanceFromCamera = 0.0f;
  float m_HeightAboveCamera = 0.0f;
  float m_MaxDisturbAmount = 0.0f;
  float m_DisturbIntervalEnergy = 0.0f;
};

class XRespawningParticleEmitter : public XParticleEmitter {
  XCTR_DECLARE_CONTAINER(XRespawningParticleEmitter)
 public:
  uint32_t m_NumFrames = 0;
  int32_t m_FirstFrame = 0;
  uint8_t m_RandomStartFrame = 0;
  float m_AnimationFrameRate = 0.0f;
  XSPX_COLOUR_STAGE_MEMBERS
  XSPX_SIZE_STAGE_MEMBERS
};

class XMultipleAnimSetEmitter : public XParticleEmitter {
  XCTR_DECLARE_CONTAINER(XMultipleAnimSetEmitter)
 public:
  float m_MinRotationRate = 0.0f;
  float m_MaxRotationRate = 0.0f;
  int32_t m_RotationDirection = kRotationDirectionNone;
  float m_FinalSpeedFactor = 0.0f;
  uint32_t m_NumFrames = 0;
  int32_t m_FirstFrame = 0;
  uint8_t m_RandomStartFrame = 0;
  float m_AnimationFrameRate = 0.0f;
  XSPX_SIZE_STAGE_MEMBERS
  XSPX_COLOUR_STAGE_MEMBERS
};
