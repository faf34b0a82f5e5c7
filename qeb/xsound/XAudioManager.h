// The engine's audio manager, the only code that talks to the sound output.
//
// The task manager creates it by class id on the first logic tick,
// initialises it and updates it once per tick with the tick's time. The
// game's sound resources start its sound system (InitialiseSystem), which
// opens our output (XAudioOutput over sys/audio): the machine's device, the
// loopback device of a "/AUDIOLOOPBACK:" run, or the no-sound output of a
// machine without one, where every call works and nothing is heard. Then
// they load the event project ("Zarns.fev") and its groups.
//
// It keeps the ten volume categories (0 Master, 1 SFX, 2 Music, 3 Ambience,
// 4 Speech, 5 Frontend, 6 Frontend_Music, 7 Frontend_Ambience,
// 8 Frontend_Extra, 9 Fanfares), 32 audio-group slots with their lip-sync
// data, 16 programmer banks, 8 voice channels and 8 reverb zones.
#pragma once

#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/XTCriticalSection.h"
#include "qeb/xsound/XLipSyncData.h"
#include "qeb/xsound/XListener.h"
#include "qeb/xsound/XSoundInstance.h"
#include "sys/audio/SysAudioOutput.h"

class XAudioOutput;
class XCircularBuffer;
class XMusicInstance;
class IXMusicInstance;
struct XAudioGroupDef;

inline constexpr GUID CLSID_XAudioManager = {
    0x4D84B9A9, 0x5D99, 0x468C, {0xA5, 0xCF, 0xCE, 0x03, 0x44, 0xA0, 0x12, 0x8F}};
inline constexpr GUID IID_IXAudioManager = {
    0x2F8B6C1D, 0x73A4, 0x4E59, {0x9B, 0x0E, 0x61, 0xD2, 0x4C, 0x87, 0x3A, 0x15}};

class IXMusicInstance;

// What every caller reaches the audio manager through. The operations are
// described at XAudioManager.
class IXAudioManager : public IXTypedObject {
 public:
  using LoadingCallback = void (*)();

