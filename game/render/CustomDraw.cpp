#include "game/render/CustomDraw.h"

#include "game/tasktree/GameUnit.h"
#include "qeb/qebhelp/CRm.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xctr/XActionDispatchTable.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xmath/XBoundBox.h"
#include "qeb/xrm/XCustomDescriptor.h"
#include "qeb/xrm/XCustomInstance.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xs/XAttribute.h"
#include "qeb/xs/XDrawAction.h"
#include "qeb/xs/XMatrix.h"
#include "qeb/xs/XSClassFamily.h"
#include "qeb/xs/XStateManager.h"
#include "qeb/xsogl/XOglDrawAction.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"

// --- XCustomDraw ---------------------------------------------------------------

XS_FIELDS(XCustomDraw, XS_PRIM(XCustomDraw, m_UserId, "UserId", Uint32))
static const QebClassInfo s_XCustomDrawInfo = {"XCustomDraw", 0, sizeof(XCustomDraw), &CLSID_XCustomDraw,
                                               &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XContainerClass XCustomDraw::c_class(&s_XCustomDrawInfo, &XShape::c_class, &XContainerCreate<XCustomDraw>,
                                     kCategoryContainer, &XCustomDraw_RegisterFields);

XCustomDraw::~XCustomDraw() { SetTask(nullptr); }

void XCustomDraw::SetTask(CustomDraw* pTask) {
  if (pTask) pTask->AddRef();
  if (m_pTask) m_pTask->Release();
  m_pTask = pTask;
}

// --- CustomDraw ----------------------------------------------------------------

static const QebClassInfo s_CustomDrawInfo = {"CustomDraw", 0, sizeof(CustomDraw), &CLSID_CustomDraw, &g_GameUnit,
                                              0, 0, 0, nullptr, nullptr};
XEntityClass CustomDraw::c_class(&s_CustomDrawInfo, &BaseEntity::c_class, &QebCreateTracked<CustomDraw>,
                                 kCategoryEntity, nullptr);

namespace CustomDrawLocal {

void Report(const char* pszWhat) { QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, pszWhat); }

// The render manager's draw action and its own method table, each reported
// when missing.
IXActionDispatchTable* DrawActionTable() {
  XOpenGLRenderManager* pRender = QebGetOpenGLRenderManager();
  XOglDrawAction* pDrawAction = pRender != nullptr ? pRender->GetDrawAction() : nullptr;
  if (pDrawAction == nullptr) {
    Report("pDrawAction");
    return nullptr;
  }
  IXActionDispatchTable* pTable = pDrawAction->GetDispatchTable();
  if (pTable == nullptr) Report("pDADT");
  return pTable;
}

}  // namespace CustomDrawLocal

CustomDraw::CustomDraw() {
  SetHandler(true);
  m_bHandler = true;
}

CustomDraw::~CustomDraw() {
  if (m_bHandler) SetHandler(false);
}

void CustomDraw::SetHandler(bool bOn) {
  // One binding serves every entity: made with the first, taken off with
  // the last.
  if (bOn) {
    if (c_uHandlerUsers++ == 0) {
      if (IXActionDispatchTable* pTable = CustomDrawLocal::DrawActionTable())
        pTable->AddMethodBinding(&XCustomDraw::c_class, &DrawCustomShape, 0);
    }
    return;
  }
  if (c_uHandlerUsers == 0) return;
  if (--c_uHandlerUsers == 0) {
    if (IXActionDispatchTable* pTable = CustomDrawLocal::DrawActionTable())
      pTable->RemoveMethodBinding(&XCustomDraw::c_class, &DrawCustomShape);
  }
}

void CustomDraw::OnRemoved() {
  if (m_bHandler) SetHandler(false);
  m_bHandler = false;
  // The branch's shapes hold this entity: letting the branch go here ends
  // the cycle of entity, group and shape.
  m_pGroup.Release();
  BaseEntity::OnRemoved();
}

void CustomDraw::Draw(XActionBase*, XCustomDraw*) {}

