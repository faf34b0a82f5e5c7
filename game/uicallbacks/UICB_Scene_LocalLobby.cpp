#include "game/uicallbacks/UICB_Scene_LocalLobby.h"

#include <utility>

UICB_LocalLobbyData gUICB_LocalLobbyCallback_DATA;

namespace UICB_Scene_LocalLobby {

void Reset() {
  std::vector<cVI2_2DMenu*> dialogs = std::move(gUICB_LocalLobbyCallback_DATA.m_DialogMenus);
  dialogs.clear();
  gUICB_LocalLobbyCallback_DATA = UICB_LocalLobbyData{};
  gUICB_LocalLobbyCallback_DATA.m_DialogMenus = std::move(dialogs);
}

}  // namespace UICB_Scene_LocalLobby
