/*
 * Carries out the commands that steer event times and data bindings. Execute finds its target
 * through the owning event, the owning item or a stored item reference, acts on it, and answers
 * with a result code that lets the event go on, hold or stop. Many commands also call JumpToEnd,
 * and the paths that skip that call matter as much as those that make it. Clone, Reset, SaveJSON
 * and LoadJSON run the base class step first and then treat the command's own fields, so a new
 * field has to be added to each of them.
 */
#include "common/ui/cVI2_2DAni_Timeline.h"

#include <json/json.h>

#include "common/ui/cVI2_2DEvent.h"
#include "common/ui/cVI2_2DEventSys.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_JsonRead.h"
#include "qeb/xbase/QebAssert.h"

namespace cVI2_2DAni_TimelineDetail {
using cVI2_JsonRead::Bool;
using cVI2_JsonRead::Float;
using cVI2_JsonRead::Int;
using cVI2_JsonRead::Member;
using cVI2_JsonRead::UInt;
}  // namespace cVI2_2DAni_TimelineDetail

using namespace cVI2_2DAni_TimelineDetail;

// --- GotoTime
cVI2_2DAni* cVI2_2DAni_GotoTime::Clone() const {
  // The constructor has already run Reset, so a field not copied here would hold its default in
  // the clone. The new object is held by nobody else and passes to the caller.
  auto* pClone = new cVI2_2DAni_GotoTime();
  pClone->AssignBase(*this);
  pClone->m_iTime = m_iTime;
  return pClone;
}

void cVI2_2DAni_GotoTime::Reset() {
  cVI2_2DAni::Reset();
  m_iTime = 0;
}

int32_t cVI2_2DAni_GotoTime::Execute(float, float) {
  // Both times get the same value: an m_iTime of 30 gives SetTimes(30.0f, 30.0f). No JumpToEnd
  // follows, because the time set here is where the event is meant to go on.
  if (m_pOwner) m_pOwner->SetTimes(static_cast<float>(m_iTime), static_cast<float>(m_iTime));
  return VI2ANI_RESULT_CONTINUE;
}

bool cVI2_2DAni_GotoTime::SaveJSON(Json::Value& value) const {
  cVI2_2DAni::SaveJSON(value);
  value["m_time"] = m_iTime;
  return true;
}

bool cVI2_2DAni_GotoTime::LoadJSON(const Json::Value& value) {
  cVI2_2DAni::LoadJSON(value);
  m_iTime = Int(Member(value, "m_time"));
  return true;
}

// --- NOP
cVI2_2DAni* cVI2_2DAni_NOP::Clone() const {
  auto* pClone = new cVI2_2DAni_NOP();
  pClone->AssignBase(*this);
  return pClone;
}

// --- TimeStop
cVI2_2DAni* cVI2_2DAni_TimeStop::Clone() const {
  auto* pClone = new cVI2_2DAni_TimeStop();
  pClone->AssignBase(*this);
  pClone->m_uReceiver = m_uReceiver;
  pClone->m_iMessage = m_iMessage;
  return pClone;
}

void cVI2_2DAni_TimeStop::Reset() {
  cVI2_2DAni::Reset();
  m_uReceiver = 0;
  m_iMessage = 0;
}

int32_t cVI2_2DAni_TimeStop::Execute(float, float) {
  // Receiver 0 means the command's own event, and m_iMessage is not looked at. The stop is left to
  // the caller, which learns of it from the result code.
  if (m_uReceiver == 0) {
    JumpToEnd();
    return VI2ANI_RESULT_STOP_EVENT;
  }
  // The other event is rewound without telling its commands.
  if (cVI2_2DEvent* pEvent = ItemEvent(SceneItem(m_uReceiver), m_iMessage)) pEvent->StopAndRewind();
  // The jump does not depend on the lookup: a receiver or message that finds no event still ends
  // this command in the same way.
  JumpToEnd();
  return VI2ANI_RESULT_CONTINUE;
}

bool cVI2_2DAni_TimeStop::SaveJSON(Json::Value& value) const {
  cVI2_2DAni::SaveJSON(value);
  value["m_receiver"] = m_uReceiver;
  value["m_message"] = m_iMessage;
  return true;
}

bool cVI2_2DAni_TimeStop::LoadJSON(const Json::Value& value) {
  cVI2_2DAni::LoadJSON(value);
  m_uReceiver = UInt(Member(value, "m_receiver"));
  m_iMessage = Int(Member(value, "m_message"));
  return true;
}

