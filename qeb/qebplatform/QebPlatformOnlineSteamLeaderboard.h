// The online part's leaderboard component. It answers the portal's
// leaderboard requests: the access check, the enumeration of the boards of
// the configuration ("LeaderboardInfo"), reads of ranked rows and writes of
// scores. Each read or write becomes an operation in one of three slots,
// which Update advances a step at a time through the store's find, upload
// and download calls and their call results.
//
// Scores that cannot be uploaded (offline, or a failed find or upload) go
// into the score cache, one 100-byte record per board (the byte layout of
// "special.dat", below); the cache is saved with the main save and a
// pending record is uploaded again once the user is logged on.
//
// Record layout (integers little-endian): 0 pending; 1 zero; 2 force; 3
// base name (32, zero-terminated); 35 display type (16); 51 reset type
// (16); 67 unused; 68 board id (u32); 72 score (i32); 76 five details
// (i32); 96 sort (i32). A new cache has "EMPTY" and score 666 in every
// record.
//
// Pump thread only, but for the involvement mask, read from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "qeb/qebplatform/QebPlatformCommonImpl.h"
#include "qeb/qebscript/Datum.h"
#include "sys/store/SysStore.h"

namespace QebPlatform {

class SwitchImpl;

class OnlineSteamLeaderboard {
 public:
  static constexpr uint32_t kSlots = 3;
  static constexpr uint32_t kRecordSize = 100;
  static constexpr uint32_t kDetails = 5;
  static constexpr uint32_t kWeekBase = 1332633600u;  // Sunday 25 March 2012, 00:00 UTC
  static constexpr uint32_t kWeekSeconds = 604800u;
  static constexpr uint32_t kNoDialog = 0xFFFFFFFFu;
  static constexpr uint32_t kInvolvedSinglePlayerMatch = 1u << 3;

  // One operation: a read or a write of one board.
  struct Operation {
    bool bInUse = false;
    bool bFinished = false;
    bool bIsWrite = false;
    bool bSuppressErrors = false;
    int32_t iState = 0;  // 0 find, 1 finding, 2 upload, 3 uploading, 4 download, 5 downloading, 6 failed
    uint64_t uBoard = 0;
    std::string strBaseName, strSearchName, strDisplayType, strResetType;
    uint32_t uBoardId = 0;
    bool bForce = false;
    int32_t iRequestType = 0, iRangeStart = 0, iRangeEnd = 0;
    int32_t details[kDetails] = {};
    int32_t iScore = 0;
    int32_t iSort = 0;
    int32_t iCacheIndex = 0;
  };

  OnlineSteamLeaderboard() = default;
  ~OnlineSteamLeaderboard();
  OnlineSteamLeaderboard(const OnlineSteamLeaderboard&) = delete;
  OnlineSteamLeaderboard& operator=(const OnlineSteamLeaderboard&) = delete;

  // The target's configuration (its "LeaderboardInfo"), the page codes and
  // the switch; none is owned.
  void Initialise(QebScript::Datum* pConfig, const CommonImpl* pCodes, SwitchImpl* pSwitch);
  // True while the user is outside a lobby: only then are scores cached.
  void SetEnabled(bool bEnabled) { m_bEnabled = bEnabled; }
  void Update();
  // True when the page was a leaderboard request (answered), or a
  // "DialogAck" of a dialog the component raised; false for
  // "TargetUpdateInvolved" (only noted) and every other page.
  bool HandlePage(DataPageImpl* pPage);

  // The score cache, made when needed: N records of kRecordSize bytes.
  const uint8_t* GetCache(uint32_t& uSize);
  // Copies the bytes over the cache's start (no more than it holds: more is
  // reported) and marks it for upload.
  void RestoreCache(const uint8_t* pBytes, uint32_t uSize);

  // Moves the first pending cache record into a free slot, as the update
  // does while the user is logged on (clears cache dirty when none is).
  void MoveCachedScore();
  // The store's search name of a board at a server time.
  static std::string SearchName(const std::string& strBase, const std::string& strResetType, uint32_t uServerTime);

  // For tests and the online part.
  uint32_t GetInvolved() const { return m_uInvolved.load(); }
  uint32_t GetInvolvedPages() const { return m_uInvolvedPages.load(); }
  const Operation& GetSlot(uint32_t uSlot) const { return m_Slots[uSlot < kSlots ? uSlot : 0]; }
  int32_t GetBoardCount() const { return m_iBoards; }
  bool IsCacheDirty() const { return m_bCacheDirty; }
  uint32_t GetMenuDialogCode() const { return m_uMenuDialog; }
  uint32_t GetInGameDialogCode() const { return m_uInGameDialog; }
  // The store's call results (registered at Initialise) and the call in
  // flight of each kind (0: none).
  static void OnCallResult(void* pContext, int32_t iId, const void* pData);
  uint64_t GetCallInFlight(int32_t iId) const {
    return iId == sys::kStoreCallback_LeaderboardFindResult     ? m_uFindCall
           : iId == sys::kStoreCallback_LeaderboardScoreUploaded ? m_uUploadCall
           : iId == sys::kStoreCallback_LeaderboardScoresDownloaded ? m_uDownloadCall
                                                                    : 0;
  }

 private:
  bool Is(const DataPageImpl* pPage, PageCodeEnum ePage) const;
  void MakeCache();
  const QebScript::Datum* Boards() const;
  int32_t CacheIndexOf(const char* pszBoard) const;
  bool FillWrite(Operation& op, const char* pszBoard, const DataVector& columns) const;
  int32_t FreeSlot() const;
  void Read(DataPageImpl* pPage);
  void Write(DataPageImpl* pPage);
  void CacheScore(const Operation& op);
  void Advance(int32_t iSlot);
  void Fail(Operation& op);
  void EndSlot(Operation& op);
  void PostAnswer(ImplPtr<DataPageImpl>& answer, uint32_t uResult);
  void PostSaveRequest();
  void OnFound(const sys::StoreEvent& event);
  void OnUploaded(const sys::StoreEvent& event);
  void OnDownloaded(const sys::StoreEvent& event);

  bool m_bEnabled = true;
  QebScript::Datum* m_pConfig = nullptr;
  const CommonImpl* m_pCodes = nullptr;
  SwitchImpl* m_pSwitch = nullptr;
  std::atomic<uint32_t> m_uInvolved{0};
  std::atomic<uint32_t> m_uInvolvedPages{0};
  uint32_t m_uMenuDialog = kNoDialog;
  uint32_t m_uInGameDialog = kNoDialog;
  bool m_bBoardsReady = false;
  bool m_bCacheDirty = false;
  int32_t m_iBoards = 0;
  ImplPtr<DataPageImpl> m_ReadAnswer;
  ImplPtr<DataPageImpl> m_ReadResults;
  ImplPtr<DataPageImpl> m_WriteAnswer;
  int32_t m_iCurrent = -1;
  Operation m_Slots[kSlots];
  std::vector<uint8_t> m_Cache;
  Operation m_Spare;
  // The call-result registrations and the call in flight of each.
  uint32_t m_uFindRegistration = 0, m_uUploadRegistration = 0, m_uDownloadRegistration = 0;
  uint64_t m_uFindCall = 0, m_uUploadCall = 0, m_uDownloadCall = 0;
};

}  // namespace QebPlatform
