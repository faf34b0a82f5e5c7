// The court the bundle tool cut into a kd-tree reaches the program: `zarns`
// loads it with the in-game bundle, an instance of "Court" made as the game
// makes one holds the group "KD_Root_Court" whose core is an XTreeCullNode
// of one well-formed tree with its visibility bits, and the scene actions
// walk that group like any other (no action binds the cull node at run
// time): the count action reaches all 296 of the court's triangles below it.
// Its twin "CourtCompressed" holds its stone picture as DXT with the whole
// chain of levels, while the court's own stays palettised. The twin
// "CourtShaded", whose stone shapes the shader library's copies draw, is
// drawn by the engine's draw action in the running program: its walls show
// the court's picture times their vertex colours, as the library's textured
// programs make them. The court itself, drawn the same way by the plain
// program, shows its palettised picture's colours (the palette's entries its
// indices name) times its vertex colours, not black.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/app/GameApp.h"
#include "game/app/GameState.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XAction.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xrm/XMeshInstance.h"
#include "qeb/xs/XAttribute.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xs/XCullSortAction.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XLevelData.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPalette.h"
#include "qeb/xs/XPsProg.h"
#include "qeb/xs/XPsShaderInstance.h"
#include "qeb/xs/XPsShape.h"
#include "qeb/xs/XPsTexture.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSelector.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xsaux/XCountAction.h"
#include "qeb/xsaux/XPVSGenerator.h"
#include "qeb/xsogl/XGLDefs.h"
#include "qeb/xsogl/XGLWindows.h"
#include "qeb/xsogl/XOglContext.h"
#include "qeb/xsogl/XOglDrawAction.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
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

// The library-shaded court drawn in the running program as the engine's
// draw action draws a pass's layer (culled and sorted by a cull action of
// its own, the game's program finder, back faces culled) into a framebuffer
// of the probe's own, seen square from the front: the south wall's face.
constexpr int32_t kCourtViewWidth = 180, kCourtViewHeight = 40;

struct CourtDrawProbe {
  bool bDone = false;
  std::string strWhyNot;
  std::vector<uint8_t> shaded;           // "CourtShaded", the library's shader copies
  std::vector<uint8_t> whitened;         // the same with its pictures white
  uint8_t auLeast[3] = {255, 255, 255};  // the picture's texels, each channel
  uint8_t auMost[3] = {0, 0, 0};
  uint32_t uPictures = 0;
  // "Court" itself, whose picture is palettised: its colours are those of
  // the palette's entries its indices name.
  std::vector<uint8_t> plain;
  std::vector<uint8_t> plainWhitened;
  uint8_t auPlainLeast[3] = {255, 255, 255};
  uint8_t auPlainMost[3] = {0, 0, 0};
  uint32_t uPlainPictures = 0;
  uint32_t uReports = 0;
};
CourtDrawProbe g_CourtDraw;

