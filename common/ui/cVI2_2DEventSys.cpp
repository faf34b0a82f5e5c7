/*
 * Keeps an item's events in a table indexed by event type and steps them together. Events come
 * from GetOrCreateEvent, CopyEvents or LoadJSON; StartEvent or SetEventState makes one active, and
 * UpdateEvents then drives the active ones until they finish or are stopped. The table owns its
 * events, so a slot is freed before a new event takes it. Slot 0 is never filled, as the methods
 * that create events refuse type 0.
 */
#include "common/ui/cVI2_2DEventSys.h"

#include <json/json.h>

#include <string>

#include "common/ui/cVI2_2DAni.h"
#include "common/ui/cVI2_JsonRead.h"
#include "common/ui/cVUZ_Report.h"
#include "qeb/xbase/QebAssert.h"

cVI2_2DEventSys::cVI2_2DEventSys(cVI2_2DP* pOwner) : m_pOwner(pOwner) {}

cVI2_2DEventSys::~cVI2_2DEventSys() { Clear(); }

cVI2_2DEvent* cVI2_2DEventSys::HandlerGet(int32_t iType) const {
  return (iType >= 0 && iType < kSlots) ? m_pEvents[iType] : nullptr;
}

cVI2_2DEvent* cVI2_2DEventSys::GetOrCreateEvent(int32_t iType) {
  if (iType <= 0 || iType >= kSlots) return nullptr;
  if (!m_pEvents[iType]) m_pEvents[iType] = new cVI2_2DEvent(m_pOwner, static_cast<uint32_t>(iType));
  return m_pEvents[iType];
}

void cVI2_2DEventSys::DeleteEvent(int32_t iType) {
  if (iType <= 0 || iType >= kSlots) return;
  delete m_pEvents[iType];
  m_pEvents[iType] = nullptr;
}

void cVI2_2DEventSys::Clear() {
  for (cVI2_2DEvent*& pEvent : m_pEvents) {
    delete pEvent;
    pEvent = nullptr;
  }
}

// Slots empty in the source keep what they hold here, and so does a slot whose clone fails.
// Copying onto itself is refused: the clones start inactive, so running events would stop.
void cVI2_2DEventSys::CopyEvents(const cVI2_2DEventSys& source) {
  if (&source == this) return;
  for (int32_t i = 0; i < kSlots; ++i) {
    if (!source.m_pEvents[i]) continue;
    cVI2_2DEvent* pClone = source.m_pEvents[i]->Clone();
    QEB_ASSERT(pClone && "clone_event");
    if (!pClone) continue;
    pClone->SetOwner(m_pOwner);
    // A slot that holds an event already keeps the copy in its place.
    delete m_pEvents[i];
    m_pEvents[i] = pClone;
  }
}

// Stops at the first event that finishes, so if types 2 and 7 both run and 2 finishes, 7 gets its
// step only in the next call. Otherwise the answer is that of the last event stepped, and an error
// from an earlier one does not show in it.
int32_t cVI2_2DEventSys::UpdateEvents(float fStep) {
  int32_t iResult = VI2ANI_RESULT_CONTINUE;
  for (cVI2_2DEvent* pEvent : m_pEvents) {
    if (!pEvent || !pEvent->IsActive() || pEvent->IsPaused()) continue;
    iResult = pEvent->Update(fStep);
    if (iResult == VI2ANI_RESULT_ABORT) return iResult;
  }
  return iResult;
}

void cVI2_2DEventSys::StartEvent(float fTime, int32_t iType) {
  if (iType <= 0 || iType >= kSlots || !m_pEvents[iType]) return;
  // Both times are set alike, so commands that end at or before fTime are left out. The paused
  // flag is not touched: a paused event becomes active but is not stepped.
  if (fTime != kKeepTime) m_pEvents[iType]->SetTimes(fTime, fTime);
  m_pEvents[iType]->SetActive(true);
}

// Mode 1 activates, mode 2 deactivates and other modes set only the times. kKeepTime has no
// special meaning here and would be stored as a time.
void cVI2_2DEventSys::SetEventState(float fTime, int32_t iType, int32_t iMode) {
  cVI2_2DEvent* pEvent = HandlerGet(iType);
  if (!pEvent) return;
  if (iMode == 1) pEvent->SetActive(true);
  if (iMode == 2) pEvent->SetActive(false);
  pEvent->SetTimes(fTime, fTime);
}

void cVI2_2DEventSys::StopAll() {
  for (cVI2_2DEvent* pEvent : m_pEvents) {
    if (!pEvent) continue;
    pEvent->StopAndRewind();
    for (cVI2_2DAni* pCommand : pEvent->GetCommands()) pCommand->Stop();
  }
}

// Unlike StopAll it also lifts the pause, so a later StartEvent gets the events stepping again.
void cVI2_2DEventSys::ResetAll() {
  for (cVI2_2DEvent* pEvent : m_pEvents) {
    if (!pEvent) continue;
    pEvent->StopAndRewind();
    pEvent->SetPaused(false);
    for (cVI2_2DAni* pCommand : pEvent->GetCommands()) pCommand->Stop();
  }
}

