#include "common/ui/cVI2_RFlowSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <span>
#include <string>
#include <vector>

#include "VUZTestSupport.h"
#include "common/ui/cVI2_2DAni_Flow.h"
#include "common/ui/cVI2_2DEventSys.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_CBSystem.h"
#include "common/ui/cVI2_RFlowItems.h"
#include "common/ui/cVI2_RFlowScene.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/XTThread.h"
#include "qeb/xsound/XAudioManager.h"
#include "tests/qeb/xsound/AudioTestProject.h"
#include "tests/qeb/xsound/RecordedSound.h"
#include "tests/support/SourceData.h"

namespace cVI2_RFlowSystemTestCases {

// Item ids: type in the high 16 bits, index in the low 16.
uint32_t Id(uint16_t uType, uint16_t uIndex) { return XID(uType, uIndex).ToU32(); }

std::string Link(uint16_t uIndex, uint32_t uDestination, int32_t iLinkIndex) {
  return "{\"m_id\": " + std::to_string(Id(FLOW_TYPE_LINK, uIndex)) + ", \"m_LinkName\": \"out\", \"m_Plug\": "
         "{\"m_ConnectedToID\": " + std::to_string(uDestination) + "}, \"m_LinkIndex\": " +
         std::to_string(iLinkIndex) + "}";
}

std::string Flow(const std::vector<std::string>& entries, const char* pszVersion = "1.0") {
  std::string strList;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].empty()) continue;
    if (!strList.empty()) strList += ", ";
    strList += "\"" + std::to_string(i) + "\": " + entries[i];
  }
  return std::string("{\"system\": {\"version\": ") + pszVersion + ", \"loopMax\": " +
         std::to_string(entries.size()) + "}, \"list\": {" + strList + "}}";
}

// The messages each scene callback received, in order, across scenes.
std::vector<std::string> g_Calls;
int g_iQuestionAnswer = 1;
int SceneA(cVI2_2DP*, VI2_CB_MESSAGE message) {
  g_Calls.push_back("A" + std::to_string(message));
  return 0;
}
int SceneB(cVI2_2DP*, VI2_CB_MESSAGE message) {
  g_Calls.push_back("B" + std::to_string(message));
  return 0;
}
int Question(int*, cVI2_RFlowQuestion* pQuestion) { return pQuestion ? g_iQuestionAnswer : 0; }

class CVI2RFlowSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cVI2_2DSystem::DestroyInstance();
    m_p2D = cVI2_2DSystem::GetInstance();
    m_p2D->Initialise({}, {}, false, nullptr, nullptr);
    m_Dir.Write("a.scn", kScene);
    m_Dir.Write("b.scn", kScene);
    g_Calls.clear();
    g_iQuestionAnswer = 1;
  }
  void TearDown() override {
    m_Flow.Shutdown();
    cVI2_2DSystem::DestroyInstance();
  }
  // Two scene callbacks (global 1 and 2) and a question callback (3).
  void RegisterCallbacks() {
    cVI2_CBSystem& db = m_p2D->GetCallbackSystem();
    const std::string strDB =
        "{\"SCENE\": {\"count\": 3, \"CB_[1]\": {\"m_ID:Index\": 1, \"m_GlobalID:Index\": 1, \"m_Type\": 3, "
        "\"m_Name\": \"A\"}, \"CB_[2]\": {\"m_ID:Index\": 2, \"m_GlobalID:Index\": 2, \"m_Type\": 3, \"m_Name\": "
        "\"B\"}}, \"FLOW\": {\"count\": 2, \"CB_[1]\": {\"m_ID:Index\": 1, \"m_GlobalID:Index\": 3, \"m_Type\": 1, "
        "\"m_Name\": \"Q\"}}}";
    ASSERT_TRUE(db.LoadFromText(strDB.data(), static_cast<uint32_t>(strDB.size()), "callbacks.jsn"));
    cVI2_CBRegistry& reg = db.GetRegistry();
    ASSERT_TRUE(reg.RegisterCallback(&SceneA, static_cast<int32_t>(Id(VI2CB_RUNTIMECALLBACK, 1)),
                                     static_cast<int32_t>(Id(VI2CB_SCENE, 1))));
    ASSERT_TRUE(reg.RegisterCallback(&SceneB, static_cast<int32_t>(Id(VI2CB_RUNTIMECALLBACK, 2)),
                                     static_cast<int32_t>(Id(VI2CB_SCENE, 2))));
    ASSERT_TRUE(reg.RegisterCallback(&Question, static_cast<int32_t>(Id(VI2CB_RUNTIMECALLBACK, 3)),
                                     static_cast<int32_t>(Id(VI2CB_FLOW_QUESTION, 1))));
    g_Calls.clear();
  }
  // Start (1) -> scene A (2) -> question (3) -> scene B (4) on answer 1.
  std::string ThreeScreens(const std::string& strQuestionLinks) const {
    const std::string strStart = "{\"m_id\": " + std::to_string(Id(FLOW_TYPE_START, 1)) +
                                 ", \"linkLoopMax\": 1, \"links\": {\"0\": " + Link(1, Id(FLOW_TYPE_SCENE, 2), 0) + "}}";
    const std::string strA = "{\"m_id\": " + std::to_string(Id(FLOW_TYPE_SCENE, 2)) +
                             ", \"m_Name\": \"A\", \"m_MenuFilename\": \"" + m_Dir.Path("a.scn") +
                             "\", \"m_GlobalCallbackID\": " + std::to_string(Id(VI2CB_RUNTIMECALLBACK, 1)) +
                             ", \"m_MusicName\": \"None\", \"m_bReturnable\": false, \"linkLoopMax\": 1, "
                             "\"links\": {\"0\": " + Link(1, Id(FLOW_TYPE_QUESTION, 3), 0) + "}}";
    const std::string strQ = "{\"m_id\": " + std::to_string(Id(FLOW_TYPE_QUESTION, 3)) +
                             ", \"m_Name\": \"Q\", \"m_QuestionID\": " + std::to_string(Id(VI2CB_FLOW_QUESTION, 1)) +
                             ", " + strQuestionLinks + "}";
    const std::string strB = "{\"m_id\": " + std::to_string(Id(FLOW_TYPE_SCENE, 4)) +
                             ", \"m_Name\": \"B\", \"m_MenuFilename\": \"" + m_Dir.Path("b.scn") +
                             "\", \"m_GlobalCallbackID\": " + std::to_string(Id(VI2CB_RUNTIMECALLBACK, 2)) + "}";
    return Flow({strStart, strA, strQ, strB});
  }
  static std::string QuestionLinks(std::vector<int32_t> indices) {
    std::string s = "\"linkLoopMax\": " + std::to_string(indices.size()) + ", \"links\": {";
    for (size_t i = 0; i < indices.size(); ++i)
      s += (i ? ", \"" : "\"") + std::to_string(i) + "\": " +
           Link(static_cast<uint16_t>(i + 1), Id(FLOW_TYPE_SCENE, 4), indices[i]);
    return s + "}";
  }
  void Tick(int n = 1) {
    for (int i = 0; i < n; ++i) {
      m_Flow.Update(0.0f, 1.0f, 0);
      m_Flow.Render(1.0f, 0);
    }
  }
  std::string TopName() {
    cVI2_RFlowScene* pTop = m_Flow.GetProcessor().GetTopScene();
    return pTop ? pTop->GetName() : "";
  }

  static constexpr const char* kScene = R"({"scene": {"loopMax": 0, "list": {}}, "system": {"version": 1.0}})";
  vuztest::OutputCapture m_Output;
  // Scene files are found by file name in the working folder (no menu
  // alias is set up here).
  vuztest::ScratchDir m_Dir{"rflow", true};
  cVI2_2DSystem* m_p2D = nullptr;
  cVI2_RFlowSystem m_Flow;
};

size_t CountLines(const std::string& strText) {
  const auto lines = vuztest::OutputCapture::Lines();
  return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& s) {
    return s.find(strText) != std::string::npos;
  }));
}