void cVI2_2DAni_TimeStop::LogReference(XID id) const {
  LogHeldIndex(id, m_uReceiver, "Time Stop");
}
// Only the receiver refers to an item. m_iMessage is an event number and stays the same when items
// are renumbered.
void cVI2_2DAni_TimeStop::RemapReferences() { RemapHeldIndex(m_uReceiver); }
void cVI2_2DAni_TimeStop::ReplaceReference(XID oldID, XID newID) { ReplaceHeldIndex(m_uReceiver, oldID, newID); }

// --- ExtSetTime
cVI2_2DAni* cVI2_2DAni_ExtSetTime::Clone() const {
  auto* pClone = new cVI2_2DAni_ExtSetTime();
  pClone->AssignBase(*this);
  pClone->m_iTime = m_iTime;
  pClone->m_iMessage = m_iMessage;
  pClone->m_iReceiver = m_iReceiver;
  pClone->m_iDirection = m_iDirection;
  return pClone;
}

void cVI2_2DAni_ExtSetTime::Reset() {
  cVI2_2DAni::Reset();
  m_iTime = 0;
  m_iMessage = 0;
  m_iReceiver = 0;
  m_iDirection = 0;
}

int32_t cVI2_2DAni_ExtSetTime::Execute(float, float) {
  // Receiver 0 does not fall back to the owning item here, as it does not name one. Either zero
  // makes the command do nothing at all, and the jump below is skipped too.
  if (m_iMessage == 0 || m_iReceiver == 0) return VI2ANI_RESULT_CONTINUE;
  if (cVI2_2DEvent* pEvent = ItemEvent(SceneItem(m_iReceiver), m_iMessage))
    pEvent->SetTimes(static_cast<float>(m_iTime), static_cast<float>(m_iTime));
  // Reached with both numbers set, even when no such event was found.
  JumpToEnd();
  return VI2ANI_RESULT_CONTINUE;
}

bool cVI2_2DAni_ExtSetTime::SaveJSON(Json::Value& value) const {
  cVI2_2DAni::SaveJSON(value);
  value["m_time"] = m_iTime;
  value["m_message"] = m_iMessage;
  value["m_receiver"] = m_iReceiver;
  value["m_direction"] = m_iDirection;
  return true;
}

bool cVI2_2DAni_ExtSetTime::LoadJSON(const Json::Value& value) {
  cVI2_2DAni::LoadJSON(value);
  m_iTime = Int(Member(value, "m_time"));
  m_iMessage = Int(Member(value, "m_message"));
  m_iReceiver = Int(Member(value, "m_receiver"));
  m_iDirection = Int(Member(value, "m_direction"));
  return true;
}

void cVI2_2DAni_ExtSetTime::LogReference(XID id) const {
  LogHeldIndex(id, m_iReceiver, "Ext Set Time");
}

void cVI2_2DAni_ExtSetTime::RemapReferences() { RemapHeldIndex(m_iReceiver); }
void cVI2_2DAni_ExtSetTime::ReplaceReference(XID oldID, XID newID) { ReplaceHeldIndex(m_iReceiver, oldID, newID); }

// --- Send
cVI2_2DAni* cVI2_2DAni_Send::Clone() const {
  auto* pClone = new cVI2_2DAni_Send();
  pClone->AssignBase(*this);
  pClone->m_iTime = m_iTime;
  pClone->m_iMessage = m_iMessage;
  pClone->m_uReceiver = m_uReceiver;
  pClone->m_iDirection = m_iDirection;
  return pClone;
}

void cVI2_2DAni_Send::Reset() {
  cVI2_2DAni::Reset();
  // The default is -1 and not 0, because 0 is a real time: Execute re-times the receiving event
  // for any value from 0 up.
  m_iTime = -1;
  m_iMessage = 0;
  m_uReceiver = 0;
  m_iDirection = 0;
}

