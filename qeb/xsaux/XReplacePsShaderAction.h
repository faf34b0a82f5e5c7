// XReplacePsShaderAction swaps the platform shader instances of a graph's
// platform shapes for fresh copies of the library instances their
// LibraryName names ("Root|Folder|Leaf"), found in the shader libraries
// added to it. The copy keeps what belongs to the model: the render-state
// attributes, textures whose names match, uniform values and the skinning
// matrices. Shapes that shared an instance share its replacement, and
// uniforms the model shared stay shared among the copies. With skinning
// mode 2 the library gains a skinned vertex program for a bone count it
// lacks. Problems are kept as warning and error texts of the last Apply.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "qeb/xbase/XString.h"
#include "qeb/xctr/XAction.h"
#include "qeb/xctr/XActionClass.h"

class XConservativeCloneAction;
class XPsShape;
class XPsShaderInstance;
class XPsShaderPrototype;

inline constexpr GUID CLSID_XReplacePsShaderAction = {
    0x38EA4306, 0xD00B, 0x4890, {0x99, 0x34, 0xD8, 0x14, 0x2F, 0x3B, 0x0C, 0xD8}};

class XReplacePsShaderAction : public XAction {
 public:
  static XActionClass c_class;
  QebClass* GetClass() override { return &c_class; }

  // The library search gives up below this depth or after this many nodes.
  static constexpr uint32_t kMaxSearchDepth = 256;
  static constexpr uint32_t kMaxSearchNodes = 65536;

  ~XReplacePsShaderAction() override;

  // Empties the message lists, then walks the graph.
  HRESULT Apply(XContainer* pCtr) override;
  // Makes the clone action and forgets the skeletons seen.
  HRESULT Start(XContainer* pCtr) override;
  // Forgets the replacements of this application.
  HRESULT Finish(XContainer* pCtr) override;

  HRESULT AddShaderLibrary(XContainer* pLibraryRoot);
  HRESULT ClearShaderLibraries();
  HRESULT SetSkinningMode(uint32_t uMode) {
    m_uSkinningMode = uMode;
    return S_OK;
  }
  uint32_t GetSkinningMode() const { return m_uSkinningMode; }
  uint32_t GetWarningCount() const { return static_cast<uint32_t>(m_WarningsMsgs.size()); }
  const char* GetWarning(uint32_t uIndex) const;
  uint32_t GetErrorCount() const { return static_cast<uint32_t>(m_errorMsgs.size()); }
  const char* GetError(uint32_t uIndex) const;
  // Makes sure the library prototype has a skinned vertex program for the
  // bone count (skinning mode 2), then gives the new prototype the library's
  // vertex and fragment programs for that count. Without a vertex program
  // of the wanted kind the new prototype keeps its programs.
  HRESULT SelectPrograms(XPsShaderPrototype* pLibrary, XPsShaderPrototype* pNew, uint32_t uBoneCount);

  // The library node whose full name ("|" between the names, from the root
  // down) is the wanted name, or null. Names compare byte for byte.
  static XContainer* FindInLibrary(XContainer* pRoot, const char* pszWanted);

  // -- Used by the node methods --
  HRESULT ReplaceShapeShader(XPsShape* pShape, uint32_t uBoneCount, bool bWarnNotFound);
  // True the first time a skeleton is met in this application.
  bool FirstVisitOf(XContainer* pSkeleton);

 private:
  bool ReplaceFromLibrary(XPsShape* pShape, XPsShaderInstance* pOld, XContainer* pLibrary);
  void TransferModelData(XPsShaderInstance* pNew, XPsShaderInstance* pOld);
  void Remember(XContainer* pKey, XContainer* pValue);
  XContainer* Recall(XContainer* pKey) const;

  uint32_t m_uSkinningMode = 0;
  uint32_t m_uBoneCount = 0;
  XConservativeCloneAction* m_pCloneAction = nullptr;  // counted
  std::vector<XContainer*> m_ShaderLibraries;          // counted
  std::vector<XString> m_WarningsMsgs;
  std::vector<XString> m_errorMsgs;
  // Old instance -> its replacement; library uniform -> its copy (both
  // counted). Looked up only: the order reaches nothing.
  std::map<XContainer*, XContainer*> m_ReplacementMap;
  std::vector<XContainer*> m_VisitedSkeletons;  // not counted: the graph holds them
};

void XSAux_RegisterReplacePsShaderMethods();
