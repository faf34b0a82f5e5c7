/*
 * Keeps a mesh in two halves: the logical block m_Ld, which ticks change and snapshots save and
 * restore, and a graphical instance that follows it. Setters write the block and raise bits in
 * m_DirtyFlags; GraphicalUpdate works the bits off by releasing, creating, placing and posing the
 * instance. LogicUpdate steps the animation channels with clip lengths from the descriptor's
 * library, not from the instance, so a tick gives the same result with or without graphics.
 * PostRestoreSnapshot raises the bits again after a restore. SetResourceName has to come before
 * SetLayer, because naming a resource drops the layer's state bit.
 */
#include "game/render/BaseMesh.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "game/effects/BaseParticleEffect.h"
#include "game/match/BaseFlowLogic.h"
#include "game/render/MeshLocator.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xmath/XMath.h"
#include "qeb/xmath/XMatrix3f.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xrm/XMeshDescriptor.h"
#include "qeb/xrm/XMeshInstance.h"
#include "qeb/xrm/XResourceInstance.h"
#include "qeb/xsanim/XAnimClipLibrary.h"
#include "qeb/xsanim/XAnimInstance.h"
#include "qeb/xsanim/XPaperClipInstance.h"
#include "qeb/xs/XAttribute.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XShader.h"
#include "qeb/xs/XPsShaderInstance.h"
#include "qeb/xs/XSearchAction.h"
#include "qeb/xs/XUniform.h"

static const QebClassInfo s_BaseMeshInfo = {"BaseMesh", 0, sizeof(BaseMesh), &CLSID_BaseMesh, &g_GameUnit, 0,
                                            0,          0, nullptr,          nullptr};
XEntityClass BaseMesh::c_class(&s_BaseMeshInfo, &BaseEntity::c_class, &QebCreateTracked<BaseMesh>,
                               kCategoryEntity, nullptr);

namespace BaseMeshDetail {

// Length of a logic tick in seconds. LogicUpdate returns it and AdvanceChannel moves clip time by
// it, so the two have to stay the same.
constexpr float kStep = 1.0f / 60.0f;
// What a channel does at the end of its clip: loop starts over, ping-pong turns round, once stops.
// Phase does not run at all but shows the time set by SetAnimationPhase. IsBlockValid uses
// kModePhase as the upper limit, so a higher mode needs that check changed too.
constexpr int32_t kModeLoop = 0;
constexpr int32_t kModePingPong = 1;
constexpr int32_t kModeOnce = 2;
constexpr int32_t kModePhase = 4;

// Copies text into a fixed field, cut to the field and zero-filled.
void CopyText(char* pDest, size_t uSize, const char* pszText) {
  // Filling the rest with zeros matters because the block is compared and summed byte by byte:
  // equal names must leave equal bytes whatever stood there before. In a 40-byte field a
  // 45-character text keeps 39 characters and the final zero. Null gives an empty field.
  std::memset(pDest, 0, uSize);
  if (pszText == nullptr) return;
  const size_t uLen = QebStrlen(pszText);
  std::memcpy(pDest, pszText, uLen < uSize - 1 ? uLen : uSize - 1);
}

// Guards restored text fields: without a zero byte inside the field, string functions would read
// on into the next one.
bool Terminated(const char* p, size_t uSize) { return std::memchr(p, 0, uSize) != nullptr; }

// Zero without a task manager, so callers get a usable time when logic runs on its own.
float LogicalNow() {
  TaskMan* pTaskMan = TaskMan::GetInstance();
  return pTaskMan != nullptr ? pTaskMan->GetLogicalTime() : 0.0f;
}

}  // namespace BaseMeshDetail

using namespace BaseMeshDetail;

BaseMesh::BaseMesh() {
  EnableDeferredSuspend();
  // Field by field: the padding keeps the storage's 0xCD fill.
  std::memset(m_Ld.m_OwnerName, 0, sizeof(m_Ld.m_OwnerName));
  std::memset(m_Ld.m_Resource, 0, sizeof(m_Ld.m_Resource));
  m_Ld.m_StateFlags = 0;
  for (int32_t i = 0; i < BaseMeshLd::kChannels; ++i) {
    m_Ld.m_ChannelOptions[i] = 0;
    // Resets just the running state; id, speed and length are set beside it, here and wherever a
    // channel is emptied.
    ClearChannel(i);
    m_Ld.m_AnimId[i] = kInvalidAnimID;
    m_Ld.m_Speed[i] = 0.0f;
    m_Ld.m_Length[i] = 0.0f;
  }
  for (int i = 0; i < 3; ++i) {
    m_Ld.m_Position[i] = 0.0f;
    m_Ld.m_Rotation[i] = 0.0f;
    m_Ld.m_Scale[i] = 1.0f;
    m_Ld.m_PositionOffset[i] = 0.0f;
  }
  for (int i = 0; i < 4; ++i) {
    m_Ld.m_Colour[i] = 1.0f;
    m_Ld.m_ShaderColour[i] = 1.0f;
  }
  m_Ld.m_Visible = 1;
  std::memset(m_Ld.m_Layer, 0, sizeof(m_Ld.m_Layer));
  std::memset(m_Ld.m_ShaderName, 0, sizeof(m_Ld.m_ShaderName));
  std::memset(m_Ld.m_ParamName, 0, sizeof(m_Ld.m_ParamName));
  m_Ld.m_ParamValue = 0.0f;
  m_Ld.m_AnimPhase = 0.0f;
  // -1 in both times means that no offset is running. It is stored as is and compared exactly, so
  // it must not be replaced by another negative value.
  m_Ld.m_OffsetStart = -1.0f;
  m_Ld.m_OffsetEnd = -1.0f;
  m_Ld.m_UseOverride = 0;
}

// Of the block only the animation phase is reset; names, placement and channels stay as they are.
void BaseMesh::Initialize() {
  MarkLogicalDataWritten();
  TaskObject::Initialize();
  m_AnimsToStopCount = 0;
  m_bSuspendWhenHidden = false;
  m_bLocatorStale = false;
  m_Ld.m_AnimPhase = 0.0f;
}

// --- set-up and placement ----------------------------------------------------

void BaseMesh::SetResourceName(const char* pszName) {
  MarkLogicalDataWritten();
  QEB_ASSERT(QebStrlen(pszName) < sizeof(m_Ld.m_Resource) - 1);
  // Renaming a mesh asks for the release of the old instance at the next frame and clears the
  // layer's state bit with the rest. SetLayer has to be called again before a new instance can be
  // created.
  if (m_Ld.m_StateFlags & 1u) {
    QEB_ASSERT(!m_bPreCreateMeshInstanceAndRetain);
    std::memset(m_Ld.m_Resource, 0, sizeof(m_Ld.m_Resource));
    m_Ld.m_StateFlags = 0;
    m_DirtyFlags |= kBaseMeshDirty_Release;
  }
  // A 39-character name is reported above and still kept in the field.
  CopyText(m_Ld.m_Resource, sizeof(m_Ld.m_Resource), pszName);
  // Bit 1 says that a resource is named and bit 2 that a layer is set; GraphicalUpdate creates an
  // instance when both are there, a value of 3.
  m_Ld.m_StateFlags = 1u;
}

void BaseMesh::SetLayer(const char* pszName) {
  MarkLogicalDataWritten();
  QEB_ASSERT(QebStrlen(pszName) < sizeof(m_Ld.m_Layer));
  CopyText(m_Ld.m_Layer, sizeof(m_Ld.m_Layer), pszName);
  // Completes the pair of state bits and asks for the instance, which the next GraphicalUpdate
  // tries to create.
  m_Ld.m_StateFlags |= 2u;
  m_DirtyFlags |= kBaseMeshDirty_Create;
  QEB_ASSERT(m_Ld.m_Layer[0] != '\0');
  // Animation ids are indices into the resource's clip library, so channels filled for an earlier
  // resource would name the wrong clips.
  for (int32_t i = 0; i < BaseMeshLd::kChannels; ++i) {
    ClearChannel(i);
    m_Ld.m_AnimId[i] = kInvalidAnimID;
    m_Ld.m_Speed[i] = 0.0f;
    m_Ld.m_Length[i] = 0.0f;
  }
  m_DirtyFlags |= kBaseMeshDirty_StopAll;
  // Without a resource manager (logic run on its own) a library given
  // directly stays.
  if (XGraphicalResourceManager::c_pTheInstance) ResolveDescriptor();
  // A suspension under way waits for the new work.
  if (GetFlags() & kSuspended) {
    TaskObject::Resume();
    Suspend();
  }
}

// Drops the instance at the next frame and forgets that a layer was set. Despite the name, a new
// instance waits for the next SetLayer.
void BaseMesh::RecreateMeshInstance() {
  MarkLogicalDataWritten();
  m_DirtyFlags |= kBaseMeshDirty_Release;
  m_Ld.m_StateFlags &= ~2u;
}

void BaseMesh::SetOwnerName(const char* pszName) {
  MarkLogicalDataWritten();
  CopyText(m_Ld.m_OwnerName, sizeof(m_Ld.m_OwnerName), pszName);
}

