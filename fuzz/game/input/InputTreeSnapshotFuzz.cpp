// The logical input tree's snapshot comes back from replays and peers'
// repairs: whatever the bytes, a load either restores nodes that save and
// load back to the same tree or refuses and leaves every node as it was.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/input/LogicalGuiInput.h"
#include "qeb/xbase/QebAssert.h"
#include "tests/game/input/LogicalGuiInputBytes.h"

namespace {

using logical_gui_input_test::Load;
using logical_gui_input_test::Save;

bool Ignore(const LogicalGuiInput::Event&, void*) { return true; }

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

  if (FAILED(Load(std::vector<uint8_t>(pData, pData + uSize)))) {
    if (rTree.Describe() != strBefore) std::abort();  // a refused load changed the tree
    return 0;
  }
  // What loaded saves and loads back to itself.
  const std::string strLoaded = rTree.Describe();
  const std::vector<uint8_t> saved = Save();
  rTree.PrepareRound();
  if (saved.empty() || FAILED(Load(saved)) || rTree.Describe() != strLoaded) std::abort();
  LogicalGuiInput::Event event;
  event.m_Kind = 14;
  event.m_Channel = 16;
  event.m_Value = 1.0f;
  rTree.Route(event);
  return 0;
}
