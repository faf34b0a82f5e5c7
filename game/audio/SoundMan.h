// The game-side sound manager of a match: one instance, a task object.
//
// Game objects fire sound events through PlaySound / PlaySoundAt; nothing is
// fired from inside the AI's simulations. The manager also keeps the speech
// timing state every machine of a network match must agree on: the speech
// busy-until time, the per-creature cooldowns, the ten-entry speech ring and
// 128 random latches refilled from the logical random generator in each
// logic step, so that speech gaps are drawn the same way everywhere and in
// replays. That state is one fixed block of fixed-width fields, saved,
// restored, compared and checksummed as a whole.
//
// There is no audio device in this build: a fired event is recorded in a
// small presentation-side queue (outside the logical state) for whatever
// plays or inspects sounds to take, and nothing is ever played.
#pragma once

#include <cstdint>
#include <string>

#include "game/tasktree/BaseManager.h"
#include "qeb/xapp/XEntityClass.h"
#include "qeb/xapp/XRandomLatch.h"
#include "qeb/xmath/XVector2.h"
#include "qeb/xmath/XVector3.h"

inline constexpr GUID CLSID_SoundMan = {
    0x64D3991E, 0xFF6F, 0x4359, {0x85, 0xE9, 0xE5, 0x31, 0x40, 0x10, 0xE7, 0x8F}};

// A sound event fired and forgotten.
struct FiredSoundEvent {
  std::string m_Event;
  XVector3f m_Position{0.0f, 0.0f, 0.0f};
  float m_fVolume = 1.0f;
  // Silence every playing instance of the event instead of playing one.
  bool m_bMute = false;
  // Move the playing instances of the event and set their parameter
  // instead of playing one (a running engine's measure, each tick).
  bool m_bUpdate = false;
  // A parameter of the event set as it starts (none when the name is empty).
  std::string m_Parameter;
  float m_fParameterValue = 0.0f;
};

class SoundMan : public BaseManager {
  QEB_DECLARE_CLASS_RECORD(SoundMan, XEntityClass)

 public:
  static constexpr uint32_t kMaxZarnsPerRound = 48;
  static constexpr uint32_t kNumCategories = 10;
  static constexpr uint32_t kSpeechQueueSize = 10;
  static constexpr uint32_t kMaxThreadedRands = 128;
  static constexpr uint32_t kTextSize = 64;
  // Duck category that stands for the music level.
  static constexpr int32_t kDuckMusic = 10;
  // Fired events kept for the presentation side; older ones are dropped.
  static constexpr uint32_t kMaxFiredEvents = 32;

  struct DuckedSound {
    bool m_bValid;
    char m_szEvent[kTextSize];
  };

  struct SpeechRequest {
    float m_fDelay;
    int32_t m_iZarn;
    char m_szEvent[kTextSize];
    char m_szRadioEvent[kTextSize];
    bool m_bMain;
    char m_szProgrammerBank[kTextSize];
  };

  // The logical block, in its stored order.
  struct LogicalBlock {
    float m_fSpeechBusyUntil;
    bool m_bInitialised;
    int32_t m_iDuckState;
    bool m_bDuckOthers;
    int32_t m_iDuckCategory;
    DuckedSound m_CurrentDucked;
    float m_fDuckFactor;
    float m_fDuckEndTime;
    float m_afCooldowns[kMaxZarnsPerRound];
    SpeechRequest m_aQueue[kSpeechQueueSize];
    int32_t m_iQueueRead;
    int32_t m_iQueueWrite;
    int32_t m_iLastPlayed;
    int32_t m_iReverbIndex;
    XRandomLatch m_aLatches[kMaxThreadedRands];
    // Entries pending in the ring: with read = write alone ten pending
    // entries would look like none.
    int32_t m_iQueueCount;
  };
  static constexpr uint32_t kOwnDataSize = sizeof(LogicalBlock);

  SoundMan();
  ~SoundMan() override;
  static SoundMan* GetInstance() { return c_pTheInstance; }

