// The commands that play a sound for their window, and drive a movie item
// or an engine-object item, with the holds that wait for them.
#include "common/ui/cVI2_2DAni_Media.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <memory>
#include <string>
#include <vector>

#include "AniRoundTrip.h"
#include "common/ui/cVI2_2DAni_Timeline.h"
#include "common/ui/cVI2_2DEvent.h"
#include "common/ui/cVI2_2DEventSys.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DSystem.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xsound/XAudioManager.h"
#include "tests/qeb/xsound/RecordedSound.h"

namespace cVI2_2DAniMediaTestCases {

using soundtest::RecordedSound;

// A movie item as the scenes hold one: it plays while it has a resource
// and until the test ends the movie.
class RecordingMovie : public cVI2_2DPoly {
 public:
  uint16_t GetType() const override { return VI2UI_TYPE_VIDEO; }
  void SetMovieSubtitleFile(const char* psz) override { m_strSubtitles = psz; }
  void SetMovieResource(XID id) override {
    m_Resource = id;
    // A valid id starts the movie and an invalid one ends it, so a stop command can be seen in
    // this flag without real playback.
    m_bPlaying = id.IsValid();
  }
  void SetMoviePlaybackOffset(float f) override { m_fOffset = f; }
  bool IsMoviePlaying() const override { return m_bPlaying; }
  std::string m_strSubtitles;
  XID m_Resource;
  float m_fOffset = -1.0f;
  bool m_bPlaying = false;
};

// An engine-object item with an animation of ten ticks.
class RecordingQeb : public cVI2_2DPoly {
 public:
  uint16_t GetType() const override { return VI2UI_TYPE_QEB; }
  void SetQebTimeMarker(float f) override { m_fMarker = f; }
  void SetQebAnimationID(XID id) override { m_Animation = id; }
  void SetQebPlaybackTime(float f) override { m_fTime = f; }
  void SetQebLooping(bool b) override { m_bLooping = b; }
  // With the time at 50 this is false while looping and true once looping is off; with no
  // animation it is true at once.
  bool HasQebAnimationFinished() const override {
    return !m_Animation.IsValid() || (!m_bLooping && m_fTime >= 10.0f);
  }
  float m_fMarker = 0.0f, m_fTime = -1.0f;
  XID m_Animation;
  bool m_bLooping = false;
};

class CVI22DAniMediaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cVI2_2DSystem::DestroyInstance();
    m_p2D = cVI2_2DSystem::GetInstance();
    // The sound command does nothing while the clock is stopped, so it has to run before an event
    // is updated.
    m_p2D->GetClock().Start();
    m_pAudio = new XAudioManager;
    m_pAudio->Initialise();  // pending releases are queued from now on
    XAudioManager::c_pTheInstance = m_pAudio.Get();
    XAudioManager::SetEventSource(&RecordedSound::Make);
    RecordedSound::names.clear();
    m_Scene.Initialise(0);
  }
  void TearDown() override {
    // The scene goes first, while the audio manager and the system are still in place for sounds
    // and items that end with it. The instance pointer is cleared before the member that owns the
    // manager lets go of it.
    m_Scene.Clear();
    XAudioManager::SetEventSource(nullptr);
    XAudioManager::c_pTheInstance = nullptr;
    cVI2_2DSystem::DestroyInstance();
  }
  // Item 3 of the scene, of the test's own kind, with an active event 9.
  template <class T>
  T* AddItem() {
    auto* pItem = new T();
    EXPECT_TRUE(m_Scene.AddItem(pItem, XID(pItem->GetType(), 3).ToU32(), true));
    // The event is stored for Add, so AddItem has to be called before it.
    m_pEvent = pItem->GetOrCreateEventSystem()->GetOrCreateEvent(9);
    m_pEvent->SetActive(true);
    return pItem;
  }
  template <class T>
  T* Add(float fStart, float fLength) {
    // A temporary of the class supplies the type number, which makes the cast fit the object
    // created. The window is set after creation, so the event is told to work out its length anew.
    T* pCommand = static_cast<T*>(m_pEvent->CreateCommand(T().GetAniType()));
    pCommand->SetWindow(fStart, fLength);
    m_pEvent->MarkLengthDirty();
    return pCommand;
  }

  cVI2_2DSystem* m_p2D = nullptr;
  QebPtr<XAudioManager> m_pAudio;
  cVI2_2DScene m_Scene;
  cVI2_2DEvent* m_pEvent = nullptr;
};

