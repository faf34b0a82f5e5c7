// XXmlObjectOut: writes one graph of engine objects as an XML object archive,
// the text form of an engine object file: one element per object, named by
// its class and carrying its id, one child element per field value, and
// references written as links to object ids.
//
//   <?xml version='1.0' ?>
//   <qebArchive>
//     <qebObjects>
//       <XThing id='id-0'>
//         <Name>a&lt;b&amp;c</Name>
//         <Position x='1' y='2' z='3' />     (a group of values, BeginElement)
//         <Child href='id-1'/>
//         <Data><![CDATA[                     (raw bytes: base64 of the u32
//   ZAAAAA==AAECAwQ...                         byte count, then of the bytes,
//   ]]>                                        in lines of 80 characters)
//         </Data>
//       </XThing>
//       ...
//
// Numbers are decimal, floats "%g", GUIDs "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}",
// Booleans true/false, enumerations by name without the prefix all names
// share. Text is escaped in elements and in attribute values alike. With
// omit-defaults on (the default), single values flagged as defaults are left
// out. Ids come from the id generator when one is installed, otherwise
// "id-0", "id-1", ... (never "Null", which marks a null reference). A failed
// or short write of the stream fails the save. One writer writes one archive.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "qeb/stream/IXObjectStream.h"
#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xbase/XString.h"

inline constexpr GUID CLSID_XXmlObjectOut = {
    0x40A0EB04, 0xED00, 0x49B3, {0xB9, 0x98, 0x72, 0x42, 0xBE, 0x6D, 0xD6, 0x5A}};

// The XML writer's interface: the object output interface and the switch
// that leaves default values out. Queried as IID_IXObjectOutputStream.
class IXXmlObjectOutputStream : public IXObjectOutputStream {
 public:
  virtual HRESULT SetOmitDefaults(bool bOmit) = 0;
};

// Gives objects their archive ids (not reference counted).
class XXmlObjectIdGenerator {
 public:
  virtual ~XXmlObjectIdGenerator() = default;
  // Fills strId for the object; a negative result lets the writer make one.
  virtual HRESULT GenerateId(XString& strId, IXSerializable* pObject) = 0;
};

class XXmlObjectOut : public QebObject<IXXmlObjectOutputStream, QEB::OnHeap> {
 public:
  static QebClass c_class;
  virtual QebClass* GetClass() { return &c_class; }
  static XXmlObjectOut* Create();

  enum State : uint32_t { kStateIdle = 0, kStateCollecting = 1, kStateWriting = 2 };

  XXmlObjectOut();
  ~XXmlObjectOut() override;

  QEB_BEGIN_INTERFACE_MAP(XXmlObjectOut)
  QEB_INTERFACE_ENTRY(IID_IXObjectOutputStream, IXXmlObjectOutputStream)
  QEB_INTERFACE_ENTRY(IID_IXUnknown, IXXmlObjectOutputStream)
  QEB_END_INTERFACE_MAP()

  HRESULT SetOmitDefaults(bool bOmit) override;
  void SetIdGenerator(XXmlObjectIdGenerator* pGenerator) { m_pIdGenerator = pGenerator; }

