// The game's handle of one member of a confab (a rival): a handle of the
// confab target's RivalImpl (Confab::Create). Its names, gamer and result
// are the record's, and its voice operations (the voice slots it is wired
// into, its microphone mode and ducking, whether its voice goes to the
// speakers, which members hear it through their headsets, whether its
// microphone is open) are the record's requests to the target.
//
// A rival can also be given by value (its lobby, codes, whether it plays
// here, its gamer and name) for the code that sorts rivals onto players: it
// belongs to no confab, so it has no voice and stays as it was given.
#pragma once

#include <cstdint>

#include "qeb/qebplatform/QebPlatformGamer.h"
#include "qeb/qebplatform/QebPlatformResult.h"
#include "qeb/qebplatform/QebPlatformRivalImpl.h"
#include "qeb/xbase/XtsString.h"

namespace QebPlatform {

class Rival {
 public:
  // The voice state of a rival whose voice is not heard (silent, not
  // wired in, or an empty handle); a talking rival's is kVoiceState_Talking.
  static constexpr uint32_t kVoiceState_Talking = 1;
  static constexpr uint32_t kVoiceState_Silent = 5;

  Rival() = default;  // an empty handle
  // A rival given by value; the local gamer for a local one.
  Rival(uint64_t uSession, uint64_t uCode, bool bLocal, const Gamer& gamer, const XtsString& name);
  // A handle of a confab target's rival (null gives an empty handle).
  explicit Rival(RivalImpl* pImpl);

  bool IsValid() const { return m_uCode != 0; }
  uint64_t GetCode() const { return m_uCode; }  // 0 for an empty handle
  XtsString GetName() const;                    // "" for an empty handle
  // A target's rival: its record's result. One given by value:
  // kResult_Running (kResult_Success for an empty handle).
  Result GetResult() const;
  bool IsOkay() const;
  // An empty handle counts as local.
  bool IsLocal() const { return !IsValid() || m_bLocal; }
  Gamer GetGamer() const { return m_Gamer; }
  // Both set and of equal codes.
  bool operator==(const Rival& other) const {
    return IsValid() && other.IsValid() && m_uCode == other.m_uCode;
  }
  void Reset() { *this = Rival(); }

  bool IsTalking() const;
  // Opens or closes the microphone; true when that changed its state (the
  // platform is told only then).
  bool SetTalking(bool bTalking);
  void EnableVoice(uint32_t uSlotA, uint32_t uSlotB);
  void SetMicMode(uint32_t uMode);
  void SetVoiceLevels(float fFirst, float fSecond);
  // This rival hears the source through its headset (or no longer does).
  void UseHeadset(const Rival& source, bool bOn);
  void UseSpeakers(bool bOn);
  uint32_t GetVoiceState() const;
  bool IsPlatformMuted() const;
  uint64_t GetSessionCode() const { return m_uSession; }
  // The target's record behind the handle; null for a rival given by value.
  RivalImpl* GetImpl() const { return m_Impl.Get(); }

 private:
  uint64_t m_uSession = 0;
  uint64_t m_uCode = 0;
  bool m_bLocal = true;
  Gamer m_Gamer;
  XtsString m_Name;
  ImplPtr<RivalImpl> m_Impl;
};

}  // namespace QebPlatform
