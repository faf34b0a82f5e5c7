// The text field under random edits: typed bytes (long runs, invalid and
// cut-short UTF-8), deletions, caret and window moves, focus and select
// presses, finishing and cancelling, password and scrolling switches,
// changes of the maximum length and a handler whose veto toggles. Each
// step reads one operation byte and its argument bytes. The field's text
// stays whole UTF-8, never longer than the longest of its maximum lengths
// and what was set, its caret stays inside what it shows and a scrolling
// field's window inside its text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/gui/GuiEvent.h"
#include "game/gui/GuiFoundation.h"
#include "game/gui/GuiNavigation.h"
#include "game/gui/GuiTextEditItem.h"

namespace {

bool g_bVeto = false;

bool GuiTextEditFuzzHandler(Gui::BaseItemImpl*, Gui::BaseEventImpl* pEvent) {
  return pEvent->GetType() == Gui::kEvent_EditBeforeInsert && g_bVeto;
}

uint32_t GuiTextEditFuzzChars(const std::string& str) {
  uint32_t uCount = 0;
  for (const char Ch : str)
    if ((static_cast<uint8_t>(Ch) & 0xC0u) != 0x80u) ++uCount;
  return uCount;
}

// Every lead byte is followed by exactly its continuation bytes.
bool GuiTextEditFuzzWhole(const std::string& str) {
  for (size_t i = 0; i < str.size();) {
    const auto u = static_cast<uint8_t>(str[i]);
    const size_t n = u < 0x80u ? 1 : (u & 0xE0u) == 0xC0u ? 2 : (u & 0xF0u) == 0xE0u ? 3 : (u & 0xF8u) == 0xF0u ? 4 : 0;
    if (n == 0 || i + n > str.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<uint8_t>(str[i + k]) & 0xC0u) != 0x80u) return false;
    i += n;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  static const bool s_bStarted = [] {
    Gui::FoundationInit();
    const int32_t aiDirections[4] = {1, 2, 3, 4};
    Gui::SetCoreNavigationChannels(aiDirections, 5, 6);
    return true;
  }();
  (void)s_bStarted;
  g_bVeto = false;
  Gui::TextEditItem field(new Gui::TextEditItemImpl(nullptr));
  field.SetHandler(&GuiTextEditFuzzHandler);
  uint32_t uLimit = field->GetMaxLength();
  size_t i = 0;
  auto next = [&]() -> uint8_t { return i < uSize ? pData[i++] : 0; };
  while (i < uSize) {
    const uint8_t uOp = next();
    switch (uOp % 14) {
      case 0: {  // typed bytes, as many as the next byte says
        const size_t n = std::min<size_t>(next(), uSize - i);
        const std::string str(reinterpret_cast<const char*>(pData + i), n);
        i += n;
        field.InsertText(str.c_str());
        break;
      }
      case 1: field.DeleteAt(next()); break;
      case 2: field->SetCaret(next() % (field->GetShownLength() + 1)); break;
      case 3: field->MoveWindow((next() & 1) != 0); break;
      case 4: field->SetScrolling(!field->GetScrolling()); break;
      case 5: field.SetPassword(!field->GetPassword()); break;
      case 6: g_bVeto = !g_bVeto; break;
      case 7: {
        const uint32_t uMax = next();
        field.SetMaxLength(uMax);
        uLimit = std::max(uLimit, uMax);
        break;
      }
      case 8: {
        Gui::UserEventImpl event((next() & 1) ? Gui::kEvent_FocusGained : Gui::kEvent_FocusLost, field.Get(), 0);
        field->HandleEvent(&event);
        break;
      }
      case 9: {
        Gui::InputEventImpl event(Gui::kEvent_InputPressPositive, field.Get(), 0, next() % 8, 1, 1.0f);
        field->HandleEvent(&event);
        break;
      }
      case 10: field.Finish(); break;
      case 11: field.Cancel(); break;
      case 12: {  // a set text of printable bytes
        std::string str(std::min<size_t>(next(), 80), 'a');
        for (char& Ch : str) Ch = static_cast<char>(' ' + next() % 95);
        field.SetText(Gui::Text(str.c_str()));
        uLimit = std::max(uLimit, GuiTextEditFuzzChars(str));
        break;
      }
      default: field->SetAlwaysEditing((next() & 1) != 0, 0); break;
    }
    const std::string strText = field.GetText().c_str();
    const uint32_t uChars = GuiTextEditFuzzChars(strText);
    if (uChars > uLimit || !GuiTextEditFuzzWhole(strText)) std::abort();
    if (field->GetCaret() > field->GetShownLength()) std::abort();
    if (field->GetScrolling() && (field->GetWindowStart() > field->GetWindowEnd() || field->GetWindowEnd() > uChars))
      std::abort();
  }
  field = Gui::TextEditItem();
  Gui::ReleaseAllRequests();
  return 0;
}
