#include "game/netplay/NetServer.h"

#include "game/tasktree/GameUnit.h"
#include "qeb/xapp/XServiceClass.h"
#include "qeb/xbase/QebAssert.h"

static const QebClassInfo s_NetServerInfo = {
    "NetServer", 0, sizeof(NetServer), &CLSID_NetServer, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XServiceClass NetServer::c_class(&s_NetServerInfo, &Service::c_class, &QebCreateTracked<NetServer>,
                                 kCategoryService, nullptr);

NetServer::NetServer()
    : NetSingleService(
          "NetServer",
          "NetServer: least form, no web service is reached: every request is not possible now") {}
