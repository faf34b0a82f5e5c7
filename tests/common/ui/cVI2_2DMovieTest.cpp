// The movie item over the engine's shared movie player, whose decoding
// source is a scripted one registered under the source's class id: the
// test sets the movie's time and its end. The item draws the player's frame
// in its own rectangle, shows the subtitle list's entries one an update in
// file order, reports the end (which clears its resource), starts again on
// the same resource, and ends at once a movie that cannot be played.
#include <gtest/gtest.h>

#include <json/json.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/ui/cRM_Resource.h"
#include "common/ui/cVI2_2DMovie.h"
#include "common/ui/cVI2_2DTxt.h"
#include "common/ui/cVUZ_Report.h"
#include "common/ui/cVUZ_Script.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xmovie/IXMovieBlackBox.h"
#include "qeb/xmovie/XMoviePlayer.h"
#include "qeb/xmovie/XMovieUnit.h"
#include "qeb/xs/XTextureStage.h"
#include "tests/common/ui/VI2ItemTestSupport.h"
#include "tests/common/ui/VUZReportCapture.h"

namespace {

// What the scripted source is told and answers.
struct SourceScript {
  bool bOpenable = true;  // the next open finds its file
  bool bRunning = false;
  float fTime = 0.0f;
  int iOpens = 0;
  std::string strOpened;
};
// Test and source share this one global because the source is created through its class
// registration, not by the test. It outlives each fixture, which is why SetUp resets it.
SourceScript g_Source;

class ScriptedMovieSource : public QebObject<IXMovieBlackBox, QEB::OnHeap>, public QebSingleton<ScriptedMovieSource> {
  QEB_DECLARE_SINGLETON_CLASS(ScriptedMovieSource)
  QEB_BEGIN_INTERFACE_MAP(ScriptedMovieSource)
  QEB_INTERFACE_ENTRY(IID_IXMovieBlackBox, IXMovieBlackBox)
  QEB_INTERFACE_ENTRY(IID_IXTypedObject, IXMovieBlackBox)
  QEB_END_INTERFACE_MAP()

 public:
  HRESULT Init(XMoviePlayer* pPlayer) override {
    m_pPlayer = pPlayer;
    return S_OK;
  }
  // Success is returned even when bOpenable is false. The failure shows only later, when Update
  // finds bRunning false and returns false, so an unplayable movie looks like one that ended
  // before its first frame.
  HRESULT Open(const char* pszName, bool) override {
    ++g_Source.iOpens;
    g_Source.strOpened = pszName ? pszName : "";
    g_Source.bRunning = g_Source.bOpenable;
    return S_OK;
  }
  // The stopped check comes first, so a stopped source neither writes *pTime nor touches the
  // player. While running, it hands back whatever time the test last set; nothing here advances
  // the clock.
  bool Update(float* pTime) override {
    if (!g_Source.bRunning) return false;
    *pTime = g_Source.fTime;
    if (m_pPlayer) m_pPlayer->SetVisible(1);
    return true;
  }
  // Clears the same flag a test clears to act out the clip's last frame, so a stop and a natural
  // end look alike to the next Update.
  HRESULT Stop() override {
    g_Source.bRunning = false;
    return S_OK;
  }
  HRESULT Unused() override { return 0; }
  HRESULT SetVolume(float) override { return 0; }
  HRESULT ReleasePixelBuffer() override { return 0; }
  HRESULT SetMediaPath(const char*) override { return 0; }
  bool Ready() override { return true; }
  void Reserved1(uint32_t) override {}
  void Reserved2(uint32_t) override {}

