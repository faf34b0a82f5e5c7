#include "common/eventsystem/ES_BaseFunction.h"

#include <json/json.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "common/eventsystem/ES_Json.h"
#include "qeb/xbase/QebAssert.h"

namespace ES_BaseFunctionFiles {
constexpr const char* kSourceFile = "ES_Avatars";
}

ES_BaseFunction::ES_BaseFunction() = default;

ES_BaseFunction::~ES_BaseFunction() = default;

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
  using ES_BaseFunctionFiles::kSourceFile;
  const Json::Value& r = ES_Json::Member(v, m_Name.c_str());
  uint32_t uCount = ES_Json::AsU32(ES_Json::Member(r, "MetaDataCount"), 0);
  if (r.isNull()) QebAssertFailed(kSourceFile, __LINE__, "!myRoot.isNull( )");
  // A hostile count must not spin the reader.
  uCount = std::min(uCount, kMaxMetaData);
  const std::vector<const Json::Value*> metaData = ES_Json::IndexedMembers(r, "MetaData", uCount);
  for (uint32_t i = 0; i < uCount; ++i) {
    const Json::Value& m = *metaData[i];
    if (m.isNull()) QebAssertFailed(kSourceFile, __LINE__, "!metaDataRoot.isNull( )");
    const Json::Value& arg = ES_Json::Member(m, "ES_GenericArg");
    const std::string strName = ES_Json::AsString(ES_Json::Member(arg, "m_Name"), "");
    const std::string strType = ES_Json::AsString(ES_Json::Member(arg, "m_Type"), "");
    if (strName.empty()) QebAssertFailed(kSourceFile, __LINE__, "nameToLoad!=\"\"");
    if (strType.empty()) QebAssertFailed(kSourceFile, __LINE__, "typeToLoad!=\"\"");
    // By name and type, not by position: arguments added later keep their
    // defaults, entries of arguments that went are ignored.
    for (ES_GenericArg& rArg : m_Args) {
      if (strName == rArg.GetName().c_str() && strType == rArg.GetTypeName().c_str()) {
        rArg.LoadJSON(m);
        break;
      }
    }
  }
  return true;
}
