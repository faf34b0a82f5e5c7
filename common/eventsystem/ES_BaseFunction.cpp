/*
 * Keeps a script function's arguments as descriptors over its own members and moves them to and
 * from JSON. A derived constructor fills m_Args through AddArg and sets m_Name; writing and
 * reading then walk that list under a member called m_Name, so the name must be set before either.
 * Both return true even when an entry could not be handled, with problems reported by assertion.
 */
#include "common/eventsystem/ES_BaseFunction.h"

#include <json/json.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "qeb/xbase/QebAssert.h"

namespace ES_BaseFunctionFiles {
constexpr const char* kSourceFile = "ES_Avatars";
}

ES_BaseFunction::ES_BaseFunction() = default;

ES_BaseFunction::~ES_BaseFunction() = default;

// pValue is kept as a bare pointer, so it must stay valid as long as this function; the type name,
// not uSize, later decides how it is read.
void ES_BaseFunction::AddArg(const char* pszName, const char* pszType, void* pValue, bool bIsEnum, uint32_t uSize) {
  m_Args.emplace_back(pszName, pszType, pValue, bIsEnum, uSize);
}

bool ES_BaseFunction::SerialiserOut(Json::Value& v) const {
  Json::Value& r = v[m_Name.c_str()];
  r["MetaDataCount"] = static_cast<Json::Int>(m_Args.size());
  char szKey[32];
  for (size_t i = 0; i < m_Args.size(); ++i) {
    std::snprintf(szKey, sizeof(szKey), "MetaData[%d]", static_cast<int32_t>(i));
    m_Args[i].SaveJSON(r[szKey]);
  }
  return true;
}

bool ES_BaseFunction::SerialiserIn(const Json::Value& v) {
  ES_JsonDocument document;
  document.Assign(v);
  return SerialiserIn(document.GetRoot());
}

bool ES_BaseFunction::SerialiserIn(const ES_JsonDocument::Node& v) {
  using ES_BaseFunctionFiles::kSourceFile;
  const ES_JsonDocument::Node& r = v.GetMember(m_Name.c_str());
  uint32_t uCount = r.GetMember("MetaDataCount").AsU32(0);
  // Reported but not fatal: the count falls back to 0, so the loop is skipped and the arguments
  // keep their defaults.
  if (r.IsNull()) QebAssertFailed(kSourceFile, __LINE__, "!myRoot.isNull( )");
  // A hostile count must not spin the reader.
  uCount = std::min(uCount, kMaxMetaData);
  const std::vector<const ES_JsonDocument::Node*> metaData = r.GetIndexedMembers("MetaData", uCount);
  for (uint32_t i = 0; i < uCount; ++i) {
    const ES_JsonDocument::Node& m = *metaData[i];
    if (m.IsNull()) QebAssertFailed(kSourceFile, __LINE__, "!metaDataRoot.isNull( )");
    const ES_JsonDocument::Node& arg = m.GetMember("ES_GenericArg");
    const std::string_view name = arg.GetMember("m_Name").AsStringView();
    const std::string_view type = arg.GetMember("m_Type").AsStringView();
    if (name.empty()) QebAssertFailed(kSourceFile, __LINE__, "nameToLoad!=\"\"");
    if (type.empty()) QebAssertFailed(kSourceFile, __LINE__, "typeToLoad!=\"\"");
    // By name and type, not by position: arguments added later keep their
    // defaults, entries of arguments that went are ignored.
    for (ES_GenericArg& rArg : m_Args) {
      if (name == rArg.GetName().c_str() && type == rArg.GetTypeName().c_str()) {
        // Gets m rather than arg because LoadJSON looks up "ES_GenericArg" itself.
        rArg.LoadJSON(m);
        break;
      }
    }
  }
  return true;
}