// Like the other placement setters, writes the block and raises its own bit; the instance moves
// when GraphicalUpdate hands that bit to PushPlacement.
void BaseMesh::SetPosition(float x, float y, float z) {
  SetLogical(m_Ld.m_Position, {x, y, z});
  m_DirtyFlags |= kBaseMeshDirty_Position;
}

void BaseMesh::SetRotation(float x, float y, float z) {
  SetLogical(m_Ld.m_Rotation, {x, y, z});
  m_DirtyFlags |= kBaseMeshDirty_Rotation;
}

void BaseMesh::SetScale(float x, float y, float z) {
  SetLogical(m_Ld.m_Scale, {x, y, z});
  m_DirtyFlags |= kBaseMeshDirty_Scale;
}

void BaseMesh::SetColour(float r, float g, float b, float a) {
  SetLogical(m_Ld.m_Colour, {r, g, b, a});
  m_DirtyFlags |= kBaseMeshDirty_Colour;
}

void BaseMesh::SetVisible(bool bVisible) {
  SetLogical(m_Ld.m_Visible, bVisible ? 1 : 0);
  m_DirtyFlags |= kBaseMeshDirty_Visibility;
}

// The override is kept outside the logical block, so it is not saved with a snapshot. It shows
// only while m_UseOverride in the block is 1.
void BaseMesh::SetOverridePosition(float x, float y, float z) {
  m_OverridePosition[0] = x;
  m_OverridePosition[1] = y;
  m_OverridePosition[2] = z;
  m_DirtyFlags |= kBaseMeshDirty_Position;
}

void BaseMesh::SetPositionOffset(float x, float y, float fDurationSecs) {
  QEB_ASSERT(fDurationSecs >= 0.0f);
  // An offset that is still running is not replaced: the new call is ignored until LogicUpdate has
  // ended the old one.
  if (m_Ld.m_OffsetEnd != -1.0f) return;
  MarkLogicalDataWritten();
  m_Ld.m_PositionOffset[0] = x;
  m_Ld.m_PositionOffset[1] = y;
  m_Ld.m_PositionOffset[2] = 0.0f;
  m_Ld.m_OffsetStart = LogicalNow();
  m_Ld.m_OffsetEnd = m_Ld.m_OffsetStart + fDurationSecs;
}

// The override wins over everything, then a running offset, then the plain position. An offset of
// 4 from time 10 to 10.5 has half left at 10.25 and adds 2; outside its span it adds nothing.
void BaseMesh::GetDisplayPosition(float fNow, float afOut[3]) const {
  if (m_Ld.m_UseOverride == 1) {
    for (int i = 0; i < 3; ++i) afOut[i] = m_OverridePosition[i];
    return;
  }
  const float fStart = m_Ld.m_OffsetStart;
  const float fEnd = m_Ld.m_OffsetEnd;
  if ((fStart != -1.0f || fEnd != -1.0f) && fStart <= fNow && fNow <= fEnd) {
    // A zero-length span has nothing left to fade.
    const float fLeft = fEnd > fStart ? 1.0f - (fNow - fStart) / (fEnd - fStart) : 0.0f;
    for (int i = 0; i < 3; ++i) afOut[i] = m_Ld.m_Position[i] + m_Ld.m_PositionOffset[i] * fLeft;
    return;
  }
  for (int i = 0; i < 3; ++i) afOut[i] = m_Ld.m_Position[i];
}

// --- animation channels ------------------------------------------------------

int32_t BaseMesh::FindChannel(int32_t iAnimId) const {
  // Free channels hold the invalid id themselves, so without this test a search for it would find
  // a free channel.
  if (iAnimId == kInvalidAnimID) return -1;
  for (int32_t i = 0; i < BaseMeshLd::kChannels; ++i)
    if (m_Ld.m_AnimId[i] == iAnimId) return i;
  return -1;
}

// Leaves the id, speed, length and options alone. A clip that has ended can therefore still be
// found by its id and restarted; callers that want the channel free reset the id as well.
void BaseMesh::ClearChannel(int32_t i) {
  MarkLogicalDataWritten();
  m_Ld.m_Playing[i] = 0;
  m_Ld.m_Time[i] = 0.0f;
  m_Ld.m_LoopCount[i] = 0;
  m_Ld.m_Direction[i] = 0;
  m_Ld.m_Mode[i] = kModeOnce;
}

// Collects clips whose weight the next frame has to take to zero. A full list drops the id after
// the assert and does not write past the array.
void BaseMesh::AddToStopList(int32_t iAnimId) {
  QEB_ASSERT(m_AnimsToStopCount < kAnimStopQty);
  if (m_AnimsToStopCount < kAnimStopQty) m_AnimsToStop[m_AnimsToStopCount++] = iAnimId;
}

XAnimClipLibrary* BaseMesh::ResolveDescriptor() {
  XGraphicalResourceManager* pGrm = XGraphicalResourceManager::c_pTheInstance;
  XBaseResourceDescriptor* pDescriptor = pGrm ? pGrm->FindDescriptor(m_Ld.m_Resource) : nullptr;
  // Cleared before the check, so that a failed lookup does not leave the previous resource's clip
  // names and lengths in use.
  m_pClipLibrary = nullptr;
  if (pDescriptor && pDescriptor->GetClass()->IsKindOf(&XMeshDescriptor::c_class))
    m_pClipLibrary = static_cast<XMeshDescriptor*>(pDescriptor)->FindGraphObject();
  return m_pClipLibrary;
}

// Falls back to a plain BaseMesh when the factory gives nothing or an object of another class. The
// child starts hidden, so the caller has to show it once it is set up.
QebPtr<BaseMesh> BaseMesh::CreateChild(TaskObject* pParent, const char* pszWhat) {
  QebPtr<TaskObject> pObject = FlowCreateTaskObject(CLSID_BaseMesh, pszWhat);
  QebPtr<BaseMesh> pMesh = (pObject && pObject->GetClass()->IsKindOf(&BaseMesh::c_class))
                               ? static_cast<BaseMesh*>(pObject.Get())
                               : new BaseMesh;
  pParent->AddChild(pMesh.Get());
  pMesh->SetVisible(false);
  return pMesh;
}

// Works from the logical placement and the resource's rest pose, so it needs no instance and
// ignores the playing clips; GetLocatorTransform gives the posed locator instead. On failure the
// output is zero.
bool BaseMesh::GetLocatorPosition(const char* pszLocator, float afOut[3]) const {
  afOut[0] = afOut[1] = afOut[2] = 0.0f;
  XMatrix43f mRest;
  if (!MeshLocator::FindRestTransform(m_Ld.m_Resource, pszLocator, mRest)) return false;
  MeshLocator::WorldPosition(m_Ld.m_Position, m_Ld.m_Rotation, m_Ld.m_Scale, mRest, afOut);
  return true;
}

// The child leaves any other parent and hangs at the parent's locator; with
// bCopyAnims it then takes the parent's animation state.
HRESULT BaseMesh::HangInstance(XResourceInstance* pParent, XResourceInstance* pChild, const char* pszLocator,
                               bool bCopyAnims) {
  // A child that already hangs from this parent is not attached again, so another locator name has
  // no effect on it. A child coming from elsewhere leaves its old parent before the attach is
  // tried, and does not go back when that fails.
  if (pChild->GetOwner() != pParent) {
    if (XResourceInstance* pOld = pChild->GetOwner()) pOld->DetachChild(pChild);
    const HRESULT hr = pParent->AttachChild(pChild, pszLocator);
    QEB_ASSERT(hr >= 0);
    if (hr < 0) return hr;
  }
  return bCopyAnims ? CopyAnimations(pParent, pChild) : 0;
}

// Hangs pChild from this mesh, while AttachToMeshInstance hangs this mesh from pParent. Both need
// live instances, which a newly set-up mesh does not have until a GraphicalUpdate has created one.
HRESULT BaseMesh::AttachMeshInstance(XResourceInstance* pChild, const char* pszLocator, bool bCopyAnims) {
  if (m_pInstance == nullptr) {
    QEB_ASSERT(m_pInstance != nullptr && "No mesh to attach to");
    return E_FAIL;
  }
  if (pChild == nullptr) {
    QEB_ASSERT(pChild != nullptr && "No mesh to attach");
    return E_FAIL;
  }
  return HangInstance(m_pInstance, pChild, pszLocator, bCopyAnims);
}

HRESULT BaseMesh::AttachBaseMesh(BaseMesh* pChild, const char* pszLocator, bool bCopyAnims) {
  return AttachMeshInstance(pChild != nullptr ? pChild->m_pInstance : nullptr, pszLocator, bCopyAnims);
}

HRESULT BaseMesh::AttachToMeshInstance(XResourceInstance* pParent, const char* pszLocator, bool bCopyAnims) {
  if (pParent == nullptr) {
    QEB_ASSERT(pParent != nullptr && "No mesh to attach to");
    return E_FAIL;
  }
  if (m_pInstance == nullptr) {
    QEB_ASSERT(m_pInstance != nullptr && "Our mesh does not exist yet");
    return E_FAIL;
  }
  return HangInstance(pParent, m_pInstance, pszLocator, bCopyAnims);
}

