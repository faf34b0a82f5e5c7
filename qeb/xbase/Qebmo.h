// Qebmo: the engine's root object manager.
//
// One engine object that indexes every registered class record by class id,
// creates objects by class id, keeps a registry of shared objects (the
// single-instance managers and services) by class id, and holds three
// process-wide strings (host, user and application name). Its second
// interface, IXTypeResolver, turns a class id or a class name back into a
// class record for the object streams.
//
// All maps order their keys by the 16 bytes of the GUID compared as unsigned
// bytes in memory order; index-based accessors walk a map in that order.
//
// The manager takes no locks: registration and shut-down run on the main
// thread, and lookups from other threads must not overlap registrations.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "qeb/xbase/QebDefs.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xbase/XString.h"

class QebClass;
class IXSequentialStream;

inline constexpr GUID IID_IQebmo = {0x80191D3A, 0xB641, 0x48B4, {0x88, 0x41, 0x69, 0x61, 0xDA, 0xE8, 0x63, 0xC1}};
inline constexpr GUID IID_IXTypeResolver = {
    0xCD372CC3, 0xCA9E, 0x4EB6, {0xA3, 0x7F, 0xD9, 0x0E, 0x47, 0x6D, 0x8E, 0x91}};

class IQebmo : public IXUnknown {
 public:
  // creator index[class id] = class (an entry present is overwritten).
  virtual HRESULT RegisterCreator(QebClass* pClass) = 0;
  // E_FAIL when absent.
  virtual HRESULT UnregisterCreator(QebClass* pClass) = 0;
  virtual QebClass* FindCreator(const GUID& clsid) = 0;
  virtual uint32_t GetCreatorCount() = 0;
  // Null past the end.
  virtual QebClass* GetCreatorAt(uint32_t uIndex) = 0;
  // class index[class id] = class, appended to its category's list, then
  // RegisterCreator and its result.
  virtual HRESULT RegisterClass(QebClass* pClass) = 0;
  // Removes the class from the class index when present, then
  // UnregisterCreator and its result.
  virtual HRESULT UnregisterClass(QebClass* pClass) = 0;
  virtual QebClass* FindClass(const GUID& clsid) = 0;
  virtual uint32_t GetClassCount() = 0;
  virtual QebClass* GetClassAt(uint32_t uIndex) = 0;
  virtual HRESULT SetHostName(const XString& strName) = 0;
  virtual HRESULT GetHostName(XString& strOut) = 0;
  virtual HRESULT SetUserName(const XString& strName) = 0;
  virtual HRESULT GetUserName(XString& strOut) = 0;
  virtual HRESULT SetApplicationName(const XString& strName) = 0;
  virtual HRESULT GetApplicationName(XString& strOut) = 0;
  // Creates an object and answers iid from it. Unknown class: *ppOut null and
  // E_FAIL. When the object does not answer iid it is destroyed and the
  // query's result returned.
  virtual HRESULT CreateObjectWithInterface(const GUID& clsid, const GUID& iid, void** ppOut) = 0;
  // A new object of the class (count 0), or null for an unknown class id.
  virtual IXUnknown* CreateObject(const GUID& clsid) = 0;
  // The object registered under the id (no reference added); without one a
  // new, unregistered object (CreateObject).
  virtual IXUnknown* GetObject(const GUID& clsid) = 0;
  // Adds a reference and stores the object under the id. An object already
  // registered under the id is released.
  virtual HRESULT RegisterObject(const GUID& clsid, IXUnknown* pObject) = 0;
  // Removes the entry and releases it when it holds pObject; E_FAIL (nothing
  // released) when no entry holds pObject. A null object is reported.
  virtual HRESULT UnregisterObject(const GUID& clsid, IXUnknown* pObject) = 0;
  // E_FAIL when nothing is registered; releases and removes an entry only
  // the registry holds (0); otherwise leaves it and returns 1.
  virtual HRESULT ReleaseObject(const GUID& clsid) = 0;
  // Releases every registered object that only the registry holds, again
  // and again while that frees something.
  virtual HRESULT ReleaseUnreferencedObjects() = 0;
};

class IXTypeResolver : public IXUnknown {
 public:
  // FindClass.
  virtual QebClass* ResolveClass(const GUID& clsid) = 0;
  // QebClassManager::FindClassByName(name, false): initialised classes first.
  virtual QebClass* ResolveClassByName(const char* pszName) = 0;
};

class Qebmo : public QebObject<IQebmo, QEB::OnHeap>, public IXTypeResolver {
 public:
  // The manager, constructed on first use (with a count of 0).
  static Qebmo* GetInstance();
  // The manager when it exists, else null.
  static Qebmo* PeekInstance() { return c_pQebmo; }

