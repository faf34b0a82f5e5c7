/*
 * Converts one argument between a function's member and JSON, choosing the C++ type from the type
 * name given at declaration. SaveJSON and LoadJSON test the types in the same order and must stay
 * in step, as a type known to one alone would not survive a save and load. The member is reached
 * through an untyped pointer, so a wrong type name would read or write memory as something it is
 * not. A null pointer or unknown type is reported and returns false.
 */
#include "common/eventsystem/ES_GenericArg.h"

#include <json/json.h>

#include <cstring>
#include <string>

#include "common/eventsystem/XID.h"
#include "qeb/xbase/QebAssert.h"

namespace ES_GenericArgValues {

constexpr const char* kSourceFile = "ES_Avatars";
// Member names in the order of the floats; saved vectors depend on both.
constexpr const char* kAxes[4] = {"x", "y", "z", "w"};

// The float count of a vector type name; 0 for any other name.
uint32_t VectorWidth(const char* pszType) {
  if (std::strcmp(pszType, "XVector2f") == 0) return 2;
  if (std::strcmp(pszType, "XVector3f") == 0) return 3;
  if (std::strcmp(pszType, "XVector4f") == 0) return 4;
  return 0;
}

bool Is(const XString& strType, const char* pszName) { return std::strcmp(strType.c_str(), pszName) == 0; }

// The text as the files give it back once written: bytes that are no UTF-8
// come back as replacement characters (three bytes each), so a text is held
// in that form from the start and reads back as itself.
std::string AsWrittenText(const std::string& strText) {
  bool bAscii = true;
  // Bytes below 0x80 are complete UTF-8 characters, so such a text needs no round trip.
  for (const char c : strText) bAscii = bAscii && static_cast<unsigned char>(c) < 0x80u;
  if (bAscii) return strText;
  Json::Value back;
  if (!Json::Reader().parse(Json::FastWriter().write(Json::Value(strText)), back, false) || !back.isString())
    return std::string();
  return back.asString();
}

}  // namespace ES_GenericArgValues

ES_GenericArg::ES_GenericArg(const char* pszName, const char* pszType, void* pValue, bool bIsEnum, uint32_t uSize)
    : m_Name(pszName), m_Type(pszType), m_pValue(pValue), m_bIsEnum(bIsEnum), m_Size(uSize) {}

bool ES_GenericArg::SaveJSON(Json::Value& v) const {
  using namespace ES_GenericArgValues;
  Json::Value& o = v["ES_GenericArg"];
  o["m_Name"] = m_Name.c_str();
  o["m_Type"] = m_Type.c_str();
  o["m_bIsEnum"] = m_bIsEnum;
  o["m_Size"] = static_cast<Json::UInt>(m_Size);
  // By now the description is written, so the entry exists without a "value".
  if (!m_pValue) {
    QebAssertFailed(kSourceFile, __LINE__, "0 && \"NOT IMPLEMENTED\"");
    return false;
  }
  // Tested before the type name, so an enum may carry any name but must occupy 32 bits.
  if (m_bIsEnum) {
    o["value"] = *static_cast<const int32_t*>(m_pValue);
  } else if (Is(m_Type, "float32")) {
    o["value"] = static_cast<double>(*static_cast<const float*>(m_pValue));
  } else if (const uint32_t uWidth = VectorWidth(m_Type.c_str()); uWidth != 0) {
    // Treats the vector as consecutive floats: an XVector3f gives pfValues[0] to pfValues[2] as x,
    // y and z.
    const float* pfValues = static_cast<const float*>(m_pValue);
    Json::Value vector(Json::objectValue);
    for (uint32_t i = 0; i < uWidth; ++i) vector[kAxes[i]] = static_cast<double>(pfValues[i]);
    o["value"] = vector;
  } else if (Is(m_Type, "bool")) {
    o["value"] = *static_cast<const bool*>(m_pValue);
  } else if (Is(m_Type, "uint32") || Is(m_Type, "RTMessageIndex")) {
    o["value"] = static_cast<Json::UInt>(*static_cast<const uint32_t*>(m_pValue));
  } else if (Is(m_Type, "XID")) {
    o["value"] = static_cast<Json::UInt>(static_cast<const XID*>(m_pValue)->ToU32());
  } else if (Is(m_Type, "int32")) {
    o["value"] = *static_cast<const int32_t*>(m_pValue);
  } else if (Is(m_Type, "XString")) {
    o["value"] = static_cast<const XString*>(m_pValue)->c_str();
  } else {
    QebAssertFailed(kSourceFile, __LINE__, "0 && \"NOT IMPLEMENTED\"");
    return false;
  }
  return true;
}

