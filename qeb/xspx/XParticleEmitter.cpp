/*
 * Registers the emitter definition classes with the object archives and vets a definition once it
 * has been read. Each class pairs a field list with a class object that names its base's c_class,
 * its format version and its field registration. IsKindOf asks those class objects about ancestry,
 * and both FromObject and the finite check rely on its answer before they downcast. AcceptLoaded
 * is the gate for loaded data: it runs the finite check, then tests InitialEnergy, then cuts
 * MaxParticles. The finite check is a handwritten list, so a new float field has to be added there
 * as well as to its field list.
 */
#include "qeb/xspx/XParticleEmitter.h"

#include <cmath>
#include <initializer_list>
#include <iterator>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XLog.h"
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

// After the type's own name, the strings follow the order of the enumerators in the header,
// because a field holds the enumerator's index: "kColourChangeStatic" is fourth here and has the
// value 3. Inserting or reordering a name on one side only would shift the meaning of the values
// behind it. RotationLockMode has no enum in the header, so this list alone gives its values, and
// the field's default 0 is RLM_NO_LOCK.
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
// Defined here because the header only forward-declares BaseEmitterState, and the unique_ptr
// member needs the complete type from EmitterState.h to delete it. Defaulting it in the header
// would fail to compile wherever that type is incomplete.
XParticleEmitter::~XParticleEmitter() = default;
// The light is held by a raw pointer, so this destructor itself does nothing to the object
// m_DeferredLight points at.
XBasicEmitter::~XBasicEmitter() = default;

// Takes ownership of the new state and destroys the one held before, so a pointer obtained earlier
// from GetState must not be used after this call. Passing null has the same effect as ClearState.
void XParticleEmitter::SetState(std::unique_ptr<BaseEmitterState> pState) { m_pState = std::move(pState); }
// Does nothing when no state is held; afterwards GetState returns null.
void XParticleEmitter::ClearState() { m_pState.reset(); }

// Answers by the object's class object, not by C++ RTTI, so a missile trail emitter counts as an
// XBasicEmitter and as an XParticleEmitter too.
bool XParticleEmitter::IsKindOf(const QebClass& kind) const {
  // The const_cast is only there to reach GetClass from a const method; the definition is not
  // changed.
  return const_cast<XParticleEmitter*>(this)->GetClass()->IsKindOf(&kind);
}

// Works in two steps: RTTI finds the container, then the class object tells whether that container
// is an emitter definition. The pointer returned refers to the same object, so it is valid only as
// long as the caller keeps that object alive.
XParticleEmitter* XParticleEmitter::FromObject(IXUnknown* pObject) {
  // No reference is taken: a new clone (count 0) must not go here.
  auto* pContainer = dynamic_cast<XContainer*>(pObject);
  // Covers a null pObject too, since dynamic_cast of a null pointer yields null.
  if (pContainer == nullptr) return nullptr;
  // The static_cast is valid only because the class test comes first. An XEmitterLightData, for
  // example, is a container but derives straight from XContainer, so it gives null here.
  return pContainer->GetClass()->IsKindOf(&XParticleEmitter::c_class) ? static_cast<XParticleEmitter*>(pContainer)
                                                                      : nullptr;
}

// Sets only the run-time pointer. The streamed m_SecondaryEmitterContainerName is a separate
// string and is neither read nor updated, so the caller has to keep the two in step.
void XParticleEmitter::SetSecondaryTemplate(XParticleEmitter* pTemplate) { m_pSecondaryTemplate = pTemplate; }
// As with the secondary template, m_ParticleDeathEmitterContainerName stays as it was.
void XParticleEmitter::SetDeathTemplate(XParticleEmitter* pTemplate) { m_pDeathTemplate = pTemplate; }

