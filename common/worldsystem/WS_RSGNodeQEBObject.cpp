/*
 * Shows a mesh at a trigger node and decides which of its animations plays. PrepareRuntime builds
 * the instance and finds its fade uniforms; UpdateRuntime then applies the building's fade, the
 * transform and the animation of the moment, and last advances the clock m_fAnimTime that all
 * animations share. OnRTMessage and PlayNamedAnimation choose an animation by setting
 * m_iCurrentAnim, where -1 leaves the idle to play. Decisions rest on the mesh's descriptor, not
 * on the instance, so the logic also runs where nothing is drawn. The node holds references to the
 * instance and to the uniforms found in it.
 */
#include "common/worldsystem/WS_RSGNodeQEBObject.h"

#include <json/json.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/worldsystem/WS_ActionMap.h"
#include "common/worldsystem/WS_Baker.h"
#include "common/worldsystem/WS_BuildingManager.h"
#include "common/worldsystem/WS_Json.h"
#include "common/worldsystem/WS_NodeIcon.h"
#include "common/worldsystem/WS_RunTimeSceneGraph.h"
#include "common/worldsystem/WS_System.h"
#include "qeb/stream/StreamReader.h"
#include "qeb/stream/StreamWriter.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XString.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xrm/XMeshDescriptor.h"
#include "qeb/xrm/XMeshInstance.h"
#include "qeb/xrm/XResourceInstance.h"
#include "qeb/xs/XData.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPsShaderInstance.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSearchAction.h"
#include "qeb/xs/XShader.h"
#include "qeb/xs/XUniform.h"

namespace WS_RSGNodeQEBObjectImpl {
constexpr const char* kFadeShaderNames[2] = {"UI_Trans_Emis_PQX", "UI_Trans_Emiss_Tinted"};
constexpr const char* kFadeUniformName = "BuildingfadeColor";

// Null is answered with false, so the result of a search can be passed in without a test of its
// own.
bool IsKind(XContainer* p, const QebClass& rClass) {
  return p != nullptr && p->GetClass()->IsKindOf(&rClass);
}

// The colour uniform of that name in a platform shader (an XUniformVector4f)
// or an engine shader (a named attribute holding four floats); null when
// the shader has none.
XContainer* FindColourUniform(XContainer* pShader) {
  // The result is borrowed: a caller that keeps it must add a reference, as FindFadeUniforms does.
  if (IsKind(pShader, XPsShaderInstance::c_class)) {
    XUniform* pUniform = QebFindShaderUniform(static_cast<XPsShaderInstance*>(pShader), kFadeUniformName);
    return IsKind(pUniform, XUniformVector4f::c_class) ? pUniform : nullptr;
  }
  if (!IsKind(pShader, XSlShaderInstance::c_class)) return nullptr;
  QebArray* pList = static_cast<XSlShaderInstance*>(pShader)->m_Attributes;
  for (uint32_t i = 0; i < XSListCount(pList); ++i) {
    XContainer* p = XSListEntry(pList, i);
    if (!IsKind(p, XNamedAttribute::c_class)) continue;
    auto* pAttribute = static_cast<XNamedAttribute*>(p);
    if (pAttribute->m_Name != kFadeUniformName) continue;
    // The first attribute with the name settles the search: if its data is not four floats the
    // answer is null, and later entries are not tried.
    return IsKind(pAttribute->m_pData, XDataVector4f::c_class) ? pAttribute : nullptr;
  }
  return nullptr;
}

void SetColourUniform(XContainer* pUniform, const WS_Colour& colour) {
  const float afValue[4] = {colour.r, colour.g, colour.b, colour.a};
  if (IsKind(pUniform, XUniformVector4f::c_class)) {
    auto* pVector = static_cast<XUniformVector4f*>(pUniform);
    pVector->SetValue(afValue);
    pVector->m_DataModified = 1;
  } else if (IsKind(pUniform, XNamedAttribute::c_class)) {
    auto* pAttribute = static_cast<XNamedAttribute*>(pUniform);
    // The cast needs no check here because FindColourUniform returns a named attribute only when
    // its data is an XDataVector4f.
    static_cast<XDataVector4f*>(pAttribute->m_pData)->m_Value = XVector4f{afValue[0], afValue[1], afValue[2], afValue[3]};
    pAttribute->m_pData->SetChanged();
    pAttribute->m_DataModified = 1;
  }
}

void ReadEventDef(const Json::Value& response, WS_QebEventDef& def) {
  const Json::Value& d = WS_Json::Member(response, "QebEventDef");
  def.m_QEBAnimationName = WS_Json::GetString(d, "m_QEBAnimationName", "");
  def.m_bDetachFromFatherNode = WS_Json::GetBool(d, "m_bDetachFromFatherNode", false);
  def.m_bUseComputedGravity = WS_Json::GetBool(d, "m_bUseComputedGravity", false);
  def.m_fGravityMultiplier = WS_Json::GetFloat(d, "m_fGravityMultiplier", 10.0f);
}

void WriteEventDef(Json::Value& response, const WS_QebEventDef& def) {
  Json::Value& d = response["QebEventDef"];
  d["m_QEBAnimationName"] = def.m_QEBAnimationName;
  d["m_bDetachFromFatherNode"] = def.m_bDetachFromFatherNode;
  d["m_bUseComputedGravity"] = def.m_bUseComputedGravity;
  d["m_fGravityMultiplier"] = static_cast<double>(def.m_fGravityMultiplier);
}

template <class T>
bool WriteValue(StreamWriter& writer, const T& value) {
  // The assertion stops a string or a struct from being written as raw memory by mistake; flags go
  // through as uint8_t.
  static_assert(sizeof(T) == 1 || sizeof(T) == 4, "scalars of the state are 1 or 4 bytes");
  return SUCCEEDED(writer.WriteScalar(&value, sizeof(T)));
}

template <class T>
bool ReadValue(StreamReader& reader, T& value) {
  return SUCCEEDED(reader.ReadScalar(&value, sizeof(T)));
}
}  // namespace WS_RSGNodeQEBObjectImpl

