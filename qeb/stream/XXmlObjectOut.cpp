/*
 * Writes a graph of objects as an XML archive by running SerialiseOut over it twice. A WriteObject
 * call in the idle state starts FullWrite, and the collecting pass then lists every object reached
 * through nested WriteObject calls while the value writers emit nothing. Once AssignIds has named
 * the entries, the writing pass serialises them in list order, and WriteObject now emits just a
 * link. Text gathers in m_strOut and leaves through Flush, which keeps the first stream failure in
 * m_hrFirstError. SetStream must come before the first WriteObject.
 */
#include "qeb/stream/XXmlObjectOut.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "qeb/stream/IXStream.h"
#include "qeb/stream/XFile.h"
#include "qeb/stream/XXmlUnit.h"
#include "qeb/stream/IXStorage.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XAutoInit.h"
#include "qeb/xbase/XLog.h"

namespace {

const QebClassInfo s_XXmlObjectOutInfo = {
    "XXmlObjectOut", 0, sizeof(XXmlObjectOut), &CLSID_XXmlObjectOut, &g_XXmlUnit, 0, 0, 0, nullptr, nullptr};

// A threshold, not a limit: Flush tests it after text has been appended, so the buffer may grow
// past it before it is written.
constexpr size_t kFlushSize = 65536;
// The position of a character is the 6-bit value it encodes, so the order must not change.
constexpr const char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string FormatV(const char* pszFormat, ...) QEB_PRINTF_FORMAT(1, 2);
// Meant for short values: text beyond 63 characters is cut, and a formatting error gives an empty
// string. The longest 64-bit integer takes 20 characters.
std::string FormatV(const char* pszFormat, ...) {
  char sz[64];
  va_list args;
  va_start(args, pszFormat);
  const int n = std::vsnprintf(sz, sizeof(sz), pszFormat, args);
  va_end(args);
  return n < 0 ? std::string() : std::string(sz, static_cast<size_t>(n) < sizeof(sz) ? static_cast<size_t>(n) : sizeof(sz) - 1);
}

// Reports without testing a condition, for branches where the failure is already known.
#define QEB_XML_ASSERT_TEXT(text) QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, text)

}  // namespace

QebClass XXmlObjectOut::c_class(&s_XXmlObjectOutInfo, &XXmlObjectOut::c_class, &QebCreateTracked<XXmlObjectOut>,
                                kCategoryObject, nullptr);

XXmlObjectOut* XXmlObjectOut::Create() {
  return static_cast<XXmlObjectOut*>(static_cast<IXXmlObjectOutputStream*>(c_class.CreateInstance()));
}

// Entry 0 stands for the null pointer, so real objects start at index 1 and a null link is written
// with the id "Null".
XXmlObjectOut::XXmlObjectOut() { m_ObjectList.push_back({nullptr, "NilObject", "Null"}); }

XXmlObjectOut::~XXmlObjectOut() {
  if (m_pStream) m_pStream->Release();
}

// Quotes are escaped just for attributes, where they could end the value. Each source character is
// handled once, so the ampersand of an inserted entity is not escaped again. Null gives an empty
// string.
std::string XXmlObjectOut::EscapeText(const char* pszText, bool bAttribute) {
  std::string out;
  if (pszText == nullptr) return out;
  for (const char* p = pszText; *p; ++p) {
    switch (*p) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"':
        if (bAttribute) out += "&quot;";
        else out += *p;
        break;
      case '\'':
        if (bAttribute) out += "&apos;";
        else out += *p;
        break;
      default: out += *p; break;
    }
  }
  return out;
}

