// The conversions' costs: packing 30 images into a 1024 x 1024 paper page
// (target under 50 ms, and within 20 times a plain copy of the page's
// pixels, measured beside it), and the palette conversion of 100,000
// vertices of 8 weights to 4 (target under 20 ms).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSkin.h"
#include "qeb/xsaux/XConvertToPaperAnimAction.h"
#include "qeb/xsaux/XToPalettedSkinningAction.h"
#include "tests/support/ContentToolsStart.h"

namespace {

template <class T>
T* ConversionBenchAction() {
  StartContentToolsOnce();
  IXUnknown* p = T::c_class.CreateInstance();
  p->AddRef();
  return static_cast<T*>(static_cast<IXAction*>(p));
}

// The images of the group reported as a node method would.
HRESULT ConversionBenchWalk(XConvertToPaperAnimAction* pAction, XContainer* pTarget, void*) {
  QebArray* pChildren = static_cast<XGroup*>(pTarget)->m_Children;
  for (uint32_t i = 0; i < XSListCount(pChildren); ++i)
    pAction->CollectImage(static_cast<XImage*>(XSListEntry(pChildren, i)));
  return S_OK;
}

// Thirty images of 64 to 191 texels a side under one group (images are no
// nodes, but the walk above only needs a list of them).
XGroup* ConversionBenchImages() {
  StartContentToolsOnce();
  XGroup* pGroup = XSNewContainer<XGroup>();
  for (uint32_t i = 0; i < 30; ++i) {
    XImage* pImage = XImage::Create();
    pImage->m_Name = ("image" + std::to_string(i)).c_str();
    pImage->m_Format = XImage::kImageFormat_A8R8G8B8;
    pImage->m_Width = static_cast<uint16_t>(64 + (i * 37) % 128);
    pImage->m_Height = static_cast<uint16_t>(64 + (i * 53) % 128);
    pImage->AllocateLevels(true);
    std::memset(pImage->GetWritableData(), static_cast<int>(i), pImage->GetDataSize());
    XMFImpl::AppendInterface(pGroup, QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                             static_cast<IXSerializable*>(static_cast<XContainer*>(pImage)));
    pImage->Release();
  }
  return pGroup;
}

void BM_PackThirtyImagesIntoAPage(benchmark::State& state) {
  XGroup* pImages = ConversionBenchImages();
  auto* pAction = ConversionBenchAction<XConvertToPaperAnimAction>();
  pAction->SetPageWidth(1024);
  pAction->SetPageHeight(1024);
  for (auto _ : state) {
    pAction->Convert(pImages, &ConversionBenchWalk, nullptr);
    benchmark::DoNotOptimize(pAction->GetPageImage());
  }
  state.counters["placed"] = pAction->GetTexturePage().NumSubTextures;
  pAction->Release();
  pImages->Release();
}
BENCHMARK(BM_PackThirtyImagesIntoAPage)->Unit(benchmark::kMillisecond);

void BM_CopyAPagesPixels(benchmark::State& state) {
  std::vector<uint8_t> from(1024u * 1024u * 4u, 7);
  std::vector<uint8_t> to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CopyAPagesPixels)->Unit(benchmark::kMillisecond);

void BM_PaletteConversionOfEightWeightsToFour(benchmark::State& state) {
  StartContentToolsOnce();
  constexpr uint32_t kVertices = 100000;
  XWeightSet* pSet = XSNewContainer<XWeightSet>();
  pSet->m_WeightCount = 8;
  auto* pWeights = reinterpret_cast<float*>(
      XMFImpl::Resize(&pSet->m_Weight, kVertices * 8, sizeof(float), XMFImpl::kDiscard));
  for (uint32_t i = 0; i < kVertices * 8; ++i) pWeights[i] = static_cast<float>((i * 2654435761u) >> 24) / 255.0f;
  auto* pAction = ConversionBenchAction<XToPalettedSkinningAction>();
  pAction->SetMaxWeights(4);
  for (auto _ : state) {
    pAction->ConvertWeights(pSet);
    benchmark::DoNotOptimize(pAction->m_pWeightResult);
  }
  pAction->Release();
  pSet->Release();
}
BENCHMARK(BM_PaletteConversionOfEightWeightsToFour)->Unit(benchmark::kMillisecond);

}  // namespace
