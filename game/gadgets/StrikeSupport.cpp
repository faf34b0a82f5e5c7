/*
 * Small stateless helpers for strike gadgets: they set the owner's movement bits, switch the turn
 * clock, and create, hide and animate child meshes. A mesh from CreateChildMesh starts hidden, so
 * the caller has to show it.
 */
#include "game/gadgets/StrikeSupport.h"

#include "game/gadgets/BaseGadget.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseTurnStats.h"
#include "game/render/BaseMesh.h"
#include "qeb/xbase/QebAssert.h"

void StrikeSupport::HoldOwner(GadgetParams& rParams, bool bMayMove) {
  rParams.m_InputFlags.Set(GadgetParams::kInput_MoveA, bMayMove);
  rParams.m_InputFlags.Set(GadgetParams::kInput_MoveB, bMayMove);
  rParams.m_InputFlags.Set(GadgetParams::kInput_MoveC, bMayMove);
}

void StrikeSupport::SetTurnClock(bool bRunning) {
  if (BaseTurnStats* pStats = BaseTurnStats::GetInstance()) pStats->SetTurnTimerRunning(bRunning);
}

BaseMesh* StrikeSupport::CreateChildMesh(BaseGadget* pOwner, const char* pszWhat, const char* pszFailure) {
  QebPtr<TaskObject> pObject = FlowCreateTaskObject(CLSID_BaseMesh, pszWhat);
  // The class test guards the static cast below; a failure is reported only if the caller gave a
  // text.
  if (pObject == nullptr || !pObject->GetClass()->IsKindOf(&BaseMesh::c_class)) {
    if (pszFailure != nullptr) QebAssertFailed(FlowData::ClassName(pOwner).c_str(), __LINE__, pszFailure);
    return nullptr;
  }
  auto* pMesh = static_cast<BaseMesh*>(pObject.Get());
  // As a child the mesh outlives pObject, whose reference ends with this method.
  pOwner->AddChild(pMesh);
  pMesh->SetVisible(false);
  return pMesh;
}

void StrikeSupport::HideAndReset(BaseMesh* pMesh) {
  if (pMesh == nullptr) return;
  pMesh->SetVisible(false);
  pMesh->RecreateMeshInstance();
  pMesh->ResetAnimations();
}

void StrikeSupport::PlayMeshAnim(BaseMesh* pMesh, const std::string& strAnim, bool bLoop) {
  if (pMesh == nullptr) return;
  const int32_t iAnim = pMesh->PlayAnimationByName(strAnim.c_str(), 1.0f, bLoop, false, 0.0f, bLoop ? 0 : 2, 0);
  // The invalid id means no clip was started, so there is nothing to rewind.
  if (iAnim != BaseMesh::kInvalidAnimID) pMesh->RestartAnimation(iAnim);
}
