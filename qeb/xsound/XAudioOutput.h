// What the audio manager plays through: our sound output (sys/audio) and
// the events of the project (XAudioProject) it loaded.
//
// An event plays the files the project names for it, or by default the
// file named by the event's path: "Zarns/Weapons/Equip" is
// "<media>/Zarns/Weapons/Equip.wav", or "<media>/Zarns/Weapons/Equip.loop.wav"
// for an event that loops until it is stopped. Names are relative paths of
// data (sys::NormaliseRelativePath): one that would leave the media folder
// ("..", an absolute path, a drive) names no file. Clips are loaded once per
// file, and a file that is not there is remembered as missing: its event
// plays nothing.
//
// Sounds in space: an instance given a position is heard from the listener
// (SetListener): from the side it lies on and quieter with distance (full
// within kMinDistance, then kMinDistance over the distance, no further
// beyond kMaxDistance). An instance never given a position plays from the
// centre at its own volume.
//
// Whether an instance is playing follows the logic clock the manager hands
// on each tick (a one-shot ends when its length has passed), never the
// device: a machine with a sound device, one without and the loopback
// device see the same instances in the same states. Instances share the
// output and stay safe after the manager has gone. Main thread only.
#pragma once

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "qeb/xmath/XVector3.h"
#include "qeb/xsound/XAudioProject.h"
#include "qeb/xsound/XSoundInstance.h"
#include "sys/audio/SysAudioOutput.h"

class XAudioOutput : public std::enable_shared_from_this<XAudioOutput> {
 public:
  XAudioOutput() = default;
  ~XAudioOutput();

  // Opens the machine's sound device (the default, or the one named);
  // false when there is none, which leaves the no-sound output.
  bool Open(const char* pszDevice = nullptr) { return m_Output.Open(pszDevice); }
  // Opens the loopback device; with a file, every update appends the
  // samples rendered up to the logic clock to it (stereo float, 48 kHz).
  bool OpenLoopback(const std::string& strFile, std::string& strError);
  void Close();
  bool IsOpen() const { return m_Output.IsOpen(); }
  const std::string& GetStatus() const { return m_Output.GetStatus(); }

  // The folder of the project and its files; a new folder forgets the
  // clips known.
  void SetMediaPath(const std::string& strPath);
  const std::string& GetMediaPath() const { return m_MediaPath; }
  // The project file (below the media folder unless absolute); false, with
  // the reason, when it cannot be used (the project loaded before stays).
  bool LoadProject(const char* pszFile, std::string& strError);
  void UnloadProject();
  const XAudioProject& GetProject() const { return m_Project; }
  bool IsProjectLoaded(const char* pszName) const;
  // A new instance of the event; null when the project does not know it.
  // With a file (below the media folder, or absolute), that file is the
  // event's one sound (null when it cannot be used).
  XAudioEventPtr CreateSound(const char* pszEvent, const std::string* pFile = nullptr);
  bool EventExists(const char* pszEvent) const { return m_Project.FindEvent(pszEvent) != nullptr; }
  static constexpr size_t kMaxEventName = 255;
  // The event's file path below the media folder, without extension; false
  // for a name that is empty, too long or would leave the folder.
  static bool EventPath(const char* pszEvent, std::string& strRelative);
  // The clip of the file below the media folder; null when it is missing
  // (*pbMissing true) or cannot be used (said once).
  SysAudioOutput::ClipPtr FindClip(const std::string& strRelative, const char* pszEvent, bool* pbMissing);

  // Where sounds in space are heard from. A zero or non-finite forward
  // keeps the previous orientation.
  static constexpr float kMinDistance = SysAudioOutput::kReferenceDistance;
  static constexpr float kMaxDistance = SysAudioOutput::kMaxDistance;
  void SetListener(const XVector3f& position, const XVector3f& forward, const XVector3f& up);
  const XVector3f& GetListenerPosition() const { return m_ListenerPosition; }
  // How a sound at the point is heard: gain in [0, 1] and side in [-1, 1].
  struct Placement {
    float fGain = 1.0f;
    float fPan = 0.0f;
  };
  Placement Place(const XVector3f& point) const;
  // Says once per event, through the log sink, how it is first heard once
  // the listener has been placed.
  void NotePlacement(const std::string& strEvent, const XVector3f& point, const Placement& placement);

  // The ten categories' volumes and pauses, over the instances of their
  // events.
  void SetCategoryGain(uint32_t uCategory, float fGain);
  float GetCategoryGain(uint32_t uCategory) const { return uCategory < 10 ? m_afCategoryGain[uCategory] : 0.0f; }
  void SetCategoryPaused(uint32_t uCategory, bool bPaused);
  bool IsCategoryPaused(uint32_t uCategory) const { return uCategory < 10 && m_abCategoryPaused[uCategory]; }
  // The events alive on the output.
  uint32_t GetLiveCount() const { return static_cast<uint32_t>(m_Live.size()); }

  // The logic clock (seconds) that decides when one-shots end.
  void SetTime(float fTime) { m_fTime = fTime; }
  float GetTime() const { return m_fTime; }
  // Once per logic tick: steps the output, lets ended instances go, and
  // renders the loopback file up to the clock.
  void Update();
  void SetMasterVolume(float fVolume) { m_Output.SetMasterGain(fVolume); }
  SysAudioOutput& GetOutput() { return m_Output; }
  uint32_t GetKnownEventCount() const;
  // Where the output says, once per event, that it loaded the event's
  // sound (null: nowhere).
  using LogSink = void (*)(const char* pszLine);
  void SetLogSink(LogSink pfnSink) { m_pfnLog = pfnSink; }
  LogSink GetLogSink() const { return m_pfnLog; }
  // Writing a loopback file: each start is logged with its frame.
  bool IsRecording() const { return m_pRecording != nullptr; }
  uint64_t GetRenderedFrames() const { return m_Output.GetRenderedFrames(); }

  // Events register themselves while they live.
  class Live {
   public:
    virtual void OnCategoryChanged() = 0;
    virtual void OnListenerMoved() = 0;

   protected:
    ~Live() = default;
  };
  void AddLive(Live* p, XAudioEvent* pInstance);
  void RemoveLive(Live* p);

 private:
  struct LiveEntry {
    Live* m_pLive;
    XAudioEvent* m_pInstance;
  };
  SysAudioOutput m_Output;
  std::string m_MediaPath;
  XAudioProject m_Project;
  struct KnownClip {
    SysAudioOutput::ClipPtr m_pClip;  // null when missing or unusable
    bool m_bMissing = false;
  };
  std::map<std::string, KnownClip> m_Clips;
  std::set<std::string> m_LoggedEvents;
  float m_fTime = 0.0f;
  LogSink m_pfnLog = nullptr;
  XVector3f m_ListenerPosition{0.0f, 0.0f, 0.0f};
  XVector3f m_ListenerForward{0.0f, 0.0f, 1.0f};
  XVector3f m_ListenerUp{0.0f, 1.0f, 0.0f};
  bool m_bListenerPlaced = false;
  std::set<std::string> m_PlacedEvents;
  float m_afCategoryGain[10] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
  bool m_abCategoryPaused[10] = {};
  std::vector<LiveEntry> m_Live;
  FILE* m_pRecording = nullptr;
};
