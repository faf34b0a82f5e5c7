// The storage: the method object through which a signed-in gamer's cloud
// files are enumerated, loaded, saved and deleted. It is a child of a
// portal. The files a game may use are declared under "StorageRoot" in the
// platform configuration: a tree whose leaves name the files and whose leaf
// values name the storage area each lives in. Every request sends one page
// with a list of file records and returns the gopher that receives the
// acknowledged list. One request at a time; main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/qebplatform/QebPlatformGamerImpl.h"
#include "qeb/qebplatform/QebPlatformGopherImpl.h"
#include "qeb/qebplatform/QebPlatformMethodImpl.h"
#include "qeb/qebplatform/QebPlatformPortalImpl.h"
#include "qeb/qebscript/Datum.h"

namespace QebPlatform {

class MatronImpl;

class StorageImpl : public MethodImpl {
 public:
  StorageImpl();
  ~StorageImpl() override;

  bool IsKindOf(ClassIdEnum eClassId) const override;
  ClassIdEnum GetClassId() const override { return kClassId_Storage; }
  bool HandlePage(DataPageImpl* pPage) override;

  // Keeps the portal and its matron, finds "StorageRoot" in the matron's
  // configuration and becomes the portal's child.
  void Initialise(PortalImpl* pPortal);

  // The leaves below each named area node, depth first, as records with
  // the extension. A missing name is reported ("dat") and adds nothing.
  ImplPtr<GopherImpl> Enumerate(GamerImpl* pGamer, const std::vector<const char*>& areas, const char* pszExt);
  // Records "<name>1" to "<name><count>" in the node's area.
  ImplPtr<GopherImpl> EnumerateArray(GamerImpl* pGamer, const char* pszName, uint32_t uCount);
  ImplPtr<GopherImpl> Load(GamerImpl* pGamer, const DataVector& files);
  ImplPtr<GopherImpl> Save(GamerImpl* pGamer, const DataVector& files);
  ImplPtr<GopherImpl> Delete(GamerImpl* pGamer, const DataVector& files);

  // The node of that name (case-insensitive), depth first from
  // "StorageRoot" itself; null when none.
  QebScript::Datum* FindNode(const char* pszName) const;
  uint32_t GetPendingGopherCount() const { return static_cast<uint32_t>(m_Gophers.size()); }

  // The storage's trace channel: one line per file record of an awaited
  // acknowledgement (its "Name", "Exists" and "Result", also for an element
  // that is no file record), and the result a storage stops with. Lines go
  // to the hook when one is set, else to the program's log, marked
  // "Storage: ", while the "QebPlatform::Storage" realm's level is 2 or more
  // (the game's platform start-up keeps it at 1: quiet). Returns the old hook.
  using TraceHook = void (*)(const char* pszLine);
  static TraceHook SetTraceHook(TraceHook pfnHook);

 private:
  void StateInitial();
  void StateOpen();
  void StateWaitOpen();
  void StateRunning();
  void StateStopping();
  void StopHandling();
  void FailAndStop(Result result);
  // The acknowledged record at position uIndex of the list.
  static void TraceFileRecord(uint32_t uIndex, const ObjectImpl* pObject);
  ImplPtr<DataPageImpl> NewFileRecord(const char* pszName, const char* pszArea) const;
  // Sends the request with the file list, awaiting the acknowledgement.
  ImplPtr<GopherImpl> Request(GamerImpl* pGamer, const char* pszRequest, const char* pszAck, const DataVector& files);

  MatronImpl* m_pMatron = nullptr;  // counted
  ImplPtr<PortalImpl> m_Portal;
  QebScript::Datum* m_StorageRoot = nullptr;  // not counted: the matron's configuration holds it
  uint32_t m_uAckCodes[5] = {};
  ImplPtr<GamerImpl> m_Gamer;
  std::vector<ImplPtr<GopherImpl>> m_Gophers;
};

class Storage : public TypedHandle<StorageImpl, kClassId_Storage> {
 public:
  using TypedHandle::TypedHandle;
  using TypedHandle::operator=;
  Storage() = default;

  void Open(const Portal& portal);
  void Close();
  Result GetResult() const;  // kResult_Success for an empty handle
};

}  // namespace QebPlatform
