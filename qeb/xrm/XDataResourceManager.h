// The data resource manager: the engine's table of named, typed data values
// (integers, unsigned integers, floats, vectors, colours, strings,
// containers and string tables). A value lives in a data resource
// (XDataResourceDescriptor.h) that the manager creates on the first use of
// its name and updates in place afterwards; clients read values by name,
// attach update hooks that run when a value changes, and save or load whole
// sections of the table as data banks (XDataBank) in engine object files,
// binary or XML.
//
// Names are passed as the address of a pointer to the text. The text's
// address keys a 256-entry cache in front of the hash table, so a client
// that passes the same string literal again finds its resource without
// hashing; the cache is only a cache: every hit is checked by name.
//
// The table is open addressing with linear probing; a removed or renamed
// resource leaves a deleted mark that keeps probe chains intact, and marked
// slots are never handed out again. Misuse (an update without 0x01, another
// kind or section, a full table) is reported by a failed assertion and
// E_FAIL. One thread at a time; hooks run on the thread that changes the
// value.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/stream/XXmlObjectOut.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xbase/XString.h"
#include "qeb/xmath/XColor.h"
#include "qeb/xmath/XVector3.h"
#include "qeb/xrm/FlagList.h"
#include "qeb/xrm/UpdateHookInfo.h"
#include "qeb/xrm/XDataResourceDescriptor.h"

class IXObjectInputStream;
class IXObjectOutputStream;
class XContainer;
class XDataBank;
class XDataResourceManager;
class XStringTable;

inline constexpr GUID CLSID_XDataResourceManager = {
    0x8C6941F9, 0x39DA, 0x43B0, {0xAE, 0x72, 0x42, 0xB8, 0xEC, 0xE5, 0x40, 0x3D}};
inline constexpr GUID IID_IXDataResourceManager = {
    0xE0B3472A, 0x6D15, 0x4C98, {0x9E, 0x31, 0x5A, 0xF7, 0x02, 0xC8, 0x6B, 0x1D}};

// Operation flags of the creating and updating calls.
enum eDataResourceFlags : uint32_t {
  kDRF_Update = 0x01,        // an existing resource of the name may be updated
  kDRF_KeepSection = 0x04,   // the existing resource keeps its section
  kDRF_MoveSection = 0x08,   // the existing resource moves to the given section
  kDRF_Share = 0x10,         // containers: store the given container itself
  kDRF_Binary = 0x20,        // banks: binary object stream
  kDRF_Xml = 0x40,           // banks: XML object stream
};

// The root object name of bank files.
inline constexpr const char* kDataBankObjectName = "DataResourceManagerBank";

// Rows of the batch adders (a name is a pointer to the text; the section is
// the low byte of its word).
struct XDrmColorRow {
  const char* pszName;
  uint32_t uSection;
  uint32_t uFlags;
  uint8_t aColour[4];
};
struct XDrmStringTableRow {
  const char* pszName;
  uint32_t uSection;
  uint32_t uFlags;
};
struct XDrmContainerRow {
  const char* pszName;
  uint32_t uSection;
  uint32_t uFlags;
  const GUID* pClassId;  // null: no value
};
struct XDrmStringRow {
  const char* pszName;
  uint32_t uSection;
  uint32_t uFlags;
  const char* pszText;
};
struct XDrmVectorRow {
  const char* pszName;
  uint32_t uSection;
  uint32_t uFlags;
  float x, y, z;
};
template <class V>
struct XDrmValueRow {
  const char* pszName;
  uint32_t uSection;
  uint32_t uFlags;
  V value;
};
using XDrmFloatRow = XDrmValueRow<float>;
using XDrmUintRow = XDrmValueRow<uint32_t>;
using XDrmIntRow = XDrmValueRow<int32_t>;

