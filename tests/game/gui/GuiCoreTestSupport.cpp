/*
 * Starts and stops the GUI core for the tests, builds items whose handler records events in one
 * shared log, and passes user saves through a memory buffer. Each item's user data points at its
 * name in a second shared list; LogHandler reads the name back to label an entry, and TypesFor
 * filters by that label. StartCore empties both lists, so items have to be made after it.
 */
#include "GuiCoreTestSupport.h"

#include "game/gui/GuiEvent.h"
#include "game/gui/GuiFoundation.h"
#include "qeb/stream/StreamReader.h"
#include "qeb/stream/StreamWriter.h"
#include "qeb/stream/XMemoryStream.h"

namespace GuiCoreTestSupport {

namespace {
std::vector<LoggedEvent> g_GuiCoreTestLog;
std::vector<std::string> g_GuiCoreTestNames;  // user data of logged items
}  // namespace

std::vector<LoggedEvent>& Log() { return g_GuiCoreTestLog; }

std::vector<int32_t> TypesFor(const char* pszItem) {
  std::vector<int32_t> types;
  for (const LoggedEvent& event : g_GuiCoreTestLog)
    if (event.strItem == pszItem) types.push_back(event.iType);
  return types;
}

bool LogHandler(Gui::BaseItemImpl* pItem, Gui::BaseEventImpl* pEvent) {
  const std::string* pName = static_cast<const std::string*>(pItem->GetUserData());
  int32_t iChannel = -1;
  // Events that are not input events keep the channel at -1.
  if (pEvent->IsKindOf(Gui::InputEventImpl::g_TypeId)) iChannel = static_cast<Gui::InputEventImpl*>(pEvent)->GetChannel();
  g_GuiCoreTestLog.push_back({pName ? *pName : std::string("?"), pEvent->GetType(), iChannel});
  return false;
}

void StartCore(bool bPointer) {
  Gui::InitParams params;
  if (bPointer) {
    params.PointerXChannel = 120;
    params.PointerYChannel = 121;
  }
  Gui::Init(params);
  if (bPointer) {
    Gui::SetAnalogChannel(120);
    Gui::SetAnalogChannel(121);
  }
  g_GuiCoreTestLog.clear();
  g_GuiCoreTestNames.clear();
  // Items hold pointers to the strings in this list, so it must not reallocate while they live.
  // The reserve leaves room for 64 items and grids together per StartCore.
  g_GuiCoreTestNames.reserve(64);
}

void StopCore() {
  Gui::Shutdown();
  Gui::FoundationShutdown();
}

Gui::BaseItem MakeItem(const char* pszName, uint32_t uFlags, const Gui::Point* pSize) {
  Gui::BaseItem item(new Gui::BaseItemImpl(nullptr));
  item->SetName(Gui::Hash(pszName));
  item.SetFlags(uFlags, 0);
  if (pSize) item.SetSize(*pSize);
  g_GuiCoreTestNames.emplace_back(pszName);
  item.SetUserData(&g_GuiCoreTestNames.back());
  item.SetHandler(&LogHandler);
  return item;
}

Gui::GridItem MakeGrid(const char* pszName, uint32_t uFlags) {
  Gui::GridItem grid(new Gui::GridItemImpl(nullptr));
  grid->SetName(Gui::Hash(pszName));
  grid.SetFlags(uFlags, 0);
  g_GuiCoreTestNames.emplace_back(pszName);
  grid->SetUserData(&g_GuiCoreTestNames.back());
  grid->SetHandler(&LogHandler);
  return grid;
}

std::vector<uint8_t> SaveUserBytes(uint32_t uUser) {
  std::vector<uint8_t> buffer(16384);
  IXMemoryMappedStream* pStream = QebCreateStaticStream(buffer.data(), static_cast<uint32_t>(buffer.size()));
  HRESULT hr = E_FAIL;
  {
    // The inner scope ends the writer before the position is read and the stream released.
    StreamWriter writer;
    if (writer.Attach(pStream, false) >= 0) hr = Gui::SaveUser(uUser, writer);
  }
  const uint32_t uEnd = static_cast<XStaticStream*>(pStream)->GetPosition();
  pStream->Release();
  // Fewer than two bytes would put the start of the copied range past its end. A save that wrote
  // just the mark also gives an empty result, so empty alone does not prove failure.
  if (FAILED(hr) || uEnd < 2) return {};
  return std::vector<uint8_t>(buffer.begin() + 2, buffer.begin() + uEnd);
}

HRESULT LoadUserBytes(uint32_t uUser, const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> buffer(bytes.size() + 2);
  // Fills the two bytes that SaveUserBytes cuts off, so its result can be passed in as it is: 3
  // saved bytes make a 5-byte buffer.
  buffer[0] = 0xFF;
  buffer[1] = 0x00;
  std::copy(bytes.begin(), bytes.end(), buffer.begin() + 2);
  IXMemoryMappedStream* pStream = QebCreateStaticStream(buffer.data(), static_cast<uint32_t>(buffer.size()));
  HRESULT hr = E_FAIL;
  {
    StreamReader reader;
    if (reader.Attach(pStream) >= 0) hr = Gui::LoadUser(uUser, reader);
  }
  pStream->Release();
  return hr;
}

}  // namespace GuiCoreTestSupport
