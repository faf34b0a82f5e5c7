// The text type of the script data layer.
//
// A token is an immutable, reference-counted piece of 8-bit text that also
// records what kind of lexical item it is and caches a case-insensitive
// hash of its text, so that name lookups compare hashes before text. Copies
// share one representation. Counts are plain integers: tokens held by data
// nodes are only touched under the data-tree lock.
#pragma once

#include <atomic>
#include <cstdint>

#include "sys/base/SysGuid.h"
#include "qeb/xbase/QebDefs.h"

class XString;
class XtsString;

namespace QebScript {

enum TokenType : uint32_t {
  kToken_None = 0,      // no text; also the end of the text
  kToken_Space = 1,     // white space or a comment (never stored)
  kToken_Ident = 2,     // identifier
  kToken_Text = 3,      // quoted text (without its quotes), and text set through the interface
  kToken_Signed = 4,    // integer with a leading sign
  kToken_Unsigned = 5,  // decimal or 0x hexadecimal integer
  kToken_Real = 6,      // number with a decimal point
  kToken_Symbol = 7,    // punctuation or operator
};

class Token {
 public:
  // Copies share one text; these run for every node a tree copy makes or
  // drops, so they are inline.
  Token() noexcept : m_pszText(EmptyText()) {}
  Token(const Token& other) noexcept : m_pszText(other.m_pszText) { AddRefText(m_pszText); }
  ~Token() { ReleaseText(m_pszText); }
  Token& operator=(const Token& other) noexcept {
    if (m_pszText != other.m_pszText) {
      AddRefText(other.m_pszText);
      ReleaseText(m_pszText);
      m_pszText = other.m_pszText;
    }
    return *this;
  }

  // Releases the text; the token becomes the empty token.
  void Clear() noexcept {
    ReleaseText(m_pszText);
    m_pszText = EmptyText();
  }
  // Makes a new text of nLength bytes (NUL-terminated) and returns its
  // writable characters. A length of 0 gives the empty token.
  char* Alloc(uint32_t uType, uint32_t nLength);
  void Set(uint32_t uType, const char* pszText, uint32_t nLength);
  void Set(uint32_t uType, const char* pszText);

  const char* GetText() const noexcept { return m_pszText; }
  uint32_t GetLength() const noexcept { return RepOf(m_pszText)->uLength; }
  uint32_t GetType() const noexcept { return RepOf(m_pszText)->uType; }
  // The cached name hash, computed on first use.
  uint32_t GetHash() const noexcept;
  bool IsEmpty() const noexcept { return GetLength() == 0; }
  // True when both tokens share one representation.
  bool SharesRep(const Token& other) const noexcept { return m_pszText == other.m_pszText; }

  // h = 5381, then h = (h * 33) ^ tolower(c) for every byte, the byte taken
  // as a sign-extended signed char; only 'A'..'Z' are lowered.
  static uint32_t CalcHash(const char* pszText) noexcept;
  static uint32_t CalcHash(const char* pszText, uint32_t nLength) noexcept;

  // Case-insensitive comparisons; the token form compares hashes first.
  bool operator==(const Token& other) const;
  bool operator!=(const Token& other) const { return !(*this == other); }
  bool operator==(const char* pszText) const;
  bool operator!=(const char* pszText) const { return !(*this == pszText); }
  // The name order: by unsigned hash, then case-insensitively by text.
  static int CompareNames(const Token& a, const Token& b);

  // Formatted assignment into a 2048-byte buffer; a longer text fails with
  // E_FAIL and leaves the token empty.
  HRESULT PrintF(uint32_t uType, const char* pszFormat, ...) __attribute__((format(printf, 3, 4)));

  HRESULT ToBool(bool& bOut) const;
  HRESULT ToGuid(GUID& out) const;
  HRESULT ToNumber(int8_t& nOut) const;
  HRESULT ToNumber(int16_t& nOut) const;
  HRESULT ToNumber(int32_t& nOut) const;  // S_FALSE on success
  HRESULT ToNumber(uint8_t& uOut) const;
  HRESULT ToNumber(uint16_t& uOut) const;
  HRESULT ToNumber(uint32_t& uOut) const;
  HRESULT ToNumber(uint64_t& uOut) const;
  HRESULT ToNumber(float& fOut) const;
  HRESULT ToString(XString& out) const;
  HRESULT ToString(XtsString& out) const;

 private:
  // The header in front of the characters.
  struct Rep {
    uint32_t uRefs;
    uint32_t uType;
    uint32_t uHash;
    uint32_t uLength;
  };
  static_assert(sizeof(Rep) == 16, "token header is four 32-bit words");

  static Rep* RepOf(const char* pszText) noexcept {
    return reinterpret_cast<Rep*>(const_cast<char*>(pszText)) - 1;
  }
  // The shared empty representation. Its count is never changed (it means
  // nothing) and its hash is the hash of the empty text from the start, so
  // every thread may use it without a lock.
  struct EmptyRep {
    uint32_t uRefs;
    uint32_t uType;
    uint32_t uHash;
    uint32_t uLength;
    char szText[4];
  };
  static EmptyRep s_EmptyRep;

  static char* EmptyText() noexcept { return s_EmptyRep.szText; }
  // Shared texts are counted atomically: data read on several threads at
  // once (equipment values read by AI simulation jobs) copy and drop tokens
  // that share one text.
  static void AddRefText(char* pszText) noexcept {
    if (pszText != EmptyText()) std::atomic_ref<uint32_t>(RepOf(pszText)->uRefs).fetch_add(1, std::memory_order_relaxed);
  }
  static void ReleaseText(char* pszText) noexcept {
    if (pszText == EmptyText()) return;
    if (std::atomic_ref<uint32_t>(RepOf(pszText)->uRefs).fetch_sub(1, std::memory_order_acq_rel) == 1) FreeRep(pszText);
  }
  static void FreeRep(char* pszText) noexcept;

  char* m_pszText;
};

}  // namespace QebScript
