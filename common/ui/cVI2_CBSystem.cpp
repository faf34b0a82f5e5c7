/*
 * Owns the records that describe the game's callbacks, with one list and one index allocator per
 * type, and ties each record to its function through the registry. A record's slot in its list is
 * the index in its m_ID, and list and allocator must change together. Initialise builds the lists,
 * loads the records from JSON and only then runs the registry, because registering a callback
 * looks its record up here. Global indexes come from the registry's allocator, which both classes
 * share.
 */
#include "common/ui/cVI2_CBSystem.h"

#include <json/json.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "common/ui/cVI2_JsonRead.h"
#include "common/ui/cVUZ_File.h"
#include "common/ui/cVUZ_Paths.h"
#include "common/ui/cVUZ_Report.h"
#include "qeb/xbase/QebAssert.h"

namespace cVI2_CBSystemDetail {
// Indexed by type number. These names are the keys of the lists in the JSON file, so a changed
// name makes the loader pass over lists saved under the old one.
const char* const kListNames[VI2_CBTYPE_MAX] = {"UNKNOWN", "FLOW", "EXCEPTION", "SCENE", "MONITOR", "ACTIVATOR"};
const char* const kTypeDisplay[VI2_CBTYPE_MAX] = {"Unknown", "Flow", "Exception", "Scene", "Monitor", "Activator"};
const char* const kPlatformDisplay[8] = {"Unknown", "All", "PC", "OSX", "PS4", "XBox One", "IOS", "Android"};
const char* const kCategoryDisplay[4] = {"Unknown", "System", "TRC", "Game"};
// Has no entry for the unknown type, so entry i belongs to type i + 1: type 3, listed as SCENE,
// finds VI2CB_SCENE at entry 2.
const uint16_t kXIDTypes[5] = {VI2CB_FLOW_QUESTION, VI2CB_FLOW_EXCEPTION, VI2CB_SCENE, VI2CB_MONITOR,
                               VI2CB_ACTIVATOR};
constexpr float kVersion = 1.0f;
// The database is a few hundred records; a file far larger is not one.
constexpr uint32_t kMaxFileBytes = 16u << 20;

const char* Name(const cVUZ_String& s) { return s.IsEmpty() ? "" : s.GetString(); }
}  // namespace cVI2_CBSystemDetail

// --- record
bool cVI2_CBRecord::Save(Json::Value& value) const {
  value["m_GlobalID:Type"] = static_cast<int>(m_GlobalID.GetType());
  value["m_GlobalID:Index"] = static_cast<int>(m_GlobalID.GetIndex());
  value["m_ID:Type"] = static_cast<int>(m_ID.GetType());
  value["m_ID:Index"] = static_cast<int>(m_ID.GetIndex());
  value["m_Platform"] = m_Platform;
  value["m_Type"] = m_Type;
  value["m_Category"] = m_Category;
  value["m_Name"] = cVI2_CBSystemDetail::Name(m_Name);
  value["m_Description"] = cVI2_CBSystemDetail::Name(m_Description);
  value["m_bOwnFile"] = m_bOwnFile;
  value["m_bIsGlobalActivator"] = m_bIsGlobalActivator;
  return true;
}

bool cVI2_CBRecord::Load(const Json::Value& value) {
  using namespace cVI2_JsonRead;
  // The record's own m_ID is not read here: CreateRecord has set it to match the slot, and a
  // different value would break lookup by id.
  m_GlobalID = XID(static_cast<uint16_t>(UInt(Member(value, "m_GlobalID:Type"))),
                   static_cast<uint16_t>(UInt(Member(value, "m_GlobalID:Index"))));
  m_Platform = Int(Member(value, "m_Platform"));
  m_Type = Int(Member(value, "m_Type"));
  m_Category = Int(Member(value, "m_Category"));
  const Json::Value& name = Member(value, "m_Name");
  if (name.isString()) m_Name = name.asCString();
  const Json::Value& description = Member(value, "m_Description");
  // A missing or empty description leaves the present one alone.
  if (description.isString() && !description.asString().empty()) m_Description = description.asCString();
  m_bOwnFile = Bool(Member(value, "m_bOwnFile"));
  m_bIsGlobalActivator = Bool(Member(value, "m_bIsGlobalActivator"));
  return true;
}

// --- database
cVI2_CBSystem::cVI2_CBSystem() : m_Registry(this) {}

cVI2_CBSystem::~cVI2_CBSystem() { DestroyRecords(); }

