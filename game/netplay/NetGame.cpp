#include "game/netplay/NetGame.h"

#include <algorithm>
#include <array>
#include <cstdio>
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
#include "game/netplay/NetGameInput.h"
#include "game/gui/GuiCore.h"
#include "game/input/UserMan.h"
#include "qeb/qebplatform/QebPlatformGamer.h"
#include "qeb/qebplatform/QebPlatformRival.h"
#include "game/netplay/NetHelper.h"
#include "game/netplay/ReplayFileMan.h"
#include "game/netplay/Platform.h"
#include "game/app/GameOptions.h"
#include "qeb/xbase/QebTimer.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/qebplatform/QebPlatformConfab.h"
#include "qeb/qebplatform/QebPlatformDocket.h"
#include "qeb/stream/StreamReader.h"
#include "qeb/stream/StreamWriter.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XRandom.h"

namespace NetGameState {

using NetGame::State;
using enum NetGame::State;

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
  // The player whose turn runs, and the one StartTurn announced.
  QebPlatform::Rival turnRival;
  QebPlatform::Rival nextRival;
  // The match's players at the start, less those who have left.
  std::vector<QebPlatform::Rival> savedRivals;
  // The match's players at the start, all of them: the handle of one who has
  // left keeps its code and its final result, so its teams' turns still find
  // it (and see it gone) after the match object has dropped it.
  std::vector<QebPlatform::Rival> matchRivals;
  // "CraftingData" messages awaiting the crafting manager: the match host
  // echoes every message to all machines, its sender included.
  std::vector<std::vector<uint8_t>> craftingMessages;
  // The master's serialised match set-up, as received.
  std::vector<uint8_t> matchSpec;
  // Turns ended so far, and the one after which the developer's
  // "/NETFORCEDESYNC" option parts this device's state (0: none).
  uint32_t uTurnsEnded = 0;
  uint32_t uForceDesyncTurn = 0;
};

// The session's traffic over one network game. The matron's figures are
// the bytes of the last whole second, so they are added up once a second
// of the engine's clock (the clock the sockets count by).
struct Traffic {
  bool bCounting = false;
  uint64_t uSent = 0;
  uint64_t uReceived = 0;
  uint64_t uRetry = 0;
  uint64_t uPreempt = 0;
  double dLossSum = 0.0;
  uint32_t uSamples = 0;
  float fStartTime = 0.0f;
  float fNextSample = 0.0f;
  // The ticks are counted on the logical frame of whichever task manager
  // runs: the session starts in the lobby's (whose ticks run fast while the
  // lobby and the loading wait on the real clock), and the match's counts
  // again from 0. A frame below the last one seen is that new count: the
  // ticks are the match's own from there.
  uint32_t uFirstFrame = 0;
  uint32_t uLastFrame = 0;
};
Traffic g_Traffic;

void ForceDesync();

// A match set-up is written into, and received up to, this many bytes.
constexpr uint32_t kMatchSpecCapacity = 65536;

Session g_Net;
// The turn's events, sent and received; kept apart from the session's
// flags for its fixed list.
NetEventStream g_Stream;
// The "NetGame" device, source and target; kept apart from the session's
// flags, which a new match starts afresh.
NetGameInput g_Input;
NetGame::LandDamageQueue g_pfnLandDamage = nullptr;
NetGame::BakeQuery g_pfnBakeQuery = nullptr;
NetGame::PlayerLeftNotice g_pfnPlayerLeft = nullptr;
NetGame::TurnStatsHooks g_TurnStats;
NetGame::WorldHooks g_World;

// The messages of the set that never travel in a match: a device that finds
// one waiting reports it.
constexpr const char* kUnexpectedAtInit[] = {"Ballot",   "SyncTest", "LandSync", "DataSync", "BuffHash", "BuffData",
                                             "BuffStop", "TurnOver", "Purchase", "Select",   "Input"};

void DropAll(const char* pszForm) {
  while (g_Net.confab.Receive(pszForm).IsValid()) {
  }
}

// A player is still in the match while its result is pending or it is a
// running member of the session.
bool IsRivalPlaying(const QebPlatform::Rival& rival) {
  const QebPlatform::Result eResult = rival.GetResult();
  return rival.IsValid() && (eResult == QebPlatform::kResult_Pending || eResult == QebPlatform::kResult_Running);
}

