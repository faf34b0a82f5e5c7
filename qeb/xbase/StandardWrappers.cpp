/*
 * Puts a checked layer over C run-time calls for strings, numbers, memory, formatting, files and
 * time. A typical call asserts its arguments, tests them again so that a failed check ends in a
 * neutral return value, and then hands the work to the C library or to a small loop here. The one
 * piece of process-wide state is the entropy sink pointer: opening or closing a file leads to
 * QebStirEntropy, which sends timing samples to the sink if one is set.
 */
#include "qeb/xbase/StandardWrappers.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "qeb/xbase/QebAssert.h"
#include "sys/base/SysClock.h"

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace {

// Only the 26 ASCII capitals move, by a fixed 32 ('Q' is 81, 'q' is 113), so the result does not
// depend on the locale.
inline unsigned char AsciiLower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; }

std::atomic<void (*)(const void*, uint32_t)> g_pfnEntropySink{nullptr};

// Digits of a value in a radix, most significant first.
char* WriteDigits(uint64_t uValue, bool bNegative, char* pszDest, int iRadix) {
  // A radix of 0 would divide by zero and a radix of 1 would never bring the value down to 0, so
  // anything outside 2 to 36 gives an empty string.
  if (iRadix < 2 || iRadix > 36) {
    pszDest[0] = '\0';
    return pszDest;
  }
  char szTemp[72];
  int n = 0;
  // The remainders come out lowest digit first, so they are collected here and copied out
  // backwards: 300 in radix 16 gives 'c', '2', '1' and is written as "12c". Testing at the end of
  // the loop lets a value of 0 still produce one digit.
  do {
    unsigned d = static_cast<unsigned>(uValue % static_cast<unsigned>(iRadix));
    szTemp[n++] = static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10);
    uValue /= static_cast<unsigned>(iRadix);
  } while (uValue);
  char* p = pszDest;
  if (bNegative) *p++ = '-';
  while (n) *p++ = szTemp[--n];
  *p = '\0';
  return pszDest;
}

}  // namespace

// --- strings ---------------------------------------------------------------------

int QebStrcmp(const char* pszStr1, const char* pszStr2) {
  QEB_ASSERT(pszStr1 && pszStr2 && "QebStrcmp does not handle NULL strings");
  if (!pszStr1 || !pszStr2) return 0;
  const unsigned char* a = reinterpret_cast<const unsigned char*>(pszStr1);
  const unsigned char* b = reinterpret_cast<const unsigned char*>(pszStr2);
  // Two bytes per round.
  for (;;) {
    if (a[0] != b[0]) return a[0] < b[0] ? -1 : 1;
    if (a[0] == 0) return 0;
    // The second byte is read only after the first has proved equal and non-zero, so neither
    // string is read past its terminator.
    if (a[1] != b[1]) return a[1] < b[1] ? -1 : 1;
    if (a[1] == 0) return 0;
    a += 2;
    b += 2;
  }
}

int QebStricmp(const char* pszStr1, const char* pszStr2) {
  QEB_ASSERT(pszStr1 && pszStr2 && "QebStricmp does not handle NULL strings");
  if (!pszStr1 || !pszStr2) return 0;
  const unsigned char* a = reinterpret_cast<const unsigned char*>(pszStr1);
  const unsigned char* b = reinterpret_cast<const unsigned char*>(pszStr2);
  for (;; ++a, ++b) {
    int d = AsciiLower(*a) - AsciiLower(*b);
    // A difference of 0 with *a at its end means that *b has ended too, since only a zero byte
    // lowers to 0. "Abc" against "abD" stops at the third byte with 'c' - 'd', which is -1.
    if (d != 0 || *a == 0) return d;
  }
}

int QebStrncmp(const char* pszStr1, const char* pszStr2, size_t nCount) {
  QEB_ASSERT(pszStr1 && pszStr2 && "QebStrncmp does not handle NULL strings");
  if (!pszStr1 || !pszStr2) return 0;
  return std::strncmp(pszStr1, pszStr2, nCount);
}

