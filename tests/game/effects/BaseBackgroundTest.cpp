// The level's scenery in the running game: the theme's "Background" names
// the meshes, where they stand, how large they are and which clips they
// play; the meshes are made by the graphical resource manager, play an idle
// clip now and then and the clips of the events they are given.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/worldsystem/WS_System.h"
#include "game/app/GameOptions.h"
#include "game/audio/BaseSound.h"
#include "game/effects/BaseBackground.h"
#include "game/matchspec/MatchSpec.h"
#include "game/render/BaseMesh.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "tests/game/app/GameAppTestSupport.h"
#include "tests/game/render/BaseMeshTestMesh.h"
#include "tests/support/ThemeGroups.h"

namespace {

// The draws the background makes, in order; 500 once they run out.
std::vector<int> g_Draws;
int NextDraw() {
  if (g_Draws.empty()) return 500;
  const int r = g_Draws.front();
  g_Draws.erase(g_Draws.begin());
  return r;
}

class BaseBackgroundTest : public GameAppFixture {
 protected:
  void SetUp() override {
    PrepareRoot("basebackground");
    apptest::WriteFile(m_strRoot + "/Scripts/GameOptions.txt",
                       "GameOptions = { Camera = { ExtraBackgroundOffset = -100.0; } }\n");
    CopyGameSceneScript();
    if (HasFatalFailure()) return;
    ASSERT_EQ(StartApp(""), 0);
    for (QebClass* p :
         {static_cast<QebClass*>(&BaseMesh::c_class), static_cast<QebClass*>(&BaseSound::c_class)})
      if (Qebmo::GetInstance()->FindClass(*p->GetClassId()) == nullptr)
        Qebmo::GetInstance()->RegisterClass(p);
    m_pGrm = QebGetGraphicalResourceManager();
    ASSERT_NE(m_pGrm, nullptr);
    for (const char* pszMesh : {"Pagoda1", "Lantern01"})
      ASSERT_EQ(m_pGrm->RegisterDescriptor(BaseMeshTestClipMesh(pszMesh)), 0);
    WS_System::GetInstance()->GetWorldInfo().m_ThemeName = "Farm";
    m_pThemes = std::make_unique<theme_test::ThemeGroups>();
    MatchSpec::Kill();
    MatchSpec::Initialise();
    MatchSpec::OpenMatch();
    BaseBackground::SetRandomSource(&NextDraw);
    g_Draws.clear();
  }
  void TearDown() override {
    if (m_pBackground != nullptr) {
      for (uint32_t i = 0; i < m_pBackground->GetMeshCount(); ++i)
        if (BaseMesh* pMesh = m_pBackground->GetMeshRecord(i).m_pMesh.Get()) pMesh->ReleaseGraphics();
      if (m_bRooted) TaskMan::GetInstance()->RemoveRoot();
      m_pBackground = nullptr;
    }
    m_pThemes.reset();
    if (m_pGrm != nullptr) m_pGrm->FlushPendingFrees();
    BaseBackground::SetRandomSource(nullptr);
    MatchSpec::Kill();
    WS_System::DestroyInstance();
    GameAppFixture::TearDown();
  }
  // A mesh entry with all six place and size keys.
  static QebScript::Datum* AddMesh(QebScript::Datum* pBackground, const char* pszEntry, const char* pszMesh,
                                   const char* pszScene, float fX) {
    QebScript::Datum* pMesh = pBackground->Insert(pszEntry, "");
    pMesh->Insert("Mesh", pszMesh);
    pMesh->Insert("Scene", pszScene);
    pMesh->Insert("Locator", "");
    QebScript::Datum* pOffset = pMesh->Insert("Offset", "");
    QebScript::InsertFloat(pOffset, "x", fX);
    QebScript::InsertFloat(pOffset, "y", 20.0f);
    QebScript::InsertFloat(pOffset, "z", -30.0f);
    QebScript::Datum* pScale = pMesh->Insert("Scale", "");
    QebScript::InsertFloat(pScale, "x", 2.0f);
    QebScript::InsertFloat(pScale, "y", 3.0f);
    QebScript::InsertFloat(pScale, "z", 4.0f);
    return pMesh;
  }
  // An animation entry; kOmit leaves a key out.
  static constexpr int kOmit = -999;
  static void AddAnim(QebScript::Datum* pMesh, const char* pszEntry, const char* pszName,
                      const char* pszSound, int iState, int iEvent, int iInterruptible) {
    QebScript::Datum* pAnim = pMesh->Insert(pszEntry, "");
    pAnim->Insert("Name", pszName);
    if (pszSound != nullptr) QebScript::InsertText(pAnim, "SoundName", pszSound);
    if (iState != kOmit) QebScript::InsertNumber(pAnim, "State", static_cast<uint32_t>(iState));
    if (iEvent != kOmit) QebScript::InsertNumber(pAnim, "EventCode", static_cast<uint32_t>(iEvent));
    if (iInterruptible != kOmit) QebScript::InsertBool(pAnim, "Interruptible", iInterruptible != 0);
  }
  // The theme's background: the scene's pagoda with three usable clips of
  // four named (one unknown), an entry without a mesh, a lantern, and an
  // entry past the gap that is never read.
  void MakeTheme() {
    QebScript::Datum* pTheme = m_pThemes->Add("Farm", {});
    QebScript::Datum* pBackground = pTheme->Insert("Background", "");
    QebScript::Datum* pPagoda =
        AddMesh(pBackground, "Mesh1", "Pagoda%d", "BackgroundPass:WS_Background", 10.0f);
    AddAnim(pPagoda, "Animation1", "Walk", "Farm/Creak", 1, 1, 0);
    AddAnim(pPagoda, "Animation2", "Fly", "", 1, 1, kOmit);
    AddAnim(pPagoda, "Animation3", "Jump", "Farm/Gong", 1, 7, 1);
    AddAnim(pPagoda, "Animation4", "Base", nullptr, kOmit, kOmit, kOmit);
    AddAnim(pPagoda, "Animation5", "Walk", nullptr, kOmit, kOmit, kOmit);
    AddMesh(pBackground, "Mesh2", "", "BackgroundPass:WS_Background", 0.0f);
    AddMesh(pBackground, "Mesh3", "Lantern%02u", "FWDP_Transparent:WS_RenderGeometry_GameBG", -50.0f);
    AddMesh(pBackground, "Mesh5", "Pagoda%d", "BackgroundPass:WS_Background", 99.0f);
  }
  // The match's fields not set by the test take their defaults.
  static void CompleteMatch() {
    QebPtr<QebScript::Datum> pRepairs;
    MatchSpec::DebugRepair(pRepairs);
  }
  void StartBackground() {
    CompleteMatch();
    m_pBackground =
        static_cast<BaseBackground*>(static_cast<IXSerializable*>(QebCreateTracked<BaseBackground>()));
    m_pBackground->Initialize();
  }
  // The scenery becomes the game's task tree: the frames update and draw it.
  void Root() {
    TaskMan::GetInstance()->SetRoot(m_pBackground);
    m_bRooted = true;
  }
  // The pagoda's clips run on by logic ticks of their own.
  void Advance(float fSecs) {
    for (int i = 0; i < static_cast<int>(fSecs * 60.0f); ++i) Pagoda().UpdateChannels(true);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) m_pApp->Tick(1.0f / 60.0f);
  }
  BaseMesh& Pagoda() const { return *m_pBackground->GetMeshRecord(0).m_pMesh; }
  int32_t Current() const { return m_pBackground->GetMeshRecord(0).m_Current; }