// Re-times the receiving event if asked to, then hands the message to the scene of the owning
// item. With m_iTime 12 the event is set to 12 and 12 is passed on; with -1 the event is left
// alone and kKeepEventTime is passed instead.
int32_t cVI2_2DAni_Send::Execute(float, float) {
  // Message 0 names no event, and this path leaves without the jump.
  if (m_iMessage == 0) return VI2ANI_RESULT_CONTINUE;
  cVI2_2DP* pOwner = GetItem();
  cVI2_2DP* pReceiver = ReceiverOrOwner(m_uReceiver);
  int32_t iDelivery = cVI2_2DScene::kKeepEventTime;
  if (m_iTime >= 0) {
    if (cVI2_2DEvent* pEvent = ItemEvent(pReceiver, m_iMessage))
      pEvent->SetTimes(static_cast<float>(m_iTime), static_cast<float>(m_iTime));
    iDelivery = m_iTime;
  }
  // A number outside the event table reaches no event: the dispatch is
  // not asked.
  cVI2_2DScene* pScene = pOwner ? pOwner->GetOwnerScene() : nullptr;
  // Valid numbers run from 1 to kSlots - 1. A negative number passes the zero test above and is
  // held back here, though the jump below is still made. A non-null pScene also proves that pOwner
  // is not null, so the call can use it; a missing receiver is passed as id 0.
  if (pScene && m_iMessage > 0 && m_iMessage < cVI2_2DEventSys::kSlots)
    pScene->SendEvent(iDelivery, m_iMessage, m_iDirection, pOwner->GetID().ToU32(),
                      pReceiver ? pReceiver->GetID().ToU32() : 0u);
  JumpToEnd();
  return VI2ANI_RESULT_CONTINUE;
}

bool cVI2_2DAni_Send::SaveJSON(Json::Value& value) const {
  cVI2_2DAni::SaveJSON(value);
  value["m_time"] = m_iTime;
  value["m_message"] = m_iMessage;
  value["m_receiver"] = m_uReceiver;
  value["m_direction"] = m_iDirection;
  return true;
}

bool cVI2_2DAni_Send::LoadJSON(const Json::Value& value) {
  cVI2_2DAni::LoadJSON(value);
  m_iTime = Int(Member(value, "m_time"));
  m_iMessage = Int(Member(value, "m_message"));
  m_uReceiver = UInt(Member(value, "m_receiver"));
  m_iDirection = Int(Member(value, "m_direction"));
  return true;
}

void cVI2_2DAni_Send::LogReference(XID id) const {
  LogHeldIndex(id, m_uReceiver, "Send");
}
void cVI2_2DAni_Send::RemapReferences() { RemapHeldIndex(m_uReceiver); }
void cVI2_2DAni_Send::ReplaceReference(XID oldID, XID newID) { ReplaceHeldIndex(m_uReceiver, oldID, newID); }

// --- Pause
cVI2_2DAni* cVI2_2DAni_Pause::Clone() const {
  auto* pClone = new cVI2_2DAni_Pause();
  pClone->AssignBase(*this);
  pClone->m_iMessage = m_iMessage;
  pClone->m_uReceiver = m_uReceiver;
  pClone->m_bState = m_bState;
  return pClone;
}

void cVI2_2DAni_Pause::Reset() {
  cVI2_2DAni::Reset();
  m_iMessage = 0;
  m_uReceiver = 0;
  m_bState = false;
}

int32_t cVI2_2DAni_Pause::Execute(float, float) {
  if (m_iMessage == 0) return VI2ANI_RESULT_CONTINUE;
  // m_bState is the state to set, so the same command pauses with true and resumes with false.
  // There is no jump, so the state is written again on each Execute.
  if (cVI2_2DEvent* pEvent = ItemEvent(ReceiverOrOwner(m_uReceiver), m_iMessage)) pEvent->SetPaused(m_bState);
  return VI2ANI_RESULT_CONTINUE;
}

bool cVI2_2DAni_Pause::SaveJSON(Json::Value& value) const {
  cVI2_2DAni::SaveJSON(value);
  value["m_message"] = m_iMessage;
  value["m_receiver"] = m_uReceiver;
  value["m_state"] = m_bState;
  return true;
}

bool cVI2_2DAni_Pause::LoadJSON(const Json::Value& value) {
  cVI2_2DAni::LoadJSON(value);
  m_iMessage = Int(Member(value, "m_message"));
  m_uReceiver = UInt(Member(value, "m_receiver"));
  m_bState = Bool(Member(value, "m_state"));
  return true;
}

void cVI2_2DAni_Pause::LogReference(XID id) const {
  LogHeldIndex(id, m_uReceiver, "Pause");
}
void cVI2_2DAni_Pause::RemapReferences() { RemapHeldIndex(m_uReceiver); }
void cVI2_2DAni_Pause::ReplaceReference(XID oldID, XID newID) { ReplaceHeldIndex(m_uReceiver, oldID, newID); }

// --- Inactivity
cVI2_2DAni* cVI2_2DAni_Inactivity::Clone() const {
  auto* pClone = new cVI2_2DAni_Inactivity();
  pClone->AssignBase(*this);
  pClone->m_fTimeInSeconds = m_fTimeInSeconds;
  // The running state is copied as well: a clone taken in the middle of a wait goes on with it and
  // does not stamp a new start.
  pClone->m_bStarted = m_bStarted;
  return pClone;
}