WS_RSGNodeQEBObject::WS_RSGNodeQEBObject() { SetObjectDefaults(); }

WS_RSGNodeQEBObject::~WS_RSGNodeQEBObject() { ReleaseInstance(); }

// Sets plain values only and releases nothing, so ResetToDefaults has to let the instance go
// beforehand. For the current, previous and idle animations -1 means none, and kUnsampledBuilding
// means that the building under the node has not been looked up yet.
void WS_RSGNodeQEBObject::SetObjectDefaults() {
  m_Filename.clear();
  m_uSpare = 0;
  m_IdleAnimation = WS_QebEventDef();
  m_QEBObjectScale = {1.0f, 1.0f, 1.0f};
  m_Actions.clear();
  m_fAnimTime = 0.0f;
  m_FadeColour = {1.0f, 1.0f, 1.0f, 1.0f};
  m_RTGlobalAngle = 0.0f;
  m_bCollidable = false;
  m_fLastAbsoluteTime = 0.0f;
  m_iCurrentAnim = -1;
  m_uBuildingIndex = kUnsampledBuilding;
  m_iWindLeftAnim = 0;
  m_iWindRightAnim = 0;
  m_iPreviousAnim = -1;
  m_iIdleAnim = -1;
  m_bValidState = true;
  m_bInstanceBuilt = false;
  m_bEnviromentalInfluenceOnIdle = false;
  m_bDetachFromFatherNode = false;
  m_bUseComputedGravity = false;
  m_fGravityMultiplier = 10.0f;
  m_fFallDistance = 0.0f;
  m_fFallTime = 0.0f;
  m_fLastTime = 0.0f;
  m_bLoopAnim = false;
  m_bIsVisible = true;
  m_bIsVisibleOnLoad = true;
  m_bDestroyAfterAnim = false;
  m_bResetAnims = false;
  m_Colour = {40.0f / 255.0f, 150.0f / 255.0f, 40.0f / 255.0f, 1.0f};
}

void WS_RSGNodeQEBObject::ResetToDefaults() {
  WS_RSGNodeTrigger::ResetToDefaults();
  ReleaseInstance();
  SetObjectDefaults();
}

void WS_RSGNodeQEBObject::ResetRuntime() {
  // The idle index becomes the current animation, so the idle first runs through the branch for
  // current animations. If it was never looked up it is -1, and PlayIdle takes over directly.
  m_iCurrentAnim = m_iIdleAnim;
  m_bIsVisible = m_bIsVisibleOnLoad;
  WS_RSGNodeTrigger::ResetRuntime();
  m_fLastAbsoluteTime = 0.0f;
  // The rewind is left to the next UpdateRuntime, which clears the flag whether or not a
  // descriptor is found.
  m_bResetAnims = true;
  m_uBuildingIndex = kUnsampledBuilding;
  m_iWindLeftAnim = 0;
  m_iWindRightAnim = 0;
}

XIDBase* WS_RSGNodeQEBObject::Clone() const {
  auto* pNode = new WS_RSGNodeQEBObject();
  pNode->CopyObject(*this);
  return pNode;
}

WS_RSGNodeTrigger& WS_RSGNodeQEBObject::Assign(const WS_RSGNodeTrigger& other) {
  // Only another mesh object can supply the object's fields; from any other trigger just the
  // trigger part is taken over.
  if (const auto* pObject = dynamic_cast<const WS_RSGNodeQEBObject*>(&other))
    CopyObject(*pObject);
  else
    WS_RSGNodeTrigger::Assign(other);
  return *this;
}

