#include "qeb/xs/XStateManager.h"

std::vector<uint8_t> XStateManager::c_AttributeIdMap;

uint8_t XStateManager::GetAttributeId(uint32_t nCtrId) {
  // Nothing fills the table yet, so an id past its end is the normal case
  // and not reported: every attribute answers 0 until ids are assigned.
  return nCtrId < c_AttributeIdMap.size() ? c_AttributeIdMap[nCtrId] : uint8_t{0};
}
