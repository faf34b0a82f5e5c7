// XXmlObjectIn: reads an XML object archive (see XXmlObjectOut.h) back into
// live objects through the object input interface, so that every class's
// SerialiseIn works unchanged on text.
//
// The document is parsed twice with Expat. The first pass creates one object
// per object element, by class name through the type resolver, and learns
// every id; the second pass gathers each object's field elements and
// attributes and lets its SerialiseIn read them by name, resolving
// references ("href") through the ids. Fields that are absent leave values
// as they were; fields nobody read go to the object hook. The root is the
// first object element. Post-load callbacks run after the second pass,
// higher priorities first, equal priorities in the order they were added.
//
// Archives come from outside: document type declarations are refused,
// elements inside field elements, unknown classes, classes that may not be
// made from data, missing or repeated ids and links to unknown ids fail the
// read with "Parse Error: '...'" on the debug output and E_FAIL. Raw bytes
// never read past their decoded data.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "qeb/stream/IXObjectStream.h"
#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xbase/XString.h"

inline constexpr GUID CLSID_XXmlObjectIn = {
    0x01DEF8F6, 0x037B, 0x4028, {0x8D, 0xCD, 0x15, 0x25, 0xD8, 0xE6, 0xAB, 0xFD}};

class XXmlObjectIn : public QebObject<IXObjectInputStream, QEB::OnHeap> {
 public:
  static QebClass c_class;
  virtual QebClass* GetClass() { return &c_class; }
  static XXmlObjectIn* Create();

  // Parse states.
  enum ParseState : uint32_t {
    kStateIdle = 0,
    kStateDocument = 3,
    kStateArchive = 4,
    kStateHeader = 5,
    kStateUnit = 6,
    kStateObjects = 7,
    kStateObject = 8,
    kStateField = 9,
    kStateDone = 10,
    kStateFailed = 11,
  };

  static constexpr uint32_t kBlockSize = 16384;
  static constexpr uint32_t kMaxObjects = 1u << 22;

  XXmlObjectIn();
  ~XXmlObjectIn() override;

  QEB_BEGIN_INTERFACE_MAP(XXmlObjectIn)
  QEB_INTERFACE_ENTRY(IID_IXObjectInputStream, IXObjectInputStream)
  QEB_INTERFACE_ENTRY(IID_IXUnknown, IXObjectInputStream)
  QEB_END_INTERFACE_MAP()

  HRESULT SetStream(IXStream* pStream) override;
  HRESULT SetObjectHook(IXObjectInputHook* pHook) override;
  HRESULT SetTypeResolver(IXTypeResolver* pResolver) override;
  HRESULT AddPostLoadCallback(void* pUser, QebPostLoadCallback pfnCallback, int32_t iPriority) override;
  HRESULT BeginElement(const char* pszName, uint32_t uReserved) override;
  HRESULT EndElement(const char* pszName) override;

  HRESULT ReadObject(IXSerializable** ppObject, const char* pszName, uint32_t uReserved) override;
  HRESULT ReadObjectReference(IXUnknown** ppObject, const char* pszName) override;
  HRESULT ReadGuids(GUID* pValues, uint32_t uCount, const char* pszName) override;
  HRESULT ReadStrings(XString* pValues, uint32_t uCount, const char* pszName) override;
  HRESULT ReadFloat64s(double* pValues, uint32_t uCount, const char* pszName) override;
  HRESULT ReadFloat32s(float* pValues, uint32_t uCount, const char* pszName) override;
  HRESULT ReadUint64s(uint64_t* pValues, uint32_t uCount, const char* pszName) override;
  HRESULT ReadInt64s(int64_t* pValues, uint32_t uCount, const char* pszName) override;
  HRESULT ReadUint32s(uint32_t* pValues, uint32_t uCount, const char* pszName) override;
  HRESULT ReadInt32s(int32_t* pValues, uint32_t uCount, const char* pszName) override;
  HRESULT ReadUint16s(uint16_t* pValues, uint32_t uCount, const char* pszName) override;
  HRESULT ReadInt16s(int16_t* pValues, uint32_t uCount, const char* pszName) override;
  HRESULT ReadUint8(uint8_t* pValue, const char* pszName) override { return ReadUint8s(pValue, 1, pszName); }
  HRESULT ReadUint8s(uint8_t* pValues, uint32_t uCount, const char* pszName) override;
  HRESULT ReadInt8s(int8_t* pValues, uint32_t uCount, const char* pszName) override;
  HRESULT ReadBools(uint8_t* pValues, uint32_t uCount, const char* pszName) override;
  HRESULT ReadBooleans(bool* pValues, uint32_t uCount, const char* pszName) override;
  HRESULT ReadBoolean(bool* pValue, const char* pszName) override { return ReadBooleans(pValue, 1, pszName); }
  HRESULT ReadEnum(uint32_t* pValue, const char* const* ppszNames, const char* pszName) override;
  HRESULT ReadBytes(void* pData, uint32_t uSize, const char* pszName) override;
  HRESULT ReadTag(const void*, uint32_t, const char*) override { return S_OK; }
  HRESULT ReadCount(uint32_t* puCount, const char* pszName) override;
  bool IsTextStream() override { return true; }
  uint8_t GetClassVersion(QebClass* pClass) override;

