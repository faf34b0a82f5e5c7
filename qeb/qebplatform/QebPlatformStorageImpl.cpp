/*
 * Runs one storage as a small state machine and matches each file request to its answer. After a
 * start request it sends the open page, waits for the acknowledgement, then stays running until a
 * stop is asked for. Enumerate and EnumerateArray build file records from the configuration tree,
 * while Load, Save and Delete pass on the caller's records; all five go through Request, which
 * notes the awaited acknowledgement and keeps the gopher in m_Gophers. HandlePage later finds that
 * gopher by its "Gophid", hands it the result and the list, and drops it. The ticker's expected
 * code ties the two halves together, so a file acknowledgement that is not the awaited one has no
 * effect.
 */
#include "qeb/qebplatform/QebPlatformStorageImpl.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "qeb/qebplatform/QebPlatformFieldKeys.h"
#include "qeb/qebplatform/QebPlatformMatronImpl.h"
#include "qeb/qebplatform/QebPlatformRealm.h"
#include "qeb/qebplatform/QebPlatformResult.h"
#include "qeb/qebplatform/QebPlatformSwitchImpl.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"

// This unit's trace realm, registered at start-up.
QEB_PLATFORM_UNIT_REALM(g_QebPlatformStorageRealm, "QebPlatform::Storage", 23);

namespace QebPlatform {

namespace StorageImplDetail {

// One hook serves the whole process, not one storage.
StorageImpl::TraceHook s_pfnTrace = nullptr;

void Trace(const char* pszFormat, ...) QEB_PRINTF_FORMAT(1, 2);
void Trace(const char* pszFormat, ...) {
  // The realm level counts only when no hook is set; a hook gets every line whatever the level.
  if (s_pfnTrace == nullptr && RealmGetLevel(g_QebPlatformStorageRealm.Get()) < 2) return;
  char line[512];
  va_list args;
  va_start(args, pszFormat);
  // Longer lines are cut to 511 characters and still terminated.
  std::vsnprintf(line, sizeof line, pszFormat, args);
  va_end(args);
  if (s_pfnTrace) return s_pfnTrace(line);
  QebPrintf("Storage: %s\n", line);
}

// The order matters: HandlePage takes index 0 as the open acknowledgement and 1 to 4 as the file
// ones, and m_uAckCodes is filled by the same index.
const char* const kAckNames[5] = {"StorageOpenAck", "StorageEnumAck", "StorageLoadAck", "StorageSaveAck",
                                  "StorageDeleteAck"};

// Folds A to Z only; other bytes must match exactly.
bool SameNameNoCase(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    const char ca = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a - 'A' + 'a') : *a;
    const char cb = (*b >= 'A' && *b <= 'Z') ? static_cast<char>(*b - 'A' + 'a') : *b;
    if (ca != cb) return false;
  }
  // The loop ends when either text does, so this holds only if both ended together: "Save" against
  // "Saves" compares the terminator with 's' and fails.
  return *a == *b;
}

// A node is tested before its children and children in order, so with duplicate names the first
// one met on that walk wins.
QebScript::Datum* FindDepthFirst(QebScript::Datum* pNode, const char* pszName) {
  if (pNode == nullptr) return nullptr;
  if (SameNameNoCase(pNode->GetNameText(), pszName)) return pNode;
  for (uint32_t i = 0; i < pNode->GetChildCount(); ++i)
    if (QebScript::Datum* pFound = FindDepthFirst(pNode->GetChild(i), pszName)) return pFound;
  return nullptr;
}

}  // namespace StorageImplDetail

StorageImpl::StorageImpl() { SetState(&StorageImpl::StateInitial); }

// Gives back the reference that Initialise took by hand.
StorageImpl::~StorageImpl() {
  if (m_pMatron) m_pMatron->Release();
}

bool StorageImpl::IsKindOf(ClassIdEnum eClassId) const {
  return eClassId == kClassId_Storage || MethodImpl::IsKindOf(eClassId);
}

