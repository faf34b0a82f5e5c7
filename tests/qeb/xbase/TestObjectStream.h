// A memory object stream for tests: implements both object stream
// interfaces over one byte buffer, writing each value at its binary width
// (little-endian) and logging every call (operation, count, name). Objects
// are kept in a side table and written as their index; reading a reference
// gives the stored object with a reference added, as a real reader hands out
// objects it made.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "qeb/stream/IXObjectStream.h"
#include "qeb/xbase/XString.h"

// Typical use is to write values, call Rewind and read them back in the same order. The buffer
// holds no types or names, so a read with another width or order yields wrong values, and fails
// only when the bytes run out, a tag differs or an object index is out of range.
class TestObjectStream final : public IXObjectOutputStream, public IXObjectInputStream {
 public:
  struct Call {
    std::string op;
    uint32_t uCount;
    std::string name;
  };

  std::vector<uint8_t> bytes;
  // Index of the next byte to read. The read methods keep it at or below bytes.size(); the
  // unsigned subtractions that compute the remaining bytes would wrap otherwise.
  size_t uReadPos = 0;
  std::vector<Call> calls;
  // Since no reference is held, an object must outlive every later read of its index.
  std::vector<IXUnknown*> objects;  // not counted
  bool bText = false;
  // A failing write is still logged and its bytes are still stored; only the returned code
  // changes.
  HRESULT hrFailWrites = S_OK;      // returned by every value write when negative

  // Keeps bytes and objects, so the same data can be read again. Clearing the log makes CountOps
  // count only the calls made from here on.
  void Rewind() {
    uReadPos = 0;
    calls.clear();
  }
  uint32_t CountOps(const std::string& op) const {
    uint32_t n = 0;
    for (const Call& c : calls) n += c.op == op;
    return n;
  }

  HRESULT QueryInterface(const GUID&, void** ppOut) override {
    if (ppOut) *ppOut = nullptr;
    return E_NOINTERFACE;
  }
  // The count is fixed and Release deletes nothing; whoever created the stream ends its life.
  uint32_t AddRef() override { return 1; }
  uint32_t Release() override { return 1; }

  // -- output -----------------------------------------------------------------
  HRESULT BeginElement(const char* pszName, uint32_t) override { return Log("Begin", 0, pszName); }
  // Elements leave a log entry but no bytes, so a reader need not match them for the data to line
  // up. They also succeed when hrFailWrites is set.
  HRESULT EndElement(const char* pszName) override { return Log("End", 0, pszName); }
  HRESULT WriteObject(IXSerializable* pObject, const char* pszName) override {
    Log("WriteObject", 1, pszName);
    // Nothing is looked up first: an object written twice gets two entries and two indexes. A null
    // pointer takes an entry as well and reads back as null with S_OK.
    objects.push_back(pObject);
    const uint32_t uIndex = static_cast<uint32_t>(objects.size() - 1);
    Put(&uIndex, 4);
    return hrFailWrites < 0 ? hrFailWrites : S_OK;
  }
  HRESULT WriteStrings(const XString* p, uint32_t n, const char* pszName) override {
    Log("WriteStrings", n, pszName);
    for (uint32_t i = 0; i < n; ++i) {
      // Each string is a 4-byte length followed by its characters without a terminator, so "ab"
      // becomes 02 00 00 00 61 62.
      const uint32_t uLen = p[i].GetLength();
      Put(&uLen, 4);
      Put(p[i].c_str(), uLen);
    }
    return Result();
  }
  HRESULT WriteFloat64s(const double* p, uint32_t n, const char* s) override { return PutArray("WriteFloat64s", p, n, s); }
  HRESULT WriteFloat32s(const float* p, uint32_t n, const char* s) override { return PutArray("WriteFloat32s", p, n, s); }
  HRESULT WriteUint64s(const uint64_t* p, uint32_t n, const char* s) override { return PutArray("WriteUint64s", p, n, s); }
  HRESULT WriteInt64s(const int64_t* p, uint32_t n, const char* s) override { return PutArray("WriteInt64s", p, n, s); }
  HRESULT WriteUint32s(const uint32_t* p, uint32_t n, const char* s) override { return PutArray("WriteUint32s", p, n, s); }
  HRESULT WriteInt32s(const int32_t* p, uint32_t n, const char* s) override { return PutArray("WriteInt32s", p, n, s); }
  // Stores the same four bytes as a one-element WriteUint32s but logs its own name, so tests can
  // tell the two apart. The flag is ignored.
  HRESULT WriteUint32(uint32_t v, const char* s, bool) override { return PutArray("WriteUint32", &v, 1, s); }
  HRESULT WriteUint16s(const uint16_t* p, uint32_t n, const char* s) override { return PutArray("WriteUint16s", p, n, s); }
  HRESULT WriteInt16s(const int16_t* p, uint32_t n, const char* s) override { return PutArray("WriteInt16s", p, n, s); }
  HRESULT WriteUint8s(const uint8_t* p, uint32_t n, const char* s) override { return PutArray("WriteUint8s", p, n, s); }
  HRESULT WriteInt8s(const int8_t* p, uint32_t n, const char* s) override { return PutArray("WriteInt8s", p, n, s); }
  HRESULT WriteBools(const uint8_t* p, uint32_t n, const char* s) override { return PutArray("WriteBools", p, n, s); }
  HRESULT WriteBytes(const void* p, uint32_t n, const char* s) override {
    Log("WriteBytes", n, s);
    Put(p, n);
    return Result();
  }
  HRESULT WriteTag(const void* p, uint32_t n, const char* s) override {
    Log("WriteTag", n, s);
    Put(p, n);
    return Result();
  }
  // Counts as the binary object stream writes them: 7 bits per byte, least
  // significant group first, bit 7 set on every byte but the last.
  HRESULT WriteCount(uint32_t n, const char* s) override {
    // The log's count field holds the value itself here, not a number of items.
    Log("WriteCount", n, s);
    // The test comes at the end so that 0 still produces one byte. For 300 the low seven bits are
    // 0x2C, stored as AC because more follows, and the remaining 2 is stored as 02.
    do {
      uint8_t b = static_cast<uint8_t>(n & 0x7F);
      n >>= 7;
      if (n != 0) b |= 0x80;
      Put(&b, 1);
    } while (n != 0);
    return Result();
  }

