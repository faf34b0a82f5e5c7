#include "game/netplay/NetChat.h"

#include "game/tasktree/GameUnit.h"
#include "qeb/xapp/XServiceClass.h"
#include "qeb/xbase/QebAssert.h"

static const QebClassInfo s_NetChatInfo = {
    "NetChat", 0, sizeof(NetChat), &CLSID_NetChat, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XServiceClass NetChat::c_class(&s_NetChatInfo, &Service::c_class, &QebCreateTracked<NetChat>, kCategoryService,
                                 nullptr);

NetChat::NetChat() : NetIdleService("NetChat: least form, no chat line is sent or received") {
  if (c_pTheInstance != nullptr) QebAssertFailed("NetChat", __LINE__, "c_pTheInstance == 0");
  c_pTheInstance = this;
}

NetChat::~NetChat() {
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}