void StorageImpl::Initialise(PortalImpl* pPortal) {
  MatronImpl* pMatron = pPortal ? pPortal->GetMatron() : nullptr;
  // The new matron is counted before the old one is released, so a second call with the same
  // matron cannot drop its last reference in between.
  if (pMatron) pMatron->AddRef();
  if (m_pMatron) m_pMatron->Release();
  m_pMatron = pMatron;
  m_Portal = pPortal;
  QebScript::Datum* pConfig = m_pMatron ? m_pMatron->GetConfig() : nullptr;
  m_StorageRoot = pConfig ? pConfig->FindChild("StorageRoot") : nullptr;
  QEB_ASSERT(m_StorageRoot && "m_StorageRoot");
  if (pPortal) pPortal->AddChild(this);
}

QebScript::Datum* StorageImpl::FindNode(const char* pszName) const {
  return pszName ? StorageImplDetail::FindDepthFirst(m_StorageRoot, pszName) : nullptr;
}

// A stop request is looked at before a start request, so a storage asked for both never sends its
// open page.
void StorageImpl::StateInitial() {
  if (HasFlags(kMethodFlag_StopRequested)) return StopHandling();
  if (!HasFlags(kMethodFlag_StartRequested)) return;
  SetFlags(kMethodFlag_Opening | kMethodFlag_Busy, 0x3FF);
  // Without a dictionary the codes stay zero. HandlePage sends pages of code zero to the base
  // class before comparing, so unfilled codes match nothing.
  if (DataDictImpl* pDict = m_pMatron ? m_pMatron->GetDataDict() : nullptr)
    for (uint32_t i = 0; i < 5; ++i) m_uAckCodes[i] = pDict->FindFormCode(StorageImplDetail::kAckNames[i]);
  SetState(&StorageImpl::StateOpen);
}

// Does not look at the stop flag itself; a stop asked for by now is taken up in StateWaitOpen,
// after the request has gone out.
void StorageImpl::StateOpen() {
  SwitchImpl* pSwitch = m_pMatron ? m_pMatron->GetSwitch() : nullptr;
  if (pSwitch == nullptr) return FailAndStop(kResult_Failure);
  ImplPtr<DataPageImpl> request = pSwitch->CreatePage("StorageOpenReq");
  // The open step waits under the request's name, not the acknowledgement's, and HandlePage tests
  // for the same name; change both together. It is set before the send, so an answer can never
  // arrive ahead of it.
  Expect(FieldKey("StorageOpenReq"));
  m_pMatron->Send(request);
  SetState(&StorageImpl::StateWaitOpen);
}

// Any other answer from WaitOpen leaves the state as it is, and the question is put again on the
// next run.
void StorageImpl::StateWaitOpen() {
  if (HasFlags(kMethodFlag_StopRequested)) return StopHandling();
  const OpenWait eWait = WaitOpen();
  if (eWait == kOpenWait_Running) SetState(&StorageImpl::StateRunning);
  if (eWait == kOpenWait_Failed) SetState(&StorageImpl::StateStopping);
}

void StorageImpl::StateRunning() {
  if (HasFlags(kMethodFlag_StopRequested)) StopHandling();
}

// The state changes only when BeginStop agrees; otherwise the present state stays and can try
// again.
void StorageImpl::StopHandling() {
  if (BeginStop()) SetState(&StorageImpl::StateStopping);
}

void StorageImpl::FailAndStop(Result result) {
  if (FailToStopping(result)) SetState(&StorageImpl::StateStopping);
}

// Returning the old hook lets a caller put it back when done.
StorageImpl::TraceHook StorageImpl::SetTraceHook(TraceHook pfnHook) {
  const TraceHook pfnOld = StorageImplDetail::s_pfnTrace;
  StorageImplDetail::s_pfnTrace = pfnHook;
  return pfnOld;
}

void StorageImpl::TraceFileRecord(uint32_t uIndex, const ObjectImpl* pObject) {
  // A record is a page of its own kind; any other page is read the same way.
  if (pObject == nullptr || !(pObject->IsKindOf(kClassId_FileData) || pObject->IsKindOf(kClassId_DataPage))) {
    StorageImplDetail::Trace("file %u is no file record", uIndex);
    return;
  }
  // The cast rests on the kind test above, which lets through only the two page kinds.
  const auto* pRecord = static_cast<const DataPageImpl*>(pObject);
  XtsString name;
  bool bExists = false;
  uint32_t uResult = kResult_Success;
  pRecord->Get("Name", name);
  pRecord->Get("Exists", bExists);
  pRecord->Get("Result", uResult);
  // A null text is replaced by an empty one, because printing a null pointer with %s is undefined.
  StorageImplDetail::Trace("file %u '%s' Exists %s Result %s", uIndex, name.GetText() ? name.GetText() : "",
                           bExists ? "true" : "false", GetResultName(uResult));
}

