// The network statistics overlay: a diagnostics service for online
// matches that nothing in this program creates.
//
// Every caller asks GetInstance first and skips its report when there is no
// instance, which is always: the hooks gather nothing and show nothing, and
// IsTurnEndRequested never ends a turn. The hooks are kept so that the
// callers' reports stay in place for a build that adds the overlay.
#pragma once

#include <cstdint>

class NetStats {
 public:
  // Always null.
  static NetStats* GetInstance() { return nullptr; }

  bool IsEnabled() const { return m_bEnabled; }
  void SetEnabled(bool bOn, bool bSecond);

  void OnStartNetSync() {}
  void OnStartingSnapshot() {}
  void SetDeviceHash(uint32_t uDevice, uint32_t uHash, bool bMatched);
  void OnSummariesReceived() {}
  void OnPreviousTurnInSync() {}
  void OnVotingBegin() {}
  void OnVotingFinished() {}
  void OnRestoreStarted() {}
  void OnRestoreFinished() {}
  void AddDesyncBytes(uint32_t uBytes);
  void SetFrameMismatch(uint32_t uFrame, uint32_t uOtherFrame);
  // Takes the format as data, never as a format string of its own.
  void AddLogLine(const char* pszFormat, ...);
  void AddCrcRecord(const char* pszRecord);
  void AddNamedRecord(const char* pszName);
  void TraceRandom(bool bDebugLine);
  void SetObjectsPlaced(uint32_t uFrame);
  void SetZarnsPlaced(uint32_t uFrame);
  void SetTurnState(const char* pszState, const char* pszSubState, float fTurnTime);
  bool IsTurnEndRequested() const { return false; }
  void SetPlayer(uint64_t uGamerCode, const char* pszName, uint16_t uFirst, uint16_t uSecond, bool bRemove);
  // The reset slot: the front end's return to the title forgets what was
  // gathered for the players who leave.
  void Reset() {}

 private:
  NetStats() = default;
  bool m_bEnabled = false;
};
