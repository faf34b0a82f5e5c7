// The description ids a fuzzed GUI data image may hold: every 32-bit word
// of the start of its table, as stored and byte-swapped, that the loaded
// library knows. The visitor gets a reader standing at the description.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "game/gui/GuiData.h"
#include "game/gui/GuiFileBytes.h"

namespace fuzzsupport {

template <class Visit>
void ForEachGuiImageId(const uint8_t* pData, size_t uSize, Visit&& visit) {
  for (size_t i = 9; i + 4 <= uSize && i < 9 + 512; i += 4) {
    uint32_t uId;
    std::memcpy(&uId, pData + i, 4);
    for (uint32_t uTry : {uId, Gui::SwapBytes32(uId)}) {
      const Gui::Hash Id = Gui::Hash::FromValue(uTry);
      Gui::Data reader;
      if (!reader.Open(Id)) continue;
      visit(Id, reader);
    }
  }
}

}  // namespace fuzzsupport
