// Video items: the description, the movie options, one movie at a time
// through the movie service's player, movie lists, and an item that waits
// while no player exists (this build decodes no movies).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/app/GameOptions.h"
#include "game/audio/SoundResourceMan.h"
#include "game/gui/GuiCore.h"
#include "game/gui/GuiData.h"
#include "game/gui/GuiFileWriter.h"
#include "game/gui/GuiFoundation.h"
#include "game/gui/GuiPlacement.h"
#include "game/gui/GuiVideoItem.h"
#include "qeb/xapp/MessagePool.h"
#include "qeb/xapp/MovieService.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xsound/XAudioManager.h"
#include "qeb/xmovie/IXMovieManager.h"

namespace {

// A movie layer that records what it is asked to do.
class RecordingMovieManager : public IXMovieManager {
 public:
  HRESULT QueryInterface(const GUID&, void**) override { return E_NOINTERFACE; }
  uint32_t AddRef() override { return m_uRefs++; }
  uint32_t Release() override { return --m_uRefs; }  // lives on the test's stack
  QebClass* GetClass() override { return nullptr; }
  HRESULT Update(float) override { return 0; }
  HRESULT SetParentInstance(IXUnknown*) override { return 0; }
  // The flag is recorded before the loop, so "options 01" means flag off and loop on. The
  // description stores them the other way round, loop first.
  HRESULT SetOptions(bool bFlag, bool bLoop) override {
    m_Calls.push_back(std::string("options ") + (bFlag ? "1" : "0") + (bLoop ? "1" : "0"));
    return 0;
  }
  HRESULT PlayMovie(const char* pszPath, uint32_t uWidth, uint32_t uHeight, float fVolume) override {
    m_Calls.push_back("play " + std::string(pszPath) + " " + std::to_string(uWidth) + "x" + std::to_string(uHeight));
    m_fVolume = fVolume;
    return 0;
  }
  // The names arrive as one flat block of fixed-size entries, so entry i starts at i *
  // kMovieNameSize and must be terminated within its slot.
  HRESULT PlaySequence(uint32_t uCount, const char* pNames, uint32_t, uint32_t, float fVolume) override {
    std::string strCall = "list";
    for (uint32_t i = 0; i < uCount; ++i) strCall += " " + std::string(pNames + i * kMovieNameSize);
    m_Calls.push_back(strCall);
    m_fVolume = fVolume;
    return 0;
  }
  HRESULT Stop() override {
    m_Calls.push_back("stop");
    return 0;
  }
  // The tests expect the item to report that it is playing although this returns false, so the
  // item does not take its state from here.
  bool IsPlaying() override { return false; }
  bool GetOptionFlag() override { return false; }
  HRESULT SetSource(IXMovieBlackBox*) override { return 0; }
  HRESULT SetMediaPath(const char*) override { return 0; }

  uint32_t m_uRefs = 1;
  // No real volume is negative, so -1 shows that nothing was played and stays distinct from a
  // silent 0.
  float m_fVolume = -1.0f;
  std::vector<std::string> m_Calls;
};

class GuiVideoItemTest : public ::testing::Test {
 protected:
  // Brings up the message pool, options and audio before the GUI, then loads a data file with a
  // single item under the key "Intro", which Make looks up. The description has no field names, so
  // the values must be written in the order in which the video item reads them.
  void SetUp() override {
    m_Pool.Init(4096);
    GameOptions::Create();
    // The null output keeps the category volumes.
    m_pAudio = new XAudioManager;
    m_pAudio->Initialise();
    XAudioManager::c_pTheInstance = m_pAudio.Get();
    Gui::Init(Gui::InitParams());
    Gui::FoundationInit();
    Gui::DescriptionWriter writer(false);
    writer.ItemHeader(Gui::VideoItemImpl::g_TypeId, Gui::Hash(""), Gui::Hash("Intro"), Gui::kBaseFlag_Visible, 0xFF,
                      0xFF, 320.0f, 180.0f, Gui::Hash(""));
    // The name is stored as its length and then its characters, without a terminator: 9 for
    // "Intro.bik".
    writer.U32(9);
    writer.Raw("Intro.bik", 9);
    writer.U32(640);
    writer.U32(360);
    writer.U8(1);  // first option: the player's loop
    writer.U8(0);  // second: its flag
    std::vector<uint8_t> file;
    std::string strWhy;
    ASSERT_TRUE(Gui::WriteDataFile({{Gui::Hash("Intro").Value(), writer.Bytes()}}, 0, false, file, strWhy)) << strWhy;
    ASSERT_TRUE(Gui::DataLib::LoadImage(file.data(), static_cast<uint32_t>(file.size()), "video"));
  }
  // The item goes first, because destroying it can still stop a movie through the service. Fresh
  // options keep one test's settings from reaching the next, and the audio pointer is cleared
  // before the member that holds the manager is destroyed.
  void TearDown() override {
    m_Item = Gui::BaseItem();
    m_pService = nullptr;
    Gui::FoundationShutdown();
    Gui::Shutdown();
    GameOptions::Create();
    XAudioManager::c_pTheInstance = nullptr;
  }
  // The returned pointer is borrowed: m_Item keeps the item alive, so the pointer is good only
  // until m_Item is assigned again. Callers check it for null, since this function cannot use
  // ASSERT itself.
  Gui::VideoItemImpl* Make() {
    EXPECT_TRUE(m_Item.Create(Gui::Hash("Intro")));
    Gui::ItemHandle<Gui::VideoItemImpl> video(m_Item);
    return video.Get();
  }
  void StartService() {
    // Releasing the old service first keeps two from existing at once; assigning directly would
    // construct the new one while the old was still held.
    m_pService = nullptr;
    m_pService = new MovieService;
    m_pService->UseMovieManager(&m_Manager);
  }

