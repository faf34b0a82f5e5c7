/*
 * Implements a string one pointer wide whose copies share their characters. The pointer takes one
 * of three forms: the shared empty block, characters of the text library, or a heap block with
 * count and length in the four bytes before its characters. Functions that read that header rule
 * out the other two forms first. Assign and SetPointer take characters on and Release lets them
 * go; the key, format, token and read functions build on these. A block that others share is never
 * written to; a change makes a new one.
 */
#include "game/gui/GuiText.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/gui/GuiData.h"
#include "game/gui/GuiTextLibImpl.h"
#include "qeb/xbase/QebAssert.h"

namespace Gui {

namespace {

constexpr uint32_t kTextHeader = 4;
// The largest signed 16-bit count, 32767. SetPointer copies the characters rather than going past
// it.
constexpr int32_t kTextMaxRefs = 0x7FFF;

// The shared empty block: count 0, length 0, "".
alignas(4) char g_TextEmptyBlock[kTextHeader + 1] = {0, 0, 0, 0, 0};
// Emptiness is tested by comparing with this address, not by looking at the characters.
const char* const g_pszTextEmpty = g_TextEmptyBlock + kTextHeader;

// Valid only for a counted block, since library characters carry no count. The count lies 4 bytes
// before the characters, the length 2 bytes before.
int16_t& TextRefs(const char* psz) {
  return *reinterpret_cast<int16_t*>(const_cast<char*>(psz) - kTextHeader);
}
uint16_t TextStoredLength(const char* psz) {
  uint16_t u;
  std::memcpy(&u, psz - 2, sizeof(u));
  return u;
}

// A new counted block of the given length, count 1, zero after the last
// character; the characters are left for the caller.
char* TextNewBlock(uint32_t uLength) {
  // "abc" takes 3 + 4 + 1 = 8 bytes. The length must be 65535 at most or the 16-bit field would
  // wrap; the callers clamp it.
  char* pBlock = static_cast<char*>(std::malloc(uLength + kTextHeader + 1));
  const int16_t iRefs = 1;
  const uint16_t uLen = static_cast<uint16_t>(uLength);
  std::memcpy(pBlock, &iRefs, 2);
  std::memcpy(pBlock + 2, &uLen, 2);
  pBlock[kTextHeader + uLength] = '\0';
  return pBlock + kTextHeader;
}

int TextFoldAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

}  // namespace

Text::Text() : m_psz(g_pszTextEmpty) {}

Text::Text(const char* psz) : m_psz(g_pszTextEmpty) { Assign(psz); }

Text::Text(const Text& other) : m_psz(g_pszTextEmpty) { SetPointer(other.m_psz); }

// Ownership moves, so the count stays as it is; the other text is left empty and its destructor
// frees nothing.
Text::Text(Text&& other) noexcept : m_psz(other.m_psz) { other.m_psz = g_pszTextEmpty; }

Text::~Text() { Release(); }

Text& Text::operator=(const Text& other) {
  if (this != &other) {
    const char* psz = other.m_psz;
    Text keep(*this);  // the old text may be the new one's only owner
    Release();
    SetPointer(psz);
  }
  return *this;
}

Text& Text::operator=(Text&& other) noexcept {
  if (this != &other) {
    Release();
    m_psz = other.m_psz;
    other.m_psz = g_pszTextEmpty;
  }
  return *this;
}

bool Text::IsLibraryText() const { return m_psz != g_pszTextEmpty && TextLibImpl::Contains(m_psz); }

// Does not release what m_psz held before: the caller must have let go of it already, or that
// reference is lost.
void Text::SetPointer(const char* psz) {
  m_psz = g_pszTextEmpty;
  if (psz == g_pszTextEmpty || TextLibImpl::Contains(psz)) {
    m_psz = psz;
    return;
  }
  int16_t& iRefs = TextRefs(psz);
  if (iRefs >= kTextMaxRefs) {
    // The 16-bit count is full: this holder gets a copy of its own rather
    // than a count that wraps and frees the block under its other holders.
    Assign(psz, TextStoredLength(psz));
    return;
  }
  ++iRefs;
  m_psz = psz;
}

void Text::Release() {
  const char* psz = m_psz;
  m_psz = g_pszTextEmpty;
  if (psz == g_pszTextEmpty || TextLibImpl::Contains(psz)) return;
  // A count of 1 drops to 0 and frees the block, which begins at the header, not at the
  // characters.
  int16_t& iRefs = TextRefs(psz);
  if (--iRefs <= 0) std::free(const_cast<char*>(psz) - kTextHeader);
}

void Text::Clear() { Release(); }

Text Text::Assign(const char* psz) {
  // Library text (even an empty one) is referenced, never copied.
  if (psz != nullptr && TextLibImpl::Contains(psz)) {
    Release();
    m_psz = psz;
    return *this;
  }
  if (psz == nullptr || *psz == '\0') {
    Release();
    return *this;
  }
  size_t Size = std::strlen(psz);
  QEB_ASSERT(Size < 65536);
  if (Size >= 65536) Size = 65535;
  return Assign(psz, static_cast<uint32_t>(Size));
}

Text Text::Assign(const char* pBytes, uint32_t Size) {
  if (pBytes == nullptr || Size == 0) {
    Release();
    return *this;
  }
  QEB_ASSERT(Size < 65536);
  if (Size >= 65536) Size = 65535;
  // Filled before the old block is released, because pBytes may point into this text's own
  // characters.
  char* pNew = TextNewBlock(Size);
  std::memcpy(pNew, pBytes, Size);
  Release();
  m_psz = pNew;
  // The answer is a second holder of the block, so the count stands at 2 until the caller drops
  // it.
  return *this;
}

char* Text::Resize(uint32_t Size) {
  QEB_ASSERT(Size < 65536);
  if (Size >= 65536) Size = 65535;
  if (Size == 0) {
    Release();
    return const_cast<char*>(g_pszTextEmpty);
  }
  // Only a sole owner may write in place; with a count of 2 the other holder would see the change.
  if (m_psz != g_pszTextEmpty && !TextLibImpl::Contains(m_psz) && TextRefs(m_psz) == 1 &&
      TextStoredLength(m_psz) == Size)
    return const_cast<char*>(m_psz);
  char* pNew = TextNewBlock(Size);
  // The old characters may be gone from here on, so a caller that needs them must save them before
  // calling.
  Release();
  m_psz = pNew;
  return pNew;
}

uint32_t Text::GetLength() const {
  if (m_psz == g_pszTextEmpty) return 0;
  if (TextLibImpl::Contains(m_psz)) return static_cast<uint32_t>(std::strlen(m_psz));
  return TextStoredLength(m_psz);
}

// An empty library text answers false here although its length is 0.
bool Text::IsEmpty() const { return m_psz == g_pszTextEmpty; }

int32_t Text::GetRefCount() const {
  if (m_psz == g_pszTextEmpty || TextLibImpl::Contains(m_psz)) return 0;
  return TextRefs(m_psz);
}

bool Text::operator==(const Text& other) const {
  if (m_psz == other.m_psz) return true;
  const uint32_t uLength = GetLength();
  // Bytes after an embedded zero count here, while Compare stops at the first zero.
  return uLength == other.GetLength() && std::memcmp(m_psz, other.m_psz, uLength) == 0;
}

bool Text::operator!=(const char* psz) const {
  QEB_ASSERT(psz != nullptr);
  if (psz == nullptr) return true;
  return std::strcmp(m_psz, psz) != 0;
}

int32_t Text::Compare(const Text& other, bool bIgnoreCase) const {
  if (!bIgnoreCase) return std::strcmp(m_psz, other.m_psz);
  const unsigned char* a = reinterpret_cast<const unsigned char*>(m_psz);
  const unsigned char* b = reinterpret_cast<const unsigned char*>(other.m_psz);
  for (;; ++a, ++b) {
    const int d = TextFoldAscii(*a) - TextFoldAscii(*b);
    if (d != 0 || *a == 0) return d;
  }
}

void Text::Concatenate(const Text& a, const Text& b) {
  // Held while the new block is filled: either may be this text.
  const Text keepA(a);
  const Text keepB(b);
  const uint32_t uA = keepA.GetLength();
  uint32_t uB = keepB.GetLength();
  uint32_t Size = uA + uB;
  QEB_ASSERT(Size < 65536);
  if (Size >= 65536) {
    // With 65000 and 1000 bytes, b is cut to 535 and the result is 65535 long.
    uB = uA >= 65535 ? 0 : 65535 - uA;
    Size = uA + uB > 65535 ? 65535 : uA + uB;
  }
  if (Size == 0) {
    Release();
    return;
  }
  char* pNew = TextNewBlock(Size);
  std::memcpy(pNew, keepA.m_psz, uA < Size ? uA : Size);
  if (uA < Size) std::memcpy(pNew + uA, keepB.m_psz, Size - uA);
  Release();
  m_psz = pNew;
}

bool Text::SetFromKey(Gui::Hash Key) {
  // Done first, so that an unknown key leaves the empty text and not the old one.
  Release();
  if (Key.IsEmpty()) return true;
  const char* psz = TextLibImpl::Lookup(Key);
  if (psz == nullptr) return false;
  Assign(psz);
  return true;
}

bool Text::SetFromKey(Gui::Hash Key, const char* pszName, const char* pszValue) {
  if (!SetFromKey(Key)) return false;
  // The answer is dropped: a library text without the token still counts as success.
  ReplaceToken(pszName, pszValue);
  return true;
}

bool Text::SetFromKey(Gui::Hash Key, const char* pszName1, const char* pszValue1, const char* pszName2,
                      const char* pszValue2) {
  if (!SetFromKey(Key)) return false;
  ReplaceToken(pszName1, pszValue1);
  // Searches the result of the first replacement, so a second token brought in by the first value
  // is replaced too.
  ReplaceToken(pszName2, pszValue2);
  return true;
}

bool Text::ReadFromDescription(Data& rData) {
  uint32_t uKey = 0;
  rData.Read(&uKey, sizeof(uKey));
  return SetFromKey(Gui::Hash::FromValue(uKey));
}

bool Text::ReadSizedFromDescription(Data& rData) {
  const uint32_t uLength = rData.ReadU32();
  // Checked before the buffer is made, since a 32-bit length could ask for almost 4 GB.
  if (uLength > rData.GetSize()) {
    Clear();
    return false;
  }
  std::vector<char> bytes(uLength);
  if (uLength > 0) rData.ReadRaw(bytes.data(), uLength);
  Assign(bytes.data(), uLength);
  return true;
}

void Text::Format(const char* pszFormat, ...) {
  char Buff[4096];
  va_list args;
  va_start(args, pszFormat);
  const int Size = std::vsnprintf(Buff, sizeof(Buff), pszFormat, args);
  va_end(args);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-compare"
  QEB_ASSERT((Size >= 0) && (Size < sizeof(Buff)));
#pragma GCC diagnostic pop
  if (Size < 0) {
    Release();
    return;
  }
  // vsnprintf answers the length it wanted, not what it wrote: 5000 becomes the 4095 characters
  // that were kept.
  Assign(Buff, Size < static_cast<int>(sizeof(Buff)) ? static_cast<uint32_t>(Size) : sizeof(Buff) - 1);
}

bool Text::ReplaceToken(const char* pszName, const char* pszValue) {
  QEB_ASSERT(pszName != nullptr && pszValue != nullptr);
  if (pszName == nullptr || pszValue == nullptr) return false;
  const uint32_t uName = static_cast<uint32_t>(std::strlen(pszName));
  const uint32_t uValue = static_cast<uint32_t>(std::strlen(pszValue));
  const uint32_t uLength = GetLength();
  if (uLength < uName + 2) return false;

  enum { kBuff_Size = 4096 };
  char Buff[kBuff_Size];
  char* Head = Buff;
  bool bReplaced = false;
  bool bFull = false;
  // Copies one byte, or reports the overflow once and copies no further.
  auto Put = [&](char c) {
    if (bFull) return;
    if (!(Head < &Buff[kBuff_Size])) {
      QEB_ASSERT(Head < &Buff[kBuff_Size]);
      bFull = true;
      return;
    }
    *Head++ = c;
  };
  const char* p = m_psz;
  const char* const pEnd = m_psz + uLength;
  while (p < pEnd && !bFull) {
    const char c = *p;
    // Both marks must be alike: for the name N, "#N#" matches and "#N%" does not. The remaining
    // length is tested first, so the compare stays inside the text.
    if ((c == '#' || c == '%') && static_cast<uint32_t>(pEnd - p) >= uName + 2 &&
        std::memcmp(p + 1, pszName, uName) == 0 && p[uName + 1] == c) {
      bReplaced = true;
      // The value is copied without being searched, so a value that holds its own token cannot
      // loop.
      for (uint32_t i = 0; i < uValue; ++i) Put(pszValue[i]);
      p += uName + 2;
      continue;
    }
    Put(c);
    ++p;
  }
  if (!bReplaced) return false;
  // Library text stays untouched: this text moves to a counted block of its own.
  Assign(Buff, static_cast<uint32_t>(Head - Buff));
  return true;
}

}  // namespace Gui
