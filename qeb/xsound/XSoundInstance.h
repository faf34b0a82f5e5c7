// A sound instance: the engine's handle on one event of the project,
// created by event path through the audio manager (CreateSound), counted
// like every engine object and held through IXSoundInstance.
//
// The instance holds the event as the output plays it (XAudioEvent), null
// until the event has been obtained; every operation of an instance without
// an event answers its neutral value (E_FAIL, false, 0, the zero vector;
// IsPaused true). All live instances form one list, first made first, which
// the audio manager walks to stop, pause or resume every sound.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebDefs.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xmath/XVector3.h"

inline constexpr GUID CLSID_XSoundInstance = {
    0x6B1F2E94, 0x3C7A, 0x4D15, {0x8E, 0x52, 0xA4, 0x19, 0x07, 0xD3, 0x6C, 0x2B}};
inline constexpr GUID IID_IXSoundInstance = {
    0x0D4E7A31, 0x95B2, 0x4C68, {0xB1, 0x7F, 0x3A, 0x8C, 0x52, 0xE6, 0x04, 0x9D}};

class IXSoundInstance : public IXTypedObject {
 public:
  // GetLengthMs of an event that does not end by itself.
  static constexpr int32_t kLengthLooping = -1;
  // The three ways a sound stops, as callers that queue stops name them:
  // StopImmediately, Stop (the event's own fade-out), KeyOff.
  enum StopType : int32_t { kStopImmediate = 0, kStopFadeOut = 1, kStopKeyOff = 2 };

  // StopImmediately when playing.
  virtual HRESULT StopIfPlaying() = 0;
  // Draws a variation (the "MultiSelect" parameter), records its lip-sync
  // id and starts the event; the number is not used (callers pass -1).
  virtual HRESULT Play(int32_t iNumber) = 0;
  virtual HRESULT StopImmediately() = 0;
  // Stops, letting the event fade out.
  virtual HRESULT Stop() = 0;
  virtual HRESULT Pause() = 0;
  virtual HRESULT Resume() = 0;
  virtual bool IsPlaying() const = 0;
  virtual bool IsPaused() const = 0;
  virtual bool IsLooping() const = 0;
  virtual HRESULT Reserved0() = 0;
  // The id the last play recorded: E_FAIL while it is -1.
  virtual HRESULT GetLipSyncId(int32_t& iOut) const = 0;
  // The instance's volume (this instance or the event: an output that has
  // only instances treats both alike).
  virtual HRESULT SetVolume(float fVolume, bool bThisInstance) = 0;
  virtual float GetVolume(bool bThisInstance) const = 0;
  virtual HRESULT SetPosition(const XVector3f& position) = 0;
  virtual XVector3f GetPosition() const = 0;
  // The pitch in semitones, or in octaves.
  virtual HRESULT SetPitch(float fValue, bool bThisInstance, bool bSemitones) = 0;
  // The pitch in octaves.
  virtual float GetPitch(bool bThisInstance) const = 0;
  // Milliseconds: 0 without an event or when unknown, kLengthLooping for an
  // event that does not end by itself.
  virtual int32_t GetLengthMs() const = 0;
  // The parameter's index, or -1.
  virtual int32_t FindParameter(const char* pszName) const = 0;
  virtual HRESULT SetParameterByIndex(int32_t iIndex, float fValue) = 0;
  virtual HRESULT SetParameter(const char* pszName, float fValue) = 0;
  virtual float GetParameterByIndex(int32_t iIndex) const = 0;
  virtual float GetParameter(const char* pszName) const = 0;
  virtual bool Is3D() const = 0;
  // Releases the event's key: it fades out as a fade-out stop does. S_OK
  // only when the event took it.
  virtual HRESULT KeyOff() = 0;
  virtual HRESULT Reserved1() = 0;
  // The sound file (below the media folder) the event plays instead of its
  // own: a programmer bank's sound.
  virtual HRESULT SetProgrammerSound(const char* pszFile) = 0;

  // Ours: the event path the instance was made for, and its category.
  virtual const char* GetEventPath() const = 0;
  virtual uint32_t GetCategory() const = 0;
};

using XSoundInstancePtr = QebPtr<IXSoundInstance>;

