// RivalImpl: one player of a confab, on this device (played by a gamer
// logged in here) or on another. It keeps the player's codes and names, the
// result it left with and its voice settings; its voice requests go to the
// target through its confab while it is in one. Once it has its result (it
// left, or the confab died) it is no longer in its confab and its voice
// operations do nothing. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/qebplatform/QebPlatformGamerImpl.h"
#include "qeb/qebplatform/QebPlatformObjectImpl.h"
#include "qeb/qebplatform/QebPlatformResult.h"
#include "qeb/xbase/XtsString.h"

namespace QebPlatform {

class ConfabImpl;


class RivalImpl : public ObjectImpl {
 public:
  static constexpr uint32_t kNoSlot = ~0u;
  // The sample rate of the voice streams the audio manager plays.
  static constexpr uint32_t kVoiceRate = 11025;

  struct Info {
    uint64_t uCode = 0;
    uint64_t uClanCode = 0;
    XtsString Name;
    XtsString RealName;
    XtsString ClanName;
    uint64_t uDeviceCode = 0;
    bool bIsRealName = false;
  };

  RivalImpl(ConfabImpl* pConfab, uint32_t uRevision, const Info& info, GamerImpl* pGamer);

  bool IsKindOf(ClassIdEnum eClassId) const override;
  ClassIdEnum GetClassId() const override { return kClassId_Rival; }

  uint64_t GetCode() const { return m_uCode; }
  uint64_t GetClanCode() const { return m_uClanCode; }
  uint64_t GetDeviceCode() const { return m_uDeviceCode; }
  uint32_t GetRevision() const { return m_uRevision; }
  // The real name when it has one and a public name is not asked for.
  const XtsString& GetName(bool bPublicOnly) const;
  const XtsString& GetClanName() const { return m_ClanName; }
  bool IsRealName() const { return m_bIsRealName; }
  GamerImpl* GetGamer() const { return m_Gamer.Get(); }
  bool IsLocal() const { return m_Gamer != nullptr; }
  ConfabImpl* GetConfab() const { return m_pConfab; }
  Result GetResult() const { return m_Result; }
  uint32_t GetExtra() const { return m_uExtra; }
  bool HasNotFailed() const;

  // A new name: the real one when it is real.
  void SetName(const XtsString& name, bool bIsRealName);
  // Only while pending: the result and extra value are kept and the rival
  // leaves its confab.
  void GiveResult(Result result, uint32_t uExtra);

  // Voice.
  uint32_t GetUserId() const { return m_UserID; }
  uint32_t GetHeadId() const { return m_HeadID; }
  int32_t GetMicMode() const { return m_iMicMode; }
  bool IsMuted() const { return m_bMuted; }
  bool IsTalking() const { return m_bTalking; }
  bool IsMicrophoneActive() const { return m_bMicrophoneActive; }
  float GetTalkingUntil() const { return m_fTalkingUntil; }
  float GetDuckingLevel() const { return m_fDuckingLevel; }
  float GetDuckingTime() const { return m_fDuckingTime; }
  float GetDuckingUntil() const { return m_fDuckingUntil; }
  void EnableVoice(uint32_t UserID, uint32_t HeadID);
  void ActivateMicrophone(bool bOn);
  void SetMicMode(int32_t iMode);
  // This rival hears the source through its headset (or no longer does).
  void UseHeadsetFor(const RivalImpl* pSource, bool bYesNo);
  void UseSpeakers(bool bYesNo);
  void SetHeadsetDucking(float fLevel, float fTime);
  // What the confab sets from the target's pages and its own update.
  void StoreMicMode(int32_t iMode) { m_iMicMode = iMode; }
  void StoreMuted(bool bMuted) { m_bMuted = bMuted; }
  void SetTalking(bool bTalking, float fUntil) {
    m_bTalking = bTalking;
    m_fTalkingUntil = fUntil;
  }
  void SetDuckingUntil(float fUntil) { m_fDuckingUntil = fUntil; }
  // Frees the rival's voice slots: its stream in the audio manager ends.
  void ReleaseVoice();

 private:
  ConfabImpl* m_pConfab;  // not counted; cleared with the result
  uint32_t m_uRevision;
  uint64_t m_uCode;
  uint64_t m_uClanCode;
  XtsString m_Name;
  XtsString m_RealName;
  XtsString m_ClanName;
  uint64_t m_uDeviceCode;
  ImplPtr<GamerImpl> m_Gamer;
  Result m_Result;
  uint32_t m_uExtra = 0;
  uint32_t m_UserID = kNoSlot;
  uint32_t m_HeadID = kNoSlot;
  int32_t m_iMicMode = kMicMode_AlwaysOff;
  uint32_t m_uMicOffDelay = 0;
  bool m_bMuted = false;
  bool m_bTalking = false;
  float m_fTalkingUntil = -1.0f;
  bool m_bSpeakers = false;
  std::vector<uint64_t> m_HeadsetSources;
  float m_fDuckingLevel = 1.0f;
  float m_fDuckingTime = 0.0f;
  float m_fDuckingUntil = 0.0f;
  bool m_bMicrophoneActive = false;
  bool m_bIsRealName;
};

}  // namespace QebPlatform
