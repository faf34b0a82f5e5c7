/*
 * Links a confab to other devices through the store's peer-to-peer packets. Setup supplies what
 * MakeConfab needs, and HandlePage then adds a looper or a socket for each device that a
 * "ConfabData" page names. Update sorts arriving packets by sender into sockets or voice, drops
 * ended sockets and then pumps the confab. The store callbacks accept sessions and mark failed
 * sockets, which stay listed until Update removes them.
 */
#include "qeb/qebplatform/QebPlatformOnlineSteamPeers.h"

#include "qeb/qebplatform/QebPlatformFieldKeys.h"
#include "qeb/qebplatform/QebPlatformLooperTarg.h"
#include "qeb/qebplatform/QebPlatformSwitchImpl.h"
#include "sys/store/SysStore.h"

namespace QebPlatform {

// The store keeps this object's address as the callback context, so the object must not move
// before the destructor unregisters it.
OnlineSteamPeers::OnlineSteamPeers() {
  m_uSessionCallback =
      sys::RegisterStoreCallback(sys::kStoreCallback_P2PSessionRequest, this, &OnlineSteamPeers::OnSessionRequest);
  m_uConnectFailCallback = sys::RegisterStoreCallback(sys::kStoreCallback_P2PSessionConnectFail, this,
                                                      &OnlineSteamPeers::OnSessionConnectFail);
}

OnlineSteamPeers::~OnlineSteamPeers() {
  Release();
  sys::UnregisterStoreCallback(m_uSessionCallback);
  sys::UnregisterStoreCallback(m_uConnectFailCallback);
}

void OnlineSteamPeers::OnSessionConnectFail(void* pContext, int32_t, const void* pData) {
  OnlineSteamPeers* pThis = static_cast<OnlineSteamPeers*>(pContext);
  // Without a confab there is no link to end. Otherwise only the result is set here; Update takes
  // the socket out of the list.
  if (!pData || !pThis->m_Confab) return;
  pThis->EndSocketOf(static_cast<const sys::StoreEvent*>(pData)->uUser, kResult_SocketShutdown);
}

void OnlineSteamPeers::OnSessionRequest(void* pContext, int32_t, const void* pData) {
  const OnlineSteamPeers* pThis = static_cast<const OnlineSteamPeers*>(pContext);
  // A locked or absent confab leaves the request unaccepted.
  if (!pData || !pThis->m_Confab || pThis->m_Confab->IsLocked()) return;
  sys::AcceptStoreP2PSession(static_cast<const sys::StoreEvent*>(pData)->uUser);
}

void OnlineSteamPeers::Setup(QebScript::Datum* pConfig, DataDictImpl* pDict, SwitchImpl* pSwitch,
                             OnlineSteamVoice* pVoice) {
  m_pConfig = pConfig;
  m_pDict = pDict;
  m_pSwitch = pSwitch;
  m_pVoice = pVoice;
}

void OnlineSteamPeers::MakeConfab(DataPageImpl* pOwnConfabData, DataPageImpl* pLobbyConfabData, bool bPeerLinks) {
  // A confab already in place is kept; Release must come before another can be made.
  if (m_Confab || !pOwnConfabData || !pLobbyConfabData) return;
  m_Confab = new ConfabTarg(m_pConfig.Get(), m_pDict.Get(), m_pSwitch, pOwnConfabData, pLobbyConfabData);
  m_Confab->SetOnline(bPeerLinks);
  if (m_pVoice) m_pVoice->SetSockets(this);
}

void OnlineSteamPeers::Release() {
  // The voice part may have been given other sockets since, so it is detached only if it still
  // points here.
  if (m_pVoice && m_pVoice->GetSockets() == this) m_pVoice->SetSockets(nullptr);
  m_Confab.Reset();
  m_Sockets.clear();
}

std::vector<VoiceSockets::Peer> OnlineSteamPeers::GetVoicePeers() const {
  std::vector<Peer> peers;
  peers.reserve(m_Sockets.size());
  for (const ImplPtr<SocketSteam>& socket : m_Sockets)
    peers.push_back({socket->GetRemoteId(), socket->GetResult() == kResult_Running});
  return peers;
}

// Voice shares the sockets' channel, which is why PumpPackets tells the two apart by the first
// byte.
void OnlineSteamPeers::SendVoice(uint64_t uRemote, const uint8_t* pBytes, uint32_t uSize) {
  sys::SendStoreP2PPacket(uRemote, pBytes, uSize, 1, SocketSteam::kChannel);
}

bool OnlineSteamPeers::HandlePage(DataPageImpl* pPage, uint64_t uRivalID) {
  if (!m_Confab || !pPage) return false;
  if (pPage->GetCode() != FieldKey("ConfabData")) return m_Confab->HandlePage(pPage);
  // A link to the device at the page's address: the looper for this device
  // (and for every device when the devices are not linked by store sockets).
  ImplPtr<DataPageImpl> target;
  uint64_t uAddr = 0;
  // A "ConfabData" page without a usable address still counts as handled, but adds no link.
  if (pPage->GetPage("TargetConfabData", target) != kResult_Success || !target ||
      target->Get("ConfabAddr", uAddr) != kResult_Success)
    return true;
  if (uAddr == uRivalID || !m_Confab->GetOnline()) {
    ImplPtr<LooperTarg> looper = new LooperTarg;
    m_Confab->AddRemote(looper.Get());
    return true;
  }
  // One socket per remote device: a repeated page, or one that follows a sync packet from the same
  // device, adds nothing.
  for (const ImplPtr<SocketSteam>& socket : m_Sockets)
    if (socket->GetRemoteId() == uAddr) return true;
  ImplPtr<SocketSteam> socket = new SocketSteam(uAddr);
  m_Sockets.push_back(socket);
  m_Confab->AddRemote(socket.Get());
  return true;
}

void OnlineSteamPeers::AnswerReservation(bool bAccepted) {
  if (!m_Confab) return;
  if (bAccepted)
    m_Confab->AcceptReservation();
  else
    m_Confab->RefuseReservation();
}

void OnlineSteamPeers::EndSocketOf(uint64_t uUser, Result result) {
  for (const ImplPtr<SocketSteam>& socket : m_Sockets)
    if (socket->GetRemoteId() == uUser) socket->SetResult(result);
}

void OnlineSteamPeers::PumpPackets() {
  uint8_t packet[kPacketBytes];
  uint32_t uSize = 0;
  while (sys::IsStoreP2PPacketAvailable(&uSize, SocketSteam::kChannel)) {
    uint32_t uRead = 0;
    uint64_t uFrom = 0;
    // A failed read ends the loop, as the packet could still be reported as available and the loop
    // would not finish.
    if (!sys::ReadStoreP2PPacket(packet, sizeof packet, &uRead, &uFrom, SocketSteam::kChannel)) break;
    // An empty packet has no first byte to sort by.
    if (uRead == 0) continue;
    SocketSteam* pSocket = nullptr;
    for (const ImplPtr<SocketSteam>& socket : m_Sockets)
      if (socket->GetRemoteId() == uFrom) pSocket = socket.Get();
    if (pSocket) {
      if (packet[0] == kPacket_Voice) {
        if (m_pVoice) m_pVoice->ReceivePacket(packet, uRead);
      } else {
        pSocket->ReceiveStorePacket(packet, uRead);
      }
    } else if (packet[0] == SocketTarg::kPrefixSync && m_Confab) {
      // A sync packet may arrive before the page that names its sender, so the socket is made
      // here. It joins the confab first and is then given this same packet, so the sync is not
      // lost.
      ImplPtr<SocketSteam> socket = new SocketSteam(uFrom);
      m_Sockets.push_back(socket);
      m_Confab->AddRemote(socket.Get());
      socket->ReceiveStorePacket(packet, uRead);
    }
    // Anything else from a sender without a socket is dropped.
  }
}

// False is returned once, in the update that finds the confab dead; Release clears it, so later
// calls return true until a new one dies.
bool OnlineSteamPeers::Update() {
  if (!m_Confab) return true;
  if (m_Confab->IsDead()) {
    Release();
    return false;
  }
  PumpPackets();
  // The last socket fills the gap of an ended one, so the index stays put to test it too: if
  // socket 0 of 3 ended, socket 2 moves to place 0 and is looked at next.
  for (size_t i = 0; i < m_Sockets.size();) {
    const Result result = m_Sockets[i]->GetResult();
    if (result == kResult_Pending || result == kResult_Running) {
      ++i;
      continue;
    }
    m_Sockets[i] = std::move(m_Sockets.back());
    m_Sockets.pop_back();
  }
  // Pumping last lets the confab work with the packets that arrived in this update.
  m_Confab->Pump();
  return true;
}

}  // namespace QebPlatform
