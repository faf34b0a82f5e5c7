// Reference-counted, copy-on-write arrays of multi-value container members.
//
// A multi-value member holds one pointer to a QebArray: a header (count of
// holders, element count, change counter, flags, capacity in bytes) followed
// inline by the element storage. Copying a member adds a holder; a holder that
// is about to write into an array that others share first makes its own copy
// (XMFImpl::Resize). Every member starts at a shared empty array of its kind,
// so a member is never null.
//
// Four kinds exist, each with its static manager:
//   QebArray           plain values of any fixed size, not initialised
//   QebContainerArray  container references (one reference per non-null one)
//   QebInterfaceArray  interface references (one reference per non-null one)
//   QebStringArray     XString values (the shared empty string when new)
//
// Counts are plain (not atomic): an array and every container sharing it
// belong to one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qeb/xbase/QebDefs.h"

class QebArrayManager;
class QebClass;

class QebArray : public IXUnknown {
 public:
  // Array flag: the storage may come from the pre-allocated block.
  static constexpr uint16_t kFlagPreAllocate = 0x0004;
  // Largest element storage of one array, in bytes (the capacity is a u32).
  static constexpr size_t kMaxBytes = 0xFFFFFFFFu;

  QebArray(const QebArray&) = delete;
  QebArray& operator=(const QebArray&) = delete;

  // Arrays answer no interface.
  HRESULT QueryInterface(const GUID& iid, void** ppOut) override;
  // Returns the count before the increment.
  uint32_t AddRef() override { return m_nRefCnt++; }
  // Returns the count after the decrement; at 0 the array is destroyed and
  // its block freed (or the pre-allocated block handed back).
  uint32_t Release() override;

  // A new array of the same kind and flags holding uNewCount elements; this
  // array is left untouched. Null when the size does not fit.
  virtual QebArray* Reallocate(uint32_t uNewCount, uint32_t uElemSize, bool bCopy);
  // Reallocate, then Release of this array. Element kinds keep or move their
  // storage when this array has one holder and bCopy is set.
  virtual QebArray* ReallocateAndRelease(uint32_t uNewCount, uint32_t uElemSize, bool bCopy);
  // Changes the element count within the capacity.
  virtual QebArray* SetCount(uint32_t uNewCount);
  virtual QebArrayManager* GetManager() const;

  uint32_t GetRefCount() const { return m_nRefCnt; }
  uint32_t GetElementCount() const { return m_nCount; }
  uint32_t GetCapacity() const { return m_nCapacity; }
  uint16_t GetChangeCounter() const { return m_nChangeCounter; }
  void IncrementChangeCounter() { ++m_nChangeCounter; }
  uint16_t GetFlags() const { return m_nFlags; }
  void SetFlags(uint16_t uFlags) { m_nFlags = uFlags; }
  uint8_t* GetElements() { return reinterpret_cast<uint8_t*>(this) + HeaderSize(); }
  const uint8_t* GetElements() const { return reinterpret_cast<const uint8_t*>(this) + HeaderSize(); }

  // Size of the header that precedes the element storage (16-byte aligned).
  static constexpr size_t HeaderSize() { return (sizeof(QebArray) + 15u) & ~static_cast<size_t>(15u); }

 protected:
  friend class QebArrayManager;
  QebArray() = default;
  ~QebArray() override = default;

  void SetRawCount(uint32_t uCount) { m_nCount = uCount; }
  // The size of n elements of size s, or false when it does not fit.
  static bool ByteSize(uint32_t n, uint32_t s, uint32_t& uBytes);

 private:
  uint32_t m_nRefCnt = 0;
  uint32_t m_nCapacity = 0;
  uint32_t m_nCount = 0;
  uint16_t m_nChangeCounter = 0;
  uint16_t m_nFlags = 0;
  void* m_pBlock = nullptr;  // the allocation (this object lives in it)
  bool m_bInPreAllocatedBlock = false;
};

// Element kinds whose elements are counted references.
class QebInterfaceArray : public QebArray {
 public:
  QebArray* Reallocate(uint32_t uNewCount, uint32_t uElemSize, bool bCopy) override;
  QebArray* ReallocateAndRelease(uint32_t uNewCount, uint32_t uElemSize, bool bCopy) override;
  QebArray* SetCount(uint32_t uNewCount) override;
  QebArrayManager* GetManager() const override;

  IXUnknown** GetItems() { return reinterpret_cast<IXUnknown**>(GetElements()); }
  IXUnknown* const* GetItems() const { return reinterpret_cast<IXUnknown* const*>(GetElements()); }

  // The first non-null element whose class is pClass or derives from it.
  IXUnknown* FindKindOf(const QebClass* pClass) const;
  bool ContainsKindOf(const QebClass* pClass) const { return FindKindOf(pClass) != nullptr; }
  // The index of the first element equal to the pointer: 0, or E_FAIL.
  HRESULT IndexOf(const IXUnknown* pObject, uint32_t* puIndex) const;

 protected:
  friend class QebArrayManager;
  ~QebInterfaceArray() override;
};

class QebContainerArray : public QebInterfaceArray {
 public:
  QebArrayManager* GetManager() const override;

 protected:
  friend class QebArrayManager;
  ~QebContainerArray() override = default;
};

class QebStringArray : public QebArray {
 public:
  QebArray* Reallocate(uint32_t uNewCount, uint32_t uElemSize, bool bCopy) override;
  QebArray* ReallocateAndRelease(uint32_t uNewCount, uint32_t uElemSize, bool bCopy) override;
  QebArray* SetCount(uint32_t uNewCount) override;
  QebArrayManager* GetManager() const override;

 protected:
  friend class QebArrayManager;
  ~QebStringArray() override;
};

// One static manager per array kind.
class QebArrayManager {
 public:
  enum Kind : uint32_t { kPlain = 0, kContainer = 1, kInterface = 2, kString = 3, kKindCount = 4 };

  explicit QebArrayManager(Kind eKind) : m_eKind(eKind) {}
  virtual ~QebArrayManager() = default;

  // A new array with uByteSize bytes of storage (count 0, refs 0, flags 0).
  // The plain kind takes the pre-allocated block when uFlags has bit 2 set, a
  // block is installed and free, and uByteSize is at least 1 MiB. String
  // arrays fill their storage with empty strings, reference arrays with null.
  virtual QebArray* Create(uint32_t uByteSize, uint32_t uReserved, uint16_t uFlags);
  // The kind's shared empty array of the manager set.
  virtual QebArray* GetEmptyArray();
  // The kind's shared empty array that new members start at.
  QebArray* GetDefaultArray();
  Kind GetKind() const { return m_eKind; }

  static QebArrayManager& Get(Kind eKind);

  // The pre-allocated block (null removes it). The block must be 16-byte
  // aligned and large enough for the header and the storage of its array.
  static void SetPreAllocatedBlock(void* pBlock, size_t uSize);
  static bool IsPreAllocatedBlockUsed();
  // Frees the eight shared empty arrays (the module's shut-down).
  static void FreeEmptyArrays();

  // Called by QebArray::Release.
  static void FreeBlock(QebArray* pArray, void* pBlock, bool bPreAllocated);

 private:
  QebArray* MakeEmpty();

  Kind m_eKind;
  QebArray* m_pEmpty = nullptr;
  QebArray* m_pDefault = nullptr;
};