TEST_F(CVI2RFlowSystemTest, TheFileIsReadWithinItsCountAndItsVersion) {
  const std::string strStart = "{\"m_id\": " + std::to_string(Id(FLOW_TYPE_START, 1)) + "}";
  const std::string strScene = "{\"m_id\": " + std::to_string(Id(FLOW_TYPE_SCENE, 3)) + "}";
  // Positions 3 and 5 are below "loopMax" 6; position 7 is not.
  std::vector<std::string> entries(6);
  entries[0] = strStart;
  entries[3] = strScene;
  entries[5] = "{\"m_id\": " + std::to_string(Id(FLOW_TYPE_QUESTION, 5)) + "}";
  std::string strText = Flow(entries);
  strText.insert(strText.rfind("}}"), ", \"7\": {\"m_id\": " + std::to_string(Id(FLOW_TYPE_QUESTION, 7)) + "}");
  ASSERT_TRUE(m_Flow.InitialiseFromText(strText, "system.flw")) << m_Flow.GetError();
  EXPECT_EQ(m_Flow.CountItems(), 3u);
  EXPECT_NE(m_Flow.GetItem(XID(FLOW_TYPE_QUESTION, 5)), nullptr);
  EXPECT_EQ(m_Flow.GetItem(XID(FLOW_TYPE_QUESTION, 7)), nullptr);
  EXPECT_NE(m_Flow.GetStartNode(), nullptr);

  cVI2_RFlowSystem tooNew;
  EXPECT_FALSE(tooNew.InitialiseFromText(Flow({strStart}, "1.01"), "new.flw"));
  EXPECT_EQ(CountLines("UISystem --> Scenefile is too new for this Game [new.flw]"), 1u);
  EXPECT_FALSE(tooNew.IsInitialised());
  for (const char* pszBad : {"", "{", "[1]"}) EXPECT_FALSE(tooNew.InitialiseFromText(pszBad, "bad.flw")) << pszBad;
  // Text nested deeper than the reader goes is refused, not thrown.
  EXPECT_FALSE(tooNew.InitialiseFromText("{\"list\": " + std::string(300, '['), "deep.flw"));
}

TEST_F(CVI2RFlowSystemTest, RepeatedIdsAndUnknownTypesAreSkipped) {
  const std::string strText =
      Flow({"{\"m_id\": " + std::to_string(Id(FLOW_TYPE_START, 1)) + "}",
            "{\"m_id\": " + std::to_string(Id(FLOW_TYPE_SCENE, 2)) + ", \"m_Name\": \"first\"}",
            "{\"m_id\": " + std::to_string(Id(FLOW_TYPE_SCENE, 2)) + ", \"m_Name\": \"second\"}",
            "{\"m_id\": " + std::to_string(Id(FLOW_TYPE_LINK, 4)) + "}", "{\"m_id\": 4294967295}", "7"});
  ASSERT_TRUE(m_Flow.InitialiseFromText(strText, "system.flw"));
  EXPECT_EQ(m_Flow.CountItems(), 2u);
  EXPECT_STREQ(m_Flow.GetItem(XID(FLOW_TYPE_SCENE, 2))->GetName(), "first");
  EXPECT_EQ(CountLines("Cannot Create Flow Item --> Unkown Type"), 1u);
}

TEST_F(CVI2RFlowSystemTest, DialogRecordsAreThreeAndMusicChannelsFive) {
  ASSERT_TRUE(m_Flow.InitialiseFromText(Flow({"{\"m_id\": " + std::to_string(Id(FLOW_TYPE_START, 1)) + "}"}),
                                        "system.flw"));
  cVI2_RFlowDialogRequest request;
  request.pszTitle = "T";
  request.pszBody = "B";
  request.iDialogCode = 40;
  std::vector<XID> ids;
  for (int i = 0; i < 4; ++i) ids.push_back(m_Flow.RequestDialog(request));
  EXPECT_EQ(ids[0], XID(cVI2_RFlowSystem::kDialogType, 1));
  EXPECT_EQ(ids[2], XID(cVI2_RFlowSystem::kDialogType, 3));
  EXPECT_FALSE(ids[3].IsValid());
  EXPECT_NE(m_Flow.GetDialog(ids[2]), nullptr);
  EXPECT_EQ(m_Flow.GetDialog(XID(cVI2_RFlowSystem::kDialogType, 4)), nullptr);
  EXPECT_FALSE(m_Flow.CloseDialogByCode(-1));
  EXPECT_TRUE(m_Flow.IsExceptionDialogShown());
  EXPECT_TRUE(m_Flow.CloseDialogByCode(40));
  EXPECT_FALSE(m_Flow.GetDialog(ids[0])->bInUse);
  EXPECT_TRUE(m_Flow.IsExceptionDialogShown());  // the other two are still up
  EXPECT_EQ(m_Flow.CloseAllDialogs(), 2);
  EXPECT_FALSE(m_Flow.IsExceptionDialogShown());
  ids[0] = m_Flow.RequestDialog(request);
  m_Flow.Shutdown();
  EXPECT_FALSE(m_Flow.IsExceptionDialogShown());  // not initialised
  ASSERT_TRUE(m_Flow.InitialiseFromText(Flow({"{\"m_id\": " + std::to_string(Id(FLOW_TYPE_START, 1)) + "}"}),
                                        "system.flw"));
  request.pszBody = nullptr;
  EXPECT_FALSE(m_Flow.RequestDialog(request).IsValid());

}

// The engine's audio manager is the front end's sound service: the two
// front-end groups are loaded once, music plays at the channel's volume,
// the same name carries on, a stop fades it at the next update, and an
// event the output cannot make leaves the channel idle.
TEST_F(CVI2RFlowSystemTest, MusicChannelsPlayThroughTheAudioManager) {
  ASSERT_TRUE(m_Flow.InitialiseFromText(Flow({"{\"m_id\": " + std::to_string(Id(FLOW_TYPE_START, 1)) + "}"}),
                                        "system.flw"));
  using soundtest::RecordedSound;
  QebPtr<XAudioManager> pAudio = new XAudioManager;
  pAudio->Initialise();
  ASSERT_TRUE(soundtest::StartWithProject(*pAudio, "rflow_music",
                                          soundtest::ProjectText({"Zarns/Frontend", "Zarns/Frontend_Music"})));
  XAudioManager::c_pTheInstance = pAudio.Get();
  XAudioManager::SetEventSource(&RecordedSound::Make);
  for (int i = 0; i < 3; ++i) m_Flow.Update(0.0f, 1.0f, 0);
  EXPECT_TRUE(m_Flow.IsFrontEndBankLoaded());
  EXPECT_EQ(pAudio->GetGroupHint("Zarns/Frontend"), 5u);
  EXPECT_TRUE(pAudio->IsGroupLoaded("Zarns/Frontend_Music"));
  ASSERT_EQ(pAudio->UnloadGroup("Zarns/Frontend"), S_OK);
  EXPECT_FALSE(pAudio->IsGroupLoaded("Zarns/Frontend"));  // loaded once, not once a tick

  cVI2_RFlowScene scene;
  EXPECT_EQ(m_Flow.PlayMusic(1.0f, 5, "Theme", &scene), nullptr);
  cVI2_RFlowMusicChannel* pChannel = m_Flow.PlayMusic(0.5f, 2, "Theme", &scene);
  ASSERT_NE(pChannel, nullptr);
  ASSERT_EQ(RecordedSound::made.size(), 1u);
  RecordedSound* pTheme = RecordedSound::made[0];
  EXPECT_TRUE(pTheme->bPlaying);
  EXPECT_EQ(pTheme->iStartArgument, -1);
  EXPECT_EQ(pTheme->fVolume, 0.5f);
  EXPECT_EQ(m_Flow.PlayMusic(1.0f, 2, "Theme", &scene), pChannel);
  EXPECT_EQ(pChannel->fVolume, 0.5f);  // the music carries on unchanged
  EXPECT_EQ(RecordedSound::made.size(), 1u);
  m_Flow.StopMusic(pChannel);
  EXPECT_TRUE(pTheme->bPlaying);  // until the next update
  m_Flow.Update(0.0f, 1.0f, 0);
  EXPECT_EQ(pChannel->name, "None");
  EXPECT_TRUE(RecordedSound::made.empty());
  // Another name on a playing channel stops the old music at once.
  m_Flow.PlayMusic(1.0f, 1, "First", &scene);
  ASSERT_EQ(RecordedSound::made.size(), 1u);
  m_Flow.PlayMusic(1.0f, 1, "Second", &scene);
  ASSERT_EQ(RecordedSound::made.size(), 1u);
  EXPECT_EQ(RecordedSound::made[0]->name, "Second");
  cVI2_RFlowMusicChannel* pFailed = m_Flow.PlayMusic(0.3f, 3, "unknown", &scene);
  ASSERT_NE(pFailed, nullptr);
  EXPECT_EQ(pFailed->name, "None");
  EXPECT_EQ(pFailed->pEvent, nullptr);
  EXPECT_EQ(pFailed->fVolume, 1.0f);
  m_Flow.Reset();  // idles every channel
  EXPECT_TRUE(RecordedSound::made.empty());
  XAudioManager::SetEventSource(nullptr);
  XAudioManager::c_pTheInstance = nullptr;
}

