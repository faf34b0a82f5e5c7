/*
 * Gives shaders the blend, alpha test and depth write attributes that their transparency class
 * calls for. The constructor makes each attribute once and shares it. The shader methods then read
 * the class from the shader's flags into m_uClass and hand the attribute list to XInitApplyStates,
 * which adds what is missing and may change the class. m_uClass is shared by all visits of one
 * action object, so it holds the value of the latest shader handled.
 * XS_RegisterInitTransparencyMethods registers the method table that ties these methods to their
 * classes.
 */
#include "qeb/xs/XInitTransparencyAction.h"

#include "qeb/xbase/ComponentRegistry.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xctr/XContainer.h"
#include "qeb/xctr/XContainerClass.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/XAttribute.h"
#include "qeb/xs/XResourceManager.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSClassIds.h"
#include "qeb/xs/XSUnit.h"
#include "qeb/xs/XShader.h"
#include "qeb/xs/XUpdateTransparencyAction.h"

static const QebClassInfo s_XInitTransparencyActionInfo = {"XInitTransparencyAction",
                                                           0,
                                                           sizeof(XInitTransparencyAction),
                                                           &CLSID_XInitTransparencyAction,
                                                           &g_XSUnit,
                                                           0,
                                                           0,
                                                           0,
                                                           nullptr,
                                                           nullptr};
XActionClass XInitTransparencyAction::c_class(&s_XInitTransparencyActionInfo, &XAction::c_class,
                                              &XActionCreate<XInitTransparencyAction>, kCategoryAction,
                                              &XActionClass::RegisterActionClass);

namespace {

// The opaque blend mode counts as absent from an attribute list for the
// render state manager.
constexpr uint8_t kXInitAbsentFlag = 0x04;

// A new attribute of the class (one reference), or null.
template <class T>
T* XInitNew(const GUID& clsid) {
  IXUnknown* p = QebCreateObject(clsid);
  if (p == nullptr) return nullptr;
  // This reference belongs to the caller, who gives it up through XInitShare or XInitRelease.
  p->AddRef();
  return static_cast<T*>(XContainerFromUnknown(p));
}

// Swaps the filled attribute for the resource manager's shared equal one
// (the reference moves to the shared object).
template <class T>
T* XInitShare(T* pAttribute) {
  // Without a manager the attribute is handed back unshared and the caller's reference stays on
  // it.
  XResourceManager* pManager = XResourceManager::GetInstance();
  if (pAttribute == nullptr || pManager == nullptr) return pAttribute;
  IXUnknown* pShared = pManager->ShareObject(static_cast<IXSerializable*>(pAttribute));
  auto* pSharedAttribute = static_cast<T*>(XContainerFromUnknown(pShared));
  // Getting the same object back means it is itself the shared one, and the reference already held
  // is enough. Otherwise the shared object gains a reference and the private copy loses its own,
  // so the caller holds exactly one either way.
  if (pSharedAttribute == pAttribute) return pAttribute;
  pSharedAttribute->AddRef();
  pAttribute->Release();
  return pSharedAttribute;
}

XAlphaTest* XInitAlphaTest(int32_t eFunction) {
  auto* p = XInitNew<XAlphaTest>(CLSID_XAlphaTest);
  if (p == nullptr) return nullptr;
  // All values are set before sharing, because the object that comes back may be in use elsewhere
  // and a later change would reach its other holders.
  p->m_Enable = 1;
  p->m_RefValue = 0.1f;
  p->m_CompareFunction = eFunction;
  return XInitShare(p);
}

XBlendModeGL* XInitBlend(int32_t eSource, int32_t eDest) {
  auto* p = XInitNew<XBlendModeGL>(CLSID_XBlendModeGL);
  if (p == nullptr) return nullptr;
  p->m_SourceFactor = eSource;
  p->m_DestFactor = eDest;
  return XInitShare(p);
}

template <class T>
void XInitRelease(T*& p) {
  // The pointer comes in by reference and ends up null, so a second call on the same member does
  // nothing.
  if (p != nullptr) p->Release();
  p = nullptr;
}

}  // namespace

