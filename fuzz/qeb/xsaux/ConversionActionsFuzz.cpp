// Scene graphs from arbitrary object files walked by the skinning and paper
// conversions: the palette conversion in both modes, the skeleton walk, and
// the paper conversion driven by a walk that reports images, groups and
// shapes as node methods do. A graph may share or loop back on its nodes:
// every walk is bounded.
#include <cstddef>
#include <cstdint>

#include "fuzz/support/ContentGraphFromBytes.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xctr/XContainer.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XShader.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xsaux/XConvertSkeletonAction.h"
#include "qeb/xsaux/XConvertToPaperAnimAction.h"
#include "qeb/xsaux/XToPalettedSkinningAction.h"

namespace {

template <class T>
T* ConversionFuzzNew() {
  IXUnknown* p = T::c_class.CreateInstance();
  p->AddRef();
  return static_cast<T*>(static_cast<IXAction*>(p));
}

struct ConversionFuzzWalk {
  uint32_t uBudget = 4096;
};

void ConversionFuzzVisit(XConvertToPaperAnimAction* pAction, XContainer* p, ConversionFuzzWalk& walk,
                         uint32_t uDepth) {
  if (p == nullptr || uDepth > 64 || walk.uBudget == 0) return;
  --walk.uBudget;
  const QebClass* pClass = p->GetClass();
  if (pClass->IsKindOf(&XImage::c_class)) {
    pAction->CollectImage(static_cast<XImage*>(p));
  } else if (pClass->IsKindOf(&XInteriorNode::c_class)) {
    if (pClass->IsKindOf(&XGroup::c_class)) pAction->NoteGroup(static_cast<XGroup*>(p));
    QebArray* pChildren = static_cast<XInteriorNode*>(p)->m_Children;
    for (uint32_t i = 0; i < XSListCount(pChildren); ++i)
      ConversionFuzzVisit(pAction, XSListEntry(pChildren, i), walk, uDepth + 1);
  } else if (pClass->IsKindOf(&XShape::c_class)) {
    auto* pShape = static_cast<XShape*>(p);
    pAction->NoteShape(pShape);
    XContainer* pShader = pShape->m_pShader;
    if (pShader == nullptr || !pShader->GetClass()->IsKindOf(&XSimpleShader::c_class)) return;
    QebArray* pStages = static_cast<XSimpleShader*>(pShader)->m_TextureStages;
    for (uint32_t i = 0; i < XSListCount(pStages); ++i) {
      XContainer* pStage = XSListEntry(pStages, i);
      if (pStage != nullptr && pStage->GetClass()->IsKindOf(&XTextureMap::c_class))
        ConversionFuzzVisit(pAction, static_cast<XTextureMap*>(pStage)->m_Texture, walk, uDepth + 1);
    }
  }
}

HRESULT ConversionFuzzPaperWalk(XConvertToPaperAnimAction* pAction, XContainer* pTarget, void*) {
  ConversionFuzzWalk walk;
  ConversionFuzzVisit(pAction, pTarget, walk, 0);
  return S_OK;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  XContainer* pGraph = fuzzsupport::ReadContentGraph(pData, uSize);
  if (pGraph == nullptr) return 0;

  auto* pSkeleton = ConversionFuzzNew<XConvertSkeletonAction>();
  pSkeleton->Apply(pGraph);
  pSkeleton->Release();

  auto* pPaper = ConversionFuzzNew<XConvertToPaperAnimAction>();
  pPaper->SetPageWidth(uSize & 1 ? 64 : 4096);
  pPaper->SetPageHeight(uSize & 2 ? 128 : 4096);
  pPaper->SetBorder(static_cast<uint32_t>(uSize % 5));
  pPaper->Convert(pGraph, &ConversionFuzzPaperWalk, nullptr);
  pPaper->Apply(pGraph);
  pPaper->Release();

  // Normal mode, then packed (the normal pass may leave sets it cannot
  // take, and the packed pass meets what the first one made).
  auto* pSkinning = ConversionFuzzNew<XToPalettedSkinningAction>();
  pSkinning->SetMaxWeights(static_cast<uint32_t>(uSize % 7));
  pSkinning->SetPadWeights((uSize & 4) != 0);
  pSkinning->Apply(pGraph);
  pSkinning->SetMaxWeights(2);
  pSkinning->SetPackedMode(true);
  pSkinning->Apply(pGraph);
  pSkinning->Release();

  pGraph->Release();
  return 0;
}