void WS_RSGNodeQEBObject::CopyObject(const WS_RSGNodeQEBObject& source) {
  if (&source == this) return;
  CopyTrigger(source);
  m_Filename = source.m_Filename;
  m_uSpare = source.m_uSpare;
  m_IdleAnimation = source.m_IdleAnimation;
  m_QEBObjectScale = source.m_QEBObjectScale;
  m_Actions = source.m_Actions;
  // The two nodes show the same instance, each holding a reference.
  if (source.m_pInstance != m_pInstance) {
    // ReleaseInstance also drops this node's fade uniforms, so it must run before the source's are
    // taken. When both nodes already share the instance the block is skipped and the reference
    // counts stay as they are.
    ReleaseInstance();
    m_pInstance = source.m_pInstance;
    if (m_pInstance) m_pInstance->AddRef();
    m_pFadeUniform = source.m_pFadeUniform;
    if (m_pFadeUniform) m_pFadeUniform->AddRef();
    for (uint32_t i = 0; i < kNumFadeColours; ++i) {
      m_FadeUniforms[i] = source.m_FadeUniforms[i];
      if (m_FadeUniforms[i]) m_FadeUniforms[i]->AddRef();
    }
  }
  m_FadeColour = source.m_FadeColour;
  m_fAnimTime = source.m_fAnimTime;
  m_RTGlobalAngle = source.m_RTGlobalAngle;
  m_bCollidable = source.m_bCollidable;
  m_fLastAbsoluteTime = source.m_fLastAbsoluteTime;
  m_iCurrentAnim = source.m_iCurrentAnim;
  m_uBuildingIndex = source.m_uBuildingIndex;
  m_iWindLeftAnim = source.m_iWindLeftAnim;
  m_iWindRightAnim = source.m_iWindRightAnim;
  m_bValidState = source.m_bValidState;
  m_bInstanceBuilt = source.m_bInstanceBuilt;
  m_bEnviromentalInfluenceOnIdle = source.m_bEnviromentalInfluenceOnIdle;
  m_bDetachFromFatherNode = source.m_bDetachFromFatherNode;
  m_bUseComputedGravity = source.m_bUseComputedGravity;
  m_fGravityMultiplier = source.m_fGravityMultiplier;
  m_fFallDistance = source.m_fFallDistance;
  m_fFallTime = source.m_fFallTime;
  m_fLastTime = source.m_fLastTime;
  m_bLoopAnim = source.m_bLoopAnim;
  m_bDestroyAfterAnim = source.m_bDestroyAfterAnim;
  m_bIsVisible = source.m_bIsVisible;
  m_iIdleAnim = source.m_iIdleAnim;
  m_bIsVisibleOnLoad = source.m_bIsVisibleOnLoad;
}

void WS_RSGNodeQEBObject::ReleaseInstance() {
  // The uniforms go with the instance they were found in; keeping them would let ShowFadeColour
  // write to the shaders of a mesh that is no longer shown.
  ReleaseFadeUniforms();
  if (m_pInstance) m_pInstance->Release();
  m_pInstance = nullptr;
}

void WS_RSGNodeQEBObject::ReleaseFadeUniforms() {
  if (m_pFadeUniform) m_pFadeUniform->Release();
  m_pFadeUniform = nullptr;
  // The loop variable is a reference to the pointer, so the null is written into the array itself.
  for (XContainer*& p : m_FadeUniforms) {
    if (p) p->Release();
    p = nullptr;
  }
}

// Collects the colour uniforms through which the mesh is faded, adding a reference to each. For a
// base name it tries the plain shader and then the numbered ones, such as "UI_Trans_Emis_PQX",
// "UI_Trans_Emis_PQX0" and "UI_Trans_Emis_PQX1". The second base name is tried only if the first
// yields nothing. A mesh with none of them simply does not fade.
void WS_RSGNodeQEBObject::FindFadeUniforms() {
  ReleaseFadeUniforms();
  if (!m_pInstance || m_pInstance->GetResourceType() != kRDT_Mesh) return;
  XContainer* pRoot = static_cast<XMeshInstance*>(m_pInstance)->GetRootGroup();
  if (!pRoot) return;
  for (const char* pszBase : WS_RSGNodeQEBObjectImpl::kFadeShaderNames) {
    bool bFound = false;
    if (XContainer* p = WS_RSGNodeQEBObjectImpl::FindColourUniform(XSearchAction::FindNamed(pRoot, pszBase))) {
      p->AddRef();
      m_pFadeUniform = p;
      bFound = true;
    }
    uint32_t uNext = 0;
    for (int32_t i = 0; i < static_cast<int32_t>(kNumFadeColours); ++i) {
      char szName[64];
      std::snprintf(szName, sizeof(szName), "%s%d", pszBase, i);
      XContainer* p = WS_RSGNodeQEBObjectImpl::FindColourUniform(XSearchAction::FindNamed(pRoot, szName));
      if (!p) continue;
      p->AddRef();
      // Finds are packed from the front: if only the shaders numbered 0 and 2 exist, they fill
      // slots 0 and 1.
      m_FadeUniforms[uNext++] = p;
      bFound = true;
    }
    if (bFound) return;
  }
}

void WS_RSGNodeQEBObject::ShowFadeColour() {
  if (m_pFadeUniform) WS_RSGNodeQEBObjectImpl::SetColourUniform(m_pFadeUniform, m_FadeColour);
  for (XContainer* p : m_FadeUniforms)
    if (p) WS_RSGNodeQEBObjectImpl::SetColourUniform(p, m_FadeColour);
}

const char* WS_RSGNodeQEBObject::GetRuntimePassName(int32_t iTier) {
  switch (iTier) {
    case WS_TIER_BG:
      return "FWDP_Transparent:WS_RenderGeometry_GameBG";
    case WS_TIER_MID:
      return "FWDP_Transparent:WS_RenderGeometry_GameMID";
    default:
      return "FWDP_Transparent:WS_RenderGeometry_GameFG";
  }
}