  // Once (the initialised flag guards it): clears the speech and duck state
  // and caches the category volumes.
  void Initialize() override;
  // Advances speech delays and cooldowns by one logic step and refills the
  // random latches from the first empty one up to the first full one.
  float LogicUpdate(float fLogicalTime) override;
  void OnRemoved() override;
  uint32_t GetUpdateFlags() override { return kUpdateLogical | kUpdateGraphical; }
  // Switches the building reverb by where the reverb creature stands.
  float GraphicalUpdate(float fGraphicalTime) override;
  static constexpr const char* kReverbPreset = "Building";
  static constexpr float kReverbMaxDistance = 10000.0f;
  int32_t GetReverbIndex() const { return m_Ld.m_iReverbIndex; }

  // The match starts with the manager suspended; the round logic activates
  // it (it takes logic steps again) when it builds a round.
  void Activate() { Resume(); }
  bool IsActive() const { return (GetFlags() & kActive) != 0; }
  // Nothing to reset: the speech state runs down on its own.
  void Reset() {}

  // Fire-and-forget sound events. PlaySound plays at the origin and needs no
  // manager (without one there is nowhere to send it, so it is dropped);
  // PlaySoundAt needs the manager. Neither does anything inside the AI
  // simulation or during a simulation update.
  static void PlaySound(const char* pszEvent);
  // A front-end sound (a preview in the team editor) that starts 0.6 s
  // later, in one of kNumFrontendSlots request slots: a request still
  // pending in the slot is dropped first. An empty event name, one of more
  // than 63 characters or a slot past the last is ignored; without the
  // manager nothing is kept. The main thread's update starts it when due.
  static constexpr uint32_t kNumFrontendSlots = 10;
  static constexpr float kFrontendSoundDelay = 0.6f;
  static void RequestFrontendSound(uint32_t uSlot, const char* pszEvent);
  // The slot's pending event, empty when none.
  const char* GetPendingFrontendSound(uint32_t uSlot) const;
  static void PlaySoundAt(const char* pszEvent, const XVector2f& vPosition);
  static void PlaySoundAtVolume(const char* pszEvent, const XVector2f& vPosition, float fVolume);
  // Plays with one of the event's parameters set (an impact's "Velocity").
  static void PlaySoundAtWithParameter(const char* pszEvent, const XVector2f& vPosition, const char* pszParameter,
                                       float fValue);
  // Silences every playing instance of the event (every stick of dynamite's
  // fuse, say); recorded for the presentation side like a fired event.
  static void MuteSoundEvent(const char* pszEvent);
  // The playing instances of the event move to the position and take the
  // parameter's value; recorded like a fired event, nothing starts.
  static void UpdateSoundEvent(const char* pszEvent, const XVector2f& vPosition, const char* pszParameter,
                               float fValue);

  uint32_t GetFiredEventCount() const { return m_uFiredCount; }
  // Removes and answers the oldest fired event (an empty one when none).
  FiredSoundEvent TakeFiredEvent();

  // Seconds between two queued speeches: 1.5 to 4.0, from the first ready
  // latch; 2.75 (and a report) when every latch has been used this step.
  float GetRandomDuration();

  // Creature speech. A creature has at most one speech pending; a creature
  // in a vehicle is bracketed by radio clicks. Unqueued speech of a creature
  // on foot plays at once, without throttling.
  static void RequestSpeech(int32_t iZarn, const char* pszBank, const char* pszSpeech, bool bQueued);
  void RequestSpeechEntry(int32_t iZarn, const char* pszBank, const char* pszSpeech, bool bQueued);
  // Speech of no creature at a position, with no throttling.
  static void PlaySpeech(const char* pszBank, const char* pszSpeech, const XVector2f& vPosition);
  static void PlaySpeech3D(const char* pszBank, const char* pszSpeech, const XVector3f& vPosition);
  int32_t GetPendingSpeechCount() const { return m_Ld.m_iQueueCount; }
  // The pending entry i places after the head (0 = head); null past the end.
  const SpeechRequest* GetPendingSpeech(int32_t i) const;

