// The runtime node kinds: text, engine object, particle and sound nodes.
#include <gtest/gtest.h>

#include <json/json.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/worldsystem/WS_RSGNodeEntity.h"
#include "common/worldsystem/WS_RSGNodeParticle.h"
#include "common/worldsystem/WS_RSGNodeQEBObject.h"
#include "common/worldsystem/WS_RSGNodeSound.h"
#include "common/worldsystem/WS_RSGNodeText.h"
#include "common/worldsystem/WS_RunTimeSceneGraph.h"
#include "common/worldsystem/WS_SGNodePrefab.h"
#include "common/worldsystem/WS_System.h"
#include "tests/qeb/xsound/RecordedSound.h"
#include "qeb/stream/IXStorage.h"
#include "qeb/stream/XMultiStorage.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/support/PrimitiveRecords.h"
#include "tests/support/TestSceneScript.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "qeb/xsound/XAudioManager.h"
#include "qeb/xrm/SceneLayer.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "qeb/xspx/EmitterState.h"
#include "qeb/xspx/ParticleService.h"
#include "tests/qeb/xspx/ParticleLibraryStart.h"

namespace {

// The tests' clock, in seconds. A test moves it by hand and then calls Settle. It is a file-level
// variable because the world takes its time source as a plain function pointer, which can carry no
// fixture. It outlives each test, so SetUp puts it back to 0.
float s_fNodeKindsTime = 0.0f;
float NodeKindsTime() { return s_fNodeKindsTime; }

// The world is one shared instance, set up afresh for each test and destroyed after it. Derived
// fixtures run this SetUp before they touch pWorld and this TearDown last, so that the world goes
// after whatever they started.
class WS_RSGNodeKindsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    s_fNodeKindsTime = 0.0f;
    pWorld = WS_System::GetInstance();
    pWorld->Initialise(WS_System::WS_MODE_RUNTIME, "", false);
    pWorld->SetAbsoluteTimeProvider(&NodeKindsTime);
  }
  void TearDown() override { WS_System::DestroyInstance(); }
  // One runtime update of the node. The time argument stays 0 in each call: what moves a fall or
  // an animation on between two calls is the change of s_fNodeKindsTime, so a test sets the clock
  // first and settles afterwards.
  static void Settle(WS_SGNodeBase& node) { node.UpdateRuntime(nullptr, true, XMatrix4f::c_Identity, 0.0f); }
  // The box counts from the node's own position. In the sound test a node at (30, 40) is thus hit
  // by a circle of 10 at (30, 40), although the bare numbers -20 to 20 would lie out of its reach.
  static RT_Message Message(const char* pszName, bool bDestroy = false) {
    RT_Message message;
    message.SetName(pszName);
    message.m_BoundingBox = {-20.0f, 20.0f, 20.0f, -20.0f};
    message.m_bDestroy = bDestroy;
    return message;
  }
  WS_System* pWorld = nullptr;
};

// --- text -----------------------------------------------------------------------------

TEST_F(WS_RSGNodeKindsTest, ATextSavedInvisibleIsInvisibleAgainAfterReset) {
  WS_RSGNodeText text;
  text.SetText("Hello");
  text.SetInvisible(true);
  Json::Value value;
  ASSERT_TRUE(text.SerialiserOut(value));
  WS_RSGNodeText read;
  ASSERT_TRUE(read.SerialiserIn(value));
  EXPECT_EQ(read.GetText(), "Hello");
  EXPECT_TRUE(read.IsInvisibleOnLoad());
  // The flag is turned the other way first, so that the invisible state seen after the reset can
  // come only from the value remembered at load.
  read.SetInvisible(false);
  read.ResetRuntime();
  EXPECT_TRUE(read.IsInvisible());
  // Without "m_Text" the node keeps its text; a fired message changes nothing.
  value["WS_RSGNodeText"].removeMember("m_Text");
  ASSERT_TRUE(read.SerialiserIn(value));
  EXPECT_EQ(read.GetText(), "Hello");
  read.AddRTMessage(Message("kill", true));
  Settle(read);
  // The probe does hit the message's box. The text therefore survives a destroying message because
  // it has no answer to it, not because the trigger was missed.
  EXPECT_TRUE(read.CheckProbe(WS_TriggerProbe{0, 0, 10, 0, 0, 0, 0, 0, 0, 0, WS_PROBE_CIRCLE, 0}));
  EXPECT_FALSE(read.IsDestroyed());
  EXPECT_TRUE(read.ReleaseTextCapture(true));
  EXPECT_FALSE(read.ReleaseTextCapture(false)) << "without a capture the value handed in";
  // The caller owns the clone, so it goes into a unique_ptr at once.
  std::unique_ptr<XIDBase> pClone(read.Clone());
  EXPECT_EQ(static_cast<WS_RSGNodeText*>(pClone.get())->GetText(), "Hello");
}

// The heads-up display's capture of a text goes back to the primitive
// system, which erases its rectangle and frees it; without a render
// manager the node still lets go.
TEST_F(WS_RSGNodeKindsTest, ATextNodeHandsItsCaptureBackToThePrimitiveSystem) {
  QebPtr<XOpenGLRenderManager> pRm = new XOpenGLRenderManager;
  // The node reaches the primitive system through this static pointer and is not handed the
  // manager. It is a plain pointer without a reference: pRm keeps the object alive, and the test
  // clears the pointer further down.
  XOpenGLRenderManager::c_pTheInstance = pRm.Get();
  ASSERT_NE(test_support::InstallSceneScript(pRm.Get(), test_support::kCaptureSceneScript), nullptr);
  XPrimitiveSystem& prims = pRm->GetPrimitiveSystem();
  ASSERT_TRUE(prims.InitialiseCapture());
  const int32_t iScratch = prims.GetCaptureLayer2D();
  const float afWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  prims.BeginCapture(nullptr, false);
  ASSERT_NE(prims.AddRect(0, 5.0f, 6.0f, 40.0f, 10.0f, 0.0f, 0, afWhite, 0), nullptr);
  CXPrimitiveCaptureNode* pCapture = prims.EndCapture();
  ASSERT_NE(pCapture, nullptr);
  EXPECT_FLOAT_EQ(pCapture->m_fW, 40.0f);
  // Empties the layers of what was recorded so far, so that the single record counted after the
  // release can only be the erasing rectangle.
  prims.ResetLayers();

  WS_RSGNodeText text;
  text.SetTextCapture(pCapture);
  EXPECT_TRUE(text.ReleaseTextCapture(false));
  EXPECT_EQ(text.GetTextCapture(), nullptr);
  // The rectangle is erased on the scratch layer and free again.
  const auto erase = test_support::PrimitiveRecords(prims, iScratch);
  ASSERT_EQ(erase.size(), 1u);
  // Erasing needs the replace flag: a rectangle with alpha 0 that was blended in the usual way
  // would leave the old pixels as they are. The check after this one reads the fourth component,
  // the alpha, of one corner.
  EXPECT_EQ(erase[0].uFlags, XPrimitive::kFlagReplace);
  EXPECT_EQ(erase[0].aafCornerColours[2][3], 0.0f);
  const CXPrimitiveCaptureNode* pRoot = prims.GetCapture().GetTree().GetRoot();
  ASSERT_NE(pRoot, nullptr);
  // A root that is a leaf again shows that the split made for the 40 x 10 rectangle was merged
  // back. Had the node only been marked free, the root would still have children.
  EXPECT_TRUE(pRoot->IsLeaf() && !pRoot->m_bInUse) << "the whole surface is free again";

  prims.BeginCapture(nullptr, false);
  prims.AddRect(0, 0.0f, 0.0f, 8.0f, 8.0f, 0.0f, 0, afWhite, 0);
  CXPrimitiveCaptureNode* pSecond = prims.EndCapture();
  ASSERT_NE(pSecond, nullptr);
  // With the instance pointer cleared, the second capture has nowhere to go back to. The release
  // then answers false although true is handed in, unlike a node without a capture, which returns
  // the value it was given. The node forgets the capture in both cases.
  XOpenGLRenderManager::c_pTheInstance = nullptr;
  text.SetTextCapture(pSecond);
  EXPECT_FALSE(text.ReleaseTextCapture(true)) << "no primitive system";
  EXPECT_EQ(text.GetTextCapture(), nullptr);
}

