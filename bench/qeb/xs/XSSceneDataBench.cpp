// Reading a shader program library of 500 programs (each with a GLSL
// source) and a level's exported data with 10,000 path nodes from engine
// object files (both measured), and QebFindShaderUniform among 32 uniforms
// (target at most 200 ns).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "qeb/stream/XBinaryObjectIn.h"
#include "qeb/stream/XBinaryObjectOut.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/XConstantBuffer.h"
#include "qeb/xs/XLevelData.h"
#include "qeb/xs/XPsProg.h"
#include "qeb/xs/XPsShaderInstance.h"
#include "qeb/xs/XSUnit.h"
#include "qeb/xs/XUniform.h"
#include "tests/support/SceneLibraryStart.h"

namespace {

// Builds object trees in memory, writes them to byte vectors and times reading them back; a
// separate benchmark times a uniform look-up by name. The two read benchmarks share one path: New
// makes the objects, Write turns the root into bytes, the tree is released, and Read runs the
// timed loop over those bytes. Every object from New starts with one reference, which the code
// either releases after appending the object to a parent or hands over by assigning it to a
// member.
void XSSceneDataBenchStart() { StartSceneLibraryOnce(); }

// T has to derive from XContainer: the object arrives as IXUnknown, is turned into its container
// and then cast down without a check. The AddRef gives the caller the reference it must release or
// hand over.
template <class T>
T* XSSceneDataBenchNew() {
  IXUnknown* p = T::c_class.CreateInstance();
  p->AddRef();
  return static_cast<T*>(XContainerFromUnknown(p));
}

std::vector<uint8_t> XSSceneDataBenchWrite(XContainer* pRoot) {
  QebPtr<IXMemoryMappedStream> pStream;
  pStream.Attach(QebCreateMemoryStream(nullptr, 0));
  QebPtr<XBinaryObjectOut> pWriter = XBinaryObjectOut::Create();
  pWriter->SetStream(pStream);
  pWriter->WriteObject(static_cast<IXSerializable*>(pRoot), "root");
  // The writer lets go of the stream before the size and buffer are taken from it.
  pWriter->SetStream(nullptr);
  XStreamStats stats;
  pStream->Stat(&stats);
  XStreamBuffer buffer;
  pStream->GetBuffer(&buffer);
  return std::vector<uint8_t>(buffer.pData, buffer.pData + stats.uSize);
}

// The stream and reader are made anew in each pass so that every read starts at the first byte.
// Their creation and the release of the tree read are therefore part of the time.
void XSSceneDataBenchRead(benchmark::State& state, const std::vector<uint8_t>& file) {
  for (auto _ : state) {
    QebPtr<IXMemoryMappedStream> pStream;
    pStream.Attach(QebCreateMemoryStream(file.data(), static_cast<uint32_t>(file.size())));
    QebPtr<XBinaryObjectIn> pReader = XBinaryObjectIn::Create();
    pReader->SetStream(pStream);
    IXSerializable* pRoot = nullptr;
    pReader->ReadObject(&pRoot, nullptr, 0);
    pReader->SetStream(nullptr);
    // A read without a root marks the benchmark as failed, so that the short time of a failed read
    // is not taken for a result.
    if (pRoot == nullptr) state.SkipWithError("the file did not read");
    else pRoot->Release();
  }
  state.counters["bytes"] = static_cast<double>(file.size());
}

void BM_ReadShaderProgLibraryOf500Programs(benchmark::State& state) {
  XSSceneDataBenchStart();
  auto* pFolder = XSSceneDataBenchNew<XShaderProgLibraryFolder>();
  // AppendInterface finds the array by its byte offset in the container. The offset is measured
  // from the XContainer part and not from pFolder itself, since a base class need not lie at the
  // start of the object.
  const auto uOffset = static_cast<uint32_t>(reinterpret_cast<const uint8_t*>(&pFolder->m_ProgLibrary) -
                                             reinterpret_cast<const uint8_t*>(static_cast<XContainer*>(pFolder)));
  char szName[64];
  char szText[256];
  for (int i = 0; i < 500; ++i) {
    auto* pEntry = XSSceneDataBenchNew<XShaderProgLibraryReference>();
    // Two successive programs share a number: 6 gives Shader003.Vert and 7 gives Shader003.Frag,
    // so the 500 names are 250 pairs and none occurs twice.
    std::snprintf(szName, sizeof(szName), "Shader%03d.%s", i / 2, i % 2 ? "Frag" : "Vert");
    pEntry->m_Name = szName;
    XPsProg* pProg = i % 2 ? static_cast<XPsProg*>(XSSceneDataBenchNew<XPsFragProg>())
                           : static_cast<XPsProg*>(XSSceneDataBenchNew<XPsVertProg>());
    auto* pSource = XSSceneDataBenchNew<XPSShaderSource>();
    pSource->m_Language = kPsProgLanguage_GLSL;
    // The number in the text makes each source different from the others.
    std::snprintf(szText, sizeof(szText), "uniform vec4 Tint%d; void main() { gl_FragColor = Tint%d; }", i, i);
    pSource->m_Program = szText;
    pProg->SetShaderSource(kPsProgLanguage_GLSL, pSource);
    pSource->Release();
    // The entry takes over the program's reference, so only pSource and pEntry are released in
    // this loop.
    pEntry->m_Prog = pProg;
    XMFImpl::AppendInterface(pFolder, uOffset, static_cast<IXSerializable*>(pEntry));
    pEntry->Release();
  }
  const std::vector<uint8_t> file = XSSceneDataBenchWrite(pFolder);
  pFolder->Release();
  XSSceneDataBenchRead(state, file);
}
BENCHMARK(BM_ReadShaderProgLibraryOf500Programs)->Unit(benchmark::kMillisecond);

template <class E>
void XSSceneDataBenchFill(QebArray** ppMember, uint32_t n) {
  // If Resize gives null, the loop condition keeps the fill from running. Otherwise the bytes go
  // 3, 32, 61 and so on, wrapping at 256, whatever the element type is.
  uint8_t* p = XMFImpl::Resize(ppMember, n, sizeof(E), XMFImpl::kDiscard);
  for (uint32_t i = 0; p != nullptr && i < n * sizeof(E); ++i) p[i] = static_cast<uint8_t>(i * 29 + 3);
}

void BM_ReadLevelDataWith10000PathNodes(benchmark::State& state) {
  XSSceneDataBenchStart();
  constexpr uint32_t kNodes = 10000;
  auto* pPaths = XSSceneDataBenchNew<XPathFinderData>();
  XSSceneDataBenchFill<XCoord3f>(&pPaths->m_NodePosition, kNodes);
  XSSceneDataBenchFill<XVector3f>(&pPaths->m_NodeDirection, kNodes);
  XSSceneDataBenchFill<float>(&pPaths->m_NodeCost, kNodes);
  XSSceneDataBenchFill<uint16_t>(&pPaths->m_EdgeIndexBase, kNodes);
  XSSceneDataBenchFill<uint8_t>(&pPaths->m_EdgeCount, kNodes);
  // Four edges a node make 40,000 targets. Only the array sizes matter here: the filled bases,
  // counts and targets do not describe a real path network.
  XSSceneDataBenchFill<uint16_t>(&pPaths->m_EdgeTargets, kNodes * 4);
  XSSceneDataBenchFill<float>(&pPaths->m_EdgeCost, kNodes * 4);
  const std::vector<uint8_t> file = XSSceneDataBenchWrite(pPaths);
  pPaths->Release();
  XSSceneDataBenchRead(state, file);
}
BENCHMARK(BM_ReadLevelDataWith10000PathNodes)->Unit(benchmark::kMillisecond);

// 32 uniforms: 16 in two constant buffers, 16 bound; the name looked up is
// the last bound one, so every name is compared.
void BM_FindShaderUniformAmong32(benchmark::State& state) {
  XSSceneDataBenchStart();
  auto* pShader = XSSceneDataBenchNew<XPsShaderInstance>();
  // The XContainer parameter converts the owner before the subtraction, so one lambda gives the
  // right offset for both the buffer and the shader.
  auto Offset = [](XContainer* pOwner, QebArray** ppMember) {
    return static_cast<uint32_t>(reinterpret_cast<const uint8_t*>(ppMember) - reinterpret_cast<const uint8_t*>(pOwner));
  };
  char szName[32];
  // The counter runs on through both loops: the buffers get names 00 to 07 and 08 to 15, the bound
  // uniforms 16 to 31. The name looked up below has to change if these counts do.
  int iUniform = 0;
  for (int b = 0; b < 2; ++b) {
    auto* pBuffer = XSSceneDataBenchNew<XConstantBuffer>();
    for (int i = 0; i < 8; ++i, ++iUniform) {
      auto* pUniform = XSSceneDataBenchNew<XUniformVector4f>();
      std::snprintf(szName, sizeof(szName), "Parameter%02d", iUniform);
      pUniform->m_Name = szName;
      XMFImpl::AppendInterface(pBuffer, Offset(pBuffer, &pBuffer->m_Uniforms), static_cast<IXSerializable*>(pUniform));
      pUniform->Release();
    }
    XMFImpl::AppendInterface(pShader, Offset(pShader, &pShader->m_ConstantBuffers), static_cast<IXSerializable*>(pBuffer));
    pBuffer->Release();
  }
  for (int i = 0; i < 16; ++i, ++iUniform) {
    auto* pUniform = XSSceneDataBenchNew<XUniformFloat>();
    std::snprintf(szName, sizeof(szName), "Parameter%02d", iUniform);
    pUniform->m_Name = szName;
    auto* pBound = XSSceneDataBenchNew<XUniformInstance>();
    pBound->m_Contents = pUniform;  // takes the reference
    XMFImpl::AppendInterface(pShader, Offset(pShader, &pShader->m_Uniforms), static_cast<IXSerializable*>(pBound));
    pBound->Release();
  }
  for (auto _ : state) benchmark::DoNotOptimize(QebFindShaderUniform(pShader, "Parameter31"));
  // Checked once outside the timed loop, because a look-up that misses would still yield a
  // plausible time.
  if (QebFindShaderUniform(pShader, "Parameter31") == nullptr) state.SkipWithError("the uniform was not found");
  pShader->Release();
}
BENCHMARK(BM_FindShaderUniformAmong32);

}  // namespace
