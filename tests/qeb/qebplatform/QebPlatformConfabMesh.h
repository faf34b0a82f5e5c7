// Devices of one store lobby in one process, for the confab target's tests,
// fuzz target and benchmark: each device has a switch without a pump thread,
// a confab target and a stand-in for the store's online part (it opens the
// sockets the confab asks for and answers reservations), and the devices'
// sockets hand their packets to each other through the mesh, which makes a
// socket for an unknown sender's first sync packet as the online part does.
// A device's code is its user id with every bit inverted.
//
// A game device (AddGame) is played by the game's own side instead: a
// matron over the device's switch, on which the game opens its confab
// (Confab::Create) as it does on the store target. Its target part makes
// the device's confab target when the game's "ConfabOpenReq" comes and ends
// it on "ConfabKillReq", as the store's online part does, and hands every
// other page from the game to it; the matron routes what the target posts
// to the game's confab, whose updates send the watchdog. With delivery on
// send, a page the game sends outside the mesh's passes runs the mesh for
// a tenth of a second of its clock, so it has reached every device when
// the send returns.
#pragma once

#include <algorithm>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "qeb/qebplatform/QebPlatformConfabImpl.h"
#include "qeb/qebplatform/QebPlatformConfabTarg.h"
#include "qeb/qebplatform/QebPlatformDataDictImpl.h"
#include "qeb/qebplatform/QebPlatformDataFormImpl.h"
#include "qeb/qebplatform/QebPlatformFieldKeys.h"
#include "qeb/qebplatform/QebPlatformLooperTarg.h"
#include "qeb/qebplatform/QebPlatformMatronImpl.h"
#include "qeb/qebplatform/QebPlatformObject.h"
#include "qeb/qebplatform/QebPlatformSocketTarg.h"
#include "qeb/qebplatform/QebPlatformSwitchImpl.h"
#include "qeb/qebplatform/QebPlatformTargetImpl.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xnet/XCryptHasher.h"
#include "qeb/xnet/XCryptPriKey.h"
#include "qeb/xnet/XCryptPubKey.h"
#include "qeb/xnet/XCryptRandom.h"
#include "qeb/xnet/XCryptSymKey.h"
#include "tests/qeb/qebplatform/QebPlatformStackFiles.h"

namespace confabmesh {

using namespace QebPlatform;

inline float& ClockValue() {
  static float s_fNow = 100.0f;
  return s_fNow;
}
inline float MeshClock() { return ClockValue(); }

class Mesh;
struct Device;

// A socket whose packets the mesh carries to one other user.
class MeshSocket : public SocketTarg {
 public:
  MeshSocket(Mesh* pMesh, uint64_t uFrom, uint64_t uTo) : m_pMesh(pMesh), m_uFrom(uFrom), m_uTo(uTo) {}

 protected:
  void SendPacket(const uint8_t* pIb, uint32_t uIbSize, const uint8_t*, uint32_t) override;

 private:
  Mesh* m_pMesh;
  uint64_t m_uFrom;
  uint64_t m_uTo;
};

// The online part's share: sockets for confab data, reservation answers,
// and a record of every page offered to it.
class MeshTarget : public TargetImpl {
 public:
  explicit MeshTarget(Device* pDevice) : m_pDevice(pDevice) {}
  bool HandlePage(DataPageImpl* pPage) override;

 private:
  // A page the game sent (a game device's work), not one the confab
  // target offers sideways while it handles one.
  bool HandleGamePage(DataPageImpl* pPage);
  Device* m_pDevice;
  int m_iDepth = 0;
};

struct Rival {
  uint64_t uCode;
  const char* pszName;
};

// A game device's switch: a page the game sends may run the mesh.
class GameSwitch : public QebPlatformTest::PumplessSwitch {
 public:
  GameSwitch(Mesh* pMesh, QebScript::Datum* pConfig, DataDictImpl* pDict)
      : PumplessSwitch(pConfig, pDict), m_pMesh(pMesh) {}
  Result Signal() override;