// --- engine object --------------------------------------------------------------------

TEST_F(WS_RSGNodeKindsTest, AnObjectWithGravityMultiplierTenFallsFortyNineUnitsInASecond) {
  WS_RSGNodeQEBObject object;
  object.SetPosition2D(0.0f, 500.0f);
  // Settling at time 0 gives the object its starting place and time before the fall begins.
  Settle(object);
  WS_QebEventDef fall;
  fall.m_bUseComputedGravity = true;
  fall.m_fGravityMultiplier = 10.0f;
  object.ApplyResponseMotion(fall);
  s_fNodeKindsTime = 0.5f;
  Settle(object);
  // The distance is half of 9.8 x 10 x t squared. At 0.5 s that is 49 x 0.25 = 12.25, at 1 s it is
  // 49, and the height becomes 500 - 49 = 451. With steps of half a second, simply adding speed
  // times step would not give these values, so the fall must not depend on the step length.
  EXPECT_NEAR(object.GetFallDistance(), 12.25f, 1e-4f);
  s_fNodeKindsTime = 1.0f;
  Settle(object);
  EXPECT_NEAR(object.GetFallDistance(), 49.0f, 1e-4f);
  EXPECT_NEAR(object.GetInstancePosition().y, 451.0f, 1e-3f);
}

TEST_F(WS_RSGNodeKindsTest, AForegroundObjectTakesItsBuildingsFadeOnAllChannels) {
  // The cells count from a corner of the grid and the world from its middle: world (100, 20) is
  // cell (4196, 2068). The last argument is the building number, which the query on the next line
  // reads back from world coordinates.
  pWorld->GetBaker()->GetStates().SetCell(4096 + 100, 2048 + 20, true, false, 2);
  ASSERT_EQ(pWorld->QueryBakedState(100, 20, 2), 2u);
  WS_BuildingManager& buildings = pWorld->GetBuildingManager();
  ASSERT_EQ(buildings.Add(2), 2);
  // 0.375 is exact in binary, so the channels can be compared with EXPECT_EQ.
  buildings.Get(2)->m_fFade = 0.375f;
  const float fFade = 0.375f;
  struct Case {
    int32_t iTier;
    float x;
    uint32_t uIndex;
    float fExpected;
  };
  // The second case stands on the same spot as the first but in the middle tier, and the third is
  // in the foreground where no building was baked. Both get index 0 and the full colour of 1, so
  // it takes the tier and the place together to fade an object.
  const Case kCases[] = {{WS_TIER_FG, 100.0f, 2u, fFade}, {WS_TIER_MID, 100.0f, 0u, 1.0f},
                         {WS_TIER_FG, 9000.0f, 0u, 1.0f}};
  for (const Case& c : kCases) {
    WS_RSGNodeQEBObject object;
    object.SetTier(c.iTier);
    object.SetPosition2D(c.x, 20.0f);
    Settle(object);
    EXPECT_EQ(object.GetBuildingIndex(), c.uIndex) << c.iTier << " at " << c.x;
    const WS_Colour& fadeColour = object.GetFadeColour();
    EXPECT_EQ(fadeColour.r, c.fExpected);
    EXPECT_EQ(fadeColour.g, c.fExpected);
    EXPECT_EQ(fadeColour.b, c.fExpected);
    EXPECT_EQ(fadeColour.a, c.fExpected);
  }
}

TEST_F(WS_RSGNodeKindsTest, AnObjectWithoutAnInstanceIgnoresMessagesAndKeysActionsByName) {
  WS_RSGNodeQEBObject object;
  object.PrepareRuntime();
  EXPECT_FALSE(object.IsValidState()) << "no file name: nothing is built";
  object.AddResponse(WS_MessageHash("kill"));
  object.AddRTMessage(Message("kill", true));
  Settle(object);
  // The probe reports a hit even though the node does nothing about it. The return value tells
  // that a message was triggered, not that it had an effect.
  EXPECT_TRUE(object.CheckProbe(WS_TriggerProbe{0, 0, 10, 0, 0, 0, 0, 0, 0, 0, WS_PROBE_CIRCLE, 0}));
  EXPECT_FALSE(object.IsDestroyed()) << "without an instance the response is skipped, destroy included";

  Json::Value value;
  ASSERT_TRUE(object.SerialiserOut(value));
  Json::Value& actions = value["WS_RSGNodeQEBObject"]["m_Actions"];
  EXPECT_EQ(actions["Count"].asUInt(), 1u);
  // Renaming the message in the saved data moves the response to another key: the reader takes the
  // hash from the name, so "open" is found afterwards and "kill" is gone.
  actions["Action[0]"]["Message"] = "open";
  actions["Action[0]"]["Response"]["QebEventDef"]["m_fGravityMultiplier"] = 3.0;
  value["WS_RSGNodeQEBObject"]["m_bCollidable"] = true;
  WS_RSGNodeQEBObject read;
  ASSERT_TRUE(read.SerialiserIn(value));
  EXPECT_TRUE(read.HasResponse(WS_MessageHash("open")));
  EXPECT_FALSE(read.HasResponse(WS_MessageHash("kill")));
  EXPECT_EQ(read.GetActions().begin()->second.m_fGravityMultiplier, 3.0f);
  EXPECT_TRUE(read.IsCollidable());
}

// --- particles ------------------------------------------------------------------------

TEST(WS_ParticleListTest, ReadsFilesAndDelaysWhateverTheLocale) {
  // German number format has a decimal comma. setlocale returns null where that locale is not
  // installed; the test then runs under the current one, and there is nothing to put back at the
  // end.
  const char* pszLocale = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  std::vector<std::string> files;
  std::vector<uint32_t> delays;
  const std::string strList =
      "// a comment with File = nothing\r\nName = Smoke\r\nFile = smoke.xml\r\nDelay = 0.25\n\nDelay = 1,5\n"
      "Delay = -3\nFile = fire.xml";
  WS_RSGNodeParticle::ParseParticleList(strList.data(), static_cast<uint32_t>(strList.size()), files, delays);
  EXPECT_EQ(files, (std::vector<std::string>{"smoke.xml", "fire.xml"}));
  // Delays are kept in milliseconds, and a point is the decimal sign whatever the locale: 0.25
  // gives 250. Reading "1,5" stops at the comma and gives 1000, and the negative delay becomes 0.
  // Files and delays are separate lists, here two against three, so an index into one need not
  // exist in the other.
  EXPECT_EQ(delays, (std::vector<uint32_t>{250u, 1000u, 0u}));
  if (pszLocale) std::setlocale(LC_NUMERIC, "C");
  // Thirty short names and one of 5000 characters go in. The list stops at 24 files, e0 to e23,
  // and the rest is dropped.
  std::string strLong;
  for (int32_t i = 0; i < 30; ++i) strLong += "File = e" + std::to_string(i) + ".xml\n";
  strLong += "File = " + std::string(5000, 'x') + "\n";
  WS_RSGNodeParticle::ParseParticleList(strLong.data(), static_cast<uint32_t>(strLong.size()), files, delays);
  ASSERT_EQ(files.size(), 24u);
  EXPECT_EQ(files.back(), "e23.xml");
  const std::string strOnlyComments = "// x\nName = y\n";
  // The vector still holds 24 names from the call before. That it comes back empty shows that the
  // parser clears its output even when the text names no file.
  WS_RSGNodeParticle::ParseParticleList(strOnlyComments.data(), static_cast<uint32_t>(strOnlyComments.size()), files,
                                        delays);
  EXPECT_TRUE(files.empty());
}

