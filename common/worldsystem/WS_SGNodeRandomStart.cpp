/*
 * Loads, saves and edits the start node of random generation. The base class handles its own part
 * of the JSON, and the rest lives under the kKind object, where ReadDef and WriteDef, and
 * ReadChain and WriteChain, are pairs that must agree on their keys. Editor calls reach a chain
 * through Chain, which answers null past the end. Directions from a file and from the editor both
 * pass through Normalise, and counts from both pass through Bounded. The map size also decides the
 * node's colour, so loading goes through SetRandomMapSize instead of storing the number directly.
 */
#include "common/worldsystem/WS_SGNodeRandomStart.h"

#include <json/json.h>

#include <cmath>
#include <cstdio>

#include "common/worldsystem/WS_Json.h"
#include "common/worldsystem/WS_NodeIcon.h"
#include "common/worldsystem/WS_SGNodeRoot.h"
#include "qeb/xbase/QebAssert.h"

namespace WS_SGNodeRandomStartImpl {

// This is the key in saved files; with another value, SerialiserIn would answer false for files
// already written.
constexpr const char* kKind = "WS_SGNodeRandomStart";

// (x, y) scaled to length 1; (0, 0) stays.
void Normalise(float afOut[2], float fX, float fY) {
  const float fLength = std::sqrt(fX * fX + fY * fY);
  // Dividing by a zero length would put NaN in the direction. Otherwise (3, 4) has length 5 and
  // becomes (0.6, 0.8).
  if (fLength == 0.0f) {
    afOut[0] = fX;
    afOut[1] = fY;
    return;
  }
  afOut[0] = fX / fLength;
  afOut[1] = fY / fLength;
}

// Larger counts are cut without a report: 12 stays 12, 5000 becomes 1000.
uint32_t Bounded(uint32_t uCount) {
  return uCount < WS_SGNodeRandomStart::kMaxEntries ? uCount : WS_SGNodeRandomStart::kMaxEntries;
}

// The caller picks the name for a missing entry: chain steps get "NoName", the origin gets an
// empty one.
void ReadDef(const Json::Value& def, WS_RandomResourceDef& out, const char* pszMissingName) {
  out.m_Filename = WS_Json::GetString(def, "m_Filename", pszMissingName);
  out.m_SpawnProbability = WS_Json::GetFloat(def, "m_SpawnProbability", 1.0f);
}

Json::Value WriteDef(const WS_RandomResourceDef& def) {
  Json::Value out(Json::objectValue);
  out["m_Filename"] = def.m_Filename.c_str();
  out["m_SpawnProbability"] = static_cast<double>(def.m_SpawnProbability);
  return out;
}

void ReadChain(const Json::Value& object, WS_RandomChain& chain) {
  chain.m_Enabled = WS_Json::GetBool(object, "m_Enabled", false);
  chain.m_Name = WS_Json::GetString(object, "m_Name", "");
  const Json::Value& direction = WS_Json::Member(object, "m_vDirection");
  // A direction missing from the file becomes (0, 0), not the (0, 1) a new chain starts with.
  Normalise(chain.m_vDirection, WS_Json::GetFloat(direction, "x", 0.0f), WS_Json::GetFloat(direction, "y", 0.0f));
  // The stored count decides how many Node_[i] entries are read. Further entries are ignored, and
  // a counted entry that is missing becomes "NoName" with probability 1.0.
  chain.m_Steps.resize(Bounded(WS_Json::GetUInt(object, "NumberOfChainSteps", 0)));
  chain.m_MaxAngleVariation = static_cast<int32_t>(WS_Json::GetUInt(object, "m_MaxAngleVariation", 0));
  char szKey[32];
  for (uint32_t i = 0; i < chain.m_Steps.size(); ++i) {
    std::snprintf(szKey, sizeof(szKey), "Node_[%u]", i);
    ReadDef(WS_Json::Member(WS_Json::Member(object, szKey), "RandomResourceDef"), chain.m_Steps[i], "NoName");
  }
}

Json::Value WriteChain(const WS_RandomChain& chain) {
  Json::Value out(Json::objectValue);
  out["m_Enabled"] = chain.m_Enabled;
  out["m_Name"] = chain.m_Name.c_str();
  out["m_vDirection"]["x"] = static_cast<double>(chain.m_vDirection[0]);
  out["m_vDirection"]["y"] = static_cast<double>(chain.m_vDirection[1]);
  out["NumberOfChainSteps"] = static_cast<Json::UInt>(chain.m_Steps.size());
  // The angle is signed but saved as unsigned: -30 goes out as 4294967266, and the cast in
  // ReadChain turns it back into -30.
  out["m_MaxAngleVariation"] = static_cast<Json::UInt>(static_cast<uint32_t>(chain.m_MaxAngleVariation));
  // 32 characters hold the longest key: "Node_[4294967295]" takes 17 and the terminator.
  char szKey[32];
  for (uint32_t i = 0; i < chain.m_Steps.size(); ++i) {
    std::snprintf(szKey, sizeof(szKey), "Node_[%u]", i);
    out[szKey]["RandomResourceDef"] = WriteDef(chain.m_Steps[i]);
  }
  return out;
}

}  // namespace WS_SGNodeRandomStartImpl

