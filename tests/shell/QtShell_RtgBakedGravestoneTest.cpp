// The gravestones the bundle tool baked from the RTG text reach the
// program: `zarns` loads the flattened stone, the quantised one and the
// interleaved one without a report, and the bound action gives the
// quantised stone the box of the float one within one fixed-point step.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "game/app/GameApp.h"
#include "game/app/GameState.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xctr/XAction.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xrm/XMeshInstance.h"
#include "qeb/xs/XBoundAction.h"
#include "qeb/xs/XGeometry.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XVertexDataSet.h"
#include "shell/QtShell_App.h"
#include "tests/shell/ShellProgramRun.h"

namespace {

// What one stone's graph holds.
struct BakedStone {
  bool bMesh = false;
  uint32_t uCores = 0;         // cores of groups below the root
  uint32_t uShapes = 0;
  uint32_t uFixedPoint = 0;    // 16-bit fixed-point position sets
  uint32_t uInterleaved = 0;
  int32_t iFractionalBits = -1;
  XBoundBox box;
};

struct BakedProbe {
  bool bDone = false;
  uint32_t uReports = 0;
  BakedStone stones[3];
};
BakedProbe g_BakedProbe;

void BakedStoneWalk(XContainer* p, BakedStone& probe, uint32_t uDepth) {
  if (p == nullptr || uDepth > 64) return;
  if (p->GetClass()->IsKindOf(&XGroup::c_class) && uDepth > 0 && static_cast<XGroup*>(p)->m_pCore != nullptr)
    ++probe.uCores;
  if (p->GetClass()->IsKindOf(&XInteriorNode::c_class)) {
    QebArray* pChildren = static_cast<XInteriorNode*>(p)->m_Children;
    for (uint32_t i = 0; i < XSListCount(pChildren); ++i) BakedStoneWalk(XSListEntry(pChildren, i), probe, uDepth + 1);
    return;
  }
  if (!p->GetClass()->IsKindOf(&XShape::c_class)) return;
  ++probe.uShapes;
  XContainer* pGeometry = static_cast<XShape*>(p)->m_pGeometry;
  if (pGeometry == nullptr) return;
  if (pGeometry->GetClass()->IsKindOf(&XInterleavedGeoSet::c_class)) ++probe.uInterleaved;
  if (!pGeometry->GetClass()->IsKindOf(&XGeoSet::c_class)) return;
  XContainer* pCoords = static_cast<XGeoSet*>(pGeometry)->m_pCoordSet;
  if (pCoords != nullptr && pCoords->GetClass()->IsKindOf(&XCoord3sSet_1uScale::c_class)) {
    ++probe.uFixedPoint;
    probe.iFractionalBits = static_cast<XCoord3sSet_1uScale*>(pCoords)->m_FractionalBits;
  }
}

// Once the match runs (the boot bundles are loaded by then), makes an
// instance of each stone as the game makes one, looks into its graph and
// bounds it, and ends the run.
bool BakedProbeQuery() {
  const GameState* pState = GameState::GetInstance();
  if (g_BakedProbe.bDone || pState == nullptr || !pState->IsCurrentState(kGameState_InMatch)) return false;
  g_BakedProbe.bDone = true;
  XGraphicalResourceManager* pGrm = QebGetGraphicalResourceManager();
  const char* const apszNames[3] = {"Gravestone", "GravestoneQuantised", "GravestoneInterleaved"};
  QebAssertCapture asserts;
  for (int i = 0; i < 3; ++i) {
    XResourceInstance* pInstance = nullptr;
    if (pGrm != nullptr) pGrm->CreateInstance(apszNames[i], pInstance, nullptr, true);
    auto* pMesh = dynamic_cast<XMeshInstance*>(pInstance);
    BakedStone& probe = g_BakedProbe.stones[i];
    probe.bMesh = pMesh != nullptr && pMesh->GetRootGroup() != nullptr;
    if (probe.bMesh) {
      BakedStoneWalk(pMesh->GetRootGroup(), probe, 0);
      IXUnknown* pObject = XBoundAction::c_class.CreateInstance();
      auto* pBound = static_cast<XBoundAction*>(static_cast<IXAction*>(pObject));
      pBound->AddRef();
      pBound->Apply(pMesh->GetRootGroup());
      probe.box = *pBound->GetUnionBox();
      pBound->Release();
    }
    if (pInstance != nullptr) pInstance->Release();
  }
  g_BakedProbe.uReports = asserts.Count();
  if (GameApp* pApp = GameApp::GetInstance()) pApp->RequestExit();
  return false;
}

void BakedRunAndCheck() {
  std::string strLog;
  QtShell_App::SetQuitQuery(&BakedProbeQuery);
  const int iExit = shelltest::RunProgramOnDataCopy("shellbaked_data", "300", nullptr, strLog);
  QtShell_App::SetQuitQuery(nullptr);
  std::error_code ec;
  std::filesystem::remove_all("shellbaked_data", ec);
  std::string strResult;
  const BakedStone& flat = g_BakedProbe.stones[0];
  const BakedStone& fixed = g_BakedProbe.stones[1];
  const BakedStone& interleaved = g_BakedProbe.stones[2];
  if (!g_BakedProbe.bDone) strResult += "NO-MATCH ";
  if (g_BakedProbe.uReports != 0) strResult += "REPORTS(" + std::to_string(g_BakedProbe.uReports) + ") ";
  for (const BakedStone& stone : g_BakedProbe.stones)
    if (!stone.bMesh || stone.uShapes == 0) strResult += "NO-STONE ";
  // Flattened: the stone's transform is baked, no group below the root keeps a core.
  if (flat.uCores != 0 || fixed.uCores != 0) strResult += "CORES-LEFT ";
  if (fixed.uFixedPoint != fixed.uShapes || fixed.iFractionalBits < 0) strResult += "NOT-QUANTISED ";
  if (interleaved.uInterleaved != interleaved.uShapes) strResult += "NOT-INTERLEAVED ";
  if (fixed.iFractionalBits >= 0) {
    const float fStep = std::ldexp(1.0f, -fixed.iFractionalBits);
    const float afFlat[6] = {flat.box.min_x, flat.box.min_y, flat.box.min_z, flat.box.max_x, flat.box.max_y, flat.box.max_z};
    const float afFixed[6] = {fixed.box.min_x, fixed.box.min_y, fixed.box.min_z,
                              fixed.box.max_x, fixed.box.max_y, fixed.box.max_z};
    for (int i = 0; i < 6; ++i)
      if (!(std::fabs(afFlat[i] - afFixed[i]) <= fStep))
        strResult += "BOX(" + std::to_string(afFlat[i]) + " vs " + std::to_string(afFixed[i]) + ") ";
  }
  std::fprintf(stderr, "%s\n", strResult.empty() ? "BAKED-OK" : strResult.c_str());
  std::fflush(stderr);
  std::_Exit(strResult.empty() ? iExit : 1);
}

TEST(QtShellRtgBakedGravestoneTest, TheBakedStonesLoadAndTheQuantisedOneKeepsTheFloatOnesBox) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(BakedRunAndCheck(), ::testing::ExitedWithCode(0), "BAKED-OK");
}

}  // namespace