HRESULT BaseMesh::AttachToBaseMesh(BaseMesh* pParent, const char* pszLocator, bool bCopyAnims) {
  return AttachToMeshInstance(pParent != nullptr ? pParent->m_pInstance : nullptr, pszLocator, bCopyAnims);
}

HRESULT BaseMesh::AttachParticleEffect(BaseParticleEffect* pEffect, const char* pszLocator, bool bFlip) {
  if (pEffect == nullptr) {
    QEB_ASSERT(pEffect != nullptr && "No Particle to attach");
    return E_FAIL;
  }
  pEffect->AttachToMesh(this, pszLocator, 0.0f, bFlip ? 1 : 0, 0);
  return 0;
}

// Does nothing for a mesh without an instance or one that hangs from nothing.
void BaseMesh::DetachMeshInstance() {
  if (m_pInstance != nullptr)
    if (XResourceInstance* pParent = m_pInstance->GetOwner()) pParent->DetachChild(m_pInstance);
}

HRESULT BaseMesh::CopyAnimations(XResourceInstance* pFrom, XResourceInstance* pTo) {
  if (pFrom == nullptr || pTo == nullptr) {
    QEB_ASSERT(false && "No mesh");
    return E_FAIL;
  }
  // Only skeletal clips have a state to take: flip-books and other
  // instances keep their own.
  auto Skeletal = [](XResourceInstance* p) -> IXAnimInstance* {
    if (p->GetResourceType() != kRDT_Mesh) return nullptr;
    auto* pMesh = static_cast<XMeshInstance*>(p);
    return pMesh->UsesPaperClips() ? nullptr : pMesh->GetAnimInstance();
  };
  IXAnimInstance* pSource = Skeletal(pFrom);
  IXAnimInstance* pTarget = Skeletal(pTo);
  if (pSource == nullptr || pTarget == nullptr) return E_FAIL;
  const uint32_t uClips = static_cast<XMeshInstance*>(pFrom)->GetAnimationCount();
  // Clips are matched by index alone, so the counts must agree; a mismatch is refused before the
  // target is touched.
  if (uClips != static_cast<XMeshInstance*>(pTo)->GetAnimationCount()) return E_FAIL;
  pTarget->SetTime(pSource->GetTime());
  for (uint32_t n = 0; n < uClips; ++n) {
    const AnimClipState* pState = pSource->GetClipState(n);
    if (pState == nullptr) continue;
    pTarget->SetClipWeight(n, pState->fWeight);
    pTarget->SetClipTime(n, pState->fTimeOffset, pState->fSpeed);
  }
  return 0;
}

// Finds the named node in the instance's graph, checks that it is a shader instance, and asks that
// for the parameter. Null covers a missing instance, shader or parameter. A caller that keeps the
// result adds its own reference.
XUniform* BaseMesh::FindShaderParameter(const char* pszShader, const char* pszParameter) const {
  if (m_pInstance == nullptr || m_pInstance->GetResourceType() != kRDT_Mesh) return nullptr;
  XContainer* pRoot = static_cast<XMeshInstance*>(m_pInstance)->GetRootNode();
  XContainer* pFound = pRoot != nullptr ? XSearchAction::FindNamed(pRoot, pszShader) : nullptr;
  if (pFound == nullptr || !pFound->GetClass()->IsKindOf(&XPsShaderInstance::c_class)) return nullptr;
  return QebFindShaderUniform(static_cast<XPsShaderInstance*>(pFound), pszParameter);
}

// The block has room for one parameter: a new record replaces the last one, and a restore brings
// back just that. The value kColourBinding marks a colour binding in place of a number.
void BaseMesh::RecordShaderParameter(const char* pszShader, const char* pszParameter, float fValue) {
  MarkLogicalDataWritten();
  QEB_ASSERT(QebStrlen(pszShader) < sizeof(m_Ld.m_ShaderName) - 1);
  QEB_ASSERT(QebStrlen(pszParameter) < sizeof(m_Ld.m_ParamName) - 1);
  CopyText(m_Ld.m_ShaderName, sizeof(m_Ld.m_ShaderName), pszShader);
  CopyText(m_Ld.m_ParamName, sizeof(m_Ld.m_ParamName), pszParameter);
  m_Ld.m_ParamValue = fValue;
}

void BaseMesh::SetShaderFloat(const char* pszShader, const char* pszParameter, float fValue) {
  RecordShaderParameter(pszShader, pszParameter, fValue);
  if (m_pInstance == nullptr) return;
  // Searches with the stored copies, so the live lookup and a later ApplyShaderParameter use the
  // same names, even when one was cut to its field.
  XUniform* pParam = FindShaderParameter(m_Ld.m_ShaderName, m_Ld.m_ParamName);
  QEB_ASSERT(pParam);
  if (pParam != nullptr && pParam->GetClass()->IsKindOf(&XUniformFloat::c_class))
    static_cast<XUniformFloat*>(pParam)->SetValue(fValue);
}

void BaseMesh::BindShaderColour(const char* pszShader, const char* pszParameter) {
  RecordShaderParameter(pszShader, pszParameter, kColourBinding);
  // The old binding goes first, even when there is no instance to bind anew; otherwise
  // SetShaderColour would go on writing to the earlier parameter. The member is emptied before the
  // release so that it does not point at a released object.
  if (XUniformVector4f* pOld = m_pColourParam) {
    m_pColourParam = nullptr;
    pOld->Release();
  }
  if (m_pInstance == nullptr) return;
  XUniform* pParam = FindShaderParameter(m_Ld.m_ShaderName, m_Ld.m_ParamName);
  QEB_ASSERT(pParam);
  if (pParam != nullptr && pParam->GetClass()->IsKindOf(&XUniformVector4f::c_class)) {
    m_pColourParam = static_cast<XUniformVector4f*>(pParam);
    m_pColourParam->AddRef();
  }
}

// Red, green and blue are limited to 0..1 while alpha is kept as given: (1.5, -0.2, 0.5, 2) is
// stored as (1, 0, 0.5, 2). The block gets the colour even when nothing is bound, so a later
// ApplyShaderParameter can send it.
void BaseMesh::SetShaderColour(float r, float g, float b, float a) {
  MarkLogicalDataWritten();
  auto Unit = [](float f) { return f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f); };
  m_Ld.m_ShaderColour[0] = Unit(r);
  m_Ld.m_ShaderColour[1] = Unit(g);
  m_Ld.m_ShaderColour[2] = Unit(b);
  m_Ld.m_ShaderColour[3] = a;
  if (m_pColourParam != nullptr) m_pColourParam->SetValue(m_Ld.m_ShaderColour);
}

// After a restore (or a new instance) the recorded parameter reaches the
// instance again; the block is only read.
void BaseMesh::ApplyShaderParameter() {
  if (XUniformVector4f* pOld = m_pColourParam) {
    m_pColourParam = nullptr;
    pOld->Release();
  }
  if (m_pInstance == nullptr || m_Ld.m_ShaderName[0] == '\0' || m_Ld.m_ParamName[0] == '\0') return;
  XUniform* pParam = FindShaderParameter(m_Ld.m_ShaderName, m_Ld.m_ParamName);
  if (pParam == nullptr) return;
  // An exact comparison with the marker decides between colour and number, so a plain float
  // parameter cannot use that value itself.
  if (m_Ld.m_ParamValue == kColourBinding) {
    if (pParam->GetClass()->IsKindOf(&XUniformVector4f::c_class)) {
      m_pColourParam = static_cast<XUniformVector4f*>(pParam);
      m_pColourParam->AddRef();
      m_pColourParam->SetValue(m_Ld.m_ShaderColour);
    }
  } else if (pParam->GetClass()->IsKindOf(&XUniformFloat::c_class)) {
    static_cast<XUniformFloat*>(pParam)->SetValue(m_Ld.m_ParamValue);
  }
}

void BaseMesh::DropShaderConstant() {
  m_ShaderConstantHash = 0;
  if (XUniform* p = m_pShaderConstant) {
    m_pShaderConstant = nullptr;
    p->Release();
  }
}

void BaseMesh::SetShaderConstant(const char* pszName, int32_t iValue) {
  if (m_pInstance == nullptr || m_pInstance->GetResourceType() != kRDT_Mesh || pszName == nullptr) return;
  const uint32_t uHash = HashName(pszName);
  // The name's hash stands for the last search, including one that found nothing: the hash is
  // stored before the search, and repeated calls with a missing name then skip it. Creating or
  // releasing an instance resets the hash, so a new graph is searched afresh.
  if (uHash != m_ShaderConstantHash) {
    DropShaderConstant();
    m_ShaderConstantHash = uHash;
    XContainer* pRoot = static_cast<XMeshInstance*>(m_pInstance)->GetRootNode();
    XContainer* pFound = pRoot != nullptr ? XSearchAction::FindNamed(pRoot, pszName) : nullptr;
    if (pFound != nullptr && pFound->GetClass()->IsKindOf(&XUniform::c_class)) {
      m_pShaderConstant = static_cast<XUniform*>(pFound);
      m_pShaderConstant->AddRef();
    }
  }
  // The programs read their constants as floats: the whole number goes in
  // exactly (every int32 up to 2^24 in size is a float).
  if (m_pShaderConstant != nullptr && m_pShaderConstant->GetClass()->IsKindOf(&XUniformFloat::c_class))
    static_cast<XUniformFloat*>(m_pShaderConstant)->SetValue(static_cast<float>(iValue));
}

