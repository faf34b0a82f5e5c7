#include "game/netplay/NetGame.h"

#include <cstring>
#include <vector>

#include "qeb/qebplatform/QebPlatformRealm.h"

// This unit's trace realm, registered at start-up.
QEB_PLATFORM_UNIT_REALM(g_NetGameRealm, "NetGame", 0);

#include "game/input/LogicalGuiInput.h"
#include "game/app/GameApp.h"
#include "game/input/InputSystem.h"
#include "game/matchspec/MatchSpec.h"
#include "game/netplay/CNetSync.h"
#include "game/netplay/NetEventPacket.h"
#include "game/netplay/NetEventStream.h"
#include "game/netplay/NetHelper.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/qebplatform/QebPlatformConfab.h"
#include "qeb/qebplatform/QebPlatformDocket.h"
#include "qeb/stream/StreamReader.h"
#include "qeb/stream/StreamWriter.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/xbase/QebAssert.h"

namespace NetGameState {

// The lock-step states. The turn states past AwaitTurn hand the turn from
// device to device with the match object's messages and its members, which
// this build's match object does not have: a match held here waits in
// AwaitTurn, and only Shutdown ends it.
enum State : int32_t {
  kState_None = 0,
  kState_Idle,
  kState_FirstSync,
  kState_AwaitTurn,
};

constexpr uint8_t kNoEquip = 126;

struct Session {
  QebPlatform::Confab confab;
  State eState = kState_None;
  bool bTurnStarted = false;
  bool bInTurn = false;
  bool bAuthority = false;
  bool bTurnRivalLocal = false;
  uint8_t uTurnFlags = 0;
  bool bAwaitingTurnSync = false;
  bool bWaitingForBake = false;
  bool bMatchSpecReceived = false;
  bool bEquipActive = false;
  uint8_t uEquipId = kNoEquip;
  bool bSurrenderPending = false;
  int32_t iSurrenderTeam = 0;
  bool bEndOfHotSeatRequested = false;
  uint8_t uLocalLockBits = 0;
  uint8_t uEffectiveLockBits = 0;
  bool bGuiLockDirty = false;
  int32_t iTurnTeam = -1;
  // "CraftingData" messages awaiting the crafting manager: the match host
  // echoes every message to all machines, its sender included.
  std::vector<std::vector<uint8_t>> craftingMessages;
  // The master's serialised match set-up, as received.
  std::vector<uint8_t> matchSpec;
};

// A match set-up is written into, and received up to, this many bytes.
constexpr uint32_t kMatchSpecCapacity = 65536;

Session g_Net;
// The turn's events, sent and received; kept apart from the session's
// flags for its fixed list.
NetEventStream g_Stream;
NetGame::LandDamageQueue g_pfnLandDamage = nullptr;
NetGame::BakeQuery g_pfnBakeQuery = nullptr;

void QueueLandDamage(uint16_t uOrder, uint16_t uX, uint16_t uY, uint16_t uRadius, uint16_t uStrength,
                     bool bOverride) {
  if (g_pfnLandDamage != nullptr) g_pfnLandDamage(uOrder, uX, uY, uRadius, uStrength, bOverride);
}

// The baker's state, with a missing world system or baker reported as the
// check that failed.
NetGame::BakeState QueryBaker() {
  const NetGame::BakeState eState = g_pfnBakeQuery != nullptr ? g_pfnBakeQuery() : NetGame::kBake_NoWorld;
  if (eState == NetGame::kBake_NoWorld) QEB_ASSERT(!"pWorldSystem");
  if (eState == NetGame::kBake_NoBaker) QEB_ASSERT(!"pBaker");
  return eState;
}

void ApplyGuiLock(uint8_t uBits) {
  if (uBits != 0)
    LogicalGuiInput::DisableNode(LogicalGuiInput::kNode_Turn);
  else
    LogicalGuiInput::EnableNode(LogicalGuiInput::kNode_Turn);
}

constexpr size_t kMaxPendingCrafting = 16;

// The received events due in this tick, applied as the sender applied them.
class ApplyReceived final : public NetEventStream::Sink {
 public:
  void ApplyEvent(int32_t iType, const uint8_t* pData, uint32_t uLength) override {
    switch (iType) {
      case NetEventPacket::kType_Explosion: {
        const NetEventPacket::Explosion e = NetEventPacket::DecodeExplosion(pData);
        QueueLandDamage(e.uOrder, e.uX, e.uY, e.uRadius, e.uStrength, e.bOverride);
        break;
      }
      case NetEventPacket::kType_Equip:
        if (g_Net.bEquipActive) QEB_ASSERT(!"equip event data was already being used by a previous event");
        g_Net.uEquipId = pData[0];
        g_Net.bEquipActive = true;
        break;
      case NetEventPacket::kType_Surrender: {
        uint32_t uTeam = 0;
        NetEventPacket::GetUint32(pData, uTeam);
        g_Net.bSurrenderPending = true;
        g_Net.iSurrenderTeam = static_cast<int32_t>(uTeam);
        break;
      }
      case NetEventPacket::kType_Crafting:
        if (g_Net.craftingMessages.size() < kMaxPendingCrafting)
          g_Net.craftingMessages.emplace_back(pData, pData + uLength);
        break;
      case NetEventPacket::kType_GuiLock:
        g_Net.uEffectiveLockBits = pData[0];
        g_Net.bGuiLockDirty = true;
        break;
      case NetEventPacket::kType_EndOfHotSeat:
        g_Net.bEndOfHotSeatRequested = true;
        break;
      default:
        // The destruction record and the girder go to the world's
        // destruction manager, which has no entry here yet.
        break;
    }
  }
};

// The authority device of a running turn sends; the others receive.
bool IsSending() { return g_Net.confab.IsValid() && g_Net.bInTurn && g_Net.bAuthority; }

void StepState() {
  switch (g_Net.eState) {
    case kState_Idle:
      if (g_Net.bTurnStarted) {
        CNetSync::Start(g_Net.confab, g_Net.bAuthority);
        g_Net.eState = kState_FirstSync;
      }
      break;
    case kState_FirstSync:
      CNetSync::Update();
      if (CNetSync::IsIdle()) g_Net.eState = kState_AwaitTurn;
      break;
    case kState_AwaitTurn:
    case kState_None:
    default:
      break;
  }
}

}  // namespace NetGameState

