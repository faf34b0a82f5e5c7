/*
 * Plays one clip as a voice on the shared audio output; m_uVoice is the sole mark of an active
 * cue. Prepare supplies output and clip, Play starts the voice and enters the instance in a list
 * common to all instances, and End undoes both. Stop goes through that list to end the others too.
 */
#include "qeb/xsound/XMusicInstance.h"

#include <algorithm>
#include <vector>

#include "qeb/xsound/XAudioOutput.h"
#include "qeb/xsound/XSoundUnit.h"

namespace {

const QebClassInfo s_XMusicInstanceInfo = {
    "XMusicInstance", 0, static_cast<uint16_t>(sizeof(XMusicInstance)), &CLSID_XMusicInstance, &g_XSoundUnit, 0, 0,
    0, nullptr, nullptr};

// The cues playing, for the manager's reset.
std::vector<XMusicInstance*>& Playing() {
  static std::vector<XMusicInstance*> s_Playing;
  return s_Playing;
}

}  // namespace

QebClass XMusicInstance::c_class(&s_XMusicInstanceInfo, &XMusicInstance::c_class, &QebCreateTracked<XMusicInstance>,
                                 kCategoryObject, nullptr);

XMusicInstance::~XMusicInstance() { End(); }

bool XMusicInstance::Prepare(std::shared_ptr<XAudioOutput> pOutput, SysAudioOutput::ClipPtr pClip) {
  // Must come before the output is replaced: End stops the voice on the output still held.
  End();
  m_pOutput = std::move(pOutput);
  m_pClip = std::move(pClip);
  return m_pClip != nullptr;
}

HRESULT XMusicInstance::Play(int32_t) {
  if (m_pClip == nullptr || m_pOutput == nullptr) return E_FAIL;
  if (IsPlaying()) return S_OK;
  m_uVoice = m_pOutput->GetOutput().Start(m_pClip, true, m_pOutput->GetCategoryGain(2));
  if (m_uVoice == SysAudioOutput::kNoVoice) return E_FAIL;
  // Entered only once a voice exists. End takes the pointer out again, also from the destructor,
  // so the list holds no destroyed instance.
  Playing().push_back(this);
  return S_OK;
}

HRESULT XMusicInstance::Stop(int32_t) {
  if (m_pClip == nullptr) return E_FAIL;
  if (!IsPlaying()) return S_OK;
  End();
  m_pClip = nullptr;
  // The music system's reset: all its music stops.
  EndAll();
  return S_OK;
}

bool XMusicInstance::IsPlaying() const { return m_uVoice != SysAudioOutput::kNoVoice; }

void XMusicInstance::End() {
  if (m_uVoice != SysAudioOutput::kNoVoice && m_pOutput != nullptr) m_pOutput->GetOutput().Stop(m_uVoice, false);
  m_uVoice = SysAudioOutput::kNoVoice;
  std::erase(Playing(), this);
}

void XMusicInstance::EndAll() {
  // Walks a copy, because each End erases its instance from the list itself.
  const std::vector<XMusicInstance*> playing = Playing();
  for (XMusicInstance* p : playing) p->End();
}
