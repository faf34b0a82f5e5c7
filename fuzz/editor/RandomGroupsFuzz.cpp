// The editor's random groups file ("editor_random_groups.jsn"), read at
// the editor's start: any bytes. Whatever is read writes back into a file
// that reads as the same groups.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "editor/WE_RandomGroupManager.h"
#include "fuzz/editor/FuzzEditorSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  editorfuzz::SetUpOnce();
  std::vector<WE_RandomGroup> groups;
  WE_RandomGroupManager::ReadDocument(reinterpret_cast<const char*>(pData), uSize, groups);
  const std::string strText = WE_RandomGroupManager::WriteDocument(groups);
  std::vector<WE_RandomGroup> again;
  editorfuzz::Check(WE_RandomGroupManager::ReadDocument(strText.data(), strText.size(), again));
  editorfuzz::Check(again.size() == groups.size());
  for (size_t i = 0; i < groups.size(); ++i) {
    editorfuzz::Check(std::string(again[i].m_Name.c_str()) == groups[i].m_Name.c_str());
    editorfuzz::Check(again[i].m_ThemeElements.size() == groups[i].m_ThemeElements.size());
    for (const auto& element : groups[i].m_ThemeElements) {
      const auto it = again[i].m_ThemeElements.find(element.first);
      editorfuzz::Check(it != again[i].m_ThemeElements.end() && it->second == element.second &&
                        it->first.ToU32() == element.first.ToU32());
    }
  }
  return 0;
}
