// The network services that the game flow starts at boot, made as it makes
// them, for tests and benchmarks that drive them outside the program; and
// the snapshot parts (world, GUI users) with nothing to add, for checkpoint
// captures without a world.
#pragma once

#include "game/netplay/NetChat.h"
#include "game/netplay/NetDcDetect.h"
#include "game/netplay/NetRank.h"
#include "game/netplay/NetServer.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/NewsMan.h"
#include "game/netplay/RemoteConfig.h"
#include "game/tasktree/DataSnapshot.h"
#include "qeb/xbase/QebPtr.h"

namespace netplay_support {

struct BootServices {
  BootServices() {
    NetSetup::Destroy();
    pSetup = new NetSetup;
    pRank = new NetRank;
    pServer = new NetServer;
    pNews = new NewsMan;
    pTracking = new NetDcDetect;
    pChat = new NetChat;
    pRemote = new RemoteConfig;
  }
  // One logic tick of every service.
  void Poll(float fTime) {
    BaseTask* const apServices[] = {pSetup.Get(),    pRank.Get(), pServer.Get(), pNews.Get(),
                                    pTracking.Get(), pChat.Get(), pRemote.Get()};
    for (BaseTask* pService : apServices) pService->LogicalUpdate(fTime);
  }

  QebPtr<NetSetup> pSetup;
  QebPtr<NetRank> pRank;
  QebPtr<NetServer> pServer;
  QebPtr<NewsMan> pNews;
  QebPtr<NetDcDetect> pTracking;
  QebPtr<NetChat> pChat;
  QebPtr<RemoteConfig> pRemote;
};

inline HRESULT EmptyWorldWrite(StreamWriter&) { return S_OK; }
inline HRESULT EmptyWorldRead(StreamReader&) { return S_OK; }
inline HRESULT EmptyUserWrite(uint32_t, StreamWriter&) { return S_OK; }
inline HRESULT EmptyUserRead(uint32_t, StreamReader&) { return S_OK; }

// Installs the empty parts; the caller puts back DataSnapshot::StateHooks().
inline void InstallEmptySnapshotParts() {
  DataSnapshot::StateHooks hooks;
  hooks.pfnWriteWorld = &EmptyWorldWrite;
  hooks.pfnReadWorld = &EmptyWorldRead;
  hooks.pfnWriteGuiUser = &EmptyUserWrite;
  hooks.pfnReadGuiUser = &EmptyUserRead;
  DataSnapshot::SetStateHooks(hooks);
}

}  // namespace netplay_support