XCustomDraw* CustomDraw::CreateCustomDrawShape(QebPtr<XResourceInstance>& rpInstance, bool bOption,
                                               uint32_t uUserId) {
  // 1. The instance; its callback leaves the new group pending.
  XResourceInstance* pMade = nullptr;
  Rm::CreateInstance(kResource, pMade, nullptr, bOption);
  rpInstance = pMade;
  if (pMade != nullptr) pMade->Release();
  if (!rpInstance) {
    CustomDrawLocal::Report(
        "Couldn't create the CustomDraw resource, is it in the bundle and are the above functions defined?");
  }
  // 2. The group.
  if (c_pPendingGroup == nullptr) {
    CustomDrawLocal::Report("c_Group was not created!");
    return nullptr;
  }
  m_pGroup.Attach(c_pPendingGroup);  // takes the pending reference
  c_pPendingGroup = nullptr;
  // 3. The shape, of this entity and the caller's id.
  auto* pShape = XSNewContainer<XCustomDraw>();
  if (pShape == nullptr) return nullptr;
  pShape->SetTask(this);
  pShape->m_UserId = uUserId;
  XMFImpl::AppendInterface(m_pGroup.Get(), QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                           static_cast<IXSerializable*>(pShape));
  pShape->Release();  // the group holds it
  // 4. Bounds that culling never drops, never computed again.
  XBoundBox box;
  box.Set(XVector3f{-1.0e8f, -1.0e8f, -1.0e8f}, XVector3f{1.0e8f, 1.0e8f, 1.0e8f});
  pShape->m_Bounds.SetFromBox(box);
  pShape->m_BoundBox = box;
  pShape->m_BoundMode = 0;
  return pShape;
}

HRESULT CustomDraw::CustomDrawCreate(IXUnknown* pResource) {
  if (pResource == nullptr) return E_FAIL;
  auto* pDescriptor = static_cast<XBaseResourceDescriptor*>(static_cast<IXBaseResourceDescriptor*>(pResource));
  if (!pDescriptor->GetClass()->IsKindOf(&XCustomDescriptor::c_class)) return E_FAIL;
  auto* pRoot = XSNewContainer<XInteriorNode>();
  if (pRoot == nullptr) return E_FAIL;
  static_cast<XCustomDescriptor*>(pDescriptor)->SetCustomObject(pRoot);
  pRoot->Release();  // the descriptor holds it
  return 0;
}

HRESULT CustomDraw::CustomDrawInstance(IXUnknown* pTarget) {
  XCustomInstance* pInstance = XCustomInstance::FromCallbackTarget(pTarget);
  XGroup* pRoot = pInstance != nullptr ? pInstance->GetRootNode() : nullptr;
  if (pRoot == nullptr) return E_FAIL;
  auto* pTransform = XSNewContainer<XTransform>();
  auto* pGroup = XSNewContainer<XGroup>();
  if (pTransform == nullptr || pGroup == nullptr) {
    if (pTransform) pTransform->Release();
    if (pGroup) pGroup->Release();
    return E_FAIL;
  }
  pTransform->SetTranslate(XVector3f{0.0f, 0.0f, 0.0f});
  pTransform->SetScale(XVector3f{1.0f, 1.0f, 1.0f});
  pTransform->SetChanged();
  pGroup->m_pCore = pTransform;  // the group takes the reference
  XMFImpl::AppendInterface(pRoot, QEB_FIELD_OFFSET(XInteriorNode, m_Children), static_cast<IXSerializable*>(pGroup));
  // Pending for the entity that asked for the instance (one reference).
  if (c_pPendingGroup != nullptr) c_pPendingGroup->Release();
  c_pPendingGroup = pGroup;
  return 0;
}

HRESULT CustomDraw::DrawCustomShape(XActionBase* pAction, XContainer* pContainer) {
  // 1. An empty shape through the shape handler: with no shader and no
  //    geometry it only runs and clears the pending callback.
  static XShape* s_pEmpty = XSNewContainer<XShape>();
  if (s_pEmpty != nullptr) pAction->DispatchAs(XShape::c_class.GetDispatchIndex(), s_pEmpty);
  // 2. The state of attribute kind 0 forgotten, so that its default is
  //    applied again (the registry keeps no attribute under id 0 so far).
  if (XStateManager* pStates = static_cast<XDrawAction*>(XAction::FromBase(pAction))->GetStateManager()) {
    const std::vector<XAttribute*>& defaults = pStates->GetDefaultState();
    if (!defaults.empty() && defaults[0] != nullptr) pStates->InvalidateAttribute(defaults[0]);
  }
  // 3. The owner's hook.
  auto* pShape = static_cast<XCustomDraw*>(pContainer);
  if (CustomDraw* pTask = pShape->GetTask()) pTask->Draw(pAction, pShape);
  return 0;
}
