/*
 * Runs leaderboard reads and writes against the store, one at a time, and keeps scores that could
 * not be uploaded in a byte cache the game can save. A request page fills a free slot; Update
 * picks a slot and Advance starts its next store call, whose result comes back through the store
 * callbacks and sets the next state. A finished operation posts its answer page and frees the
 * slot. When no slot has work and the user is logged on, cached scores are moved into slots and
 * take the same path. The configuration must be given through Initialise before pages are handled.
 */
#include "qeb/qebplatform/QebPlatformOnlineSteamLeaderboard.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "qeb/qebplatform/QebPlatformDataPageImpl.h"
#include "qeb/qebplatform/QebPlatformRealm.h"
#include "qeb/qebplatform/QebPlatformSwitchImpl.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebDefs.h"

// This unit's trace realm, registered at start-up.
QEB_PLATFORM_UNIT_REALM(g_QebPlatformOnlineSteamLeaderboardsRealm, "QebPlatform::OnlineSteamLeaderboards", 39);

namespace QebPlatform {

namespace {

// Offsets in a cache record.
constexpr uint32_t kPending = 0, kForce = 2, kName = 3, kNameSize = 32, kDisplay = 35, kTypeSize = 16, kReset = 51,
                   kBoardId = 68, kScore = 72, kDetailsAt = 76, kSort = 96;

// Clears the whole field first, so a shorter text leaves no rest of the old one, and keeps the
// last byte zero. A field of 32 bytes thus holds at most 31 characters; longer text is cut.
void PutText(uint8_t* pRecord, uint32_t uAt, uint32_t uSize, const std::string& strText) {
  std::memset(pRecord + uAt, 0, uSize);
  std::memcpy(pRecord + uAt, strText.data(), std::min<size_t>(strText.size(), uSize - 1));
}

// The length is bounded as well as looked for, because restored bytes may hold no terminator; the
// read then stops inside the field.
std::string GetText(const uint8_t* pRecord, uint32_t uAt, uint32_t uSize) {
  const char* p = reinterpret_cast<const char*>(pRecord + uAt);
  return std::string(p, strnlen(p, uSize - 1));
}

// Stores the lowest byte first whatever the machine's byte order: 666 (0x29A) becomes 9A 02 00 00.
// Signed values are cast to unsigned by the callers and cast back after GetInt.
void PutInt(uint8_t* pRecord, uint32_t uAt, uint32_t uValue) {
  for (uint32_t i = 0; i < 4; ++i) pRecord[uAt + i] = static_cast<uint8_t>(uValue >> (8 * i));
}

uint32_t GetInt(const uint8_t* pRecord, uint32_t uAt) {
  uint32_t uValue = 0;
  // The cast comes before the shift because a byte would otherwise be promoted to int, and a top
  // byte of 128 or more shifted by 24 would run into the sign bit.
  for (uint32_t i = 0; i < 4; ++i) uValue |= static_cast<uint32_t>(pRecord[uAt + i]) << (8 * i);
  return uValue;
}

// A missing field and a null text both give an empty string, so no std::string is built from a
// null pointer.
std::string TextOf(const DataPageImpl* pPage, const char* pszField) {
  XtsString text;
  if (pPage->Get(pszField, text) != kResult_Success) return std::string();
  return text.GetText() != nullptr ? std::string(text.GetText()) : std::string();
}

// Null for an empty element or an object that is no data page; callers skip such elements, so one
// bad entry does not stop the rest of a list.
DataPageImpl* PageOf(const DataVector& list, uint32_t uIndex) {
  ObjectImpl* pObject = list[uIndex].GetImpl();
  return pObject != nullptr && pObject->IsKindOf(kClassId_DataPage) ? static_cast<DataPageImpl*>(pObject) : nullptr;
}

}  // namespace

// The callbacks were registered with this object as their context, so they must go before it does.
// A handle of 0 means that registration was not made.
OnlineSteamLeaderboard::~OnlineSteamLeaderboard() {
  for (const uint32_t uHandle : {m_uFindRegistration, m_uUploadRegistration, m_uDownloadRegistration})
    if (uHandle != 0) sys::UnregisterStoreCallback(uHandle);
}

void OnlineSteamLeaderboard::Initialise(QebScript::Datum* pConfig, const CommonImpl* pCodes, SwitchImpl* pSwitch) {
  m_pConfig = pConfig;
  m_pCodes = pCodes;
  m_pSwitch = pSwitch;
  // A repeated call takes the new configuration but does not register a second time, which would
  // deliver each result twice and lose the first handles.
  if (m_uFindRegistration == 0) {
    m_uFindRegistration = sys::RegisterStoreCallback(sys::kStoreCallback_LeaderboardFindResult, this, &OnCallResult);
    m_uUploadRegistration =
        sys::RegisterStoreCallback(sys::kStoreCallback_LeaderboardScoreUploaded, this, &OnCallResult);
    m_uDownloadRegistration =
        sys::RegisterStoreCallback(sys::kStoreCallback_LeaderboardScoresDownloaded, this, &OnCallResult);
  }
  const QebScript::Datum* pBoards = Boards();
  m_iBoards = pBoards != nullptr ? static_cast<int32_t>(pBoards->GetChildCount()) : 0;
}

bool OnlineSteamLeaderboard::Is(const DataPageImpl* pPage, PageCodeEnum ePage) const {
  const uint32_t uCode = m_pCodes->GetPageCode(ePage);
  // A code of 0 matches nothing, so a page type without a code is not mistaken for a page whose
  // own code is 0.
  return uCode != 0 && pPage->GetCode() == uCode;
}

// Null when the configuration or either of the two nodes is absent. The order of the children
// matters: a child's index is also the index of its cache record.
const QebScript::Datum* OnlineSteamLeaderboard::Boards() const {
  const QebScript::Datum* pInfo = m_pConfig != nullptr ? m_pConfig->FindChild("LeaderboardInfo") : nullptr;
  return pInfo != nullptr ? pInfo->FindChild("LeaderboardIds") : nullptr;
}

void OnlineSteamLeaderboard::MakeCache() {
  // Building the records again would wipe restored or waiting scores, so later calls do nothing.
  // Methods that need the cache can therefore call this freely.
  if (m_bBoardsReady) return;
  m_Cache.assign(static_cast<size_t>(m_iBoards) * kRecordSize, 0);
  for (int32_t i = 0; i < m_iBoards; ++i) {
    uint8_t* pRecord = &m_Cache[static_cast<size_t>(i) * kRecordSize];
    // The placeholder name and score do not reach the store: the pending byte is 0, so
    // MoveCachedScore skips the record and CacheScore overwrites it without comparing.
    PutText(pRecord, kName, kNameSize, "EMPTY");
    PutInt(pRecord, kScore, 666);
  }
  m_bBoardsReady = true;
}

// The pointer refers to the live cache, not to a copy, so later score changes show through it.
const uint8_t* OnlineSteamLeaderboard::GetCache(uint32_t& uSize) {
  MakeCache();
  uSize = static_cast<uint32_t>(m_Cache.size());
  return m_Cache.data();
}

// Records are matched by position, not by board name, so saved bytes fit only the same order of
// LeaderboardIds. Fewer bytes than the cache holds leave the remaining records as they were.
void OnlineSteamLeaderboard::RestoreCache(const uint8_t* pBytes, uint32_t uSize) {
  MakeCache();
  if (uSize > m_Cache.size()) {
    // A save from a build with more boards: the records that fit are kept.
    QEB_ASSERT(uSize <= m_Cache.size() && "You probably need to wipe your save game?");
    uSize = static_cast<uint32_t>(m_Cache.size());
  }
  if (pBytes != nullptr && uSize != 0) std::memcpy(m_Cache.data(), pBytes, uSize);
  // Makes the next idle Update look for pending scores among the restored records.
  m_bCacheDirty = true;
}

// Exact, case-sensitive search. The result serves both as the child index in LeaderboardIds and as
// the cache record index; -1 means the board is unknown.
int32_t OnlineSteamLeaderboard::CacheIndexOf(const char* pszBoard) const {
  const QebScript::Datum* pBoards = Boards();
  if (pBoards == nullptr || pszBoard == nullptr) return -1;
  for (uint32_t i = 0; i < pBoards->GetChildCount(); ++i) {
    const char* pszName = pBoards->GetChild(i)->GetNameText();
    if (pszName != nullptr && std::strcmp(pszName, pszBoard) == 0) return static_cast<int32_t>(i);
  }
  return -1;
}

// Makes the store's name for the board's current period, so a new week or month leads to a new
// board. A time two whole kWeekSeconds after kWeekBase gives the suffix "_Weekly_2". Any other
// reset type uses the base name unchanged.
std::string OnlineSteamLeaderboard::SearchName(const std::string& strBase, const std::string& strResetType,
                                               uint32_t uServerTime) {
  char szName[256];
  if (strResetType == "Weekly") {
    std::snprintf(szName, sizeof szName, "%s_Weekly_%u", strBase.c_str(), (uServerTime - kWeekBase) / kWeekSeconds);
  } else if (strResetType == "Monthly") {
    const std::time_t time = static_cast<std::time_t>(uServerTime);
    std::tm utc{};
    gmtime_r(&time, &utc);
    // The month has no leading zero and both parts are in UTC: tm_year 70 with tm_mon 0 gives
    // "_Monthly_1970_1".
    std::snprintf(szName, sizeof szName, "%s_Monthly_%d_%d", strBase.c_str(), utc.tm_year + 1900, utc.tm_mon + 1);
  } else {
    std::snprintf(szName, sizeof szName, "%s", strBase.c_str());
  }
  return szName;
}

// Turns a write request into an operation ready for state 0. An unknown board returns false before
// the operation is touched. The caller clears the operation first, since columns that are not sent
// keep their cleared values.
bool OnlineSteamLeaderboard::FillWrite(Operation& op, const char* pszBoard, const DataVector& columns) const {
  const int32_t iIndex = CacheIndexOf(pszBoard);
  if (iIndex < 0) {
    QEB_ASSERT(iIndex >= 0 && "a leaderboard that is not in LeaderboardIds");
    return false;
  }
  // Boards() cannot be null here, because CacheIndexOf found the board in it.
  const QebScript::Datum* pBoard = Boards()->GetChild(static_cast<uint32_t>(iIndex));
  op.bInUse = true;
  op.bFinished = false;
  op.bIsWrite = true;
  QebScript::ToNumber(pBoard, "id", op.uBoardId);
  HRESULT result = QebScript::ToNumber(pBoard, "sort", op.iSort);
  QEB_ASSERT(SUCCEEDED(result) && "XSUCCEEDED(result)");
  const char* pszText = nullptr;
  op.strDisplayType = SUCCEEDED(QebScript::AsText(pBoard, "displayType", pszText)) && pszText ? pszText : "";
  op.strResetType = SUCCEEDED(QebScript::AsText(pBoard, "resetType", pszText)) && pszText ? pszText : "";
  int32_t iAlways = 0;
  result = QebScript::ToNumber(pBoard, "always", iAlways);
  QEB_ASSERT(SUCCEEDED(result) && "XSUCCEEDED(result)");
  op.bForce = iAlways > 0;
  op.iCacheIndex = iIndex;
  op.strBaseName = pszBoard;
  QEB_ASSERT(columns.GetCount() > 0 && "columnsProvidedList.GetTailSize()>0");
  const QebScript::Datum* pInfo = m_pConfig->FindChild("LeaderboardInfo");
  const QebScript::Datum* pIds = pInfo != nullptr ? pInfo->FindChild("ColumnsIds") : nullptr;
  for (uint32_t i = 0; i < columns.GetCount(); ++i) {
    const DataPageImpl* pColumn = PageOf(columns, i);
    if (pColumn == nullptr) continue;
    const std::string strName = TextOf(pColumn, "ColumnName");
    const QebScript::Datum* pId = pIds != nullptr && !strName.empty() ? pIds->FindChild(strName.c_str()) : nullptr;
    int32_t iColumn = 0;
    // A column without a numeric id in ColumnsIds is left out, and the rest of the write goes on.
    if (pId == nullptr || FAILED(QebScript::ToNumber(pId, iColumn))) continue;
    int32_t iValue = 0;
    pColumn->Get("Value", iValue);
    // Id -1 is the score itself and ids from 0 up to kDetails - 1 are places in the details, so id
    // 2 sets details[2]. The range check keeps a larger id from writing past the array.
    if (iColumn == -1) {
      op.iScore = iValue;
    } else if (iColumn >= 0 && iColumn < static_cast<int32_t>(kDetails)) {
      op.details[iColumn] = iValue;
    } else {
      QEB_ASSERT(iColumn < static_cast<int32_t>(kDetails) && "columnID<kMAX_EXTRA_COLUMNS_USING");
    }
  }
  op.iState = 0;
  return true;
}

// Gives the lowest free index, or -1 when all slots are taken; it does not reserve the slot, which
// the caller does by setting bInUse.
int32_t OnlineSteamLeaderboard::FreeSlot() const {
  for (uint32_t i = 0; i < kSlots; ++i)
    if (!m_Slots[i].bInUse) return static_cast<int32_t>(i);
  return -1;
}

// A free slot is cleared but for its texts, which the filling sets.
static void ClearSlot(OnlineSteamLeaderboard::Operation& op) {
  // Flags, state, ids, range and score go back to their defaults, which Read relies on for filters
  // that set only some of them. The search name needs no filling by the request, as Advance makes
  // it in state 0.
  OnlineSteamLeaderboard::Operation cleared;
  cleared.strBaseName = std::move(op.strBaseName);
  cleared.strSearchName = std::move(op.strSearchName);
  cleared.strDisplayType = std::move(op.strDisplayType);
  cleared.strResetType = std::move(op.strResetType);
  op = std::move(cleared);
}

// Clears the caller's pointer after posting, so an answer goes out once. An empty answer means no
// request is waiting, as for a score taken from the cache, and nothing is posted.
void OnlineSteamLeaderboard::PostAnswer(ImplPtr<DataPageImpl>& answer, uint32_t uResult) {
  if (!answer || m_pSwitch == nullptr) return;
  answer->MustSetUint32("Result", uResult);
  m_pSwitch->PostMain(answer);
  answer = nullptr;
}

void OnlineSteamLeaderboard::PostSaveRequest() {
  if (m_pSwitch == nullptr) return;
  ImplPtr<DataPageImpl> save = m_pSwitch->CreatePage("QebPlatformSaveReq");
  if (!save) return;
  save->MustSetUint64("GamerCode", sys::GetStoreUserId());
  m_pSwitch->PostMain(save);
}

// True means the page was dealt with here. Reads and writes return true as soon as they are
// accepted or refused; the answer of an accepted one is posted later, when its slot ends.
bool OnlineSteamLeaderboard::HandlePage(DataPageImpl* pPage) {
  if (m_pCodes == nullptr || m_pSwitch == nullptr || pPage == nullptr) return false;
  if (Is(pPage, kPage_TargetUpdateInvolved)) {
    uint64_t uGamer = 0;
    uint32_t uInvolved = 0;
    pPage->Get("GamerCode", uGamer);
    pPage->Get("Involved", uInvolved);
    // Only the store user's own state counts. Fail reads it to choose between the menu and the
    // in-game error dialog.
    if (uGamer == sys::GetStoreUserId()) {
      m_uInvolved.store(uInvolved);
      m_uInvolvedPages.fetch_add(1);
    }
    return false;
  }
  if (Is(pPage, kPage_DialogAck)) {
    uint32_t uCode = 0;
    pPage->Get("DialogCode", uCode);
    const char* pszNext = nullptr;
    // Fail remembered the code of the dialog it posted; its acknowledgement leads back to the
    // matching menu. The kNoDialog test keeps an idle member from matching an acknowledgement that
    // carries that value.
    if (uCode != kNoDialog && uCode == m_uMenuDialog) {
      m_uMenuDialog = kNoDialog;
      pszNext = "MainMenuReq";
    } else if (uCode != kNoDialog && uCode == m_uInGameDialog) {
      m_uInGameDialog = kNoDialog;
      pszNext = "InGameMenuReq";
    } else {
      return false;
    }
    ImplPtr<DataPageImpl> next = m_pSwitch->CreatePage(pszNext);
    if (next) m_pSwitch->PostMain(next);
    return true;
  }
  uint32_t uGophid = 0;
  pPage->Get("Gophid", uGophid);
  // The request's "Gophid" is copied into the answer, as it is what ties the two together.
  const auto NewAnswer = [&]() {
    ImplPtr<DataPageImpl> answer = m_pSwitch->CreatePage("GopherAnswer");
    answer->MustSetUint32("Gophid", uGophid);
    return answer;
  };
  if (Is(pPage, kPage_PortalLeaderboardsAccessReq)) {
    ImplPtr<DataPageImpl> answer = NewAnswer();
    PostAnswer(answer, sys::IsStoreStarted() && sys::IsStoreUserLoggedOn() ? kResult_Success : kResult_Failure);
    return true;
  }
  if (Is(pPage, kPage_LeaderboardsEnumReq)) {
    MakeCache();
    const QebScript::Datum* pBoards = Boards();
    DataVector names;
    names.SetCount(pBoards != nullptr ? pBoards->GetChildCount() : 0);
    for (uint32_t i = 0; i < names.GetCount(); ++i) {
      ImplPtr<DataPageImpl> data = m_pSwitch->CreatePage("LeaderboardsEnumData");
      if (!data) continue;
      data->Set("Name", XtsString(pBoards->GetChild(i)->GetNameText()));
      names.GetMutable(i) = Object(data.Get());
    }
    ImplPtr<DataPageImpl> answer = NewAnswer();
    answer->Set("Answer", names);
    PostAnswer(answer, kResult_Success);
    return true;
  }
  if (Is(pPage, kPage_PortalReadLeaderboardRst)) {
    ImplPtr<DataPageImpl> answer = NewAnswer();
    PostAnswer(answer, kResult_Success);
    return true;
  }
  if (Is(pPage, kPage_PortalReadLeaderboard)) {
    Read(pPage);
    return true;
  }
  if (Is(pPage, kPage_PortalWriteLeaderboard)) {
    Write(pPage);
    return true;
  }
  if (Is(pPage, kPage_PortalWriteMultiLeaderboard)) {
    DataVector list;
    pPage->Get("PortalWriteLeaderboardList", list);
    // Each entry goes through Write as a request of its own, with its own "Gophid" and columns.
    for (uint32_t i = 0; i < list.GetCount(); ++i)
      if (DataPageImpl* pWrite = PageOf(list, i)) Write(pWrite);
    return true;
  }
  return false;
}

// Queues a read. The answer and an empty result page are made first, so that a refusal, too,
// carries a result with 0 rows.
void OnlineSteamLeaderboard::Read(DataPageImpl* pPage) {
  MakeCache();
  uint32_t uGophid = 0;
  pPage->Get("Gophid", uGophid);
  const std::string strBoard = TextOf(pPage, "Leaderboard");
  m_ReadAnswer = m_pSwitch->CreatePage("GopherAnswer");
  m_ReadAnswer->MustSetUint32("Gophid", uGophid);
  m_ReadResults = m_pSwitch->CreatePage("PortalReadLeaderboardResults");
  if (m_ReadResults) {
    m_ReadResults->Set("Leaderboard", XtsString(strBoard.c_str()));
    m_ReadResults->MustSetUint32("NumRows", 0);
    m_ReadResults->MustSetUint32("TotalRows", 0);
    DataVector answers;
    answers.SetCount(1);
    // OnDownloaded fills m_ReadResults later without setting "Answer" again, so it counts on the
    // answer referring to this same page.
    answers.GetMutable(0) = Object(m_ReadResults.Get());
    m_ReadAnswer->Set("Answer", answers);
  }
  const int32_t iSlot = FreeSlot();
  const int32_t iIndex = CacheIndexOf(strBoard.c_str());
  // Checked before any slot is changed. An unknown board only gets the failed answer, while a lack
  // of slots also shows a dialog.
  if (iSlot < 0 || iIndex < 0) {
    QEB_ASSERT(iIndex >= 0 && "a leaderboard that is not in LeaderboardIds");
    PostAnswer(m_ReadAnswer, kResult_Failure);
    if (iSlot < 0) m_pSwitch->ShowDialog("LeaderboardReadFailed");
    return;
  }
  Operation& op = m_Slots[iSlot];
  ClearSlot(op);
  op.bInUse = true;
  bool bSuppress = false;
  pPage->Get("SupressErrors", bSuppress);
  op.bSuppressErrors = bSuppress;
  const QebScript::Datum* pBoard = Boards()->GetChild(static_cast<uint32_t>(iIndex));
  const char* pszText = nullptr;
  op.strResetType = SUCCEEDED(QebScript::AsText(pBoard, "resetType", pszText)) && pszText ? pszText : "";
  op.strDisplayType = SUCCEEDED(QebScript::AsText(pBoard, "displayType", pszText)) && pszText ? pszText : "";
  const HRESULT result = QebScript::ToNumber(pBoard, "sort", op.iSort);
  QEB_ASSERT(SUCCEEDED(result) && "XSUCCEEDED(result)");
  op.strBaseName = strBoard;
  op.iCacheIndex = iIndex;
  const std::string strFilter = TextOf(pPage, "Filter");
  uint32_t uStart = 0;
  pPage->Get("StartRank", uStart);
  // The request type also selects the message for an empty board in OnDownloaded. "MyScore" spans
  // -50 to 50, which is 101 places, and "All" spans 100 ranks: a StartRank of 101 asks for 101 to
  // 200. An unknown filter keeps the defaults.
  if (strFilter == "MyScore") {
    op.iRequestType = 1;
    op.iRangeStart = -50;
    op.iRangeEnd = 50;
  } else if (strFilter == "Friends") {
    op.iRequestType = 2;
  } else if (strFilter == "All") {
    op.iRangeStart = static_cast<int32_t>(uStart);
    op.iRangeEnd = static_cast<int32_t>(uStart) + 99;
  } else if (strFilter == "Single") {
    op.iRequestType = 1;
  }
  op.iState = 0;
}

// Online, the write is queued and answered by OnUploaded or Fail. Offline, or with no free slot,
// it is answered as failed at once and its score is put in the cache.
void OnlineSteamLeaderboard::Write(DataPageImpl* pPage) {
  MakeCache();
  uint32_t uGophid = 0;
  pPage->Get("Gophid", uGophid);
  const std::string strBoard = TextOf(pPage, "Leaderboard");
  DataVector columns;
  pPage->Get("Columns", columns);
  m_WriteAnswer = m_pSwitch->CreatePage("GopherAnswer");
  m_WriteAnswer->MustSetUint32("Gophid", uGophid);
  DataVector request;
  request.SetCount(1);
  request.GetMutable(0) = Object(pPage);
  // The answer carries the request page back, so the receiver has the write's own data at hand.
  m_WriteAnswer->Set("Answer", request);
  if (sys::IsStoreStarted() && sys::IsStoreUserLoggedOn()) {
    const int32_t iSlot = FreeSlot();
    QEB_ASSERT(iSlot >= 0 && "nextLeaderBoardSlot>=0");
    if (iSlot >= 0) {
      ClearSlot(m_Slots[iSlot]);
      if (FillWrite(m_Slots[iSlot], strBoard.c_str(), columns)) return;
      ClearSlot(m_Slots[iSlot]);
      // An unknown board has no cache record, so this score is not kept for later.
      PostAnswer(m_WriteAnswer, kResult_Failure);
      return;
    }
    // No slot is free: the write fails now, and its score waits in the
    // cache like an offline one.
  }
  PostAnswer(m_WriteAnswer, kResult_Failure);
  ClearSlot(m_Spare);
  // The spare operation lies outside the slots: it carries the values to CacheScore even when all
  // slots are taken, and Update does not run it.
  if (FillWrite(m_Spare, strBoard.c_str(), columns)) CacheScore(m_Spare);
  ClearSlot(m_Spare);
}

// Keeps one waiting score per board and does nothing while m_bEnabled is false. Offline writes and
// failed uploads both end here.
void OnlineSteamLeaderboard::CacheScore(const Operation& op) {
  if (!m_bEnabled) return;
  MakeCache();
  if (op.iCacheIndex < 0 || op.iCacheIndex >= m_iBoards) {
    QEB_ASSERT(op.iCacheIndex < m_iBoards && "leaderBoard<m_NumberOfBoards");
    return;
  }
  uint8_t* pRecord = &m_Cache[static_cast<size_t>(op.iCacheIndex) * kRecordSize];
  if (pRecord[kPending] != 0) {
    const int32_t iCached = static_cast<int32_t>(GetInt(pRecord, kScore));
    // Sort -1 prefers lower scores, 1 higher ones, and any other value lets the newest win. With
    // sort -1 and 90 cached, 85 replaces it while 95 or another 90 is dropped.
    const bool bBetter = op.iSort == -1 ? op.iScore < iCached : op.iSort == 1 ? op.iScore > iCached : true;
    if (!bBetter) return;
  }
  pRecord[kPending] = 1;
  pRecord[1] = 0;
  pRecord[kForce] = op.bForce ? 1 : 0;
  // The base name is stored, not the search name, so the period is worked out again at upload: a
  // weekly score goes to the board of the week in which it is sent. Names over 31 characters would
  // not come back whole.
  PutText(pRecord, kName, kNameSize, op.strBaseName);
  PutText(pRecord, kDisplay, kTypeSize, op.strDisplayType);
  PutText(pRecord, kReset, kTypeSize, op.strResetType);
  PutInt(pRecord, kBoardId, op.uBoardId);
  PutInt(pRecord, kScore, static_cast<uint32_t>(op.iScore));
  // The details start at byte 76 and the sort order at 96, which leaves room for five of 4 bytes
  // each; a larger kDetails needs a new layout.
  for (uint32_t i = 0; i < kDetails; ++i) PutInt(pRecord, kDetailsAt + 4 * i, static_cast<uint32_t>(op.details[i]));
  PutInt(pRecord, kSort, static_cast<uint32_t>(op.iSort));
  PostSaveRequest();
  m_bCacheDirty = true;
}

// Moves at most one waiting score into a slot. The dirty flag stays set until a pass finds no
// pending record, so several scores go out one after another.
void OnlineSteamLeaderboard::MoveCachedScore() {
  for (int32_t i = 0; i < m_iBoards && static_cast<size_t>(i + 1) * kRecordSize <= m_Cache.size(); ++i) {
    uint8_t* pRecord = &m_Cache[static_cast<size_t>(i) * kRecordSize];
    if (pRecord[kPending] == 0) continue;
    const int32_t iSlot = FreeSlot();
    if (iSlot < 0) return;  // tried again at a later pass
    // The mark is cleared before the upload starts, so the score is not taken twice. If the upload
    // fails, Fail hands the operation to CacheScore, which sets it again.
    pRecord[kPending] = 0;
    Operation& op = m_Slots[iSlot];
    ClearSlot(op);
    op.bInUse = true;
    op.bIsWrite = true;
    op.uBoardId = GetInt(pRecord, kBoardId);
    op.strBaseName = GetText(pRecord, kName, kNameSize);
    op.iSort = static_cast<int32_t>(GetInt(pRecord, kSort));
    op.iScore = static_cast<int32_t>(GetInt(pRecord, kScore));
    op.strDisplayType = GetText(pRecord, kDisplay, kTypeSize);
    op.strResetType = GetText(pRecord, kReset, kTypeSize);
    op.bForce = pRecord[kForce] != 0;
    for (uint32_t d = 0; d < kDetails; ++d) op.details[d] = static_cast<int32_t>(GetInt(pRecord, kDetailsAt + 4 * d));
    op.iCacheIndex = i;
    op.iState = 0;
    return;
  }
  m_bCacheDirty = false;
}

// Runs one operation at a time, because the call ids and the pending answers are single members
// shared by all slots. The lowest slot index goes first, not the oldest request. The cache is
// looked at only when no slot has work, so requests from the game go ahead of it.
void OnlineSteamLeaderboard::Update() {
  if (m_iCurrent < 0) {
    for (uint32_t i = 0; i < kSlots && m_iCurrent < 0; ++i)
      if (m_Slots[i].bInUse && !m_Slots[i].bFinished) m_iCurrent = static_cast<int32_t>(i);
    if (m_iCurrent < 0) {
      if (m_bCacheDirty && sys::IsStoreUserLoggedOn()) MoveCachedScore();
      return;
    }
  }
  Advance(m_iCurrent);
}

// Makes at most one step per Update. States 0, 2 and 4 start the find, upload and download; 1, 3
// and 5 wait for their results; 6 fails. A write goes 0, 1, 2, 3 and a read 0, 1, 4, 5.
void OnlineSteamLeaderboard::Advance(int32_t iSlot) {
  Operation& op = m_Slots[iSlot];
  switch (op.iState) {
    case 0: {
      // The name is made when the operation starts, not when it was queued, so it follows the
      // server time of that moment.
      op.strSearchName = SearchName(op.strBaseName, op.strResetType, sys::GetStoreServerTime());
      const int32_t iDisplay = op.strDisplayType == "Numeric" ? 1 : op.strDisplayType == "Seconds" ? 2 : 3;
      m_uFindCall = sys::FindStoreLeaderboard(op.strSearchName, true, op.iSort < 0 ? 1 : 2, iDisplay);
      QEB_ASSERT(m_uFindCall != 0 && "steamAPICall!=0");
      op.iState = m_uFindCall != 0 ? 1 : 6;  // no call: no result will come
      return;
    }
    case 2:
      m_uUploadCall = sys::UploadStoreLeaderboardScore(op.uBoard, op.bForce ? 2 : 1, op.iScore, op.details,
                                                       static_cast<int32_t>(kDetails));
      QEB_ASSERT(m_uUploadCall != 0 && "steamAPICall!=0");
      op.iState = m_uUploadCall != 0 ? 3 : 6;
      return;
    case 4:
      m_uDownloadCall =
          sys::DownloadStoreLeaderboardEntries(op.uBoard, op.iRequestType, op.iRangeStart, op.iRangeEnd);
      QEB_ASSERT(m_uDownloadCall != 0 && "steamAPICall!=0");
      op.iState = m_uDownloadCall != 0 ? 5 : 6;
      return;
    case 6: Fail(op); return;
    default: return;  // waiting for a call result
  }
}

// Ends the current operation without success. A write's score returns to the cache to be tried
// again; a read may show a dialog unless the request suppressed errors.
void OnlineSteamLeaderboard::Fail(Operation& op) {
  if (op.bIsWrite) {
    PostAnswer(m_WriteAnswer, kResult_Failure);
    CacheScore(op);
  } else {
    PostAnswer(m_ReadAnswer, kResult_Failure);
    if (!op.bSuppressErrors) {
      const bool bInGame = (m_uInvolved.load() & kInvolvedSinglePlayerMatch) != 0;
      ImplPtr<DataPageImpl> dialog =
          m_pSwitch->CreateDialogPage(bInGame ? "LeaderboardReadInGameFailed" : "LeaderboardReadFailed");
      if (dialog) {
        uint32_t uCode = kNoDialog;
        // Remembered before posting, so that the acknowledgement can be recognised in HandlePage.
        dialog->Get("DialogCode", uCode);
        (bInGame ? m_uInGameDialog : m_uMenuDialog) = uCode;
        m_pSwitch->PostMain(dialog);
      }
    }
  }
  EndSlot(op);
}

// Releasing m_iCurrent lets the next Update choose another slot; an operation that ended without
// this would hold up all the others. The slot's values stay until ClearSlot.
void OnlineSteamLeaderboard::EndSlot(Operation& op) {
  op.bFinished = true;
  op.bInUse = false;
  m_iCurrent = -1;
}

void OnlineSteamLeaderboard::OnCallResult(void* pContext, int32_t iId, const void* pData) {
  OnlineSteamLeaderboard* pThis = static_cast<OnlineSteamLeaderboard*>(pContext);
  // The handlers index the slots with m_iCurrent, so a result that arrives with no operation
  // running must stop here.
  if (pData == nullptr || pThis->m_iCurrent < 0) return;
  const sys::StoreEvent& event = *static_cast<const sys::StoreEvent*>(pData);
  // The id of the call is compared as well as the kind of event, so a result of some other
  // leaderboard call does not advance this operation.
  if (iId == sys::kStoreCallback_LeaderboardFindResult && event.uCall == pThis->m_uFindCall) pThis->OnFound(event);
  if (iId == sys::kStoreCallback_LeaderboardScoreUploaded && event.uCall == pThis->m_uUploadCall)
    pThis->OnUploaded(event);
  if (iId == sys::kStoreCallback_LeaderboardScoresDownloaded && event.uCall == pThis->m_uDownloadCall)
    pThis->OnDownloaded(event);
}

// Sets only the next state; the upload or download starts at the next Update. A board that was not
// found goes to state 6 and fails there.
void OnlineSteamLeaderboard::OnFound(const sys::StoreEvent& event) {
  m_uFindCall = 0;
  Operation& op = m_Slots[m_iCurrent];
  if (op.iState != 1) return;
  if (event.uValue != 1 || event.uBoard == 0) {
    op.iState = 6;
    return;
  }
  QEB_ASSERT(op.strSearchName == sys::GetStoreLeaderboardName(event.uBoard) &&
             "currOp.m_BoardSearchedFor==checkName");
  op.uBoard = event.uBoard;
  op.iState = op.bIsWrite ? 2 : 4;
}

void OnlineSteamLeaderboard::OnUploaded(const sys::StoreEvent& event) {
  m_uUploadCall = 0;
  Operation& op = m_Slots[m_iCurrent];
  if (op.iState != 3) return;
  // A score the store did not take goes back to the cache, and the write
  // is answered as failed.
  if (event.uValue != 1) {
    Fail(op);
    return;
  }
  // PostAnswer empties m_WriteAnswer, so an empty one here marks a score that came from the cache.
  // Its pending mark is already cleared in memory, and the save brings the stored copy in line.
  if (m_WriteAnswer)
    PostAnswer(m_WriteAnswer, kResult_Success);
  else
    PostSaveRequest();  // a cached score is uploaded: the cache is saved again
  EndSlot(op);
}

void OnlineSteamLeaderboard::OnDownloaded(const sys::StoreEvent& event) {
  m_uDownloadCall = 0;
  Operation& op = m_Slots[m_iCurrent];
  if (op.iState != 5) return;
  // For this event uUser carries the number of downloaded rows. "TotalRows" is the entry count of
  // the whole board, which can be larger.
  const uint32_t uCount = static_cast<uint32_t>(event.uUser);
  if (m_ReadResults) {
    m_ReadResults->MustSetUint32("NumRows", uCount);
    m_ReadResults->MustSetUint32("TotalRows", static_cast<uint32_t>(sys::GetStoreLeaderboardEntryCount(op.uBoard)));
  }
  uint32_t uResult = kResult_Success;
  if (uCount > 0 && m_ReadResults) {
    std::vector<std::pair<std::string, int32_t>> kept;
    const QebScript::Datum* pInfo = m_pConfig->FindChild("LeaderboardInfo");
    const QebScript::Datum* pIds = pInfo != nullptr ? pInfo->FindChild("ColumnsIds") : nullptr;
    const QebScript::Datum* pLists = pInfo != nullptr ? pInfo->FindChild("Leaderboards") : nullptr;
    // Looked up by base name, since the search name may carry a week or month. The board's
    // "Columns" list sets which columns a row shows and in what order; those without a numeric id
    // are left out.
    const QebScript::Datum* pBoard = pLists != nullptr ? pLists->FindChild(op.strBaseName.c_str()) : nullptr;
    const QebScript::Datum* pColumns = pBoard != nullptr ? pBoard->FindChild("Columns") : nullptr;
    for (uint32_t i = 0; pColumns != nullptr && pIds != nullptr && i < pColumns->GetChildCount(); ++i) {
      const char* pszName = pColumns->GetChild(i)->GetNameText();
      const QebScript::Datum* pId = pszName != nullptr ? pIds->FindChild(pszName) : nullptr;
      int32_t iColumn = 0;
      if (pId != nullptr && SUCCEEDED(QebScript::ToNumber(pId, iColumn))) kept.emplace_back(pszName, iColumn);
    }
    DataVector rows;
    rows.SetCount(uCount);
    for (uint32_t i = 0; i < uCount; ++i) {
      sys::StoreBoardEntry entry;
      // The event's call id is used because m_uDownloadCall was already reset above.
      sys::GetStoreDownloadedLeaderboardEntry(event.uCall, static_cast<int32_t>(i), entry);
      ImplPtr<DataPageImpl> row = m_pSwitch->CreatePage("LeaderboardRow");
      if (!row) continue;
      row->MustSetUint64("GamerCode", entry.uUser);
      row->Set("GamerName", XtsString(sys::GetStoreFriendPersonaName(entry.uUser).c_str()));
      row->MustSetUint32("Rank", static_cast<uint32_t>(entry.iGlobalRank));
      DataVector columns;
      columns.SetCount(static_cast<uint32_t>(kept.size()));
      for (uint32_t c = 0; c < kept.size(); ++c) {
        ImplPtr<DataPageImpl> column = m_pSwitch->CreatePage("LeaderboardColumn");
        if (!column) continue;
        column->Set("ColumnName", XtsString(kept[c].first.c_str()));
        const int32_t iColumn = kept[c].second;
        // A negative id other than -1 becomes a huge unsigned number, so the one bounds check
        // covers both ends: -2, like an id past the details, gives 0.
        const size_t uDetail = static_cast<size_t>(iColumn);
        column->Set("Value", iColumn == -1                 ? entry.iScore
                             : uDetail < entry.details.size() ? entry.details[uDetail]
                                                              : 0);
        columns.GetMutable(c) = Object(column.Get());
      }
      row->Set("Columns", columns);
      rows.GetMutable(i) = Object(row.Get());
    }
    m_ReadResults->Set("Rows", rows);
  } else if (uCount == 0) {
    // An empty board is a success that carries a message ident in place of rows. With the user
    // logged off, no rows says nothing about the board, so the read fails instead.
    if (sys::IsStoreUserLoggedOn()) {
      const char* pszMessage = "QebPlatform.EmptyLeaderboard.NoScores";
      if (op.iRequestType == 1) pszMessage = "QebPlatform.EmptyLeaderboard.PlayerNotPosted";
      if (op.iRequestType == 2)
        pszMessage = sys::GetStoreFriendCount(0xFFFF) == 1 ? "QebPlatform.EmptyLeaderboard.PlayerNotPosted"
                                                           : "QebPlatform.EmptyLeaderboard.FriendsNotPosted";
      if (m_ReadResults) m_ReadResults->Set("MessageIdent", XtsString(pszMessage));
    } else {
      uResult = kResult_Failure;
    }
  }
  // Posted after the rows or the message are set, as PostAnswer gives up the answer page.
  PostAnswer(m_ReadAnswer, uResult);
  m_ReadResults = nullptr;
  EndSlot(op);
}

}  // namespace QebPlatform
