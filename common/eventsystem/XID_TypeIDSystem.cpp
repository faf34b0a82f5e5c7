/*
 * Keeps the registry that gives each object id type its number, names and resolvers. GetInstance
 * builds it on first use: Initialise sets up the number pool, then XID_RegisterTypes feeds the
 * fixed table through RegisterType and stores the answered numbers in XID_Types. Resolve and
 * ResolveSecondary pick the record of an id's type and call the function pointer stored there. The
 * pool m_UID decides which numbers count as registered, and the records are indexed by the same
 * numbers. XID_Types is a global outside the registry, so construction, set-up and teardown all
 * clear it.
 */
#include "common/eventsystem/XID_TypeIDSystem.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>
#include <string>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebExitList.h"

XID_TypesTable XID_Types = {};
XID_TypeIDSystem* XID_TypeIDSystem::c_pTheInstance = nullptr;

void XID_ResetRuntimeTypeIds() { XID_Types.Clear(); }

namespace {

// The start-up reset, and the same reset in the exit list. A type system
// made by an earlier unit's start-up keeps the ids it registered.
struct XID_RuntimeTypeIdsReset {
  XID_RuntimeTypeIdsReset() {
    if (XID_TypeIDSystem::PeekInstance() == nullptr) XID_ResetRuntimeTypeIds();
    QebExitList::GetProgramList().Add([](void*) { XID_ResetRuntimeTypeIds(); }, nullptr);
  }
};
const XID_RuntimeTypeIdsReset g_XIDRuntimeTypeIdsReset;

}  // namespace

namespace {

constexpr const char* kSourceFile = "XID_TypeIDSystem";
constexpr const char* kClassFile = "XID_Class";

void Report(const char* pszFile, int32_t iLine, const char* pszExpression) {
  QebAssertFailed(pszFile, iLine, pszExpression);
}

// Fills the whole field with zeros and copies at most 127 characters, so the last byte stays 0 and
// the name is terminated. A name of 130 characters loses its last three.
void CopyName(char* pszOut, const char* pszIn) {
  std::memset(pszOut, 0, XID_TypeRecord::kNameSize);
  std::strncpy(pszOut, pszIn, XID_TypeRecord::kNameSize - 1);
}

void* NoObject(const XID* /*pID*/) { return nullptr; }

// The empty record answered for numbers without one.
const XID_TypeRecord& EmptyRecord() {
  static const XID_TypeRecord s_Empty = {};
  return s_Empty;
}

struct TypeRow {
  uint16_t uType;
  const char* pszEnumName;
  const char* pszDisplayName;
  uint32_t uDomain;
};

// The same include produces this table and XID_TypeEntry, so row i belongs to entry i.
// XID_RegisterTypes depends on that when it stores by row index.
constexpr TypeRow kTypes[] = {
#define XID_TYPE_ROW(number, enumName, displayName, domain, entry) {number, enumName, displayName, domain},
#include "common/eventsystem/XID_TypeTable.inc"
#undef XID_TYPE_ROW
};
static_assert(std::size(kTypes) == static_cast<size_t>(XID_TypeEntry::Count));

void FormatAndDiscard(const char* pszFormat, va_list args) {
  char szBuffer[1024];
  std::vsnprintf(szBuffer, sizeof(szBuffer), pszFormat, args);
}

}  // namespace

void XID_TypesTable::Clear() {
  for (uint16_t& uType : auType) uType = 0;
  bRegistered = false;
}

XID_TypeIDSystem::XID_TypeIDSystem()
    : m_pRecords(QebAllocateZeroed<XID_TypeRecord>(kNumRecords, std::nothrow)) {
  XID_Types.Clear();
}

XID_TypeIDSystem::~XID_TypeIDSystem() = default;

// A failed attempt leaves the pointer null, so the next call tries again from the start. The
// object and its record block are allocated without exceptions, so both are tested here before
// Initialise uses the records.
XID_TypeIDSystem* XID_TypeIDSystem::GetInstance() {
  if (c_pTheInstance) return c_pTheInstance;
  c_pTheInstance = new (std::nothrow) XID_TypeIDSystem();
  if (!c_pTheInstance || !c_pTheInstance->m_pRecords) {
    Report(kSourceFile, __LINE__, "c_pTheInstance");
    delete c_pTheInstance;
    c_pTheInstance = nullptr;
    return nullptr;
  }
  if (!c_pTheInstance->Initialise()) {
    XID_InternalError("XID_TypeIDSystem --> Cannot Initialise the World System Type ID Manager");
    DestroyInstance();
    return nullptr;
  }
  return c_pTheInstance;
}

