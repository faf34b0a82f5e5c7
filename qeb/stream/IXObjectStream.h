// The object output and input stream interfaces.
//
// Type descriptions, field descriptors, containers and every other
// serialisable object write and read their values through these interfaces;
// the binary writer and reader of engine object files (XBinaryObjectOut /
// XBinaryObjectIn), their compact validating variants and the XML object
// archive writer and reader implement them. Each array operation takes the
// address of the first value, the number of values and the name of the member
// or element; each returns a result code, and a negative one stops the caller.
//
// Binary streams ignore the names and write each value at its own width
// (little-endian); text (XML) streams write named items. Booleans are one
// byte each (0 or not 0). On input a null address skips the values' bytes.
//
// The single-value operations carry bIsDefault: the value equals the field's
// default (binary streams ignore it; the XML writer may leave such values
// out). Their default implementations forward to the array operation with a
// count of 1, so a stream that only implements the array operations writes
// and reads the same bytes.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebDefs.h"

class XString;
class QebClass;
class IXStream;
class IXTypeResolver;
class IXObjectInputStream;

inline constexpr GUID IID_IXObjectOutputStream = {
    0xE7E585FF, 0x8EA3, 0x4F44, {0xB5, 0x02, 0xFE, 0x65, 0xCE, 0x8A, 0x37, 0x0B}};
inline constexpr GUID IID_IXObjectInputStream = {
    0x20359098, 0xFC0E, 0x444C, {0x83, 0x87, 0x80, 0x3E, 0xBD, 0xA2, 0x0E, 0x37}};

// Called once a whole graph has been read, before the reader returns: the
// user value given to AddPostLoadCallback and the reader.
using QebPostLoadCallback = void (*)(void* pUser, IXObjectInputStream* pReader);
// Progress of a long read (called between steps).
using QebObjectProgressCallback = void (*)();

// Observes a read (not reference counted). The binary readers call
// OnObjectRead after each object; the XML reader reports fields that no read
// consumed and fields that were asked for but absent.
class IXObjectInputHook {
 public:
  virtual ~IXObjectInputHook() = default;
  virtual void OnObjectRead(uint32_t uObjectId, IXSerializable* pObject) {
    (void)uObjectId;
    (void)pObject;
  }
  virtual void OnUnreadField(IXSerializable* pObject, const char* pszName, const char* pszValue) {
    (void)pObject;
    (void)pszName;
    (void)pszValue;
  }
  virtual void OnMissingField(IXSerializable* pObject, const char* pszName) {
    (void)pObject;
    (void)pszName;
  }
};

class IXObjectOutputStream : public IXUnknown {
 public:
  // The byte stream the writer writes to (one reference held). Refused
  // (E_FAIL) while a write is under way.
  virtual HRESULT SetStream(IXStream* pStream) {
    (void)pStream;
    return E_NOTIMPL;
  }

  // Opens and closes a named group of values (compound values: the XML
  // writer writes them as the attributes of one element). Binary streams do
  // nothing and return 0.
  virtual HRESULT BeginElement(const char* pszName, uint32_t uReserved) = 0;
  virtual HRESULT EndElement(const char* pszName) = 0;
  HRESULT BeginAttributes(const char* pszName) { return BeginElement(pszName, 0); }
  HRESULT EndAttributes(const char* pszName) { return EndElement(pszName); }

  // One object reference (or null) under a name. Given to a writer that is
  // not writing, the object is the root of a whole graph to write.
  virtual HRESULT WriteObject(IXSerializable* pObject, const char* pszName) = 0;
  // One reference per element, element 0 first; stops at the first failure.
  virtual HRESULT WriteObjects(IXSerializable* const* ppObjects, uint32_t uCount, const char* pszName) {
    for (uint32_t i = 0; i < uCount; ++i) {
      const HRESULT hr = WriteObject(ppObjects[i], pszName);
      if (hr < 0) return hr;
    }
    return S_OK;
  }