// Visits the shader instances found under the root. One that already has a polygon offset gets the
// new values in place, so repeated calls do not pile up states; the others get a state of their
// own.
void BaseMesh::SetPolygonOffset(float fUnits, float fFactor) {
  if (m_pInstance == nullptr || m_pInstance->GetResourceType() != kRDT_Mesh) return;
  XContainer* pRoot = static_cast<XMeshInstance*>(m_pInstance)->GetRootNode();
  if (pRoot == nullptr) return;
  IXUnknown* pUnknown = XSearchAction::c_class.CreateInstance();
  if (pUnknown == nullptr) return;
  // Holds the search action while its results are read; the matching release therefore comes after
  // the loop.
  pUnknown->AddRef();
  auto* pSearch = static_cast<XSearchAction*>(static_cast<IXAction*>(pUnknown));
  pSearch->SetSearchClass(&XPsShaderInstance::c_class);
  pSearch->Apply(pRoot);
  for (uint32_t i = 0; i < pSearch->GetTypeResultCount(); ++i) {
    auto* pShader = static_cast<XPsShaderInstance*>(pSearch->GetTypeResult(i));
    XPolygonOffset* pPolyOffset = nullptr;
    for (uint32_t n = 0; n < XSListCount(pShader->m_ShaderAttributes); ++n) {
      XContainer* pState = XSListEntry(pShader->m_ShaderAttributes, n);
      if (pState != nullptr && pState->GetClass()->IsKindOf(&XPolygonOffset::c_class)) {
        pPolyOffset = static_cast<XPolygonOffset*>(pState);
        break;
      }
    }
    if (pPolyOffset != nullptr) {
      pPolyOffset->SetZOffset(fUnits);
      pPolyOffset->SetZSlopeScale(fFactor);
      continue;
    }
    pPolyOffset = XSNewContainer<XPolygonOffset>();
    QEB_ASSERT(pPolyOffset != NULL);
    if (pPolyOffset == nullptr) continue;
    pPolyOffset->SetZOffset(fUnits);
    pPolyOffset->SetZSlopeScale(fFactor);
    XShader::SetAttribute(pShader, pPolyOffset);
    pPolyOffset->Release();
  }
  pUnknown->Release();
}

// Applies to paper-clip meshes alone. The two kinds of shader take attributes through different
// functions, so the class is tested first; any other kind is left as it is. The release gives up
// this method's own reference in each case.
void BaseMesh::DisableFaceCulling() {
  IXPaperClipInstance* pPaper = PaperClip();
  XContainer* pShader = pPaper != nullptr ? pPaper->GetShader() : nullptr;
  if (pShader == nullptr) return;
  XCullFace* pCull = XSNewContainer<XCullFace>();
  if (pCull == nullptr) return;
  pCull->SetCullMode(kCullModeOff);
  if (pShader->GetClass()->IsKindOf(&XSimpleShader::c_class))
    XSimpleShader::SetAttribute(static_cast<XSimpleShader*>(pShader), pCull);
  else if (pShader->GetClass()->IsKindOf(&XPsShaderInstance::c_class))
    XShader::SetAttribute(pShader, pCull);
  pCull->Release();
}

// The common gate of the paper-node methods: null without an instance, for one that is not a mesh,
// and for a skeletal mesh. Each caller turns that null into its own failure value.
IXPaperClipInstance* BaseMesh::PaperClip() const {
  if (m_pInstance == nullptr || m_pInstance->GetResourceType() != kRDT_Mesh) return nullptr;
  auto* pMesh = static_cast<XMeshInstance*>(m_pInstance);
  return pMesh->UsesPaperClips() ? pMesh->GetPaperClipInstance() : nullptr;
}

bool BaseMesh::HasPaperClip() const { return PaperClip() != nullptr; }

int32_t BaseMesh::FindPaperNode(const char* pszName) const {
  IXPaperClipInstance* p = PaperClip();
  return p != nullptr && pszName != nullptr ? p->FindNode(pszName) : -1;
}

bool BaseMesh::GetPaperNodeTransform(int32_t iNode, XMatrix43f& rOut) const {
  IXPaperClipInstance* p = PaperClip();
  return p != nullptr && p->GetNodeTransform(iNode, &rOut) >= 0;
}

bool BaseMesh::GetPaperNodeTransform(const char* pszNode, XMatrix43f& rOut) const {
  const int32_t iNode = FindPaperNode(pszNode);
  return iNode >= 0 && GetPaperNodeTransform(iNode, rOut);
}

HRESULT BaseMesh::SetPaperNodeModifier(int32_t iNode, uint32_t uModifier, float fX, float fY, float fAngle,
                                       uint32_t uColour) {
  // Refused here as the paper-clip instance would refuse it, so that no
  // caller relies on the instance to catch it.
  if (uModifier >= XPaperClipInstance::kMaxModifiers) {
    QEB_ASSERT(uModifier < XPaperClipInstance::kMaxModifiers && "Invalid Modifier ID");
    return E_FAIL;
  }
  // The negative test has to come before the cast, since -1 as an unsigned number would be a huge
  // index.
  if (iNode < 0 || static_cast<uint32_t>(iNode) >= XPaperClipInstance::kMaxNodes) {
    QEB_ASSERT(iNode >= 0 && static_cast<uint32_t>(iNode) < XPaperClipInstance::kMaxNodes && "NodeID < 64");
    return E_FAIL;
  }
  IXPaperClipInstance* p = PaperClip();
  return p != nullptr ? p->SetNodeModifier(iNode, uModifier, fX, fY, fAngle, uColour) : E_FAIL;
}

HRESULT BaseMesh::SetPaperNodeModifier(const char* pszNode, uint32_t uModifier, float fX, float fY, float fAngle,
                                       uint32_t uColour) {
  const int32_t iNode = FindPaperNode(pszNode);
  return iNode >= 0 ? SetPaperNodeModifier(iNode, uModifier, fX, fY, fAngle, uColour) : E_FAIL;
}

void BaseMesh::ClearPaperNodeModifiers() {
  if (IXPaperClipInstance* p = PaperClip()) p->ClearNodeModifiers();
}

HRESULT BaseMesh::SetPaperShader(XContainer* pShader) {
  return PaperClip() != nullptr ? static_cast<XMeshInstance*>(m_pInstance)->SetPaperShader(pShader) : E_FAIL;
}

HRESULT BaseMesh::SetPaperTexture(XImage* pTexture) {
  return PaperClip() != nullptr ? static_cast<XMeshInstance*>(m_pInstance)->SetPaperTexture(pTexture) : E_FAIL;
}

uint32_t BaseMesh::HashName(const char* pszName) {
  return NodeTransformElement::HashName(pszName != nullptr ? pszName : "");
}

// Gives the locator as the clips pose it now. The chain of nodes is kept between calls and bound
// again when the root or the name changes or m_bLocatorStale is set.
bool BaseMesh::GetLocatorTransform(const char* pszLocator, XMatrix43f& rOut) {
  if (m_pInstance == nullptr || m_pInstance->GetResourceType() != kRDT_Mesh || pszLocator == nullptr) return false;
  auto* pMesh = static_cast<XMeshInstance*>(m_pInstance);
  XGroup* pRoot = pMesh->GetRootGroup();
  if (pRoot == nullptr) return false;
  const uint32_t h = HashName(pszLocator);
  const bool bBound = !m_Locator.GetChain().empty() && m_Locator.GetChain().front().Get() == pRoot &&
                      m_Locator.GetHash() == h;
  if (m_bLocatorStale || !bBound) {
    // A name that was not found is remembered by its hash, so asking again each frame does not
    // search the graph again. The stale flag overrides this, because the graph may have gained the
    // locator since.
    if (!m_bLocatorStale && h == m_MissingLocatorHash) return false;
    m_bLocatorStale = false;
    m_Locator.Reset();
    if (m_Locator.Bind(pRoot, pszLocator) < 0) {
      m_MissingLocatorHash = h;
      return false;
    }
    m_MissingLocatorHash = NodeTransformElement::kNoHash;
  }
  // The root group's transform is the instance's placement as the renderer
  // has it (a matrix given whole for an instance hung from another), so it
  // is read from the instance; the groups below it, as the clips pose them
  // now, from the chain.
  XMatrix43f mPlacement;
  if (pMesh->GetNodeMatrix(mPlacement) < 0) mPlacement = XMatrix43f::c_Identity;
  XMatrix43f mBelow;
  // Starts at index 1 to leave out the root group, whose transform is taken from the instance;
  // counting it here as well would apply the placement twice.
  m_Locator.GetTransform(mBelow, 1);
  rOut.SetProduct(mBelow, mPlacement);
  return true;
}

