// XContainerClass: the class record of container classes. It owns the
// descriptors of the fields its own level declares, builds the complete
// field list (root level first), and gives the class its container id: the
// class's index in the table of container classes, which action dispatch
// tables index. Binding tables can fix the ids of some classes; the others
// are then moved out of the way (RenumberIds).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/Sigslot.h"

class XFieldDescriptor;
class XContainer;
struct ComponentRegistryNode;

// One entry of a container-id binding table (a null GUID ends the table).
struct XContainerIdBinding {
  const GUID* pClassId;
  uint32_t uId;
};

// The class id of the record that describes container class records.
inline constexpr GUID CLSID_XContainerClass = {
    0x28E07C48, 0x0C85, 0x41EA, {0xA6, 0x63, 0x08, 0x9D, 0x59, 0x43, 0x68, 0x74}};

class XContainerClass : public QebClass {
 public:
  // The record of the record type XContainerClass (category 4, no creation
  // function), which GetClass answers. Without it XContainerClass::c_class
  // would name the base's record.
  static QebClass c_class;

  // Deepest class chain the field list follows.
  static constexpr uint32_t kMaxDepth = 32;
  // Container ids are 10 bits.
  static constexpr uint32_t kMaxIds = 1024;

  XContainerClass(const QebClassInfo* pClassInfo, QebClass* pBaseClass, QebCreateFunc pfnCreate, uint32_t uCategory,
                  QebClassInitFunc pfnInitClass);
  ~XContainerClass() override;

  QebClass* GetClass() override;
  // The number of fields this level declares.
  uint32_t GetFieldCount() const override { return static_cast<uint32_t>(m_DeclaredFields.size()); }

  // Appends a descriptor (the class owns it). Returns 0.
  HRESULT AddField(XFieldDescriptor* pField);
  // The last step of every container class's init callback.
  static HRESULT RegisterFields(QebClass* pClass);
  static uint32_t AssignContainerId(XContainerClass* pClass);
  void BuildFieldList();

  uint32_t GetFieldListSize() const { return static_cast<uint32_t>(m_FieldList.size()); }
  XFieldDescriptor* GetFieldDescriptor(uint32_t uIndex) const;
  const std::vector<XFieldDescriptor*>& GetDeclaredFields() const { return m_DeclaredFields; }
  // Exact, case-sensitive.
  XFieldDescriptor* FindField(const char* pszName);
  XContainerClass* FindDeclaringClass(uint32_t uIndex);

  uint32_t GetContainerId() const { return GetDispatchIndex(); }
  void SetContainerId(uint32_t uId);
  // Also rewrites the id of every live instance when it changes.
  void ChangeContainerId(uint32_t uId);

  static HRESULT GetIdFromGuid(const GUID& clsid, uint32_t* puId);
  // The component-registry callback of binding-table nodes (table 12).
  static void RegisterIdBindings(ComponentRegistryNode* pNode);
  // Registers a binding table directly (the node's data); returns 0.
  static HRESULT RegisterIdBindingTable(const XContainerIdBinding* pTable);
  // Withdraws a table registered before (ids already given stay as they are).
  static void UnregisterIdBindingTable(const XContainerIdBinding* pTable);
  static const XContainerIdBinding* FindIdBinding(const XContainerClass* pClass);
  static void RenumberIds();

  // The table of container classes indexed by id (slots may be null).
  static std::vector<XContainerClass*>& GetClassArray();
  static XContainerClass* GetFirstContainerClass();
  XContainerClass* GetNextContainerClass() const { return m_pNextCtrClass; }

  struct EventSignals {
    sigslot::signal0<> idsChanged;
    sigslot::signal1<uint32_t> classInitialised;
  };
  static EventSignals& GetEventSignals();

  // Hook run after ids change or a binding table is registered (the action
  // dispatch tables connect here).
  using ClassesChangedHook = void (*)();
  static void SetClassesChangedHook(ClassesChangedHook pfnHook);

  // The unit's shut-down: deletes the declared descriptors of every class,
  // empties the class table and the binding tables, disconnects the signals
  // and lets go of its own receiver of the class manager's class events (the
  // manager's shut-down cuts that connection), so that the next class
  // initialised after a new start connects it again.
  static void Shutdown();
  // A class keeps its initialised state across an engine shut-down while its
  // descriptors go: before its next object is made, its fields (and its
  // bases') are registered again, and it takes an id again, of which the
  // classes-changed hook is told.
  void RestoreFields() {
    if (m_bFieldsDeleted) RestoreFieldsSlow();
  }

  class EventHelper;

 private:
  void DeleteDeclaredFields();
  void RestoreFieldsSlow();

  std::vector<XFieldDescriptor*> m_DeclaredFields;
  std::vector<XFieldDescriptor*> m_FieldList;
  std::map<std::string, uint32_t>* m_pNameIndex = nullptr;
  XContainerClass* m_pNextCtrClass = nullptr;
  bool m_bOnList = false;
  bool m_bFieldsDeleted = false;
};
