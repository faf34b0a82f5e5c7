#include "common/eventsystem/ES_Json.h"

#include <json/json.h>

#include <cfloat>

namespace ES_Json {

const Json::Value& Member(const Json::Value& v, const char* pszKey) {
  if (!v.isObject()) return Json::Value::nullSingleton();
  return v[pszKey];
}

uint32_t AsU32(const Json::Value& v, uint32_t uDefault) {
  if (v.isUInt()) return v.asUInt();
  if (v.isInt()) return static_cast<uint32_t>(v.asInt());
  return uDefault;
}

int32_t AsI32(const Json::Value& v, int32_t iDefault) {
  if (v.isInt()) return v.asInt();
  if (v.isUInt()) return static_cast<int32_t>(v.asUInt());
  return iDefault;
}

float AsFloat(const Json::Value& v, float fDefault) {
  if (!v.isDouble()) return fDefault;
  const double d = v.asDouble();
  // Beyond the float range the conversion is undefined: such a value is
  // malformed here.
  if (!(d >= -static_cast<double>(FLT_MAX) && d <= static_cast<double>(FLT_MAX))) return fDefault;
  return static_cast<float>(d);
}

bool AsBool(const Json::Value& v, bool bDefault) {
  if (v.isBool()) return v.asBool();
  if (v.isDouble()) return v.asDouble() != 0.0;
  return bDefault;
}

std::string AsString(const Json::Value& v, const char* pszDefault) {
  return v.isString() ? v.asString() : std::string(pszDefault);
}

}  // namespace ES_Json
