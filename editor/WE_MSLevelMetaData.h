// The match-spec metadata: the definitions of the mission set-up's items,
// their properties and their preset option lists, loaded once when the
// editor starts and read by the set-up tree and the property sheet.
//
// Least form: the three definition files are not read, so the editor knows
// no item, property or preset kind. The load says so and succeeds, so that
// the rest of the editor can start.
#pragma once

class WE_MSLevelMetaData {
 public:
  static WE_MSLevelMetaData* GetInstance();
  static const char* GetLeastFormNote() {
    return "WE_MSLevelMetaData: least form, the set-up definition files are not read: the editor has no "
           "item, "
           "property or preset kinds";
  }

  // Clears and loads the definitions; true when the editor may go on.
  bool LoadMetaData();
  void Clear();
  bool IsLoaded() const { return m_bLoaded; }
  // Loads since start-up (a second editor start loads again).
  int GetLoadCount() const { return m_iLoads; }

 private:
  WE_MSLevelMetaData() = default;
  bool m_bLoaded = false;
  int m_iLoads = 0;
};
