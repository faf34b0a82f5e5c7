// XBinaryObjectIn: reads an engine object file (see XBinaryObjectOut.h for
// the layout) back into live objects.
//
// A full read (ReadObject while idle) reads the header and the tables,
// creates every stored object by class id, lets each object read its own
// record through this reader (references are resolved by id), then runs the
// post-load callbacks: higher priorities first, equal priorities in the
// order they were added. On success the root comes back with one reference
// for the caller; objects that nothing refers to are freed at the end.
//
// Files come from outside, so everything in them is checked before it is
// used: magic numbers and version, table sizes against the bytes that
// remain, instance counts against the object count, string offsets and their
// terminating NULs, object ids and string indices in records, count numbers
// (at most five bytes, and no count larger than the bytes left). A file can
// only create classes that are meant to be stored: classes with a creation
// function, not single-instance managers, services or class records, whose
// objects answer IXSerializable. Any failure ends the read with a negative
// result, a message on the debug output and a null root.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "qeb/stream/IXObjectStream.h"
#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xbase/XString.h"

class IXSequentialStream;

// Class id: CLSID_XBinaryObjectIn (qeb/xbase/Qebmo.h).
class XBinaryObjectIn : public QebObject<IXObjectInputStream, QEB::OnHeap> {
 public:
  static QebClass c_class;
  virtual QebClass* GetClass() { return &c_class; }
  // A new reader through its class record (count 0).
  static XBinaryObjectIn* Create();

  enum State : uint32_t { kStateIdle = 0, kStateReading = 1, kStatePostLoad = 2 };

  // Limits on what a file may ask for.
  static constexpr uint32_t kMaxObjects = 1u << 24;
  static constexpr uint32_t kMaxTypes = 1u << 16;
  static constexpr uint32_t kMaxCountWithoutSize = 1u << 20;  // streams of unknown size

  // True when a file may create objects of the class.
  static bool CanCreateFromFile(const QebClass* pClass);

  XBinaryObjectIn();
  ~XBinaryObjectIn() override;

  QEB_BEGIN_INTERFACE_MAP(XBinaryObjectIn)
  QEB_INTERFACE_ENTRY(IID_IXObjectInputStream, IXObjectInputStream)
  QEB_INTERFACE_ENTRY(IID_IXUnknown, IXObjectInputStream)
  QEB_END_INTERFACE_MAP()

  HRESULT SetStream(IXStream* pStream) override;
  HRESULT SetProgressCallback(QebObjectProgressCallback pfnProgress) override;
  HRESULT ReportProgress() override;
  HRESULT SetObjectHook(IXObjectInputHook* pHook) override;
  HRESULT SetTypeResolver(IXTypeResolver* pResolver) override;
  HRESULT AddPostLoadCallback(void* pUser, QebPostLoadCallback pfnCallback, int32_t iPriority) override;
  HRESULT BeginElement(const char*, uint32_t) override { return S_OK; }
  HRESULT EndElement(const char*) override { return S_OK; }

  HRESULT ReadObject(IXSerializable** ppObject, const char* pszName, uint32_t uReserved) override;
  HRESULT ReadObjectReference(IXUnknown** ppObject, const char* pszName) override;
  HRESULT ReadGuids(GUID* pValues, uint32_t uCount, const char* pszName) override;
  HRESULT ReadStrings(XString* pValues, uint32_t uCount, const char* pszName) override;
  HRESULT ReadFloat64s(double* p, uint32_t n, const char*) override { return ReadArray(p, n, 8); }
  HRESULT ReadFloat32s(float* p, uint32_t n, const char*) override { return ReadArray(p, n, 4); }
  HRESULT ReadUint64s(uint64_t* p, uint32_t n, const char*) override { return ReadArray(p, n, 8); }
  HRESULT ReadInt64s(int64_t* p, uint32_t n, const char*) override { return ReadArray(p, n, 8); }
  HRESULT ReadUint32s(uint32_t* p, uint32_t n, const char*) override { return ReadArray(p, n, 4); }
  HRESULT ReadInt32s(int32_t* p, uint32_t n, const char*) override { return ReadArray(p, n, 4); }
  HRESULT ReadUint16s(uint16_t* p, uint32_t n, const char*) override { return ReadArray(p, n, 2); }
  HRESULT ReadInt16s(int16_t* p, uint32_t n, const char*) override { return ReadArray(p, n, 2); }
  HRESULT ReadUint8(uint8_t* p, const char*) override { return ReadArray(p, 1, 1); }
  HRESULT ReadUint8s(uint8_t* p, uint32_t n, const char*) override { return ReadArray(p, n, 1); }
  HRESULT ReadInt8s(int8_t* p, uint32_t n, const char*) override { return ReadArray(p, n, 1); }
  HRESULT ReadBools(uint8_t* pValues, uint32_t uCount, const char* pszName) override;
  HRESULT ReadBooleans(bool* pValues, uint32_t uCount, const char* pszName) override;
  HRESULT ReadBoolean(bool* pValue, const char* pszName) override { return ReadBooleans(pValue, 1, pszName); }
  HRESULT ReadBytes(void* p, uint32_t n, const char*) override { return ReadArray(p, n, 1); }
  HRESULT ReadTag(const void* pExpected, uint32_t uCount, const char* pszName) override;
  HRESULT ReadCount(uint32_t* puCount, const char* pszName) override;
  bool IsTextStream() override { return false; }
  uint8_t GetClassVersion(QebClass* pClass) override;