  QebAssertCapture m_Asserts;
  std::unique_ptr<theme_test::ThemeGroups> m_pThemes;
  bool m_bRooted = false;
  XGraphicalResourceManager* m_pGrm = nullptr;
  QebPtr<BaseBackground> m_pBackground;
};

TEST_F(BaseBackgroundTest, TheThemesBackgroundMeshesStandWhereTheThemeAndTheMatchPutThem) {
  MakeTheme();
  // Index 0 names the first background; a flat scale counts as none.
  MatchSpec::SetBackgroundIndex(0);
  MatchSpec::SetBackgroundScale(XVector2f{0.0f, 2.0f});
  MatchSpec::SetBackgroundOffset(XVector2f{5.0f, -3.0f});
  StartBackground();
  Root();
  // Mesh2 has no mesh and takes no record; the gap after Mesh3 ends the
  // list, so Mesh5 is never read.
  ASSERT_EQ(m_pBackground->GetMeshCount(), 2u);
  const BaseMeshLd& pagoda = Pagoda().GetLogicalData();
  EXPECT_STREQ(pagoda.m_Resource, "Pagoda1");
  EXPECT_STREQ(pagoda.m_Layer, "BackgroundPass:WS_Background");
  EXPECT_FLOAT_EQ(pagoda.m_Position[0], 15.0f);
  EXPECT_FLOAT_EQ(pagoda.m_Position[1], 17.0f);
  EXPECT_FLOAT_EQ(pagoda.m_Position[2], -130.0f);  // the camera's extra offset
  EXPECT_FLOAT_EQ(pagoda.m_Scale[0], 2.0f);
  EXPECT_FLOAT_EQ(pagoda.m_Scale[1], 3.0f);
  EXPECT_FLOAT_EQ(pagoda.m_Scale[2], 4.0f);
  const BaseMeshLd& lantern = m_pBackground->GetMeshRecord(1).m_pMesh->GetLogicalData();
  EXPECT_STREQ(lantern.m_Resource, "Lantern01");
  EXPECT_STREQ(lantern.m_Layer, "FWDP_Transparent:WS_RenderGeometry_GameBG");
  EXPECT_FLOAT_EQ(lantern.m_Position[0], -45.0f);

  // "Fly" is no clip of the mesh; of the four known names the first three
  // are used, the last keeping the construction values of what it left out.
  const BaseBackground::MeshRecord& rRecord = m_pBackground->GetMeshRecord(0);
  ASSERT_EQ(rRecord.m_AnimCount, 3u);
  EXPECT_EQ(rRecord.m_Anims[0].m_AnimId, Pagoda().GetAnimID("Walk"));
  EXPECT_FALSE(rRecord.m_Anims[0].m_bInterruptible);
  EXPECT_STREQ(rRecord.m_Anims[0].m_SoundName.c_str(), "Farm/Creak");
  EXPECT_EQ(rRecord.m_Anims[1].m_AnimId, Pagoda().GetAnimID("Jump"));
  EXPECT_EQ(rRecord.m_Anims[1].m_EventCode, 7);
  EXPECT_EQ(rRecord.m_Anims[2].m_AnimId, Pagoda().GetAnimID("Base"));
  EXPECT_EQ(rRecord.m_Anims[2].m_EventCode, -1);
  EXPECT_EQ(rRecord.m_Anims[2].m_State, 0xFFFFFFFFu);
  EXPECT_TRUE(rRecord.m_Anims[2].m_bInterruptible);
  EXPECT_EQ(m_pBackground->GetMeshRecord(1).m_AnimCount, 0u);

  // The running game's resource manager makes both meshes.
  Frames(3);
  EXPECT_TRUE(Pagoda().HasMeshInstance());
  EXPECT_TRUE(m_pBackground->GetMeshRecord(1).m_pMesh->HasMeshInstance());
  // Nothing of the scenery is match state.
  EXPECT_FALSE(m_pBackground->HasLogicalData());
}