// The oldest waiting page of that form from the device that plays the turn
// player; pages from any other device are dropped with one line each.
bool TakeFromTurnDevice(const char* pszForm) {
  uint64_t uSender = 0;
  for (QebPlatform::Docket page = g_Net.confab.Receive(pszForm, uSender); page.IsValid();
       page = g_Net.confab.Receive(pszForm, uSender)) {
    if (g_Net.confab.IsSameDevice(uSender, g_Net.turnRival.GetCode())) return true;
    GameApp::Log(30, "NetGame", "a \"%s\" from device %llu is dropped: it does not play the turn", pszForm,
                 static_cast<unsigned long long>(uSender));
  }
  return false;
}

// The rival that plays a team: the team's peep's match participant, or the
// handle kept from the match's start once that participant has left.
QebPlatform::Rival TeamRival(int32_t iTeam) {
  if (iTeam < 0) return QebPlatform::Rival();
  const PeepIndex uPeep = UserMan::GetTeamPeep(static_cast<uint32_t>(iTeam));
  const uint64_t uCode = uPeep < UserMan::kMaxPeeps ? UserMan::GetPeepRivalCode(uPeep) : 0;
  if (uCode == 0) return QebPlatform::Rival();
  if (QebPlatform::Rival rival = g_Net.confab.FindRival(uCode); rival.IsValid()) return rival;
  for (const QebPlatform::Rival& rival : g_Net.matchRivals)
    if (rival.GetCode() == uCode) return rival;
  return QebPlatform::Rival();
}

void OnLocalChange(int32_t iChannel, float fValue, bool bRecorded) { NetGame::OnLocalInput(iChannel, fValue, bRecorded); }

// Players who left since the last look: the commentary names each, and a
// last local player left alone no longer counts as in a match of two.
void CheckPlayersLeft() {
  if (!g_Net.bInTurn || g_Net.confab.GetResult() != QebPlatform::kResult_Running) return;
  std::vector<QebPlatform::Rival> current = g_Net.confab.GetRivals();
  if (current.size() >= g_Net.savedRivals.size()) return;
  for (size_t i = g_Net.savedRivals.size(); i-- > 0;) {
    const QebPlatform::Rival gone = g_Net.savedRivals[i];
    bool bPresent = false;
    for (const QebPlatform::Rival& rival : current) bPresent = bPresent || rival.GetCode() == gone.GetCode();
    if (bPresent) continue;
    if (g_pfnPlayerLeft != nullptr) g_pfnPlayerLeft(gone.GetName().GetText());
    g_Net.savedRivals.erase(g_Net.savedRivals.begin() + static_cast<std::ptrdiff_t>(i));
    if (current.size() == 1 && current[0].IsValid() && current[0].IsLocal()) {
      QebPlatform::Gamer gamer = current[0].GetGamer();
      if (gamer.IsValid()) gamer.RemoveInvolved(QebPlatform::kInvolvedType_OnlineMatchWithTwoOrMoreActivePlayers);
    }
  }
  g_Net.savedRivals = current;
}

void QueueLandDamage(uint16_t uOrder, uint16_t uX, uint16_t uY, uint16_t uRadius, uint16_t uStrength,
                     bool bOverride) {
  if (g_pfnLandDamage != nullptr) g_pfnLandDamage(uOrder, uX, uY, uRadius, uStrength, bOverride);
}

// A turn's land damage, laser-strike cuts and girders wait for the receive
// step of the next tick that simulates a frame on every device. The turn's
// device makes them somewhere in its tick's walk (land damage before or
// after the explosion manager takes its queue); another device gets them at
// the start of the tick that simulates the same frame. Handed to the world
// at one point of the next such tick (the land damage first, then the cuts
// and girders, each in the order it was made), they reach every device's
// land in the same tick; a held tick between, which simulates nothing,
// hands nothing on.
std::vector<NetEventPacket::Explosion> g_HeldLandDamage;
struct HeldWorldRecord {
  uint8_t uType = 0;  // kType_Destruction or kType_Girder
  float fTime = 0.0f;
  std::array<uint8_t, NetEventPacket::kDestructionRecordSize> record{};
};
static_assert(NetEventPacket::kGirderRecordSize <= NetEventPacket::kDestructionRecordSize);
std::vector<HeldWorldRecord> g_HeldWorldRecords;
// The cuts and girders handed to the world over the network game.
uint32_t g_uCutsHandedOn = 0;
uint32_t g_uGirdersHandedOn = 0;