// Scale has to go before the axis and angle are taken: a row (2, 0, 0) becomes (1, 0, 0). A row of
// almost no length stays as it is, which avoids dividing by zero.
void BaseMesh::RotationAxisAngle(const XMatrix43f& m, float afAxisAngle[4]) {
  // The rows without their scale.
  XVector3f rows[3] = {{m.m11, m.m12, m.m13}, {m.m21, m.m22, m.m23}, {m.m31, m.m32, m.m33}};
  for (XVector3f& row : rows)
    if (const float fLength = row.Length(); fLength > 1.0e-12f) row = row / fLength;
  XMatrix3f turn;
  turn.Set(rows[0].x, rows[0].y, rows[0].z, rows[1].x, rows[1].y, rows[1].z, rows[2].x, rows[2].y, rows[2].z);
  XVector3f axis;
  float fAngle = 0.0f;
  turn.GetAxisAngle(axis, fAngle);
  // No turn: about z, by nothing.
  if (fAngle == 0.0f) axis.Set(0.0f, 0.0f, 1.0f);
  afAxisAngle[0] = axis.x;
  afAxisAngle[1] = axis.y;
  afAxisAngle[2] = axis.z;
  afAxisAngle[3] = fAngle;
}

// The class is tested before the cast because any entity may be passed in. On false the outputs
// are left untouched.
bool BaseMesh::QueryEffectLocator(BaseEntity* pEntity, const char* pszLocator, float afPosition[3],
                                  float afAxisAngle[4]) {
  if (pEntity == nullptr || !pEntity->GetClass()->IsKindOf(&BaseMesh::c_class)) return false;
  XMatrix43f m;
  if (!static_cast<BaseMesh*>(pEntity)->GetLocatorTransform(pszLocator, m)) return false;
  afPosition[0] = m.m41;
  afPosition[1] = m.m42;
  afPosition[2] = m.m43;
  RotationAxisAngle(m, afAxisAngle);
  return true;
}

// Prefers the instance's own matrix, which for a mesh hung from another differs from the position
// in the block. The result can therefore depend on whether an instance exists.
void BaseMesh::GetWorldPosition(float afOut[3]) const {
  XMatrix43f m;
  if (m_pInstance != nullptr && m_pInstance->GetResourceType() == kRDT_Mesh &&
      static_cast<XMeshInstance*>(m_pInstance)->GetNodeMatrix(m) >= 0) {
    afOut[0] = m.m41;
    afOut[1] = m.m42;
    afOut[2] = m.m43;
    return;
  }
  for (int i = 0; i < 3; ++i) afOut[i] = m_Ld.m_Position[i];
}

// The instance answers when there is one, otherwise the resource's descriptor, so an id can be had
// before anything is created.
int32_t BaseMesh::GetAnimID(const char* pszName) const {
  if (m_pInstance && m_pInstance->GetResourceType() == kRDT_Mesh) {
    uint32_t uIndex = 0;
    return static_cast<XMeshInstance*>(m_pInstance)->FindAnimation(pszName, &uIndex) >= 0
               ? static_cast<int32_t>(uIndex)
               : kInvalidAnimID;
  }
  XGraphicalResourceManager* pGrm = XGraphicalResourceManager::c_pTheInstance;
  XBaseResourceDescriptor* pDescriptor = pGrm ? pGrm->FindDescriptor(m_Ld.m_Resource) : nullptr;
  QEB_ASSERT(pDescriptor);
  if (!pDescriptor || !pDescriptor->GetClass()->IsKindOf(&XMeshDescriptor::c_class)) return kInvalidAnimID;
  uint32_t uIndex = 0;
  return static_cast<XMeshDescriptor*>(pDescriptor)->FindAnimation(pszName, &uIndex) >= 0
             ? static_cast<int32_t>(uIndex)
             : kInvalidAnimID;
}

// Goes straight to the instance and uses no channel, so nothing of it is saved or restored with
// the block.
void BaseMesh::PlayInstanceAnimation(int32_t iAnimId, float fTime, float fWeight) {
  if (m_pInstance && m_pInstance->GetResourceType() == kRDT_Mesh && iAnimId >= 0)
    static_cast<XMeshInstance*>(m_pInstance)->PlayAnimation(static_cast<uint32_t>(iAnimId), fTime, fWeight);
}

// The id is the clip's index in the library, found by an exact, case-sensitive comparison. It
// depends on ResolveDescriptor having found a library.
int32_t BaseMesh::FindDescriptorAnimation(const char* pszName) const {
  if (m_pClipLibrary == nullptr || pszName == nullptr) return -1;
  const uint32_t uCount = m_pClipLibrary->GetLibraryInfo()->m_nClipCount;
  for (uint32_t i = 0; i < uCount; ++i)
    if (std::strcmp(m_pClipLibrary->GetClipInfo(i)->name.c_str(), pszName) == 0)
      return static_cast<int32_t>(i);
  return -1;
}

// Loads a channel but leaves it not playing; RestartAnimation sets it running, from time zero.
// Until a channel plays, UpdateChannels passes over it and PushAnimations does not pose it.
void BaseMesh::PlayAnimation(int32_t iAnimId, float fSpeed, bool bLoop, bool bOption, float fStartTime,
                             int32_t iMode, int32_t iDirection) {
  MarkLogicalDataWritten();
  if (iAnimId == kInvalidAnimID) {
    QEB_ASSERT(!"setting invalid anim ID");
    return;
  }
  // A clip keeps the channel it already has; otherwise the first one that is empty or not playing
  // is taken over. If the channels begin with clip 5 playing, empty, clip 7 playing, then clip 9
  // goes into the second and clip 7 back into the third.
  int32_t c = FindChannel(iAnimId);
  for (int32_t i = 0; c < 0 && i < BaseMeshLd::kChannels; ++i)
    if (m_Ld.m_AnimId[i] == kInvalidAnimID || m_Ld.m_Playing[i] == 0) c = i;
  if (c < 0) {
    QEB_ASSERT(!"ran out of anim channels");
    return;
  }
  m_Ld.m_AnimId[c] = iAnimId;
  m_Ld.m_Time[c] = fStartTime;
  m_Ld.m_Speed[c] = fSpeed;
  if (m_pClipLibrary == nullptr)
    QEB_ASSERT(!"NO WAY TO GET ANIMATION LENGTH!");
  else
    m_Ld.m_Length[c] = GetDescriptorAnimationLength(iAnimId);
  m_Ld.m_LoopCount[c] = 0;
  m_Ld.m_Playing[c] = 0;
  m_Ld.m_Direction[c] = iDirection;
  // bLoop overrides the mode passed in. The options keep the two flags as bits, so loop and
  // bOption together give 3; IsAnimationLooping reads bit 1, not the mode.
  m_Ld.m_Mode[c] = bLoop ? kModeLoop : iMode;
  m_Ld.m_ChannelOptions[c] = (bLoop ? 1u : 0u) | (bOption ? 2u : 0u);
}

// The returned id tells that the clip exists in the library, not that a channel was free for it.
int32_t BaseMesh::PlayAnimationByName(const char* pszName, float fSpeed, bool bLoop, bool bOption,
                                      float fStartTime, int32_t iMode, int32_t iDirection) {
  const int32_t iAnimId = FindDescriptorAnimation(pszName);
  if (iAnimId != kInvalidAnimID)
    PlayAnimation(iAnimId, fSpeed, bLoop, bOption, fStartTime, iMode, iDirection);
  return iAnimId;
}

// Returns the channel's index, not the animation id, and -1 for a clip that no channel holds.
int32_t BaseMesh::RestartAnimation(int32_t iAnimId) {
  MarkLogicalDataWritten();
  const int32_t c = FindChannel(iAnimId);
  if (c < 0) return -1;
  m_Ld.m_Playing[c] = 1;
  m_Ld.m_Time[c] = 0.0f;
  m_Ld.m_LoopCount[c] = 0;
  return c;
}

// The id is listed even when no channel holds it, because the instance may still be showing the
// clip; listing it once saves room in the fixed list. The channel keeps its id, so the clip can be
// restarted without being loaded again.
void BaseMesh::StopAnimation(int32_t iAnimId) {
  MarkLogicalDataWritten();
  bool bListed = false;
  for (uint32_t i = 0; i < m_AnimsToStopCount; ++i) bListed |= m_AnimsToStop[i] == iAnimId;
  if (!bListed) AddToStopList(iAnimId);
  const int32_t c = FindChannel(iAnimId);
  if (c < 0) return;
  m_Ld.m_Playing[c] = 0;
  m_Ld.m_Time[c] = 0.0f;
  m_Ld.m_LoopCount[c] = 0;
}