int QebStrnicmp(const char* pszStr1, const char* pszStr2, size_t nCount) {
  QEB_ASSERT(pszStr1 != NULL && pszStr2 != NULL && "QebStrnicmp does not accept NULL parameters");
  if (!pszStr1 || !pszStr2) return 0;
  const unsigned char* a = reinterpret_cast<const unsigned char*>(pszStr1);
  const unsigned char* b = reinterpret_cast<const unsigned char*>(pszStr2);
  for (size_t i = 0; i < nCount; ++i) {
    unsigned char ca = AsciiLower(a[i]);
    unsigned char cb = AsciiLower(b[i]);
    if (ca != cb) return static_cast<int>(ca) - static_cast<int>(cb);
    // Both strings end here, as the bytes just compared equal; going on would read past the
    // terminators when nCount is larger than the text.
    if (a[i] == 0) break;
  }
  return 0;
}

const char* QebStrstr(const char* pszSearchIn, const char* pszSearchFor) {
  QEB_ASSERT(pszSearchIn && pszSearchFor && "QebStrstr does not handle NULL strings");
  if (!pszSearchIn || !pszSearchFor) return nullptr;
  return std::strstr(pszSearchIn, pszSearchFor);
}

char* QebStrstr(char* pszSearchIn, const char* pszSearchFor) {
  // The cast to const char* selects the const overload; without it this function would call itself
  // without end. The constness can be cast away again because the result points into the caller's
  // own writable text.
  return const_cast<char*>(QebStrstr(static_cast<const char*>(pszSearchIn), pszSearchFor));
}

const char* QebStrchr(const char* pszSearchIn, int c) {
  QEB_ASSERT(pszSearchIn && "QebStrchr does not handle NULL strings");
  if (!pszSearchIn) return nullptr;
  return std::strchr(pszSearchIn, c);
}

char* QebStrchr(char* pszSearchIn, int c) {
  return const_cast<char*>(QebStrchr(static_cast<const char*>(pszSearchIn), c));
}

const char* QebStrRchr(const char* pszSearchIn, int c) {
  QEB_ASSERT(pszSearchIn && "QebStrRchr does not handle NULL strings");
  if (!pszSearchIn) return nullptr;
  return std::strrchr(pszSearchIn, c);
}

char* QebStrRchr(char* pszSearchIn, int c) {
  return const_cast<char*>(QebStrRchr(static_cast<const char*>(pszSearchIn), c));
}

size_t QebStrlen(const char* pszText) {
  QEB_ASSERT(pszText && "QebStrlen does not handle NULL strings");
  if (!pszText) return 0;
  return std::strlen(pszText);
}

char* QebStrcpy(char* pszDest, const char* pszSource) {
  QEB_ASSERT(pszDest && pszSource && "QebStrcpy does not handle NULL strings");
  if (!pszDest || !pszSource) return pszDest;
  return std::strcpy(pszDest, pszSource);
}

char* QebStrncpy(char* pszDest, const char* pszSource, size_t nCount) {
  QEB_ASSERT(pszDest && pszSource && "QebStrncpy does not handle NULL strings");
  if (!pszDest || !pszSource) return pszDest;
  return std::strncpy(pszDest, pszSource, nCount);
}

char* QebStrcpy_safe(char* pszDest, const char* pszSource, int iMaxSize) {
  const int iMaxSizeSigned = iMaxSize;
  QEB_ASSERT(((pszDest && pszSource) || iMaxSize == 0) && "QebStrcpy_safe does not handle NULL buffers");
  // Zero and negative sizes have to leave here: the unsigned bound below would turn -1 into a huge
  // count, and a size of 0 would put the terminator before the buffer.
  if (!pszDest || iMaxSize <= 0) return pszDest;
  if (!pszSource) {
    pszDest[0] = '\0';
    return pszDest;
  }
  {
    const size_t iMaxSize = static_cast<size_t>(iMaxSizeSigned);  // the same bound, unsigned
    QEB_ASSERT(QebStrlen(pszSource)<iMaxSize && "QebStrcpy_safe destination truncated.");
    QebStrncpy(pszDest, pszSource, iMaxSize);
    // Overwrites the last byte whether or not the text was cut: "hello" with a size of 4 is first
    // copied as "hell" and ends up as "hel".
    pszDest[iMaxSize - 1] = '\0';
  }
  return pszDest;
}

char* QebStrcat(char* pszDest, const char* pszSource) {
  QEB_ASSERT(pszDest && pszSource && "QebStrcat does not handle NULL strings");
  if (!pszDest || !pszSource) return pszDest;
  return std::strcat(pszDest, pszSource);
}

