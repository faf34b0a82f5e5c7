/*
 * Loads, copies and looks up the state that flow items share. EditorLoad fills the flags and the
 * name from an entry and builds the links through CreateLink and cVI2_RFlowLink::Load, while
 * CopyFields rebuilds another item's links through AddLink. Both ways of making a link take an
 * index from m_LinkIDs, and RemoveLink frees one again. SetActive records a switch to inactive in
 * m_bLeavePending, which stays set until it is cleared separately.
 */
#include "common/ui/cVI2_RFlowBase.h"

#include <json/json.h>

#include <algorithm>

#include "common/ui/cVI2_JsonRead.h"
#include "common/ui/cVUZ_Report.h"
#include "qeb/xbase/XTThread.h"

namespace cVI2_RFlowBaseDetail {
XID IdOf(const Json::Value& v) { return XID::FromU32(cVI2_JsonRead::UInt(v)); }
}  // namespace cVI2_RFlowBaseDetail

// --- link
cVI2_RFlowLink::cVI2_RFlowLink(XID id, cVI2_RFlowBase* pOwner) : m_pOwner(pOwner) { m_ID = id; }

bool cVI2_RFlowLink::Load(const Json::Value& entry) {
  using namespace cVI2_JsonRead;
  m_ID = cVI2_RFlowBaseDetail::IdOf(Member(entry, "m_id"));
  // A numeric m_LinkID wins over m_id.
  if (Member(entry, "m_LinkID").isNumeric()) m_ID = cVI2_RFlowBaseDetail::IdOf(Member(entry, "m_LinkID"));
  const Json::Value& name = Member(entry, "m_LinkName");
  if (name.isString() && !name.asString().empty()) m_LinkName = name.asString();
  const Json::Value& plug = Member(entry, "m_Plug");
  m_ConnectedToID = cVI2_RFlowBaseDetail::IdOf(Member(plug, "m_ConnectedToID"));
  const Json::Value& index = Member(entry, "m_LinkIndex");
  // The entry's own index wins; the plug's counts only when that is missing or null. An entry
  // without one and a plug holding 2 give 2.
  m_LinkIndex = Int(index.isNull() ? Member(plug, "m_LinkIndex") : index);
  return true;
}

// --- base
cVI2_RFlowBase::cVI2_RFlowBase() { m_LinkIDs.Initialise(kLinkCapacity, false); }

cVI2_RFlowBase::~cVI2_RFlowBase() = default;

// Destroys the links, so link pointers taken earlier dangle. m_ID and m_pSystem keep their values.
void cVI2_RFlowBase::Reset() {
  m_bSystemMenu = m_bDisableNonSystemMenu = m_bDeletable = false;
  m_bShowOnlyMe = m_bFade = m_bPurge = m_bIsDialog = m_bCanRemoveLowerDialogs = false;
  m_bReturnable = m_bNeedsLoading = m_bAllowReentry = true;
  m_bActive = true;
  m_bRemoveRequested = m_bUnloaded = m_bLeavePending = false;
  m_Links.clear();
  m_LinkIDs.Reset();
  m_CameFrom = XID();
  m_pCaller = nullptr;
  m_Name.clear();
}

int32_t cVI2_RFlowBase::Evaluate(float, float, bool) {
  // Deletable is tested before active, so an inactive item marked deletable answers 2, not 6.
  if (m_bDeletable) return VI2FLOW_LEAVE;
  return m_bActive ? VI2FLOW_STAY : VI2FLOW_INACTIVE;
}

void cVI2_RFlowBase::SetActive(bool bActive) {
  // Only the change from active to inactive raises the pending leave; a repeated SetActive(false)
  // does not raise it again after it was cleared.
  if (m_bActive && !bActive) m_bLeavePending = true;
  if (bActive) m_bUnloaded = false;
  m_bActive = bActive;
}

bool cVI2_RFlowBase::EditorLoad(const Json::Value& entry) {
  using namespace cVI2_JsonRead;
  m_ID = cVI2_RFlowBaseDetail::IdOf(Member(entry, "m_id"));
  bool* const apFlags[] = {&m_bSystemMenu, &m_bDisableNonSystemMenu, &m_bActive,       &m_bDeletable,
                           &m_bReturnable, &m_bShowOnlyMe,           &m_bFade,         &m_bPurge,
                           &m_bNeedsLoading, &m_bIsDialog,           &m_bAllowReentry, &m_bCanRemoveLowerDialogs};
  const char* const apszKeys[] = {"m_bSystemMenu", "m_bDisableNonSystemMenu", "m_bActive",      "m_bDeletable",
                                  "m_bReturnable", "m_bShowOnlyMe",           "m_bFade",        "m_bPurge",
                                  "m_bNeedsLoading", "m_bIsDialog",           "m_bAllowReentry", "m_bCanRemoveLowerDialogs"};
  // The two arrays pair up by position, so a new flag needs its key at the same place in the other
  // one. Each listed flag is overwritten, whatever its default was.
  for (size_t i = 0; i < sizeof(apszKeys) / sizeof(apszKeys[0]); ++i) *apFlags[i] = Bool(Member(entry, apszKeys[i]));
  // Overrides the m_bActive just read: an item starts active whatever its entry says.
  m_bActive = true;
  const Json::Value& name = Member(entry, "m_Name");
  if (name.isString()) m_Name = name.asString();
  // Only the positions present are visited, and no item holds more links
  // than its link ids: a huge "linkLoopMax" costs nothing.
  const int64_t iLoopMax = std::min<int64_t>(Int(Member(entry, "linkLoopMax")), kLinkCapacity);
  const Json::Value& links = Member(entry, "links");
  const QebBusyCallback pfnBusy = QebGetBusyCallback();
  bool bResult = true;
  // The keys are decimal positions and gaps are skipped. With a linkLoopMax of 3 and the keys 0, 2
  // and 3, positions 0 and 2 become links in that order and 3 is not read. The order matters
  // because GetFirstLink answers the earliest one.
  for (int32_t i = 0; i < iLoopMax && links.isObject() && !links.empty(); ++i) {
    if (pfnBusy && (i % 2) == 0) pfnBusy(0, 0);
    const Json::Value& link = links[std::to_string(i)];
    if (!link.isObject() || link.empty()) continue;
    cVI2_RFlowLink* pLink = CreateLink(cVI2_RFlowBaseDetail::IdOf(Member(link, "m_id")));
    if (!pLink) continue;
    bResult = pLink->Load(link);
    if (!bResult) VUZ_Warning("cVI2_FlowBase::EditorLoad --> problem loading Link Information [%d]", i);
  }
  return bResult;
}

