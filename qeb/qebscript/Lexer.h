// The table-driven lexer of script data files.
//
// A deterministic automaton of 20 states cuts 8-bit text into tokens of the
// kinds of Token: identifiers, quoted text, signed, unsigned and real
// numbers and symbols, skipping white space and "//" comments and counting
// lines. It takes the longest run the table allows and never backtracks.
#pragma once

#include <cstdint>

#include "qeb/qebscript/Token.h"
#include "qeb/xbase/QebDefs.h"

namespace QebScript {

class Lexer {
 public:
  static constexpr int kStateCount = 20;

  Lexer() noexcept;
  virtual ~Lexer();
  Lexer(const Lexer&) = delete;
  Lexer& operator=(const Lexer&) = delete;

  // Starts over the text [pBegin, pEnd) and reads the first token.
  HRESULT Start(const char* pszSource, const char* pBegin, const char* pEnd);
  // Reads the next token: S_OK, or E_FAIL (reported to the spool) on text
  // that no token can start or finish.
  HRESULT Next();

  // The current token; quoted text without its outer quotes.
  void GetToken(Token& out) const;
  const char* GetText() const noexcept { return m_pBufferBegin ? m_pBufferBegin : ""; }
  uint32_t GetTextLength() const noexcept { return uint32_t(m_pBufferWrite - m_pBufferBegin); }
  uint32_t GetKind() const noexcept { return m_uKind; }
  bool IsChar(char c) const noexcept { return GetTextLength() == 1 && m_pBufferBegin[0] == c; }
  bool IsEnd() const noexcept { return GetTextLength() == 0; }
  int32_t GetLine() const noexcept { return m_nTokenLine; }
  void GetSource(Token& out) const { out = m_Source; }
  const char* GetSourceText() const noexcept { return m_Source.GetText(); }

 private:
  struct Table;
  static const Table& TheTable() noexcept;

  void Reserve(size_t nNeeded);

  Token m_Source;
  const char* m_TextHead = nullptr;
  const char* m_pTextEnd = nullptr;
  const Table* m_pTable = nullptr;
  int32_t m_nTokenLine = 1;
  int32_t m_nLine = 1;
  char* m_pBufferBegin = nullptr;
  char* m_pBufferWrite = nullptr;
  char* m_pBufferEnd = nullptr;
  uint32_t m_uKind = kToken_None;
};

}  // namespace QebScript