TEST_F(CVI2RFlowSystemTest, TheDragTrackerTurnsMovesIntoASwipe) {
  m_Flow.PointerPress(100.0f, 100.0f);
  m_Flow.PointerPress(120.0f, 100.0f);  // a press while down cancels
  EXPECT_TRUE(m_Flow.IsDragCancelled());
  m_Flow.PointerMove(106.0f, 108.0f);
  EXPECT_TRUE(m_Flow.m_bSwipeReady);
  m_Flow.PointerRelease(106.0f, 108.0f);
  EXPECT_FLOAT_EQ(m_Flow.GetDragSpeed(), 10.0f);
  EXPECT_FLOAT_EQ(m_Flow.GetDragDirection()[0], 0.6f);
  EXPECT_FALSE(m_Flow.IsDragDown());
  ASSERT_TRUE(m_Flow.InitialiseFromText(Flow({"{\"m_id\": " + std::to_string(Id(FLOW_TYPE_START, 1)) + "}"}),
                                        "system.flw"));
  m_Flow.PointerMove(1.0f, 0.0f);
  m_Flow.PointerRelease(1.0f, 0.0f);
  const float fSpeed = m_Flow.GetDragSpeed();
  m_Flow.Update(0.0f, 1.0f, 0);
  EXPECT_FLOAT_EQ(m_Flow.GetDragSpeed(), fSpeed * 0.99f);
}

TEST_F(CVI2RFlowSystemTest, ASceneCallbackFollowsItsPhases) {
  RegisterCallbacks();
  ASSERT_TRUE(m_Flow.InitialiseFromText(ThreeScreens(QuestionLinks({1})), "system.flw")) << m_Flow.GetError();
  ASSERT_EQ(TopName(), "A");
  cVI2_RFlowScene* pA = m_Flow.GetProcessor().GetTopScene();
  EXPECT_EQ(pA->m_pMusic, nullptr);  // "None" starts no music
  Tick(3);
  EXPECT_EQ(g_Calls, (std::vector<std::string>{"A1", "A2", "A5", "A6", "A2", "A6", "A2", "A6"}));
  // Without a display the render pass still runs (into the null sink).
  g_Calls.clear();
  pA->Reset();
  EXPECT_EQ(g_Calls, (std::vector<std::string>{"A7", "A3"}));
}

TEST_F(CVI2RFlowSystemTest, AQuestionFollowsTheLinkOfItsAnswer) {
  RegisterCallbacks();
  struct Case {
    std::vector<int32_t> links;
    int iAnswer;
    const char* pszTop;  // the top scene after the question's pass
    bool bQuestionLive;
  };
  const Case kCases[] = {
      {{0, 5}, 5, "B", false}, {{0}, 5, "B", false}, {{2}, 5, "A", true}, {{1}, 31299, "A", true}};
  for (const Case& c : kCases) {
    ASSERT_TRUE(m_Flow.InitialiseFromText(ThreeScreens(QuestionLinks(c.links)), "system.flw"));
    g_iQuestionAnswer = c.iAnswer;
    m_Flow.EnterItem(XID(FLOW_TYPE_QUESTION, 3), nullptr, XID());
    Tick(1);
    EXPECT_EQ(TopName(), c.pszTop) << c.iAnswer;
    EXPECT_EQ(m_Flow.GetProcessor().IsLive(XID(FLOW_TYPE_QUESTION, 3)), c.bQuestionLive) << c.iAnswer;
  }
  EXPECT_EQ(CountLines("Problem in Cannot find the correct flow Result For Question --> [Q]"), 1u);
}

// Choosing a dialog's button records the press; a locked button keeps the
// dialog up, any other closes it once the requester has taken the answer
// (its code set to -1), at once when the dialog has no requester's code.
TEST_F(CVI2RFlowSystemTest, AChosenButtonClosesItsDialogOnlyOnceTheAnswerIsTaken) {
  ASSERT_TRUE(m_Flow.InitialiseFromText(Flow({"{\"m_id\": " + std::to_string(Id(FLOW_TYPE_START, 1)) + "}"}),
                                        "system.flw"));
  struct Case {
    int32_t iCode;
    bool bLock2;
    int32_t iButton;
    bool bChosen;
    bool bUpAfterChoice;
    bool bUpOnceAnswered;
  };
  const Case kCases[] = {
      {40, false, 2, true, true, false},  // waits for its answer, then goes down
      {40, true, 2, true, true, true},    // locked: stays up to be answered again
      {40, true, 1, true, true, false},   // another button of it is not locked
      {-1, false, 3, true, false, false}, // nobody answers: down at once
      {40, false, 0, false, true, true},  // no such button
      {40, false, 4, false, true, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "code " << c.iCode << " lock2 " << c.bLock2 << " button " << c.iButton);
    cVI2_RFlowDialogRequest request;
    request.pszTitle = "T";
    request.pszBody = "B";
    request.iDialogCode = c.iCode;
    request.bLock2 = c.bLock2;
    const XID id = m_Flow.RequestDialog(request);
    ASSERT_TRUE(id.IsValid());
    cVI2_RFlowDialog* pDialog = m_Flow.GetDialog(id);
    EXPECT_EQ(m_Flow.ChooseDialogButton(id, c.iButton), c.bChosen);
    // (A dialog closed at once keeps no press.)
    EXPECT_EQ(pDialog->iPressedButton, (c.bChosen && pDialog->bInUse) ? c.iButton : 0);
    m_Flow.Update(0.0f, 0.0f, 0);
    EXPECT_EQ(pDialog->bInUse, c.bUpAfterChoice);
    // The requester takes the answer as the platform does.
    if (pDialog->bInUse && pDialog->iPressedButton != 0) {
      if (c.bLock2 && c.iButton == 2)
        pDialog->iPressedButton = 0;
      else
        pDialog->iDialogCode = -1;
    }
    m_Flow.Update(0.0f, 0.0f, 0);
    EXPECT_EQ(pDialog->bInUse, c.bUpOnceAnswered);
    m_Flow.CloseAllDialogs();
  }
  // A dialog not in use has no button to choose.
  EXPECT_FALSE(m_Flow.ChooseDialogButton(XID(cVI2_RFlowSystem::kDialogType, 1), 1));
}

// The current scene is the live copy on top that is loaded and shown; the
// graph's own item, null, a hidden or a not yet loaded scene never is.
TEST_F(CVI2RFlowSystemTest, TheCurrentSceneIsTheTopLoadedShownOne) {
  RegisterCallbacks();
  ASSERT_TRUE(m_Flow.InitialiseFromText(ThreeScreens(QuestionLinks({1})), "system.flw"));
  cVI2_RFlowProcessor& processor = m_Flow.GetProcessor();
  EXPECT_FALSE(processor.IsCurrentScene(nullptr));
  Tick(1);
  cVI2_RFlowScene* pA = processor.GetTopScene();
  ASSERT_NE(pA, nullptr);
  ASSERT_TRUE(pA->IsLoaded());
  EXPECT_TRUE(processor.IsCurrentScene(pA));
  EXPECT_FALSE(processor.IsCurrentScene(m_Flow.GetItem(XID(FLOW_TYPE_SCENE, 2))));
  auto* pB = static_cast<cVI2_RFlowScene*>(m_Flow.EnterItem(XID(FLOW_TYPE_SCENE, 4), nullptr, XID()));
  ASSERT_NE(pB, nullptr);
  ASSERT_EQ(processor.GetLive(processor.GetLiveCount() - 1), pB);
  EXPECT_EQ(processor.IsCurrentScene(pB), pB->IsLoaded());
  EXPECT_NE(processor.IsCurrentScene(pA), pB->IsLoaded());
  ASSERT_TRUE(pB->Load());
  EXPECT_TRUE(processor.IsCurrentScene(pB));
  EXPECT_FALSE(processor.IsCurrentScene(pA));
  pB->SetActive(false);
  EXPECT_FALSE(processor.IsCurrentScene(pB));
  EXPECT_TRUE(processor.IsCurrentScene(pA));
}

