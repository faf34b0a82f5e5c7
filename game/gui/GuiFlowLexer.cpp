/*
 * Builds a table of automaton states once, on first use, and then cuts text by walking it one
 * character at a time. Each call of Next begins at the start state where the last token ended, and
 * the state in which the walk stops decides the token's kind. Lexers share the read-only table and
 * keep just two pointers into the text, which is not copied.
 */
#include "game/gui/GuiFlowLexer.h"

#include <cstring>

namespace Gui {

namespace {

// State 0 is the start; a next state of 0 means "no transition".
struct FlowLexerTable {
  uint8_t aNext[FlowLexer::kStateCount][256];
  int8_t aKind[FlowLexer::kStateCount];
};

// The values index both table arrays, and kS_Start must stay 0: no transition leads back to the
// start, which frees 0 to mean none.
enum : uint8_t {
  kS_Start,
  kS_Space,
  kS_Word,
  kS_Brace,
  kS_P,
  kS_Pa,
  kS_Pag,
  kS_Page,
  kS_PageEnd,
  kS_PageBlank,
  kS_PageName,
  kS_PageNameEnd,
  kS_Par,
  kS_Para,
  kS_ParaEnd,
  kS_ParaBlank,
  kS_ParaName,
  kS_ParaNameEnd,
  kS_F,
  kS_Fo,
  kS_Fon,
  kS_Font,
  kS_FontBlank,
  kS_FontName,
  kS_FontNameEnd,
  kS_I,
  kS_It,
  kS_Ite,
  kS_Item,
  kS_ItemBlank,
  kS_ItemName,
  kS_ItemNameEnd,
  kS_Ic,
  kS_Ico,
  kS_Icon,
  kS_IconBlank,
  kS_IconB,
  kS_IconT,
  kS_IconXY,
  kS_IconXYBlank,
  kS_IconName,
  kS_IconNameEnd,
  kS_Count
};
static_assert(kS_Count == FlowLexer::kStateCount);

bool FlowLexerIsName(int32_t c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

FlowLexerTable FlowLexerBuild() {
  FlowLexerTable t;
  std::memset(&t, 0, sizeof(t));
  for (int8_t& k : t.aKind) k = kFlowToken_Word;  // an unfinished tag is a word
  t.aKind[kS_Start] = kFlowToken_End;
  t.aKind[kS_Space] = kFlowToken_Space;
  t.aKind[kS_PageEnd] = kFlowToken_Page;
  t.aKind[kS_PageNameEnd] = kFlowToken_PageNamed;
  t.aKind[kS_ParaEnd] = kFlowToken_Para;
  t.aKind[kS_ParaNameEnd] = kFlowToken_ParaNamed;
  t.aKind[kS_FontNameEnd] = kFlowToken_Font;
  t.aKind[kS_ItemNameEnd] = kFlowToken_Item;
  t.aKind[kS_IconNameEnd] = kFlowToken_Icon;
  for (int32_t c = 1; c <= 32; ++c) t.aNext[kS_Start][c] = t.aNext[kS_Space][c] = kS_Space;
  for (int32_t c = 33; c <= 255; ++c) {
    // Left out so that "ab{Page}" gives the word "ab" and then a page tag. A '}' on its own is an
    // ordinary word character.
    if (c == '{') continue;
    t.aNext[kS_Start][c] = kS_Word;
    t.aNext[kS_Word][c] = kS_Word;
  }
  t.aNext[kS_Start]['{'] = kS_Brace;
  // Writes one path with a state per character of psz, so pStates needs as many entries as the
  // string has characters.
  auto Chain = [&t](uint8_t from, const char* psz, const uint8_t* pStates) {
    for (; *psz; ++psz, ++pStates) {
      t.aNext[from][static_cast<uint8_t>(*psz)] = *pStates;
      from = *pStates;
    }
  };
  // The end state is reached from the name state alone, so an empty name as in "{Font }" stops
  // after the blank and is a word.
  auto Name = [&t](uint8_t blank, uint8_t name, uint8_t end) {
    for (int32_t c = 0; c < 256; ++c)
      if (FlowLexerIsName(c)) t.aNext[blank][c] = t.aNext[name][c] = name;
    t.aNext[name]['}'] = end;
  };
  const uint8_t aPage[] = {kS_P, kS_Pa, kS_Pag, kS_Page};
  Chain(kS_Brace, "Page", aPage);
  t.aNext[kS_Pa]['r'] = kS_Par;
  t.aNext[kS_Par]['a'] = kS_Para;
  t.aNext[kS_Page]['}'] = kS_PageEnd;
  t.aNext[kS_Page][' '] = kS_PageBlank;
  Name(kS_PageBlank, kS_PageName, kS_PageNameEnd);
  t.aNext[kS_Para]['}'] = kS_ParaEnd;
  t.aNext[kS_Para][' '] = kS_ParaBlank;
  Name(kS_ParaBlank, kS_ParaName, kS_ParaNameEnd);
  const uint8_t aFont[] = {kS_F, kS_Fo, kS_Fon, kS_Font, kS_FontBlank};
  Chain(kS_Brace, "Font ", aFont);
  Name(kS_FontBlank, kS_FontName, kS_FontNameEnd);
  const uint8_t aItem[] = {kS_I, kS_It, kS_Ite, kS_Item, kS_ItemBlank};
  Chain(kS_Brace, "Item ", aItem);
  Name(kS_ItemBlank, kS_ItemName, kS_ItemNameEnd);
  const uint8_t aIcon[] = {kS_Ic, kS_Ico, kS_Icon, kS_IconBlank};
  Chain(kS_I, "con ", aIcon);
  t.aNext[kS_IconBlank]['b'] = kS_IconB;
  t.aNext[kS_IconBlank]['t'] = kS_IconT;
  t.aNext[kS_IconB]['l'] = t.aNext[kS_IconB]['r'] = kS_IconXY;
  t.aNext[kS_IconT]['l'] = t.aNext[kS_IconT]['r'] = kS_IconXY;
  t.aNext[kS_IconXY][' '] = kS_IconXYBlank;
  Name(kS_IconXYBlank, kS_IconName, kS_IconNameEnd);
  return t;
}

const FlowLexerTable& FlowLexerGetTable() {
  static const FlowLexerTable s_Table = FlowLexerBuild();
  return s_Table;
}

}  // namespace

FlowToken FlowLexer::Next() {
  const FlowLexerTable& t = FlowLexerGetTable();
  m_pBegin = m_p;
  uint8_t uState = kS_Start;
  for (;;) {
    // The cast keeps characters above 127 from becoming negative indices where char is signed.
    const uint8_t uNext = t.aNext[uState][static_cast<uint8_t>(*m_p)];
    // At the closing 0 nothing is consumed, so further calls keep returning the end token with an
    // empty range.
    if (uNext == 0) break;
    uState = uNext;
    ++m_p;
  }
  return static_cast<FlowToken>(t.aKind[uState]);
}

}  // namespace Gui