void HoldLandDamage(const NetEventPacket::Explosion& e) { g_HeldLandDamage.push_back(e); }

void HoldWorldRecord(uint8_t uType, float fTime, const void* pRecord, uint32_t uSize) {
  HeldWorldRecord held;
  held.uType = uType;
  held.fTime = fTime;
  if (pRecord != nullptr) std::memcpy(held.record.data(), pRecord, std::min<size_t>(uSize, held.record.size()));
  g_HeldWorldRecords.push_back(held);
}

void HandHeldChangesToTheWorld() {
  for (const NetEventPacket::Explosion& e : g_HeldLandDamage)
    QueueLandDamage(e.uOrder, e.uX, e.uY, e.uRadius, e.uStrength, e.bOverride);
  g_HeldLandDamage.clear();
  // A cut keeps the time it was made at; a girder is baked now, which is
  // the same logical time on every device.
  const TaskMan* pTasks = TaskMan::GetInstance();
  const float fNow = pTasks != nullptr ? pTasks->GetLogicalTime() : 0.0f;
  const std::vector<HeldWorldRecord> held = std::move(g_HeldWorldRecords);
  g_HeldWorldRecords.clear();
  for (const HeldWorldRecord& h : held) {
    if (h.uType == NetEventPacket::kType_Destruction && g_World.pfnAddDestruction != nullptr) {
      g_World.pfnAddDestruction(h.fTime, h.record.data());
      ++g_uCutsHandedOn;
    } else if (h.uType == NetEventPacket::kType_Girder && g_World.pfnBakeGirder != nullptr) {
      g_World.pfnBakeGirder(fNow, h.record.data());
      ++g_uGirdersHandedOn;
    }
  }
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
        HoldLandDamage(NetEventPacket::DecodeExplosion(pData));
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
      case NetEventPacket::kType_Destruction: {
        // The whole packet: the sender's time, then the record.
        float fTime = 0.0f;
        NetEventPacket::GetFloat(pData + 8, fTime);
        HoldWorldRecord(NetEventPacket::kType_Destruction, fTime, pData + 12, NetEventPacket::kDestructionRecordSize);
        break;
      }
      case NetEventPacket::kType_Girder:
        // The sender's value is not used: the girder is baked when the held
        // records are handed on.
        HoldWorldRecord(NetEventPacket::kType_Girder, 0.0f, pData + 4, NetEventPacket::kGirderRecordSize);
        break;
      default:
        break;
    }
  }
};

// The authority device of a running turn sends; the others receive.
bool IsSending() { return g_Net.confab.IsValid() && g_Net.bInTurn && g_Net.bAuthority; }

void SendTurnOver() {
  QebPlatform::Docket page = g_Net.confab.CreateDocket("TurnOver");
  const TaskMan* pTasks = TaskMan::GetInstance();
  const float fTime = pTasks != nullptr ? pTasks->GetLogicalTime() : 0.0f;
  const uint32_t uFrame = pTasks != nullptr ? static_cast<uint32_t>(pTasks->GetLogicalFrame()) : 0u;
  if (page.IsValid() && page.SetFloat32("WallTime", fTime) && page.SetUint32("Frame", uFrame)) g_Net.confab.Send(page);
}