XInitTransparencyAction::XInitTransparencyAction() {
  // An attribute that cannot be made leaves its member null. XInitList::Add skips null, so the
  // action still runs and merely leaves that state out.
  m_pAlphaBlend = XInitBlend(kBlendFactorSrcAlpha, kBlendFactorOneMinusSrcAlpha);
  m_pOpaqueBlend = XInitBlend(kBlendFactorOne, kBlendFactorZero);
  // The mark is kept on whichever object the sharing gave back: an equal
  // opaque blend shared before may lack it.
  if (m_pOpaqueBlend != nullptr)
    m_pOpaqueBlend->SetObjectFlags(static_cast<uint8_t>(m_pOpaqueBlend->GetObjectFlags() | kXInitAbsentFlag));
  if ((m_pNoDepthWrite = XInitNew<XZBufferWriteEnable>(CLSID_XZBufferWriteEnable)) != nullptr) {
    m_pNoDepthWrite->m_Enable = 0;
    m_pNoDepthWrite = XInitShare(m_pNoDepthWrite);
  }
  if (IXUnknown* pUpdate = QebCreateObject(CLSID_XUpdateTransparencyAction)) {
    pUpdate->AddRef();
    // The object arrives as IXUnknown and is cast down through IXAction. The destructor releases
    // it through the same interface.
    m_pUpdateAction = static_cast<XUpdateTransparencyAction*>(static_cast<IXAction*>(pUpdate));
  }
  m_pAlphaTestGreater = XInitAlphaTest(kCompareFunctionGreater);
  m_pAlphaTestGreaterEqual = XInitAlphaTest(kCompareFunctionGreaterEqual);
}

XInitTransparencyAction::~XInitTransparencyAction() {
  XInitRelease(m_pAlphaBlend);
  XInitRelease(m_pOpaqueBlend);
  XInitRelease(m_pNoDepthWrite);
  if (m_pUpdateAction != nullptr) static_cast<IXAction*>(m_pUpdateAction)->Release();
  m_pUpdateAction = nullptr;
  XInitRelease(m_pAlphaTestGreater);
  XInitRelease(m_pAlphaTestGreaterEqual);
}

namespace {

// The cast is unchecked: it relies on these methods being bound to XInitTransparencyAction alone,
// as the registry node below does.
XInitTransparencyAction* XInitOf(XActionBase* a) { return static_cast<XInitTransparencyAction*>(XAction::FromBase(a)); }

// One shader's attribute list: the owner and the list's byte offset.
struct XInitList {
  XContainer* pOwner;
  uint32_t uOffset;

