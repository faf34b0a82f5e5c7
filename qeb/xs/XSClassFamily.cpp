/*
 * Turns the static field tables of scene classes into registered field descriptors. The spec
 * modifiers take a spec by value and return the altered copy, so they can be nested while a table
 * is being built. XSRegisterFields then copies the finished specs into the caller's declaration
 * array and creates the descriptors from it. Version attributes and reference types live in
 * function-local statics, because specs and declarations keep bare pointers to them.
 */
#include "qeb/xs/XSClassFamily.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace XSClassFamily {

constexpr uint32_t kMaxVersion = 16;
constexpr const char* kVersionText[kMaxVersion] = {"0", "1", "2",  "3",  "4",  "5",  "6",  "7",
                                                   "8", "9", "10", "11", "12", "13", "14", "15"};

// Each list ends with a null pair. Schema and Obsolete entries of one version share a parameter
// list: for 3, both point at aParams[3], holding "3" and "FromVersion". These pointers lead into
// the object itself, so a copy would still refer to the original.
struct VersionAttributes {
  XFieldAttributeParam aParams[kMaxVersion][2];
  XFieldAttribute aSchema[kMaxVersion][2];
  XFieldAttribute aObsolete[kMaxVersion][2];
  VersionAttributes() {
    for (uint32_t v = 0; v < kMaxVersion; ++v) {
      aParams[v][0] = {kVersionText[v], "FromVersion"};
      aParams[v][1] = {nullptr, nullptr};
      aSchema[v][0] = {"Schema", aParams[v]};
      aSchema[v][1] = {nullptr, nullptr};
      aObsolete[v][0] = {"Obsolete", aParams[v]};
      aObsolete[v][1] = {nullptr, nullptr};
    }
  }
};

const VersionAttributes& Attributes() {
  static const VersionAttributes s_Attributes;
  return s_Attributes;
}

}  // namespace XSClassFamily

void XSReportNullValue() { QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, "pValue != 0"); }

XSFieldSpec XSWithSetter(XSFieldSpec spec, XFieldSetter pfnSet) {
  spec.pfnSet = pfnSet;
  return spec;
}

XSFieldSpec XSWithDefault(XSFieldSpec spec, uint64_t uDefault) {
  spec.uDefault = uDefault;
  return spec;
}

XSFieldSpec XSFromVersion(XSFieldSpec spec, uint32_t uVersion) {
  QEB_ASSERT(uVersion < XSClassFamily::kMaxVersion);
  // A version of 16 or more leaves the spec's attributes as they were.
  if (uVersion < XSClassFamily::kMaxVersion) spec.pAttributes = XSClassFamily::Attributes().aSchema[uVersion];
  return spec;
}

XSFieldSpec XSObsoleteFrom(XSFieldSpec spec, uint32_t uVersion) {
  QEB_ASSERT(uVersion < XSClassFamily::kMaxVersion);
  if (uVersion < XSClassFamily::kMaxVersion) spec.pAttributes = XSClassFamily::Attributes().aObsolete[uVersion];
  return spec;
}

const XFieldTypeData* XSRefType(const char* pszClassName) {
  // Interned by name: the declarations keep the pointer for the whole run.
  static std::mutex s_Mutex;
  static std::map<std::string, std::unique_ptr<XFieldTypeData>> s_Types;
  const std::lock_guard<std::mutex> lock(s_Mutex);
  std::unique_ptr<XFieldTypeData>& rSlot = s_Types[pszClassName];
  if (!rSlot) {
    // The type data borrows the map key's text, not the caller's string; map nodes never move, so
    // later insertions leave it valid.
    auto it = s_Types.find(pszClassName);
    rSlot = std::make_unique<XFieldTypeData>(XFieldTypeData{it->first.c_str(), 0, nullptr});
  }
  return rSlot.get();
}

HRESULT XSRegisterFields(QebClass* pClass, const XSFieldSpec* pSpecs, XFieldDeclaration* pDecls, uint32_t uCount,
                         bool* pbFilled) {
  auto* pCtrClass = static_cast<XContainerClass*>(pClass);
  if (!*pbFilled) {
    *pbFilled = true;
    // The base chain is initialised first, so its complete list is known.
    QebClass* pBase = pClass->GetBaseClass();
    const uint32_t uFirst =
        (pBase != nullptr && pBase != pClass) ? static_cast<XContainerClass*>(pBase)->GetFieldListSize() : 0;
    for (uint32_t i = 0; i < uCount; ++i) {
      const XSFieldSpec& s = pSpecs[i];
      XFieldDeclaration d{};
      d.pszName = s.pszName;
      d.uOffset = s.uOffset;
      // Numbering continues after the base chain: with 5 base fields, the entry at i = 2 gets 7.
      d.uIndex = static_cast<uint8_t>(uFirst + i);
      d.uFlags = static_cast<uint8_t>(s.uFlags | kFieldDeclared);
      d.pType = s.pType;
      d.pTypeData = s.pTypeData;
      d.pAttributes = s.pAttributes;
      d.pfnSet = s.pfnSet;
      d.uDefault = s.uDefault;
      pDecls[i] = d;
    }
  }
  // Runs on every call, even when the declarations were filled earlier.
  for (uint32_t i = 0; i < uCount; ++i) pSpecs[i].pfnCreate(pCtrClass, &pDecls[i]);
  return XContainerClass::RegisterFields(pClass);
}

void QebTraceSourceLocation(const char*, int32_t) {}
