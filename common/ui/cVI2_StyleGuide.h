// The UI style guide: for each item type (ids 7000 to 7999) up to 99 named
// styles, read once from "styleguide.txt" in the UI system folder. Items
// find their look as FindStyle(their type, their style name), then the
// style's states by name. Owned by the 2-D system; main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/ui/cVI2_Style.h"
#include "common/ui/cVUZ_String.h"

class cVI2_StyleGuide {
 public:
  static constexpr uint32_t kFirstType = 7000;
  static constexpr uint32_t kNumTypes = 1000;
  static constexpr uint32_t VI2_MAX_STYLES = 100;

  cVI2_StyleGuide() = default;
  ~cVI2_StyleGuide() { Clear(); }
  cVI2_StyleGuide(const cVI2_StyleGuide&) = delete;
  cVI2_StyleGuide& operator=(const cVI2_StyleGuide&) = delete;

  // True at once when loaded; else the guide is cleared and the file read.
  // A missing file is warned about and leaves the guide empty (false).
  bool Load();
  // The file's text parsed into the guide (after a Clear); the guide
  // counts as loaded.
  void LoadFromText(const char* pData, uint32_t uSize);
  void Clear();
  bool IsLoaded() const { return m_bLoaded; }
  static std::string DefaultPath();

  // False for a null name or style and for a name the type already has
  // (the style stays the caller's), or when the type's group is full.
  bool AddStyle(uint16_t uType, const char* pszName, cVI2_Style* pStyle);
  // Case-sensitive; null for type 0, a null or empty name.
  cVI2_Style* FindStyle(uint16_t uType, const char* pszName) const;
  bool GetStyleNames(uint16_t uType, std::vector<cVUZ_String>& rOut) const;
  uint32_t GetStyleCount(uint16_t uType) const;

 private:
  struct Group {
    uint32_t uCount = 0;
    std::unique_ptr<cVI2_Style> apStyles[VI2_MAX_STYLES];
  };
  Group* GroupOf(uint16_t uType) const;

  bool m_bLoaded = false;
  std::unique_ptr<Group[]> m_pGroups;
};