using namespace NetGameState;

int32_t NetGame::GetFrameStamp() {
  const TaskMan* pTasks = TaskMan::GetInstance();
  if (pTasks == nullptr) return 0;
  const int32_t iFrame = static_cast<int32_t>(pTasks->GetLogicalFrame());
  return TaskMan::IsInLogicalStep() ? iFrame - 1 : iFrame;
}

void NetGame::SetLandDamageQueue(LandDamageQueue pfnQueue) { g_pfnLandDamage = pfnQueue; }
void NetGame::SetBakeQuery(BakeQuery pfnQuery) { g_pfnBakeQuery = pfnQuery; }

void NetGame::Init(const QebPlatform::Confab& confab, bool bIsMaster) {
  g_Net = Session();
  g_Net.confab = confab;
  g_Net.bAuthority = bIsMaster;
  g_Stream.Reset();
  g_Stream.SetConfab(confab);
  NetEventPacket::Limits limits;
  const uint32_t uChannels = InputSystem::GetChannelCount();
  if (uChannels != 0 && uChannels < limits.uChannels) limits.uChannels = uChannels;
  g_Stream.SetLimits(limits);
  CNetSync::SetFrameLimit(0);
  CNetSync::Init(confab);
  CNetSync::SetWaitMode(CNetSync::kWait_Release);
  g_Net.eState = kState_Idle;
}

void NetGame::Shutdown() {
  g_Net.bMatchSpecReceived = false;
  if (g_Net.confab.IsValid())
    while (g_Net.confab.Receive("MatchSpec").IsValid()) {
    }
  g_Stream.DropWaiting();
  g_Net.bTurnStarted = false;
  g_Net.bInTurn = false;
  CNetSync::SetFrameLimit(0);
  CNetSync::Shutdown();
  CNetSync::Reset();
  g_Net.confab.Release();
  CNetSync::SetWaitMode(CNetSync::kWait_Release);
  g_Net.bTurnRivalLocal = false;
  g_Net.bAwaitingTurnSync = false;
  g_Stream.Reset();
  g_Stream.SetConfab(QebPlatform::Confab());
  g_Net.matchSpec.clear();
  g_Net.eState = kState_None;
}