 private:
  Mesh* m_pMesh;
};

struct Device {
  Mesh* pMesh = nullptr;
  uint64_t uUser = 0;
  bool bUp = true;
  bool bPaused = false;  // its sockets run, its confab target does not
  ImplPtr<QebPlatformTest::PumplessSwitch> Switch;
  ImplPtr<ConfabTarg> Confab;
  std::map<uint64_t, ImplPtr<SocketTarg>> Sockets;  // by the other user's id
  std::set<uint64_t> Refused;                       // rival codes whose reservation is refused
  std::vector<ImplPtr<DataPageImpl>> Offered;       // pages offered to the target
  std::vector<ImplPtr<DataPageImpl>> Up;            // pages posted to the game
  // A game device's: its matron, and the confab data its target is made
  // from when the game opens.
  ImplPtr<MatronImpl> Matron;
  std::vector<ImplPtr<DataPageImpl>> Sent;  // pages the game sent its target
  bool bGameWork = false;                   // the switch hands the game's pages to the target
  ImplPtr<DataPageImpl> OwnData;
  ImplPtr<DataPageImpl> LobbyData;

  uint64_t Code() const { return ~uUser; }
  uint32_t CountUp(const char* pszForm) const {
    return static_cast<uint32_t>(std::count_if(Up.begin(), Up.end(), [&](const ImplPtr<DataPageImpl>& p) {
      return p->GetCode() == FieldKey(pszForm);
    }));
  }
  uint32_t CountOffered(const char* pszForm) const {
    return static_cast<uint32_t>(std::count_if(Offered.begin(), Offered.end(), [&](const ImplPtr<DataPageImpl>& p) {
      return p->GetCode() == FieldKey(pszForm);
    }));
  }
  // The last page of the form posted up, or null.
  DataPageImpl* LastUp(const char* pszForm) const {
    for (size_t i = Up.size(); i-- > 0;)
      if (Up[i]->GetCode() == FieldKey(pszForm)) return Up[i].Get();
    return nullptr;
  }
  bool IsOpen() const {
    const DataPageImpl* pAck = LastUp("ConfabOpenAck");
    uint32_t uResult = 0;
    return pAck && pAck->Get("Result", uResult) == kResult_Success && uResult == kResult_Running;
  }
  // The rival codes the game was told to insert, in order, once each.
  std::vector<uint64_t> Inserted() const {
    std::vector<uint64_t> codes;
    for (const ImplPtr<DataPageImpl>& p : Up) {
      uint64_t uCode = 0;
      if (p->GetCode() != FieldKey("ConfabInsertRival") || p->Get("RivalCode", uCode) != kResult_Success) continue;
      if (std::find(codes.begin(), codes.end(), uCode) == codes.end()) codes.push_back(uCode);
    }
    return codes;
  }
};

class Mesh {
 public:
  struct Packet {
    uint64_t uFrom;
    uint64_t uTo;
    std::vector<uint8_t> Bytes;
  };

  // The store target's settings and forms as the program has them; false
  // when data/PlatformStore.txt cannot be read.
  bool Start(const std::string& strStoreFile) {
    std::ifstream file(strStoreFile);
    std::stringstream text;
    text << file.rdbuf();
    return StartFromText(text.str());
  }
  // The same from the text of such a file.
  bool StartFromText(const std::string& s) {
    QebScript::Datum::InitSystem();
    for (QebClass* p : {&XCryptSymKey::c_class, &XCryptHasher::c_class, &XCryptRandom::c_class,
                        &XCryptPubKey::c_class, &XCryptPriKey::c_class})
      if (!Qebmo::GetInstance()->FindClass(*p->GetClassId())) Qebmo::GetInstance()->RegisterClass(p);
    m_pStore = QebScript::Datum::Parse("PlatformStore.txt", s.data(), s.data() + s.size());
    if (!m_pStore) return false;
    QebScript::Datum* pForms = m_pStore->GetChild("data_forms", nullptr);
    if (!pForms) return false;
    m_Dict = new DataDictImpl;
    m_Dict->ImportForms("Target", *pForms);
    static const char kGame[] = "data_forms = { EventSmall = { Value = kClassId_Uint32; Data = kClassId_Buffer; } }\n";
    QebPtr<QebScript::Datum> game = QebScript::Datum::Parse("game.txt", kGame, kGame + sizeof(kGame) - 1);
    if (game) m_Dict->ImportForms("Game", *game);
    static const char kConfig[] = "Target = { }";
    m_pConfig = QebScript::Datum::Parse("config.txt", kConfig, kConfig + sizeof(kConfig) - 1);
    ClockValue() = 100.0f;
    SocketTarg::SetClockForTesting(&MeshClock);
    ConfabTarg::SetClockForTesting(&MeshClock);
    ConfabImpl::SetClockForTesting(&MeshClock);
    return true;
  }
  void Stop() {
    for (auto& device : m_Devices) StopDevice(*device);
    m_Devices.clear();
    SocketTarg::SetClockForTesting(nullptr);
    ConfabTarg::SetClockForTesting(nullptr);
    ConfabImpl::SetClockForTesting(nullptr);
  }