// RGBA rows bottom first; empty (and the reason) when it cannot draw.
std::vector<uint8_t> CourtDraw(XMeshInstance* pMesh, std::string& rWhyNot) {
  XOpenGLRenderManager* pRender = QebGetOpenGLRenderManager();
  XOglContext* pContext = pRender != nullptr ? pRender->GetContext() : nullptr;
  XGLWindows* gl = XGLWindows::PeekInstance();
  if (pMesh == nullptr || pMesh->GetRootGroup() == nullptr) {
    rWhyNot = "no model";
    return {};
  }
  if (pContext == nullptr || gl == nullptr || gl->GetContext() == nullptr ||
      !gl->SupportsFramebufferObjects()) {
    rWhyNot = "no driver";
    return {};
  }
  constexpr uint32_t kFramebufferBinding = 0x8CA6, kDepthComponent24 = 0x81A6;
  const int32_t iFramebufferBefore = gl->QueryInteger(kFramebufferBinding);
  uint32_t uFramebuffer = 0, auBuffers[2] = {0, 0};
  gl->GenFramebuffers(1, &uFramebuffer);
  gl->GenRenderbuffers(2, auBuffers);
  gl->BindFramebuffer(XGL_FRAMEBUFFER, uFramebuffer);
  gl->BindRenderbuffer(XGL_RENDERBUFFER, auBuffers[0]);
  gl->RenderbufferStorage(XGL_RENDERBUFFER, XGL_RGBA8, kCourtViewWidth, kCourtViewHeight);
  gl->FramebufferRenderbuffer(XGL_FRAMEBUFFER, XGL_COLOR_ATTACHMENT0, XGL_RENDERBUFFER, auBuffers[0]);
  gl->BindRenderbuffer(XGL_RENDERBUFFER, auBuffers[1]);
  gl->RenderbufferStorage(XGL_RENDERBUFFER, kDepthComponent24, kCourtViewWidth, kCourtViewHeight);
  gl->FramebufferRenderbuffer(XGL_FRAMEBUFFER, XGL_DEPTH_ATTACHMENT, XGL_RENDERBUFFER, auBuffers[1]);
  gl->BindRenderbuffer(XGL_RENDERBUFFER, 0);
  std::vector<uint8_t> pixels;
  if (gl->CheckFramebufferStatus(uFramebuffer) != XGL_FRAMEBUFFER_COMPLETE) {
    rWhyNot = "no framebuffer";
  } else {
    int32_t aViewport[4] = {0, 0, 0, 0}, aScissor[4] = {0, 0, 0, 0};
    pContext->GetViewport(&aViewport[0], &aViewport[1], &aViewport[2], &aViewport[3]);
    pContext->GetScissor(&aScissor[0], &aScissor[1], &aScissor[2], &aScissor[3]);
    pContext->SetViewport(0, 0, kCourtViewWidth, kCourtViewHeight);
    pContext->SetScissor(0, 0, kCourtViewWidth, kCourtViewHeight);
    gl->DepthMask(1);
    gl->ClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    gl->ClearDepth(1.0);
    gl->Clear(XGL_COLOR_BUFFER_BIT | XGL_DEPTH_BUFFER_BIT);
    // The court spans x and z from -8 to 8, its walls y from 0 to 3.
    QebPtr<XCamera> pCamera = new XCamera;
    pCamera->SetFrustum(-9.0f, 9.0f, -2.0f, 2.0f, 1.0f, 100.0f, true);  // about the eye
    pCamera->SetPosition(XVector3f{0.0f, 1.5f, 40.0f});
    pCamera->SetLookAt(XVector3f{0.0f, 1.5f, 0.0f});
    pCamera->SetUpVector(XVector3f{0.0f, 1.0f, 0.0f});
    QebPtr<XCullSortAction> pCull = new XCullSortAction();
    pCull->SetBinCount(2);
    pCull->SetGeomClassBin(0, 0);
    pCull->SetGeomClassBin(1, 1);
    pCull->Reset();
    pCull->SetFrameStamp(1);
    pCull->Apply(pMesh->GetRootGroup());
    pCull->SetBinsCamera(0, 1, static_cast<IXCamera*>(pCamera.Get()));
    pCull->SetSceneFlags(0, 1, true);
    IXUnknown* pObject = XOglDrawAction::c_class.CreateInstance();
    auto* pDraw =
        pObject != nullptr ? static_cast<XOglDrawAction*>(static_cast<IXAction*>(pObject)) : nullptr;
    if (pDraw != nullptr) {
      pDraw->AddRef();
      pDraw->SetRenderContext(pContext);
      pDraw->SetScreenSize(kCourtViewWidth, kCourtViewHeight);
      auto* pCullFace = XSNewContainer<XCullFace>();
      pCullFace->SetCullMode(kCullModeBack);
      pDraw->PushOverrideAttribute(pCullFace);
      pCullFace->Release();
      XDisplayList* pList = pCull->SortBins();
      if (pList != nullptr && pList->m_Children != nullptr && pList->m_Children->GetElementCount() != 0) {
        pDraw->SetLightList(pCull->GetLightRecords());
        pDraw->Apply(pList);
        pixels.resize(static_cast<size_t>(kCourtViewWidth) * kCourtViewHeight * 4u);
        const int32_t iAlignmentBefore = gl->QueryInteger(XGL_PACK_ALIGNMENT);
        gl->PixelStorei(XGL_PACK_ALIGNMENT, 1);
        gl->ReadPixels(0, 0, kCourtViewWidth, kCourtViewHeight, XGL_RGBA, XGL_UNSIGNED_BYTE, pixels.data());
        gl->PixelStorei(XGL_PACK_ALIGNMENT, iAlignmentBefore);
      } else {
        rWhyNot = "nothing to draw";
      }
      pDraw->Release();
    }
    pContext->SetViewport(aViewport[0], aViewport[1], aViewport[2], aViewport[3]);
    pContext->SetScissor(aScissor[0], aScissor[1], aScissor[2], aScissor[3]);
  }
  gl->BindFramebuffer(XGL_FRAMEBUFFER, static_cast<uint32_t>(iFramebufferBefore));
  gl->DeleteRenderbuffers(2, auBuffers);
  gl->DeleteFramebuffers(1, &uFramebuffer);
  return pixels;
}