  // Ducking: a front-end preview lowers the other categories over 0.6 s,
  // plays, and brings them back over 0.6 s when it ends.
  bool PlayDuckedSound(int32_t iCategory, const char* pszEvent);
  void SetDuck(int32_t iState, int32_t iCategory, bool bDuckOthers);
  void DuckMusic(int32_t iState);
  // The reverb zone follows the creature that last spoke.
  void SetReverbTarget(int32_t iZarn, const XVector3f& vPosition);
  int32_t GetReverbZarn() const { return m_iReverbZarn; }
  // No instance can be made on this build's null audio output: null (and
  // the debug line) is the answer.
  static bool CreateSound(const char* pszSoundID, const char* pszBank);

  bool IsSpeechBusy(float fTime) const { return fTime < m_Ld.m_fSpeechBusyUntil; }
  // Speech playback: a line of the given length started now; raises the
  // busy-until time when it ends later.
  void NoteSpeechPlayed(float fLengthSeconds);
  // True while a speech is being spoken or waits in the speech queue: the
  // turn does not move on over a creature's line.
  bool IsHoldingTurn() const;

  void CacheVolumes();
  float GetCachedVolume(uint32_t uCategory) const;
  int32_t GetDuckState() const { return m_Ld.m_iDuckState; }
  const LogicalBlock& GetLogicalBlock() const { return m_Ld; }

  // Ring indices, count, duck state and category within their ranges.
  static bool IsValidBlock(const LogicalBlock& ld);

  // The block is private and written only by this class's functions, each
  // of which marks it (the step's count-downs only when they change it): a
  // step with no speech running down, no duck under way and no latch used
  // keeps the per-tick checksums' hash.
  bool MarksLogicalWrites() const override { return true; }
  uint32_t GetDataSize() override;
  uint32_t SaveData(uint8_t* pOut) override;
  void StreamData(TickSums::Stream& rStream) override;
  uint32_t RestoreData(const uint8_t* pIn) override;
  uint32_t CompareData(const uint8_t* pThis, const uint8_t* pOther, uint32_t* pDifferences,
                       uint32_t uFrame) override;
  std::string GetDataMemberName(uint32_t uOffset) override;
  uint32_t GetDataChecksum() override;
  void GetChecksumText(std::string& strOut) override;

  // The creature tracker: whether a match runs, and a creature's place.
  virtual bool HasZarnTracker() const;
  virtual bool ZarnInVehicle(int32_t iZarn) const;
  virtual bool ZarnInBuilding(int32_t iZarn) const;
  virtual XVector3f ZarnPosition(int32_t iZarn) const;

 private:
  void Fire(const char* pszEvent, const XVector3f& vPosition, float fVolume, bool bMute = false,
            const char* pszParameter = nullptr, float fParameterValue = 0.0f, bool bUpdate = false);
  float Now() const;
  void AppendSpeech(const SpeechRequest& request);
  // Plays an entry; writes the speech's length to pfDuration when it played.
  void PlaySpeechEntry(const SpeechRequest& request, float* pfDuration, bool bThrottled);
  void UpdateSpeechQueue();
  void UpdateDuck(float fTime);
  void ApplyDuck(float fFactor);

  static inline SoundMan* c_pTheInstance = nullptr;

  float m_afCachedVolumes[kNumCategories] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
  LogicalBlock m_Ld;
  int32_t m_iReverbZarn = -1;
  struct FrontendRequest {
    char m_szEvent[kTextSize] = {};
    float m_fDue = 0.0f;
  };
  FrontendRequest m_aFrontend[kNumFrontendSlots];
  void StartDueFrontendSounds();
  XVector3f m_vReverbPosition{0.0f, 0.0f, 0.0f};
  float m_fCachedMusicVolume = 0.0f;
  bool m_bPendingDucked = false;
  DuckedSound m_PendingDucked{};
  // The ducked sound's instance; never made on the null audio output.
  bool m_bDuckedSoundPlaying = false;

  FiredSoundEvent m_aFired[kMaxFiredEvents];
  uint32_t m_uFiredRead = 0;
  uint32_t m_uFiredCount = 0;
};
