/*
 * Looks up and stores shader sources by language, finds library programs by name, and describes
 * the program classes and their fields to the run-time class system. A program keeps its sources
 * in one reference list, which FindShaderSource and SetShaderSource scan in order, so the first
 * entry of a language is the one that counts. QebNewGlslProgram builds on this: it makes a program
 * and a source, then joins them through SetShaderSource. Versioned fields carry the class version
 * they begin with, up to 6 for XPsProg.
 */
#include "qeb/xs/XPsProg.h"

#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSClassFamily.h"

// Positions in these lists are the enum values, so kPsProgLanguage_GLSL must stay second to read
// as 1; a value added to an enum in the header needs its name at the same place here.
XS_ENUM_TYPE(s_XPsProgLanguageType, "PsProgLanguage", "kPsProgLanguage_Cg", "kPsProgLanguage_GLSL",
             "kPsProgLanguage_PS4", "kPsProgLanguage_XBOne", "kPsProgLanguage_Num")
XS_ENUM_TYPE(s_XPsProgTypeType, "PsProgTypeEnum", "kPsProgType_Frag", "kPsProgType_Vert", "kPsProgType_SkinnedVert",
             "kPsProgType_Geo", "kPsProgType_Export")
XS_ENUM_TYPE(s_XPsProgPrototypeType, "PsShaderPrototypeTypeEnum", "kPsShaderPrototypeType_UnKnown",
             "kPsShaderPrototypeType_Vert_Frag", "kPsShaderPrototypeType_SkinnedVert_Frag",
             "kPsShaderPrototypeType_Export_Geo_Frag")

XPSShaderSource* XPsProg::FindShaderSource(int32_t eLanguage) const {
  QebArray* pList = m_ShaderProgs;
  const auto* pItems = static_cast<const QebInterfaceArray*>(pList)->GetItems();
  for (uint32_t i = 0; i < pList->GetElementCount(); ++i) {
    // Empty slots are allowed in the list and are passed over.
    if (pItems[i] == nullptr) continue;
    // The cast is unchecked and relies on the list holding only XPSShaderSource objects, the
    // element class its field is declared with.
    auto* pSource = static_cast<XPSShaderSource*>(XContainerFromUnknown(pItems[i]));
    if (pSource->m_Language == eLanguage) return pSource;
  }
  return nullptr;
}

void XPsProg::SetShaderSource(int32_t eLanguage, XPSShaderSource* pSource) {
  // A null source is ignored, so this method cannot be used to clear a language.
  if (pSource == nullptr) return;
  const int32_t progLanguage = eLanguage;
  const XPSShaderSource* source = pSource;
  // clang-format off
  QEB_ASSERT(progLanguage==source->GetLanguage());
  // clang-format on
  const uint32_t uOffset = QEB_FIELD_OFFSET(XPsProg, m_ShaderProgs);
  const auto* pItems = static_cast<const QebInterfaceArray*>(m_ShaderProgs)->GetItems();
  for (uint32_t i = 0; i < m_ShaderProgs->GetElementCount(); ++i) {
    if (pItems[i] == nullptr) continue;
    if (static_cast<XPSShaderSource*>(XContainerFromUnknown(pItems[i]))->m_Language == eLanguage) {
      XMFImpl::SetInterface(this, uOffset, static_cast<IXSerializable*>(pSource), i);
      // Returning here leaves any further entries of the same language in the list; they stay
      // hidden behind this first one.
      return;
    }
  }
  // Reached only when no entry has the language, so storing through this method with matching
  // languages keeps at most one source for each.
  XMFImpl::AppendInterface(this, uOffset, static_cast<IXSerializable*>(pSource));
}

// Uses the same marking setter that the SrcFileName field is given below, so a change by this call
// and one through the field act alike.
void XPsProg::SetSrcFileName(const XString& name) { XS_MARKING(XPsProg, XString, m_SrcFileName)(this, &name); }