  DataDictImpl* GetDict() const { return m_Dict.Get(); }
  QebScript::Datum* GetSettings() const { return m_pStore.Get(); }

  ImplPtr<DataPageImpl> NewPage(const char* pszForm) const {
    ImplPtr<DataFormImpl> form = m_Dict->SearchForm(FieldKey(pszForm));
    return form ? new DataPageImpl(form.Get()) : nullptr;
  }
  // A device's own confab data with these rivals.
  ImplPtr<DataPageImpl> OwnConfabData(uint64_t uUser, uint64_t uLobby, const std::vector<Rival>& rivals) const {
    ImplPtr<DataPageImpl> data = NewPage("ConfabData");
    data->MustSetUint64("DeviceCode", ~uUser);
    data->MustSetUint64("ConfabCode", uLobby);
    data->Set("Invited", false);
    ImplPtr<DataPageImpl> target = NewPage("TargetConfabData");
    target->MustSetUint64("ConfabAddr", uUser);
    data->SetPage("TargetConfabData", target.Get());
    DataVector list;
    list.SetCount(static_cast<uint32_t>(rivals.size()));
    for (size_t i = 0; i < rivals.size(); ++i) {
      ImplPtr<DataPageImpl> rival = NewPage("ConfabRivalElem");
      rival->MustSetUint64("RivalCode", rivals[i].uCode);
      rival->Set("RivalName", XtsString(rivals[i].pszName));
      rival->MustSetUint64("RivalClanCode", 0);
      rival->Set("RivalClanName", XtsString(""));
      list.GetMutable(static_cast<uint32_t>(i)) = Object(rival.Get());
    }
    data->Set("ConfabRivalList", list);
    return data;
  }
  // The lobby's address page: its code and its host's address.
  ImplPtr<DataPageImpl> LobbyConfabData(uint64_t uLobby, uint64_t uHost) const {
    ImplPtr<DataPageImpl> data = NewPage("ConfabData");
    data->MustSetUint64("ConfabCode", uLobby);
    data->Set("Invited", false);
    ImplPtr<DataPageImpl> target = NewPage("TargetConfabData");
    target->MustSetUint64("ConfabAddr", uHost);
    data->SetPage("TargetConfabData", target.Get());
    return data;
  }

