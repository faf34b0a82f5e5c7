/*
 * Reads typed values from JSON objects without throwing on missing or mistyped members, and parses
 * text into a value tree. The typed getters share one rule: an absent key or an unsuitable type
 * gives the caller's default, while an explicit null gives zero, false or an empty string. All
 * lookups go through Find, which never adds a key to the object.
 */
#include "common/worldsystem/WS_Json.h"

#include <json/json.h>

#include <cstring>
#include <exception>
#include <memory>

namespace WS_JsonImpl {
const Json::Value* Find(const Json::Value& object, const char* pszKey) {
  // The type is checked first because the library's find rejects values such as arrays or strings.
  // The returned pointer refers into the object and lasts only as long as that member does.
  if (!pszKey || !object.isObject()) return nullptr;
  return object.find(pszKey, pszKey + std::strlen(pszKey));
}
}  // namespace WS_JsonImpl

namespace WS_Json {

using WS_JsonImpl::Find;

bool GetBool(const Json::Value& object, const char* pszKey, bool bDefault) {
  const Json::Value* p = Find(object, pszKey);
  if (!p) return bDefault;
  if (p->isNull()) return false;
  if (p->isBool() || p->isNumeric()) return p->asBool();
  return bDefault;
}

int32_t GetInt(const Json::Value& object, const char* pszKey, int32_t iDefault) {
  const Json::Value* p = Find(object, pszKey);
  if (!p) return iDefault;
  if (p->isNull()) return 0;
  // isInt also accepts a real number that is whole and in range: 3.0 reads as 3, while 3.5 or a
  // value too large for 32 bits gives the default.
  if (p->isInt() || p->isBool()) return p->asInt();
  return iDefault;
}

uint32_t GetUInt(const Json::Value& object, const char* pszKey, uint32_t uDefault) {
  const Json::Value* p = Find(object, pszKey);
  if (!p) return uDefault;
  if (p->isNull()) return 0;
  // A negative number fails this test and gives the default instead of wrapping to a large count.
  if (p->isUInt() || p->isBool()) return p->asUInt();
  return uDefault;
}

float GetFloat(const Json::Value& object, const char* pszKey, float fDefault) {
  const Json::Value* p = Find(object, pszKey);
  if (!p) return fDefault;
  if (p->isNull()) return 0.0f;
  if (p->isBool() || p->isNumeric()) return p->asFloat();
  return fDefault;
}

const char* GetString(const Json::Value& object, const char* pszKey, const char* pszDefault) {
  const Json::Value* p = Find(object, pszKey);
  if (!p) return pszDefault;
  if (p->isNull()) return "";
  // The text belongs to the JSON value, so the pointer must not be used after that value is
  // changed or destroyed.
  if (p->isString()) return p->asCString();
  return pszDefault;
}

const Json::Value& Member(const Json::Value& object, const char* pszKey) {
  // One shared null value stands in for every missing member. It is not an object, so a further
  // lookup in it also finds nothing.
  static const Json::Value s_Null;
  const Json::Value* p = Find(object, pszKey);
  return p ? *p : s_Null;
}

bool Has(const Json::Value& object, const char* pszKey) {
  const Json::Value* p = Find(object, pszKey);
  // A null member counts as absent here, although the getters read it as zero rather than as the
  // default.
  return p && !p->isNull();
}

double GetDouble(const Json::Value& object, const char* pszKey, double dDefault) {
  const Json::Value* p = Find(object, pszKey);
  if (!p) return dDefault;
  if (p->isNull()) return 0.0;
  if (p->isNumeric() || p->isBool()) return p->asDouble();
  return dDefault;
}

bool Parse(const char* pText, size_t uSize, Json::Value& out, std::string* pstrErrors) {
  // Null text returns at once, leaving both the output value and the error string untouched.
  if (!pText) return false;
  Json::CharReaderBuilder builder;
  builder["collectComments"] = true;
  builder["allowComments"] = true;
  // Far below the reader's own recursion so that a hostile text ends in a
  // parse error, never in a deep stack.
  builder["stackLimit"] = 256;
  std::string strErrors;
  bool bParsed = false;
  try {
    std::unique_ptr<Json::CharReader> pReader(builder.newCharReader());
    bParsed = pReader->parse(pText, pText + uSize, &out, &strErrors);
  } catch (const std::exception& e) {
    strErrors = e.what();
    bParsed = false;
  }
  // A failed parse may have filled part of the tree, so the output is reset to null.
  if (!bParsed) out = Json::Value();
  if (pstrErrors) *pstrErrors = strErrors;
  return bParsed;
}

}  // namespace WS_Json
