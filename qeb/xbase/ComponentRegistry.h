// The component registry: static tables of per-class data contributed by
// static initialisers and looked up by class id.
//
// A contribution is a static node. Its start-up step calls Register, which
// links the node (or a chain of nodes linked through pNext) in front of the
// pending list. The engine start (QebInitialise) calls Distribute once: every
// pending node, from the head, is appended to the table its number names and
// its callback, when set, is called with the node. The tables are read by
// class id (or walked whole) afterwards. When the engine stops, the nodes go
// back to the pending list, so that an engine started again in the same
// process distributes the same contributions (the static nodes register
// once per process).
//
// Tables in use: 5 holds the method lists of scene actions, 12 the draw
// action's bindings. The registry takes no locks: registration happens during
// static initialisation, distribution and shut-down on the main thread.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebDefs.h"

struct ComponentRegistryNode;

using ComponentRegistryCallback = void (*)(ComponentRegistryNode* pNode);

struct ComponentRegistryNode {
  ComponentRegistryNode* pNext;            // used while pending (and to bring a chain)
  uint32_t uTable;                         // 0..12
  ComponentRegistryCallback pfnCallback;   // called once when the node is placed, or null
  const GUID* pClassId;                    // the class the node serves, or null
  const char* pszName;                     // e.g. "XDrawAction_Methods"
  void (*pfnFunction)();                   // table-specific
  const void* pData;                       // table-specific
  uint32_t uReserved;                      // not read
};

class ComponentRegistry {
 public:
  static constexpr uint32_t kTableCount = 13;

  // Links the chain that starts at pFirst in front of the pending list.
  static void Register(ComponentRegistryNode* pFirst);
  // The exit-time removal of a contribution: does nothing (the tables are
  // freed as a whole).
  static void Remove(ComponentRegistryNode* pNode);
  // Places every pending node in its table, calling its callback after the
  // node is in the table. A node with a table number of 13 or more is
  // reported and left out.
  static void Distribute();
  // Empties the tables and forgets their nodes.
  static void FreeTables();
  // Empties the tables and puts every node they held back in front of the
  // pending list, in the order the nodes were placed: the next Distribute
  // places them as the first did, and runs their callbacks again. The
  // "ComponentRegistry" module stops with it.
  static void ReturnToPending();

  static uint32_t GetCount(uint32_t uTable);
  static ComponentRegistryNode* GetAt(uint32_t uTable, uint32_t uIndex);
  static ComponentRegistryNode* GetPendingHead();

  // Walks the nodes of one table whose class id equals a given one, in table
  // order. A node without a class id is a table error (reported by the
  // comparison) and is skipped.
  class Iterator {
   public:
    Iterator(uint32_t uTable, const GUID& clsid) : m_uTable(uTable), m_ClassId(clsid) {}
    // The next matching node, or null at the end.
    ComponentRegistryNode* Next();

   private:
    uint32_t m_uTable;
    GUID m_ClassId;
    uint32_t m_uIndex = 0;
  };
};
