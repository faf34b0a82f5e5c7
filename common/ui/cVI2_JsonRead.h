// Readers of the UI's JSON files that give JsonCpp's defaults (null, 0,
// false) for a missing value and the same default, rather than an
// exception, for a value of the wrong kind or out of range.
#pragma once

#include <json/json.h>

#include <cstdint>
#include <memory>
#include <string>

namespace cVI2_JsonRead {
inline const Json::Value& Member(const Json::Value& v, const char* pszKey) {
  return v.isObject() ? v[pszKey] : Json::Value::nullSingleton();
}
inline float Float(const Json::Value& v) { return v.isNumeric() ? v.asFloat() : 0.0f; }
inline int32_t Int(const Json::Value& v) {
  if (v.isInt()) return v.asInt();
  if (v.isDouble() && v.asDouble() >= -2147483648.0 && v.asDouble() <= 2147483647.0)
    return static_cast<int32_t>(v.asDouble());
  return v.isBool() ? (v.asBool() ? 1 : 0) : 0;
}
inline uint32_t UInt(const Json::Value& v) {
  if (v.isUInt()) return v.asUInt();
  if (v.isInt()) return static_cast<uint32_t>(v.asInt());
  if (v.isDouble() && v.asDouble() >= 0.0 && v.asDouble() <= 4294967295.0) return static_cast<uint32_t>(v.asDouble());
  return v.isBool() ? (v.asBool() ? 1u : 0u) : 0u;
}
// Parses a UI file's text (comments allowed, nesting bounded at 256
// levels): false for text that does not parse, including text nested too
// deep, on which the reader throws rather than answering false.
inline bool Parse(const char* pBegin, const char* pEnd, Json::Value& out, std::string* pErrors = nullptr) {
  Json::CharReaderBuilder builder;
  builder["allowComments"] = true;
  builder["collectComments"] = false;
  builder["stackLimit"] = 256;
  const std::unique_ptr<Json::CharReader> pReader(builder.newCharReader());
  std::string strErrors;
  try {
    if (pReader->parse(pBegin, pEnd, &out, pErrors ? pErrors : &strErrors)) return true;
  } catch (const Json::Exception&) {
  }
  out = Json::Value();
  return false;
}
// Why a file's text is refused, from Parse's errors: "it is not JSON" and
// the reader's first line, which says where ("* Line 3, Column 5").
inline std::string NotJsonReason(const std::string& strErrors) {
  const std::string strWhere = strErrors.substr(0, strErrors.find('\n'));
  return strWhere.empty() ? std::string("it is not JSON") : "it is not JSON: " + strWhere;
}
// Why a parsed file whose top level must be an object is refused.
inline constexpr const char* kNotAnObject = "it is JSON but not an object";
// The kind of a value as a file's reason names it ("a text", "an array").
inline const char* KindName(const Json::Value& v) {
  switch (v.type()) {
    case Json::nullValue:
      return "null";
    case Json::intValue:
    case Json::uintValue:
    case Json::realValue:
      return "a number";
    case Json::stringValue:
      return "a text";
    case Json::booleanValue:
      return "true or false";
    case Json::arrayValue:
      return "an array";
    case Json::objectValue:
      return "an object";
  }
  return "of no known kind";
}
inline bool Bool(const Json::Value& v) { return v.isBool() ? v.asBool() : (v.isNumeric() ? v.asDouble() != 0.0 : false); }
}  // namespace cVI2_JsonRead