bool NetGame::HasConfab() { return g_Net.confab.IsValid(); }
bool NetGame::IsConfabActive() { return g_Net.confab.IsActive(); }

void NetGame::Update() {
  CNetSync::Update();
  StepState();
  CNetSync::StepTimeControl();
  PollBake();
}

void NetGame::ResetExplosionOrder() { g_Stream.ResetExplosionOrder(); }

// Events are stored while a remote player's turn runs; every tick purges
// the passed frames, lets the clock run up to the last complete frame and
// applies the events of the frame this tick simulates.
void NetGame::Receive() {
  if (!g_Net.confab.IsValid()) return;
  const TaskMan* pTasks = TaskMan::GetInstance();
  const int32_t iFrame = pTasks != nullptr ? static_cast<int32_t>(pTasks->GetLogicalFrame()) : 0;
  ApplyReceived sink;
  CNetSync::SetFrameLimit(g_Stream.Receive(iFrame, sink));
}

void NetGame::SendInputFrame() {
  if (IsSending()) g_Stream.SendInputFrame(GetFrameStamp());
}

void NetGame::OnLocalInput(int32_t iChannel, float fValue, bool bRecorded) {
  if (iChannel < 0 || iChannel >= static_cast<int32_t>(NetEventPacket::kMaxChannels)) {
    QEB_ASSERT(!"Index < 0x7F");
    return;
  }
  if (!g_Net.confab.IsValid() || !g_Net.bTurnStarted || !g_Net.bTurnRivalLocal) return;
  g_Stream.OnLocalInput(static_cast<uint32_t>(iChannel), fValue, bRecorded);
}

float NetGame::GetChannelValue(int32_t iChannel) {
  return iChannel >= 0 ? g_Stream.GetChannelValue(static_cast<uint32_t>(iChannel)) : 0.0f;
}

void NetGame::SendState() {
  g_Net.bEndOfHotSeatRequested = false;
  if (!g_Net.bGuiLockDirty) return;
  if (TaskMan::IsPaused()) return;
  if (g_Net.confab.IsActive() && g_Net.bInTurn) {
    if (g_Net.bTurnRivalLocal) {
      g_Net.uEffectiveLockBits = g_Net.uLocalLockBits;
      ApplyGuiLock(g_Net.uLocalLockBits);
    } else {
      ApplyGuiLock(g_Net.uEffectiveLockBits);
    }
  }
  g_Net.bGuiLockDirty = false;
}

void NetGame::StartTurn(int32_t iTeam) {
  g_Net.iTurnTeam = iTeam;
  if (!g_Net.confab.IsValid()) return;
  CNetSync::SetWaitMode(CNetSync::kWait_Hold);
  g_Net.bTurnStarted = true;
}

void NetGame::EndTurn(bool bFinalSignal) {
  g_Net.bAwaitingTurnSync = false;
  if (!g_Net.confab.IsValid() || !g_Net.bTurnStarted) return;
  if (bFinalSignal) {
    Shutdown();
    return;
  }
  CNetSync::SetWaitMode(CNetSync::kWait_Hold);
  g_Net.bAwaitingTurnSync = true;
  g_Net.bTurnStarted = false;
}

bool NetGame::IsTurnRivalLocal() { return g_Net.bTurnRivalLocal; }

bool NetGame::TestTurnFlag(int32_t n) {
  return n >= 0 && n < 8 && ((g_Net.uTurnFlags >> n) & 1u) != 0;
}

void NetGame::SetTurnFlag(int32_t n, bool bSet) {
  if (n < 0 || n >= 8) return;
  const uint8_t uBit = static_cast<uint8_t>(1u << n);
  g_Net.uTurnFlags = static_cast<uint8_t>(bSet ? (g_Net.uTurnFlags | uBit)
                                                             : (g_Net.uTurnFlags & ~uBit));
}
bool NetGame::IsAwaitingTurnSync() { return g_Net.bAwaitingTurnSync; }
bool NetGame::IsTurnStarted() { return g_Net.bTurnStarted; }
bool NetGame::GetTurnInputFlag() { return g_Net.bInTurn && !g_Net.bTurnRivalLocal; }