  virtual HRESULT Initialise() = 0;
  virtual HRESULT Shutdown() = 0;
  virtual HRESULT Update(float fTime) = 0;
  virtual HRESULT StopCategory(uint32_t uCategory) = 0;
  virtual HRESULT StopAllSounds() = 0;
  virtual HRESULT PauseCategory(uint32_t uCategory) = 0;
  virtual HRESULT PauseAllSounds() = 0;
  virtual HRESULT ResumeCategory(uint32_t uCategory) = 0;
  virtual HRESULT ResumeAllSounds() = 0;
  virtual HRESULT SetLogging(bool bOn) = 0;
  virtual bool IsLogging() const = 0;
  virtual HRESULT CreateSound(const char* pszEvent, XSoundInstancePtr& pOut, const char* pszProgrammerBank) = 0;
  // The same, answering the instance (null on failure or without a system).
  XSoundInstancePtr CreateSound(const char* pszEvent, const char* pszProgrammerBank) {
    XSoundInstancePtr pOut;
    CreateSound(pszEvent, pOut, pszProgrammerBank);
    return pOut;
  }
  virtual HRESULT PlaySound(const char* pszEvent, const XVector3f& position, float fVolume, int32_t iNumber,
                            uint32_t uCount, const char* const* ppszNames, const float* pfValues, int32_t* piLengthMs,
                            const char* pszProgrammerBank) = 0;
  virtual HRESULT SilenceEvent(const char* pszEvent) = 0;
  virtual HRESULT StopSound(IXSoundInstance* pInstance, int32_t iNumber) = 0;
  virtual HRESULT CreateMusic(uint32_t uCueId, QebPtr<IXMusicInstance>& pOut) = 0;
  virtual IXListener* GetListener() const = 0;
  virtual HRESULT SetCategoryVolume(uint32_t uCategory, float fVolume) = 0;
  virtual float GetCategoryVolume(uint32_t uCategory) const = 0;
  virtual HRESULT LoadGroup(const char* pszPath, uint32_t uHint) = 0;
  virtual HRESULT UnloadGroup(const char* pszPath) = 0;
  virtual bool IsGroupLoaded(const char* pszPath) const = 0;
  virtual HRESULT UnloadAllGroups() = 0;
  virtual bool EventExists(const char* pszEvent) const = 0;
  virtual HRESULT Reserved0() { return E_FAIL; }
  virtual float Reserved1() { return 0.0f; }
  virtual HRESULT Reserved2() { return E_FAIL; }
  virtual float Reserved3() { return 0.0f; }
  virtual HRESULT Reserved4() { return E_FAIL; }
  virtual uint32_t Reserved5() { return 0; }
  virtual HRESULT InitialiseSystem() = 0;
  virtual HRESULT LoadProject(const char* pszFile) = 0;
  virtual bool IsProjectLoaded(const char* pszName) const = 0;
  virtual HRESULT SetMediaPath(const char* pszPath) = 0;
  virtual HRESULT GetMemoryStats(int32_t* piCurrent, int32_t* piPeak, bool bBlocking) const = 0;
  virtual void Reserved6() {}
  virtual void Reserved7() {}
  virtual HRESULT GetLipSyncId(const IXSoundInstance* pInstance, int32_t iVariation, int32_t& iOut) const = 0;
  virtual HRESULT StartVoice(int32_t iVoiceId, int32_t iSecondId, uint32_t uRate) = 0;
  virtual void SetVoiceFlag(int32_t iVoiceId, bool bFlag) = 0;
  virtual void SetVoiceMask(int32_t iVoiceId, int32_t iOtherId, bool bSet) = 0;
  virtual HRESULT WriteVoiceData(int32_t iVoiceId, const void* pData, uint32_t uBytes) = 0;
  virtual void Reserved8() {}
  // The voice chat hands its volume here; nothing is done with it.
  virtual void SetVoiceVolume(float) {}
  virtual void StopVoice(int32_t iVoiceId) = 0;
  virtual void SetAssertsEnabled(bool) {}
  virtual bool Reserved9() const { return false; }
  virtual HRESULT SetAmbientReverb(const char* pszPreset) = 0;
  virtual int32_t CreateReverb(const char*) { return -1; }
  virtual HRESULT ReleaseReverb(int32_t) { return S_OK; }
  virtual HRESULT SetReverbAttributes(int32_t, const float[3], float, float) { return S_OK; }
  virtual HRESULT SetReverbActive(int32_t, bool) { return S_OK; }
  virtual void SetLoadingCallback(LoadingCallback pfn) = 0;
  virtual uint32_t GetGroupCount() const { return 0; }
  virtual uint32_t GetGroupEventCount(const char*) const { return 0; }
  virtual HRESULT GetGroupEventName(const char*, uint32_t, std::string& strOut) const {
    strOut.clear();
    return S_OK;
  }
  virtual HRESULT GetGroupNames(std::vector<std::string>& out) const {
    out.clear();
    return S_OK;
  }
  virtual HRESULT LoadProgrammerBank(const char* pszFile, const char* pszBankID) = 0;
  virtual HRESULT UnloadProgrammerBank(const char* pszBankID) = 0;
  virtual bool IsProgrammerBankLoaded(const char* pszBankID, int32_t* piSlot) const = 0;
  virtual HRESULT ClearPendingReleases() = 0;
  virtual void AddPendingRelease(XSoundInstancePtr pInstance) = 0;
  virtual HRESULT ProcessPendingReleases() = 0;

  // Ours: whether the sound system has started, why the last project could
  // not be used, and whether a category is paused.
  virtual bool IsSystemStarted() const = 0;
  virtual const std::string& GetProjectError() const = 0;
  virtual bool IsCategoryPaused(uint32_t uCategory) const = 0;
};

