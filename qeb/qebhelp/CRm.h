// Rm: shortcuts to the graphical resource manager.
//
// Each function fetches the manager singleton and forwards its arguments to
// one of its operations, returning that operation's result unchanged. The
// typed forms check that the instance or descriptor is of the kind asked for.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebDefs.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xrm/XBaseResourceDescriptor.h"
#include "qeb/xrm/XResourceInstance.h"

namespace Rm {

// Untyped: the manager's create-by-name into rpInstance.
HRESULT CreateInstance(const char* pszName, XResourceInstance*& rpInstance, const char* pszLayerNames,
                       bool bRealtime);
XBaseResourceDescriptor* FindDescriptor(const char* pszName);
bool HasDescriptor(const char* pszName);
HRESULT LookUpResource(const char* pszName);
HRESULT FlushPendingFrees();

// Creates into a temporary reference; on success the instance must be of
// T's kind and goes into rpOut (which releases what it held). On failure
// rpOut is left as it was.
template <class T>
HRESULT CreateInstance(const char* pszName, QebPtr<T>& rpOut, const char* pszLayerNames, bool bRealtime) {
  XResourceInstance* pOriginalInstance = nullptr;
  const HRESULT hr = CreateInstance(pszName, pOriginalInstance, pszLayerNames, bRealtime);
  if (!pOriginalInstance) return hr;
  using RequiredInterface = T;
  QEB_ASSERT(RequiredInterface::GetStaticResourceType() == pOriginalInstance->GetResourceType());
  rpOut = static_cast<T*>(pOriginalInstance);
  pOriginalInstance->Release();
  return hr;
}

// The descriptor of that name, which must be of T's kind, or null.
template <class T>
T* FindDescriptor(const char* pszName) {
  XBaseResourceDescriptor* pOriginalDescriptor = FindDescriptor(pszName);
  if (!pOriginalDescriptor) return nullptr;
  using RequiredDescriptor = T;
  QEB_ASSERT(RequiredDescriptor::GetStaticType() == pOriginalDescriptor->GetType());
  return static_cast<T*>(pOriginalDescriptor);
}

}  // namespace Rm
