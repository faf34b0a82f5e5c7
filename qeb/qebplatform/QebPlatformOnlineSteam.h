// The online part of the store target: it starts the store's API, keeps the
// store's callbacks registered for its whole life, and answers the bridge's
// and the portal's requests (logins, gamers and pad bindings, online access,
// privileges, text checks, statistics reset). Leaderboard requests go to its
// leaderboard component; presence, invitations, avatars and lobby chat to
// its social component (QebPlatformOnlineSteamSocial), which also answers
// the standing invitation check ("InviteCheck"). Everything runs on the
// pump thread.
//
// The store lobby of a match: announcing a match creates one (and writes its
// lobby data, QebPlatformOnlineSteamLobbyData), discovering one searches the
// store's lobbies and reports them as match pages, opening a confab on one
// joins it; the next update after the lobby was given up leaves it, or the
// next confab's open, which joins another. A confab killed before its open
// was answered hears that it was aborted, and the store's answer to a join
// given up is left at once.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "qeb/qebplatform/QebPlatformCommonImpl.h"
#include "qeb/qebplatform/QebPlatformDataBuffImpl.h"
#include "qeb/qebplatform/QebPlatformOnlineSteamLeaderboard.h"
#include "qeb/qebplatform/QebPlatformOnlineSteamLobbyData.h"
#include "qeb/qebplatform/QebPlatformOnlineSteamSocial.h"
#include "qeb/qebplatform/QebPlatformOnlineSteamVoice.h"
#include "qeb/xbase/QebTimer.h"
#include "qeb/qebplatform/QebPlatformOnlineSteamPeers.h"
#include "sys/store/SysStore.h"

namespace QebPlatform {

class SwitchImpl;

class OnlineSteam : public OnlineImpl {
 public:
  // Registers the store callbacks.
  OnlineSteam();
  // Unregisters them: no callback runs after the destructor began.
  ~OnlineSteam() override;

  void Setup(QebScript::Datum* pConfig, DataDictImpl* pDict, QebScript::Datum* pSettings, SwitchImpl* pSwitch);
  void Update() override;
  bool HandlePage(DataPageImpl* pPage) override;
  // The traffic figures: sums over the peer sockets of the bytes each sent
  // and received in its last whole second. The sockets keep no retry,
  // pre-empt or loss figures, so those are 0.
  uint32_t GetBytesSent() const override;
  uint32_t GetBytesReceived() const override;

  bool IsSteamStarted() const { return m_SteamStarted; }
  // The build number the game reported ("SetPlatformBuildInfo"), 0 before.
  uint32_t GetBuildNumber() const { return m_BuildNumber.load(); }
  uint64_t GetRivalId() const { return m_RivalID; }
  const OnlineSteamLeaderboard& GetLeaderboard() const { return m_Leaderboard; }
  OnlineSteamLeaderboard& GetLeaderboard() { return m_Leaderboard; }
  // The lobby data and slot ledger of the store lobby.
  OnlineSteamLobbyData& GetLobbyData() { return m_LobbyData; }
  // The lobby life cycle, as tests and the developer options see it.
  uint64_t GetLobbyId() const { return m_LobbyID; }
  bool IsInLobby() const { return m_InLobby; }
  bool IsLobbyRequested() const { return m_LobbyRequested; }
  bool IsSearchActive() const { return m_SearchActive; }
  bool GetRestartMatchMaking() const { return m_RestartMatchMaking; }
  float GetMatchDeadline() const { return m_MatchDeadline; }
  float GetQuickMatchSearchEnd() const { return m_QuickMatchSearchEnd; }
  // When a quick match's lobby next looks for an older lobby of its search
  // (negative: it does not).
  float GetOlderLobbyCheck() const { return m_OlderLobbyCheck; }
  // The clock of the quick match's search end and deadline and of the
  // status time: the engine clock unless a test gives its own (an empty
  // function gives the engine clock back).
  void SetClock(std::function<float()> clock) { m_Clock = clock ? std::move(clock) : &QebGetTimeSeconds; }
  const std::vector<uint64_t>& GetSeenLobbies() const { return m_SeenLobbies; }
  DataPageImpl* GetOwnConfabData() const { return m_OwnConfabData.Get(); }
  DataPageImpl* GetLobbyConfabData() const { return m_LobbyConfabData.Get(); }
  // The answer to the last "ConfabReservationReq": 1 yes, -1 no, 0 none
  // yet. The confab target reads it while it offers the request.
  int32_t GetReservationAnswer() const { return m_ReservationAnswer; }
  // The confab target of the lobby session and the store sockets.
  OnlineSteamPeers& GetPeers() { return m_Peers; }
  // The answers the game gave to the dialogs the platform asked for
  // ("DialogAck"), oldest first; read from any thread.
  struct DialogAnswer {
    uint32_t uDialogCode = 0;
    std::string strButtonIdent;
    uint64_t uGamerCode = 0;
  };
  std::vector<DialogAnswer> GetDialogAnswers() const;
  // The game's answers to the on-screen keyboard's requests
  // ("VkInputOpenAck", "VkInputDataSyn", "VkInputKillAck"), oldest first;
  // the store shows no keyboard of its own, and the system part relays
  // them. Read from any thread.
  struct KeyboardAnswer {
    std::string strForm;
    uint32_t uResult = 0;  // the acknowledgements' "Result"
    std::string strInput;  // the text's "Input"
  };
  std::vector<KeyboardAnswer> GetKeyboardAnswers() const;
  const OnlineSteamSocial& GetSocial() const { return m_Social; }
  // Voice chat: the confab target hands it its sockets and the voice
  // packets of the packet pump.
  OnlineSteamVoice& GetVoice() { return m_Voice; }
  // A "GopherAnswer" to the request's "Gophid", posted to the game.
  void AnswerGopher(DataPageImpl* pRequest, uint32_t uResult, const DataVector* pAnswers = nullptr);
  void AnswerGopherCode(uint32_t uGophid, uint32_t uResult, const DataVector* pAnswers = nullptr);

