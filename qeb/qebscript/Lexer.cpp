#include "qeb/qebscript/Lexer.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "qeb/qebscript/Spool.h"
#include "qeb/xbase/QebAssert.h"

namespace QebScript {

struct Lexer::Table {
  int32_t nAccept[kStateCount];
  uint8_t uNext[kStateCount][256];
};

namespace {

bool IsWhite(int c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }
bool IsAlpha(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }
bool IsHex(int c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

constexpr int kDq = '"';

}  // namespace

const Lexer::Table& Lexer::TheTable() noexcept {
  static const Table table = [] {
    Table t;
    std::memset(&t, 0, sizeof(t));
    const int32_t accept[kStateCount] = {
        kToken_None,     kToken_Space,  kToken_Symbol,   kToken_Space,  kToken_Ident,
        kToken_None,     kToken_Text,   kToken_Unsigned, kToken_None,   kToken_Unsigned,
        kToken_Unsigned, kToken_Symbol, kToken_Signed,   kToken_None,   kToken_Real,
        kToken_Symbol,   kToken_Symbol, kToken_Symbol,   kToken_Symbol, kToken_Symbol};
    std::memcpy(t.nAccept, accept, sizeof(accept));
    for (int c = 1; c < 256; ++c) {
      // State 0: what each byte can start.
      uint8_t s0 = 0;
      if (IsWhite(c)) s0 = 1;
      else if (c == '/') s0 = 2;
      else if (IsAlpha(c) || c == '_' || c == '[') s0 = 4;
      else if (c == kDq) s0 = 5;
      else if (c == '0') s0 = 7;
      else if (IsDigit(c)) s0 = 10;
      else if (c == '+' || c == '-') s0 = 11;
      else if (c == ':') s0 = 16;
      else if (c == '=') s0 = 17;
      else if (c == '>') s0 = 18;
      else if (c == '<') s0 = 19;
      else if (c >= 0x21 && c <= 0x7E) s0 = 15;
      t.uNext[0][c] = s0;

      if (IsWhite(c)) t.uNext[1][c] = 1;
      if (c == '/') t.uNext[2][c] = 3;
      if (c != '\n') t.uNext[3][c] = 3;
      if (IsAlpha(c) || IsDigit(c) || c == '_' || c == ']') t.uNext[4][c] = 4;
      t.uNext[5][c] = (c == kDq) ? 6 : 5;
      if (c == kDq) t.uNext[6][c] = 5;
      if (c == 'x' || c == 'X') t.uNext[7][c] = 8;
      if (c == '.') t.uNext[7][c] = 13;
      if (IsHex(c)) t.uNext[8][c] = 9;
      if (IsHex(c)) t.uNext[9][c] = 9;
      if (IsDigit(c)) t.uNext[10][c] = 10;
      if (c == '.') t.uNext[10][c] = 13;
      if (IsDigit(c)) t.uNext[11][c] = 12;
      if (IsDigit(c)) t.uNext[12][c] = 12;
      if (c == '.') t.uNext[12][c] = 13;
      if (IsDigit(c)) t.uNext[13][c] = 14;
      if (IsDigit(c)) t.uNext[14][c] = 14;
      if (c == '=') t.uNext[16][c] = 15;
      if (c == '=') t.uNext[17][c] = 15;
      if (c == '=') t.uNext[18][c] = 15;
      if (c == '=' || c == '>') t.uNext[19][c] = 15;
    }
    return t;
  }();
  return table;
}

Lexer::Lexer() noexcept = default;

Lexer::~Lexer() {
  std::free(m_pBufferBegin);
  m_pBufferBegin = m_pBufferWrite = m_pBufferEnd = nullptr;
  m_Source.Clear();
}

void Lexer::Reserve(size_t nNeeded) {
  size_t used = size_t(m_pBufferWrite - m_pBufferBegin);
  size_t cap = size_t(m_pBufferEnd - m_pBufferBegin);
  if (nNeeded <= cap) return;
  // At least 64 bytes more, and geometric growth so that one huge token
  // costs linear time.
  size_t newCap = cap + 64;
  if (newCap < cap + cap / 2) newCap = cap + cap / 2;
  if (newCap < nNeeded) newCap = nNeeded;
  char* p = static_cast<char*>(std::malloc(newCap));
  if (!p) throw std::bad_alloc();
  if (used) std::memcpy(p, m_pBufferBegin, used);
  std::free(m_pBufferBegin);
  m_pBufferBegin = p;
  m_pBufferWrite = p + used;
  m_pBufferEnd = p + newCap;
}

HRESULT Lexer::Start(const char* pszSource, const char* pBegin, const char* pEnd) {
  m_Source.Set(kToken_Text, pszSource);
  m_TextHead = pBegin;
  m_pTextEnd = pBegin ? pEnd : pBegin;
  m_nTokenLine = 1;
  m_nLine = 1;
  m_pTable = &TheTable();
  Reserve(64);
  m_pBufferWrite = m_pBufferBegin;
  *m_pBufferWrite = '\0';
  return Next();
}

HRESULT Lexer::Next() {
  if (!m_pTable) return E_FAIL;
  const Table& table = *m_pTable;
  const char* head = m_TextHead;
  const char* const end = m_pTextEnd;
  int c = 0;
  int s = 0;
  do {
    m_nTokenLine = m_nLine;
    char* write = m_pBufferBegin;
    s = 0;
    for (;;) {
      // Read a character; the end of the text, or a NUL byte in it, is 0
      // and is not consumed.
      c = (head < end) ? static_cast<uint8_t>(*head) : 0;
      if (c == 0) break;
      const int t = table.uNext[s][c];
      if (t == 0) break;  // not consumed: the next token starts here
      ++head;
      if (c == '\n') ++m_nLine;
      // One byte is always kept free for the terminating NUL.
      if (m_pBufferEnd - write < 2) {
        m_pBufferWrite = write;
        Reserve(size_t(write - m_pBufferBegin) + 2);
        write = m_pBufferWrite;
      }
      *write++ = char(c);
      s = t;
    }
    m_pBufferWrite = write;
  } while (table.nAccept[s] == kToken_Space);
  m_TextHead = head;

  *m_pBufferWrite = '\0';
  m_uKind = uint32_t(table.nAccept[s]);
  if (m_uKind == kToken_None) {
    if (c != 0) {
      Spool::Report(kSpool_Failure, "QebScript::Lexer::Next : *** FAILURE ***\n\t...Unexpected '%s' in '%s' (%d)\n",
                    m_pBufferBegin, m_Source.GetText(), m_nTokenLine);
      return E_FAIL;
    }
    // The text ended inside an unfinished token: report the end.
    m_pBufferWrite = m_pBufferBegin;
    *m_pBufferWrite = '\0';
  }
  return S_OK;
}

void Lexer::GetToken(Token& out) const {
  uint32_t len = GetTextLength();
  if (m_uKind == kToken_Text) {
    if (len >= 2)
      out.Set(m_uKind, m_pBufferBegin + 1, len - 2);
    else
      out.Clear();
    return;
  }
  out.Set(m_uKind, m_pBufferBegin, len);
}

}  // namespace QebScript
