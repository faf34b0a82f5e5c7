// A player's profile record as the game's web service keeps it: the
// player's gamer code, a state byte, a busy flag while a request about it
// runs, and the changed take-flag the UI's profile monitor reads. This
// build has no web service, so no record is downloaded; the profile
// manager holds one only when a caller sets it.
#pragma once

#include <cstdint>

#include "qeb/xbase/XChangeFlag.h"

class PlayerProfile {
 public:
  explicit PlayerProfile(uint64_t uGamerCode = 0) : m_uGamerCode(uGamerCode) {}

  uint64_t GetGamerCode() const { return m_uGamerCode; }
  uint8_t GetStateFlag() const { return m_uStateFlag; }
  void SetStateFlag(uint8_t u) { m_uStateFlag = u; }
  bool IsBusy() const { return m_bBusy; }
  void SetBusy(bool b) { m_bBusy = b; }
  // The web service's last answer about the record (0 no error, else one
  // of the profile status codes of ProfileMan), whether the record was
  // downloaded and can be shown, and the service's 64-bit id of it.
  int32_t GetStatus() const { return m_iStatus; }
  void SetStatus(int32_t iStatus) { m_iStatus = iStatus; }
  bool IsAvailable() const { return m_bAvailable; }
  void SetAvailable(bool b) { m_bAvailable = b; }
  uint64_t GetProfileId() const { return m_uProfileId; }
  void SetProfileId(uint64_t u) { m_uProfileId = u; }
  // Raised when the record changed; the first reader takes it.
  void MarkChanged() { m_Changed.Raise(); }
  bool TakeChanged() { return m_Changed.Take(); }

 private:
  uint64_t m_uGamerCode = 0;
  uint8_t m_uStateFlag = 0;
  bool m_bBusy = false;
  int32_t m_iStatus = 0;
  bool m_bAvailable = false;
  uint64_t m_uProfileId = 0;
  XTakeFlag m_Changed;
};