 private:
  static void OnSteamShutdown(void* pContext, int32_t iId, const void* pData);
  static void OnLobbyCallback(void* pContext, int32_t iId, const void* pData);
  // The lobby life cycle.
  void FinderRequest(DataPageImpl* pPage);
  void RebuildRivalList(const DataPageImpl& page);
  void CreateLobby();
  void StartSearch();
  void RequestLobbyList();
  void StartQuickMatch(DataPageImpl* pPage);
  void ResetLobbyState();
  // Leaves the store lobby this device is still in (its confab ended).
  void LeaveHeldLobby();
  void StopSearch();
  void OnLobbyCreated(const sys::StoreEvent& event);
  void OnLobbyMatchList();
  // A listed lobby's match data and open public slots; false when its
  // match data does not decode (the lobby is skipped).
  bool ReadListedLobby(uint64_t uLobby, ImplPtr<DataPageImpl>& applet, int32_t& iOpen) const;
  // A quick match's lobby that still lacks players, with an older open
  // lobby of the same search listed, is left for it (see m_OlderLobbyCheck).
  void CheckForOlderLobby();
  void OnOlderLobbyList();
  void OnLobbyEnter(const sys::StoreEvent& event);
  void OnLobbyChatUpdate(const sys::StoreEvent& event);
  void OnLobbyKicked();
  void ConfabOpen(DataPageImpl* pPage);
  // The confab target of the lobby this device is in, for the confab data
  // of the open.
  void MakeConfab();
  // A confab closed before its open was answered hears that it was
  // aborted ("ConfabOpenAck" with kResult_Aborted).
  void AbortUnansweredOpen();
  void ConfabKill();
  void OnlineKill();
  void MatchAttr(DataPageImpl* pPage);
  void MatchStatus(DataPageImpl* pPage);
  // The match status the store lobby this device is in stands for: the
  // players wanted (at most six) and the members found; none outside one.
  static constexpr uint32_t kStatusSlots = 6;
  struct LobbyMatchStatus {
    uint32_t uWanted = 0;
    std::vector<uint64_t> members;
    bool bComplete = false;
  };
  LobbyMatchStatus ReadLobbyMatchStatus() const;
  // A match page ("FinderInsertMatch" or "FinderUpdateMatch") for a lobby.
  void PostMatch(const char* pszForm, uint64_t uLobby, DataPageImpl* pApplet);
  void PostRemoveMatch(uint64_t uLobby);
  // A page of the form with its "Result" and, when the configuration has
  // it, the dialog page as its "Dialog".
  void PostResultWithDialog(const char* pszForm, Result result, const char* pszDialog);
  uint32_t GetLobbyVersion() const;
  void BridgeOpen();
  void BridgeKill();
  void PortalOpen(DataPageImpl* pPage);
  void OnlineAccess(DataPageImpl* pPage, bool bMulti);
  void TextVerify(DataPageImpl* pPage);
  void PostDialog(const char* pszDialog);
  bool Is(const DataPageImpl* pPage, PageCodeEnum ePage) const;

