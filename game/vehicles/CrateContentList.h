// What a crate can hold: a weight and an amount range for each of the 45
// crate contents, and the fixed table of what each content is (an
// equipment, a crafting ingredient or a vehicle).
//
// A content id is 0 to 44; -1 stands for no content (unknown names in data,
// the default of the event system's crate spawner fields). Contents that are
// no equipment give equipment id 35, "Nothing". Several names are written
// differently from the equipment table's names of the same equipment
// ("Firepunch", "Blowtorch", "Jetpack", "ElectroMagnet", "ConcreteDonkey");
// each table keeps its own form.
#pragma once

#include <cstdint>

class XString;

class CrateContentList {
 public:
  using ID = int32_t;
  static constexpr ID kNone = -1;
  static constexpr ID kCount = 45;
  static constexpr ID kFirstIngredient = 37;
  static constexpr ID kFirstVehicle = 41;
  struct Range {
    uint32_t m_Min;
    uint32_t m_Max;
  };

  // Every weight 0, every range {1, 1}.
  CrateContentList();
  // A copy recomputes its total on first use.
  CrateContentList(const CrateContentList& other);
  CrateContentList& operator=(const CrateContentList& other);
  virtual ~CrateContentList();

  // Ids outside 0..44 are ignored (a getter answers 0 or leaves its outputs).
  void SetWeight(ID nId, uint32_t uWeight);
  uint32_t GetWeight(ID nId) const;
  void SetAmountRange(ID nId, uint32_t uMin, uint32_t uMax);
  void GetAmountRange(ID nId, uint32_t& uMin, uint32_t& uMax) const;
  // The sum of the 45 weights (saturated at 2^32 - 1 so that data with huge
  // weights cannot wrap round to a small total).
  uint32_t GetTotalWeight() const;
  void Clear();
  // Draws a content by weight and its amount with the logical random
  // numbers: r below the total, then the first content of non-zero weight w
  // whose span s..s+w (both ends inclusive) holds r; id 0 when none does.
  // The amount is the minimum, or minimum + a number below max - min (a
  // second draw only when they differ).
  void Pick(ID& nIdOut, uint32_t& uAmountOut) const;

  // The fixed table.
  static int32_t GetEquipID(ID nId);
  // 0..3 for the ingredient contents 37..40, else -1.
  static int32_t GetIngredientType(ID nId);
  // The vehicle kind of contents 41..44, else kVehicle_None (0).
  static int32_t GetVehicleID(ID nId);
  // The id whose name equals the text exactly (case significant); -1 when
  // none matches or for a null name.
  static ID FromName(const char* pszName);
  static ID FindID(const char* pszName) { return FromName(pszName); }
  // A copy of the content's name; "" for an id outside 0..44.
  static XString GetName(ID nId);
  static const char* GetNameText(ID nId);

 private:
  static bool InRange(ID nId) { return static_cast<uint32_t>(nId) < static_cast<uint32_t>(kCount); }

  mutable bool m_TotalDirty;
  uint32_t m_Weights[kCount];
  Range m_Ranges[kCount];
  mutable uint32_t m_TotalWeight;
};
