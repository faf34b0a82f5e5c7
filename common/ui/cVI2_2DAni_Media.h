// The commands that play media from a timeline: a sound event for the
// length of the command's window (PlaySound), a movie with its subtitles
// on a movie item (PlayVideo, StopVideo, HasVideoFinished) and an engine
// animation on an engine-object item (PlayQebAni, StopQebAni,
// HasQebFinished). The two "has finished" commands hold their timeline
// until the media ends, so the next steps can follow a movie or an
// animation. The movie and animation commands act on the owning item only,
// and only when it is of the kind they drive.
#pragma once

#include <cstdint>

#include "common/ui/cVI2_2DAni.h"
#include "common/ui/cVUZ_String.h"

class cVI2_2DAni_PlaySound : public cVI2_2DAni {
 public:
  // The length an event without a fixed one is given, in ticks.
  static constexpr float kOpenLength = 10000000.0f - 100.0f;

  cVI2_2DAni_PlaySound() { cVI2_2DAni_PlaySound::Reset(); }
  ~cVI2_2DAni_PlaySound() override;
  cVI2_2DAni* Clone() const override;
  const char* GetName() const override { return "cVI2_2DAni_PlaySound"; }
  uint16_t GetAniType() const override { return VI2UI_TYPE_ANI_PLAYSOUND; }
  void Reset() override;
  int32_t GetCategory() const override { return VI2ANI_CAT_SOUND; }
  // Stops the sound in the pass in which the window ends.
  bool IsActiveAt(float fTime) const override;
  int32_t Execute(float fTime, float fStep) override;
  void Stop() override;
  bool SaveJSON(Json::Value& value) const override;
  bool LoadJSON(const Json::Value& value) override;

  // The event's name; the window takes the event's length (at 50 ticks a
  // second, as the scenes were timed).
  void SetEventName(const char* pszName);
  const IXSoundInstance* GetPlaying() const { return m_pPlaying.Get(); }

  cVUZ_String m_EventName;
  bool m_bLoop = false;  // kept for the file only

 private:
  // Stops the window's sound and hands it to the audio manager to release.
  void StopPlaying() const;

  // The sound of this window; it is the command's alone, so a copy starts
  // its own.
  mutable XSoundInstancePtr m_pPlaying;
};

class cVI2_2DAni_PlayVideo : public cVI2_2DAni {
 public:
  cVI2_2DAni_PlayVideo() { cVI2_2DAni_PlayVideo::Reset(); }
  cVI2_2DAni* Clone() const override;
  const char* GetName() const override { return "cVI2_2DAni_PlayVideo"; }
  uint16_t GetAniType() const override { return VI2UI_TYPE_ANI_PLAYVIDEO; }
  void Reset() override;
  int32_t GetCategory() const override { return VI2ANI_CAT_CONTENT; }
  int32_t Execute(float fTime, float fStep) override;
  void Stop() override;
  bool SaveJSON(Json::Value& value) const override;
  bool LoadJSON(const Json::Value& value) override;

  uint32_t m_uResID = 0;
  cVUZ_String m_SubtitleFile;
};

class cVI2_2DAni_StopVideo : public cVI2_2DAni {
 public:
  cVI2_2DAni_StopVideo() { cVI2_2DAni::Reset(); }
  cVI2_2DAni* Clone() const override;
  const char* GetName() const override { return "cVI2_2DAni_StopVideo"; }
  uint16_t GetAniType() const override { return VI2UI_TYPE_ANI_STOPVIDEO; }
  int32_t GetCategory() const override { return VI2ANI_CAT_CONTENT; }
  int32_t Execute(float fTime, float fStep) override;
};

class cVI2_2DAni_HasVideoFinished : public cVI2_2DAni {
 public:
  cVI2_2DAni_HasVideoFinished() { cVI2_2DAni::Reset(); }
  cVI2_2DAni* Clone() const override;
  const char* GetName() const override { return "cVI2_2DAni_HasVideoFinished"; }
  uint16_t GetAniType() const override { return VI2UI_TYPE_ANI_HASVIDEOFINISHED; }
  int32_t GetCategory() const override { return VI2ANI_CAT_CONTENT; }
  int32_t Execute(float fTime, float fStep) override;
};

class cVI2_2DAni_PlayQebAni : public cVI2_2DAni {
 public:
  cVI2_2DAni_PlayQebAni() { cVI2_2DAni_PlayQebAni::Reset(); }
  cVI2_2DAni* Clone() const override;
  const char* GetName() const override { return "cVI2_2DAni_PlayQebAni"; }
  uint16_t GetAniType() const override { return VI2UI_TYPE_ANI_PLAY_QEBANIMATION; }
  void Reset() override;
  int32_t GetCategory() const override { return VI2ANI_CAT_CONTENT; }
  int32_t Execute(float fTime, float fStep) override;
  bool SaveJSON(Json::Value& value) const override;
  bool LoadJSON(const Json::Value& value) override;

  uint32_t m_uAniID = 0;
  bool m_bLooping = true;
};

class cVI2_2DAni_StopQebAni : public cVI2_2DAni {
 public:
  cVI2_2DAni_StopQebAni() { cVI2_2DAni::Reset(); }
  cVI2_2DAni* Clone() const override;
  const char* GetName() const override { return "cVI2_2DAni_StopQebAni"; }
  uint16_t GetAniType() const override { return VI2UI_TYPE_ANI_STOP_QEBANIMATION; }
  int32_t GetCategory() const override { return VI2ANI_CAT_CONTENT; }
  int32_t Execute(float fTime, float fStep) override;
};

class cVI2_2DAni_HasQebFinished : public cVI2_2DAni {
 public:
  cVI2_2DAni_HasQebFinished() { cVI2_2DAni::Reset(); }
  cVI2_2DAni* Clone() const override;
  const char* GetName() const override { return "cVI2_2DAni_HasQebFinished"; }
  uint16_t GetAniType() const override { return VI2UI_TYPE_ANI_HASQEBFINISHED; }
  int32_t GetCategory() const override { return VI2ANI_CAT_CONTENT; }
  int32_t Execute(float fTime, float fStep) override;
};
