// Confab-protocol pages arriving from a remote, as the confab target reads
// them: two devices of one lobby (A the host and master, B) are opened once;
// each input is cut into 12-byte records, each one page ("ConfabData" with
// up to three rivals, "ConfabLink", "ConfabDrop", "ConfabSync",
// "ConfabDeviceKick" or a game request) sent over one of the links (A to B,
// B to A, or a device's own looper), with device codes drawn from the known
// devices, a stranger or the record's bytes. The devices are pumped after
// each input; whatever the pages say, nothing crashes, no device grows
// without bound, and a page never makes a device dial a stranger unless the
// master or the device itself sent it.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/qeb/qebplatform/QebPlatformConfabMesh.h"

using namespace QebPlatform;
using confabmesh::Device;
using confabmesh::Mesh;

namespace {

// The store target's confab forms and socket settings, as data/PlatformStore.txt has them.
const char kStore[] = R"(Target = {
data_forms = {
  // Confabs on a match: the devices and rivals of a store lobby.
  ConfabRivalElem = { RivalCode = kClassId_Uint64; RivalName = kClassId_String; IsRealName = kClassId_Bool;
    RivalRealName = kClassId_String; RivalClanCode = kClassId_Uint64; RivalClanName = kClassId_String;
    TargetGamerData = kClassId_DataPage; }
  TargetConfabData = { ConfabAddr = kClassId_Uint64; }
  ConfabData = { DeviceCode = kClassId_Uint64; ConfabCode = kClassId_Uint64; Invited = kClassId_Bool;
    TargetConfabData = kClassId_DataPage; ConfabRivalList = kClassId_Vector; }
  ConfabOpenReq = { ConfabCode = kClassId_Uint64; TargetMatchData = kClassId_DataPage; UsingInvite = kClassId_Bool; GamerList = kClassId_Vector; }
  ConfabOpenAck = { Result = kClassId_Uint32; DeviceCode = kClassId_Uint64; Master = kClassId_Bool; Dialog = kClassId_DataPage; }
  ConfabKillReq = { } ConfabKillAck = { Result = kClassId_Uint32; Dialog = kClassId_DataPage; }
  ConfabStopRst = { Result = kClassId_Uint32; Dialog = kClassId_DataPage; }
  ConfabMasterSyn = { Master = kClassId_Bool; }
  ConfabInsertRival = { RivalCode = kClassId_Uint64; ClanCode = kClassId_Uint64; DeviceCode = kClassId_Uint64;
    RivalName = kClassId_String; ClanName = kClassId_String; IsRealName = kClassId_Bool; RivalRealName = kClassId_String;
    TargetGamerData = kClassId_DataPage; }
  ConfabUpdateRival = { RivalCode = kClassId_Uint64; RivalName = kClassId_String; IsRealName = kClassId_Bool; }
  ConfabRemoveRival = { Result = kClassId_Uint32; Extra = kClassId_Uint32; RivalCode = kClassId_Uint64; }
  ConfabReservationReq = { RivalCode = kClassId_Uint64; DeviceCode = kClassId_Uint64; Invited = kClassId_Bool; }
  ConfabReservationRst = { RivalCode = kClassId_Uint64; }
  TargetInsertRival = ConfabInsertRival { Invited = kClassId_Bool; }
  TargetRemoveRival = { Result = kClassId_Uint32; RivalCode = kClassId_Uint64; }
  ConfabMatchData = { AppletMatchData = kClassId_DataPage; }
  // The confab protocol between the devices of a lobby, and the game's
  // requests to its confab.
  ConfabWatchdog = { }
  ConfabLink = { SourceDeviceCode = kClassId_Uint64; TargetDeviceCode = kClassId_Uint64; }
  ConfabDrop = { SourceDeviceCode = kClassId_Uint64; TargetDeviceCode = kClassId_Uint64; }
  ConfabSync = { DeviceCode = kClassId_Uint64; }
  ConfabDeviceKick = { SourceDeviceCode = kClassId_Uint64; TargetDeviceCode = kClassId_Uint64; Reason = kClassId_Uint32; }
  ConfabLockReq = { YesNo = kClassId_Bool; } ConfabRoamReq = { YesNo = kClassId_Bool; }
  ConfabMatchMessage = { Message = kClassId_DataPage; }
  ConfabRivalMessage = { RivalCode = kClassId_Uint64; Message = kClassId_DataPage; }
  ConfabRivalKickReq = { RivalKick = kClassId_Uint64; RivalKicker = kClassId_Uint64; RivalKickReason = kClassId_Uint32; }
  TargetMessage = { }
  // A rival's voice.
  ConfabVoiceEnable = { RivalCode = kClassId_Uint64; }
  ConfabVoiceSetMicMode = { RivalCode = kClassId_Uint64; MicMode = kClassId_Sint32; }
  ConfabVoiceUseHeadset = { SourceRivalCode = kClassId_Uint64; TargetRivalCode = kClassId_Uint64; YesNo = kClassId_Bool; }
  ConfabVoiceUseSpeakers = { RivalCode = kClassId_Uint64; YesNo = kClassId_Bool; }
  ConfabVoiceActivateMicrophone = { RivalCode = kClassId_Uint64; OnOff = kClassId_Bool; }
  ConfabVoiceSetMuted = { RivalCode = kClassId_Uint64; YesNo = kClassId_Bool; }
  ConfabVoiceData = { RivalCode = kClassId_Uint64; VoiceData = kClassId_Buffer; }
  EventSmall = { Value = kClassId_Uint32; Data = kClassId_Buffer; }
}
  // The peer sockets: window sizes in KiB, times in milliseconds; a packet
  // is at most the 1,200 bytes the store's side reads.
  socket_packet_size = 1200;
  ib_send_window_size = 256;
  ib_recv_window_size = 256;
  sb_send_window_size = 4;
  sb_recv_window_size = 4;
  socket_recv_death = 10000;
  socket_lock_death = 15000;
  socket_sync_delay = 250;
  socket_lock_delay = 250;
  socket_send_delay = 30;
  socket_send_retry = 120;
  socket_send_preempt = true;
  socket_send_unack_max = 64;
  socket_send_sb_at_size = 0;
}
)";