class XAudioManager : public QebObject<IXAudioManager, QEB::OnHeap>, public QebSingleton<XAudioManager> {
  QEB_DECLARE_SINGLETON_CLASS(XAudioManager)
  QEB_BEGIN_INTERFACE_MAP(XAudioManager)
  QEB_INTERFACE_ENTRY(IID_IXAudioManager, IXAudioManager)
  QEB_INTERFACE_ENTRY(IID_IXTypedObject, IXAudioManager)
  QEB_END_INTERFACE_MAP()

 public:
  static constexpr uint32_t kNumCategories = 10;
  static constexpr uint32_t kNumGroups = 32;
  static constexpr uint32_t kNumProgrammerBanks = 16;
  static constexpr uint32_t kNumVoices = 8;
  static constexpr uint32_t kNumReverbs = 8;
  static constexpr uint32_t kVoiceBufferBytes = 65536;
  // A programmer bank's files are read within this time, looked at every
  // millisecond.
  static constexpr uint32_t kBankOpenLimitMs = 5000;
  // Where the sound designer's project is on a development machine.
  static constexpr const char* kDesignerProject = "data/audio/ZarozI.fdp";

  XAudioManager();
  ~XAudioManager() override;

  HRESULT Initialise() override;
  HRESULT Shutdown() override;
  HRESULT Update(float fTime) override;

  bool IsInitialised() const { return m_bInitialised; }
  // The listener that 3-D sounds are heard from (made by Initialise; null
  // before). Update hands its place and orientation to the output.
  XListener* GetListener() const override { return m_pListener.Get(); }
  // True while the sound system plays to a device.
  bool CanPlaySound() const;
  // The output behind the sound system (null before InitialiseSystem and
  // after Shutdown).
  XAudioOutput* GetOutput() const { return m_pOutput.get(); }
  // Where the manager's lines go (the program's log).
  using LogSink = void (*)(const char* pszLine);
  static void SetLogSink(LogSink pfnSink) { s_pfnLogSink = pfnSink; }
  // The device the system opens (null: OpenAL Soft's default, which the
  // ALSOFT_DRIVERS environment variable steers).
  static void SetOutputDevice(const char* pszDevice) { s_OutputDevice = pszDevice != nullptr ? pszDevice : ""; }
  // What the system opens: a device, the loopback device (rendering into
  // memory, or into the loopback file), or the no-sound output.
  enum class Output { kDevice, kLoopback, kNone };
  static void SetOutput(Output eOutput) { s_eOutput = eOutput; }
  // A run that renders its sound into the file instead of a device (stereo
  // float samples at 48 kHz, frame n x 800 at tick n); empty: a device.
  static void SetLoopbackFile(const char* pszFile) { s_LoopbackFile = pszFile != nullptr ? pszFile : ""; }

  // -- Events and instances ----------------------------------------------
  // Without a system: S_OK, the output untouched. An event the project does
  // not know: the output nulled, E_FAIL. With a programmer bank id that is
  // loaded, the event's sound is the bank's sound named as the event's last
  // path part (E_FAIL, the output untouched, when the bank has none).
  HRESULT CreateSound(const char* pszEvent, XSoundInstancePtr& pOut, const char* pszProgrammerBank) override;
  using IXAudioManager::CreateSound;
  // Fire-and-forget: plays the event at the place with the parameters given
  // (names not found are skipped) and, with piLengthMs, says its length.
  HRESULT PlaySound(const char* pszEvent, const XVector3f& position, float fVolume, int32_t iNumber,
                    uint32_t uCount, const char* const* ppszNames, const float* pfValues, int32_t* piLengthMs,
                    const char* pszProgrammerBank) override;
  // Silences the first 32 live instances of the event.
  HRESULT SilenceEvent(const char* pszEvent) override;
  // The instance's Stop (fading out).
  HRESULT StopSound(IXSoundInstance* pInstance, int32_t iNumber) override;
  bool EventExists(const char* pszEvent) const override;
  // A maker of event instances that stands in for the output (tests that
  // record what is played); null gives the output back.
  using EventSource = XAudioEventPtr (*)(const char* pszEvent);
  static void SetEventSource(EventSource pfnSource) { s_pfnEventSource = pfnSource; }
  static EventSource GetEventSource() { return s_pfnEventSource; }
  // Stops and releases the instance at the next update; before Initialise
  // (and after Shutdown) nothing is queued and the instance goes at once.
  void AddPendingRelease(XSoundInstancePtr pInstance) override;
  HRESULT ProcessPendingReleases() override;
  HRESULT ClearPendingReleases() override;
  uint32_t GetPendingReleaseCount() const { return static_cast<uint32_t>(m_PendingRelease.size()); }
  // Every live instance, first made first.
  HRESULT StopAllSounds() override;
  HRESULT PauseAllSounds() override;
  HRESULT ResumeAllSounds() override;
  // The event of the path with the file as its one sound (a programmer
  // bank's); null without the system or when either cannot be used.
  XAudioEventPtr MakeEvent(const char* pszEvent, const char* pszFile);
  // Fire-and-forget sounds still playing.
  uint32_t GetPlayingCount() const { return static_cast<uint32_t>(m_Playing.size()); }