WS_SGNodeRandomStart::WS_SGNodeRandomStart() {
  // The origin is set here because ResetToDefaults leaves it alone.
  m_OriginNodeDef.m_Filename = "";
  m_OriginNodeDef.m_SpawnProbability = 1.0f;
  WS_SGNodeRandomStart::ResetToDefaults();
}

// The caller receives a newly allocated node and owns it.
XIDBase* WS_SGNodeRandomStart::Clone() const {
  auto* pNode = new WS_SGNodeRandomStart();
  pNode->Assign(*this);
  return pNode;
}

void WS_SGNodeRandomStart::Assign(const WS_SGNodeRandomStart& other) {
  if (&other == this) return;
  CopyFrom(other);
  m_pIconResource = other.m_pIconResource;
  m_OriginNodeDef = other.m_OriginNodeDef;
  m_OriginNodeMaxAngleVariation = other.m_OriginNodeMaxAngleVariation;
  m_PlacementNodeTolerance = other.m_PlacementNodeTolerance;
  m_BranchNodeTolerance = other.m_BranchNodeTolerance;
  m_Chains = other.m_Chains;
  m_eRandomMapSize = other.m_eRandomMapSize;
}

void WS_SGNodeRandomStart::ResetToDefaults() {
  m_pIconResource = nullptr;
  WS_SGNodeBase::ResetToDefaults();
  // This cyan must match what SetRandomMapSize gives kMapLarge, the size set below. It follows the
  // base reset so that the base cannot replace it.
  SetColour(WS_Colour{0.0f, 1.0f, 1.0f, 1.0f});
  m_PlacementNodeTolerance = 0.8f;
  m_BranchNodeTolerance = 0.8f;
  m_OriginNodeMaxAngleVariation = 0;
  m_eRandomMapSize = kMapLarge;
}

void WS_SGNodeRandomStart::SetRandomMapSize(int32_t iSize) {
  // The size is stored before it is checked, so an unknown value such as 7 is kept while the
  // colour stays as it was.
  m_eRandomMapSize = iSize;
  switch (iSize) {
    case kMapSmall:
      SetColour(WS_Colour{1.0f, 1.0f, 0.0f, 1.0f});
      break;
    case kMapMedium:
      SetColour(WS_Colour{0.0f, 1.0f, 0.0f, 1.0f});
      break;
    case kMapLarge:
      SetColour(WS_Colour{0.0f, 1.0f, 1.0f, 1.0f});
      break;
    case kMapAny:
      break;
    default:
      QEB_ASSERT(0 && "Error! not implemented");
      break;
  }
}

void WS_SGNodeRandomStart::SetOriginNodeDef(const char* pszFilename, float fSpawnProbability) {
  m_OriginNodeDef.m_Filename = pszFilename ? pszFilename : "";
  m_OriginNodeDef.m_SpawnProbability = fSpawnProbability;
}

// The pointer goes straight into m_Chains, so it must not be kept across SetNumberOfChains or a
// load, which can move or destroy the chains.
WS_RandomChain* WS_SGNodeRandomStart::Chain(uint32_t uChain) {
  QEB_ASSERT(uChain < m_Chains.size() && "chain < m_Chains.size()");
  return uChain < m_Chains.size() ? &m_Chains[uChain] : nullptr;
}

void WS_SGNodeRandomStart::SetNumberOfChains(uint32_t uCount) {
  // Shrinking drops chains from the end. Growing keeps the present ones and adds disabled chains
  // without steps.
  m_Chains.resize(WS_SGNodeRandomStartImpl::Bounded(uCount));
}

void WS_SGNodeRandomStart::SetChainDirection(uint32_t uChain, float fX, float fY) {
  if (WS_RandomChain* pChain = Chain(uChain)) WS_SGNodeRandomStartImpl::Normalise(pChain->m_vDirection, fX, fY);
}

void WS_SGNodeRandomStart::SetChainName(uint32_t uChain, const char* pszName) {
  if (WS_RandomChain* pChain = Chain(uChain)) pChain->m_Name = pszName ? pszName : "";
}

void WS_SGNodeRandomStart::SetChainNumberOfSteps(uint32_t uChain, uint32_t uCount) {
  if (WS_RandomChain* pChain = Chain(uChain)) pChain->m_Steps.resize(WS_SGNodeRandomStartImpl::Bounded(uCount));
}