// What a turn's start does on every device: input and events flow, every
// channel from 0, and only the turn player's device's packets count.
void BeginTurn(int32_t iWaitMode, bool bAuthority) {
  CNetSync::SetWaitMode(iWaitMode);
  g_Net.bInTurn = true;
  g_Net.bAuthority = bAuthority;
  g_Stream.ResetChannels();
  g_Stream.SetTurnSender(g_Net.turnRival.GetCode());
  g_Input.ResetValues();
  Gui::ResetAllUsersInput();
}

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
      if (!g_Net.bTurnStarted || !g_Net.nextRival.IsValid()) break;
      g_Net.turnRival = g_Net.nextRival;
      g_Net.nextRival.Reset();
      GameApp::Log(10, "NetGame", "rival %s is in play", g_Net.turnRival.GetName().GetText());
      g_Net.eState = g_Net.turnRival.IsLocal() ? kState_BeginLocalTurn : kState_BeginRemoteTurn;
      break;
    case kState_BeginLocalTurn:
      BeginTurn(CNetSync::kWait_LocalTurn, true);
      g_Net.bGuiLockDirty = true;
      g_Net.uEffectiveLockBits = g_Net.uLocalLockBits;
      g_Input.AttachLocal(UserMan::GetPeepForRival(g_Net.turnRival.GetCode()));
      g_Net.eState = kState_LocalTurn;
      break;
    case kState_LocalTurn:
      if (g_Net.bTurnStarted) {
        // This device's own packets, which the session also hands back.
        g_Stream.DropWaiting();
        break;
      }
      g_Net.bInTurn = false;
      SendTurnOver();
      g_Net.eState = kState_LocalTurnOver;
      break;
    case kState_LocalTurnOver:
      g_Stream.ResetSequences();
      DropAll("Input");
      if (TakeFromTurnDevice("TurnOver")) {
        g_Input.DetachLocal();
        g_Net.eState = kState_TurnSync;
      } else if (!IsRivalPlaying(g_Net.turnRival)) {
        NetGame::Shutdown();
      }
      break;
    case kState_BeginRemoteTurn:
      BeginTurn(CNetSync::kWait_RemoteTurn, false);
      g_Stream.SetLastCompleteFrame(0);
      g_Input.BindRemote(UserMan::GetPeepForRival(g_Net.turnRival.GetCode()));
      g_Net.eState = kState_RemoteTurn;
      break;
    case kState_RemoteTurn:
      g_Stream.StoreWaiting();
      if (TakeFromTurnDevice("TurnOver")) {
        if (CNetSync::GetWaitMode() != CNetSync::kWait_Hold) CNetSync::SetWaitMode(CNetSync::kWait_TurnOver);
        g_Net.eState = kState_RemoteTurnOver;
      } else if (!IsRivalPlaying(g_Net.turnRival)) {
        GameApp::Log(20, "NetGame", "rival '%s' has left the game", g_Net.turnRival.GetName().GetText());
        CNetSync::SetWaitMode(CNetSync::kWait_Release);
        g_Net.eState = kState_RemoteTurnOver;
      } else if (TakeFromTurnDevice("TurnDone")) {
        CNetSync::SetWaitMode(CNetSync::kWait_Release);
        g_Net.eState = kState_RemoteTurnOver;
      }
      break;
    case kState_RemoteTurnOver:
      if (g_Net.bTurnStarted) break;
      g_Stream.ResetSequences();
      g_Net.bInTurn = false;
      g_Input.UnbindRemote();
      g_Net.eState = kState_TurnSync;
      break;
    case kState_TurnSync:
      ++g_Net.uTurnsEnded;
      if (g_Net.uTurnsEnded == g_Net.uForceDesyncTurn) ForceDesync();
      // The device that played the turn enters the repair as the reference.
      CNetSync::Start(g_Net.confab, g_Net.bAuthority);
      g_Net.eState = kState_AwaitSync;
      break;
    case kState_AwaitSync:
      CNetSync::Update();
      if (CNetSync::IsIdle()) {
        CNetSync::SetWaitMode(CNetSync::kWait_Release);
        g_Net.bAwaitingTurnSync = false;
        g_Net.eState = kState_AwaitTurn;
      }
      break;
    case kState_None:
    default:
      break;
  }
}

// The developer's test of the repair ("/NETFORCEDESYNC:<turn>"): one bit of
// the logical random generator's first word changes on this device alone,
// one byte of the state's first block, so the turn's comparison finds the
// devices parted and the repair has to mend them.
void ForceDesync() {
  TaskManager* pEngine = TaskManager::GetInstance();
  if (pEngine == nullptr) return;
  XRandom random;
  pEngine->GetLogicalRandomState(&random);
  uint8_t auBytes[sizeof(XRandom)];
  std::memcpy(auBytes, &random, sizeof auBytes);
  constexpr size_t kFirstWord = 8;  // after the draw count, bank and repeat
  auBytes[kFirstWord] ^= 0x01;
  std::memcpy(&random, auBytes, sizeof auBytes);
  pEngine->SetLogicalRandomState(&random);
  GameApp::Log(20, "NetGame", "turn %u is over: the developer's forced desync changes one byte of this device's state",
               g_Net.uTurnsEnded);
}

uint32_t NetGameLogicalFrame() {
  const TaskMan* pTasks = TaskMan::GetInstance();
  return pTasks != nullptr ? static_cast<uint32_t>(pTasks->GetLogicalFrame()) : 0u;
}