bool cVI2_CBSystem::Initialise(const std::vector<cVI2_CBRegisterFn>& registerFns) {
  if (m_bInitialised) return true;
  for (int32_t i = 0; i < VI2_CBTYPE_MAX; ++i) {
    if (!m_IDs[i].Initialise(kIndexCapacity, false)) {
      VUZ_Error("Cannot initialise the Callback Manager UID System");
      return false;
    }
    // make_unique sets the slots to null, and the scans over the lists rely on null meaning an
    // empty slot.
    m_Lists[i] = std::make_unique<cVI2_CBRecord*[]>(kListLength);
    QEB_ASSERT(m_Lists[i] != nullptr && "m_Lists[i] != NULL");
  }
  // Not fatal: the registry still runs, and the callbacks without a record are counted there as
  // missing.
  if (!Load()) VUZ_Warning("Problem Loading the Callback Dbase");
  if (!m_Registry.Initialise(registerFns)) {
    VUZ_Error("Problem Initialising the Callback Registry");
    return false;
  }
  m_bInitialised = true;
  return true;
}

// The smart pointers own just the arrays of pointers, so the records are deleted one by one.
// Nulling each slot lets this run again, as in Clear followed by the destructor, without deleting
// a record twice.
void cVI2_CBSystem::DestroyRecords() {
  for (auto& pList : m_Lists) {
    if (!pList) continue;
    for (uint32_t i = 0; i < kListLength; ++i) {
      delete pList[i];
      pList[i] = nullptr;
    }
  }
}

void cVI2_CBSystem::Clear() {
  m_bInitialised = false;
  m_Registry.Clear();
  // Must come before the lists are released, since the pointers to the records are lost with them.
  DestroyRecords();
  for (int32_t i = 0; i < VI2_CBTYPE_MAX; ++i) {
    m_Lists[i].reset();
    m_IDs[i].Free();
  }
}

cVI2_CBRecord* cVI2_CBSystem::Get(int32_t iType, uint32_t uIndex) const {
  if (iType <= 0 || iType >= VI2_CBTYPE_MAX || !m_Lists[iType] || uIndex >= kListLength) return nullptr;
  // The allocator decides whether a slot counts; the list only supplies the pointer.
  if (!m_IDs[iType].IsUsed(uIndex)) return nullptr;
  return m_Lists[iType][uIndex];
}

cVI2_CBRecord* cVI2_CBSystem::Find(XID callbackID) const {
  if (callbackID.GetType() == 0 || callbackID.GetIndex() == 0) return nullptr;
  // An id whose type is not a callback type turns into type 0, which Get refuses.
  return Get(XIDTypeToType(callbackID.GetType()), callbackID.GetIndex());
}

cVI2_CBRecord* cVI2_CBSystem::FindByName(int32_t iPlatform, int32_t iType, const char* pszName) const {
  if (iType <= 0 || iType >= VI2_CBTYPE_MAX || !m_Lists[iType] || !pszName) return nullptr;
  // Scans upwards, so of several records with the same platform, type and name the lowest index
  // wins. The comparison is case-sensitive.
  for (uint32_t i = 0; i < kListLength; ++i) {
    cVI2_CBRecord* p = m_Lists[iType][i];
    if (p && p->m_Platform == iPlatform && p->m_Type == iType &&
        std::strcmp(cVI2_CBSystemDetail::Name(p->m_Name), pszName) == 0)
      return p;
  }
  return nullptr;
}