  QEB_BEGIN_INTERFACE_MAP(Qebmo)
  QEB_INTERFACE_ENTRY(IID_IQebmo, IQebmo)
  QEB_INTERFACE_ENTRY(IID_IXTypeResolver, IXTypeResolver)
  QEB_END_INTERFACE_MAP()
  uint32_t AddRef() override { return QebObject::AddRef(); }
  uint32_t Release() override { return QebObject::Release(); }

  HRESULT RegisterCreator(QebClass* pClass) override;
  HRESULT UnregisterCreator(QebClass* pClass) override;
  QebClass* FindCreator(const GUID& clsid) override;
  uint32_t GetCreatorCount() override;
  QebClass* GetCreatorAt(uint32_t uIndex) override;
  HRESULT RegisterClass(QebClass* pClass) override;
  HRESULT UnregisterClass(QebClass* pClass) override;
  QebClass* FindClass(const GUID& clsid) override;
  uint32_t GetClassCount() override;
  QebClass* GetClassAt(uint32_t uIndex) override;
  HRESULT SetHostName(const XString& strName) override;
  HRESULT GetHostName(XString& strOut) override;
  HRESULT SetUserName(const XString& strName) override;
  HRESULT GetUserName(XString& strOut) override;
  HRESULT SetApplicationName(const XString& strName) override;
  HRESULT GetApplicationName(XString& strOut) override;
  HRESULT CreateObjectWithInterface(const GUID& clsid, const GUID& iid, void** ppOut) override;
  IXUnknown* CreateObject(const GUID& clsid) override;
  IXUnknown* GetObject(const GUID& clsid) override;
  HRESULT RegisterObject(const GUID& clsid, IXUnknown* pObject) override;
  HRESULT UnregisterObject(const GUID& clsid, IXUnknown* pObject) override;
  HRESULT ReleaseObject(const GUID& clsid) override;
  HRESULT ReleaseUnreferencedObjects() override;

  QebClass* ResolveClass(const GUID& clsid) override;
  QebClass* ResolveClassByName(const char* pszName) override;

  // Number of objects in the registry.
  uint32_t GetRegisteredObjectCount() const { return static_cast<uint32_t>(m_Registry.size()); }
  // The classes registered in one category (0..12), in registration order.
  const std::vector<QebClass*>* GetCategoryList(uint32_t uCategory) const;

  static constexpr uint32_t kCategoryListCount = 13;

 protected:
  Qebmo();
  // Releases every object still in the registry.
  ~Qebmo() override;

 private:
  // GUIDs ordered by their 16 bytes as unsigned bytes, first byte first.
  struct GuidByteLess {
    bool operator()(const GUID& a, const GUID& b) const;
  };
  using ClassMap = std::map<GUID, QebClass*, GuidByteLess>;
  using ObjectMap = std::map<GUID, IXUnknown*, GuidByteLess>;

  static QebClass* ClassAt(const ClassMap& map, uint32_t uIndex);

  static Qebmo* c_pQebmo;

  XString m_strHostName;
  XString m_strUserName;
  XString m_strApplicationName;
  ClassMap m_Creators;
  ClassMap m_Classes;
  std::vector<QebClass*> m_CategoryLists[kCategoryListCount];
  ObjectMap m_Registry;
};

// Creates the root object manager when needed and creates an object of the
// class (count 0; the caller takes the first reference). Null for an unknown
// class id.
IXUnknown* QebCreateObject(const GUID& clsid);

// The class id of the binary object reader.
inline constexpr GUID CLSID_XBinaryObjectIn = {
    0x5CA7F4A6, 0x57EB, 0x4EE2, {0xB2, 0x0A, 0x79, 0xD6, 0x46, 0x13, 0xD9, 0xA4}};
// The class id of the buffered stream.
inline constexpr GUID CLSID_XBufferedStream = {
    0x11B5B7AD, 0x7476, 0x422B, {0xBD, 0xFB, 0x76, 0x38, 0xE1, 0x65, 0x78, 0x1E}};

// A new binary object reader (QebCreateObject with its class id), or null
// when no reader class is registered.
IXUnknown* QebCreateBinaryObjectReader();

// Progress callback of object loading.
using QebLoadProgressCallback = void (*)();

// Reads one object graph from a stream into *ppOut (the reference belongs to
// the caller). Installed by the object-stream module; the loaders below use
// it.
using QebObjectGraphReader = HRESULT (*)(IXSequentialStream* pStream, IXUnknown** ppOut,
                                         QebLoadProgressCallback pfnProgress);
// Returns the previous reader.
QebObjectGraphReader QebSetObjectGraphReader(QebObjectGraphReader pfnReader);

// Opens a file through the default storage and reads one object graph from it
// (buffered unless the setting "QEB.FileBuffering" is 0). Returns the first
// failing step's result.
HRESULT QebLoadObject(const char* pszFileName, IXUnknown** ppOut, QebLoadProgressCallback pfnProgress);
// Reads one object graph from a block of memory.
HRESULT QebLoadObjectFromMemory(const void* pData, uint32_t uLength, IXUnknown** ppOut);
