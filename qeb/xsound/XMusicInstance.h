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

class XMusicInstance : public QebObject<IXTypedObject, QEB::OnHeap> {
  QEB_DECLARE_CLASS(XMusicInstance)
  QEB_BEGIN_INTERFACE_MAP(XMusicInstance)
  QEB_INTERFACE_ENTRY(IID_IXTypedObject, IXTypedObject)
  QEB_END_INTERFACE_MAP()

 public:
  XMusicInstance() = default;
  ~XMusicInstance() override;

  // The cue's sound on the output; false (no cue held) for a null clip.
  bool Prepare(std::shared_ptr<class XAudioOutput> pOutput, SysAudioOutput::ClipPtr pClip);
  bool HasCue() const { return m_pClip != nullptr; }
  HRESULT Play(int32_t iNumber);
  HRESULT Stop(int32_t iNumber);
  bool IsPlaying() const;
  // Ends the cue without letting it go (the manager's reset of all music).
  void End();
  // Ends every cue playing.
  static void EndAll();

 private:
  std::shared_ptr<class XAudioOutput> m_pOutput;
  SysAudioOutput::ClipPtr m_pClip;
  SysAudioOutput::VoiceId m_uVoice = SysAudioOutput::kNoVoice;
};
