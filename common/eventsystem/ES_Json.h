// Readers of JSON members that never throw: the event-system files come
// from outside, and a member of the wrong JSON type (a string where a count
// belongs, an array where an object belongs) reads as the default instead
// of raising the JSON library's exception.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Json {
class Value;
}

namespace ES_Json {

// The member of an object; the null value for a missing member or when v is
// not an object.
const Json::Value& Member(const Json::Value& v, const char* pszKey);
// The members of v named "<prefix>[0]" to "<prefix>[uCount - 1]" (the
// index in decimal as "%d" writes it), each the null value where missing or
// when v is not an object: what Member finds for each name, in one walk
// over v's members instead of one search per name.
std::vector<const Json::Value*> IndexedMembers(const Json::Value& v, const char* pszPrefix, uint32_t uCount);
// Integral numbers (and integral reals) in range; anything else is the
// default. A negative number read as unsigned keeps its 32 bits, and an
// unsigned number above the signed range read as signed does too.
uint32_t AsU32(const Json::Value& v, uint32_t uDefault);
int32_t AsI32(const Json::Value& v, int32_t iDefault);
float AsFloat(const Json::Value& v, float fDefault);
bool AsBool(const Json::Value& v, bool bDefault);
std::string AsString(const Json::Value& v, const char* pszDefault);

// Reads the text [pBegin, pEnd) as the JSON library's reader does with
// comments allowed and not kept: the same verdict and, when it reads, the
// same value. Plain text (objects, arrays, strings without escapes, whole
// numbers of up to 18 digits, literals) is read here, straight into the
// values; anything else is handed to the library's reader from the start.
// Throws what that reader throws (nesting beyond its limit). On failure the
// reader's messages go to strErrors.
bool ParseText(const char* pBegin, const char* pEnd, Json::Value& root, std::string& strErrors);

// Member names read once and shared: the values ParseText gives with a
// name table refer to its names instead of holding copies (each name of an
// object is otherwise copied twice and freed once by the library). The
// table must outlive the values and every copy of them; a name holding a
// NUL byte is copied as usual.
class NameTable {
 public:
  NameTable();
  ~NameTable();
  NameTable(const NameTable&) = delete;
  NameTable& operator=(const NameTable&) = delete;
  // The name's shared copy, NUL-terminated.
  const char* Intern(const char* pBegin, const char* pEnd);

 private:
  struct Names;
  std::unique_ptr<Names> m_pNames;
};
bool ParseText(const char* pBegin, const char* pEnd, Json::Value& root, std::string& strErrors, NameTable& names);

}  // namespace ES_Json
