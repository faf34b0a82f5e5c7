/*
 * Keeps the pointer to the running application and wraps the virtual Init and Shutdown in a fixed
 * start and stop sequence. InitApp builds the storage search path, with the default file system as
 * its first entry and as its write target. AddArchive and AddStorage extend that same path, so
 * they fail until InitApp has made it. The object is registered both in this library's pointer and
 * with the engine.
 */
#include "qeb/qebhelp/QebAppBase.h"

#include <cctype>

#include "qeb/qebhelp/QebHelpUnit.h"
#include "qeb/stream/IXStorage.h"
#include "qeb/stream/XMultiStorage.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xbase/XConfigDb.h"
#include "qeb/xrm/XZipManager.h"

namespace QebHelp {

// The application bases have no class id and no creation function.
static const QebClassInfo s_QebAppBaseInfo = {
    "QebAppBase", 0, sizeof(QebAppBase), nullptr, &g_QebHelpUnit, 0, 0, 0, nullptr, nullptr};
QebClass QebAppBase::c_class(&s_QebAppBaseInfo, &QebAppBase::c_class, nullptr, kCategoryObject, nullptr);

namespace {
QebAppBase* s_pApp = nullptr;
}

QebAppBase* GetApp() { return s_pApp; }

QebAppBase::QebAppBase() {
  int iRunFromDisc = 0;
  QebConfigGetInt("PS2.RunFromCdRom", &iRunFromDisc);
  m_bRunFromDisc = iRunFromDisc != 0;
  // The application constructed last wins: it replaces an earlier one in both registrations.
  s_pApp = this;
  QebSetApplication(this);
}

QebAppBase::~QebAppBase() {
  m_pDefaultStorage.Release();
  m_pSearchPath.Release();
  // A destroyed application is no longer the running one.
  if (s_pApp == this) s_pApp = nullptr;
  // A newer application may have taken over the registration, which must then stay as it is.
  if (QebGetApplication() == this) QebSetApplication(nullptr);
}

HRESULT QebAppBase::InitApp(const DefaultQebAppInit_t& rInit) {
  const char* pszName = rInit.pszApplicationName ? rInit.pszApplicationName : "";
  Qebmo::GetInstance()->SetApplicationName(XString(pszName));
  m_strName = pszName;

  m_pSearchPath = nullptr;
  if (IXUnknown* pObject = QebCreateObject(CLSID_XMultiStorage)) {
    // This reference keeps the object alive during the query. Attach takes over the one the query
    // hands out, so the Release below leaves the search path as holder, or lets the object go when
    // the interface is missing.
    pObject->AddRef();
    void* pOut = nullptr;
    if (SUCCEEDED(pObject->QueryInterface(IID_IXMultiStorage, &pOut))) m_pSearchPath.Attach(static_cast<IXMultiStorage*>(pOut));
    pObject->Release();
  }
  QEB_ASSERT(m_pSearchPath);

  m_pDefaultStorage = QebGetDefaultFileSystem();
  if (m_pSearchPath && m_pDefaultStorage) {
    AddStorage(m_pDefaultStorage.Get(), true);
    m_pSearchPath->SetWriteStorage(m_pDefaultStorage.Get());
  }
  // Init comes last, so an override finds the name, search path and default storage already set
  // up.
  return Init(rInit);
}

HRESULT QebAppBase::ShutdownApp() {
  const HRESULT hr = Shutdown();
  if (Qebmo* pQebmo = Qebmo::PeekInstance()) pQebmo->SetApplicationName(XString());
  return hr;
}

HRESULT QebAppBase::AddArchive(const XString& strPath) {
  if (!m_pSearchPath) return E_FAIL;
  const uint32_t uLength = strPath.GetLength();
  // "Maps.ZIP" yields ".zip" and goes to the zip manager. A path shorter than four characters
  // yields an empty extension and is opened as a folder.
  XString strExtension = uLength >= 4 ? strPath.Right(4) : XString();
  strExtension.MakeLower();

  QebPtr<IXStorage> pStorage;
  HRESULT hr;
  if (strExtension == ".zip") {
    hr = E_FAIL;
    if (IXUnknown* pObject = Qebmo::GetInstance()->GetObject(CLSID_XZipManager)) {
      void* pOut = nullptr;
      if (SUCCEEDED(pObject->QueryInterface(IID_IXZipManager, &pOut))) {
        auto* pZip = static_cast<IXZipManager*>(pOut);
        hr = pZip->OpenArchive(strPath.c_str(), pStorage.GetAddressOf());
        pZip->Release();
      }
    }
  } else {
    hr = m_pDefaultStorage ? m_pDefaultStorage->OpenStorage(strPath.c_str(), 0, pStorage.GetAddressOf()) : E_FAIL;
  }
  if (FAILED(hr)) return hr;
  // An open that reports success without delivering a storage still counts as a failure, so null
  // never reaches the search path.
  if (!pStorage) return E_FAIL;
  const HRESULT hRes = m_pSearchPath->AddStorageFirst(pStorage.Get());
  QEB_ASSERT(((HRESULT)(hRes) >= 0));
  return 0;
}

HRESULT QebAppBase::AddStorage(IXStorage* pStorage, bool bAppend) {
  if (!m_pSearchPath || !pStorage) return E_FAIL;
  const HRESULT hRes = bAppend ? m_pSearchPath->AddStorage(pStorage) : m_pSearchPath->AddStorageFirst(pStorage);
  QEB_ASSERT(((HRESULT)(hRes) >= 0));
  return 0;
}

// These defaults succeed without doing anything, so a derived application overrides just the steps
// it needs.
HRESULT QebAppBase::OnMessage(Message*) { return 0; }
HRESULT QebAppBase::Run() { return 0; }
HRESULT QebAppBase::Init(const DefaultQebAppInit_t&) { return 0; }
HRESULT QebAppBase::Shutdown() { return 0; }
HRESULT QebAppBase::RequestDisplayReset() { return 0; }

}  // namespace QebHelp
