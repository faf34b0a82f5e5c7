// Match tracking: reports every online match to the web service so that the
// service can tell a match played out from one that a player left by
// disconnecting.
//
// When a match starts in a running confab, the master creates the match
// record ("MultiplayerMatchCreate") and tells the other devices the game id
// and the service's match id in a "HostGameId" page; every other device
// reports itself "CONNECTED". Leaving the match normally reports it
// "FINISHED". When the confab breaks down first, the device reports a
// "TIMEOUT_WARNING", 8 s later a "TIMEOUT_CONFIRMATION", and 2 s later
// reads the match record back. GetResult then tells the lobby how the
// tracking ended: 1 played out, 2 failed.
//
// Every request goes through NetServer with its gamer's unique id as the
// key. An engine service with one instance; it runs on the logic tick (on
// the program's clock, not on logic time) and takes no lock.
#pragma once

#include <cstdint>
#include <functional>

#include "game/netplay/NetIdleService.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebPtr.h"

inline constexpr GUID CLSID_NetDcDetect = {
    0x261B0D40, 0x28CF, 0x432C, {0x84, 0x71, 0x28, 0xAF, 0xD5, 0xA3, 0x2D, 0x77}};

class NetDcDetect : public NetSingleService<NetDcDetect> {
  QEB_DECLARE_CLASS_RECORD(NetDcDetect, XServiceClass)

 public:
  enum State : int32_t {
    kState_Idle = 0,
    kState_Creating = 1,
    kState_Connecting = 2,
    kState_InMatch = 3,
    kState_TimeoutWarning = 4,
    kState_TimeoutConfirmation = 5,
    kState_Retrieve = 6,
    kState_Wait = 7,
  };
  static constexpr int32_t kResult_None = 0;
  static constexpr int32_t kResult_Ended = 1;
  static constexpr int32_t kResult_Failed = 2;
  static constexpr float kLimitSeconds = 30.0f;
  static constexpr float kWaitSeconds = 2.0f;
  static constexpr float kWarningWaitSeconds = 8.0f;
  // The "HostGameId" block: the game id then the match id, little-endian.
  static constexpr uint32_t kHostGameIdSize = 16;

  NetDcDetect();
  ~NetDcDetect() override;

  // Task birth: both ids and both flags cleared.
  virtual void Start();
  // Task death: nothing to do.
  virtual void Stop() {}

  // A match of that lobby type starts (the lobby's own type).
  void StartTracking(int32_t iLobbyType);
  // The local player leaves the match normally.
  void SetMatchFinished() { m_bFinished = true; }
  int32_t GetResult() const { return m_iResult; }
  // The program ends with the match just left: its "FINISHED" report still
  // goes out. Runs the tracking's update, calling pump (which moves the web
  // requests on) before each, until the report is answered or fLimitSeconds
  // of real time went by; a "CONNECTED" report still on its way is answered
  // first. True when the report reached the service, or when there was
  // nothing to report (no match left, or none recorded yet).
  bool ReportEndBeforeExit(const std::function<void()>& pump, float fLimitSeconds);

  float LogicalUpdate(float fTime) override;
  HRESULT OnMessage(Message* pMsg) override;

  // The game's confab is valid, active and running; and this device is its
  // master.
  static bool IsSessionRunning();
  static bool IsSessionMaster();

  // A "HostGameId" block; false, with the check "dataSize==sizeof(matchIds)"
  // reported, for a block of another size (the ids are then left).
  static bool ParseHostGameId(const uint8_t* pData, uint32_t uSize, uint64_t& uGameId, uint64_t& uMatchId);
  static void WriteHostGameId(uint8_t (&bytes)[kHostGameIdSize], uint64_t uGameId, uint64_t uMatchId);
  // The match id of the create request's answer: its text "identifier" as
  // a 64-bit number; false without one.
  static bool MatchIdOf(const QebScript::Datum* pAnswer, uint64_t& uMatchId);
  // The create request's body for a lobby type: "identifier", "type" and
  // "ranking" ("Invalid type" reported, and neither of the last two set,
  // for a type that is not online).
  static void FillCreateBody(QebScript::Datum* pBody, uint64_t uGameId, int32_t iLobbyType);

  // The clock of the waits and limits (QebGetTimeSeconds unless a test
  // gives its own; null goes back to it).
  using Clock = float (*)();
  static void SetClock(Clock pfnClock) { c_pfnClock = pfnClock; }

  // Test view.
  int32_t GetState() const { return m_iState; }
  int32_t GetLobbyType() const { return m_iLobbyType; }
  uint64_t GetGameId() const { return m_uGameId; }
  uint64_t GetMatchId() const { return m_uMatchId; }

 private:
  void UpdateIdle(float fNow);
  void UpdateCreating(float fNow);
  void UpdateConnecting(float fNow);
  void UpdateInMatch();
  // One of the update requests of the time-out steps and the retrieve.
  void UpdateTimeoutStep(const char* pszType, int32_t iNextState, float fWait);
  void ReadHostGameId();
  // Clears the body (and the response unless bKeepResponse) for a request.
  void ClearTrees(bool bClearResponse);
  int32_t SendUpdate(uint64_t uPathId, const char* pszMethod, const char* pszDataName);
  void WaitThen(int32_t iNextState, float fSeconds);
  void Finish(int32_t iResult);
  static float Now();

  int32_t m_iState = kState_Idle;
  bool m_bStart = false;
  bool m_bFinished = false;
  int32_t m_iLobbyType = 0;
  uint64_t m_uGameId = 0;
  uint64_t m_uMatchId = 0;
  float m_fStartTime = 0.0f;
  int32_t m_iResult = kResult_None;
  uint64_t m_uUniqueId = 0;
  uint64_t m_uGamerCode = 0;
  QebPtr<QebScript::Datum> m_Body;
  QebPtr<QebScript::Datum> m_Response;
  int32_t m_iNextState = kState_Idle;
  float m_fDeadline = 0.0f;
  static inline Clock c_pfnClock = nullptr;
};