TEST_F(CVI2RFlowSystemTest, TheProcessorRevivesLiveItemsAndKeepsDialogsOnTop) {
  RegisterCallbacks();
  ASSERT_TRUE(m_Flow.InitialiseFromText(ThreeScreens(QuestionLinks({1})), "system.flw"));
  cVI2_RFlowProcessor& processor = m_Flow.GetProcessor();
  cVI2_RFlowBase* pA = processor.GetLive(0);
  // Entering a live item revives it instead of cloning it.
  pA->SetActive(false);
  EXPECT_EQ(m_Flow.EnterItem(XID(FLOW_TYPE_SCENE, 2), nullptr, XID()), pA);
  EXPECT_TRUE(pA->IsActive());
  EXPECT_EQ(processor.GetLiveCount(), 1u);
  // A live system-menu dialog stays above a new scene.
  cVI2_RFlowBase* pGraphB = m_Flow.GetItem(XID(FLOW_TYPE_SCENE, 4));
  pA->m_bSystemMenu = pA->m_bIsDialog = true;
  cVI2_RFlowBase* pB = m_Flow.EnterItem(pGraphB->GetID(), nullptr, XID());
  EXPECT_EQ(processor.GetLive(0), pB);
  EXPECT_EQ(processor.GetLive(1), pA);
  pA->m_bSystemMenu = pA->m_bIsDialog = false;
  EXPECT_EQ(processor.GetReturnScene(), pB);  // with A on top, B is below it
  // CloseItemsAbove with the bottom item marks the ones above it.
  processor.CloseItemsAbove(pB);
  EXPECT_TRUE(pA->m_bDeletable);
  EXPECT_FALSE(pA->m_bReturnable);
  Tick(1);
  EXPECT_EQ(processor.GetLiveCount(), 1u);
  EXPECT_EQ(TopName(), "B");
}

// The start screen's clean-up: the system menus shown now leave, while the
// graph's own system menus stay usable for every later raise.
TEST_F(CVI2RFlowSystemTest, OnlyTheShownSystemMenusAreMadeDeletable) {
  RegisterCallbacks();
  ASSERT_TRUE(m_Flow.InitialiseFromText(ThreeScreens(QuestionLinks({1})), "system.flw"));
  cVI2_RFlowProcessor& processor = m_Flow.GetProcessor();
  cVI2_RFlowBase* pGraphB = m_Flow.GetItem(XID(FLOW_TYPE_SCENE, 4));
  pGraphB->m_bSystemMenu = true;
  EXPECT_EQ(m_Flow.MakeSystemMenusDeletable(), 0u);  // only A is shown, no system menu
  EXPECT_FALSE(pGraphB->m_bDeletable);
  cVI2_RFlowBase* pB = m_Flow.EnterItem(pGraphB->GetID(), nullptr, XID());
  ASSERT_NE(pB, nullptr);
  ASSERT_NE(pB, pGraphB);
  EXPECT_EQ(m_Flow.MakeSystemMenusDeletable(), 1u);
  EXPECT_TRUE(pB->m_bDeletable);
  EXPECT_FALSE(pGraphB->m_bDeletable);
  EXPECT_FALSE(processor.GetLive(0)->m_bDeletable);
}

// A button of the top scene whose user event 1 holds the command.
cVI2_2DEvent* AddButtonEvent(cVI2_RFlowScene* pFlowScene, uint32_t uAniType, cVI2_2DAni** ppCommand) {
  cVI2_2DScene* pScene = pFlowScene->GetScene();
  cVI2_2DP* pButton = pScene->CreateItem(VI2UI_TYPE_POLY, XID(VI2UI_TYPE_POLY, 2).ToU32(), 0);
  pButton->SetActive(true);
  pButton->WriteFlag(cVI2_2DP::kFlagParentActive, true);
  cVI2_2DEvent* pEvent = pButton->GetOrCreateEventSystem()->GetOrCreateEvent(9);
  *ppCommand = pEvent->CreateCommand(uAniType);
  (*ppCommand)->SetWindow(0.0f, 1.0f);
  pButton->GetEventSystem()->StartEvent(0.0f, 9);
  return pEvent;
}

TEST_F(CVI2RFlowSystemTest, AnExitThroughAQuestionReachesTheSecondSceneHeadless) {
  std::vector<std::string> firstRun;
  RegisterCallbacks();
  for (int iRun = 0; iRun < 2; ++iRun) {
    g_Calls.clear();
    ASSERT_TRUE(m_Flow.InitialiseFromText(ThreeScreens(QuestionLinks({1})), "system.flw"));
    Tick(1);
    cVI2_2DAni* pExit = nullptr;
    AddButtonEvent(m_Flow.GetProcessor().GetTopScene(), VI2UI_TYPE_ANI_EXIT, &pExit);
    // The question waits once (31299): the exit holds at its start.
    g_iQuestionAnswer = 31299;
    Tick(1);
    EXPECT_EQ(TopName(), "A");
    g_iQuestionAnswer = 1;
    Tick(3);
    EXPECT_EQ(TopName(), "B");
    EXPECT_EQ(m_Flow.GetProcessor().GetLiveCount(), 1u);
    if (iRun == 0) firstRun = g_Calls;
    else EXPECT_EQ(g_Calls, firstRun);
    m_Flow.Shutdown();
  }
  // A leaves (9) as B enters and runs in the same pass; A goes (7, 3) when
  // the next render pass destroys it.
  EXPECT_EQ(firstRun, (std::vector<std::string>{"A1", "A2", "A5", "A6", "A2", "A6", "A2", "A9", "B1", "B2", "B5",
                                                "B6", "B2", "A7", "A3", "B6", "B2", "B6"}));
}

// A scene leaving through Exit waits on the leaving list for the next render
// pass; while the flow is interruptible it goes within the logic pass that
// drops it.
TEST_F(CVI2RFlowSystemTest, AnInterruptibleFlowDropsALeavingSceneAtOnce) {
  RegisterCallbacks();
  for (const bool bInterruptible : {false, true}) {
    ASSERT_TRUE(m_Flow.InitialiseFromText(ThreeScreens(QuestionLinks({1})), "system.flw"));
    Tick(1);
    cVI2_2DAni* pExit = nullptr;
    AddButtonEvent(m_Flow.GetProcessor().GetTopScene(), VI2UI_TYPE_ANI_EXIT, &pExit);
    m_Flow.m_bInterruptible = bInterruptible;
    g_Calls.clear();
    // Logic passes (each followed by a render pass) until A is no longer live.
    for (int i = 0; i < 5 && m_Flow.GetProcessor().IsLive(XID(FLOW_TYPE_SCENE, 2)); ++i) {
      if (i) m_Flow.Render(1.0f, 0);
      m_Flow.Update(0.0f, 1.0f, 0);
    }
    ASSERT_FALSE(m_Flow.GetProcessor().IsLive(XID(FLOW_TYPE_SCENE, 2))) << bInterruptible;
    EXPECT_EQ(TopName(), "B") << bInterruptible;
    const bool bAGone = std::find(g_Calls.begin(), g_Calls.end(), "A3") != g_Calls.end();
    EXPECT_EQ(m_Flow.GetProcessor().GetLeavingCount(), bInterruptible ? 0u : 1u);
    EXPECT_EQ(bAGone, bInterruptible);
    m_Flow.Render(1.0f, 0);
    EXPECT_EQ(m_Flow.GetProcessor().GetLeavingCount(), 0u);
    EXPECT_NE(std::find(g_Calls.begin(), g_Calls.end(), "A3"), g_Calls.end());
    m_Flow.Shutdown();
  }
}