  // -- Programmer banks ----------------------------------------------------
  // A bank is a folder of WAV files, its sounds named by their file names
  // (without ".wav", in any case). Loaded twice, it needs two unloads.
  HRESULT LoadProgrammerBank(const char* pszFile, const char* pszBankID) override;
  HRESULT UnloadProgrammerBank(const char* pszBankID) override;
  bool IsProgrammerBankLoaded(const char* pszBankID, int32_t* piSlot = nullptr) const override;
  // Each bank loses one use; always E_FAIL (callers do not look).
  HRESULT ReleaseProgrammerBanks();
  HRESULT Reserved10() { return E_FAIL; }
  // How a bank's files are listed (tests stand in a slow one).
  using BankLister = std::vector<std::string> (*)(const std::string& strFolder);
  static void SetBankLister(BankLister pfn) { s_pfnBankLister = pfn; }
  // The time a bank's files are waited for (tests stand in a shorter one);
  // 0: kBankOpenLimitMs.
  static void SetBankOpenLimitMs(uint32_t uMs) { s_uBankOpenLimitMs = uMs; }

  // -- Music -------------------------------------------------------------
  // Without a system: S_OK, the output untouched. An unknown cue still gives
  // an instance (that cannot play), and E_FAIL.
  HRESULT CreateMusic(uint32_t uCueId, QebPtr<IXMusicInstance>& pOut) override;
  // Ends every music cue playing.
  HRESULT ResetMusic();

  // -- Reverbs -------------------------------------------------------------
  // Reverb zones take the lowest free of eight slots; the same preset twice
  // answers the same zone; -1 when eight are held. The others answer
  // E_INVALIDARG for an index that names no zone.
  struct Reverb {
    std::string m_Preset;
    float m_Position[3] = {0.0f, 0.0f, 0.0f};
    float m_fMinDistance = 0.0f;
    float m_fMaxDistance = 0.0f;
    bool m_bActive = false;
    bool m_bUsed = false;
    int32_t m_iZone = -1;
  };
  int32_t CreateReverb(const char* pszPreset) override;
  HRESULT ReleaseReverb(int32_t iIndex) override;
  HRESULT SetReverbAttributes(int32_t iIndex, const float afPosition[3], float fMinDistance,
                              float fMaxDistance) override;
  HRESULT SetReverbActive(int32_t iIndex, bool bActive) override;
  // The reverb heard everywhere: a preset of the project (or an EFX preset
  // by its own name); "" turns it off (S_OK), an unknown one turns it off
  // and answers E_FAIL, as does a call without a system.
  HRESULT SetAmbientReverb(const char* pszPreset) override;
  const Reverb* GetReverb(int32_t iIndex) const;
  const std::string& GetAmbientReverb() const { return m_AmbientReverb; }
  uint32_t GetReverbCount() const { return m_uReverbCount; }