// A white 16 x 16 picture (one reference, the caller's).
XImage* CourtWhitePicture() {
  XImage* pImage = XImage::Create();
  pImage->m_Width = 16;
  pImage->m_Height = 16;
  pImage->m_Format = XImage::kImageFormat_A8R8G8B8;
  pImage->m_MipLevels = 1;
  pImage->AllocateLevels(true);
  std::fill(pImage->GetWritableData(), pImage->GetWritableData() + pImage->GetDataSize(), uint8_t{255});
  return pImage;
}

// Every platform shader's pictures a mesh instance reaches become one white
// 16 x 16 picture of its own (the maps' sampling kept): what is drawn then is
// the vertex colour alone.
void CourtWhitenPictures(XMeshInstance* pMesh) {
  CourtWalk(pMesh, [](XContainer* p) {
    if (!p->GetClass()->IsKindOf(&XPsTextureReference::c_class)) return false;
    auto* pReference = static_cast<XPsTextureReference*>(p);
    XTextureMap* pOld = pReference->m_TextureMap;
    if (pOld == nullptr) return true;
    auto* pMap = XSNewContainer<XOglTextureMap>();
    XImage* pImage = CourtWhitePicture();
    pMap->m_Texture = pImage;  // the creation reference passes on
    pMap->m_MinFilter = pOld->m_MinFilter;
    pMap->m_MagFilter = pOld->m_MagFilter;
    pMap->m_MipFilter = kFilterModeNone;
    pMap->m_AddressModeS = pOld->m_AddressModeS;
    pMap->m_AddressModeT = pOld->m_AddressModeT;
    pReference->m_TextureMap = pMap;
    pReference->m_DataModified = 1;
    pOld->Release();
    return true;
  });
}

// Every plain texture map a mesh instance reaches draws one white 16 x 16
// picture of its own instead of its picture.
void CourtWhitenPlainPictures(XMeshInstance* pMesh) {
  CourtWalk(pMesh, [](XContainer* p) {
    if (!p->GetClass()->IsKindOf(&XTextureMap::c_class)) return false;
    auto* pMap = static_cast<XTextureMap*>(p);
    XImage* pImage = CourtWhitePicture();
    if (pMap->m_Texture != nullptr) pMap->m_Texture->Release();
    pMap->m_Texture = pImage;  // the creation reference passes on
    pMap->m_MipFilter = kFilterModeNone;
    return true;
  });
}

// The range of each colour channel over the palette entries that the
// indices of a mesh instance's palettised pictures name (level 0).
void CourtPaletteRange(XMeshInstance* pMesh, CourtDrawProbe& rProbe) {
  CourtWalk(pMesh, [&rProbe](XContainer* p) {
    if (!p->GetClass()->IsKindOf(&XImage::c_class)) return false;
    const auto* pImage = static_cast<const XImage*>(p);
    const XPalette* pPalette = pImage->m_pPalette;
    if (pImage->GetFormat() != XImage::kImageFormat_P8 || pImage->GetData() == nullptr || pPalette == nullptr ||
        pPalette->m_Format != kPaletteFormat_R8G8B8A8 || pPalette->m_Data == nullptr ||
        pPalette->m_Data->GetElementCount() != 1024)
      return true;
    ++rProbe.uPlainPictures;
    const uint8_t* pEntries = pPalette->m_Data->GetElements();
    const size_t uTexels = std::min<size_t>(static_cast<size_t>(pImage->m_Width) * pImage->m_Height,
                                            pImage->GetDataSize());
    for (size_t i = 0; i < uTexels; ++i)
      for (int c = 0; c < 3; ++c) {
        const uint8_t v = pEntries[4u * pImage->GetData()[i] + c];
        rProbe.auPlainLeast[c] = std::min(rProbe.auPlainLeast[c], v);
        rProbe.auPlainMost[c] = std::max(rProbe.auPlainMost[c], v);
      }
    return true;
  });
}