// Links are appended, not replaced, so the target should be a fresh item. The copied m_ID lets a
// clone be matched to its graph item.
void cVI2_RFlowBase::CopyFields(const cVI2_RFlowBase& other) {
  m_ID = other.m_ID;
  m_bActive = other.m_bActive;
  m_bSystemMenu = other.m_bSystemMenu;
  m_bDisableNonSystemMenu = other.m_bDisableNonSystemMenu;
  m_bDeletable = other.m_bDeletable;
  m_bReturnable = other.m_bReturnable;
  m_bShowOnlyMe = other.m_bShowOnlyMe;
  m_bFade = other.m_bFade;
  m_bPurge = other.m_bPurge;
  m_bNeedsLoading = other.m_bNeedsLoading;
  m_bIsDialog = other.m_bIsDialog;
  m_bAllowReentry = other.m_bAllowReentry;
  m_bCanRemoveLowerDialogs = other.m_bCanRemoveLowerDialogs;
  m_bRemoveRequested = other.m_bRemoveRequested;
  m_bLeavePending = false;
  m_CameFrom = other.m_CameFrom;
  m_pCaller = other.m_pCaller;
  m_pSystem = other.m_pSystem;
  m_Name = other.m_Name;
  // The copies get ids of their own, so find a clone's link by its index rather than by an id
  // taken from the source.
  for (const auto& pLink : other.m_Links) AddLink(pLink->m_LinkName.c_str(), pLink->m_LinkIndex, pLink->m_ConnectedToID);
}

// Null for an invalid id, one beyond the capacity or one already in use, so of two entries with
// the same id the second gets no link.
cVI2_RFlowLink* cVI2_RFlowBase::CreateLink(XID id) {
  if (!id.IsValid() || !m_LinkIDs.GetWords() || id.GetIndex() >= m_LinkIDs.GetCapacity() ||
      m_LinkIDs.IsUsed(id.GetIndex()))
    return nullptr;
  m_LinkIDs.ReserveUniqueID(id.GetIndex());
  m_Links.push_back(std::make_unique<cVI2_RFlowLink>(id, this));
  return m_Links.back().get();
}

cVI2_RFlowLink* cVI2_RFlowBase::AddLink(const char* pszName, int32_t iIndex, XID destination) {
  if (!pszName) return nullptr;
  const int32_t iID = m_LinkIDs.AllocateUniqueID();
  // Zero or less is taken as no id available, and no link is made.
  if (iID <= 0) return nullptr;
  auto pLink = std::make_unique<cVI2_RFlowLink>(XID(FLOW_TYPE_LINK, static_cast<uint16_t>(iID)), this);
  pLink->m_LinkName = pszName;
  pLink->m_LinkIndex = iIndex;
  pLink->m_ConnectedToID = destination;
  m_Links.push_back(std::move(pLink));
  return m_Links.back().get();
}

// With duplicate indices the link added first wins.
cVI2_RFlowLink* cVI2_RFlowBase::FindLinkByIndex(int32_t iIndex) const {
  for (const auto& pLink : m_Links)
    if (pLink->m_LinkIndex == iIndex) return pLink.get();
  return nullptr;
}

cVI2_RFlowLink* cVI2_RFlowBase::FindLinkByID(XID id) const {
  for (const auto& pLink : m_Links)
    if (pLink->GetID() == id) return pLink.get();
  return nullptr;
}

int32_t cVI2_RFlowBase::GetLinkPosition(XID id) const {
  if (!id.IsValid() || id.GetType() != FLOW_TYPE_LINK) return -1;
  for (size_t i = 0; i < m_Links.size(); ++i)
    if (m_Links[i]->GetID() == id) return static_cast<int32_t>(i);
  return -1;
}

void cVI2_RFlowBase::RemoveLink(XID id) {
  const int32_t iPos = GetLinkPosition(id);
  if (iPos < 0) return;
  m_LinkIDs.FreeUniqueID(id.GetIndex());
  // Erasing destroys the link and moves later ones down, so positions change and removing the
  // front link changes what GetFirstLink answers.
  m_Links.erase(m_Links.begin() + iPos);
}

// --- start
bool cVI2_RFlowStart::GameLoad(const Json::Value& entry) {
  // The flow system takes the last start item it loads as its start.
  if (!EditorLoad(entry)) VUZ_Warning("cVI2_RFlowStart::GameLoad --> problem loading base information");
  return true;
}