void BaseMesh::StopAnimationByName(const char* pszName) { StopAnimation(FindDescriptorAnimation(pszName)); }

void BaseMesh::ClearAnimation(bool bPlayIdle, int32_t iAnimId) {
  MarkLogicalDataWritten();
  if (iAnimId == kInvalidAnimID) return;
  // The instance stops all its clips at the next frame, not just this one; the channels still
  // playing are posed again in the same PushAnimations call.
  m_DirtyFlags |= kBaseMeshDirty_StopAll;
  const int32_t c = FindChannel(iAnimId);
  if (c >= 0) {
    ClearChannel(c);
    m_Ld.m_AnimId[c] = kInvalidAnimID;
    m_Ld.m_Speed[c] = 0.0f;
    m_Ld.m_Length[c] = 0.0f;
  }
  if (bPlayIdle) PlayIdleAnimation();
}

// Empties the id alone and raises no bit, so the channel is free for another clip while the
// instance is not told to stop this one.
void BaseMesh::ForgetAnimation(int32_t iAnimId) {
  MarkLogicalDataWritten();
  for (int32_t i = 0; i < BaseMeshLd::kChannels; ++i)
    if (m_Ld.m_AnimId[i] == iAnimId) m_Ld.m_AnimId[i] = kInvalidAnimID;
}

void BaseMesh::ResetAnimations() {
  MarkLogicalDataWritten();
  // StopAll halts the instance and ClearAnims then sets each clip to weight zero, so no remainder
  // of an old clip mixes into the next.
  m_DirtyFlags |= kBaseMeshDirty_ClearAnims | kBaseMeshDirty_StopAll;
  for (int32_t i = 0; i < BaseMeshLd::kChannels; ++i) {
    ClearChannel(i);
    m_Ld.m_AnimId[i] = kInvalidAnimID;
    m_Ld.m_Speed[i] = 0.0f;
    m_Ld.m_Length[i] = 0.0f;
  }
}

// Pausing sets the speed to zero while the channel goes on playing, so the instance holds the pose
// at fTime. SetAnimationSpeed lets it run on.
void BaseMesh::SetAnimationTime(float fTime, bool bPause, int32_t iAnimId) {
  const int32_t c = FindChannel(iAnimId);
  if (c < 0) return;
  SetLogical(m_Ld.m_Time[c], fTime);
  if (bPause) SetLogical(m_Ld.m_Speed[c], 0.0f);
}

void BaseMesh::SetAnimationSpeed(float fSpeed, int32_t iAnimId) {
  const int32_t c = FindChannel(iAnimId);
  if (c >= 0) SetLogical(m_Ld.m_Speed[c], fSpeed);
}

void BaseMesh::SetAnimationMode(int32_t iAnimId, int32_t iMode) {
  const int32_t c = FindChannel(iAnimId);
  if (c >= 0) SetLogical(m_Ld.m_Mode[c], iMode);
}

void BaseMesh::SetAnimationDirection(int32_t iAnimId, int32_t iDirection) {
  const int32_t c = FindChannel(iAnimId);
  if (c >= 0) SetLogical(m_Ld.m_Direction[c], iDirection);
}

// Turns an angle into half turns from 0 to 2, which phase-mode channels take as their clip time. A
// quarter turn back, -pi/2, becomes 3pi/2 and then 1.5. One full turn is added at most, so
// anything still outside is cut to the nearer limit: 7 radians give 2.23 and are stored as 2.
void BaseMesh::SetAnimationPhase(float fRadians) {
  float fPhase = (fRadians < 0.0f ? fRadians + XMath::kTwoPi : fRadians) / XMath::kPi;
  if (fPhase < 0.0f) fPhase = 0.0f;
  if (fPhase > 2.0f) fPhase = 2.0f;
  SetLogical(m_Ld.m_AnimPhase, fPhase);
}

bool BaseMesh::IsAnimationPlaying(int32_t iAnimId) const {
  const int32_t c = FindChannel(iAnimId);
  return c >= 0 && m_Ld.m_Playing[c] != 0;
}

bool BaseMesh::IsAnimationLooping(int32_t iAnimId) const {
  const int32_t c = FindChannel(iAnimId);
  return c >= 0 && (m_Ld.m_ChannelOptions[c] & 1u) != 0;
}

bool BaseMesh::IsAnyAnimationPlaying() const {
  for (int32_t i = 0; i < BaseMeshLd::kChannels; ++i)
    if (m_Ld.m_AnimId[i] != kInvalidAnimID && m_Ld.m_Playing[i] != 0) return true;
  return false;
}

bool BaseMesh::HasAnimations() const {
  for (int32_t i = 0; i < BaseMeshLd::kChannels; ++i)
    if (m_Ld.m_AnimId[i] != kInvalidAnimID) return true;
  return false;
}

float BaseMesh::GetAnimationTime(int32_t iAnimId) const {
  const int32_t c = FindChannel(iAnimId);
  return c >= 0 ? m_Ld.m_Time[c] : 0.0f;
}

int32_t BaseMesh::GetAnimationLoopCount(int32_t iAnimId) const {
  const int32_t c = FindChannel(iAnimId);
  return c >= 0 ? m_Ld.m_LoopCount[c] : 0;
}

int32_t BaseMesh::GetChannelAnimID(int32_t iAnimId) const { return FindChannel(iAnimId) >= 0 ? iAnimId : -1; }

float BaseMesh::GetAnimationTimeRemaining(int32_t iAnimId) const {
  const int32_t c = FindChannel(iAnimId);
  if (c < 0 || m_Ld.m_Playing[c] == 0) return 0.0f;
  return m_Ld.m_Direction[c] != 0 ? m_Ld.m_Time[c] : m_Ld.m_Length[c] - m_Ld.m_Time[c];
}

// Without a mesh instance the answer is a fixed number, not the clip's length. The channels use
// GetDescriptorAnimationLength, which does not depend on the instance.
float BaseMesh::GetInstanceAnimationLength(int32_t iAnimId) const {
  if (iAnimId == kInvalidAnimID) return 0.0f;
  if (m_pInstance && m_pInstance->GetResourceType() == kRDT_Mesh)
    return static_cast<XMeshInstance*>(m_pInstance)->GetAnimationLength(static_cast<uint32_t>(iAnimId));
  return 10.0f;
}

float BaseMesh::GetDescriptorAnimationLength(int32_t iAnimId) const {
  QEB_ASSERT(kInvalidAnimID != iAnimId);
  if (m_pClipLibrary == nullptr || iAnimId < 0 ||
      static_cast<uint32_t>(iAnimId) >= m_pClipLibrary->GetLibraryInfo()->m_nClipCount)
    return 0.0f;
  return m_pClipLibrary->GetClipInfo(static_cast<uint32_t>(iAnimId))->fLength;
}

float BaseMesh::GetDescriptorAnimationLength(const char* pszName) const {
  const int32_t iAnimId = FindDescriptorAnimation(pszName);
  return iAnimId == kInvalidAnimID ? 0.0f : GetDescriptorAnimationLength(iAnimId);
}

void BaseMesh::UpdateChannels(bool bAdvance) {
  for (int32_t i = 0; i < BaseMeshLd::kChannels; ++i) {
    if (m_Ld.m_AnimId[i] == kInvalidAnimID || m_Ld.m_Playing[i] == 0) continue;
    // A held clip (no speed, or led by the phase that stands still) writes
    // the same values: the block is marked only when a byte changes. A clip
    // played once clears its channel at its end, and that marks.
    const float fTimeWas = m_Ld.m_Time[i];
    const int32_t iLoopsWas = m_Ld.m_LoopCount[i];
    const int32_t iDirectionWas = m_Ld.m_Direction[i];
    AdvanceChannel(i, bAdvance);
    // Compares the time's bytes, not its value, because the block itself is compared and summed by
    // bytes.
    if (std::memcmp(&fTimeWas, &m_Ld.m_Time[i], sizeof fTimeWas) != 0 || iLoopsWas != m_Ld.m_LoopCount[i] ||
        iDirectionWas != m_Ld.m_Direction[i])
      MarkLogicalDataWritten();
  }
}