// Start (1) -> scene A (2), whose link 1 leads to scene B (4) and link 2 to
// A itself; B's link 1 leads back to A.
std::string BackAndForth(const std::string& strA, const std::string& strB) {
  const std::string strStart = "{\"m_id\": " + std::to_string(Id(FLOW_TYPE_START, 1)) +
                               ", \"linkLoopMax\": 1, \"links\": {\"0\": " + Link(1, Id(FLOW_TYPE_SCENE, 2), 0) + "}}";
  const std::string strSceneA =
      "{\"m_id\": " + std::to_string(Id(FLOW_TYPE_SCENE, 2)) + ", \"m_Name\": \"A\", \"m_MenuFilename\": \"" + strA +
      "\", \"m_GlobalCallbackID\": " + std::to_string(Id(VI2CB_RUNTIMECALLBACK, 1)) +
      ", \"m_MusicName\": \"None\", \"linkLoopMax\": 2, \"links\": {\"0\": " + Link(1, Id(FLOW_TYPE_SCENE, 4), 0) +
      ", \"1\": " + Link(2, Id(FLOW_TYPE_SCENE, 2), 1) + "}}";
  const std::string strSceneB =
      "{\"m_id\": " + std::to_string(Id(FLOW_TYPE_SCENE, 4)) + ", \"m_Name\": \"B\", \"m_MenuFilename\": \"" + strB +
      "\", \"m_GlobalCallbackID\": " + std::to_string(Id(VI2CB_RUNTIMECALLBACK, 2)) +
      ", \"m_MusicName\": \"None\", \"linkLoopMax\": 1, \"links\": {\"0\": " + Link(1, Id(FLOW_TYPE_SCENE, 2), 0) +
      "}}";
  return Flow({strStart, strSceneA, "", "", strSceneB});
}

// A new button of the scene that leaves through the link of the given id of
// the scene's live item.
cVI2_2DP* AddExitButton(cVI2_RFlowScene* pFlowScene, uint16_t uLink) {
  cVI2_2DScene* pScene = pFlowScene->GetScene();
  uint16_t uIndex = 2;
  while (pScene->GetItem(uIndex)) ++uIndex;
  cVI2_2DP* pButton = pScene->CreateItem(VI2UI_TYPE_POLY, XID(VI2UI_TYPE_POLY, uIndex).ToU32(), 0);
  pButton->GetNDSID().SetExitID(XID(FLOW_TYPE_LINK, uLink));
  return pButton;
}

// A menu's entry enters the next scene over it; that scene's button whose
// exit leads to the menu goes back to it: the scene it was pressed in leaves
// (and goes at the next render pass), and the menu is the top scene again,
// the same live item, shown again. Before, the menu was only revived
// under the scene that left for it, which stayed on top: a player pressing
// "Back" stayed where he was. An exit to the scene's own item enters
// nothing.
TEST_F(CVI2RFlowSystemTest, AButtonsExitToTheSceneBelowGoesBackToIt) {
  RegisterCallbacks();
  ASSERT_TRUE(m_Flow.InitialiseFromText(BackAndForth(m_Dir.Path("a.scn"), m_Dir.Path("b.scn")), "system.flw"))
      << m_Flow.GetError();
  cVI2_RFlowProcessor& processor = m_Flow.GetProcessor();
  Tick(1);
  cVI2_RFlowScene* pA = processor.GetTopScene();
  ASSERT_NE(pA, nullptr);
  ASSERT_EQ(TopName(), "A");
  for (int iVisit = 0; iVisit < 2; ++iVisit) {
    SCOPED_TRACE(iVisit);
    ASSERT_TRUE(AddExitButton(pA, 1)->FlowExit(XID()));
    Tick(2);
    ASSERT_EQ(TopName(), "B");
    ASSERT_EQ(processor.GetLiveCount(), 2u);
    EXPECT_EQ(processor.GetLive(0), pA);
    g_Calls.clear();
    // A's scene hidden below B: the revival shows it again.
    pA->GetScene()->SetStateFlag(cVI2_2DScene::kFlagHidden);
    ASSERT_TRUE(AddExitButton(processor.GetTopScene(), 1)->FlowExit(XID()));
    EXPECT_EQ(pA->GetScene()->GetFlags() & cVI2_2DScene::kFlagHidden, 0u);
    Tick(2);
    EXPECT_EQ(processor.GetLiveCount(), 1u);
    EXPECT_EQ(processor.GetTopScene(), pA);
    EXPECT_TRUE(pA->IsActive());
    EXPECT_FALSE(pA->m_bDeletable);
    EXPECT_EQ(processor.GetLeavingCount(), 0u);
    // B was told it goes; A was not left.
    EXPECT_NE(std::find(g_Calls.begin(), g_Calls.end(), "B3"), g_Calls.end());
    EXPECT_EQ(std::find(g_Calls.begin(), g_Calls.end(), "A3"), g_Calls.end());
  }
  ASSERT_TRUE(AddExitButton(pA, 2)->FlowExit(XID()));
  Tick(2);
  EXPECT_EQ(processor.GetLiveCount(), 1u);
  EXPECT_EQ(processor.GetTopScene(), pA);
}

// Start (1) -> H (2), a scene that stays under the others (a match's HUD);
// its link 1 leads to the menu M (4), whose link 1 leads to the page P (5)
// and link 2 back to H; P's link 1 leads back to M.
std::string UnderAMenuAndItsPage(const std::string& strH, const std::string& strM) {
  auto scene = [](uint16_t uIndex, const char* pszName, const std::string& strFile, const std::string& strCallback,
                  const std::string& strLinks, int iLinks) {
    return "{\"m_id\": " + std::to_string(Id(FLOW_TYPE_SCENE, uIndex)) + ", \"m_Name\": \"" + pszName +
           "\", \"m_MenuFilename\": \"" + strFile + "\"" + strCallback +
           ", \"m_MusicName\": \"None\", \"linkLoopMax\": " + std::to_string(iLinks) + ", \"links\": {" + strLinks + "}}";
  };
  const std::string strStart = "{\"m_id\": " + std::to_string(Id(FLOW_TYPE_START, 1)) +
                               ", \"linkLoopMax\": 1, \"links\": {\"0\": " + Link(1, Id(FLOW_TYPE_SCENE, 2), 0) + "}}";
  const std::string strCallbackA = ", \"m_GlobalCallbackID\": " + std::to_string(Id(VI2CB_RUNTIMECALLBACK, 1));
  const std::string strCallbackB = ", \"m_GlobalCallbackID\": " + std::to_string(Id(VI2CB_RUNTIMECALLBACK, 2));
  return Flow({strStart, scene(2, "H", strH, strCallbackA, "\"0\": " + Link(1, Id(FLOW_TYPE_SCENE, 4), 0), 1), "", "",
               scene(4, "M", strM, strCallbackB,
                     "\"0\": " + Link(1, Id(FLOW_TYPE_SCENE, 5), 0) + ", \"1\": " + Link(2, Id(FLOW_TYPE_SCENE, 2), 1), 2),
               scene(5, "P", strM, "", "\"0\": " + Link(1, Id(FLOW_TYPE_SCENE, 4), 0), 1)});
}

