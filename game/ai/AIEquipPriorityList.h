// Which equipment a computer team tries, in which order, and how much
// simulation each may get.
//
// Two data files are read once, when the list is built: the priority
// weights (two blocks by position of "<Equipment>Weight" keys; the list is
// made from the first) and the test settings (candidate shots per weapon
// and simulation steps per run of a shot test). At the start of planning
// the list keeps every equipment the team may use, with its weight lowered
// while ammunition is short; equipment is then drawn one at a time from the
// AI random stream in proportion to the weights.
#pragma once

#include <cstdint>

namespace QebScript {
class Datum;
}

class AIEquipPriorityList {
 public:
  static constexpr int32_t kNumEquip = 126;
  static constexpr const char* kWeightsPath = "scripts:/Scripts/AI/WeaponPriorityWeights.txt";
  static constexpr const char* kTestSettingsPath = "scripts:/Scripts/AI/WeaponTestSettings.txt";
  // Weights are clamped to this magnitude before they become integers, so
  // absurd data cannot overflow the draw's sums.
  static constexpr float kMaxWeight = 1.0e6f;

  struct Entry {
    int32_t m_Equip;
    int32_t m_Weight;
  };

  // Loads both files (each failure is reported; their values stay at the
  // defaults: weight 0, tests 0, updates -1).
  AIEquipPriorityList();
  // Without files: every value at its default (for a caller that loads
  // trees of its own).
  explicit AIEquipPriorityList(bool bLoadFiles);
  ~AIEquipPriorityList();
  AIEquipPriorityList(const AIEquipPriorityList&) = delete;
  AIEquipPriorityList& operator=(const AIEquipPriorityList&) = delete;
  static AIEquipPriorityList* GetInstance() { return c_pTheInstance; }

  // From loaded trees; null is reported as a file that failed to load.
  void LoadWeights(const QebScript::Datum* pRoot);
  void LoadTestSettings(const QebScript::Datum* pRoot);

  int32_t GetNumTestsPerWeapon(int32_t iEquip);
  int32_t GetNumSimUpdatesPerWeapon(int32_t iEquip);
  void BuildList();
  // True when nothing was picked.
  bool PickNextEquip(int32_t& iEquip);
  void ClearWeight(int32_t iEquip);
  bool IsEquipAllowed(int32_t iEquip) const;
  // The ammunition factor in [0, 1] that the list and the scorers share.
  static float GetLowAmmoFactor(uint32_t uAmmo, float fRisk, float fOwnHealth, float fEnemyHealth);

  float GetWeight(int32_t iRow, int32_t iEquip) const;
  uint32_t GetListCount() const { return m_ListCount; }
  const Entry& GetEntry(uint32_t u) const { return m_List[u]; }
  // Appends an entry as BuildList does (for callers that build by hand).
  void AppendEntry(int32_t iEquip, float fWeight, float fLowAmmoFactor);
  void ClearList() { m_ListCount = 0; }

 private:
  static bool IsEquip(int32_t iEquip) { return iEquip >= 0 && iEquip < kNumEquip; }

  float m_Weights[2][kNumEquip];
  float m_TestsPerWeapon[kNumEquip];
  bool m_TestsReported[kNumEquip];
  float m_SimUpdatesPerWeapon[kNumEquip];
  bool m_UpdatesReported[kNumEquip];
  Entry m_List[kNumEquip];
  uint32_t m_ListCount = 0;
  static inline AIEquipPriorityList* c_pTheInstance = nullptr;
};
