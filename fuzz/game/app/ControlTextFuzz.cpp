// Interface texts and glyph code texts come from localised data: control
// text replacement must take any of them without a crash, and glyph codes
// must stay within 16 bits.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/app/GuiTextLib.h"
#include "tests/game/gui/GuiTestTexts.h"
#include "game/app/PCControlTextHelper.h"
#include "qeb/qebscript/Datum.h"

namespace {

namespace ct = PCControlTextHelper;

std::string g_Keys;

const QebScript::Datum* BindingTable() {
  static QebPtr<QebScript::Datum> s_pTable = [] {
    const char* psz = "Bindings = { Fire = 1; Jump = 2; }";
    return QebScript::Datum::Parse("bindings", psz, psz + std::strlen(psz));
  }();
  return s_pTable.Get();
}

void BindingKeyTexts(const QebScript::Datum*, const char*, XString& rOut) { rOut = g_Keys.c_str(); }
uint32_t LastInputKind() { return 3; }

bool Initialise() {
  QebScript::Datum::InitSystem();
  const char* psz =
      "PCControlTextHelper = { Ctrl_Fire = { Channel = Fire; GamePad = \"Gui.GamePad.B\"; } "
      "Ctrl_JumpBIG = { Channel = Jump; Channel = Nothing; } }";
  ct::SetControlTextData(QebScript::Datum::Parse("controls", psz, psz + std::strlen(psz)));
  ct::InputHooks hooks;
  hooks.pfnGetBindingTable = &BindingTable;
  hooks.pfnGetBindingKeyTexts = &BindingKeyTexts;
  hooks.pfnGetLastInputKind = &LastInputKind;
  ct::SetInputHooks(hooks);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool s_bReady = Initialise();
  (void)s_bReady;
  if (size > 4096) return 0;
  const std::string in(reinterpret_cast<const char*>(data), size);
  // First line: a glyph code text; second line: the bound key texts; the
  // rest: the interface text to expand.
  const size_t uFirst = in.find('\n');
  const std::string glyph = in.substr(0, uFirst);
  const std::string rest = uFirst == std::string::npos ? std::string() : in.substr(uFirst + 1);
  const size_t uSecond = rest.find('\n');
  g_Keys = rest.substr(0, uSecond);
  const std::string text = uSecond == std::string::npos ? std::string() : rest.substr(uSecond + 1);

  GuiTestTexts::Set("Control.Glyph.A", glyph.c_str());
  GuiTestTexts::Set("Control.Glyph.B.BIG", glyph.c_str());
  uint16_t uCode = 0;
  const uint32_t uParsed = ct::ParseUnsigned(glyph.c_str());
  if (ct::GetGlyphCode(false, "Gui.GamePad.A", &uCode) && uParsed != uCode) std::abort();

  XString expanded = text.c_str();
  ct::ReplaceControlTokens(expanded);
  XString words = g_Keys.c_str();
  ct::GlyphiseControlText(true, words, "<", ">");
  return 0;
}
