// XTextStream: writes values as text to an engine byte stream.
//
// The layout settings decide the exact characters, which are the text form
// in which the engine writes values (type infos, field descriptors, logs):
//   radix      integers (10 by default; bits 0-6 of the format word)
//   width      blanks before integers and floats (0; bits 0-7 of layout)
//   precision  decimals of floats (6; bits 8-12 of layout)
//   escaping   strings with < > " ' & written as XML entities (off)
// Integers get no sign or zero padding beyond their digits. The text stream
// does not hold a reference on its stream.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "qeb/xbase/QebDefs.h"

class IXSequentialStream;
class XString;

class XTextStream {
 public:
  explicit XTextStream(IXSequentialStream* pStream = nullptr);

  XTextStream& operator<<(int8_t iValue);
  XTextStream& operator<<(int16_t iValue);
  XTextStream& operator<<(int32_t iValue);
  XTextStream& operator<<(uint32_t uValue);
  XTextStream& operator<<(int64_t iValue);
  XTextStream& operator<<(uint64_t uValue);
  XTextStream& operator<<(long long iValue);
  XTextStream& operator<<(unsigned long long uValue);
  XTextStream& operator<<(float fValue);
  XTextStream& operator<<(double dValue);
  // Pointer-sized values: "0x%08x".
  XTextStream& operator<<(const void* pValue);
  XTextStream& operator<<(bool bValue);
  XTextStream& operator<<(const char* pszText);
  XTextStream& operator<<(const XString& str);

  XTextStream& Printf(const char* pszFormat, ...) QEB_PRINTF_FORMAT(2, 3);
  // Formats into a 512-byte buffer, then into heap buffers doubling from
  // 1024 bytes until the text fits, and writes it.
  XTextStream& PrintfV(const char* pszFormat, va_list args) QEB_PRINTF_FORMAT(2, 0);
  // Writes the block, then count blanks (at most 32).
  XTextStream& WriteAndPad(const void* pData, uint32_t uLength, uint32_t uCount);
  // Writes raw bytes.
  HRESULT Write(const void* pData, uint32_t uLength);

  uint32_t GetRadix() const { return m_uFormat & 0x7F; }
  void SetRadix(uint32_t uRadix) { m_uFormat = (m_uFormat & ~0x7Fu) | (uRadix & 0x7F); }
  uint32_t GetWidth() const { return m_uLayout & 0xFF; }
  void SetWidth(uint32_t uWidth) { m_uLayout = (m_uLayout & ~0xFFu) | (uWidth & 0xFF); }
  uint32_t GetPrecision() const { return (m_uLayout >> 8) & 0x1F; }
  void SetPrecision(uint32_t uPrecision) { m_uLayout = (m_uLayout & ~0x1F00u) | ((uPrecision & 0x1F) << 8); }
  uint32_t GetLayout() const { return m_uLayout; }
  // The second settings word. Bit 0 selects the HTML form of the values
  // that have one (a 4x3 matrix is written as an HTML table); it is cleared
  // at construction and the text stream's own operators ignore it.
  uint32_t GetWord() const { return m_uWord; }
  bool IsHtml() const { return (m_uWord & 1u) != 0; }
  void SetHtml(bool bHtml) { m_uWord = bHtml ? (m_uWord | 1u) : (m_uWord & ~1u); }
  void SetLayout(uint32_t uLayout) { m_uLayout = uLayout; }
  bool IsEscaping() const { return (m_uFlags & 1) != 0; }
  void SetEscaping(bool bEscaping) { m_uFlags = bEscaping ? (m_uFlags | 1u) : (m_uFlags & ~1u); }
  IXSequentialStream* GetStream() const { return m_pStream; }
  void SetStream(IXSequentialStream* pStream) { m_pStream = pStream; }

 private:
  void WritePadded(const char* pszDigits);
  void WriteBlanks(uint32_t uCount);
  void WriteEscaped(const char* pszText, uint32_t uLength);

  IXSequentialStream* m_pStream;
  uint32_t m_uFormat;  // bits 0-6: radix
  uint32_t m_uWord;    // bit 0: HTML form of values that have one
  uint32_t m_uLayout;  // bits 0-7: width, bits 8-12: precision
  uint32_t m_uFlags;   // bit 0: escape XML characters
};