  // Members are destroyed in reverse order, so the pool outlasts the audio manager, and the
  // recording manager outlasts the service that points to it.
  MessagePool m_Pool;
  QebPtr<XAudioManager> m_pAudio;
  RecordingMovieManager m_Manager;
  QebPtr<MovieService> m_pService;
  Gui::BaseItem m_Item;
};

TEST_F(GuiVideoItemTest, TheDescriptionNamesTheMovieAndTheFirstPrepareStartsIt) {
  StartService();
  QebPtr<SoundResourceMan> pSound = new SoundResourceMan();
  // The master volume is set before the movie starts, because it is handed over with the play call
  // and checked there.
  pSound->SetCategoryVolume(SoundResourceMan::kCategory_Master, 0.5f);
  Gui::VideoItemImpl* p = Make();
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p->GetMovieName().c_str(), "Intro.bik");
  EXPECT_TRUE(p->HasMovie());
  EXPECT_TRUE(p->IsFileMode());
  EXPECT_FALSE(p->IsPlaying());
  EXPECT_EQ(p->Submit(3, Gui::Placement()), 3);  // no "MovieInstance" to draw on here
  EXPECT_TRUE(p->IsPlaying());
  EXPECT_TRUE(Gui::VideoItemImpl::IsAMoviePlaying());
  // The size is the movie's own 640x360 from the description, not the item's 320x180, and the bare
  // name has gained the movie folder's path.
  EXPECT_EQ(m_Manager.m_Calls, (std::vector<std::string>{"options 01", "play data:/Movies/Intro.bik 640x360"}));
  EXPECT_FLOAT_EQ(m_Manager.m_fVolume, 0.5f);
  // Releasing stops the player; the next movie may start.
  p->ReleaseResources();
  EXPECT_FALSE(p->IsPlaying());
  EXPECT_FALSE(Gui::VideoItemImpl::IsAMoviePlaying());
  EXPECT_EQ(m_Manager.m_Calls.back(), "stop");
}

TEST_F(GuiVideoItemTest, TheMovieOptionsDecideWhatPlays) {
  // Two options suppress the movie in different ways. With ShowMovies at 0 the item never counts
  // as playing; with NoMovies it does, though the movie layer is not called. NoSound still plays
  // the movie, at volume 0.
  struct Case {
    const char* pszCase;
    int iShowMovies;  // -1: not set
    bool bNoMovies;
    bool bNoSound;
    std::vector<std::string> calls;
    bool bPlaying;
  };
  const std::vector<Case> kCases = {
      {"shown", -1, false, false, {"options 01", "play data:/Movies/Intro.bik 640x360"}, true},
      {"no movies shown", 0, false, false, {}, false},
      {"no movie files", 1, true, false, {}, true},  // started, with nothing to play
      {"silent", 1, false, true, {"options 01", "play data:/Movies/Intro.bik 640x360"}, true},
  };
  QebPtr<SoundResourceMan> pSound = new SoundResourceMan();
  pSound->SetCategoryVolume(SoundResourceMan::kCategory_Master, 0.75f);
  for (const Case& c : kCases) {
    GameOptions::Create();
    if (c.iShowMovies >= 0) GameOptions::SetUint("ShowMovies", static_cast<uint32_t>(c.iShowMovies));
    GameOptions::SetBool("NoMovies", c.bNoMovies);
    GameOptions::SetBool("NoSound", c.bNoSound);
    StartService();
    // Cleared after the service is replaced, so calls caused by the previous pass or its teardown
    // are not counted in this one.
    m_Manager.m_Calls.clear();
    m_Manager.m_fVolume = -1.0f;
    Gui::VideoItemImpl* p = Make();
    ASSERT_NE(p, nullptr);
    p->Prepare();
    EXPECT_EQ(m_Manager.m_Calls, c.calls) << c.pszCase;
    EXPECT_EQ(p->IsPlaying(), c.bPlaying) << c.pszCase;
    // Without a play call the volume is still -1, so it is compared only where a movie was
    // started.
    if (!c.calls.empty()) {
      EXPECT_FLOAT_EQ(m_Manager.m_fVolume, c.bNoSound ? 0.0f : 0.75f) << c.pszCase;
    }
    // The playing state is shared between items, so this pass must stop its movie before the next
    // one starts.
    p->ReleaseResources();
    m_Item = Gui::BaseItem();
  }
}