// Moves one channel by a tick. At speed 1 the time grows by 1/60, so a one-second clip reaches its
// end after about 60 ticks. The modes then decide how it goes on.
void BaseMesh::AdvanceChannel(int32_t i, bool bAdvance) {
  if (m_Ld.m_Mode[i] == kModePhase) {
    m_Ld.m_Time[i] = m_Ld.m_AnimPhase;
    return;
  }
  const float fSpeed = m_Ld.m_Speed[i];
  const float fDelta = bAdvance ? fSpeed * kStep : 0.0f;
  if (m_Ld.m_Direction[i] == 0)
    m_Ld.m_Time[i] += fDelta;
  else if (m_Ld.m_Direction[i] == 1)
    m_Ld.m_Time[i] -= fDelta;
  // A paused clip ends here, so one held exactly at its last frame is not taken for finished on
  // each tick.
  if (!(fSpeed > 0.0f)) return;
  const bool bForwards = m_Ld.m_Direction[i] == 0;
  const bool bAtEnd = bForwards ? m_Ld.m_Time[i] >= m_Ld.m_Length[i] : m_Ld.m_Time[i] <= 0.0f;
  if (!bAtEnd) return;
  switch (m_Ld.m_Mode[i]) {
    case kModeLoop:
      ++m_Ld.m_LoopCount[i];
      // Time beyond the end is dropped, not carried into the next round, so each loop starts
      // exactly at the clip's edge.
      m_Ld.m_Time[i] = bForwards ? 0.0f : m_Ld.m_Length[i];
      break;
    case kModePingPong:
      // Just the direction turns; the loop count stays. A time of 1.01 in a clip of length 1 is
      // kept, and the next tick at speed 1 brings it back to about 0.993.
      m_Ld.m_Direction[i] = bForwards ? 1 : 0;
      break;
    case kModeOnce:
      m_Ld.m_Time[i] = bForwards ? m_Ld.m_Length[i] : 0.0f;
      // The stop list takes the clip's weight off the instance, since the cleared channel is no
      // longer posed. The id stays in the channel, so the clip counts as known but not playing.
      AddToStopList(m_Ld.m_AnimId[i]);
      ClearChannel(i);
      break;
    default:
      break;
  }
}

// --- task -------------------------------------------------------------------

float BaseMesh::LogicUpdate(float fLogicalTime) {
  // Strictly later than the end: at the end time itself the fade has already reached zero, so
  // clearing it afterwards causes no jump. The -1 also lets SetPositionOffset accept a new offset.
  if (m_Ld.m_OffsetEnd != -1.0f && fLogicalTime > m_Ld.m_OffsetEnd) {
    MarkLogicalDataWritten();
    for (float& f : m_Ld.m_PositionOffset) f = 0.0f;
    m_Ld.m_OffsetStart = -1.0f;
    m_Ld.m_OffsetEnd = -1.0f;
  }
  UpdateChannels(true);
  return kStep;
}

BaseMesh::~BaseMesh() {
  if (XUniformVector4f* p = m_pColourParam) {
    m_pColourParam = nullptr;
    p->Release();
  }
  ReleaseInstance();
}

void BaseMesh::ReleaseInstance() {
  // This name tells which resource the live instance was made from. It is emptied with the
  // instance, so that PostRestoreSnapshot does not take an instance that is gone for a match.
  std::memset(m_InstanceResource, 0, sizeof(m_InstanceResource));
  // The locator's chain holds groups of this instance's graph.
  m_Locator.Reset();
  m_MissingLocatorHash = NodeTransformElement::kNoHash;
  DropShaderConstant();
  if (XResourceInstance* p = m_pInstance) {
    m_pInstance = nullptr;
    p->Release();
  }
  m_bReadyToSuspend = true;
}

bool BaseMesh::CreateInstance() {
  XGraphicalResourceManager* pGrm = XGraphicalResourceManager::c_pTheInstance;
  XResourceInstance* p = nullptr;
  const HRESULT hr = (pGrm && pGrm->IsInitialised())
                         ? pGrm->CreateInstance(m_Ld.m_Resource, p, m_Ld.m_Layer, false)
                         : E_FAIL;
  // A failure can still hand back an object, which is released here so that it does not leak.
  if (hr < 0 || !p) {
    if (p) p->Release();
    // Once per name: the loaded bundles do not hold it (or nothing is
    // loaded); the creation stays pending.
    static std::mutex s_Lock;
    static std::set<std::string> s_Said;
    const std::lock_guard<std::mutex> lock(s_Lock);
    if (s_Said.insert(m_Ld.m_Resource).second)
      QebPrintf("BaseMesh: no instance of '%s' in '%s' (0x%08X): the resource is not loaded\n",
                m_Ld.m_Resource, m_Ld.m_Layer, static_cast<uint32_t>(hr));
    return false;
  }
  m_pInstance = p;
  DropShaderConstant();
  // Kept apart from m_Ld.m_Resource because a restore can change the block's name while the old
  // instance is still alive.
  CopyText(m_InstanceResource, sizeof(m_InstanceResource), m_Ld.m_Resource);
  m_bReadyToSuspend = false;
  return true;
}

// Needs a live instance; GraphicalUpdate checks for one before the call. Only the parts whose bits
// are set are sent.
void BaseMesh::PushPlacement(uint32_t uFlags) {
  if (uFlags & kBaseMeshDirty_Position) {
    float afAt[3];
    GetDisplayPosition(LogicalNow(), afAt);
    m_pInstance->SetPosition(XVector3f{afAt[0], afAt[1], afAt[2]}, false);
  }
  if (uFlags & kBaseMeshDirty_Rotation)
    m_pInstance->SetRotation(XVector3f{m_Ld.m_Rotation[0], m_Ld.m_Rotation[1], m_Ld.m_Rotation[2]}, false);
  if (uFlags & kBaseMeshDirty_Scale)
    m_pInstance->SetScale(XVector3f{m_Ld.m_Scale[0], m_Ld.m_Scale[1], m_Ld.m_Scale[2]}, false);
  if (uFlags & kBaseMeshDirty_Visibility) m_pInstance->SetVisible(m_Ld.m_Visible != 0);
  if ((uFlags & kBaseMeshDirty_Colour) && m_pInstance->GetResourceType() == kRDT_Mesh) {
    auto* pMesh = static_cast<XMeshInstance*>(m_pInstance);
    if (pMesh->GetColourSet())
      pMesh->SetColour(m_Ld.m_Colour[0], m_Ld.m_Colour[1], m_Ld.m_Colour[2], m_Ld.m_Colour[3]);
  }
}

XMeshInstance* BaseMesh::AnimatedInstance() const {
  if (!m_pInstance || m_pInstance->GetResourceType() != kRDT_Mesh) return nullptr;
  auto* pMesh = static_cast<XMeshInstance*>(m_pInstance);
  return pMesh->IsAnimationReady() ? pMesh : nullptr;
}

void BaseMesh::PlayIdleAnimation() {
  XMeshInstance* pMesh = AnimatedInstance();
  if (!pMesh) return;
  // -1 means not looked up yet, -2 looked up and not found, and zero or more is the clip. The
  // lookup stores -2 first, so a mesh without an idle clip is searched once.
  if (m_IdleAnim == -1) {
    uint32_t uIndex = 0;
    m_IdleAnim = -2;
    if ((pMesh->UsesPaperClips() && pMesh->FindAnimation("Breathe", &uIndex) >= 0) ||
        pMesh->FindAnimation("Base", &uIndex) >= 0)
      m_IdleAnim = static_cast<int32_t>(uIndex);
  }
  if (m_IdleAnim >= 0) pMesh->PlayAnimation(static_cast<uint32_t>(m_IdleAnim), 0.0f, 1.0f);
}

// The order decides the result: stops first, the playing channels last. A clip stopped and
// restarted between two frames is on the stop list and in a playing channel; it goes to weight 0
// and then to 1.
void BaseMesh::PushAnimations(uint32_t uFlags) {
  XMeshInstance* pMesh = AnimatedInstance();
  if (!pMesh) return;
  const int64_t iClips = pMesh->GetAnimationCount();
  if (uFlags & kBaseMeshDirty_StopAll) pMesh->StopAnimation(-1);
  if (uFlags & kBaseMeshDirty_ClearAnims)
    for (int64_t i = 0; i < iClips; ++i) pMesh->PlayAnimation(static_cast<uint32_t>(i), 0.0f, 0.0f);
  // Ids come from checked blocks and the mesh's own library; one the
  // instance's library does not have is skipped rather than posed.
  for (uint32_t i = 0; i < m_AnimsToStopCount; ++i)
    if (m_AnimsToStop[i] >= 0 && m_AnimsToStop[i] < iClips)
      pMesh->PlayAnimation(static_cast<uint32_t>(m_AnimsToStop[i]), 0.0f, 0.0f);
  // Runs at each call whatever the bits say, since the channel times move with the ticks.
  for (int32_t c = 0; c < BaseMeshLd::kChannels; ++c) {
    const int32_t iId = m_Ld.m_AnimId[c];
    if (iId >= 0 && iId < iClips && m_Ld.m_Playing[c] != 0)
      pMesh->PlayAnimation(static_cast<uint32_t>(iId), m_Ld.m_Time[c], 1.0f);
  }
}

