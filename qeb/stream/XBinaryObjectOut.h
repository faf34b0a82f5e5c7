// XBinaryObjectOut: writes one graph of engine objects as an engine object
// file (".qeb", magic "MOIK").
//
// File layout (little-endian, no padding):
//   header        64 bytes: "MOIK", version 0x02000000, 16 reserved bytes,
//                 type count, object count, root id, 28 reserved bytes
//   type table    64 bytes per class: "TYPE", class version byte, 3 reserved,
//                 instance count, 4 reserved, class id, class name (31
//                 characters at most, NUL-padded); sorted by name as
//                 unsigned bytes; base classes of stored classes are listed
//                 with instance count 0
//   "GUID" chunk  16-byte header, no entries
//   "SCHM" chunk  16-byte header (schema version 1), no records
//   "STRS" chunk  count, data size, count u32 offsets, the strings with their
//                 NULs, distinct and sorted as unsigned bytes
//   records       one per object, ids 1..count: exactly what the object's
//                 SerialiseOut wrote (references and strings as count
//                 numbers: 7 bits per byte, least significant group first)
//
// The writer walks the graph once: the collecting pass (each object's
// SerialiseOut runs once) finds the objects, classes and strings and keeps
// every object's bytes aside, with the places where an object id or a string
// index goes, which are known only once the whole graph has been met. The
// tables are then written and the writing pass copies every record, filling
// in ids and indices. Ids are given type by type in type-table order, and
// within a type in the order the walk first met the objects, so the root is
// the first object of its class. The kept bytes are about the size of the
// records, held until the write ends.
//
// A failed or short write of the stream or a failing SerialiseOut fails the
// save with the first negative result (the SerialiseOut results in id order).
//
// Use: create by class id, SetStream, WriteObject(root), release.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <map>
#include <vector>

#include "qeb/stream/IXObjectStream.h"
#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xbase/XString.h"

inline constexpr GUID CLSID_XBinaryObjectOut = {
    0x94CF4788, 0x297E, 0x4A14, {0x86, 0x72, 0x83, 0xCE, 0xE7, 0x07, 0x5A, 0x92}};

// Magic numbers and the version of engine object files.
inline constexpr uint32_t kQebFileMagic = 0x4B494F4Du;    // "MOIK"
inline constexpr uint32_t kQebTypeMagic = 0x45505954u;    // "TYPE"
inline constexpr uint32_t kQebGuidMagic = 0x44495547u;    // "GUID"
inline constexpr uint32_t kQebSchemaMagic = 0x4D484353u;  // "SCHM"
inline constexpr uint32_t kQebStringMagic = 0x53525453u;  // "STRS"
inline constexpr uint32_t kQebFileVersion = 0x02000000u;
inline constexpr uint32_t kQebHeaderSize = 64;
inline constexpr uint32_t kQebTypeRecordSize = 64;
inline constexpr uint32_t kQebClassNameMax = 31;

// Count numbers: 7 bits per byte, least significant group first, bit 7 set
// when another byte follows; 1 to 5 bytes. Returns the bytes used.
uint32_t QebEncodeCountNumber(uint32_t uValue, uint8_t aOut[5]);

class XBinaryObjectOut : public QebObject<IXObjectOutputStream, QEB::OnHeap> {
 public:
  static QebClass c_class;
  virtual QebClass* GetClass() { return &c_class; }
  // A new writer through its class record (count 0).
  static XBinaryObjectOut* Create();

  enum State : uint32_t { kStateIdle = 0, kStateCollecting = 1, kStateWriting = 2 };

  XBinaryObjectOut();
  ~XBinaryObjectOut() override;

  QEB_BEGIN_INTERFACE_MAP(XBinaryObjectOut)
  QEB_INTERFACE_ENTRY(IID_IXObjectOutputStream, IXObjectOutputStream)
  QEB_INTERFACE_ENTRY(IID_IXUnknown, IXObjectOutputStream)
  QEB_END_INTERFACE_MAP()

