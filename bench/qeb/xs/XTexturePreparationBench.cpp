// Load-time texture preparation: update and init transparency over a
// shape whose 2048 x 2048 A8R8G8B8 texture is scanned whole (target 5 ms),
// customising 2048 x 2048 down to 1024 x 1024 with its mip chain (target
// 50 ms; the Lanczos resample of XImage::Rescale takes most of it; also
// with the resampler's two-lane build), the mip
// chain of 1024 x 1024 alone, and the A8R8G8B8 to A1R5G5B5 conversion of 2048 x 2048 beside a
// plain copy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/qeb/xs/XImageBenchSupport.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/ImageFormatConverter.h"
#include "qeb/xs/XCalculateMipMapsAction.h"
#include "qeb/xs/XCustomizeTexturesAction.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XInitTransparencyAction.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XShader.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xs/XUpdateTransparencyAction.h"
#include "qeb/xsogl/XOglZoom.h"

namespace {

template <class T>
T* XTexturePrepAction() {
  IXUnknown* p = T::c_class.CreateInstance();
  p->AddRef();
  return static_cast<T*>(static_cast<IXAction*>(p));
}

// A shape whose simple shader shows the image: made anew for every run, as
// the init action's opaque blend would make the next update skip the scan.
XShape* XTexturePrepShape(XImage* pImage) {
  XShape* pShape = XSNewContainer<XShape>();
  XSimpleShader* pShader = XSNewContainer<XSimpleShader>();
  XTextureMap* pMap = XSNewContainer<XTextureMap>();
  pImage->AddRef();
  pMap->m_Texture = pImage;
  XMFImpl::AppendInterface(pShader, QEB_FIELD_OFFSET(XSimpleShader, m_TextureStages),
                           static_cast<IXSerializable*>(static_cast<XContainer*>(pMap)));
  pMap->Release();
  pShape->m_pShader = pShader;
  return pShape;
}

void BM_UpdateAndInitTransparency2048(benchmark::State& state) {
  XImageRef pImage = XImageBenchMake(2048);
  auto* pUpdate = XTexturePrepAction<XUpdateTransparencyAction>();
  auto* pInit = XTexturePrepAction<XInitTransparencyAction>();
  uint32_t uShapeClass = 0;
  for (auto _ : state) {
    state.PauseTiming();
    XShape* pShape = XTexturePrepShape(pImage.get());
    state.ResumeTiming();
    pUpdate->Apply(pShape);
    pInit->Apply(pShape);
    uShapeClass = XSTransparencyOf(pShape->m_Flags);
    state.PauseTiming();
    pShape->Release();
    state.ResumeTiming();
  }
  // The image's one clear pixel makes the shape alpha-tested (2).
  state.counters["shape_class"] = static_cast<double>(uShapeClass);
  static_cast<IXAction*>(pInit)->Release();
  static_cast<IXAction*>(pUpdate)->Release();
}
BENCHMARK(BM_UpdateAndInitTransparency2048)->Unit(benchmark::kMillisecond);

void XTexturePrepCustomise(benchmark::State& state) {
  XImageRef pSource = XImageBenchMake(2048);
  auto* pCustomise = XTexturePrepAction<XCustomizeTexturesAction>();
  pCustomise->SetMaxWidth(1024);
  pCustomise->SetMaxHeight(1024);
  pCustomise->SetMipMapTextureMaps(true);
  XTextureMap* pMap = XSNewContainer<XTextureMap>();
  for (auto _ : state) {
    state.PauseTiming();
    XImageRef pImage(XImage::Create());
    pImage->CopyFrom(pSource.get());
    pImage->AddRef();
    if (pMap->m_Texture != nullptr) pMap->m_Texture->Release();
    pMap->m_Texture = pImage.get();
    state.ResumeTiming();
    pCustomise->Apply(pMap);
    benchmark::DoNotOptimize(pImage->m_MipLevels);
  }
  pMap->Release();
  static_cast<IXAction*>(pCustomise)->Release();
}
void BM_CustomiseTo1024WithMipChain(benchmark::State& state) { XTexturePrepCustomise(state); }
BENCHMARK(BM_CustomiseTo1024WithMipChain)->Unit(benchmark::kMillisecond);

// The same with the resampler's two-lane build, what a processor without
// AVX2 runs.
void BM_CustomiseTo1024WithMipChainTwoLanes(benchmark::State& state) {
  ZoomAllowWideLanes(false);
  XTexturePrepCustomise(state);
  ZoomAllowWideLanes(true);
}
BENCHMARK(BM_CustomiseTo1024WithMipChainTwoLanes)->Unit(benchmark::kMillisecond);

// The chain alone, of a 1024 x 1024 image: the part of the customising
// that is this action's own (the resample is XImage::Rescale's).
void BM_MipChain1024(benchmark::State& state) {
  XImageRef pSource = XImageBenchMake(1024);
  auto* pMips = XTexturePrepAction<XCalculateMipMapsAction>();
  pMips->SetRecalculate(true);
  for (auto _ : state) {
    pMips->Apply(pSource.get());
    benchmark::DoNotOptimize(pSource->m_MipLevels);
  }
  static_cast<IXAction*>(pMips)->Release();
}
BENCHMARK(BM_MipChain1024)->Unit(benchmark::kMillisecond);

void BM_ConvertA8R8G8B8ToA1R5G5B5_2048(benchmark::State& state) {
  XImageRef pSource = XImageBenchMake(2048);
  XImageRef pTarget(XImage::Create());
  for (auto _ : state) {
    ImageFormatConverter::Convert(pSource.get(), XImage::kImageFormat_A1R5G5B5, pTarget.get());
    benchmark::DoNotOptimize(pTarget->GetData());
  }
}
BENCHMARK(BM_ConvertA8R8G8B8ToA1R5G5B5_2048)->Unit(benchmark::kMillisecond);

// The same bytes copied as they stand: what the conversion is set against.
void BM_PlainCopyOf2048A8R8G8B8(benchmark::State& state) {
  XImageRef pSource = XImageBenchMake(2048);
  std::vector<uint8_t> copy(pSource->GetDataSize());
  for (auto _ : state) {
    std::memcpy(copy.data(), pSource->GetData(), copy.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlainCopyOf2048A8R8G8B8)->Unit(benchmark::kMillisecond);

}  // namespace