// Makes a mesh instance in the given pass, also for WS_RSGNodeEntity. The caller takes over one
// reference and must release it. An empty name, an absent resource manager, a failed creation or a
// resource of another type gives null.
XResourceInstance* WS_RSGNodeQEBObject::CreateMeshInstance(const std::string& strName, const char* pszPass) {
  if (strName.empty()) return nullptr;
  XGraphicalResourceManager* pResources = QebGetGraphicalResourceManager();
  if (!pResources) return nullptr;
  XResourceInstance* pInstance = nullptr;
  if (FAILED(pResources->CreateInstance(strName.c_str(), pInstance, pszPass, true)) || !pInstance) return nullptr;
  QEB_ASSERT(pInstance->GetResourceType() == kRDT_Mesh &&
             "RequiredInterface::GetStaticResourceType() == pOriginalInstance->GetResourceType()");
  if (pInstance->GetResourceType() != kRDT_Mesh) {
    // The instance was already created, so its reference has to be given back before it is
    // refused.
    pInstance->Release();
    return nullptr;
  }
  return pInstance;
}

bool WS_RSGNodeQEBObject::BuildInstance() {
  XResourceInstance* pInstance = CreateMeshInstance(m_Filename, GetRuntimePassName(m_Tier));
  // The old instance is kept until its successor exists, so a failed build does not take away what
  // is shown.
  if (!pInstance) return false;
  ReleaseInstance();
  m_pInstance = pInstance;
  // The search starts from m_pInstance, so it must follow the assignment above.
  FindFadeUniforms();
  ApplyTransform();
  pInstance->SetScale(m_QEBObjectScale, false);
  return true;
}

void WS_RSGNodeQEBObject::SetQEBObjectScale(const XVector3f& scale) {
  m_QEBObjectScale = scale;
  if (m_pInstance) m_pInstance->SetScale(m_QEBObjectScale, false);
}

// Finds the loaded mesh data by file name, without needing an instance. Until the resource is
// loaded the answer is null, and the animation queries built on this then report no animations,
// the index -1 or the length 0.
const XMeshDescriptor* WS_RSGNodeQEBObject::FindMeshDescriptor() const {
  const XGraphicalResourceManager* pResources = XGraphicalResourceManager::c_pTheInstance;
  if (m_Filename.empty() || !pResources) return nullptr;
  const XBaseResourceDescriptor* p = pResources->FindDescriptor(m_Filename.c_str());
  // Both the type tag and the class are tested before the downcast below.
  if (!p || p->GetType() != kRDT_Mesh || !p->IsLoaded() ||
      !const_cast<XBaseResourceDescriptor*>(p)->GetClass()->IsKindOf(&XMeshDescriptor::c_class))
    return nullptr;
  return static_cast<const XMeshDescriptor*>(p);
}

uint32_t WS_RSGNodeQEBObject::GetAnimationCount() const {
  const XMeshDescriptor* pMesh = FindMeshDescriptor();
  return pMesh ? pMesh->GetAnimationCount() : 0u;
}

std::string WS_RSGNodeQEBObject::GetAnimationName(uint32_t uIndex) const {
  const XMeshDescriptor* pMesh = FindMeshDescriptor();
  XString strName;
  if (!pMesh || FAILED(pMesh->GetAnimationName(uIndex, &strName))) return std::string();
  return std::string(strName.c_str());
}

int32_t WS_RSGNodeQEBObject::FindAnimation(const std::string& strName) const {
  const XMeshDescriptor* pMesh = FindMeshDescriptor();
  uint32_t uIndex = 0;
  if (!pMesh || strName.empty() || FAILED(pMesh->FindAnimation(strName.c_str(), &uIndex))) return -1;
  return static_cast<int32_t>(uIndex);
}

// An unknown animation has length 0, which the callers' comparisons treat as already finished.
float WS_RSGNodeQEBObject::GetAnimationLength(int32_t iAnim) const {
  const XMeshDescriptor* pMesh = FindMeshDescriptor();
  float fLength = 0.0f;
  if (!pMesh || iAnim < 0 || FAILED(pMesh->GetAnimationLength(static_cast<uint32_t>(iAnim), &fLength))) return 0.0f;
  return fLength;
}

void WS_RSGNodeQEBObject::ShowAnimation(int32_t iAnim, float fTime, float fWeight) {
  // Callers may pass -1 for an animation that was not found: it is ignored here, before the cast
  // would turn it into 4294967295.
  if (!m_pInstance || iAnim < 0 || m_pInstance->GetResourceType() != kRDT_Mesh) return;
  static_cast<XMeshInstance*>(m_pInstance)->PlayAnimation(static_cast<uint32_t>(iAnim), fTime, fWeight);
}

void WS_RSGNodeQEBObject::RewindAnimations() {
  if (!m_pInstance || m_pInstance->GetResourceType() != kRDT_Mesh) return;
  auto* pMesh = static_cast<XMeshInstance*>(m_pInstance);
  // Weight 0 silences an animation, so after this loop nothing contributes until the next
  // ShowAnimation.
  for (uint32_t i = 0; i < pMesh->GetAnimationCount(); ++i) pMesh->PlayAnimation(i, 0.0f, 0.0f);
}