// An effect file of the particle library: a point that emits 60 particles
// a second for ever.
const char* const kNodeKindsEffect =
    "<?xml version='1.0' ?>\n<qebArchive><qebObjects><XBasicEmitter id='id-0'>"
    "<MaxParticles>20</MaxParticles><LifeSpan>-1</LifeSpan><Rate>60</Rate><InitialEnergy>5</InitialEnergy>"
    "<InitialSize>2</InitialSize><InitialAlpha>1</InitialAlpha><FinalSpeedFactor>1</FinalSpeedFactor>"
    "</XBasicEmitter></qebObjects></qebArchive>\n";

// Gives the tests real list and effect files in a temporary folder, a file system that finds them
// there, and a particle service to run the emitters. The library has to be started before the
// world and the service use it.
class WS_RSGNodeParticleTest : public WS_RSGNodeKindsTest {
 protected:
  void SetUp() override {
    StartParticleLibraryOnce();
    WS_RSGNodeKindsTest::SetUp();
    folder = std::filesystem::temp_directory_path() /
             ("zarns-ws-particles-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "idle.txt") << "Name = Idle\nFile = glow.xml\nFile = sparks.xml\nDelay = 0.5\n";
    std::ofstream(folder / "burst.txt") << "File = burst.xml\n";
    for (const char* pszEffect : {"glow.xml", "sparks.xml", "burst.xml"}) std::ofstream(folder / pszEffect) << kNodeKindsEffect;
    pOld = QebGetDefaultFileSystem();
    // The test holds a reference of its own to the old file system, because TearDown needs it
    // again after another one has taken its place as the default.
    pOld->AddRef();
    pRoot = XMultiStorage::Create();
    pRoot->AddRef();
    pRoot->AddStorage(pOld);
    // The alias leads to the temporary folder, so the nodes can name their lists plainly, as in
    // "idle.txt". The old file system is added as a storage too, so paths outside the alias can
    // still be found.
    pRoot->AddAlias("particles", (folder.string() + "/").c_str(), pOld);
    QebSetDefaultFileSystem(pRoot);
    pService = new ParticleService;
  }
  void TearDown() override {
    // The service goes first, while the files and the world are still there. The old file system
    // is made the default again before pRoot is released, so the default does not point at a freed
    // object, and the folder is removed once nothing reads from it.
    pService = nullptr;
    QebSetDefaultFileSystem(pOld);
    pOld->Release();
    pRoot->Release();
    std::filesystem::remove_all(folder);
    WS_RSGNodeKindsTest::TearDown();
  }
  // One quarter-second frame of the particle service.
  void Frame() {
    // The service runs on this time and not on s_fNodeKindsTime, which stays at 0 in the particle
    // tests. A node update and a service frame are therefore separate steps: Settle switches
    // emitters and Frame lets them emit.
    fTime += 0.25f;
    pService->LogicalUpdate(fTime);
    pService->Update(pService->GetClock());
  }
  static std::vector<float> Place(XEmitterEntity* p) {
    float af[3];
    p->GetPosition(af);
    return {af[0], af[1]};
  }
  std::filesystem::path folder;
  IXStorage* pOld = nullptr;
  XMultiStorage* pRoot = nullptr;
  QebPtr<ParticleService> pService;
  float fTime = 0.0f;
};

TEST_F(WS_RSGNodeParticleTest, ATierTwoNodeRunsItsIdleUntilUnderWaterAndStillAnswers) {
  WS_RSGNodeParticle node;
  node.SetTier(WS_TIER_MID);
  node.SetPosition2D(10.0f, 20.0f);
  node.GetIdleParticleEvent().m_Filename = "idle.txt";
  node.AddResponse(WS_MessageHash("burst"));
  // The response keeps its list under the hash of the message name, the same key that AddResponse
  // used. "other", added below, is a message without such an entry.
  node.GetParticleActions()[WS_MessageHash("burst")].m_Filename = "burst.txt";
  node.AddRTMessage(Message("burst"));
  node.AddRTMessage(Message("other"));
  // Reads both lists and makes the emitters in advance: two for the idle and one for the burst,
  // three in the service. They all stay off until an update or a message switches them on.
  node.PrepareRuntime();
  // Three emitters of the service, each from its own clone, drawn in the
  // front particle pass; the list's delay is kept.
  const WS_ParticleEventDef& idle = node.GetIdleParticleEvent();
  ASSERT_EQ(idle.m_Emitters.size(), 2u);
  const auto& emitters = node.GetParticleActions()[WS_MessageHash("burst")].m_Emitters;
  ASSERT_EQ(emitters.size(), 1u);
  EXPECT_EQ(pService->GetActiveCount(), 3);
  EXPECT_EQ(idle.m_Effects.size(), 2u);
  EXPECT_NE(idle.m_Emitters[0]->GetDefinition(), idle.m_Effects[0].Get()) << "the service runs a clone";
  EXPECT_EQ(idle.m_Emitters[0]->GetDefinition()->m_EmitterStaysAliveWhenExpired, 1u);
  for (XEmitterEntity* p : {idle.m_Emitters[0].Get(), idle.m_Emitters[1].Get(), emitters[0].Get()}) {
    EXPECT_EQ(p->GetLayer(), "FWDP_Transparent:ParticlesFront");
    EXPECT_FALSE(p->IsActive());
  }
  // One delay for two files: 0.5 in the list is kept as 500 milliseconds and is not repeated for
  // the second effect.
  EXPECT_EQ(idle.m_Delays, std::vector<uint32_t>{500u});
  EXPECT_TRUE(idle.m_bLoaded);
  pWorld->GetRunTimeSceneGraph()->m_Wind[0] = 0.5f;
  Settle(node);
  Frame();
  EXPECT_TRUE(idle.m_Emitters[0]->IsActive());
  EXPECT_EQ(Place(idle.m_Emitters[1].Get()), (std::vector<float>{10.0f, 20.0f}));
  // The graph's wind of 0.5 reaches the running definition multiplied by 100.
  EXPECT_EQ(idle.m_Emitters[0]->GetDefinition()->m_WindVector[0], 50.0f);
  // 60 x 0.25 = 15, which stays below the effect's MaxParticles of 20, so the count shows the rate
  // and not the limit.
  EXPECT_EQ(idle.m_Emitters[0]->GetParticleCount(), 15) << "60 a second for a quarter second";
  EXPECT_FALSE(emitters[0]->IsActive());
  EXPECT_EQ(emitters[0]->GetParticleCount(), 0);
  // The node stands at height 20, so a level of 100 puts it under water. The next update destroys
  // it and switches its idle off.
  pWorld->GetWaterGeomManager().m_fWaterLevel = 100.0f;
  Settle(node);
  Frame();
  EXPECT_TRUE(node.IsDestroyed());
  EXPECT_FALSE(idle.m_Emitters[0]->IsActive());
  // Had the emitter gone on, this second frame would have filled it up to its limit of 20. The
  // unchanged 15 shows that it stopped emitting, while the particles already out were not removed.
  EXPECT_EQ(idle.m_Emitters[0]->GetParticleCount(), 15) << "switched off, its particles live on";
  // A destroyed trigger tests no probe; a response still answers a message
  // that reaches it.
  node.OnRTMessage(Message("other"));
  EXPECT_FALSE(emitters[0]->IsActive());
  // The message is delivered by hand because the destroyed node no longer finds it by a probe. The
  // answer also moves the burst emitter to the node, as the place check below shows.
  node.OnRTMessage(Message("burst"));
  EXPECT_TRUE(emitters[0]->IsActive());
  EXPECT_EQ(Place(emitters[0].Get()), (std::vector<float>{10.0f, 20.0f}));
  Frame();
  EXPECT_EQ(emitters[0]->GetParticleCount(), 15);
  // Reset lets the emitters go: off, cleared and finished, and the service
  // drops them.
  node.ResetToDefaults();
  Frame();
  Frame();
  EXPECT_EQ(pService->GetActiveCount(), 0);
}

// An effect whose particles could not live (no energy) is refused when
// loaded and makes no emitter; its neighbour in the list still does.
TEST_F(WS_RSGNodeParticleTest, AnEffectThatCannotRunIsRefusedAndItsNeighbourStillRuns) {
  std::string strDead = kNodeKindsEffect;
  // 17 is the length of the text looked for, "<InitialEnergy>5<". The replacement ends with the
  // same bracket, so the closing tag stays whole and only the value changes.
  strDead.replace(strDead.find("<InitialEnergy>5<"), 17, "<InitialEnergy>0<");
  std::ofstream(folder / "dead.xml") << strDead;
  std::ofstream(folder / "mixed.txt") << "File = dead.xml\nFile = glow.xml\n";
  WS_RSGNodeParticle node;
  node.GetIdleParticleEvent().m_Filename = "mixed.txt";
  // The capture must exist before PrepareRuntime, since the bad effect is reported while the list
  // is being loaded.
  QebAssertCapture capture;
  node.PrepareRuntime();
  EXPECT_TRUE(capture.HasExpression("Initial energy is zero!"));
  EXPECT_EQ(node.GetIdleParticleEvent().m_Emitters.size(), 1u);
  EXPECT_EQ(pService->GetActiveCount(), 1);
}

TEST_F(WS_RSGNodeParticleTest, AnEffectFileThatIsNoEmitterDefinitionMakesNoEmitter) {
  // One usable effect, one file that does not exist and one, written on the next line, that is no
  // archive. Both bad entries are passed over without ending the list.
  std::ofstream(folder / "mixed.txt") << "File = glow.xml\nFile = missing.xml\nFile = notes.txt\n";
  std::ofstream(folder / "notes.txt") << "not an object archive";
  WS_RSGNodeParticle node;
  node.SetTier(WS_TIER_FG);
  node.GetIdleParticleEvent().m_Filename = "mixed.txt";
  QebAssertCapture reports;
  node.PrepareRuntime();
  EXPECT_EQ(node.GetIdleParticleEvent().m_Emitters.size(), 1u);
  EXPECT_TRUE(reports.HasExpression("Could not load in the XML file"));
  // Loaded means that the list has been worked through, not that each effect in it gave an
  // emitter. Code that needs emitters has to look at m_Emitters.
  EXPECT_TRUE(node.GetIdleParticleEvent().m_bLoaded);
  // The tier picks the particle pass: the foreground goes to the additive one, whereas the middle
  // tier in the first particle test goes to the front one.
  EXPECT_EQ(node.GetIdleParticleEvent().m_Emitters[0]->GetLayer(), "FWDP_Transparent:ParticlesAdditive");
}

TEST_F(WS_RSGNodeParticleTest, ActionsAreKeyedByNameOrByHashWhenTheNameIsNull) {
  WS_RSGNodeParticle node;
  // The response is added by its bare hash, so no message name is known for it and the saved hash
  // is what identifies it.
  node.AddResponse(77u);
  node.GetParticleActions()[77u].m_Filename = "burst.txt";
  Json::Value value;
  ASSERT_TRUE(node.SerialiserOut(value));
  Json::Value& action = value["WS_RSGNodeParticle"]["m_ParticleActions"]["Action[0]"];
  EXPECT_EQ(action["MessageHash"].asUInt(), 77u);
  // The text "NULL" stands for a missing name, and the reader then falls back on MessageHash.
  action["Message"] = "NULL";
  WS_RSGNodeParticle read;
  ASSERT_TRUE(read.SerialiserIn(value));
  EXPECT_TRUE(read.HasResponse(77u));
  // Now a real name stands beside the old hash of 77. The name wins, and reading into the same
  // node again replaces the earlier actions, so 77 is no longer answered.
  action["Message"] = "boom";
  ASSERT_TRUE(read.SerialiserIn(value));
  EXPECT_TRUE(read.HasResponse(WS_MessageHash("boom")));
  EXPECT_FALSE(read.HasResponse(77u));
  EXPECT_EQ(read.GetParticleActions().begin()->second.m_Filename, "burst.txt");
}

// --- sound ----------------------------------------------------------------------------

using NodeKindsSound = soundtest::RecordedSound;

class WS_RSGNodeSoundTest : public WS_RSGNodeKindsTest {
 protected:
  void SetUp() override {
    WS_RSGNodeKindsTest::SetUp();
    // The recorded names are static and would otherwise carry over from the test before.
    NodeKindsSound::names.clear();
    pAudio = new XAudioManager;
    XAudioManager::c_pTheInstance = pAudio.Get();
    // Makes the manager get its sounds from the recorder, so the tests can see which sounds were
    // asked for and can decide when one has finished.
    XAudioManager::SetEventSource(&NodeKindsSound::Make);
  }
  void TearDown() override {
    // The source and the instance pointer are cleared before the manager is let go, so nothing can
    // reach it through them while it goes or afterwards.
    XAudioManager::SetEventSource(nullptr);
    XAudioManager::c_pTheInstance = nullptr;
    pAudio = nullptr;
    WS_RSGNodeKindsTest::TearDown();
  }
  QebPtr<XAudioManager> pAudio;
};

TEST_F(WS_RSGNodeSoundTest, TheIdleSoundRestartsUntilDestroyedAndResponsesPlayOnce) {
  WS_RSGNodeSound node;
  node.SetPosition2D(30.0f, 40.0f);
  node.GetIdleSoundEvent().m_soundName = "wind";
  node.GetIdleSoundEvent().m_PadIndex = 2;
  node.SetResponseSoundName(WS_MessageHash("bell"), "bell");
  node.AddRTMessage(Message("bell"));
  node.AddRTMessage(Message("mute", true));
  node.PrepareRuntime();
  Settle(node);  // makes the idle instance
  ASSERT_EQ(NodeKindsSound::made.size(), 1u);
  NodeKindsSound* pIdle = NodeKindsSound::made[0];
  EXPECT_FALSE(pIdle->bPlaying);
  // Making and starting take two updates: the first only creates the idle sound and the second
  // places and starts it. The pad index is handed over as the start argument.
  Settle(node);
  EXPECT_TRUE(pIdle->bPlaying);
  EXPECT_EQ(pIdle->iStartArgument, 2);
  EXPECT_EQ(pIdle->afPosition[1], 40.0f);
  // The recorder does not end by itself, so the test ends it. The next update finds the idle
  // silent and starts the same instance again. That is why "wind" appears once in the names at the
  // end although it was started twice.
  pIdle->bPlaying = false;  // it finished
  Settle(node);
  EXPECT_EQ(pIdle->iStarts, 2);
  const WS_TriggerProbe probe{30, 40, 10, 0, 0, 0, 0, 0, 0, 0, WS_PROBE_CIRCLE, 0};
  EXPECT_TRUE(node.CheckProbe(probe));
  ASSERT_EQ(NodeKindsSound::made.size(), 2u);
  EXPECT_TRUE(NodeKindsSound::made[1]->bPlaying);
  // No pad index was set for the bell, and -1 stands for none.
  EXPECT_EQ(NodeKindsSound::made[1]->iStartArgument, -1);
  // "mute" has no response: nothing plays and the trigger is not destroyed.
  node.OnRTMessage(Message("mute", true));
  EXPECT_FALSE(node.IsDestroyed());
  // Destroying the node does not itself silence the idle; the update that follows stops it.
  node.SetDestroyed(true);
  Settle(node);
  EXPECT_FALSE(pIdle->bPlaying);
  EXPECT_EQ(NodeKindsSound::names, (std::vector<std::string>{"wind", "bell"}));
}

TEST_F(WS_RSGNodeSoundTest, AnEmptyIdleAsksForNothingAndAnUnknownOneRetries) {
  WS_RSGNodeSound quiet;
  Settle(quiet);
  EXPECT_TRUE(NodeKindsSound::names.empty());
  WS_RSGNodeSound unknown;
  unknown.GetIdleSoundEvent().m_soundName = "unknown";
  Settle(unknown);
  Settle(unknown);
  // A sound that could not be made is asked for again at each update, so two updates leave two
  // requests. An empty name, as in the quiet node, is never asked for.
  EXPECT_EQ(NodeKindsSound::names.size(), 2u);
  Json::Value value;
  // Setting a pad index for hash 5, which has no response yet, creates the entry. It is then saved
  // as the first action.
  unknown.SetResponsePadIndex(5u, 3);
  ASSERT_TRUE(unknown.SerialiserOut(value));
  Json::Value& def = value["WS_RSGNodeSound"]["m_SoundActions"]["Action[0]"]["Response"]["SoundEventDef"];
  EXPECT_EQ(def["m_PadIndex"].asInt(), 3);
  // Data without the pad index must still load; the field then gets its default of -1.
  def.removeMember("m_PadIndex");
  WS_RSGNodeSound read;
  ASSERT_TRUE(read.SerialiserIn(value));
  EXPECT_EQ(read.GetSoundActions().at(5u).m_PadIndex, -1);
  EXPECT_EQ(read.GetIdleSoundEvent().m_soundName, "unknown");
}

}  // namespace