void cVI2_2DAni_Inactivity::Reset() {
  cVI2_2DAni::Reset();
  m_fTimeInSeconds = 0.0f;
  m_bStarted = false;
}

// Waits by comparing the clock's present time with its last-input time. With a wait of 5 seconds
// begun at 100 and an input at 103, the command holds until 108, not 105.
int32_t cVI2_2DAni_Inactivity::Execute(float, float) {
  cVI2_2DSystem* pSystem = cVI2_2DSystem::PeekInstance();
  // Without a running clock no time can be measured, so the command lets the event pass instead of
  // holding it for good. m_bStarted is left as it is.
  if (!pSystem || !pSystem->GetClock().IsRunning()) return VI2ANI_RESULT_CONTINUE;
  // The UI's logical clock, so that the wait is the same in every run; the
  // input system moves the last-input time on each input.
  cVI2_UIClock& clock = pSystem->GetClock();
  const double dTick = clock.GetLastTickTime();
  // kNoTick is a marker and not a time, so it must not get into the subtraction below; 0 stands in
  // until the first tick.
  const float fNow = dTick == cVI2_UIClock::kNoTick ? 0.0f : static_cast<float>(dTick);
  if (!m_bStarted) {
    m_bStarted = true;
    // Counts from the start of the command and not from some older input, which could end the wait
    // at once. The last-input time belongs to the shared clock, so this also restarts the count of
    // any other Inactivity command that is waiting.
    clock.SetLastInputTime(fNow);
  }
  if (fNow - clock.GetLastInputTime() >= m_fTimeInSeconds) {
    // Cleared so that the next run of this command, for instance in a loop, stamps a new start. A
    // wait of 0 seconds gets here on its first pass.
    m_bStarted = false;
    JumpToEnd();
    return VI2ANI_RESULT_CONTINUE;
  }
  return VI2ANI_RESULT_HOLD;
}

bool cVI2_2DAni_Inactivity::SaveJSON(Json::Value& value) const {
  cVI2_2DAni::SaveJSON(value);
  value["m_TimeInSeconds"] = static_cast<double>(m_fTimeInSeconds);
  return true;
}

bool cVI2_2DAni_Inactivity::LoadJSON(const Json::Value& value) {
  cVI2_2DAni::LoadJSON(value);
  m_fTimeInSeconds = Float(Member(value, "m_TimeInSeconds"));
  return true;
}

// --- Index
cVI2_2DAni* cVI2_2DAni_Index::Clone() const {
  auto* pClone = new cVI2_2DAni_Index();
  pClone->AssignBase(*this);
  pClone->m_uReceiverID = m_uReceiverID;
  pClone->m_iIndex = m_iIndex;
  pClone->m_bSpecialReset = m_bSpecialReset;
  return pClone;
}

void cVI2_2DAni_Index::Reset() {
  cVI2_2DAni::Reset();
  m_uReceiverID = 0;
  m_iIndex = 0;
  m_bSpecialReset = false;
}

// Steps the data index of the target, which is the owning item unless m_uReceiverID names another.
// The jump comes before the target is looked up, so it is made even when there is no target or no
// binding; only a flow that is not running skips it.
int32_t cVI2_2DAni_Index::Execute(float, float) {
  if (!FlowIsRunning()) return VI2ANI_RESULT_CONTINUE;
  JumpToEnd();
  cVI2_2DP* pTarget = GetItem();
  QEB_ASSERT(pTarget != nullptr && "pOwner != NULL");
  const XID receiver = XID::FromU32(m_uReceiverID);
  // Both halves of the id must be set for it to replace the owning item. Once they are, a failed
  // lookup gives null and the command does nothing; it does not go back to the owner.
  if (receiver.GetType() != 0 && receiver.GetIndex() != 0) pTarget = SceneItem(receiver.GetIndex());
  if (!pTarget) return VI2ANI_RESULT_CONTINUE;
  if (pTarget->HasDataBinding()) {
    const int32_t iCurrent = pTarget->GetNDSDataIndex();
    const int32_t iCount = pTarget->GetNDSDataMaxElements();
    // The reset value is tested before any arithmetic, so 999 can never act as a step forward.
    if (m_iIndex == kResetStep) {
      pTarget->SetNDSDataIndex(0);
      pTarget->MarkDirty(cVI2_2DP::kDirtyData);
    } else {
      // Widened so that no step from a file can overflow.
      const int64_t iStep = m_iIndex;
      // Starts from the present index, which is kept when a step forward would pass the end
      // without wrapping. With 10 elements, index 8 and step 3, the result is 0 with
      // m_bSpecialReset and 8 without it.
      int64_t iNext = iCurrent;
      if (iStep < 0) {
        iNext = iCurrent + iStep;
        // The wrap counts back from the end and not from the present index: with 10 elements,
        // index 1 and step -3 it gives 7. Without the wrap the index stops at 0.
        if (iNext < 0) iNext = m_bSpecialReset ? static_cast<int64_t>(iCount) + iStep : 0;
      } else if (iCurrent + iStep < iCount) {
        iNext = iCurrent + iStep;
      } else if (m_bSpecialReset) {
        iNext = 0;
      }
      // A step back larger than the element count is still negative after the wrap: 2 elements and
      // step -3 give -1, which becomes 0 here.
      if (iNext < 0) iNext = 0;
      pTarget->SetNDSDataIndex(static_cast<int32_t>(iNext));
      pTarget->RefreshData();
    }
    // Raised for a reset and for a step alike, even if the index came out unchanged.
    pTarget->m_bNDSDataIndexChangeRequest = 1;
  }
  // The short-command jump that ends the step is the jump to the end above.
  return VI2ANI_RESULT_CONTINUE;
}

