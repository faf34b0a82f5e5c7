/*
 * Keeps a register of activities, each with an owner, an interest level, a flag and a value. The
 * records sit packed at the front of a fixed array in m_Ld, the block that is saved, restored and
 * checksummed; the interest start times and the scratch list lie outside it. Callers change a
 * record through the handle from AddActivity and read it mostly by owner. While IsInSimulation
 * holds, changes to single records are ignored and the queries return their defaults.
 */
#include "game/match/ActivityMan.h"

#include <cstring>

#include "game/match/BaseFlowLogic.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xbase/QebAssert.h"

inline constexpr GUID CLSID_ActivityMan = {0x7B968E79, 0x0126, 0x430D, {0x9A, 0xB2, 0x0C, 0xDC, 0x8D, 0x14, 0xCA, 0x0F}};

static const QebClassInfo s_ActivityManInfo = {
    "ActivityMan", 0, sizeof(ActivityMan), &CLSID_ActivityMan, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass ActivityMan::c_class(&s_ActivityManInfo, &BaseManager::c_class, &QebCreateTracked<ActivityMan>,
                                  kCategoryEntity, nullptr);

namespace Interest {

namespace {
// The position in this table is the interest's number, in both directions, so the order must
// follow the enum and kNameCount must follow the length.
const char* const kNames[] = {
    "kInterest_Offscreen", "kInterest_NotInteresting", "kInterest_None",       "kInterest_VeryLow",
    "kInterest_Low",       "kInterest_Medium",         "kInterest_ZarnAiming", "kInterest_ZarnFiring",
    "kInterest_High",      "kInterest_VeryHigh",       "kInterest_ZarnMoving", "kInterest_Max",
};
constexpr int32_t kNameCount = 12;
// Skipping 10 characters turns "kInterest_Low" into "Low", so each name in the table must begin
// with this prefix.
constexpr int32_t kPrefixLength = 10;  // "kInterest_"

char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsNoCase(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b)
    if (Fold(*a) != Fold(*b)) return false;
  // At least one string has ended here, so they match only if both have: "Low" against "Lower"
  // compares the end with 'e' and fails.
  return *a == *b;
}
}  // namespace

const char* GetName(int32_t iInterest) {
  return (iInterest >= 0 && iInterest < kNameCount) ? kNames[iInterest] : "[unknown interest id]";
}

const char* GetShortName(int32_t iInterest) {
  return (iInterest >= 0 && iInterest < kNameCount) ? kNames[iInterest] + kPrefixLength : "[unknown interest id]";
}

// Null and unknown names both give kInterest_Max, so a caller cannot tell them apart.
int32_t FromName(const char* pszName) {
  if (pszName == nullptr) return kInterest_Max;
  for (int32_t i = 0; i < kNameCount; ++i)
    if (EqualsNoCase(pszName, kNames[i])) return i;
  return kInterest_Max;
}

int32_t FromShortName(const char* pszName) {
  if (pszName == nullptr) return kInterest_Max;
  for (int32_t i = 0; i < kNameCount; ++i)
    if (EqualsNoCase(pszName, kNames[i] + kPrefixLength)) return i;
  return kInterest_Max;
}

}  // namespace Interest

// A second instance is reported but still takes over the global pointer.
ActivityMan::ActivityMan() {
  if (c_pTheInstance != nullptr) QebAssertFailed("ActivityMan", __LINE__, "c_pTheInstance == 0");
  c_pTheInstance = this;
  Initialize();
}

