// Dynamic per-object fields: named values that an engine object can carry
// although its class does not declare them.
//
// A field is registered once, process-wide, by name (ignoring letter case)
// and type with the single XDxFieldManager, which gives it a fixed offset in
// a per-object data block. An object gets its block the first time one of its
// dynamic fields is written; the block's index sits in the low 24 bits of the
// object's field-index word, so an object without dynamic fields costs
// nothing. When the object dies its block is released and the references
// that reference fields hold in it are dropped. Dynamic fields are never
// written to object streams.
//
// The manager is obtained from the root object manager by its class id
// (Qebmo), or through XDxFieldManager::GetInstance.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xbase/XString.h"

namespace XBase {
class TypeInfo;
}

inline constexpr GUID CLSID_XDxFieldManager = {
    0x3FDEFA5A, 0xDE21, 0x4416, {0x8F, 0x2F, 0x2C, 0xE0, 0xED, 0xA3, 0x90, 0x2E}};
inline constexpr GUID IID_IXDxFieldManager = {
    0x7437A033, 0x8615, 0x4F36, {0x84, 0x99, 0xBF, 0x38, 0xF3, 0x54, 0x8F, 0x80}};
inline constexpr GUID IID_IXDxBoolDescriptor = {
    0x546A60BC, 0x5A0D, 0x4979, {0x9C, 0x52, 0xF6, 0xB2, 0x58, 0xEC, 0xD7, 0x39}};
inline constexpr GUID IID_IXDxInt32Descriptor = {
    0x697D4B67, 0xC1A6, 0x443A, {0x80, 0x30, 0xE6, 0x2D, 0x00, 0x0A, 0xE8, 0x89}};
inline constexpr GUID IID_IXDxUint32Descriptor = {
    0x40388FE9, 0x027A, 0x4417, {0x86, 0x39, 0x4E, 0x28, 0xED, 0x68, 0x04, 0xEC}};
inline constexpr GUID IID_IXDxRefDescriptor = {
    0x73C0E4BD, 0x8878, 0x45E1, {0x94, 0xA6, 0x30, 0xD4, 0xED, 0xA0, 0xEA, 0x34}};
inline constexpr GUID IID_IXDxGuidDescriptor = {
    0x5B1ED5C8, 0x47F8, 0x4230, {0x98, 0x4D, 0x50, 0xA1, 0xD6, 0x01, 0xB0, 0x31}};

// One registered dynamic field.
class IXDxFieldDescriptor : public IXUnknown {
 public:
  virtual const char* GetName() const = 0;
  virtual uint16_t GetIndex() const = 0;
  virtual XBase::TypeInfo* GetTypeInfo() const = 0;
  // Set(destination, Get(source)).
  virtual void Copy(QebObjectBase* pDest, QebObjectBase* pSrc) = 0;
  virtual bool Equals(QebObjectBase* pA, QebObjectBase* pB) = 0;
  virtual uint32_t GetSize() const = 0;
  // True when the object's block does not reach the field.
  virtual bool IsAbsent(QebObjectBase* pObject) = 0;
  uint16_t GetOffset() const { return m_uOffset; }

 protected:
  uint16_t m_uOffset = 0;
  friend class XDxFieldManager;
};

// The typed interfaces: Set writes the value (making the block long enough),
// Get reads it (the value when absent for an object whose block is short).
template <class T>
class IXDxValueDescriptor : public IXDxFieldDescriptor {
 public:
  virtual void Set(QebObjectBase* pObject, T value) = 0;
  virtual T Get(QebObjectBase* pObject) = 0;
};

class IXDxBoolDescriptor : public IXDxValueDescriptor<bool> {};
class IXDxInt32Descriptor : public IXDxValueDescriptor<int32_t> {};
class IXDxUint32Descriptor : public IXDxValueDescriptor<uint32_t> {};
// Set adds a reference to the new object and releases the old one; Get
// returns the stored pointer without a reference.
class IXDxRefDescriptor : public IXDxValueDescriptor<IXUnknown*> {};
class IXDxGuidDescriptor : public IXDxValueDescriptor<GUID> {};