  // -- input ------------------------------------------------------------------
  HRESULT ReadObject(IXSerializable** pp, const char* s, uint32_t) override {
    // TakeObject needs an IXUnknown pointer to fill, hence the local. The cast down afterwards is
    // unchecked and holds for entries made by WriteObject, which accepts nothing but
    // IXSerializable.
    IXUnknown* p = nullptr;
    const HRESULT hr = TakeObject(p, "ReadObject", s);
    *pp = static_cast<IXSerializable*>(p);
    return hr;
  }
  HRESULT ReadObjectReference(IXUnknown** pp, const char* s) override { return TakeObject(*pp, "ReadObjectReference", s); }
  HRESULT ReadUint8(uint8_t* p, const char* s) override { return GetArray("ReadUint8", p, 1, s); }
  HRESULT ReadStrings(XString* p, uint32_t n, const char* s) override {
    Log("ReadStrings", n, s);
    for (uint32_t i = 0; i < n; ++i) {
      uint32_t uLen = 0;
      // The length is consumed before the remaining bytes are computed, so the check covers just
      // the characters. On failure the strings already read stay assigned.
      if (!Get(&uLen, 4) || bytes.size() - uReadPos < uLen) return E_FAIL;
      if (p) p[i] = XString(reinterpret_cast<const char*>(bytes.data() + uReadPos), uLen);
      uReadPos += uLen;
    }
    return S_OK;
  }
  HRESULT ReadFloat64s(double* p, uint32_t n, const char* s) override { return GetArray("ReadFloat64s", p, n, s); }
  HRESULT ReadFloat32s(float* p, uint32_t n, const char* s) override { return GetArray("ReadFloat32s", p, n, s); }
  HRESULT ReadUint64s(uint64_t* p, uint32_t n, const char* s) override { return GetArray("ReadUint64s", p, n, s); }
  HRESULT ReadInt64s(int64_t* p, uint32_t n, const char* s) override { return GetArray("ReadInt64s", p, n, s); }
  HRESULT ReadUint32s(uint32_t* p, uint32_t n, const char* s) override { return GetArray("ReadUint32s", p, n, s); }
  HRESULT ReadInt32s(int32_t* p, uint32_t n, const char* s) override { return GetArray("ReadInt32s", p, n, s); }
  HRESULT ReadUint16s(uint16_t* p, uint32_t n, const char* s) override { return GetArray("ReadUint16s", p, n, s); }
  HRESULT ReadInt16s(int16_t* p, uint32_t n, const char* s) override { return GetArray("ReadInt16s", p, n, s); }
  HRESULT ReadUint8s(uint8_t* p, uint32_t n, const char* s) override { return GetArray("ReadUint8s", p, n, s); }
  HRESULT ReadInt8s(int8_t* p, uint32_t n, const char* s) override { return GetArray("ReadInt8s", p, n, s); }
  HRESULT ReadBools(uint8_t* p, uint32_t n, const char* s) override { return GetArray("ReadBools", p, n, s); }
  HRESULT ReadBytes(void* p, uint32_t n, const char* s) override {
    Log("ReadBytes", n, s);
    if (bytes.size() - uReadPos < n) return E_FAIL;
    // A null destination skips the bytes without copying them; the array and string reads do the
    // same.
    if (p) std::memcpy(p, bytes.data() + uReadPos, n);
    uReadPos += n;
    return S_OK;
  }
  HRESULT ReadTag(const void* p, uint32_t n, const char* s) override {
    Log("ReadTag", n, s);
    if (bytes.size() - uReadPos < n) return E_FAIL;
    // The position moves past the tag even if it differs, so a mismatch leaves the stream at the
    // next value.
    const bool bSame = std::memcmp(p, bytes.data() + uReadPos, n) == 0;
    uReadPos += n;
    return bSame ? S_OK : E_FAIL;
  }
  HRESULT ReadCount(uint32_t* p, const char* s) override {
    Log("ReadCount", 1, s);
    uint32_t v = 0;
    // Shifts run from 0 to 28, so at most five bytes are taken, and a fifth byte that still has
    // bit 7 set is an error. AC 02 gives 0x2C + (2 << 7) = 300. On failure the output is left
    // unassigned.
    for (uint32_t shift = 0; shift < 35; shift += 7) {
      uint8_t b = 0;
      if (!Get(&b, 1)) return E_FAIL;
      v |= static_cast<uint32_t>(b & 0x7F) << shift;
      if ((b & 0x80) == 0) {
        *p = v;
        return S_OK;
      }
    }
    return E_FAIL;
  }
  bool IsTextStream() override { return bText; }
  uint8_t GetClassVersion(QebClass* pClass) override {
    // Without the null test, a null class would match the unset pOtherVersionClass and get the
    // exceptional version.
    return pClass != nullptr && pClass == pOtherVersionClass ? uOtherClassVersion : uClassVersion;
  }
  uint8_t uClassVersion = 0;
  // One class whose data has another version than the rest.
  const QebClass* pOtherVersionClass = nullptr;
  uint8_t uOtherClassVersion = 0;
  // BeginElement and EndElement above serve both directions.

