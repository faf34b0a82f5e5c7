/*
 * Turns an item's binding into a call of its field's data callback. The field id leads to the
 * field and its callback, GetContextID works out the context, and Prime or PrimeTable puts both
 * into a query and makes the call. The field and data-parent pointers are caches beside the ids,
 * and GetField and GetDataParent compare them with the ids before reuse. IsInDataParentChain,
 * GetTopDataParent and AddParentScore read the parent pointers as they stand, so they see only
 * links that GetDataParent has resolved or CopyFields has copied.
 */
#include "common/ui/cNDS_ID.h"

#include <json/json.h>

#include <new>

#include "common/ui/cNDS_Base_Store.h"
#include "common/ui/cNDS_Field.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_Store.h"
#include "common/ui/cNDS_System.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_CBSystem.h"
#include "common/ui/cVI2_JsonRead.h"
#include "qeb/xbase/QebAssert.h"

namespace cNDS_IDDetail {
// JSON names of the flag bits that are saved (bit 6 has none).
struct FlagKey {
  const char* pszKey;
  uint32_t uBit;
};
// SaveJSON and LoadJSON both walk this table, so a new saved flag needs one row here. Renaming a
// key makes existing data read that flag as 0.
const FlagKey kFlagKeys[] = {{"m_bNavBack", cNDS_ID::kFlagNavBack},
                             {"m_bStoreContext", cNDS_ID::kFlagStoreContext},
                             {"m_bGotInitialVals", cNDS_ID::kFlagGotInitialVals},
                             {"m_bUseParentCursorIndex", cNDS_ID::kFlagUseParentCursorIndex},
                             {"m_bFocusGlobalRef", cNDS_ID::kFlagFocusGlobalRef},
                             {"m_bAllowSendToOnPrime", cNDS_ID::kFlagAllowSendToOnPrime},
                             {"m_bForcePrime", cNDS_ID::kFlagForcePrime},
                             {"m_bAllowColourCoding", cNDS_ID::kFlagAllowColourCoding}};
// The scene keeps 100 dirty-action groups.
constexpr int32_t kDirtyGroups = 100;
// Data-parent chains are a few items deep; a longer walk is a loop.
constexpr int kMaxChain = 1000;
}  // namespace cNDS_IDDetail

void cNDS_ID::Reset() {
  // The mask covers bits 0 to 8: of these only kFlagAlways is left set, while higher bits keep
  // their value.
  m_Flags = (m_Flags & ~kFlagsOfBinding) | kFlagAlways;
  m_FieldID.Clear();
  m_pFieldCache = nullptr;
  m_ParentScore = 0;
  m_Index = 0;
  // -1 means no offset here, and no hinge in the two hinge members below; 0 would be a real offset
  // or hinge.
  m_OffsetIndex = -1;
  m_ID.Clear();
  m_SendToID.Clear();
  m_SendToOnAcceptID.Clear();
  m_SentToID.Clear();
  m_MonitorID.Clear();
  m_DataParentID.Clear();
  m_pDataParent = nullptr;
  m_ParentSelection = 0;
  m_DirtyActionGroup = -1;
  m_AutoDirty = 0;
  m_AutoDirtyCount = 0;
  m_HingeGet = -1;
  m_HingeSet = -1;
  m_ExitID.Clear();
}

void cNDS_ID::CopyFields(const cNDS_ID& source, cNDS_ID& destination) const {
  // Without this test a self-copy would be wiped by the Reset below before anything was read.
  if (&source == &destination) return;
  destination.Reset();
  destination.m_FieldID = source.m_FieldID;
  destination.m_ID = source.m_ID;
  destination.m_Index = source.m_Index;
  destination.m_DataParentID = source.m_DataParentID;
  destination.m_pDataParent = source.m_pDataParent;
  destination.m_DirtyActionGroup = source.m_DirtyActionGroup;
  destination.m_ExitID = source.m_ExitID;
  destination.m_MonitorID = source.m_MonitorID;
  destination.m_AutoDirty = source.m_AutoDirty;
  destination.m_OffsetIndex = source.m_OffsetIndex;
  destination.m_SendToID = source.m_SendToID;
  destination.m_SendToOnAcceptID = source.m_SendToOnAcceptID;
  destination.m_SentToID = source.m_SentToID;
  destination.m_HingeGet = source.m_HingeGet;
  destination.m_HingeSet = source.m_HingeSet;
  // The nine binding bits come from the source; higher bits stay the destination's own, matching
  // what Reset preserves.
  destination.m_Flags = (destination.m_Flags & ~kFlagsOfBinding) | (source.m_Flags & kFlagsOfBinding);
}