char* QebStrdup(const char* pszSource) {
  QEB_ASSERT(pszSource && "QebStrdup does not handle NULL strings");
  if (!pszSource) return nullptr;
  return ::strdup(pszSource);
}

// Builds the whole name in strOut first and touches pszOut only at the end, so the caller's buffer
// is unchanged whenever false is returned. For "car%03d" and index 7 the spec becomes "%03u", the
// number "007" and the name "car007", which needs a uOutSize of at least 7.
bool QebFormatIndexedName(const char* pszFormat, uint32_t uIndex, char* pszOut, uint32_t uOutSize) {
  if (pszFormat == nullptr || pszOut == nullptr || uOutSize == 0) return false;
  std::string strOut;
  bool bNumberUsed = false;
  for (const char* p = pszFormat; *p != '\0'; ++p) {
    if (*p != '%') {
      strOut += *p;
      continue;
    }
    if (p[1] == '%') {
      strOut += '%';
      ++p;
      continue;
    }
    // One integer conversion: flags "-0+ ", a width of at most two digits.
    const char* q = p + 1;
    std::string strSpec = "%";
    while (*q == '-' || *q == '0' || *q == '+' || *q == ' ') strSpec += *q++;
    for (int i = 0; i < 2 && *q >= '0' && *q <= '9'; ++i) strSpec += *q++;
    // A '%' at the very end of the pattern also lands here, because *q is then the terminator and
    // matches none of the three letters. Length modifiers, '*', 's' and 'n' are refused the same
    // way, so the snprintf call below needs exactly one argument.
    if (bNumberUsed || (*q != 'd' && *q != 'i' && *q != 'u')) return false;
    // The index is unsigned, so all three letters are printed as 'u'; an index of 4294967295 is
    // written as that number even for "%d".
    strSpec += 'u';
    char szNumber[32];
    std::snprintf(szNumber, sizeof(szNumber), strSpec.c_str(), uIndex);
    strOut += szNumber;
    bNumberUsed = true;
    p = q;
  }
  if (strOut.size() >= uOutSize) return false;
  std::memcpy(pszOut, strOut.c_str(), strOut.size() + 1);
  return true;
}

char* QebStrlwr(char* pszStr) {
  QEB_ASSERT(pszStr != NULL && "QebStrlwr does not accept a NULL string");
  if (!pszStr) return pszStr;
  for (char* p = pszStr; *p; ++p)
    if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p + 32);
  return pszStr;
}

char16_t* QebStrlwr(char16_t* pszStr) {
  QEB_ASSERT(pszStr != NULL && "QebStrlwr does not accept a NULL string");
  if (!pszStr) return pszStr;
  for (char16_t* p = pszStr; *p; ++p)
    if (*p >= u'A' && *p <= u'Z') *p = static_cast<char16_t>(*p + 32);
  return pszStr;
}

char* QebStrupr(char* pszStr) {
  QEB_ASSERT(pszStr != NULL && "QebStrupr does not accept a NULL string");
  if (!pszStr) return pszStr;
  for (char* p = pszStr; *p; ++p)
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 32);
  return pszStr;
}

char16_t* QebStrupr(char16_t* pszStr) {
  QEB_ASSERT(pszStr != NULL && "QebStrupr does not accept a NULL string");
  if (!pszStr) return pszStr;
  for (char16_t* p = pszStr; *p; ++p)
    if (*p >= u'a' && *p <= u'z') *p = static_cast<char16_t>(*p - 32);
  return pszStr;
}

// --- numbers -----------------------------------------------------------------------

int32_t QebStrtol(const char* pszSource, char** ppEnd, int iBase) {
  QEB_ASSERT(pszSource && "QebStrtol does not handle NULL strings");
  if (!pszSource) {
    if (ppEnd) *ppEnd = nullptr;
    return 0;
  }
  // Cleared so that a caller can tell a clamped result from a genuine INT32_MAX or INT32_MIN by
  // looking for ERANGE afterwards.
  errno = 0;
  // Parsing in 64 bits lets the range tests below see the real value: "3000000000" arrives as
  // 3000000000 and is clamped to 2147483647. Text too large for 64 bits comes back as the 64-bit
  // limit and is clamped the same way.
  long long v = std::strtoll(pszSource, ppEnd, iBase);
  if (v > INT32_MAX) {
    errno = ERANGE;
    return INT32_MAX;
  }
  if (v < INT32_MIN) {
    errno = ERANGE;
    return INT32_MIN;
  }
  return static_cast<int32_t>(v);
}

