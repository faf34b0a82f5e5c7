// The render state manager's table of attribute ids, indexed by container
// class id: 0 for a class that is not a render attribute. Attribute objects
// read their id from it.
#pragma once

#include <cstdint>
#include <vector>

class XStateManager {
 public:
  static std::vector<uint8_t> c_AttributeIdMap;

  // The id of a container class; 0 past the end of the table.
  static uint8_t GetAttributeId(uint32_t nCtrId);
};
