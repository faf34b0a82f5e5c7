// Typed reads of JSON members for the world system's readers: a missing
// member gives the caller's default, a null member reads as 0, false or
// the empty text, and a member of a kind that does not convert gives the
// default. None of them throws, whatever the file holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Json {
class Value;
}

namespace WS_Json {
bool GetBool(const Json::Value& object, const char* pszKey, bool bDefault);
int32_t GetInt(const Json::Value& object, const char* pszKey, int32_t iDefault);
uint32_t GetUInt(const Json::Value& object, const char* pszKey, uint32_t uDefault);
float GetFloat(const Json::Value& object, const char* pszKey, float fDefault);
const char* GetString(const Json::Value& object, const char* pszKey, const char* pszDefault);
// The member when the value is an object holding it, else a null value.
const Json::Value& Member(const Json::Value& object, const char* pszKey);
// The member when it is present and not null.
bool Has(const Json::Value& object, const char* pszKey);
double GetDouble(const Json::Value& object, const char* pszKey, double dDefault);
// Parses a JSON text (comments allowed) into out; false, with the reader's
// message in *pstrErrors when given, for a text that does not parse,
// nests too deep, or makes the reader throw.
bool Parse(const char* pText, size_t uSize, Json::Value& out, std::string* pstrErrors = nullptr);
}  // namespace WS_Json
