/*
 * Decides where the flow goes next. A question asks its callback for a number, follows the link
 * with that index and passes its context on to the destination; Evaluate then enters that item
 * through the processor, while Resolve only follows the chain and reports where it ends. An
 * exception keeps its condition's last state in m_bTriggered, so Poll enters the target once when
 * the condition starts to hold and goes inactive when it ends. Both find their callbacks through
 * the 2D system's callback database and need m_pSystem to reach a destination.
 */
#include "common/ui/cVI2_RFlowItems.h"

#include <json/json.h>

#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_CBRegistry.h"
#include "common/ui/cVI2_CBSystem.h"
#include "common/ui/cVI2_JsonRead.h"
#include "common/ui/cVI2_RFlowScene.h"
#include "common/ui/cVI2_RFlowSystem.h"
#include "common/ui/cVUZ_Report.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"

namespace cVI2_RFlowItemsDetail {
// Null while there is no 2D system, so callers test the result before use.
cVI2_CBSystem* CallbackDatabase() {
  cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance();
  return p2D ? &p2D->GetCallbackSystem() : nullptr;
}
}  // namespace cVI2_RFlowItemsDetail

// --- question
cVI2_RFlowBase* cVI2_RFlowQuestion::Clone() const {
  auto* pClone = new cVI2_RFlowQuestion();
  pClone->CopyFields(*this);
  pClone->m_QuestionID = m_QuestionID;
  return pClone;
}

void cVI2_RFlowQuestion::Reset() {
  m_QuestionID = XID();
  cVI2_RFlowBase::Reset();
}

bool cVI2_RFlowQuestion::GameLoad(const Json::Value& entry) {
  if (!EditorLoad(entry)) VUZ_Warning("cVI2_RFlowQuestion::GameLoad --> problem loading base information");
  const Json::Value& id = cVI2_JsonRead::Member(entry, "m_QuestionID");
  if (!id.isNull()) m_QuestionID = XID::FromU32(cVI2_JsonRead::UInt(id));
  return true;
}

// Shared by Evaluate and Resolve. A null result leaves the reason in iCode; bResolving only
// chooses the code for a missing callback, 3 for Resolve and 7 for Evaluate, where the question is
// then dropped.
cVI2_RFlowBase* cVI2_RFlowQuestion::Decide(int32_t& iCode, bool bResolving) {
  cVI2_CBSystem* pDB = cVI2_RFlowItemsDetail::CallbackDatabase();
  const cVI2_CBRecord* pRecord = pDB ? pDB->Find(m_QuestionID) : nullptr;
  if (!pRecord) {
    VUZ_Warning("Problem in realtime Flow System --> Cannot find Question Callback");
    iCode = bResolving ? VI2FLOW_ERROR : VI2FLOW_DESTROY;
    return nullptr;
  }
  const cVI2_CBFunction pfn = pDB->GetFunction(*pRecord);
  if (!pfn) {
    VUZ_Warning("Problem in realtime Flow System --> Cannot find Question Callback --> [%s]",
                pRecord->m_Name.IsEmpty() ? "" : pRecord->m_Name.GetString());
    iCode = bResolving ? VI2FLOW_ERROR : VI2FLOW_DESTROY;
    return nullptr;
  }
  int iData = 0;
  // The cast is right only if the callback was registered for a flow question; the call relies on
  // that signature.
  const int32_t iAnswer = reinterpret_cast<cVI2_CBFlowFn>(pfn)(&iData, this);
  // Tested before the log line below, so a question that waits over many passes does not write a
  // line at each one.
  if (iAnswer == VI2FLOW_ASK_AGAIN) {
    iCode = VI2FLOW_ASK_AGAIN;
    return nullptr;
  }
  // The flow's course in the log: each question's answer, and a stub that
  // answered for a callback not written yet.
  QebPrintf("Flow question %u (%s) answered %d\n", static_cast<unsigned>(m_QuestionID.GetIndex()),
            m_Name.c_str(), iAnswer);
  if (iAnswer == cVI2_CBRegistry::VI2CB_UNIMPLEMENTED)
    VUZ_Warning("The flow question [%s] has no written callback --> [%s]", m_Name.c_str(),
                pRecord->m_Name.IsEmpty() ? "" : pRecord->m_Name.GetString());
  cVI2_RFlowLink* pLink = FindLinkByIndex(iAnswer);
  // Link 0 is the fallback. With links 0 and 1, an answer of 1 follows link 1, and an answer of 5
  // follows link 0.
  if (!pLink) pLink = FindLinkByIndex(0);
  if (!pLink) {
    VUZ_Warning("Problem in Cannot find the correct flow Result For Question --> [%s]", m_Name.c_str());
    iCode = VI2FLOW_ERROR;
    return nullptr;
  }
  cVI2_RFlowBase* pDestination = m_pSystem ? m_pSystem->GetItem(pLink->GetDestination()) : nullptr;
  if (!pDestination) {
    VUZ_Error("Problem --> Cannot Find the location where to go next in the flow system [%s] --> Result [%d]",
              m_Name.c_str(), iAnswer);
    iCode = VI2FLOW_ERROR;
    return nullptr;
  }
  // The context is written into the graph's own item, where Evaluate reads it back for EnterItem.
  // The question's own m_CameFrom is the starting value; a caller's data context of non-zero type
  // replaces it, and failing that the m_CameFrom of the flow item behind the caller's scene.
  pDestination->m_CameFrom = m_CameFrom;
  if (m_pCaller) {
    const XID context = XID::FromU32(m_pCaller->GetNDSGlobalContext());
    if (context.GetType() != 0) {
      pDestination->m_CameFrom = context;
    } else if (cVI2_2DScene* pScene = m_pCaller->GetOwnerScene()) {
      if (auto* pFlowScene = static_cast<cVI2_RFlowBase*>(pScene->GetFlowNode()))
        pDestination->m_CameFrom = pFlowScene->m_CameFrom;
    }
  }
  iCode = VI2FLOW_DESTROY;
  return pDestination;
}

