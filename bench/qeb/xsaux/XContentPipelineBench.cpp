// The content pipeline's costs: compressing a 1024 x 1024 A8R8G8B8 image
// with its mip levels at quality 1, beside the encoder called directly on
// the same pixels; baking 10 clips of 2 s over 20 paper nodes (target under
// 1 s); replacing the shaders of 1,000 platform shapes from a library of 50.
#include <benchmark/benchmark.h>
#include <nvtt/nvtt.h>

#include <cstring>
#include <string>
#include <vector>

#include "qeb/xbase/QebPtr.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/XMeshInstance.h"
#include "qeb/xrm/XrmUnit.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPsProg.h"
#include "qeb/xs/XPsShaderInstance.h"
#include "qeb/xs/XPsShape.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XShaderLibrary.h"
#include "qeb/xs/XUniform.h"
#include "qeb/xsanim/XSAnimContainers.h"
#include "qeb/xsaux/XCompressImagesAction.h"
#include "qeb/xsaux/XReplacePsShaderAction.h"
#include "tests/support/ContentToolsStart.h"
#include "tests/support/PaperMeshStart.h"

namespace {

// The static's initialiser runs on the first call only, so every helper here can call this first
// and later calls just pass the guard. The resource classes are registered before
// QebClassManager::Start, and both come after the shared content tools start.
void PipelineBenchStart() {
  static const bool s_bStarted = [] {
    StartContentToolsOnce();
    QebResourceRegisterClasses();
    QebClassManager::Start();
    return true;
  }();
  (void)s_bStarted;
}

// Creates an action through its class descriptor and returns it with one reference, which the
// benchmark gives back with Release. T has to derive from IXAction, because the downcast from
// IXUnknown goes through that interface.
template <class T>
T* PipelineBenchAction() {
  PipelineBenchStart();
  IXUnknown* p = T::c_class.CreateInstance();
  p->AddRef();
  return static_cast<T*>(static_cast<IXAction*>(p));
}

// A 1024 x 1024 picture of noise-like pixels.
XImage* PipelineBenchPicture() {
  PipelineBenchStart();
  XImage* p = XImage::Create();
  p->m_Format = XImage::kImageFormat_A8R8G8B8;
  p->m_Width = p->m_Height = 1024;
  // The levels are allocated from the format and size, so those fields are set first; GetDataSize
  // below then bounds the fill.
  p->AllocateLevels(true);
  uint8_t* pData = p->GetWritableData();
  // A fixed seed gives the same bytes in every run, so the action and the direct encoder see the
  // same picture.
  uint32_t u = 12345;
  for (uint32_t i = 0; i < p->GetDataSize(); ++i) {
    u = u * 1103515245u + 12345u;
    // Bits 16 to 23 of the generator are used, since the low bits of such a generator repeat after
    // short periods. A row of the top level is 1024 * 4 = 4096 bytes, so i >> 12 is its row number
    // and the XOR varies the pattern from row to row.
    pData[i] = static_cast<uint8_t>((u >> 16) ^ (i >> 12));
  }
  return p;
}

// CompressImage changes the image it is given, so each pass works on a fresh clone made with the
// clock stopped; compressing the same image twice would not repeat the work. The source stays
// untouched until the end.
void BM_CompressAction1024WithMips(benchmark::State& state) {
  XImage* pSource = PipelineBenchPicture();
  auto* pAction = PipelineBenchAction<XCompressImagesAction>();
  for (auto _ : state) {
    state.PauseTiming();
    XImage* pImage = static_cast<XImage*>(pSource->Clone());
    pImage->AddRef();
    state.ResumeTiming();
    pAction->CompressImage(pImage);
    state.PauseTiming();
    benchmark::DoNotOptimize(pImage->GetData());
    pImage->Release();
    state.ResumeTiming();
  }
  pAction->Release();
  pSource->Release();
}
BENCHMARK(BM_CompressAction1024WithMips)->Unit(benchmark::kMillisecond);

// Takes the encoder's output and throws it away, keeping a byte count only, so that no storage
// cost enters the figure. A full DXT5 chain from 1024 x 1024 is about 1.4 million bytes, well
// inside 32 bits.
class PipelineBenchSink : public nvtt::OutputHandler {
 public:
  void beginImage(int, int, int, int, int, int) override {}
  bool writeData(const void* pData, int iSize) override {
    uBytes += static_cast<uint32_t>(iSize);
    benchmark::DoNotOptimize(pData);
    // Returning true tells the encoder to go on; false would report a failed write.
    return true;
  }
  uint32_t uBytes = 0;
};

// The encoder alone on the same pixels, already in its byte order.
void BM_CompressEncoderDirect1024WithMips(benchmark::State& state) {
  XImage* pSource = PipelineBenchPicture();
  std::vector<uint8_t> pixels(pSource->GetData(), pSource->GetData() + pSource->GetDataSize());
  for (auto _ : state) {
    // The options and the compressor are built inside the loop, so their set-up and the handing
    // over of the pixels are part of the measured time.
    nvtt::InputOptions input;
    input.setTextureLayout(nvtt::TextureType_2D, 1024, 1024, 1);
    // A level count of -1 asks for the whole chain down to 1 x 1, which is 11 levels from 1024.
    input.setMipmapGeneration(true, -1);
    input.setMipmapData(pixels.data(), 1024, 1024, 1, 0, 0);
    nvtt::CompressionOptions compression;
    compression.setQuality(nvtt::Quality_Fastest);
    compression.setFormat(nvtt::Format_DXT5);
    nvtt::OutputOptions output;
    PipelineBenchSink sink;
    output.setOutputHandler(&sink);
    nvtt::Compressor compressor;
    // Turning CUDA off keeps the work on the CPU whatever machine runs the benchmark.
    compressor.enableCudaAcceleration(false);
    compressor.process(input, compression, output);
    benchmark::DoNotOptimize(sink.uBytes);
  }
  pSource->Release();
}
BENCHMARK(BM_CompressEncoderDirect1024WithMips)->Unit(benchmark::kMillisecond);

// 20 pieces under a body, 10 still clips of 2 s, a flip-book library of
// nodes for the pieces: baked afresh each time (with the instance that
// bakes them).
void BM_GeneratePaperClips20Nodes10Clips(benchmark::State& state) {
  PipelineBenchStart();
  std::vector<std::string> pieces;
  for (uint32_t i = 0; i < 20; ++i) pieces.push_back("Piece" + std::to_string(i));
  for (auto _ : state) {
    state.PauseTiming();
    test_support::PaperMesh made =
        test_support::MakePaperMesh(pieces, std::vector<float>(10, 2.0f), pieces, kPaperAxis_Z);
    state.ResumeTiming();
    benchmark::DoNotOptimize(XMeshInstance::GeneratePaperClipsOf(made.pMesh.Get()));
  }
}
BENCHMARK(BM_GeneratePaperClips20Nodes10Clips)->Unit(benchmark::kMillisecond);

// A library of 50 shaders (each with two uniforms) and 1,000 shapes, each
// with an instance of its own naming one of them.
void BM_ReplaceShaders1000Shapes50LibraryShaders(benchmark::State& state) {
  PipelineBenchStart();
  // Attach takes over the reference that XSNewContainer returns, so the root needs no Release at
  // the end.
  QebPtr<XShaderLibraryFolder> pRoot;
  pRoot.Attach(XSNewContainer<XShaderLibraryFolder>());
  pRoot->m_Name = "Lib";
  for (uint32_t i = 0; i < 50; ++i) {
    auto* pLeaf = XSNewContainer<XPsShaderLibraryShader>();
    auto* pShader = XSNewContainer<XPsShaderInstance>();
    pShader->m_Name = ("S" + std::to_string(i)).c_str();
    pShader->m_Prototype = XSNewContainer<XPsShaderPrototype>();
    for (const char* pszUniform : {"tint", "gloss"}) {
      auto* pInstance = XSNewContainer<XUniformInstance>();
      auto* pUniform = XSNewContainer<XUniformVector4f>();
      pUniform->m_Name = pszUniform;
      pInstance->m_Contents = pUniform;
      XMFImpl::AppendInterface(pShader, QEB_FIELD_OFFSET(XPsShaderInstance, m_Uniforms),
                               static_cast<IXSerializable*>(static_cast<XContainer*>(pInstance)));
      // AppendInterface holds its own reference, so the creator's is dropped after it. Objects
      // stored straight into a field, such as m_Contents or m_ShaderInstance, pass their creation
      // reference on and get no Release.
      pInstance->Release();
    }
    pLeaf->m_ShaderInstance = pShader;
    XMFImpl::AppendInterface(pRoot.Get(), QEB_FIELD_OFFSET(XShaderLibraryFolder, m_Nodes),
                             static_cast<IXSerializable*>(static_cast<XContainer*>(pLeaf)));
    pLeaf->Release();
  }
  auto* pAction = PipelineBenchAction<XReplacePsShaderAction>();
  pAction->AddShaderLibrary(pRoot.Get());
  for (auto _ : state) {
    state.PauseTiming();
    // Apply replaces the shaders in the shapes, so the group is built anew for each pass, untimed;
    // a second Apply on the same group would meet shapes already converted.
    XGroup* pGroup = XSNewContainer<XGroup>();
    for (uint32_t i = 0; i < 1000; ++i) {
      auto* pShape = XSNewContainer<XPsShape>();
      auto* pShader = XSNewContainer<XPsShaderInstance>();
      // The name is the folder's name, a bar and the shader's name: shape 57 asks for "Lib|S7".
      // With 1,000 shapes over 50 names, each library shader is asked for 20 times.
      pShader->m_LibraryName = ("Lib|S" + std::to_string(i % 50)).c_str();
      pShape->m_pShader = pShader;
      XMFImpl::AppendInterface(pGroup, QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                               static_cast<IXSerializable*>(static_cast<XContainer*>(pShape)));
      pShape->Release();
    }
    state.ResumeTiming();
    pAction->Apply(pGroup);
    state.PauseTiming();
    pGroup->Release();
    state.ResumeTiming();
  }
  pAction->Release();
}
BENCHMARK(BM_ReplaceShaders1000Shapes50LibraryShaders)->Unit(benchmark::kMillisecond);

}  // namespace
