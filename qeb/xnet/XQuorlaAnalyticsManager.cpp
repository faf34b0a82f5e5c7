/*
 * Queues statistics as JSON records, groups them by client into arrays and posts these over HTTP
 * to the address the login object supplies. The Record methods build a record and pass it through
 * Add to Enqueue. Update drives the rest: it counts the send wait, lets SendPending turn the queue
 * into batches for PostBatch, and lets PollSending read the answers. A batch that was not accepted
 * returns to the same queue as one record whose value is an array, so queue code must handle both
 * shapes. Initialise has to succeed before records are accepted.
 */
#include "qeb/xnet/XQuorlaAnalyticsManager.h"

#include <json/json.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xnet/XHttpJson.h"
#include "qeb/xnet/XHttpLoginQuorla.h"
#include "qeb/xnet/XHttpManager.h"
#include "qeb/xnet/XNetUnit.h"

static const QebClassInfo s_XQuorlaAnalyticsManagerInfo = {"XQuorlaAnalyticsManager",
                                                           0,
                                                           sizeof(XQuorlaAnalyticsManager),
                                                           &CLSID_XQuorlaAnalyticsManager,
                                                           &g_XAnalyticsUnit,
                                                           0,
                                                           0,
                                                           0,
                                                           nullptr,
                                                           nullptr};
QebSingletonClass XQuorlaAnalyticsManager::c_class(&s_XQuorlaAnalyticsManagerInfo,
                                                   &XQuorlaAnalyticsManager::c_class,
                                                   &QebSingleton<XQuorlaAnalyticsManager>::CreateSingleton,
                                                   kCategorySingleton, nullptr);

namespace {

// Seconds to whole milliseconds, fraction dropped: 0.0166 gives 16. The negated test also sends
// NaN to 0, and large values are clamped because converting an out-of-range float to an integer is
// undefined.
uint32_t ToMs(float fSeconds) {
  const float fMs = fSeconds * 1000.0f;
  if (!(fMs > 0.0f)) return 0;
  if (fMs >= 4294967295.0f) return 0xFFFFFFFFu;
  return static_cast<uint32_t>(fMs);
}

HRESULT InvalidParameter() {
  QEB_ASSERT(false && "Invalid parameter");
  return E_FAIL;
}

// pszStat must not be null, since a Json::Value cannot be built from a null string; the callers
// check it first.
std::unique_ptr<Json::Value> NewRecord(const char* pszStat, const char* pszType) {
  auto pRecord = std::make_unique<Json::Value>(Json::objectValue);
  (*pRecord)["stat-name"] = pszStat;
  (*pRecord)["type"] = pszType;
  return pRecord;
}

}  // namespace

XQuorlaAnalyticsManager::XQuorlaAnalyticsManager() = default;

// Cancels requests still running, so none outlives the manager uncancelled.
XQuorlaAnalyticsManager::~XQuorlaAnalyticsManager() { Shutdown(); }

// The result becomes the "type" member of a record. AddValue refuses unknown methods beforehand,
// so the empty text does not reach a record from there.
const char* XQuorlaAnalyticsManager::StorageMethodName(uint32_t uMethod) {
  switch (uMethod) {
    case kStorage_Increment:
      return "increment";
    case kStorage_KeepHighest:
      return "keep-highest";
    case kStorage_KeepLowest:
      return "keep-lowest";
    case kStorage_Replace:
      return "replace";
    default:
      return "";
  }
}

// Splits the path at '/': "a/b" gives group "a" and subgroup "b". Empty parts write nothing but
// still count, so "/b" sets only the subgroup. A third part asserts and is stored as "subgroup2".
void XQuorlaAnalyticsManager::AddGroupPath(Json::Value& record, const char* pszGroup) {
  if (pszGroup == nullptr) return;
  int32_t iPart = 0;
  const char* pszPart = pszGroup;
  while (*pszPart != '\0') {
    const char* pszEnd = std::strchr(pszPart, '/');
    const size_t uLength = pszEnd != nullptr ? static_cast<size_t>(pszEnd - pszPart) : std::strlen(pszPart);
    if (uLength > 0) {
      const std::string part(pszPart, uLength);
      if (iPart == 0) {
        record["group"] = part;
      } else if (iPart == 1) {
        record["subgroup"] = part;
      } else {
        QEB_ASSERT(false && "Only one sub-group is currently supported");
        char szName[24];
        std::snprintf(szName, sizeof(szName), "subgroup%d", static_cast<int>(iPart));
        record[szName] = part;
      }
    }
    if (pszEnd == nullptr) break;
    pszPart = pszEnd + 1;
    ++iPart;
  }
}