int32_t cVI2_RFlowQuestion::Evaluate(float, float, bool) {
  if (m_bDeletable) return VI2FLOW_DESTROY;
  if (!m_bActive) return VI2FLOW_INACTIVE;
  int32_t iCode = VI2FLOW_DESTROY;
  cVI2_RFlowBase* pDestination = Decide(iCode, false);
  if (!pDestination) return iCode;
  // An item already live under this id is not entered a second time; the question still counts as
  // decided.
  if (m_pSystem && !m_pSystem->GetProcessor().IsLive(pDestination->GetID()))
    m_pSystem->GetProcessor().EnterItem(pDestination, m_pCaller, pDestination->m_CameFrom);
  // For a dialog, the flow item of the caller's scene is made active again, so the screen the
  // question came from stays active with it.
  if (pDestination->m_bIsDialog && m_pCaller) {
    if (cVI2_2DScene* pScene = m_pCaller->GetOwnerScene())
      if (auto* pFlowScene = static_cast<cVI2_RFlowBase*>(pScene->GetFlowNode())) pFlowScene->SetActive(true);
  }
  return VI2FLOW_DESTROY;
}

int32_t cVI2_RFlowQuestion::Resolve(cVI2_RFlowBase*& pOut) {
  cVI2_CBSystem* pDB = cVI2_RFlowItemsDetail::CallbackDatabase();
  // Until the callbacks are initialised the question waits rather than failing, even if it is
  // deletable or inactive.
  if (!pDB || !pDB->IsInitialised()) return VI2FLOW_ASK_AGAIN;
  if (m_bDeletable) return VI2FLOW_DESTROY;
  if (!m_bActive) return VI2FLOW_INACTIVE;
  int32_t iCode = VI2FLOW_ERROR;
  cVI2_RFlowBase* pDestination = Decide(iCode, true);
  if (!pDestination) {
    // pOut is written only here, for a question whose callback asks again, and at the end, for a
    // destination that is not a question.
    if (iCode == VI2FLOW_ASK_AGAIN) pOut = this;
    return iCode;
  }
  // A chain of questions is bounded by the graph: a question that leads
  // back to one already on the chain waits instead of looping for ever.
  static int32_t s_iDepth = 0;
  // The counter is static, so it spans the whole nested chain, and each level must restore it
  // before returning. A question reached with 4096 calls already nested ends in VI2FLOW_ERROR
  // below. Each step runs on the graph's item, which Decide has just given its context.
  if (pDestination->IsQuestion() && s_iDepth < 4096) {
    ++s_iDepth;
    const int32_t iResult = static_cast<cVI2_RFlowQuestion*>(pDestination)->Resolve(pOut);
    --s_iDepth;
    return iResult;
  }
  if (pDestination->IsQuestion()) return VI2FLOW_ERROR;
  pOut = pDestination;
  return VI2FLOW_DESTROY;
}

