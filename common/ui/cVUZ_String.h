// cVUZ_String: the front end's own 8-bit text type. It owns one
// NUL-terminated block or nothing (null); empty means null or "". There is
// no capacity and no sharing: every change builds a block of exactly the
// needed size. Blocks come from the UI string heap, a budget of 3 MiB; once
// the budget is spent, blocks come from the general heap (one log line
// says so), so no operation ever hands back null for a failed allocation.
//
// Thread safety: the heap may be used from any thread; Format and FormatV
// use a per-thread buffer; one string object belongs to one thread at a time.
// Index operations outside the text read NUL and write nothing.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "qeb/xbase/QebDefs.h"

class cVUZ_String {
 public:
  static constexpr uint32_t kHeapBudget = 0x300000;
  static constexpr int kFormatBufferSize = 10240;
  static constexpr int kLineBufferSize = 4096;
  static constexpr int kFolderBufferSize = 256;

  cVUZ_String() = default;
  cVUZ_String(const char* psz);  // NOLINT: the UI passes C texts where strings are asked for
  cVUZ_String(const cVUZ_String& other);
  cVUZ_String(cVUZ_String&& other) noexcept : m_string(other.m_string) { other.m_string = nullptr; }
  explicit cVUZ_String(char c);
  ~cVUZ_String() { Empty(); }

  void Empty();
  cVUZ_String& operator=(const cVUZ_String& other);
  cVUZ_String& operator=(cVUZ_String&& other) noexcept;
  cVUZ_String& operator=(const char* psz);
  cVUZ_String& operator=(char c);

  cVUZ_String& operator+=(const cVUZ_String& other) { return Append(other.m_string); }
  cVUZ_String& operator+=(const char* psz) { return Append(psz); }
  cVUZ_String& operator+=(char c);
  cVUZ_String operator+(const cVUZ_String& other) const;
  cVUZ_String operator+(const char* psz) const;
  cVUZ_String operator+(char c) const;

  // != and the exchanged forms follow from these.
  bool operator==(const cVUZ_String& other) const;
  bool operator==(const char* psz) const;
  bool operator==(char c) const;
  // ASCII case folding; the sign is that of the argument against this text.
  // Empty strings answer 0 against empty arguments and 1 otherwise.
  int CompareNoCase(const cVUZ_String& other) const;
  int CompareNoCase(const char* psz) const;
  int CompareNoCase(char c) const;

  int GetLength() const;
  bool IsEmpty() const { return !m_string || !m_string[0]; }
  bool IsNotEmpty() const { return !IsEmpty(); }
  // The raw block: null for a string that has never held text.
  const char* GetString() const { return m_string; }
  // The text, "" when null.
  const char* c_str() const { return m_string ? m_string : ""; }
  const char* GetFrom(int iOffset) const;
  char operator[](int i) const { return GetAt(i); }
  char GetAt(int i) const;
  void SetAt(int i, char c);
  char GetLast() const;
  // Copies the text into a buffer of uSize bytes, cut to fit; the length
  // copied. The array form takes the size from the array.
  int CopyTo(char* pBuffer, uint32_t uSize) const;
  template <size_t N>
  int CopyTo(char (&buffer)[N]) const {
    return CopyTo(buffer, static_cast<uint32_t>(N));
  }

  cVUZ_String Left(int n) const;
  cVUZ_String Right(int n) const;
  // Clipped to the text.
  cVUZ_String Mid(int iStart, int iCount) const;

  int Find(char c, int iStart = 0) const;
  int Find(const char* psz, int iStart = 0) const;
  int Find(const cVUZ_String& str) const;
  int ReverseFind(char c) const;
  int ReverseFind(const char* psz) const;
  int ReverseFind(const cVUZ_String& str) const;
  int FindPathStart(int iStart) const;

  int Replace(char cFrom, char cTo);
  int Replace(const char* pszSearch, const char* pszWith);
  int Remove(char c);
  int Insert(int i, char c);
  int Insert(int i, const char* psz);
  void TrimLeft();
  void TrimRight();
  void MakeUpper();
  void MakeLower();
  void Reverse();
  void MakeIdentifier();
  int FormatV(const char* pszFormat, va_list args) QEB_PRINTF_FORMAT(2, 0);
  int Format(const char* pszFormat, ...) QEB_PRINTF_FORMAT(2, 3);

  int32_t GetHash() const { return GetHash(m_string); }
  // Copies from iStart up to and including the first CR or LF (at most
  // kLineBufferSize - 1 bytes) into out.
  void GetLine(int iStart, cVUZ_String& out) const;

  // Path operations (separators '\\' and '/'); see the .cpp for each rule.
  bool ExtractExtension();
  bool GetExtension(cVUZ_String& out) const;
  bool ExtractFolder();
  bool GetFolder(cVUZ_String& out) const;
  bool ExtractFileName();
  bool GetFileName(cVUZ_String& out) const;
  bool RemoveFileName();
  bool GetWithoutFileName(cVUZ_String& out) const;
  bool RemoveExtension();
  bool GetWithoutExtension(cVUZ_String& out) const;
  bool ExtractFileTitle();
  bool GetFileTitle(cVUZ_String& out) const;
  bool RemoveDrive();
  bool GetWithoutDrive(cVUZ_String& out) const;
  bool ExtractDrive();
  bool GetDrive(cVUZ_String& out) const;
  bool HasDrive() const { return Find(':') >= 0; }
  bool GetFolderWithoutDrive(cVUZ_String& out) const;
  bool ChangeExtension(const char* pszExt, cVUZ_String& out) const;
  bool ChangeExtension(const cVUZ_String& ext, cVUZ_String& out) const { return ChangeExtension(ext.m_string, out); }
  bool SetExtension(const char* pszExt);
  bool ChangeFolder(const char* pszFolder);
  bool GetWithFolder(const char* pszFolder, cVUZ_String& out) const;
  // "\\\\" to "\\", then "//" to "/", then every "\\" to "/", one pass each.
  bool NormaliseSlashes();

  static void ToUpper(char* psz);
  static void ToLower(char* psz);
  static void MakeUpper(char* psz);
  static int32_t GetHash(const char* psz);
  static bool IsAscii(const char* psz);
  static uint16_t SwapBytes16(uint16_t u) { return static_cast<uint16_t>((u >> 8) | (u << 8)); }

  // The UI string heap. Alloc never returns null: past the budget it takes
  // from the general heap. Free(null) does nothing.
  static bool CreateHeap();
  static char* Alloc(size_t uSize);
  static void Free(void* pBlock);
  // Bytes of the budget in use (block headers included).
  static size_t GetHeapUsed();
  // Blocks taken from the general heap because the budget was spent.
  static uint32_t GetHeapFallbackCount();

 private:
  cVUZ_String& Append(const char* psz);
  // Frees the old block and keeps the new one.
  void Adopt(char* pBlock);
  // A block of uLength + 1 bytes, terminated at uLength.
  static char* NewBlock(size_t uLength);

  char* m_string = nullptr;
};
