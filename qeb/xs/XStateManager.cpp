/*
 * Gives each render attribute class a small id with one default object, and tracks per draw action
 * which attributes and texture stages were last applied. Container-class events reach the
 * singleton through a listener; the singleton creates the defaults and passes each new one to
 * every manager on a linked list. A manager keeps two parallel arrays indexed by attribute id, the
 * defaults and the last applied, and sends objects to its action through Apply. Initialise sizes
 * these arrays and sets the action, without which Apply answers 0 and does nothing. Managers hold
 * plain pointers; references on the default objects belong to the singleton.
 */
#include "qeb/xs/XStateManager.h"

#include <algorithm>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/Sigslot.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xctr/XAction.h"
#include "qeb/xctr/XContainerClass.h"
#include "qeb/xs/XAttribute.h"
#include "qeb/xs/XResourceManager.h"
#include "qeb/xs/XSClassIds.h"
#include "qeb/xs/XSUnit.h"
#include "qeb/xs/XTextureStage.h"

std::vector<uint8_t> XStateManagerSingleton::c_AttributeIdMap;
// Starts at 1 because id 0 means "no attribute kind"; arrays sized by this count therefore have an
// unused slot 0.
uint32_t XStateManagerSingleton::c_nAttributeCount = 1;
XStateManagerSingleton* XStateManagerSingleton::l_pTheInstance = nullptr;

namespace {

// Flag-byte bits the manager reads and writes on attributes.
constexpr uint8_t kXStateManagerDefaultFlag = 0x01;  // set on the default objects
constexpr uint8_t kXStateManagerAbsentFlag = 0x04;   // counts as absent from a list

// Looks up the singleton at each event instead of holding a pointer to it, so an event that
// arrives before creation or after DestroyInstance is ignored.
class XStateManagerEvents : public sigslot::has_slots<> {
 public:
  void OnClassInitialised(uint32_t nCtrId) {
    if (XStateManagerSingleton::GetInstance() != nullptr)
      XStateManagerSingleton::GetInstance()->OnClassInitialised(nCtrId);
  }
  void OnIdsChanged() {
    if (XStateManagerSingleton::GetInstance() != nullptr) XStateManagerSingleton::GetInstance()->OnIdsChanged();
  }
};
XStateManagerEvents* g_pXStateManagerEvents = nullptr;

// Linked through m_pNext and without ownership: constructors push at the head and destructors
// unlink, so the singleton can reach every living manager when a class is added.
XStateManager* g_pFirstXStateManager = nullptr;  // every manager, newest first

void XStateManagerClearChanged(XContainer* p) { p->ClearChanged(); }

}  // namespace

// ---------------------------------------------------------------------------
// XStateManagerSingleton
// ---------------------------------------------------------------------------

XStateManagerSingleton* XStateManagerSingleton::CreateInstance() {
  if (l_pTheInstance != nullptr) return l_pTheInstance;
  l_pTheInstance = new XStateManagerSingleton();
  // The listener is made and connected once and outlives the instance, so a repeated creation does
  // not connect the handlers twice.
  if (g_pXStateManagerEvents == nullptr) {
    g_pXStateManagerEvents = new XStateManagerEvents();
    XContainerClass::GetEventSignals().classInitialised.Connect(g_pXStateManagerEvents,
                                                                &XStateManagerEvents::OnClassInitialised);
    XContainerClass::GetEventSignals().idsChanged.Connect(g_pXStateManagerEvents, &XStateManagerEvents::OnIdsChanged);
  }
  // Classes initialised before the manager existed get their ids now.
  const std::vector<XContainerClass*>& arr = XContainerClass::GetClassArray();
  // The index in the class array is the container id that the handler expects.
  for (uint32_t i = 0; i < arr.size(); ++i)
    if (arr[i] != nullptr && arr[i]->IsInitialised()) l_pTheInstance->OnClassInitialised(i);
  return l_pTheInstance;
}

void XStateManagerSingleton::DestroyInstance() {
  delete l_pTheInstance;
  l_pTheInstance = nullptr;
}

XStateManagerSingleton::~XStateManagerSingleton() {
  // Gives back the reference taken with AddRef when each default was created.
  for (XAttribute* p : m_Default)
    if (p != nullptr) p->Release();
  m_Default.clear();
  if (m_pDefaultTextureStage != nullptr) m_pDefaultTextureStage->Release();
  m_pDefaultTextureStage = nullptr;
}

// Ids beyond the end of the map answer 0, the same as a class that is no attribute kind; the map
// only grows when a class of a relevant category initialises.
uint8_t XStateManagerSingleton::GetAttributeId(uint32_t nCtrId) {
  return nCtrId < c_AttributeIdMap.size() ? c_AttributeIdMap[nCtrId] : uint8_t{0};
}