void WS_RSGNodeQEBObject::SetInstanceVisible(bool bVisible) {
  if (m_pInstance) m_pInstance->SetVisible(bVisible);
}

void WS_RSGNodeQEBObject::PrepareRuntime() {
  WS_RSGNodeTrigger::PrepareRuntime();
  m_bValidState = BuildInstance();
  if (m_bValidState) m_bInstanceBuilt = true;
  // The wind animations are looked up after the build and only for an idle that the wind
  // influences.
  if (m_bEnviromentalInfluenceOnIdle) {
    m_iWindLeftAnim = FindAnimation("Left");
    m_iWindRightAnim = FindAnimation("Right");
  }
}

void WS_RSGNodeQEBObject::SetTier(int32_t iTier) {
  WS_RSGNodeTrigger::SetTier(iTier);
  // The pass is fixed when the instance is made, so a tier change needs a rebuild; without an
  // instance the new tier is used by the next build.
  if (!m_pInstance) return;
  m_bValidState = BuildInstance();
  QEB_ASSERT(m_bValidState && "m_bValidState");
}

float WS_RSGNodeQEBObject::AbsoluteTime() const {
  const WS_System* pWorld = WS_System::PeekInstance();
  return pWorld ? pWorld->GetAbsoluteTime() : 0.0f;
}

// Takes over how the object moves during a response and starts its fall from zero. Setting
// m_fLastTime to the present means that the first step of the fall counts only the time since the
// message. A response without gravity ends an earlier fall, and the object is placed at the node
// again.
void WS_RSGNodeQEBObject::ApplyResponseMotion(const WS_QebEventDef& response) {
  m_bDetachFromFatherNode = response.m_bDetachFromFatherNode;
  m_bUseComputedGravity = response.m_bUseComputedGravity;
  m_fGravityMultiplier = response.m_fGravityMultiplier;
  m_fFallTime = 0.0f;
  m_fFallDistance = 0.0f;
  m_fLastTime = AbsoluteTime();
}

void WS_RSGNodeQEBObject::ApplyTransform() {
  // The fall is logical state: it is kept whether or not an instance shows it.
  XVector3f position = m_WorldMatrix.GetTranslation();
  if (m_bUseComputedGravity) {
    const float fNow = AbsoluteTime();
    m_fFallTime += fNow - m_fLastTime;
    m_fLastTime = fNow;
    // The distance is worked out from the whole fall time, not added up step by step, so it does
    // not depend on the frame rate. A fall time of 2 with multiplier 1 gives 2 * 2 * 9.8 * 0.5 =
    // 19.6, and with the default 10 it gives 196.
    m_fFallDistance = m_fFallTime * m_fFallTime * 9.8f * 0.5f * m_fGravityMultiplier;
    position.y -= m_fFallDistance;
  }
  m_InstancePosition = position;
  if (m_pInstance) {
    m_pInstance->SetPosition(position, false);
    // Detaching affects the rotation only: the instance keeps its last angle, while its position
    // still starts from the node's world matrix.
    if (!m_bDetachFromFatherNode) m_pInstance->SetRotation(XVector3f{0.0f, 0.0f, m_RTGlobalAngle}, false);
  }
}

bool WS_RSGNodeQEBObject::Render() {
  const bool bDrawn = WS_RSGNodeTrigger::Render();
  // While the child triggers are not collected, drawing prepares the node itself. This comes
  // before the test of m_bValidState, so the cross reflects the build just tried.
  if (!AreChildTriggersCollected()) PrepareRuntime();
  if (!m_bValidState) WS_NodeIcon::AddInvalidCross(*this, "sceneLayerIndex");
  return bDrawn;
}

void WS_RSGNodeQEBObject::Update(const uint32_t* pParentFlags, bool bParentActive, const XMatrix4f& parentMatrix,
                                 float fParentAngle) {
  WS_SGNodeBase::Update(pParentFlags, bParentActive, parentMatrix, fParentAngle);
  SetRenderPriority(20, false);
  // The world angle is in degrees and m_RTGlobalAngle in radians, so 180 becomes about 3.1416. It
  // must be set before ApplyTransform, which passes it to the instance.
  m_RTGlobalAngle = m_fWorldAngle * 3.1415927f / 180.0f;
  ApplyTransform();
}

