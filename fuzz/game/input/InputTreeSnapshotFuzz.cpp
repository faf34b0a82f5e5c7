// The logical input tree's snapshot comes back from replays and peers'
// repairs: whatever the bytes, a load either restores nodes that save back
// to the same bytes or refuses and leaves every node as it was.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/input/LogicalGuiInput.h"
#include "qeb/stream/StreamReader.h"
#include "qeb/stream/StreamWriter.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/xbase/QebAssert.h"

namespace {

bool Ignore(const LogicalGuiInput::Event&, void*) { return true; }

std::vector<uint8_t> Save() {
  std::vector<uint8_t> buffer(65536);
  IXMemoryMappedStream* pStream = QebCreateStaticStream(buffer.data(), static_cast<uint32_t>(buffer.size()));
  HRESULT hr = E_FAIL;
  {
    StreamWriter writer;
    if (writer.Attach(pStream, false) >= 0) hr = LogicalGuiInput::Get().SaveState(writer);
  }
  const uint32_t uEnd = static_cast<XStaticStream*>(pStream)->GetPosition();
  pStream->Release();
  if (FAILED(hr)) std::abort();
  buffer.resize(uEnd);
  return buffer;
}

HRESULT Load(std::vector<uint8_t>& rBytes) {
  IXMemoryMappedStream* pStream = QebCreateStaticStream(rBytes.data(), static_cast<uint32_t>(rBytes.size()));
  HRESULT hr = E_FAIL;
  {
    StreamReader reader;
    if (reader.Attach(pStream) >= 0) hr = LogicalGuiInput::Get().LoadState(reader);
  }
  pStream->Release();
  return hr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  static const bool s_bReady = [] {
    QebSetAssertHook([](const char*, const char*, int32_t, const char*) {});
    LogicalGuiInput& rTree = LogicalGuiInput::Get();
    for (const char* pszKey : {"Game", "TurnLogic", "Zarn", "Gadget"})
      for (int32_t iLink = 0; iLink < 3; ++iLink) rTree.RegisterLink(pszKey, iLink, &Ignore, nullptr);
    return true;
  }();
  (void)s_bReady;
  if (uSize > 65536) return 0;
  // A known tree to start from: some links in some nodes.
  LogicalGuiInput& rTree = LogicalGuiInput::Get();
  rTree.PrepareRound();
  rTree.AddToNode(LogicalGuiInput::kNode_Game, "Game", 0);
  rTree.AddToNode(LogicalGuiInput::kNode_Zarn, "Zarn", 1);
  rTree.AddToNode(LogicalGuiInput::kNode_Zarn, "Zarn", 2);
  rTree.DisableNode(LogicalGuiInput::kNode_Gadget);
  const std::string strBefore = rTree.Describe();

  std::vector<uint8_t> bytes(pData, pData + uSize);
  if (FAILED(Load(bytes))) {
    if (rTree.Describe() != strBefore) std::abort();  // a refused load changed the tree
    return 0;
  }
  // What loaded saves and loads back to itself.
  const std::string strLoaded = rTree.Describe();
  std::vector<uint8_t> saved = Save();
  rTree.PrepareRound();
  if (FAILED(Load(saved)) || rTree.Describe() != strLoaded) std::abort();
  LogicalGuiInput::Event event;
  event.m_Kind = 14;
  event.m_Channel = 16;
  event.m_Value = 1.0f;
  rTree.Route(event);
  return 0;
}