XAttribute* XStateManagerSingleton::GetDefault(uint32_t nAttrId) const {
  QEB_ASSERT(nAttrId < m_Default.size());
  return nAttrId < m_Default.size() ? m_Default[nAttrId] : nullptr;
}

void XStateManagerSingleton::OnClassInitialised(uint32_t nCtrId) {
  const std::vector<XContainerClass*>& arr = XContainerClass::GetClassArray();
  QEB_ASSERT(nCtrId < arr.size());
  if (nCtrId >= arr.size() || arr[nCtrId] == nullptr) return;
  XContainerClass* pClass = arr[nCtrId];
  const uint32_t uKind = pClass->GetCategory();
  // Growing to the full class count here makes the later accesses at nCtrId valid, since nCtrId
  // was checked against the same array.
  if (uKind == kCategoryRenderAttribute || uKind == kCategoryContainer)
    if (c_AttributeIdMap.size() < arr.size()) c_AttributeIdMap.resize(arr.size(), 0);

  // The texture stage is not an attribute kind and takes no id. One default stage is created and
  // shared by every manager's units; managers that already exist are told so that they pick it up.
  if (pClass == &XTextureStage::c_class && m_pDefaultTextureStage == nullptr) {
    IXUnknown* p = pClass->CreateInstance();
    if (p != nullptr) {
      p->AddRef();
      m_pDefaultTextureStage = static_cast<XTextureStage*>(XContainerFromUnknown(p));
      for (XStateManager* pMgr = g_pFirstXStateManager; pMgr != nullptr; pMgr = pMgr->GetNext())
        pMgr->OnTextureStageAdded();
    }
    return;
  }
  // The attribute base class itself is no kind, only the classes derived from it are.
  if (uKind != kCategoryRenderAttribute || pClass == &XAttribute::c_class) return;
  if (c_AttributeIdMap[nCtrId] != 0) return;
  for (XAttribute* p : m_Default)
    if (p != nullptr && p->GetClass() == pClass) return;  // the kind already has its id
  // Ids are dense: if the map holds 0, 1, 2 and 0, the next id is 3. With 30 kinds in place the
  // result is 31, which is refused, and the class keeps id 0.
  const uint32_t uId = 1u + *std::max_element(c_AttributeIdMap.begin(), c_AttributeIdMap.end());
  if (uId > kMaxAttributeId) {
    QebPrintf("XStateManager: attribute class %s refused: at most %u attribute kinds\n", pClass->GetName(),
              static_cast<unsigned>(kMaxAttributeId));
    return;
  }
  c_AttributeIdMap[nCtrId] = static_cast<uint8_t>(uId);
  IXUnknown* pUnknown = pClass->CreateInstance();
  if (pUnknown == nullptr) {
    // Taking the id back lets the next attribute class receive it, so no gap is left.
    c_AttributeIdMap[nCtrId] = 0;
    return;
  }
  pUnknown->AddRef();
  auto* pDefault = static_cast<XAttribute*>(XContainerFromUnknown(pUnknown));
  pDefault->SetObjectFlags(static_cast<uint8_t>(pDefault->GetObjectFlags() | kXStateManagerDefaultFlag));
  // Id 3 needs four entries, as entry 0 exists too.
  if (m_Default.size() < uId + 1) m_Default.resize(uId + 1, nullptr);
  m_Default[uId] = pDefault;
  // Must be raised before the managers are told, because OnClassAdded sizes their arrays from this
  // count.
  c_nAttributeCount = std::max(c_nAttributeCount, uId + 1);
  for (XStateManager* pMgr = g_pFirstXStateManager; pMgr != nullptr; pMgr = pMgr->GetNext()) pMgr->OnClassAdded(pDefault);
  XResourceManager::OfferSharedObject(pUnknown);
}

// Only the container ids move; attribute ids stay as they were. Every manager's arrays, which are
// indexed by attribute id, therefore remain valid. If the default at id 2 now has container id 17,
// entry 17 becomes 2 and its old entry is left at 0.
void XStateManagerSingleton::OnIdsChanged() {
  std::fill(c_AttributeIdMap.begin(), c_AttributeIdMap.end(), uint8_t{0});
  const uint32_t uSlots = static_cast<uint32_t>(XContainerClass::GetClassArray().size());
  if (c_AttributeIdMap.size() < uSlots) c_AttributeIdMap.resize(uSlots, 0);
  for (uint32_t uId = 1; uId < m_Default.size(); ++uId) {
    if (m_Default[uId] == nullptr) continue;
    const uint32_t nCtrId = m_Default[uId]->GetContainerClass()->GetContainerId();
    if (nCtrId < c_AttributeIdMap.size()) c_AttributeIdMap[nCtrId] = static_cast<uint8_t>(uId);
  }
}