// A page over a menu over a scene that stays under them: the page's exit
// timeline (its back input) back to the menu leaves the page and shows the
// menu again, while the scene under the menu goes on as it was, active and
// never told it leaves. Before, every live scene was put away by the exit
// and only the menu entered again: the scene under it (a match's HUD under
// its options) was left for good.
TEST_F(CVI2RFlowSystemTest, AnExitTimelineBackToTheMenuBelowLeavesTheSceneUnderTheMenuAsItWas) {
  RegisterCallbacks();
  ASSERT_TRUE(
      m_Flow.InitialiseFromText(UnderAMenuAndItsPage(m_Dir.Path("a.scn"), m_Dir.Path("b.scn")), "system.flw"))
      << m_Flow.GetError();
  cVI2_RFlowProcessor& processor = m_Flow.GetProcessor();
  Tick(1);
  cVI2_RFlowScene* pH = processor.GetTopScene();
  ASSERT_EQ(TopName(), "H");
  ASSERT_TRUE(AddExitButton(pH, 1)->FlowExit(XID()));
  Tick(2);
  cVI2_RFlowScene* pM = processor.GetTopScene();
  ASSERT_EQ(TopName(), "M");
  ASSERT_TRUE(AddExitButton(pM, 1)->FlowExit(XID()));
  Tick(2);
  ASSERT_EQ(TopName(), "P");
  ASSERT_EQ(processor.GetLiveCount(), 3u);
  ASSERT_TRUE(pH->IsActive());
  g_Calls.clear();
  cVI2_2DAni* pExit = nullptr;
  AddButtonEvent(processor.GetTopScene(), VI2UI_TYPE_ANI_EXIT, &pExit);
  Tick(3);
  EXPECT_EQ(processor.GetTopScene(), pM);
  EXPECT_TRUE(pM->IsActive());
  ASSERT_EQ(processor.GetLiveCount(), 2u);
  EXPECT_EQ(processor.GetLive(0), pH);
  EXPECT_TRUE(pH->IsActive());
  // H went on being updated (2) and was never left (9) nor closed (7, 3).
  EXPECT_NE(std::find(g_Calls.begin(), g_Calls.end(), "A2"), g_Calls.end());
  for (const char* pszLeft : {"A9", "A7", "A3"})
    EXPECT_EQ(std::find(g_Calls.begin(), g_Calls.end(), pszLeft), g_Calls.end()) << pszLeft;
  // The menu's own way back to the scene under it still leaves the menu.
  ASSERT_TRUE(AddExitButton(pM, 2)->FlowExit(XID()));
  Tick(2);
  EXPECT_EQ(processor.GetLiveCount(), 1u);
  EXPECT_EQ(processor.GetTopScene(), pH);
}

// A plain quad of the scene that counts how often it is drawn and how often
// its capture is released (the menu's animated backdrop, in small); it
// spans the 16:9 area.
class DrawCounter final : public cVI2_2DPoly {
 public:
  void Render() override { ++m_iDrawn; }
  void ReleaseCapture() override {
    ++m_iReleased;
    cVI2_2DPoly::ReleaseCapture();
  }
  int m_iDrawn = 0;
  int m_iReleased = 0;
};

DrawCounter* AddDrawCounter(cVI2_RFlowScene* pFlowScene) {
  cVI2_2DScene* pScene = pFlowScene->GetScene();
  uint16_t uIndex = 2;
  while (pScene->GetItem(uIndex)) ++uIndex;
  auto* pCounter = new DrawCounter();
  pCounter->SetID(XID(VI2UI_TYPE_POLY, uIndex));
  pCounter->SetRect(0.0f, 0.0f, 1920.0f, 1080.0f);
  pScene->AddSubtree(pCounter);
  return pCounter;
}

// A scene file holding one plain quad (centred at x, y; UI units, the UI
// area being 1920 by 1080 around the origin), or a picture.
struct Plate {
  const char* pszCase;
  float fX, fY, fW, fH, fScale, fAlpha;
  bool bPicture = false;
};

std::string PlateScene(const Plate& plate) {
  const uint16_t uType = plate.bPicture ? VI2UI_TYPE_TEXTURE : VI2UI_TYPE_POLY;
  std::string strCorners;
  for (int i = 0; i < 4; ++i)
    strCorners += (i ? ", \"" : "\"") + std::to_string(i) + "\": {\"r\": 0.1, \"g\": 0.2, \"b\": 0.3, \"a\": " +
                  std::to_string(plate.fAlpha) + "}";
  return "{\"scene\": {\"loopMax\": 3, \"list\": {\"2\": {\"general\": {\"m_id\": " +
         std::to_string(Id(uType, 2)) + ", \"m_Name\": \"PLY_Plate\", \"m_ParentID\": 0, \"m_Rect\": {\"x\": " +
         std::to_string(plate.fX) + ", \"y\": " + std::to_string(plate.fY) + ", \"w\": " + std::to_string(plate.fW) +
         ", \"h\": " + std::to_string(plate.fH) + "}, \"m_Scale\": {\"x\": " + std::to_string(plate.fScale) +
         ", \"y\": " + std::to_string(plate.fScale) + ", \"z\": 1}, \"m_Colours\": {" + strCorners +
         "}}, \"flags\": {\"m_bActive\": true, \"m_bParentActive\": true}}}}, \"system\": {\"version\": "
         "1.0}}";
}

// The flow of BackAndForth with the page B made of one plate: the menu A
// shown with a draw counter, then left for the page through its entry.
class CVI2RFlowCoverTest : public CVI2RFlowSystemTest {
 protected:
  // False (reported) when the flow does not get there.
  bool ShowThePageOverTheMenu(const Plate& plate, bool bDialog = false) {
    m_Dir.Write("page.scn", PlateScene(plate));
    if (!m_Flow.InitialiseFromText(BackAndForth(m_Dir.Path("a.scn"), m_Dir.Path("page.scn")), "system.flw")) {
      ADD_FAILURE() << m_Flow.GetError();
      return false;
    }
    m_Flow.GetItem(XID(FLOW_TYPE_SCENE, 4))->m_bIsDialog = bDialog;
    Tick(1);
    m_pMenu = m_Flow.GetProcessor().GetTopScene();
    m_pCounter = m_pMenu ? AddDrawCounter(m_pMenu) : nullptr;
    Tick(1);
    EXPECT_EQ(m_pCounter ? m_pCounter->m_iDrawn : 0, 1);
    return m_pCounter && EnterThePage();
  }
  bool EnterThePage() {
    EXPECT_TRUE(AddExitButton(m_pMenu, 1)->FlowExit(XID()));
    Tick(2);
    EXPECT_EQ(TopName(), "B");
    return TopName() == "B";
  }
  // How often the menu's counter is drawn over that many frames.
  int DrawnOver(int iFrames) {
    const int iBefore = m_pCounter->m_iDrawn;
    Tick(iFrames);
    return m_pCounter->m_iDrawn - iBefore;
  }
  cVI2_RFlowScene* m_pMenu = nullptr;
  DrawCounter* m_pCounter = nullptr;
};

// A menu's entry leads to a page over it (the home menu's "Local Match" to
// the lobby). While the page's plate hides the whole UI area the menu is
// not drawn, its captures are released once, and it goes on as a live
// scene under the page (updated, never told it leaves); a page that lets
// any of the menu through leaves it drawn. Before, the menu under a
// full-screen page was drawn and captured every frame, for nobody to see.
TEST_F(CVI2RFlowCoverTest, APageThatHidesTheWholeScreenStopsTheMenuUnderItBeingDrawn) {
  RegisterCallbacks();
  const struct {
    Plate plate;
    bool bDialog;
    bool bHides;
  } kCases[] = {
      {{"the UI area", 0, 0, 1920, 1080, 1, 1}, false, true},
      {{"more than the UI area", 30, -20, 2200, 1300, 1, 1}, false, true},
      {{"half the size, drawn twice as big", 0, 0, 960, 540, 2, 1}, false, true},
      {{"a translucent dimmer (a dialog's)", 0, 0, 1920, 1080, 1, 0.7f}, true, false},
      {{"one pixel short", 0, 0, 1919, 1080, 1, 1}, false, false},
      {{"off centre", 0, 8, 1920, 1080, 1, 1}, false, false},
      {{"the UI area, drawn at half the size", 0, 0, 1920, 1080, 0.5f, 1}, false, false},
      {{"a picture", 0, 0, 1920, 1080, 1, 1, true}, false, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.plate.pszCase);
    ASSERT_TRUE(ShowThePageOverTheMenu(c.plate, c.bDialog));
    g_Calls.clear();
    EXPECT_EQ(DrawnOver(5), c.bHides ? 0 : 5);
    EXPECT_EQ(m_pCounter->m_iReleased, c.bHides ? 1 : 0);
    ASSERT_EQ(m_Flow.GetProcessor().GetLiveCount(), 2u);
    EXPECT_TRUE(m_pMenu->IsActive());
    EXPECT_EQ(std::count(g_Calls.begin(), g_Calls.end(), "A2"), 5);
    EXPECT_EQ(std::count(g_Calls.begin(), g_Calls.end(), "A6"), 5);
    EXPECT_EQ(std::find(g_Calls.begin(), g_Calls.end(), "A9"), g_Calls.end());
    // The page's plate taken away (as its callback may): the menu shows
    // through from the next frame.
    cVI2_2DP* pPlate = m_Flow.GetProcessor().GetTopScene()->GetScene()->FindItemByName("PLY_Plate");
    ASSERT_NE(pPlate, nullptr);
    pPlate->SetActive(false);
    EXPECT_EQ(DrawnOver(2), 2);
    m_Flow.Shutdown();
  }
}