ActivityMan::~ActivityMan() {
  // Only the current instance clears the pointer, so destroying an older one leaves its successor
  // in place.
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

bool ActivityMan::SlotOk(int32_t nIndex) {
  const int32_t size = kMaxActivities;
  const bool bOk = (0 <= nIndex) && (nIndex < size);
  if (!bOk) QebAssertFailed("ActivityMan", __LINE__, "(0 <= nIndex) && (nIndex < size)");
  return bOk;
}

// The padding is zeroed as well because the checksum runs over the raw bytes of the block.
void ActivityMan::ResetRecord(Record& r) {
  r.m_Handle = 0;
  r.m_Flag = 0;
  r.m_Interest = 0;
  r.m_Value = 0.0f;
  r.m_Pad[0] = r.m_Pad[1] = 0;
  r.SetOwner(ActivityOwner::None());
}

void ActivityMan::Initialize() {
  MarkLogicalDataWritten();
  for (Record& r : m_Ld.m_Records) ResetRecord(r);
  m_Ld.m_Count = 0;
  m_Ld.m_LastHandle = 0;
  for (int32_t i = 0; i < kMaxActivities; ++i) {
    m_aScratch[i] = ActivityOwner::None();
    m_afInterestStart[i] = 0.0f;
  }
}

// Unlike Initialize, this keeps m_LastHandle, so old handles are not given out again: if 7 was the
// last one, the next after Clear is 8.
void ActivityMan::Clear() {
  MarkLogicalDataWritten();
  m_Ld.m_Count = 0;
  for (Record& r : m_Ld.m_Records) ResetRecord(r);
}

float ActivityMan::LogicUpdate(float fLogicalTime) {
  if (!IsInSimulation()) {
    // A start time of 0 means not stamped yet. The first update that finds an interest above
    // kInterest_None stamps the time, and later updates leave it alone.
    for (int32_t i = 0; i < m_Ld.m_Count; ++i)
      if (m_Ld.m_Records[i].m_Interest > Interest::kInterest_None && m_afInterestStart[i] == 0.0f)
        m_afInterestStart[i] = fLogicalTime;
  }
  return TaskMan::kLogicStep;
}

int32_t ActivityMan::FindFirst(int32_t iHandle) const {
  for (int32_t i = 0; i < m_Ld.m_Count; ++i)
    if (m_Ld.m_Records[i].m_Handle == iHandle) return i;
  return -1;
}

int32_t ActivityMan::FindLast(int32_t iHandle) const {
  for (int32_t i = m_Ld.m_Count - 1; i >= 0; --i)
    if (m_Ld.m_Records[i].m_Handle == iHandle) return i;
  return -1;
}

// Nothing stops an owner from having several records; the one in the lowest slot answers.
int32_t ActivityMan::FindOwner(const ActivityOwner& owner) const {
  for (int32_t i = 0; i < m_Ld.m_Count; ++i)
    if (m_Ld.m_Records[i].GetOwner() == owner) return i;
  return -1;
}

// Handles count up from 1, which leaves 0 for an empty record. A new record starts with value -1,
// meaning none set. A full register gives kInvalidHandle.
int32_t ActivityMan::AddActivity(const ActivityOwner& owner) {
  MarkLogicalDataWritten();
  if (IsInSimulation() || m_Ld.m_Count >= kMaxActivities || m_Ld.m_Count < 0) return kInvalidHandle;
  Record& r = m_Ld.m_Records[m_Ld.m_Count];
  r.m_Handle = m_Ld.m_LastHandle + 1;
  r.m_Flag = 0;
  r.m_Interest = Interest::kInterest_None;
  r.m_Value = -1.0f;
  r.SetOwner(owner);
  m_Ld.m_LastHandle = r.m_Handle;
  ++m_Ld.m_Count;
  return r.m_Handle;
}

void ActivityMan::RemoveActivity(int32_t iHandle) {
  MarkLogicalDataWritten();
  if (IsInSimulation()) return;
  const int32_t i = FindLast(iHandle);
  if (i < 0 || !SlotOk(m_Ld.m_Count - 1)) return;
  const int32_t iLast = m_Ld.m_Count - 1;
  // The last record fills the gap to keep the array packed. With handles 4, 5, 6, removing 4
  // leaves 6, 5. Slots therefore change, and callers must hold on to handles, not positions.
  m_Ld.m_Records[i] = m_Ld.m_Records[iLast];
  ResetRecord(m_Ld.m_Records[iLast]);
  --m_Ld.m_Count;
}

void ActivityMan::SetInterest(int32_t iHandle, int32_t iInterest) {
  if (IsInSimulation()) return;
  const int32_t i = FindFirst(iHandle);
  if (i < 0) return;
  if (m_Ld.m_Records[i].m_Interest != iInterest) MarkLogicalDataWritten();
  m_Ld.m_Records[i].m_Interest = iInterest;
  // Restarts the timing even when the interest is unchanged. The start time is not in the block,
  // so this alone does not mark the block as written.
  m_afInterestStart[i] = 0.0f;
}

void ActivityMan::SetActivityFlag(int32_t iHandle, uint8_t uFlag) {
  if (IsInSimulation()) return;
  const int32_t i = FindFirst(iHandle);
  if (i < 0 || m_Ld.m_Records[i].m_Flag == uFlag) return;
  MarkLogicalDataWritten();
  m_Ld.m_Records[i].m_Flag = uFlag;
}

bool ActivityMan::GetActivityFlag(int32_t iHandle) {
  if (IsInSimulation()) return false;
  const int32_t i = FindFirst(iHandle);
  return i >= 0 && m_Ld.m_Records[i].m_Flag != 0;
}

void ActivityMan::SetActivityOwner(int32_t iHandle, const ActivityOwner& owner) {
  MarkLogicalDataWritten();
  if (IsInSimulation()) return;
  const int32_t i = FindLast(iHandle);
  if (i >= 0) m_Ld.m_Records[i].SetOwner(owner);
}

void ActivityMan::SetActivityValue(int32_t iHandle, float fValue) {
  if (IsInSimulation()) return;
  const int32_t i = FindFirst(iHandle);
  // The same bits again (not merely an equal value: -0 and 0 differ in the
  // block) leave the block as it was.
  if (i < 0 || std::memcmp(&m_Ld.m_Records[i].m_Value, &fValue, sizeof fValue) == 0) return;
  MarkLogicalDataWritten();
  m_Ld.m_Records[i].m_Value = fValue;
}

void ActivityMan::ResetActivityValue(int32_t iHandle) { SetActivityValue(iHandle, -1.0f); }

int32_t ActivityMan::GetInterestByOwner(const ActivityOwner& owner) {
  if (IsInSimulation()) return Interest::kInterest_None;
  const int32_t i = FindOwner(owner);
  return i >= 0 ? m_Ld.m_Records[i].m_Interest : Interest::kInterest_None;
}

bool ActivityMan::GetFlagByOwner(const ActivityOwner& owner) {
  if (IsInSimulation()) return false;
  const int32_t i = FindOwner(owner);
  return i >= 0 && m_Ld.m_Records[i].m_Flag != 0;
}

// Returns 2 when there is no record to read, which keeps a missing owner apart from a flag of 0.
int32_t ActivityMan::GetFlagValueByOwner(const ActivityOwner& owner) {
  if (IsInSimulation()) return 2;
  const int32_t i = FindOwner(owner);
  return i >= 0 ? m_Ld.m_Records[i].m_Flag : 2;
}

float ActivityMan::GetValueByOwner(const ActivityOwner& owner) {
  if (IsInSimulation()) return -1.0f;
  const int32_t i = FindOwner(owner);
  return i >= 0 ? m_Ld.m_Records[i].m_Value : -1.0f;
}

// The largest float stands for no record, while 0 means the record has not been stamped yet.
float ActivityMan::GetInterestStartByOwner(const ActivityOwner& owner) {
  if (IsInSimulation()) return 3.4028235e38f;
  const int32_t i = FindOwner(owner);
  return i >= 0 ? m_afInterestStart[i] : 3.4028235e38f;
}

float ActivityMan::GetManualTimeout(const ActivityOwner& owner) {
  if (IsInSimulation()) return -1.0f;
  const int32_t i = FindOwner(owner);
  if (i < 0) return -1.0f;
  const float fValue = m_Ld.m_Records[i].m_Value;
  // Zero and negative values count as no timeout: 2.5 is returned as it is, 0 becomes -1.
  return fValue > 0.0f ? fValue : -1.0f;
}

bool ActivityMan::AnyActivityFlagged() {
  if (IsInSimulation()) return false;
  for (int32_t i = 0; i < m_Ld.m_Count; ++i)
    if (m_Ld.m_Records[i].m_Flag != 0) return true;
  return false;
}

// Both bounds are included, and records without an owner are skipped. The list is the shared
// scratch array, so the next call overwrites it; copy what must last. The pointer is valid even
// when the count is 0.
const ActivityOwner* ActivityMan::GetOwnersByInterest(int32_t iMin, int32_t iMax, int32_t& iCountOut) {
  iCountOut = 0;
  if (IsInSimulation()) return m_aScratch;
  for (int32_t i = 0; i < m_Ld.m_Count; ++i) {
    const Record& r = m_Ld.m_Records[i];
    const ActivityOwner owner = r.GetOwner();
    if (owner.IsNone() || r.m_Interest < iMin || r.m_Interest > iMax) continue;
    m_aScratch[iCountOut++] = owner;
  }
  return m_aScratch;
}

// Trackable owners are looked up directly in ResolveOwner, so a resolver for that source is
// ignored, as is a source out of range.
void ActivityMan::SetOwnerResolver(ActivitySource eSource, OwnerResolver pfnResolver) {
  if (eSource != kActivitySource_Trackable && eSource < kNumActivitySources) c_apfnResolvers[eSource] = pfnResolver;
}

Trackable* ActivityMan::ResolveOwner(const ActivityOwner& owner) {
  if (owner.IsNone() || owner.m_Source >= kNumActivitySources) return nullptr;
  // Only the low 16 bits are checked against the table size, but the whole index is passed on.
  if (owner.m_Source == kActivitySource_Trackable)
    return (owner.m_Index & 0xFFFFu) < Trackable::kMaxTrackables ? Trackable::GetByIndex(owner.m_Index) : nullptr;
  const OwnerResolver pfnResolver = c_apfnResolvers[owner.m_Source];
  return pfnResolver != nullptr ? pfnResolver(owner.m_Index) : nullptr;
}

bool ActivityMan::PeekOwner(const ActivityOwner& owner, uint32_t uFourCC, TrackableQuery& query) {
  Trackable* pObject = ResolveOwner(owner);
  return pObject != nullptr && query.PeekObject(pObject, owner.m_Word, uFourCC);
}

FLOW_DATA_DEFINE_CHAIN(ActivityMan, BaseManager, m_Ld)

uint32_t ActivityMan::RestoreData(const uint8_t* pIn) {
  // A block from outside is checked before use: a count outside 0..256 or a
  // record naming an unknown owner source is refused whole and the register
  // stays as it was.
  int32_t iCount = 0;
  // Copied out byte by byte because the incoming data need not be aligned for an int32_t.
  std::memcpy(&iCount, pIn, sizeof(iCount));
  bool bOk = iCount >= 0 && iCount <= kMaxActivities;
  // Checks the records beyond the count too, since the restore copies the whole block.
  for (int32_t i = 0; bOk && i < kMaxActivities; ++i) {
    uint8_t uSource = 0;
    std::memcpy(&uSource, pIn + offsetof(ActivityData, m_Records) + i * sizeof(Record) + offsetof(Record, m_OwnerSource),
                sizeof(uSource));
    bOk = uSource < kNumActivitySources;
  }
  if (bOk) FlowData::Restore(this, "ActivityMan", &m_Ld, pIn, kOwnDataSize);
  // The size is the same whether the block was accepted or refused, so the base class and later
  // readers still start at the right byte.
  return kOwnDataSize + BaseManager::RestoreData(pIn + kOwnDataSize);
}

std::string ActivityMan::GetDataMemberName(uint32_t uOffset) {
  if (uOffset < kOwnDataSize) return "ActivityMan";
  // Offsets past this class's block belong to the base, which counts from its own start.
  return BaseManager::GetDataMemberName(uOffset - kOwnDataSize);
}

void ActivityMan::GetChecksumText(std::string& strOut) {
  std::string strBase;
  BaseManager::GetChecksumText(strBase);
  // Own data comes before the base's, the same order in which RestoreData reads them.
  strOut = FlowData::ChecksumText(&m_Ld, kOwnDataSize) + strBase;
}