cVI2_CBRecord* cVI2_CBSystem::CreateRecord(int32_t iType, uint32_t uIndex, uint32_t uGlobalIndex) {
  QEB_ASSERT(iType != VI2_CBTYPE_UNKNOWN && iType < VI2_CBTYPE_MAX &&
             "cbType != VI2_CBTYPE_UNKNOWN && cbType < VI2_CBTYPE_MAX");
  if (iType <= VI2_CBTYPE_UNKNOWN || iType >= VI2_CBTYPE_MAX || !m_Lists[iType]) return nullptr;
  // The lists and the allocators end at 10001: a larger index has no slot.
  if (uIndex > kIndexCapacity || uGlobalIndex >= cVI2_CBRegistry::kCapacity) return nullptr;
  XUID& ids = m_IDs[iType];
  // An index of 0 asks for a free one. A given index is taken as it is, or refused if it is in
  // use.
  if (uIndex != 0) {
    if (ids.IsUsed(uIndex)) return nullptr;  // the slot holds a record
    ids.ReserveUniqueID(uIndex);
  } else {
    const int32_t iAllocated = ids.AllocateUniqueID();
    // An allocator answer of 0 or less becomes 0, which the next test treats as failure before any
    // record is made.
    uIndex = iAllocated > 0 ? static_cast<uint32_t>(iAllocated) : 0u;
  }
  if (uIndex == 0) return nullptr;
  auto* pRecord = new cVI2_CBRecord();
  pRecord->m_ID = XID(TypeToXIDType(iType - 1), static_cast<uint16_t>(uIndex));
  pRecord->m_Type = iType;
  XUID& globals = m_Registry.GetUID();
  // A global index already in use draws a warning but does not stop the record, which then shares
  // the index, and so the function behind it, with the earlier holder.
  if (uGlobalIndex != 0) {
    if (globals.IsUsed(uGlobalIndex))
      VUZ_Warning("Duplicate Global Index for callback [%d]", static_cast<int>(uGlobalIndex));
    else
      globals.ReserveUniqueID(uGlobalIndex);
  } else {
    const int32_t iAllocated = globals.AllocateUniqueID();
    // If no global index is free the record is still made, with index 0, which RegisterCallback
    // refuses.
    uGlobalIndex = iAllocated > 0 ? static_cast<uint32_t>(iAllocated) : 0u;
  }
  pRecord->m_GlobalID = XID(VI2CB_RUNTIMECALLBACK, static_cast<uint16_t>(uGlobalIndex));
  m_Lists[iType][uIndex] = pRecord;
  return pRecord;
}

bool cVI2_CBSystem::DeleteRecord(XID callbackID) {
  cVI2_CBRecord* pRecord = Find(callbackID);
  if (!pRecord) return false;
  const int32_t iType = XIDTypeToType(callbackID.GetType());
  // The registry's table still holds the function, but GetCallback answers null while the index is
  // free.
  m_Registry.GetUID().FreeUniqueID(pRecord->m_GlobalID.GetIndex());
  m_IDs[iType].FreeUniqueID(callbackID.GetIndex());
  m_Lists[iType][callbackID.GetIndex()] = nullptr;
  delete pRecord;
  return true;
}

bool cVI2_CBSystem::ChangeType(cVI2_CBRecord* pRecord, int32_t iNewType) {
  if (!pRecord || iNewType <= 0 || iNewType >= VI2_CBTYPE_MAX || !m_Lists[iNewType]) return false;
  const int32_t iOld = XIDTypeToType(pRecord->m_ID.GetType());
  const uint16_t uOldIndex = pRecord->m_ID.GetIndex();
  // Refuses a record that this database does not hold in the slot its id names.
  if (Get(iOld, uOldIndex) != pRecord) return false;
  // The new index is taken before the old one is freed, so a failure here leaves the record where
  // it was. A flow record at 12 may become scene 4: the old id no longer finds it, while its
  // global id, and with it its function, stays the same.
  const int32_t iNew = m_IDs[iNewType].AllocateUniqueID();
  if (iNew <= 0) return false;
  m_IDs[iOld].FreeUniqueID(uOldIndex);
  m_Lists[iOld][uOldIndex] = nullptr;
  m_Lists[iNewType][iNew] = pRecord;
  pRecord->m_ID = XID(TypeToXIDType(iNewType - 1), static_cast<uint16_t>(iNew));
  pRecord->m_Type = iNewType;
  return true;
}

cVI2_CBFunction cVI2_CBSystem::GetFunction(const cVI2_CBRecord& record) const {
  if (record.m_Type == 0) return nullptr;
  // The link runs through the global id, so the answer is null until a function has registered
  // under that index.
  return m_Registry.GetCallback(record.m_GlobalID);
}

void cVI2_CBSystem::ClearMonitorRuntimeFlags() {
  if (!m_Lists[VI2_CBTYPE_MONITOR]) return;
  for (uint32_t i = 0; i < kListLength; ++i)
    if (cVI2_CBRecord* p = m_Lists[VI2_CBTYPE_MONITOR][i]) p->m_bRuntime = false;
}

std::string cVI2_CBSystem::DefaultPath() {
  cVUZ_String path(cVUZ_Paths::GetInstance()->GetRoot());
  path += "/system/callbacks.jsn";
  path.NormaliseSlashes();
  return path.IsEmpty() ? std::string() : std::string(path.GetString());
}

