/*
 * Forwards each call to the graphical resource manager, which is fetched anew every time, so no
 * pointer to it is kept here. Without a manager the calls answer E_FAIL or null.
 */
#include "qeb/qebhelp/CRm.h"

#include "qeb/xrm/XBaseResourceDescriptor.h"
#include "qeb/xrm/XGraphicalResourceManager.h"

namespace Rm {

HRESULT CreateInstance(const char* pszName, XResourceInstance*& rpInstance, const char* pszLayerNames,
                       bool bRealtime) {
  XGraphicalResourceManager* p = QebGetGraphicalResourceManager();
  return p ? p->CreateInstance(pszName, rpInstance, pszLayerNames, bRealtime) : E_FAIL;
}

XBaseResourceDescriptor* FindDescriptor(const char* pszName) {
  XGraphicalResourceManager* p = QebGetGraphicalResourceManager();
  return p ? p->FindDescriptor(pszName) : nullptr;
}

// Also false when there is no manager, so false alone does not show that a manager lacks the name.
bool HasDescriptor(const char* pszName) { return FindDescriptor(pszName) != nullptr; }

HRESULT LookUpResource(const char* pszName) {
  XGraphicalResourceManager* p = QebGetGraphicalResourceManager();
  return p ? p->LookUpResource(pszName) : E_FAIL;
}

HRESULT FlushPendingFrees() {
  XGraphicalResourceManager* p = QebGetGraphicalResourceManager();
  return p ? p->FlushPendingFrees() : E_FAIL;
}

}  // namespace Rm
