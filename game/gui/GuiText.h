// Gui::Text: the GUI's string, one pointer wide.
//
// The pointer either lies inside a block of the text library (library text:
// never counted, copied or freed) or points at the characters of a counted
// heap block laid out as {16-bit signed count, 16-bit unsigned length,
// characters, zero}. A default text points at one shared empty block.
// A counted text holds at most 65535 bytes.
//
// Library texts stay valid until the text library's next language change;
// a GUI that keeps texts across one re-reads them.
#pragma once

#include <cstdint>

#include "game/gui/GuiHash.h"

namespace Gui {

class Data;

class Text {
 public:
  Text();
  // Null gives the empty text; library text is referenced; any other text
  // is copied into a new counted block.
  Text(const char* psz);  // NOLINT: C strings convert implicitly
  Text(const Text& other);
  Text(Text&& other) noexcept;
  ~Text();
  Text& operator=(const Text& other);
  Text& operator=(Text&& other) noexcept;

  // Back to the empty text.
  void Clear();
  // Reports "Size < 65536" for longer input and then keeps the first 65535
  // bytes. Answers a copy of the result.
  Text Assign(const char* psz);
  // Exactly uSize bytes (zero-terminated); null or 0 gives the empty text.
  Text Assign(const char* pBytes, uint32_t uSize);
  // Writable characters of the given length: a sole-owned counted block of
  // exactly that length is kept (its contents too), otherwise a new block
  // is made whose characters the caller fills. 0 gives the empty text.
  char* Resize(uint32_t uSize);

  const char* c_str() const { return m_psz; }
  const char* GetString() const { return m_psz; }
  char operator[](uint32_t uIndex) const { return m_psz[uIndex]; }
  uint32_t GetLength() const;
  // True only for the shared empty text.
  bool IsEmpty() const;
  Gui::Hash GetHash() const { return Gui::Hash(m_psz); }
  // The count of a counted block; 0 for library text and the empty text.
  int32_t GetRefCount() const;
  bool IsLibraryText() const;

  bool operator==(const Text& other) const;
  bool operator!=(const Text& other) const { return !(*this == other); }
  // A null C string is unequal to every text.
  bool operator!=(const char* psz) const;
  // strcmp, or an ASCII case-insensitive compare.
  int32_t Compare(const Text& other, bool bIgnoreCase) const;
  // This text becomes A followed by B (either may be this text).
  void Concatenate(const Text& a, const Text& b);

  // The library text of a key. An empty key gives the empty text and
  // succeeds; an unknown key gives the empty text and fails.
  bool SetFromKey(Gui::Hash Key);
  // As SetFromKey, then on success ReplaceToken for each pair in order.
  bool SetFromKey(Gui::Hash Key, const char* pszName, const char* pszValue);
  bool SetFromKey(Gui::Hash Key, const char* pszName1, const char* pszValue1, const char* pszName2,
                  const char* pszValue2);
  // Reads a 32-bit key from an item description and calls SetFromKey.
  bool ReadFromDescription(Data& rData);
  // Reads a 32-bit length and that many bytes from an item description as
  // this text. A length the block cannot hold is refused (false, the text
  // emptied, nothing more read).
  bool ReadSizedFromDescription(Data& rData);

  // printf-style into a 4096-byte buffer; the text becomes a counted copy.
  // Never pass text from data or from another player as the format.
  void Format(const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));
  // Replaces every "#Name#" and "%Name%" with Value. True when something
  // was replaced; the text is unchanged otherwise.
  bool ReplaceToken(const char* pszName, const char* pszValue);

 private:
  void Release();
  void SetPointer(const char* psz);  // takes a reference on psz
  const char* m_psz;
};

}  // namespace Gui
