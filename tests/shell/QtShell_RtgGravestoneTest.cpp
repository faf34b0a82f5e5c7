// The gravestone the bundles read from its RTG text reaches the program:
// `zarns` loads it at boot, and an instance made from it carries the
// triangles the bundle tool counted when it made the bundle. Its paper
// twin arrives as flip-book animation whose clip plays.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "game/app/GameApp.h"
#include "game/app/GameState.h"
#include "qeb/xctr/XAction.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xrm/XMeshDescriptor.h"
#include "qeb/xrm/XMeshInstance.h"
#include "qeb/xsanim/XSAnimContainers.h"
#include "qeb/xsaux/XCountAction.h"
#include "shell/QtShell_App.h"
#include "tests/shell/ShellProgramRun.h"
#include "tools/bundles/BootBundles.h"

namespace {

struct GravestoneProbe {
  bool bDone = false;
  HRESULT hrCreate = E_FAIL;
  bool bMesh = false;
  int32_t iTriangles = -1;
  bool bPaper = false;          // the paper twin uses paper clips
  int32_t iPaperStatus = -1;    // its library's status
  bool bPaperPlaying = false;   // its "Settle" clip plays
};
GravestoneProbe g_Probe;

// Once the match runs (the boot bundles are loaded by then), makes a
// Gravestone instance as the game makes one, counts its graph and ends the run.
bool GravestoneProbeQuery() {
  const GameState* pState = GameState::GetInstance();
  if (g_Probe.bDone || pState == nullptr || !pState->IsCurrentState(kGameState_InMatch)) return false;
  g_Probe.bDone = true;
  XGraphicalResourceManager* pGrm = QebGetGraphicalResourceManager();
  XResourceInstance* pInstance = nullptr;
  g_Probe.hrCreate = pGrm != nullptr ? pGrm->CreateInstance("Gravestone", pInstance, nullptr, true) : E_FAIL;
  auto* pMesh = dynamic_cast<XMeshInstance*>(pInstance);
  g_Probe.bMesh = pMesh != nullptr;
  if (pMesh != nullptr && pMesh->GetRootGroup() != nullptr) {
    IXUnknown* pObject = XCountAction::c_class.CreateInstance();
    auto* pCount = static_cast<XCountAction*>(static_cast<IXAction*>(pObject));
    pCount->AddRef();
    pCount->Apply(pMesh->GetRootGroup());
    g_Probe.iTriangles = pCount->GetTriangleCount();
    pCount->Release();
  }
  if (pInstance != nullptr) pInstance->Release();
  XResourceInstance* pPaperInstance = nullptr;
  if (pGrm != nullptr && pGrm->CreateInstance("PaperGravestone", pPaperInstance, nullptr, true) == 0) {
    auto* pPaper = dynamic_cast<XMeshInstance*>(pPaperInstance);
    if (pPaper != nullptr && pPaper->GetMeshDescriptor() != nullptr) {
      g_Probe.bPaper = pPaper->UsesPaperClips() && pPaper->GetPaperClipInstance() != nullptr;
      if (const XPaperClipLibrary* pLibrary = pPaper->GetMeshDescriptor()->GetPaperClipLibrary())
        g_Probe.iPaperStatus = pLibrary->m_Status;
      int32_t iHandle = -1;
      g_Probe.bPaperPlaying = pPaper->ScheduleAnimation("Settle", &iHandle, 1.0f, 0.0f, 0.0f, false, false) == 0 &&
                              pPaper->IsAnimationPlaying(iHandle);
    }
  }
  if (pPaperInstance != nullptr) pPaperInstance->Release();
  if (GameApp* pApp = GameApp::GetInstance()) pApp->RequestExit();
  return false;
}

void GravestoneRunAndCheck(int32_t iCounted) {
  std::string strLog;
  QtShell_App::SetQuitQuery(&GravestoneProbeQuery);
  const int iExit = shelltest::RunProgramOnDataCopy("shellrtg_data", "300", nullptr, strLog);
  QtShell_App::SetQuitQuery(nullptr);
  std::error_code ec;
  std::filesystem::remove_all("shellrtg_data", ec);
  std::string strResult;
  if (!g_Probe.bDone) strResult += "NO-MATCH ";
  if (g_Probe.hrCreate != 0) strResult += "NOT-CREATED(" + std::to_string(g_Probe.hrCreate) + ") ";
  if (!g_Probe.bMesh) strResult += "NOT-A-MESH ";
  if (g_Probe.iTriangles != iCounted)
    strResult += "TRIANGLES(" + std::to_string(g_Probe.iTriangles) + " of " + std::to_string(iCounted) + ") ";
  if (!g_Probe.bPaper) strResult += "NOT-PAPER ";
  if (g_Probe.iPaperStatus != kPaperLib_Complete) strResult += "PAPER-STATUS(" + std::to_string(g_Probe.iPaperStatus) + ") ";
  if (!g_Probe.bPaperPlaying) strResult += "PAPER-NOT-PLAYING ";
  std::fprintf(stderr, "%s\n", strResult.empty() ? "RTG-OK" : strResult.c_str());
  std::fflush(stderr);
  std::_Exit(strResult.empty() ? iExit : 1);
}

TEST(QtShellRtgGravestoneTest, TheProgramsGravestoneInstanceHoldsTheTrianglesTheBundleToolCounted) {
  // The bundle tool's own count of the gravestone, from the same manifests.
  std::vector<std::string> lines;
  BootBundles::SetLog([&lines](const std::string& strLine) { lines.push_back(strLine); });
  std::vector<BootBundles::File> files;
  std::string strError;
  ASSERT_TRUE(BootBundles::BuildFolder(test_support::DataFolder(), files, strError)) << strError;
  BootBundles::SetLog({});
  int32_t iNodes = -1, iTriangles = -1;
  for (const std::string& strLine : lines)
    if (std::sscanf(strLine.c_str(), "Gravestone: %d nodes, %d triangles", &iNodes, &iTriangles) == 2) break;
  ASSERT_GT(iTriangles, 0) << "no count line for the gravestone";
  EXPECT_GT(iNodes, 0);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(GravestoneRunAndCheck(iTriangles), ::testing::ExitedWithCode(0), "RTG-OK");
}

}  // namespace