  // -- Audio groups and lip sync -----------------------------------------
  // S_OK (loaded now or already), 1 (the project has no such group) or
  // E_FAIL (no system, or all 32 slots taken). The highest free slot is
  // taken. A group marked "LipSync" reads its lip-sync data.
  HRESULT LoadGroup(const char* pszPath, uint32_t uHint) override;
  HRESULT UnloadGroup(const char* pszPath) override;
  bool IsGroupLoaded(const char* pszPath) const override;
  HRESULT UnloadAllGroups() override;
  uint32_t GetGroupCount() const override;
  uint32_t GetGroupEventCount(const char* pszPath) const override;
  HRESULT GetGroupEventName(const char* pszPath, uint32_t uIndex, std::string& strOut) const override;
  HRESULT GetGroupNames(std::vector<std::string>& out) const override;
  // The hint of the group's load (0 when not loaded).
  uint32_t GetGroupHint(const char* pszPath) const;
  // The id of the instance's variation: S_OK, 1 (its event is in no group)
  // or E_FAIL (no entry, or a variation past the entry's ids; iOut -1).
  HRESULT GetLipSyncId(const IXSoundInstance* pInstance, int32_t iVariation, int32_t& iOut) const override;
  // The lip-sync folder: the media path's parent ("/" and "\" separate).
  const std::string& GetLipSyncFolder() const { return m_LipSyncFolder; }
  const std::vector<LipSyncEntry>* GetLipSyncEntries(uint32_t uSlot) const {
    return uSlot < kNumGroups ? &m_aGroups[uSlot].m_Entries : nullptr;
  }
  void SetLoadingCallback(LoadingCallback pfn) override { m_pfnLoading = pfn; }

  // -- Voice channels ----------------------------------------------------
  // A channel for the voice id, playing 16-bit mono at the rate from its
  // ring of 65536 bytes; E_FAIL when all eight are in use.
  HRESULT StartVoice(int32_t iVoiceId, int32_t iSecondId, uint32_t uRate) override;
  void SetVoiceFlag(int32_t iVoiceId, bool bFlag) override;
  void SetVoiceMask(int32_t iVoiceId, int32_t iOtherId, bool bSet) override;
  HRESULT WriteVoiceData(int32_t iVoiceId, const void* pData, uint32_t uBytes) override;
  void StopVoice(int32_t iVoiceId) override;
  // What the channel's stream plays next: what its ring holds, then zeros.
  void ReadVoiceData(uint32_t uSlot, uint8_t* pOut, uint32_t uBytes);
  struct VoiceChannel {
    uint8_t m_uFlags = 0;  // bit 0 in use, bit 1 the channel flag
    int32_t m_iVoiceId = 0;
    int32_t m_iSecondId = 0;
    uint32_t m_uMask = 0;
    QebPtr<XCircularBuffer> m_pBuffer;
    SysAudioOutput::VoiceId m_uStream = SysAudioOutput::kNoVoice;
  };
  const VoiceChannel& GetVoiceChannel(uint32_t uSlot) const { return m_aVoices[uSlot % kNumVoices]; }

