// Reads arbitrary bytes as event-system text into our tree and with the
// JSON library's reader: both give the same verdict, the same value when
// they read and the same messages when they refuse, and both throw or
// neither does. The library's value copied into a tree gives it back, and
// over the whole tree every member lookup and number reader answers what
// the library's value answers.
#include <json/json.h>

#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>

#include "common/eventsystem/ES_JsonDocument.h"

namespace {

void Check(bool bHolds) {
  if (!bHolds) std::abort();
}

// Floats compared as bits would split -0 from 0; both are read the same.
void CheckReaders(const ES_JsonDocument::Node& node, const Json::Value& v) {
  Check(node.AsU32(77u) == (v.isUInt() ? v.asUInt() : v.isInt() ? static_cast<uint32_t>(v.asInt()) : 77u));
  Check(node.AsI32(-77) == (v.isInt() ? v.asInt() : v.isUInt() ? static_cast<int32_t>(v.asUInt()) : -77));
  const double d = v.isDouble() ? v.asDouble() : 0.0;
  const bool bFloat = v.isDouble() && d >= -static_cast<double>(FLT_MAX) && d <= static_cast<double>(FLT_MAX);
  Check(node.AsFloat(7.5f) == (bFloat ? static_cast<float>(d) : 7.5f));
  Check(node.AsBool(true) == (v.isBool() ? v.asBool() : v.isDouble() ? d != 0.0 : true));
  Check(node.AsString("none") == (v.isString() ? v.asString() : std::string("none")));
  Check(node.IsNull() == v.isNull());
  if (v.isObject()) {
    uint32_t uIndexed = 0;
    for (auto it = v.begin(); it != v.end(); ++it) {
      const char* pEnd = nullptr;
      const char* pName = it.memberName(&pEnd);
      const ES_JsonDocument::Node& member =
          node.GetMember(std::string_view(pName, static_cast<size_t>(pEnd - pName)));
      Check(!member.IsNull() || it->isNull());
      CheckReaders(member, *it);
      if (std::string_view(pName, static_cast<size_t>(pEnd - pName)).substr(0, 1) == "[") ++uIndexed;
    }
    // The indexed form with an empty prefix: "[0]", "[1]" and so on.
    const uint32_t uCount = uIndexed + 2;
    const std::vector<const ES_JsonDocument::Node*> members = node.GetIndexedMembers("", uCount);
    for (uint32_t i = 0; i < uCount; ++i) Check(members[i] == &node.GetMember("[" + std::to_string(i) + "]"));
  } else if (v.isArray()) {
    Check(node.GetCount() == v.size());
    Json::ArrayIndex i = 0;
    for (const ES_JsonDocument::Member& element : node) CheckReaders(element.GetValue(), v[i++]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > 1u << 20) return 0;
  const char* pBegin = reinterpret_cast<const char*>(pData);
  const char* pEnd = pBegin + uSize;
  Json::Value library;
  Json::Reader reader;
  bool bLibrary = false;
  bool bLibraryThrew = false;
  try {
    bLibrary = reader.parse(pBegin, pEnd, library, false);
  } catch (const std::exception&) {
    bLibraryThrew = true;
  }
  ES_JsonDocument ours;
  std::string strErrors;
  bool bOurs = false;
  bool bOursThrew = false;
  try {
    bOurs = ours.Parse(pBegin, pEnd, strErrors);
  } catch (const std::exception&) {
    bOursThrew = true;
  }
  Check(bOursThrew == bLibraryThrew);
  if (bLibraryThrew) return 0;
  Check(bOurs == bLibrary);
  if (!bLibrary) {
    Check(strErrors == reader.getFormattedErrorMessages());
    Check(ours.GetRoot().IsNull());
    return 0;
  }
  Json::Value back;
  ES_JsonDocument::ToValue(ours.GetRoot(), back);
  Check(back.type() == library.type() && back == library);
  CheckReaders(ours.GetRoot(), library);
  ES_JsonDocument copy;
  copy.Assign(library);
  Json::Value copied;
  ES_JsonDocument::ToValue(copy.GetRoot(), copied);
  Check(copied == library);
  CheckReaders(copy.GetRoot(), library);
  return 0;
}
