#include "game/netplay/NetChat.h"

#include "game/tasktree/GameUnit.h"
#include "qeb/xapp/XServiceClass.h"
#include "qeb/xbase/QebAssert.h"

static const QebClassInfo s_NetChatInfo = {"NetChat", 0, sizeof(NetChat), &CLSID_NetChat, &g_GameUnit, 0,
                                           0,         0, nullptr,         nullptr};
XServiceClass NetChat::c_class(&s_NetChatInfo, &Service::c_class, &QebCreateTracked<NetChat>,
                               kCategoryService, nullptr);

NetChat::NetChat() : NetSingleService("NetChat", "NetChat: least form, no chat line is sent or received") {
  cVI2_ChatStore::SetCurrent(&m_Messages);
}

NetChat::~NetChat() {
  if (cVI2_ChatStore::GetCurrent() == &m_Messages) cVI2_ChatStore::SetCurrent(nullptr);
}

float NetChat::LogicalUpdate(float fTime) {
  if (m_bNewMessageAcked != 0) m_bNewMessage = m_bNewMessageAcked = 0;
  return NetIdleService::LogicalUpdate(fTime);
}