 private:
  XMoviePlayer* m_pPlayer = nullptr;
};

// The class id given here is also the one TearDown passes to ReleaseObject, so the two must stay
// in step.
const QebClassInfo s_ScriptedSourceInfo = {"ScriptedMovieSource", 0, sizeof(ScriptedMovieSource),
                                           &CLSID_XMovieBlackBoxPC, &g_XMovieUnit, 0, 0, 0, nullptr, nullptr};
QebSingletonClass ScriptedMovieSource::c_class(&s_ScriptedSourceInfo, &ScriptedMovieSource::c_class,
                                               &QebSingleton<ScriptedMovieSource>::CreateSingleton, kCategorySingleton,
                                               nullptr);

// The function-local static runs the registration once per process, however many tests call SetUp.
// The lambda returns true only to give the static a value.
void StartMovieClassesOnce() {
  static const bool s_bStarted = [] {
    QebClassManager::RegisterClass(&XMoviePlayer::c_class);
    QebClassManager::RegisterClass(&ScriptedMovieSource::c_class);
    QebClassManager::Start();
    return true;
  }();
  (void)s_bStarted;
}


constexpr uint16_t kVideoIndex = 1;

class CVI2MovieItemTest : public vi2itemtest::ItemStage {
 protected:
  void SetUp() override {
    ItemStage::SetUp();
    StartMovieClassesOnce();
    // A fresh script makes the next open succeed and sets the open count to 0, so tests can check
    // iOpens as an absolute number. A test that wants a failing open must clear bOpenable after
    // this point.
    g_Source = SourceScript{};
    m_pReports = std::make_unique<vuztest::ReportCapture>();
    cVUZ_Paths* pPaths = cVUZ_Paths::GetInstance();
    // The path object is a singleton shared with other tests, so its root is kept here before
    // SetRoot changes it and TearDown puts it back.
    m_strSavedRoot = pPaths->GetRoot();
    pPaths->AddAlias("[VIDEO]", "<VIDEO>", "/video/");
    pPaths->SetRoot((m_Dir.Path() + "/").c_str());
    std::filesystem::create_directories(m_Dir.Path("video"));
    cRM_Resource* pVideo = m_pResources->CreateResource(cRM_System::kTypeVideo, kVideoIndex);
    ASSERT_NE(pVideo, nullptr);
    // The folder and extension are there to be dropped: the tests expect the source to be given a
    // path containing "/video/Clip", not "movies" or ".wmv".
    pVideo->SetFileName("movies\\Clip.wmv");
    m_pMovie = Make<cVI2_2DMovie>(VI2UI_TYPE_VIDEO, 3);
    m_pText = Make<cVI2_2DTxt>(VI2UI_TYPE_TEXT, 4);
    ASSERT_TRUE(m_pMovie && m_pText);
    m_pMovie->SetRect(0.0f, 0.0f, 640.0f, 360.0f);
    // Type and index must match the text item made above with index 4, since the movie finds its
    // subtitle item by this id.
    m_pMovie->SetSubtitleID(XID(VI2UI_TYPE_TEXT, 4).ToU32());
  }
  void TearDown() override {
    // The items go first, while the player they draw from still exists; the player and its source
    // are released after them.
    m_Scene.Clear();
    if (Qebmo* p = Qebmo::PeekInstance()) {
      p->ReleaseObject(CLSID_XMoviePlayer);
      p->ReleaseObject(CLSID_XMovieBlackBoxPC);
    }
    cVUZ_Paths::GetInstance()->SetRoot(m_strSavedRoot.c_str());
    m_pReports.reset();
    ItemStage::TearDown();
  }
  // Binary mode keeps each "\n" as one byte on every platform. The temporary stream closes at the
  // end of the statement, so the list is complete on disk before SetSubtitleFile reads it.
  void WriteList(const char* pszName, const std::string& strText) {
    std::ofstream(m_Dir.Path(std::string("video/") + pszName), std::ios::binary) << strText;
  }
  // This only asks for the movie. The source is opened by the next draw, so iOpens stays 0 until
  // DrawAt or Draw runs.
  void Play() { m_pMovie->SetResID(XID(cRM_System::kTypeVideo, kVideoIndex).ToU32()); }
  // One draw at that movie time; the subtitle item's text after it.
  std::string DrawAt(float fTime) {
    g_Source.fTime = fTime;
    Draw(m_pMovie);
    return m_pText->GetText().c_str();
  }
  // May be null before the movie's first draw, so tests check it before use.
  XMoviePlayer* Player() const { return XMoviePlayer::c_pTheInstance; }

