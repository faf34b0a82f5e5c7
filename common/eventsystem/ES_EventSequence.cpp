/*
 * Runs a list of events as a script, one position at a time, and saves, loads and rewinds it.
 * Update checks whether the current event listens to the raised type, then activates and executes
 * its function; on completion it records the move, takes the new position and, for chaining
 * functions, goes on in the same call. A position at or past the event count means idle. Position
 * and history are plain numbers, so edits to the list can change which event they name. The event
 * pool must be initialised before AddEvent can hand out ids.
 */
#include "common/eventsystem/ES_EventSequence.h"

#include <json/json.h>

#include <algorithm>
#include <cstdio>

#include "common/eventsystem/ES_BaseFunction.h"
#include "common/eventsystem/ES_DebugTextTarget.h"
#include "common/eventsystem/ES_EntityManager.h"
#include "common/eventsystem/ES_EventBase.h"
#include "common/eventsystem/ES_System.h"
#include "common/worldsystem/WS_System.h"
#include "common/worldsystem/WS_Report.h"
#include "qeb/xbase/QebAssert.h"

namespace ES_EventSequenceFiles {

constexpr const char* kSourceFile = "ES_EventSequence";
// Moves recorded later than this are not real times.
constexpr float kLatestHistoryTime = 100000000.0f;

// In these two run modes loaded functions also take ids of their own; otherwise they depend on
// what was stored.
bool AcquiresIDsOnLoad() {
  const int32_t iMode = WS_System::GetInstance()->GetRunMode();
  return iMode == WS_System::WS_MODE_EDITOR || iMode == WS_System::WS_MODE_BOTH;
}

}  // namespace ES_EventSequenceFiles

ES_EventSequence::ES_EventSequence(const XString& strName) : m_Name(strName) {
  Clear();
  if (!m_EventUIDs.Initialise(kMaxEvents, false)) WSRML_InternalError("Cannot initialise Event sequence UID");
}

ES_EventSequence::~ES_EventSequence() = default;

void ES_EventSequence::ClearHistory() {
  for (ES_HistoryEntry& rEntry : m_History) rEntry = ES_HistoryEntry();
  m_HistoryIndex = 0;
}

// Leaves the pool released, so a caller that goes on to add events must initialise it again, as
// the constructor and Reinitialise do.
void ES_EventSequence::Clear() {
  m_EventUIDs.Free();
  m_Position = 0;
  ClearHistory();
  m_bPaused = false;
  m_Events.clear();
}

bool ES_EventSequence::Reinitialise() {
  Clear();
  if (!m_EventUIDs.Initialise(kMaxEvents, false)) {
    WSRML_InternalError("Cannot initialise Event sequence UID");
    return false;
  }
  return true;
}

void ES_EventSequence::Record(float fTime) {
  // The paused field of the entry is left as it was.
  m_History[m_HistoryIndex].fTime = fTime;
  m_History[m_HistoryIndex].uPosition = m_Position;
  // Ring buffer: after slot 24 comes (24 + 1) % 25 = 0, which overwrites the oldest move.
  m_HistoryIndex = (m_HistoryIndex + 1) % kHistorySize;
}

void ES_EventSequence::Update(float fTime, int32_t iEventType) {
  Update(fTime, iEventType, ES_System::GetInstance()->IsUpdateEnabled());
}

void ES_EventSequence::Update(float fTime, int32_t iEventType, bool bUpdateEnabled) {
  if (m_bPaused) return;
  for (uint32_t uStep = 0; uStep < kMaxStepsPerUpdate; ++uStep) {
    if (m_Position >= m_Events.size()) return;  // idle
    const ES_EventBase& rEvent = *m_Events[m_Position];
    // Used again after Execute returns, so Execute must not remove this event from the sequence.
    ES_BaseFunction* pFunction = rEvent.GetFunction();
    if (!pFunction) return;
    const bool bEveryUpdate = pFunction->RunsEveryUpdate();
    // A function that runs every update answers to type 4 as well as its event's own: with an
    // event of type 2 it passes for 2 and 4, while an ordinary one passes for 2 alone.
    if (rEvent.GetEventType() != iEventType && !(bEveryUpdate && iEventType == ES_EVENT_EVERY_UPDATE)) return;
    if (!pFunction->IsActive()) pFunction->Activate();
    // Checked after Activate, so a function can already be active while updates are off; it
    // executes once they are on again.
    if ((rEvent.GetEventType() == ES_EVENT_EVERY_UPDATE || bEveryUpdate) && !bUpdateEnabled) return;
    // Not done yet: the same event runs again on the next matching call.
    if (!pFunction->Execute()) return;
    // Level scripts are read from the log: each completed step, in order.
    // Functions that run on every update complete each time and say nothing.
    if (!bEveryUpdate)
      WS_Report(20, "ES_EventSequence: [%s] event %u \"%s\" completed at %.2f s", m_Name.c_str(), m_Position,
                pFunction->GetFunctionName().c_str(), static_cast<double>(fTime));
    // Asked before Deactivate, since an override of that may change the state the answer comes
    // from.
    int32_t iNext = pFunction->GetJumpIndex();
    pFunction->Deactivate();
    // At position 3, -1 becomes 4; on the last event this gives the event count, which is idle.
    if (iNext == -1) iNext = static_cast<int32_t>(m_Position) + 1;
    Record(fTime);
    // Jump targets are not checked: one beyond the events leaves it idle.
    m_Position = static_cast<uint32_t>(iNext);
    // A chained event gets the same time and type, so it runs now only if it passes the type check
    // above too.
    if (!pFunction->ChainsNext()) return;
  }
}

