/*
 * Implements the two kinds of random group provider: one without groups, whose accessors assert
 * and hand back a placeholder, and one with a real list and a chosen index. The index is either -1
 * or a position in the list, and the code that resizes or picks keeps it so. Groups are read from
 * and written to JSON as a count followed by numbered nodes.
 */
#include "common/worldsystem/WS_IRandomInformationProvider.h"

#include <cstdio>

#include "common/worldsystem/WS_Json.h"
#include "common/worldsystem/WS_RandomTable.h"
#include "qeb/xbase/QebAssert.h"

const WS_RandomResourceDef& WS_NoRandomGroups::GetCurrentRandomGroup() const {
  QEB_ASSERT(0 && "Not implemented yet");
  return m_PlaceholderRandomGroup;
}

const WS_RandomResourceDef& WS_NoRandomGroups::GetRandomGroup(uint32_t /*uIndex*/) const {
  QEB_ASSERT(0 && "Not implemented yet");
  return m_PlaceholderRandomGroup;
}

// The caller gets the same placeholder the const getters return, so a value written through this
// reference shows up in later reads.
WS_RandomResourceDef& WS_NoRandomGroups::GetRandomGroup(uint32_t /*uIndex*/) {
  QEB_ASSERT(0 && "Not implemented yet");
  return m_PlaceholderRandomGroup;
}

void WS_NoRandomGroups::SetNumberOfRandomGroups(uint32_t /*uCount*/) { QEB_ASSERT(0 && "Not implemented yet"); }

void WS_NoRandomGroups::SetRandomGroupFilename(uint32_t /*uIndex*/, const char* /*pszFilename*/) {
  QEB_ASSERT(0 && "Not implemented yet");
}

void WS_RandomGroups::PickRandomGroup() {
  // With no groups the pick takes no value from the random table, so the table's sequence does not
  // advance. The return also keeps the modulo below from dividing by zero.
  if (m_RandomGroups.empty()) {
    m_CurrentRandomGroupIndex = -1;
    return;
  }
  WS_RandomTable* pTable = WS_RandomTable::GetInstance();
  const uint32_t uValue = pTable ? pTable->Next() : 0u;
  // A table value of 7 with 3 groups picks index 1. Without a table the value is 0, which picks
  // the first group.
  m_CurrentRandomGroupIndex = static_cast<int32_t>(uValue % static_cast<uint32_t>(m_RandomGroups.size()));
}

const WS_RandomResourceDef& WS_RandomGroups::GetCurrentRandomGroup() const {
  // The index is -1 until a pick succeeds, so callers ask HasCurrentRandomGroup first. Otherwise
  // the assert reports it and the spare record is returned.
  const bool bValid = m_CurrentRandomGroupIndex >= 0 &&
                      m_CurrentRandomGroupIndex < static_cast<int32_t>(m_RandomGroups.size());
  QEB_ASSERT(bValid && "m_CurrentRandomGroupIndex < (int32)m_RandomGroups.size()");
  return bValid ? m_RandomGroups[static_cast<size_t>(m_CurrentRandomGroupIndex)] : m_Missing;
}

const WS_RandomResourceDef& WS_RandomGroups::GetRandomGroup(uint32_t uIndex) const {
  QEB_ASSERT(uIndex < m_RandomGroups.size() && "index < m_RandomGroups.size()");
  return uIndex < m_RandomGroups.size() ? m_RandomGroups[uIndex] : m_Missing;
}

WS_RandomResourceDef& WS_RandomGroups::GetRandomGroup(uint32_t uIndex) {
  QEB_ASSERT(uIndex < m_RandomGroups.size() && "index < m_RandomGroups.size()");
  if (uIndex < m_RandomGroups.size()) return m_RandomGroups[uIndex];
  // A caller that writes past the end writes into a record of its own.
  m_Missing = WS_RandomResourceDef();
  return m_Missing;
}

void WS_RandomGroups::SetNumberOfRandomGroups(uint32_t uCount) {
  // Groups below the new count keep their contents, and added ones start with default values.
  // Resizing can move the records, so references taken from GetRandomGroup must not be kept across
  // this call.
  m_RandomGroups.resize(uCount < kMaxGroups ? uCount : kMaxGroups);
  // A choice that still fits survives: index 2 stays when 5 groups become 3, but becomes -1 when
  // they become 2.
  if (m_CurrentRandomGroupIndex >= static_cast<int32_t>(m_RandomGroups.size())) m_CurrentRandomGroupIndex = -1;
}

void WS_RandomGroups::SetRandomGroupFilename(uint32_t uIndex, const char* pszFilename) {
  if (uIndex >= m_RandomGroups.size()) {
    QEB_ASSERT(0 && "index < m_RandomGroups.size()");
    return;
  }
  m_RandomGroups[uIndex].m_Filename = pszFilename ? pszFilename : "";
}

void WS_RandomGroups::CopyGroupsFrom(const WS_RandomGroups& other) {
  // Index and list are copied together, so the index stays valid for the new list.
  m_CurrentRandomGroupIndex = other.m_CurrentRandomGroupIndex;
  m_RandomGroups = other.m_RandomGroups;
}

void WS_RandomGroups::ReadGroups(const Json::Value& kind) {
  // The count is held to kMaxGroups: a file cannot ask for more. Groups the
  // file names no object for read "NoName".
  SetNumberOfRandomGroups(WS_Json::GetUInt(kind, "NumberOfRandomGroups", 0));
  char szKey[32];
  for (uint32_t i = 0; i < m_RandomGroups.size(); ++i) {
    std::snprintf(szKey, sizeof(szKey), "Node_[%u]", i);
    // Member yields a null value for a missing key, so the two lookups chain without checks and
    // the name falls back to the default.
    const Json::Value& def = WS_Json::Member(WS_Json::Member(kind, szKey), "RandomResourceDef");
    m_RandomGroups[i].m_Filename = WS_Json::GetString(def, "m_Filename", "NoName");
  }
}

void WS_RandomGroups::WriteGroups(Json::Value& kind) const {
  // The keys must match those ReadGroups builds, "Node_[0]" onwards. Spawn weights and the chosen
  // index are left out.
  kind["NumberOfRandomGroups"] = static_cast<int32_t>(m_RandomGroups.size());
  char szKey[32];
  for (uint32_t i = 0; i < m_RandomGroups.size(); ++i) {
    std::snprintf(szKey, sizeof(szKey), "Node_[%u]", i);
    Json::Value group(Json::objectValue);
    group["RandomResourceDef"]["m_Filename"] = m_RandomGroups[i].m_Filename.c_str();
    kind[szKey] = group;
  }
}