// Returns the pointer held by the entry without adding a reference; a caller that keeps the
// program must add its own.
XPsProg* XShaderProgLibraryFolder::FindProg(const char* pszName) const {
  if (pszName == nullptr) return nullptr;
  const auto* pItems = static_cast<const QebInterfaceArray*>(m_ProgLibrary)->GetItems();
  for (uint32_t i = 0; i < m_ProgLibrary->GetElementCount(); ++i) {
    if (pItems[i] == nullptr) continue;
    auto* pEntry = static_cast<XShaderProgLibraryReference*>(XContainerFromUnknown(pItems[i]));
    // The first entry with the name decides, even if its program is null, so a null result can
    // mean either no such entry or an entry without a program.
    if (pEntry->m_Name.Compare(pszName) == 0) return pEntry->m_Prog;
  }
  return nullptr;
}

// The default language is given both here and in the member initialiser, and the two have to
// agree.
XS_FIELDS(XPSShaderSource, XS_PRIM(XPSShaderSource, m_Program, "Program", String),
          XS_ENUM(XPSShaderSource, m_Language, "Language", s_XPsProgLanguageType, kPsProgLanguage_Cg))
XS_DEFINE_CONTAINER(XPSShaderSource, XContainer, kCategoryContainer, 0)

XS_FIELDS(XPsProg, XS_OBSOLETE("ShaderProg", XSFStringDescriptor, XBase::StringTypeInfo, 6),
          XSFromVersion(XS_REF_ARRAY(XPsProg, m_ShaderProgs, "ShaderProgs", "XPSShaderSource"), 6),
          XSFromVersion(XS_TRANSIENT(XPsProg, m_ApiHandle, "ApiHandle", Uint32), 4),
          XS_TRANSIENT_BOOL(XPsProg, m_Compiled, "Compiled"),
          XSFromVersion(XSWithSetter(XS_PRIM(XPsProg, m_SrcFileName, "SrcFileName", String),
                                     XS_MARKING(XPsProg, XString, m_SrcFileName)),
                        2),
          XSFromVersion(XS_PRIM(XPsProg, m_InfoFlags, "InfoFlags", Uint32), 5))
XS_DEFINE_CONTAINER(XPsProg, XContainer, kCategoryContainer, 6)

XS_NO_FIELDS(XPsVertProg)
XS_DEFINE_CONTAINER(XPsVertProg, XPsProg, kCategoryContainer, 0)
XS_NO_FIELDS(XPsFragProg)
XS_DEFINE_CONTAINER(XPsFragProg, XPsProg, kCategoryContainer, 0)
XS_NO_FIELDS(XPsGeoProg)
XS_DEFINE_CONTAINER(XPsGeoProg, XPsProg, kCategoryContainer, 0)
XS_NO_FIELDS(XPsExportProg)
XS_DEFINE_CONTAINER(XPsExportProg, XPsProg, kCategoryContainer, 0)
XS_FIELDS(XPsSkinnedVertProg, XS_PRIM(XPsSkinnedVertProg, m_BoneCount, "BoneCount", Uint16))
XS_DEFINE_CONTAINER(XPsSkinnedVertProg, XPsProg, kCategoryContainer, 0)

XS_FIELDS(XPsPreCompiledProg, XS_PRIM_ARRAY(XPsPreCompiledProg, m_Data, "Data", Uint8, 0x09))
XS_DEFINE_CONTAINER(XPsPreCompiledProg, XPsProg, kCategoryContainer, 0)
XS_NO_FIELDS(XPsPreCompiledVertProg)
XS_DEFINE_CONTAINER(XPsPreCompiledVertProg, XPsPreCompiledProg, kCategoryContainer, 0)
XS_NO_FIELDS(XPsPreCompiledFragProg)
XS_DEFINE_CONTAINER(XPsPreCompiledFragProg, XPsPreCompiledProg, kCategoryContainer, 0)
XS_NO_FIELDS(XPsPreCompiledGeoProg)
XS_DEFINE_CONTAINER(XPsPreCompiledGeoProg, XPsPreCompiledProg, kCategoryContainer, 0)
XS_NO_FIELDS(XPsPreCompiledExportProg)
XS_DEFINE_CONTAINER(XPsPreCompiledExportProg, XPsPreCompiledProg, kCategoryContainer, 0)
XS_NO_FIELDS(XPsPreCompiledSkinnedVertProg)
XS_DEFINE_CONTAINER(XPsPreCompiledSkinnedVertProg, XPsPreCompiledProg, kCategoryContainer, 0)