float BaseMesh::GraphicalUpdate(float) {
  uint32_t uFlags = m_DirtyFlags;
  // The release comes before the creation below, so a changed resource can swap its instance
  // within one frame.
  if (uFlags & kBaseMeshDirty_Release) {
    QEB_ASSERT(!m_bPreCreateMeshInstanceAndRetain);
    if (XMeshInstance* pMesh = AnimatedInstance()) pMesh->StopAnimation(-1);
    ReleaseInstance();
    uFlags &= ~static_cast<uint32_t>(kBaseMeshDirty_Release);
  }
  if (GetFlags() & kSuspended) {
    // A suspended mesh gives up its pending work. Resuming does not bring these bits back by
    // itself: they have to be raised again, as SetLayer and PostRestoreSnapshot do.
    m_DirtyFlags = kBaseMeshDirty_None;
    return 0.0f;
  }
  // Without an instance, creation and the pushes stay pending, and so does
  // the stop list.
  bool bCreated = false;
  // A new instance knows nothing of earlier pushes, so the whole placement is sent whatever had
  // changed. If the creation fails, its bit stays set and the next frame tries again.
  if ((uFlags & kBaseMeshDirty_Create) && (m_Ld.m_StateFlags & 3u) == 3u && !m_pInstance &&
      CreateInstance()) {
    uFlags = (uFlags & ~static_cast<uint32_t>(kBaseMeshDirty_Create)) | kBaseMeshDirty_Position |
             kBaseMeshDirty_Rotation | kBaseMeshDirty_Scale | kBaseMeshDirty_Colour |
             kBaseMeshDirty_Visibility;
    bCreated = true;
  }
  if (m_pInstance) {
    PushPlacement(uFlags);
    PushAnimations(uFlags);
    // After the stop-all that a new layer raises, so that a new instance
    // shows its idle clip.
    if (bCreated) PlayIdleAnimation();
    uFlags &= ~static_cast<uint32_t>(
        kBaseMeshDirty_Position | kBaseMeshDirty_Rotation | kBaseMeshDirty_Scale | kBaseMeshDirty_Colour |
        kBaseMeshDirty_Visibility | kBaseMeshDirty_ClearAnims | kBaseMeshDirty_StopAll);
    m_AnimsToStopCount = 0;
  }
  m_DirtyFlags = uFlags;
  return 0.0f;
}

void BaseMesh::ReleaseGraphics() {
  TaskObject::ReleaseGraphics();
  ReleaseInstance();
}

// The instance goes at the next frame, not here, unless the mesh was told to keep it.
void BaseMesh::Suspend() {
  if (!m_bPreCreateMeshInstanceAndRetain) m_DirtyFlags |= kBaseMeshDirty_Release;
  TaskObject::Suspend();
}

// Decided from logical state at the tick, never from the frame: the only
// work a suspension waits for is graphical (releasing the instance), which
// the next frame does whether or not the suspension has completed. So runs
// with and without instances, and at any number of ticks per frame, suspend
// at the same tick.
bool BaseMesh::IsReadyToSuspend() { return true; }

// --- snapshots ----------------------------------------------------------------

bool BaseMesh::IsBlockValid(const BaseMeshLd& ld) const {
  const int64_t iClipCount = m_pClipLibrary != nullptr ? m_pClipLibrary->GetLibraryInfo()->m_nClipCount
                                                       : int64_t{XAnimClipLibrary::kMaxCount} + 1;
  for (int32_t i = 0; i < BaseMeshLd::kChannels; ++i) {
    if (ld.m_AnimId[i] < -1 || ld.m_AnimId[i] >= iClipCount) return false;
    if (ld.m_Mode[i] < 0 || ld.m_Mode[i] > kModePhase) return false;
    if (ld.m_Direction[i] < 0 || ld.m_Direction[i] > 1) return false;
  }
  return Terminated(ld.m_OwnerName, sizeof(ld.m_OwnerName)) &&
         Terminated(ld.m_Resource, sizeof(ld.m_Resource)) && Terminated(ld.m_Layer, sizeof(ld.m_Layer)) &&
         Terminated(ld.m_ShaderName, sizeof(ld.m_ShaderName)) &&
         Terminated(ld.m_ParamName, sizeof(ld.m_ParamName));
}

uint32_t BaseMesh::GetDataSize() { return m_bHasLogicalData ? kBlockSize + TaskObject::GetDataSize() : 0; }

// The mesh's block comes first and the base class's data right behind it. The size, stream,
// restore, compare and member-name methods rely on the same order, so they have to be changed
// together.
uint32_t BaseMesh::SaveData(uint8_t* pOut) {
  if (!m_bHasLogicalData) return 0;
  const uint32_t uOwn = LogicalData::SaveBlock("BaseMesh", pOut, &m_Ld, kBlockSize);
  return uOwn + TaskObject::SaveData(pOut + uOwn);
}

void BaseMesh::StreamData(TickSums::Stream& rStream) {
  if (!m_bHasLogicalData) return;
  rStream.Add(&m_Ld, kBlockSize);
  TaskObject::StreamData(rStream);
}

uint32_t BaseMesh::RestoreData(const uint8_t* pIn) {
  if (!m_bHasLogicalData) return 0;
  uint32_t uRuns = 0;
  const uint8_t* pBlock =
      LogicalData::CheckBlockDesync("BaseMesh", &m_Ld, pIn, kBlockSize, IsDesyncReported(), &uRuns);
  // A block the mesh already holds needs neither the check nor the copy
  // (most meshes stand still from one tick to the next).
  if (std::memcmp(&m_Ld, pBlock, kBlockSize) == 0) return kBlockSize + TaskObject::RestoreData(pIn + kBlockSize);
  // A block from a replay or a peer is checked whole before it is used.
  BaseMeshLd incoming;
  // Copied to a local block first: the incoming bytes need not be aligned for the struct, and m_Ld
  // stays whole if the check refuses them.
  std::memcpy(&incoming, pBlock, kBlockSize);
  if (IsBlockValid(incoming))
    std::memcpy(&m_Ld, &incoming, kBlockSize);
  else
    QEB_ASSERT(!"BaseMesh: restored block refused");
  // A refused block still counts as read, so the base class finds its data at the right place.
  return kBlockSize + TaskObject::RestoreData(pIn + kBlockSize);
}

uint32_t BaseMesh::CompareData(const uint8_t* pThis, const uint8_t* pOther, uint32_t* pDifferences,
                               uint32_t uFrame) {
  if (!m_bHasLogicalData) return 0;
  const uint32_t uOwn =
      LogicalData::CompareBlock("BaseMesh", pThis, pOther, kBlockSize, true, pDifferences, uFrame);
  return uOwn + TaskObject::CompareData(pThis + uOwn, pOther + uOwn, pDifferences, uFrame);
}

std::string BaseMesh::GetDataMemberName(uint32_t uOffset) {
  if (uOffset < kBlockSize) return "BaseMesh::m_Ld";
  return TaskObject::GetDataMemberName(uOffset - kBlockSize);
}

uint32_t BaseMesh::GetDataChecksum() {
  // The sum is used again as long as the block's bytes equal the copy it was made from. No writer
  // has to announce a change, at the cost of one comparison per call.
  if (m_bHashKept && std::memcmp(&m_HashedLd, &m_Ld, kBlockSize) == 0) return m_HashedSum;
  m_HashedSum = LogicalData::Checksum(&m_Ld, kBlockSize);
  std::memcpy(&m_HashedLd, &m_Ld, kBlockSize);
  m_bHashKept = true;
  return m_HashedSum;
}

void BaseMesh::GetChecksumText(std::string& strOut) {
  TaskObject::GetChecksumText(strOut);
  char sz[16];
  std::snprintf(sz, sizeof(sz), " %08x ", GetDataChecksum());
  strOut += sz;
}

// Works out afresh what the instance needs to match the restored block. The copy taken here proves
// at the end that the block was only read; a change would make this run differ from the one the
// snapshot came from.
void BaseMesh::PostRestoreSnapshot() {
  BaseMeshLd kept;
  std::memcpy(&kept, &m_Ld, kBlockSize);
  m_DirtyFlags = kBaseMeshDirty_None;
  // Starts the suspension over. It follows the reset of the flags because Suspend may raise the
  // release bit, which the reset would wipe out.
  if (GetFlags() & kSuspended) {
    TaskObject::Resume();
    Suspend();
  }
  if (m_Ld.m_StateFlags & 2u) {
    const bool bInstance = HasMeshInstance();
    if (bInstance)
      m_DirtyFlags |= 0x7c;
    else if (m_Ld.m_StateFlags & 1u)
      m_DirtyFlags |= 0x7d;
    // The live instance shows another resource than the restored block names, so it is replaced at
    // the next frame.
    if (std::strncmp(m_Ld.m_Resource, m_InstanceResource, sizeof(m_InstanceResource)) != 0)
      m_DirtyFlags |= kBaseMeshDirty_Create | kBaseMeshDirty_Release;
    // The channels are not stepped again here: the block already holds the
    // restored tick's result, and a restore must leave it as it came.
    m_DirtyFlags |= kBaseMeshDirty_ClearAnims;
    ApplyShaderParameter();
  } else if (HasMeshInstance()) {
    // The restored state dates from before a layer was set, when there was no instance to show;
    // the one that exists now has to go.
    QEB_ASSERT(!m_bPreCreateMeshInstanceAndRetain);
    m_DirtyFlags = kBaseMeshDirty_Release;
  }
  if (std::memcmp(&kept, &m_Ld, kBlockSize) != 0)
    QEB_ASSERT(!"Logical data has changed within a PostRestoreSnapshot");
}