class IXDxFieldManager : public IXTypedObject {
 public:
  // The first field whose name equals the given one ignoring letter case
  // (no reference added), or null.
  virtual IXDxFieldDescriptor* FindField(const char* pszName) = 0;
  virtual HRESULT ReservedOperation(void* pArg) = 0;
  virtual uint32_t GetFieldCount() = 0;
  virtual IXDxFieldDescriptor* GetField(uint32_t nIndex) = 0;
  // Register a field; null when the name exists (ignoring case).
  virtual IXDxBoolDescriptor* AddBoolField(const char* pszName) = 0;
  virtual IXDxInt32Descriptor* AddInt32Field(const char* pszName) = 0;
  virtual IXDxUint32Descriptor* AddUint32Field(const char* pszName) = 0;
  virtual IXDxRefDescriptor* AddRefField(const char* pszName) = 0;
};

class XDxFieldManager : public QebObject<IXDxFieldManager, QEB::OnHeap>, public QebSingleton<XDxFieldManager> {
  QEB_BEGIN_INTERFACE_MAP(XDxFieldManager)
    QEB_INTERFACE_ENTRY(IID_IXDxFieldManager, IXDxFieldManager)
    QEB_INTERFACE_ENTRY(IID_IXTypedObject, IXDxFieldManager)
    QEB_INTERFACE_ENTRY(IID_IXUnknown, IXDxFieldManager)
  QEB_END_INTERFACE_MAP()
  QEB_DECLARE_SINGLETON_CLASS(XDxFieldManager)

 public:
  // Most block indexes in use at once (24 bits).
  static constexpr uint32_t kMaxBlocks = 1u << 24;

  XDxFieldManager();
  ~XDxFieldManager() override;

  // The manager (created on first use; the root object manager holds it).
  static XDxFieldManager* GetInstance();
  // The current manager, or null.
  static XDxFieldManager* GetCurrent();

  IXDxFieldDescriptor* FindField(const char* pszName) override;
  HRESULT ReservedOperation(void*) override { return E_NOTIMPL; }
  uint32_t GetFieldCount() override { return static_cast<uint32_t>(m_Descriptors.size()); }
  IXDxFieldDescriptor* GetField(uint32_t nIndex) override;
  IXDxBoolDescriptor* AddBoolField(const char* pszName) override;
  IXDxInt32Descriptor* AddInt32Field(const char* pszName) override;
  IXDxUint32Descriptor* AddUint32Field(const char* pszName) override;
  IXDxRefDescriptor* AddRefField(const char* pszName) override;

  // The object's block, made at least uSize bytes long (new bytes 0); null
  // when no block index is left.
  uint8_t* GetBlock(QebObjectBase* pObject, uint32_t uSize);
  // The object's block when it is at least uSize bytes long, else null.
  uint8_t* GetBlockIfLongEnough(QebObjectBase* pObject, uint32_t uSize);
  uint32_t GetBlockSize(QebObjectBase* pObject);
  // Drops the object's references and frees its block; the index goes to
  // the head of the free list.
  void ReleaseBlock(QebObjectBase* pObject);
  // What every engine object's destruction calls for a block index.
  static HRESULT FreeObjectFields(QebObjectBase* pObject);

 private:
  struct Block {
    uint8_t* pData = nullptr;
    uint32_t uSize = 0;
  };
  struct Entry {
    Block* pBlock = nullptr;  // null: free, uNextFree is the next free index
    uint32_t uNextFree = 0;
  };

  template <class D>
  D* AddField(const char* pszName, XBase::TypeInfo* pType, uint32_t uSize, uint32_t uAlign);
  uint32_t TakeBlockIndex();
  static void FreeHook(QebObjectBase* pObject, uint32_t uIndex);

  std::vector<IXDxFieldDescriptor*> m_Descriptors;
  uint32_t m_uLayoutSize = 0;
  std::vector<Entry> m_CtrData;
  uint32_t m_uFreeHead = 0;
  XDxFieldManager* m_pPreviousManager = nullptr;  // current before this one was made
};
