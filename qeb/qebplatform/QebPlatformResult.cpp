/*
 * Builds the table that turns result names into 32-bit codes and back. The standard names go in
 * first, in array order, when GetResultRegistry is first called, whichever unit makes that call.
 * The free functions all reach the table through that accessor, so none of them can see it without
 * the standard codes. The kResult_* constants at the end then look their own names up and add no
 * entries. Entries are never removed or changed, so a code stays valid once it has been handed
 * out.
 */
#include "qeb/qebplatform/QebPlatformResult.h"

#include <iterator>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"

namespace QebPlatform {

namespace {

// The position of an entry here becomes the slot number in its code, so inserting or moving a line
// changes the codes of the lines after it. kResult_Failure has to stay at index 4, because
// Register returns slot 4 when it cannot register a name. The severity given here is the one that
// ends up in the code.
constexpr StandardResult kStandardResults[] = {
    {"kResult_Success", 0},
    {"kResult_Running", 0},
    {"kResult_Pending", 0},
    {"kResult_Aborted", 0},
    {"kResult_Failure", 0},
    {"kResult_Expired", 1},
    {"kResult_UnhandledDataPage", 9},
    {"kResult_DataPage_InvalidName", 9},
    {"kResult_DataPage_InvalidSize", 9},
    {"kResult_DataPage_InvalidType", 9},
    {"kResult_CouldntCreateSignal", 6},
    {"kResult_CouldntCreateThread", 6},
    {"kResult_CouldntSignalThread", 6},
    {"kResult_PipeOverflow", 1},
    {"kResult_NoSwitchFound", 9},
    {"kResult_MultipleSwitchsFound", 9},
    {"kResult_SwitchNotFound", 9},
    {"kResult_NoGamersLoggedIn", 4},
    {"kResult_GamerLoggedOut", 4},
    {"kResult_OpenReqTimedOut", 4},
    {"kResult_FailedToAnnounceMatch", 3},
    {"kResult_FailedDiscoveringMatch", 3},
    {"kResult_MatchNotFound", 2},
    {"kResult_ProtocolViolation", 2},
    {"kResult_ConfabLocked", 2},
    {"kResult_ConfabKicked", 2},
    {"kResult_ConfabWindowSize", 9},
    {"kResult_CantConnectFullGrid", 9},
    {"kResult_RivalBlocked", 2},
    {"kResult_ConfabFailed", 2},
    {"kResult_FileCorrupt", 0},
    {"kResult_FileDuplicated", 0},
    {"kResult_SocketTimedOut", 0},
    {"kResult_SocketShutdown", 0},
    {"kResult_SocketDesync", 0},
    {"kResult_RemoteCorrupted", 0},
    {"kResult_RemoteOverflow", 0},
    {"kResult_RemoteKicked", 0},
    {"kResult_Winsock_SocketFailed", 2},
    {"kResult_Winsock_SetSockOptFailed", 2},
    {"kResult_Winsock_IoCtlSocketFailed", 2},
    {"kResult_Winsock_BindFailed", 2},
    {"kResult_Winsock_GetHostNameFailed", 2},
    {"kResult_Winsock_GetAddrInfoFailed", 2},
    {"kResult_Winsock_NoLocalAddress", 2},
    {"kResult_Winsock_GetAdaptersInfoFailed", 2},
    {"kResult_Winsock_WSAStringToAddressFailed", 2},
    {"kResult_Steam_ClientNotRunning", 7},
    {"kResult_Steam_Shutdown", 7},
    {"kResult_Xb360_XnAddrToInAddrFailed", 2},
    {"kResult_Supressed_Connect_Error_OffLine", 0},
    {"kResult_Supressed_Connect_Error_SignedOut", 0},
    {"kResult_Supressed_Connect_Error_NoOnlineAccount", 0},
    {"kResult_Supressed_Connect_Error_PatchNeeded", 0},
    {"kResult_Supressed_Connect_Error_Restricted", 0},
    {"kResult_Supressed_Connect_Error_BadRequest", 0},
    {"kResult_Connect_Error_Generic", 0},
    {"kResult_ResyncFailure", 2},
};
// Catches an entry added or lost, but not a change of order or a misspelt name. With 58 of the 100
// slots taken, 42 are left for names registered elsewhere.
static_assert(std::size(kStandardResults) == 58);

// Zero-initialised, no constructor or destructor: valid before the first
// start-up routine and never released.
constinit ResultRegistry s_ResultRegistry;
// Constant-initialised like the registry: if another unit's start-up routine fills the table
// first, no later initialisation in this unit can set the flag back to false.
constinit bool s_bStandardResultsRegistered = false;

// Also a compile-time constant, so a lookup made during start-up can already return it.
constexpr const char* kInvalidResultName = "[Invalid Result]";

}  // namespace

// Searches for the name before looking for a free slot, so a known name still gets its code when
// the table is full. Both failure paths take the code from the program's registry and not from
// this object, whose own slot 4 may be empty or hold another name.
Result ResultRegistry::Register(uint8_t uSeverity, const char* pszName) {
  if (pszName == nullptr) {
    QEB_ASSERT(pszName != nullptr);
    return GetResultRegistry().m_Slots[4].code;
  }
  // Names are compared by content and not by pointer, so the same literal in two units leads to
  // one slot.
  for (const Slot& slot : m_Slots)
    if (slot.bUsed && QebStrcmp(slot.pszName, pszName) == 0) return slot.code;
  // Slots fill from the front and are never freed, so the used ones form an unbroken run and the
  // first free slot number equals the count of names so far.
  for (uint32_t i = 0; i < kSlotCount; ++i) {
    Slot& slot = m_Slots[i];
    if (slot.bUsed) continue;
    slot.bUsed = true;
    // The slot number is below 100 and cannot reach the severity bits. Slot 5 with severity 1
    // gives 0x01000005, and slot 57 with severity 2 gives 0x02000039. The cast comes before the
    // shift so that a severity of 128 or more is not shifted into the sign bit of an int.
    slot.code = i | (static_cast<Result>(uSeverity) << 24);
    slot.pszName = pszName;
    return slot.code;
  }
  QEB_ASSERT(false);
  // The program's registry has registered its standard codes by now, so the
  // failure code is known even while this unit's constants are being filled.
  return GetResultRegistry().m_Slots[4].code;
}

void ResultRegistry::GetInfo(Result code, uint8_t* pSeverity, const char** ppszName) const {
  // A code holds its slot in its low bits, so the one slot that can match
  // is known without a walk.
  const uint32_t uSlot = code & 0x00FFFFFFu;
  // The range check must come first, since the low 24 bits of an arbitrary value can be far above
  // 99. Comparing the whole code also rejects a right slot with a wrong severity: 0x00000005 finds
  // slot 5, but the code held there is 0x01000005, so it counts as unregistered.
  if (uSlot < kSlotCount && m_Slots[uSlot].bUsed && m_Slots[uSlot].code == code) {
    if (pSeverity) *pSeverity = static_cast<uint8_t>(code >> 24);
    if (ppszName) *ppszName = m_Slots[uSlot].pszName;
    return;
  }
  if (pSeverity) *pSeverity = 0;
  if (ppszName) *ppszName = kInvalidResultName;
}

// Gives 58 for the program's registry as long as only the standard names are in it.
uint32_t ResultRegistry::GetUsedCount() const {
  uint32_t uCount = 0;
  for (const Slot& slot : m_Slots)
    if (slot.bUsed) ++uCount;
  return uCount;
}

// The span views the constant array itself, so it stays valid for the whole run and does not
// depend on the registry having been filled.
std::span<const StandardResult> GetStandardResults() { return kStandardResults; }

ResultRegistry& GetResultRegistry() {
  if (!s_bStandardResultsRegistered) {
    // Raised before the loop because Register calls back into this function on its failure paths.
    // With the flag already set, such a call returns the registry at once instead of starting the
    // loop again.
    s_bStandardResultsRegistered = true;
    for (const StandardResult& standard : kStandardResults)
      s_ResultRegistry.Register(standard.uSeverity, standard.pszName);
  }
  return s_ResultRegistry;
}

Result RegisterResult(uint8_t uSeverity, const char* pszName) {
  return GetResultRegistry().Register(uSeverity, pszName);
}

void GetResultInfo(Result code, uint8_t* pSeverity, const char** ppszName) {
  GetResultRegistry().GetInfo(code, pSeverity, ppszName);
}

const char* GetResultName(Result code) {
  // GetInfo writes a name in both of its outcomes, so the result is never null.
  const char* pszName = kInvalidResultName;
  GetResultInfo(code, nullptr, &pszName);
  return pszName;
}

// Each constant is found by its name in the filled table, so its value comes from the array and
// not from the order of these lines. The severity passed here has no effect on a name already
// present; keep it equal to the array's so the two do not mislead. The header's extern
// declarations give these constants external linkage, which a namespace-scope const would
// otherwise lack.
const Result kResult_Success = RegisterResult(0, "kResult_Success");
const Result kResult_Running = RegisterResult(0, "kResult_Running");
const Result kResult_Pending = RegisterResult(0, "kResult_Pending");
const Result kResult_Aborted = RegisterResult(0, "kResult_Aborted");
const Result kResult_Failure = RegisterResult(0, "kResult_Failure");
const Result kResult_Expired = RegisterResult(1, "kResult_Expired");
const Result kResult_UnhandledDataPage = RegisterResult(9, "kResult_UnhandledDataPage");
const Result kResult_DataPage_InvalidName = RegisterResult(9, "kResult_DataPage_InvalidName");
const Result kResult_DataPage_InvalidSize = RegisterResult(9, "kResult_DataPage_InvalidSize");
const Result kResult_DataPage_InvalidType = RegisterResult(9, "kResult_DataPage_InvalidType");
const Result kResult_CouldntCreateSignal = RegisterResult(6, "kResult_CouldntCreateSignal");
const Result kResult_CouldntCreateThread = RegisterResult(6, "kResult_CouldntCreateThread");
const Result kResult_CouldntSignalThread = RegisterResult(6, "kResult_CouldntSignalThread");
const Result kResult_PipeOverflow = RegisterResult(1, "kResult_PipeOverflow");
const Result kResult_NoSwitchFound = RegisterResult(9, "kResult_NoSwitchFound");
const Result kResult_MultipleSwitchsFound = RegisterResult(9, "kResult_MultipleSwitchsFound");
const Result kResult_SwitchNotFound = RegisterResult(9, "kResult_SwitchNotFound");
const Result kResult_NoGamersLoggedIn = RegisterResult(4, "kResult_NoGamersLoggedIn");
const Result kResult_GamerLoggedOut = RegisterResult(4, "kResult_GamerLoggedOut");
const Result kResult_OpenReqTimedOut = RegisterResult(4, "kResult_OpenReqTimedOut");
const Result kResult_FailedToAnnounceMatch = RegisterResult(3, "kResult_FailedToAnnounceMatch");
const Result kResult_FailedDiscoveringMatch = RegisterResult(3, "kResult_FailedDiscoveringMatch");
const Result kResult_MatchNotFound = RegisterResult(2, "kResult_MatchNotFound");
const Result kResult_ProtocolViolation = RegisterResult(2, "kResult_ProtocolViolation");
const Result kResult_ConfabLocked = RegisterResult(2, "kResult_ConfabLocked");
const Result kResult_ConfabKicked = RegisterResult(2, "kResult_ConfabKicked");
const Result kResult_ConfabWindowSize = RegisterResult(9, "kResult_ConfabWindowSize");
const Result kResult_CantConnectFullGrid = RegisterResult(9, "kResult_CantConnectFullGrid");
const Result kResult_RivalBlocked = RegisterResult(2, "kResult_RivalBlocked");
const Result kResult_ConfabFailed = RegisterResult(2, "kResult_ConfabFailed");
// Slot 30 with severity 0, so the code is simply 30; the zero severity does not make it equal to
// kResult_Success, which is 0.
const Result kResult_FileCorrupt = RegisterResult(0, "kResult_FileCorrupt");
const Result kResult_FileDuplicated = RegisterResult(0, "kResult_FileDuplicated");
const Result kResult_SocketTimedOut = RegisterResult(0, "kResult_SocketTimedOut");
const Result kResult_SocketShutdown = RegisterResult(0, "kResult_SocketShutdown");
const Result kResult_SocketDesync = RegisterResult(0, "kResult_SocketDesync");
const Result kResult_RemoteCorrupted = RegisterResult(0, "kResult_RemoteCorrupted");
const Result kResult_RemoteOverflow = RegisterResult(0, "kResult_RemoteOverflow");
const Result kResult_RemoteKicked = RegisterResult(0, "kResult_RemoteKicked");
const Result kResult_Winsock_SocketFailed = RegisterResult(2, "kResult_Winsock_SocketFailed");
const Result kResult_Winsock_SetSockOptFailed = RegisterResult(2, "kResult_Winsock_SetSockOptFailed");
const Result kResult_Winsock_IoCtlSocketFailed = RegisterResult(2, "kResult_Winsock_IoCtlSocketFailed");
const Result kResult_Winsock_BindFailed = RegisterResult(2, "kResult_Winsock_BindFailed");
const Result kResult_Winsock_GetHostNameFailed = RegisterResult(2, "kResult_Winsock_GetHostNameFailed");
const Result kResult_Winsock_GetAddrInfoFailed = RegisterResult(2, "kResult_Winsock_GetAddrInfoFailed");
const Result kResult_Winsock_NoLocalAddress = RegisterResult(2, "kResult_Winsock_NoLocalAddress");
const Result kResult_Winsock_GetAdaptersInfoFailed = RegisterResult(2, "kResult_Winsock_GetAdaptersInfoFailed");
const Result kResult_Winsock_WSAStringToAddressFailed = RegisterResult(2, "kResult_Winsock_WSAStringToAddressFailed");
const Result kResult_Steam_ClientNotRunning = RegisterResult(7, "kResult_Steam_ClientNotRunning");
const Result kResult_Steam_Shutdown = RegisterResult(7, "kResult_Steam_Shutdown");
const Result kResult_Xb360_XnAddrToInAddrFailed = RegisterResult(2, "kResult_Xb360_XnAddrToInAddrFailed");
// The spelling has to match the array letter for letter. A name changed only here would not be
// found and would take a new slot after the standard ones.
const Result kResult_Supressed_Connect_Error_OffLine = RegisterResult(0, "kResult_Supressed_Connect_Error_OffLine");
const Result kResult_Supressed_Connect_Error_SignedOut = RegisterResult(0, "kResult_Supressed_Connect_Error_SignedOut");
const Result kResult_Supressed_Connect_Error_NoOnlineAccount = RegisterResult(0, "kResult_Supressed_Connect_Error_NoOnlineAccount");
const Result kResult_Supressed_Connect_Error_PatchNeeded = RegisterResult(0, "kResult_Supressed_Connect_Error_PatchNeeded");
const Result kResult_Supressed_Connect_Error_Restricted = RegisterResult(0, "kResult_Supressed_Connect_Error_Restricted");
const Result kResult_Supressed_Connect_Error_BadRequest = RegisterResult(0, "kResult_Supressed_Connect_Error_BadRequest");
const Result kResult_Connect_Error_Generic = RegisterResult(0, "kResult_Connect_Error_Generic");
const Result kResult_ResyncFailure = RegisterResult(2, "kResult_ResyncFailure");

}  // namespace QebPlatform