void WS_SGNodeRandomStart::SetChainStep(uint32_t uChain, uint32_t uStep, const char* pszFilename,
                                        float fSpawnProbability) {
  WS_RandomChain* pChain = Chain(uChain);
  if (!pChain) return;
  QEB_ASSERT(uStep < pChain->m_Steps.size() && "step < m_Steps.size()");
  // Tested again after the assert, so that a bad step index writes nothing even where the assert
  // lets execution go on.
  if (uStep >= pChain->m_Steps.size()) return;
  pChain->m_Steps[uStep].m_Filename = pszFilename ? pszFilename : "";
  pChain->m_Steps[uStep].m_SpawnProbability = fSpawnProbability;
}

void WS_SGNodeRandomStart::SetChainEnabled(uint32_t uChain, bool bEnabled) {
  if (WS_RandomChain* pChain = Chain(uChain)) pChain->m_Enabled = bEnabled;
}

void WS_SGNodeRandomStart::SetChainMaxAngleVariation(uint32_t uChain, int32_t iDegrees) {
  if (WS_RandomChain* pChain = Chain(uChain)) pChain->m_MaxAngleVariation = iDegrees;
}

bool WS_SGNodeRandomStart::SerialiserIn(const Json::Value& value) {
  using namespace WS_SGNodeRandomStartImpl;
  (void)WS_SGNodeBase::SerialiserIn(value);
  // False leaves the chains, tolerances and origin as they were, although the base part has
  // already been read.
  if (!WS_StructuralJson::HasKindObject(value, kKind)) return false;
  const Json::Value& own = value[kKind];
  m_PlacementNodeTolerance = WS_Json::GetFloat(own, "m_PlacementNodeTolerance", 0.8f);
  m_BranchNodeTolerance = WS_Json::GetFloat(own, "m_BranchNodeTolerance", 0.8f);
  ReadDef(WS_Json::Member(own, "m_OriginNodeDef"), m_OriginNodeDef, "");
  // The count is held to kMaxEntries: a file cannot ask for more.
  m_Chains.assign(Bounded(WS_Json::GetUInt(own, "NumberOfChains", 0)), WS_RandomChain());
  m_OriginNodeMaxAngleVariation = static_cast<int32_t>(WS_Json::GetUInt(own, "m_OriginNodeMaxAngleVariation", 0));
  // Runs after the base read, so the colour of the size wins over the one the base left; only
  // kMapAny keeps the latter.
  SetRandomMapSize(static_cast<int32_t>(WS_Json::GetUInt(own, "m_eRandomMapSize", kMapLarge)));
  char szKey[32];
  for (uint32_t i = 0; i < m_Chains.size(); ++i) {
    std::snprintf(szKey, sizeof(szKey), "Direction_%u", i);
    ReadChain(WS_Json::Member(own, szKey), m_Chains[i]);
  }
  return true;
}

bool WS_SGNodeRandomStart::SerialiserOut(Json::Value& value) const {
  using namespace WS_SGNodeRandomStartImpl;
  // The base write is an argument, so it is finished before WriteKind looks at its result.
  if (!WS_StructuralJson::WriteKind(*this, value, WS_SGNodeBase::SerialiserOut(value))) return false;
  Json::Value& own = value[kKind];
  // Starts from an empty object, so Direction_ entries from an earlier, longer save into the same
  // value cannot remain.
  own = Json::Value(Json::objectValue);
  own["m_PlacementNodeTolerance"] = static_cast<double>(m_PlacementNodeTolerance);
  own["m_BranchNodeTolerance"] = static_cast<double>(m_BranchNodeTolerance);
  own["m_OriginNodeDef"] = WriteDef(m_OriginNodeDef);
  own["NumberOfChains"] = static_cast<Json::Int>(m_Chains.size());
  own["m_OriginNodeMaxAngleVariation"] = static_cast<Json::UInt>(static_cast<uint32_t>(m_OriginNodeMaxAngleVariation));
  own["m_eRandomMapSize"] = static_cast<Json::UInt>(static_cast<uint32_t>(m_eRandomMapSize));
  char szKey[32];
  for (uint32_t i = 0; i < m_Chains.size(); ++i) {
    std::snprintf(szKey, sizeof(szKey), "Direction_%u", i);
    own[szKey] = WriteChain(m_Chains[i]);
  }
  return true;
}

bool WS_SGNodeRandomStart::Render() {
  // Hidden counts as success, so a caller cannot take a true answer as proof that something was
  // drawn.
  if (!WS_NodeIcon::IsRandomInformationShown()) return true;
  return WS_NodeIcon::Render(*this, m_pIconResource, WS_NodeIcon::kDefaultIcon, true);
}

bool WS_SGNodeRandomStart::RenderWithColour(const WS_Colour& colour, bool bToOverlayLayer, bool bRecurse) {
  return WS_NodeIcon::RenderWithColour(*this, m_pIconResource, colour, bToOverlayLayer, bRecurse);
}