bool NetGame::OnExplosion(float fX, float fY, float fRadius, float fStrength, bool bOverrideIndestructible) {
  const uint16_t uX = NetHelper::TruncateToUint16(fX);
  const uint16_t uY = NetHelper::TruncateToUint16(fY);
  const uint16_t uRadius = NetHelper::TruncateToUint16(fRadius);
  const uint16_t uStrength = NetHelper::UnitToUint16(fStrength);
  if (!g_Net.confab.IsValid() || !g_Net.bInTurn) {
    QueueLandDamage(0, uX, uY, uRadius, uStrength, bOverrideIndestructible);
    return false;
  }
  if (!g_Net.bAuthority) return true;
  // The sender's own damage takes the order its packet carries.
  const uint16_t uOrder =
      g_Stream.SendExplosion(GetFrameStamp(), uX, uY, uRadius, uStrength, bOverrideIndestructible);
  QueueLandDamage(uOrder, uX, uY, uRadius, uStrength, bOverrideIndestructible);
  return false;
}

bool NetGame::MakeLandDamageEvent(float fX, float fY, float fRadius, float fStrength, bool bOverrideIndestructible) {
  // NaN compares false both ways and passes through: the conversion makes it 0.
  const auto clamp = [](float f, float fLo, float fHi) { return f < fLo ? fLo : (f > fHi ? fHi : f); };
  return OnExplosion(clamp(fX, -32768.0f, 32767.0f), clamp(fY, -32768.0f, 32767.0f), clamp(fRadius, 0.0f, 65535.0f),
                     fStrength, bOverrideIndestructible);
}

bool NetGame::OnGirderPlaced(float fValue, const void* pGirderRecord) {
  if (!g_Net.confab.IsValid() || !g_Net.bInTurn) return false;
  if (!g_Net.bAuthority) return true;
  uint8_t payload[NetEventPacket::kGirderPayloadSize] = {};
  uint8_t* p = NetEventPacket::PutFloat(payload, fValue);
  if (pGirderRecord != nullptr) std::memcpy(p, pGirderRecord, NetEventPacket::kGirderRecordSize);
  g_Stream.SendData(NetEventPacket::kType_Girder, GetFrameStamp(), payload, sizeof(payload));
  return false;
}

bool NetGame::OnVEVEvivud(float fTime, const void* pDestructionRecord) {
  if (!g_Net.confab.IsValid() || !g_Net.bInTurn) return false;
  if (!g_Net.bAuthority) return true;
  g_Stream.SendOMG(GetFrameStamp(), fTime, pDestructionRecord);
  return false;
}

uint16_t NetGame::GetExplosionOrder() { return g_Stream.GetExplosionOrder(); }

void NetGame::SendEquipSelected(uint8_t uEquipId, uint8_t uKind) {
  if (!g_Net.confab.IsValid() || !g_Net.bTurnRivalLocal) return;
  const uint8_t payload[2] = {uEquipId, uKind};
  g_Stream.SendData(NetEventPacket::kType_Equip, GetFrameStamp(), payload, sizeof(payload));
}

bool NetGame::TakeRemoteEquipSelection(int32_t* pEquipId, int32_t iKind) {
  if (!g_Net.confab.IsValid() || g_Net.bTurnRivalLocal || iKind != 1 || !g_Net.bEquipActive) return false;
  if (pEquipId != nullptr) *pEquipId = g_Net.uEquipId;
  g_Net.uEquipId = kNoEquip;
  g_Net.bEquipActive = false;
  return true;
}

void NetGame::SendCraftingEvent(const void* pData, uint16_t uLength) {
  // A record larger than any crafting record, or a flood of them, is not
  // held: at most a few requests can be in flight in one tick.
  constexpr uint16_t kMaxLength = 64;
  if (pData == nullptr || uLength == 0 || uLength > kMaxLength || g_Net.craftingMessages.size() >= kMaxPendingCrafting)
    return;
  const auto* p = static_cast<const uint8_t*>(pData);
  g_Net.craftingMessages.emplace_back(p, p + uLength);
  if (g_Net.confab.IsValid() && g_Net.bTurnRivalLocal)
    g_Stream.SendData(NetEventPacket::kType_Crafting, GetFrameStamp(), pData, uLength);
}