  SwitchImpl* m_Switch = nullptr;
  ImplPtr<DataBuffImpl> m_PageBuffer;
  bool m_SteamStarted = false;
  uint64_t m_RivalID = 0;
  std::atomic<uint32_t> m_BuildNumber{0};  // written on the pump thread
  OnlineSteamLeaderboard m_Leaderboard;
  OnlineSteamLobbyData m_LobbyData;
  OnlineSteamSocial m_Social;
  OnlineSteamVoice m_Voice;
  int32_t m_ReservationAnswer = 0;
  OnlineSteamPeers m_Peers;
  // A request of the ledger: "ConfabReservationReq", "ConfabReservationRst",
  // "TargetInsertRival", "TargetRemoveRival", "FinderUpdateReq" or
  // "ConfabMatchData". False for any other page.
  bool HandleLobbyDataPage(DataPageImpl* pPage);
  uint32_t m_uShutdownCallback = 0;
  std::vector<uint32_t> m_LobbyCallbacks;
  // The store lobby of the match.
  bool m_LobbyRequested = false;
  bool m_InLobby = false;
  // A "ConfabOpenReq" that neither this part nor a confab target answered.
  bool m_OpenUnanswered = false;
  // The store call creating the finder's lobby while its answer is awaited.
  // A finder stopped before the answer gives it up: the lobby the store
  // made for it is left, and it answers no finder.
  bool m_CreatePending = false;
  uint64_t m_CreateCall = 0;
  uint64_t m_OwnerID = 0;
  uint64_t m_LobbyID = 0;
  int32_t m_LobbyType = 2;
  bool m_PeerLinks = true;
  ImplPtr<DataPageImpl> m_FinderPage;
  std::vector<ImplPtr<DataPageImpl>> m_RivalList;
  ImplPtr<DataPageImpl> m_OwnConfabData;
  ImplPtr<DataPageImpl> m_LobbyConfabData;
  std::vector<uint64_t> m_SeenLobbies;
  bool m_FirstAnswerPending = false;
  bool m_SearchActive = false;
  bool m_QuickMatch = false;
  bool m_QuickMatchJoin = false;
  float m_QuickMatchSearchEnd = 0.0f;
  float m_MatchDeadline = -1.0f;
  bool m_RestartMatchMaking = false;
  // Two quick matches that hosted at nearly the same moment can each be
  // joined by part of the players, and neither lobby would ever fill. From
  // the match's deadline on, while its lobby lacks players it wants, a
  // device asks every kOlderLobbySeconds whether an older open lobby of its
  // search is listed; when one is, it raises m_RestartMatchMaking, and its
  // new search joins the oldest. The oldest open lobby never moves, so the
  // players gather there. An owner with members waits until they have gone.
  static constexpr float kOlderLobbySeconds = 2.0f;
  float m_OlderLobbyCheck = -1.0f;
  bool m_OlderLobbyListPending = false;
  std::function<float()> m_Clock = &QebGetTimeSeconds;
  // The match status block.
  static constexpr int kAttributeFlags = 12;
  bool m_AttributeFlags[kAttributeFlags] = {};
  bool m_StatusTimeValid = false;
  float m_StatusTime = 0.0f;
  bool m_MatchingComplete = false;
  bool m_MatchingError = false;
  int32_t m_StatusVersion = 0;
  bool m_ShowCancelButton = false;
  mutable std::mutex m_AnswerLock;
  std::vector<DialogAnswer> m_DialogAnswers;  // at most kMaxAnswers, the newest kept
  std::vector<KeyboardAnswer> m_KeyboardAnswers;  // at most kMaxAnswers, the newest kept
  static constexpr size_t kMaxAnswers = 64;
};

}  // namespace QebPlatform