  virtual HRESULT WriteGuids(const GUID* pValues, uint32_t uCount, const char* pszName) {
    (void)pValues;
    (void)uCount;
    (void)pszName;
    return E_NOTIMPL;
  }
  virtual HRESULT WriteGuid(const GUID& value, const char* pszName, bool bIsDefault) {
    (void)bIsDefault;
    return WriteGuids(&value, 1, pszName);
  }
  virtual HRESULT WriteStrings(const XString* pValues, uint32_t uCount, const char* pszName) = 0;
  virtual HRESULT WriteString(const XString& value, const char* pszName, bool bIsDefault) {
    (void)bIsDefault;
    return WriteStrings(&value, 1, pszName);
  }
  virtual HRESULT WriteFloat64s(const double* pValues, uint32_t uCount, const char* pszName) = 0;
  virtual HRESULT WriteFloat64(double value, const char* pszName, bool bIsDefault) {
    (void)bIsDefault;
    return WriteFloat64s(&value, 1, pszName);
  }
  virtual HRESULT WriteFloat32s(const float* pValues, uint32_t uCount, const char* pszName) = 0;
  virtual HRESULT WriteFloat32(float value, const char* pszName, bool bIsDefault) {
    (void)bIsDefault;
    return WriteFloat32s(&value, 1, pszName);
  }
  virtual HRESULT WriteUint64s(const uint64_t* pValues, uint32_t uCount, const char* pszName) = 0;
  virtual HRESULT WriteInt64s(const int64_t* pValues, uint32_t uCount, const char* pszName) = 0;
  virtual HRESULT WriteUint64(uint64_t value, const char* pszName, bool bIsDefault) {
    (void)bIsDefault;
    return WriteUint64s(&value, 1, pszName);
  }
  virtual HRESULT WriteInt64(int64_t value, const char* pszName, bool bIsDefault) {
    (void)bIsDefault;
    return WriteInt64s(&value, 1, pszName);
  }
  virtual HRESULT WriteUint32s(const uint32_t* pValues, uint32_t uCount, const char* pszName) = 0;
  virtual HRESULT WriteInt32s(const int32_t* pValues, uint32_t uCount, const char* pszName) = 0;
  // One unsigned 32-bit value.
  virtual HRESULT WriteUint32(uint32_t uValue, const char* pszName, bool bIsDefault) = 0;
  virtual HRESULT WriteInt32(int32_t value, const char* pszName, bool bIsDefault) {
    (void)bIsDefault;
    return WriteInt32s(&value, 1, pszName);
  }
  virtual HRESULT WriteUint16s(const uint16_t* pValues, uint32_t uCount, const char* pszName) = 0;
  virtual HRESULT WriteInt16s(const int16_t* pValues, uint32_t uCount, const char* pszName) = 0;
  virtual HRESULT WriteUint16(uint16_t value, const char* pszName, bool bIsDefault) {
    (void)bIsDefault;
    return WriteUint16s(&value, 1, pszName);
  }
  virtual HRESULT WriteInt16(int16_t value, const char* pszName, bool bIsDefault) {
    (void)bIsDefault;
    return WriteInt16s(&value, 1, pszName);
  }
  virtual HRESULT WriteUint8s(const uint8_t* pValues, uint32_t uCount, const char* pszName) = 0;
  virtual HRESULT WriteInt8s(const int8_t* pValues, uint32_t uCount, const char* pszName) = 0;
  // One byte (bIsDefault: the value equals the field's default).
  virtual HRESULT WriteUint8(uint8_t value, const char* pszName, bool bIsDefault = false) {
    (void)bIsDefault;
    return WriteUint8s(&value, 1, pszName);
  }
  virtual HRESULT WriteInt8(int8_t value, const char* pszName, bool bIsDefault) {
    (void)bIsDefault;
    return WriteInt8s(&value, 1, pszName);
  }
  // Booleans as bytes (0 false, 1 true).
  virtual HRESULT WriteBools(const uint8_t* pValues, uint32_t uCount, const char* pszName) = 0;
  virtual HRESULT WriteBooleans(const bool* pValues, uint32_t uCount, const char* pszName) {
    for (uint32_t i = 0; i < uCount; ++i) {
      const HRESULT hr = WriteBoolean(pValues[i], pszName, false);
      if (hr < 0) return hr;
    }
    return S_OK;
  }
  virtual HRESULT WriteBoolean(bool value, const char* pszName, bool bIsDefault) {
    (void)bIsDefault;
    const uint8_t u = value ? 1 : 0;
    return WriteBools(&u, 1, pszName);
  }
  // An enumeration value (binary: 4 bytes) with the null-terminated list of
  // its enumerator names (XML: the name of the value).
  virtual HRESULT WriteEnum(uint32_t uValue, const char* const* ppszNames, const char* pszName, bool bIsDefault) {
    (void)ppszNames;
    (void)bIsDefault;
    return WriteUint32s(&uValue, 1, pszName);
  }
  virtual HRESULT WriteEnums(const uint32_t* pValues, uint32_t uCount, const char* const* ppszNames,
                             const char* pszName) {
    for (uint32_t i = 0; i < uCount; ++i) {
      const HRESULT hr = WriteEnum(pValues[i], ppszNames, pszName, false);
      if (hr < 0) return hr;
    }
    return S_OK;
  }

