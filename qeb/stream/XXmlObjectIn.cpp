/*
 * Loads a graph of objects from an XML archive, with expat callbacks driving the state machine in
 * m_eState. The first ReadObject call runs Parse, which goes over the stream twice: pass one
 * creates the objects and maps their ids, pass two gathers an element's attributes and fields and
 * calls SerialiseIn at its end tag. Meanwhile the object calls back into the Read methods, which
 * look values up by name in m_ObjectData and mark them consumed. Having two passes lets a
 * reference name an object that appears later. Error keeps the first failure and stops the parse.
 */
#include "qeb/stream/XXmlObjectIn.h"

#include <expat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "qeb/stream/IXStorage.h"
#include "qeb/stream/IXStream.h"
#include "qeb/stream/XBinaryObjectIn.h"
#include "qeb/stream/XBufferedStream.h"
#include "qeb/stream/XFile.h"
#include "qeb/stream/XXmlUnit.h"
#include "qeb/stream/XXmlObjectOut.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xbase/XAutoInit.h"
#include "qeb/xbase/XLog.h"

namespace {

const QebClassInfo s_XXmlObjectInInfo = {
    "XXmlObjectIn", 0, sizeof(XXmlObjectIn), &CLSID_XXmlObjectIn, &g_XXmlUnit, 0, 0, 0, nullptr, nullptr};

// Turns the untyped m_pXmlParser back into expat's handle type.
XML_Parser Parser(void* p) { return static_cast<XML_Parser>(p); }

// Returns the 6-bit value of a base64 digit, or -1 for a character outside the alphabet. Padding
// and white space are handled by DecodeBase64 before it gets here.
int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

QebClass XXmlObjectIn::c_class(&s_XXmlObjectInInfo, &XXmlObjectIn::c_class, &QebCreateTracked<XXmlObjectIn>,
                               kCategoryObject, nullptr);

XXmlObjectIn* XXmlObjectIn::Create() {
  return static_cast<XXmlObjectIn*>(static_cast<IXObjectInputStream*>(c_class.CreateInstance()));
}

// Slot 0 of m_Objects is the null object, and the ids "obj-0" and "Null" lead to it. Real objects
// therefore start at index 1, and an archive object that uses one of these two ids is refused as a
// duplicate.
XXmlObjectIn::XXmlObjectIn() {
  m_pResolver = static_cast<IXTypeResolver*>(Qebmo::GetInstance());
  m_pResolver->AddRef();
  m_Objects.push_back(nullptr);
  m_ObjectIdMap["obj-0"] = 0;
  m_ObjectIdMap["Null"] = 0;
}

XXmlObjectIn::~XXmlObjectIn() {
  if (m_pXmlParser) XML_ParserFree(Parser(m_pXmlParser));
  ReleaseAll();
  if (m_pStream) m_pStream->Release();
  if (m_pResolver) m_pResolver->Release();
}

// Empties m_Objects before the first Release, so that code run by a destructor does not find
// half-released entries. The null slot 0 is put back at once, because index 0 must stay valid.
void XXmlObjectIn::ReleaseAll() {
  std::vector<IXSerializable*> objects;
  objects.swap(m_Objects);
  m_Objects.push_back(nullptr);
  for (IXSerializable* p : objects)
    if (p) p->Release();
}

// Collects 6 bits per character and emits a byte whenever 8 are present. For "TWFu", T and W give
// 19 * 64 + 22 = 1238 in 12 bits: the top 8 are 4D and the low 4 (6) stay for the next character.
// The full result is 4D 61 6E. Returns false on a foreign character, with the bytes decoded so far
// left in out.
bool XXmlObjectIn::DecodeBase64(const char* pText, size_t uLength, std::vector<uint8_t>& out) {
  out.clear();
  out.reserve(uLength / 4 * 3 + 3);
  uint32_t uBits = 0;
  int iBitCount = 0;
  bool bPadding = false;
  for (size_t i = 0; i < uLength; ++i) {
    const char c = pText[i];
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
    if (c == '=') {
      // Padding ends a group; decoding may go on with the next group (the
      // archive codes the byte count and the bytes one after the other).
      bPadding = true;
      // The bits left over before padding are filler and must not run into the next group.
      uBits = 0;
      iBitCount = 0;
      continue;
    }
    const int v = Base64Value(c);
    if (v < 0) return false;
    bPadding = false;
    uBits = (uBits << 6) | static_cast<uint32_t>(v);
    iBitCount += 6;
    if (iBitCount >= 8) {
      iBitCount -= 8;
      out.push_back(static_cast<uint8_t>(uBits >> iBitCount));
      uBits &= (1u << iBitCount) - 1u;
    }
  }
  (void)bPadding;
  return true;
}

// --- Settings -------------------------------------------------------------------------

HRESULT XXmlObjectIn::SetStream(IXStream* pStream) {
  // The new stream is referenced before the old one is released, so that setting the same stream
  // again cannot destroy it in between. SetTypeResolver follows the same order.
  if (pStream) pStream->AddRef();
  if (m_pStream) m_pStream->Release();
  m_pStream = pStream;
  return S_OK;
}

// Takes no reference, unlike the stream and the resolver: the caller has to keep the hook alive
// while the reader uses it.
HRESULT XXmlObjectIn::SetObjectHook(IXObjectInputHook* pHook) {
  m_pHook = pHook;
  return S_OK;
}

HRESULT XXmlObjectIn::SetTypeResolver(IXTypeResolver* pResolver) {
  if (pResolver) pResolver->AddRef();
  if (m_pResolver) m_pResolver->Release();
  m_pResolver = pResolver;
  return S_OK;
}

// The callbacks are held until the second pass has succeeded, then run once in ReadObject, higher
// priorities first. A failed load drops them without calling them.
HRESULT XXmlObjectIn::AddPostLoadCallback(void* pUser, QebPostLoadCallback pfnCallback, int32_t iPriority) {
  if (pfnCallback == nullptr) return E_POINTER;
  m_PostLoad.push_back({pUser, pfnCallback, iPriority});
  return S_OK;
}

uint8_t XXmlObjectIn::GetClassVersion(QebClass* pClass) {
  return pClass ? static_cast<uint8_t>(pClass->GetVersion()) : 0;
}

// --- Parsing --------------------------------------------------------------------------

void XXmlObjectIn::Error(const char* pszMessage) {
  // Later errors are usually results of the first, so they neither print nor replace m_strError.
  if (m_eState == kStateFailed) return;
  QebDebugPrintf(0, "Parse Error: '%s'\n", pszMessage);
  m_strError = pszMessage;
  m_eState = kStateFailed;
  // XML_FALSE makes the stop final. The running XML_ParseBuffer call then returns an error status,
  // which ParsePass tells apart from a syntax error by kStateFailed.
  if (m_pXmlParser) XML_StopParser(Parser(m_pXmlParser), XML_FALSE);
}

// expat takes plain functions, so the static handlers get the reader back from the user data that
// ParsePass set and pass the call on.
void XXmlObjectIn::OnStartElement(void* pUser, const char* pszName, const char** ppszAttributes) {
  static_cast<XXmlObjectIn*>(pUser)->StartElement(pszName, ppszAttributes);
}
void XXmlObjectIn::OnEndElement(void* pUser, const char* pszName) {
  static_cast<XXmlObjectIn*>(pUser)->EndElement2(pszName);
}
void XXmlObjectIn::OnStartCData(void* pUser) { static_cast<XXmlObjectIn*>(pUser)->m_bInCData = true; }

void XXmlObjectIn::OnStartDoctype(void* pUser, const char*, const char*, const char*, int) {
  // Archives never carry a document type: entity tricks are refused whole.
  static_cast<XXmlObjectIn*>(pUser)->Error("Document type declarations are not allowed");
}

// expat may deliver one run of text in several calls, so the pieces are appended. Text outside a
// field, such as the indentation between elements, is dropped, and so is all text in the first
// pass.
void XXmlObjectIn::OnCharacterData(void* pUser, const char* pText, int iLength) {
  auto* pThis = static_cast<XXmlObjectIn*>(pUser);
  if (pThis->m_eState != kStateField || pThis->m_bFirstPass || pThis->m_iFieldInProgress < 0) return;
  if (iLength <= 0) return;
  FieldElement& field = pThis->m_ObjectData.fields[static_cast<size_t>(pThis->m_iFieldInProgress)];
  if (pThis->m_bInCData) {
    field.bCData = true;
    // Line breaks only lay the encoded text out.
    for (int i = 0; i < iLength; ++i)
      if (pText[i] != '\n' && pText[i] != '\r') field.text += pText[i];
  } else {
    field.text.append(pText, static_cast<size_t>(iLength));
  }
}

// Decodes the field's text once the section is closed. The count takes 8 characters because 4
// bytes need 6 digits and 2 of padding: a count of 5 is coded as BQAAAA==. ReadBytes and ReadCount
// later use the decoded bytes, not the text.
void XXmlObjectIn::OnEndCData(void* pUser) {
  auto* pThis = static_cast<XXmlObjectIn*>(pUser);
  pThis->m_bInCData = false;
  if (pThis->m_eState != kStateField || pThis->m_bFirstPass || pThis->m_iFieldInProgress < 0) return;
  FieldElement& field = pThis->m_ObjectData.fields[static_cast<size_t>(pThis->m_iFieldInProgress)];
  field.bCData = true;
  // Base64 of the u32 byte count (8 characters), then base64 of the bytes.
  std::vector<uint8_t> count;
  std::vector<uint8_t> bytes;
  field.bytes.clear();
  field.bDecoded = true;
  if (field.text.size() < 8 || !DecodeBase64(field.text.data(), 8, count) || count.size() < 4 ||
      !DecodeBase64(field.text.data() + 8, field.text.size() - 8, bytes)) {
    pThis->Error("Bad encoded data");
    return;
  }
  // The count is put together byte by byte, lowest first, so the result does not depend on the
  // byte order of the machine.
  const uint32_t uCount = uint32_t(count[0]) | (uint32_t(count[1]) << 8) | (uint32_t(count[2]) << 16) |
                          (uint32_t(count[3]) << 24);
  // Decoded bytes beyond the stated count are cut off.
  if (bytes.size() > uCount) bytes.resize(uCount);
  field.bytes.swap(bytes);
}

// Takes one step down the nesting per start tag: archive, then header, unit and class, or objects,
// object and field. Unit and class records are stored in the first pass alone, otherwise the
// second would add them again. An element that does not belong at its level fails the load.
void XXmlObjectIn::StartElement(const char* pszName, const char** ppszAttributes) {
  switch (m_eState) {
    case kStateDocument:
      if (std::strcmp(pszName, "qebArchive") == 0) m_eState = kStateArchive;
      else Error("Not a QEB archive");
      return;
    case kStateArchive:
      if (std::strcmp(pszName, "qebArchiveHeader") == 0) m_eState = kStateHeader;
      else if (std::strcmp(pszName, "qebObjects") == 0) m_eState = kStateObjects;
      else Error("Unknown qebArchive element!");
      return;
    case kStateHeader:
      if (std::strcmp(pszName, "unit") != 0) {
        Error("Unknown header element");
        return;
      }
      m_eState = kStateUnit;
      if (m_bFirstPass) {
        for (const char** pp = ppszAttributes; pp && pp[0]; pp += 2) {
          if (std::strcmp(pp[0], "name") == 0) m_UnitNames.emplace_back(pp[1]);
          else QebDebugPrintf(0, "Unknown unit attribute '%s'!\n", pp[0]);
        }
      }
      return;
    case kStateUnit:
      if (std::strcmp(pszName, "class") != 0) {
        Error("Unknown unit element");
        return;
      }
      if (m_bFirstPass) {
        ClassRecord record{"", 0, 0};
        for (const char** pp = ppszAttributes; pp && pp[0]; pp += 2) {
          if (std::strcmp(pp[0], "name") == 0) record.name = pp[1];
          else if (std::strcmp(pp[0], "instancecount") == 0)
            record.uInstanceCount = static_cast<uint16_t>(std::strtol(pp[1], nullptr, 10));
          else if (std::strcmp(pp[0], "baseid") == 0)
            record.uBaseId = static_cast<uint16_t>(std::strtol(pp[1], nullptr, 10));
          else QebDebugPrintf(0, "Unknown class attribute '%s'!\n", pp[0]);
        }
        if (m_ClassRecords.size() < 65536) m_ClassRecords.push_back(record);
      }
      return;
    case kStateObjects:
      StartObject(pszName, ppszAttributes);
      return;
    case kStateObject:
      m_eState = kStateField;
      // The first pass needs just the object elements, so it follows the field tags for the state
      // but stores nothing.
      if (!m_bFirstPass) {
        FieldElement field;
        field.name = pszName;
        // Names and values are copied into strings, because expat's attribute array is valid only
        // during the callback. The false flag marks the attribute as not yet read.
        for (const char** pp = ppszAttributes; pp && pp[0]; pp += 2) field.attributes.push_back({pp[0], pp[1], false});
        m_ObjectData.fields.push_back(std::move(field));
        m_iFieldInProgress = static_cast<int32_t>(m_ObjectData.fields.size() - 1);
      }
      return;
    case kStateField:
      Error("Elements not allowed inside field elements\n");
      return;
    case kStateDone:
      Error("Unknown state!");
      return;
    default:
      return;
  }
}

// Steps the state back up. A class element has no state of its own, so its end tag arrives in
// kStateUnit and is ignored there; the name comparison is what tells it from the end of the unit.
void XXmlObjectIn::EndElement2(const char* pszName) {
  switch (m_eState) {
    case kStateDocument:
    case kStateArchive:
      if (std::strcmp(pszName, "qebArchive") == 0) m_eState = kStateDone;
      return;
    case kStateHeader:
      if (std::strcmp(pszName, "qebArchiveHeader") == 0) m_eState = kStateArchive;
      return;
    case kStateUnit:
      if (std::strcmp(pszName, "unit") == 0) m_eState = kStateHeader;
      return;
    case kStateObjects:
      if (std::strcmp(pszName, "qebObjects") == 0) m_eState = kStateArchive;
      return;
    case kStateObject:
      EndObject(pszName);
      return;
    case kStateField:
      m_eState = kStateObject;
      m_iFieldInProgress = -1;
      return;
    default:
      return;
  }
}

// In the first pass, creates the object for the element; in the second, finds that object again by
// its id and starts collecting its data. The element's name is the class name, and an id is
// required in both passes.
void XXmlObjectIn::StartObject(const char* pszName, const char** ppszAttributes) {
  m_eState = kStateObject;
  m_strObjectElement = pszName;
  m_strObjectId.clear();
  bool bHaveId = false;
  for (const char** pp = ppszAttributes; pp && pp[0]; pp += 2)
    if (std::strcmp(pp[0], "id") == 0) {
      m_strObjectId = pp[1];
      bHaveId = true;
    }
  if (!bHaveId) {
    Error("Object element without id");
    return;
  }
  if (m_bFirstPass) {
    QebClass* pClass = m_pResolver ? m_pResolver->ResolveClassByName(pszName) : nullptr;
    if (pClass == nullptr) {
      std::string strMessage = "Unable to resolve type '";
      strMessage += pszName;
      strMessage += "'";
      Error(strMessage.c_str());
      return;
    }
    // Asked before CreateInstance, so that a class which may not come from an archive is never
    // instantiated.
    if (!XBinaryObjectIn::CanCreateFromFile(pClass)) {
      std::string strMessage = "Type '";
      strMessage += pszName;
      strMessage += "' cannot be created from an archive";
      Error(strMessage.c_str());
      return;
    }
    // The size includes the null slot, so exactly kMaxObjects objects are accepted.
    if (m_Objects.size() > kMaxObjects) {
      Error("Too many objects");
      return;
    }
    IXUnknown* pUnknown = pClass->CreateInstance();
    QEB_ASSERT(pUnknown != nullptr);
    IXSerializable* pObject = nullptr;
    if (pUnknown == nullptr ||
        pUnknown->QueryInterface(IID_IXSerializable, reinterpret_cast<void**>(&pObject)) < 0 || pObject == nullptr) {
      if (pUnknown) {
        pUnknown->AddRef();
        pUnknown->Release();
      }
      Error("Object could not be created");
      return;
    }
    // The object stays here until EndObject moves it to m_Objects. If the parse fails in between,
    // ParsePass releases it.
    m_pCurrentObject = pObject;  // the reader's reference
    return;
  }
  // Second pass: gather the element.
  auto it = m_ObjectIdMap.find(m_strObjectId);
  // Index 0 is refused because there is no object to fill in; the range check covers ids whose
  // objects are no longer held.
  if (it == m_ObjectIdMap.end() || it->second == 0 || it->second >= m_Objects.size()) {
    Error("Unknown object id");
    return;
  }
  // A borrowed pointer this time: the reference belongs to m_Objects, so it must not be released
  // when the pass ends.
  m_pCurrentObject = m_Objects[it->second];
  m_ObjectData.attributes.clear();
  m_ObjectData.fields.clear();
  for (const char** pp = ppszAttributes; pp && pp[0]; pp += 2)
    m_ObjectData.attributes.push_back({pp[0], pp[1], false});
}

// Finishes an element. The first pass gives the object its index under its id; the second lets the
// object read itself from the gathered fields. All fields are present by then, so they can be read
// in an order other than that of the archive.
void XXmlObjectIn::EndObject(const char* pszName) {
  if (m_strObjectElement != pszName) {
    Error("Bad object terminator tag\n");
    return;
  }
  m_eState = kStateObjects;
  IXSerializable* pObject = m_pCurrentObject;
  if (m_bFirstPass) {
    // Cleared before the id is checked, since a duplicate is released right here and ParsePass
    // would otherwise release it a second time.
    m_pCurrentObject = nullptr;
    if (!m_ObjectIdMap.emplace(m_strObjectId, static_cast<uint32_t>(m_Objects.size())).second) {
      pObject->Release();
      Error("Duplicate object id");
      return;
    }
    m_Objects.push_back(pObject);
    return;
  }
  // Second pass: the object reads its fields, with the state of an object
  // element so that reads find them.
  m_eState = kStateObject;
  // Clears what an earlier object may have left from BeginElement, so that reads start at the
  // object's own attributes and fields.
  m_iCurrentElement = -1;
  m_bElementMissing = false;
  const HRESULT hr = pObject->SerialiseIn(this);
  // A read inside SerialiseIn may have called Error. Setting the state below would then hide the
  // failure, whatever SerialiseIn returned.
  if (m_eState == kStateFailed) return;
  m_eState = kStateObjects;
  if (hr < 0) {
    Error("Object failed to read its fields");
    return;
  }
  // Whatever the object did not ask for is reported to the hook. That includes the id attribute
  // unless the object read it itself.
  if (m_pHook) {
    for (const FieldElement& field : m_ObjectData.fields)
      if (!field.bConsumed) m_pHook->OnUnreadField(pObject, field.name.c_str(), field.text.c_str());
    for (const Attribute& attribute : m_ObjectData.attributes)
      if (!attribute.bConsumed) m_pHook->OnUnreadField(pObject, attribute.name.c_str(), attribute.value.c_str());
  }
  m_pCurrentObject = nullptr;
  m_ObjectData.attributes.clear();
  m_ObjectData.fields.clear();
}

// Runs the whole stream through a new expat parser, since a finished parser cannot take a second
// document. All per-pass state is reset here. Success requires that the closing qebArchive tag was
// reached.
HRESULT XXmlObjectIn::ParsePass(bool bFirstPass) {
  QEB_ASSERT(m_pXmlParser == nullptr);
  XML_Parser parser = XML_ParserCreate(nullptr);
  if (parser == nullptr) return E_OUTOFMEMORY;
  m_pXmlParser = parser;
  XML_SetUserData(parser, this);
  XML_SetElementHandler(parser, &XXmlObjectIn::OnStartElement, &XXmlObjectIn::OnEndElement);
  XML_SetCharacterDataHandler(parser, &XXmlObjectIn::OnCharacterData);
  XML_SetCdataSectionHandler(parser, &XXmlObjectIn::OnStartCData, &XXmlObjectIn::OnEndCData);
  XML_SetStartDoctypeDeclHandler(parser, &XXmlObjectIn::OnStartDoctype);
  XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
  m_eState = kStateDocument;
  m_bFirstPass = bFirstPass;
  m_bInCData = false;
  m_pCurrentObject = nullptr;
  m_iFieldInProgress = -1;

  HRESULT hr = S_OK;
  for (;;) {
    // Reads straight into expat's own buffer, which saves a copy per block.
    void* pBuffer = XML_GetBuffer(parser, kBlockSize);
    if (pBuffer == nullptr) {
      hr = E_OUTOFMEMORY;
      break;
    }
    uint32_t uRead = 0;
    const HRESULT hrRead = m_pStream->Read(pBuffer, kBlockSize, &uRead);
    // A failed read that still delivered bytes is used. With no bytes, XSTREAM_E_READFAILED counts
    // as the end of the data, and other failures end the pass.
    if (hrRead < 0 && hrRead != XSTREAM_E_READFAILED && uRead == 0) {
      hr = hrRead;
      break;
    }
    if (uRead > kBlockSize) uRead = 0;
    // An empty read is the end of the input, and expat needs that final call to notice an
    // incomplete document. Reading goes on to the end of the stream, so data other than white
    // space, comments or processing instructions after the archive is a syntax error.
    const bool bFinal = uRead == 0;
    if (XML_ParseBuffer(parser, static_cast<int>(uRead), bFinal ? XML_TRUE : XML_FALSE) == XML_STATUS_ERROR) {
      // When Error stopped the parser, its message has already been printed, so just genuine XML
      // errors are reported here.
      if (m_eState != kStateFailed) {
        QebDebugPrintf(0, "XML parser error: '%s'\n", XML_ErrorString(XML_GetErrorCode(parser)));
        m_eState = kStateFailed;
      }
      hr = E_FAIL;
      break;
    }
    if (m_eState == kStateFailed) {
      hr = E_FAIL;
      break;
    }
    if (bFinal) break;
  }
  XML_ParserFree(parser);
  m_pXmlParser = nullptr;
  if (hr >= 0 && m_eState != kStateDone) {
    if (m_eState != kStateFailed) QebDebugPrintf(0, "Parse Error: '%s'\n", "The archive ends early");
    m_eState = kStateFailed;
    hr = E_FAIL;
  }
  // In the second pass the pointer is borrowed from m_Objects, hence the test for the first pass.
  if (m_pCurrentObject && bFirstPass) {
    m_pCurrentObject->Release();  // made but never stored
  }
  m_pCurrentObject = nullptr;
  return hr;
}

// Remembers the position at which the archive starts and returns to it between the passes, so the
// archive need not begin at offset 0 but the stream must be able to seek.
HRESULT XXmlObjectIn::Parse() {
  uint32_t uStart = 0;
  m_pStream->Seek(0, XSTREAM_SEEK_CUR, &uStart);
  HRESULT hr = ParsePass(true);
  if (hr < 0) return hr;
  hr = m_pStream->Seek(static_cast<int32_t>(uStart), XSTREAM_SEEK_SET, nullptr);
  if (hr < 0) return hr;
  return ParsePass(false);
}

// Does two jobs. In kStateIdle it loads the whole archive and returns the root. Called from
// SerialiseIn, it resolves a reference field through its href. The two treat *ppObject
// differently: the load overwrites it, while a field read first releases the pointer it holds, so
// that one must be null or valid.
HRESULT XXmlObjectIn::ReadObject(IXSerializable** ppObject, const char* pszName, uint32_t) {
  if (m_eState == kStateIdle) {
    if (ppObject == nullptr) return E_POINTER;
    *ppObject = nullptr;
    if (m_pStream == nullptr) return E_FAIL;
    const HRESULT hr = Parse();
    if (hr < 0) {
      ReleaseAll();
      m_PostLoad.clear();
      return hr;
    }
    std::vector<PostLoadRecord> callbacks;
    // Swapped out first, so a callback that registers another one does not change the list being
    // walked.
    callbacks.swap(m_PostLoad);
    // The stable sort keeps callbacks of equal priority in the order in which they were added.
    std::stable_sort(callbacks.begin(), callbacks.end(),
                     [](const PostLoadRecord& a, const PostLoadRecord& b) { return a.iPriority > b.iPriority; });
    for (const PostLoadRecord& record : callbacks) record.pfn(record.pUser, this);
    // The root is the first object in the archive. An archive without objects loads successfully
    // and gives null. The caller receives its own reference.
    if (m_Objects.size() > 1) {
      *ppObject = m_Objects[1];
      m_Objects[1]->AddRef();
    }
    return S_OK;
  }
  if (!InObject()) {
    Error("Reference read outside an object");
    return S_OK;
  }
  IXSerializable* pObject = nullptr;
  FieldElement* pField = FindField(pszName);
  // An absent field gives a null pointer, unlike the value reads, which leave the target
  // unchanged. A field that is present but has no known href is an error.
  if (pField) {
    pField->bConsumed = true;
    const Attribute* pHref = nullptr;
    for (const Attribute& attribute : pField->attributes)
      if (attribute.name == "href") pHref = &attribute;
    auto it = pHref ? m_ObjectIdMap.find(pHref->value) : m_ObjectIdMap.end();
    if (it == m_ObjectIdMap.end() || it->second >= m_Objects.size()) {
      Error("Unknown object reference");
      return E_FAIL;
    }
    pObject = m_Objects[it->second];
    if (pObject) pObject->AddRef();
  }
  if (ppObject) {
    if (*ppObject) (*ppObject)->Release();
    *ppObject = pObject;
  } else if (pObject) {
    pObject->Release();
  }
  return S_OK;
}

HRESULT XXmlObjectIn::ReadObjectReference(IXUnknown** ppObject, const char* pszName) {
  IXSerializable* pObject = nullptr;
  const HRESULT hr = ReadObject(&pObject, pszName, 0);
  if (ppObject) *ppObject = pObject;
  else if (pObject) pObject->Release();
  return hr;
}

// --- Field lookup ---------------------------------------------------------------------

XXmlObjectIn::FieldElement* XXmlObjectIn::FindField(const char* pszName) {
  if (pszName == nullptr) return nullptr;
  for (FieldElement& field : m_ObjectData.fields)
    if (!field.bConsumed && field.name == pszName) return &field;
  return nullptr;
}

// Finds the next unread text for a name and marks it consumed. Between BeginElement and EndElement
// it looks just at the attributes of that element; otherwise at the object's attributes first and
// then its fields. A field without text, such as a reference that has just an href, is passed
// over. The hook hears of a missing value in the second case alone.
const std::string* XXmlObjectIn::FindValue(const char* pszName) {
  if (!InObject() || pszName == nullptr) return nullptr;
  if (m_iCurrentElement >= 0 || m_bElementMissing) {
    if (m_bElementMissing) return nullptr;
    for (Attribute& attribute : m_ObjectData.fields[static_cast<size_t>(m_iCurrentElement)].attributes)
      if (!attribute.bConsumed && attribute.name == pszName) {
        attribute.bConsumed = true;
        return &attribute.value;
      }
    return nullptr;
  }
  for (Attribute& attribute : m_ObjectData.attributes)
    if (!attribute.bConsumed && attribute.name == pszName) {
      attribute.bConsumed = true;
      return &attribute.value;
    }
  for (FieldElement& field : m_ObjectData.fields)
    if (!field.bConsumed && field.name == pszName && !field.text.empty()) {
      field.bConsumed = true;
      return &field.text;
    }
  if (m_pHook) m_pHook->OnMissingField(m_pCurrentObject, pszName);
  return nullptr;
}

// Makes one field the current element, so that the reads that follow take its attributes. There is
// a single current element, so a second call replaces the first rather than nesting.
HRESULT XXmlObjectIn::BeginElement(const char* pszName, uint32_t) {
  if (!InObject()) return S_OK;
  m_iCurrentElement = -1;
  m_bElementMissing = false;
  FieldElement* pField = FindField(pszName);
  if (pField == nullptr) {
    // Not an error: reads up to EndElement then find nothing and keep their old values, instead of
    // falling back to the object's own attributes.
    m_bElementMissing = true;
    return S_OK;
  }
  // Stored as an index into the fields, the form in which FindValue and EndElement use it.
  m_iCurrentElement = static_cast<int32_t>(pField - m_ObjectData.fields.data());
  return S_OK;
}

HRESULT XXmlObjectIn::EndElement(const char*) {
  if (!InObject()) return S_OK;
  if (m_bElementMissing) {
    m_bElementMissing = false;
    return S_OK;
  }
  QEB_ASSERT(m_iCurrentElement >= 0);
  // Consuming the element here lets the next BeginElement with the same name find the next one,
  // which is how a list of structures is read.
  if (m_iCurrentElement >= 0) m_ObjectData.fields[static_cast<size_t>(m_iCurrentElement)].bConsumed = true;
  m_iCurrentElement = -1;
  return S_OK;
}

// Common loop of the typed reads. Each round consumes one value, so an array of 3 is read from up
// to three fields of the same name. A failed conversion ends the read, with the earlier elements
// already stored. With null pValues the values are still consumed and converted, but not stored.
template <class T, class Convert>
HRESULT XXmlObjectIn::ReadValues(T* pValues, uint32_t uCount, const char* pszName, Convert convert) {
  if (!InObject()) return S_OK;
  for (uint32_t i = 0; i < uCount; ++i) {
    const std::string* pText = FindValue(pszName);
    if (pText == nullptr) continue;  // absent: unchanged
    T value{};
    // Starts from the present value, because some converters, such as those for booleans and
    // enums, leave it alone when they do not know the text.
    if (pValues) value = pValues[i];
    const HRESULT hr = convert(pText->c_str(), value);
    if (hr < 0) return hr;
    if (pValues) pValues[i] = value;
  }
  return S_OK;
}

namespace {

// Parses as 64 bits and then narrows, so a number outside the range of T keeps its low bits: "300"
// read as int8_t gives 44. Text without digits gives 0.
template <class T>
HRESULT ConvertSigned(const char* psz, T& out) {
  out = static_cast<T>(std::strtoll(psz, nullptr, 10));
  return S_OK;
}
template <class T>
HRESULT ConvertUnsigned(const char* psz, T& out) {
  // Decimal text, a leading minus wrapping as the signed conversion would.
  out = static_cast<T>(static_cast<uint64_t>(std::strtoll(psz, nullptr, 10)));
  return S_OK;
}

}  // namespace

HRESULT XXmlObjectIn::ReadFloat64s(double* p, uint32_t n, const char* pszName) {
  return ReadValues(p, n, pszName, [](const char* psz, double& out) {
    out = std::strtod(psz, nullptr);
    return S_OK;
  });
}
HRESULT XXmlObjectIn::ReadFloat32s(float* p, uint32_t n, const char* pszName) {
  return ReadValues(p, n, pszName, [](const char* psz, float& out) {
    out = static_cast<float>(std::strtod(psz, nullptr));
    return S_OK;
  });
}
// Uses strtoull directly, because values above the signed 64-bit maximum would be clamped by
// strtoll.
HRESULT XXmlObjectIn::ReadUint64s(uint64_t* p, uint32_t n, const char* pszName) {
  return ReadValues(p, n, pszName, [](const char* psz, uint64_t& out) {
    out = std::strtoull(psz, nullptr, 10);
    return S_OK;
  });
}
HRESULT XXmlObjectIn::ReadInt64s(int64_t* p, uint32_t n, const char* pszName) {
  return ReadValues(p, n, pszName, [](const char* psz, int64_t& out) {
    out = std::strtoll(psz, nullptr, 10);
    return S_OK;
  });
}
HRESULT XXmlObjectIn::ReadUint32s(uint32_t* p, uint32_t n, const char* pszName) {
  return ReadValues(p, n, pszName, &ConvertUnsigned<uint32_t>);
}
HRESULT XXmlObjectIn::ReadInt32s(int32_t* p, uint32_t n, const char* pszName) {
  return ReadValues(p, n, pszName, &ConvertSigned<int32_t>);
}
HRESULT XXmlObjectIn::ReadUint16s(uint16_t* p, uint32_t n, const char* pszName) {
  return ReadValues(p, n, pszName, &ConvertUnsigned<uint16_t>);
}
HRESULT XXmlObjectIn::ReadInt16s(int16_t* p, uint32_t n, const char* pszName) {
  return ReadValues(p, n, pszName, &ConvertSigned<int16_t>);
}
HRESULT XXmlObjectIn::ReadUint8s(uint8_t* p, uint32_t n, const char* pszName) {
  return ReadValues(p, n, pszName, &ConvertUnsigned<uint8_t>);
}
HRESULT XXmlObjectIn::ReadInt8s(int8_t* p, uint32_t n, const char* pszName) {
  return ReadValues(p, n, pszName, &ConvertSigned<int8_t>);
}
// Exactly "true" and "false" are recognised; other text, "1" included, is consumed but leaves the
// value as it was.
HRESULT XXmlObjectIn::ReadBools(uint8_t* p, uint32_t n, const char* pszName) {
  return ReadValues(p, n, pszName, [](const char* psz, uint8_t& out) {
    if (std::strcmp(psz, "true") == 0) out = 1;
    else if (std::strcmp(psz, "false") == 0) out = 0;
    return S_OK;
  });
}
HRESULT XXmlObjectIn::ReadBooleans(bool* p, uint32_t n, const char* pszName) {
  return ReadValues(p, n, pszName, [](const char* psz, bool& out) {
    if (std::strcmp(psz, "true") == 0) out = true;
    else if (std::strcmp(psz, "false") == 0) out = false;
    return S_OK;
  });
}
HRESULT XXmlObjectIn::ReadStrings(XString* p, uint32_t n, const char* pszName) {
  return ReadValues(p, n, pszName, [](const char* psz, XString& out) {
    out = psz;
    return S_OK;
  });
}
// Expects the 38-character form with braces, hexadecimal digits in groups of 8, 4, 4, 4 and 12,
// and dashes between them. The whole text is checked before anything is written, so a bad one
// fails the read and leaves that GUID unchanged.
HRESULT XXmlObjectIn::ReadGuids(GUID* p, uint32_t n, const char* pszName) {
  return ReadValues(p, n, pszName, [](const char* psz, GUID& out) {
    if (std::strlen(psz) != 38 || psz[0] != '{' || psz[37] != '}') return E_FAIL;
    for (int i = 1; i < 37; ++i) {
      const bool bDash = i == 9 || i == 14 || i == 19 || i == 24;
      if (bDash ? psz[i] != '-' : !IsHex(psz[i])) return E_FAIL;
    }
    auto Hex = [psz](int iStart, int iDigits) {
      uint32_t v = 0;
      for (int i = 0; i < iDigits; ++i) {
        const char c = psz[iStart + i];
        // The digits were checked above, so anything above '9' is a letter. Setting bit 0x20 makes
        // it lower case: 'B' becomes 'b' and gives 11.
        v = v * 16 + static_cast<uint32_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
      }
      return v;
    };
    out.Data1 = Hex(1, 8);
    out.Data2 = static_cast<uint16_t>(Hex(10, 4));
    out.Data3 = static_cast<uint16_t>(Hex(15, 4));
    out.Data4[0] = static_cast<uint8_t>(Hex(20, 2));
    out.Data4[1] = static_cast<uint8_t>(Hex(22, 2));
    // The last 12 digits start at index 25, after the dash at 24, and fill Data4[2] to Data4[7]
    // two at a time.
    for (int k = 0; k < 6; ++k) out.Data4[2 + k] = static_cast<uint8_t>(Hex(25 + 2 * k, 2));
    return S_OK;
  });
}

// Matches the text against a null-terminated list of names and stores the index. A name is
// accepted in full or without its first uPrefix characters: with a prefix length of 6, both
// "kColorRed" and "Red" match "kColorRed". An unknown name keeps the old value.
HRESULT XXmlObjectIn::ReadEnum(uint32_t* pValue, const char* const* ppszNames, const char* pszName) {
  QEB_ASSERT(ppszNames && ppszNames[0]);
  return ReadValues(pValue, 1, pszName, [ppszNames](const char* psz, uint32_t& out) {
    if (ppszNames == nullptr || ppszNames[0] == nullptr) return S_OK;
    size_t uPrefix = 0;
    XXmlObjectOut::EnumName(0, ppszNames, &uPrefix);
    for (uint32_t i = 0; ppszNames[i] != nullptr; ++i) {
      if (std::strcmp(ppszNames[i], psz) == 0 || std::strcmp(ppszNames[i] + uPrefix, psz) == 0) {
        out = i;
        break;
      }
    }
    return S_OK;
  });
}

// Takes the first unread field of that name that came as a CDATA section; a plain text field of
// the same name is not considered.
HRESULT XXmlObjectIn::ReadBytes(void* pData, uint32_t uSize, const char* pszName) {
  if (!InObject()) return S_OK;
  FieldElement* pField = nullptr;
  for (FieldElement& field : m_ObjectData.fields)
    if (!field.bConsumed && field.name == (pszName ? pszName : "") && field.bCData) {
      pField = &field;
      break;
    }
  if (pField == nullptr) {
    if (m_pHook) m_pHook->OnMissingField(m_pCurrentObject, pszName ? pszName : "");
    return S_OK;  // absent: the buffer is unchanged
  }
  pField->bConsumed = true;
  // Never past the decoded data; the rest of the buffer is left as it was.
  const size_t uCopy = std::min<size_t>(uSize, pField->bytes.size());
  if (pData && uCopy) std::memcpy(pData, pField->bytes.data(), uCopy);
  return S_OK;
}

// Tells a caller how much is left to read under a name, so it can size an array first. Three plain
// fields count as 3, a CDATA field of 16 bytes as 16. Nothing is consumed, but values already read
// no longer count, so it belongs before the reads. Attributes of the object are not included.
HRESULT XXmlObjectIn::ReadCount(uint32_t* puCount, const char* pszName) {
  uint32_t uCount = 0;
  if (InObject() && pszName) {
    for (const FieldElement& field : m_ObjectData.fields) {
      if (field.bConsumed || field.name != pszName) continue;
      uCount += field.bCData ? static_cast<uint32_t>(field.bytes.size()) : 1;
    }
  }
  if (puCount) *puCount = uCount;
  return S_OK;
}

// Chains the file, a buffer and the reader, and loads the root. On success the caller owns the
// reference in *ppRoot; on failure it is null.
HRESULT QebLoadObjectXml(const char* pszFileName, IXUnknown** ppRoot) {
  if (ppRoot == nullptr) return E_POINTER;
  *ppRoot = nullptr;
  if (pszFileName == nullptr) return E_INVALIDARG;
  XFile file;
  HRESULT hr = file.Open(pszFileName, kOpen_Read);
  if (hr < 0) {
    QebDebugPrintf(0, "QebLoadObjectXml: failed to open file '%s'!\n", pszFileName);
    return hr;
  }
  QebPtr<XBufferedStream> pBuffer = XBufferedStream::Create();
  QebPtr<XXmlObjectIn> pReader = XXmlObjectIn::Create();
  if (pBuffer == nullptr || pReader == nullptr) {
    file.Close();
    return E_OUTOFMEMORY;
  }
  pBuffer->SetStream(file.GetStream());
  pReader->SetStream(pBuffer);
  IXSerializable* pRoot = nullptr;
  // The reader is still idle, so this call is the load itself and the name is not used.
  hr = pReader->ReadObject(&pRoot, nullptr, 0);
  if (hr < 0) {
    QebDebugPrintf(0, "QebLoadObjectXml: ReadObject failed on file '%s'!\n", pszFileName);
    if (pRoot) pRoot->Release();
    pRoot = nullptr;
  }
  *ppRoot = pRoot;
  // Taken down from the top of the chain: the reader lets go of the buffer, then the buffer goes,
  // and the file under it is closed last. The root outlives the reader through its own reference.
  pReader = nullptr;
  pBuffer = nullptr;
  file.Close();
  return hr;
}
