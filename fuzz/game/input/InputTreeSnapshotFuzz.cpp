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
#include "tests/game/input/LogicalGuiInputFeed.h"

namespace {

using logical_gui_input_test::Load;
using logical_gui_input_test::Save;

bool Ignore(Gui::BaseItemImpl*, Gui::BaseEventImpl*) { return true; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  static const bool s_bReady = [] {
    QebSetAssertHook([](const char*, const char*, int32_t, const char*) {});
    for (const char* pszKey : {"Game", "TurnLogic", "Zarn", "Gadget"})
      for (int32_t iLink = 0; iLink < 3; ++iLink) LogicalGuiInput::RegisterLink(pszKey, iLink, &Ignore, nullptr);
    return true;
  }();
  (void)s_bReady;
  if (uSize > 65536) return 0;
  // A known tree to start from: some links in some nodes.
  LogicalGuiInput::Initialise();
  LogicalGuiInput::AddToNode(LogicalGuiInput::kNode_Game, "Game", 0);
  LogicalGuiInput::AddToNode(LogicalGuiInput::kNode_Zarn, "Zarn", 1);
  LogicalGuiInput::AddToNode(LogicalGuiInput::kNode_Zarn, "Zarn", 2);
  LogicalGuiInput::DisableNode(LogicalGuiInput::kNode_Gadget);
  const std::string strBefore = LogicalGuiInput::Describe();

  if (FAILED(Load(std::vector<uint8_t>(pData, pData + uSize)))) {
    if (LogicalGuiInput::Describe() != strBefore) std::abort();  // a refused load changed the tree
    return 0;
  }
  // What loaded saves and loads back to itself.
  const std::string strLoaded = LogicalGuiInput::Describe();
  const std::vector<uint8_t> saved = Save();
  LogicalGuiInput::Initialise();
  if (saved.empty() || FAILED(Load(saved)) || LogicalGuiInput::Describe() != strLoaded) std::abort();
  // What was restored takes input and the update.
  logicalinputtest::SendInput(14, 16, 1.0f);
  LogicalGuiInput::Update(static_cast<float>(uSize));
  return 0;
}