// Waits until the last child is gone before it reports the end, so Finished is never set while
// children remain.
void StorageImpl::StateStopping() {
  if (GetChildCount() != 0) return;
  SetFlags(kMethodFlag_Finished, 0x3FF);
  StorageImplDetail::Trace("stopped: %s", GetResultName(GetResult()));
  ClearState();
}

// The gamer code comes from m_Gamer, not from a parameter, so callers must set m_Gamer before they
// build records. Without a gamer the code is 0.
ImplPtr<DataPageImpl> StorageImpl::NewFileRecord(const char* pszName, const char* pszArea) const {
  DataDictImpl* pDict = m_pMatron ? m_pMatron->GetDataDict() : nullptr;
  ImplPtr<DataFormImpl> form = pDict ? pDict->SearchForm(FieldKey("StorageFileData")) : nullptr;
  QEB_ASSERT(form && "StorageFileData");
  ImplPtr<DataPageImpl> record = new FileDataImpl(form.Get());
  record->MustSetUint64("GamerCode", m_Gamer ? m_Gamer->GetCode() : 0);
  record->Set("Name", XtsString(pszName));
  record->Set("Area", XtsString(pszArea));
  return record;
}

// Without a switch it returns null and neither expects an acknowledgement nor keeps a gopher, so
// callers must test the result.
ImplPtr<GopherImpl> StorageImpl::Request(GamerImpl* pGamer, const char* pszRequest, const char* pszAck,
                                         const DataVector& files) {
  SwitchImpl* pSwitch = m_pMatron ? m_pMatron->GetSwitch() : nullptr;
  if (pSwitch == nullptr) return nullptr;
  ImplPtr<DataPageImpl> request = pSwitch->CreatePage(pszRequest);
  request->MustSetUint64("GamerCode", pGamer ? pGamer->GetCode() : 0);
  request->Set("StorageFileDataList", files);
  // Names the one acknowledgement HandlePage will accept for this request. A second request with
  // another acknowledgement changes the expected code, and the first answer would then be ignored.
  Expect(FieldKey(pszAck));
  ImplPtr<GopherImpl> gopher = m_pMatron->CreateGopher(request);
  // Kept here until HandlePage sees the matching "Gophid"; the caller receives the same gopher.
  m_Gophers.push_back(gopher);
  return gopher;
}

ImplPtr<GopherImpl> StorageImpl::Enumerate(GamerImpl* pGamer, const std::vector<const char*>& areas,
                                           const char* pszExt) {
  // Must come before the loop, since NewFileRecord reads it.
  m_Gamer = pGamer;
  DataVector files;
  for (const char* pszArea : areas) {
    QebScript::Datum* pNode = FindNode(pszArea);
    QEB_ASSERT(pNode && "dat");
    if (pNode == nullptr) continue;
    // The leaves below the node, depth first (the node itself when it has none).
    std::vector<QebScript::Datum*> stack{pNode};
    while (!stack.empty()) {
      QebScript::Datum* pLeaf = stack.back();
      stack.pop_back();
      if (pLeaf->GetChildCount() != 0) {
        // Children are pushed last to first so that they are popped in their configured order: A,
        // B, C go on as C, B, A and come off as A, B, C.
        for (uint32_t i = pLeaf->GetChildCount(); i-- != 0;) stack.push_back(pLeaf->GetChild(i));
        continue;
      }
      ImplPtr<DataPageImpl> record = NewFileRecord(pLeaf->GetNameText(), pLeaf->GetValueText());
      record->Set("Ext", XtsString(pszExt ? pszExt : ""));
      files.Add(Object(record.Get()));
    }
  }
  return Request(pGamer, "StorageEnumReq", "StorageEnumAck", files);
}