HRESULT XQuorlaAnalyticsManager::Initialise(QebScript::Datum* pConfig) {
  QEB_ASSERT(pConfig != 0 && "pConfig != 0");
  if (pConfig == nullptr) return E_FAIL;
  QebPtr<QebScript::Datum> pTree;
  // The tree's reference is taken over here, so it is given up on each return below, the failing
  // one included.
  pTree.Attach(pConfig);
  m_Config = XAnalyticsCommon::TakeTargetBlock(pTree.Get(), "Quorla");
  if (!m_Config) return E_FAIL;
  m_Pause.Reset();
  const XAnalyticsBlockKeys keys = XAnalyticsCommon::ReadBlockKeys(m_Config.Get());
  m_strSubPath = keys.strSubPath;
  m_uSendWaitMs = ToMs(keys.fSendWait);
  // The wait counts as already over, so the first batch need not sit through it: with a wait of
  // 30000 ms, a first frame of 16 ms makes 30016, which passes the test in Update.
  m_uElapsedMs = m_uSendWaitMs;
  m_bAddressResolved = false;
  m_bNoAddress = false;
  m_strBaseUrl = "";
  m_bUseRequestSigning = keys.bUseRequestSigning;
  m_uMaxMetricsPerSend = keys.uMaxMetricsPerSend;
  m_bInitialised = true;
  return 0;
}

// Drops what is still queued without sending it. Batches in flight are cancelled and not put back,
// so their statistics are lost as well.
HRESULT XQuorlaAnalyticsManager::Shutdown() {
  m_Queue.clear();
  for (std::unique_ptr<SendRecord>& pSend : m_Sending) Remove(*pSend);
  m_Sending.clear();
  m_Config.Release();
  return 0;
}

HRESULT XQuorlaAnalyticsManager::Pause() {
  m_Pause.Pause();
  return 0;
}

HRESULT XQuorlaAnalyticsManager::Resume() {
  m_Pause.Resume();
  return 0;
}

HRESULT XQuorlaAnalyticsManager::SendHit(uint64_t, QebScript::Datum* pParams) {
  // The reference is consumed even though hits are not supported; the caller must not release it
  // again.
  if (pParams != nullptr) pParams->Release();
  return E_NOTIMPL;
}

HRESULT XQuorlaAnalyticsManager::Flush() {
  // Skips the send wait and the pause check of Update. It only starts the requests; their answers
  // are read by later Updates.
  if (!m_Queue.empty()) SendPending();
  return 0;
}

// --- records -----------------------------------------------------------------

HRESULT XQuorlaAnalyticsManager::Add(uint64_t uClientId, std::unique_ptr<Json::Value> pRecord) {
  if (!m_bInitialised) return E_FAIL;
  // The 0 is the requeue count: a fresh record has not failed yet.
  Enqueue({uClientId, std::move(pRecord), 0});
  return 0;
}

void XQuorlaAnalyticsManager::Enqueue(Record record) {
  // The cap counts queue entries, so a returned batch of many statistics takes one place.
  if (m_Queue.size() >= kMaxQueued) {
    // One line for each run of drops: a service that stays away would
    // otherwise log every statistic.
    if (!m_bDropping)
      QebPrintf("XQuorlaAnalyticsManager: %u statistics are waiting: the oldest are dropped\n",
                static_cast<unsigned>(kMaxQueued));
    m_bDropping = true;
    while (m_Queue.size() >= kMaxQueued) m_Queue.pop_front();
  } else if (m_Queue.size() + 1 < kMaxQueued) {
    // Cleared only once the queue is at least two below the cap. With a cap of 100, a size of 99
    // leaves the flag alone and 98 clears it, so a queue hovering at the cap does not log again
    // and again.
    m_bDropping = false;
  }
  m_Queue.push_back(std::move(record));
}

HRESULT XQuorlaAnalyticsManager::RecordIncrement(uint64_t uClientId, const char* pszStat,
                                                 const char* pszGroup) {
  if (m_uDisabled != 0) return E_FAIL;
  if (pszStat == nullptr) return InvalidParameter();
  // Carries no "value" member, unlike an increment made through AddValue.
  std::unique_ptr<Json::Value> pRecord = NewRecord(pszStat, "increment");
  AddGroupPath(*pRecord, pszGroup);
  return Add(uClientId, std::move(pRecord));
}

