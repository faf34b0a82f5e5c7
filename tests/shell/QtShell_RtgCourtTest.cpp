// The court the bundle tool cut into a kd-tree reaches the program: `zarns`
// loads it with the in-game bundle, an instance of "Court" made as the game
// makes one holds the group "KD_Root_Court" whose core is an XTreeCullNode
// of one well-formed tree with its visibility bits, and the scene actions
// walk that group like any other (no action binds the cull node at run
// time): the count action reaches all 296 of the court's triangles below it.
// Its twin "CourtCompressed" holds its stone picture as DXT with the whole
// chain of levels, while the court's own stays palettised.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "game/app/GameApp.h"
#include "game/app/GameState.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XAction.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xrm/XMeshInstance.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XLevelData.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPsProg.h"
#include "qeb/xs/XPsShaderInstance.h"
#include "qeb/xs/XPsShape.h"
#include "qeb/xs/XPsTexture.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xsaux/XCountAction.h"
#include "qeb/xsaux/XPVSGenerator.h"
#include "shell/QtShell_App.h"
#include "tests/shell/ShellProgramRun.h"

namespace {

struct CourtProbe {
  bool bDone = false;
  bool bMesh = false;
  bool bTree = false;
  bool bWellFormed = false;
  uint32_t uNodes = 0;
  uint32_t uShapes = 0;
  uint32_t uSetBits = 0;
  uint32_t uTriangles = 0;
  uint32_t uReports = 0;
  std::string strStone;       // the court's picture: format and levels
  std::string strCompressed;  // the twin's
  std::string strShaded;      // the library-shaded twin's platform shaders
  uint32_t uShadedShapes = 0;
};
CourtProbe g_CourtProbe;

// Visits each object a mesh instance's root group reaches once, in the
// order found; where the visit answers true, what the object refers to is
// not walked.
void CourtWalk(XMeshInstance* pMesh, const std::function<bool(XContainer*)>& visit) {
  if (pMesh == nullptr || pMesh->GetRootGroup() == nullptr) return;
  std::vector<XContainer*> todo = {pMesh->GetRootGroup()}, seen;
  while (!todo.empty()) {
    XContainer* p = todo.back();
    todo.pop_back();
    if (p == nullptr || std::find(seen.begin(), seen.end(), p) != seen.end()) continue;
    seen.push_back(p);
    if (visit(p)) continue;
    std::vector<XSRefSlot> refSlots;
    XSCollectRefSlots(p, refSlots);
    for (const XSRefSlot& slot : refSlots) todo.push_back(XSGetRefSlot(p, slot));
  }
}

// Every image a mesh instance's root group reaches, as "<format>/<levels>"
// (with "!" when the data is not the whole chain of levels), in the order
// found.
std::string CourtImages(XMeshInstance* pMesh) {
  std::string strFound;
  CourtWalk(pMesh, [&](XContainer* p) {
    if (!p->GetClass()->IsKindOf(&XImage::c_class)) return false;
    const auto* pImage = static_cast<const XImage*>(p);
    strFound += std::to_string(pImage->GetFormat()) + "/" + std::to_string(pImage->m_MipLevels) +
                (pImage->GetDataSize() == pImage->GetChainBytes() ? " " : "! ");
    return true;
  });
  return strFound;
}

// Each distinct platform shader a mesh instance reaches, as "<name>:
// <program>+<program>:<sampler>=<picture size>" (its programs in order,
// then its samplers' pictures), with the number of platform shapes drawn
// with them.
std::string CourtPlatformShaders(XMeshInstance* pMesh, uint32_t& rShapes) {
  std::string strFound;
  rShapes = 0;
  CourtWalk(pMesh, [&](XContainer* p) {
    if (p->GetClass()->IsKindOf(&XPsShape::c_class)) ++rShapes;
    if (!p->GetClass()->IsKindOf(&XPsShaderInstance::c_class)) return false;
    const auto* pShader = static_cast<const XPsShaderInstance*>(p);
    strFound += std::string(pShader->m_Name.c_str()) + ":";
    QebArray* pPrograms = pShader->m_Prototype ? pShader->m_Prototype->m_Programs : nullptr;
    for (uint32_t i = 0; i < XSListCount(pPrograms); ++i) {
      XContainer* pProgram = XSListEntry(pPrograms, i);
      if (pProgram != nullptr && pProgram->GetClass()->IsKindOf(&XPsProgReference::c_class))
        strFound += std::string(i ? "+" : "") + static_cast<XPsProgReference*>(pProgram)->m_Name.c_str();
    }
    strFound += ":";
    for (uint32_t i = 0; i < XSListCount(pShader->m_Textures); ++i) {
      auto* pReference = static_cast<XPsTextureReference*>(XSListEntry(pShader->m_Textures, i));
      strFound += std::string(pReference->m_PsParameterName.c_str()) + "=";
      if (pReference->m_TextureMap != nullptr && pReference->m_TextureMap->m_Texture != nullptr)
        strFound += std::to_string(pReference->m_TextureMap->m_Texture->m_Width) + "x" +
                    std::to_string(pReference->m_TextureMap->m_Texture->m_Height);
    }
    strFound += " ";
    return false;
  });
  return strFound;
}

XMeshInstance* CourtInstance(const char* pszName) {
  XGraphicalResourceManager* pGrm = QebGetGraphicalResourceManager();
  XResourceInstance* pInstance = nullptr;
  if (pGrm != nullptr) pGrm->CreateInstance(pszName, pInstance, nullptr, true);
  auto* pMesh = dynamic_cast<XMeshInstance*>(pInstance);
  if (pMesh == nullptr && pInstance != nullptr) pInstance->Release();
  return pMesh;
}

XGroup* CourtFindKdRoot(XContainer* p, uint32_t uDepth) {
  if (p == nullptr || uDepth > 64 || !p->GetClass()->IsKindOf(&XInteriorNode::c_class)) return nullptr;
  if (p->GetClass()->IsKindOf(&XGroup::c_class) && static_cast<XGroup*>(p)->m_Name == XString("KD_Root_Court"))
    return static_cast<XGroup*>(p);
  QebArray* pChildren = static_cast<XInteriorNode*>(p)->m_Children;
  for (uint32_t i = 0; i < XSListCount(pChildren); ++i)
    if (XGroup* pFound = CourtFindKdRoot(XSListEntry(pChildren, i), uDepth + 1)) return pFound;
  return nullptr;
}

// Once the match runs (the boot bundles are loaded by then), makes the
// court as the game makes a mesh, looks for its tree, and ends the run.
bool CourtProbeQuery() {
  const GameState* pState = GameState::GetInstance();
  if (g_CourtProbe.bDone || pState == nullptr || !pState->IsCurrentState(kGameState_InMatch)) return false;
  g_CourtProbe.bDone = true;
  QebAssertCapture asserts;
  XGraphicalResourceManager* pGrm = QebGetGraphicalResourceManager();
  XResourceInstance* pInstance = nullptr;
  if (pGrm != nullptr) pGrm->CreateInstance("Court", pInstance, nullptr, true);
  auto* pMesh = dynamic_cast<XMeshInstance*>(pInstance);
  g_CourtProbe.bMesh = pMesh != nullptr && pMesh->GetRootGroup() != nullptr;
  if (g_CourtProbe.bMesh) {
    XGroup* pKd = CourtFindKdRoot(pMesh->GetRootGroup(), 0);
    g_CourtProbe.bTree = pKd != nullptr && pKd->m_pCore != nullptr &&
                         pKd->m_pCore->GetClass()->IsKindOf(&XTreeCullNode::c_class);
    if (g_CourtProbe.bTree) {
      const auto* pNode = static_cast<const XTreeCullNode*>(pKd->m_pCore);
      g_CourtProbe.bWellFormed = XPVSGenerator::IsWellFormed(pNode);
      g_CourtProbe.uNodes = pNode->m_NextOutside->GetElementCount();
      g_CourtProbe.uShapes = XSListCount(pKd->m_Children);
      const uint32_t uRow = (g_CourtProbe.uNodes + 7) >> 3;
      const uint8_t* pBits = pNode->m_PVS->GetElements();
      if (g_CourtProbe.bWellFormed)
        for (uint32_t r = 0; r < g_CourtProbe.uNodes; ++r)
          for (uint32_t c = 0; c < g_CourtProbe.uNodes; ++c)
            g_CourtProbe.uSetBits += (pBits[r * uRow + (c >> 3)] >> (c & 7)) & 1u;
    }
    IXUnknown* pObject = XCountAction::c_class.CreateInstance();
    auto* pCount = static_cast<XCountAction*>(static_cast<IXAction*>(pObject));
    pCount->AddRef();
    pCount->Apply(pMesh->GetRootGroup());
    g_CourtProbe.uTriangles = static_cast<uint32_t>(pCount->GetTriangleCount());
    pCount->Release();
  }
  g_CourtProbe.strStone = CourtImages(pMesh);
  if (pInstance != nullptr) pInstance->Release();
  if (XMeshInstance* pTwin = CourtInstance("CourtCompressed")) {
    g_CourtProbe.strCompressed = CourtImages(pTwin);
    pTwin->Release();
  }
  if (XMeshInstance* pShaded = CourtInstance("CourtShaded")) {
    g_CourtProbe.strShaded = CourtPlatformShaders(pShaded, g_CourtProbe.uShadedShapes);
    pShaded->Release();
  }
  g_CourtProbe.uReports = asserts.Count();
  if (GameApp* pApp = GameApp::GetInstance()) pApp->RequestExit();
  return false;
}

void CourtRunAndCheck() {
  std::string strLog;
  QtShell_App::SetQuitQuery(&CourtProbeQuery);
  const int iExit = shelltest::RunProgramOnDataCopy("shellcourt_data", "300", nullptr, strLog);
  QtShell_App::SetQuitQuery(nullptr);
  std::error_code ec;
  std::filesystem::remove_all("shellcourt_data", ec);
  const CourtProbe& p = g_CourtProbe;
  std::string strResult;
  if (!p.bDone) strResult += "NO-MATCH ";
  if (!p.bMesh) strResult += "NO-COURT ";
  if (!p.bTree) strResult += "NO-KD-ROOT ";
  if (p.bTree && !p.bWellFormed) strResult += "BROKEN-TREE ";
  if (p.uNodes < 3) strResult += "NODES(" + std::to_string(p.uNodes) + ") ";
  if (p.uShapes == 0) strResult += "NO-SHAPES ";
  // Each node sees itself; the court's open middle lets cells see others.
  if (p.uSetBits <= p.uNodes) strResult += "BITS(" + std::to_string(p.uSetBits) + ") ";
  if (p.uTriangles != 296) strResult += "TRIANGLES(" + std::to_string(p.uTriangles) + ") ";
  if (p.uReports != 0) strResult += "REPORTS(" + std::to_string(p.uReports) + ") ";
  // One picture each: the court's palettised (P8, one level), the twin's
  // DXT5 (from the picture's 32 bits) with its five levels, 16 x 16 to 1 x 1.
  const std::string strP8 = std::to_string(XImage::kImageFormat_P8) + "/1 ";
  const std::string strDxt = std::to_string(XImage::kImageFormat_DXT5) + "/5 ";
  if (p.strStone != strP8) strResult += "STONE(" + p.strStone + ") ";
  if (p.strCompressed != strDxt) strResult += "COMPRESSED(" + p.strCompressed + ") ";
  // The shaded twin's eight stone shapes are drawn with copies of the
  // library's "CourtStone" shader (one for each of the court's stone
  // materials' shaders): its textured programs, with the court's own 16 x 16
  // picture in place of the library's 2 x 2 white one.
  const std::string strShader =
      "CourtStone:Root.Content.CelTexV.Vert+Root.Content.CelTexF.Frag:Picture=16x16 ";
  if (p.strShaded.empty() || p.strShaded.size() % strShader.size() != 0 || p.strShaded != [&] {
        std::string strAll;
        while (strAll.size() < p.strShaded.size()) strAll += strShader;
        return strAll;
      }())
    strResult += "SHADED(" + p.strShaded + ") ";
  if (p.uShadedShapes != 8) strResult += "SHADED-SHAPES(" + std::to_string(p.uShadedShapes) + ") ";
  std::fprintf(stderr, "%s\n", strResult.empty() ? "COURT-OK" : strResult.c_str());
  std::fflush(stderr);
  std::_Exit(strResult.empty() ? iExit : 1);
}

TEST(QtShellRtgCourtTest, TheCourtLoadsWithItsKdTreeWalkedAsAPlainGroup) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(CourtRunAndCheck(), ::testing::ExitedWithCode(0), "COURT-OK");
}

}  // namespace