void StartTraffic() {
  g_Traffic = Traffic();
  g_uCutsHandedOn = g_uGirdersHandedOn = 0;
  g_Traffic.bCounting = true;
  g_Traffic.fStartTime = QebGetTimeSeconds();
  g_Traffic.fNextSample = g_Traffic.fStartTime + 1.0f;
  g_Traffic.uFirstFrame = g_Traffic.uLastFrame = NetGameLogicalFrame();
}

// The ticks counted up to this frame: the match's, once its count began.
uint32_t FollowTrafficTicks() {
  const uint32_t uNow = NetGameLogicalFrame();
  if (uNow < g_Traffic.uLastFrame) g_Traffic.uFirstFrame = 0;
  g_Traffic.uLastFrame = uNow;
  return uNow - g_Traffic.uFirstFrame;
}

void SampleTraffic() {
  if (!g_Traffic.bCounting) return;
  FollowTrafficTicks();
  const float fNow = QebGetTimeSeconds();
  if (fNow < g_Traffic.fNextSample) return;
  g_Traffic.fNextSample = fNow + 1.0f;
  const QebPlatform::Matron* pMatron = Platform::FindMatron();
  if (pMatron == nullptr || !pMatron->IsValid()) return;
  const auto Bytes = [](int32_t iBytes) { return iBytes > 0 ? static_cast<uint64_t>(iBytes) : 0u; };
  g_Traffic.uSent += Bytes(pMatron->GetBytesSent());
  g_Traffic.uReceived += Bytes(pMatron->GetBytesReceived());
  g_Traffic.uRetry += Bytes(pMatron->GetRetryBytes());
  g_Traffic.uPreempt += Bytes(pMatron->GetPreemptBytes());
  g_Traffic.dLossSum += pMatron->GetLossPercent();
  ++g_Traffic.uSamples;
}

// The session's traffic at the network game's end, in bytes a tick (the
// lock-step budget is counted in ticks), then the totals it came from.
void LogTraffic() {
  if (!g_Traffic.bCounting) return;
  g_Traffic.bCounting = false;
  // A session that ends before a new count has gone past 0 has no ticks of
  // its own to spread the bytes over (a difference would wrap).
  const uint32_t uTicks = FollowTrafficTicks();
  if (uTicks == 0) {
    GameApp::Log(20, "NetGame", "the session's traffic over no ticks of a match: %llu bytes sent, %llu received",
                 static_cast<unsigned long long>(g_Traffic.uSent), static_cast<unsigned long long>(g_Traffic.uReceived));
    return;
  }
  const auto PerTick = [uTicks](uint64_t uBytes) { return static_cast<int>(uBytes / uTicks); };
  char szExtra[96] = "";
  size_t uUsed = 0;
  if (g_Traffic.uRetry != 0)
    uUsed += std::snprintf(szExtra + uUsed, sizeof szExtra - uUsed, " RETRY:%d bytes", PerTick(g_Traffic.uRetry));
  if (g_Traffic.uPreempt != 0 && uUsed < sizeof szExtra)
    uUsed += std::snprintf(szExtra + uUsed, sizeof szExtra - uUsed, " PREEMPT:%d bytes", PerTick(g_Traffic.uPreempt));
  if (g_Traffic.dLossSum > 0.0 && g_Traffic.uSamples != 0 && uUsed < sizeof szExtra)
    std::snprintf(szExtra + uUsed, sizeof szExtra - uUsed, " LOSS:%.1f %%", g_Traffic.dLossSum / g_Traffic.uSamples);
  GameApp::Log(20, "NetGame", "Bandwidth(u/d) %d / %d bytes%s", PerTick(g_Traffic.uSent), PerTick(g_Traffic.uReceived),
               szExtra);
  GameApp::Log(20, "NetGame", "%u laser-strike cut(s) and %u girder(s) reached this device's world", g_uCutsHandedOn,
               g_uGirdersHandedOn);
  GameApp::Log(20, "NetGame", "the session's traffic over %u ticks (%.0f s): %llu bytes sent, %llu received", uTicks,
               static_cast<double>(QebGetTimeSeconds() - g_Traffic.fStartTime),
               static_cast<unsigned long long>(g_Traffic.uSent), static_cast<unsigned long long>(g_Traffic.uReceived));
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
void NetGame::SetPlayerLeftNotice(PlayerLeftNotice pfnNotice) { g_pfnPlayerLeft = pfnNotice; }
void NetGame::SetTurnStatsHooks(const TurnStatsHooks& hooks) { g_TurnStats = hooks; }
void NetGame::SetWorldHooks(const WorldHooks& hooks) { g_World = hooks; }

void NetGame::Init(const QebPlatform::Confab& confab, bool bIsMaster) {
  g_Input.Release();
  g_Net = Session();
  g_Net.confab = confab;
  if (confab.IsValid()) {
    for (const char* pszForm : kUnexpectedAtInit)
      while (confab.Receive(pszForm).IsValid()) QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, "0");
    DropAll("TurnDone");
    g_Net.savedRivals = confab.GetRivals();
    g_Net.matchRivals = g_Net.savedRivals;
  }
  g_Net.bAuthority = bIsMaster;
  if (confab.IsValid()) {
    uint32_t uTurn = 0;
    if (SUCCEEDED(GameOptions::GetUint("NetForceDesyncTurn", uTurn))) g_Net.uForceDesyncTurn = uTurn;
    StartTraffic();
  }
  g_Stream.Reset();
  g_Stream.SetConfab(confab);
  g_HeldLandDamage.clear();
  g_HeldWorldRecords.clear();
  NetEventPacket::Limits limits;
  const uint32_t uChannels = InputSystem::GetChannelCount();
  if (uChannels != 0 && uChannels < limits.uChannels) limits.uChannels = uChannels;
  g_Stream.SetLimits(limits);
  CNetSync::SetFrameLimit(0);
  CNetSync::Init(confab);
  CNetSync::SetWaitMode(CNetSync::kWait_Release);
  g_Input.Create(&OnLocalChange);
  // No peep's any-input counts until a turn names its player.
  UserMan::SetAnyInputRivalFilter(0xFFFFFFFFull);
  g_Net.eState = kState_Idle;
}