// --- engine-object animations ---------------------------------------------------------

#include "qeb/xrm/SceneLayer.h"
#include "tests/game/render/BaseMeshTestMesh.h"
#include "tests/qeb/xrm/XrmBundleTestSupport.h"
#include "tests/qeb/xrm/XrmTestKind.h"
#include "common/worldsystem/WS_Baker.h"
#include "common/worldsystem/WS_BuildingManager.h"
#include "qeb/xs/XData.h"
#include "qeb/xs/XPsShaderInstance.h"
#include "qeb/xs/XSearchAction.h"
#include "qeb/xs/XShader.h"
#include "qeb/xs/XUniform.h"

namespace {

// A world with a started resource manager holding the mesh "Lamp" (clips
// "Walk" 1.5 s, "Jump" 0.5 s, "Base" 1 s) and the game's mid-ground layer;
// the mesh pool holds uMeshes instances (0: no instance can be made).
class WS_RSGNodeObjectAnimTest : public WS_RSGNodeKindsTest {
 protected:
  // Members go in reverse order, so the mesh reference is given up while the resource manager in
  // the scope still exists. Objects under test are declared after a Manager for the same reason.
  struct Manager {
    explicit Manager(uint32_t uMeshes) {
      xrmbundletest::StartClasses();
      XGraphicalResourceManager::RegisterKindPool(kRDT_Mesh, &XMeshDescriptor::GetPool());
      // The mesh pool and its limit are set before Start. The layer is added and the mesh
      // registered after it, but before any object is prepared.
      scope.pGrm->SetMaxInstances(kRDT_Mesh, uMeshes);
      scope.Start();
      auto* pLayer = new SceneLayer;
      pLayer->SetName("FWDP_Transparent:WS_RenderGeometry_GameMID");
      scope.pScript->AddLayer(pLayer);
      scope.pScript->RenumberLayers();
      pMesh = BaseMeshTestClipMesh("Lamp");
      scope.pGrm->RegisterDescriptor(pMesh);
    }
    xrmtest::GrmTestScope scope;
    QebPtr<XMeshDescriptor> pMesh;
  };