  // Looks the class up in the list and gives null when the index is negative, which
  // XInitApplyStates takes as "the shader has no such attribute".
  XAttribute* First(const QebClass& rClass) const {
    const int32_t i = XSListIndexOfClass(pOwner, uOffset, &rClass);
    if (i < 0) return nullptr;
    return static_cast<XAttribute*>(XSListEntry(XMFImpl::Member(pOwner, uOffset), static_cast<uint32_t>(i)));
  }
  bool Holds(const QebClass& rClass) const { return First(rClass) != nullptr; }
  void Add(XAttribute* pAttribute) const {
    if (pAttribute != nullptr) XSListSetByClass(pOwner, uOffset, pAttribute);
  }
};

bool XInitIsAdditive(const XBlendModeGL* pBlend) {
  // Both factors must match, so (SrcAlpha, OneMinusSrcAlpha) and (One, One) both give false, as
  // does a list without a blend mode.
  return pBlend != nullptr && pBlend->m_DestFactor == kBlendFactorOne && pBlend->m_SourceFactor == kBlendFactorSrcAlpha;
}

// The states of the class in m_uClass; the additive rule may raise it to 1.
void XInitApplyStates(XInitTransparencyAction* t, const XInitList& list) {
  // A blend mode the shader already has is kept, while the depth write attribute is added in
  // either case.
  if (t->m_uClass == 1) {
    if (!list.Holds(XBlendModeGL::c_class)) list.Add(t->m_pAlphaBlend);
    list.Add(t->m_pNoDepthWrite);
  } else if (t->m_uClass == 2 && !list.Holds(XAlphaTest::c_class)) {
    // A class 2 shader with its own blend keeps it and gains only a test: "greater" for an
    // additive blend, "greater or equal" for any other.
    if (auto* pBlend = static_cast<XBlendModeGL*>(list.First(XBlendModeGL::c_class)))
      list.Add(XInitIsAdditive(pBlend) ? t->m_pAlphaTestGreater : t->m_pAlphaTestGreaterEqual);
    // Reached without a test mainly when the list had no blend mode either. The shader then gets
    // the test and the opaque blend together.
    if (!list.Holds(XAlphaTest::c_class)) {
      list.Add(t->m_pAlphaTestGreaterEqual);
      list.Add(t->m_pOpaqueBlend);
    }
  }
  // The list is searched again because the steps above may have added a blend. A class 2 shader
  // with (SrcAlpha, One) and no test first gets the "greater" test, then the depth write
  // attribute, and ends as class 1. The blend m_pAlphaBlend stands for is not additive and does
  // not trigger this.
  if (XInitIsAdditive(static_cast<XBlendModeGL*>(list.First(XBlendModeGL::c_class)))) {
    list.Add(t->m_pNoDepthWrite);
    t->m_uClass = 1;
  }
}

HRESULT XInitSimpleShader(XActionBase* a, XContainer* p) {
  XInitTransparencyAction* t = XInitOf(a);
  auto* pShader = static_cast<XSimpleShader*>(p);
  t->m_uClass = XSTransparencyOf(pShader->m_Flags);
  // Class 0 runs the standard method for XSimpleShader first. A failure there returns before the
  // attribute list or the flags are touched by this method.
  if (t->m_uClass == 0) {
    const HRESULT hr = QebActionStandardMethod(a, p, &XSimpleShader::c_class);
    if (hr < 0) return hr;
    // This action examines no images: the walk cannot change the class.
    t->m_uClass = 0;
  }
  XInitApplyStates(t, XInitList{p, QEB_FIELD_OFFSET(XSimpleShader, m_Attributes)});
  // Written back after the states are applied, so a class raised to 1 by the additive rule is
  // recorded in the shader's flags.
  pShader->m_Flags = XSWithTransparency(pShader->m_Flags, t->m_uClass);
  return S_OK;
}

HRESULT XInitPlatformShader(XActionBase* a, XContainer* p) {
  XInitTransparencyAction* t = XInitOf(a);
  // The list's place differs between platform shader classes, so it is looked up by field name
  // instead of a fixed offset. A shader without such a field is passed over with success, and
  // m_uClass keeps its earlier value.
  const XFieldDescriptor* pList = p->GetContainerClass()->FindField("ShaderAttributes");
  if (pList == nullptr || !pList->IsMField()) return S_OK;
  t->m_uClass = XSTransparencyOf(static_cast<XShader*>(p)->m_Flags);
  XInitApplyStates(t, XInitList{p, pList->GetOffset()});
  return S_OK;
}

// An image is left as it is and answered with success.
HRESULT XInitImage(XActionBase*, XContainer*) { return S_OK; }

// The table carries no count; the null entry ends it and must stay last.
const XActionMethodBinding kXInitTransparencyActionMethods[] = {
    {&CLSID_XSimpleShader, &XInitSimpleShader, 1, 0},
    {&CLSID_XImage, &XInitImage, 1, 0},
    {&CLSID_XPsShaderInstance, &XInitPlatformShader, 1, 0},
    {nullptr, nullptr, 0, 0},
};

ComponentRegistryNode g_XInitTransparencyActionMethodsNode = {
    nullptr, XActionClass::kMethodTable, nullptr, &CLSID_XInitTransparencyAction, "XInitTransparencyAction_Methods",
    nullptr, kXInitTransparencyActionMethods, 0};

}  // namespace

void XS_RegisterInitTransparencyMethods() {
  static bool s_bRegistered = false;
  // The node is a single static object, so the flag lets it be registered once, however often this
  // is called.
  if (s_bRegistered) return;
  s_bRegistered = true;
  ComponentRegistry::Register(&g_XInitTransparencyActionMethodsNode);
}