void NetGame::Shutdown() {
  LogTraffic();
  g_Net.bMatchSpecReceived = false;
  if (g_Net.confab.IsValid())
    while (g_Net.confab.Receive("MatchSpec").IsValid()) {
    }
  g_Stream.DropWaiting();
  g_Input.Release();
  // A device that leaves while it may send ends the turn on the others.
  if (g_Net.confab.IsActive() && g_Net.bInTurn && g_Net.bAuthority) {
    QebPlatform::Docket page = g_Net.confab.CreateDocket("TurnDone");
    if (page.IsValid()) g_Net.confab.Send(page);
  }
  g_Net.bTurnStarted = false;
  g_Net.bInTurn = false;
  g_Net.turnRival.Reset();
  g_Net.nextRival.Reset();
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
  // Network play ends at the same point of the same tick on every device:
  // what waits reaches the land from there.
  HandHeldChangesToTheWorld();
  UserMan::SetAnyInputRivalFilter(0);
  g_Net.eState = kState_None;
}

bool NetGame::HasConfab() { return g_Net.confab.IsValid(); }
bool NetGame::IsConfabActive() { return g_Net.confab.IsActive(); }

bool NetGame::IsTeamRivalPresent(int32_t iTeam) {
  if (g_Net.matchRivals.empty()) return true;
  const QebPlatform::Rival rival = TeamRival(iTeam);
  if (!rival.IsValid()) return false;
  return rival.IsLocal() || (g_Net.confab.IsActive() && IsRivalPlaying(rival));
}

void NetGame::Update() {
  SampleTraffic();
  CNetSync::Update();
  StepState();
  CheckPlayersLeft();
  CNetSync::StepTimeControl();
  PollBake();
}

void NetGame::ResetExplosionOrder() { g_Stream.ResetExplosionOrder(); }