// One runtime step: trigger state, water, fade, transform, animation, then the clock. The clock
// moves last, so an animation started by a message since the previous step is first shown at time
// 0.
bool WS_RSGNodeQEBObject::UpdateRuntime(const uint32_t* pParentFlags, bool bParentActive,
                                        const XMatrix4f& parentMatrix, float fParentAngle) {
  TriggerUpdateRuntime(pParentFlags, bParentActive, parentMatrix, fParentAngle);
  WS_System* pWorld = WS_System::PeekInstance();
  if (!m_bDestroyed && pWorld && pWorld->GetWaterGeomManager().m_fWaterLevel > WorldY()) m_bDestroyed = true;
  // The baked map is asked once, at the node's place with the fractions cut off, and the answer is
  // kept until ResetRuntime. Index 0 means no building, and tiers other than the foreground always
  // get it.
  if (m_uBuildingIndex == kUnsampledBuilding) {
    m_uBuildingIndex = 0;
    if (m_Tier == WS_TIER_FG && pWorld)
      m_uBuildingIndex = pWorld->QueryBakedState(static_cast<int32_t>(WorldX()), static_cast<int32_t>(WorldY()), 2);
  }
  if (m_Tier == WS_TIER_FG && m_uBuildingIndex != 0 && pWorld) {
    const float v = pWorld->GetBuildingManager().GetFade(m_uBuildingIndex);
    // The fade goes into alpha as well as the colours: 0.25 gives (0.25, 0.25, 0.25, 0.25).
    m_FadeColour = {v, v, v, v};
    ShowFadeColour();
  }
  ApplyTransform();
  // What plays is decided from the mesh's descriptor; the instance, when
  // there is one, only shows it.
  if (FindMeshDescriptor()) {
    // A name that is not found leaves -1, so the lookup is repeated on the next update.
    if (m_iIdleAnim == -1) m_iIdleAnim = FindAnimation(m_IdleAnimation.m_QEBAnimationName);
    // The pending rewind runs before this step's animation is shown; done later, it would silence
    // that animation again.
    if (m_bResetAnims) {
      if (m_iPreviousAnim >= 0) ShowAnimation(m_iPreviousAnim, 0.0f, 0.0f);
      RewindAnimations();
      m_bResetAnims = false;
    }
    // Hiding is decided only while no animation is current, so an object whose last animation is
    // still playing stays in view until it ends.
    if (m_iCurrentAnim < 0) {
      if (m_bDestroyed || !m_bIsVisible) {
        SetInstanceVisible(false);
      } else {
        SetInstanceVisible(true);
        PlayIdle();
      }
    } else {
      ShowAnimation(m_iCurrentAnim, m_fAnimTime, 1.0f);
      // With a length of 2, a time of 2.1 ends the run. A looping animation starts again from 0,
      // and any other is silenced and remembered as the previous one, so that the next update goes
      // to the idle.
      if (GetAnimationLength(m_iCurrentAnim) <= m_fAnimTime) {
        m_fAnimTime = 0.0f;
        if (!m_bLoopAnim) {
          ShowAnimation(m_iCurrentAnim, 0.0f, 0.0f);
          m_iPreviousAnim = m_iCurrentAnim;
          m_iCurrentAnim = -1;
        }
        if (m_bDestroyAfterAnim) {
          // The destruction that OnRTMessage put off takes effect here; the next update then hides
          // the object.
          m_bDestroyed = true;
          m_bDestroyAfterAnim = false;
        }
      }
    }
  } else if (m_bResetAnims) {
    m_iPreviousAnim = -1;
    m_bResetAnims = false;
  }
  // A destroying response with no animation of the mesh to play destroys
  // the object at once rather than leaving it disabled and never destroyed.
  if (m_iCurrentAnim < 0 && m_bDestroyAfterAnim) {
    m_bDestroyed = true;
    m_bDestroyAfterAnim = false;
  }
  if (m_fAnimTime < 0.0f) m_fAnimTime = 0.0f;
  const float fNow = AbsoluteTime();
  // Only the time since the last update is added, so the clock follows the world's time rather
  // than the number of updates.
  m_fAnimTime += fNow - m_fLastAbsoluteTime;
  m_fLastAbsoluteTime = fNow;
  // Kept current even without gravity, so that time from before a fall is not counted into it.
  m_fLastTime = fNow;
  return true;
}

void WS_RSGNodeQEBObject::PlayIdle() {
  if (m_bDestroyed || m_IdleAnimation.m_QEBAnimationName.empty()) return;
  if (!m_bEnviromentalInfluenceOnIdle) {
    // The idle starts over when its length is reached. An idle without a known length is held at
    // time 0.
    if (m_fAnimTime >= GetAnimationLength(m_iIdleAnim)) m_fAnimTime = 0.0f;
    ShowAnimation(m_iIdleAnim, m_fAnimTime, 1.0f);
    return;
  }
  // Looked up again here: a reset of the runtime sets both indices to 0.
  m_iWindLeftAnim = FindAnimation("Left");
  m_iWindRightAnim = FindAnimation("Right");
  const WS_System* pWorld = WS_System::PeekInstance();
  const WS_RunTimeSceneGraph* pGraph = pWorld ? pWorld->GetRunTimeSceneGraph() : nullptr;
  const float fWindX = pGraph ? pGraph->m_Wind[0] : 0.0f;
  // The sign of the wind picks the side: negative uses "Left", zero or positive uses "Right".
  const int32_t iUsed = fWindX < 0.0f ? m_iWindLeftAnim : m_iWindRightAnim;
  const int32_t iSilenced = fWindX < 0.0f ? m_iWindRightAnim : m_iWindLeftAnim;
  // Wind beyond strength 1 has no further effect. For -0.3, "Left" gets weight 0.3, the idle 0.7
  // and "Right" 0, so the weights add up to 1.
  const float fBlend = std::min(std::fabs(fWindX), 1.0f);
  // Both blended animations run on one clock, so it restarts at the shorter length: with 2 and 3
  // it goes back at 2, and neither runs past its end. If either is unknown the length is 0 and the
  // pose stands still.
  const float fShorter = std::min(GetAnimationLength(iUsed), GetAnimationLength(m_iIdleAnim));
  if (m_fAnimTime >= fShorter) m_fAnimTime = 0.0f;
  ShowAnimation(iSilenced, m_fAnimTime, 0.0f);
  ShowAnimation(iUsed, m_fAnimTime, fBlend);
  ShowAnimation(m_iIdleAnim, m_fAnimTime, 1.0f - fBlend);
}