ES_EventBase* ES_EventSequence::AddEvent(std::unique_ptr<ES_BaseFunction> pFunction) {
  QEB_ASSERT(pFunction != nullptr && "pBaseFunction!=0");
  if (!pFunction) return nullptr;
  auto pEvent = std::make_unique<ES_EventBase>(std::move(pFunction));
  uint16_t uIndex = 0;
  const bool bPool = m_EventUIDs.GetCapacity() != 0;
  if (!bPool) QebAssertFailed(ES_EventSequenceFiles::kSourceFile, __LINE__, "uid.IsInitialised()");
  if (bPool) {
    const int32_t iIndex = m_EventUIDs.AllocateUniqueID();
    if (iIndex <= 0) QebAssertFailed(ES_EventSequenceFiles::kSourceFile, __LINE__, "theIndex != XIDIndexNULL");
    // Without a positive index the event is still appended, with index 0, which RemoveEvent takes
    // as nothing to free.
    if (iIndex > 0) uIndex = static_cast<uint16_t>(iIndex);
  }
  pEvent->SetID(XID(ES_Types::ES_TYPE_EVENT, uIndex));
  pEvent->AcquireFunctionIDs();
  m_Events.push_back(std::move(pEvent));
  return m_Events.back().get();
}

void ES_EventSequence::RemoveEvent(XID id) {
  const auto it = std::find_if(m_Events.begin(), m_Events.end(),
                               [id](const std::unique_ptr<ES_EventBase>& p) { return p->GetID() == id; });
  if (it != m_Events.end()) RemoveEvent(it->get());
}

void ES_EventSequence::RemoveEvent(const ES_EventBase* pEvent) {
  const auto it = std::find_if(m_Events.begin(), m_Events.end(),
                               [pEvent](const std::unique_ptr<ES_EventBase>& p) { return p.get() == pEvent; });
  if (it == m_Events.end()) return;
  // Read before the erase, which destroys the event together with its function.
  const uint16_t uIndex = (*it)->GetID().GetIndex();
  if (uIndex != 0 && m_EventUIDs.GetCapacity() != 0) m_EventUIDs.FreeUniqueID(uIndex);
  m_Events.erase(it);
}

void ES_EventSequence::SwapEvents(uint32_t uA, uint32_t uB) {
  if (uA >= m_Events.size() || uB >= m_Events.size()) return;
  std::swap(m_Events[uA], m_Events[uB]);
}

ES_EventBase* ES_EventSequence::GetEvent(uint32_t uPosition) const {
  return uPosition < m_Events.size() ? m_Events[uPosition].get() : nullptr;
}

void ES_EventSequence::Reset() {
  // Must come before the position is zeroed, or the first event's function would be reset instead.
  if (m_Position < m_Events.size()) m_Events[m_Position]->ResetFunction();
  m_Position = 0;
  ClearHistory();
  m_bPaused = false;
}

void ES_EventSequence::SetPosition(float fTime, uint32_t uPosition) {
  Record(fTime);
  m_Position = uPosition;
}

void ES_EventSequence::Rewind(float fTime) {
  // Each entry holds the position that was left, so this resets the functions whose events were
  // left after fTime.
  for (const ES_HistoryEntry& rEntry : m_History)
    if (rEntry.fTime > fTime && rEntry.uPosition < m_Events.size()) m_Events[rEntry.uPosition]->ResetFunction();
  uint32_t uEarliest = kHistorySize;
  // The earliest later move tells where the sequence stood at fTime. With moves from 0 at 10 s,
  // from 1 at 12 s and from 2 at 15 s, Rewind(11) picks the 12 s entry and returns to position 1.
  for (uint32_t i = 0; i < kHistorySize; ++i) {
    const ES_HistoryEntry& rEntry = m_History[i];
    // Unused slots hold time 0 and drop out for any fTime from 0 up.
    if (rEntry.fTime <= fTime || rEntry.fTime >= ES_EventSequenceFiles::kLatestHistoryTime) continue;
    if (uEarliest == kHistorySize || rEntry.fTime < m_History[uEarliest].fTime) uEarliest = i;
  }
  if (uEarliest == kHistorySize) return;
  m_HistoryIndex = uEarliest;
  m_Position = m_History[uEarliest].uPosition;
  m_bPaused = m_History[uEarliest].bPaused;
}

