/*
 * Defines the publisher's singleton class object and ties a browse manager reference to the
 * publisher's lifetime, reusing the registered manager before creating one.
 */
#include "qeb/xctr/XRootPublisher.h"

#include "qeb/xbase/Qebmo.h"
#include "qeb/xbase/XBaseUnit.h"
#include "qeb/xctr/XBrowseManager.h"

namespace {
const QebClassInfo s_XRootPublisherInfo = {"XRootPublisher", 0, sizeof(XRootPublisher), &CLSID_XRootPublisher, &g_XBaseUnit,
                             0, 0, 0, nullptr, nullptr};
}  // namespace

QebSingletonClass XRootPublisher::c_class(&s_XRootPublisherInfo, &XRootPublisher::c_class,
                                          &QebSingleton<XRootPublisher>::CreateSingleton, kCategorySingleton, nullptr);

XRootPublisher::XRootPublisher() {
  IXUnknown* p = Qebmo::GetInstance()->GetObject(CLSID_XBrowseManager);
  if (p == nullptr) p = XBrowseManager::c_class.CreateInstance();
  // A successful QueryInterface adds the reference that the destructor releases.
  if (p != nullptr && SUCCEEDED(p->QueryInterface(IID_IXBrowseManager, reinterpret_cast<void**>(&m_pBrowseManager))))
    return;
  // Without a usable manager the member stays null; GetBrowseManager then returns null and the
  // destructor skips the release.
  m_pBrowseManager = nullptr;
}

XRootPublisher::~XRootPublisher() {
  if (m_pBrowseManager != nullptr) m_pBrowseManager->Release();
  m_pBrowseManager = nullptr;
}

HRESULT XRootPublisher::Publish(const char*, IXSequentialStream*) { return E_FAIL; }
