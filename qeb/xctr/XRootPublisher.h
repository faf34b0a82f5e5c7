// The root publisher: the development web server asks it for every page it
// cannot serve from files. This system publishes no dynamic pages, so every
// path is refused (E_FAIL); the object still exists, registered with the
// root object manager under its class id, and holds the browse manager.
#pragma once

#include "qeb/xbase/IXPublisher.h"
#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"

class IXBrowseManager;

inline constexpr GUID CLSID_XRootPublisher = {
    0xE37D96DE, 0x04B5, 0x434E, {0x85, 0x2C, 0xB0, 0xFE, 0x65, 0x29, 0x5A, 0xD9}};

class XRootPublisherBase : public IXPublisher {
 public:
  virtual QebClass* GetClass() = 0;
};

class XRootPublisher : public QebObject<XRootPublisherBase, QEB::OnHeap>, public QebSingleton<XRootPublisher> {
  QEB_BEGIN_INTERFACE_MAP(XRootPublisher)
    QEB_INTERFACE_ENTRY(IID_IXPublisher, XRootPublisherBase)
    QEB_INTERFACE_ENTRY(IID_IXUnknown, XRootPublisherBase)
  QEB_END_INTERFACE_MAP()

 public:
  static QebSingletonClass c_class;
  QebClass* GetClass() override { return &c_class; }

  // Takes one reference to the browse manager (made on first use).
  XRootPublisher();
  ~XRootPublisher() override;

  HRESULT Publish(const char* pszPath, IXSequentialStream* pOut) override;
  const void* GetPublisherInfo() override { return nullptr; }
  IXBrowseManager* GetBrowseManager() const { return m_pBrowseManager; }

 private:
  IXBrowseManager* m_pBrowseManager = nullptr;
};