bool cVI2_CBSystem::Load() {
  const std::string strPath = DefaultPath();
  uint32_t uSize = 0;
  // Asked first, so that a data set without callbacks is not a missing file.
  const bool bStored = cVUZ_File::IsStored(strPath.c_str());
  std::unique_ptr<uint8_t[]> pData(bStored ? cVUZ_File::LoadFile(strPath.c_str(), uSize) : nullptr);
  if (!pData) {
    // Tells a file that is absent from one that is stored but gives no data; DescribeUnusableFile
    // passes the reason on.
    m_strLoadError = bStored ? "it is empty or cannot be read" : "it is not there";
    VUZ_Warning("No Callback Dbase File is present [%s]", strPath.c_str());
    return false;
  }
  return LoadFromText(reinterpret_cast<const char*>(pData.get()), uSize, strPath.c_str());
}

bool cVI2_CBSystem::LoadFromText(const char* pText, uint32_t uSize, const char* pszName) {
  using namespace cVI2_JsonRead;
  if (!ListsReady() || !pText) {
    m_strLoadError = "the callback system is not initialised";
    return false;
  }
  // The limit is 16 << 20 = 16777216 bytes, and a text of exactly that size is still accepted.
  if (uSize > cVI2_CBSystemDetail::kMaxFileBytes) {
    m_strLoadError = "it is larger than " + std::to_string(cVI2_CBSystemDetail::kMaxFileBytes) + " bytes";
    return false;
  }
  Json::Value root;
  std::string strErrors;
  const bool bParsed = Parse(pText, pText + uSize, root, &strErrors);
  // The present records are untouched up to here, so a text that does not parse leaves the
  // database as it was.
  if (!bParsed || !root.isObject()) {
    m_strLoadError = bParsed ? cVI2_JsonRead::kNotAnObject : NotJsonReason(strErrors);
    VUZ_Warning("cVI2_CBSystem::Load --> Problem Parsing VI2 Dbase JSON File [%s]", pszName ? pszName : "");
    return false;
  }
  m_strLoadError.clear();
  const float fVersion = Float(Member(Member(root, "system"), "version"));
  QEB_ASSERT(fVersion <= cVI2_CBSystemDetail::kVersion && "versionNumber <= VI2CB_VERSION");
  DestroyRecords();
  // The allocators are emptied along with the lists, or CreateRecord would refuse the old indexes
  // as used.
  for (XUID& ids : m_IDs) ids.Reset();
  // Functions registered earlier stay in the registry's table but are found again only if a loaded
  // record reserves their global index. Loading therefore belongs before registration, as
  // Initialise has it.
  m_Registry.GetUID().Reset();
  for (int32_t t = 0; t < VI2_CBTYPE_MAX; ++t) {
    const Json::Value& list = Member(root, cVI2_CBSystemDetail::kListNames[t]);
    if (!list.isObject()) continue;
    // Only the entries present are visited: a huge "count" costs nothing,
    // and an index beyond the list has no slot.
    const uint32_t uCount = UInt(Member(list, "count"));
    for (auto it = list.begin(); it != list.end(); ++it) {
      uint32_t n = 0;
      char cEnd = 0;
      // The answer is 2 only when both a number and a character after it were read: "CB_[12]"
      // gives 12 and the closing bracket, while "count" gives 0 and is passed over.
      if (std::sscanf(it.name().c_str(), "CB_[%u%c", &n, &cEnd) != 2 || cEnd != ']') continue;
      char szKey[32];
      std::snprintf(szKey, sizeof(szKey), "CB_[%u]", n);
      // Rebuilding the key turns away other spellings of a number: "CB_[007]" scans as 7 but is
      // rebuilt as "CB_[7]" and does not match. Trailing characters fail in the same way.
      if (it.name() != szKey || n >= uCount || !it->isObject()) continue;
      // The slot comes from this stored index and not from the number in the key. A missing or
      // zero index lets CreateRecord choose one.
      const uint32_t uIndex = UInt(Member(*it, "m_ID:Index"));
      const uint32_t uGlobal = UInt(Member(*it, "m_GlobalID:Index"));
      if (t == VI2_CBTYPE_UNKNOWN || uIndex > kIndexCapacity) continue;
      cVI2_CBRecord* pRecord = CreateRecord(t, uIndex, uGlobal);
      QEB_ASSERT(pRecord != nullptr && "pCB != NULL");
      // A second entry with an index already taken gives null here and is left out; the first one
      // stays.
      if (!pRecord) continue;
      pRecord->Load(*it);
    }
  }
  return true;
}

