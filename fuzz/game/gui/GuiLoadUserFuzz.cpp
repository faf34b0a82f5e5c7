// A GUI user's snapshot from a replay or a peer: any bytes are loaded or
// refused, and a refused load leaves the user exactly as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "game/gui/GuiCore.h"
#include "qeb/stream/StreamReader.h"
#include "qeb/stream/StreamWriter.h"
#include "qeb/stream/XMemoryStream.h"

namespace {

std::vector<uint8_t> GuiLoadUserFuzzSave() {
  std::vector<uint8_t> buffer(8192);
  IXMemoryMappedStream* pStream = QebCreateStaticStream(buffer.data(), static_cast<uint32_t>(buffer.size()));
  {
    StreamWriter writer;
    if (writer.Attach(pStream, false) < 0 || FAILED(Gui::SaveUser(0, writer))) std::abort();
  }
  buffer.resize(static_cast<XStaticStream*>(pStream)->GetPosition());
  pStream->Release();
  return buffer;
}

void GuiLoadUserFuzzStart() {
  if (Gui::IsInited()) return;
  Gui::Init(Gui::InitParams());
  // A small tree for paths to name: GuiMain > Panel > Button.
  Gui::GridItem panel(new Gui::GridItemImpl(nullptr));
  panel->SetName(Gui::Hash("Panel"));
  panel.SetFlags(Gui::kBaseFlag_Visible | Gui::kBaseFlag_Enabled | Gui::kBaseFlag_FocusChildren, 0);
  Gui::BaseItem button(new Gui::BaseItemImpl(nullptr));
  button->SetName(Gui::Hash("Button"));
  button.SetFlags(Gui::kBaseFlag_Visible | Gui::kBaseFlag_Enabled | Gui::kBaseFlag_Focusable, 0);
  panel.AddChild(button);
  Gui::GetMainRoot().AddChild(panel.AsBaseItem());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > 65536) return 0;
  GuiLoadUserFuzzStart();
  const std::vector<uint8_t> before = GuiLoadUserFuzzSave();
  std::vector<uint8_t> input(pData, pData + uSize);
  IXMemoryMappedStream* pStream = QebCreateStaticStream(input.data(), static_cast<uint32_t>(input.size()));
  HRESULT hr = E_FAIL;
  {
    StreamReader reader;
    if (reader.Attach(pStream) >= 0) hr = Gui::LoadUser(0, reader);
  }
  pStream->Release();
  if (FAILED(hr) && GuiLoadUserFuzzSave() != before) std::abort();
  // A loaded user pumps like any other.
  if (SUCCEEDED(hr)) Gui::Pump(0);
  return 0;
}
