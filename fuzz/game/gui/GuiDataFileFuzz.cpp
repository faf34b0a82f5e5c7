// "FrontEnd.gui": any bytes are loaded or refused; every description found
// is read field by field and built into an item without reading outside
// the image, whatever its fields say (plain items and the leaf kinds:
// icons, meshes and text edit fields).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/support/GuiImageIds.h"
#include "game/gui/GuiBaseItem.h"
#include "game/gui/GuiData.h"
#include "game/gui/GuiFileBytes.h"
#include "game/gui/GuiFoundation.h"
#include "game/gui/GuiIconItem.h"
#include "game/gui/GuiMeshItem.h"
#include "game/gui/GuiTextEditItem.h"
#include "game/gui/GuiTypeLib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > Gui::kGuiFileCap) return 0;
  static const bool s_bFactories = [] {
    Gui::TypeLibAdd(Gui::BaseItemImpl::g_TypeId, &Gui::BaseItemImpl::Factory);
    Gui::TypeLibAdd(Gui::IconItemImpl::g_TypeId, &Gui::IconItemImpl::Factory);
    Gui::TypeLibAdd(Gui::MeshItemImpl::g_TypeId, &Gui::MeshItemImpl::Factory);
    Gui::TypeLibAdd(Gui::TextEditItemImpl::g_TypeId, &Gui::TextEditItemImpl::Factory);
    return true;
  }();
  (void)s_bFactories;
  Gui::FoundationInit();
  if (!Gui::DataLib::LoadImage(pData, static_cast<uint32_t>(uSize), "fuzz")) {
    if (Gui::DataLib::IsLoaded()) std::abort();
    return 0;
  }
  // Ids from the input's own table and bytes.
  fuzzsupport::ForEachGuiImageId(pData, uSize, [](Gui::Hash Id, Gui::Data& reader) {
    // The whole payload, then a nested reader over what follows the header.
    Gui::BaseItem item;
    item.Create(Id);
    item.Release();
    reader.ReadU32();
    reader.ReadU32();
    Gui::Data nested(&reader);
    uint8_t aBytes[64];
    while (nested.GetSize() != 0) nested.ReadRaw(aBytes, nested.GetSize() < 64 ? nested.GetSize() : 64);
    while (reader.GetSize() != 0) reader.Read(aBytes, reader.GetSize() < 4 ? reader.GetSize() : 4);
  });
  Gui::FoundationShutdown();
  return 0;
}
