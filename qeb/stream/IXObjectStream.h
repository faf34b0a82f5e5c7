// The object output and input stream interfaces.
//
// Type descriptions, field descriptors and containers write and read their
// values through these interfaces; the binary writer and reader of engine
// object files and the XML object writer and reader implement them. Each
// array operation takes the address of the first value, the number of values
// and the name of the member or element; each returns a result code, and a
// negative one stops the caller.
//
// Binary streams ignore the names and write each value at its own width
// (little-endian); text (XML) streams write named items. Booleans are one
// byte each (0 or not 0). On input a null address skips the values' bytes.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebDefs.h"

class XString;
class QebClass;

class IXObjectOutputStream : public IXUnknown {
 public:
  // Opens and closes a named group (compound values). Binary streams do
  // nothing and return 0.
  virtual HRESULT BeginElement(const char* pszName, uint32_t uReserved) = 0;
  virtual HRESULT EndElement(const char* pszName) = 0;
  // One object reference (or null) under a name.
  virtual HRESULT WriteObject(IXSerializable* pObject, const char* pszName) = 0;

  virtual HRESULT WriteStrings(const XString* pValues, uint32_t uCount, const char* pszName) = 0;
  virtual HRESULT WriteFloat64s(const double* pValues, uint32_t uCount, const char* pszName) = 0;
  virtual HRESULT WriteFloat32s(const float* pValues, uint32_t uCount, const char* pszName) = 0;
  virtual HRESULT WriteUint64s(const uint64_t* pValues, uint32_t uCount, const char* pszName) = 0;
  virtual HRESULT WriteInt64s(const int64_t* pValues, uint32_t uCount, const char* pszName) = 0;
  virtual HRESULT WriteUint32s(const uint32_t* pValues, uint32_t uCount, const char* pszName) = 0;
  virtual HRESULT WriteInt32s(const int32_t* pValues, uint32_t uCount, const char* pszName) = 0;
  // One unsigned 32-bit value.
  virtual HRESULT WriteUint32(uint32_t uValue, const char* pszName, uint32_t uReserved) = 0;
  virtual HRESULT WriteUint16s(const uint16_t* pValues, uint32_t uCount, const char* pszName) = 0;
  virtual HRESULT WriteInt16s(const int16_t* pValues, uint32_t uCount, const char* pszName) = 0;
  virtual HRESULT WriteUint8s(const uint8_t* pValues, uint32_t uCount, const char* pszName) = 0;
  virtual HRESULT WriteInt8s(const int8_t* pValues, uint32_t uCount, const char* pszName) = 0;
  virtual HRESULT WriteBools(const uint8_t* pValues, uint32_t uCount, const char* pszName) = 0;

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
  // Moves to and from the named child element (XML); binary streams do
  // nothing and return 0.
  virtual HRESULT BeginElement(const char* pszName, uint32_t uReserved) = 0;
  virtual HRESULT EndElement(const char* pszName) = 0;
  // Reads a reference written by WriteObject. The reference returned belongs
  // to the caller; null for a null reference.
  virtual HRESULT ReadObject(IXSerializable** ppObject, const char* pszName, uint32_t uReserved) = 0;
  // Reads one object reference as an interface pointer (an object the
  // stream made, or null); the reference belongs to the caller.
  virtual HRESULT ReadObjectReference(IXUnknown** ppObject, const char* pszName) = 0;
  // One byte into the destination (XML: the low byte of the value's decimal
  // text when present; otherwise the destination is unchanged).
  virtual HRESULT ReadUint8(uint8_t* pValue, const char* pszName) = 0;

  virtual HRESULT ReadStrings(XString* pValues, uint32_t uCount, const char* pszName) = 0;
  virtual HRESULT ReadFloat64s(double* pValues, uint32_t uCount, const char* pszName) = 0;
  virtual HRESULT ReadFloat32s(float* pValues, uint32_t uCount, const char* pszName) = 0;
  virtual HRESULT ReadUint64s(uint64_t* pValues, uint32_t uCount, const char* pszName) = 0;
  virtual HRESULT ReadInt64s(int64_t* pValues, uint32_t uCount, const char* pszName) = 0;
  virtual HRESULT ReadUint32s(uint32_t* pValues, uint32_t uCount, const char* pszName) = 0;
  virtual HRESULT ReadInt32s(int32_t* pValues, uint32_t uCount, const char* pszName) = 0;
  virtual HRESULT ReadUint16s(uint16_t* pValues, uint32_t uCount, const char* pszName) = 0;
  virtual HRESULT ReadInt16s(int16_t* pValues, uint32_t uCount, const char* pszName) = 0;
  virtual HRESULT ReadUint8s(uint8_t* pValues, uint32_t uCount, const char* pszName) = 0;
  virtual HRESULT ReadInt8s(int8_t* pValues, uint32_t uCount, const char* pszName) = 0;
  virtual HRESULT ReadBools(uint8_t* pValues, uint32_t uCount, const char* pszName) = 0;

  // uSize raw bytes into the destination, or skipped with a null one.
  virtual HRESULT ReadBytes(void* pData, uint32_t uSize, const char* pszName) = 0;
  // Reads uCount bytes and compares them with the expected tag: E_FAIL when
  // they differ (XML: reads nothing, 0).
  virtual HRESULT ReadTag(const void* pExpected, uint32_t uCount, const char* pszName) = 0;
  // Reads a count written by WriteCount.
  virtual HRESULT ReadCount(uint32_t* puCount, const char* pszName) = 0;
  // True for text (XML) streams.
  virtual bool IsTextStream() = 0;
  // The data version the stream recorded for the class, or the class's own
  // current version when it recorded none.
  virtual uint8_t GetClassVersion(QebClass* pClass) = 0;
};
