#include "qeb/xspx/XParticleEmitter.h"

#include "qeb/xs/XSClassFamily.h"
#include "qeb/xspx/EmitterState.h"
#include "qeb/xspx/XSPxClassIds.h"
#include "qeb/xspx/XSPxUnit.h"

// As the scene library's container definition, in this library's unit.
#define XSPX_DEFINE_CONTAINER(T, Base, Version)                                                         \
  static const QebClassInfo s_##T##_Info = {#T, 0, sizeof(T), &CLSID_##T, &g_XSPxUnit, 0, 0, (Version), \
                                            nullptr, nullptr};                                           \
  XContainerClass T::c_class(&s_##T##_Info, &Base::c_class, &XContainerCreate<T>, kCategoryContainer,    \
                             &T##_RegisterFields);

XS_ENUM_TYPE(s_XSPxBlendMode, "BlendMode", "kBlendModeNormal", "kBlendModeAdditive")
XS_ENUM_TYPE(s_XSPxColourChange, "ColourChange", "kColourChangeNone", "kColourChangeSingleStage",
             "kColourChangeTwoStage", "kColourChangeStatic")
XS_ENUM_TYPE(s_XSPxDefLightMode, "DefLightMode", "kDefLightModeNoLight", "kDefLightModeLightConstantOn",
             "kDefLightModeLightTurnOn", "kDefLightModeLightTurnOff", "kDefLightModeLightToggleOnOff")
XS_ENUM_TYPE(s_XSPxEmitterShape, "EmitterShape", "kEmitterShapePoint", "kEmitterShapeDisc", "kEmitterShapeSphere",
             "kEmitterShapeCylinder", "kEmitterShapeXLine", "kEmitterShapeXYRect", "kEmitterShapeXYRect_Edges")
XS_ENUM_TYPE(s_XSPxFadeMode, "FadeMode", "kFadeModeNone", "kFadeModeFadeIn", "kFadeModeFadeOut",
             "kFadeModeFadeInOut")
XS_ENUM_TYPE(s_XSPxRotationDirection, "RotationDirection", "kRotationDirectionNone", "kRotationDirectionClockwise",
             "kRotationDirectionCounterClockwise", "kRotationDirectionAny", "kRotationDirectionStatic")
XS_ENUM_TYPE(s_XSPxRotationLockMode, "RotationLockMode", "RLM_NO_LOCK", "RLM_EMITTER", "RLM_VELOCITY", "RLM_UP")
XS_ENUM_TYPE(s_XSPxSizeChange, "SizeChange", "kSizeChangeNone", "kSizeChangeSingleStage", "kSizeChangeTwoStage")

#define XSPX_F32(T, m, name) XS_PRIM(T, m_##m, name, Float32)
#define XSPX_SINCE(spec, v) XSFromVersion(spec, v)

// The stage fields of the members above, in their file order.
#define XSPX_SIZE_STAGE_FIELDS(T)                                  \
  XSPX_F32(T, TargetSizeFactor, "TargetSizeFactor"),               \
      XSPX_F32(T, FirstSizeChangeStart, "FirstSizeChangeStart"),   \
      XSPX_F32(T, FirstSizeChangeEnd, "FirstSizeChangeEnd"),       \
      XSPX_F32(T, SecondSizeChangeStart, "SecondSizeChangeStart"), \
      XSPX_F32(T, SecondSizeChangeEnd, "SecondSizeChangeEnd")
#define XSPX_COLOUR_STAGE_FIELDS(T)                                    \
  XS_MATH(T, m_InitialColour, "InitialColour", Color4f),               \
      XS_MATH(T, m_TargetColour, "TargetColour", Color4f),             \
      XS_MATH(T, m_FinalColour, "FinalColour", Color4f),               \
      XSPX_F32(T, FirstColourChangeStart, "FirstColourChangeStart"),   \
      XSPX_F32(T, FirstColourChangeEnd, "FirstColourChangeEnd"),       \
      XSPX_F32(T, SecondColourChangeStart, "SecondColourChangeStart"), \
      XSPX_F32(T, SecondColourChangeEnd, "SecondColourChangeEnd")

XS_FIELDS(XEmitterLightData,
          XS_ENUM(XEmitterLightData, m_DefLightMode, "DefLightMode", s_XSPxDefLightMode, kDefLightModeNoLight),
          XS_MATH(XEmitterLightData, m_Colour, "Colour", Color3f),
          XSPX_F32(XEmitterLightData, Radius, "Radius"),
          XSPX_F32(XEmitterLightData, TurnOn, "TurnOn"),
          XSPX_F32(XEmitterLightData, TurnOff, "TurnOff"))
XSPX_DEFINE_CONTAINER(XEmitterLightData, XContainer, 0)

XS_FIELDS(XParticleEmitter,
          XS_REF(XParticleEmitter, m_ParticleSet, "ParticleSet", "XPsParticleSet"),
          XS_PRIM(XParticleEmitter, m_Name, "Name", String),
          XS_BOOL(XParticleEmitter, m_Active, "Active"),
          XS_PRIM(XParticleEmitter, m_MaxParticles, "MaxParticles", Uint32),
          XSPX_F32(XParticleEmitter, LifeSpan, "LifeSpan"),
          XSPX_SINCE(XS_BOOL(XParticleEmitter, m_EmitterStaysAliveWhenExpired, "EmitterStaysAliveWhenExpired"), 2),
          XS_PRIM(XParticleEmitter, m_GraphicalResource, "GraphicalResource", String),
          XSPX_SINCE(XS_PRIM(XParticleEmitter, m_ShaderResource, "ShaderResource", String), 6),
          XSPX_SINCE(XS_PRIM(XParticleEmitter, m_TextureResource, "TextureResource", String), 6),
          XSPX_SINCE(XS_BOOL(XParticleEmitter, m_MatAdd, "MatAdd"), 7),
          XSPX_SINCE(XS_BOOL(XParticleEmitter, m_MatSub, "MatSub"), 7),
          XSPX_SINCE(XSWithDefault(XS_BOOL(XParticleEmitter, m_AllowGroundZero, "AllowGroundZero"), 1), 13),
          XSPX_SINCE(XS_ENUM(XParticleEmitter, m_BlendMode, "BlendMode", s_XSPxBlendMode, kBlendModeNormal), 4),
          XS_BOOL(XParticleEmitter, m_EmitterUsesWorldSpace, "EmitterUsesWorldSpace"),
          XS_MATH(XParticleEmitter, m_EmitterXForm, "EmitterXForm", Matrix43f),
          XS_MATH(XParticleEmitter, m_GravityMatrix, "GravityMatrix", Matrix3f),
          XS_MATH(XParticleEmitter, m_CameraMatrix, "CameraMatrix", Matrix43f),
          XSPX_SINCE(XSPX_F32(XParticleEmitter, MinSpreadAngle, "MinSpreadAngle"), 3),
          XSPX_F32(XParticleEmitter, MaxSpreadAngle, "MaxSpreadAngle"),
          XSPX_F32(XParticleEmitter, Gravity, "Gravity"),
          XSPX_SINCE(XS_BOOL(XParticleEmitter, m_InwardSpreadVelocity, "InwardSpreadVelocity"), 9),
          XSPX_SINCE(XSPX_F32(XParticleEmitter, EmitterRotation, "EmitterRotation"), 8),
          XSPX_F32(XParticleEmitter, Rate, "Rate"),
          XSPX_F32(XParticleEmitter, RateDeviation, "RateDeviation"),
          XSPX_SINCE(XS_BOOL(XParticleEmitter, m_UseAltRate, "UseAltRate"), 10),
          XSPX_SINCE(XSPX_F32(XParticleEmitter, AltRate, "AltRate"), 10),
          XSPX_SINCE(XSPX_F32(XParticleEmitter, AltRateDeviation, "AltRateDeviation"), 10),
          XSPX_SINCE(XSPX_F32(XParticleEmitter, AltRateS0, "AltRateS0"), 10),
          XSPX_SINCE(XSPX_F32(XParticleEmitter, FlatAltTimeSpan, "FlatAltTimeSpan"), 10),
          XS_ENUM(XParticleEmitter, m_FadeMode, "FadeMode", s_XSPxFadeMode, kFadeModeNone),
          XS_ENUM(XParticleEmitter, m_ColourChange, "ColourChange", s_XSPxColourChange, kColourChangeNone),
          XS_ENUM(XParticleEmitter, m_SizeChange, "SizeChange", s_XSPxSizeChange, kSizeChangeNone),
          XS_ENUM(XParticleEmitter, m_EmitterShape, "EmitterShape", s_XSPxEmitterShape, kEmitterShapePoint),
          XSPX_F32(XParticleEmitter, MaxEmitterRadius, "MaxEmitterRadius"),
          XSPX_F32(XParticleEmitter, MinEmitterRadius, "MinEmitterRadius"),
          XSPX_SINCE(XSWithDefault(XSPX_F32(XParticleEmitter, BoundsSphereRadius, "BoundsSphereRadius"),
                                   XS_FLOAT_BITS(10000000.0f)),
                     5),
          XSPX_SINCE(XSPX_F32(XParticleEmitter, CylinderEmitterMinHeight, "CylinderEmitterMinHeight"), 3),
          XSPX_SINCE(XSPX_F32(XParticleEmitter, CylinderEmitterMaxHeight, "CylinderEmitterMaxHeight"), 3),
          XSPX_F32(XParticleEmitter, InitialSpeed, "InitialSpeed"),
          XSPX_F32(XParticleEmitter, InitialSpeedDeviation, "InitialSpeedDeviation"),
          XSPX_F32(XParticleEmitter, InitialEnergy, "InitialEnergy"),
          XSPX_F32(XParticleEmitter, EnergyDeviation, "EnergyDeviation"),
          XSPX_F32(XParticleEmitter, InitialSize, "InitialSize"),
          XSPX_F32(XParticleEmitter, InitialSizeDeviation, "InitialSizeDeviation"),
          XSPX_F32(XParticleEmitter, FinalSizeFactor, "FinalSizeFactor"),
          XSPX_F32(XParticleEmitter, InitialAlpha, "InitialAlpha"),
          XSPX_F32(XParticleEmitter, TargetAlpha, "TargetAlpha"),
          XSPX_F32(XParticleEmitter, FinalAlpha, "FinalAlpha"),
          XSPX_F32(XParticleEmitter, FadeInEnergy, "FadeInEnergy"),
          XSPX_F32(XParticleEmitter, FadeOutEnergy, "FadeOutEnergy"),
          XSPX_SINCE(XSPX_F32(XParticleEmitter, RateModifier, "RateModifier"), 14),
          XS_MATH(XParticleEmitter, m_LinearVelocity, "LinearVelocity", Vector3f),
          XS_BOOL(XParticleEmitter, m_RecurringLinearVelocityUpdate, "RecurringLinearVelocityUpdate"),
          XS_MATH(XParticleEmitter, m_WindVector, "WindVector", Vector3f),
          XS_PRIM(XParticleEmitter, m_SecondaryEmitterContainerName, "SecondaryEmitterContainerName", String),
          XS_PRIM(XParticleEmitter, m_ParticleDeathEmitterContainerName, "ParticleDeathEmitterContainerName", String),
          XSPX_SINCE(XS_MATH(XParticleEmitter, m_OffsetPhyToRend, "OffsetPhyToRend", Vector3f), 11),
          XSPX_SINCE(XS_PRIM(XParticleEmitter, m_Edges, "Edges", Int32), 12))
XSPX_DEFINE_CONTAINER(XParticleEmitter, XGeometry, 14)

XS_FIELDS(XBasicEmitter,
          XSPX_F32(XBasicEmitter, MinRotationRate, "MinRotationRate"),
          XSPX_F32(XBasicEmitter, MaxRotationRate, "MaxRotationRate"),
          XS_ENUM(XBasicEmitter, m_RotationDirection, "RotationDirection", s_XSPxRotationDirection,
                  kRotationDirectionNone),
          XSPX_SINCE(XS_ENUM(XBasicEmitter, m_RotationLockMode, "RotationLockMode", s_XSPxRotationLockMode, 0), 2),
          XSPX_F32(XBasicEmitter, FinalSpeedFactor, "FinalSpeedFactor"),
          XS_PRIM(XBasicEmitter, m_NumFrames, "NumFrames", Uint16),
          XSWithDefault(XS_PRIM(XBasicEmitter, m_PageFrameWidth, "PageFrameWidth", Uint16), 1),
          XS_BOOL(XBasicEmitter, m_RandomStartFrame, "RandomStartFrame"),
          XSPX_F32(XBasicEmitter, AnimationFrameRate, "AnimationFrameRate"),
          XSPX_SIZE_STAGE_FIELDS(XBasicEmitter),
          XSPX_COLOUR_STAGE_FIELDS(XBasicEmitter),
          XSPX_SINCE(XS_BOOL(XBasicEmitter, m_VelocityStretchEnabled, "VelocityStretchEnabled"), 2),
          XSPX_SINCE(XSWithDefault(XSPX_F32(XBasicEmitter, VelocityStretchMultiplier, "VelocityStretchMultiplier"),
                                   XS_FLOAT_BITS(1.0f)),
                     2),
          XSPX_SINCE(XS_BOOL(XBasicEmitter, m_HasADeferredLight, "HasADeferredLight"), 3),
          XSPX_SINCE(XS_REF(XBasicEmitter, m_DeferredLight, "DeferredLight", "XEmitterLightData"), 4),
          XS_OBSOLETE("EmitterRotation", XSFFloat32Descriptor, XBase::Float32TypeInfo, 6))
XSPX_DEFINE_CONTAINER(XBasicEmitter, XParticleEmitter, 6)

XS_FIELDS(XMissileTrailEmitter,
          XSPX_F32(XMissileTrailEmitter, MaxParticleGap, "MaxParticleGap"),
          XSPX_F32(XMissileTrailEmitter, RandomParticleOffset, "RandomParticleOffset"))
XSPX_DEFINE_CONTAINER(XMissileTrailEmitter, XBasicEmitter, 0)

XS_FIELDS(XRainEmitter,
          XSPX_F32(XRainEmitter, MinDistanceFromCamera, "MinDistanceFromCamera"),
          XSPX_F32(XRainEmitter, HeightAboveCamera, "HeightAboveCamera"))
XSPX_DEFINE_CONTAINER(XRainEmitter, XParticleEmitter, 0)

XS_FIELDS(XSnowEmitter,
          XSPX_F32(XSnowEmitter, MinDistanceFromCamera, "MinDistanceFromCamera"),
          XSPX_F32(XSnowEmitter, HeightAboveCamera, "HeightAboveCamera"),
          XSPX_F32(XSnowEmitter, MaxDisturbAmount, "MaxDisturbAmount"),
          XSPX_F32(XSnowEmitter, DisturbIntervalEnergy, "DisturbIntervalEnergy"))
XSPX_DEFINE_CONTAINER(XSnowEmitter, XParticleEmitter, 0)

XS_FIELDS(XRespawningParticleEmitter,
          XS_PRIM(XRespawningParticleEmitter, m_NumFrames, "NumFrames", Uint32),
          XS_PRIM(XRespawningParticleEmitter, m_FirstFrame, "FirstFrame", Int32),
          XS_BOOL(XRespawningParticleEmitter, m_RandomStartFrame, "RandomStartFrame"),
          XSPX_F32(XRespawningParticleEmitter, AnimationFrameRate, "AnimationFrameRate"),
          XSPX_COLOUR_STAGE_FIELDS(XRespawningParticleEmitter),
          XSPX_SIZE_STAGE_FIELDS(XRespawningParticleEmitter))
XSPX_DEFINE_CONTAINER(XRespawningParticleEmitter, XParticleEmitter, 0)

XS_FIELDS(XMultipleAnimSetEmitter,
          XSPX_F32(XMultipleAnimSetEmitter, MinRotationRate, "MinRotationRate"),
          XSPX_F32(XMultipleAnimSetEmitter, MaxRotationRate, "MaxRotationRate"),
          XS_ENUM(XMultipleAnimSetEmitter, m_RotationDirection, "RotationDirection", s_XSPxRotationDirection,
                  kRotationDirectionNone),
          XSPX_F32(XMultipleAnimSetEmitter, FinalSpeedFactor, "FinalSpeedFactor"),
          XS_PRIM(XMultipleAnimSetEmitter, m_NumFrames, "NumFrames", Uint32),
          XS_PRIM(XMultipleAnimSetEmitter, m_FirstFrame, "FirstFrame", Int32),
          XS_BOOL(XMultipleAnimSetEmitter, m_RandomStartFrame, "RandomStartFrame"),
          XSPX_F32(XMultipleAnimSetEmitter, AnimationFrameRate, "AnimationFrameRate"),
          XSPX_SIZE_STAGE_FIELDS(XMultipleAnimSetEmitter),
          XSPX_COLOUR_STAGE_FIELDS(XMultipleAnimSetEmitter))
XSPX_DEFINE_CONTAINER(XMultipleAnimSetEmitter, XParticleEmitter, 0)

XParticleEmitter::XParticleEmitter() = default;
XParticleEmitter::~XParticleEmitter() = default;
XBasicEmitter::~XBasicEmitter() = default;

void XParticleEmitter::SetState(std::unique_ptr<BaseEmitterState> pState) { m_pState = std::move(pState); }
void XParticleEmitter::ClearState() { m_pState.reset(); }

bool XParticleEmitter::IsKindOf(const QebClass& kind) const {
  return const_cast<XParticleEmitter*>(this)->GetClass()->IsKindOf(&kind);
}

XParticleEmitter* XParticleEmitter::FromObject(IXUnknown* pObject) {
  // No reference is taken: a new clone (count 0) must not go here.
  auto* pContainer = dynamic_cast<XContainer*>(pObject);
  if (pContainer == nullptr) return nullptr;
  return pContainer->GetClass()->IsKindOf(&XParticleEmitter::c_class) ? static_cast<XParticleEmitter*>(pContainer)
                                                                      : nullptr;
}
