// The store online part's peers: the confab target of the lobby session and
// the store sockets to the other devices, the packets they receive and the
// links the confab target asks for. Made when the device is in its lobby
// with its own confab data, released with the lobby state. Pump thread only.
//
// Packets are read from the store's peer channel in 1,200-byte passes: a
// packet from a device with a socket goes to that socket (kind 3, voice, to
// the voice component instead); the first sync packet (kind 0) of a sender
// without one makes its socket, offered to the confab target; anything else
// is dropped. While the confab target is there, the voice component sends
// over these sockets.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/qebplatform/QebPlatformConfabTarg.h"
#include "qeb/qebplatform/QebPlatformDataDictImpl.h"
#include "qeb/qebplatform/QebPlatformOnlineSteamVoice.h"
#include "qeb/qebplatform/QebPlatformSocketSteam.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebPtr.h"

namespace QebPlatform {

class SwitchImpl;

class OnlineSteamPeers : public VoiceSockets {
 public:
  static constexpr uint8_t kPacket_Voice = OnlineSteamVoice::kPacketKind;
  static constexpr uint32_t kPacketBytes = 1200;

  // Registers for the store's peer session requests (accepted while the
  // confab target is there and not locked); unregisters on destruction.
  OnlineSteamPeers();
  ~OnlineSteamPeers() override;
  OnlineSteamPeers(const OnlineSteamPeers&) = delete;
  OnlineSteamPeers& operator=(const OnlineSteamPeers&) = delete;

  // The voice component is handed these sockets while a confab target is
  // there, and the voice packets of the devices that have one.
  void Setup(QebScript::Datum* pConfig, DataDictImpl* pDict, SwitchImpl* pSwitch, OnlineSteamVoice* pVoice);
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

  // The sockets to the voice component: each remote's store id and whether
  // its socket runs; voice goes unreliably, without delay, on channel 1.
  std::vector<Peer> GetVoicePeers() const override;
  void SendVoice(uint64_t uRemote, const uint8_t* pBytes, uint32_t uSize) override;

 private:
  void PumpPackets();
  static void OnSessionRequest(void* pContext, int32_t iId, const void* pData);
  // A session that could not be made: that user's socket is shut down.
  static void OnSessionConnectFail(void* pContext, int32_t iId, const void* pData);

  QebPtr<QebScript::Datum> m_pConfig;
  ImplPtr<DataDictImpl> m_pDict;
  SwitchImpl* m_pSwitch = nullptr;
  ImplPtr<ConfabTarg> m_Confab;
  std::vector<ImplPtr<SocketSteam>> m_Sockets;
  OnlineSteamVoice* m_pVoice = nullptr;
  uint32_t m_uSessionCallback = 0;
  uint32_t m_uConnectFailCallback = 0;
};

}  // namespace QebPlatform