void cVI2_2DEventSys::SnapEvent(int32_t iType) {
  cVI2_2DEvent* pEvent = HandlerGet(iType);
  if (!pEvent) return;
  // The window from 0 to 2 takes in commands that start by 2 and end after 0. If the commands just
  // answer CONTINUE, Update rewinds an event of length 2 or less and leaves a longer one at time
  // 4.
  pEvent->SetTimes(2.0f, 0.0f);
  pEvent->Update(2.0f);
}

void cVI2_2DEventSys::SetAllTimes(float fValue) {
  for (cVI2_2DEvent* pEvent : m_pEvents)
    if (pEvent) pEvent->SetTimes(fValue, fValue);
}

float cVI2_2DEventSys::GetViewedPos(int32_t iType) const {
  const cVI2_2DEvent* pEvent = HandlerGet(iType);
  return pEvent ? pEvent->GetViewedPos() : 0.0f;
}

void cVI2_2DEventSys::SetViewedPos(float fValue, int32_t iType) {
  if (cVI2_2DEvent* pEvent = HandlerGet(iType)) pEvent->SetViewedPos(fValue);
}

void cVI2_2DEventSys::ResetCommands() {
  for (cVI2_2DEvent* pEvent : m_pEvents)
    if (pEvent)
      for (cVI2_2DAni* pCommand : pEvent->GetCommands()) pCommand->Stop();
}

void cVI2_2DEventSys::NotifyCommands(int32_t iValue) {
  for (cVI2_2DEvent* pEvent : m_pEvents)
    if (pEvent)
      for (cVI2_2DAni* pCommand : pEvent->GetCommands()) pCommand->Notify(iValue);
}

void cVI2_2DEventSys::LogCommandReferences(XID id) const {
  for (const cVI2_2DEvent* pEvent : m_pEvents)
    if (pEvent)
      for (const cVI2_2DAni* pCommand : pEvent->GetCommands()) pCommand->LogReference(id);
}

void cVI2_2DEventSys::ResolveCommandIDs() {
  for (cVI2_2DEvent* pEvent : m_pEvents)
    if (pEvent)
      for (cVI2_2DAni* pCommand : pEvent->GetCommands()) pCommand->RemapReferences();
}

void cVI2_2DEventSys::ReplaceCommandID(XID oldID, XID newID) {
  for (cVI2_2DEvent* pEvent : m_pEvents)
    if (pEvent)
      for (cVI2_2DAni* pCommand : pEvent->GetCommands()) pCommand->ReplaceReference(oldID, newID);
}

// A paused event counts as running while it is active, although UpdateEvents passes it over.
bool cVI2_2DEventSys::HasRunningEvents() const {
  for (const cVI2_2DEvent* pEvent : m_pEvents)
    if (pEvent && pEvent->IsActive()) return true;
  return false;
}

bool cVI2_2DEventSys::SaveJSON(Json::Value& value) const {
  Json::Value& list = value["list"];
  list = Json::Value(Json::objectValue);
  for (int32_t i = 0; i < kSlots; ++i) {
    if (!m_pEvents[i]) continue;
    Json::Value event(Json::objectValue);
    if (!m_pEvents[i]->SaveJSON(event)) {
      VUZ_Print("cVI2_2DEventSys --> Problem Saving Event");
      continue;
    }
    list[std::to_string(i)] = event;
  }
  return true;
}

// A key only sets the order of reading: an entry under "5" whose type is 7 fills slot 7. The
// answer is that of the last event loaded.
bool cVI2_2DEventSys::LoadJSON(const Json::Value& value) {
  using namespace cVI2_JsonRead;
  Clear();
  bool bResult = true;
  const Json::Value& list = Member(value, "list");
  for (int32_t n = 0; n < kSlots; ++n) {
    const Json::Value& entry = Member(list, std::to_string(n).c_str());
    if (!entry.isObject() || entry.empty()) continue;
    // The slot is the event's own type, not its key; a type outside the
    // table names no slot.
    const int32_t iType = Int(Member(entry, "m_event_type"));
    if (iType <= 0 || iType >= kSlots) continue;
    QEB_ASSERT(HandlerGet(iType) == nullptr && "HandlerGet( messType ) == NULL");
    // A second entry of one type replaces the first: loaded over it, the
    // first's commands would stay beside a length that ignores them.
    DeleteEvent(iType);
    cVI2_2DEvent* pEvent = GetOrCreateEvent(iType);
    QEB_ASSERT(pEvent && "pEvent");
    if (!pEvent) continue;
    bResult = pEvent->LoadJSON(entry);
    pEvent->SetOwner(m_pOwner);
    if (!bResult) VUZ_Print("cVI2_2DEventSys --> Problem Loading Event");
  }
  return bResult;
}