constexpr uint64_t kA = 0xA0, kB = 0xB0, kStranger = 0xD0;

// Kept to the end of the process (never destroyed after the class registry).
Mesh* s_pMesh = nullptr;

Mesh* Opened() {
  if (s_pMesh) {
    const auto& devices = s_pMesh->GetDevices();
    bool bGood = true;
    for (const auto& d : devices) bGood = bGood && d->Confab->IsRunning() && d->Confab->GetRemoteCount() <= 4;
    if (bGood) return s_pMesh;
    s_pMesh->Stop();
    delete s_pMesh;
  }
  s_pMesh = new Mesh;
  std::string text = kStore;
  if (!s_pMesh->StartFromText(text)) std::abort();
  Device& a = s_pMesh->Add(kA, kA, {{1, "Ann"}});
  if (!s_pMesh->RunUntil([&] { return a.IsOpen(); })) std::abort();
  Device& b = s_pMesh->Add(kB, kA, {{2, "Bob"}});
  if (!s_pMesh->RunUntil([&] { return b.IsOpen(); })) std::abort();
  return s_pMesh;
}

uint64_t Read64(const uint8_t* p) {
  uint64_t u = 0;
  for (int i = 0; i < 8; ++i) u |= uint64_t{p[i]} << (8 * i);
  return u;
}