bool NetGame::TakeCraftingEvent(uint8_t* pOut, uint32_t uCapacity, uint32_t* pSize) {
  if (g_Net.craftingMessages.empty()) return false;
  const std::vector<uint8_t> message = std::move(g_Net.craftingMessages.front());
  g_Net.craftingMessages.erase(g_Net.craftingMessages.begin());
  const uint32_t uSize = static_cast<uint32_t>(message.size());
  if (pSize != nullptr) *pSize = uSize;
  if (pOut != nullptr) std::memcpy(pOut, message.data(), uSize < uCapacity ? uSize : uCapacity);
  return true;
}

void NetGame::ClearCraftingEvents() { g_Net.craftingMessages.clear(); }

void NetGame::SendSurrender(int32_t iTeam) {
  g_Net.bSurrenderPending = true;
  g_Net.iSurrenderTeam = iTeam;
  if (!g_Net.confab.IsValid() || !g_Net.bTurnRivalLocal) return;
  uint8_t payload[4];
  NetEventPacket::PutUint32(payload, static_cast<uint32_t>(iTeam));
  g_Stream.SendData(NetEventPacket::kType_Surrender, GetFrameStamp(), payload, sizeof(payload));
}

bool NetGame::TakeSurrender(int32_t* pTeam) {
  if (!g_Net.bSurrenderPending) return false;
  g_Net.bSurrenderPending = false;
  if (!g_Net.confab.IsValid()) return false;
  if (pTeam != nullptr) *pTeam = g_Net.iSurrenderTeam;
  return true;
}

void NetGame::SetGuiLock(int32_t iBit, bool bOn, bool bApplyNow) {
  if (iBit < 0 || iBit > 7) {
    QEB_ASSERT(iBit >= 0 && iBit <= 7);
    return;
  }
  const uint8_t uMask = static_cast<uint8_t>(1u << iBit);
  const bool bActive = g_Net.confab.IsActive();
  if (!bActive || g_Net.bTurnRivalLocal) {
    const uint8_t uOld = g_Net.uEffectiveLockBits;
    g_Net.uEffectiveLockBits = bOn ? (uOld | uMask) : (uOld & ~uMask);
    if (g_Net.uEffectiveLockBits != uOld) g_Net.bGuiLockDirty = true;
  }
  g_Net.uLocalLockBits = bOn ? (g_Net.uLocalLockBits | uMask) : (g_Net.uLocalLockBits & ~uMask);
  if (!bActive && bApplyNow) ApplyGuiLock(g_Net.uLocalLockBits);
}

bool NetGame::IsGuiLocked() { return g_Net.uEffectiveLockBits != 0; }
bool NetGame::IsLocalGuiLocked() { return g_Net.uLocalLockBits != 0; }
bool NetGame::IsLocalGuiLockBitSet(int32_t iBit) {
  return iBit >= 0 && iBit <= 7 && (g_Net.uLocalLockBits & (1u << iBit)) != 0;
}
bool NetGame::IsGuiLockBitSet(int32_t iBit) {
  return iBit >= 0 && iBit <= 7 && (g_Net.uEffectiveLockBits & (1u << iBit)) != 0;
}

void NetGame::SendMatchSpec() {
  g_Net.confab.SetRoam(false);
  if (!g_Net.confab.IsValid() || !g_Net.confab.IsMaster() || !g_Net.bAuthority) return;
  IXMemoryMappedStream* pStream = QebCreateMemoryStream(false);
  StreamWriter writer;
  HRESULT hr = writer.Attach(pStream, false);
  if (SUCCEEDED(hr)) hr = MatchSpec::Serialise(writer);
  writer.Detach();
  XStreamStats stats;
  pStream->Stat(&stats);
  // A set-up larger than a receiver takes is not sent.
  if (FAILED(hr) || stats.uSize == 0 || stats.uSize > kMatchSpecCapacity) {
    pStream->Release();
    QEB_ASSERT(!"XSUCCEEDED(Result)");
    return;
  }
  QebPlatform::DataBuffer bytes;
  bytes.SetCount(stats.uSize);
  pStream->Seek(0, XSTREAM_SEEK_SET, nullptr);
  pStream->Read(bytes.begin(), stats.uSize, nullptr);
  pStream->Release();
  QebPlatform::Docket page = g_Net.confab.CreateDocket("MatchSpec");
  if (page.IsValid() && page.SetBuffer("Buffer", bytes)) g_Net.confab.Send(page);
}

