// The class record of action classes (category 1): the class's dispatch
// table, built from the base action class's table and the class's binding
// lists, and the machinery that keeps every table up to date when container
// classes appear or their ids change.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/xbase/QebClass.h"
#include "qeb/xctr/XAction.h"

class XActionDispatchTable;

class XActionClass : public QebClass {
 public:
  // Component-registry table of the binding lists.
  static constexpr uint32_t kMethodTable = 5;

  XActionClass(const QebClassInfo* pClassInfo, QebClass* pBaseClass, QebCreateFunc pfnCreate, uint32_t uCategory,
               QebClassInitFunc pfnInitClass);
  ~XActionClass() override;

  // The class initialiser of every action class.
  static HRESULT RegisterActionClass(QebClass* pClass);
  // Builds the tables of the class and of every action class below it.
  static HRESULT BuildDispatchTables(XActionClass* pClass);
  static void BuildMethodTable(XActionClass* pClass);
  void BindMethod(uint32_t uCtrId, QebActionMethod_t pfnMethod, uint32_t uKind);
  QebActionMethod_t GetMethod(uint32_t uCtrId) const;
  static uint32_t GetMaxContainerId();
  static HRESULT EnableDispatchTables(bool bOn);
  static bool AreDispatchTablesEnabled();
  static void OnContainerClassesChanged();
  static uint8_t GetActionFeatures();
  // The number of slots of the action-class table (the classes placed by
  // RegisterActionClass; a withdrawn class leaves a free slot).
  static uint32_t GetActionClassSlotCount();
  // Frees the action-class table when the engine stops. Action classes that
  // are initialised again afterwards take new slots from the start.
  static void FreeActionClassTable();
  // Lets go of the container classes' events when the engine stops (their
  // signals are cut there), so that the next start's first change of the
  // container classes connects the tables to them again.
  static void DisconnectContainerEvents();

  XActionDispatchTable* GetClassTable() const { return m_pClassTable; }
  uint8_t GetBindingKind(uint32_t uCtrId) const { return uCtrId < m_BindingKinds.size() ? m_BindingKinds[uCtrId] : 0; }
  uint32_t GetDispatchTableSize() const { return static_cast<uint32_t>(m_DispatchTable.size()); }
  const QebActionMethod_t* GetDispatchTableData() const { return m_DispatchTable.data(); }

 private:
  XActionDispatchTable* m_pClassTable = nullptr;
  std::vector<QebActionMethod_t> m_DispatchTable;
  std::vector<uint8_t> m_BindingKinds;
};

// The initialised container classes whose base is the class at an id, in
// the class manager's list order, and their ids.
std::vector<uint32_t> XActionChildContainerIds(uint32_t uCtrId);

// The children of every initialised class (as XActionChildContainerIds
// gives them), indexed by one walk of the class list and kept while the
// scope lives: a binding walk asks for the children of each class it binds
// and of theirs again, and no class is initialised or withdrawn, nor an id
// changed, inside one. Scopes nest: an inner one uses the outer's index.
// One thread's walk at a time, as the tables are built.
class XActionChildIndexScope {
 public:
  XActionChildIndexScope();
  ~XActionChildIndexScope();
  XActionChildIndexScope(const XActionChildIndexScope&) = delete;
  XActionChildIndexScope& operator=(const XActionChildIndexScope&) = delete;
  // The ids XActionChildContainerIds gives, from the index of the
  // outermost scope; valid while it lives.
  const std::vector<uint32_t>& Children(uint32_t uCtrId) const;
  struct Index;

 private:
  Index* m_pIndex = nullptr;
  bool m_bOwner = false;
};