XS_FIELDS(XPsProgReference, XS_PRIM(XPsProgReference, m_Name, "Name", String),
          XS_TRANSIENT_REF(XPsProgReference, m_Prog, "Prog", "XPsProg"),
          XSFromVersion(XS_ENUM(XPsProgReference, m_Type, "Type", s_XPsProgTypeType, kPsProgType_Vert), 2))
XS_DEFINE_CONTAINER(XPsProgReference, XPsProg, kCategoryContainer, 2)

XS_FIELDS(XShaderProgLibraryReference, XS_PRIM(XShaderProgLibraryReference, m_Name, "Name", String),
          XS_REF(XShaderProgLibraryReference, m_Prog, "Prog", "XPsProg"))
XS_DEFINE_CONTAINER(XShaderProgLibraryReference, XPsProg, kCategoryContainer, 0)

XS_FIELDS(XShaderProgLibraryFolder, XS_REF_ARRAY(XShaderProgLibraryFolder, m_ProgLibrary, "ProgLibrary",
                                                 "XShaderProgLibraryReference"))
XS_DEFINE_CONTAINER(XShaderProgLibraryFolder, XContainer, kCategoryContainer, 0)

XS_FIELDS(XPsShaderPrototype, XS_REF_ARRAY(XPsShaderPrototype, m_Programs, "Programs", "XPsProg"),
          XSFromVersion(XS_ENUM(XPsShaderPrototype, m_Type, "Type", s_XPsProgPrototypeType,
                                kPsShaderPrototypeType_UnKnown),
                        2),
          XSFromVersion(XS_TRANSIENT(XPsShaderPrototype, m_ConstantBufferCount, "ConstantBufferCount", Uint8), 3),
          XSFromVersion(XS_BOOL(XPsShaderPrototype, m_AllowConstantBuffers, "AllowConstantBuffers"), 4),
          XSFromVersion(XS_TRANSIENT(XPsShaderPrototype, m_ApiHandle, "ApiHandle", Uint32), 5))
XS_DEFINE_CONTAINER(XPsShaderPrototype, XContainer, kCategoryContainer, 5)

XPsProg* QebNewGlslProgram(bool bVertex, const char* pszSource) {
  // Each object arrives with one reference owned by this function. The casts give both branches
  // the common type XPsProg, which the conditional expression needs.
  XPsProg* pProgram = bVertex ? static_cast<XPsProg*>(XSNewContainer<XPsVertProg>())
                              : static_cast<XPsProg*>(XSNewContainer<XPsFragProg>());
  XPSShaderSource* pSource = XSNewContainer<XPSShaderSource>();
  // Either object may have failed alone, so the one that was made is released before giving up.
  if (!pProgram || !pSource) {
    if (pProgram) pProgram->Release();
    if (pSource) pSource->Release();
    return nullptr;
  }
  // The language has to be set before SetShaderSource, which checks it against its argument; a new
  // source starts as Cg.
  pSource->m_Language = kPsProgLanguage_GLSL;
  // A null source text is stored as an empty string.
  pSource->m_Program = pszSource ? pszSource : "";
  pProgram->SetShaderSource(kPsProgLanguage_GLSL, pSource);
  // Drops the reference from creation; the source now belongs to the program's list, while the
  // program's own first reference passes to the caller.
  pSource->Release();
  return pProgram;
}
