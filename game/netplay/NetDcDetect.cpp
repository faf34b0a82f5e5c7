#include "game/netplay/NetDcDetect.h"

#include "game/tasktree/GameUnit.h"
#include "qeb/xapp/XServiceClass.h"
#include "qeb/xbase/QebAssert.h"

static const QebClassInfo s_NetDcDetectInfo = {
    "NetDcDetect", 0, sizeof(NetDcDetect), &CLSID_NetDcDetect, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XServiceClass NetDcDetect::c_class(&s_NetDcDetectInfo, &Service::c_class, &QebCreateTracked<NetDcDetect>,
                                   kCategoryService, nullptr);

NetDcDetect::NetDcDetect()
    : NetSingleService("NetDcDetect", "NetDcDetect: least form, no online match is tracked") {}