  HRESULT SetStream(IXStream* pStream) override;
  HRESULT BeginElement(const char*, uint32_t) override { return S_OK; }
  HRESULT EndElement(const char*) override { return S_OK; }
  HRESULT WriteObject(IXSerializable* pObject, const char* pszName) override;
  HRESULT WriteObjects(IXSerializable* const* ppObjects, uint32_t uCount, const char* pszName) override;
  HRESULT WriteGuids(const GUID* pValues, uint32_t uCount, const char* pszName) override;
  HRESULT WriteStrings(const XString* pValues, uint32_t uCount, const char* pszName) override;
  HRESULT WriteString(const XString& value, const char* pszName, bool bIsDefault) override;
  HRESULT WriteFloat64s(const double* p, uint32_t n, const char*) override { return RawWrite(p, n, 8); }
  HRESULT WriteFloat32s(const float* p, uint32_t n, const char*) override { return RawWrite(p, n, 4); }
  HRESULT WriteUint64s(const uint64_t* p, uint32_t n, const char*) override { return RawWrite(p, n, 8); }
  HRESULT WriteInt64s(const int64_t* p, uint32_t n, const char*) override { return RawWrite(p, n, 8); }
  HRESULT WriteUint32s(const uint32_t* p, uint32_t n, const char*) override { return RawWrite(p, n, 4); }
  HRESULT WriteInt32s(const int32_t* p, uint32_t n, const char*) override { return RawWrite(p, n, 4); }
  HRESULT WriteUint32(uint32_t v, const char*, bool) override { return RawWrite(&v, 1, 4); }
  HRESULT WriteUint16s(const uint16_t* p, uint32_t n, const char*) override { return RawWrite(p, n, 2); }
  HRESULT WriteInt16s(const int16_t* p, uint32_t n, const char*) override { return RawWrite(p, n, 2); }
  HRESULT WriteUint8s(const uint8_t* p, uint32_t n, const char*) override { return RawWrite(p, n, 1); }
  HRESULT WriteInt8s(const int8_t* p, uint32_t n, const char*) override { return RawWrite(p, n, 1); }
  HRESULT WriteBools(const uint8_t* pValues, uint32_t uCount, const char* pszName) override;
  HRESULT WriteBooleans(const bool* pValues, uint32_t uCount, const char* pszName) override;
  HRESULT WriteBytes(const void* p, uint32_t n, const char*) override { return RawWrite(p, n, 1); }
  HRESULT WriteTag(const void* p, uint32_t n, const char*) override { return RawWrite(p, n, 1); }
  HRESULT WriteCount(uint32_t uCount, const char* pszName) override;

  State GetState() const { return m_eState; }

 protected:
  struct TypeEntry {
    QebClass* pClass = nullptr;
    uint32_t nInstanceCount = 0;
    uint32_t nIdentifierBase = 0;
    uint32_t nIdentifierCounter = 0;
  };
  // Classes by name as unsigned bytes (then by class id, so two classes of
  // one name stay apart).
  struct ClassNameLess {
    bool operator()(const QebClass* a, const QebClass* b) const;
  };
  // Strings as unsigned bytes, shorter first on a common beginning.
  struct StringLess {
    bool operator()(const XString& a, const XString& b) const;
  };
  using TypeTable = std::map<QebClass*, TypeEntry, ClassNameLess>;
  using StringTable = std::map<XString, uint32_t, StringLess>;

  // The steps of a full write, in the order they run. Each returns 0 or a
  // failure that fails the save (WriteExtraChunk: E_NOTIMPL, ignored).
  virtual HRESULT WriteHeader();
  virtual HRESULT WriteTypeTable();
  virtual HRESULT WriteGuidChunk();
  virtual HRESULT WriteSchemaChunk();
  virtual HRESULT WriteStringChunk();
  virtual HRESULT WriteExtraChunk() { return E_NOTIMPL; }
  // The order in which types receive their ids (by default the type table's
  // order). A failure fails the save.
  virtual HRESULT OrderTypesForIds(std::vector<TypeEntry*>& order);

  // Writes bytes to the stream (through the writer's buffer) whatever the
  // state; records and returns a failure.
  HRESULT DirectWrite(const void* pData, uint32_t uSize);
  // Value bytes: dropped while collecting, written while writing, refused
  // otherwise.
  HRESULT RawWrite(const void* pData, uint32_t uCount, uint32_t uElementSize);
  HRESULT WriteCountNumber(uint32_t uValue);
  // Remembers the first failure of the full write.
  HRESULT Fail(HRESULT hr) {
    if (hr < 0 && m_hrFirstError >= 0) m_hrFirstError = hr;
    return hr;
  }
  HRESULT Flush();

  IXStream* m_pStream = nullptr;
  State m_eState = kStateIdle;
  TypeTable m_Types;
  // Each object's place in the object list: an open-addressed table of
  // places (the object is the list's entry), linear probing, at most half
  // full. One find per reference of a large graph, no allocation per object.
  class ObjectPlaces {
   public:
    static constexpr uint32_t kAbsent = 0xFFFFFFFFu;
    // The place of pObject (not null) in objects; when absent, enters it
    // with the place objects.size() (where the caller appends it next) and
    // sets bAdded.
    uint32_t FindOrAdd(IXSerializable* pObject, const std::vector<IXSerializable*>& objects, bool& bAdded);
    // kAbsent when absent.
    uint32_t Find(IXSerializable* pObject, const std::vector<IXSerializable*>& objects) const;
    size_t size() const { return m_uCount; }
    void clear();