bool cVI2_2DAni_Index::SaveJSON(Json::Value& value) const {
  cVI2_2DAni::SaveJSON(value);
  value["m_ReceiverID"] = m_uReceiverID;
  value["m_Index"] = m_iIndex;
  value["m_bSpecialReset"] = m_bSpecialReset;
  return true;
}

bool cVI2_2DAni_Index::LoadJSON(const Json::Value& value) {
  cVI2_2DAni::LoadJSON(value);
  m_uReceiverID = UInt(Member(value, "m_ReceiverID"));
  m_iIndex = Int(Member(value, "m_Index"));
  m_bSpecialReset = Bool(Member(value, "m_bSpecialReset"));
  return true;
}

void cVI2_2DAni_Index::LogReference(XID id) const {
  // The field holds a whole id, so type and index must both match, unlike in the commands that
  // hold an index alone.
  if (m_uReceiverID == id.ToU32()) WriteReferenceLine("Index");
}

void cVI2_2DAni_Index::RemapReferences() {
  const XID receiver = XID::FromU32(m_uReceiverID);
  // Only the index half is renumbered. The type half is put back as it was, since Execute needs it
  // to be non-zero.
  m_uReceiverID = XID(receiver.GetType(), RemapIndex(receiver.GetIndex())).ToU32();
}

void cVI2_2DAni_Index::ReplaceReference(XID oldID, XID newID) {
  if (m_uReceiverID == oldID.ToU32()) m_uReceiverID = newID.ToU32();
}

// --- DirtyData
cVI2_2DAni* cVI2_2DAni_DirtyData::Clone() const {
  auto* pClone = new cVI2_2DAni_DirtyData();
  pClone->AssignBase(*this);
  pClone->m_uIDToDirty = m_uIDToDirty;
  pClone->m_bSetGet = m_bSetGet;
  return pClone;
}

void cVI2_2DAni_DirtyData::Reset() {
  cVI2_2DAni::Reset();
  m_uIDToDirty = 0;
  m_bSetGet = false;
}

int32_t cVI2_2DAni_DirtyData::Execute(float, float) {
  const XID id = XID::FromU32(m_uIDToDirty);
  // An id with either half at 0 names no item. Nothing is marked then, but the command still jumps
  // to its end.
  if (id.GetType() != 0 && id.GetIndex() != 0) {
    if (cVI2_2DP* pItem = SceneItem(id.GetIndex())) {
      // MarkDirty also asks the item's scene for a refresh.
      pItem->MarkDirty(cVI2_2DP::kDirtyData);
      // An additional request on top of the dirty mark, raised only for commands that ask for it.
      if (m_bSetGet) pItem->m_bNDSSetGetRequest = 1;
    }
  }
  JumpToEnd();
  return VI2ANI_RESULT_CONTINUE;
}

bool cVI2_2DAni_DirtyData::SaveJSON(Json::Value& value) const {
  cVI2_2DAni::SaveJSON(value);
  value["m_IDToDirty"] = m_uIDToDirty;
  value["m_bSetGet"] = m_bSetGet;
  return true;
}

bool cVI2_2DAni_DirtyData::LoadJSON(const Json::Value& value) {
  cVI2_2DAni::LoadJSON(value);
  m_uIDToDirty = UInt(Member(value, "m_IDToDirty"));
  m_bSetGet = Bool(Member(value, "m_bSetGet"));
  return true;
}
