/*
 * Keeps the list of engine objects that hold driver objects and takes those objects away singly or
 * in bulk. The link itself is a reference field on the owner: setting it installs a record,
 * clearing it runs the record's destructor, which calls back into UntrackOwner. The owner list
 * therefore changes in the middle of Remove, and the bulk loops are written around that. Shader
 * prototypes and stage shaders wait in two pending lists that ReleaseAll empties after the owners.
 */
#include "qeb/xsogl/XOglApiResourceManager.h"

#include <algorithm>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xbase/XDxFieldManager.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XContainer.h"
#include "qeb/xs/XPsProg.h"
#include "qeb/xsogl/XGLWindows.h"
#include "qeb/xsogl/XOglApiResource.h"
#include "qeb/xsogl/XSOglUnit.h"

static const QebClassInfo s_XOglApiResourceManagerInfo = {"XOglApiResourceManager",
                                                          0,
                                                          sizeof(XOglApiResourceManager),
                                                          &CLSID_XOglApiResourceManager,
                                                          &g_XSOglUnit,
                                                          0,
                                                          0,
                                                          0,
                                                          nullptr,
                                                          nullptr};
QebSingletonClass XOglApiResourceManager::c_class(&s_XOglApiResourceManagerInfo, &XOglApiResourceManager::c_class,
                                                  &QebSingleton<XOglApiResourceManager>::CreateSingleton,
                                                  kCategorySingleton, nullptr);

XOglApiResourceManager* XOglApiResourceManager::GetInstance() {
  if (!c_pTheInstance) {
    IXUnknown* pObject = Qebmo::GetInstance()->GetObject(CLSID_XOglApiResourceManager);
    if (!pObject) c_class.CreateInstance();
  }
  // Returns the static pointer, not the object looked up, so callers get null if creation did not
  // set it.
  return c_pTheInstance;
}

XOglApiResourceManager::XOglApiResourceManager() {
  XDxFieldManager* pFields = XDxFieldManager::GetInstance();
  // Without the field manager m_pHandleField stays null: Add and Remove then do nothing yet still
  // return 0, and GetResource finds nothing.
  if (!pFields) return;
  if (IXDxFieldDescriptor* pField = pFields->FindField("OpenGLHandle")) {
    void* pRef = nullptr;
    // If a field of this name exists but is not a reference field, the handle stays null and the
    // manager is inert in the same way.
    if (pField->QueryInterface(IID_IXDxRefDescriptor, &pRef) == 0 && pRef) {
      m_pHandleField = static_cast<IXDxRefDescriptor*>(pRef);
      m_pHandleField->Release();  // the field manager keeps the descriptor alive
    }
  } else {
    m_pHandleField = pFields->AddRefField("OpenGLHandle");
  }
}

