#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "game/app/GameApp.h"
#include "game/app/GameOptions.h"
#include "game/app/InGameTime.h"
#include "game/audio/SoundResourceMan.h"
#include "game/input/UserMan.h"
#include "game/saves/ResourceGroupMan.h"
#include "game/saves/SaveGameHelper.h"
#include "game/saves/SaveGameMan.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xsound/XAudioManager.h"
#include "tests/qeb/xsound/AudioTestProject.h"
#include "tests/game/audio/MusicOutputStub.h"
#include "tests/game/saves/SaveTestSupport.h"

namespace {

std::string Event(const SoundResourceMan& r, uint32_t uSlot, uint32_t uTrack) {
  const char* psz = r.GetMusicTrackEvent(uSlot, uTrack);
  return psz != nullptr ? psz : "(null)";
}

// Stopping every slot's track is skipped without a game application and
// while it quits.
TEST(SoundResourceManTest, StoppingAllSlotsNeedsARunningApplication) {
  musictest::MusicOutput output;
  QebPtr<SoundResourceMan> pSound(new SoundResourceMan);
  for (uint32_t uSlot = 0; uSlot < 2; ++uSlot)
    ASSERT_TRUE(pSound->CreateMusicTrack(uSlot, "Zarns/Themes/Farm", uSlot == 0 ? "Music/A" : "Music/B", 1));
  pSound->PlayMusicTracks(1);
  ASSERT_TRUE(pSound->IsMusicPlaying(1));
  pSound->StopMusicTracks(1);  // no application
  EXPECT_EQ(output.Last("Music/A")->m_uStops, 0u);
  {
    GameApp app;
    pSound->StopMusicTracks(1);
    EXPECT_EQ(output.Last("Music/A")->m_uStops, 1u);
    EXPECT_EQ(output.Last("Music/B")->m_uStops, 1u);
    ASSERT_TRUE(pSound->CreateMusicTrack(0, "Zarns/Themes/Farm", "Music/C", 1));
    pSound->PlayMusicTracks(1);
    app.RequestExit();
    pSound->StopMusicTracks(1);  // quitting
    EXPECT_EQ(output.Last("Music/C")->m_uStops, 0u);
  }
}

TEST(SoundResourceManTest, TracksAreCreatedPlayedStoppedAndReleasedOnceSilent) {
  musictest::MusicOutput output;
  QebPtr<SoundResourceMan> pSound(new SoundResourceMan);
  EXPECT_EQ(SoundResourceMan::GetInstance(), pSound.Get());
  EXPECT_FALSE(pSound->CreateMusicTrack(0, "Group", "", 0));  // an empty event changes nothing
  EXPECT_EQ(Event(*pSound, 0, 0), "");
  EXPECT_TRUE(output.Made().empty());
  ASSERT_TRUE(pSound->CreateMusicTrack(0, "Zarns/Themes/Farm", "Zarns/Themes/Farm/Music", 0));
  const musictest::InstanceLog* pMusic = output.Last("Zarns/Themes/Farm/Music");
  ASSERT_NE(pMusic, nullptr);
  EXPECT_FALSE(pSound->IsMusicPlaying(0));  // created, not started
  pSound->PlayMusicTracks(0);
  EXPECT_TRUE(pSound->IsMusicPlaying(0));
  pSound->ResetTrack(0, 0);
  EXPECT_EQ(pMusic->m_uPlays, 2u);
  pSound->StopMusicTrack(0, 0);
  pSound->StopMusicTrack(0, 0);  // one stop only
  EXPECT_EQ(pMusic->m_uStops, 2u);  // the reset's, then the track's own
  EXPECT_EQ(pMusic->m_iLastStopType, XSoundInstance::kStopFadeOut);
  EXPECT_FALSE(pSound->IsMusicPlaying(0));
  EXPECT_EQ(Event(*pSound, 0, 0), "Zarns/Themes/Farm/Music");  // released on the next update
  pSound->LogicalUpdate(0.0f);
  EXPECT_EQ(Event(*pSound, 0, 0), "");
  EXPECT_EQ(pSound->GetTrack(0, 0)->m_pInstance, nullptr);
  EXPECT_FALSE(pMusic->m_bAlive);

  QebAssertCapture capture;
  EXPECT_FALSE(pSound->CreateMusicTrack(0, "G", "E", 2));
  EXPECT_EQ(pSound->GetMusicTrackEvent(1, 2), nullptr);
  EXPECT_EQ(capture.Count(), 2u);
  EXPECT_TRUE(capture.HasExpression("uTrack < kNumSoundResourceTrack"));
}

// On an output that has not the event (the null output has none), a track
// keeps its texts but no instance: nothing plays, and the audio asserts
// option reports it.
TEST(SoundResourceManTest, ATrackWhoseEventCannotBeMadeKeepsItsTextsAndPlaysNothing) {
  musictest::MusicOutput output;
  output.m_Missing = {"Music/Gone"};
  QebPtr<SoundResourceMan> pSound(new SoundResourceMan);
  EXPECT_FALSE(pSound->CreateMusicTrack(0, "Music", "Music/Gone", 0));
  EXPECT_EQ(Event(*pSound, 0, 0), "Music/Gone");
  EXPECT_EQ(pSound->GetTrack(0, 0)->m_pInstance, nullptr);
  pSound->PlayMusicTrack(0, 0);
  EXPECT_FALSE(pSound->IsMusicPlaying(0));
  QebAssertCapture capture;
  GameOptions::SetBool("AudioAsserts", true);
  EXPECT_FALSE(pSound->CreateMusicTrack(0, "Music", "Music/Gone", 0));
  GameOptions::SetBool("AudioAsserts", false);
  EXPECT_TRUE(capture.HasExpression("false && \"Failed to create music track\""));
}

TEST(SoundResourceManTest, AQueuedTrackReplacesThePlayingOneWhenItHasStopped) {
  musictest::MusicOutput output;
  QebPtr<SoundResourceMan> pSound(new SoundResourceMan);
  pSound->CreateMusicTrack(1, "Ambient", "Ambient/Wind", 0);
  pSound->PlayMusicTrack(1, 0);
  pSound->QueueMusicTrack(1, "Ambient", "Ambient/Rain", 0);
  pSound->QueueMusicTrack(1, "Ambient", "Ambient/Storm", 0);  // the second pair wins
  EXPECT_TRUE(pSound->GetTrack(1, 0)->m_bStopRequested);
  EXPECT_EQ(output.Last("Ambient/Wind")->m_uStops, 1u);  // only one stop is sent
  EXPECT_EQ(Event(*pSound, 1, 0), "Ambient/Wind");
  pSound->LogicalUpdate(0.0f);
  EXPECT_EQ(Event(*pSound, 1, 0), "Ambient/Storm");
  ASSERT_NE(output.Last("Ambient/Storm"), nullptr);
  EXPECT_TRUE(output.Last("Ambient/Storm")->m_bPlaying);
  EXPECT_EQ(output.Last("Ambient/Rain"), nullptr);
  EXPECT_TRUE(pSound->GetTrack(1, 0)->m_PendingEvent.empty());
}

TEST(SoundResourceManTest, AFadeOutAtHalfRateReachesZeroInThe121stStep) {
  musictest::MusicOutput output;
  QebPtr<SoundResourceMan> pSound(new SoundResourceMan);
  pSound->CreateMusicTrack(0, "G", "E", 0);
  pSound->FadeOutMusicTrack(2, 0, 0.5f);  // no instance: nothing changes
  EXPECT_FALSE(pSound->GetTrack(2, 0)->m_bFadingOut);
  pSound->FadeInMusicTrack(2, 0, 0.25f);  // without an instance the flags and rate still change
  EXPECT_TRUE(pSound->GetTrack(2, 0)->m_bFadingIn);
  EXPECT_EQ(pSound->GetTrack(2, 0)->m_FadeRate, 0.25f);
  pSound->PlayMusicTrack(0, 0);
  pSound->FadeOutMusicTrack(0, 0, 0.5f);
  int iSteps = 0;
  while (pSound->GetTrack(0, 0)->m_CurrentVolume != 0.0f && iSteps < 1000) {
    pSound->LogicalUpdate(0.0f);
    ++iSteps;
  }
  EXPECT_EQ(iSteps, 121);
  const musictest::InstanceLog* pTrack = output.Last("E");
  EXPECT_TRUE(pTrack->m_bPlaying);  // silent, still playing
  EXPECT_EQ(pTrack->m_fVolume, 0.0f);
  EXPECT_FALSE(pSound->GetTrack(0, 0)->m_bFadingOut);
}

// A fade-in starts the instance silent and rises to the event's own
// authored volume, not to 1.
TEST(SoundResourceManTest, AFadeInRisesToTheEventsOwnVolume) {
  musictest::MusicOutput output;
  output.m_fAuthoredVolume = 0.5f;
  QebPtr<SoundResourceMan> pSound(new SoundResourceMan);
  ASSERT_TRUE(pSound->CreateMusicTrack(0, "G", "E", 1));
  EXPECT_EQ(pSound->GetTrack(0, 1)->m_BaseVolume, 0.5f);
  pSound->PlayMusicTrack(0, 1);
  pSound->FadeInMusicTracks(1, 1.0f);
  const musictest::InstanceLog* pTrack = output.Last("E");
  EXPECT_EQ(pTrack->m_fVolume, 0.0f);
  for (int i = 0; i < 29; ++i) pSound->LogicalUpdate(0.0f);
  EXPECT_TRUE(pSound->GetTrack(0, 1)->m_bFadingIn);
  EXPECT_LT(pTrack->m_fVolume, 0.5f);
  for (int i = 0; i < 3; ++i) pSound->LogicalUpdate(0.0f);
  EXPECT_EQ(pTrack->m_fVolume, 0.5f);
  EXPECT_FALSE(pSound->GetTrack(0, 1)->m_bFadingIn);
  // Pause, resume and placement reach the instances of the slot.
  pSound->PauseMusicTracks(1);
  EXPECT_TRUE(pTrack->m_bPaused);
  pSound->ResumeMusicTrack(0, 1);
  EXPECT_FALSE(pTrack->m_bPaused);
  const float afAt[3] = {4.0f, -2.0f, 0.0f};
  pSound->SetMusicTrackPosition(0, afAt);
  EXPECT_EQ(pTrack->m_afPosition[0], 4.0f);
  EXPECT_EQ(pTrack->m_afPosition[1], -2.0f);
}

TEST(SoundResourceManTest, VolumesMapOntoTheirCategories) {
  musictest::MusicOutput output;
  QebPtr<SoundResourceMan> pSound(new SoundResourceMan);
  struct Case {
    float afArgs[4];  // music, sfx, narration, master
    float afExpected[SoundResourceMan::kNumCategories];
  };
  const Case kCases[] = {
      {{-1.0f, 0.0f, -1.0f, -1.0f}, {1, 0, 1, 1, 1, 0, 1, 1, 1, 0}},
      {{0.5f, -1.0f, -1.0f, -1.0f}, {1, 0, 0.5f, 0.5f, 1, 0, 0.5f, 0.5f, 1, 0}},
      {{-1.0f, -1.0f, 0.25f, 0.75f}, {0.75f, 0, 0.5f, 0.5f, 0.25f, 0, 0.5f, 0.5f, 0.25f, 0}},
  };
  for (const Case& c : kCases) {
    pSound->SetVolumes(c.afArgs[0], c.afArgs[1], c.afArgs[2], c.afArgs[3]);
    for (uint32_t i = 0; i < SoundResourceMan::kNumCategories; ++i) {
      EXPECT_EQ(pSound->GetCategoryVolume(i), c.afExpected[i]) << "category " << i;
      EXPECT_EQ(output.Audio()->GetCategoryVolume(i), c.afExpected[i]) << "category " << i;
    }
  }
  QebAssertCapture capture;
  pSound->SetVolumes(1.5f, -1.0f, -1.0f, 2.0f);  // reported, used all the same; master is not checked
  EXPECT_TRUE(capture.HasExpression("fMusicVolume <= 1.0f"));
  EXPECT_EQ(capture.Count(), 1u);
  EXPECT_EQ(pSound->GetCategoryVolume(SoundResourceMan::kCategory_Music), 1.5f);
}

// The player's levels are the primary user's saved ones (1 until saved);
// without an active primary user they are the categories' own, and applying
// them is refused with a report.
TEST(SoundResourceManTest, TheUsersSavedLevelsAreAppliedAndReadWhileThePrimaryUserIsActive) {
  musictest::MusicOutput output;
  QebPtr<SoundResourceMan> pSound(new SoundResourceMan);
  UserMan* pUsers = UserMan::GetInstance();
  pUsers->Clear();
  SaveGameMan::GetInstance()->Clear();
  constexpr uint64_t kGamer = 0x0110000100000042ull;
  pSound->SetVolumes(0.5f, 0.25f, 0.75f, 1.0f);
  {
    QebAssertCapture capture;
    pSound->ApplyUserVolumes();
    EXPECT_TRUE(capture.HasExpression("userToken.IsValid()"));
  }
  EXPECT_EQ(pSound->GetUserVolume(SoundResourceMan::kCategory_Music), 0.5f);
  EXPECT_EQ(pSound->GetUserVolume(SoundResourceMan::kCategory_SFX), 0.25f);

  // Both gamers start from the program's save template.
  ASSERT_TRUE(savetest::StartWithProgramTemplate());
  SaveGame::AddGamer(kGamer);
  SaveGame::AddGamer(kGamer + 1);
  pUsers->SetPeep(1, true, Sibling(QebPlatform::Gamer::CreateLocal(kGamer), 0));
  pUsers->SetPrimaryPeep(1);
  // Nothing changed: every level reads the template's.
  for (uint32_t u : {SoundResourceMan::kCategory_Music, SoundResourceMan::kCategory_Speech,
                     SoundResourceMan::kCategory_SFX, SoundResourceMan::kCategory_Fanfares})
    EXPECT_EQ(pSound->GetUserVolume(u), 1.0f) << u;
  SaveGameHelper::SetMusicVolume(kGamer, 0.3f);
  SaveGameHelper::SetSoundVolume(kGamer, 0.6f);
  SaveGameHelper::SetNarrationVolume(kGamer, 0.9f);
  SaveGameHelper::SetSoundVolume(kGamer + 1, 0.1f);  // another gamer's
  struct Case {
    uint32_t uCategory;
    float fLevel;
  };
  for (const Case& c :
       {Case{SoundResourceMan::kCategory_Music, 0.3f}, Case{SoundResourceMan::kCategory_Speech, 0.9f},
        Case{SoundResourceMan::kCategory_SFX, 0.6f}, Case{SoundResourceMan::kCategory_Frontend, 0.6f},
        Case{SoundResourceMan::kCategory_Master, 0.6f}})
    EXPECT_EQ(pSound->GetUserVolume(c.uCategory), c.fLevel) << c.uCategory;
  {
    QebAssertCapture capture;
    pSound->ApplyUserVolumes();
    EXPECT_EQ(capture.Count(), 0u);
  }
  // Music, sound and narration set their categories; the master stays.
  const float afExpected[SoundResourceMan::kNumCategories] = {1.0f, 0.6f, 0.3f, 0.3f, 0.9f,
                                                              0.6f, 0.3f, 0.3f, 0.9f, 0.6f};
  for (uint32_t i = 0; i < SoundResourceMan::kNumCategories; ++i)
    EXPECT_EQ(pSound->GetCategoryVolume(i), afExpected[i]) << "category " << i;

  // Levels are kept within 0..1; a reset brings back the defaults.
  SaveGameHelper::SetMusicVolume(kGamer, 7.0f);
  EXPECT_EQ(SaveGameHelper::GetMusicVolume(kGamer), 1.0f);
  SaveGameHelper::SetMusicVolume(kGamer, std::nanf(""));
  EXPECT_EQ(SaveGameHelper::GetMusicVolume(kGamer), 0.0f);
  SaveGameHelper::ResetOptionsToDefaults(kGamer);
  EXPECT_EQ(SaveGameHelper::GetMusicVolume(kGamer), 1.0f);
  EXPECT_EQ(SaveGameHelper::GetNarrationVolume(kGamer), 1.0f);
  pUsers->Clear();
  SaveGameMan::GetInstance()->Clear();
  SaveGame::SetTemplate(nullptr);
}

// Without an audio manager nothing is kept: every volume reads 0.
TEST(SoundResourceManTest, WithoutAnAudioManagerVolumesReadZero) {
  QebPtr<SoundResourceMan> pSound(new SoundResourceMan);
  pSound->SetVolumes(0.5f, 0.5f, 0.5f, 0.5f);
  for (uint32_t i = 0; i < SoundResourceMan::kNumCategories; ++i) EXPECT_EQ(pSound->GetCategoryVolume(i), 0.0f);
  EXPECT_FALSE(pSound->CreateMusicTrack(0, "G", "E", 0));
  EXPECT_FALSE(pSound->IsProjectLoaded("Zarns"));
}

// Start-up: the system starts and the project loads from the "audio:"
// folder's PC subfolder; "?NoMusic" mutes the music, the ambience and the
// front end's ambience but not the front end's music; "?NoSound" mutes the
// master and then keeps every later setting from changing anything.
TEST(SoundResourceManTest, StartUpLoadsTheProjectAndAppliesTheMuteOptions) {
  struct Case {
    const char* pszOption;
    float afExpected[SoundResourceMan::kNumCategories];
  };
  const Case kCases[] = {
      {nullptr, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {"?NoMusic", {1, 1, 0, 0, 1, 1, 1, 0, 1, 1}},
      {"?NoSound", {0, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
  };
  for (const Case& c : kCases) {
    if (c.pszOption != nullptr) GameOptions::SetBool(c.pszOption, true);
    GameOptions::SetBool("?AudioLogging", c.pszOption != nullptr);
    {
      musictest::MusicOutput output;
      QebPtr<SoundResourceMan> pSound(new SoundResourceMan);
      EXPECT_TRUE(output.Audio()->IsSystemStarted());
      EXPECT_TRUE(pSound->IsProjectLoaded("Zarns"));
      EXPECT_NE(output.Audio()->GetMediaPath().find("/PC/"), std::string::npos) << output.Audio()->GetMediaPath();
      EXPECT_EQ(output.Audio()->IsLogging(), c.pszOption != nullptr);
      for (uint32_t i = 0; i < SoundResourceMan::kNumCategories; ++i)
        EXPECT_EQ(pSound->GetCategoryVolume(i), c.afExpected[i]) << (c.pszOption ? c.pszOption : "none") << " " << i;
      pSound->SetVolumes(-1.0f, 0.5f, -1.0f, -1.0f);
      EXPECT_EQ(pSound->GetCategoryVolume(SoundResourceMan::kCategory_SFX),
                c.pszOption != nullptr && std::string(c.pszOption) == "?NoSound" ? 1.0f : 0.5f);
    }
    if (c.pszOption != nullptr) GameOptions::SetBool(c.pszOption, false);
  }
  GameOptions::SetBool("?AudioLogging", false);
}

TEST(SoundResourceManTest, TheInGamePausePausesEffectsAndSpeechOnly) {
  musictest::MusicOutput output;
  InGameTime::SetHooks(InGameTime::Hooks());
  {
    QebPtr<SoundResourceMan> pSound(new SoundResourceMan);
    ASSERT_NE(InGameTime::GetHooks().pfnPauseSound, nullptr);
    InGameTime::Pause();
    for (uint32_t i = 0; i < SoundResourceMan::kNumCategories; ++i)
      EXPECT_EQ(pSound->IsCategoryPaused(i),
                i == SoundResourceMan::kCategory_SFX || i == SoundResourceMan::kCategory_Speech)
          << i;
    InGameTime::Unpause();
    for (uint32_t i = 0; i < SoundResourceMan::kNumCategories; ++i) EXPECT_FALSE(pSound->IsCategoryPaused(i));
  }
  EXPECT_EQ(InGameTime::GetHooks().pfnPauseSound, nullptr);  // gone with the service
  InGameTime::ResetClock();
}

// A bank loads its speech and radio groups from the game's own
// "Speech.txt" (a second load finds them loaded; an unload takes them
// away); a name that is no bank loads "ClassicMale"'s; an empty name is
// refused.
TEST(SoundResourceManTest, SpeechBanksLoadTheirGroupsAndAnUnknownBankLoadsClassicMale) {
  QebScript::Datum::InitSystem();
  QebPtr<XAudioManager> pAudio = new XAudioManager;
  pAudio->Initialise();
  ASSERT_TRUE(soundtest::StartWithProject(
      *pAudio, "speech_banks",
      soundtest::ProjectText({"Speech/ClassicFemale", "Speech/ClassicFemaleRadio", "Speech/ClassicMale",
                              "Speech/ClassicMaleRadio"})));
  XAudioManager::c_pTheInstance = pAudio.Get();
  {
    QebPtr<SoundResourceMan> pSound(new SoundResourceMan);
    QebPtr<ResourceGroupMan> pGroups(new ResourceGroupMan);
    const char* pszSource = std::getenv("QEB_SOURCE_DIR");
    ASSERT_NE(pszSource, nullptr);
    pGroups->ReadResourceGroupFile((std::string(pszSource) + "/data/Scripts/").c_str(), "Speech.txt");
    EXPECT_TRUE(pSound->LoadSpeechBank("ClassicFemale"));
    EXPECT_TRUE(pAudio->IsGroupLoaded("Speech/ClassicFemale"));
    EXPECT_TRUE(pAudio->IsGroupLoaded("Speech/ClassicFemaleRadio"));
    EXPECT_EQ(pAudio->GetGroupHint("Speech/ClassicFemale"), SoundResourceMan::kSpeechGroupHint);
    EXPECT_FALSE(pAudio->IsGroupLoaded("Speech/ClassicMale"));
    EXPECT_TRUE(pSound->LoadSpeechBank("ClassicFemale"));  // loaded already
    pSound->UnloadSpeechBank("ClassicFemale");
    EXPECT_FALSE(pSound->IsSpeechBankLoaded("ClassicFemale"));
    EXPECT_FALSE(pAudio->IsGroupLoaded("Speech/ClassicFemaleRadio"));
    // A team's "Speech.English" is no bank: "ClassicMale" serves it.
    EXPECT_TRUE(pSound->LoadSpeechBank("Speech.English"));
    EXPECT_TRUE(pAudio->IsGroupLoaded("Speech/ClassicMale"));
    EXPECT_TRUE(pAudio->IsGroupLoaded("Speech/ClassicMaleRadio"));
    EXPECT_TRUE(pSound->IsSpeechBankLoaded("ClassicMale"));
    pSound->UnloadSpeechBank("Speech.English");
    EXPECT_FALSE(pAudio->IsGroupLoaded("Speech/ClassicMale"));
    QebAssertCapture capture;
    EXPECT_FALSE(pSound->LoadSpeechBank(""));
    EXPECT_TRUE(capture.HasExpression("Invalid Speech Bank"));
    EXPECT_FALSE(pSound->LoadProgrammerBank(nullptr, "Bank"));
    EXPECT_TRUE(capture.HasExpression("Invalid Bank name"));
    EXPECT_TRUE(pSound->LoadProgrammerBank("root:/Speech/Mine.fsb", "Mine"));
    EXPECT_TRUE(pSound->IsProgrammerBankLoaded("Mine"));
    pSound->UnloadProgrammerBank("Mine");
    EXPECT_FALSE(pSound->IsProgrammerBankLoaded("Mine"));
  }
  // Without an audio manager nothing loads.
  XAudioManager::c_pTheInstance = nullptr;
  {
    QebPtr<SoundResourceMan> pSound(new SoundResourceMan);
    QebAssertCapture capture;
    EXPECT_FALSE(pSound->LoadSpeechBank("ClassicMale"));
    EXPECT_FALSE(pSound->IsSpeechBankLoaded("ClassicMale"));
  }
  QebScript::Datum::ShutdownSystem();
}

// The audio groups load with their hints and go with their last user; a
// music track's group loads with it and goes with the last track using it.
TEST(SoundResourceManTest, AudioGroupsLoadWithTheirHintsAndGoWithTheirLastUser) {
  musictest::MusicOutput output;
  XAudioManager* pAudio = output.Audio();
  {
    QebPtr<SoundResourceMan> pSound(new SoundResourceMan);
    pSound->LoadFrontendAudio();
    pSound->LoadGameAudio();
    pSound->LoadFanfareAudio();
    pSound->LoadFrontendSpeechAudio();
    struct Case {
      const char* pszGroup;
      uint32_t uHint;
    };
    for (const Case& c : {Case{"Zarns/Frontend", 5}, Case{"Zarns/HUD", 1}, Case{"Zarns/Weapons", 1},
                          Case{"Zarns/Vehicles", 1}, Case{"Zarns/RoundResults", 1}, Case{"Zarns/Fanfares", 1},
                          Case{"Zarns/Frontend_Speech", 8}})
      EXPECT_EQ(pAudio->GetGroupHint(c.pszGroup), c.uHint) << c.pszGroup;
    pSound->UnloadGameAudio();
    EXPECT_FALSE(pAudio->IsGroupLoaded("Zarns/Weapons"));
    EXPECT_TRUE(pAudio->IsGroupLoaded("Zarns/Frontend"));
    // Music (hint 2) and ambience (3); the water track shares the ambience's group.
    ASSERT_TRUE(pSound->CreateMusicTrack(0, "Music/Farm", "Music/Farm/Theme", 0));
    ASSERT_TRUE(pSound->CreateMusicTrack(1, "Ambience/Farm", "Ambience/Farm/Wind", 0));
    ASSERT_TRUE(pSound->CreateMusicTrack(2, "Ambience/Farm", "Ambience/Farm/Water", 0));
    EXPECT_EQ(pAudio->GetGroupHint("Music/Farm"), 2u);
    EXPECT_EQ(pAudio->GetGroupHint("Ambience/Farm"), 3u);
    pSound->ReleaseMusicTrack(1, 0);
    EXPECT_TRUE(pAudio->IsGroupLoaded("Ambience/Farm"));  // the water still uses it
    pSound->ReleaseMusicTrack(2, 0);
    EXPECT_FALSE(pAudio->IsGroupLoaded("Ambience/Farm"));
    pSound->ReleaseMusicTrack(0, 0);
    EXPECT_FALSE(pAudio->IsGroupLoaded("Music/Farm"));
  }
}

// The speech banks of the game's own "Speech.txt": a bank's groups are its
// sound group joined with its bank (or radio bank) name; a name that is not
// a bank (a team's "Speech.English") is served by "ClassicMale".
TEST(SoundResourceManTest, SpeechBankGroupsComeFromTheSpeechResourceGroups) {
  QebScript::Datum::InitSystem();
  QebPtr<SoundResourceMan> pSound(new SoundResourceMan);
  QebAssertCapture capture;
  EXPECT_EQ(pSound->GetSpeechBankGroup("ClassicFemale", false), "");  // no resource groups yet
  EXPECT_TRUE(capture.HasExpression("XSUCCEEDED(hRes)"));
  {
    QebPtr<ResourceGroupMan> pGroups(new ResourceGroupMan);
    const char* pszSource = std::getenv("QEB_SOURCE_DIR");
    ASSERT_NE(pszSource, nullptr);
    pGroups->ReadResourceGroupFile((std::string(pszSource) + "/data/Scripts/").c_str(), "Speech.txt");
    struct Case {
      const char* pszBank;
      bool bRadio;
      const char* pszGroup;
    };
    const Case cases[] = {{"ClassicFemale", false, "Speech/ClassicFemale"},
                          {"ClassicFemale", true, "Speech/ClassicFemaleRadio"},
                          {"classicmale", false, "Speech/ClassicMale"},
                          {"Speech.English", false, "Speech/ClassicMale"},
                          {"Speech.English", true, "Speech/ClassicMaleRadio"},
                          {"", false, "Speech/ClassicMale"}};
    for (const Case& c : cases)
      EXPECT_EQ(pSound->GetSpeechBankGroup(c.pszBank, c.bRadio), c.pszGroup) << c.pszBank;
    EXPECT_EQ(pSound->GetSpeechSoundGroup("Speech.English"), "Speech");
    EXPECT_EQ(pSound->GetSpeechBankFile("ClassicFemale"), "");  // no programmer bank
  }
  QebScript::Datum::ShutdownSystem();
}

}  // namespace