  State GetState() const { return m_eState; }
  // Bytes of the stream not read yet (all ones when the size is unknown).
  uint64_t GetRemaining() const;

 protected:
  struct TypeRecord {
    uint8_t uVersion = 0;
    uint32_t nInstanceCount = 0;
    GUID clsid{};
    QebClass* pClass = nullptr;  // set by readers that know the class already
  };
  struct PostLoadRecord {
    void* pUser;
    QebPostLoadCallback pfn;
    int32_t iPriority;
  };

  // The steps of a full read. Each returns 0 or the failure that ends it.
  virtual HRESULT ReadHeader();
  virtual HRESULT ReadTypeTable();
  virtual HRESULT ReadGuidChunk();
  virtual HRESULT ReadSchemaChunk();
  virtual HRESULT ReadStringChunk();
  virtual HRESULT ReadExtraChunk() { return E_NOTIMPL; }
  // The class of a type record with objects (null: unknown).
  virtual QebClass* ResolveTypeClass(const TypeRecord& record);
  // The root's id once every record is read (default: the header's).
  virtual HRESULT ChooseRootId(uint32_t* puRootId);

  // Exactly uSize bytes (null destination: skipped), else a failure.
  HRESULT ReadRaw(void* pData, uint64_t uSize) {
    if (pData != nullptr && m_uBufLen - m_uBufPos >= uSize) {
      const uint8_t* pFrom = m_Buffer.data() + m_uBufPos;
      switch (uSize) {  // the common widths without a library call
        case 1: *static_cast<uint8_t*>(pData) = *pFrom; break;
        case 2: std::memcpy(pData, pFrom, 2); break;
        case 4: std::memcpy(pData, pFrom, 4); break;
        case 8: std::memcpy(pData, pFrom, 8); break;
        default: std::memcpy(pData, pFrom, static_cast<size_t>(uSize)); break;
      }
      m_uBufPos += static_cast<uint32_t>(uSize);
      return S_OK;
    }
    return ReadRawSlow(pData, uSize);
  }
  HRESULT ReadArray(void* pValues, uint32_t uCount, uint32_t uElementSize);
  HRESULT ReadCountNumber(uint32_t* puValue);
  // Reports a corrupt file on the debug output; returns E_FAIL.
  HRESULT Corrupt(const char* pszWhat);

  IXStream* m_pStream = nullptr;
  IXTypeResolver* m_pResolver = nullptr;
  IXObjectInputHook* m_pHook = nullptr;
  QebObjectProgressCallback m_pfnProgress = nullptr;
  State m_eState = kStateIdle;

  // The header as read.
  uint32_t m_uVersion = 0;
  uint32_t m_uTypeCount = 0;
  uint32_t m_uObjectCount = 0;
  uint32_t m_uRootId = 0;
  std::vector<TypeRecord> m_Types;
  std::vector<XString> m_Strings;

  // Valid during a read: object ids below m_nObjectCount; slot 0 is null.
  std::vector<IXSerializable*> m_Objects;
  uint32_t m_nObjectCount = 0;
  // The id whose record is being read, and whether references and string
  // indices are noted (per object, in record order: object ids, and string
  // indices with kStringEvent set).
  static constexpr uint32_t kStringEvent = 0x80000000u;
  uint32_t m_uCurrentObject = 0;
  bool m_bTrackReferences = false;
  std::vector<std::vector<uint32_t>> m_References;
  std::vector<PostLoadRecord> m_PostLoad;
  // Versions already looked up during this read (by class record).
  std::vector<std::pair<QebClass*, uint8_t>> m_VersionCache;

 private:
  HRESULT FullRead(IXSerializable** ppRoot);
  HRESULT ReadObjectId(IXSerializable** ppObject);
  HRESULT ReadRawSlow(void* pData, uint64_t uSize);
  void ReleaseObjects();
  void ResetInput();

  std::vector<uint8_t> m_Buffer;
  uint32_t m_uBufPos = 0;
  uint32_t m_uBufLen = 0;
  uint64_t m_uBufBase = 0;      // stream offset of m_Buffer[0]
  uint64_t m_uStreamSize = 0;   // all ones: unknown
};

// Reads one object graph from a stream with a binary object reader; the
// root's reference goes to the caller. The object loaders (QebLoadObject,
// QebLoadObjectFromMemory) use it.
HRESULT QebReadBinaryObjectGraph(IXSequentialStream* pStream, IXUnknown** ppOut, void (*pfnProgress)());