  HRESULT SetStream(IXStream* pStream) override;
  HRESULT BeginElement(const char* pszName, uint32_t uReserved) override;
  HRESULT EndElement(const char* pszName) override;
  HRESULT WriteObject(IXSerializable* pObject, const char* pszName) override;
  HRESULT WriteObjects(IXSerializable* const* ppObjects, uint32_t uCount, const char* pszName) override;
  HRESULT WriteGuids(const GUID* pValues, uint32_t uCount, const char* pszName) override;
  HRESULT WriteGuid(const GUID& value, const char* pszName, bool bIsDefault) override;
  HRESULT WriteStrings(const XString* pValues, uint32_t uCount, const char* pszName) override;
  HRESULT WriteString(const XString& value, const char* pszName, bool bIsDefault) override;
  HRESULT WriteFloat64s(const double* pValues, uint32_t uCount, const char* pszName) override;
  HRESULT WriteFloat64(double value, const char* pszName, bool bIsDefault) override;
  HRESULT WriteFloat32s(const float* pValues, uint32_t uCount, const char* pszName) override;
  HRESULT WriteFloat32(float value, const char* pszName, bool bIsDefault) override;
  HRESULT WriteUint64s(const uint64_t* pValues, uint32_t uCount, const char* pszName) override;
  HRESULT WriteInt64s(const int64_t* pValues, uint32_t uCount, const char* pszName) override;
  HRESULT WriteUint64(uint64_t value, const char* pszName, bool bIsDefault) override;
  HRESULT WriteInt64(int64_t value, const char* pszName, bool bIsDefault) override;
  HRESULT WriteUint32s(const uint32_t* pValues, uint32_t uCount, const char* pszName) override;
  HRESULT WriteInt32s(const int32_t* pValues, uint32_t uCount, const char* pszName) override;
  HRESULT WriteUint32(uint32_t value, const char* pszName, bool bIsDefault) override;
  HRESULT WriteInt32(int32_t value, const char* pszName, bool bIsDefault) override;
  HRESULT WriteUint16s(const uint16_t* pValues, uint32_t uCount, const char* pszName) override;
  HRESULT WriteInt16s(const int16_t* pValues, uint32_t uCount, const char* pszName) override;
  HRESULT WriteUint16(uint16_t value, const char* pszName, bool bIsDefault) override;
  HRESULT WriteInt16(int16_t value, const char* pszName, bool bIsDefault) override;
  HRESULT WriteUint8s(const uint8_t* pValues, uint32_t uCount, const char* pszName) override;
  HRESULT WriteInt8s(const int8_t* pValues, uint32_t uCount, const char* pszName) override;
  HRESULT WriteUint8(uint8_t value, const char* pszName, bool bIsDefault) override;
  HRESULT WriteInt8(int8_t value, const char* pszName, bool bIsDefault) override;
  HRESULT WriteBools(const uint8_t* pValues, uint32_t uCount, const char* pszName) override;
  HRESULT WriteBooleans(const bool* pValues, uint32_t uCount, const char* pszName) override;
  HRESULT WriteBoolean(bool value, const char* pszName, bool bIsDefault) override;
  HRESULT WriteEnum(uint32_t uValue, const char* const* ppszNames, const char* pszName, bool bIsDefault) override;
  HRESULT WriteEnums(const uint32_t* pValues, uint32_t uCount, const char* const* ppszNames,
                     const char* pszName) override;
  HRESULT WriteBytes(const void* pData, uint32_t uSize, const char* pszName) override;
  HRESULT WriteTag(const void*, uint32_t, const char*) override { return S_OK; }
  HRESULT WriteCount(uint32_t, const char*) override { return S_OK; }

  State GetState() const { return m_eState; }

  // Text helpers shared with the reader and the tests.
  static std::string EscapeText(const char* pszText, bool bAttribute);
  static std::string Base64(const uint8_t* pData, size_t uSize);
  static std::string FormatGuid(const GUID& value);
  // The enumerator's name without the prefix all names share (the whole
  // name when there is one name); null when the value has no name.
  static const char* EnumName(uint32_t uValue, const char* const* ppszNames, size_t* puPrefix);

 private:
  struct Entry {
    IXSerializable* pObject;
    XString strElement;
    XString strId;
  };

  HRESULT FullWrite(IXSerializable* pRoot, const char* pszName);
  void AssignIds();
  // One value: an element line, or an attribute inside a group. Returns 1
  // (S_FALSE) for a default value left out.
  HRESULT WriteValue(const char* pszName, const std::string& strText, bool bIsDefault);
  void Append(const std::string& strText) { m_strOut += strText; }
  void Append(const char* pszText) { m_strOut += pszText; }
  HRESULT Flush(bool bFinal);

  IXStream* m_pStream = nullptr;
  State m_eState = kStateIdle;
  std::vector<Entry> m_ObjectList;
  uint32_t m_uObjectCount = 0;
  std::map<IXSerializable*, uint32_t> m_ObjectMap;
  std::set<std::string> m_UsedIds;
  uint32_t m_uIdCounter = 0;
  bool m_bEmitAttributes = false;
  bool m_bOmitDefaults = true;
  XXmlObjectIdGenerator* m_pIdGenerator = nullptr;
  std::string m_strOut;
  HRESULT m_hrFirstError = S_OK;
};

// Saves a graph to a named file as an XML object archive; the open error or
// the writer's result.
HRESULT QebSaveObjectXml(const char* pszFileName, IXSerializable* pRoot);