  // Maps "open" to the clip Walk and "kill" to Jump, with Base as the idle. It has to run before
  // PrepareRuntime, which needs the file name to find the mesh. The response is added first, so
  // that FindResponse has an entry to return.
  static void Configure(WS_RSGNodeQEBObject& object) {
    object.SetFilename("Lamp");
    object.SetTier(WS_TIER_MID);
    object.GetIdleAnimation().m_QEBAnimationName = "Base";
    for (const auto& [pszMessage, pszAnim] : {std::pair{"open", "Walk"}, std::pair{"kill", "Jump"}}) {
      object.AddResponse(WS_MessageHash(pszMessage));
      object.FindResponse(WS_MessageHash(pszMessage))->m_QEBAnimationName = pszAnim;
    }
  }

  // What one update left behind. The default comparison is exact, also for the time, so two runs
  // agree only if their times are equal to the last bit.
  struct Tick {
    int32_t iCurrent;
    float fTime;
    bool bDestroyed;
    bool operator==(const Tick&) const = default;
  };

  // Messages at fixed ticks, 64 updates a second (exact steps).
  std::vector<Tick> Run(WS_RSGNodeQEBObject& object, std::vector<float>* pWalkWeights) {
    std::vector<Tick> ticks;
    for (int t = 0; t <= 170; ++t) {
      // 1/64 is exact in a float, so the times add up without rounding and the results can be
      // tested for equality at a given tick.
      s_fNodeKindsTime = static_cast<float>(t) / 64.0f;
      // Messages come before the update of the same tick, so that tick already counts as played
      // time.
      if (t == 10 || t == 40) object.OnRTMessage(Message("open"));  // the second does not restart it
      if (t == 130) object.OnRTMessage(Message("kill", true));
      Settle(object);
      ticks.push_back({object.GetCurrentAnimation(), object.GetAnimationTime(), object.IsDestroyed()});
      if (pWalkWeights && object.GetInstance())
        pWalkWeights->push_back(static_cast<XMeshInstance*>(object.GetInstance())
                                    ->GetAnimationWeight(static_cast<uint32_t>(object.FindAnimation("Walk"))));
    }
    return ticks;
  }
};

TEST_F(WS_RSGNodeObjectAnimTest, ResponsesPlayToTheirDescriptorLengthWhetherOrNotAnInstanceShowsThem) {
  std::vector<Tick> drawn;
  std::vector<float> walkWeights;
  int32_t iWalk = -1;
  int32_t iJump = -1;
  {
    Manager m(2);
    WS_RSGNodeQEBObject object;
    Configure(object);
    object.PrepareRuntime();
    ASSERT_TRUE(object.IsValidState());
    ASSERT_NE(object.GetInstance(), nullptr);
    EXPECT_EQ(object.GetAnimationCount(), 3u);
    iWalk = object.FindAnimation("Walk");
    iJump = object.FindAnimation("Jump");
    ASSERT_TRUE(iWalk >= 0 && iJump >= 0);
    EXPECT_EQ(object.GetAnimationName(static_cast<uint32_t>(iWalk)), "Walk");
    drawn = Run(object, &walkWeights);
    EXPECT_TRUE(object.IsDestroyed());
    EXPECT_FALSE(object.GetInstance()->IsVisible()) << "destroyed: hidden";
    // The instance goes back while the manager that lent it is still there.
    object.ReleaseInstance();
  }
  std::vector<Tick> undrawn;
  {
    // A pool of 0 gives the object no instance. It still has to play, taking the clip lengths from
    // the mesh descriptor. The clock starts from 0 again for this second object.
    Manager m(0);
    WS_RSGNodeQEBObject object;
    Configure(object);
    QebAssertCapture asserts;  // the empty pool is reported
    object.PrepareRuntime();
    EXPECT_EQ(object.GetInstance(), nullptr);
    undrawn = Run(object, nullptr);
  }
  EXPECT_EQ(drawn, undrawn) << "what plays is logical";

  // Idle (Base) until the response at tick 10; Walk is 1.5 s long, so it
  // ends 96 ticks later although a second "open" came at tick 40.
  EXPECT_EQ(drawn[5].iCurrent, -1);
  EXPECT_EQ(drawn[10].iCurrent, iWalk);
  EXPECT_EQ(drawn[105].iCurrent, iWalk);
  EXPECT_EQ(drawn[106].iCurrent, -1);
  // The update at tick 10 already adds one step, so at tick 73 the time is 64/64 = 1 s. At tick
  // 105 it is 96/64 = 1.5 s, the length of Walk, and the clip is still current. It is let go one
  // tick later: a clip ends when its time passes its length, not when it reaches it.
  EXPECT_EQ(drawn[73].fTime, 1.0f);
  // One weight is stored per tick while an instance exists. Equal sizes make the index into the
  // weights the same tick as the index into drawn.
  ASSERT_EQ(walkWeights.size(), drawn.size());
  EXPECT_EQ(walkWeights[73], 1.0f);
  EXPECT_EQ(walkWeights[110], 0.0f);
  // The destroying response plays Jump (0.5 s) to its end, then destroys.
  EXPECT_EQ(drawn[130].iCurrent, iJump);
  // Jump starts at tick 130 and has played 32/64 = 0.5 s at tick 161. The destruction waits for
  // the next update, which ends the clip and destroys the object together.
  EXPECT_FALSE(drawn[161].bDestroyed);
  EXPECT_EQ(drawn[161].iCurrent, iJump);
  EXPECT_TRUE(drawn[162].bDestroyed);
  EXPECT_EQ(drawn[162].iCurrent, -1);
}

TEST_F(WS_RSGNodeObjectAnimTest, NamedAnimationsAndAResetBringTheIdleBack) {
  Manager m(2);
  WS_RSGNodeQEBObject object;
  Configure(object);
  object.PrepareRuntime();
  Settle(object);
  const int32_t iJump = object.FindAnimation("Jump");
  ASSERT_GE(iJump, 0);
  // An unknown name gives -1, and the length of -1 is 0, so the two calls can be chained without a
  // check between them.
  EXPECT_EQ(object.FindAnimation("Nope"), -1);
  EXPECT_EQ(object.GetAnimationLength(object.FindAnimation("Walk")), 1.5f);
  EXPECT_EQ(object.GetAnimationLength(-1), 0.0f);
  object.PlayNamedAnimation("Jump", true);
  EXPECT_EQ(object.GetCurrentAnimation(), iJump);
  EXPECT_TRUE(object.IsLoopingAnimation());
  s_fNodeKindsTime = 0.25f;
  Settle(object);
  EXPECT_FALSE(object.IsNamedAnimationFinished("Jump"));
  s_fNodeKindsTime = 0.75f;
  Settle(object);
  EXPECT_EQ(object.GetCurrentAnimation(), iJump);
  // At 0.75 s the looping clip is past its 0.5 s and has begun again. Finished therefore means
  // played through at least once, while the clip may still be the current one.
  EXPECT_TRUE(object.IsNamedAnimationFinished("Jump")) << "0.5 s played";
  object.StopCurrentAnimation();
  EXPECT_EQ(object.GetCurrentAnimation(), -1);
  EXPECT_FALSE(object.IsNamedAnimationFinished(""));

  object.OnRTMessage(Message("kill", true));
  // The updates run from 1 s to 1.98 s, enough for the 0.5 s of Jump to end and for the
  // destruction that waits for it.
  for (int t = 0; t < 60; ++t) {
    s_fNodeKindsTime = 1.0f + static_cast<float>(t) / 60.0f;
    Settle(object);
  }
  ASSERT_TRUE(object.IsDestroyed());
  EXPECT_FALSE(object.GetInstance()->IsVisible());
  // A reset makes the idle current: it plays once, then the object idles,
  // shown again.
  object.ResetRuntime();
  EXPECT_FALSE(object.IsDestroyed());
  EXPECT_EQ(object.GetIdleAnimationIndex(), object.FindAnimation("Base"));
  EXPECT_EQ(object.GetCurrentAnimation(), object.GetIdleAnimationIndex());
  // Base lasts 1 s. The last update before the reset was at 1.983 s and the last one here is at
  // 2.984 s, just over a second later. Fewer steps would leave the idle clip still current.
  for (int t = 0; t < 64; ++t) {
    s_fNodeKindsTime = 2.0f + static_cast<float>(t) / 64.0f;
    Settle(object);
  }
  EXPECT_FALSE(object.IsDestroyed());
  EXPECT_EQ(object.GetCurrentAnimation(), -1);
  EXPECT_TRUE(object.GetInstance()->IsVisible());
  object.ReleaseInstance();
}

// --- building fade uniforms ------------------------------------------------------------

// Appends the item to the owner's reference list at the offset; the list
// takes its own reference and the caller's is given up.
void AppendToList(XContainer* pOwner, size_t uOffset, XContainer* pItem) {
  XMFImpl::AppendInterface(pOwner, uOffset, static_cast<IXSerializable*>(pItem));
  pItem->Release();
}

XShape* FadeTestShape(XContainer* pShader) {
  XShape* pShape = XSNewContainer<XShape>();
  pShape->m_pShader = pShader;  // the shape keeps the creation reference
  return pShape;
}

// A platform shader of that name whose colour uniform is "BuildingfadeColor".
XPsShaderInstance* FadeTestPsShader(const char* pszName) {
  // The shader is returned with its creation reference, which FadeTestShape then stores in the
  // shape. The instance that binds the uniform belongs to the shader's list after AppendToList.
  auto* pShader = XSNewContainer<XPsShaderInstance>();
  pShader->m_Name = pszName;
  auto* pUniform = XSNewContainer<XUniformVector4f>();
  pUniform->m_Name = "BuildingfadeColor";
  auto* pBound = XSNewContainer<XUniformInstance>();
  pBound->m_Contents = pUniform;  // the instance keeps the creation reference
  AppendToList(pShader, QEB_FIELD_OFFSET(XPsShaderInstance, m_Uniforms), pBound);
  return pShader;
}

// An engine shader of that name with the colour as a named attribute.
XSlShaderInstance* FadeTestSlShader(const char* pszName) {
  auto* pShader = XSNewContainer<XSlShaderInstance>();
  pShader->m_Name = pszName;
  auto* pAttribute = XSNewContainer<XNamedAttribute>();
  pAttribute->m_Name = "BuildingfadeColor";
  // The attribute keeps the creation reference of its data, so there is nothing to release here.
  pAttribute->m_pData = XSNewContainer<XDataVector4f>();
  AppendToList(pShader, QEB_FIELD_OFFSET(XSlShaderInstance, m_Attributes), pAttribute);
  return pShader;
}

// A mesh of three shapes: the first base name's shader, its numbered
// shader 3 (an engine shader), and the second base name's shader, which is
// not used when the first is found.
QebPtr<XMeshDescriptor> FadeTestMesh(const char* pszName) {
  QebPtr<XGraphSet> pSet = new XGraphSet();
  XGroup* pBody = XSNewContainer<XGroup>();
  for (XContainer* pShader : {static_cast<XContainer*>(FadeTestPsShader("UI_Trans_Emis_PQX")),
                              static_cast<XContainer*>(FadeTestSlShader("UI_Trans_Emis_PQX3")),
                              static_cast<XContainer*>(FadeTestPsShader("UI_Trans_Emiss_Tinted"))})
    AppendToList(pBody, QEB_FIELD_OFFSET(XInteriorNode, m_Children), FadeTestShape(pShader));
  pSet->AddGraph(&GUID_MeshRootNode, static_cast<IXSerializable*>(static_cast<XContainer*>(pBody)), pszName);
  // The set holds its own reference to the root, so the one from the creation is given up.
  pBody->Release();
  QebPtr<XMeshDescriptor> pMesh = new XMeshDescriptor();
  pMesh->SetResourceId(pszName);
  pMesh->SetGraphSet(pSet);
  pMesh->CopyFrom(pMesh);
  return pMesh;
}

// A platform shader's uniform holds its value itself, while an engine shader's attribute points to
// separate data. Anything that is not the first kind is taken for the second without a check, so
// pass nothing else. The reference leads into the uniform and is valid as long as that lives.
const XVector4f& FadeUniformValue(XContainer* pUniform) {
  if (pUniform->GetClass()->IsKindOf(&XUniformVector4f::c_class)) return static_cast<XUniformVector4f*>(pUniform)->m_Value;
  return static_cast<XDataVector4f*>(static_cast<XNamedAttribute*>(pUniform)->m_pData)->m_Value;
}

// A foreground object standing in building 2 writes that building's fade
// into the "BuildingfadeColor" uniforms of its instance's fade shaders, on
// all four channels, every update.
TEST_F(WS_RSGNodeObjectAnimTest, AForegroundObjectWritesItsBuildingsFadeIntoItsShaders) {
  xrmbundletest::StartClasses();
  XGraphicalResourceManager::RegisterKindPool(kRDT_Mesh, &XMeshDescriptor::GetPool());
  xrmtest::GrmTestScope scope;
  scope.pGrm->SetMaxInstances(kRDT_Mesh, 2);
  scope.Start();
  auto* pLayer = new SceneLayer;
  pLayer->SetName("FWDP_Transparent:WS_RenderGeometry_GameFG");
  scope.pScript->AddLayer(pLayer);
  scope.pScript->RenumberLayers();
  QebPtr<XMeshDescriptor> pMesh = FadeTestMesh("Shopfront");
  scope.pGrm->RegisterDescriptor(pMesh);

  // Building 2 is baked at world (100, 20), the place where the object is put below.
  pWorld->GetBaker()->GetStates().SetCell(4096 + 100, 2048 + 20, true, false, 2);
  WS_BuildingManager& buildings = pWorld->GetBuildingManager();
  ASSERT_EQ(buildings.Add(2), 2);
  buildings.Get(2)->m_fFade = 0.375f;

  WS_RSGNodeQEBObject object;
  object.SetFilename("Shopfront");
  object.SetTier(WS_TIER_FG);
  object.SetPosition2D(100.0f, 20.0f);
  object.PrepareRuntime();
  ASSERT_NE(object.GetInstance(), nullptr);
  auto* pRoot = static_cast<XMeshInstance*>(object.GetInstance())->GetRootGroup();
  // The uniforms are those of the shaders in the instance's own scene.
  XContainer* pFirst = XSearchAction::FindNamed(pRoot, "UI_Trans_Emis_PQX");
  ASSERT_NE(pFirst, nullptr);
  ASSERT_EQ(object.GetFadeUniform(),
            QebFindShaderUniform(static_cast<XPsShaderInstance*>(pFirst), "BuildingfadeColor"));
  // Without an argument the accessor gives the uniform of the base shader; with one, those of the
  // numbered shaders. Shader 3 is found in slot 0, and slots without a shader stay null.
  ASSERT_NE(object.GetFadeUniform(0u), nullptr);
  EXPECT_TRUE(object.GetFadeUniform(0u)->GetClass()->IsKindOf(&XNamedAttribute::c_class));
  for (uint32_t i = 1; i < WS_RSGNodeQEBObject::kNumFadeColours; ++i) EXPECT_EQ(object.GetFadeUniform(i), nullptr);
  XContainer* pTinted = XSearchAction::FindNamed(pRoot, "UI_Trans_Emiss_Tinted");
  ASSERT_NE(pTinted, nullptr);
  // Looked up only to show later that nothing was written to it.
  XContainer* pTintedUniform = QebFindShaderUniform(static_cast<XPsShaderInstance*>(pTinted), "BuildingfadeColor");

  Settle(object);
  for (XContainer* pUniform : {object.GetFadeUniform(), object.GetFadeUniform(0u)}) {
    const XVector4f& value = FadeUniformValue(pUniform);
    EXPECT_EQ(value.x, 0.375f);
    EXPECT_EQ(value.y, 0.375f);
    EXPECT_EQ(value.z, 0.375f);
    EXPECT_EQ(value.w, 0.375f);
  }
  EXPECT_EQ(FadeUniformValue(pTintedUniform).x, 0.0f) << "the second base name is not used";
  // The new fade reaches both uniforms with the next update, without preparing the object again.
  buildings.Get(2)->m_fFade = 0.5f;
  Settle(object);
  EXPECT_EQ(FadeUniformValue(object.GetFadeUniform()).w, 0.5f);
  EXPECT_EQ(FadeUniformValue(object.GetFadeUniform(0u)).y, 0.5f);
  object.ReleaseInstance();
  // The uniforms belong to the instance's scene, so the pointers to them must be dropped together
  // with it.
  EXPECT_EQ(object.GetFadeUniform(), nullptr);
}

}  // namespace