HRESULT XQuorlaAnalyticsManager::RecordValues(uint64_t uClientId, const QebScript::Datum* pValues) {
  if (m_uDisabled != 0) return E_FAIL;
  if (pValues == nullptr) return InvalidParameter();
  auto pRecord = std::make_unique<Json::Value>(Json::objectValue);
  // Copies the children as text members, numbers included. No "stat-name" or "type" is added, so
  // pValues must bring them if they are wanted; of two children with the same name the later one
  // wins. pValues is only read, not released.
  for (uint32_t i = 0; i < pValues->GetChildCount(); ++i) {
    const QebScript::Datum* pChild = pValues->GetChild(i);
    const char* pszValue = pChild->GetValueText();
    (*pRecord)[pChild->GetNameText()] = pszValue != nullptr ? pszValue : "";
  }
  return Add(uClientId, std::move(pRecord));
}

HRESULT XQuorlaAnalyticsManager::AddText(uint64_t uClientId, const char* pszMember, const char* pszName,
                                         const char* pszStat, const char* pszGroup, const char* pszText) {
  if (m_uDisabled != 0) return E_FAIL;
  // A null pszMember means a plain statistic. With a member such as "weapon", its name is required
  // too.
  if (pszStat == nullptr || (pszMember != nullptr && pszName == nullptr)) return InvalidParameter();
  std::unique_ptr<Json::Value> pRecord = NewRecord(pszStat, "text");
  (*pRecord)["value"] = pszText != nullptr ? pszText : "";
  if (pszMember != nullptr) (*pRecord)[pszMember] = pszName;
  AddGroupPath(*pRecord, pszGroup);
  return Add(uClientId, std::move(pRecord));
}

HRESULT XQuorlaAnalyticsManager::AddValue(uint64_t uClientId, const char* pszMember, const char* pszName,
                                          const char* pszStat, const char* pszGroup, int32_t iValue,
                                          uint32_t uMethod) {
  if (m_uDisabled != 0) return E_FAIL;
  if (pszStat == nullptr || (pszMember != nullptr && pszName == nullptr)) return InvalidParameter();
  // Relies on kStorage_Replace being the highest method value; a method added after it would be
  // refused here.
  if (uMethod > kStorage_Replace) {
    // A record of no known method would be read by nobody.
    QEB_ASSERT(false && "Unhandled storage method type");
    return E_FAIL;
  }
  // Adding 0 changes nothing, so no record is made and the caller gets E_FAIL. The other methods
  // keep 0, which can be a real lowest or replacing value.
  if (uMethod == kStorage_Increment && iValue == 0) return E_FAIL;
  std::unique_ptr<Json::Value> pRecord = NewRecord(pszStat, StorageMethodName(uMethod));
  (*pRecord)["value"] = iValue;
  if (pszMember != nullptr) (*pRecord)[pszMember] = pszName;
  AddGroupPath(*pRecord, pszGroup);
  return Add(uClientId, std::move(pRecord));
}

HRESULT XQuorlaAnalyticsManager::RecordText(uint64_t uClientId, const char* pszStat, const char* pszGroup,
                                            const char* pszText) {
  // The two nulls leave out the weapon or mission member.
  return AddText(uClientId, nullptr, nullptr, pszStat, pszGroup, pszText);
}

HRESULT XQuorlaAnalyticsManager::RecordValue(uint64_t uClientId, const char* pszStat, const char* pszGroup,
                                             int32_t iValue, uint32_t uMethod) {
  return AddValue(uClientId, nullptr, nullptr, pszStat, pszGroup, iValue, uMethod);
}

HRESULT XQuorlaAnalyticsManager::RecordWeaponText(uint64_t uClientId, const char* pszWeapon,
                                                  const char* pszStat, const char* pszGroup,
                                                  const char* pszText) {
  return AddText(uClientId, "weapon", pszWeapon, pszStat, pszGroup, pszText);
}

HRESULT XQuorlaAnalyticsManager::RecordWeaponValue(uint64_t uClientId, const char* pszWeapon,
                                                   const char* pszStat, const char* pszGroup, int32_t iValue,
                                                   uint32_t uMethod) {
  return AddValue(uClientId, "weapon", pszWeapon, pszStat, pszGroup, iValue, uMethod);
}

HRESULT XQuorlaAnalyticsManager::RecordMissionText(uint64_t uClientId, const char* pszMission,
                                                   const char* pszStat, const char* pszGroup,
                                                   const char* pszText) {
  return AddText(uClientId, "mission", pszMission, pszStat, pszGroup, pszText);
}

HRESULT XQuorlaAnalyticsManager::RecordMissionValue(uint64_t uClientId, const char* pszMission,
                                                    const char* pszStat, const char* pszGroup, int32_t iValue,
                                                    uint32_t uMethod) {
  return AddValue(uClientId, "mission", pszMission, pszStat, pszGroup, iValue, uMethod);
}

