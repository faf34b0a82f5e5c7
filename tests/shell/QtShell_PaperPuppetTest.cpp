// The paper puppet in the program as `zarns` runs it: the in-game bundle's
// "PaperPuppet" (four flat textured pieces and a head locator, made into a
// flip-book library by the bundle tool's paper conversion) stands in the
// first level as a level object playing its "Wave" paper clip. The level is
// baked again with one more line placing a prefab that holds the object.
// Once the match runs, the object's instance plays the clip from the
// library the bundle carried: five nodes (the locator's without vertices),
// the four pieces' pictures packed into one page cropped to powers of two,
// and the clip's frame written into the instance's vertex arrays.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/worldsystem/WS_RSGNodeQEBObject.h"
#include "common/worldsystem/WS_RunTimeSceneGraph.h"
#include "common/worldsystem/WS_System.h"
#include "game/app/GameApp.h"
#include "game/app/GameState.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xmath/XCoord.h"
#include "qeb/xrm/XMeshDescriptor.h"
#include "qeb/xrm/XMeshInstance.h"
#include "qeb/xs/XGeometry.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XShader.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xs/XVertexDataSet.h"
#include "qeb/xsanim/XPaperClipInstance.h"
#include "qeb/xsanim/XSAnimContainers.h"
#include "shell/QtShell_App.h"
#include "tests/shell/ShellProgramRun.h"

namespace {

// The prefab: a group (the first root, at the prefab's origin) and the
// level object on the puppet, both at the origin, placed in the sky over
// the island.
std::string PaperPuppetPrefab() {
  return R"({"prefab": {"title": "PaperPuppet", "version": 1.0, "type": 2008, "themeID": 0},
  "scenegraph": {"nodeloop": 3,
    "Node_[1]": {"WSIDBase": {"m_ID": )" +
         std::to_string((2011u << 16) | 1u) + R"(},
      "WS_SGNodeBase": {"m_Name": "PuppetBase", "m_bInvisible": false,
        "m_Bounds": {"Left": -32, "Top": 32, "Right": 32, "Bottom": -32},
        "m_Translation": {"x": 0, "y": 0, "z": 0}},
      "WS_SGNodeGroup": {"nothing_here_yet": 0}},
    "Node_[2]": {"WSIDBase": {"m_ID": )" +
         std::to_string((2018u << 16) | 2u) + R"(},
      "WS_SGNodeBase": {"m_Name": "Puppet", "m_bInvisible": false, "m_Tier": 2,
        "m_Bounds": {"Left": -32, "Top": 32, "Right": 32, "Bottom": -32},
        "m_Translation": {"x": 0, "y": 0, "z": 0}},
      "WS_RSGNodeQEBObject": {"m_Filename": "PaperPuppet",
        "m_IdleAnimation": {"QebEventDef": {"m_QEBAnimationName": "Wave"}}}}}})";
}

struct PuppetProbe {
  uint32_t uFrames = 0;  // frames of the match seen
  bool bDone = false;
  int iObjects = 0;
  bool bPaper = false;
  int32_t iStatus = -1;
  uint32_t uNodes = 0;
  uint32_t uEmptyNodes = 0;
  uint32_t uTexFrames = 0;
  uint32_t uPageWidth = 0, uPageHeight = 0;
  bool bPageHoldsTheTorso = false;
  bool bPlaying = false;
  uint32_t uVertices = 0;
};
PuppetProbe g_Puppet;

bool PowerOfTwo(uint32_t u) { return u != 0 && (u & (u - 1)) == 0; }

// The page's pixels hold the torso's lighter orange (230, 140, 40) in
// whichever byte order the page keeps its channels.
bool PageHoldsTheTorso(const XImage* pPage) {
  if (pPage == nullptr || !pPage->HasValidLevel0() || pPage->GetFormat() != XImage::kImageFormat_A8R8G8B8) return false;
  const uint8_t* p = pPage->GetData() + pPage->GetOffset(0);
  for (uint32_t i = 0; i + 3 < uint32_t{pPage->m_Width} * pPage->m_Height * 4; i += 4)
    if (p[i + 1] == 140 && ((p[i] == 230 && p[i + 2] == 40) || (p[i] == 40 && p[i + 2] == 230))) return true;
  return false;
}