// Starts the animation of a message's response, with its motion and, if asked, a delayed
// destruction. The trigger's own handling runs only for a message that has a response here and
// while the mesh is loaded. A response without an animation name ends after that handling. The
// answer is true on each path.
bool WS_RSGNodeQEBObject::OnRTMessage(const RT_Message& message) {
  const auto it = m_Actions.find(message.m_uNameHash);
  // Logic answers from the mesh's descriptor, drawn or not.
  if (!FindMeshDescriptor() || it == m_Actions.end()) return true;
  WS_RSGNodeTrigger::OnRTMessage(message);
  const WS_QebEventDef& response = it->second;
  if (response.m_QEBAnimationName.empty()) return true;
  // Stop the idle.
  if (!m_IdleAnimation.m_QEBAnimationName.empty()) {
    if (m_bEnviromentalInfluenceOnIdle) {
      ShowAnimation(m_iWindLeftAnim, m_fAnimTime, 0.0f);
      ShowAnimation(m_iWindRightAnim, m_fAnimTime, 0.0f);
    } else {
      ShowAnimation(m_iIdleAnim, m_fAnimTime, 0.0f);
    }
  }
  // An unknown name gives -1, which leaves no current animation, and the next update falls back to
  // the idle or, for a destroying message, destroys the object.
  const int32_t iFound = FindAnimation(response.m_QEBAnimationName);
  if (m_iCurrentAnim >= 0) {
    if (m_iCurrentAnim == iFound) return true;  // already playing: not restarted
    ShowAnimation(m_iCurrentAnim, m_fAnimTime, 0.0f);
    m_iCurrentAnim = -1;
  }
  m_fAnimTime = 0.0f;
  m_bLoopAnim = false;
  m_iCurrentAnim = iFound;
  ApplyResponseMotion(response);
  if (message.m_bDestroy) {
    // The object must not count as destroyed yet, or the end of its animation would be lost to the
    // tests of m_bDestroyed. It is disabled meanwhile, and UpdateRuntime sets the flag when the
    // animation is over.
    m_bDestroyed = false;
    m_bDisabled = true;
    m_bDestroyAfterAnim = true;
  }
  return true;
}

// Plays an animation by name, outside the message responses. A request for the one already current
// changes neither its time nor its looping. The object is made visible even if the name is not
// found, but a destroyed object ignores the call.
void WS_RSGNodeQEBObject::PlayNamedAnimation(const char* pszName, bool bLoop) {
  if (!FindMeshDescriptor() || m_bDestroyed || !pszName || !*pszName) return;
  const int32_t iFound = FindAnimation(pszName);
  QEB_ASSERT(iFound >= 0 && "XSUCCEEDED( hr )");
  if (iFound >= 0 && iFound != m_iCurrentAnim) {
    if (m_iCurrentAnim >= 0) ShowAnimation(m_iCurrentAnim, m_fAnimTime, 0.0f);
    // All animations are silenced first, so that no weight left over from the idle or the wind
    // mixes with the new one.
    RewindAnimations();
    m_iCurrentAnim = iFound;
    m_iPreviousAnim = iFound;
    m_fAnimTime = 0.0f;
    m_bLoopAnim = bLoop;
  }
  m_bIsVisible = true;
  SetInstanceVisible(true);
}

bool WS_RSGNodeQEBObject::IsNamedAnimationFinished(const char* pszName) const {
  if (!FindMeshDescriptor() || !pszName || !*pszName) return false;
  // The comparison uses the shared clock, whichever animation is current. UpdateRuntime sets that
  // clock back when the current animation ends, so a caller has to ask between the update that
  // passes the end and the next one. An unknown name has length 0 and counts as finished.
  return GetAnimationLength(FindAnimation(pszName)) <= m_fAnimTime;
}

// Silences the current animation without marking it finished. If a destruction was waiting for its
// end, the next UpdateRuntime carries it out at once.
void WS_RSGNodeQEBObject::StopCurrentAnimation() {
  if (m_iCurrentAnim < 0) return;
  ShowAnimation(m_iCurrentAnim, m_fAnimTime, 0.0f);
  m_iCurrentAnim = -1;
}

// --- state -------------------------------------------------------------------------