namespace {

// A view of floats inside a definition, so that single fields and arrays can go through the same
// check. It owns nothing and must not outlive the definition it points into.
struct FloatSpan {
  const float* p;
  size_t n;
};

// Stops at the first NaN or infinity of either sign. It does not say which field failed, so the
// report in AcceptLoaded can name only the file. An empty list passes.
bool AllFinite(std::initializer_list<FloatSpan> spans) {
  for (const FloatSpan& span : spans)
    for (size_t i = 0; i < span.n; ++i)
      if (!std::isfinite(span.p[i])) return false;
  return true;
}

// Both macros paste in the name pDef, so whatever variable of that name is in scope decides which
// class's fields can be listed. That is why the code below declares local pDef variables of the
// derived types.
#define XSPX_ONE(m) FloatSpan{&pDef->m, 1}
// For array members: the length comes from the declaration, so m_EmitterXForm gives 12 floats and
// m_GravityMatrix 9. Using the wrong macro of the two does not compile, as std::size rejects a
// lone float and the address of an array is no const float*.
#define XSPX_ALL(m) FloatSpan{pDef->m, std::size(pDef->m)}

// Checks the float fields that XParticleEmitter itself declares, whatever the modes say: m_AltRate
// must be finite even when m_UseAltRate is 0. Integers, flags and strings are not looked at. Only
// finiteness counts, so a LifeSpan of -1 (endless) passes.
bool FieldsFinite(const XParticleEmitter* pDef) {
  return AllFinite({XSPX_ONE(m_LifeSpan), XSPX_ALL(m_EmitterXForm), XSPX_ALL(m_GravityMatrix), XSPX_ALL(m_CameraMatrix),
                    XSPX_ONE(m_MinSpreadAngle), XSPX_ONE(m_MaxSpreadAngle), XSPX_ONE(m_Gravity),
                    XSPX_ONE(m_EmitterRotation), XSPX_ONE(m_Rate), XSPX_ONE(m_RateDeviation), XSPX_ONE(m_AltRate),
                    XSPX_ONE(m_AltRateDeviation), XSPX_ONE(m_AltRateS0), XSPX_ONE(m_FlatAltTimeSpan),
                    XSPX_ONE(m_MaxEmitterRadius), XSPX_ONE(m_MinEmitterRadius), XSPX_ONE(m_BoundsSphereRadius),
                    XSPX_ONE(m_CylinderEmitterMinHeight), XSPX_ONE(m_CylinderEmitterMaxHeight),
                    XSPX_ONE(m_InitialSpeed), XSPX_ONE(m_InitialSpeedDeviation), XSPX_ONE(m_InitialEnergy),
                    XSPX_ONE(m_EnergyDeviation), XSPX_ONE(m_InitialSize), XSPX_ONE(m_InitialSizeDeviation),
                    XSPX_ONE(m_FinalSizeFactor), XSPX_ONE(m_InitialAlpha), XSPX_ONE(m_TargetAlpha),
                    XSPX_ONE(m_FinalAlpha), XSPX_ONE(m_FadeInEnergy), XSPX_ONE(m_FadeOutEnergy),
                    XSPX_ONE(m_RateModifier), XSPX_ALL(m_LinearVelocity), XSPX_ALL(m_WindVector),
                    XSPX_ALL(m_OffsetPhyToRend)});
}

// A template because the stage members are pasted into each class by a macro and have no common
// base that declares them. Any T with members of these names will do.
template <class T>
bool SizeStagesFinite(const T* pDef) {
  return AllFinite({XSPX_ONE(m_TargetSizeFactor), XSPX_ONE(m_FirstSizeChangeStart), XSPX_ONE(m_FirstSizeChangeEnd),
                    XSPX_ONE(m_SecondSizeChangeStart), XSPX_ONE(m_SecondSizeChangeEnd)});
}

// Covers 16 floats: three colours of four components and the four stage limits. They are checked
// even when m_ColourChange is kColourChangeNone.
template <class T>
bool ColourStagesFinite(const T* pDef) {
  return AllFinite({XSPX_ALL(m_InitialColour), XSPX_ALL(m_TargetColour), XSPX_ALL(m_FinalColour),
                    XSPX_ONE(m_FirstColourChangeStart), XSPX_ONE(m_FirstColourChangeEnd),
                    XSPX_ONE(m_SecondColourChangeStart), XSPX_ONE(m_SecondColourChangeEnd)});
}

// Every float field of the definition's class is a finite number.
bool DefinitionFinite(XParticleEmitter* pDef) {
  // The shared fields come first, as every kind has them; the branches below then add only what
  // the derived class declares.
  if (!FieldsFinite(pDef)) return false;
  // The branches exclude one another, so a subclass must be tested inside its base's branch: a
  // missile trail emitter lands here and would never reach an else-if further down. The other four
  // kinds derive directly from XParticleEmitter, so their order among themselves does not matter.
  if (pDef->IsKindOf(XBasicEmitter::c_class)) {
    const auto* b = static_cast<const XBasicEmitter*>(pDef);
    // Fetched through b for use after the block below. The light is a separate object with its own
    // fields, so the checks on the emitter do not cover it.
    const XEmitterLightData* pLight = b->m_DeferredLight;
    {
      // Shadows the parameter for the macros. The extra braces end the shadow, so the missile
      // trail test further down sees the parameter again.
      const XBasicEmitter* pDef = b;
      if (!AllFinite({XSPX_ONE(m_MinRotationRate), XSPX_ONE(m_MaxRotationRate), XSPX_ONE(m_FinalSpeedFactor),
                      XSPX_ONE(m_AnimationFrameRate), XSPX_ONE(m_VelocityStretchMultiplier)}) ||
          !SizeStagesFinite(pDef) || !ColourStagesFinite(pDef))
        return false;
    }
    // An emitter without a light passes. The test goes by the pointer and not by
    // m_HasADeferredLight, so a light that is present but switched off is still checked.
    if (pLight != nullptr) {
      const XEmitterLightData* pDef = pLight;
      if (!AllFinite({XSPX_ALL(m_Colour), XSPX_ONE(m_Radius), XSPX_ONE(m_TurnOn), XSPX_ONE(m_TurnOff)})) return false;
    }
    if (pDef->IsKindOf(XMissileTrailEmitter::c_class)) {
      // The cast goes through a second name because a variable is already in scope in its own
      // initialiser: casting pDef straight into a new pDef would read the new, uninitialised
      // pointer. The snow, rain and multiple-animation branches do the same.
      const auto* pTrail = static_cast<const XMissileTrailEmitter*>(pDef);
      const XMissileTrailEmitter* pDef = pTrail;
      if (!AllFinite({XSPX_ONE(m_MaxParticleGap), XSPX_ONE(m_RandomParticleOffset)})) return false;
    }
  } else if (pDef->IsKindOf(XSnowEmitter::c_class)) {
    const auto* pSnow = static_cast<const XSnowEmitter*>(pDef);
    const XSnowEmitter* pDef = pSnow;
    if (!AllFinite({XSPX_ONE(m_MinDistanceFromCamera), XSPX_ONE(m_HeightAboveCamera), XSPX_ONE(m_MaxDisturbAmount),
                    XSPX_ONE(m_DisturbIntervalEnergy)}))
      return false;
  } else if (pDef->IsKindOf(XRainEmitter::c_class)) {
    const auto* pRain = static_cast<const XRainEmitter*>(pDef);
    const XRainEmitter* pDef = pRain;
    if (!AllFinite({XSPX_ONE(m_MinDistanceFromCamera), XSPX_ONE(m_HeightAboveCamera)})) return false;
  } else if (pDef->IsKindOf(XRespawningParticleEmitter::c_class)) {
    const auto* r = static_cast<const XRespawningParticleEmitter*>(pDef);
    // No shadow is needed here: the class has just one float outside the stages, and the stage
    // templates bring their own pDef.
    if (!std::isfinite(r->m_AnimationFrameRate) || !SizeStagesFinite(r) || !ColourStagesFinite(r)) return false;
  } else if (pDef->IsKindOf(XMultipleAnimSetEmitter::c_class)) {
    const auto* m = static_cast<const XMultipleAnimSetEmitter*>(pDef);
    const XMultipleAnimSetEmitter* pDef = m;
    // Much like the basic kind's list, but this class declares no velocity stretch and no light.
    if (!AllFinite({XSPX_ONE(m_MinRotationRate), XSPX_ONE(m_MaxRotationRate), XSPX_ONE(m_FinalSpeedFactor),
                    XSPX_ONE(m_AnimationFrameRate)}) ||
        !SizeStagesFinite(pDef) || !ColourStagesFinite(pDef))
      return false;
  }
  // A plain XParticleEmitter, or a kind with no branch above, gets here on its shared fields
  // alone.
  return true;
}

#undef XSPX_ONE
#undef XSPX_ALL

}  // namespace

