// Edits a text entry with random typed chunks (any bytes, as a keyboard or
// a paste could give them), editing keys, data texts, limits and sizes: the
// byte limit holds (a chunk may pass it only when it started below), the
// caret stays within the text, the text stays strict UTF-8 and, once the
// caret was at the start (a text from data puts it at its end unscrolled),
// it never leaves the box by more than one character.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "FuzzUiFont.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_2DTextEntry.h"
#include "common/ui/cVI2_KeyReader.h"
#include "common/ui/cVI2_Navigation.h"
#include "fuzz/support/FuzzByteReader.h"
#include "qeb/xbase/QebAssert.h"

namespace {

struct Keys : cVI2_KeyReader {
  std::string strTyped;
  std::string strTaken;
  const char* pszPressed = "";
  const char* pszReleased = "";
  const char* TakeText() override {
    strTaken.swap(strTyped);
    strTyped.clear();
    return strTaken.c_str();
  }
  bool WasKeyPressed(const char* psz) const override { return std::string(psz) == pszPressed; }
  bool WasKeyReleased(const char* psz) const override { return std::string(psz) == pszReleased; }
};

float g_fNow = 0.0f;
float Clock() { return g_fNow; }

FM_Font* StartTextEntryFont() {
  QebSetAssertHook([](const char*, const char*, int32_t, const char*) {});
  cVI2_2DSystem::GetInstance()->Initialise({}, {}, false, nullptr, nullptr);
  cVI2_2DTextEntry::SetClock(&Clock);
  return uifuzz::StartFont("zarns_text_entry_fuzz");
}

const char* const kKeyNames[] = {"Backspace", "Left", "Right", "Home", "End", "Delete", "Return", "Escape"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > 4096) return 0;
  static FM_Font* s_pFont = StartTextEntryFont();
  fuzzsupport::ByteReader in{pData, uSize};
  cVI2_2DScene scene;
  scene.Initialise(0);
  auto* pEntry = static_cast<cVI2_2DTextEntry*>(
      scene.CreateItem(VI2UI_TYPE_TEXT_ENTRY, XID(VI2UI_TYPE_TEXT_ENTRY, 2).ToU32(), 0));
  if (!pEntry) std::abort();
  auto pOwned = std::make_unique<Keys>();
  Keys& keys = *pOwned;
  pEntry->SetKeyReader(std::move(pOwned));
  pEntry->SetFont(s_pFont);
  pEntry->WriteFlag(cVI2_2DP::kFlagActive | cVI2_2DP::kFlagParentActive, true);
  pEntry->SetRect(static_cast<float>(in.Read<int8_t>()), 0.0f, 1.0f + in.Read<uint8_t>(), 30.0f);
  pEntry->m_fTextOffset = static_cast<float>(in.Read<uint8_t>() % 16);
  pEntry->m_uCharacterLimit = in.Read<uint8_t>();
  pEntry->m_bChatBoxStyle = (in.Read<uint8_t>() & 1) != 0;
  pEntry->BeginEdit();
  bool bCaretFollowed = true;
  while (in.n > 0) {
    const uint8_t op = in.Read<uint8_t>();
    const size_t uBefore = pEntry->GetText().size();
    size_t uChunk = 0;
    switch (op % 6) {
      case 0:
      case 1: {
        uChunk = in.Read<uint8_t>() % 40;
        keys.strTyped.assign(reinterpret_cast<const char*>(in.p), std::min(uChunk, in.n));
        in.p += keys.strTyped.size();
        in.n -= keys.strTyped.size();
        uChunk = keys.strTyped.size();
        break;
      }
      case 2:
        keys.pszPressed = kKeyNames[in.Read<uint8_t>() % 6];
        break;
      case 3:
        keys.pszReleased = kKeyNames[6 + in.Read<uint8_t>() % 2];
        break;
      case 4: {
        const size_t uLength = std::min<size_t>(in.Read<uint8_t>(), in.n);
        const std::string strText(reinterpret_cast<const char*>(in.p), uLength);
        in.p += uLength;
        in.n -= uLength;
        pEntry->SetTitleText(strText.c_str(), (op & 0x80) != 0);
        bCaretFollowed = false;
        break;
      }
      default:
        pEntry->BeginEdit();
        g_fNow += 0.5f;
        break;
    }
    scene.Update(0.0, 1.0f / 60.0f);
    pEntry->Render();
    keys.pszPressed = keys.pszReleased = "";
    // At the start the caret is in the box; from there it is followed.
    if (pEntry->GetCursor() == 0 && pEntry->GetScrollOffset() == 0.0f) bCaretFollowed = true;
    const std::string& strText = pEntry->GetText();
    if (!uifuzz::IsStrictUtf8(strText)) std::abort();
    if (uChunk > 0 && strText.size() > uBefore) {
      if (uBefore >= pEntry->m_uCharacterLimit) std::abort();
      // A typed chunk adds at most its bytes and a replacement's two more a byte.
      if (strText.size() > uBefore + 3 * uChunk) std::abort();
    }
    if (pEntry->GetCursor() < 0 || pEntry->GetCursor() > pEntry->GetLength()) std::abort();
    if (s_pFont && pEntry->IsEditing() && bCaretFollowed) {
      const float fRight = pEntry->GetRect()[0] + pEntry->GetRect()[2] / 2.0f - pEntry->m_fTextOffset;
      // One glyph of DejaVu at 20 pixels is well under 64 wide.
      if (pEntry->GetCaretX() > fRight + 64.0f) std::abort();
    }
    if (pEntry->GetScrollOffset() > 0.0f) std::abort();
  }
  if (pEntry->IsEditing() != g_bTextEntryActive) std::abort();
  scene.Clear();
  if (g_bTextEntryActive) std::abort();
  return 0;
}