uint64_t DeviceOf(uint8_t uPick, const uint8_t* pRaw) {
  switch (uPick & 3) {
    case 0: return ~kA;
    case 1: return ~kB;
    case 2: return ~kStranger;
    default: return Read64(pRaw);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > 12 * 64) return 0;
  Mesh& mesh = *Opened();
  Device& a = *mesh.Find(kA);
  Device& b = *mesh.Find(kB);
  const size_t uStrangerSockets = a.Sockets.count(kStranger) + b.Sockets.count(kStranger);
  bool bTrusted = false;
  for (size_t at = 0; at + 12 <= uSize; at += 12) {
    const uint8_t* r = pData + at;
    ImplPtr<DataPageImpl> page;
    const uint64_t uDevice = DeviceOf(r[2], r + 4);
    const uint64_t uOther = DeviceOf(r[3], r + 4);
    switch (r[0] % 7) {
      case 0: {
        std::vector<confabmesh::Rival> rivals;
        for (uint32_t i = 0; i < (r[3] & 3u); ++i) rivals.push_back({uint64_t{r[4 + i]} + 1, "R"});
        page = mesh.OwnConfabData(~uDevice, (r[3] & 4) ? Read64(r + 4) : 0x1000, rivals);
        break;
      }
      case 1:
      case 2:
        page = mesh.NewPage(r[0] % 7 == 1 ? "ConfabLink" : "ConfabDrop");
        page->MustSetUint64("SourceDeviceCode", uDevice);
        page->MustSetUint64("TargetDeviceCode", uOther);
        break;
      case 3:
        page = mesh.NewPage("ConfabSync");
        page->MustSetUint64("DeviceCode", uDevice);
        break;
      case 4:
        page = mesh.NewPage("ConfabDeviceKick");
        page->MustSetUint64("SourceDeviceCode", uDevice);
        page->MustSetUint64("TargetDeviceCode", uOther);
        page->MustSetUint32("Reason", r[11]);
        break;
      case 5:
        page = mesh.NewPage("ConfabRivalKickReq");
        page->MustSetUint64("RivalKick", r[4] % 3);
        page->MustSetUint64("RivalKicker", r[5] % 3);
        page->MustSetUint32("RivalKickReason", r[11]);
        break;
      default:
        page = mesh.NewPage((r[4] & 1) ? "ConfabLockReq" : "ConfabRoamReq");
        page->Set("YesNo", (r[5] & 1) != 0);
        break;
    }
    // The link it travels: A's remote on B carries what A (the master)
    // sends to B; B's remote on A what B sends to A; a looper a device's own.
    RemoteTarg* pVia = nullptr;
    switch (r[1] & 3) {
      case 0: pVia = a.Confab->FindRemote(~kB); bTrusted = true; break;
      case 1: pVia = b.Confab->FindRemote(~kA); break;
      case 2: pVia = a.Confab->FindRemote(~kA); bTrusted = true; break;
      default: pVia = b.Confab->FindRemote(~kB); bTrusted = true; break;
    }
    if (pVia && page) pVia->Queue(page.Get());
  }
  // Until every page sent has arrived, so the next input starts afresh.
  auto Settled = [&] {
    for (Device* d : {&a, &b})
      for (uint32_t i = 0; i < d->Confab->GetRemoteCount(); ++i) {
        uint32_t uUsed = 0, uCapacity = 0;
        RemoteTarg* pRemote = d->Confab->GetRemote(i);
        pRemote->GetSendUsage(&uUsed, &uCapacity);
        uint32_t uWaiting = 0;
        if (pRemote->GetSocket()) pRemote->GetSocket()->GetReceiveUsage(&uWaiting, &uCapacity);
        if (pRemote->GetResult() == kResult_Running && (uUsed | uWaiting | pRemote->GetQueuedCount()) != 0)
          return false;
      }
    return true;
  };
  for (int i = 0; i < 40 || (i < 400 && !Settled()); ++i) mesh.Pass(0.02f);
  for (Device* d : {&a, &b}) {
    if (d->Confab->GetRemoteCount() > 8) std::abort();
    d->Up.clear();
    d->Offered.clear();
  }
  // Only the master or the device itself can make a device dial a stranger.
  if (!bTrusted && a.Sockets.count(kStranger) + b.Sockets.count(kStranger) > uStrangerSockets) std::abort();
  return 0;
}