// The caller owns the result, which is null when the allocation fails.
cNDS_ID* cNDS_ID::Clone() const {
  cNDS_ID* pID = new (std::nothrow) cNDS_ID();
  QEB_ASSERT(pID && "id");
  if (pID) CopyFields(*this, *pID);
  return pID;
}

cNDS_ID& cNDS_ID::operator=(const cNDS_ID& other) {
  if (this != &other) {
    Reset();
    CopyFields(other, *this);
  }
  return *this;
}

// The two cached pointers are left out because the saved ids are enough to find the field and the
// parent again.
bool cNDS_ID::SaveJSON(Json::Value& value) const {
  value["m_ExitID"] = m_ExitID.ToU32();
  for (const cNDS_IDDetail::FlagKey& key : cNDS_IDDetail::kFlagKeys)
    value[key.pszKey] = (m_Flags & key.uBit) ? 1u : 0u;
  value["m_FieldID"] = m_FieldID.ToU32();
  value["m_ParentScore"] = m_ParentScore;
  value["m_Index"] = m_Index;
  value["m_OffsetIndex"] = m_OffsetIndex;
  value["m_ID"] = m_ID.ToU32();
  value["m_SendToID"] = m_SendToID.ToU32();
  value["m_SendToOnAcceptID"] = m_SendToOnAcceptID.ToU32();
  value["m_SentToID"] = m_SentToID.ToU32();
  value["m_MonitorID"] = m_MonitorID.ToU32();
  value["m_DataParentID"] = m_DataParentID.ToU32();
  value["m_ParentSelection"] = m_ParentSelection;
  value["m_DirtyActionGroup"] = m_DirtyActionGroup;
  value["m_AutoDirty"] = m_AutoDirty;
  value["m_AutoDirtyCount"] = m_AutoDirtyCount;
  value["m_HingeGet"] = static_cast<int32_t>(m_HingeGet);
  value["m_HingeSet"] = static_cast<int32_t>(m_HingeSet);
  return true;
}

bool cNDS_ID::LoadJSON(const Json::Value& value) {
  using namespace cVI2_JsonRead;
  m_ExitID = XID::FromU32(UInt(Member(value, "m_ExitID")));
  // Bits without a key, kFlagAlways among them, keep the value they had before the load.
  for (const cNDS_IDDetail::FlagKey& key : cNDS_IDDetail::kFlagKeys) {
    if (Bool(Member(value, key.pszKey)))
      m_Flags |= key.uBit;
    else
      m_Flags &= ~key.uBit;
  }
  m_FieldID = XID::FromU32(UInt(Member(value, "m_FieldID")));
  // The id has just changed, so the next GetField must look the field up afresh.
  m_pFieldCache = nullptr;
  m_ParentScore = UInt(Member(value, "m_ParentScore"));
  m_Index = UInt(Member(value, "m_Index"));
  m_OffsetIndex = Int(Member(value, "m_OffsetIndex"));
  m_ID = XID::FromU32(UInt(Member(value, "m_ID")));
  m_SendToID = XID::FromU32(UInt(Member(value, "m_SendToID")));
  m_SendToOnAcceptID = XID::FromU32(UInt(Member(value, "m_SendToOnAcceptID")));
  m_SentToID = XID::FromU32(UInt(Member(value, "m_SentToID")));
  m_MonitorID = XID::FromU32(UInt(Member(value, "m_MonitorID")));
  m_DataParentID = XID::FromU32(UInt(Member(value, "m_DataParentID")));
  m_pDataParent = nullptr;
  m_ParentSelection = Int(Member(value, "m_ParentSelection"));
  // A group outside the scene's table (or not a whole number) would index
  // past it: it means none.
  const Json::Value& group = Member(value, "m_DirtyActionGroup");
  // A missing key gives group 0, while a present but unusable value gives -1. For example 99 is
  // kept, and 100 or 2.5 becomes -1. The isInt test must come first, since asInt fails on values
  // that do not fit an int.
  m_DirtyActionGroup = group.isNull() ? 0 : -1;
  if (group.isInt() && group.asInt() >= -1 && group.asInt() < cNDS_IDDetail::kDirtyGroups)
    m_DirtyActionGroup = group.asInt();
  m_AutoDirty = Int(Member(value, "m_AutoDirty"));
  m_AutoDirtyCount = Int(Member(value, "m_AutoDirtyCount"));
  m_HingeGet = static_cast<int8_t>(Int(Member(value, "m_HingeGet")));
  m_HingeSet = static_cast<int8_t>(Int(Member(value, "m_HingeSet")));
  return true;
}