TEST_F(BaseBackgroundTest, IdleMeshesPlayTheirIdleClipsAndEventsPlayTheirs) {
  MakeTheme();
  StartBackground();
  const int32_t iWalk = Pagoda().GetAnimID("Walk");
  const int32_t iJump = Pagoda().GetAnimID("Jump");
  const int32_t iBase = Pagoda().GetAnimID("Base");
  // In the running game the meshes get their instances in the first frame,
  // and its logic tick updates the scenery: the starting event -1 is still
  // pending, so the clip without an event code of its own plays.
  Root();
  for (int i = 0; i < 10 && m_pBackground->GetEvent() == -1; ++i) Frames(1);
  ASSERT_TRUE(Pagoda().HasMeshInstance());
  EXPECT_TRUE(Pagoda().IsAnimationPlaying(iBase));
  EXPECT_EQ(Current(), 2);
  EXPECT_EQ(m_pBackground->GetEvent(), 0);
  // While a clip plays an event that cannot interrupt changes nothing; one
  // that may interrupt an interruptible clip does.
  m_pBackground->SetEvent(7, 0);
  m_pBackground->LogicUpdate(1.0f);
  EXPECT_EQ(Current(), 2);
  EXPECT_EQ(m_pBackground->GetEvent(), 0) << "an event lasts one update";
  m_pBackground->SetEvent(7, 1);
  m_pBackground->LogicUpdate(2.0f);
  EXPECT_EQ(Current(), 1);
  EXPECT_TRUE(Pagoda().IsAnimationPlaying(iJump));
  EXPECT_FALSE(Pagoda().IsAnimationPlaying(iBase));
  EXPECT_STREQ(m_pBackground->GetMeshRecord(0).m_pSound->GetSoundID(), "Farm/Gong");

  // The clip runs out; the mesh is idle again and gets its idle event at
  // once (its interval is still 0) though the chance fails: its one idle
  // clip plays.
  Advance(0.6f);
  ASSERT_FALSE(Pagoda().IsAnyAnimationPlaying());
  g_Draws = {500, 0};
  m_pBackground->LogicUpdate(3.0f);
  EXPECT_TRUE(Pagoda().IsAnimationPlaying(iWalk));
  EXPECT_STREQ(m_pBackground->GetMeshRecord(0).m_pSound->GetSoundID(), "Farm/Creak");
  EXPECT_FLOAT_EQ(m_pBackground->GetMeshRecord(0).m_fIdleInterval, BaseBackground::kIdleInterval);
  // "Walk" may not be cut.
  m_pBackground->SetEvent(7, 1);
  m_pBackground->LogicUpdate(4.0f);
  EXPECT_TRUE(Pagoda().IsAnimationPlaying(iWalk));

  // Once idle, the next idle event comes only by chance: draws 5 and up
  // fail, 0 to 4 succeed.
  Advance(1.6f);
  ASSERT_FALSE(Pagoda().IsAnyAnimationPlaying());
  g_Draws = {5};
  m_pBackground->LogicUpdate(5.0f);
  EXPECT_FALSE(Pagoda().IsAnyAnimationPlaying());
  g_Draws = {1005, 1};
  m_pBackground->LogicUpdate(6.0f);
  EXPECT_TRUE(Pagoda().IsAnimationPlaying(iWalk)) << "1005 is 4 after the modulo";
  EXPECT_EQ(Current(), 0);

  // The running game's frames pose the mesh's instance with the clip.
  Frames(30);
  ASSERT_TRUE(Pagoda().HasMeshInstance());
  EXPECT_GT(BaseMeshTestLidOf(static_cast<XMeshInstance*>(Pagoda().GetInstance())).y, 0.5f);
}

TEST(BaseBackgroundNameTest, AMeshNameTakesTheBackgroundIndexAndNothingElseFromItsFormat) {
  struct Case {
    const char* pszFormat;
    uint32_t uIndex;
    const char* pszName;  // null: refused
  };
  for (const Case& c :
       {Case{"Pagoda%d", 3, "Pagoda3"}, Case{"Sky%02u_%%", 4, "Sky04_%"}, Case{"Plain", 7, "Plain"},
        Case{"Hill%i", 12, "Hill12"}, Case{"Bad%s", 1, nullptr}, Case{"Two%d%d", 1, nullptr},
        Case{"Wide%123d", 1, nullptr}, Case{"Tail%", 1, nullptr}, Case{"Ptr%n", 1, nullptr},
        Case{"0123456789012345678901234567890123456789%d", 1, nullptr}}) {
    char szOut[40] = "x";
    const bool bOk = BaseBackground::FormatMeshName(c.pszFormat, c.uIndex, szOut, 39);
    EXPECT_EQ(bOk, c.pszName != nullptr) << c.pszFormat;
    if (bOk && c.pszName) {
      EXPECT_STREQ(szOut, c.pszName) << c.pszFormat;
    }
  }
}

}  // namespace
