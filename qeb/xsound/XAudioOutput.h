// What the audio manager plays through: our sound output (sys/audio) and
// the events it knows.
//
// An event is a WAV file in the media folder, named by the event's path:
// "Zarns/Weapons/Equip" is "<media>/Zarns/Weapons/Equip.wav", or
// "<media>/Zarns/Weapons/Equip.loop.wav" for an event that loops until it
// is stopped. Names are relative paths of data (sys::NormaliseRelativePath):
// one that would leave the media folder ("..", an absolute path, a drive)
// names no event. Clips are loaded once per name, and a name without a file
// is remembered as missing.
//
// Sounds in space: an instance given a position is heard from the listener
// (SetListener): panned by the side it lies on (the sine of its bearing
// from the listener's forward, with right = forward x up) and quieter with
// distance (full within kMinDistance, then falling as kMinDistance over the
// distance, no further beyond kMaxDistance). An instance never given a
// position plays from the centre at its own volume. Moving the listener
// re-places every live positioned instance.
//
// Whether an instance is playing follows the logic clock the manager hands
// on each tick (a one-shot ends when its length has passed), never the
// device: a machine with a sound device and one without see the same
// instances in the same states. Instances share the output and stay safe
// after the manager has gone. Main thread only (the device mixes in its own
// thread through the output's lock).
#pragma once

#include <map>
#include <set>
#include <memory>
#include <string>

#include "qeb/xmath/XVector3.h"
#include "qeb/xsound/XSoundInstance.h"
#include "sys/audio/SysAudioOutput.h"

class XAudioOutput : public std::enable_shared_from_this<XAudioOutput> {
 public:
  XAudioOutput() = default;

  // Opens the sound device (SDL's choice, or the named driver); false when
  // the machine has none, which leaves the no-sound output.
  bool Open(const char* pszDriver = nullptr);
  void Close() { m_Output.Close(); }
  bool IsOpen() const { return m_Output.IsOpen(); }
  const std::string& GetStatus() const { return m_Output.GetStatus(); }

  // The folder of the event files; a new folder forgets the clips known.
  void SetMediaPath(const std::string& strPath);
  const std::string& GetMediaPath() const { return m_MediaPath; }
  // A new instance of the event; null when it has no file (or a bad name).
  XSoundInstancePtr CreateSound(const char* pszEvent);
  bool EventExists(const char* pszEvent);
  static constexpr size_t kMaxEventName = 255;
  // The event's file path below the media folder, without extension; false
  // for a name that is empty, too long or would leave the folder.
  static bool EventPath(const char* pszEvent, std::string& strRelative);

  // Where sounds in space are heard from. Forward is normalised here; a
  // zero or non-finite vector keeps the previous orientation.
  static constexpr float kMinDistance = 800.0f;
  static constexpr float kMaxDistance = 8000.0f;
  void SetListener(const XVector3f& position, const XVector3f& forward, const XVector3f& up);
  const XVector3f& GetListenerPosition() const { return m_ListenerPosition; }
  // How a sound at the point is heard: gain in [0, 1] and pan in [-1, 1].
  struct Placement {
    float fGain = 1.0f;
    float fPan = 0.0f;
  };
  Placement Place(const XVector3f& point) const;
  // Live instances that have a position, told when the listener moves.
  class Positioned {
   public:
    virtual void OnListenerMoved() = 0;

   protected:
    ~Positioned() = default;
  };
  // Says once per event, through the log sink, how it is first heard once
  // the listener has been placed.
  void NotePlacement(const std::string& strEvent, const XVector3f& point, const Placement& placement);
  void AddPositioned(Positioned* p) { m_Positioned.insert(p); }
  void RemovePositioned(Positioned* p) { m_Positioned.erase(p); }

  // The logic clock (seconds) that decides when one-shots end.
  void SetTime(float fTime) { m_fTime = fTime; }
  float GetTime() const { return m_fTime; }
  void SetMasterVolume(float fVolume) { m_Output.SetMasterVolume(fVolume); }
  SysAudioOutput& GetOutput() { return m_Output; }
  uint32_t GetKnownEventCount() const;
  // Where the output says, once per event, that it loaded the event's
  // sound (null: nowhere).
  using LogSink = void (*)(const char* pszLine);
  void SetLogSink(LogSink pfnSink) { m_pfnLog = pfnSink; }

 private:
  struct Event {
    SysAudioOutput::ClipPtr m_pClip;
    bool m_bLoop = false;
  };
  const Event* FindEvent(const char* pszEvent);

  SysAudioOutput m_Output;
  std::string m_MediaPath;
  std::map<std::string, Event> m_Events;  // a missing event has no clip
  float m_fTime = 0.0f;
  LogSink m_pfnLog = nullptr;
  XVector3f m_ListenerPosition{0.0f, 0.0f, 0.0f};
  XVector3f m_ListenerForward{0.0f, 0.0f, 1.0f};
  XVector3f m_ListenerUp{0.0f, 1.0f, 0.0f};
  std::set<Positioned*> m_Positioned;
  bool m_bListenerPlaced = false;
  std::set<std::string> m_PlacedEvents;
};