void ProbeThePuppet(WS_RSGNodeQEBObject* pObject) {
  ++g_Puppet.iObjects;
  auto* pMesh = dynamic_cast<XMeshInstance*>(pObject->GetInstance());
  if (pMesh == nullptr || pObject->GetFilename() != "PaperPuppet") return;
  XPaperClipInstance* pClip = pMesh->GetPaperClipInstance();
  g_Puppet.bPaper = pMesh->UsesPaperClips() && pClip != nullptr;
  const XPaperClipLibrary* pLibrary =
      pMesh->GetMeshDescriptor() != nullptr ? pMesh->GetMeshDescriptor()->GetPaperClipLibrary() : nullptr;
  if (pLibrary == nullptr) return;
  g_Puppet.iStatus = pLibrary->m_Status;
  g_Puppet.uNodes = XSListCount(pLibrary->m_PaperNodes);
  for (uint32_t i = 0; i < g_Puppet.uNodes; ++i) {
    const auto* pNode = static_cast<const XPaperNode*>(XSListEntry(pLibrary->m_PaperNodes, i));
    if (pNode != nullptr && (pNode->m_Positions == nullptr || pNode->m_Positions->GetElementCount() == 0))
      ++g_Puppet.uEmptyNodes;
  }
  g_Puppet.uTexFrames = pLibrary->m_NumTexFrames;
  const auto* pShader = static_cast<const XSimpleShader*>(pLibrary->m_Shader);
  const auto* pMap = pShader != nullptr && XSListCount(pShader->m_TextureStages) != 0
                         ? static_cast<const XTextureMap*>(XSListEntry(pShader->m_TextureStages, 0))
                         : nullptr;
  if (pMap != nullptr && pMap->m_Texture != nullptr) {
    g_Puppet.uPageWidth = pMap->m_Texture->m_Width;
    g_Puppet.uPageHeight = pMap->m_Texture->m_Height;
    g_Puppet.bPageHoldsTheTorso = PageHoldsTheTorso(pMap->m_Texture);
  }
  if (pClip == nullptr) return;
  bool bPlaying = false;
  g_Puppet.bPlaying = pClip->IsPlaying(&bPlaying) == 0 && bPlaying;
  const XCoord3fSet* pCoords = pClip->GetCoordSet();
  g_Puppet.uVertices = pCoords != nullptr && pCoords->m_Coord != nullptr ? pCoords->m_Coord->GetElementCount() : 0;
}

// A second into the match (the level object has played its idle clip by
// then), looks at the level's objects and ends the run.
bool PuppetProbeQuery() {
  const GameState* pState = GameState::GetInstance();
  if (g_Puppet.bDone || pState == nullptr || !pState->IsCurrentState(kGameState_InMatch)) return false;
  if (++g_Puppet.uFrames < 60) return false;
  g_Puppet.bDone = true;
  WS_System* pWorld = WS_System::PeekInstance();
  WS_RunTimeSceneGraph* pGraph = pWorld != nullptr ? pWorld->GetRunTimeSceneGraph() : nullptr;
  if (pGraph != nullptr)
    WS_VisitNodesOfClass<WS_RSGNodeQEBObject>(&pGraph->GetSceneGraph(), &ProbeThePuppet, nullptr);
  if (GameApp* pApp = GameApp::GetInstance()) pApp->RequestExit();
  return false;
}

void PuppetRunAndCheck() {
  bool bRebaked = false;
  std::string strLog;
  QtShell_App::SetQuitQuery(&PuppetProbeQuery);
  const int iExit = shelltest::RunProgramOnDataCopy(
      "paper_puppet_data", "300", nullptr, strLog, [&bRebaked](const std::filesystem::path& root) {
        std::filesystem::create_directories(root / "Missions" / "Prefabs");
        std::ofstream(root / "Missions" / "Prefabs" / "PaperPuppet.pfb") << PaperPuppetPrefab();
        std::ofstream(root / "Missions" / "FirstWorld.txt", std::ios::app)
            << "prefab 560 150 Prefabs/PaperPuppet.pfb\n";
        bRebaked = shelltest::RebakeFirstWorld(root);
      });
  QtShell_App::SetQuitQuery(nullptr);
  std::error_code ec;
  std::filesystem::remove_all("paper_puppet_data", ec);
  const PuppetProbe& p = g_Puppet;
  std::string s;
  if (!bRebaked) s += "NOT-REBAKED ";
  if (!p.bDone) s += "NO-MATCH ";
  if (p.iObjects != 1) s += "OBJECTS(" + std::to_string(p.iObjects) + ") ";
  if (!p.bPaper) s += "NOT-PAPER ";
  if (p.iStatus != kPaperLib_Complete) s += "STATUS(" + std::to_string(p.iStatus) + ") ";
  if (p.uNodes != 5 || p.uEmptyNodes != 1)
    s += "NODES(" + std::to_string(p.uNodes) + ", " + std::to_string(p.uEmptyNodes) + " empty) ";
  if (p.uTexFrames != 4) s += "TEXTURE-FRAMES(" + std::to_string(p.uTexFrames) + ") ";
  if (!PowerOfTwo(p.uPageWidth) || !PowerOfTwo(p.uPageHeight) || p.uPageWidth > 64 || p.uPageHeight > 128)
    s += "PAGE(" + std::to_string(p.uPageWidth) + " x " + std::to_string(p.uPageHeight) + ") ";
  if (!p.bPageHoldsTheTorso) s += "NO-TORSO-ON-THE-PAGE ";
  if (!p.bPlaying) s += "NOT-PLAYING ";
  // Each of the four pieces is a quad of two triangles.
  if (p.uVertices != 24) s += "VERTICES(" + std::to_string(p.uVertices) + ") ";
  if (strLog.find("There is no PaperClipLibrary") != std::string::npos) s += "NO-LIBRARY-REPORTED ";
  std::fprintf(stderr, "%s\n", s.empty() ? "PAPER-PUPPET-OK" : s.c_str());
  std::fflush(stderr);
  std::_Exit(s.empty() ? iExit : 1);
}

TEST(QtShellPaperPuppetTest, ALevelObjectPlaysThePaperClipOfTheConvertedPuppetTheBundleCarried) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(PuppetRunAndCheck(), ::testing::ExitedWithCode(0), "PAPER-PUPPET-OK");
}

}  // namespace