  // Raw bytes (binary: unchanged; XML: an encoded CDATA element).
  virtual HRESULT WriteBytes(const void* pData, uint32_t uSize, const char* pszName) = 0;
  // A tag of uCount bytes (binary: unchanged; XML: nothing).
  virtual HRESULT WriteTag(const void* pBytes, uint32_t uCount, const char* pszName) = 0;
  // A count (binary: 7 bits per byte, least significant group first, bit 7
  // set on every byte but the last; XML: nothing).
  virtual HRESULT WriteCount(uint32_t uCount, const char* pszName) = 0;
};

class IXObjectInputStream : public IXUnknown {
 public:
  // The byte stream the reader reads (one reference held). Refused (E_FAIL)
  // while a read is under way.
  virtual HRESULT SetStream(IXStream* pStream) {
    (void)pStream;
    return E_NOTIMPL;
  }
  virtual HRESULT SetProgressCallback(QebObjectProgressCallback pfnProgress) {
    (void)pfnProgress;
    return S_OK;
  }
  virtual HRESULT ReportProgress() { return S_OK; }
  // The hook is not reference counted; the resolver is.
  virtual HRESULT SetObjectHook(IXObjectInputHook* pHook) {
    (void)pHook;
    return E_NOTIMPL;
  }
  virtual HRESULT SetTypeResolver(IXTypeResolver* pResolver) {
    (void)pResolver;
    return E_NOTIMPL;
  }
  // Registers a function to run once the whole graph is read; higher
  // priorities run first, equal priorities in the order they were added.
  virtual HRESULT AddPostLoadCallback(void* pUser, QebPostLoadCallback pfnCallback, int32_t iPriority) {
    (void)pUser;
    (void)pfnCallback;
    (void)iPriority;
    return E_NOTIMPL;
  }

  // Moves to and from the named group of values written by BeginElement
  // (XML); binary streams do nothing and return 0.
  virtual HRESULT BeginElement(const char* pszName, uint32_t uReserved) = 0;
  virtual HRESULT EndElement(const char* pszName) = 0;
  HRESULT BeginAttributes(const char* pszName) { return BeginElement(pszName, 0); }
  HRESULT EndAttributes(const char* pszName) { return EndElement(pszName); }

  // Reads a reference written by WriteObject. The reference returned belongs
  // to the caller; null for a null reference. Given to a reader that is not
  // reading, it reads a whole graph and returns its root.
  virtual HRESULT ReadObject(IXSerializable** ppObject, const char* pszName, uint32_t uReserved) = 0;
  // One reference per element (null array: read and dropped); stops at the
  // first failure.
  virtual HRESULT ReadObjects(IXSerializable** ppObjects, uint32_t uCount, const char* pszName) {
    for (uint32_t i = 0; i < uCount; ++i) {
      IXSerializable* pObject = nullptr;
      const HRESULT hr = ReadObject(&pObject, pszName, 0);
      if (hr < 0) {
        if (pObject) pObject->Release();
        return hr;
      }
      if (ppObjects) {
        if (ppObjects[i]) ppObjects[i]->Release();
        ppObjects[i] = pObject;
      } else if (pObject) {
        pObject->Release();
      }
    }
    return S_OK;
  }
  // Reads one object reference as an interface pointer (an object the
  // stream made, or null); the reference belongs to the caller.
  virtual HRESULT ReadObjectReference(IXUnknown** ppObject, const char* pszName) = 0;
  // Reads one reference and answers the interface iid from it (null for a
  // null reference).
  virtual HRESULT ReadInterface(void** ppOut, const GUID& iid, const char* pszName) {
    if (ppOut == nullptr) return E_POINTER;
    *ppOut = nullptr;
    IXUnknown* pObject = nullptr;
    HRESULT hr = ReadObjectReference(&pObject, pszName);
    if (hr < 0 || pObject == nullptr) return hr;
    hr = pObject->QueryInterface(iid, ppOut);
    pObject->Release();
    return hr;
  }

