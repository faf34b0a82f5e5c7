/*
 * Gives random marker nodes their shared copy, reset, load, save and draw steps. Base data passes
 * through WS_SGNodeBase first, the groups sit under the object keyed by m_pszKind, and WS_NodeIcon
 * does the drawing with m_pIconResource.
 */
#include "common/worldsystem/WS_SGNodeRandomMarker.h"

#include "common/worldsystem/WS_NodeIcon.h"
#include "common/worldsystem/WS_SGNodeRoot.h"

// The kind name, icon number and two flags are not copied: the target's own constructor has fixed
// them.
void WS_SGNodeRandomMarker::AssignMarker(const WS_SGNodeRandomMarker& other) {
  CopyFrom(other);
  m_pIconResource = other.m_pIconResource;
  CopyGroupsFrom(other);
}

void WS_SGNodeRandomMarker::ResetToDefaults() {
  m_pIconResource = nullptr;
  WS_SGNodeBase::ResetToDefaults();
  // The groups stay; the choice goes.
  m_CurrentRandomGroupIndex = -1;
}

bool WS_SGNodeRandomMarker::SerialiserIn(const Json::Value& value) {
  (void)WS_SGNodeBase::SerialiserIn(value);
  // By now the base part has been applied, so false leaves the old groups beside new base values.
  if (!WS_StructuralJson::HasKindObject(value, m_pszKind)) return false;
  ReadGroups(value[m_pszKind]);
  return true;
}

bool WS_SGNodeRandomMarker::SerialiserOut(Json::Value& value) const {
  if (!WS_StructuralJson::WriteKind(*this, value, WS_SGNodeBase::SerialiserOut(value))) return false;
  WriteGroups(value[m_pszKind]);
  return true;
}

bool WS_SGNodeRandomMarker::Render() {
  if (!WS_NodeIcon::IsRandomInformationShown()) return true;
  const bool bDrawn = WS_NodeIcon::Render(*this, m_pIconResource, m_uIcon, m_bSizeFromIcon);
  return m_bAnswerDrawn ? bDrawn : true;
}

bool WS_SGNodeRandomMarker::RenderWithColour(const WS_Colour& colour, bool bToOverlayLayer, bool bRecurse) {
  return WS_NodeIcon::RenderWithColour(*this, m_pIconResource, colour, bToOverlayLayer, bRecurse);
}
