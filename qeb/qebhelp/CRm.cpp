#include "qeb/qebhelp/CRm.h"

#include "qeb/xbase/XString.h"
#include "qeb/xrm/XBaseResourceDescriptor.h"
#include "qeb/xrm/XGraphicalResourceManager.h"

namespace Rm {

namespace {

XGraphicalResourceManager* Grm() { return QebGetGraphicalResourceManager(); }

// The source location of an instance creation goes to the engine's trace
// hook, which records nothing in this program.
void TraceSourceLocation(const char*, int) {}

}  // namespace

HRESULT CreateInstance(const XString& strName, IXUnknown** ppInstance, uint32_t uArgA, uint32_t uArgB) {
  TraceSourceLocation(__FILE__, __LINE__);
  XGraphicalResourceManager* p = Grm();
  return p ? p->CreateInstance(strName, ppInstance, uArgA, uArgB) : E_FAIL;
}

HRESULT CreateInstanceInBundle(const XString& strName, uint32_t uBundle, IXUnknown** ppInstance, uint32_t uArgA,
                               uint32_t uArgB) {
  TraceSourceLocation(__FILE__, __LINE__);
  XGraphicalResourceManager* p = Grm();
  return p ? p->CreateInstanceInBundle(strName, uBundle, ppInstance, uArgA, uArgB) : E_FAIL;
}

bool HasDescriptor(const XString& strName) { return FindDescriptor(strName) != nullptr; }

XBaseResourceDescriptor* FindDescriptor(const XString& strName) {
  XGraphicalResourceManager* p = Grm();
  return p ? p->FindDescriptor(strName) : nullptr;
}

bool GetNextBundle(uint32_t* pCursor, uint32_t* pBundle) {
  XGraphicalResourceManager* p = Grm();
  return p ? p->GetNextBundle(pCursor, pBundle) : false;
}

bool GetInstanceOf(XBaseResourceDescriptor* pDescriptor, uint32_t n, IXUnknown** ppInstance) {
  if (ppInstance) *ppInstance = nullptr;
  XResourceInstance* pInstance = pDescriptor ? pDescriptor->GetInstance(n) : nullptr;
  if (!pInstance) return false;
  if (ppInstance) {
    pInstance->AddRef();
    *ppInstance = static_cast<IXTypedObject*>(pInstance);
  }
  return true;
}

uint32_t CountInstancesOf(XBaseResourceDescriptor* pDescriptor) {
  return pDescriptor ? pDescriptor->CountInstances() : 0;
}

uint32_t GetBundleCount() {
  XGraphicalResourceManager* p = Grm();
  return p ? p->GetBundleCount() : 0;
}

uint32_t GetBundleResourceCount(uint32_t uBundle) {
  XGraphicalResourceManager* p = Grm();
  return p ? p->GetBundleResourceCount(uBundle) : 0;
}

XString GetBundleResourceName(uint32_t uBundle, uint32_t uIndex) {
  XGraphicalResourceManager* p = Grm();
  return p ? p->GetBundleResourceName(uBundle, uIndex) : XString();
}

uint32_t GetShaderProgramCount() {
  XGraphicalResourceManager* p = Grm();
  return p ? p->GetShaderProgramCount() : 0;
}

IXUnknown* GetShaderProgram(uint32_t uIndex) {
  XGraphicalResourceManager* p = Grm();
  return p ? p->GetShaderProgram(uIndex) : nullptr;
}

IXUnknown* FindShaderProgram(const char* pszName) {
  XGraphicalResourceManager* p = Grm();
  return p ? p->FindShaderProgram(pszName) : nullptr;
}

const char* GetShaderProgramName(uint32_t uIndex) {
  XGraphicalResourceManager* p = Grm();
  return p ? p->GetShaderProgramName(uIndex) : nullptr;
}

HRESULT LoadResourceFile(const char* pszPath) {
  XGraphicalResourceManager* p = Grm();
  return p ? p->LoadResourceFile(pszPath) : E_FAIL;
}

HRESULT LoadBundle(const char* pszPath) {
  XGraphicalResourceManager* p = Grm();
  return p ? p->LoadBundle(pszPath) : E_FAIL;
}

HRESULT LoadBundleEx(const char* pszPath, uint32_t uArgA, uint32_t uArgB) {
  XGraphicalResourceManager* p = Grm();
  return p ? p->LoadBundleEx(pszPath, uArgA, uArgB) : E_FAIL;
}

HRESULT UnloadBundle(const char* pszPath) {
  XGraphicalResourceManager* p = Grm();
  return p ? p->UnloadBundle(pszPath) : E_FAIL;
}

HRESULT LoadBundleFromStream(const char* pszPath, IXSequentialStream* pStream, uint32_t uSize) {
  XGraphicalResourceManager* p = Grm();
  return p ? p->LoadBundleFromStream(pszPath, pStream, uSize) : E_FAIL;
}

HRESULT LoadBundleByName(const char* pszPath) { return LoadBundleFromStream(pszPath, nullptr, 0); }

HRESULT FindResourceDescriptor(const XString& strName, XBaseResourceDescriptor** ppDescriptor) {
  XGraphicalResourceManager* p = Grm();
  return p ? p->FindResourceDescriptor(strName, ppDescriptor) : E_FAIL;
}

HRESULT ReleaseResource(const XString& strName) {
  XGraphicalResourceManager* p = Grm();
  return p ? p->ReleaseResource(strName) : E_FAIL;
}

HRESULT ReserveSection(uint32_t uSection) {
  XGraphicalResourceManager* p = Grm();
  return p ? p->ReserveSection(uSection) : E_FAIL;
}

HRESULT ReleaseSection(uint32_t uSection) {
  XGraphicalResourceManager* p = Grm();
  return p ? p->ReleaseSection(uSection) : E_FAIL;
}

}  // namespace Rm
