#include <gtest/gtest.h>

#include <string>

#include "game/gui/GuiFlowLexer.h"

namespace {

// Every token of a text as "kind:text", separated by '|'.
std::string GuiFlowLexerTestTokens(const char* pszText) {
  Gui::FlowLexer lexer(pszText);
  std::string out;
  for (int32_t i = 0; i < 64; ++i) {
    const Gui::FlowToken eToken = lexer.Next();
    if (eToken == Gui::kFlowToken_End) return out;
    if (!out.empty()) out += '|';
    out += std::to_string(eToken) + ":" + std::string(lexer.GetBegin(), lexer.GetEnd());
  }
  return out + "|<runaway>";
}

// The tags complete only as written (case, one blank, the brace right after
// the name); a prefix that stops short is a word that ends where the
// automaton stopped, and the rest is cut afresh.
TEST(GuiFlowLexerTest, TagsWordsAndWhiteSpaceAsTheAutomatonCutsThem) {
  struct Case {
    const char* pszText;
    const char* pszTokens;
  } const cases[] = {
      {"", ""},
      {"{Page}{Para}", "1:{Page}|3:{Para}"},
      {"{Page Intro}{Para Quote7}", "2:{Page Intro}|4:{Para Quote7}"},
      {"{Font Big}{Item Logo}", "7:{Font Big}|8:{Item Logo}"},
      {"{Icon tr Logo}{Icon bl A1}", "9:{Icon tr Logo}|9:{Icon bl A1}"},
      {"Hello, \n\t world!", "5:Hello,|6: \n\t |5:world!"},
      // "{Bold}": an opening brace alone, then "Bold}".
      {"{Bold}", "5:{|5:Bold}"},
      // Prefixes that do not complete.
      {"{Pa", "5:{Pa"},
      {"{Parax", "5:{Para|5:x"},
      {"{font X}", "5:{|5:font|6: |5:X}"},
      {"{Page  X}", "5:{Page |6: |5:X}"},
      {"{Font X }", "5:{Font X|6: |5:}"},
      {"{Icon xx Logo}", "5:{Icon |5:xx|6: |5:Logo}"},
      {"{Item}", "5:{Item|5:}"},
      // A word stops before a brace; bytes above 127 are word characters.
      {"a{Page}b", "5:a|1:{Page}|5:b"},
      {"caf\xC3\xA9", "5:caf\xC3\xA9"},
  };
  for (const Case& c : cases) EXPECT_EQ(GuiFlowLexerTestTokens(c.pszText), c.pszTokens) << c.pszText;
}

}  // namespace