// ---------------------------------------------------------------------------
// XStateManager
// ---------------------------------------------------------------------------

static const QebClassInfo s_XStateManagerInfo = {
    "XStateManager", 0, sizeof(XStateManager), &CLSID_XStateManager, &g_XSUnit, 0, 0, 0, nullptr, nullptr};
QebSingletonClass XStateManager::c_class(&s_XStateManagerInfo, &XStateManager::c_class,
                                         &QebSingleton<XStateManager>::CreateSingleton, kCategorySingleton, nullptr);

XStateManager* XStateManager::GetStateManager() {
  if (c_pTheInstance == nullptr) c_class.CreateInstance();
  return c_pTheInstance;
}

XStateManager::XStateManager() {
  m_pNext = g_pFirstXStateManager;
  g_pFirstXStateManager = this;
}

XStateManager::~XStateManager() {
  // Walks the links rather than the managers, so removing the head and removing one further down
  // are the same assignment.
  XStateManager** pp = &g_pFirstXStateManager;
  while (*pp != nullptr && *pp != this) pp = &(*pp)->m_pNext;
  QEB_ASSERT(*pp != 0);
  if (*pp != nullptr) *pp = m_pNext;
}

void XStateManager::Initialise(XActionBase* pActionBase) {
  m_pActionBase = pActionBase;
  if (m_pActionBase != nullptr) m_pActionBase->RefreshMethodCache();
  const uint32_t uCount = XStateManagerSingleton::c_nAttributeCount;
  // Null in the applied array means nothing is known to be applied for that kind, so
  // RestoreDefaultState will send its default.
  m_ApiState.assign(uCount, nullptr);
  m_DefaultState.assign(uCount, nullptr);
  if (XStateManagerSingleton* pSingleton = XStateManagerSingleton::GetInstance()) {
    const std::vector<XAttribute*>& defaults = pSingleton->GetDefaults();
    for (uint32_t i = 0; i < uCount && i < defaults.size(); ++i) m_DefaultState[i] = defaults[i];
  }
  SetTextureUnitCount(1);
}

void XStateManager::SetTextureUnitCount(uint32_t n) {
  XStateManagerSingleton* pSingleton = XStateManagerSingleton::GetInstance();
  XTextureStage* pDefault = pSingleton != nullptr ? pSingleton->GetDefaultTextureStage() : nullptr;
  // Every unit's default is replaced, while the applied stages of units that remain are kept.
  // Going from 1 unit to 4 leaves unit 0's record alone and starts units 1 to 3 at null.
  m_TextureStageDefault.assign(n, pDefault);
  m_TextureStageApi.resize(n, nullptr);
}

int32_t XStateManager::Apply(XContainer* pObject) {
  if (m_pActionBase == nullptr || pObject == nullptr) return 0;
  return m_pActionBase->Dispatch(pObject);
}

int32_t XStateManager::SetTextureStage(uint32_t uUnit, XTextureStage* pStage) {
  if (uUnit >= m_TextureStageApi.size()) return 0;
  // Compared by pointer only. After other code has changed the unit's state, InvalidateTextureUnit
  // must clear the record for the same stage to be sent again.
  if (m_TextureStageApi[uUnit] == pStage) return 0;
  m_TextureStageApi[uUnit] = pStage;
  return Apply(pStage);
}

int32_t XStateManager::ResetTextureUnit(uint32_t uUnit) {
  if (uUnit >= m_TextureStageDefault.size()) return 0;
  return SetTextureStage(uUnit, m_TextureStageDefault[uUnit]);
}

void XStateManager::InvalidateTextureUnit(uint32_t uUnit) {
  if (uUnit < m_TextureStageApi.size()) m_TextureStageApi[uUnit] = nullptr;
}

// Clears the record for the attribute's whole kind, even when a different attribute of that kind
// was the one last applied.
void XStateManager::InvalidateAttribute(const XAttribute* pAttribute) {
  if (pAttribute == nullptr) return;
  const uint32_t uId = XStateManagerSingleton::GetAttributeId(pAttribute->GetContainerId());
  if (uId < m_ApiState.size()) m_ApiState[uId] = nullptr;
}

void XStateManager::InvalidateAll() { std::fill(m_ApiState.begin(), m_ApiState.end(), nullptr); }

