/*
 * Stores a depth and a collision switch on top of the base node, reads and writes them as JSON,
 * and leaves drawing to WS_NodeIcon. A new value field has to be added to Clone, Assign, the reset
 * and both serialisers, because each of them handles the fields one by one.
 */
#include "common/worldsystem/WS_SGNodeLayer.h"

#include <json/json.h>

#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WS_Json.h"
#include "common/worldsystem/WS_NodeIcon.h"

WS_SGNodeLayer::WS_SGNodeLayer() { WS_SGNodeLayer::ResetToDefaults(); }

XIDBase* WS_SGNodeLayer::Clone() const {
  auto* pNode = new WS_SGNodeLayer();
  pNode->CopyFrom(*this);
  pNode->m_pIconResource = m_pIconResource;
  pNode->m_DepthLevel = m_DepthLevel;
  pNode->m_bCollidable = m_bCollidable;
  return pNode;
}

void WS_SGNodeLayer::Assign(const WS_SGNodeLayer& other) {
  if (&other == this) return;
  CopyFrom(other);
  m_pIconResource = other.m_pIconResource;
  m_DepthLevel = other.m_DepthLevel;
  m_bCollidable = other.m_bCollidable;
}

void WS_SGNodeLayer::ResetToDefaults() {
  m_pIconResource = nullptr;
  WS_SGNodeBase::ResetToDefaults();
  m_DepthLevel = 0.0f;
  m_bCollidable = false;
}

bool WS_SGNodeLayer::SerialiserIn(const Json::Value& value) {
  if (!WS_SGNodeBase::SerialiserIn(value)) return false;
  const Json::Value& layer = WS_Json::Member(value, "WS_SGNodeLayer");
  // By now the base part has been read, while depth and collision still hold their former values.
  if (layer.isNull()) return false;
  // A missing member is not an error: depth falls back to 0 and collision to off.
  m_DepthLevel = WS_Json::GetFloat(layer, "m_DepthLevel", 0.0f);
  m_bCollidable = WS_Json::GetBool(layer, "m_bCollidable", false);
  return true;
}

bool WS_SGNodeLayer::SerialiserOut(Json::Value& value) const {
  // When the base part fails, the layer object is not added to the value.
  if (!WS_SGNodeBase::SerialiserOut(value)) {
    WSRM_InternalWarn("Problem Saving out [%s][%d]", GetName(), static_cast<int>(m_ID.Index));
    return false;
  }
  // Indexing a JSON object by a missing name creates the member, so no separate step is needed to
  // add it.
  Json::Value& layer = value["WS_SGNodeLayer"];
  layer["m_DepthLevel"] = static_cast<double>(m_DepthLevel);
  layer["m_bCollidable"] = m_bCollidable;
  return true;
}

bool WS_SGNodeLayer::Render() { return WS_NodeIcon::Render(*this, m_pIconResource, WS_NodeIcon::kDefaultIcon, true); }

bool WS_SGNodeLayer::RenderWithColour(const WS_Colour& colour, bool bToOverlayLayer, bool bRecurse) {
  return WS_NodeIcon::RenderWithColour(*this, m_pIconResource, colour, bToOverlayLayer, bRecurse);
}