 private:
  HRESULT Log(const char* op, uint32_t n, const char* name) {
    calls.push_back({op, n, name ? name : ""});
    return S_OK;
  }
  HRESULT Result() const { return hrFailWrites < 0 ? hrFailWrites : S_OK; }
  void Put(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    bytes.insert(bytes.end(), b, b + n);
  }
  bool Get(void* p, size_t n) {
    // Takes all n bytes or none: on failure the position stays where it was.
    if (bytes.size() - uReadPos < n) return false;
    if (p) std::memcpy(p, bytes.data() + uReadPos, n);
    uReadPos += n;
    return true;
  }
  template <typename T>
  HRESULT PutArray(const char* op, const T* p, uint32_t n, const char* name) {
    Log(op, n, name);
    Put(p, sizeof(T) * n);  // this test machine is little-endian, as the formats are
    return Result();
  }
  template <typename T>
  HRESULT GetArray(const char* op, T* p, uint32_t n, const char* name) {
    Log(op, n, name);
    // Goes value by value, so a buffer that ends early leaves the earlier elements filled and the
    // position after the last complete one.
    for (uint32_t i = 0; i < n; ++i)
      if (!Get(p ? p + i : nullptr, sizeof(T))) return E_FAIL;
    return S_OK;
  }
  HRESULT TakeObject(IXUnknown*& pOut, const char* op, const char* name) {
    Log(op, 1, name);
    uint32_t uIndex = 0;
    // Cleared before the checks, so every failure leaves the caller with null and no reference to
    // release.
    pOut = nullptr;
    if (!Get(&uIndex, 4) || uIndex >= objects.size()) return E_FAIL;
    pOut = objects[uIndex];
    if (pOut) pOut->AddRef();
    return S_OK;
  }
};
