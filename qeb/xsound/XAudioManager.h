// The engine's audio manager.
//
// The task manager creates it by class id on the first logic tick,
// initialises it and updates it once per tick with the tick's time. The
// sound system plays events through our output (XAudioOutput): a machine
// with a sound device hears them, one without runs the no-sound output,
// where every call works and nothing is heard (CanPlaySound false).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xsound/XSoundInstance.h"

class XAudioOutput;
class XListener;

inline constexpr GUID CLSID_XAudioManager = {
    0x4D84B9A9, 0x5D99, 0x468C, {0xA5, 0xCF, 0xCE, 0x03, 0x44, 0xA0, 0x12, 0x8F}};
inline constexpr GUID IID_IXAudioManager = {
    0x2F8B6C1D, 0x73A4, 0x4E59, {0x9B, 0x0E, 0x61, 0xD2, 0x4C, 0x87, 0x3A, 0x15}};

class IXAudioManager : public IXTypedObject {
 public:
  // Sets up the groups, volumes and the listener.
  virtual HRESULT Initialise() = 0;
  virtual HRESULT Shutdown() = 0;
  // Once per logic tick with the tick's logical time.
  virtual HRESULT Update(float fTime) = 0;
};

class XAudioManager : public QebObject<IXAudioManager, QEB::OnHeap>, public QebSingleton<XAudioManager> {
  QEB_DECLARE_SINGLETON_CLASS(XAudioManager)
  QEB_BEGIN_INTERFACE_MAP(XAudioManager)
  QEB_INTERFACE_ENTRY(IID_IXAudioManager, IXAudioManager)
  QEB_INTERFACE_ENTRY(IID_IXTypedObject, IXAudioManager)
  QEB_END_INTERFACE_MAP()

 public:
  // Sound groups and their volumes.
  enum Group : uint32_t { kGroupMaster = 0, kGroupMusic, kGroupEffects, kGroupSpeech, kGroupCount };

  XAudioManager();
  ~XAudioManager() override;

  HRESULT Initialise() override;
  HRESULT Shutdown() override;
  HRESULT Update(float fTime) override;

