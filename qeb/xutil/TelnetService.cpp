#include "qeb/xutil/TelnetService.h"

#include "qeb/xapp/Message.h"
#include "qeb/xapp/XAppUnit.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xutil/TelnetObject.h"

static const QebClassInfo s_TelnetServiceInfo = {
    "TelnetService", 0, sizeof(TelnetService), &CLSID_TelnetService, &g_XAppUnit, 0, 0, 0, nullptr, nullptr};
XServiceClass TelnetService::c_class(&s_TelnetServiceInfo, &Service::c_class, &QebCreateTracked<TelnetService>,
                                     kCategoryService, nullptr);

TelnetService* TelnetService::c_pTheInstance = nullptr;

TelnetService::TelnetService() {
  QEB_ASSERT(c_pTheInstance == 0);
  if (!c_pTheInstance) c_pTheInstance = this;
}

TelnetService::~TelnetService() {
  TelnetObject::Stop();
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

float TelnetService::Update(float) {
  TelnetObject::Poll();
  return kPollDelay;
}

HRESULT TelnetService::OnMessage(Message* pMsg) {
  HRESULT hr = Service::OnMessage(pMsg);
  if (pMsg && pMsg->GetType() == kMsgTaskBirth && !TelnetObject::IsStarted()) TelnetObject::Start();
  return hr;
}
