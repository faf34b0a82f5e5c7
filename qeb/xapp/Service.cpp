/*
 * Gives services a class record below BaseTask, a combined update that asks for every frame, and
 * message handling passed straight on to BaseTask.
 */
#include "qeb/xapp/Service.h"

#include "qeb/xapp/XAppUnit.h"

static const QebClassInfo s_ServiceInfo = {
    "Service", 0, sizeof(Service), &CLSID_Service, &g_XAppUnit, 0, 0, 0, nullptr, nullptr};
XServiceClass Service::c_class(&s_ServiceInfo, &BaseTask::c_class, &QebCreateTracked<Service>, kCategoryService,
                               nullptr);

float Service::Update(float) { return kUpdateNextFrame; }

HRESULT Service::OnMessage(Message* pMsg) { return BaseTask::OnMessage(pMsg); }