XOglApiResourceManager::~XOglApiResourceManager() {
  // No resource may outlive the manager it reports to.
  ReleaseAll();
  // Cleared after ReleaseAll, so GetInstance still finds this object while the records are being
  // destroyed.
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

// The pointer returned is borrowed: it is good until the owner's field is set or cleared, and the
// caller must not release it.
XOglApiResource* XOglApiResourceManager::GetResource(XContainer* pCtr) {
  if (!pCtr || !m_pHandleField) return nullptr;
  IXUnknown* pValue = m_pHandleField->Get(pCtr);
  if (!pValue) return nullptr;
  void* pResource = nullptr;
  if (pValue->QueryInterface(IID_XOglApiResource, &pResource) != 0 || !pResource) return nullptr;
  pValue->Release();  // the field holds the reference
  // The interface map answers IID_XOglApiResource with an IXTypedObject pointer, so the void
  // pointer must go back through that type before the downcast.
  return static_cast<XOglApiResource*>(static_cast<IXTypedObject*>(pResource));
}

HRESULT XOglApiResourceManager::Add(XContainer* pCtr, int32_t iKind, uint32_t uName) {
  QEB_ASSERT(pCtr != 0);
  if (!pCtr || !m_pHandleField) return 0;
  auto* pResource = new XOglApiResource(iKind, uName, pCtr, this);
  // A resource already held is released here, with its kind's deletions.
  m_pHandleField->Set(pCtr, static_cast<IXTypedObject*>(pResource));
  // Must follow Set: destroying a replaced record untracks the same owner, so tracking it earlier
  // would leave it off the list while it holds the new record.
  TrackOwner(pCtr);
  return 0;
}

HRESULT XOglApiResourceManager::Remove(XContainer* pCtr) {
  QEB_ASSERT(pCtr != 0);
  if (!pCtr || !m_pHandleField) return 0;
  // Holds the owner through the call, because the record's destructor writes to it while the field
  // is being cleared.
  pCtr->AddRef();
  if (pCtr->GetClass()->IsKindOf(&XPsProg::c_class)) {
    auto* pProg = static_cast<XPsProg*>(pCtr);
    pProg->m_ApiHandle = 0;
    pProg->SetChanged();
  } else if (pCtr->GetClass()->IsKindOf(&XPsShaderPrototype::c_class)) {
    // This second reference belongs to the pending list and is dropped when ReleaseAll drains it;
    // until then the prototype stays alive.
    pCtr->AddRef();
    m_PendingPrograms.push_back(static_cast<XPsShaderPrototype*>(pCtr));
  }
  // Dropping the field's reference normally destroys the record, which removes the owner from
  // m_Owners before this line returns.
  m_pHandleField->Set(pCtr, nullptr);
  pCtr->Release();
  return 0;
}

void XOglApiResourceManager::TrackOwner(XContainer* pCtr) {
  // The search keeps an owner from being listed twice, which UntrackOwner relies on as it removes
  // a single entry.
  if (pCtr && std::find(m_Owners.begin(), m_Owners.end(), pCtr) == m_Owners.end()) m_Owners.push_back(pCtr);
}

void XOglApiResourceManager::UntrackOwner(XContainer* pCtr) {
  const auto it = std::find(m_Owners.begin(), m_Owners.end(), pCtr);
  // An owner that is not listed is ignored, so untracking twice does no harm. Otherwise order is
  // not kept: removing A from {A, B, C} leaves {C, B}.
  if (it == m_Owners.end()) return;
  *it = m_Owners.back();
  m_Owners.pop_back();
}

void XOglApiResourceManager::QueueShaderDeletion(uint32_t uProgram, uint32_t uShader1, uint32_t uShader2,
                                                 uint32_t uShader3) {
  // During a release-all the stage handles are deleted from the prototypes in the pending list, so
  // no separate record is added.
  if (m_bReleasingAll) return;
  m_PendingShaders.push_back({uProgram, uShader1, uShader2, uShader3});
}

HRESULT XOglApiResourceManager::ReleaseAll() {
  ++m_uReleases;
  // Raised before the first Remove, since the records destroyed by it check the flag.
  m_bReleasingAll = true;
  XGLWindows* gl = XGLWindows::GetInstance();
  while (!m_Owners.empty()) {
    XContainer* pLast = m_Owners.back();
    Remove(pLast);
    // An owner whose field no longer holds its resource would stay forever.
    if (!m_Owners.empty() && m_Owners.back() == pLast) UntrackOwner(pLast);
  }
  // Runs after the owner loop because Remove adds prototypes to this list, including those removed
  // just above.
  while (!m_PendingPrograms.empty()) {
    XPsShaderPrototype* pProto = m_PendingPrograms.back();
    QEB_ASSERT(pProto && pProto->GetClass()->IsKindOf(&XPsShaderPrototype::c_class) && "protoType");
    for (uint32_t& uShader : pProto->m_aStageHandles) {
      if (uShader == 0) continue;
      gl->DetachShader(pProto->m_ApiHandle, uShader);
      gl->DeleteShader(uShader);
      uShader = 0;
    }
    pProto->m_ApiHandle = 0;
    if (QebArray* pPrograms = pProto->m_Programs) {
      IXUnknown* const* pItems = static_cast<QebInterfaceArray*>(pPrograms)->GetItems();
      for (uint32_t i = 0; i < pPrograms->GetElementCount(); ++i) {
        XContainer* pItem = pItems[i] ? XContainerFromUnknown(pItems[i]) : nullptr;
        if (!pItem || !pItem->GetClass()->IsKindOf(&XPsProgReference::c_class)) continue;
        auto* pRef = static_cast<XPsProgReference*>(pItem);
        if (pRef->m_Prog) {
          XPsProg* pStage = pRef->m_Prog;
          // The pointer is cleared before the release, so the reference object does not point at a
          // stage that the release may destroy.
          pRef->m_Prog = nullptr;
          pStage->Release();
        }
      }
    }
    pProto->SetChanged();
    // Popped before the release, which may destroy the prototype; the list does not hold a dead
    // pointer at any point.
    m_PendingPrograms.pop_back();
    pProto->Release();
  }
  while (!m_PendingShaders.empty()) {
    const std::array<uint32_t, 4> record = m_PendingShaders.back();
    // Slot 0 is the program and slots 1 to 3 are its stage shaders, with 0 for an absent stage.
    for (uint32_t i = 1; i < 4; ++i) {
      if (record[i] == 0) continue;
      gl->DetachShader(record[0], record[i]);
      gl->DeleteShader(record[i]);
    }
    m_PendingShaders.pop_back();
  }
  m_bReleasingAll = false;
  return 0;
}

HRESULT XOglApiResourceManager::ReleaseVolatile() {
  for (size_t i = 0; i < m_Owners.size(); ++i) {
    XContainer* pCtr = m_Owners[i];
    XOglApiResource* pResource = GetResource(pCtr);
    if (!pResource) continue;
    bool bRemove = false;
    switch (pResource->GetKind()) {
      case XOglApiResource::kTexture: {
        auto* pOwner = dynamic_cast<XOglResourceOwner*>(pCtr);
        const XOglOwnerHandles* pHandles = pOwner ? pOwner->GetOglHandles() : nullptr;
        // With the switch on, a texture owner without handles counts as not marked to keep and is
        // removed.
        bRemove = m_bReleaseTexturesOnReset && !(pHandles && pHandles->uKeep);
        break;
      }
      case XOglApiResource::kVertexStreams:
      case XOglApiResource::kGeometry:
      case XOglApiResource::kBuffer:
        bRemove = true;
        break;
      default:
        break;
    }
    if (!bRemove) continue;
    const size_t uBefore = m_Owners.size();
    // With owners {A, B, C} and A removed, C moves to index 0 and the size drops from 3 to 2. The
    // index then steps back, wrapping from 0 to the largest size_t, and the loop's increment
    // brings it to 0 again, so C is examined. If the size did not drop, the index moves on, which
    // keeps the loop from repeating forever.
    Remove(pCtr);
    // The removal moved the last owner into this place: look at it again.
    if (m_Owners.size() < uBefore) --i;
  }
  return 0;
}

uint32_t XOglApiResourceManager::GetName(XContainer* pCtr) {
  XOglApiResource* pResource = GetResource(pCtr);
  // A result of 0 may also be the name the owner was added with; GetResource tells the two cases
  // apart.
  return pResource ? pResource->GetName() : 0;
}
