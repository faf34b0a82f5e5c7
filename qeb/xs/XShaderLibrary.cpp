/*
 * Describes the nodes of a shader library tree and lets a shader leaf report the name of the
 * instance it refers to. Folders hold a list of the common node type, so a folder can contain
 * further folders, shader leaves and redirects. A leaf has no name field of its own, while folders
 * and redirects store theirs.
 */
#include "qeb/xs/XShaderLibrary.h"

#include "qeb/xs/XPsShaderInstance.h"
#include "qeb/xs/XSClassFamily.h"
#include "qeb/xs/XShader.h"

namespace XShaderLibraryDetail {
// What a leaf without an instance answers: there is no name to give.
const XString& NoName() {
  // Static so that the reference, and the address taken from it below, stay valid after the
  // return.
  static const XString s_Empty;
  return s_Empty;
}
}  // namespace XShaderLibraryDetail

const XString* XShaderLibraryShader::GetShaderName() const {
  // The result is never null. It points into the instance itself, so it must not be used after
  // that instance is gone.
  return m_ShaderInstance ? &m_ShaderInstance->m_Name : &XShaderLibraryDetail::NoName();
}

const XString* XPsShaderLibraryShader::GetShaderName() const {
  return m_ShaderInstance ? &m_ShaderInstance->m_Name : &XShaderLibraryDetail::NoName();
}

// The base adds no fields; it exists as the element type of a folder's Nodes.
XS_NO_FIELDS(XShaderLibraryNode)
XS_DEFINE_CONTAINER(XShaderLibraryNode, XContainer, kCategoryContainer, 0)

XS_FIELDS(XShaderLibraryFolder, XS_PRIM(XShaderLibraryFolder, m_Name, "Name", String),
          XS_REF_ARRAY(XShaderLibraryFolder, m_Nodes, "Nodes", "XShaderLibraryNode"),
          XSFromVersion(XS_PRIM(XShaderLibraryFolder, m_Version, "Version", Float32), 2))
XS_DEFINE_CONTAINER(XShaderLibraryFolder, XShaderLibraryNode, kCategoryContainer, 2)

XS_FIELDS(XShaderLibraryShader, XS_REF(XShaderLibraryShader, m_ShaderInstance, "ShaderInstance", "XSlShaderInstance"))
XS_DEFINE_CONTAINER(XShaderLibraryShader, XShaderLibraryNode, kCategoryContainer, 0)

XS_FIELDS(XShaderLibraryRedirect, XS_PRIM(XShaderLibraryRedirect, m_Name, "Name", String),
          XS_REF(XShaderLibraryRedirect, m_RedirectToSlShader, "RedirectToSlShader", "XSlShaderInstance"))
XS_DEFINE_CONTAINER(XShaderLibraryRedirect, XShaderLibraryNode, kCategoryContainer, 0)

XS_FIELDS(XPsShaderLibraryShader,
          XS_REF(XPsShaderLibraryShader, m_ShaderInstance, "ShaderInstance", "XPsShaderInstance"))
XS_DEFINE_CONTAINER(XPsShaderLibraryShader, XShaderLibraryNode, kCategoryContainer, 0)

XS_FIELDS(XPsShaderLibraryRedirect, XS_PRIM(XPsShaderLibraryRedirect, m_Name, "Name", String),
          XS_REF(XPsShaderLibraryRedirect, m_RedirectToPsShader, "RedirectToPsShader", "XPsShaderInstance"))
XS_DEFINE_CONTAINER(XPsShaderLibraryRedirect, XShaderLibraryNode, kCategoryContainer, 0)