// --- engine instances of a graph ----------------------------------------------------

// The world's engine objects and entities get their instances together and
// let them go together: entities only in the world's own graph, engine
// objects first. While editing (run modes 1 and 3), what was let go is back
// in the pool at once, so the instances made again find room; in the game
// it waits for the frame's flush.
TEST_F(WS_RSGNodeObjectAnimTest, AGraphsEngineObjectsAndEntitiesMakeAndLetGoOfTheirInstancesTogether) {
  for (const int32_t iMode : {WS_System::WS_MODE_RUNTIME, WS_System::WS_MODE_BOTH, WS_System::WS_MODE_EDITOR}) {
    SCOPED_TRACE(iMode);
    // Each mode gets a new manager with a full pool of 3, so the counts below start from the same
    // number.
    Manager m(3);
    auto* pLayer = new SceneLayer;
    pLayer->SetName("FWDP_Transparent:WS_LandscapeMID");
    m.scope.pScript->AddLayer(pLayer);
    m.scope.pScript->RenumberLayers();
    // Initialises the world that SetUp made once more, this time in the mode under test.
    ASSERT_TRUE(pWorld->Initialise(iMode, "", false));
    WS_SceneGraph& level = pWorld->GetLevelSceneGraph();
    ASSERT_TRUE(level.Initialise());
    auto* pObject =
        static_cast<WS_RSGNodeQEBObject*>(level.CreateNode(WS_TYPE_NODE_QEB_OBJECT, XID(), XID(), true, true));
    auto* pEntity = static_cast<WS_RSGNodeEntity*>(level.CreateNode(WS_TYPE_NODE_ENTITY, XID(), XID(), true, true));
    ASSERT_TRUE(pObject && pEntity);
    pObject->SetFilename("Lamp");
    pEntity->SetFilename("Lamp");
    pEntity->SetObjectScale({2.0f, 2.0f, 1.0f});
    // An entity in another graph (a prefab's) keeps no instance.
    WS_SceneGraph other;
    ASSERT_TRUE(other.Initialise());
    auto* pElsewhere = static_cast<WS_RSGNodeEntity*>(other.CreateNode(WS_TYPE_NODE_ENTITY, XID(), XID(), true, true));
    ASSERT_NE(pElsewhere, nullptr);
    pElsewhere->SetFilename("Lamp");

    WS_RunTimeSceneGraph* pRuntime = pWorld->GetRunTimeSceneGraph();
    EXPECT_TRUE(pRuntime->CreateRuntimeInstances(&level));
    // The call succeeds although it gives the entity of the other graph nothing: being passed over
    // is no failure.
    EXPECT_TRUE(pRuntime->CreateRuntimeInstances(&other));
    ASSERT_NE(pObject->GetInstance(), nullptr);
    ASSERT_NE(pEntity->GetInstance(), nullptr);
    EXPECT_TRUE(pEntity->IsInstanceBuilt());
    EXPECT_EQ(pEntity->GetInstance()->GetScale().x, 2.0f);
    EXPECT_EQ(pElsewhere->GetInstance(), nullptr);
    // Two of the three were taken, by the object and the entity of the level. The entity in the
    // other graph would have used up the last one.
    EXPECT_EQ(m.scope.pGrm->GetNumFreeInstances(kRDT_Mesh), 1u);

    EXPECT_TRUE(pRuntime->ReleaseRuntimeInstances(&level));
    EXPECT_EQ(pObject->GetInstance(), nullptr);
    EXPECT_EQ(pEntity->GetInstance(), nullptr);
    const bool bEditing = iMode != WS_System::WS_MODE_RUNTIME;
    EXPECT_EQ(m.scope.pGrm->GetNumPendingFrees(), bEditing ? 0u : 2u);
    // While editing, both are back and 3 are free. In the game the two are still pending, so 1 is
    // free until the flush below.
    EXPECT_EQ(m.scope.pGrm->GetNumFreeInstances(kRDT_Mesh), bEditing ? 3u : 1u);
    m.scope.pGrm->FlushPendingFrees();
    // A change of tier builds the shown object again, in the new tier's
    // pass; without an object there is nothing to build.
    pEntity->SetTier(WS_TIER_MID);
    EXPECT_EQ(pEntity->GetInstance(), nullptr);
    pEntity->PrepareRuntime();
    XResourceInstance* pFirst = pEntity->GetInstance();
    ASSERT_NE(pFirst, nullptr);
    // Without this reference the old instance could be freed and the new one made at the same
    // address, and comparing the pointers would then prove nothing.
    pFirst->AddRef();  // kept to tell the rebuilt one from it
    // The tier is the one the entity already has, and the instance is still made anew: setting a
    // tier rebuilds without comparing.
    pEntity->SetTier(WS_TIER_MID);
    EXPECT_NE(pEntity->GetInstance(), nullptr);
    EXPECT_NE(pEntity->GetInstance(), pFirst);
    EXPECT_TRUE(pEntity->IsValidState());
    pFirst->Release();
    // The level belongs to the world and outlives this turn of the loop, while the manager does
    // not. Its nodes have to give up their instances now, and the next mode starts with an empty
    // graph.
    level.Clear();
  }
  // An entity node is never copied.
  WS_RSGNodeEntity entity;
  QebAssertCapture asserts;
  EXPECT_EQ(entity.Clone(), nullptr);
  EXPECT_TRUE(asserts.HasExpression("0 && \"Error : you shouldn't be Cloning an entity node\""));
}

