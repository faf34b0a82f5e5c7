// Checked wrappers over the C run-time library.
//
// Engine and game code call these instead of the C functions. Each wrapper
// tests its preconditions, reports every failed one through the assertion
// handler (one after the other), and then does the work. Where a check fails
// on a null pointer the wrapper does not pass the null on to the C library:
// it returns a neutral result instead (noted per function), so a failed check
// never turns into a crash.
//
// Bounded formatting follows the Windows contract on every platform: the
// result is the exact length of a complete text, or -1 when the text was cut
// (or could not be formatted); the buffer is always terminated.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "qeb/xbase/QebDefs.h"

// --- strings ---------------------------------------------------------------

// -1, 0 or 1 by unsigned bytes. Null: 0 after the report.
int QebStrcmp(const char* pszStr1, const char* pszStr2);
// Case folded by ASCII; the difference of the lowered bytes. Null: 0.
int QebStricmp(const char* pszStr1, const char* pszStr2);
// strncmp. Null: 0.
int QebStrncmp(const char* pszStr1, const char* pszStr2, size_t nCount);
// At most nCount characters, each lowered by ASCII; the lowered byte of the
// first minus that of the second at the first difference, else 0. Null: 0.
int QebStrnicmp(const char* pszStr1, const char* pszStr2, size_t nCount);
// strstr. Null: null.
const char* QebStrstr(const char* pszSearchIn, const char* pszSearchFor);
char* QebStrstr(char* pszSearchIn, const char* pszSearchFor);
// strchr / strrchr. Null: null.
const char* QebStrchr(const char* pszSearchIn, int c);
char* QebStrchr(char* pszSearchIn, int c);
const char* QebStrRchr(const char* pszSearchIn, int c);
char* QebStrRchr(char* pszSearchIn, int c);
// strlen. Null: 0.
size_t QebStrlen(const char* pszText);
// strcpy / strncpy (no terminator added by strncpy). Null: nothing copied.
char* QebStrcpy(char* pszDest, const char* pszSource);
char* QebStrncpy(char* pszDest, const char* pszSource, size_t nCount);
// Copies at most iMaxSize - 1 characters and always terminates within the
// buffer; a source that does not fit is reported and cut.
char* QebStrcpy_safe(char* pszDest, const char* pszSource, int iMaxSize);
// strcat. Null: nothing appended.
char* QebStrcat(char* pszDest, const char* pszSource);
// A copy on the C heap; the caller frees it with free(). Null: null.
char* QebStrdup(const char* pszSource);
// 'A'..'Z' to 'a'..'z' (and back) in place; every other unit unchanged.
// A name from a pattern with one integer conversion (%d, %i or %u, flags
// "-0+ " and a width of at most two digits) given the index; "%%" is a
// percent sign. Any other conversion, a second one or a name that does not
// fit in uOutSize bytes is refused (false): a pattern from data can never
// read arguments that are not there.
bool QebFormatIndexedName(const char* pszFormat, uint32_t uIndex, char* pszOut, uint32_t uOutSize);
char* QebStrlwr(char* pszStr);
char16_t* QebStrlwr(char16_t* pszStr);
char* QebStrupr(char* pszStr);
char16_t* QebStrupr(char16_t* pszStr);

// --- numbers (always in the C locale) --------------------------------------

// strtol with the range of a 32-bit long: out-of-range values clamp to
// INT32_MIN / INT32_MAX. Null: 0.
int32_t QebStrtol(const char* pszSource, char** ppEnd, int iBase);
uint64_t QebStrtoui64(const char* pszSource, char** ppEnd, int iBase);
// atoi with clamping to the 32-bit range. Null: 0.
int32_t QebAtoi(const char* pszSource);
int64_t QebAtoi64(const char* pszSource);
// The value as a single-precision float. Null: 0.
float QebAtof(const char* pszSource);
// Digits of value in radix 2..36 ('a'..'z' above 9). In radix 10 a negative
// value gets a minus sign; in other radixes the 32-bit pattern is written as
// unsigned. The destination must hold 34 bytes. Returns the destination.
char* QebItoa(int32_t iValue, char* pszDest, int iRadix);
// The same for an unsigned value (never a sign).
char* QebUltoa(uint32_t uValue, char* pszDest, int iRadix);

// --- memory ------------------------------------------------------------------

void* QebMemcpy(void* pDest, const void* pSrc, size_t nBytes);
void* QebMemmove(void* pDest, const void* pSrc, size_t nBytes);
void* QebMemset(void* pDest, int iValue, size_t nBytes);
// -1, 0 or 1 by unsigned bytes; 0 for a count of 0. Null: 0.
int QebMemcmp(const void* pBuff1, const void* pBuff2, size_t nBytes);

// True when the pointer is not null. (Readable and writable memory cannot be
// probed safely here; a non-null block is taken as valid.)
bool QebIsValidAddress(const void* p, size_t nBytes, bool bWritable);

// --- formatting ----------------------------------------------------------------

int QebPrintf(const char* pszFormat, ...) QEB_PRINTF_FORMAT(1, 2);
// Unbounded; prefer QebSnprintf.
int QebSprintf(char* pBuffer, const char* pszFormat, ...) QEB_PRINTF_FORMAT(2, 3);
int QebVsprintf(char* pszBuffer, const char* pszFormat, va_list args) QEB_PRINTF_FORMAT(2, 0);
// Bounded formatting into iMaxSize bytes: the length, or -1 when the text was
// cut (the buffer then holds the first iMaxSize - 1 characters) or could not
// be formatted. iMaxSize <= 0 is reported and gives -1 without writing.
int QebSnprintf(char* pBuffer, int iMaxSize, const char* pszFormat, ...) QEB_PRINTF_FORMAT(3, 4);
int QebVsnprintf(char* pBuffer, int iMaxSize, const char* pszFormat, va_list args) QEB_PRINTF_FORMAT(3, 0);

// --- files ---------------------------------------------------------------------

// fopen; then stirs the entropy pool.
FILE* QebFopen(const char* pszFilename, const char* pszOptions);
// fclose (the standard output stream first prints "Qeb closing stdout\n");
// then stirs the entropy pool. Null: EOF.
int QebFclose(FILE* pFile);
size_t QebFread(void* pBuffer, size_t nSize, size_t nCount, FILE* pStream);
size_t QebFwrite(const void* pBuffer, size_t nSize, size_t nCount, FILE* pStream);
int QebFprintf(FILE* pFile, const char* pszFormat, ...) QEB_PRINTF_FORMAT(2, 3);
int QebFseek(FILE* pFile, long lOffset, int iOrigin);
long QebFtell(FILE* pFile);

// --- environment and time ------------------------------------------------------

char* QebGetenv(const char* pszName);
// asctime / gmtime / localtime over 64-bit time. The results live in
// per-thread storage until the thread's next call. Null: null.
char* QebAsctime(const struct tm* pTime);
struct tm* QebGmtime(const int64_t* pTime);
struct tm* QebLocaltime(const int64_t* pTime);

// --- entropy -------------------------------------------------------------------

// Hands three 4-byte timing samples, in this order, to the entropy sink: the
// low 32 bits of the time-stamp counter, clock(), and the low 32 bits of the
// high-resolution counter. Samples are dropped while no sink is registered.
void QebStirEntropy();
// Registers the entropy pool's intake (null unregisters).
using QebEntropySink = void (*)(const void* pData, uint32_t uSize);
void QebSetEntropySink(void (*pfnSink)(const void* pData, uint32_t uSize));
QebEntropySink QebGetEntropySink();