  virtual HRESULT ReadGuids(GUID* pValues, uint32_t uCount, const char* pszName) {
    (void)pValues;
    (void)uCount;
    (void)pszName;
    return E_NOTIMPL;
  }
  virtual HRESULT ReadGuid(GUID* pValue, const char* pszName) { return ReadGuids(pValue, 1, pszName); }
  virtual HRESULT ReadStrings(XString* pValues, uint32_t uCount, const char* pszName) = 0;
  virtual HRESULT ReadString(XString* pValue, const char* pszName) { return ReadStrings(pValue, 1, pszName); }
  virtual HRESULT ReadFloat64s(double* pValues, uint32_t uCount, const char* pszName) = 0;
  virtual HRESULT ReadFloat64(double* pValue, const char* pszName) { return ReadFloat64s(pValue, 1, pszName); }
  virtual HRESULT ReadFloat32s(float* pValues, uint32_t uCount, const char* pszName) = 0;
  virtual HRESULT ReadFloat32(float* pValue, const char* pszName) { return ReadFloat32s(pValue, 1, pszName); }
  virtual HRESULT ReadUint64s(uint64_t* pValues, uint32_t uCount, const char* pszName) = 0;
  virtual HRESULT ReadInt64s(int64_t* pValues, uint32_t uCount, const char* pszName) = 0;
  virtual HRESULT ReadUint64(uint64_t* pValue, const char* pszName) { return ReadUint64s(pValue, 1, pszName); }
  virtual HRESULT ReadInt64(int64_t* pValue, const char* pszName) { return ReadInt64s(pValue, 1, pszName); }
  virtual HRESULT ReadUint32s(uint32_t* pValues, uint32_t uCount, const char* pszName) = 0;
  virtual HRESULT ReadInt32s(int32_t* pValues, uint32_t uCount, const char* pszName) = 0;
  virtual HRESULT ReadUint32(uint32_t* pValue, const char* pszName) { return ReadUint32s(pValue, 1, pszName); }
  virtual HRESULT ReadInt32(int32_t* pValue, const char* pszName) { return ReadInt32s(pValue, 1, pszName); }
  virtual HRESULT ReadUint16s(uint16_t* pValues, uint32_t uCount, const char* pszName) = 0;
  virtual HRESULT ReadInt16s(int16_t* pValues, uint32_t uCount, const char* pszName) = 0;
  virtual HRESULT ReadUint16(uint16_t* pValue, const char* pszName) { return ReadUint16s(pValue, 1, pszName); }
  virtual HRESULT ReadInt16(int16_t* pValue, const char* pszName) { return ReadInt16s(pValue, 1, pszName); }
  // One byte into the destination (XML: the value's decimal text when
  // present; otherwise the destination is unchanged).
  virtual HRESULT ReadUint8(uint8_t* pValue, const char* pszName) = 0;
  virtual HRESULT ReadUint8s(uint8_t* pValues, uint32_t uCount, const char* pszName) = 0;
  virtual HRESULT ReadInt8s(int8_t* pValues, uint32_t uCount, const char* pszName) = 0;
  virtual HRESULT ReadInt8(int8_t* pValue, const char* pszName) { return ReadInt8s(pValue, 1, pszName); }
  virtual HRESULT ReadBools(uint8_t* pValues, uint32_t uCount, const char* pszName) = 0;
  virtual HRESULT ReadBooleans(bool* pValues, uint32_t uCount, const char* pszName) {
    for (uint32_t i = 0; i < uCount; ++i) {
      const HRESULT hr = ReadBoolean(pValues ? pValues + i : nullptr, pszName);
      if (hr < 0) return hr;
    }
    return S_OK;
  }
  virtual HRESULT ReadBoolean(bool* pValue, const char* pszName) {
    uint8_t u = pValue && *pValue ? 1 : 0;
    const HRESULT hr = ReadBools(&u, 1, pszName);
    if (hr >= 0 && pValue) *pValue = u != 0;
    return hr;
  }
  // An enumeration value with its null-terminated enumerator names.
  virtual HRESULT ReadEnum(uint32_t* pValue, const char* const* ppszNames, const char* pszName) {
    (void)ppszNames;
    return ReadUint32s(pValue, 1, pszName);
  }
  virtual HRESULT ReadEnums(uint32_t* pValues, uint32_t uCount, const char* const* ppszNames, const char* pszName) {
    for (uint32_t i = 0; i < uCount; ++i) {
      const HRESULT hr = ReadEnum(pValues ? pValues + i : nullptr, ppszNames, pszName);
      if (hr < 0) return hr;
    }
    return S_OK;
  }

  // uSize raw bytes into the destination, or skipped with a null one.
  virtual HRESULT ReadBytes(void* pData, uint32_t uSize, const char* pszName) = 0;
  // Reads uCount bytes and compares them with the expected tag: E_FAIL when
  // they differ (XML: reads nothing, 0).
  virtual HRESULT ReadTag(const void* pExpected, uint32_t uCount, const char* pszName) = 0;
  // Reads a count written by WriteCount. Binary readers refuse a count
  // larger than the bytes that remain (every counted element takes at least
  // one byte), so a caller may size a buffer from it.
  virtual HRESULT ReadCount(uint32_t* puCount, const char* pszName) = 0;
  // True for text (XML) streams.
  virtual bool IsTextStream() = 0;
  bool IsTextual() { return IsTextStream(); }
  // The data version the stream recorded for the class, or the class's own
  // current version when it recorded none.
  virtual uint8_t GetClassVersion(QebClass* pClass) = 0;
};