// Three bytes become four characters, and a shorter tail is padded with "=". The reserve is exact:
// 4 bytes give (4 + 2) / 3 * 4 = 8 characters. With size 0 pData is not read and may be null.
std::string XXmlObjectOut::Base64(const uint8_t* pData, size_t uSize) {
  std::string out;
  out.reserve((uSize + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= uSize; i += 3) {
    const uint32_t v = (uint32_t(pData[i]) << 16) | (uint32_t(pData[i + 1]) << 8) | pData[i + 2];
    out += kBase64Alphabet[(v >> 18) & 63];
    out += kBase64Alphabet[(v >> 12) & 63];
    out += kBase64Alphabet[(v >> 6) & 63];
    out += kBase64Alphabet[v & 63];
  }
  // One byte left over fills one character and the top two bits of the next; the remaining bits
  // are zero.
  if (uSize - i == 1) {
    const uint32_t v = uint32_t(pData[i]) << 16;
    out += kBase64Alphabet[(v >> 18) & 63];
    out += kBase64Alphabet[(v >> 12) & 63];
    out += "==";
  } else if (uSize - i == 2) {
    const uint32_t v = (uint32_t(pData[i]) << 16) | (uint32_t(pData[i + 1]) << 8);
    out += kBase64Alphabet[(v >> 18) & 63];
    out += kBase64Alphabet[(v >> 12) & 63];
    out += kBase64Alphabet[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

// The text has 38 characters, braces included, so it fits the buffer with its terminator.
std::string XXmlObjectOut::FormatGuid(const GUID& g) {
  char sz[40];
  std::snprintf(sz, sizeof(sz), "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return sz;
}

// Returns the name without the prefix that all names in the null-terminated table share, pointing
// into the table. The prefix is found by character, not by word: kRed and kRose share "kR", so
// value 1 gives "ose". Adding a name can therefore change the text of the others. Null means an
// empty table or a value past its end.
const char* XXmlObjectOut::EnumName(uint32_t uValue, const char* const* ppszNames, size_t* puPrefix) {
  if (puPrefix) *puPrefix = 0;
  if (ppszNames == nullptr || ppszNames[0] == nullptr) return nullptr;
  uint32_t uCount = 0;
  size_t uPrefix = std::strlen(ppszNames[0]);
  for (; ppszNames[uCount] != nullptr; ++uCount) {
    // Shrinks the prefix to what this name still shares with the first. A shorter name stops the
    // loop at its terminator.
    size_t k = 0;
    while (k < uPrefix && ppszNames[uCount][k] == ppszNames[0][k]) ++k;
    uPrefix = k;
  }
  // A lone name is wholly its own prefix and would come out empty, so it is kept in full.
  if (uCount == 1) uPrefix = 0;
  if (puPrefix) *puPrefix = uPrefix;
  if (uValue >= uCount) return nullptr;
  return ppszNames[uValue] + uPrefix;
}

HRESULT XXmlObjectOut::SetOmitDefaults(bool bOmit) {
  m_bOmitDefaults = bOmit;
  return S_OK;
}

// AddRef comes before Release so that setting the same stream again cannot drop its last
// reference. Text still waiting in the buffer is discarded, not sent to the old stream.
HRESULT XXmlObjectOut::SetStream(IXStream* pStream) {
  if (pStream) pStream->AddRef();
  if (m_pStream) m_pStream->Release();
  m_pStream = pStream;
  m_strOut.clear();
  return S_OK;
}

// Writes the buffer when it is large enough or bFinal is set. A call that has nothing to write
// returns S_OK even after an earlier failure, so FullWrite checks m_hrFirstError itself.
HRESULT XXmlObjectOut::Flush(bool bFinal) {
  if (!bFinal && m_strOut.size() < kFlushSize) return S_OK;
  if (m_strOut.empty()) return S_OK;
  if (m_hrFirstError >= 0) {
    uint32_t uWritten = 0;
    const uint32_t uSize = static_cast<uint32_t>(m_strOut.size());
    HRESULT hr = m_pStream ? m_pStream->Write(m_strOut.data(), uSize, &uWritten) : E_FAIL;
    if (hr >= 0 && uWritten != uSize) hr = E_FAIL;  // a short write (full disk)
    if (hr < 0) m_hrFirstError = hr;
  }
  // Cleared after a failure too, so the buffer does not keep growing once the stream has stopped
  // taking data.
  m_strOut.clear();
  return m_hrFirstError;
}

// Leaves the start tag open so that following WriteValue calls add attributes to it, as in pos
// x='1' y='2', until EndElement closes it. One flag holds this state, so groups cannot be nested.
HRESULT XXmlObjectOut::BeginElement(const char* pszName, uint32_t) {
  if (m_eState != kStateWriting) return S_OK;
  QEB_ASSERT(m_bEmitAttributes == false);
  m_bEmitAttributes = true;
  Append("      <");
  Append(pszName ? pszName : "");
  Append(" ");
  return S_OK;
}

HRESULT XXmlObjectOut::EndElement(const char*) {
  if (m_eState != kStateWriting) return S_OK;
  Append("/>\n");
  m_bEmitAttributes = false;
  return Flush(false);
}

// Emits an attribute inside an open group and a field element otherwise. S_FALSE tells the caller
// that a default was left out; it is not a failure. Names go out unescaped, so they must already
// be legal XML names.
HRESULT XXmlObjectOut::WriteValue(const char* pszName, const std::string& strText, bool bIsDefault) {
  QEB_ASSERT(pszName);
  if (m_eState != kStateWriting) return S_OK;
  if (bIsDefault && m_bOmitDefaults) return S_FALSE;
  if (pszName == nullptr) pszName = "";
  if (m_bEmitAttributes) {
    Append(pszName);
    Append("='");
    Append(EscapeText(strText.c_str(), true));
    Append("' ");
  } else {
    Append("      <");
    Append(pszName);
    Append(">");
    Append(EscapeText(strText.c_str(), false));
    Append("</");
    Append(pszName);
    Append(">\n");
  }
  return Flush(false);
}

// Does a different job in each state: idle starts the whole write, collecting registers the object
// and descends into it, and writing emits a link by id.
HRESULT XXmlObjectOut::WriteObject(IXSerializable* pObject, const char* pszName) {
  switch (m_eState) {
    case kStateIdle:
      return FullWrite(pObject, pszName);
    case kStateCollecting: {
      if (pObject == nullptr || m_ObjectMap.count(pObject) != 0) return S_OK;
      // The new object's index is the current list size, since entry 0 is taken: the first object
      // gets 1.
      QEB_ASSERT(m_uObjectCount + 1 == m_ObjectList.size());
      ++m_uObjectCount;
      QebClass* pClass = pObject->GetClass();
      const char* pszClass =
          pClass && pClass->GetClassInfo() && pClass->GetClassInfo()->pszName ? pClass->GetClassInfo()->pszName : "";
      m_ObjectList.push_back({pObject, pszClass, XString()});
      // Registered before SerialiseOut runs, so an object that is reached again through a cycle is
      // found in the map and the recursion ends.
      m_ObjectMap[pObject] = m_uObjectCount;
      // The result is not used here; FullWrite records the one from the writing pass.
      pObject->SerialiseOut(this);
      return S_OK;
    }
    case kStateWriting: {
      QEB_ASSERT(pszName != nullptr);
      uint32_t uIndex = 0;
      if (pObject) {
        // The lookup succeeds if SerialiseOut passes the same objects to WriteObject in both
        // passes.
        auto it = m_ObjectMap.find(pObject);
        if (it == m_ObjectMap.end()) {
          QEB_ASSERT(it != m_ObjectMap.end());
          if (m_hrFirstError >= 0) m_hrFirstError = E_FAIL;  // a link to an object not in the archive
          return E_FAIL;
        }
        uIndex = it->second;
      }
      Append("      <");
      Append(pszName ? pszName : "");
      Append(" href='");
      Append(EscapeText(m_ObjectList[uIndex].strId.c_str(), true));
      Append("'/>\n");
      return Flush(false);
    }
  }
  QEB_XML_ASSERT_TEXT("false");
  return E_FAIL;
}

// Carries on after a failed item and returns the first failure, unlike the value arrays, which
// stop at once.
HRESULT XXmlObjectOut::WriteObjects(IXSerializable* const* ppObjects, uint32_t uCount, const char* pszName) {
  if (uCount != 0 && ppObjects == nullptr) return E_POINTER;
  HRESULT hrFirst = S_OK;
  for (uint32_t i = 0; i < uCount; ++i) {
    const HRESULT hr = WriteObject(ppObjects[i], pszName);
    if (hr < 0 && hrFirst >= 0) hrFirst = hr;
  }
  return hrFirst;
}

// Gives each entry an id in list order. Entry 0 comes first and so keeps "Null"; without a
// generator the objects then get id-0, id-1 and so on.
void XXmlObjectOut::AssignIds() {
  m_UsedIds.clear();
  m_uIdCounter = 0;
  auto Generate = [this]() {
    std::string id;
    do {
      id = FormatV("%s-%d", "id", static_cast<int>(m_uIdCounter++));
    } while (m_UsedIds.count(id) != 0);
    return id;
  };
  for (Entry& entry : m_ObjectList) {
    if (entry.strId.IsEmpty()) {
      XString strId;
      // These ids are not checked against the used ones, so the generator must keep them unique:
      // the reader refuses repeated ids.
      if (m_pIdGenerator && m_pIdGenerator->GenerateId(strId, entry.pObject) >= 0 && !strId.IsEmpty()) {
        entry.strId = strId;  // generated ids are taken as they are
      } else {
        entry.strId = Generate().c_str();
      }
    } else if (m_UsedIds.count(entry.strId.c_str()) != 0) {
      entry.strId = Generate().c_str();
    }
    // Recorded for generated ids too, so that the counter skips any it would otherwise repeat.
    m_UsedIds.insert(entry.strId.c_str());
  }
}

HRESULT XXmlObjectOut::FullWrite(IXSerializable* pRoot, const char* pszName) {
  if (m_pStream == nullptr) {
    QEB_XML_ASSERT_TEXT("m_pStream");
    return E_FAIL;
  }
  m_hrFirstError = S_OK;
  m_eState = kStateCollecting;
  m_uObjectCount = 0;
  // Drops the objects but keeps the null entry at index 0.
  m_ObjectList.resize(1);
  m_ObjectMap.clear();
  // Collects the graph. The root is registered first and so becomes the first object element,
  // which the reader takes as the root. A null root gives an archive without objects.
  WriteObject(pRoot, pszName);

  AssignIds();
  Append("<?xml version='1.0' ?>\n<qebArchive>\n");
  Append("  <qebObjects>\n");
  m_eState = kStateWriting;
  for (uint32_t i = 1; i <= m_uObjectCount && m_hrFirstError >= 0; ++i) {
    // The reference stays valid through SerialiseOut because the list does not grow in the writing
    // state.
    const Entry& entry = m_ObjectList[i];
    Append("    <");
    Append(entry.strElement.c_str());
    Append(" id='");
    Append(EscapeText(entry.strId.c_str(), true));
    Append("'>\n");
    const HRESULT hr = entry.pObject->SerialiseOut(this);
    if (hr < 0 && m_hrFirstError >= 0) m_hrFirstError = hr;
    if (m_bEmitAttributes) {  // a group left open by the object
      Append("/>\n");
      m_bEmitAttributes = false;
    }
    Append("    </");
    Append(entry.strElement.c_str());
    Append(">\n");
    Flush(false);
  }
  // Appended after a failure as well, but then the final Flush discards the text.
  Append("  </qebObjects>\n");
  Append("</qebArchive>\n");
  Flush(true);
  // The writer stays in the writing state: one writer writes one archive.
  if (m_hrFirstError < 0)
    QebDebugPrintf(0, "XXmlObjectOut: the archive could not be written (0x%08X)\n",
                   static_cast<uint32_t>(m_hrFirstError));
  return m_hrFirstError < 0 ? m_hrFirstError : S_OK;
}

// --- Values ---------------------------------------------------------------------------

HRESULT XXmlObjectOut::WriteGuid(const GUID& value, const char* pszName, bool bIsDefault) {
  return WriteValue(pszName, FormatGuid(value), bIsDefault);
}
// Array writers emit one value per item under the same name. They pass false for bIsDefault, so no
// item is dropped and positions hold. Inside an attribute group, more than one item would repeat
// an attribute, which XML forbids.
HRESULT XXmlObjectOut::WriteGuids(const GUID* p, uint32_t n, const char* pszName) {
  for (uint32_t i = 0; i < n; ++i) {
    const HRESULT hr = WriteValue(pszName, FormatGuid(p[i]), false);
    if (hr < 0) return hr;
  }
  return S_OK;
}
HRESULT XXmlObjectOut::WriteString(const XString& value, const char* pszName, bool bIsDefault) {
  return WriteValue(pszName, value.c_str(), bIsDefault);
}
HRESULT XXmlObjectOut::WriteStrings(const XString* p, uint32_t n, const char* pszName) {
  for (uint32_t i = 0; i < n; ++i) {
    const HRESULT hr = WriteValue(pszName, p[i].c_str(), false);
    if (hr < 0) return hr;
  }
  return S_OK;
}

// Defines the single and the array writer for one type. Cast makes the argument match the format,
// as variadic arguments are not converted to it: a uint8_t of 200 is passed as unsigned and
// written as "200".
#define QEB_XML_NUMBER_OPS(Name, Type, Format, Cast)                                                  \
  HRESULT XXmlObjectOut::Write##Name(Type value, const char* pszName, bool bIsDefault) {            \
    return WriteValue(pszName, FormatV(Format, static_cast<Cast>(value)), bIsDefault);              \
  }                                                                                                 \
  HRESULT XXmlObjectOut::Write##Name##s(const Type* p, uint32_t n, const char* pszName) {           \
    for (uint32_t i = 0; i < n; ++i) {                                                              \
      const HRESULT hr = WriteValue(pszName, FormatV(Format, static_cast<Cast>(p[i])), false);      \
      if (hr < 0) return hr;                                                                        \
    }                                                                                               \
    return S_OK;                                                                                    \
  }

QEB_XML_NUMBER_OPS(Float64, double, "%g", double)
QEB_XML_NUMBER_OPS(Float32, float, "%g", double)
QEB_XML_NUMBER_OPS(Uint64, uint64_t, "%" PRIu64, uint64_t)
QEB_XML_NUMBER_OPS(Int64, int64_t, "%" PRId64, int64_t)
QEB_XML_NUMBER_OPS(Uint32, uint32_t, "%u", unsigned)
QEB_XML_NUMBER_OPS(Int32, int32_t, "%d", int)
QEB_XML_NUMBER_OPS(Uint16, uint16_t, "%u", unsigned)
QEB_XML_NUMBER_OPS(Int16, int16_t, "%d", int)
QEB_XML_NUMBER_OPS(Uint8, uint8_t, "%u", unsigned)
QEB_XML_NUMBER_OPS(Int8, int8_t, "%d", int)

#undef QEB_XML_NUMBER_OPS

HRESULT XXmlObjectOut::WriteBoolean(bool value, const char* pszName, bool bIsDefault) {
  return WriteValue(pszName, value ? "true" : "false", bIsDefault);
}
HRESULT XXmlObjectOut::WriteBooleans(const bool* p, uint32_t n, const char* pszName) {
  for (uint32_t i = 0; i < n; ++i) {
    const HRESULT hr = WriteValue(pszName, p[i] ? "true" : "false", false);
    if (hr < 0) return hr;
  }
  return S_OK;
}
// Any nonzero byte is written as "true", so the exact value is not kept.
HRESULT XXmlObjectOut::WriteBools(const uint8_t* p, uint32_t n, const char* pszName) {
  for (uint32_t i = 0; i < n; ++i) {
    const HRESULT hr = WriteValue(pszName, p[i] ? "true" : "false", false);
    if (hr < 0) return hr;
  }
  return S_OK;
}

// Writes the name without its shared prefix, or the plain number if there is none: 7 with three
// names gives "7".
HRESULT XXmlObjectOut::WriteEnum(uint32_t uValue, const char* const* ppszNames, const char* pszName,
                                 bool bIsDefault) {
  QEB_ASSERT(ppszNames && ppszNames[0]);
  const char* pszText = EnumName(uValue, ppszNames, nullptr);
  if (pszText == nullptr) {
    QEB_ASSERT(pszText != nullptr);  // the value is beyond the names: keep the number
    return WriteValue(pszName, FormatV("%u", uValue), bIsDefault);
  }
  return WriteValue(pszName, pszText, bIsDefault);
}
HRESULT XXmlObjectOut::WriteEnums(const uint32_t* p, uint32_t n, const char* const* ppszNames, const char* pszName) {
  for (uint32_t i = 0; i < n; ++i) {
    const HRESULT hr = WriteEnum(p[i], ppszNames, pszName, false);
    if (hr < 0) return hr;
  }
  return S_OK;
}

// Always a field element, so it must not be called inside an attribute group. Null data is
// accepted for size 0; otherwise E_POINTER is only returned, not recorded, and SerialiseOut has to
// pass it on.
HRESULT XXmlObjectOut::WriteBytes(const void* pData, uint32_t uSize, const char* pszName) {
  QEB_ASSERT(pszName != nullptr);
  QEB_ASSERT(m_bEmitAttributes == false);
  if (m_eState != kStateWriting) return S_OK;
  if (uSize != 0 && pData == nullptr) return E_POINTER;
  // The size goes first, low byte first whatever the byte order of the machine.
  const uint8_t aCount[4] = {static_cast<uint8_t>(uSize), static_cast<uint8_t>(uSize >> 8),
                             static_cast<uint8_t>(uSize >> 16), static_cast<uint8_t>(uSize >> 24)};
  // The size is encoded on its own and so ends in padding: 4 gives "BAAAAA==". Decoding must
  // therefore continue past that padding to reach the data.
  const std::string strEncoded = Base64(aCount, 4) + Base64(static_cast<const uint8_t*>(pData), uSize);
  const char* pszElement = pszName ? pszName : "";
  Append("      <");
  Append(pszElement);
  Append("><![CDATA[");
  // Splits the text into lines of up to 80 characters: 100 bytes give 8 + 136 = 144, so lines of
  // 80 and 64. Base64 has no "]", so the data cannot end the CDATA section early.
  for (size_t i = 0; i < strEncoded.size(); i += 80) {
    Append("\n");
    Append(strEncoded.substr(i, 80));
  }
  Append("]]>\n");
  Append("      </");
  Append(pszElement);
  Append(">\n");
  return Flush(false);
}

// Saves a graph to a file. After a failed write the file is closed but not deleted, so a partial
// archive may remain.
HRESULT QebSaveObjectXml(const char* pszFileName, IXSerializable* pRoot) {
  if (pszFileName == nullptr) return E_INVALIDARG;
  XFile file;
  HRESULT hr = file.Open(pszFileName, kOpen_Write);
  if (hr < 0) {
    QebDebugPrintf(0, "QebSaveObjectXml: failed to open file '%s'!\n", pszFileName);
    return hr;
  }
  XXmlObjectOut* pWriter = XXmlObjectOut::Create();
  if (pWriter == nullptr) {
    file.Close();
    return E_OUTOFMEMORY;
  }
  pWriter->AddRef();
  pWriter->SetStream(file.GetStream());
  hr = pWriter->WriteObject(pRoot, pszFileName);
  if (hr < 0) QebDebugPrintf(0, "QebSaveObjectXml: SaveObject failed on file '%s'!\n", pszFileName);
  // Released before the file closes, so that the writer gives up its reference to the stream
  // first.
  pWriter->Release();
  const HRESULT hrClose = file.Close();
  // A failed close counts as a failed save, but does not replace an earlier error.
  if (hr >= 0 && hrClose < 0) hr = hrClose;
  return hr;
}