  // A device of the lobby whose host is uHost (itself for the host).
  Device& Add(uint64_t uUser, uint64_t uHost, const std::vector<Rival>& rivals, uint64_t uLobby = 0x1000) {
    auto device = std::make_unique<Device>();
    device->pMesh = this;
    device->uUser = uUser;
    device->Switch = new QebPlatformTest::PumplessSwitch(m_pConfig.Get(), m_Dict.Get());
    device->Switch->SetTarget(new MeshTarget(device.get()));
    device->Confab = new ConfabTarg(m_pStore.Get(), m_Dict.Get(), device->Switch.Get(),
                                    OwnConfabData(uUser, uLobby, rivals).Get(), LobbyConfabData(uLobby, uHost).Get());
    m_Devices.push_back(std::move(device));
    return *m_Devices.back();
  }
  // A game device of the lobby: its confab opens once the game asks
  // (Confab::Create on its matron, for test_support::LobbyMatch(uLobby)).
  Device& AddGame(uint64_t uUser, uint64_t uHost, const std::vector<Rival>& rivals,
                  uint64_t uLobby = 0x1000) {
    auto device = std::make_unique<Device>();
    device->pMesh = this;
    device->uUser = uUser;
    device->Switch = new GameSwitch(this, m_pConfig.Get(), m_Dict.Get());
    device->Switch->SetTarget(new MeshTarget(device.get()));
    device->OwnData = OwnConfabData(uUser, uLobby, rivals);
    device->LobbyData = LobbyConfabData(uLobby, uHost);
    device->Matron = new MatronImpl;
    device->Matron->SetupOver(m_Dict.Get(), device->Switch.Get());
    m_Devices.push_back(std::move(device));
    return *m_Devices.back();
  }
  // The game's own forms (such as the applet's) for the pages of every
  // device, in place of the mesh's test form; before the first device.
  void AddForms(const char* pszGroup, const QebScript::Datum& block) {
    m_Dict->RemoveForms("Game");
    m_Dict->ImportForms(pszGroup, block);
  }
  // Takes a device out of the lobby as if its machine went away: its
  // packets are lost and it runs no more.
  void Remove(uint64_t uUser) {
    for (size_t i = 0; i < m_Devices.size(); ++i) {
      if (m_Devices[i]->uUser != uUser) continue;
      StopDevice(*m_Devices[i]);
      m_Devices.erase(m_Devices.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
  Device* Find(uint64_t uUser) {
    for (auto& device : m_Devices)
      if (device->uUser == uUser) return device.get();
    return nullptr;
  }

  void Post(uint64_t uFrom, uint64_t uTo, const uint8_t* pBytes, uint32_t uSize) {
    m_Packets.push_back({uFrom, uTo, std::vector<uint8_t>(pBytes, pBytes + uSize)});
  }
  // Hands every packet in flight to its user's socket for the sender; a
  // first sync packet of an unknown sender makes that socket. Packets from
  // or to a device that is down are lost.
  void Deliver() {
    std::deque<Packet> packets;
    packets.swap(m_Packets);
    for (Packet& packet : packets) {
      Device* pFrom = Find(packet.uFrom);
      Device* pTo = Find(packet.uTo);
      if (!pTo || !pTo->bUp || (pFrom && !pFrom->bUp) || !pTo->Confab) continue;
      if (pFrom && !pFrom->Confab) continue;  // sent before its confab ended
      auto it = pTo->Sockets.find(packet.uFrom);
      if (it == pTo->Sockets.end()) {
        if (packet.Bytes.empty() || packet.Bytes[0] != SocketTarg::kPrefixSync) continue;
        ImplPtr<SocketTarg> socket = new MeshSocket(this, pTo->uUser, packet.uFrom);
        it = pTo->Sockets.emplace(packet.uFrom, socket).first;
        pTo->Confab->AddRemote(socket.Get());
      }
      it->second->Receive(packet.Bytes.data(), static_cast<uint32_t>(packet.Bytes.size()), nullptr, 0);
    }
  }
  // One pass of every device that is up: the game's watchdog once a
  // second, the pump, the pages posted, then the packets in flight.
  void Pass(float fStep = 0.01f) {
    const bool bOuter = !m_bInPass;
    m_bInPass = true;
    PassDevices(fStep);
    if (bOuter) m_bInPass = false;
  }
  // Whether a game device's send outside a pass runs the mesh (off at start).
  void DeliverOnSend(bool bOn) { m_bDeliverOnSend = bOn; }
  void OnGameSend() {
    if (!m_bDeliverOnSend || m_bInPass) return;
    RunUntil([] { return false; }, 0.1f);
  }
  template <class F>
  bool RunUntil(F condition, float fSeconds = 30.0f, float fStep = 0.01f) {
    const bool bOuter = !m_bInPass;
    m_bInPass = true;
    // Counted in passes: a clock grown large steps coarsely, never forever.
    const int32_t iPasses = static_cast<int32_t>(fSeconds / fStep + 0.5f);
    for (int32_t i = 0; i < iPasses && !condition(); ++i) PassDevices(fStep);
    if (bOuter) m_bInPass = false;
    return condition();
  }

 private:
  void PassDevices(float fStep) {
    ClockValue() += fStep;
    const bool bWatchdog = ClockValue() >= m_fNextWatchdog;
    if (bWatchdog) m_fNextWatchdog = ClockValue() + 1.0f;
    for (auto& device : m_Devices) {
      if (device->bUp && device->Matron) {
        // The game's side, its pages to the target, the target.
        device->Matron->Update();
        PumpGameWork(*device);
        if (device->Confab) device->Confab->Pump();
        continue;
      }
      if (!device->bUp || !device->Confab) continue;
      if (device->bPaused) {
        for (auto& socket : device->Sockets) socket.second->Update();
        continue;
      }
      if (bWatchdog && m_bFeedWatchdog) device->Confab->HandlePage(NewPage("ConfabWatchdog").Get());
      device->Confab->Pump();
      ImplPtr<DataPageImpl> page;
      while (device->Switch->PopMain(page)) device->Up.push_back(page);
    }
    Deliver();
  }

 public:
  void FeedWatchdog(bool bFeed) { m_bFeedWatchdog = bFeed; }
  const std::vector<std::unique_ptr<Device>>& GetDevices() const { return m_Devices; }

 private:
  QebPtr<QebScript::Datum> m_pStore;
  QebPtr<QebScript::Datum> m_pConfig;
  ImplPtr<DataDictImpl> m_Dict;
  std::vector<std::unique_ptr<Device>> m_Devices;
  std::deque<Packet> m_Packets;
  float m_fNextWatchdog = 0.0f;
  bool m_bFeedWatchdog = true;
  bool m_bInPass = false;
  bool m_bDeliverOnSend = false;

  static void PumpGameWork(Device& device) {
    device.bGameWork = true;
    device.Switch->Pump();
    device.bGameWork = false;
  }
  void StopDevice(Device& device) {
    if (device.Matron) {
      // The game's confab is killed and its matron stopped; handles the
      // test still holds see them finished.
      device.Matron->Stop();
      for (int i = 0; i < 1000 && !device.Matron->HasFlags(kMethodFlag_Finished); ++i) {
        device.Matron->Update();
        PumpGameWork(device);
      }
      device.Matron.Reset();
    }
    device.Confab.Reset();
    device.Sockets.clear();
    device.Switch.Reset();
  }
};

inline void MeshSocket::SendPacket(const uint8_t* pIb, uint32_t uIbSize, const uint8_t*, uint32_t) {
  CountSent(uIbSize);
  m_pMesh->Post(m_uFrom, m_uTo, pIb, uIbSize);
}

inline Result GameSwitch::Signal() {
  m_pMesh->OnGameSend();
  return kResult_Success;
}

inline bool MeshTarget::HandleGamePage(DataPageImpl* pPage) {
  Device& device = *m_pDevice;
  device.Sent.emplace_back(pPage);
  if (pPage->GetCode() == FieldKey("ConfabOpenReq")) {
    if (!device.Confab)
      device.Confab = new ConfabTarg(device.pMesh->GetSettings(), device.pMesh->GetDict(),
                                     device.Switch.Get(), device.OwnData.Get(), device.LobbyData.Get());
    return true;
  }
  if (pPage->GetCode() == FieldKey("ConfabKillReq")) {
    if (device.Confab && !device.Confab->IsRunning())
      device.Switch->PostMainResult("ConfabOpenAck", kResult_Aborted);
    device.Confab.Reset();
    device.Sockets.clear();
    device.Switch->PostMainResult("ConfabKillAck", kResult_Success);
    return true;
  }
  return device.Confab && device.Confab->HandlePage(pPage);
}

inline bool MeshTarget::HandlePage(DataPageImpl* pPage) {
  Device& device = *m_pDevice;
  if (device.Matron && device.bGameWork && m_iDepth == 0) {
    ++m_iDepth;
    const bool bTaken = HandleGamePage(pPage);
    --m_iDepth;
    return bTaken;
  }
  device.Offered.emplace_back(pPage);
  if (pPage->GetCode() == FieldKey("ConfabReservationReq")) {
    uint64_t uRival = 0;
    pPage->Get("RivalCode", uRival);
    if (device.Refused.count(uRival))
      device.Confab->RefuseReservation();
    else
      device.Confab->AcceptReservation();
    return true;
  }
  if (pPage->GetCode() != FieldKey("ConfabData")) return true;
  // A link to the device at the page's address: the looper for this device.
  ImplPtr<DataPageImpl> target;
  uint64_t uAddr = 0;
  if (pPage->GetPage("TargetConfabData", target) != kResult_Success || !target ||
      target->Get("ConfabAddr", uAddr) != kResult_Success)
    return true;
  ImplPtr<SocketTarg> socket;
  if (uAddr == device.uUser) {
    socket = new LooperTarg;
  } else {
    if (device.Sockets.count(uAddr)) return true;
    socket = new MeshSocket(device.pMesh, device.uUser, uAddr);
    device.Sockets.emplace(uAddr, socket);
  }
  device.Confab->AddRemote(socket.Get());
  return true;
}

}  // namespace confabmesh