TEST_F(CVI22DAniMediaTest, ASoundPlaysOnceForItsWindowAndStopsInThePassThatEndsIt) {
  AddItem<cVI2_2DPoly>();
  auto* pSound = Add<cVI2_2DAni_PlaySound>(0.0f, 10.0f);
  pSound->m_EventName = "Zarns/Frontend/UI/UI_Accept";
  Add<cVI2_2DAni_NOP>(20.0f, 1.0f);  // keeps the event going past the window
  std::vector<bool> playing;
  // Each pass moves one tick. The ten passes up to tick 10 find the sound playing; the eleventh is
  // past the window and stops it, with the event itself still running.
  for (int i = 0; i < 12; ++i) {
    m_pEvent->Update(1.0f);
    playing.push_back(pSound->GetPlaying() != nullptr);
  }
  ASSERT_EQ(RecordedSound::names.size(), 1u);  // made once
  EXPECT_EQ(playing, (std::vector<bool>{true, true, true, true, true, true, true, true, true, true, false, false}));
  EXPECT_EQ(m_pAudio->GetPendingReleaseCount(), 1u);  // handed back when it stopped
}

TEST_F(CVI22DAniMediaTest, AnEmptyNameNeverPlaysAndAnUnknownOneIsTriedOnEachPass) {
  AddItem<cVI2_2DPoly>();
  auto* pSilent = Add<cVI2_2DAni_PlaySound>(0.0f, 5.0f);
  for (int i = 0; i < 3; ++i) m_pEvent->Update(1.0f);
  EXPECT_TRUE(RecordedSound::names.empty());
  pSilent->m_EventName = "unknown";
  // Back to the start of the window. The three passes then make three attempts, since a name that
  // yields no sound leaves nothing playing to hold back the next try.
  m_pEvent->SetTimes(0.0f, 0.0f);
  for (int i = 0; i < 3; ++i) m_pEvent->Update(1.0f);
  EXPECT_EQ(RecordedSound::names.size(), 3u);
  EXPECT_EQ(pSilent->GetPlaying(), nullptr);
}

TEST_F(CVI22DAniMediaTest, TheEventsLengthSetsTheWindowAtFiftyTicksASecond) {
  cVI2_2DAni_PlaySound sound;
  sound.SetWindow(10.0f, 1.0f);
  // At 50 ticks a second, 100 ms are 0.1 x 50 = 5 ticks, which replace the length of 1 set before.
  // Writing m_EventName directly, as other cases do, leaves the window as it is.
  sound.SetEventName("Zarns/Frontend/UI/UI_Accept");  // the recorded events last 100 ms
  EXPECT_EQ(sound.GetLength(), 5.0f);
  EXPECT_EQ(sound.GetPlaying(), nullptr);
  EXPECT_EQ(m_pAudio->GetPendingReleaseCount(), 1u);  // the probe, handed back
}

TEST_F(CVI22DAniMediaTest, AMovieStartsWhereItsTimelineIsAndItsHoldWaitsForItsEnd) {
  RecordingMovie* pMovie = AddItem<RecordingMovie>();
  auto* pPlay = Add<cVI2_2DAni_PlayVideo>(20.0f, 1.0f);
  pPlay->m_uResID = XID(6001, 4).ToU32();
  pPlay->m_SubtitleFile = "Movies\\Subtitles/Intro.srt";
  Add<cVI2_2DAni_HasVideoFinished>(21.0f, 1.0f);
  // The timeline jumps from 19 to 26 over the video's start at 20, so the movie has to begin 26 -
  // 20 = 6 ticks into its run. The hold at 21 is passed in the same step and waits at once.
  m_pEvent->SetTimes(26.0f, 19.0f);
  EXPECT_EQ(m_pEvent->Update(1.0f), VI2ANI_RESULT_HOLD);
  EXPECT_EQ(pMovie->m_fOffset, 6.0f);
  // Both kinds of slash part the path, and only the file name reaches the item.
  EXPECT_EQ(pMovie->m_strSubtitles, "Intro.srt");
  EXPECT_EQ(pMovie->m_Resource.ToU32(), XID(6001, 4).ToU32());
  for (int i = 0; i < 5; ++i) EXPECT_EQ(m_pEvent->Update(1.0f), VI2ANI_RESULT_HOLD);
  pMovie->m_bPlaying = false;  // the movie ends
  EXPECT_NE(m_pEvent->Update(1.0f), VI2ANI_RESULT_HOLD);

  pMovie->SetMovieResource(XID(6001, 4));
  cVI2_2DAni_StopVideo stop;
  stop.SetOwner(m_pEvent);
  stop.Execute(0.0f, 1.0f);
  EXPECT_FALSE(pMovie->m_bPlaying);
  pMovie->SetMovieResource(XID(6001, 4));
  pPlay->Stop();  // the event stopping stops the movie
  EXPECT_FALSE(pMovie->m_bPlaying);
}