// Index 0 is the front of the queue, and indices shift whenever records are sent or dropped. A
// returned batch shows as an array; an index past the end gives an empty string.
std::string XQuorlaAnalyticsManager::GetQueuedJson(uint32_t uIndex) const {
  return uIndex < m_Queue.size() && m_Queue[uIndex].Value ? XHttpStyledJson(*m_Queue[uIndex].Value)
                                                          : std::string();
}

// --- sending -----------------------------------------------------------------

HRESULT XQuorlaAnalyticsManager::Update(float fElapsedSeconds) {
  const uint32_t uStep = ToMs(fElapsedSeconds);
  // Saturates instead of wrapping, since a wrapped counter would look like a recent send and hold
  // the queue back for another full wait.
  m_uElapsedMs = m_uElapsedMs > 0xFFFFFFFFu - uStep ? 0xFFFFFFFFu : m_uElapsedMs + uStep;
  // A pause stops both sending and reading answers, but the clock above keeps running, so a long
  // pause is followed by a send at the first Update after it.
  if (!m_Pause.IsPaused()) {
    if (m_uElapsedMs > m_uSendWaitMs && !m_Queue.empty()) SendPending();
    PollSending();
  }
  // Asked again on each Update until the login knows its addresses, also while paused.
  if (!m_bAddressResolved) ResolveAddress();
  return 0;
}

void XQuorlaAnalyticsManager::ResolveAddress() {
  XHttpManager* pManager = XHttpManager::c_pTheInstance;
  if (pManager == nullptr) return;
  IXHttpLogin* pLogin = pManager->GetLogin(CLSID_XHttpLoginQuorla);
  if (pLogin == nullptr) return;
  const char* pszGame = pLogin->GetGameUrl();
  // A non-empty game URL is the sign that the login has its addresses; only then does an empty
  // analytics URL count as final. In that case m_bNoAddress lets SendPending drain the queue into
  // PostBatch, which drops the batches, instead of keeping records forever.
  if (pszGame != nullptr && *pszGame != '\0') {
    const char* pszAnalytics = pLogin->GetAnalyticsUrl();
    m_strBaseUrl = pszAnalytics != nullptr ? pszAnalytics : "";
    m_bAddressResolved = true;
    if (m_strBaseUrl.IsEmpty()) m_bNoAddress = true;
  }
  pLogin->Release();
}

void XQuorlaAnalyticsManager::SendPending() {
  // Until the address is known the records wait (within the queue's cap):
  // a batch made now could only be dropped.
  if (m_strBaseUrl.IsEmpty() && !m_bNoAddress) return;
  // Each round takes at least one record, because the front one always matches its own client, so
  // the loop ends.
  while (!m_Queue.empty()) {
    Record batch;
    batch.uClientId = m_Queue.front().uClientId;
    batch.Value = std::make_unique<Json::Value>(Json::arrayValue);
    Json::Value& array = *batch.Value;
    std::vector<bool> taken(m_Queue.size(), false);
    // Walks from the newest record back, so at the limit the older ones wait for the next round.
    // With a limit of 2 and the queue A1 B1 A2 A3, the batches are A3 A2, then A1, then B1.
    for (size_t i = m_Queue.size(); i-- > 0;) {
      Record& record = m_Queue[i];
      if (record.uClientId != batch.uClientId) continue;
      taken[i] = true;
      // An array is a batch that came back; its elements are added one by one so that the posted
      // array stays flat.
      if (record.Value && record.Value->isArray()) {
        for (const Json::Value& element : *record.Value) array.append(element);
      } else if (record.Value) {
        array.append(std::move(*record.Value));
      }
      // The batch inherits the highest count among its records, so mixing a failing batch with
      // fresh records does not restart its tries.
      batch.iRequeues = std::max(batch.iRequeues, record.iRequeues);
      // Tested after a whole record is added, so a returned batch can carry the array past the
      // limit, and a limit of 0 still sends one record at a time.
      if (array.size() >= m_uMaxMetricsPerSend) break;
    }
    std::deque<Record> kept;
    for (size_t i = 0; i < m_Queue.size(); ++i)
      if (!taken[i]) kept.push_back(std::move(m_Queue[i]));
    // The records left over keep their order.
    m_Queue.swap(kept);
    PostBatch(std::move(batch));
  }
  // Not reached while the address is unknown, so the elapsed time stays and the next Update tries
  // again.
  m_uElapsedMs = 0;
}