// May change the definition: a result of true can come with a lowered m_MaxParticles. On false the
// caller must not run the definition. The path is used only in the messages.
bool XParticleEmitter::AcceptLoaded(XParticleEmitter* pDef, const char* pszPath) {
  const char* pszName = pszPath != nullptr ? pszPath : "(no path)";
  // A null definition is refused without a message, unlike the refusals below.
  if (pDef == nullptr) return false;
  // Runs before the tests on single values, so those can count on real numbers.
  if (!DefinitionFinite(pDef)) {
    QebDebugPrintf(0, "XParticleEmitter: %s is refused: a field is no finite number\n", pszName);
    QebAssertFailed("XParticleEmitter.cpp", __LINE__, "the emitter definition's fields are finite numbers");
    return false;
  }
  // Any value above 0 passes, however small. Written as a negated "greater than", the test would
  // also refuse a NaN, for which every ordered comparison is false.
  if (!(pDef->m_InitialEnergy > 0.0f)) {
    QebDebugPrintf(0, "XParticleEmitter: %s is refused: its InitialEnergy %g is not above 0\n", pszName,
                   static_cast<double>(pDef->m_InitialEnergy));
    QebAssertFailed("XParticleEmitter.cpp", __LINE__, "fInitialEnergy > (1.0e-9f) && \"Initial energy is zero!\"");
    return false;
  }
  // Too many particles is no reason to refuse: 100000 becomes 65536, while 65536 itself and
  // anything below it, 0 included, stay as they are.
  if (pDef->m_MaxParticles > kMaxLoadedParticles) {
    // Reported before the cut, because the message prints the number that was asked for.
    QebDebugPrintf(0, "XParticleEmitter: %s asks for %u particles: cut to %u\n", pszName, pDef->m_MaxParticles,
                   kMaxLoadedParticles);
    pDef->m_MaxParticles = kMaxLoadedParticles;
  }
  return true;
}