void XID_TypeIDSystem::DestroyInstance() {
  if (!c_pTheInstance) return;
  c_pTheInstance->ClearRecords();
  XID_Types.Clear();
  c_pTheInstance->m_UID.Free();
  delete c_pTheInstance;
  c_pTheInstance = nullptr;
}

bool XID_TypeIDSystem::Initialise() {
  ClearRecords();
  XID_Types.Clear();
  if (!m_UID.Initialise(kCapacity, false)) {
    Report(kSourceFile, __LINE__, "0 && \"Problem Initialising the XID UID System\"");
    return false;
  }
  ClearRecords();
  // XID_RegisterTypes answers true even if single types were refused; those read as 0 in XID_Types
  // and do not fail the start.
  m_bInitialised = XID_RegisterTypes(*this);
  return m_bInitialised;
}

void XID_TypeIDSystem::ClearRecords() {
  if (!m_pRecords) return;
  for (uint32_t i = 0; i < kNumRecords; ++i) m_pRecords[i] = XID_TypeRecord{};
}

bool XID_TypeIDSystem::IsRegistered(uint16_t uType) const {
  return uType < kNumRecords && m_UID.IsUsed(uType);
}

// A name already present in the domain is reported but still registered, and FindType then answers
// the lower of the two numbers; a number in use is refused. Both resolvers are reset here, so
// SetResolver has to come after registration.
uint16_t XID_TypeIDSystem::RegisterType(const char* pszEnumName, const char* pszDisplayName, uint32_t uDomain,
                                        uint16_t uType) {
  if (!pszEnumName || !pszDisplayName) return 0;
  if (FindType(pszEnumName, uDomain)) Report(kSourceFile, __LINE__, "!ti");
  if (uType < kNumRecords && m_UID.IsUsed(uType)) {
    XID_InternalError("User Trying to define an already used Type index --> %s", pszEnumName);
    return 0;
  }
  // kCapacity - 1 is 16000, so 15999 is the highest number accepted.
  if (uType >= kCapacity - 1) {
    XID_InternalError("User Trying to define a Type Index Out of Range --> %s %d", pszEnumName,
                      static_cast<int32_t>(uType));
    return 0;
  }
  m_UID.ReserveUniqueID(uType);
  XID_TypeRecord& rRecord = m_pRecords[uType];
  CopyName(rRecord.szEnumName, pszEnumName);
  CopyName(rRecord.szDisplayName, pszDisplayName);
  rRecord.uType = uType;
  rRecord.uDomain = uDomain;
  rRecord.pResolver = &NoObject;
  rRecord.pSecondaryResolver = &NoObject;
  return uType;
}

// Walks the records upwards from 1, so the lowest matching number wins. Only the key is
// upper-cased: "ws_type_theme" is looked up as "WS_TYPE_THEME" and compared with the names exactly
// as they were registered. The answer points into the record block and ends with the registry.
const XID_TypeRecord* XID_TypeIDSystem::FindType(const char* pszEnumName, uint32_t uDomain) const {
  if (!pszEnumName) return nullptr;
  std::string strKey(pszEnumName);
  for (char& c : strKey) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (uint32_t i = 1; i < kNumRecords; ++i) {
    if (!m_UID.IsUsed(i)) continue;
    const XID_TypeRecord& rRecord = m_pRecords[i];
    if (rRecord.uDomain == uDomain && std::strcmp(rRecord.szEnumName, strKey.c_str()) == 0) return &rRecord;
  }
  return nullptr;
}

const XID_TypeRecord& XID_TypeIDSystem::GetTypeRecord(uint16_t uType) const {
  if (uType == 0) return m_pRecords[0];  // reserved by the pool: empty, and no report
  if (!IsRegistered(uType)) {
    Report(kSourceFile, __LINE__, "m_UID.Exists( t )");
    // An unregistered number up to 16001 still has its own record, while 16002 and above would
    // index past the block and get the shared empty one.
    return uType < kNumRecords ? m_pRecords[uType] : EmptyRecord();
  }
  return m_pRecords[uType];
}

XID_TypeRecord* XID_TypeIDSystem::WritableRecord(uint16_t uType) {
  if (uType != 0 && !IsRegistered(uType)) Report(kSourceFile, __LINE__, "m_UID.Exists( t )");
  return uType < kNumRecords ? &m_pRecords[uType] : nullptr;
}

void XID_TypeIDSystem::SetResolver(uint16_t uType, XID_Resolver pResolver) {
  if (XID_TypeRecord* pRecord = WritableRecord(uType)) pRecord->pResolver = pResolver;
}

void XID_TypeIDSystem::SetSecondaryResolver(uint16_t uType, XID_Resolver pResolver) {
  if (XID_TypeRecord* pRecord = WritableRecord(uType)) pRecord->pSecondaryResolver = pResolver;
}

