// Shaders: the common base XShader (flags, name), the fixed-function kinds,
// and the shading-language family (XSlShader, a set of programs, and
// XSlShaderInstance, one use of it with its own state and parameters).
#pragma once

#include <cstdint>

#include "qeb/xctr/XContainer.h"
#include "qeb/xctr/XContainerClass.h"

class QebArray;
class QebClass;
class XAttribute;
class XTextureStage;

// Operations on a shader's reference list keyed by class (the list member
// at the byte offset in the owner). A null owner is reported.
// The index of the first element whose class is pClass or derives from it;
// -1 when none.
int32_t XSListIndexOfClass(XContainer* pOwner, uint32_t uOffset, const QebClass* pClass);
// Replaces the first element whose class is the object's class or derives
// from it (true), else appends the object (false); the list's change
// counter goes up either way.
bool XSListSetByClass(XContainer* pOwner, uint32_t uOffset, XContainer* pObject);
// Stores the object at the index (an index past the end is reported).
void XSListSetAt(XContainer* pOwner, uint32_t uOffset, XContainer* pObject, uint32_t uIndex);

class XShader : public XContainer {
  XCTR_DECLARE_CONTAINER(XShader)
 public:
  const XString& GetName() const override { return m_Name; }

  // Puts an attribute into a shader instance's ShaderAttributes list: the
  // first element whose class is the attribute's class or derives from it
  // is replaced (true), else the attribute is appended (false). A null
  // shader is reported and nothing changes.
  static bool SetAttribute(XContainer* pShaderInstance, XAttribute* pAttribute);

  uint32_t m_Flags = 0;  // bits 1 and 2: the transparency class
  XString m_Name;
  uint8_t m_IsDeferredShader = 0;
};

class XSimpleShader : public XShader {
  XCTR_DECLARE_CONTAINER(XSimpleShader)
 public:
  // As XShader::SetAttribute, on the Attributes list of a simple shader or
  // a single-texture font.
  static bool SetAttribute(XSimpleShader* pShader, XAttribute* pAttribute);
  // The index in Attributes of the first attribute of the class (or of a
  // class derived from it); -1 when none.
  static int32_t IndexOfClass(XSimpleShader* pShader, const QebClass* pClass);
  static void SetAt(XSimpleShader* pShader, XAttribute* pAttribute, uint32_t uIndex);

  QebArray* m_TextureStages = nullptr;
  QebArray* m_Attributes = nullptr;
};

class XLightmapShader : public XShader {
  XCTR_DECLARE_CONTAINER(XLightmapShader)
 public:
  QebArray* m_Attributes = nullptr;
  XTextureStage* m_Diffuse = nullptr;
  XTextureStage* m_Lightmap = nullptr;
};

class XMultiShader : public XShader {
  XCTR_DECLARE_CONTAINER(XMultiShader)
 public:
  QebArray* m_Shaders = nullptr;  // XSimpleShader references
};

class XMultiTexShader : public XShader {
  XCTR_DECLARE_CONTAINER(XMultiTexShader)
 public:
  QebArray* m_Attributes = nullptr;
  XTextureStage* m_Layer1 = nullptr;
  XTextureStage* m_Layer2 = nullptr;
};

class XSlShader : public XContainer {
  XCTR_DECLARE_CONTAINER(XSlShader)
 public:
  QebArray* m_SlPrograms = nullptr;  // XSlProg references
};

class XSlShaderInstance : public XShader {
  XCTR_DECLARE_CONTAINER(XSlShaderInstance)
 public:
  QebArray* m_ShaderAttributes = nullptr;
  XSlShader* m_SlShader = nullptr;
  QebArray* m_TextureStages = nullptr;  // XSlTextureMap, bound by name
  QebArray* m_Attributes = nullptr;     // XNamedAttribute parameters
  XSlShaderInstance* m_ShadowPassShader = nullptr;
  XShader* m_FallbackShader = nullptr;
  XString m_LibraryName;
};

class XSlProg : public XContainer {
  XCTR_DECLARE_CONTAINER(XSlProg)
 public:
  // Also marks the program changed, so that it is compiled again.
  void SetShaderProg(const XString& text);

  XString m_ShaderProg;        // the program text
  uint32_t m_uApiHandle = 0;   // the compiled program; never stored
  uint8_t m_Compiled = 0;      // never stored
};

class XSlVertProg : public XSlProg {
  XCTR_DECLARE_CONTAINER(XSlVertProg)
};

class XSlFragProg : public XSlProg {
  XCTR_DECLARE_CONTAINER(XSlFragProg)
};

class XSlGeomProg : public XSlProg {
  XCTR_DECLARE_CONTAINER(XSlGeomProg)
};

class XSlSkinnedVertProg : public XSlProg {
  XCTR_DECLARE_CONTAINER(XSlSkinnedVertProg)
 public:
  uint16_t m_BoneCount = 0;
};

class XSlCgProg : public XSlProg {
  XCTR_DECLARE_CONTAINER(XSlCgProg)
 public:
  uint32_t m_CgVertexProfile = 0;
  uint32_t m_CgFragmentProfile = 0;
  uint32_t m_CgVertexProgram = 0;
  uint32_t m_CgFragmentProgram = 0;
};