// Resolves the classes of a bank being read through the root object
// manager; a class it does not know is an error entry at level 3.
class ErrorHookClassResolver : public IXTypeResolver {
 public:
  explicit ErrorHookClassResolver(XDataResourceManager* pManager);
  ~ErrorHookClassResolver() override;
  // E_NOTIMPL.
  HRESULT QueryInterface(const GUID& iid, void** ppOut) override;
  uint32_t AddRef() override;
  uint32_t Release() override;
  QebClass* ResolveClass(const GUID& clsid) override;
  QebClass* ResolveClassByName(const char* pszName) override;

 private:
  IXTypeResolver* m_pResolver = nullptr;  // the root object manager's (counted)
  XDataResourceManager* m_pManager;
  uint32_t m_uRefCount = 0;
};

// Reports the items of a bank that no field read (level 5; the XML "id"
// attribute excepted) and the fields the stream lacks (level 4;
// "InternalFlags", "UserFlags" and "DxFieldCount" excepted).
class ErrorHookFieldResolver : public IXObjectInputHook {
 public:
  explicit ErrorHookFieldResolver(XDataResourceManager* pManager) : m_pManager(pManager) {}
  void OnUnreadField(IXSerializable* pObject, const char* pszName, const char* pszValue) override;
  void OnMissingField(IXSerializable* pObject, const char* pszName) override;

 private:
  XDataResourceManager* m_pManager;
};

// XML bank ids: a details object's id is its name, which becomes the prefix
// of the objects that follow it ("Speed-0", "Speed-1", ...); before any
// details the prefix is "id", so the bank is "id-0".
class XrmObjectIdGenerator : public XXmlObjectIdGenerator {
 public:
  HRESULT GenerateId(XString& strId, IXSerializable* pObject) override;

 private:
  XString m_strPrefix = "id";
  uint32_t m_uCounter = 0;
  std::vector<XString> m_Given;  // ids handed out, so that none repeats
};

class IXDataResourceManager : public IXTypedObject {
 public:
  using NameRef = const char* const*;

  virtual HRESULT Initialise() = 0;
  virtual HRESULT Update() = 0;
  virtual HRESULT Shutdown() = 0;

  virtual HRESULT SetColorResource(NameRef ppName, const XColor4ub& value, uint8_t uSection, uint32_t uFlags) = 0;
  virtual HRESULT SetStringTableResource(NameRef ppName, XStringTable* pValue, uint8_t uSection, uint32_t uFlags) = 0;
  virtual HRESULT SetContainerResource(NameRef ppName, XContainer* pValue, uint8_t uSection, uint32_t uFlags) = 0;
  virtual HRESULT SetStringResource(NameRef ppName, const char* pszValue, uint8_t uSection, uint32_t uFlags) = 0;
  virtual HRESULT SetVectorResource(NameRef ppName, float x, float y, float z, uint8_t uSection, uint32_t uFlags) = 0;
  virtual HRESULT SetFloatResource(NameRef ppName, float fValue, uint8_t uSection, uint32_t uFlags) = 0;
  virtual HRESULT SetUintResource(NameRef ppName, uint32_t uValue, uint8_t uSection, uint32_t uFlags) = 0;
  virtual HRESULT SetIntResource(NameRef ppName, int32_t iValue, uint8_t uSection, uint32_t uFlags) = 0;

  virtual HRESULT AddColorResources(const XDrmColorRow* pRows, uint32_t uCount) = 0;
  virtual HRESULT AddStringTableResources(const XDrmStringTableRow* pRows, uint32_t uCount) = 0;
  virtual HRESULT AddContainerResources(const XDrmContainerRow* pRows, uint32_t uCount) = 0;
  virtual HRESULT AddStringResources(const XDrmStringRow* pRows, uint32_t uCount) = 0;
  virtual HRESULT AddVectorResources(const XDrmVectorRow* pRows, uint32_t uCount) = 0;
  virtual HRESULT AddFloatResources(const XDrmFloatRow* pRows, uint32_t uCount) = 0;
  virtual HRESULT AddUintResources(const XDrmUintRow* pRows, uint32_t uCount) = 0;
  virtual HRESULT AddIntResources(const XDrmIntRow* pRows, uint32_t uCount) = 0;