TEST_F(GuiVideoItemTest, ANewMovieOrListRestartsThePlayerAtOnceAndLongNamesAreLeftOut) {
  StartService();
  Gui::VideoItemImpl* p = Make();
  ASSERT_NE(p, nullptr);
  p->Prepare();
  m_Manager.m_Calls.clear();
  // The item is already playing, so the change takes effect inside this call, without another
  // Prepare: the old movie stops before the new one gets its options and starts.
  p->SetMovie("Outro.bik");
  EXPECT_EQ(m_Manager.m_Calls, (std::vector<std::string>{"stop", "options 01", "play data:/Movies/Outro.bik 640x360"}));
  // A list: each entry becomes a path; one that cannot fit its 64 bytes is
  // reported and left out.
  char aNames[3][Gui::VideoItemImpl::kMovieEntrySize] = {};
  std::strcpy(aNames[0], "A.bik");
  // The path prefix "data:/Movies/" takes 13 characters, so these 64 letters would need 77 and
  // cannot fit. The entry also shows that a name filling its whole slot is handled without a
  // terminator.
  std::memset(aNames[1], 'x', sizeof(aNames[1]));  // 64 letters, no terminator
  std::strcpy(aNames[2], "B.bik");
  m_Manager.m_Calls.clear();
  QebAssertCapture capture;
  p->SetMovieList(3, &aNames[0][0]);
  EXPECT_EQ(capture.Count(), 1u);
  EXPECT_FALSE(p->IsFileMode());
  // The list closes up over the dropped entry, so the third name is now at index 1 and index 2 is
  // past the end.
  ASSERT_EQ(p->GetMovieListCount(), 2u);
  EXPECT_STREQ(p->GetMovieListEntry(1), "data:/Movies/B.bik");
  EXPECT_EQ(p->GetMovieListEntry(2), nullptr);
  EXPECT_EQ(m_Manager.m_Calls,
            (std::vector<std::string>{"stop", "options 01", "list data:/Movies/A.bik data:/Movies/B.bik"}));
  // A second item starting while this one plays is reported and starts.
  capture.Clear();
  Gui::BaseItem second;
  ASSERT_TRUE(second.Create(Gui::Hash("Intro")));
  Gui::ItemHandle<Gui::VideoItemImpl>(second).Get()->Prepare();
  EXPECT_TRUE(capture.HasExpression("!m_bAMoviePlaying"));
  second = Gui::BaseItem();  // its destruction stops the player
  // The first item was never released, yet this is false: the state is one value for all video
  // items, not a count of those playing.
  EXPECT_FALSE(Gui::VideoItemImpl::IsAMoviePlaying());
}

TEST_F(GuiVideoItemTest, WithoutAPlayerTheItemWaitsAndPlaysNothing) {
  // The service has no manager that can play movies.
  StartService();
  m_pService->UseMovieManager(nullptr);
  EXPECT_FALSE(m_pService->CanPlayMovies());
  Gui::VideoItemImpl* p = Make();
  ASSERT_NE(p, nullptr);
  // Several submits stand for several frames: the item may try again on each, and must neither
  // start nor mark a movie as playing.
  for (int i = 0; i < 3; ++i) p->Submit(0, Gui::Placement());
  EXPECT_FALSE(p->IsPlaying());
  EXPECT_TRUE(m_Manager.m_Calls.empty());
  EXPECT_FALSE(Gui::VideoItemImpl::IsAMoviePlaying());
  // And with no movie service at all.
  m_pService = nullptr;
  // The item outlives the service here, so Prepare has to cope with finding none.
  p->Prepare();
  EXPECT_FALSE(p->IsPlaying());
}

}  // namespace
