// Creating an engine object by class id and asking it for one interface.
#pragma once

#include "qeb/xbase/Qebmo.h"

// One reference for the caller, or null for an unknown class or interface.
// The object's own count is taken and dropped around the question, so a
// singleton's record that answers an existing object keeps it.
template <class I>
I* QebCreateObjectWithInterface(const GUID& clsid, const GUID& iid) {
  IXUnknown* pObject = QebCreateObject(clsid);
  if (!pObject) return nullptr;
  pObject->AddRef();
  void* pOut = nullptr;
  const HRESULT hr = pObject->QueryInterface(iid, &pOut);
  pObject->Release();
  return SUCCEEDED(hr) ? static_cast<I*>(pOut) : nullptr;
}