  virtual HRESULT RemoveResource(NameRef ppName) = 0;
  virtual HRESULT RenameResource(NameRef ppName, NameRef ppNewName) = 0;
  virtual HRESULT ValidateResources() = 0;
  virtual uint32_t GetResourceCount() = 0;
  virtual bool GetNextResource(uint32_t& ruCursor, XDataResourceDescriptor** ppOut) = 0;
  virtual HRESULT Reserved(uintptr_t uFirst, uintptr_t uSecond) = 0;
  virtual HRESULT GetResource(NameRef ppName, XDataResourceDescriptor** ppOut) = 0;

  virtual HRESULT AddUpdateHook(NameRef ppName, XDataResourceHookFunc pfnCallback, uintptr_t uUserValue,
                                UpdateHookInfo** ppOut) = 0;

  virtual HRESULT GetColor(NameRef ppName, XColor4ub* pOut) = 0;
  virtual HRESULT GetStringTable(NameRef ppName, XStringTable** ppOut) = 0;
  virtual HRESULT GetContainer(NameRef ppName, XContainer** ppOut) = 0;
  virtual HRESULT GetString(NameRef ppName, const char** ppOut) = 0;
  virtual HRESULT GetVector(NameRef ppName, XVector3f* pOut) = 0;
  virtual HRESULT GetFloat(NameRef ppName, float* pOut) = 0;
  virtual HRESULT GetUint(NameRef ppName, uint32_t* pOut) = 0;
  virtual HRESULT GetInt(NameRef ppName, int32_t* pOut) = 0;

  virtual HRESULT GetResourceTypeByName(NameRef ppName, uint32_t* puKind) = 0;

  virtual HRESULT WriteSection(IXObjectOutputStream* pWriter, uint8_t uSection) = 0;
  virtual HRESULT SaveBank(const char* pszPath, uint8_t uSection, uint32_t uFlags) = 0;
  virtual HRESULT LoadBank(const char* pszPath, uint8_t uSection, uint32_t uFlags) = 0;
  virtual HRESULT LoadBankFromMemory(const void* pBytes, uint32_t uLength, uint8_t uSection, uint32_t uFlags) = 0;
  virtual HRESULT WriteFlagged(IXObjectOutputStream* pWriter, uint32_t uMask) = 0;
  virtual HRESULT ReadBank(IXObjectInputStream* pReader) = 0;
  virtual HRESULT ClearSection(uint8_t uSection) = 0;
  virtual int32_t GetErrorLevel() = 0;
  virtual const XString& GetErrorText() = 0;
};

