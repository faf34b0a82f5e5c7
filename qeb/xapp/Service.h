// Service: an engine task of the service category (an XServiceClass record
// of kind 10). Its combined Update asks to run every frame; messages go to
// the task handling.
#pragma once

#include "qeb/xapp/BaseTask.h"
#include "qeb/xapp/XServiceClass.h"

inline constexpr GUID CLSID_Service = {0x79E50508, 0x763E, 0x46AD, {0xB5, 0xE7, 0x99, 0x9A, 0x7F, 0x35, 0xD0, 0x0C}};

class Service : public BaseTask {
  QEB_DECLARE_CLASS_RECORD(Service, XServiceClass)

 public:
  Service() = default;
  ~Service() override = default;

  // kUpdateNextFrame.
  float Update(float fTime) override;
  HRESULT OnMessage(Message* pMsg) override;
};