// One event of the project as an output plays it. The audio output
// implements it; tests stand in their own (XAudioManager::SetEventSource).
// Its answers are those of a sound that is there; the instance around it
// gives the neutral ones.
class XAudioEvent {
 public:
  virtual ~XAudioEvent() = default;
  // Each answers false when the output refused the call.
  virtual bool Play(int32_t iArgument) = 0;
  virtual bool Stop(int32_t iStopType) = 0;
  virtual bool Pause() = 0;
  virtual bool Resume() = 0;
  virtual bool IsPlaying() const = 0;
  virtual bool IsPaused() const = 0;
  // Milliseconds; 0 when unknown, kLengthLooping for an event that does not
  // end by itself.
  virtual int32_t GetLengthMs() const = 0;
  virtual void SetPosition(float x, float y, float z) = 0;
  virtual void SetVolume(float fVolume) = 0;
  // The event's own authored volume (1.0 where the output does not know it).
  virtual float GetVolume() const { return 1.0f; }
  // The parameter's index, or -1 when the event has none of that name.
  virtual int32_t FindParameter(const char* pszName) const = 0;
  virtual bool SetParameterByIndex(int32_t iIndex, float fValue) = 0;
  virtual float GetParameterByIndex(int32_t) const { return 0.0f; }
  // The parameter's range; false when there is no such parameter.
  virtual bool GetParameterRange(int32_t, float& fMin, float& fMax) const {
    fMin = fMax = 0.0f;
    return false;
  }
  virtual bool IsLooping() const { return GetLengthMs() == IXSoundInstance::kLengthLooping; }
  virtual bool Is3D() const { return false; }
  virtual XVector3f GetPosition() const { return XVector3f{0.0f, 0.0f, 0.0f}; }
  // The pitch in octaves.
  virtual bool SetPitch(float) { return false; }
  virtual float GetPitch() const { return 0.0f; }
  // The event's category (0..9), 1 where the output does not know it.
  virtual uint32_t GetCategory() const { return 1; }
  // The event path the event was made for.
  virtual const char* GetEventPath() const { return ""; }
};

using XAudioEventPtr = std::unique_ptr<XAudioEvent>;

class XSoundInstance : public QebObject<IXSoundInstance, QEB::OnHeap> {
  QEB_DECLARE_CLASS(XSoundInstance)
  QEB_BEGIN_INTERFACE_MAP(XSoundInstance)
  QEB_INTERFACE_ENTRY(IID_IXSoundInstance, IXSoundInstance)
  QEB_INTERFACE_ENTRY(IID_IXTypedObject, IXSoundInstance)
  QEB_END_INTERFACE_MAP()

 public:
  XSoundInstance();
  ~XSoundInstance() override;
  XSoundInstance(const XSoundInstance&) = delete;
  XSoundInstance& operator=(const XSoundInstance&) = delete;

  HRESULT StopIfPlaying() override;
  HRESULT Play(int32_t iNumber) override;
  HRESULT StopImmediately() override;
  HRESULT Stop() override;
  HRESULT Pause() override;
  HRESULT Resume() override;
  bool IsPlaying() const override;
  bool IsPaused() const override;
  bool IsLooping() const override;
  HRESULT Reserved0() override { return E_FAIL; }
  HRESULT GetLipSyncId(int32_t& iOut) const override;
  HRESULT SetVolume(float fVolume, bool bThisInstance) override;
  float GetVolume(bool bThisInstance) const override;
  HRESULT SetPosition(const XVector3f& position) override;
  XVector3f GetPosition() const override;
  HRESULT SetPitch(float fValue, bool bThisInstance, bool bSemitones) override;
  float GetPitch(bool bThisInstance) const override;
  int32_t GetLengthMs() const override;
  int32_t FindParameter(const char* pszName) const override;
  HRESULT SetParameterByIndex(int32_t iIndex, float fValue) override;
  HRESULT SetParameter(const char* pszName, float fValue) override;
  float GetParameterByIndex(int32_t iIndex) const override;
  float GetParameter(const char* pszName) const override;
  bool Is3D() const override;
  HRESULT KeyOff() override;
  HRESULT Reserved1() override { return S_OK; }
  HRESULT SetProgrammerSound(const char* pszFile) override;
  const char* GetEventPath() const override { return m_EventPath.c_str(); }
  uint32_t GetCategory() const override;

  // The audio manager hands the instance its event (and the path it was
  // made for); the variation parameter is looked up then.
  void SetEvent(XAudioEventPtr pEvent, const char* pszEventPath);
  XAudioEvent* GetEvent() const { return m_pEvent.get(); }
  // The event made of a programmer sound takes the place of the event held
  // (E_FAIL, the event kept, for none).
  HRESULT UseProgrammerSound(XAudioEventPtr pEvent);
  int32_t GetVariationParameter() const { return m_iVariation; }

  // The live instances, first made first.
  static XSoundInstance* GetFirst() { return s_pFirst; }
  XSoundInstance* GetNext() const { return m_pNext; }
  static uint32_t GetLiveCount() { return s_uCount; }

 private:
  XAudioEventPtr m_pEvent;
  int32_t m_iVariation = -1;
  std::string m_EventPath;
  int32_t m_iLipSyncId = -1;
  XSoundInstance* m_pNext = nullptr;
  XSoundInstance* m_pPrev = nullptr;
  static inline XSoundInstance* s_pFirst = nullptr;
  static inline XSoundInstance* s_pLast = nullptr;
  static inline uint32_t s_uCount = 0;
};
