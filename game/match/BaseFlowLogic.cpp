/*
 * Drives the signal of a stage and supplies the helpers that flow classes share: the log line,
 * creation of task objects by class id, and the block operations behind the FLOW_DATA macros. A
 * stage moves by Init, then Open, then its subclass's own calls to Signal, which stamps each
 * change with the logical time. Each class in the chain handles its own block and passes the rest,
 * shifted by that block's size, to its base.
 */
#include "game/match/BaseFlowLogic.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "game/match/BaseFlowEnder.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xbase/XLog.h"

inline constexpr GUID CLSID_BaseFlowLogic = {0x3372F724, 0xC240, 0x4830, {0xA9, 0x2A, 0x39, 0xDB, 0x43, 0x71, 0xA9, 0x51}};

static const QebClassInfo s_BaseFlowLogicInfo = {
    "BaseFlowLogic", 0, sizeof(BaseFlowLogic), &CLSID_BaseFlowLogic, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass BaseFlowLogic::c_class(&s_BaseFlowLogicInfo, &BaseEntity::c_class,
                                    &QebCreateTracked<BaseFlowLogic>, kCategoryEntity, nullptr);

namespace {
// Shared by all matches in the process; null sends lines to the engine's log.
MatchFlowLogSink g_pfnLogSink = nullptr;
}  // namespace

void MatchFlowLog(const char* pszFormat, ...) {
  // Longer lines are cut to 255 characters. The buffer lives on the stack, so a sink that keeps
  // the text must copy it.
  char szLine[256];
  va_list args;
  va_start(args, pszFormat);
  std::vsnprintf(szLine, sizeof(szLine), pszFormat, args);
  va_end(args);
  if (g_pfnLogSink != nullptr)
    g_pfnLogSink(szLine);
  else
    QebLogPrintf(nullptr, 0, "%s\n", szLine);
}

// Answers the previous sink so that a caller can put it back later.
MatchFlowLogSink SetMatchFlowLogSink(MatchFlowLogSink pfnSink) {
  const MatchFlowLogSink pfnOld = g_pfnLogSink;
  g_pfnLogSink = pfnSink;
  return pfnOld;
}

std::string FlowGuidText(const GUID& g) {
  // The text is 38 characters and a terminator, which fits.
  char sz[48];
  std::snprintf(sz, sizeof(sz), "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return sz;
}

QebPtr<TaskObject> FlowCreateTaskObject(const GUID& clsid, const char* pszWhat) {
  IXUnknown* pUnknown = QebCreateObject(clsid);
  if (pUnknown == nullptr) {
    MatchFlowLog("%s %s is not available in this build", pszWhat, FlowGuidText(clsid).c_str());
    return nullptr;
  }
  IXTypedObject* pTyped = nullptr;
  // This reference keeps the object alive during the query; each way out below gives it back.
  pUnknown->AddRef();
  if (pUnknown->QueryInterface(IID_IXTypedObject, reinterpret_cast<void**>(&pTyped)) < 0 || pTyped == nullptr ||
      pTyped->GetClass() == nullptr || !pTyped->GetClass()->IsKindOf(&TaskObject::c_class)) {
    if (pTyped != nullptr) pTyped->Release();
    pUnknown->Release();
    MatchFlowLog("%s %s is not a task object", pszWhat, FlowGuidText(clsid).c_str());
    return nullptr;
  }
  // The cast is valid only because the class check above has passed. It goes through
  // IXSerializable so that the compiler adjusts the pointer at each step.
  TaskObject* pObject = static_cast<TaskObject*>(static_cast<IXSerializable*>(pTyped));
  // The holder must exist before the two releases, or they could drop the last reference and
  // return a dead object.
  QebPtr<TaskObject> pHold = pObject;
  pTyped->Release();
  pUnknown->Release();
  return pHold;
}

namespace FlowData {

// An object without logical data counts as 0, its base's share included. Otherwise the sizes add
// up: an own block of 8 over a base of 1 gives 9.
uint32_t Size(TaskObject* pObject, uint32_t uOwn, uint32_t uBase) {
  return pObject->HasLogicalData() ? uOwn + uBase : 0;
}

uint32_t Save(const char* pszClass, uint8_t* pOut, const void* pBlock, uint32_t uOwn) {
  return LogicalData::SaveBlock(pszClass, pOut, pBlock, uOwn);
}

uint32_t Restore(TaskObject* pObject, const char* pszClass, void* pBlock, const uint8_t* pIn, uint32_t uOwn) {
  uint32_t uRun = 0;
  // The check answers the bytes to copy from, so the copy uses its result and not pIn directly.
  const uint8_t* pFrom =
      LogicalData::CheckBlockDesync(pszClass, pBlock, pIn, uOwn, pObject->IsDesyncReported(), &uRun);
  std::memcpy(pBlock, pFrom, uOwn);
  return uOwn;
}

uint32_t Compare(TaskObject* pObject, const char* pszClass, const uint8_t* pThis, const uint8_t* pOther,
                 uint32_t uOwn, uint32_t* pDifferences, uint32_t uFrame) {
  // The macros add this result to both data pointers to find the base's part, so it has to equal
  // the block's size.
  return LogicalData::CompareBlock(pszClass, pThis, pOther, uOwn, pObject->IsDesyncReported(), pDifferences,
                                   uFrame);
}

std::string ChecksumText(const void* pBlock, uint32_t uOwn) {
  // Two spaces, eight hex digits and the terminator take 11 of the 16 bytes.
  char sz[16];
  std::snprintf(sz, sizeof(sz), " %08x ", LogicalData::Checksum(pBlock, uOwn));
  return sz;
}

std::string ClassName(TaskObject* pObject) {
  const QebClassInfo* pInfo = pObject->GetClass()->GetClassInfo();
  return pInfo != nullptr && pInfo->pszName != nullptr ? pInfo->pszName : "";
}

}  // namespace FlowData

float BaseFlowLogic::CurrentLogicalTime() {
  TaskMan* pTaskMan = TaskMan::GetInstance();
  return pTaskMan != nullptr ? pTaskMan->GetLogicalTime() : 0.0f;
}

BaseFlowLogic::BaseFlowLogic() : m_pEnder(nullptr) {
  // Set directly, since Signal would first test a value that is not there yet.
  m_FlowLd.m_Signal = kSignal_Born;
  m_FlowLd.m_SignalTime = CurrentLogicalTime();
}

BaseFlowLogic::~BaseFlowLogic() = default;

BaseFlowEnder* BaseFlowLogic::Init(BaseFlowEnder* pEnder) {
  if (!IsSignalled(kSignal_Born)) QebAssertFailed("BaseFlowLogic", __LINE__, "IsSignalled(kSignal_Born)");
  m_pEnder = pEnder;
  // On a dead logic this changes nothing, though the new ender has already been stored.
  Signal(kSignal_Initialising);
  return pEnder;
}

void BaseFlowLogic::Open() {
  if (!IsSignalled(kSignal_Init)) QebAssertFailed("BaseFlowLogic", __LINE__, "IsSignalled(kSignal_Init)");
  Signal(kSignal_Opening);
}

void BaseFlowLogic::Signal(int32_t iSignal) {
  if (m_FlowLd.m_Signal == kSignal_Dead) return;
  m_FlowLd.m_Signal = iSignal;
  // Repeating the current signal also restarts its time.
  m_FlowLd.m_SignalTime = CurrentLogicalTime();
  MarkLogicalDataWritten();
}

float BaseFlowLogic::LogicUpdate(float) { return TaskMan::kLogicStep; }

FLOW_DATA_DEFINE_CHAIN(BaseFlowLogic, BaseEntity, m_FlowLd)

uint32_t BaseFlowLogic::RestoreData(const uint8_t* pIn) {
  // The block is overwritten without Signal, so a snapshot can bring a dead logic back to an
  // earlier signal. The ender pointer lies outside the block and stays as it is.
  const uint32_t uOwn = FlowData::Restore(this, "BaseFlowLogic", &m_FlowLd, pIn, kOwnDataSize);
  return uOwn + BaseEntity::RestoreData(pIn + uOwn);
}

std::string BaseFlowLogic::GetDataMemberName(uint32_t uOffset) {
  // Offsets 0 to 7 are this class's block; offset 9 becomes offset 1 of the base.
  if (uOffset < kOwnDataSize) return FlowData::ClassName(this);
  return BaseEntity::GetDataMemberName(uOffset - kOwnDataSize);
}

void BaseFlowLogic::GetChecksumText(std::string& strOut) {
  // The base fills a string of its own, because this block's checksum has to come first in the
  // result.
  std::string strBase;
  BaseEntity::GetChecksumText(strBase);
  strOut = FlowData::ChecksumText(&m_FlowLd, kOwnDataSize) + strBase;
}