// Changes only the table and sends nothing to the action. Starting again from the registry's
// defaults drops overrides from an earlier call; if two given attributes share a kind, the later
// one wins.
void XStateManager::SetDefaultState(XAttribute* const* ppAttributes, uint32_t uCount) {
  XStateManagerSingleton* pSingleton = XStateManagerSingleton::GetInstance();
  std::fill(m_DefaultState.begin(), m_DefaultState.end(), nullptr);
  if (pSingleton != nullptr)
    for (uint32_t i = 0; i < m_DefaultState.size() && i < pSingleton->GetDefaults().size(); ++i)
      m_DefaultState[i] = pSingleton->GetDefaults()[i];
  for (uint32_t i = 0; i < uCount; ++i) {
    if (ppAttributes[i] == nullptr) continue;
    const uint32_t nAttrId = ppAttributes[i]->GetAttributeId();
    QEB_ASSERT(nAttrId < m_DefaultState.size());
    if (nAttrId != 0 && nAttrId < m_DefaultState.size()) m_DefaultState[nAttrId] = ppAttributes[i];
  }
}

// Sends each listed attribute without comparing it with the last applied one, and ignores the
// action's codes. With kinds 1 to 4 and a list that sets only kind 2, uApplied becomes 4 (bit 2),
// and the second loop sends the defaults of 1, 3 and 4.
int32_t XStateManager::ApplyAttributes(XAttribute* const* ppAttributes, uint32_t uCount) {
  QEB_ASSERT(XStateManagerSingleton::c_nAttributeCount <= XStateManagerSingleton::kMaxAttributeCount);
  uint32_t uApplied = 0;
  for (uint32_t i = 0; i < uCount; ++i) {
    XAttribute* pAttribute = ppAttributes[i];
    if (pAttribute == nullptr || (pAttribute->GetObjectFlags() & kXStateManagerAbsentFlag) != 0) continue;
    const uint32_t nAttrId = pAttribute->GetAttributeId();
    Apply(pAttribute);
    XStateManagerClearChanged(pAttribute);
    // An attribute without a usable id has already been applied by now; it just cannot be recorded
    // or marked in the 32-bit mask.
    if (nAttrId == 0 || nAttrId >= m_ApiState.size() || nAttrId >= 32) continue;
    m_ApiState[nAttrId] = pAttribute;
    uApplied |= 1u << nAttrId;
  }
  const uint32_t uKinds = std::min<uint32_t>(XStateManagerSingleton::c_nAttributeCount,
                                             static_cast<uint32_t>(m_DefaultState.size()));
  for (uint32_t k = 1; k < uKinds && k < 32; ++k) {
    if ((uApplied & (1u << k)) != 0 || m_DefaultState[k] == nullptr) continue;
    Apply(m_DefaultState[k]);
    XStateManagerClearChanged(m_DefaultState[k]);
    if (k < m_ApiState.size()) m_ApiState[k] = m_DefaultState[k];
  }
  return 0;
}

int32_t XStateManager::ApplyDefaultState() {
  QEB_ASSERT(m_ApiState.size() == m_DefaultState.size());
  for (uint32_t k = 0; k < m_DefaultState.size() && k < m_ApiState.size(); ++k) {
    if (m_DefaultState[k] == nullptr) continue;
    const int32_t hr = Apply(m_DefaultState[k]);
    // Kinds before the failing one are already recorded as applied; the failing kind and those
    // after it keep their earlier records.
    if (hr < 0) return hr;
    m_ApiState[k] = m_DefaultState[k];
  }
  return 0;
}

int32_t XStateManager::RestoreDefaultState() {
  QEB_ASSERT(m_ApiState.size() == m_DefaultState.size());
  for (uint32_t k = 0; k < m_DefaultState.size() && k < m_ApiState.size(); ++k) {
    // A default whose pointer is already recorded is skipped, so after InvalidateAll this sends
    // the same set as ApplyDefaultState.
    if (m_DefaultState[k] == nullptr || m_DefaultState[k] == m_ApiState[k]) continue;
    const int32_t hr = Apply(m_DefaultState[k]);
    if (hr < 0) return hr;
    m_ApiState[k] = m_DefaultState[k];
  }
  return 0;
}

// The arrays only grow, so the records of existing kinds survive. The new kind's applied slot is
// null, which makes the next RestoreDefaultState send its default.
void XStateManager::OnClassAdded(XAttribute* pDefault) {
  const uint32_t uCount = XStateManagerSingleton::c_nAttributeCount;
  if (m_ApiState.size() < uCount) m_ApiState.resize(uCount, nullptr);
  if (m_DefaultState.size() < uCount) m_DefaultState.resize(uCount, nullptr);
  const uint32_t nAttrId = pDefault->GetAttributeId();
  if (nAttrId < uCount) {
    m_DefaultState[nAttrId] = pDefault;
    m_ApiState[nAttrId] = nullptr;
  }
}

// Goes back to one unit with the new default stage; a caller that uses more units has to set the
// count again afterwards.
void XStateManager::OnTextureStageAdded() { SetTextureUnitCount(1); }
