// The node the random generator grows a landscape from: it marks where the
// first piece (the origin) goes and names that piece's random group, and
// holds chains, each a direction and the random groups placed one after
// another along it. It also carries the tolerances of the branch and
// placement picks and the smallest map size it grows in. In the editor it
// is icon 1001, coloured by its map size, shown only while random
// information is shown.
#pragma once

#include <cstdint>
#include <vector>

#include "common/worldsystem/WS_IRandomInformationProvider.h"
#include "common/worldsystem/WS_SGNodeBase.h"

class WSRM_Texture;

// One chain: the groups of its steps in order, grown along the direction.
struct WS_RandomChain {
  // A disabled chain is not grown, nor are the chains after it.
  bool m_Enabled = false;
  std::vector<WS_RandomResourceDef> m_Steps;
  // Kept of length 1 (or 0, 0).
  float m_vDirection[2] = {0.0f, 1.0f};
  int32_t m_MaxAngleVariation = 0;
  WSRM_String m_Name;
};

class WS_SGNodeRandomStart : public WS_SGNodeBase {
 public:
  // Map sizes a start node grows in, from the smallest request up.
  enum MapSize : int32_t { kMapSmall = 0, kMapMedium = 1, kMapLarge = 2, kMapAny = 3 };
  // A file cannot ask for more chains, nor a chain for more steps.
  static constexpr uint32_t kMaxEntries = 1000;

  WS_SGNodeRandomStart();
  ~WS_SGNodeRandomStart() override = default;
  XIDBase* Clone() const override;
  // The base part (its result not used), then "WS_SGNodeRandomStart":
  // false when that object is missing or null.
  bool SerialiserIn(const Json::Value& value) override;
  bool SerialiserOut(Json::Value& value) const override;
  // No icon, large map size, its colour, tolerances 0.8, no angle
  // variation; the origin and the chains stay.
  void ResetToDefaults() override;
  // Only while random information is shown: the first call loads the icon
  // (the node takes its size), the later ones draw it.
  bool Render() override;
  bool RenderWithColour(const WS_Colour& colour, bool bToOverlayLayer, bool bRecurse) override;
  // Copies the base part, the icon, the origin, the tolerances, the chains
  // and the map size (nothing when given itself).
  void Assign(const WS_SGNodeRandomStart& other);

  // Stores the size and colours the node by it: small yellow, medium green,
  // large cyan, any leaves the colour; above that is reported.
  void SetRandomMapSize(int32_t iSize);
  int32_t GetRandomMapSize() const { return m_eRandomMapSize; }

  const WS_RandomResourceDef& GetOriginNodeDef() const { return m_OriginNodeDef; }
  void SetOriginNodeDef(const char* pszFilename, float fSpawnProbability);
  int32_t GetOriginNodeMaxAngleVariation() const { return m_OriginNodeMaxAngleVariation; }
  void SetOriginNodeMaxAngleVariation(int32_t iDegrees) { m_OriginNodeMaxAngleVariation = iDegrees; }
  float GetPlacementNodeTolerance() const { return m_PlacementNodeTolerance; }
  float GetBranchNodeTolerance() const { return m_BranchNodeTolerance; }
  void SetPlacementNodeTolerance(float f) { m_PlacementNodeTolerance = f; }
  void SetBranchNodeTolerance(float f) { m_BranchNodeTolerance = f; }

  // The chains and the editor's accessors of one chain (an index past the
  // end is reported and changes nothing).
  const std::vector<WS_RandomChain>& GetChains() const { return m_Chains; }
  void SetNumberOfChains(uint32_t uCount);
  // Normalised unless both components are 0.
  void SetChainDirection(uint32_t uChain, float fX, float fY);
  void SetChainName(uint32_t uChain, const char* pszName);
  // New steps are ("", 1.0).
  void SetChainNumberOfSteps(uint32_t uChain, uint32_t uCount);
  void SetChainStep(uint32_t uChain, uint32_t uStep, const char* pszFilename, float fSpawnProbability);
  void SetChainEnabled(uint32_t uChain, bool bEnabled);
  void SetChainMaxAngleVariation(uint32_t uChain, int32_t iDegrees);

  WSRM_Texture* GetIcon() const { return m_pIconResource; }

 private:
  WS_RandomChain* Chain(uint32_t uChain);

  WSRM_Texture* m_pIconResource = nullptr;
  WS_RandomResourceDef m_OriginNodeDef;
  int32_t m_OriginNodeMaxAngleVariation = 0;
  float m_PlacementNodeTolerance = 0.8f;
  float m_BranchNodeTolerance = 0.8f;
  int32_t m_eRandomMapSize = kMapLarge;
  std::vector<WS_RandomChain> m_Chains;
};