  uint32_t GetParseState() const { return m_eState; }
  // Decodes standard base64 ("=" padding; blanks and line breaks skipped).
  // False on any other character.
  static bool DecodeBase64(const char* pText, size_t uLength, std::vector<uint8_t>& out);

 private:
  struct Attribute {
    std::string name;
    std::string value;
    bool bConsumed = false;
  };
  struct FieldElement {
    std::string name;
    std::vector<Attribute> attributes;
    std::string text;
    bool bCData = false;
    bool bDecoded = false;
    bool bConsumed = false;
    std::vector<uint8_t> bytes;
  };
  struct ObjectData {
    std::vector<Attribute> attributes;
    std::vector<FieldElement> fields;
  };
  struct PostLoadRecord {
    void* pUser;
    QebPostLoadCallback pfn;
    int32_t iPriority;
  };
  struct ClassRecord {
    std::string name;
    uint16_t uInstanceCount;
    uint16_t uBaseId;
  };

  static void OnStartElement(void* pUser, const char* pszName, const char** ppszAttributes);
  static void OnEndElement(void* pUser, const char* pszName);
  static void OnCharacterData(void* pUser, const char* pText, int iLength);
  static void OnStartCData(void* pUser);
  static void OnEndCData(void* pUser);
  static void OnStartDoctype(void* pUser, const char* pszName, const char* pszSysId, const char* pszPubId,
                             int iHasInternalSubset);

  void StartElement(const char* pszName, const char** ppszAttributes);
  void EndElement2(const char* pszName);
  void Error(const char* pszMessage);
  HRESULT Parse();
  HRESULT ParsePass(bool bFirstPass);
  void StartObject(const char* pszName, const char** ppszAttributes);
  void EndObject(const char* pszName);
  void ReleaseAll();

  // The text of the named value, or null when absent (value reads).
  const std::string* FindValue(const char* pszName);
  // The first unconsumed field element of that name.
  FieldElement* FindField(const char* pszName);
  template <class T, class Convert>
  HRESULT ReadValues(T* pValues, uint32_t uCount, const char* pszName, Convert convert);
  bool InObject() const { return m_eState == kStateObject && !m_bFirstPass && m_pCurrentObject != nullptr; }

  IXStream* m_pStream = nullptr;
  IXTypeResolver* m_pResolver = nullptr;
  IXObjectInputHook* m_pHook = nullptr;
  void* m_pXmlParser = nullptr;
  uint32_t m_eState = kStateIdle;
  bool m_bFirstPass = true;
  bool m_bInCData = false;
  std::string m_strError;

  std::vector<IXSerializable*> m_Objects;  // entry 0 null; one reference each
  std::map<std::string, uint32_t> m_ObjectIdMap;
  std::vector<std::string> m_UnitNames;
  std::vector<ClassRecord> m_ClassRecords;

  IXSerializable* m_pCurrentObject = nullptr;
  std::string m_strObjectElement;
  std::string m_strObjectId;
  ObjectData m_ObjectData;
  int32_t m_iFieldInProgress = -1;
  int32_t m_iCurrentElement = -1;  // chosen by BeginElement
  bool m_bElementMissing = false;
  std::vector<PostLoadRecord> m_PostLoad;
};

// Loads a graph from an XML object archive through the root storage; the
// root's reference goes to the caller.
HRESULT QebLoadObjectXml(const char* pszFileName, IXUnknown** ppRoot);