bool WS_RSGNodeQEBObject::SaveRuntimeState(StreamWriter& writer) {
  using WS_RSGNodeQEBObjectImpl::WriteValue;
  bool bOK = WS_RSGNodeTrigger::SaveRuntimeState(writer);
  const uint8_t uValid = m_bValidState ? 1 : 0;
  const uint8_t uGravity = m_bUseComputedGravity ? 1 : 0;
  const uint8_t uDetach = m_bDetachFromFatherNode ? 1 : 0;
  // The order and the sizes must match LoadRuntimeState exactly, since nothing in the stream names
  // the values. The first failure stops the writing that follows.
  bOK = bOK && WriteValue(writer, m_fAnimTime) && WriteValue(writer, m_fLastAbsoluteTime) &&
        WriteValue(writer, m_iCurrentAnim) && WriteValue(writer, uValid) && WriteValue(writer, uGravity) &&
        WriteValue(writer, uDetach) && WriteValue(writer, m_fFallDistance) && WriteValue(writer, m_fFallTime) &&
        WriteValue(writer, m_fLastTime);
  return bOK;
}

bool WS_RSGNodeQEBObject::LoadRuntimeState(StreamReader& reader) {
  using WS_RSGNodeQEBObjectImpl::ReadValue;
  if (!WS_RSGNodeTrigger::LoadRuntimeState(reader)) return false;
  // The values go into locals first, so a short or refused record leaves this class's own fields
  // unchanged; the trigger's part has already been loaded by then.
  float fAnimTime = 0.0f, fLastAbsolute = 0.0f, fFallDistance = 0.0f, fFallTime = 0.0f, fLastTime = 0.0f;
  int32_t iCurrent = -1;
  uint8_t uValid = 0, uGravity = 0, uDetach = 0;
  if (!ReadValue(reader, fAnimTime) || !ReadValue(reader, fLastAbsolute) || !ReadValue(reader, iCurrent) ||
      !ReadValue(reader, uValid) || !ReadValue(reader, uGravity) || !ReadValue(reader, uDetach) ||
      !ReadValue(reader, fFallDistance) || !ReadValue(reader, fFallTime) || !ReadValue(reader, fLastTime))
    return false;
  // The flags are read as bytes so that a value other than 0 or 1 can be refused here. The index
  // may be -1, for no current animation, but nothing lower.
  if (uValid > 1 || uGravity > 1 || uDetach > 1 || iCurrent < -1) return false;
  m_fAnimTime = fAnimTime;
  m_fLastAbsoluteTime = fLastAbsolute;
  m_iCurrentAnim = iCurrent;
  m_bValidState = uValid != 0;
  m_bUseComputedGravity = uGravity != 0;
  m_bDetachFromFatherNode = uDetach != 0;
  m_fFallDistance = fFallDistance;
  m_fFallTime = fFallTime;
  m_fLastTime = fLastTime;
  return true;
}

// --- JSON --------------------------------------------------------------------------

bool WS_RSGNodeQEBObject::SerialiserIn(const Json::Value& value) {
  using namespace WS_Json;
  if (!WS_RSGNodeTrigger::SerialiserIn(value)) return false;
  const Json::Value& o = Member(value, "WS_RSGNodeQEBObject");
  // Only the description is read; the instance is built later by PrepareRuntime from this name and
  // the scale.
  m_Filename = GetString(o, "m_Filename", "");
  WS_RSGNodeQEBObjectImpl::ReadEventDef(Member(o, "m_IdleAnimation"), m_IdleAnimation);
  WS_ReadActions(Member(o, "m_Actions"), m_Actions, &WS_RSGNodeQEBObjectImpl::ReadEventDef);
  m_bEnviromentalInfluenceOnIdle = GetBool(o, "m_bEnviromentalInfluenceOnIdle", false);
  const Json::Value& scale = Member(o, "m_QEBObjectScale");
  m_QEBObjectScale = {GetFloat(scale, "x", 1.0f), GetFloat(scale, "y", 1.0f), GetFloat(scale, "z", 1.0f)};
  m_RTGlobalAngle = GetFloat(o, "m_RTGlobalAngle", 0.0f);
  m_bCollidable = GetBool(o, "m_bCollidable", false);
  // Without the key both flags keep what they had. With it, the value is also stored as the one
  // that ResetRuntime goes back to.
  if (Has(o, "m_bIsVisible")) {
    m_bIsVisible = GetBool(o, "m_bIsVisible", true);
    m_bIsVisibleOnLoad = m_bIsVisible;
  }
  return true;
}

bool WS_RSGNodeQEBObject::SerialiserOut(Json::Value& value) const {
  if (!WS_RSGNodeTrigger::SerialiserOut(value)) return false;
  Json::Value& o = value["WS_RSGNodeQEBObject"];
  o["m_Filename"] = m_Filename;
  WS_RSGNodeQEBObjectImpl::WriteEventDef(o["m_IdleAnimation"], m_IdleAnimation);
  WS_WriteActions(o["m_Actions"], m_Actions, &WS_RSGNodeQEBObjectImpl::WriteEventDef);
  o["m_bEnviromentalInfluenceOnIdle"] = m_bEnviromentalInfluenceOnIdle;
  Json::Value& scale = o["m_QEBObjectScale"];
  scale["x"] = static_cast<double>(m_QEBObjectScale.x);
  scale["y"] = static_cast<double>(m_QEBObjectScale.y);
  scale["z"] = static_cast<double>(m_QEBObjectScale.z);
  o["m_RTGlobalAngle"] = static_cast<double>(m_RTGlobalAngle);
  o["m_bCollidable"] = m_bCollidable;
  o["m_bIsVisible"] = m_bIsVisible;
  return true;
}
