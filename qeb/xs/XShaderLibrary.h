// Shader libraries: a tree of folders whose leaves name ready-made shader
// instances (shading-language or platform), so that graphs refer to
// shaders by name and have them shared or replaced at load time.
#pragma once

#include <cstdint>

#include "qeb/xctr/XContainer.h"
#include "qeb/xctr/XContainerClass.h"

class QebArray;
class XPsShaderInstance;
class XSlShaderInstance;

class XShaderLibraryNode : public XContainer {
  XCTR_DECLARE_CONTAINER(XShaderLibraryNode)
};

class XShaderLibraryFolder : public XShaderLibraryNode {
  XCTR_DECLARE_CONTAINER(XShaderLibraryFolder)
 public:
  XString m_Name;
  QebArray* m_Nodes = nullptr;  // XShaderLibraryNode references, in order
  float m_Version = 0.0f;
};

// A leaf's name is always its instance's name; a leaf without an instance
// answers the empty name.
class XShaderLibraryShader : public XShaderLibraryNode {
  XCTR_DECLARE_CONTAINER(XShaderLibraryShader)
 public:
  virtual const XString* GetShaderName() const;

  XSlShaderInstance* m_ShaderInstance = nullptr;
};

class XShaderLibraryRedirect : public XShaderLibraryNode {
  XCTR_DECLARE_CONTAINER(XShaderLibraryRedirect)
 public:
  XString m_Name;
  XSlShaderInstance* m_RedirectToSlShader = nullptr;
};

class XPsShaderLibraryShader : public XShaderLibraryNode {
  XCTR_DECLARE_CONTAINER(XPsShaderLibraryShader)
 public:
  virtual const XString* GetShaderName() const;

  XPsShaderInstance* m_ShaderInstance = nullptr;
};

class XPsShaderLibraryRedirect : public XShaderLibraryNode {
  XCTR_DECLARE_CONTAINER(XPsShaderLibraryRedirect)
 public:
  XString m_Name;
  XPsShaderInstance* m_RedirectToPsShader = nullptr;
};