cNDS_Field* cNDS_ID::GetField() {
  // Comparing ids lets callers assign m_FieldID directly: a changed id misses here and is looked
  // up again. A hit returns before the system is tested, which is why GetContext tests the system
  // itself.
  if (m_pFieldCache && m_pFieldCache->m_ID == m_FieldID) return m_pFieldCache;
  m_pFieldCache = nullptr;
  QEB_ASSERT(g_pNDSSystem != NULL);
  if (!g_pNDSSystem || !g_pNDSSystem->IsInitialised()) return nullptr;
  // An id of another type is turned down before the database is asked. No failure is remembered,
  // so a later call tries again.
  if (!m_FieldID.IsValid() || m_FieldID.GetType() != cNDS_System::kFieldType) return nullptr;
  m_pFieldCache = g_pNDSSystem->GetField(m_FieldID);
  return m_pFieldCache;
}

cNDS_Context* cNDS_ID::GetContext() {
  cNDS_Field* pField = GetField();
  if (!pField || !g_pNDSSystem || !g_pNDSSystem->IsInitialised()) return nullptr;
  return g_pNDSSystem->GetContext(pField->m_ContextID);
}

cVI2_2DP* cNDS_ID::GetDataParent(cVI2_2DScene* pScene) {
  if (!m_DataParentID.IsValid()) {
    m_pDataParent = nullptr;
    return nullptr;
  }
  // A matching cache answers even without a scene. On a mismatch the scene is searched by index
  // alone, and a null scene clears the cache.
  if (m_pDataParent && m_pDataParent->GetID() == m_DataParentID) return m_pDataParent;
  m_pDataParent = pScene ? pScene->GetItem(m_DataParentID.GetIndex()) : nullptr;
  return m_pDataParent;
}

// pItem should be the item that carries this binding, since the first step pairs the two. If A has
// no list, its parent B has none and B's parent C has one, the answer is C's store. The walk gives
// null after kMaxChain items.
cNDS_Store* cNDS_ID::GetStore(cVI2_2DP* pItem) {
  // Walked, not recursed, and bounded: data parents named in a scene file
  // can form a loop.
  cNDS_ID* pBinding = this;
  for (int i = 0; pItem && i < cNDS_IDDetail::kMaxChain; ++i) {
    if (cNDS_Store* pStore = pItem->GetDataList()) return pStore;
    cVI2_2DP* pParent = pBinding->GetDataParent(pItem->GetOwnerScene());
    pItem = pParent;
    pBinding = pParent ? &pParent->GetNDSID() : nullptr;
  }
  return nullptr;
}

XID cNDS_ID::GetContextID(cNDS_Query* pQuery) {
  // A hinge outranks every other source and needs neither a query nor an item.
  if (m_HingeGet != -1)
    return g_pNDSSystem ? g_pNDSSystem->GetHinge(static_cast<uint32_t>(static_cast<int32_t>(m_HingeGet)))
                        : XID();
  if (!pQuery || !pQuery->m_pItem) return XID();
  cVI2_2DP* pItem = pQuery->m_pItem;
  cVI2_2DScene* pScene = pItem->GetOwnerScene();
  cVI2_2DP* pParent = GetDataParent(pScene);
  // Once a data parent is found its answer is final, even a null id: the binding's own id and the
  // scene are not tried.
  if (pParent) {
    cNDS_Store* pStore = pParent->GetNDSID().GetStore(pParent);
    cNDS_Base_Store* pTyped = pStore ? pStore->GetStore() : nullptr;
    XID answer;
    if (m_OffsetIndex != -1) {
      if (pTyped) {
        // The row counts from the parent's current data index. With the parent at 4 and an offset
        // of 2 this reads row 6, and a store of six rows gives the null id because its last row is
        // 5.
        const int32_t iRow = pParent->GetNDSDataIndex() + m_OffsetIndex;
        return pTyped->IsValidIndex(iRow) ? pTyped->GetID(iRow) : XID();
      }
    } else if (m_ParentSelection != -1) {
      // The selected row of the parent's store gives the context; with no rows to select from, the
      // parent's global context does. Reset leaves m_ParentSelection at 0, so this branch is the
      // default, and m_Index is used only when both the offset and the selection are -1.
      answer = (pTyped && pTyped->GetCount() > 0) ? pStore->GetIDAtSelection(m_ParentSelection)
                                                  : XID::FromU32(pParent->GetNDSGlobalContext());
    } else if (pTyped && pTyped->GetCount() > 0) {
      answer = pStore->GetID(static_cast<int32_t>(m_Index));
    }
    // The flow node's own context would stand in here; flow nodes carry
    // none yet.
    return answer;
  }
  // Without a parent the order is the binding's own id, then the scene's context, then index 1 of
  // kGameUserType. An invalid id whose type is kGameNDSType skips that last step and is returned
  // as it is.
  XID answer = m_ID;
  if (!answer.IsValid() && pScene) answer = XID::FromU32(pScene->GetNDSContextID());
  if (!answer.IsValid() && answer.GetType() != cNDS_System::kGameNDSType)
    answer = XID(cNDS_System::kGameUserType, 1);
  return answer;
}