  bool IsInitialised() const { return m_bInitialised; }
  // The listener that 3-D sounds are heard from (made by Initialise; null
  // before). Update hands its place and orientation to the output.
  XListener* GetListener() const { return m_pListener.get(); }
  // True while the sound system plays to a device.
  bool CanPlaySound() const;
  // The output behind the sound system (null before InitialiseSystem and
  // after Shutdown).
  XAudioOutput* GetOutput() const { return m_pOutput.get(); }
  // Where the manager's one line on its output goes (the program's log).
  using LogSink = void (*)(const char* pszLine);
  static void SetLogSink(LogSink pfnSink) { s_pfnLogSink = pfnSink; }
  // The driver the output asks SDL for (null: SDL's own choice, which the
  // SDL_AUDIODRIVER environment variable steers).
  static void SetOutputDriver(const char* pszDriver) { s_OutputDriver = pszDriver != nullptr ? pszDriver : ""; }
  float GetVolume(Group eGroup) const { return eGroup < kGroupCount ? m_aVolumes[eGroup] : 0.0f; }
  // Volumes are clamped to [0, 1]; E_INVALIDARG for an unknown group.
  HRESULT SetVolume(Group eGroup, float fVolume);
  // A new instance of the event; null when the event is unknown or the
  // sound system has not started.
  XSoundInstancePtr CreateSound(const char* pszEvent, const char* pszProgrammerBank);
  bool EventExists(const char* pszEvent) const;
  // A maker of event instances that stands in for the output (tests that
  // record what is played); null gives the output back.
  using EventSource = XSoundInstancePtr (*)(const char* pszEvent);
  static void SetEventSource(EventSource pfnSource) { s_pfnEventSource = pfnSource; }
  static EventSource GetEventSource() { return s_pfnEventSource; }
  // Stops and releases the instance at the next update.
  void AddPendingRelease(XSoundInstancePtr pInstance);
  uint32_t GetPendingReleaseCount() const { return static_cast<uint32_t>(m_PendingRelease.size()); }
  // Reverb zones. The null output keeps each zone's preset, placement and
  // state; an output applies them. CreateReverb answers the zone's index
  // (-1 for an empty preset name); the others answer E_INVALIDARG for an
  // index that names no zone.
  struct Reverb {
    std::string m_Preset;
    float m_Position[3] = {0.0f, 0.0f, 0.0f};
    float m_fMinDistance = 0.0f;
    float m_fMaxDistance = 0.0f;
    bool m_bActive = false;
    bool m_bUsed = false;
  };
  int32_t CreateReverb(const char* pszPreset);
  HRESULT ReleaseReverb(int32_t iIndex);
  HRESULT SetReverbAttributes(int32_t iIndex, const float afPosition[3], float fMinDistance,
                              float fMaxDistance);
  HRESULT SetReverbActive(int32_t iIndex, bool bActive);
  // The reverb that applies everywhere no zone does.
  HRESULT SetAmbientReverb(const char* pszPreset);
  const Reverb* GetReverb(int32_t iIndex) const;
  const std::string& GetAmbientReverb() const { return m_AmbientReverb; }
  // Audio groups (event groups of the project) and programmer banks (sound
  // files that stand in for a group), loaded by path or bank id and counted:
  // each load needs its unload. The null output keeps them as state. Loads
  // answer 0, or E_INVALIDARG for an empty path; an unload of what is not
  // loaded answers S_FALSE.
  HRESULT LoadGroup(const char* pszPath, uint32_t uHint);
  HRESULT UnloadGroup(const char* pszPath);
  bool IsGroupLoaded(const char* pszPath) const;
  HRESULT LoadProgrammerBank(const char* pszFile, const char* pszBankID);
  HRESULT UnloadProgrammerBank(const char* pszBankID);
  bool IsProgrammerBankLoaded(const char* pszBankID) const;
  struct Loaded {
    uint32_t m_uCount = 0;
    uint32_t m_uHint = 0;
  };
  // The hint of the group's first load (0 when not loaded).
  uint32_t GetGroupHint(const char* pszPath) const;
  // The sound system behind the events: opens the output's device, or
  // runs the no-sound output when the machine has none (as a machine
  // without an audio driver does: every call that needs the system works
  // and nothing is heard). Logs which, once.
  HRESULT InitialiseSystem();
  bool IsSystemStarted() const { return m_bSystem; }
  // The event project: its media folder, then the project file ("Zarns.fev"
  // is the project "Zarns"). Loading before the system has started is
  // reported ("m_pFMOD != 0") and fails.
  HRESULT SetMediaPath(const char* pszPath);
  const std::string& GetMediaPath() const { return m_MediaPath; }
  HRESULT LoadProject(const char* pszFile);
  bool IsProjectLoaded(const char* pszName) const;
  HRESULT SetLogging(bool bOn) {
    m_bLogging = bOn;
    return 0;
  }
  bool IsLogging() const { return m_bLogging; }
  // The output's own assertion switch; the null output has none.
  void SetAssertsEnabled(bool) {}
  // The ten volume categories (0 Master, 1 SFX, 2 Music, 3 Ambience,
  // 4 Speech, 5 Frontend, 6 Frontend_Music, 7 Frontend_Ambience,
  // 8 Frontend_Extra, 9 Fanfares), 1.0 after Initialise. The null output
  // keeps every volume it is given (an output may skip changes too small to
  // hear). A category of 10 or more is refused (E_INVALIDARG; reads 0).
  static constexpr uint32_t kNumCategories = 10;
  HRESULT SetCategoryVolume(uint32_t uCategory, float fVolume);
  float GetCategoryVolume(uint32_t uCategory) const {
    return uCategory < kNumCategories ? m_aCategoryVolumes[uCategory] : 0.0f;
  }
  HRESULT PauseCategory(uint32_t uCategory);
  HRESULT ResumeCategory(uint32_t uCategory);
  bool IsCategoryPaused(uint32_t uCategory) const {
    return uCategory < kNumCategories && m_abCategoryPaused[uCategory];
  }
  float GetLastUpdateTime() const { return m_fLastUpdateTime; }
  uint32_t GetUpdateCount() const { return m_uUpdateCount; }

 private:
  bool m_bInitialised = false;
  bool m_bSystem = false;
  bool m_bLogging = false;
  float m_aCategoryVolumes[kNumCategories] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
  bool m_abCategoryPaused[kNumCategories] = {};
  std::string m_MediaPath;
  std::vector<std::string> m_Projects;
  float m_aVolumes[kGroupCount] = {1.0f, 1.0f, 1.0f, 1.0f};
  std::unique_ptr<XListener> m_pListener;
  float m_fLastUpdateTime = 0.0f;
  uint32_t m_uUpdateCount = 0;
  std::vector<XSoundInstancePtr> m_PendingRelease;
  std::vector<Reverb> m_Reverbs;
  std::string m_AmbientReverb;
  std::map<std::string, Loaded> m_Groups;
  std::map<std::string, Loaded> m_ProgrammerBanks;
  std::shared_ptr<XAudioOutput> m_pOutput;
  static inline EventSource s_pfnEventSource = nullptr;
  static inline LogSink s_pfnLogSink = nullptr;
  static inline std::string s_OutputDriver;
};