// Unlike Enumerate, it does not walk the tree below the node; the names are made up from the
// node's own name. A count of 0 or a missing node still sends a request, with an empty list.
ImplPtr<GopherImpl> StorageImpl::EnumerateArray(GamerImpl* pGamer, const char* pszName, uint32_t uCount) {
  m_Gamer = pGamer;
  DataVector files;
  QebScript::Datum* pNode = FindNode(pszName);
  QEB_ASSERT(pNode && "dat");
  if (pNode != nullptr)
    for (uint32_t i = 1; i <= uCount; ++i) {
      // Numbering starts at 1: a node "Slot" with a count of 3 gives "Slot1", "Slot2" and "Slot3".
      // The spelling is the configuration's, which may differ in case from pszName.
      const std::string name = std::string(pNode->GetNameText()) + std::to_string(i);
      files.Add(Object(NewFileRecord(name.c_str(), pNode->GetValueText()).Get()));
    }
  return Request(pGamer, "StorageEnumReq", "StorageEnumAck", files);
}

// The records go out as the caller gives them, with no lookup in the configuration; Save and
// Delete work the same way.
ImplPtr<GopherImpl> StorageImpl::Load(GamerImpl* pGamer, const DataVector& files) {
  m_Gamer = pGamer;
  return Request(pGamer, "StorageLoadReq", "StorageLoadAck", files);
}

ImplPtr<GopherImpl> StorageImpl::Save(GamerImpl* pGamer, const DataVector& files) {
  m_Gamer = pGamer;
  return Request(pGamer, "StorageSaveReq", "StorageSaveAck", files);
}

ImplPtr<GopherImpl> StorageImpl::Delete(GamerImpl* pGamer, const DataVector& files) {
  m_Gamer = pGamer;
  return Request(pGamer, "StorageDeleteReq", "StorageDeleteAck", files);
}

// Returns true for a page that is taken, even if it is then ignored; pages that are not storage
// acknowledgements go to the base class.
bool StorageImpl::HandlePage(DataPageImpl* pPage) {
  if (pPage == nullptr) return false;
  const uint32_t uCode = pPage->GetCode();
  if (uCode == 0) return MethodImpl::HandlePage(pPage);
  // Starts as a failure, so success has to come from the page itself.
  Result result = kResult_Failure;
  if (uCode == m_uAckCodes[0]) {
    // An open acknowledgement that comes when the open is no longer awaited is swallowed without
    // changing the result.
    if (GetTickerExpect() == FieldKey("StorageOpenReq")) {
      pPage->Get("Result", result);
      Answer(result);
    }
    return true;
  }
  bool bFileAck = false;
  for (uint32_t i = 1; i < 5; ++i) bFileAck = bFileAck || uCode == m_uAckCodes[i];
  if (!bFileAck) return MethodImpl::HandlePage(pPage);
  if (GetTickerExpect() != uCode) return true;  // not the awaited one: taken and ignored
  pPage->Get("Result", result);
  // The storage takes the result first, then the gopher that made the request.
  Answer(result);
  DataVector files;
  pPage->Get("StorageFileDataList", files);
  for (uint32_t i = 0; i < files.GetCount(); ++i) {
    const ObjectImpl* pObject = files[i].GetImpl();
    QEB_ASSERT(pObject && pObject->IsKindOf(kClassId_FileData) && "Object->IsKindOf(kClassId_FileData)");
    TraceFileRecord(i, pObject);
  }
  uint32_t uGophid = 0;
  pPage->Get("Gophid", uGophid);
  for (size_t i = 0; i < m_Gophers.size(); ++i) {
    if (m_Gophers[i]->GetGophid() != uGophid) continue;
    m_Gophers[i]->Answer(result, files);
    // The last gopher fills the gap, so removal is cheap but order is not kept: taking A out of A,
    // B, C leaves C, B. The test avoids moving an element onto itself.
    if (i + 1 != m_Gophers.size()) m_Gophers[i] = std::move(m_Gophers.back());
    m_Gophers.pop_back();
    break;
  }
  return true;
}

void Storage::Open(const Portal& portal) {
  StorageImpl* pImpl = new StorageImpl;
  *this = Storage(pImpl);
  // Has to precede Start: the states reach the switch and the dictionary through the matron set
  // here.
  pImpl->Initialise(portal.GetImpl());
  pImpl->Start();
}

void Storage::Close() {
  if (IsValid()) GetImpl()->Stop();
}

Result Storage::GetResult() const { return IsValid() ? GetImpl()->GetResult() : kResult_Success; }

}  // namespace QebPlatform