class XDataResourceManager : public QebObject<IXDataResourceManager, QEB::OnHeap>,
                             public QebSingleton<XDataResourceManager> {
  QEB_DECLARE_SINGLETON_CLASS(XDataResourceManager)
  QEB_BEGIN_INTERFACE_MAP(XDataResourceManager)
  QEB_INTERFACE_ENTRY(IID_IXDataResourceManager, IXDataResourceManager)
  QEB_INTERFACE_ENTRY(IID_IXTypedObject, IXDataResourceManager)
  QEB_END_INTERFACE_MAP()

 public:
  static constexpr uint32_t kDefaultMaxInstances = 3000;
  static constexpr uint32_t kDefaultMaxHooks = 256;
  // Slot indices are 16 bits and 0xFFFF means "no slot": the table is at
  // most this long (and at least one slot).
  static constexpr uint32_t kMaxTableSize = 0xFFFE;
  static constexpr uint16_t kNoIndex = 0xFFFF;
  static constexpr uint32_t kCacheSize = 256;
  // The error text stops growing past this length.
  static constexpr uint32_t kErrorTextLimit = 10239;

  // Reads "DRM.MaxInstances" and "DRM.MaxHooks" (missing: 3,000 and 256).
  XDataResourceManager();
  ~XDataResourceManager() override;

  HRESULT Initialise() override;
  HRESULT Update() override;
  HRESULT Shutdown() override;

  HRESULT SetColorResource(NameRef ppName, const XColor4ub& value, uint8_t uSection, uint32_t uFlags) override;
  HRESULT SetStringTableResource(NameRef ppName, XStringTable* pValue, uint8_t uSection, uint32_t uFlags) override;
  HRESULT SetContainerResource(NameRef ppName, XContainer* pValue, uint8_t uSection, uint32_t uFlags) override;
  HRESULT SetStringResource(NameRef ppName, const char* pszValue, uint8_t uSection, uint32_t uFlags) override;
  HRESULT SetVectorResource(NameRef ppName, float x, float y, float z, uint8_t uSection, uint32_t uFlags) override;
  HRESULT SetFloatResource(NameRef ppName, float fValue, uint8_t uSection, uint32_t uFlags) override;
  HRESULT SetUintResource(NameRef ppName, uint32_t uValue, uint8_t uSection, uint32_t uFlags) override;
  HRESULT SetIntResource(NameRef ppName, int32_t iValue, uint8_t uSection, uint32_t uFlags) override;

  HRESULT AddColorResources(const XDrmColorRow* pRows, uint32_t uCount) override;
  HRESULT AddStringTableResources(const XDrmStringTableRow* pRows, uint32_t uCount) override;
  HRESULT AddContainerResources(const XDrmContainerRow* pRows, uint32_t uCount) override;
  HRESULT AddStringResources(const XDrmStringRow* pRows, uint32_t uCount) override;
  HRESULT AddVectorResources(const XDrmVectorRow* pRows, uint32_t uCount) override;
  HRESULT AddFloatResources(const XDrmFloatRow* pRows, uint32_t uCount) override;
  HRESULT AddUintResources(const XDrmUintRow* pRows, uint32_t uCount) override;
  HRESULT AddIntResources(const XDrmIntRow* pRows, uint32_t uCount) override;

  HRESULT RemoveResource(NameRef ppName) override;
  HRESULT RenameResource(NameRef ppName, NameRef ppNewName) override;
  HRESULT ValidateResources() override;
  uint32_t GetResourceCount() override { return m_uMaxInstances - m_uFreeSlots; }
  bool GetNextResource(uint32_t& ruCursor, XDataResourceDescriptor** ppOut) override;
  HRESULT Reserved(uintptr_t, uintptr_t) override { return S_OK; }
  HRESULT GetResource(NameRef ppName, XDataResourceDescriptor** ppOut) override;

  HRESULT AddUpdateHook(NameRef ppName, XDataResourceHookFunc pfnCallback, uintptr_t uUserValue,
                        UpdateHookInfo** ppOut) override;

  HRESULT GetColor(NameRef ppName, XColor4ub* pOut) override;
  HRESULT GetStringTable(NameRef ppName, XStringTable** ppOut) override;
  HRESULT GetContainer(NameRef ppName, XContainer** ppOut) override;
  HRESULT GetString(NameRef ppName, const char** ppOut) override;
  HRESULT GetVector(NameRef ppName, XVector3f* pOut) override;
  HRESULT GetFloat(NameRef ppName, float* pOut) override;
  HRESULT GetUint(NameRef ppName, uint32_t* pOut) override;
  HRESULT GetInt(NameRef ppName, int32_t* pOut) override;

  HRESULT GetResourceTypeByName(NameRef ppName, uint32_t* puKind) override;

  HRESULT WriteSection(IXObjectOutputStream* pWriter, uint8_t uSection) override;
  HRESULT SaveBank(const char* pszPath, uint8_t uSection, uint32_t uFlags) override;
  HRESULT LoadBank(const char* pszPath, uint8_t uSection, uint32_t uFlags) override;
  HRESULT LoadBankFromMemory(const void* pBytes, uint32_t uLength, uint8_t uSection, uint32_t uFlags) override;
  HRESULT WriteFlagged(IXObjectOutputStream* pWriter, uint32_t uMask) override;
  HRESULT ReadBank(IXObjectInputStream* pReader) override;
  HRESULT ClearSection(uint8_t uSection) override;
  int32_t GetErrorLevel() override { return m_iErrorLevel; }
  const XString& GetErrorText() override { return m_strErrorText; }

  // Adds an error entry: raises the level, appends the text (see the
  // limit above).
  void AddError(int32_t iLevel, const char* pszText);
  // Gives a hook record back to the pool (its last release).
  HRESULT ReleaseHook(UpdateHookInfo* pHook);

  bool IsInitialised() const { return m_bInitialised; }
  uint32_t GetFreeSlotCount() const { return m_uFreeSlots; }
  uint32_t GetMaxInstances() const { return m_uMaxInstances; }
  uint32_t GetMaxHooks() const { return m_uMaxHooks; }
  // The record's index in the hook pool.
  uint32_t GetHookIndex(const UpdateHookInfo* pHook) const { return static_cast<uint32_t>(pHook - m_Hooks.data()); }
  uint32_t GetFreeHookCount() const { return static_cast<uint32_t>(m_FreeHooks.size()); }
  // The ELF object-file hash of a name (characters as signed bytes).
  static uint32_t HashName(const char* pszName);
  // The cache entry of a name address.
  static uint32_t CacheEntryOf(const char* pszName);

 private:
  // Finds the name: true with its slot, or false with the slot a new
  // resource of the name would take (kNoIndex when every slot was probed).
  bool Lookup(NameRef ppName, uint32_t* puIndex);
  XDataResourceDescriptor* Find(NameRef ppName);
  // The checks of a found resource before an update (flags and section).
  HRESULT CheckUpdate(XDataResourceDescriptor* pResource, uint32_t uKind, uint8_t uSection, uint32_t uFlags);
  // Checks that the slot can take a new resource.
  bool CanPlace(uint32_t uIndex) const;
  // Stores a new resource (one reference) with its name, section and flags.
  void Place(uint32_t uIndex, XDataResourceDescriptor* pResource, const char* pszName, uint8_t uSection,
             uint32_t uStoredFlags);
  template <class R, class V>
  HRESULT SetValueResource(NameRef ppName, const V& value, uint8_t uSection, uint32_t uFlags);
  template <class Row, class F>
  HRESULT AddRows(const Row* pRows, uint32_t uCount, F set);
  // Empties a slot and marks it deleted; the cache is emptied.
  void EmptySlot(uint32_t uIndex);
  // Detaches every hook from the resource (they stay with their owners).
  void DetachHooks(XDataResourceDescriptor* pResource);
  void ClearCache();
  void ResetErrors();
  // The bank of the resources chosen, in table order or sorted by name.
  XDataBank* CollectBank(bool (*pfnChoose)(const XDataResourceDescriptor*, uint32_t), uint32_t uArgument,
                         bool bSorted);
  // Writes a bank of the chosen resources in table order, without a name.
  HRESULT WriteChosen(IXObjectOutputStream* pWriter, bool (*pfnChoose)(const XDataResourceDescriptor*, uint32_t),
                      uint32_t uArgument);
  // Checks the object read and applies the bank.
  HRESULT ApplyReadObject(IXSerializable* pRoot, uint8_t uSection, uint32_t uFlags);
  HRESULT AddBank(XDataBank* pBank, uint8_t uSection, uint32_t uFlags);
  HRESULT ReadFromStream(IXStream* pStream, bool bXml, IXSerializable** ppRoot);

  struct CacheEntry {
    const char* pszName;
    uint16_t uIndex;
  };

  bool m_bInitialised = false;
  uint32_t m_uMaxInstances = kDefaultMaxInstances;
  uint32_t m_uMaxHooks = kDefaultMaxHooks;
  uint32_t m_uFreeSlots = kDefaultMaxInstances;
  std::vector<XDataResourceDescriptor*> m_pDataInstances;  // counted
  FlagList m_DeletedMarks;
  CacheEntry m_Cache[kCacheSize];
  std::vector<UpdateHookInfo> m_Hooks;
  std::vector<uint32_t> m_FreeHooks;
  int32_t m_iErrorLevel = 0;
  XString m_strErrorText;
  ErrorHookClassResolver* m_pClassResolver = nullptr;  // counted
  ErrorHookFieldResolver* m_pFieldResolver = nullptr;
};
