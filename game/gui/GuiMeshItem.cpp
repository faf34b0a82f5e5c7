/*
 * Shows a mesh resource as a GUI item. Setters mostly record wishes (mesh name, animation, pose, a
 * shader value), and Submit carries them out: Prepare creates the instance if needed, then the
 * queued uniform, the matrix and the requested animation follow. The instance can vanish whenever
 * the item is hidden or its resources are released, so each method that uses it must cope with
 * null, and animation ids are valid only for the instance that gave them.
 */
#include "game/gui/GuiMeshItem.h"

#include <cmath>

#include "game/gui/GuiData.h"
#include "game/gui/GuiInstance.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xrm/XMeshInstance.h"
#include "qeb/xrm/XResourceInstance.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPsShaderInstance.h"
#include "qeb/xs/XSearchAction.h"
#include "qeb/xs/XUniform.h"

namespace Gui {

namespace {

// The factor of a description's scale: its reciprocal. A scale of 0 or
// one that is not finite keeps the item size.
float MeshItemFactor(float fScale) { return std::isfinite(fScale) && fScale != 0.0f ? 1.0f / fScale : 1.0f; }

}  // namespace

MeshItemImpl::MeshItemImpl(Data* pReader) : BaseItemImpl(pReader) {
  if (pReader == nullptr) return;
  const float fScaleX = pReader->ReadFloat();
  const float fScaleY = pReader->ReadFloat();
  m_Factors = Point(MeshItemFactor(fScaleX), MeshItemFactor(fScaleY));
  // The animation name follows the mesh name in the block, so it is read only if the mesh name
  // was.
  if (m_MeshName.ReadSizedFromDescription(*pReader)) m_RequestedAnim.ReadSizedFromDescription(*pReader);
}

MeshItemImpl::~MeshItemImpl() { DropInstance(); }

BaseItemImpl* MeshItemImpl::Factory(Data* pReader) { return new MeshItemImpl(pReader); }

// The playing id belongs to the instance and goes with it. An animation request not yet started
// survives and is started on the next instance.
void MeshItemImpl::DropInstance() {
  m_pInstance = nullptr;
  m_iPlayingId = -1;
  m_pUniformRequest.reset();
}

void MeshItemImpl::ReleaseResources() { DropInstance(); }

void MeshItemImpl::Prepare() {
  // A rebuild also clears the failure mark, so a new mesh name gets a fresh attempt. A queued
  // uniform is kept here, unlike in DropInstance.
  if (AreAnyFlags(kBaseFlag_Rebuild)) {
    SetFlags(0, kBaseFlag_Rebuild | kMeshFlag_CreateFailed);
    m_pInstance = nullptr;
    m_iPlayingId = -1;
  }
  if (!m_pInstance && !AreAnyFlags(kMeshFlag_CreateFailed)) {
    XResourceInstance* pCreated =
        m_MeshName.IsEmpty() ? nullptr : CreateModeInstance(m_MeshName.c_str(), kRDT_Mesh, false);
    if (pCreated == nullptr) {
      // Without this mark a missing resource would be looked up again each frame; it holds until
      // the next rebuild.
      SetFlags(kMeshFlag_CreateFailed, 0);
    } else {
      m_pInstance = static_cast<XMeshInstance*>(pCreated);
      // m_pInstance holds its own reference, so the one from creation is given back.
      pCreated->Release();
      m_pInstance->SetVisible(true);
      uint32_t uBase = 0;
      if (m_pInstance->FindAnimation("Base", &uBase) >= 0) m_pInstance->PlayAnimation(uBase, 0.0f, 0.0f);
      uint32_t uDefault = 0;
      // The looping default runs only when the caller has asked for nothing. It is queued like
      // other requests, and the same Submit starts it.
      if (m_RequestedAnim.IsEmpty() && m_pInstance->FindAnimation("Default", &uDefault) >= 0)
        PlayAnimation("Default", true, 1.0f);
    }
  }
  ApplyPose();
}

// Prepare and the end of Submit both come here, so the pose is set again each frame, also after a
// new animation starts. A negative index turns it off.
void MeshItemImpl::ApplyPose() {
  if (m_iPoseIndex >= 0 && m_pInstance)
    m_pInstance->PlayAnimation(static_cast<uint32_t>(m_iPoseIndex), m_fPosePosition, m_fPoseWeight);
}

int32_t MeshItemImpl::Submit(int32_t iOrder, const Placement& placement) {
  if (!AreAnyFlags(kBaseFlag_Visible)) {
    ReleaseResources();
    return iOrder;
  }
  Prepare();
  if (m_pInstance) {
    if (m_pUniformRequest) {
      ApplyUniform(*m_pUniformRequest);
      m_pUniformRequest.reset();
    }
    // A size of 100 with a description scale of 2, factor 0.5, gives an instance scale of 50.
    Point scale(m_Size.x * m_Factors.x, m_Size.y * m_Factors.y);
    if (AreAnyFlags(kMeshFlag_KeepAspect)) {
      // The shorter side serves both axes: an item of 200 by 100 is scaled as 100 by 100.
      const float fSide = m_Size.x < m_Size.y ? m_Size.x : m_Size.y;
      scale = Point(fSide * m_Factors.x, fSide * m_Factors.y);
    }
    SubmitModeInstance(m_pInstance.Get(), placement, scale);
    ++iOrder;
  }
  StartRequestedAnimation();
  ApplyPose();
  return iOrder;
}

// The previous animation is stopped before the new one is scheduled. If scheduling fails, the
// request stays and is tried again on the next Submit.
void MeshItemImpl::StartRequestedAnimation() {
  if (!m_pInstance || m_RequestedAnim.IsEmpty()) return;
  if (m_iPlayingId != -1) m_pInstance->StopAnimation(m_iPlayingId);
  m_iPlayingId = -1;
  m_PlayingAnim.Clear();
  // The scheduler takes the reciprocal of the speed; a speed that is not a
  // finite number of at least 0 plays at 1.
  const float fSpeed = std::isfinite(m_fSpeed) && m_fSpeed >= 0.0f ? m_fSpeed : 1.0f;
  int32_t iId = -1;
  // Speed 2 passes 0.5, and speed 0 passes infinity.
  if (m_pInstance->ScheduleAnimation(m_RequestedAnim.c_str(), &iId, 1.0f / fSpeed, 0.0f, 0.0f, m_bLoop, false) >= 0 &&
      iId != -1) {
    m_iPlayingId = iId;
    m_PlayingAnim = m_RequestedAnim;
    m_RequestedAnim.Clear();
  }
}

void MeshItemImpl::SetMeshName(const Text& name) {
  // Setting the same name again costs nothing; a different one takes effect at the next Prepare.
  if (name.c_str() == nullptr || name == m_MeshName) return;
  m_MeshName = name;
  SetFlags(kBaseFlag_Rebuild, 0);
}

// Only records the request: of several calls before a Submit, the last one counts.
void MeshItemImpl::PlayAnimation(const Text& name, bool bLoop, float fSpeed) {
  m_RequestedAnim = name;
  m_bLoop = bLoop;
  m_fSpeed = fSpeed;
}

void MeshItemImpl::StopAnimation() {
  // Stops what is playing; a request still waiting is left in place and starts later.
  if (!m_pInstance || m_iPlayingId == -1) return;
  m_pInstance->StopAnimation(m_iPlayingId);
  m_iPlayingId = -1;
  m_PlayingAnim.Clear();
}

// Needs a live instance, so before the first successful Prepare the answer is -1 for any name.
int32_t MeshItemImpl::FindAnimation(const char* pszName) const {
  uint32_t uIndex = 0;
  if (!m_pInstance || pszName == nullptr || m_pInstance->FindAnimation(pszName, &uIndex) < 0) return -1;
  return static_cast<int32_t>(uIndex);
}

float MeshItemImpl::GetAnimationLength(int32_t iIndex) const {
  if (!m_pInstance || iIndex < 0 || static_cast<uint32_t>(iIndex) >= m_pInstance->GetAnimationCount()) return 0.0f;
  return m_pInstance->GetAnimationLength(static_cast<uint32_t>(iIndex));
}

bool MeshItemImpl::IsAnimationFinished() const {
  // A request not yet started counts as unfinished, so a caller polling right after PlayAnimation
  // does not see a false end. With nothing requested or playing the answer is true.
  if (!m_RequestedAnim.IsEmpty()) return false;
  if (m_pInstance && m_iPlayingId != -1) return m_pInstance->IsAnimationFinished(m_iPlayingId);
  return true;
}

void MeshItemImpl::PlayAnimationIndex(int32_t iIndex, float fPosition, float fWeight) {
  m_iPoseIndex = iIndex;
  m_fPosePosition = fPosition;
  m_fPoseWeight = fWeight;
  ApplyPose();
}

void MeshItemImpl::SetColour(float fRed, float fGreen, float fBlue, float fAlpha) {
  // A colour set while there is no instance is dropped, not kept for later.
  if (m_pInstance && m_pInstance->GetColourSet() != nullptr) m_pInstance->SetColour(fRed, fGreen, fBlue, fAlpha);
}

HRESULT MeshItemImpl::GetPosition(float (&afOut)[3]) const {
  XMatrix43f matrix;
  // On failure afOut is left unwritten, so the result must be checked first.
  if (!m_pInstance || m_pInstance->GetNodeMatrix(matrix) < 0) return E_FAIL;
  afOut[0] = matrix.m41;
  afOut[1] = matrix.m42;
  afOut[2] = matrix.m43;
  return S_OK;
}

void MeshItemImpl::SetShaderUniform(const char* pszMaterial, const char* pszUniform, float fValue) {
  UniformRequest request{pszMaterial ? pszMaterial : "", pszUniform ? pszUniform : "", fValue};
  if (m_pInstance) {
    if (!request.strMaterial.empty() && !request.strUniform.empty()) ApplyUniform(request);
    return;
  }
  // There is room for one waiting request: a second one is reported and takes the first one's
  // place.
  if (m_pUniformRequest) {
    QebAssertFailed(__FILE__, __LINE__, "m_pUniformRequest == NULL && \"Previous request is still in progress\"");
    m_pUniformRequest.reset();
  }
  m_pUniformRequest = std::make_unique<UniformRequest>(std::move(request));
}

bool MeshItemImpl::ApplyUniform(const UniformRequest& request) {
  if (request.strMaterial.empty() || request.strUniform.empty() || m_pInstance->GetRootGroup() == nullptr)
    return false;
  IXUnknown* pUnknown = XSearchAction::c_class.CreateInstance();
  if (pUnknown == nullptr) return false;
  pUnknown->AddRef();
  auto* pSearch = static_cast<XSearchAction*>(static_cast<IXAction*>(pUnknown));
  XPsShaderInstance* pShader = nullptr;
  if (pSearch->SetSearchName(request.strMaterial.c_str()) >= 0 &&
      pSearch->Apply(m_pInstance->GetRootGroup()) >= 0) {
    XContainer* pResult = pSearch->GetResult();
    // A node of the searched name may be something other than a shader, so its class is checked
    // before the cast.
    if (pResult != nullptr && pResult->GetClass()->IsKindOf(&XPsShaderInstance::c_class))
      pShader = static_cast<XPsShaderInstance*>(pResult);
    QEB_ASSERT(pShader);
  }
  pUnknown->Release();
  if (pShader == nullptr) return false;
  XUniform* pUniform = QebFindShaderUniform(pShader, request.strUniform.c_str());
  if (pUniform != nullptr && pUniform->GetClass()->IsKindOf(&XUniformFloat::c_class))
    static_cast<XUniformFloat*>(pUniform)->SetValue(request.fValue);
  // True means that the shader was found; a uniform that is missing or not a float is passed over.
  return true;
}

}  // namespace Gui