// --- exception
cVI2_RFlowBase* cVI2_RFlowException::Clone() const {
  // m_bTriggered is not copied, so a clone starts untriggered.
  auto* pClone = new cVI2_RFlowException();
  pClone->CopyFields(*this);
  pClone->m_GlobalExceptionCallbackID = m_GlobalExceptionCallbackID;
  pClone->m_bAutoExit = m_bAutoExit;
  pClone->m_DialogIndex = m_DialogIndex;
  return pClone;
}

void cVI2_RFlowException::Reset() {
  m_bTriggered = false;
  m_bAutoExit = false;
  m_DialogIndex = -1;
  m_GlobalExceptionCallbackID = XID();
  cVI2_RFlowBase::Reset();
}

bool cVI2_RFlowException::GameLoad(const Json::Value& entry) {
  using namespace cVI2_JsonRead;
  m_GlobalExceptionCallbackID = XID::FromU32(UInt(Member(entry, "m_GlobalExceptionCallbackID")));
  m_bAutoExit = Bool(Member(entry, "m_bAutoExit"));
  const Json::Value& dialog = Member(entry, "m_DialogIndex");
  if (!dialog.isNull()) {
    const int32_t iIndex = Int(dialog);
    // Only the three dialog records (or none) can be shown by a scene.
    if (iIndex == -1 || (iIndex >= 1 && iIndex <= cVI2_RFlowSystem::kDialogs))
      m_DialogIndex = iIndex;
    else
      VUZ_Warning("cVI2_RFlowException::GameLoad --> bad m_DialogIndex [%d] for [%s]", iIndex, m_Name.c_str());
  }
  if (!EditorLoad(entry)) VUZ_Warning("cVI2_RFlowException::GameLoad --> problem loading base information");
  return true;
}

// Looks at the first link only. The IsScene test is what makes the cast valid.
cVI2_RFlowScene* cVI2_RFlowException::GetTargetScene() const {
  const cVI2_RFlowLink* pLink = GetFirstLink();
  if (!pLink || !m_pSystem) return nullptr;
  cVI2_RFlowBase* pItem = m_pSystem->GetItem(pLink->GetDestination());
  return (pItem && pItem->IsScene()) ? static_cast<cVI2_RFlowScene*>(pItem) : nullptr;
}

// False means the condition could not be polled: no valid id, database, flow system, callback or
// target scene. True says only that the callback ran, not that the condition holds.
bool cVI2_RFlowException::Poll(float, float) {
  cVI2_CBSystem* pDB = cVI2_RFlowItemsDetail::CallbackDatabase();
  if (!m_GlobalExceptionCallbackID.IsValid() || !pDB || !m_pSystem) return false;
  const cVI2_CBFunction pfn = pDB->GetRegistry().GetCallback(m_GlobalExceptionCallbackID);
  if (!pfn || !GetTargetScene()) return false;
  const bool bCondition = reinterpret_cast<cVI2_CBExceptionFn>(pfn)(nullptr, this) != 0;
  // With m_bAutoExit set the callback still runs, but its answer is ignored and no scene is
  // entered.
  if (m_bAutoExit) return true;
  // Acts on changes only. For the answers 0, 1, 1, 0 the scene is entered at the second poll,
  // nothing happens at the third, and the fourth makes the exception inactive and ready to trigger
  // again.
  if (!m_bTriggered && bCondition) {
    m_bTriggered = true;
    SetActive(true);
    const cVI2_RFlowLink* pLink = GetFirstLink();
    QEB_ASSERT(pLink && "link");
    QEB_ASSERT(pLink && pLink->GetDestination().IsValid() && "link->GetDestination().IsValid()");
    cVI2_RFlowBase* pItem = pLink ? m_pSystem->GetItem(pLink->GetDestination()) : nullptr;
    QEB_ASSERT(pItem && "fb");
    if (!pItem) return true;
    cVI2_RFlowBase* pLive = m_pSystem->GetProcessor().EnterItem(pItem, nullptr, XID());
    if (pLive && pLive->IsScene()) {
      // The live item may have no scene yet, in which case no refresh is asked for.
      if (cVI2_2DScene* pScene = static_cast<cVI2_RFlowScene*>(pLive)->GetScene()) {
        pScene->SetStateFlag(cVI2_2DScene::kFlagDataRefresh);
        pScene->MarkNeedsUpdate();
      }
    }
  } else if (m_bTriggered && !bCondition) {
    SetActive(false);
    m_bTriggered = false;
  }
  return true;
}