// The override changes only which type's resolver runs; the resolver still receives the id
// unchanged. An id of type 0 can therefore be resolved when an override is given.
void* XID_TypeIDSystem::Resolve(const XID& rID, uint16_t uTypeOverride) const {
  const uint16_t uType = uTypeOverride != 0 ? uTypeOverride : rID.GetType();
  if (uType == 0) return nullptr;
  const XID_TypeRecord& rRecord = GetTypeRecord(uType);
  return rRecord.pResolver ? rRecord.pResolver(&rID) : nullptr;
}

void* XID_TypeIDSystem::ResolveSecondary(const XID& rID, uint16_t uTypeOverride) const {
  const uint16_t uType = uTypeOverride != 0 ? uTypeOverride : rID.GetType();
  if (uType == 0) return nullptr;
  const XID_TypeRecord& rRecord = GetTypeRecord(uType);
  return rRecord.pSecondaryResolver ? rRecord.pSecondaryResolver(&rID) : nullptr;
}

bool XID_RegisterTypes(XID_TypeIDSystem& rSystem) {
  for (size_t i = 0; i < std::size(kTypes); ++i) {
    const TypeRow& row = kTypes[i];
    // A refused type stores 0 in its slot and the loop goes on, so the later entries keep their
    // places.
    XID_Types.auType[i] = rSystem.RegisterType(row.pszEnumName, row.pszDisplayName, row.uDomain, row.uType);
  }
  XID_Types.bRegistered = true;
  return true;
}

uint16_t XID_ConvertLegacyType(uint16_t uOldType) {
  // Old numbers 1 to 24 in order; the entity node type has no old number.
  static constexpr XID_TypeEntry kLegacy[] = {
      XID_TypeEntry::XID,
      XID_TypeEntry::String,
      XID_TypeEntry::File,
      XID_TypeEntry::Error,
      XID_TypeEntry::WS_TYPE_NODE_ROOT,
      XID_TypeEntry::WS_TYPE_NODE_PLACEMENT,
      XID_TypeEntry::WS_TYPE_NODE_DRESSING,
      XID_TypeEntry::WS_TYPE_NODE_DECAL,
      XID_TypeEntry::WS_TYPE_NODE_TEXTURE,
      XID_TypeEntry::WS_TYPE_NODE_EXCLUSION,
      XID_TypeEntry::WS_TYPE_THEME,
      XID_TypeEntry::WS_TYPE_NODE_PREFAB,
      XID_TypeEntry::WS_TYPE_NODE_LAYER,
      XID_TypeEntry::WS_TYPE_NODE_PREFAB_BUILDING,
      XID_TypeEntry::WS_TYPE_NODE_GROUP,
      XID_TypeEntry::WS_TYPE_NODE_RANDOM,
      XID_TypeEntry::WS_TYPE_NODE_RANDOM_START,
      XID_TypeEntry::WS_TYPE_NODE_BRANCH,
      XID_TypeEntry::WS_TYPE_NODE_PREFAB_RANDOM,
      XID_TypeEntry::WS_TYPE_NODE_TRIGGER,
      XID_TypeEntry::WS_TYPE_NODE_PARTICLE,
      XID_TypeEntry::WS_TYPE_NODE_QEB_OBJECT,
      XID_TypeEntry::WS_TYPE_NODE_SOUND,
      XID_TypeEntry::WS_TYPE_NODE_TEXT,
  };
  // Old numbers start at 1 and the array at 0: old number 5 reads kLegacy[4], WS_TYPE_NODE_ROOT.
  // The answer comes from XID_Types, so it is 0 without a report while the types are not
  // registered.
  if (uOldType >= 1 && uOldType <= std::size(kLegacy)) return XID_Types.Get(kLegacy[uOldType - 1]);
  Report(kClassFile, __LINE__, "0 && \"Problem converting Legacy type\"");
  return 0;
}

void XID_InternalError(const char* pszFormat, ...) {
  if (!pszFormat) {
    Report(kClassFile, __LINE__,
           "pMessage != NULL && \"XID_InternalError --> does not accept a NULL buffer\"");
    return;
  }
  va_list args;
  va_start(args, pszFormat);
  FormatAndDiscard(pszFormat, args);
  va_end(args);
  Report(kClassFile, __LINE__, "0");
}

// With a format given it only formats and returns; unlike XID_InternalError it raises no report.
void XID_InternalWarn(const char* pszFormat, ...) {
  if (!pszFormat) {
    Report(kClassFile, __LINE__,
           "pMessage != NULL && \"XID_InternalWarn --> does not accept a NULL buffer\"");
    return;
  }
  va_list args;
  va_start(args, pszFormat);
  FormatAndDiscard(pszFormat, args);
  va_end(args);
}