// Climbs from the item through its data parents and stops at the first global context of the
// wanted type. An item without a data parent ends the climb with its scene's context id, whatever
// its type, so a caller that depends on the type must check it.
XID cNDS_ID::FindContextOfType(uint16_t uType, cVI2_2DP* pItem) {
  cNDS_ID* pBinding = this;
  for (int i = 0; pItem && i < cNDS_IDDetail::kMaxChain; ++i) {
    const XID global = XID::FromU32(pItem->GetNDSGlobalContext());
    if (global.GetType() == uType) return global;
    cVI2_2DScene* pScene = pItem->GetOwnerScene();
    cVI2_2DP* pParent = pBinding->GetDataParent(pScene);
    if (!pParent) return pScene ? XID::FromU32(pScene->GetNDSContextID()) : XID();
    pItem = pParent;
    pBinding = &pParent->GetNDSID();
  }
  return XID();
}

int (*cNDS_ID::FindCallback())(cNDS_Query*) {
  cNDS_Field* pField = GetField();
  return pField ? pField->GetCallback() : nullptr;
}

int cNDS_ID::Prime(cNDS_Query* pQuery, bool bPrimeOnly) {
  int (*pfn)(cNDS_Query*) = FindCallback();
  if (!pfn || !pQuery) return 0;
  const XID context = GetContextID(pQuery);
  // The callback sees a query with just the item and context set: no store, index 0 and no request
  // flags. The caller's query changes in its index alone.
  if (bPrimeOnly) {
    cNDS_Query local;
    local.m_pItem = pQuery->m_pItem;
    local.m_ContextID = context;
    const int iResult = pfn(&local);
    pQuery->m_Index = local.m_Index;
    // Set whatever the callback returned, so the flag means that it was asked, not that it had
    // data.
    m_Flags |= kFlagGotInitialVals;
    return iResult;
  }
  if (pQuery->m_pItem) pQuery->m_pStore = GetStore(pQuery->m_pItem);
  pQuery->m_ContextID = context;
  pQuery->m_Index = static_cast<int32_t>(m_Index);
  cVI2_2DP* pParent = pQuery->m_pItem ? GetDataParent(pQuery->m_pItem->GetOwnerScene()) : nullptr;
  // The parent's value replaces m_Index when the flag is set and a parent exists. Otherwise a
  // positive offset is added, so index 3 with offset 2 asks for 5, while offsets 0 and -1 leave 3.
  if ((m_Flags & kFlagUseParentCursorIndex) && pParent)
    pQuery->m_Index = pParent->GetDataTable();
  else if (m_OffsetIndex > 0)
    pQuery->m_Index = static_cast<int32_t>(m_Index) + m_OffsetIndex;
  const int iResult = pfn(pQuery);
  m_Flags |= kFlagGotInitialVals;
  return iResult;
}

int cNDS_ID::PrimeTable(cVI2_2DP* pItem, cNDS_Store* pStore) {
  int (*pfn)(cNDS_Query*) = FindCallback();
  if (!pfn) return 0;
  // Reached only with a callback in hand, so a binding without one leaves the old rows in place.
  if (pStore) pStore->Clear();
  cNDS_Query local;
  local.m_pItem = pItem;
  const XID context = GetContextID(&local);
  local.m_pStore = pStore;
  local.m_ContextID = context;
  // Done before the callback runs, so that it already finds the item's sent-to id and data index
  // updated. The local index is still 0 here, which puts the item back on row 0.
  if (pItem) {
    pItem->GetNDSID().m_SentToID = context;
    pItem->SetNDSDataIndex(local.m_Index);
  }
  return pfn(&local);
}