uint64_t QebStrtoui64(const char* pszSource, char** ppEnd, int iBase) {
  QEB_ASSERT(pszSource && "QebStrtoui64 does not handle NULL strings");
  if (!pszSource) {
    if (ppEnd) *ppEnd = nullptr;
    return 0;
  }
  // Unlike QebStrtol, this does not clear errno, so a caller who wants to detect overflow must
  // zero it first.
  return std::strtoull(pszSource, ppEnd, iBase);
}

int32_t QebAtoi(const char* pszSource) {
  QEB_ASSERT(pszSource && "QebAtoi does not handle NULL strings");
  if (!pszSource) return 0;
  long long v = std::strtoll(pszSource, nullptr, 10);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

int64_t QebAtoi64(const char* pszSource) {
  QEB_ASSERT(pszSource != NULL && "QebAtoi64 does not accept a NULL string");
  if (!pszSource) return 0;
  return std::strtoll(pszSource, nullptr, 10);
}

float QebAtof(const char* pszSource) {
  QEB_ASSERT(pszSource && "QebAtof does not handle NULL strings");
  if (!pszSource) return 0.0f;
  return static_cast<float>(std::strtod(pszSource, nullptr));
}

char* QebItoa(int32_t iValue, char* pszDest, int iRadix) {
  QEB_ASSERT(pszDest != NULL && "QebItoa does not accept a NULL string");
  if (!pszDest) return pszDest;
  // The value is widened to 64 bits before it is negated, because -INT32_MIN does not fit in 32
  // bits: -2147483648 becomes 2147483648 with bNegative set. Other radixes skip this branch, so -1
  // in radix 16 is written as "ffffffff".
  if (iRadix == 10 && iValue < 0)
    return WriteDigits(static_cast<uint64_t>(-static_cast<int64_t>(iValue)), true, pszDest, iRadix);
  return WriteDigits(static_cast<uint32_t>(iValue), false, pszDest, iRadix);
}

char* QebUltoa(uint32_t uValue, char* pszDest, int iRadix) {
  QEB_ASSERT(pszDest != NULL && "QebUltoa does not accept a NULL string");
  if (!pszDest) return pszDest;
  return WriteDigits(uValue, false, pszDest, iRadix);
}

// --- memory ----------------------------------------------------------------------------

void* QebMemcpy(void* pDest, const void* pSrc, size_t nBytes) {
  QEB_ASSERT(((pDest && pSrc) || nBytes==0) && "QebMemcpy does not handle NULL buffers");
  // Null pointers with a count of 0 pass the assertion but must not reach memcpy. The two blocks
  // must not overlap; QebMemmove handles that case.
  if (!pDest || !pSrc || nBytes == 0) return pDest;
  return std::memcpy(pDest, pSrc, nBytes);
}

void* QebMemmove(void* pDest, const void* pSrc, size_t nBytes) {
  QEB_ASSERT(((pDest && pSrc) || nBytes==0) && "QebMemmove does not handle NULL buffers");
  if (!pDest || !pSrc || nBytes == 0) return pDest;
  return std::memmove(pDest, pSrc, nBytes);
}

void* QebMemset(void* pDest, int iValue, size_t nBytes) {
  QEB_ASSERT(pDest && "QebMemset does not handle NULL buffers");
  if (!pDest) return pDest;
  return std::memset(pDest, iValue, nBytes);
}

int QebMemcmp(const void* pBuff1, const void* pBuff2, size_t nBytes) {
  QEB_ASSERT(((pBuff1 && pBuff2) || (nBytes==0)) && "QebMemcmp does not handle NULL buffers");
  if (nBytes == 0 || !pBuff1 || !pBuff2) return 0;
  const unsigned char* a = static_cast<const unsigned char*>(pBuff1);
  const unsigned char* b = static_cast<const unsigned char*>(pBuff2);
  size_t i = 0;
  // Four bytes per round while they match, then byte by byte.
  for (; i + 4 <= nBytes; i += 4) {
    uint32_t wa, wb;
    // The words are tested only for equality, because their numeric order depends on the byte
    // order of the machine. On a mismatch i stays at the start of the word and the byte loop finds
    // the deciding byte. With 10 equal bytes the rounds cover 0 to 7 and the byte loop takes 8 and
    // 9.
    std::memcpy(&wa, a + i, 4);
    std::memcpy(&wb, b + i, 4);
    if (wa != wb) break;
  }
  for (; i < nBytes; ++i)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  return 0;
}

bool QebIsValidAddress(const void* p, size_t /*nBytes*/, bool /*bWritable*/) { return p != nullptr; }

// --- formatting ------------------------------------------------------------------------

int QebPrintf(const char* pszFormat, ...) {
  QEB_ASSERT(pszFormat != NULL && "QebPrintf does not accept a NULL string");
  if (!pszFormat) return -1;
  va_list args;
  va_start(args, pszFormat);
  int n = std::vprintf(pszFormat, args);
  va_end(args);
  return n;
}

int QebSprintf(char* pBuffer, const char* pszFormat, ...) {
  QEB_ASSERT(pBuffer != NULL && "QebSprintf does not accept a NULL buffer");
  QEB_ASSERT(pszFormat != NULL && "QebSprintf does not accept a NULL format string");
  if (!pBuffer || !pszFormat) return -1;
  va_list args;
  va_start(args, pszFormat);
  int n = std::vsprintf(pBuffer, pszFormat, args);
  va_end(args);
  return n;
}

int QebVsprintf(char* pszBuffer, const char* pszFormat, va_list args) {
  QEB_ASSERT(pszBuffer != NULL && "QebVsprintf does not accept a NULL buffer");
  QEB_ASSERT(pszFormat != NULL && "QebVsprintf does not accept a NULL format string");
  if (!pszBuffer || !pszFormat) return -1;
  return std::vsprintf(pszBuffer, pszFormat, args);
}

int QebSnprintf(char* pBuffer, int iMaxSize, const char* pszFormat, ...) {
  QEB_ASSERT(pBuffer != NULL && "QebSnprintf does not accept a NULL buffer");
  QEB_ASSERT(pszFormat != NULL && "QebSnprintf does not accept a NULL format string");
  if (!pBuffer || !pszFormat) return -1;
  va_list args;
  va_start(args, pszFormat);
  int n = QebVsnprintf(pBuffer, iMaxSize, pszFormat, args);
  va_end(args);
  return n;
}

int QebVsnprintf(char* pBuffer, int iMaxSize, const char* pszFormat, va_list args) {
  QEB_ASSERT(iMaxSize > 0);
  if (iMaxSize <= 0) return -1;
  QEB_ASSERT(pBuffer != NULL);
  if (!pBuffer) return -1;
  if (!pszFormat) {
    pBuffer[0] = '\0';
    return -1;
  }
  int n = std::vsnprintf(pBuffer, static_cast<size_t>(iMaxSize), pszFormat, args);
  pBuffer[iMaxSize - 1] = '\0';
  // vsnprintf returns the length the full text would have, so a result equal to iMaxSize already
  // means that the terminator took the place of a character. "hello" with a size of 5 gives -1 and
  // "hell"; with a size of 6 it gives 5.
  if (n < 0 || n >= iMaxSize) return -1;
  pBuffer[n] = '\0';
  return n;
}

// --- files ---------------------------------------------------------------------------

FILE* QebFopen(const char* pszFilename, const char* pszOptions) {
  QEB_ASSERT(pszFilename != NULL && "QebFopen does not accept a NULL filename");
  QEB_ASSERT(pszOptions != NULL && "QebFopen does not accept a NULL option string");
  FILE* pFile = (pszFilename && pszOptions) ? std::fopen(pszFilename, pszOptions) : nullptr;
  // Runs after a failed open too, and also when an argument was null.
  QebStirEntropy();
  return pFile;
}

int QebFclose(FILE* pFile) {
  QEB_ASSERT(pFile != NULL && "QebFclose does not accept a NULL file handle");
  if (!pFile) return EOF;
  if (pFile == stdout) {
    // Has to be written before fclose, because the stream cannot be used afterwards.
    std::fputs("Qeb closing stdout\n", stdout);
  }
  int r = std::fclose(pFile);
  QebStirEntropy();
  return r;
}

size_t QebFread(void* pBuffer, size_t nSize, size_t nCount, FILE* pStream) {
  QEB_ASSERT(pBuffer && pStream && "QebFread does not handle NULL buffers or streams");
  if (!pBuffer || !pStream) return 0;
  return std::fread(pBuffer, nSize, nCount, pStream);
}

size_t QebFwrite(const void* pBuffer, size_t nSize, size_t nCount, FILE* pStream) {
  QEB_ASSERT(pBuffer && pStream && "QebFwrite does not handle NULL buffers or streams");
  if (!pBuffer || !pStream) return 0;
  return std::fwrite(pBuffer, nSize, nCount, pStream);
}

int QebFprintf(FILE* pFile, const char* pszFormat, ...) {
  QEB_ASSERT(pFile != NULL && "QebFprintf does not accept a NULL file handle");
  QEB_ASSERT(pszFormat != NULL && "QebFprintf does not accept a NULL format string");
  if (!pFile || !pszFormat) return -1;
  va_list args;
  va_start(args, pszFormat);
  int n = std::vfprintf(pFile, pszFormat, args);
  va_end(args);
  return n;
}

int QebFseek(FILE* pFile, long lOffset, int iOrigin) {
  QEB_ASSERT(pFile != NULL && "QebFseek does not accept a NULL file handle");
  if (!pFile) return -1;
  return std::fseek(pFile, lOffset, iOrigin);
}

long QebFtell(FILE* pFile) {
  QEB_ASSERT(pFile != NULL && "QebFtell does not accept a NULL file handle");
  if (!pFile) return -1;
  return std::ftell(pFile);
}

// --- environment and time -------------------------------------------------------------

char* QebGetenv(const char* pszName) {
  QEB_ASSERT(pszName);
  if (!pszName) return nullptr;
  return std::getenv(pszName);
}

char* QebAsctime(const struct tm* pTime) {
  QEB_ASSERT(pTime != NULL && "QebAsctime does not accept a NULL time pointer");
  if (!pTime) return nullptr;
  static thread_local char s_szText[64];
  return ::asctime_r(pTime, s_szText);
}

struct tm* QebGmtime(const int64_t* pTime) {
  QEB_ASSERT(pTime != NULL && "QebGmtime does not accept a NULL time pointer");
  if (!pTime) return nullptr;
  // This buffer is separate from the one in QebLocaltime, so a thread can hold one result of each
  // at the same time; a second QebGmtime call overwrites the first result.
  static thread_local struct tm s_Time;
  time_t t = static_cast<time_t>(*pTime);
  return ::gmtime_r(&t, &s_Time);
}

struct tm* QebLocaltime(const int64_t* pTime) {
  QEB_ASSERT(pTime != NULL && "QebLocaltime does not accept a NULL time pointer");
  if (!pTime) return nullptr;
  static thread_local struct tm s_Time;
  time_t t = static_cast<time_t>(*pTime);
  return ::localtime_r(&t, &s_Time);
}

// --- entropy -----------------------------------------------------------------------------

void QebStirEntropy() {
  // The pointer is loaded once and called through the local copy, so an unregister between the
  // null test and the calls cannot lead to a call through null. A sink may therefore still be
  // called shortly after it was unregistered and must remain callable. It must not call QebFopen
  // or QebFclose, which would come back here.
  void (*pfnSink)(const void*, uint32_t) = g_pfnEntropySink.load(std::memory_order_acquire);
  if (!pfnSink) return;
#if defined(__x86_64__) || defined(__i386__)
  uint32_t uTsc = static_cast<uint32_t>(__rdtsc());
#else
  uint32_t uTsc = static_cast<uint32_t>(sys::ClockTicks());
#endif
  // The sink gets the address of a local, so it must use or copy the four bytes before it returns.
  pfnSink(&uTsc, 4);
  uint32_t uClock = static_cast<uint32_t>(std::clock());
  pfnSink(&uClock, 4);
  uint32_t uCounter = static_cast<uint32_t>(sys::ClockTicks());
  pfnSink(&uCounter, 4);
}

void QebSetEntropySink(void (*pfnSink)(const void* pData, uint32_t uSize)) {
  // Release here pairs with the acquire loads, so data the registering thread prepared before this
  // call is visible to a thread that sees the new sink.
  g_pfnEntropySink.store(pfnSink, std::memory_order_release);
}

QebEntropySink QebGetEntropySink() { return g_pfnEntropySink.load(std::memory_order_acquire); }