XString ES_EventSequence::GetDebugText() const {
  XString strText;
  if (m_Position < m_Events.size())
    strText.Format("[%i] %s", static_cast<int32_t>(m_Position), m_Events[m_Position]->GetName());
  else
    strText = "Idle";
  if (m_bPaused) strText.AppendFormat(" - %s", "PAUSED");
  return strText;
}

void ES_EventSequence::RenderDebug(float fX, float fY, ES_DebugTextTarget& rTarget) const {
  static constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  const XString strText = GetDebugText();
  rTarget.ResetFont();
  rTarget.QueueText(fX, fY, kWhite, strText.c_str());
}

bool ES_EventSequence::SerialiserOut(Json::Value& s) const {
  XIDBase::SerialiserOut(s);
  Json::Value& q = s["ES_EventSequence"];
  q["EventCount"] = static_cast<Json::Int>(m_Events.size());
  char szKey[32];
  for (size_t i = 0; i < m_Events.size(); ++i) {
    std::snprintf(szKey, sizeof(szKey), "Event[%d]", static_cast<int32_t>(i));
    Json::Value& e = q[szKey];
    m_Events[i]->SerialiserOut(e);
    const ES_BaseFunction* pFunction = m_Events[i]->GetFunction();
    if (!pFunction) {
      QebAssertFailed(ES_EventSequenceFiles::kSourceFile, __LINE__, "pBaseFunc");
      continue;
    }
    // Type and index identify the function's class for the registry; loading needs them to create
    // the function before its arguments can be read.
    e["Type"] = static_cast<Json::Int>(pFunction->GetID().GetType());
    e["Index"] = static_cast<Json::Int>(pFunction->GetID().GetIndex());
  }
  return true;
}

bool ES_EventSequence::SerialiserIn(const Json::Value& s) {
  ES_JsonDocument document;
  document.Assign(s);
  return SerialiserIn(document.GetRoot());
}

bool ES_EventSequence::SerialiserIn(const ES_JsonDocument::Node& s) {
  using ES_EventSequenceFiles::kSourceFile;
  XIDBase::SerialiserIn(s);
  Reinitialise();
  const ES_JsonDocument::Node& q = s.GetMember("ES_EventSequence");
  // No more events than the event pool can name.
  const uint32_t uCount = std::min(q.GetMember("EventCount").AsU32(0), kMaxEvents);
  ES_AvatarRegistrySystem& rRegistry = ES_System::GetInstance()->GetAvatarRegistry();
  const bool bAcquireIDs = ES_EventSequenceFiles::AcquiresIDsOnLoad();
  const std::vector<const ES_JsonDocument::Node*> events = q.GetIndexedMembers("Event", uCount);
  for (uint32_t j = 0; j < uCount; ++j) {
    const ES_JsonDocument::Node& e = *events[j];
    const uint16_t uType = static_cast<uint16_t>(e.GetMember("Type").AsI32(0));
    if (uType == 0) QebAssertFailed(kSourceFile, __LINE__, "evType!=0");
    const uint16_t uIndex = static_cast<uint16_t>(e.GetMember("Index").AsI32(0));
    if (uIndex == 0) QebAssertFailed(kSourceFile, __LINE__, "evIndex!=0");
    // Type 14006 with index 1, for example, asks for a Jump, whose arguments are filled in further
    // down.
    std::unique_ptr<ES_BaseFunction> pFunction = rRegistry.CreateFunction(uType, uIndex);
    if (!pFunction) {
      // An event cannot stand without its function: the entry is dropped.
      QebAssertFailed(kSourceFile, __LINE__, "pBaseFunction!=0");
      continue;
    }
    auto pEvent = std::make_unique<ES_EventBase>(std::move(pFunction));
    // Precedes SerialiserIn so that stored arguments overwrite ids taken here, not the other way
    // round.
    if (bAcquireIDs) pEvent->AcquireFunctionIDs();
    pEvent->SerialiserIn(e);
    m_Events.push_back(std::move(pEvent));
  }
  return true;
}