// Passes the query on exactly as the caller filled it: no context, store or index is worked out,
// and the result is dropped.
void cNDS_ID::CallCallback(cNDS_Query* pQuery) {
  int (*pfn)(cNDS_Query*) = FindCallback();
  if (pfn && pQuery) pfn(pQuery);
}

bool cNDS_ID::CheckMonitor(cVI2_2DP* pItem) {
  cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance();
  if (!m_MonitorID.IsValid() || !pItem || !p2D) return false;
  cVI2_CBSystem& db = p2D->GetCallbackSystem();
  cVI2_CBRecord* pRecord = db.Find(m_MonitorID);
  const cVI2_CBFunction pfn = pRecord ? db.GetFunction(*pRecord) : nullptr;
  if (!pfn) return false;
  const XID context = XID::FromU32(pItem->GetNDSGlobalContext());
  // The database holds functions under one general type, so the one registered for a monitor must
  // really have the cVI2_CBMonitorFn signature; calling through a mismatched type is undefined.
  const int iResult = reinterpret_cast<cVI2_CBMonitorFn>(pfn)(context, pItem);
  pRecord->m_bRuntime = iResult != 0;
  return iResult != 0;
}

bool cNDS_ID::TickAutoDirty() {
  if (m_AutoDirty == 0) return false;
  // With a period of 3 the calls answer false, false, true, and then the count restarts. A period
  // of 0 switches the refresh off.
  if (++m_AutoDirtyCount < m_AutoDirty) return false;
  m_AutoDirtyCount = 0;
  return true;
}

void cNDS_ID::ReplaceID(XID oldID, XID newID) {
  // A null old id would match targets that are not set and fill them with the new id.
  if (!oldID.IsValid()) return;
  for (XID* pID : {&m_DataParentID, &m_SendToID, &m_SendToOnAcceptID})
    if (*pID == oldID) *pID = newID;
}

void cNDS_ID::RemapIDs(cVI2_2DScene* pScene) {
  if (!pScene) {
    QebAssertFailed(__FILE__, __LINE__, "pOwnerScene");
    return;
  }
  // Only the index part is renumbered, and unset ids are left alone so that they stay unset.
  for (XID* pID : {&m_DataParentID, &m_SendToID, &m_SendToOnAcceptID})
    if (pID->IsValid()) pID->SetIndex(static_cast<uint16_t>(pScene->RemapIndex(pID->GetIndex())));
  m_pDataParent = nullptr;  // the cache names the item by its old number
}

bool cNDS_ID::IsInDataParentChain(XID id) const {
  // Bounded: a chain that loops must not hang the caller.
  const cNDS_ID* pBinding = this;
  // Tests the parent id of each binding before following its cached pointer, so a direct parent is
  // found even when it is not resolved yet.
  for (int i = 0; pBinding && i < cNDS_IDDetail::kMaxChain; ++i) {
    if (pBinding->m_DataParentID == id) return true;
    pBinding = pBinding->m_pDataParent ? &pBinding->m_pDataParent->GetNDSID() : nullptr;
  }
  return false;
}

// Gives pStart itself when it has no resolved parent. In a loop the step limit ends the walk on
// one of the loop's items.
cVI2_2DP* cNDS_ID::GetTopDataParent(cVI2_2DP* pStart) {
  cVI2_2DP* pItem = pStart;
  for (int i = 0; pItem && pItem->GetNDSID().m_pDataParent && i < cNDS_IDDetail::kMaxChain; ++i)
    pItem = pItem->GetNDSID().m_pDataParent;
  return pItem;
}

// Raises the score of every resolved ancestor but not of this binding: for A under B under C, a
// call on A adds one to B and one to C.
void cNDS_ID::AddParentScore() {
  cVI2_2DP* pItem = m_pDataParent;
  for (int i = 0; pItem && i < cNDS_IDDetail::kMaxChain; ++i) {
    ++pItem->GetNDSID().m_ParentScore;
    pItem = pItem->GetNDSID().m_pDataParent;
  }
}