   private:
    size_t SlotOf(const IXSerializable* pObject) const;
    void Grow(const std::vector<IXSerializable*>& objects);
    std::vector<uint32_t> m_Slots;  // places or kAbsent; a power of two in size, or empty
    size_t m_uCount = 0;
    uint32_t m_uBits = 0;  // log2 of the table's size
  };
  ObjectPlaces m_ObjectMap;
  std::vector<IXSerializable*> m_ObjectList;  // in the order the walk met them
  std::vector<uint32_t> m_ObjectIds;          // by place in the object list, once given
  StringTable m_Strings;
  uint32_t m_uNextStringIndex = 0;
  IXSerializable* m_pRoot = nullptr;
  HRESULT m_hrFirstError = S_OK;

 private:
  // A growing array of plain values for the kept records. It grows through
  // realloc, which moves a large block by remapping its pages: a doubling
  // vector would copy it and touch as many new pages again.
  template <class T>
  class PlainArray {
   public:
    PlainArray() = default;
    PlainArray(const PlainArray&) = delete;
    PlainArray& operator=(const PlainArray&) = delete;
    ~PlainArray() { std::free(m_p); }
    // Room for uCount more values past the end, their place (not filled),
    // or null when memory runs out (nothing changes then).
    T* Extend(size_t uCount) {
      if (uCount > m_uCapacity - m_uSize && !Reserve(uCount)) return nullptr;
      T* p = m_p + m_uSize;
      m_uSize += uCount;
      return p;
    }
    size_t Spare() const { return m_uCapacity - m_uSize; }
    T* End() { return m_p + m_uSize; }
    void Advance(size_t uCount) { m_uSize += uCount; }  // at most Spare()
    T* data() { return m_p; }
    T& operator[](size_t i) { return m_p[i]; }
    size_t size() const { return m_uSize; }
    void clear() { m_uSize = 0; }
    void Release() {
      std::free(m_p);
      m_p = nullptr;
      m_uSize = m_uCapacity = 0;
    }

   private:
    bool Reserve(size_t uCount) {
      const size_t uMax = SIZE_MAX / sizeof(T);
      if (uCount > uMax - m_uSize) return false;
      size_t uCapacity = m_uCapacity < 4096 ? 4096 : m_uCapacity;
      while (uCapacity < m_uSize + uCount) uCapacity = uCapacity > uMax / 2 ? uMax : uCapacity * 2;
      T* p = static_cast<T*>(std::realloc(m_p, uCapacity * sizeof(T)));
      if (p == nullptr) return false;
      m_p = p;
      m_uCapacity = uCapacity;
      return true;
    }
    T* m_p = nullptr;
    size_t m_uSize = 0;
    size_t m_uCapacity = 0;
  };

  // What the collecting pass kept of one object: its bytes in m_Kept (the
  // records of objects it met first lie inside them), its places in
  // m_KeptRefs, and what its SerialiseOut returned.
  struct KeptRecord {
    uint32_t uByteBegin = 0;
    uint32_t uByteEnd = 0;
    uint32_t uRefBegin = 0;
    uint32_t uRefEnd = 0;
    HRESULT hr = S_OK;
  };
  // A place in the kept bytes where an object id or a string index goes.
  struct KeptRef {
    static constexpr uint32_t kNone = 0xFFFFFFFFu;
    static constexpr uint32_t kString = 0xFFFFFFFEu;
    uint32_t uAt = 0;
    uint32_t uValue = 0;     // place in the object list, or in m_KeptStrings
    uint32_t uNested = 0;    // the object whose record starts here, kNone or kString
  };

  HRESULT FullWrite(IXSerializable* pRoot, const char* pszName);
  void AddType(QebClass* pClass, bool bCountInstance);
  // Writes one kept record with its ids and indices; returns its
  // SerialiseOut's result.
  HRESULT WriteKeptRecord(uint32_t uObject);
  void KeepRef(uint32_t uValue, uint32_t uNested);
  // The kept bytes waiting to be written: one span, grown while the next
  // bytes follow on.
  void KeepSpan(uint32_t uBegin, uint32_t uEnd);
  HRESULT FlushSpan();
  HRESULT KeepBytes(const void* pData, uint64_t uSize);

  std::vector<uint8_t> m_WriteBuffer;  // its first m_uBuffered bytes wait for the stream
  size_t m_uBuffered = 0;
  // The collecting pass's last class and its entry.
  QebClass* m_pCollectClass = nullptr;
  TypeEntry* m_pCollectEntry = nullptr;
  PlainArray<uint8_t> m_Kept;
  PlainArray<KeptRef> m_KeptRefs;
  std::vector<const uint32_t*> m_KeptStrings;  // indices in m_Strings, by first use
  PlainArray<KeptRecord> m_KeptRecords;
  PlainArray<TypeEntry*> m_ObjectTypes;  // by place in the object list
  uint32_t m_uSpanBegin = 0;
  uint32_t m_uSpanEnd = 0;  // by place in the object list
  uint32_t m_uCollectDepth = 0;           // SerialiseOut calls under way
};
