/*
 * Gives a resource without data the same life cycle as other kinds: loading only sets the loaded
 * flag and releasing only clears it. Creating, destroying and walking instances goes to the shared
 * pool helpers, each called with this kind's pool. Load or CopyFrom has to come before an instance
 * is initialised, as XNullInstance::Initialise asserts the loaded flag.
 */
#include "qeb/xrm/XNullDescriptor.h"

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XLog.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xrm/XNullInstance.h"
#include "qeb/xrm/XrmUnit.h"

static const QebClassInfo s_XNullDescriptorInfo = {"XNullDescriptor",
                                                   0,
                                                   sizeof(XNullDescriptor),
                                                   &CLSID_XNullDescriptor,
                                                   &g_XrmUnit,
                                                   0,
                                                   0,
                                                   0,
                                                   nullptr,
                                                   nullptr};
// The descriptor records stand alone (each is its own base), as the base
// descriptor's does.
QebClass XNullDescriptor::c_class(&s_XNullDescriptorInfo, &XNullDescriptor::c_class,
                                  &QebCreateTracked<XNullDescriptor>, kCategoryObject, nullptr);

XNullDescriptor::XNullDescriptor() { ++c_uDescriptors; }

XNullDescriptor::~XNullDescriptor() { --c_uDescriptors; }

// The source is never looked at, so null is accepted too.
HRESULT XNullDescriptor::CopyFrom(XBaseResourceDescriptor*) {
  SetLoaded(true);
  return 0;
}

HRESULT XNullDescriptor::Load() {
  SetLoaded(true);
  return 0;
}

HRESULT XNullDescriptor::PostLoad() { return PostLoadWhenLoaded(); }

HRESULT XNullDescriptor::ReleaseData() {
  SetLoaded(false);
  return 0;
}

// The one explicit instantiation that matches the header's extern template; without it users of
// the pool would not link.
template class XResourceKindPool<XNullInstance, kRDT_Null>;

HRESULT XNullDescriptor::CreateInstance(XResourceInstance*& rpInstance, const char* pszLayerNames, bool bRealtime) {
  return CreatePooledInstance(GetPool(), rpInstance, pszLayerNames, bRealtime);
}

HRESULT XNullDescriptor::DestroyInstance(XResourceInstance* pInstance) { return DestroyPooledInstance(GetPool(), pInstance); }

int32_t XNullDescriptor::GetFirstInstancePosition() const { return FirstPooledPosition(GetPool()); }

// rPos comes from GetFirstInstancePosition and is passed by reference so that the walk can carry
// its position between calls.
XResourceInstance* XNullDescriptor::GetNextInstance(int32_t& rPos) const { return NextPooledInstance(GetPool(), rPos); }
