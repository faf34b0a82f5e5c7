/*
 * Keeps the data-binding records in two pointer tables, one for contexts and one for fields, where
 * a record's slot number is the index in its XID and an allocator beside each table tells which
 * numbers are taken. Initialise sizes the tables, runs the registrars and calls Load, which reads
 * the file and hands its text to LoadFromText; from there LoadEntries makes records through
 * AddContext and AddField and lets each fill itself from its JSON entry. SaveToText walks the same
 * tables the other way. Slot 0 never receives a record, so index 0 can mean "any free index" on
 * the way in and "refused" on the way out.
 */
#include "common/ui/cNDS_System.h"

#include <json/json.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/ui/cNDS_Context.h"
#include "common/ui/cNDS_Field.h"
#include "common/ui/cVI2_JsonRead.h"
#include "common/ui/cVUZ_File.h"
#include "common/ui/cVUZ_Paths.h"
#include "common/ui/cVUZ_Report.h"
#include "qeb/stream/XFile.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "sys/base/SysFile.h"

cNDS_System* g_pNDSSystem = nullptr;

namespace cNDS_SystemDetail {
// The numbers n of the keys "<prefix>n" present in a list (canonical
// decimal, below both the list's "LoopCount" and the slot count), in
// increasing order, so that of two entries with one index the later one
// takes the slot as it would in a counted walk. Only keys present are
// visited: a huge "LoopCount" costs nothing.
std::vector<uint32_t> EntryNumbers(const Json::Value& list, const char* pszPrefix, uint32_t uSlots,
                                   const char* pszWhat) {
  std::vector<uint32_t> numbers;
  if (!list.isObject()) return numbers;
  uint32_t uLoopCount = cVI2_JsonRead::UInt(cVI2_JsonRead::Member(list, "LoopCount"));
  if (uLoopCount > uSlots) {
    VUZ_Warning("cNDS_System::Load --> %s LoopCount %u is beyond the %u slots", pszWhat, uLoopCount, uSlots);
    uLoopCount = uSlots;
  }
  const size_t uPrefix = std::strlen(pszPrefix);
  for (auto it = list.begin(); it != list.end(); ++it) {
    const std::string strKey = it.name();
    // At most five characters may follow the prefix, enough for the largest slot number (10001)
    // and few enough that n, at most 99999, cannot overflow. A character that is no digit spoils
    // n, but bDigits then rejects the key.
    if (strKey.size() <= uPrefix || strKey.size() > uPrefix + 5 || strKey.compare(0, uPrefix, pszPrefix) != 0)
      continue;
    uint32_t n = 0;
    bool bDigits = true;
    for (size_t i = uPrefix; i < strKey.size(); ++i) {
      if (strKey[i] < '0' || strKey[i] > '9') bDigits = false;
      n = n * 10 + static_cast<uint32_t>(strKey[i] - '0');
    }
    // "CONTEXT_01" is not the key of entry 1.
    if (!bDigits || (strKey[uPrefix] == '0' && strKey.size() > uPrefix + 1)) continue;
    // The count is an upper bound on the number, not on how many entries there are: a LoopCount of
    // 3 admits 0, 1 and 2, whichever of them exist.
    if (n < uLoopCount && !it->isNull()) numbers.push_back(n);
  }
  // JsonCpp walks an object's keys in text order, where "CONTEXT_10" comes before "CONTEXT_2"; the
  // sort restores the numeric order.
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

// Takes the given index, or the lowest free one for 0; 0 when it cannot.
uint32_t TakeIndex(XUID& ids, uint16_t uIndex, uint32_t uSlots) {
  // A given index is accepted even when it is already in use; that is what lets AddContext and
  // AddField replace a record in its slot.
  if (uIndex != 0) {
    if (uIndex >= uSlots) {
      VUZ_Warning("ID is too high for the NDS System [%u]", static_cast<uint32_t>(uIndex));
      return 0;
    }
    ids.ReserveUniqueID(uIndex);
    return uIndex;
  }
  const int32_t iNew = ids.AllocateUniqueID();
  if (iNew <= 0) return 0;
  // An index past the table goes back to the allocator, otherwise it would stay marked as used
  // with no slot behind it.
  if (static_cast<uint32_t>(iNew) >= uSlots) {
    ids.FreeUniqueID(static_cast<uint32_t>(iNew));
    return 0;
  }
  return static_cast<uint32_t>(iNew);
}

// Makes a record for every entry of a list, in entry order, and fills it.
template <typename AddFn>
void LoadEntries(const Json::Value& list, const char* pszPrefix, uint32_t uSlots, const char* pszWhat,
                 AddFn add) {
  // AddFn takes the wanted index and returns a pointer to a record that has m_ID and LoadJSON, or
  // null when the index is refused. One template thus serves both lists.
  char szKey[32];
  for (uint32_t n : EntryNumbers(list, pszPrefix, uSlots, pszWhat)) {
    // Gives back exactly the key that was found, since EntryNumbers lets no leading zeros through.
    std::snprintf(szKey, sizeof(szKey), "%s%u", pszPrefix, n);
    const Json::Value& entry = list[szKey];
    // The slot comes from the index stored inside the entry; the number in the key only sets the
    // order. CONTEXT_3 with a stored index of 7 lands in slot 7, and a later CONTEXT_5 that also
    // stores 7 replaces it.
    const uint32_t uIndex = cVI2_JsonRead::UInt(cVI2_JsonRead::Member(entry, "m_ID:Index"));
    auto* pRecord = add(static_cast<uint16_t>(uIndex & 0xFFFFu));
    // A refused index costs only this entry, whereas a LoadJSON failure below ends the whole list
    // and keeps the records made up to then.
    if (!pRecord) continue;
    // The slot names the record: an entry that asked for any free index
    // (or wrote another type) must not keep the id it was written with.
    const XID id = pRecord->m_ID;
    if (!pRecord->LoadJSON(entry)) {
      VUZ_Warning("cNDS_System::Load --> Problem Loading %s %s", pszWhat, szKey);
      break;
    }
    pRecord->m_ID = id;
  }
}
}  // namespace cNDS_SystemDetail

cNDS_System::cNDS_System() : m_Registry(nullptr) { g_pNDSSystem = this; }

cNDS_System::~cNDS_System() {
  // A database constructed later may have taken the pointer over; it must not lose it when this
  // one goes.
  if (g_pNDSSystem == this) g_pNDSSystem = nullptr;
  for (Hinge& hinge : m_Hinges) hinge = Hinge();
  m_Registry.Clear();
  Clear();
}

// A second call after a success returns at once, without running the registrars or reading the
// file again. A failed call leaves m_bInitialised false, so the getters go on answering null.
bool cNDS_System::Initialise(const std::vector<cVI2_CBRegisterFn>& registrars) {
  if (m_bInitialised) return true;
  if (!m_ContextIDs.Initialise(kContextSlots, false) || !m_FieldIDs.Initialise(kFieldSlots, false)) {
    VUZ_Error("Cannot initialise the RideVavori Context UID System");
    return false;
  }
  // make_unique zeroes the arrays, and the code relies on it: a null slot means "no record", and
  // AddContext and AddField delete whatever the slot holds.
  m_ContextList = std::make_unique<cNDS_Context*[]>(kContextSlots);
  m_FieldList = std::make_unique<cNDS_Field*[]>(kFieldSlots);
  if (!m_Registry.Initialise(registrars)) {
    VUZ_Error("Problem Initialising the Callback Registry");
    return false;
  }
  // Running the registrars may have brought the 2-D system (and its own
  // database) into being; the database being started is the live one.
  g_pNDSSystem = this;
  // Set before Load, because the getters answer null until then and a look-up made while records
  // load must reach the tables. Load's result is dropped on purpose: the database counts as
  // started without a file.
  m_bInitialised = true;
  Load();
  return true;
}

cNDS_Context* cNDS_System::GetContext(XID id) const {
  // The type has to be checked before the index is used, since contexts and fields number their
  // slots independently: field 5 and context 5 are unrelated records.
  if (!id.IsValid() || id.GetType() != kContextType) return nullptr;
  return GetContextByIndex(id.GetIndex());
}

cNDS_Field* cNDS_System::GetField(XID id) const {
  if (!id.IsValid() || id.GetType() != kFieldType) return nullptr;
  return GetFieldByIndex(id.GetIndex());
}

cNDS_Context* cNDS_System::GetContextByIndex(uint16_t uIndex) const {
  if (!m_bInitialised || !m_ContextList || uIndex >= kContextSlots) return nullptr;
  return m_ContextList[uIndex];
}

cNDS_Field* cNDS_System::GetFieldByIndex(uint16_t uIndex) const {
  if (!m_bInitialised || !m_FieldList || uIndex >= kFieldSlots) return nullptr;
  return m_FieldList[uIndex];
}

cNDS_Field* cNDS_System::FindField(XID contextID, const char* pszName) const {
  if (!m_bInitialised || !m_FieldList || !contextID.IsValid() || contextID.GetType() != kContextType)
    return nullptr;
  if (!pszName || !*pszName) return nullptr;
  // The scan ends at the highest index in use instead of walking all 10002 slots; the minimum
  // keeps it inside the table whatever the allocator answers.
  const uint32_t uHighest = std::min(m_FieldIDs.GetHighest(), kFieldSlots - 1);
  for (uint32_t i = 0; i <= uHighest; ++i) {
    cNDS_Field* pField = m_FieldList[i];
    if (pField && pField->m_ContextID == contextID && std::strcmp(pField->m_Name.c_str(), pszName) == 0)
      return pField;
  }
  return nullptr;
}

cNDS_Context* cNDS_System::AddContext(uint16_t uIndex) {
  if (!m_ContextList) return nullptr;
  const uint32_t uSlot = cNDS_SystemDetail::TakeIndex(m_ContextIDs, uIndex, kContextSlots);
  if (uSlot == 0) {
    // Only the "any free index" case is reported here, as TakeIndex has already warned about an
    // index that is too high.
    if (uIndex == 0) VUZ_Warning("Cannot Add another Context to the NDS System");
    return nullptr;
  }
  // Pointers to a replaced record dangle from here on, while its XID stays valid and now names the
  // new record. Hold the id rather than the pointer across an add.
  delete m_ContextList[uSlot];
  auto* pContext = new cNDS_Context();
  pContext->m_ID = XID(kContextType, static_cast<uint16_t>(uSlot));
  m_ContextList[uSlot] = pContext;
  return pContext;
}

cNDS_Field* cNDS_System::AddField(uint16_t uIndex) {
  if (!m_FieldList) return nullptr;
  const uint32_t uSlot = cNDS_SystemDetail::TakeIndex(m_FieldIDs, uIndex, kFieldSlots);
  if (uSlot == 0) {
    if (uIndex == 0) VUZ_Warning("Cannot Add another Field to the NDS System");
    return nullptr;
  }
  delete m_FieldList[uSlot];
  auto* pField = new cNDS_Field();
  // The ids are written after Reset, so nothing Reset does can disturb them. The new field belongs
  // to no context, and FindField cannot find it, until m_ContextID is set.
  pField->Reset();
  pField->m_ContextID.Clear();
  pField->m_ID = XID(kFieldType, static_cast<uint16_t>(uSlot));
  m_FieldList[uSlot] = pField;
  return pField;
}

// The freed index can be handed out again, so an old XID may later name a different record.
// Removing a context leaves alone the fields whose m_ContextID refers to it.
bool cNDS_System::RemoveEntry(XID id) {
  const uint16_t uIndex = id.GetIndex();
  if (id.GetType() == kContextType && m_ContextList && uIndex != 0 && uIndex < kContextSlots &&
      m_ContextIDs.IsUsed(uIndex)) {
    m_ContextIDs.FreeUniqueID(uIndex);
    delete m_ContextList[uIndex];
    m_ContextList[uIndex] = nullptr;
    return true;
  }
  if (id.GetType() == kFieldType && m_FieldList && uIndex != 0 && uIndex < kFieldSlots &&
      m_FieldIDs.IsUsed(uIndex)) {
    m_FieldIDs.FreeUniqueID(uIndex);
    delete m_FieldList[uIndex];
    m_FieldList[uIndex] = nullptr;
    return true;
  }
  return false;
}

// The tables hold raw pointers and their unique_ptr frees just the array, so the destructor needs
// this call to delete the records. With indices 1 to 5 in use, a Clear followed by AddContext(0)
// yields 6, not 1; LoadFromText resets the allocators itself to start from 1 again.
void cNDS_System::Clear() {
  if (m_ContextList) {
    for (uint32_t i = 0; i < kContextSlots; ++i) {
      delete m_ContextList[i];
      m_ContextList[i] = nullptr;
    }
  }
  if (m_FieldList) {
    for (uint32_t i = 0; i < kFieldSlots; ++i) {
      delete m_FieldList[i];
      m_FieldList[i] = nullptr;
    }
  }
}

XID cNDS_System::GetHinge(uint32_t n) const { return n < kHinges ? m_Hinges[n].value : XID(); }

void cNDS_System::SetHinge(uint32_t n, XID value) {
  if (n >= kHinges) return;
  m_Hinges[n].value = value;
  // The flag is raised even when the value equals the old one: it tells that the hinge was set,
  // not that it differs. ClearHingeFlags lowers the flags and keeps the values.
  m_Hinges[n].bChanged = true;
}

bool cNDS_System::IsHingeChanged(uint32_t n) const { return n < kHinges && m_Hinges[n].bChanged; }

void cNDS_System::ClearHingeFlags() {
  for (Hinge& hinge : m_Hinges) hinge.bChanged = false;
}

std::string cNDS_System::DefaultPath() {
  cVUZ_String path(cVUZ_Paths::GetInstance()->GetRoot());
  path += "/system/nds.jsn";
  path.NormaliseSlashes();
  return std::string(path.c_str());
}

// No failure here touches the records already held, because LoadFromText clears them only once the
// new text has parsed.
bool cNDS_System::Load() {
  const std::string strPath = DefaultPath();
  // Without a database the UI's data fields stay empty: a data set without
  // one is told in one line, and so is a file that is there but unusable,
  // with its host path and what is wrong with it.
  auto Unusable = [&](const std::string& strWhy) {
    VUZ_Warning("The NDS database %s cannot be used: %s; the UI's data fields stay empty",
                QebNameWithHostPath(strPath.c_str()).c_str(), strWhy.c_str());
    return false;
  };
  // Forgets earlier failures, so that the reason read after a failed open belongs to this file.
  sys::ClearLastDataFileFailure();
  XFile file;
  // Quiet just around the open, since a file that does not exist is an expected case with its own
  // warning below; it must be switched off again on both outcomes.
  QebQuietFileFailures(true);
  const bool bOpened = SUCCEEDED(file.Open(strPath.c_str(), kOpen_Read));
  QebQuietFileFailures(false);
  if (!bOpened) {
    const sys::DataFileError eWhy = sys::GetLastDataFileFailure().eError;
    if (eWhy != sys::DataFileError::kNone && eWhy != sys::DataFileError::kNotFound)
      return Unusable(std::string("it is ") + sys::DescribeDataFileError(eWhy));
    VUZ_Warning("Problem Loading the NDS System or file does not currently exist!!");
    return false;
  }
  XStreamStats stats{};
  if (FAILED(file.Stat(&stats))) return Unusable("its size cannot be read");
  if (stats.uSize == 0) return Unusable("it is empty");
  // Tested before the buffer is made, so the limit also bounds the allocation. A file of exactly
  // 16 MiB still passes.
  if (stats.uSize > kMaxFileBytes) return Unusable("it is larger than the 16 MiB a database may be");
  std::string strText(stats.uSize, '\0');
  uint32_t uRead = 0;
  // A short read counts as a failure, because a cut-off text must not reach the parser.
  if (FAILED(file.Read(strText.data(), stats.uSize, &uRead)) || uRead != stats.uSize)
    return Unusable("it cannot be read whole");
  return LoadFromText(strText.data(), uRead, strPath.c_str());
}

bool cNDS_System::LoadFromText(const char* pText, uint32_t uSize, const char* pszName) {
  using namespace cVI2_JsonRead;
  if (!m_ContextList || !m_FieldList || !pText || uSize == 0) return false;
  Json::Value root;
  if (uSize <= kMaxFileBytes) {
    // A failed parse may leave part of a tree in root; emptying it sends this case, like a text
    // over the size limit, through the one warning below. Valid JSON whose top level is not an
    // object ends there too.
    if (!Parse(pText, pText + uSize, root)) root = Json::Value();
  }
  if (!root.isObject()) {
    VUZ_Warning("cNDS_System::Load --> Problem Parsing NDS Dbase JSON File [%s]: the UI's data fields stay empty",
                pszName ? QebNameWithHostPath(pszName).c_str() : "");
    return false;
  }
  const float fVersion = Float(Member(Member(root, "system"), "version"));
  QEB_ASSERT(fVersion <= kVersion && "versionNumber <= NDS_VERSION");
  // Nothing returns false after this point: the old records are gone, and a bad entry only
  // shortens its own list. The allocators are reset after the delete so that entries asking for
  // any free index start low again.
  Clear();
  m_ContextIDs.Reset();
  m_FieldIDs.Reset();

  cNDS_SystemDetail::LoadEntries(Member(root, "ContextList"), "CONTEXT_", kContextSlots, "Context",
                                 [this](uint16_t u) { return AddContext(u); });
  cNDS_SystemDetail::LoadEntries(Member(root, "FieldList"), "FIELD_", kFieldSlots, "Field",
                                 [this](uint16_t u) { return AddField(u); });
  return true;
}

// The slot number becomes the key and LoopCount the highest filled slot plus one, because the
// loader accepts only numbers below LoopCount. Records in slots 1 and 7 give CONTEXT_1, CONTEXT_7
// and a LoopCount of 8; an empty table gives 0.
std::string cNDS_System::SaveToText(const char* pszFileName) {
  Json::Value root(Json::objectValue);
  char szKey[32];
  Json::Value& contexts = root["ContextList"];
  contexts = Json::Value(Json::objectValue);
  uint32_t uContexts = 0;
  for (uint32_t i = 0; m_ContextList && i < kContextSlots; ++i) {
    if (!m_ContextList[i]) continue;
    std::snprintf(szKey, sizeof(szKey), "CONTEXT_%u", i);
    m_ContextList[i]->SaveJSON(contexts[szKey]);
    uContexts = i + 1;
  }
  contexts["LoopCount"] = uContexts;
  Json::Value& fields = root["FieldList"];
  fields = Json::Value(Json::objectValue);
  uint32_t uFields = 0;
  for (uint32_t i = 0; m_FieldList && i < kFieldSlots; ++i) {
    if (!m_FieldList[i]) continue;
    std::snprintf(szKey, sizeof(szKey), "FIELD_%u", i);
    m_FieldList[i]->SaveJSON(fields[szKey]);
    uFields = i + 1;
  }
  fields["LoopCount"] = uFields;
  Json::Value& system = root["system"];
  system["title"] = "NDS Dbase File";
  system["version"] = static_cast<double>(kVersion);
  system["filename"] = pszFileName ? pszFileName : "";
  return Json::StyledWriter().write(root);
}

// The path written to is also stored in the text as "filename". A short write gives false, and the
// file is closed either way.
bool cNDS_System::Save(const char* pszFileName) {
  const std::string strPath = (pszFileName && *pszFileName) ? std::string(pszFileName) : DefaultPath();
  FILE* pFile = cVUZ_File::OpenFile(strPath.c_str(), 4);
  if (!pFile) {
    VUZ_Warning("Problem Saving NDS Dbase file[%s] to save --> Cannot Open File to write!", strPath.c_str());
    return false;
  }
  const std::string strText = SaveToText(strPath.c_str());
  const bool bWritten = std::fwrite(strText.data(), 1, strText.size(), pFile) == strText.size();
  cVUZ_File::CloseFile(pFile);
  return bWritten;
}