bool ES_GenericArg::LoadJSON(const ES_JsonDocument::Node& v) {
  using namespace ES_GenericArgValues;
  const ES_JsonDocument::Node& o = v.GetMember("ES_GenericArg");
  // A mismatch is reported yet the value is loaded all the same; ES_BaseFunction matches name and
  // type before calling.
  if (o.GetMember("m_Name").AsStringView() != m_Name.c_str()) QebAssertFailed(kSourceFile, __LINE__, "name == m_Name");
  if (o.GetMember("m_Type").AsStringView() != m_Type.c_str()) QebAssertFailed(kSourceFile, __LINE__, "type == m_Type");
  // When the value is absent, the fallbacks below put 0, false or empty text in the member,
  // replacing its default.
  const ES_JsonDocument::Node& value = o.GetMember("value");
  if (!m_pValue) {
    QebAssertFailed(kSourceFile, __LINE__, "0 && \"NOT IMPLEMENTED\"");
    return false;
  }
  if (m_bIsEnum) {
    *static_cast<int32_t*>(m_pValue) = value.AsI32(0);
  } else if (Is(m_Type, "float32")) {
    *static_cast<float*>(m_pValue) = value.AsFloat(0.0f);
  } else if (const uint32_t uWidth = VectorWidth(m_Type.c_str()); uWidth != 0) {
    float* pfValues = static_cast<float*>(m_pValue);
    for (uint32_t i = 0; i < uWidth; ++i) pfValues[i] = value.GetMember(kAxes[i]).AsFloat(0.0f);
  } else if (Is(m_Type, "bool")) {
    *static_cast<bool*>(m_pValue) = value.AsBool(false);
  } else if (Is(m_Type, "uint32") || Is(m_Type, "RTMessageIndex")) {
    *static_cast<uint32_t*>(m_pValue) = value.AsU32(0);
  } else if (Is(m_Type, "XID")) {
    // Read signed and stored as the 32 bits.
    *static_cast<XID*>(m_pValue) = XID::FromU32(static_cast<uint32_t>(value.AsI32(0)));
  } else if (Is(m_Type, "int32")) {
    *static_cast<int32_t*>(m_pValue) = value.AsI32(0);
  } else if (Is(m_Type, "XString")) {
    // Converted before the length test, as replacement characters can make the text longer.
    std::string strText = ES_GenericArgValues::AsWrittenText(value.AsString(""));
    // A level's texts are names and short messages: a longer one is cut,
    // never inside a character.
    if (strText.size() > kMaxTextBytes) {
      // strText[uCut] is the first byte to go. UTF-8 continuation bytes have the form 10xxxxxx, so
      // stepping back over them finds a character's start: if a three-byte one begins at
      // kMaxTextBytes - 1, uCut moves back by one and the whole character is dropped.
      size_t uCut = kMaxTextBytes;
      while (uCut > 0 && (static_cast<unsigned char>(strText[uCut]) & 0xC0u) == 0x80u) --uCut;
      strText.resize(uCut);
    }
    *static_cast<XString*>(m_pValue) = strText.c_str();
  } else {
    QebAssertFailed(kSourceFile, __LINE__, "0 && \"NOT IMPLEMENTED\"");
    return false;
  }
  return true;
}