// The range of each colour channel over the texels of the platform
// shaders' pictures a mesh instance reaches (32-bit pictures, red first).
void CourtPictureRange(XMeshInstance* pMesh, CourtDrawProbe& rProbe) {
  CourtWalk(pMesh, [&rProbe](XContainer* p) {
    if (!p->GetClass()->IsKindOf(&XPsTextureReference::c_class)) return false;
    const XTextureMap* pMap = static_cast<XPsTextureReference*>(p)->m_TextureMap;
    const XImage* pImage = pMap != nullptr ? pMap->m_Texture : nullptr;
    if (pImage == nullptr || pImage->GetData() == nullptr ||
        pImage->GetFormat() != XImage::kImageFormat_A8R8G8B8)
      return true;
    ++rProbe.uPictures;
    const uint8_t* pTexels = pImage->GetData();
    for (size_t i = 0; i < static_cast<size_t>(pImage->m_Width) * pImage->m_Height; ++i)
      for (int c = 0; c < 3; ++c) {
        rProbe.auLeast[c] = std::min(rProbe.auLeast[c], pTexels[4 * i + c]);
        rProbe.auMost[c] = std::max(rProbe.auMost[c], pTexels[4 * i + c]);
      }
    return true;
  });
}

// Some frames into the match, draws the library-shaded court, then the same
// with white pictures, and ends the run.
bool CourtDrawQuery() {
  static int s_iFrames = 0;
  const GameState* pState = GameState::GetInstance();
  if (g_CourtDraw.bDone || pState == nullptr || !pState->IsCurrentState(kGameState_InMatch) ||
      ++s_iFrames < 10)
    return false;
  g_CourtDraw.bDone = true;
  QebAssertCapture asserts;
  std::string strWhy;
  if (XMeshInstance* pShaded = CourtInstance("CourtShaded")) {
    CourtPictureRange(pShaded, g_CourtDraw);
    g_CourtDraw.shaded = CourtDraw(pShaded, strWhy);
    CourtWhitenPictures(pShaded);
    if (strWhy.empty()) g_CourtDraw.whitened = CourtDraw(pShaded, strWhy);
    pShaded->Release();
  }
  if (XMeshInstance* pPlain = CourtInstance("Court"); pPlain != nullptr && strWhy.empty()) {
    CourtPaletteRange(pPlain, g_CourtDraw);
    g_CourtDraw.plain = CourtDraw(pPlain, strWhy);
    CourtWhitenPlainPictures(pPlain);
    if (strWhy.empty()) g_CourtDraw.plainWhitened = CourtDraw(pPlain, strWhy);
    pPlain->Release();
  }
  g_CourtDraw.strWhyNot = strWhy;
  g_CourtDraw.uReports = asserts.Count();
  if (GameApp* pApp = GameApp::GetInstance()) pApp->RequestExit();
  return false;
}