void XQuorlaAnalyticsManager::PostBatch(Record batch) {
  XHttpManager* pManager = XHttpManager::c_pTheInstance;
  // Returning here discards the batch, which is owned by this call; it does not go back to the
  // queue. The same happens below when no request can be created.
  if (m_bNoAddress || m_strBaseUrl.IsEmpty() || pManager == nullptr || batch.uClientId == 0) return;
  QEB_ASSERT(batch.Value != 0 && "sendData is NULL");
  if (!batch.Value) return;
  auto pSend = std::make_unique<SendRecord>();
  pSend->Info.UserId = batch.uClientId;
  pSend->Info.RequestMethod = "POST";
  // No slash is inserted between the parts, so the base URL and sub path must bring their own: sub
  // path "stats/", client 42 and batch 7 end the URL in "stats/42?batch=7".
  pSend->Info.Url.Format("%s%s%" PRIu64 "?batch=%d", m_strBaseUrl.c_str(), m_strSubPath.c_str(),
                         batch.uClientId, m_iBatch);
  // Numbers the tries, not the data: a batch sent again gets a new number.
  ++m_iBatch;
  pSend->Info.Headers->Insert("Content-type", "application/json");
  pSend->Info.Body->SetValueText(XHttpStyledJson(*batch.Value).c_str());
  pSend->Info.Flags = m_bUseRequestSigning ? kHttpFlag_SignBody : 0u;
  pSend->RequestPtr.Attach(pManager->CreateRequest(pSend->Info));
  if (!pSend->RequestPtr) return;
  // Kept for a possible requeue. This has to follow the building of the body, as the move empties
  // batch.
  pSend->Batch = std::move(batch);
  m_Sending.push_back(std::move(pSend));
}

void XQuorlaAnalyticsManager::PollSending() {
  // Runs backwards so that erasing an entry does not shift the ones still to be visited.
  for (size_t i = m_Sending.size(); i-- > 0;) {
    SendRecord* pSend = m_Sending[i].get();
    QEB_ASSERT(pSend != 0 && pSend->RequestPtr != 0 && "m_Sending[i] != 0 && m_Sending[i]->RequestPtr != 0");
    if (pSend == nullptr || !pSend->RequestPtr) {
      m_Sending.erase(m_Sending.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    const int32_t iState = pSend->RequestPtr->GetState();
    if (iState != kHttpState_Completed && iState != kHttpState_Failed) continue;
    // A failed request has no usable status; 0 sends it down the requeue path.
    const int32_t iStatus = iState == kHttpState_Completed ? pSend->RequestPtr->GetStatusCode() : 0;
    // Taken out first, because the erase below destroys the send record that holds it.
    Record batch = std::move(pSend->Batch);
    Remove(*pSend);
    m_Sending.erase(m_Sending.begin() + static_cast<std::ptrdiff_t>(i));
    // Only 200 counts as accepted; other success codes such as 204 are sent again.
    if (iStatus == 200) continue;
    if (iStatus == 401) {
      if (XHttpManager* pManager = XHttpManager::c_pTheInstance) {
        if (IXHttpLogin* pLogin = pManager->GetLogin(CLSID_XHttpLoginQuorla)) {
          // Asks for a new login with the low half of the client id first, then the high half:
          // 0x0000000200000005 gives 5 and 2. The result is not waited for; the batch is requeued
          // either way.
          pLogin->Login(static_cast<uint32_t>(batch.uClientId), static_cast<uint32_t>(batch.uClientId >> 32),
                        nullptr);
          pLogin->Release();
        }
      }
    }
    Requeue(std::move(batch));
  }
}

void XQuorlaAnalyticsManager::Requeue(Record batch) {
  // With a limit of 3, the first try and three more are made; the fourth failure raises the count
  // to 4 and drops the batch. Hence the +1 in the message.
  if (++batch.iRequeues > kMaxRequeues) {
    QebPrintf(
        "XQuorlaAnalyticsManager: a batch of %u statistics was not taken after %d tries: it is dropped\n",
        batch.Value ? static_cast<unsigned>(batch.Value->size()) : 0u, static_cast<int>(kMaxRequeues) + 1);
    return;
  }
  // Joins the back of the queue, where the cap may push out the oldest entries to make room.
  Enqueue(std::move(batch));
}

// Cancels before releasing, as the pointer is needed for the call. The entry itself stays in
// m_Sending, and the caller has to erase it.
void XQuorlaAnalyticsManager::Remove(SendRecord& send) {
  if (send.RequestPtr) send.RequestPtr->Cancel();
  send.RequestPtr.Release();
}
