// Lays random chat out in a chat box with a scroll bar: messages of any
// bytes and length with random colour markers, boxes from no width up,
// line spacing, updates, draws and every scroll input. Every message is
// measured to a height within the font's line bounds, the window stays
// within the content, and nothing crashes or hangs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzUiFont.h"
#include "common/ui/cVI2_2DChatBox.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DScrollBar.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_ChatStore.h"
#include "fuzz/support/FuzzByteReader.h"
#include "qeb/xbase/QebAssert.h"

namespace {

// Drives one chat box and one scroll bar from the input bytes. A setup part fixes the box's size,
// spacing, alignment and whether the bar is linked; every later round takes one operation byte,
// applies it, updates the scene and checks heights, message count and scroll offset, aborting on a
// breach. Font and UI system start once per process, while store and scene are new for each input,
// so no messages carry over.
FM_Font* StartChatBoxFont() {
  QebSetAssertHook([](const char*, const char*, int32_t, const char*) {});
  cVI2_2DSystem::GetInstance()->Initialise({}, {}, false, nullptr, nullptr);
  return uifuzz::StartFont("zarns_chat_box_fuzz");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > 1u << 16) return 0;
  static FM_Font* s_pFont = StartChatBoxFont();
  if (!s_pFont) return 0;
  fuzzsupport::ByteReader in{pData, uSize};
  cVI2_ChatStore store;
  // The current store is a pointer to this local, so it is cleared again before the function
  // returns.
  cVI2_ChatStore::SetCurrent(&store);
  cVI2_2DScene scene;
  scene.Initialise(0);
  auto* pBox = static_cast<cVI2_2DChatBox*>(
      scene.CreateItem(VI2UI_TYPE_CHAT_BOX, XID(VI2UI_TYPE_CHAT_BOX, 2).ToU32(), 0));
  auto* pBar = static_cast<cVI2_2DScrollBar*>(
      scene.CreateItem(VI2UI_TYPE_SCROLLBAR, XID(VI2UI_TYPE_SCROLLBAR, 3).ToU32(), 0));
  if (!pBox || !pBar) std::abort();
  pBox->SetFont(s_pFont);
  pBox->WriteFlag(cVI2_2DP::kFlagActive | cVI2_2DP::kFlagParentActive, true);
  pBox->SetRect(960.0f, 500.0f, static_cast<float>(in.Read<uint8_t>()) * 2.0f,
                static_cast<float>(in.Read<uint8_t>()) * 2.0f);
  // The remainder keeps the sign, giving -7 to 7: a byte of -13 gives -5, so lines may also be
  // drawn closer together.
  pBox->m_nLineSpace = in.Read<int8_t>() % 8;
  pBox->m_Align = in.Read<uint8_t>() % 3;
  const bool bBar = (in.Read<uint8_t>() & 1) != 0;
  // The bar's height byte is read only when the bar is linked. Unlinked, the bar still gets the
  // pointer input below.
  if (bBar) {
    pBar->SetRect(1200.0f, 500.0f, 10.0f, static_cast<float>(in.Read<uint8_t>()));
    pBar->SetControlledItem(pBox->GetID());
    pBox->SetScrollBarLink(pBar->GetID());
  }
  const float fLine = s_pFont->GetLineHeight();
  while (in.n > 0) {
    const uint8_t op = in.Read<uint8_t>();
    const bool bPressed = (op & 0x80) != 0;
    // The low three bits pick the operation and the top bit is the pressed state: 0x83 is
    // operation 3, pressed.
    switch (op % 8) {
      case 0:
      case 1: {
        // Capped at the bytes left, as the text is copied straight from the input and the reader
        // is moved on by hand.
        const size_t uLength = std::min<size_t>(in.Read<uint16_t>() % 6000, in.n);
        const std::string strText(reinterpret_cast<const char*>(in.p), uLength);
        in.p += uLength;
        in.n -= uLength;
        std::vector<FM_ColourMarker> markers(in.Read<uint8_t>() % 80);
        for (FM_ColourMarker& m : markers) {
          // Up to 65535, so a marker may point past the end of its text, and markers come in no
          // order.
          m.uIndex = in.Read<uint16_t>();
          m.bPop = (m.uIndex & 1) != 0;
          m.afColour[0] = static_cast<float>(in.Read<uint8_t>()) / 255.0f;
        }
        store.Add(strText.c_str(), std::move(markers));
        break;
      }
      case 2:
        pBox->OnScrollAction7(bPressed, 0.0f);
        pBox->OnScrollAction8(!bPressed, 0.0f);
        break;
      case 3:
        pBox->OnScrollAction9(bPressed, 0.0f);
        pBox->OnScrollAction10(!bPressed, 0.0f);
        break;
      case 4:
        pBox->OnWheel(static_cast<float>(in.Read<int8_t>()));
        break;
      case 5:
        pBar->OnPointerPressed(0.0f, static_cast<float>(in.Read<int16_t>()));
        pBar->OnPointerMoved(0.0f, static_cast<float>(in.Read<int16_t>()));
        pBar->OnPointerReleased(0.0f, 0.0f);
        break;
      case 6:
        pBox->SetRect(960.0f, 500.0f, static_cast<float>(in.Read<uint8_t>()) * 2.0f, pBox->GetRect()[3]);
        break;
      default:
        pBox->Render();
        pBar->Render();
        break;
    }
    scene.Update(0.0, 1.0f / 60.0f);
    for (size_t i = 0; i < store.GetCount(); ++i) {
      const cVI2_ChatMessage& m = store.GetMessage(i);
      // Bound for a text of size 5000, with 100 lines and 4094 characters a line: 100 + 1 + 1 =
      // 102 line heights, spacing included.
      const float fMost =
          (fLine + static_cast<float>(pBox->m_nLineSpace)) *
          static_cast<float>(FM_Font::kMaxLines + m.m_Text.size() / FM_Font::kMaxLineChars + 1);
      if (m.m_fHeight < -1.0f || std::abs(m.m_fHeight) > std::abs(fMost) + 1.0f) std::abort();
    }
    if (store.GetCount() > cVI2_ChatStore::kMaxMessages) std::abort();
    if (bBar) {
      cVI2_2DScrollBar::Measures m;
      // The offset is checked only when the content is taller than the window, with half a unit of
      // slack at the end.
      if (pBar->GetControlled(&m) && m.uVisible < m.uContent &&
          (pBox->GetScrollOffset() < 0.0f || pBox->GetScrollOffset() > static_cast<float>(m.uRange) + 0.5f))
        std::abort();
    }
  }
  cVI2_ChatStore::SetCurrent(nullptr);
  return 0;
}