// Events are stored while a remote player's turn runs; every tick purges
// the passed frames and lets the clock run up to the last complete frame.
// Only a tick that simulates its frame (the match's clock not held) applies
// the events of that frame and hands the held changes on: a held tick
// stands at the frame it will simulate later, and what it took would reach
// the world a tick before the sender's, by when the packets came.
void NetGame::Receive() {
  if (!g_Net.confab.IsValid()) return;
  const TaskMan* pTasks = TaskMan::GetInstance();
  const int32_t iFrame = pTasks != nullptr ? static_cast<int32_t>(pTasks->GetLogicalFrame()) : 0;
  const bool bSimulates = !TaskMan::IsPaused();
  if (bSimulates) HandHeldChangesToTheWorld();
  ApplyReceived sink;
  CNetSync::SetFrameLimit(g_Stream.Receive(iFrame, sink, bSimulates));
  // A remote turn player's channels read the source.
  if (g_Net.bInTurn && !g_Net.bAuthority) {
    const uint32_t uChannels = g_Input.GetValueCount();
    for (uint32_t c = 0; c < uChannels; ++c) g_Input.SetValue(c, g_Stream.GetChannelValue(c));
  }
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
  if (g_Net.bEndOfHotSeatRequested && g_TurnStats.pfnIsInHotSeatTime != nullptr &&
      g_TurnStats.pfnIsInHotSeatTime() && g_TurnStats.pfnRequestEndOfHotSeat != nullptr)
    g_TurnStats.pfnRequestEndOfHotSeat();
  g_Net.bEndOfHotSeatRequested = false;
  if (!g_Net.bGuiLockDirty) return;
  if (TaskMan::IsPaused()) return;
  if (g_Net.confab.IsActive() && g_Net.bInTurn) {
    if (g_Net.bTurnRivalLocal) {
      g_Net.uEffectiveLockBits = g_Net.uLocalLockBits;
      const uint8_t uBits = g_Net.uLocalLockBits;
      g_Stream.SendData(NetEventPacket::kType_GuiLock, GetFrameStamp(), &uBits, 1);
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
  g_Net.nextRival = TeamRival(iTeam);
  if (!g_Net.nextRival.IsValid())
    GameApp::Log(30, "NetGame", "no player of the match plays team %d: its turn cannot begin", iTeam);
  g_Net.bTurnRivalLocal = g_Net.nextRival.IsValid() && g_Net.nextRival.IsLocal();
  UserMan::SetAnyInputRivalFilter(g_Net.nextRival.GetCode());
  g_Net.bTurnStarted = true;
}

void NetGame::EndTurn(bool bFinalSignal) {
  UserMan::SetAnyInputRivalFilter(0);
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

void NetGame::RequestEndOfHotSeat() {
  if (g_TurnStats.pfnIsInHotSeatTime == nullptr || !g_TurnStats.pfnIsInHotSeatTime()) return;
  if (!g_Net.confab.IsActive()) {
    g_Net.bEndOfHotSeatRequested = true;
    return;
  }
  if (!g_Net.bTurnRivalLocal) return;
  g_Stream.SendSmall(NetEventPacket::kType_EndOfHotSeat, GetFrameStamp());
  g_Net.bEndOfHotSeatRequested = true;
}

bool NetGame::IsEndOfHotSeatRequested() { return g_Net.bEndOfHotSeatRequested; }

NetGame::State NetGame::GetState() { return g_Net.eState; }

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
  NetEventPacket::Explosion e;
  e.uOrder = g_Stream.SendExplosion(GetFrameStamp(), uX, uY, uRadius, uStrength, bOverrideIndestructible);
  e.uX = uX;
  e.uY = uY;
  e.uRadius = uRadius;
  e.uStrength = uStrength;
  e.bOverride = bOverrideIndestructible;
  HoldLandDamage(e);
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
  // Baked at the next tick's receive step, as on the other devices.
  HoldWorldRecord(NetEventPacket::kType_Girder, 0.0f, pGirderRecord, NetEventPacket::kGirderRecordSize);
  return true;
}

bool NetGame::OnVEVEvivud(float fTime, const void* pDestructionRecord) {
  if (!g_Net.confab.IsValid() || !g_Net.bInTurn) return false;
  if (!g_Net.bAuthority) return true;
  g_Stream.SendOMG(GetFrameStamp(), fTime, pDestructionRecord);
  // Cut at the next tick's receive step, as on the other devices.
  HoldWorldRecord(NetEventPacket::kType_Destruction, fTime, pDestructionRecord, NetEventPacket::kDestructionRecordSize);
  return true;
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
  if (!bActive && bApplyNow) {
    ApplyGuiLock(g_Net.uLocalLockBits);
    // The match's recording keeps whether the turn's input is held back,
    // since what is held back is recorded all the same.
    if (ReplayFileMan* pReplay = ReplayFileMan::GetInstance())
      pReplay->RecordInputHold(g_Net.uLocalLockBits != 0);
  }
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
  g_Input.Release();
  g_HeldLandDamage.clear();
  g_HeldWorldRecords.clear();
  g_Net = Session();
  g_Stream.Reset();
  g_Stream.SetConfab(QebPlatform::Confab());
  CNetSync::ResetAll();
}