// The menu hidden under a full-screen page is drawn again as soon as the
// page leaves, whichever way it goes back (its exit to the menu, or back
// navigation), with the menu current as before; entering the page again
// hides it again (and releases its captures again).
TEST_F(CVI2RFlowCoverTest, TheMenuHiddenUnderAFullScreenPageIsDrawnAgainWhenThePageGoesBack) {
  RegisterCallbacks();
  for (const bool bBackNavigation : {false, true}) {
    SCOPED_TRACE(bBackNavigation ? "back navigation" : "the page's exit to the menu");
    ASSERT_TRUE(ShowThePageOverTheMenu({"the UI area", 0, 0, 1920, 1080, 1, 1}));
    cVI2_RFlowProcessor& processor = m_Flow.GetProcessor();
    for (int iVisit = 1; iVisit <= 2; ++iVisit) {
      SCOPED_TRACE(iVisit);
      if (iVisit > 1) ASSERT_TRUE(EnterThePage());
      EXPECT_EQ(DrawnOver(3), 0);
      EXPECT_EQ(m_pCounter->m_iReleased, iVisit);
      cVI2_2DP* pBack = AddExitButton(processor.GetTopScene(), 1);
      ASSERT_TRUE(bBackNavigation ? pBack->FlowBack() : pBack->FlowExit(XID()));
      Tick(1);
      ASSERT_EQ(processor.GetLiveCount(), 1u);
      EXPECT_EQ(processor.GetTopScene(), m_pMenu);
      EXPECT_TRUE(processor.IsCurrentScene(m_pMenu));
      EXPECT_EQ(m_p2D->m_pCurrentScene, m_pMenu->GetScene());
      EXPECT_EQ(DrawnOver(3), 3);
    }
    m_Flow.Shutdown();
  }
}

// On a display taller than 16:9 the UI area is taller than a page's 1920
// by 1080 plate (800 x 600 gives 1920 by 1440), and what the menu under the
// page draws in the bands beside the plate shows: the menu is drawn, but of
// its quads those wholly under the plate are not (their captures
// released), while one that reaches into a band is.
TEST_F(CVI2RFlowCoverTest, OnATallerDisplayOnlyTheMenusQuadsUnderThePagesPlateAreLeftUndrawn) {
  RegisterCallbacks();
  m_p2D->SetViewport(0.0f, 0.0f, 1920.0f, 1440.0f);
  ASSERT_TRUE(ShowThePageOverTheMenu({"the 16:9 area", 0, 0, 1920, 1080, 1, 1}));
  DrawCounter* pIntoTheBand = AddDrawCounter(m_pMenu);
  pIntoTheBand->SetRect(0.0f, 520.0f, 200.0f, 60.0f);
  Tick(1);
  g_Calls.clear();
  const int iBandBefore = pIntoTheBand->m_iDrawn;
  EXPECT_EQ(DrawnOver(4), 0);
  EXPECT_GT(m_pCounter->m_iReleased, 0);
  EXPECT_EQ(pIntoTheBand->m_iDrawn - iBandBefore, 4);
  EXPECT_EQ(std::count(g_Calls.begin(), g_Calls.end(), "A6"), 4);
  // Back on the menu, nothing hides it.
  ASSERT_TRUE(AddExitButton(m_Flow.GetProcessor().GetTopScene(), 1)->FlowExit(XID()));
  Tick(1);
  ASSERT_EQ(m_Flow.GetProcessor().GetTopScene(), m_pMenu);
  EXPECT_EQ(DrawnOver(2), 2);
  m_Flow.Shutdown();
}

TEST_F(CVI2RFlowSystemTest, ExitWithoutALinkAndNavBackWithoutAPreviousScene) {
  RegisterCallbacks();
  ASSERT_TRUE(m_Flow.InitialiseFromText(ThreeScreens(QuestionLinks({1})), "system.flw"));
  cVI2_RFlowScene* pA = m_Flow.GetProcessor().GetTopScene();
  cVI2_2DAni* pCommand = nullptr;
  cVI2_2DEvent* pEvent = AddButtonEvent(pA, VI2UI_TYPE_ANI_EXIT, &pCommand);
  static_cast<cVI2_2DAni_Exit*>(pCommand)->m_output_index = 4;  // no such link
  pA->m_bIsDialog = true;
  Tick(1);
  EXPECT_TRUE(pA->m_bDeletable);
  EXPECT_FALSE(pEvent->IsActive());
  EXPECT_EQ(pEvent->GetTime(), 0.0f);

  ASSERT_TRUE(m_Flow.InitialiseFromText(ThreeScreens(QuestionLinks({1})), "system.flw"));
  pA = m_Flow.GetProcessor().GetTopScene();
  pEvent = AddButtonEvent(pA, VI2UI_TYPE_ANI_NAV_BACK, &pCommand);
  pCommand->SetWindow(0.0f, 3.0f);
  Tick(1);
  // No scene below: the scene is only marked to go, and the timeline jumps
  // to its end (which ends it).
  EXPECT_TRUE(pA->m_bDeletable);
  EXPECT_FALSE(pA->m_bReturnable);
  EXPECT_TRUE(pA->m_bBackNavigation);
  EXPECT_FALSE(pEvent->IsActive());
  Tick(1);
  EXPECT_EQ(m_Flow.GetProcessor().GetLiveCount(), 0u);
}

TEST_F(CVI2RFlowSystemTest, ThePreloadParsesTheRegisteredScenesAndIsJoined) {
  // The preload's engine thread exists with the system, named, not started.
  EXPECT_STREQ(m_Flow.GetPreloadThread().GetNameField(), "XTThread_Generic");
  EXPECT_EQ(m_Flow.GetPreloadThread().GetThreadHandle(), 0u);
  EXPECT_FALSE(m_Flow.IsPreloadStarted());
  EXPECT_STREQ(gRFlowSystem.GetPreloadThread().GetNameField(), "XTThread_Generic");
  ASSERT_TRUE(m_Flow.InitialiseFromText(ThreeScreens(QuestionLinks({1})), "system.flw"));
  EXPECT_EQ(m_Flow.FindSceneJson("b.scn"), nullptr);  // read, not parsed yet
  m_Flow.StartPreload();
  EXPECT_TRUE(m_Flow.IsPreloadStarted());
  for (int i = 0; i < 2000 && !m_Flow.IsPreloadComplete(); ++i) XTThread::Sleep(1);
  ASSERT_TRUE(m_Flow.IsPreloadComplete());
  EXPECT_NE(m_Flow.FindSceneJson("b.scn"), nullptr);
  // A second preload while one has run does nothing; Reset joins the thread.
  m_Flow.StartPreload();
  m_Flow.Reset();
  EXPECT_FALSE(m_Flow.IsPreloadStarted());
  EXPECT_EQ(m_Flow.GetPreloadThread().GetThreadHandle(), 0u);
  EXPECT_FALSE(m_Flow.IsPreloadComplete());
  EXPECT_NE(m_Flow.FindSceneJson("a.scn"), nullptr);  // the cache outlives Reset
}

// Scene B's callback waits on its item "Quit" and that item's "ON USER 1";
// scene A's waits on nothing.
std::span<const cVI2_SceneNeed> NeedsOfB(XID globalCallbackId) {
  static constexpr cVI2_SceneNeed kNeeds[] = {{"Quit", 9}};
  if (globalCallbackId == XID::FromU32(Id(VI2CB_RUNTIMECALLBACK, 2))) return kNeeds;
  return {};
}

