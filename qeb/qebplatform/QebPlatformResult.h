// Result codes of the online-platform layer.
//
// A Result is an unsigned 32-bit code: bits 0..23 hold the slot the name got
// in the registry, bits 24..31 the severity given when it was registered (0
// for success, the non-failure states and the failures that close nothing).
// Codes are not compile-time constants: every name is registered at start-up
// and its users keep the value. Only kResult_Success is success; a code of
// severity 0 is not thereby a success. Codes are compared for equality only.
//
// The program's registry is valid before any start-up routine runs and holds
// the standard names (kResult_Success .. kResult_ResyncFailure) in their
// order from its first use, so every unit sees the same values whatever the
// order of the start-up routines. Registration runs on the start-up thread;
// afterwards the table is only read, from any thread, without a lock.
//
// The kResult_* constants below are filled by this unit's start-up routine:
// a start-up routine of another unit must not read them (it calls
// RegisterResult with the name instead).
#pragma once

#include <cstdint>
#include <span>

namespace QebPlatform {

using Result = uint32_t;

class ResultRegistry {
 public:
  static constexpr uint32_t kSlotCount = 100;

  constexpr ResultRegistry() = default;

  // The code of the name: an existing name (exact, case-sensitive) returns
  // its code unchanged whatever the severity; a new one takes the first free
  // slot. A full table reports "false" and returns kResult_Failure; a null
  // name is reported and returns kResult_Failure. Names are not copied: they
  // must live for the whole run (string literals).
  Result Register(uint8_t uSeverity, const char* pszName);
  // Severity and name of a registered code; 0 and "[Invalid Result]" for any
  // other value. Either output may be null.
  void GetInfo(Result code, uint8_t* pSeverity, const char** ppszName) const;
  uint32_t GetUsedCount() const;

 private:
  struct Slot {
    bool bUsed;
    Result code;
    const char* pszName;
  };
  Slot m_Slots[kSlotCount] = {};
};

// One standard code: its name and severity, in registration order.
struct StandardResult {
  const char* pszName;
  uint8_t uSeverity;
};
// The 58 standard codes, kResult_Success first and kResult_ResyncFailure last.
std::span<const StandardResult> GetStandardResults();

// The program's registry, holding the standard codes.
ResultRegistry& GetResultRegistry();

Result RegisterResult(uint8_t uSeverity, const char* pszName);
void GetResultInfo(Result code, uint8_t* pSeverity, const char** ppszName);
// The registered name of a code, "[Invalid Result]" for any other value.
const char* GetResultName(Result code);

extern const Result kResult_Success;
extern const Result kResult_Running;
extern const Result kResult_Pending;
extern const Result kResult_Aborted;
extern const Result kResult_Failure;
extern const Result kResult_Expired;
extern const Result kResult_UnhandledDataPage;
extern const Result kResult_DataPage_InvalidName;
extern const Result kResult_DataPage_InvalidSize;
extern const Result kResult_DataPage_InvalidType;
extern const Result kResult_CouldntCreateSignal;
extern const Result kResult_CouldntCreateThread;
extern const Result kResult_CouldntSignalThread;
extern const Result kResult_PipeOverflow;
extern const Result kResult_NoSwitchFound;
extern const Result kResult_MultipleSwitchsFound;
extern const Result kResult_SwitchNotFound;
extern const Result kResult_NoGamersLoggedIn;
extern const Result kResult_GamerLoggedOut;
extern const Result kResult_OpenReqTimedOut;
extern const Result kResult_FailedToAnnounceMatch;
extern const Result kResult_FailedDiscoveringMatch;
extern const Result kResult_MatchNotFound;
extern const Result kResult_ProtocolViolation;
extern const Result kResult_ConfabLocked;
extern const Result kResult_ConfabKicked;
extern const Result kResult_ConfabWindowSize;
extern const Result kResult_CantConnectFullGrid;
extern const Result kResult_RivalBlocked;
extern const Result kResult_ConfabFailed;
extern const Result kResult_FileCorrupt;
extern const Result kResult_FileDuplicated;
extern const Result kResult_SocketTimedOut;
extern const Result kResult_SocketShutdown;
extern const Result kResult_SocketDesync;
extern const Result kResult_RemoteCorrupted;
extern const Result kResult_RemoteOverflow;
extern const Result kResult_RemoteKicked;
extern const Result kResult_Winsock_SocketFailed;
extern const Result kResult_Winsock_SetSockOptFailed;
extern const Result kResult_Winsock_IoCtlSocketFailed;
extern const Result kResult_Winsock_BindFailed;
extern const Result kResult_Winsock_GetHostNameFailed;
extern const Result kResult_Winsock_GetAddrInfoFailed;
extern const Result kResult_Winsock_NoLocalAddress;
extern const Result kResult_Winsock_GetAdaptersInfoFailed;
extern const Result kResult_Winsock_WSAStringToAddressFailed;
extern const Result kResult_Steam_ClientNotRunning;
extern const Result kResult_Steam_Shutdown;
extern const Result kResult_Xb360_XnAddrToInAddrFailed;
extern const Result kResult_Supressed_Connect_Error_OffLine;
extern const Result kResult_Supressed_Connect_Error_SignedOut;
extern const Result kResult_Supressed_Connect_Error_NoOnlineAccount;
extern const Result kResult_Supressed_Connect_Error_PatchNeeded;
extern const Result kResult_Supressed_Connect_Error_Restricted;
extern const Result kResult_Supressed_Connect_Error_BadRequest;
extern const Result kResult_Connect_Error_Generic;
extern const Result kResult_ResyncFailure;

}  // namespace QebPlatform
