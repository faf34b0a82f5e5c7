// The graphical resource manager the resource fuzz targets share: made
// once, initialised, kept for the whole run, its assertion reports silenced.
#pragma once

#include <vector>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/XBundleNode.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xrm/XrmUnit.h"
#include "qeb/xs/XCullSortAction.h"
#include "qeb/xs/XSUnit.h"
#include "qeb/xsanim/XSAnimUnit.h"

namespace xrmfuzz {

inline XGraphicalResourceManager* Manager() {
  // One reference held on each, never released.
  static XCullSortAction* s_pCullSort = [] {
    auto* p = new XCullSortAction();
    p->AddRef();
    return p;
  }();
  static XGraphicalResourceManager* s_pGrm = [] {
    QebSetAssertHook([](const char*, const char*, int32_t, const char*) {});
    XS_RegisterClasses();
    XSAnim_RegisterClasses();
    QebResourceRegisterClasses();
    QebClassManager::Start();
    XGraphicalResourceManager* p = QebGetGraphicalResourceManager();
    p->Initialise(s_pCullSort, nullptr);
    return p;
  }();
  return s_pGrm;
}

// A new container of the class (one reference, held by the pointer).
template <class T>
QebPtr<T> New() {
  return QebPtr<T>(static_cast<T*>(XContainerFromUnknown(T::c_class.CreateInstance())));
}

// A project document of settings rooted at the folder, with no entries.
inline std::vector<uint8_t> SettingsOnlyProject(const char* pszRoot) {
  QebPtr<XBundleNode> pDoc = New<XBundleNode>();
  QebPtr<XBundlerProjectSettings> pSettings = New<XBundlerProjectSettings>();
  XBundleStringTables::AppendText(pSettings->m_SKUNames, "FullGamePC");
  pSettings->m_ProjectRootPath = pszRoot;
  XMFImpl::AppendInterface(pDoc.Get(), QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                           static_cast<IXSerializable*>(static_cast<XContainer*>(pSettings.Get())));
  return pDoc->WriteAsProject();
}

}  // namespace xrmfuzz