// Every file the flow's scenes name is looked at before anything is
// entered past the first scene: one that is not a scene, or lacks what its
// scene's callback waits on, is named with the reason; a scene whose
// callback waits on nothing only needs its file to be a scene.
TEST_F(CVI2RFlowSystemTest, ASceneFileThatGivesNoSceneOrLacksAWaitedOnItemIsFound) {
  RegisterCallbacks();
  const std::string strQuit =
      "{\"scene\": {\"loopMax\": 3, \"list\": {\"2\": {\"general\": {\"m_id\": " +
      std::to_string(Id(7003, 2)) + ", \"m_Name\": \"Quit\"}, \"m_pEventSystem\": {\"list\": {\"9\": "
      "{\"m_event_type\": 9, \"loopMax\": 1, \"list\": {\"0\": {\"aniType\": 8006, \"m_time_start\": 0, "
      "\"m_length\": 1}}}}}}}}}";
  struct Case {
    const char* pszCase;
    std::string strA;
    std::string strB;  // "" removes the file
    bool bNeeds;
    const char* pszFile;
    const char* pszWhy;  // "" when every file is usable
  };
  const std::string strEmpty = kScene;
  const Case kCases[] = {
      {"usable", strEmpty, strQuit, true, "", ""},
      {"B is missing", strEmpty, "", true, "b.scn", "it is not there"},
      {"B is an empty object", strEmpty, "{}", true, "b.scn", "it holds no scene (no \"scene\" object)"},
      {"B is an array", strEmpty, "[]", true, "b.scn", "it is JSON but not an object"},
      {"B's members have the wrong kinds", strEmpty, "{\"scene\": {\"loopMax\": [], \"list\": 3}}", true, "b.scn",
       "its scene's \"loopMax\" is an array, not a whole number from 0"},
      // A is the first scene (already entered): its file is looked at too,
      // and the files in name order.
      {"A and B are not scenes", "{\"foo\": 1}", "{}", true, "a.scn", "it holds no scene (no \"scene\" object)"},
      {"B lacks Quit", strEmpty, strEmpty, true, "b.scn",
       "it holds no item named \"Quit\", which its scene's callback waits on (scene \"B\")"},
      // Without the callbacks' needs only the scene itself is asked for.
      {"B lacks Quit, no needs given", strEmpty, strEmpty, false, "", ""},
      // A's callback waits on nothing: an empty scene is enough.
      {"A is an empty scene", strEmpty, strQuit, true, "", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszCase);
    m_Flow.Shutdown();
    m_Dir.Write("a.scn", c.strA);
    if (c.strB.empty())
      std::remove(m_Dir.Path("b.scn").c_str());
    else
      m_Dir.Write("b.scn", c.strB);
    ASSERT_TRUE(m_Flow.InitialiseFromText(ThreeScreens(QuestionLinks({1})), "system.flw")) << m_Flow.GetError();
    std::string strFile = "unchanged";
    std::string strWhy;
    const bool bFound = m_Flow.FindUnusableSceneFile(strFile, strWhy, c.bNeeds ? &NeedsOfB : nullptr);
    EXPECT_EQ(bFound, *c.pszWhy != '\0');
    if (bFound) {
      EXPECT_EQ(strFile, c.pszFile);
      EXPECT_EQ(strWhy, c.pszWhy);
    }
  }
}

// The start-up's check reads every scene file once: what it parsed is kept,
// and the preload after it parses nothing again (the documents stay the
// same ones) and still ends complete.
TEST_F(CVI2RFlowSystemTest, TheFilesTheCheckParsedAreKeptForThePreload) {
  ASSERT_TRUE(m_Flow.InitialiseFromText(ThreeScreens(QuestionLinks({1})), "system.flw")) << m_Flow.GetError();
  EXPECT_EQ(m_Flow.FindSceneJson("b.scn"), nullptr);
  std::string strFile;
  std::string strWhy;
  ASSERT_FALSE(m_Flow.FindUnusableSceneFile(strFile, strWhy)) << strFile << ": " << strWhy;
  const Json::Value* pA = m_Flow.FindSceneJson("a.scn");
  const Json::Value* pB = m_Flow.FindSceneJson("b.scn");
  ASSERT_NE(pA, nullptr);
  ASSERT_NE(pB, nullptr);
  EXPECT_TRUE((*pB)["scene"].isObject());
  m_Flow.StartPreload();
  for (int i = 0; i < 2000 && !m_Flow.IsPreloadComplete(); ++i) XTThread::Sleep(1);
  ASSERT_TRUE(m_Flow.IsPreloadComplete());
  EXPECT_EQ(m_Flow.FindSceneJson("a.scn"), pA);
  EXPECT_EQ(m_Flow.FindSceneJson("b.scn"), pB);
  // The documents outlive a reset, as the preload's do.
  m_Flow.Reset();
  EXPECT_EQ(m_Flow.FindSceneJson("b.scn"), pB);
}

// A scene parsed at once when the flow loads ("m_bImmediatePreload") is
// looked at like the others.
TEST_F(CVI2RFlowSystemTest, AnImmediatelyParsedSceneFileIsCheckedToo) {
  m_Dir.Write("b.scn", "{\"scene\": []}");
  std::string strFlow = ThreeScreens(QuestionLinks({1}));
  const std::string strB = "\"m_Name\": \"B\",";
  ASSERT_NE(strFlow.find(strB), std::string::npos);
  strFlow.insert(strFlow.find(strB) + strB.size(), " \"m_bImmediatePreload\": true,");
  ASSERT_TRUE(m_Flow.InitialiseFromText(strFlow, "system.flw")) << m_Flow.GetError();
  ASSERT_NE(m_Flow.FindSceneJson("b.scn"), nullptr);
  std::string strFile;
  std::string strWhy;
  ASSERT_TRUE(m_Flow.FindUnusableSceneFile(strFile, strWhy));
  EXPECT_EQ(strFile, "b.scn");
  EXPECT_EQ(strWhy, "its \"scene\" is an array, not an object");
}

// A scene leaves by the exit id of the item that was chosen, looked up among
// the links of the scene's live item: the clone the flow entered, whose
// links are numbered afresh from 1 in their order. So every exit id in the
// shipped menus must be one of those numbers of its own item; an id taken
// from another numbering (the item's position in the whole graph, say)
// leaves a chosen menu entry doing nothing.
TEST_F(CVI2RFlowSystemTest, EveryExitOfTheShippedMenusNamesALinkOfTheItemTheFlowEnters) {
  const std::string strFolder = test_support::SourceDataFolder() + "/UIData";
  auto ReadText = [](const std::string& strPath) {
    std::ifstream in(strPath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  };
  const std::string strGraph = ReadText(strFolder + "/system/system.flw");
  ASSERT_FALSE(strGraph.empty());
  ASSERT_TRUE(m_Flow.InitialiseFromText(strGraph, "system.flw")) << m_Flow.GetError();
  // The scene items and their menu files, as the flow system read them.
  Json::Value root;
  std::istringstream in(strGraph);
  Json::CharReaderBuilder builder;
  std::string strErrors;
  ASSERT_TRUE(Json::parseFromStream(builder, in, &root, &strErrors)) << strErrors;
  const std::regex exit("\"m_ExitID\": *([0-9]+)");
  uint32_t uExits = 0;
  for (const Json::Value& entry : root["list"]) {
    const std::string strMenu = entry.get("m_MenuFilename", "").asString();
    if (strMenu.empty()) continue;
    SCOPED_TRACE(entry["m_Name"].asString() + " (" + strMenu + ")");
    const cVI2_RFlowBase* pItem = m_Flow.GetItem(XID::FromU32(entry["m_id"].asUInt()));
    ASSERT_NE(pItem, nullptr);
    std::unique_ptr<cVI2_RFlowBase> pLive(pItem->Clone());
    ASSERT_NE(pLive, nullptr);
    const std::string strScene = ReadText(strFolder + "/menus/" + strMenu);
    for (std::sregex_iterator it(strScene.begin(), strScene.end(), exit), end; it != end; ++it) {
      const uint32_t uExit = static_cast<uint32_t>(std::stoul((*it)[1].str()));
      ++uExits;
      const cVI2_RFlowLink* pLink = pLive->FindLinkByID(XID::FromU32(uExit));
      ASSERT_NE(pLink, nullptr) << "exit id " << uExit;
      // The live link leads where the graph's link of the same place does.
      const cVI2_RFlowLink* pGraphLink = pItem->FindLinkByIndex(pLink->m_LinkIndex);
      ASSERT_NE(pGraphLink, nullptr);
      EXPECT_EQ(pLink->GetDestination(), pGraphLink->GetDestination()) << "exit id " << uExit;
    }
  }
  // The main menu's three entries and the audio options' apply and back.
  EXPECT_GE(uExits, 5u);
}

}  // namespace cVI2_RFlowSystemTestCases