bool cVI2_CBSystem::Save(const char* pszFileName) {
  // A null or empty name means the default path.
  const std::string strPath = (pszFileName && *pszFileName) ? std::string(pszFileName) : DefaultPath();
  Json::Value root(Json::objectValue);
  for (int32_t t = 0; t < VI2_CBTYPE_MAX; ++t) {
    if (!m_Lists[t]) continue;
    // One past the highest index and not the number of records: with records at 1, 2 and 7 it is
    // 8, so that the loader's test against the count lets "CB_[7]" through.
    const uint32_t uCount = m_IDs[t].GetHighest() + 1;
    Json::Value& list = root[cVI2_CBSystemDetail::kListNames[t]];
    list = Json::Value(Json::objectValue);
    for (uint32_t i = 0; i < kListLength; ++i) {
      if (!m_Lists[t][i]) continue;
      char szKey[32];
      std::snprintf(szKey, sizeof(szKey), "CB_[%u]", i);
      m_Lists[t][i]->Save(list[szKey]);
    }
    list["count"] = uCount;
  }
  Json::Value& system = root["system"];
  system["title"] = "VI2 Callback Dbase File";
  // Written apart from kVersion, against which LoadFromText checks it, so the two have to be
  // changed together.
  system["version"] = 1.0;
  system["filename"] = strPath;
  FILE* pFile = std::fopen(strPath.c_str(), "wb");
  if (!pFile) {
    VUZ_Warning("Problem Saving Callback Dbase file[%s] to save --> Cannot Open File to write!", strPath.c_str());
    return false;
  }
  const std::string strText = Json::StyledWriter().write(root);
  // A short write answers false, and the file is closed either way.
  const bool bWritten = std::fwrite(strText.data(), 1, strText.size(), pFile) == strText.size();
  std::fclose(pFile);
  return bWritten;
}

std::string cVI2_CBSystem::DescribeUnusableFile() const {
  // A load error comes first, because without the records the missing count would only repeat it.
  // An empty answer means that the file loaded and no registered callback lacked a record.
  if (!m_strLoadError.empty()) return m_strLoadError;
  const uint32_t uMissing = m_Registry.CountMissingRecords();
  if (uMissing == 0) return std::string();
  return "it holds no record for " + std::to_string(uMissing) + " of the callbacks the game registers (the first: " +
         m_Registry.GetFirstMissingRecord() + ")";
}

XUID* cVI2_CBSystem::GetIDTable(int32_t iType) {
  return (iType > 0 && iType < VI2_CBTYPE_MAX) ? &m_IDs[iType] : nullptr;
}

uint32_t cVI2_CBSystem::CountRecords() const {
  uint32_t u = 0;
  for (const auto& pList : m_Lists)
    if (pList)
      for (uint32_t i = 0; i < kListLength; ++i) u += pList[i] ? 1u : 0u;
  return u;
}

uint16_t cVI2_CBSystem::TypeToXIDType(int32_t iTypeMinusOne) {
  // A number out of range falls back to the flow question type, so callers check the type
  // beforehand.
  return (iTypeMinusOne >= 0 && iTypeMinusOne < 5) ? cVI2_CBSystemDetail::kXIDTypes[iTypeMinusOne]
                                                   : static_cast<uint16_t>(VI2CB_FLOW_QUESTION);
}

int32_t cVI2_CBSystem::XIDTypeToType(uint16_t uXIDType) {
  // Undoes TypeToXIDType: VI2CB_SCENE sits at entry 2 and gives type 3 again.
  for (int32_t i = 0; i < 5; ++i)
    if (cVI2_CBSystemDetail::kXIDTypes[i] == uXIDType) return i + 1;
  return VI2_CBTYPE_UNKNOWN;
}

const char* cVI2_CBSystem::ListName(int32_t iType) {
  // Type 0 and numbers outside the table share the first entry, so no index reaches past the end.
  return cVI2_CBSystemDetail::kListNames[(iType > 0 && iType < VI2_CBTYPE_MAX) ? iType : 0];
}
const char* cVI2_CBSystem::TypeDisplayName(int32_t iType) {
  return cVI2_CBSystemDetail::kTypeDisplay[(iType > 0 && iType < VI2_CBTYPE_MAX) ? iType : 0];
}
const char* cVI2_CBSystem::PlatformDisplayName(int32_t iPlatform) {
  // The platform comes from the file without a range check, so it is made here: 7 gives "Android",
  // while 8 or -1 gives "Unknown".
  return cVI2_CBSystemDetail::kPlatformDisplay[(iPlatform > 0 && iPlatform < 8) ? iPlatform : 0];
}
const char* cVI2_CBSystem::CategoryDisplayName(int32_t iCategory) {
  return cVI2_CBSystemDetail::kCategoryDisplay[(iCategory > 0 && iCategory < 4) ? iCategory : 0];
}