  // -- System, project and categories -------------------------------------
  // Opens the output (see the top); logs which ("audio: OpenAL Soft,
  // device '...'" or "audio: no-sound output"), and gives categories 1..9
  // their volumes.
  HRESULT InitialiseSystem() override;
  bool IsSystemStarted() const override { return m_pOutput != nullptr; }
  // The media folder; the lip-sync folder becomes its parent.
  HRESULT SetMediaPath(const char* pszPath) override;
  const std::string& GetMediaPath() const { return m_MediaPath; }
  // The event project below the media folder; a project that cannot be
  // used answers E_FAIL with the reason in GetProjectError (the project
  // loaded before stays). Categories 1..9 get their volumes again.
  HRESULT LoadProject(const char* pszFile) override;
  const std::string& GetProjectError() const override { return m_ProjectError; }
  bool IsProjectLoaded(const char* pszName) const override;
  HRESULT SetLogging(bool bOn) override {
    m_bLogging = bOn;
    return S_OK;
  }
  bool IsLogging() const override { return m_bLogging; }
  // Memory use of the output: not counted (0).
  HRESULT GetMemoryStats(int32_t* piCurrent, int32_t* piPeak, bool) const override {
    if (piCurrent != nullptr) *piCurrent = 0;
    if (piPeak != nullptr) *piPeak = 0;
    return S_OK;
  }
  // Before the system only stored; with it a change of 0.01 or less is
  // ignored (and not stored). Category 0 is never applied. A category of 10
  // or more is refused (E_INVALIDARG; reads 0).
  HRESULT SetCategoryVolume(uint32_t uCategory, float fVolume) override;
  float GetCategoryVolume(uint32_t uCategory) const override {
    return uCategory < kNumCategories ? m_aCategoryVolumes[uCategory] : 0.0f;
  }
  HRESULT StopCategory(uint32_t uCategory) override;
  HRESULT PauseCategory(uint32_t uCategory) override;
  HRESULT ResumeCategory(uint32_t uCategory) override;
  bool IsCategoryPaused(uint32_t uCategory) const override {
    return uCategory < kNumCategories && m_abCategoryPaused[uCategory];
  }
  float GetLastUpdateTime() const { return m_fLastUpdateTime; }
  uint32_t GetUpdateCount() const { return m_uUpdateCount; }

 private:
  struct AudioGroup {
    bool m_bLoaded = false;
    int32_t m_iGroup = -1;  // the project's group, -1 when not loaded
    uint32_t m_uHint = 0;
    std::string m_Path;
    std::vector<LipSyncEntry> m_Entries;
  };
  struct ProgrammerBank {
    int32_t m_iUses = 1;
    std::string m_BankId;
    std::string m_Folder;
    std::vector<std::string> m_Names;  // lower case
    std::vector<std::string> m_Files;
  };
  void ApplyCategoryVolumes();
  void Log(const std::string& strLine) const;
  HRESULT LoadLipSyncData(const std::string& strPath, uint32_t uSlot);
  const ProgrammerBank* FindProgrammerBank(const char* pszBankID) const;
  // The programmer sound standing in for the event, or an error.
  HRESULT ProgrammerSound(const char* pszEvent, const char* pszBankID, std::string& strFile, bool& bUse) const;
  XSoundInstancePtr MakeInstance(const char* pszEvent, const char* pszProgrammerBank, HRESULT& hr);

  bool m_bInitialised = false;
  bool m_bLogging = false;
  bool m_bLockReady = false;
  float m_aCategoryVolumes[kNumCategories] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
  bool m_abCategoryPaused[kNumCategories] = {};
  std::string m_MediaPath;
  std::string m_LipSyncFolder;
  std::string m_ProjectError;
  QebPtr<XListener> m_pListener;
  float m_fLastUpdateTime = 0.0f;
  uint32_t m_uUpdateCount = 0;
  XTCriticalSection m_Lock;
  std::vector<XSoundInstancePtr> m_PendingRelease;
  std::vector<XSoundInstancePtr> m_Playing;
  Reverb m_aReverbs[kNumReverbs];
  uint32_t m_uReverbCount = 0;
  std::string m_AmbientReverb;
  AudioGroup m_aGroups[kNumGroups];
  std::unique_ptr<ProgrammerBank> m_apBanks[kNumProgrammerBanks];
  VoiceChannel m_aVoices[kNumVoices];
  LoadingCallback m_pfnLoading = nullptr;
  std::shared_ptr<XAudioOutput> m_pOutput;
  static inline EventSource s_pfnEventSource = nullptr;
  static inline LogSink s_pfnLogSink = nullptr;
  static inline BankLister s_pfnBankLister = nullptr;
  static inline uint32_t s_uBankOpenLimitMs = 0;
  static inline std::string s_OutputDevice;
  static inline std::string s_LoopbackFile;
  static inline Output s_eOutput = Output::kDevice;
};

// The audio manager registered with the root object manager, or null.
IXAudioManager* QebGetAudioManager();