  cVI2_2DMovie* m_pMovie = nullptr;
  cVI2_2DTxt* m_pText = nullptr;
  std::string m_strSavedRoot;
  std::unique_ptr<vuztest::ReportCapture> m_pReports;
};

TEST_F(CVI2MovieItemTest, SubtitlesShowInFileOrderOneAnUpdate) {
  // The second entry is due before the first; the third and fourth in the
  // same frame; the last line holds only a time.
  WriteList("Clip_Subs.txt", "// the clip's subtitles\n0.5 \"SUB_A\"\n0.25 \"SUB_B\" and the rest\n"
                             "1.0 \"SUB_C\"\n1.0 SUB_D\n7.25\n");
  // Only the file name counts: both kinds of slash end a folder part, and "Clip_Subs.txt" is
  // looked up in the video directory. The list is read during this call, before any movie is asked
  // for.
  m_pMovie->SetSubtitleFile("some\\folder/Clip_Subs.txt");
  EXPECT_EQ(std::string(m_pMovie->GetSubtitlePath().c_str()), m_Dir.Path() + "/video/Clip_Subs.txt");
  ASSERT_EQ(m_pMovie->GetSubtitles().size(), 5u);
  EXPECT_FALSE(m_pText->IsActiveWithParents()) << "hidden until its first entry";
  Play();
  const struct {
    float fTime;
    const char* pszText;
    uint32_t uNext;
  } kSteps[] = {{0.3f, "", 0},      {0.5f, "SUB_A", 1}, {0.5f, "SUB_B", 2}, {0.9f, "SUB_B", 2},
                {1.0f, "SUB_C", 3}, {1.0f, "SUB_D", 4}, {7.2f, "SUB_D", 4}, {7.25f, "", 5},
                {9.0f, "", 5}};
  // Only the next entry in file order is looked at, and at most one is taken per draw. At 0.5
  // SUB_A shows; SUB_B, due at 0.25, has waited behind it and needs a second draw at 0.5. At 7.25
  // the entry without text blanks the item and the index reaches 5, past the end.
  for (const auto& step : kSteps) {
    SCOPED_TRACE(step.fTime);
    EXPECT_EQ(DrawAt(step.fTime), step.pszText);
    EXPECT_EQ(m_pMovie->GetNextSubtitle(), step.uNext);
  }
  EXPECT_TRUE(m_pText->IsActiveWithParents());
  EXPECT_STREQ(m_pText->GetLocaliseToken().c_str(), "");
  EXPECT_EQ(g_Source.iOpens, 1);
  EXPECT_NE(g_Source.strOpened.find("/video/Clip"), std::string::npos) << g_Source.strOpened;
}

TEST_F(CVI2MovieItemTest, WithTheSubtitlesOptionOffTheSubtitleItemStaysHidden) {
  WriteList("Clip_Subs.txt", "0 \"SUB_A\"\n");
  m_p2D->SetSubtitlesOn(false);
  // Made active first, so that the hidden state checked below must come from SetSubtitleFile.
  m_pText->SetActive(true);
  m_pMovie->SetSubtitleFile("Clip_Subs.txt");
  EXPECT_FALSE(m_pText->IsActiveWithParents());
  Play();
  for (float fTime : {0.0f, 1.0f, 2.0f}) EXPECT_EQ(DrawAt(fTime), "");
  EXPECT_FALSE(m_pText->IsActiveWithParents());
  // The entry is due at time 0, so each of the three draws could have shown it; the count proves
  // that the option held it back.
  EXPECT_EQ(m_pMovie->GetSubtitlesShown(), 0u);
}

TEST_F(CVI2MovieItemTest, TheFrameIsDrawnInTheItemsRectangleWithThePlayersTexture) {
  Play();
  EXPECT_TRUE(m_pMovie->IsMoviePlaying()) << "asked for: a wait in the same tick holds";
  EXPECT_TRUE(Draw(m_pMovie).empty()) << "no texture yet";
  ASSERT_NE(Player(), nullptr);
  ASSERT_NE(Player()->GetTexture(), nullptr);
  // After the first draw the texture object exists but nothing was drawn. Giving it a handle is
  // what lets the next draw emit a quad, and 77 must come out again as the quad's texture id.
  Player()->GetTexture()->m_ApiHandle = 77;
  m_pMovie->SetLayer(6, true);
  const auto records = Draw(m_pMovie);
  ASSERT_EQ(records.size(), 1u);
  const XPrimitive& sub = records[0];
  EXPECT_EQ(sub.uKind, XPrimitive::kQuadAlt);
  EXPECT_EQ(sub.m_TexID[0], 77u);
  EXPECT_EQ(sub.fWidth, 640.0f);
  EXPECT_EQ(sub.fHeight, 360.0f);
  EXPECT_EQ(sub.fX, -320.0f);
  EXPECT_EQ(sub.fY, 180.0f);
  EXPECT_EQ(sub.uFlags, XPrimitive::kFlagMatrix);
  EXPECT_EQ(sub.iOrder, 6);
  // The frame's rows run the other way: the two v values swap.
  const float afUV[4] = {0.0f, 1.0f, 1.0f, 0.0f};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(sub.afTexCoords[i], afUV[i]) << i;
  // Headless (no render manager): "pSub" and nothing drawn; the movie
  // goes on.
  {
    // The pointer is nulled by hand and restored at the end of the block. Keep fatal ASSERT macros
    // out of the block: they return at once and would skip the restore.
    XOpenGLRenderManager::c_pTheInstance = nullptr;
    QebAssertCapture asserts;
    m_pMovie->Render();
    EXPECT_TRUE(asserts.HasExpression("pSub"));
    XOpenGLRenderManager::c_pTheInstance = m_Rm.Get();
  }
  EXPECT_TRUE(m_pMovie->IsMoviePlaying());
}

TEST_F(CVI2MovieItemTest, TheEndIsReportedClearsTheResourceAndTheSameIdStartsItAgain) {
  WriteList("Clip_Subs.txt", "0 \"SUB_A\"\n");
  m_pMovie->SetSubtitleFile("Clip_Subs.txt");
  const uint32_t uVideo = XID(cRM_System::kTypeVideo, kVideoIndex).ToU32();
  Play();
  DrawAt(0.1f);
  EXPECT_TRUE(m_pMovie->IsMoviePlaying());
  EXPECT_EQ(m_pText->GetText(), "SUB_A");
  g_Source.bRunning = false;  // the clip's last frame has gone
  DrawAt(1.0f);
  EXPECT_FALSE(m_pMovie->IsMoviePlaying());
  EXPECT_EQ(m_pMovie->GetResID(), 0u);
  EXPECT_TRUE(m_pMovie->GetMoviePath().IsEmpty());
  EXPECT_FALSE(m_pMovie->AreSubtitlesLoaded());
  EXPECT_FALSE(m_pText->IsActiveWithParents());
  // An end after at least one good update is not a failure. Compare the test with bOpenable false,
  // where the first update already fails and the report is written.
  EXPECT_FALSE(m_pReports->Has("cannot be played"));
  m_pMovie->SetResID(uVideo);
  EXPECT_TRUE(m_pMovie->IsMoviePlaying());
  DrawAt(0.0f);
  EXPECT_EQ(g_Source.iOpens, 2);
  EXPECT_TRUE(m_pMovie->IsMoviePlaying());
  // A stop asked for (the zero id) is served at the next draw.
  m_pMovie->SetResID(0);
  // Once a draw has started the movie, a zero id only leaves a request behind. For a movie not yet
  // drawn it takes effect at once, as the next test shows.
  EXPECT_TRUE(m_pMovie->IsStopRequested());
  DrawAt(0.2f);
  EXPECT_FALSE(m_pMovie->IsStopRequested());
  EXPECT_FALSE(m_pMovie->IsMoviePlaying());
}

TEST_F(CVI2MovieItemTest, AMovieStoppedBeforeAnyDrawStartedItIsNeverPlayedByALaterDraw) {
  WriteList("Clip_Subs.txt", "0 \"SUB_A\"\n");
  m_pMovie->SetSubtitleFile("Clip_Subs.txt");
  Play();
  EXPECT_TRUE(m_pMovie->IsMoviePlaying());  // asked for: a wait in the same tick holds
  m_pMovie->SetResID(0);                    // its timeline stopped it undrawn
  EXPECT_FALSE(m_pMovie->IsMoviePlaying());
  EXPECT_TRUE(m_pMovie->GetMoviePath().IsEmpty());
  EXPECT_FALSE(m_pMovie->AreSubtitlesLoaded());
  DrawAt(0.5f);
  // Zero opens shows that the request itself was dropped, not that the movie was started and then
  // stopped.
  EXPECT_EQ(g_Source.iOpens, 0);
  EXPECT_FALSE(m_pMovie->IsMoviePlaying());
  EXPECT_FALSE(m_pText->IsActiveWithParents());  // no subtitle shown
  // Asked for again, it plays.
  Play();
  DrawAt(0.0f);
  EXPECT_EQ(g_Source.iOpens, 1);
  EXPECT_TRUE(m_pMovie->IsMoviePlaying());
}

TEST_F(CVI2MovieItemTest, AMovieThatCannotBePlayedEndsAtOnceWithAReport) {
  g_Source.bOpenable = false;
  Play();
  DrawAt(0.0f);
  EXPECT_FALSE(m_pMovie->IsMoviePlaying());
  EXPECT_EQ(m_pMovie->GetResID(), 0u);
  EXPECT_TRUE(m_pReports->Has("/video/Clip] cannot be played")) << m_pReports->Last();
}

TEST_F(CVI2MovieItemTest, OtherResourcesLeaveThePathAndASubtitleItemMustBeText) {
  ASSERT_NE(m_pResources->CreateResource(cRM_System::kTypeTexture, 1), nullptr);
  m_pMovie->SetResID(XID(cRM_System::kTypeTexture, 1).ToU32());
  EXPECT_TRUE(m_pMovie->GetMoviePath().IsEmpty());
  // The other way to miss: the type is right, but only index 1 was created as a video, so index 9
  // names no resource. The texture above exists but has the wrong type.
  m_pMovie->SetResID(XID(cRM_System::kTypeVideo, 9).ToU32());
  EXPECT_TRUE(m_pMovie->GetMoviePath().IsEmpty());
  auto* pPoly = Make<cVI2_2DP>(VI2UI_TYPE_POLY, 5);
  ASSERT_NE(pPoly, nullptr);
  auto* pOther = Make<cVI2_2DMovie>(VI2UI_TYPE_VIDEO, 6);
  pOther->SetSubtitleID(XID(VI2UI_TYPE_POLY, 5).ToU32());
  // The capture starts after SetSubtitleID, so the assertion it sees is raised by GetSubtitleItem,
  // when the id is looked up.
  QebAssertCapture asserts;
  EXPECT_EQ(pOther->GetSubtitleItem(), nullptr);
  EXPECT_TRUE(asserts.HasExpression("0 && \"Subtitle needs to be a text control!\""));
}

TEST_F(CVI2MovieItemTest, TheSubtitleIdRoundTripsAndCloneCopiesTheList) {
  WriteList("Clip_Subs.txt", "0 \"SUB_A\"\n2 \"SUB_B\"\n");
  m_pMovie->SetSubtitleFile("Clip_Subs.txt");
  // SetSubtitleFile has just hidden the text item. Showing it again means that the hidden state
  // checked after LoadJSON can only come from the load.
  m_pText->SetActive(true);
  Json::Value value;
  ASSERT_TRUE(m_pMovie->SaveJSON(value));
  EXPECT_EQ(value["Movie"]["m_SubtitleID"].asUInt(), XID(VI2UI_TYPE_TEXT, 4).ToU32());
  auto* pLoaded = Make<cVI2_2DMovie>(VI2UI_TYPE_VIDEO, 7);
  ASSERT_TRUE(pLoaded->LoadJSON(value));
  EXPECT_EQ(pLoaded->GetSubtitleID(), XID(VI2UI_TYPE_TEXT, 4).ToU32());
  EXPECT_FALSE(m_pText->IsActiveWithParents()) << "loading finds the subtitle item and hides it";
  // The test owns the clone through the unique_ptr, which deletes it at the end of the body,
  // before TearDown clears the scene.
  std::unique_ptr<cVI2_2DMovie> pCopy(static_cast<cVI2_2DMovie*>(m_pMovie->Clone()));
  ASSERT_EQ(pCopy->GetSubtitles().size(), 2u);
  EXPECT_EQ(pCopy->GetSubtitles()[1].fTime, 2.0f);
  EXPECT_EQ(pCopy->GetSubtitlePath(), m_pMovie->GetSubtitlePath());
  EXPECT_EQ(pCopy->GetSubtitleID(), m_pMovie->GetSubtitleID());
}

TEST(CVI2MovieSubtitleListTest, TheReaderKeepsWholeLinesWithANumberFirst) {
  vuztest::ReportCapture reports;
  const std::string strLong = "3 \"" + std::string(cVUZ_Script::kMaxLineLength + 10, 'X') + "\"";
  // Nine lines go in and five entries come out, in file order and unsorted. The overlong line,
  // "nan", "4x" and 1e40, which is beyond a float's range, are dropped. Quotes around the number
  // are accepted, a quote directly after 0.5 starts the text without a space, and whatever follows
  // the first text is ignored.
  const std::string strList = "  \"12.5\" \"SUB_QUOTED\" tail\n" + strLong + "\nnan SUB_NAN\n1e40 SUB_HUGE\n" +
                              "4x SUB_BAD\n-1 SUB_EARLY\n+2 SUB_PLUS\n7.25\n0.5\"SUB_TIGHT\"\"MORE\"\n";
  std::vector<cVI2_2DMovie::Subtitle> entries;
  cVI2_2DMovie::ParseSubtitles(reinterpret_cast<const uint8_t*>(strList.data()),
                               static_cast<uint32_t>(strList.size()), "list.txt", entries);
  const struct {
    float fTime;
    const char* pszText;
  } kExpected[] = {{12.5f, "SUB_QUOTED"}, {-1.0f, "SUB_EARLY"}, {2.0f, "SUB_PLUS"}, {7.25f, ""}, {0.5f, "SUB_TIGHT"}};
  // This must be fatal: the loop below runs to entries.size() and indexes kExpected with it, so
  // extra entries would read past the array.
  ASSERT_EQ(entries.size(), std::size(kExpected));
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].fTime, kExpected[i].fTime) << i;
    EXPECT_STREQ(entries[i].text.c_str(), kExpected[i].pszText) << i;
  }
  // Lines are counted from 1, and the dropped line still counts.
  EXPECT_TRUE(reports.Has("[list.txt] line 2 is longer than 2047 bytes"));
  EXPECT_TRUE(reports.Has("the time [nan] is not a number"));
  EXPECT_TRUE(reports.Has("the time [1e40] is not a number"));
  EXPECT_TRUE(reports.Has("the time [4x] is not a number"));
}

}  // namespace
