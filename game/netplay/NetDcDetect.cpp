/*
 * Runs a state machine that LogicalUpdate moves on by at most one step per tick. A step that talks
 * to the web service builds its body again and repeats the same request each tick while the answer
 * is pending. The master passes through the creating state and the other devices through a wait
 * into the connecting state; both meet in the in-match state, which leads to the finishing report
 * or to the time-out steps. Finish stores the result and goes back to idle, where the flag set by
 * StartTracking is picked up. One body tree and one response tree are shared by the requests, so
 * each step clears the body before using it.
 */
#include "game/netplay/NetDcDetect.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <thread>

#include "game/netplay/NetHelper.h"
#include "game/netplay/NetServer.h"
#include "game/netplay/Platform.h"
#include "game/tasktree/GameUnit.h"
#include "qeb/qebplatform/QebPlatformConfab.h"
#include "qeb/xapp/Message.h"
#include "qeb/xapp/XServiceClass.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebTimer.h"
#include "qeb/xbase/StandardWrappers.h"

static const QebClassInfo s_NetDcDetectInfo = {
    "NetDcDetect", 0, sizeof(NetDcDetect), &CLSID_NetDcDetect, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XServiceClass NetDcDetect::c_class(&s_NetDcDetectInfo, &Service::c_class, &QebCreateTracked<NetDcDetect>,
                                   kCategoryService, nullptr);

namespace {

QebPtr<QebScript::Datum> NewTree(const char* pszName) {
  QebPtr<QebScript::Datum> pTree = new QebScript::Datum;
  pTree->SetName(pszName);
  return pTree;
}

// The largest 64-bit id, 18446744073709551615, has 20 digits, so 24 characters hold any id with
// its terminator.
void IdText(uint64_t uId, char (&szText)[24]) { std::snprintf(szText, sizeof(szText), "%" PRIu64, uId); }

}  // namespace

NetDcDetect::NetDcDetect()
    : NetSingleService("NetDcDetect", nullptr), m_Body(NewTree("Body")), m_Response(NewTree("Response")) {}

NetDcDetect::~NetDcDetect() = default;

float NetDcDetect::Now() { return c_pfnClock != nullptr ? c_pfnClock() : QebGetTimeSeconds(); }

void NetDcDetect::Start() {
  m_uGameId = 0;
  m_uMatchId = 0;
  m_bStart = false;
  m_bFinished = false;
}

// The order differs for the two messages: on death Stop runs before the base class handles the
// message, while on birth Start runs after it and only if the base class succeeded. The result
// returned is the base class's own.
HRESULT NetDcDetect::OnMessage(Message* pMsg) {
  if (pMsg != nullptr && pMsg->GetId() == kMsgTaskDeath) Stop();
  const HRESULT hr = NetIdleService::OnMessage(pMsg);
  if (pMsg != nullptr && pMsg->GetId() == kMsgTaskBirth && SUCCEEDED(hr)) Start();
  return hr;
}

// Makes no request itself. The flag is looked at in the idle state alone, so tracking begins on a
// later LogicalUpdate. The result goes back to none here so that GetResult does not answer with
// the last match's outcome.
void NetDcDetect::StartTracking(int32_t iLobbyType) {
  m_iLobbyType = iLobbyType;
  m_uGameId = 0;
  m_uMatchId = 0;
  m_iResult = kResult_None;
  m_bStart = true;
}

bool NetDcDetect::IsSessionRunning() {
  const QebPlatform::Confab confab = Platform::GetConfab();
  return confab.IsValid() && confab.IsActive() && confab.GetResult() == QebPlatform::kResult_Running;
}

bool NetDcDetect::IsSessionMaster() { return IsSessionRunning() && Platform::GetConfab().IsMaster(); }

bool NetDcDetect::ParseHostGameId(const uint8_t* pData, uint32_t uSize, uint64_t& uGameId,
                                  uint64_t& uMatchId) {
  if (pData == nullptr || uSize != kHostGameIdSize) {
    QEB_ASSERT(false && "dataSize==sizeof(matchIds)");
    return false;
  }
  const uint8_t* pEnd = pData + uSize;
  // Both numbers are read into locals first, so a block that fails on the second one does not
  // leave the caller with a new game id beside an old match id.
  uint64_t uGame = 0, uMatch = 0;
  const uint8_t* pPos = NetHelper::ReadUint64(pData, pEnd, uGame);
  if (pPos == nullptr || NetHelper::ReadUint64(pPos, pEnd, uMatch) == nullptr) return false;
  uGameId = uGame;
  uMatchId = uMatch;
  return true;
}

void NetDcDetect::WriteHostGameId(uint8_t (&bytes)[kHostGameIdSize], uint64_t uGameId, uint64_t uMatchId) {
  uint8_t* const pEnd = bytes + kHostGameIdSize;
  // The inner call writes the game id into bytes 0 to 7 and returns the position where the outer
  // call puts the match id, bytes 8 to 15. ParseHostGameId reads them in the same order.
  NetHelper::WriteUint64(NetHelper::WriteUint64(bytes, pEnd, uGameId), pEnd, uMatchId);
}

// A missing answer, a missing child and an empty text all give false and leave uMatchId as it was.
// UpdateCreating then counts the request as failed even though the service answered it. A text of
// "1234" gives 1234.
bool NetDcDetect::MatchIdOf(const QebScript::Datum* pAnswer, uint64_t& uMatchId) {
  const QebScript::Datum* pIdentifier = pAnswer != nullptr ? pAnswer->FindChild("identifier") : nullptr;
  const char* pszIdentifier = pIdentifier != nullptr ? pIdentifier->GetValueText() : nullptr;
  if (pszIdentifier == nullptr || *pszIdentifier == '\0') return false;
  uMatchId = static_cast<uint64_t>(QebAtoi64(pszIdentifier));
  return true;
}

void NetDcDetect::FillCreateBody(QebScript::Datum* pBody, uint64_t uGameId, int32_t iLobbyType) {
  char szGame[24];
  IdText(uGameId, szGame);
  // Inserted before the lobby type is looked at, so a body for an invalid type still carries the
  // identifier.
  pBody->Insert("identifier", szGame);
  const char* pszType = nullptr;
  const char* pszRanking = nullptr;
  switch (iLobbyType) {
    case 1:
      pszType = "one_vs_one";
      pszRanking = "ranked";
      break;
    case 2:
      pszType = "free_for_all";
      pszRanking = "ranked";
      break;
    // Types 3 and 4 give the same body: type 3 makes "free_for_all" with "unranked", just as type
    // 4 does.
    case 3:
    case 4:
      pszType = "free_for_all";
      pszRanking = "unranked";
      break;
    default:
      QEB_ASSERT(false && "Invalid type");
      return;
  }
  pBody->Insert("type", pszType);
  pBody->Insert("ranking", pszRanking);
}

float NetDcDetect::LogicalUpdate(float fTime) {
  // Read again on each tick, so an id that becomes known late is picked up. Creating and
  // connecting hold back their requests while the unique id is 0. Without a server the last values
  // stay.
  if (const NetServer* pServer = NetServer::GetInstance()) {
    m_uUniqueId = pServer->GetUniqueId();
    m_uGamerCode = pServer->GetGamerCode();
  }
  const float fNow = Now();
  switch (m_iState) {
    case kState_Idle:
      UpdateIdle(fNow);
      break;
    case kState_Creating:
      UpdateCreating(fNow);
      break;
    case kState_Connecting:
      UpdateConnecting(fNow);
      break;
    case kState_InMatch:
      UpdateInMatch();
      break;
    case kState_TimeoutWarning:
      UpdateTimeoutStep("TIMEOUT_WARNING", kState_TimeoutConfirmation, kWarningWaitSeconds);
      break;
    case kState_TimeoutConfirmation:
      UpdateTimeoutStep("TIMEOUT_CONFIRMATION", kState_Retrieve, kWaitSeconds);
      break;
    case kState_Retrieve:
      // A null type selects the read-back request. That request ends in Finish or stays pending,
      // so the next state and the wait given here are not used.
      UpdateTimeoutStep(nullptr, kState_Idle, 0.0f);
      break;
    case kState_Wait:
      // The next state is entered on this tick but does its first work on the following one.
      if (fNow >= m_fDeadline) m_iState = m_iNextState;
      break;
    default:
      m_iState = kState_Idle;
      break;
  }
  return NetIdleService::LogicalUpdate(fTime);
}

bool NetDcDetect::ReportEndBeforeExit(const std::function<void()>& pump, float fLimitSeconds) {
  // A device that has the master's ids is reporting itself connected: the
  // service may already hold that report, so the answer is awaited and the
  // end reported after it, or the record would be left looking lost.
  const bool bConnecting = m_iState == kState_Connecting && m_uGameId != 0;
  // Tracking that is idle, creating, waiting or in a time-out step returns at once, as does a
  // match that was not marked finished.
  if ((m_iState != kState_InMatch && !bConnecting) || !m_bFinished) return true;
  // Measured on the steady clock and not with Now, so the limit is real time even when SetClock
  // has put another clock in place.
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<float>(fLimitSeconds);
  // Any other state ends the loop. A refused "CONNECTED" report, for example, moves to the wait
  // state; the result is then still none and the method returns false.
  while (m_iState == kState_InMatch || m_iState == kState_Connecting) {
    if (std::chrono::steady_clock::now() >= end) {
      NetLogLine("NetDcDetect: the match's end could not be reported before the program ends");
      return false;
    }
    if (pump) pump();
    LogicalUpdate(0.0f);
    // Sleeps only while an answer is still awaited, so the exit is not held up once the report is
    // settled. At 5 ms a round, a limit of 2 s allows about 400 rounds at most.
    if (m_iState == kState_InMatch || m_iState == kState_Connecting)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return m_iResult == kResult_Ended;
}

void NetDcDetect::UpdateIdle(float fNow) {
  if (!m_bStart) return;
  // Cleared before the session check, so a start without a running session is marked failed once
  // and not tried again on the next tick.
  m_bStart = false;
  m_uGameId = 0;
  m_bFinished = false;
  if (!IsSessionRunning()) {
    m_iResult = kResult_Failed;
    return;
  }
  // One start time serves both paths, and for a device that is not the master the limit includes
  // the first wait. Started at 100 s, it begins connecting at about 102 s and gives up once the
  // clock is past 130 s.
  m_fStartTime = fNow;
  if (IsSessionMaster())
    m_iState = kState_Creating;
  else
    WaitThen(kState_Connecting, kWaitSeconds);
}

void NetDcDetect::UpdateCreating(float fNow) {
  if (fNow > m_fStartTime + kLimitSeconds) {
    NetLogLine("NetDcDetect: the match could not be recorded on the web service in time");
    Finish(kResult_Failed);
    return;
  }
  NetServer* pServer = NetServer::GetInstance();
  // The service needs the gamer's id as key, so nothing is sent until it is known. The time limit
  // above keeps running meanwhile.
  if (m_uUniqueId == 0 || pServer == nullptr) return;
  // Made once per match and kept over the repeated calls, so that each repeat of a pending request
  // carries the same identifier.
  if (m_uGameId == 0) m_uGameId = NetHelper::MakeUniqueCode();
  ClearTrees(true);
  FillCreateBody(m_Body.Get(), m_uGameId, m_iLobbyType);
  const int32_t iResult = pServer->RequestById(m_uUniqueId, "MultiplayerMatchCreate", nullptr, m_Body.Get(),
                                               "POST", m_Response.Get());
  if (iResult == NetServer::kResult_Pending) return;
  // An answer without a usable match id counts as a failure, because the other devices and the
  // time-out steps depend on that id.
  if (iResult != NetServer::kResult_Done || !MatchIdOf(m_Response.Get(), m_uMatchId)) {
    NetLogLine("NetDcDetect: the web service did not record the match");
    Finish(kResult_Failed);
    return;
  }
  uint8_t bytes[kHostGameIdSize];
  WriteHostGameId(bytes, m_uGameId, m_uMatchId);
  // Sent only after the service has answered, so a device that receives the ids can report itself
  // against a record that exists. The master goes straight to the in-match state and sends no
  // "CONNECTED" of its own.
  NetHelper::SendBuffer("HostGameId", bytes, sizeof(bytes));
  NetLogLine("NetDcDetect: the match is recorded on the web service");
  m_iState = kState_InMatch;
}

// Called on each tick of the connecting state. Without a buffer, or with one that does not parse,
// the ids stay as they were, and a game id of 0 keeps UpdateConnecting waiting. The received array
// belongs to this method, which frees it.
void NetDcDetect::ReadHostGameId() {
  uint32_t uSize = 0;
  uint8_t* pData = NetHelper::ReceiveBuffer("HostGameId", uSize);
  if (pData == nullptr) return;
  ParseHostGameId(pData, uSize, m_uGameId, m_uMatchId);
  delete[] pData;
}

void NetDcDetect::UpdateConnecting(float fNow) {
  if (fNow > m_fStartTime + kLimitSeconds) {
    NetLogLine("NetDcDetect: the match's record was not reached in time");
    Finish(kResult_Failed);
    return;
  }
  ReadHostGameId();
  if (m_uGameId == 0 || m_uUniqueId == 0 || NetServer::GetInstance() == nullptr) return;
  ClearTrees(true);
  m_Body->Insert("type", "CONNECTED");
  const int32_t iResult = SendUpdate(m_uGameId, "PUT", "MultiplayerMatchUpdate");
  if (iResult == NetServer::kResult_Pending) return;
  if (iResult == NetServer::kResult_Done) {
    NetLogLine("NetDcDetect: this device is connected to the match's record");
    m_iState = kState_InMatch;
  } else {
    // A refused report does not end the tracking here: after 2 s it goes on with the time-out
    // steps.
    WaitThen(kState_TimeoutWarning, kWaitSeconds);
  }
}

void NetDcDetect::UpdateInMatch() {
  // The finished flag is looked at before the session, so a player who leaves normally is reported
  // "FINISHED" even if the session has already stopped by this tick.
  if (!m_bFinished) {
    if (!IsSessionRunning()) m_iState = kState_TimeoutWarning;
    return;
  }
  if (NetServer::GetInstance() == nullptr) {
    Finish(kResult_Failed);
    return;
  }
  char szGame[24];
  IdText(m_uGameId, szGame);
  ClearTrees(true);
  m_Body->Insert("identifier", szGame);
  m_Body->Insert("type", "FINISHED");
  // The request path carries the game id here and in UpdateConnecting, while the time-out steps
  // put the match id in the path and the game id in the body.
  const int32_t iResult = SendUpdate(m_uGameId, "PUT", "MultiplayerMatchUpdate");
  if (iResult == NetServer::kResult_Pending) return;
  NetLogLine(iResult == NetServer::kResult_Done ? "NetDcDetect: the match is reported finished"
                                                : "NetDcDetect: the match's end could not be reported");
  Finish(iResult == NetServer::kResult_Done ? kResult_Ended : kResult_Failed);
}

void NetDcDetect::UpdateTimeoutStep(const char* pszType, int32_t iNextState, float fWait) {
  if (NetServer::GetInstance() == nullptr) {
    Finish(kResult_Failed);
    return;
  }
  int32_t iResult;
  if (pszType != nullptr) {
    char szGame[24];
    IdText(m_uGameId, szGame);
    ClearTrees(true);
    m_Body->Insert("match_identifier", szGame);
    m_Body->Insert("type", pszType);
    iResult = SendUpdate(m_uMatchId, "PUT", "MultiplayerMatchUpdate");
  } else {
    // The body is emptied so that SendUpdate passes none with the read. The response is left
    // alone, and the answer is read into the same tree.
    ClearTrees(false);
    iResult = SendUpdate(m_uMatchId, "GET", "MultiplayerMatchRetrieve");
  }
  if (iResult == NetServer::kResult_Pending) return;
  // A failure in any of the three steps ends the tracking at once; the remaining steps are not
  // tried.
  if (iResult != NetServer::kResult_Done) {
    NetLogLine("NetDcDetect: the lost match could not be reported");
    Finish(kResult_Failed);
  } else if (pszType == nullptr) {
    NetLogLine("NetDcDetect: the lost match is reported and its record read back");
    Finish(kResult_Ended);
  } else {
    WaitThen(iNextState, fWait);
  }
}

void NetDcDetect::ClearTrees(bool bClearResponse) {
  m_Body->ClearChildren();
  if (bClearResponse) m_Response->ClearChildren();
}

// Needs a NetServer instance; the callers check for one first. The id travels as decimal text
// paired with the match_id placeholder, and a body tree without children is passed as null.
int32_t NetDcDetect::SendUpdate(uint64_t uPathId, const char* pszMethod, const char* pszDataName) {
  char szId[24];
  IdText(uPathId, szId);
  const bool bBody = m_Body->GetChildCount() > 0;
  return NetServer::GetInstance()->RequestWithPairs(m_uUniqueId, pszDataName, "<match_id>", szId, nullptr,
                                                    nullptr, bBody ? m_Body.Get() : nullptr, pszMethod,
                                                    m_Response.Get());
}

// Called at 50 s with 8 s, it sets the deadline to 58 s, and the first tick at or after that time
// enters the next state.
void NetDcDetect::WaitThen(int32_t iNextState, float fSeconds) {
  m_iNextState = iNextState;
  m_fDeadline = Now() + fSeconds;
  m_iState = kState_Wait;
}

// The ids and the finished flag keep their values; StartTracking and UpdateIdle reset them for the
// next match.
void NetDcDetect::Finish(int32_t iResult) {
  m_iResult = iResult;
  m_iState = kState_Idle;
}
