// The platform shader instance: a prototype (linked programs) with its
// render-state attributes, textures, uniforms and constant buffers, and the
// lookups that navigate it. The resets put every cached parameter handle
// back to "not looked up", so the back-end queries them again.
#pragma once

#include <cstdint>

#include "qeb/xs/XShader.h"

class QebArray;
class XConstantBuffer;
class XPsShaderPrototype;
class XPsTextureReference;
class XPsTextureReferenceSet;
class XUniform;
class XUniformInstance;

class XPsShaderInstance : public XShader {
  XCTR_DECLARE_CONTAINER(XPsShaderInstance)
 public:
  // Element of "Textures" at the index, or null past the end.
  XPsTextureReference* GetTexture(uint32_t uIndex) const;
  // First element of "Textures" whose "PsParameterName" is the name; its
  // index goes to *puIndex (untouched when nothing matches).
  XPsTextureReference* FindTexture(const char* pszName, uint32_t* puIndex) const;
  // Element of "Uniforms" at the index, or null past the end.
  XUniformInstance* GetUniformInstance(uint32_t uIndex) const;
  // First element of "Uniforms" whose uniform's "Name" is the name.
  XUniformInstance* FindUniformInstance(const char* pszName) const;
  // Every uniform handle back to 0; light-data uniforms lose their handles.
  void ResetUniformHandles();
  // Takes a reference on the set, releases the old one, marks the instance
  // changed (also when the set is the same).
  void SetTextureSet(XPsTextureReferenceSet* pSet);

  QebArray* m_ShaderAttributes = nullptr;  // XAttribute references
  XPsShaderPrototype* m_Prototype = nullptr;
  QebArray* m_Textures = nullptr;  // XPsTextureReference references
  XPsTextureReferenceSet* m_TextureSet = nullptr;
  QebArray* m_Uniforms = nullptr;         // XUniformInstance references
  QebArray* m_ConstantBuffers = nullptr;  // XConstantBuffer references
  XString m_LibraryName;
  float m_Version = 0.99f;
};

// A new shader instance (one reference for the caller) on a new prototype
// that links the vertex and the fragment program of the names (found by
// name when it is drawn); null when either name is null or an object
// cannot be made.
XPsShaderInstance* QebNewProgramPairShader(const char* pszVertexProgram, const char* pszFragmentProgram);

// The shader's uniform of the name: constant buffers first, then the bound
// uniforms, first match in list order, exact and case-sensitive.
XUniform* QebFindShaderUniform(XPsShaderInstance* pShader, const char* pszName);
