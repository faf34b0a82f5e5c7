/*
 * Keeps the criteria of each gamer and carries game events to them. Criteria are added first, then
 * InitialiseGamer fixes the queue sizes and closes the record to further additions. SendEvent
 * gives an event to the immediate criteria at once and queues a copy for the deferred ones, which
 * LogicalUpdate delivers in batches, a few gamers per tick. Updates of deferred criteria are also
 * spread over ticks in slices. Saving builds on that: PrepareSave restarts the slices,
 * IsSavePassComplete tells when they have gone round, and WriteChangedStates then stores what
 * changed.
 */
#include "game/progression/CriteriaMan.h"

#include <algorithm>
#include <cstring>

#include "game/frontend/NUI_Cache.h"
#include "game/match/BaseFlowLogic.h"
#include "game/progression/CriteriaFactory.h"
#include "game/progression/MilestoneMan.h"
#include "game/saves/SaveGameHelper.h"
#include "game/tasktree/GameUnit.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xapp/XServiceClass.h"
#include "qeb/xbase/QebAssert.h"

static const QebClassInfo s_CriteriaManInfo = {
    "CriteriaMan", 0, sizeof(CriteriaMan), &CLSID_CriteriaMan, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XServiceClass CriteriaMan::c_class(&s_CriteriaManInfo, &Service::c_class, &QebCreateTracked<CriteriaMan>,
                                   kCategoryService, nullptr);

// -- Event records ----------------------------------------------------------------

CriteriaMan::QueuedEvent::QueuedEvent(uint32_t uStringCapacity)
    : m_uEntries(kMaxScalarValues + std::min(uStringCapacity, kMaxStringValues)) {}

// Makes a record ready for reuse. The event id kNumCriterionEvents marks it as free, and SendEvent
// checks for that mark before it fills the record. m_uEntries is kept, since the string capacity
// belongs to the record and not to the event.
void CriteriaMan::QueuedEvent::Reset() {
  // Only the slots in use are cleared, so this has to run before m_uStringCount is set to zero.
  for (uint32_t u = 0; u < m_uStringCount; ++u) m_aStrings[u] = XString();
  for (CriterionValue& value : m_aValues) {
    if (value.m_eType < CriterionValue::kCVT_bool || value.m_eType > CriterionValue::kCVT_Unset)
      QebAssertFailed("CriteriaMan", __LINE__, "0 && \"Unhandled variable type!\"");
    value = CriterionValue();
  }
  m_eEvent = kNumCriterionEvents;
  m_uScalarCount = 0;
  m_uStringCount = 0;
}

// Gives null both for a slot out of range, including the -1 of a failed AddCriterion, and for a
// slot whose criterion was removed.
Criterion* CriteriaMan::GamerCriteria::Get(int32_t iSlot) const {
  return iSlot >= 0 && static_cast<size_t>(iSlot) < m_Criteria.size() ? m_Criteria[static_cast<size_t>(iSlot)].get()
                                                                      : nullptr;
}

// -- Service ------------------------------------------------------------------------

CriteriaMan::CriteriaMan() {
  // A second instance is reported but still takes over the pointer. The destructor therefore
  // clears it only if it still points at the object being destroyed.
  if (spTheInstance != nullptr) QebAssertFailed("CriteriaMan", __LINE__, "spTheInstance == 0");
  spTheInstance = this;
  static bool s_bNoted = false;
  if (!s_bNoted && CriteriaFactory::GetMakerCount() < Criterion::kNumTypes) {
    s_bNoted = true;
    MatchFlowLog("CriteriaFactory: least form, %u of %u criterion kinds are built: a milestone skips its criteria of "
                 "the other kinds",
                 static_cast<unsigned>(CriteriaFactory::GetMakerCount()), static_cast<unsigned>(Criterion::kNumTypes));
  }
}

CriteriaMan::~CriteriaMan() {
  if (spTheInstance == nullptr) QebAssertFailed("CriteriaMan", __LINE__, "spTheInstance != NULL");
  RemoveAllGamers();
  if (spTheInstance == this) spTheInstance = nullptr;
}

// Leaves an empty window: the next LogicalUpdate serves nobody and only works out the window for
// the tick after it.
void CriteriaMan::ResetUpdateWindow() {
  m_uUpdateFirst = 0;
  m_uUpdateEnd = 0;
}

void CriteriaMan::RemoveAllGamers() {
  for (std::unique_ptr<GamerCriteria>& pRecord : m_Gamers) {
    for (std::unique_ptr<Criterion>& pCriterion : pRecord->m_Criteria) {
      if (!pCriterion) continue;
      // OnRemove is called while the object and its record still exist, and only then is the
      // object deleted.
      pCriterion->OnRemove();
      pCriterion.reset();
    }
    pRecord->m_Queue.clear();
    pRecord->m_Immediate.clear();
    pRecord->m_Deferred.clear();
    pRecord->m_DeferredEvents.clear();
    pRecord.reset();
  }
  m_Gamers.clear();
  ResetUpdateWindow();
}

CriteriaMan::GamerCriteria* CriteriaMan::Find(const QebPlatform::Gamer& gamer) const {
  for (const std::unique_ptr<GamerCriteria>& pRecord : m_Gamers)
    if (pRecord->m_Gamer == gamer) return pRecord.get();
  return nullptr;
}

const CriteriaMan::GamerCriteria* CriteriaMan::FindGamer(const QebPlatform::Gamer& gamer) const { return Find(gamer); }

// -- Criteria -------------------------------------------------------------------------

int32_t CriteriaMan::AddCriterion(const QebPlatform::Gamer& gamer, const XString& strSection, const XString& strOwner,
                                  uint32_t uIndex, const QebScript::Datum* pDatum, int32_t iMissionFilter) {
  // A record is found by its gamer: one without a gamer could never be.
  if (pDatum == nullptr || !gamer.IsValid()) return -1;
  // The first criterion of a gamer creates the record. It stays even if the criterion itself
  // cannot be made below.
  GamerCriteria* pRecord = Find(gamer);
  if (pRecord == nullptr) {
    m_Gamers.push_back(std::make_unique<GamerCriteria>());
    pRecord = m_Gamers.back().get();
    pRecord->m_Gamer = gamer;
  }
  // InitialiseGamer sizes the queue records from the criteria present at that time. A criterion
  // added afterwards could need more string slots than they have, so it is refused.
  if (pRecord->m_bInitialised) return -1;
  const CriterionType eType = Criterion::GetTypeFromName(pDatum->GetNameText());
  std::unique_ptr<Criterion> pCriterion(CriteriaFactory::Create(gamer, uIndex, eType, iMissionFilter));
  if (!pCriterion) return -1;
  // Reuses the first empty slot before growing the list. With slots 0 to 2 and slot 1 removed, the
  // next criterion gets 1. Removal never shifts the others, so the numbers handed out earlier stay
  // valid.
  size_t uSlot = 0;
  while (uSlot < pRecord->m_Criteria.size() && pRecord->m_Criteria[uSlot]) ++uSlot;
  if (uSlot == pRecord->m_Criteria.size()) pRecord->m_Criteria.emplace_back();
  // Kept because pCriterion is empty once it has been moved into the slot.
  Criterion* pAdded = pCriterion.get();
  pRecord->m_Criteria[uSlot] = std::move(pCriterion);
  const bool bImmediate = pAdded->IsImmediate();
  (bImmediate ? pRecord->m_Immediate : pRecord->m_Deferred).push_back(static_cast<uint32_t>(uSlot));
  pAdded->ReadParams(strSection, strOwner, pDatum);
  // The events it takes are asked once its parameters are read.
  if (!bImmediate) pRecord->m_DeferredEvents.push_back(TakenEvents(*pAdded));
  return static_cast<int32_t>(uSlot);
}

void CriteriaMan::InitialiseGamer(const QebPlatform::Gamer& gamer) {
  GamerCriteria* pRecord = Find(gamer);
  if (pRecord == nullptr || pRecord->m_bInitialised) return;
  uint32_t uStrings = 0;
  uint32_t uScalars = 0;
  // Only deferred criteria read from the queue, so only their needs set its size. The largest need
  // counts, not the sum, because all of them read the same record: needs of 1, 0 and 2 strings
  // give 2.
  for (const uint32_t uSlot : pRecord->m_Deferred) {
    const Criterion* pCriterion = pRecord->m_Criteria[uSlot].get();
    uStrings = std::max(uStrings, pCriterion->GetMaxStringValues());
    uScalars = std::max(uScalars, pCriterion->GetMaxScalarValues());
  }
  pRecord->m_uMaxStringValues = std::min(uStrings, kMaxStringValues);
  pRecord->m_uMaxScalarValues = std::min(uScalars, kMaxScalarValues);
  pRecord->m_uMaxValues = pRecord->m_uMaxStringValues + pRecord->m_uMaxScalarValues;
  pRecord->m_Queue.clear();
  pRecord->m_uHead = 0;
  pRecord->m_uQueuedCount = 0;
  for (uint32_t u = 0; u < kEventRecords; ++u)
    pRecord->m_Queue.push_back(std::make_unique<QueuedEvent>(pRecord->m_uMaxStringValues));
  pRecord->m_uPassFirst = 0;
  // The first slice is cut to the list's length, so with fewer deferred criteria than kPassSlice
  // one tick covers them all.
  pRecord->m_uPassEnd = std::min(kPassSlice, static_cast<uint32_t>(pRecord->m_Deferred.size()));
  pRecord->m_bInitialised = true;
}

// Without a matching gamer or criterion both results keep what the caller put in, so they should
// be set beforehand.
void CriteriaMan::GetProgress(const QebPlatform::Gamer& gamer, int32_t iSlot, CriterionValue& rCurrent,
                              CriterionValue& rMaximum) const {
  const GamerCriteria* pRecord = Find(gamer);
  Criterion* pCriterion = pRecord != nullptr ? pRecord->Get(iSlot) : nullptr;
  if (pCriterion == nullptr) return;
  const MilestoneMan* pMilestones = MilestoneMan::GetInstance();
  // The refresh comes before the read so that the values handed out already reflect it.
  if (pMilestones != nullptr && pMilestones->IsServerDataBlockRaised()) pCriterion->RefreshProgress();
  pCriterion->GetProgress(rCurrent, rMaximum);
}

bool CriteriaMan::IsComplete(const QebPlatform::Gamer& gamer, int32_t iSlot, bool bNewlyOnly) const {
  const GamerCriteria* pRecord = Find(gamer);
  const Criterion* pCriterion = pRecord != nullptr ? pRecord->Get(iSlot) : nullptr;
  return pCriterion != nullptr && pCriterion->IsComplete(bNewlyOnly);
}

void CriteriaMan::RemoveCriterion(const QebPlatform::Gamer& gamer, int32_t iSlot) {
  GamerCriteria* pRecord = Find(gamer);
  Criterion* pCriterion = pRecord != nullptr ? pRecord->Get(iSlot) : nullptr;
  if (pCriterion == nullptr) return;
  if (pCriterion->IsImmediate()) {
    std::vector<uint32_t>& list = pRecord->m_Immediate;
    list.erase(std::remove(list.begin(), list.end(), static_cast<uint32_t>(iSlot)), list.end());
  } else {
    // A slot is listed once: its events' entry goes with it.
    std::vector<uint32_t>& list = pRecord->m_Deferred;
    const auto it = std::find(list.begin(), list.end(), static_cast<uint32_t>(iSlot));
    if (it != list.end()) {
      // m_DeferredEvents runs parallel to m_Deferred, so the same position is erased in both. The
      // offset is taken before list.erase, which makes the iterator invalid.
      pRecord->m_DeferredEvents.erase(pRecord->m_DeferredEvents.begin() + (it - list.begin()));
      list.erase(it);
    }
  }
  // The pass window keeps to the shorter list.
  const uint32_t uDeferred = static_cast<uint32_t>(pRecord->m_Deferred.size());
  // If the shorter list ends at or before the start of the window, the pass goes back to the
  // front; otherwise only the end is pulled in.
  if (pRecord->m_uPassFirst >= uDeferred) pRecord->m_uPassFirst = 0;
  pRecord->m_uPassEnd = std::min(pRecord->m_uPassFirst + kPassSlice, uDeferred);
  pCriterion->OnRemove();
  // The slot is emptied and not erased, which keeps the other slot numbers valid and lets
  // AddCriterion fill it again.
  pRecord->m_Criteria[static_cast<size_t>(iSlot)].reset();
}

// -- Events ----------------------------------------------------------------------------

CriteriaMan::QueuedEvent& CriteriaMan::TakeRecord(GamerCriteria& record) {
  // Positions count from the head, so the one at m_uQueuedCount is the first free record. The
  // caller raises the count after filling it.
  if (record.m_uQueuedCount < record.m_Queue.size()) return record.At(record.m_uQueuedCount);
  // Every record waits: put the ring in order and add one at its end.
  std::rotate(record.m_Queue.begin(), record.m_Queue.begin() + record.m_uHead, record.m_Queue.end());
  // After the rotation the oldest event is at index 0. With head 2 in a ring of 4, the order 2, 3,
  // 0, 1 becomes 0 to 3, and the new record follows at 4, which is where the count points.
  record.m_uHead = 0;
  record.m_Queue.push_back(std::make_unique<QueuedEvent>(record.m_uMaxStringValues));
  return *record.m_Queue.back();
}

void CriteriaMan::SendEvent(const QebPlatform::Gamer& gamer, uint32_t uEvent, const CriterionValue* pValues,
                            uint32_t uCount) {
  GamerCriteria* pRecord = Find(gamer);
  if (pRecord == nullptr) return;
  if (pValues == nullptr) uCount = 0;
  // Before initialisation nothing is delivered from the queue: only the
  // immediate criteria see the event.
  if (pRecord->m_bInitialised && pRecord->m_uQueuedCount >= kMaxQueuedEvents) {
    // The flag limits this to one report per record. The event is lost for the deferred criteria,
    // while the immediate ones still get it below.
    if (!pRecord->m_bQueueFullReported)
      QebAssertFailed("CriteriaMan", __LINE__, "m_uQueuedCount < kMaxQueuedEvents && \"Criterion events dropped!\"");
    pRecord->m_bQueueFullReported = true;
  } else if (pRecord->m_bInitialised) {
    QueuedEvent& rEvent = TakeRecord(*pRecord);
    if (rEvent.m_eEvent != kNumCriterionEvents) {
      QebAssertFailed("CriteriaMan", __LINE__,
                      "m_eEvent == Criterion::kNumCriterionEvents && \"Event has not been reset!\"");
      rEvent.Reset();
    }
    rEvent.m_eEvent = uEvent;
    // The inverse of the sum in the QueuedEvent constructor: what lies beyond the scalar entries
    // is room for strings.
    const uint32_t uStringSlots = rEvent.m_uEntries - kMaxScalarValues;
    for (uint32_t u = 0; u < uCount; ++u) {
      const CriterionValue& value = pValues[u];
      const int32_t eType = value.m_eType;
      if (eType == CriterionValue::kCVT_xstringP) {
        // A value too many is reported and skipped, and the remaining values are still stored.
        if (rEvent.m_uStringCount >= uStringSlots) {
          QebAssertFailed("CriteriaMan", __LINE__, "uStringCount < uStringSlots && \"Too many event values!\"");
          continue;
        }
        const uint32_t uSlot = rEvent.m_uStringCount++;
        if (value.m_pValue != nullptr) rEvent.m_aStrings[uSlot] = *static_cast<const XString*>(value.m_pValue);
        // Scalars fill the entries from 0 and strings those from kMaxScalarValues, whatever order
        // they came in. A number, a string and a number end up at 0, kMaxScalarValues and 1. The
        // entry points at the record's own string, since the sender's values may be gone by
        // delivery.
        rEvent.m_aValues[kMaxScalarValues + uSlot] = {eType, &rEvent.m_aStrings[uSlot]};
        continue;
      }
      if (rEvent.m_uScalarCount >= kMaxScalarValues) {
        QebAssertFailed("CriteriaMan", __LINE__, "uScalarCount < kMaxScalarValues && \"Too many event values!\"");
        continue;
      }
      const uint32_t uSlot = rEvent.m_uScalarCount++;
      QueuedEvent::Scalar& rScalar = rEvent.m_aScalars[uSlot];
      // Cleared first, so a uint32 sent with a null pointer reads as 0 and not as a leftover of an
      // earlier event.
      rScalar.u = 0;
      switch (eType) {
        case CriterionValue::kCVT_bool:
          if (value.m_pValue != nullptr) rScalar.b = *static_cast<const bool*>(value.m_pValue);
          break;
        case CriterionValue::kCVT_uint32:
          if (value.m_pValue != nullptr) std::memcpy(&rScalar.u, value.m_pValue, sizeof(uint32_t));
          break;
        case CriterionValue::kCVT_float32:
          if (value.m_pValue != nullptr) std::memcpy(&rScalar.f, value.m_pValue, sizeof(float));
          break;
        default:
          // Another type keeps its type and points at the first slot.
          QebAssertFailed("CriteriaMan", __LINE__, "0 && \"Unhandled variable type!\"");
          rEvent.m_aValues[uSlot] = {eType, &rEvent.m_aScalars[0]};
          continue;
      }
      rEvent.m_aValues[uSlot] = {eType, &rScalar};
    }
    ++pRecord->m_uQueuedCount;
  }
  // Immediate criteria see the sender's own array in its original order, and its pointers need to
  // be valid only during this call.
  const CriterionValues values(pValues, uCount);
  for (size_t u = 0; u < pRecord->m_Immediate.size(); ++u)
    if (Criterion* pCriterion = pRecord->Get(static_cast<int32_t>(pRecord->m_Immediate[u]));
        pCriterion != nullptr && Criterion::TakesEvent(TakenEvents(*pCriterion), uEvent))
      pCriterion->Receive(uEvent, values);
}

// A filter of -1 accepts any mission; other values must equal the mission number exactly.
bool CriteriaMan::PassesFilter(const Criterion& criterion, uint32_t uMission) {
  const int32_t iFilter = criterion.GetMissionFilter();
  return iFilter == -1 || static_cast<uint32_t>(iFilter) == uMission;
}

void CriteriaMan::Deliver(GamerCriteria& record, uint32_t uMission) {
  // Events beyond kEventsPerTick stay queued in order for the next time this record is served.
  const uint32_t uCount = std::min(record.m_uQueuedCount, kEventsPerTick);
  if (uCount == 0) return;
  std::array<const QueuedEvent*, kEventsPerTick> apBatch;
  uint32_t uBatchEvents = 0;  // the ids of the table the batch holds
  bool bBeyondTable = false;  // and whether it holds one beyond
  for (uint32_t n = 0; n < uCount; ++n) {
    // The batch holds addresses of records, not ring positions. An event sent during delivery may
    // make TakeRecord rotate the ring, but that moves only the owning pointers and leaves the
    // records where they are.
    apBatch[n] = &record.At(n);
    uBatchEvents |= Criterion::EventBit(apBatch[n]->m_eEvent);
    bBeyondTable = bBeyondTable || apBatch[n]->m_eEvent >= kNumCriterionEvents;
  }
  // The receivers stay the same for the whole delivery: no criterion comes
  // or goes while events are handed out. One that takes none of the
  // batch's events is passed over whole.
  record.m_Receivers.clear();
  for (size_t u = 0; u < record.m_Deferred.size(); ++u) {
    const uint32_t uMask = record.m_DeferredEvents[u];
    // Ids beyond the table cannot be matched by the joined bits, so a batch with one of them is
    // offered to criteria that take all events. The exact test for each event follows in the
    // delivery loop.
    if ((uMask & uBatchEvents) == 0 && !(bBeyondTable && uMask == Criterion::kAllEvents)) continue;
    Criterion* pCriterion = record.Get(static_cast<int32_t>(record.m_Deferred[u]));
    if (pCriterion != nullptr && PassesFilter(*pCriterion, uMission)) record.m_Receivers.push_back({pCriterion, uMask});
  }
  // Criteria share nothing while they take events, so each receiver takes
  // the whole batch in posting order before the next one starts: every
  // criterion ends as it would event by event, and its object and its
  // kind's code stay at hand for the batch. Every receiver reads all of
  // the record's entries, through a view it cannot change.
  for (const GamerCriteria::Receiver& receiver : record.m_Receivers)
    for (uint32_t n = 0; n < uCount; ++n)
      if (Criterion::TakesEvent(receiver.uEventMask, apBatch[n]->m_eEvent))
        receiver.pCriterion->Receive(apBatch[n]->m_eEvent, apBatch[n]->GetValues());
  for (uint32_t n = 0; n < uCount; ++n) {
    // Position 0 is a different record each round because the head moves on. In a ring of 4 with
    // head 3, the next head is (3 + 1) % 4 = 0. Records are reset only now, since the receivers
    // were reading from them.
    record.At(0).Reset();
    // The front record becomes the last free one.
    record.m_uHead = (record.m_uHead + 1) % static_cast<uint32_t>(record.m_Queue.size());
    --record.m_uQueuedCount;
  }
}

void CriteriaMan::ServeRecord(GamerCriteria& record, float fTime) {
  const NUI_Cache* pCache = NUI_Cache::GetInstance();
  // Only the low 16 bits of the mission id are compared with the filters. Without a cache the
  // mission is 0.
  const uint32_t uMission = pCache != nullptr ? (pCache->GetCurrentMissionID() & 0xFFFFu) : 0u;
  // Delivery comes before the updates, so a criterion updated in this tick already knows the
  // events of the batch.
  Deliver(record, uMission);
  for (size_t u = 0; u < record.m_Immediate.size(); ++u) {
    Criterion* pCriterion = record.Get(static_cast<int32_t>(record.m_Immediate[u]));
    if (pCriterion != nullptr && PassesFilter(*pCriterion, uMission)) pCriterion->Update(fTime);
  }
  const uint32_t uDeferred = static_cast<uint32_t>(record.m_Deferred.size());
  for (uint32_t u = record.m_uPassFirst; u < record.m_uPassEnd && u < record.m_Deferred.size(); ++u)
    if (Criterion* pCriterion = record.Get(static_cast<int32_t>(record.m_Deferred[u]))) pCriterion->Update(fTime);
  record.m_uPassFirst += kPassSlice;
  // The pass is complete once its start moves past the last deferred criterion. With a slice of n
  // and 2n + 1 criteria that takes three calls; with none, the first call completes it.
  if (record.m_uPassFirst >= uDeferred) {
    record.m_uPassFirst = 0;
    record.m_bPassComplete = true;
  }
  record.m_uPassEnd = std::min(record.m_uPassFirst + kPassSlice, uDeferred);
}

// Serves one window of kRecordsPerTick gamers and then moves it on, so with many gamers each waits
// several ticks for its events.
float CriteriaMan::LogicalUpdate(float fTime) {
  for (uint32_t u = m_uUpdateFirst; u < m_uUpdateEnd && u < m_Gamers.size(); ++u) {
    GamerCriteria& record = *m_Gamers[u];
    if (record.m_bInitialised) ServeRecord(record, fTime);
  }
  if (MilestoneMan* pMilestones = MilestoneMan::GetInstance();
      pMilestones != nullptr && pMilestones->IsServerDataBlockRaised())
    pMilestones->SetCriteriaRefreshed();
  const uint32_t uRecords = static_cast<uint32_t>(m_Gamers.size());
  m_uUpdateFirst += kRecordsPerTick;
  // Past the last record the window starts again at the first. Its end is cut to the number of
  // records, so the last window may be shorter.
  if (m_uUpdateFirst >= uRecords) m_uUpdateFirst = 0;
  m_uUpdateEnd = std::min(m_uUpdateFirst + kRecordsPerTick, uRecords);
  return 1.0f / 60.0f;
}

// -- Saving ---------------------------------------------------------------------------

void CriteriaMan::PrepareSave() {
  // A record that is not initialised is never served: it would hold the
  // save back for ever.
  for (std::unique_ptr<GamerCriteria>& pRecord : m_Gamers) {
    if (!pRecord->m_bInitialised) continue;
    // Starting again at 0 makes the pass cover each deferred criterion once more before the save,
    // whatever point the running pass had reached.
    pRecord->m_uPassFirst = 0;
    pRecord->m_uPassEnd = std::min(kPassSlice, static_cast<uint32_t>(pRecord->m_Deferred.size()));
    pRecord->m_bPassComplete = false;
  }
}

bool CriteriaMan::IsSavePassComplete() const {
  // One unfinished record is enough to hold the save back. With no gamers the answer is true at
  // once.
  for (const std::unique_ptr<GamerCriteria>& pRecord : m_Gamers)
    if (!pRecord->m_bPassComplete) return false;
  return true;
}

void CriteriaMan::WriteChangedStates() {
  for (std::unique_ptr<GamerCriteria>& pRecord : m_Gamers) {
    // One batch per gamer, made from that gamer's code, lives until all of its criteria are
    // written.
    SaveGameHelper::MainDataBatch batch(pRecord->m_Gamer.GetCode());
    for (std::unique_ptr<Criterion>& pCriterion : pRecord->m_Criteria) {
      if (!pCriterion || !pCriterion->IsChanged()) continue;
      pCriterion->WriteState();
      // Cleared after the write, so the next save skips this criterion unless it changes again.
      pCriterion->ClearChanged();
    }
  }
}