// The set-up counts only from the master's device, and only when it reads
// whole: a refused one waits for the next; one that does not read fails the
// load, as a lost session does.
int32_t NetGame::ReceiveMatchSpec() {
  if (g_Net.confab.GetResult() != QebPlatform::kResult_Running) return 2;
  if (g_Net.bAuthority) return 1;
  if (g_Net.bMatchSpecReceived) return 1;
  uint64_t uSender = 0;
  for (QebPlatform::Docket page = g_Net.confab.Receive("MatchSpec", uSender); page.IsValid();
       page = g_Net.confab.Receive("MatchSpec", uSender)) {
    QebPlatform::DataBuffer buffer;
    const bool bRead = page.GetBuffer("Buffer", buffer);
    const QebPlatform::DataBuffer& bytes = buffer;
    if (!g_Net.confab.IsMasterDevice(uSender) || !bRead || bytes.IsEmpty() || bytes.GetCount() > kMatchSpecCapacity) {
      GameApp::Log(30, "NetGame", "a \"MatchSpec\" from device %llu is refused: %s",
                   static_cast<unsigned long long>(uSender),
                   !g_Net.confab.IsMasterDevice(uSender) ? "it does not come from the master" : "its size is wrong");
      continue;
    }
    IXMemoryMappedStream* pStream = QebCreateMemoryStream(bytes.begin(), bytes.GetCount());
    StreamReader reader;
    HRESULT hr = reader.Attach(pStream);
    if (SUCCEEDED(hr)) hr = MatchSpec::Deserialise(reader);
    reader.Detach();
    pStream->Release();
    if (FAILED(hr)) {
      GameApp::Log(30, "NetGame", "the master's \"MatchSpec\" does not read: the match cannot be set up");
      return 2;
    }
    g_Net.matchSpec.assign(bytes.begin(), bytes.begin() + bytes.GetCount());
    g_Net.bMatchSpecReceived = true;
    g_Net.confab.SetRoam(true);
    return 1;
  }
  return 0;
}

const uint8_t* NetGame::GetMatchSpecBuffer(uint32_t* pSize) {
  if (pSize != nullptr) *pSize = static_cast<uint32_t>(g_Net.matchSpec.size());
  return g_Net.matchSpec.empty() ? nullptr : g_Net.matchSpec.data();
}

bool NetGame::IsMatchSpecReceived() { return g_Net.bMatchSpecReceived; }

void NetGame::OnWaitingForBake() {
  if (g_Net.bWaitingForBake) {
    QEB_ASSERT(!"NetGame::OnWaitingForBake:: unexpectedly already waiting for bake!");
    return;
  }
  const BakeState eState = QueryBaker();
  if (eState != kBake_Running) return;
  CNetSync::SetHold(CNetSync::kHold_Bake, true);
  g_Net.bWaitingForBake = true;
}

// Runs at the start of the tick, before any logic: however long the bake
// takes in wall time, the match only sees whole ticks with its clock held.
void NetGame::PollBake() {
  if (!g_Net.bWaitingForBake) return;
  const BakeState eState = QueryBaker();
  if (eState == kBake_Running) return;
  g_Net.bWaitingForBake = false;
  CNetSync::SetHold(CNetSync::kHold_Bake, false);
}

void NetGame::SetBakeHold(bool bHold) { CNetSync::SetHold(CNetSync::kHold_Bake, bHold); }
bool NetGame::IsWaitingForBake() { return g_Net.bWaitingForBake; }

bool NetGame::HasOverflowed() { return g_Stream.HasOverflowed(); }
void NetGame::ClearOverflow() { g_Stream.ClearOverflow(); }

void NetGame::ResetAll() {
  g_Net = Session();
  g_Stream.Reset();
  g_Stream.SetConfab(QebPlatform::Confab());
  CNetSync::ResetAll();
}
