// A cue of the project's music, prepared by the audio manager's CreateMusic:
// it can begin the cue, stop it and tell whether it is active. Stopping an
// active cue ends it and every other music of the manager, and the instance
// then holds no cue: Play and Stop answer E_FAIL from then on.
#pragma once

#include <memory>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "sys/audio/SysAudioOutput.h"

class XAudioManager;

inline constexpr GUID CLSID_XMusicInstance = {
    0x91C3E7A4, 0x2D58, 0x4B1F, {0xA6, 0x0E, 0x5B, 0x73, 0xC2, 0x19, 0x8D, 0x44}};
inline constexpr GUID IID_IXMusicInstance = {
    0x5A27C0E8, 0x6F13, 0x4B94, {0x9D, 0x41, 0x0C, 0xE8, 0x73, 0x2A, 0xB5, 0x16}};

class IXMusicInstance : public IXTypedObject {
 public:
  // E_FAIL without a cue.
  virtual HRESULT Play(int32_t iNumber) = 0;
  // S_OK for a cue that is not active; an active one ends, with all music.
  virtual HRESULT Stop(int32_t iNumber) = 0;
  virtual HRESULT Reserved0() = 0;
  virtual HRESULT Reserved1() = 0;
  virtual bool IsPlaying() const = 0;
  virtual bool Reserved2() const = 0;
};

class XMusicInstance : public QebObject<IXMusicInstance, QEB::OnHeap> {
  QEB_DECLARE_CLASS(XMusicInstance)
  QEB_BEGIN_INTERFACE_MAP(XMusicInstance)
  QEB_INTERFACE_ENTRY(IID_IXMusicInstance, IXMusicInstance)
  QEB_INTERFACE_ENTRY(IID_IXTypedObject, IXMusicInstance)
  QEB_END_INTERFACE_MAP()

 public:
  XMusicInstance() = default;
  ~XMusicInstance() override;

  // The cue's sound on the output; false (no cue held) for a null clip.
  bool Prepare(std::shared_ptr<class XAudioOutput> pOutput, SysAudioOutput::ClipPtr pClip);
  bool HasCue() const { return m_pClip != nullptr; }
  HRESULT Play(int32_t iNumber) override;
  HRESULT Stop(int32_t iNumber) override;
  HRESULT Reserved0() override { return E_FAIL; }
  HRESULT Reserved1() override { return E_FAIL; }
  bool IsPlaying() const override;
  bool Reserved2() const override { return false; }
  // Ends the cue without letting it go (the manager's reset of all music).
  void End();
  // Ends every cue playing.
  static void EndAll();

 private:
  std::shared_ptr<class XAudioOutput> m_pOutput;
  SysAudioOutput::ClipPtr m_pClip;
  SysAudioOutput::VoiceId m_uVoice = SysAudioOutput::kNoVoice;
};