TEST_F(CVI22DAniMediaTest, AnEngineAnimationPlaysFromItsStartAndItsHoldFollowsLooping) {
  RecordingQeb* pItem = AddItem<RecordingQeb>();
  cVI2_2DAni_HasQebFinished finished;
  // Commands made on the stack need their owner set by hand, as they reach the item through the
  // event.
  finished.SetOwner(m_pEvent);
  EXPECT_EQ(finished.Execute(0.0f, 1.0f), VI2ANI_RESULT_CONTINUE);  // no animation: done at once

  cVI2_2DAni_PlayQebAni play;
  play.SetOwner(m_pEvent);
  play.m_uAniID = 0x00000005u;  // no type half: nothing
  play.Execute(0.0f, 1.0f);
  EXPECT_FALSE(pItem->m_Animation.IsValid());
  play.m_uAniID = XID(7020, 5).ToU32();
  play.Execute(0.0f, 1.0f);
  EXPECT_EQ(pItem->m_Animation.ToU32(), XID(7020, 5).ToU32());
  EXPECT_EQ(pItem->m_fMarker, -999.0f);
  EXPECT_EQ(pItem->m_fTime, 0.0f);
  // The item starts with looping off, so true here comes from the command's own default.
  EXPECT_TRUE(pItem->m_bLooping);
  pItem->m_fTime = 50.0f;
  EXPECT_EQ(finished.Execute(0.0f, 1.0f), VI2ANI_RESULT_HOLD);  // looping: never done
  pItem->m_bLooping = false;
  EXPECT_EQ(finished.Execute(0.0f, 1.0f), VI2ANI_RESULT_CONTINUE);

  cVI2_2DAni_StopQebAni stop;
  stop.SetOwner(m_pEvent);
  stop.Execute(0.0f, 1.0f);
  EXPECT_FALSE(pItem->m_Animation.IsValid());
}

TEST_F(CVI22DAniMediaTest, MediaCommandsOnOtherItemsOrWithTheFlowStoppedDoNothing) {
  AddItem<cVI2_2DPoly>();
  cVI2_2DAni_HasVideoFinished video;
  video.SetOwner(m_pEvent);
  cVI2_2DAni_HasQebFinished qeb;
  qeb.SetOwner(m_pEvent);
  // A plain item has neither movie nor engine object. The holds must let the event go on, or it
  // would wait for an end that cannot come.
  EXPECT_EQ(video.Execute(0.0f, 1.0f), VI2ANI_RESULT_CONTINUE);
  EXPECT_EQ(qeb.Execute(0.0f, 1.0f), VI2ANI_RESULT_CONTINUE);
  // Stops the clock that SetUp started; the sound is then not even asked for, though the pass lies
  // in its window.
  m_p2D->GetClock().Reset();
  auto* pSound = Add<cVI2_2DAni_PlaySound>(0.0f, 5.0f);
  pSound->m_EventName = "Zarns/Frontend/UI/UI_Accept";
  m_pEvent->Update(1.0f);
  EXPECT_TRUE(RecordedSound::names.empty());
}

TEST(CVI22DAniMediaFileTest, EveryClassKeepsItsFieldsThroughSaveLoadAndClone) {
  // Sets fields on three of the classes; a command of another type passes through unchanged.
  // Looping of the engine animation is set to false because its default is true, and a lost value
  // would otherwise go unseen.
  auto fill = [](cVI2_2DAni& command) {
    if (auto* p = dynamic_cast<cVI2_2DAni_PlaySound*>(&command)) {
      p->m_EventName = "Zarns/Frontend/UI/UI_Accept";
      p->m_bLoop = true;
    }
    if (auto* p = dynamic_cast<cVI2_2DAni_PlayVideo*>(&command)) {
      p->m_uResID = 77;
      p->m_SubtitleFile = "Intro.srt";
    }
    if (auto* p = dynamic_cast<cVI2_2DAni_PlayQebAni*>(&command)) {
      p->m_uAniID = 0x12345678u;
      p->m_bLooping = false;
    }
  };
  const uint32_t kTypes[] = {VI2UI_TYPE_ANI_PLAYSOUND,        VI2UI_TYPE_ANI_PLAYVIDEO,       VI2UI_TYPE_ANI_STOPVIDEO,
                             VI2UI_TYPE_ANI_HASVIDEOFINISHED, VI2UI_TYPE_ANI_PLAY_QEBANIMATION, VI2UI_TYPE_ANI_STOP_QEBANIMATION,
                             VI2UI_TYPE_ANI_HASQEBFINISHED};
  for (uint32_t uType : kTypes) anitest::ExpectFileRoundTrip(uType, fill);
  Json::Value empty;
  // An empty name is left out of the JSON, and loading without the key gives an empty name, so the
  // two sides agree.
  cVI2_2DAni_PlaySound().SaveJSON(empty);
  EXPECT_FALSE(empty.isMember("m_EventName"));
  // Loading frees the name held before.
  cVI2_2DAni_PlaySound sound;
  sound.m_EventName = "Zarns/Frontend/UI/UI_Accept";
  Json::Value noName;
  sound.LoadJSON(noName);
  EXPECT_TRUE(sound.m_EventName.IsEmpty());
}

}  // namespace cVI2_2DAniMediaTestCases
