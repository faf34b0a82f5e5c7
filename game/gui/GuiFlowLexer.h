// Gui::FlowLexer: cuts flow markup into tokens with a table-driven
// automaton of 42 states. From the start state it follows transitions one
// character at a time and stops at the first character without one; the
// token is the kind of the state reached (no backtracking), so a tag that
// does not complete ("{Pa", "{Parax") is a word ending where the automaton
// stopped. The character 0 ends the text.
//
//   {Page}  {Page NAME}  {Para}  {Para NAME}  {Font NAME}  {Item NAME}
//   {Icon XY NAME}   (XY: bl, br, tl, tr; NAME: 0-9 A-Z a-z, one or more)
//   word: characters 33-255, not starting with '{', up to a character
//         0-32 or '{'
//   white space: characters 1-32
//
// Keywords are case-sensitive, exactly one blank separates the parts and
// the closing brace follows the name directly.
#pragma once

#include <cstdint>

namespace Gui {

enum FlowToken : int32_t {
  kFlowToken_End = 0,
  kFlowToken_Page = 1,
  kFlowToken_PageNamed = 2,
  kFlowToken_Para = 3,
  kFlowToken_ParaNamed = 4,
  kFlowToken_Word = 5,
  kFlowToken_Space = 6,
  kFlowToken_Font = 7,
  kFlowToken_Item = 8,
  kFlowToken_Icon = 9,
};

class FlowLexer {
 public:
  static constexpr int32_t kStateCount = 42;

  explicit FlowLexer(const char* pszText) : m_p(pszText) {}
  // The next token; its characters are [GetBegin(), GetEnd()).
  FlowToken Next();
  const char* GetBegin() const { return m_pBegin; }
  const char* GetEnd() const { return m_p; }

 private:
  const char* m_p;
  const char* m_pBegin = nullptr;
};

}  // namespace Gui
