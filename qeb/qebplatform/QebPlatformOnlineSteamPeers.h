// The store online part's peers: the confab target of the lobby session and
// the store sockets to the other devices, the packets they receive and the
// links the confab target asks for. Made when the device is in its lobby
// with its own confab data, released with the lobby state. Pump thread only.
//
// Packets are read from the store's peer channel in 1,200-byte passes: a
// packet from a device with a socket goes to that socket (kind 3, voice, to
// the voice hook instead); the first sync packet (kind 0) of a sender
// without one makes its socket, offered to the confab target; anything else
// is dropped.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/qebplatform/QebPlatformConfabTarg.h"
#include "qeb/qebplatform/QebPlatformDataDictImpl.h"
#include "qeb/qebplatform/QebPlatformSocketSteam.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebPtr.h"

namespace QebPlatform {

class SwitchImpl;

class OnlineSteamPeers {
 public:
  static constexpr uint8_t kPacket_Voice = 3;
  static constexpr uint32_t kPacketBytes = 1200;

  // A voice packet from a device of the confab (its first byte is 3).
  using VoiceHook = void (*)(void* pContext, uint64_t uFrom, const uint8_t* pBytes, uint32_t uSize);
  void SetVoiceHook(VoiceHook pfnHook, void* pContext) {
    m_pfnVoice = pfnHook;
    m_pVoiceContext = pContext;
  }

  // Registers for the store's peer session requests (accepted while the
  // confab target is there and not locked); unregisters on destruction.
  OnlineSteamPeers();
  ~OnlineSteamPeers();
  OnlineSteamPeers(const OnlineSteamPeers&) = delete;
  OnlineSteamPeers& operator=(const OnlineSteamPeers&) = delete;

  void Setup(QebScript::Datum* pConfig, DataDictImpl* pDict, SwitchImpl* pSwitch);
  // A new confab target for the lobby; its peer-links flag says whether the
  // other devices are reached through store sockets.
  void MakeConfab(DataPageImpl* pOwnConfabData, DataPageImpl* pLobbyConfabData, bool bPeerLinks);
  // Drops the confab target and the sockets.
  void Release();
  ConfabTarg* GetConfab() const { return m_Confab.Get(); }
  const std::vector<ImplPtr<SocketSteam>>& GetSockets() const { return m_Sockets; }

  // A link request ("ConfabData" from the confab target) or a page the
  // confab target takes; false for any other and without a confab.
  bool HandlePage(DataPageImpl* pPage, uint64_t uRivalID);
  // The reservation answer of the ledger, while the confab asks.
  void AnswerReservation(bool bAccepted);
  // The socket to that user ends with the result (it left the lobby, or
  // its session failed).
  void EndSocketOf(uint64_t uUser, Result result);
  // One pass: the packets, the ended sockets dropped, the confab's pump.
  // False when the confab target is dead (it is released then).
  bool Update();

 private:
  void PumpPackets();
  static void OnSessionRequest(void* pContext, int32_t iId, const void* pData);

  QebPtr<QebScript::Datum> m_pConfig;
  ImplPtr<DataDictImpl> m_pDict;
  SwitchImpl* m_pSwitch = nullptr;
  ImplPtr<ConfabTarg> m_Confab;
  std::vector<ImplPtr<SocketSteam>> m_Sockets;
  VoiceHook m_pfnVoice = nullptr;
  void* m_pVoiceContext = nullptr;
  uint32_t m_uSessionCallback = 0;
};

}  // namespace QebPlatform
