// A publisher that hands every request to a plain function.
#pragma once

#include "qeb/xbase/IXPublisher.h"
#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"

inline constexpr GUID CLSID_XCallbackPublisher = {
    0x557ABA73, 0x27A7, 0x44A3, {0x9E, 0xC5, 0x83, 0xAF, 0x89, 0x07, 0x55, 0xEA}};

class XCallbackPublisherBase : public IXCallbackPublisher {
 public:
  virtual QebClass* GetClass() = 0;
};

class XCallbackPublisher : public QebObject<XCallbackPublisherBase, QEB::OnHeap> {
  QEB_BEGIN_INTERFACE_MAP(XCallbackPublisher)
    QEB_INTERFACE_ENTRY(IID_IXCallbackPublisher, XCallbackPublisherBase)
    QEB_INTERFACE_ENTRY(IID_IXPublisher, XCallbackPublisherBase)
    QEB_INTERFACE_ENTRY(IID_IXUnknown, XCallbackPublisherBase)
  QEB_END_INTERFACE_MAP()

 public:
  static QebClass c_class;
  QebClass* GetClass() override { return &c_class; }

  // The callback's result; E_FAIL without a callback.
  HRESULT Publish(const char* pszPath, IXSequentialStream* pOut) override;
  // A constant word of value 1.
  const void* GetPublisherInfo() override;
  HRESULT SetPublisherCallback(QebPublisherCallback pfnCallback) override;

 private:
  QebPublisherCallback m_pfnCallback = nullptr;
};