// A prefab lets go of the engine instances of the engine objects inside it,
// also of those inside a prefab placed in it; its texture release keeps
// everything while editing.
TEST_F(WS_RSGNodeObjectAnimTest, APrefabLetsGoOfTheEngineInstancesOfItsOwnNodes) {
  // Three instances are just enough for the object in the prefab, the one in the nested prefab and
  // the one outside.
  Manager m(3);
  WS_SGNodePrefab prefab;
  WS_SceneGraph& local = prefab.GetLocalSceneGraph();
  ASSERT_TRUE(local.Initialise());
  auto* pObject = static_cast<WS_RSGNodeQEBObject*>(local.CreateNode(WS_TYPE_NODE_QEB_OBJECT, XID(), XID(), true, true));
  auto* pNested = static_cast<WS_SGNodePrefab*>(local.CreateNode(WS_TYPE_NODE_PREFAB, XID(), XID(), true, true));
  // The nested prefab's graph is initialised before a node is created in it, as was done for the
  // outer one.
  ASSERT_TRUE(pObject && pNested && pNested->GetLocalSceneGraph().Initialise());
  auto* pDeeper = static_cast<WS_RSGNodeQEBObject*>(
      pNested->GetLocalSceneGraph().CreateNode(WS_TYPE_NODE_QEB_OBJECT, XID(), XID(), true, true));
  ASSERT_NE(pDeeper, nullptr);
  // An engine object of the level, outside the prefab, keeps its instance.
  WS_RSGNodeQEBObject outside;
  for (WS_RSGNodeQEBObject* p : {pObject, pDeeper, &outside}) {
    Configure(*p);
    p->PrepareRuntime();
    ASSERT_NE(p->GetInstance(), nullptr);
  }
  // Releasing textures and releasing engine objects are separate steps: the instance is still
  // there after this call and goes with the next one.
  prefab.ReleaseLocalTextures();
  EXPECT_NE(pObject->GetInstance(), nullptr);
  prefab.ReleaseLocalEngineObjects();
  EXPECT_EQ(pObject->GetInstance(), nullptr);
  // The release goes down into the nested prefab's own graph; emptying just the outer one would
  // leave this instance taken from the pool.
  EXPECT_EQ(pDeeper->GetInstance(), nullptr);
  EXPECT_NE(outside.GetInstance(), nullptr);
  outside.ReleaseInstance();
}