// What is wrong with a court drawn with its pictures, against the same
// drawn with white ones, given its pictures' channel ranges (empty: it
// shows its pictures' colours times its vertex colours).
std::string CourtDrawnFaults(const std::string& strPrefix, const std::vector<uint8_t>& rDrawn,
                             const std::vector<uint8_t>& rWhite, const uint8_t (&auLeast)[3],
                             const uint8_t (&auMost)[3]) {
  std::string strResult;
  const size_t uPixels = static_cast<size_t>(kCourtViewWidth) * kCourtViewHeight;
  if (rDrawn.size() != uPixels * 4 || rWhite.size() != uPixels * 4) {
    strResult += strPrefix + "NO-PICTURES ";
  } else {
    // Where the court is drawn, each pixel is the picture's texel (filtered)
    // times the vertex colour that the white pictures leave alone: the
    // quotient of the two lies within the picture's colours.
    uint32_t uCovered = 0, uVertexColourOnly = 0, uOutside = 0;
    std::vector<uint32_t> quotients;
    for (size_t i = 0; i < uPixels; ++i) {
      const uint8_t* pShaded = &rDrawn[4 * i];
      const uint8_t* pWhite = &rWhite[4 * i];
      if (pShaded[3] == 0 || pWhite[3] == 0) continue;
      ++uCovered;
      bool bSame = true;
      uint32_t uQuotient = 0;
      for (int c = 0; c < 3; ++c) {
        bSame = bSame && std::abs(pShaded[c] - pWhite[c]) <= 1;
        const int iQuotient = pWhite[c] != 0 ? (255 * pShaded[c] + pWhite[c] / 2) / pWhite[c] : 0;
        if (iQuotient < auLeast[c] - 4 || iQuotient > auMost[c] + 4) ++uOutside;
        uQuotient = (uQuotient << 8) | static_cast<uint32_t>(std::clamp(iQuotient, 0, 255));
      }
      uVertexColourOnly += bSame ? 1u : 0u;
      quotients.push_back(uQuotient);
    }
    std::sort(quotients.begin(), quotients.end());
    const size_t uDistinct =
        static_cast<size_t>(std::unique(quotients.begin(), quotients.end()) - quotients.begin());
    // The south wall (y 0 to 3 of the view's -0.5 to 3.5, x -8 to 8 of -9
    // to 9) fills two thirds of the view.
    if (uCovered < uPixels / 2) strResult += strPrefix + "COVERED(" + std::to_string(uCovered) + ") ";
    if (uVertexColourOnly > uCovered / 8)
      strResult += strPrefix + "VERTEX-COLOUR-ONLY(" + std::to_string(uVertexColourOnly) + ") ";
    if (uOutside > uCovered / 50) strResult += strPrefix + "NOT-THE-PICTURES-COLOURS(" + std::to_string(uOutside) + ") ";
    // The stone's texels differ: the quotients are not one colour.
    if (uDistinct < 8) strResult += strPrefix + "ONE-COLOUR(" + std::to_string(uDistinct) + ") ";
  }
  return strResult;
}

void CourtDrawRunAndCheck() {
  std::string strLog;
  QtShell_App::SetQuitQuery(&CourtDrawQuery);
  const int iExit = shelltest::RunProgramOnDataCopy("shellcourt_draw_data", "300", nullptr, strLog);
  QtShell_App::SetQuitQuery(nullptr);
  std::error_code ec;
  std::filesystem::remove_all("shellcourt_draw_data", ec);
  const CourtDrawProbe& p = g_CourtDraw;
  std::string strResult;
  if (!p.bDone) strResult += "NO-MATCH ";
  if (!p.strWhyNot.empty()) strResult += "NOT-DRAWN(" + p.strWhyNot + ") ";
  if (p.uPictures == 0) strResult += "NO-PICTURE ";
  if (p.uPlainPictures == 0) strResult += "NO-PALETTISED-PICTURE ";
  strResult += CourtDrawnFaults("", p.shaded, p.whitened, p.auLeast, p.auMost);
  strResult += CourtDrawnFaults("PLAIN-", p.plain, p.plainWhitened, p.auPlainLeast, p.auPlainMost);
  if (p.uReports != 0) strResult += "REPORTS(" + std::to_string(p.uReports) + ") ";
  std::fprintf(stderr, "%s\n", strResult.empty() ? "COURT-DRAWN" : strResult.c_str());
  std::fflush(stderr);
  std::_Exit(strResult.empty() ? iExit : 1);
}

TEST(QtShellRtgCourtTest, TheLibraryShadedCourtDrawsWithTheLibrarysProgramsAndTheCourtsPicture) {
  // The plain court is drawn in the same run: its palettised picture's colours.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(CourtDrawRunAndCheck(), ::testing::ExitedWithCode(0), "COURT-DRAWN");
}

TEST(QtShellRtgCourtTest, TheCourtLoadsWithItsKdTreeWalkedAsAPlainGroup) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(CourtRunAndCheck(), ::testing::ExitedWithCode(0), "COURT-OK");
}

}  // namespace
