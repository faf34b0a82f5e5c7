// The platform-shader replacement: library names, what the copies keep of
// the model (name, render state, textures, uniform values, shared
// uniforms), the warnings and errors, and the skinned programs made for a
// bone count the library lacks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "XSAuxTestSupport.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xs/XAttribute.h"
#include "qeb/xs/XPsProg.h"
#include "qeb/xs/XPsShaderInstance.h"
#include "qeb/xs/XPsShape.h"
#include "qeb/xs/XPsTexture.h"
#include "qeb/xs/XShaderLibrary.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSkin.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xs/XUniform.h"
#include "qeb/xsaux/XReplacePsShaderAction.h"

namespace {

using Replace = XReplacePsShaderAction;

// Builds a shader library and model shapes in memory, applies the replacement action and compares
// the shaders the shapes hold afterwards with both sources. Library supplies the shader to copy,
// ModelShader the instance that names it, and Shapes the graph to walk; a test hands the library
// to the action before Apply. Most checks compare addresses, which tells a shared object from a
// copied one. The small Add helpers append to the list at a field offset and return pointers that
// the list keeps alive, so callers don't release them.
template <class T>
void Append(XContainer* pTo, uint32_t uOffset, T* p) {
  XMFImpl::AppendInterface(pTo, uOffset, static_cast<IXSerializable*>(static_cast<XContainer*>(p)));
}

// Appends a new object to the list and gives it back (the list holds it).
template <class T>
T* AddTo(XContainer* pTo, uint32_t uOffset) {
  T* p = auxtest::New<T>();
  Append(pTo, uOffset, p);
  p->Release();
  return p;
}

// The map field takes over the reference that New returns, so there is no Release here. Each call
// makes a map of its own, which lets a test tell by address whose texture a copy ended up with.
XPsTextureReference* AddTexture(XPsShaderInstance* pShader, const char* pszName) {
  auto* p = AddTo<XPsTextureReference>(pShader, QEB_FIELD_OFFSET(XPsShaderInstance, m_Textures));
  p->m_PsParameterName = pszName;
  p->m_TextureMap = auxtest::New<XOglTextureMap>();
  return p;
}

// A uniform instance of the shader showing the uniform (which it holds).
template <class T>
T* AddUniform(XPsShaderInstance* pShader, const char* pszName, T* pUniform = nullptr) {
  auto* pInstance = AddTo<XUniformInstance>(pShader, QEB_FIELD_OFFSET(XPsShaderInstance, m_Uniforms));
  // Only a uniform made here gets pszName; one passed in keeps the name it already has. The passed
  // one gains a reference because m_Contents takes one over while the caller keeps its own.
  if (pUniform == nullptr) {
    pUniform = auxtest::New<T>();
    pUniform->m_Name = pszName;
  } else {
    pUniform->AddRef();
  }
  pInstance->m_Contents = pUniform;
  return pUniform;
}

// Programs are listed in the order of the calls, and the tests read them back by index.
template <class T>
T* AddProgram(XPsShaderPrototype* pPrototype) {
  return AddTo<T>(pPrototype, QEB_FIELD_OFFSET(XPsShaderPrototype, m_Programs));
}

// "Lib" > "Env" > a leaf whose instance is "Rock": programs [vertex,
// fragment], textures "Texture0" and "Detail", uniforms "tint" and "gloss".
struct Library {
  // Everything hangs from pRoot, which the destructor releases. The other pointers are uncounted
  // and hold good only while the library lives. The leaf gets no name of its own; "Rock" is set on
  // its instance.
  Library() {
    pRoot = auxtest::New<XShaderLibraryFolder>();
    pRoot->m_Name = "Lib";
    auto* pEnv = AddTo<XShaderLibraryFolder>(pRoot, QEB_FIELD_OFFSET(XShaderLibraryFolder, m_Nodes));
    pEnv->m_Name = "Env";
    pLeaf = AddTo<XPsShaderLibraryShader>(pEnv, QEB_FIELD_OFFSET(XShaderLibraryFolder, m_Nodes));
    pRock = auxtest::New<XPsShaderInstance>();
    pRock->m_Name = "Rock";
    pLeaf->m_ShaderInstance = pRock;
    pRock->m_Prototype = auxtest::New<XPsShaderPrototype>();
    AddProgram<XPsVertProg>(pRock->m_Prototype);
    AddProgram<XPsFragProg>(pRock->m_Prototype);
    AddTexture(pRock, "Texture0");
    AddTexture(pRock, "Detail");
    pTint = AddUniform<XUniformVector4f>(pRock, "tint");
    AddUniform<XUniformFloat>(pRock, "gloss");
  }
  ~Library() { pRoot->Release(); }
  XShaderLibraryFolder* pRoot = nullptr;
  XPsShaderLibraryShader* pLeaf = nullptr;
  XPsShaderInstance* pRock = nullptr;
  XUniformVector4f* pTint = nullptr;
};

// A model instance naming the library shader, with a render state, a
// texture "Texture" and a "tint" of (1, 2, 3, 4).
XPsShaderInstance* ModelShader(const char* pszLibraryName, XUniformVector4f* pSharedTint = nullptr) {
  // The caller owns the returned instance. Its name differs from the library's "Rock", so a test
  // can see which of the two names a replacement carries.
  auto* p = auxtest::New<XPsShaderInstance>();
  p->m_Name = "ModelRock";
  p->m_LibraryName = pszLibraryName;
  AddTo<XZBufferWriteEnable>(p, QEB_FIELD_OFFSET(XPsShaderInstance, m_ShaderAttributes));
  AddTexture(p, "Texture");
  // With a shared uniform, each call writes the same four values into the one object, so the order
  // in which the sharing instances are made doesn't matter.
  XUniformVector4f* pTint = AddUniform<XUniformVector4f>(p, "tint", pSharedTint);
  pTint->m_Value = XVector4f{1.0f, 2.0f, 3.0f, 4.0f};
  return p;
}

// A group of platform shapes, one per shader given (each shape holds its
// shader with a reference of its own).
XGroup* Shapes(const std::vector<XPsShaderInstance*>& shaders) {
  XGroup* pRoot = auxtest::New<XGroup>();
  for (XPsShaderInstance* pShader : shaders) {
    auto* pShape = auxtest::New<XPsShape>();
    pShader->AddRef();
    pShape->m_pShader = pShader;
    // Set to 1 beforehand so that a test can see the replacement reset it to 0.
    pShape->m_GeometryParameterHandlesValid = 1;
    auxtest::AddChild(pRoot, pShape);
    pShape->Release();
  }
  return pRoot;
}

// The cast is unchecked, so this is only for groups whose children are platform shapes, as Shapes
// makes them.
XPsShape* ShapeAt(XGroup* pRoot, uint32_t i) { return static_cast<XPsShape*>(XSListEntry(pRoot->m_Children, i)); }
XPsShaderInstance* ShaderAt(XGroup* pRoot, uint32_t i) {
  return static_cast<XPsShaderInstance*>(ShapeAt(pRoot, i)->m_pShader);
}

TEST(XReplacePsShaderActionTest, WithoutALibraryEveryNamedShaderStaysAndWarnsOnce) {
  XPsShaderInstance* pNamed = ModelShader("Lib|Env|Rock");
  XPsShaderInstance* pOther = ModelShader("Lib|Env|Moss");
  XPsShaderInstance* pUnnamed = ModelShader("");
  // No library is added to the action here. The two named instances give one warning each, in the
  // order of the shapes, and the one with an empty library name gives none.
  XGroup* pRoot = Shapes({pNamed, pOther, pUnnamed});
  Replace* pAction = auxtest::NewAction<Replace>();
  EXPECT_EQ(pAction->Apply(pRoot), S_OK);
  ASSERT_EQ(pAction->GetWarningCount(), 2u);
  EXPECT_STREQ(pAction->GetWarning(0), "### WARNING ### : ShaderLibrary not loaded could not find shader [Lib|Env|Rock]");
  EXPECT_STREQ(pAction->GetWarning(1), "### WARNING ### : ShaderLibrary not loaded could not find shader [Lib|Env|Moss]");
  EXPECT_EQ(pAction->GetErrorCount(), 0u);
  EXPECT_EQ(ShaderAt(pRoot, 0), pNamed);
  EXPECT_EQ(ShaderAt(pRoot, 2), pUnnamed);
  // The lists hold the last application's texts only.
  EXPECT_EQ(pAction->Apply(pRoot), S_OK);
  EXPECT_EQ(pAction->GetWarningCount(), 2u);
  pAction->Release();
  pRoot->Release();
  for (XPsShaderInstance* p : {pNamed, pOther, pUnnamed}) p->Release();
}

TEST(XReplacePsShaderActionTest, FullNamesJoinTheRootTheFoldersAndTheLeafWithBars) {
  Library lib;
  // The redirect sits directly below the root, so its full name has a single bar: "Lib|Stone".
  auto* pRedirect =
      AddTo<XPsShaderLibraryRedirect>(lib.pRoot, QEB_FIELD_OFFSET(XShaderLibraryFolder, m_Nodes));
  pRedirect->m_Name = "Stone";
  struct Case {
    const char* pszName;
    XContainer* pFound;
  };
  // A match needs the whole path from the root, in the same case and without a trailing bar.
  // Folders and the root itself can be found as well as leaves, so a result isn't always a shader.
  const Case kCases[] = {
      {"Lib|Env|Rock", lib.pLeaf},
      {"Lib|Stone", pRedirect},
      {"Lib|Env", XSListEntry(lib.pRoot->m_Nodes, 0)},
      {"Lib", lib.pRoot},
      {"Rock", nullptr},
      {"lib|env|rock", nullptr},
      {"Lib|Env|Rock|", nullptr},
      {"", nullptr},
  };
  for (const Case& c : kCases) EXPECT_EQ(Replace::FindInLibrary(lib.pRoot, c.pszName), c.pFound) << c.pszName;
}

TEST(XReplacePsShaderActionTest, ShapesGetCopiesOfTheLibraryShaderThatKeepTheModelsData) {
  Library lib;
  XPsShaderInstance* pOld = ModelShader("Lib|Env|Rock");
  // The library shader has no texture of this name. The single error expected below is for
  // "Detail", so a texture that only the model has goes unreported.
  AddTexture(pOld, "Other");
  XPsShaderInstance* pMissing = ModelShader("Rock");
  // The first two shapes share one instance, to show that they also share its replacement. The
  // third asks for "Rock", which is the leaf's name without its folders and so isn't found.
  XGroup* pRoot = Shapes({pOld, pOld, pMissing});
  Replace* pAction = auxtest::NewAction<Replace>();
  pAction->AddShaderLibrary(lib.pRoot);
  EXPECT_EQ(pAction->Apply(pRoot), S_OK);
  // The test still holds its own reference to pOld, so the old instance stays alive for the
  // comparisons after the shapes have dropped it.
  XPsShaderInstance* pNew = ShaderAt(pRoot, 0);
  ASSERT_NE(pNew, pOld);
  ASSERT_NE(pNew, lib.pRock);
  EXPECT_EQ(ShaderAt(pRoot, 1), pNew);  // one old instance, one replacement
  EXPECT_EQ(ShapeAt(pRoot, 0)->m_GeometryParameterHandlesValid, 0);
  EXPECT_STREQ(pNew->m_Name.c_str(), "ModelRock");
  ASSERT_EQ(XSListCount(pNew->m_ShaderAttributes), 1u);
  EXPECT_EQ(XSListEntry(pNew->m_ShaderAttributes, 0), XSListEntry(pOld->m_ShaderAttributes, 0));
  // The programs stay the library's; the prototype is the copy's own.
  EXPECT_NE(pNew->m_Prototype, lib.pRock->m_Prototype);
  EXPECT_EQ(XSListEntry(pNew->m_Prototype->m_Programs, 0), XSListEntry(lib.pRock->m_Prototype->m_Programs, 0));
  EXPECT_EQ(pNew->m_Prototype->m_Type, kPsShaderPrototypeType_Vert_Frag);
  // "Texture0" takes the model's "Texture"; "Detail" is missing.
  EXPECT_EQ(pNew->GetTexture(0)->m_TextureMap, pOld->GetTexture(0)->m_TextureMap);
  // A texture missing from the model is an error in the list only: the copy still has a map in
  // that slot, and Apply still returns S_OK.
  EXPECT_NE(pNew->GetTexture(1)->m_TextureMap, nullptr);
  // The library's own instance must keep its map, since later shapes are copied from it too.
  EXPECT_NE(lib.pRock->GetTexture(0)->m_TextureMap, pOld->GetTexture(0)->m_TextureMap);
  ASSERT_EQ(pAction->GetErrorCount(), 1u);
  // The text is compared exactly, including the three spaces before "Texture" and the one at the
  // end.
  EXPECT_STREQ(pAction->GetError(0),
               "Replace Shader Problem with Shader [Lib|Env|Rock]   Texture [Detail] not in model shader ");
  // The copy has uniforms of its own holding the model's values.
  auto* pTint = static_cast<XUniformVector4f*>(QebFindShaderUniform(pNew, "tint"));
  ASSERT_NE(pTint, nullptr);
  // The model's w of 4 must land in the copy alone; the library's uniform, never given a value,
  // still reads 0.
  EXPECT_NE(pTint, lib.pTint);
  EXPECT_EQ(pTint->m_Value.w, 4.0f);
  EXPECT_EQ(lib.pTint->m_Value.w, 0.0f);
  ASSERT_EQ(pAction->GetWarningCount(), 1u);
  EXPECT_STREQ(pAction->GetWarning(0), "### WARNING ### : Can't find Shader [Rock] in any ShaderLibrary");
  EXPECT_EQ(ShaderAt(pRoot, 2), pMissing);
  pAction->Release();
  pRoot->Release();
  pOld->Release();
  pMissing->Release();
}

TEST(XReplacePsShaderActionTest, UniformsTheModelSharedStaySharedAmongTheCopies) {
  Library lib;
  XUniformVector4f* pShared = auxtest::New<XUniformVector4f>();
  // Named here because AddUniform leaves the name of a passed uniform alone, and the lookups below
  // go by "tint".
  pShared->m_Name = "tint";
  XPsShaderInstance* pA = ModelShader("Lib|Env|Rock", pShared);
  XPsShaderInstance* pB = ModelShader("Lib|Env|Rock", pShared);
  XPsShaderInstance* pC = ModelShader("Lib|Env|Rock");
  // All three instances name the same library shader, but only pA and pB show pShared. pC has an
  // equal value in a uniform of its own, so sharing must follow the object and not its name or
  // value.
  XGroup* pRoot = Shapes({pA, pB, pC});
  Replace* pAction = auxtest::NewAction<Replace>();
  pAction->AddShaderLibrary(lib.pRoot);
  EXPECT_EQ(pAction->Apply(pRoot), S_OK);
  XUniform* pTintA = QebFindShaderUniform(ShaderAt(pRoot, 0), "tint");
  XUniform* pTintB = QebFindShaderUniform(ShaderAt(pRoot, 1), "tint");
  XUniform* pTintC = QebFindShaderUniform(ShaderAt(pRoot, 2), "tint");
  // Replacements are made per old instance, so A and B get different shaders even though their
  // "tint" is one object.
  EXPECT_NE(ShaderAt(pRoot, 0), ShaderAt(pRoot, 1));
  EXPECT_EQ(pTintA, pTintB);
  EXPECT_NE(pTintA, pTintC);
  EXPECT_NE(pTintA, lib.pTint);
  pAction->Release();
  pRoot->Release();
  for (XPsShaderInstance* p : {pA, pB, pC}) p->Release();
  pShared->Release();
}

TEST(XReplacePsShaderActionTest, AnUnimplementedUniformKindIsReportedAndSkipped) {
  Library lib;
  // The library and the model both need a uniform of this name, so that the action has a pair
  // whose value it would carry over.
  AddUniform<XUniformMatrixArray>(lib.pRock, "bones");
  XPsShaderInstance* pOld = ModelShader("Lib|Env|Rock");
  AddUniform<XUniformMatrixArray>(pOld, "bones");
  XGroup* pRoot = Shapes({pOld});
  Replace* pAction = auxtest::NewAction<Replace>();
  pAction->AddShaderLibrary(lib.pRoot);
  // Must exist before Apply, as the failed assertion is raised during that call. The expression is
  // matched as source text, with its exclamation mark and quotes.
  QebAssertCapture capture;
  EXPECT_EQ(pAction->Apply(pRoot), S_OK);
  EXPECT_TRUE(capture.HasExpression("!\"unimplemented uniform type\""));
  // The unsupported uniform doesn't stop the replacement: Apply succeeds and the shape still gets
  // its new shader.
  EXPECT_NE(ShaderAt(pRoot, 0), pOld);
  pAction->Release();
  pRoot->Release();
  pOld->Release();
}

TEST(XReplacePsShaderActionTest, ASkinnedShapeGetsAProgramForItsBoneCountInSkinningModeTwo) {
  Library lib;
  XPsShaderPrototype* pPrototype = lib.pRock->m_Prototype;
  // Removes two entries from index 0, the plain vertex and fragment programs, so that the list can
  // start with a skinned program for 16 bones.
  XMFImpl::RemoveInterfaces(pPrototype, QEB_FIELD_OFFSET(XPsShaderPrototype, m_Programs), 0, 2);
  AddProgram<XPsSkinnedVertProg>(pPrototype)->m_BoneCount = 16;
  AddProgram<XPsFragProg>(pPrototype);
  XPsShaderInstance* pOld = ModelShader("Lib|Env|Rock");
  XGroup* pRoot = auxtest::New<XGroup>();
  auto* pSkin = AddTo<XSkin>(pRoot, QEB_FIELD_OFFSET(XInteriorNode, m_Children));
  auto* pShape = AddTo<XPsSkinShape>(pSkin, QEB_FIELD_OFFSET(XInteriorNode, m_Children));
  // The shape's field takes over a reference, and the test keeps its own for the Release at the
  // end.
  pOld->AddRef();
  pShape->m_pShader = pOld;
  // The number of bones on the shape is the count the program has to match. The library offers
  // only 16, so one for 24 must be made.
  for (int i = 0; i < 24; ++i) AddTo<XBone>(pShape, QEB_FIELD_OFFSET(XPsSkinShape, m_Bones));
  Replace* pAction = auxtest::NewAction<Replace>();
  pAction->AddShaderLibrary(lib.pRoot);
  pAction->SetSkinningMode(2);
  EXPECT_EQ(pAction->Apply(pRoot), S_OK);
  // The new program is added to the library's prototype, not just to the copy. Its list goes from
  // [skinned 16, fragment] to [skinned 16, fragment, skinned 24], while the copy gets [skinned 24,
  // fragment].
  ASSERT_EQ(XSListCount(pPrototype->m_Programs), 3u);
  auto* pMade = static_cast<XPsSkinnedVertProg*>(XSListEntry(pPrototype->m_Programs, 2));
  // The cast above checks nothing, so the class is compared before the bone count is read.
  ASSERT_EQ(pMade->GetClass(), &XPsSkinnedVertProg::c_class);
  EXPECT_EQ(pMade->m_BoneCount, 24u);
  auto* pNew = static_cast<XPsShaderInstance*>(pShape->m_pShader);
  ASSERT_NE(pNew, pOld);
  ASSERT_EQ(XSListCount(pNew->m_Prototype->m_Programs), 2u);
  EXPECT_EQ(XSListEntry(pNew->m_Prototype->m_Programs, 0), pMade);
  // The fragment program is found by wrapping round to the list's start.
  EXPECT_EQ(XSListEntry(pNew->m_Prototype->m_Programs, 1), XSListEntry(pPrototype->m_Programs, 1));
  EXPECT_EQ(pNew->m_Prototype->m_Type, kPsShaderPrototypeType_SkinnedVert_Frag);
  // A second shape of that count finds the program there.
  EXPECT_EQ(pAction->SelectPrograms(pPrototype, pNew->m_Prototype, 24), S_OK);
  EXPECT_EQ(XSListCount(pPrototype->m_Programs), 3u);
  pAction->Release();
  pRoot->Release();
  pOld->Release();
}

TEST(XReplacePsShaderActionTest, SelectingProgramsOfAKindTheLibraryLacksStopsAfterOnePass) {
  auto* pLibrary = auxtest::New<XPsShaderPrototype>();
  AddProgram<XPsFragProg>(pLibrary);
  AddProgram<XPsFragProg>(pLibrary);
  auto* pNew = auxtest::New<XPsShaderPrototype>();
  // The target starts with a program and an unknown type, so that a failed selection can be seen
  // to leave both as they were.
  XPsFragProg* pKept = AddProgram<XPsFragProg>(pNew);
  pNew->m_Type = kPsShaderPrototypeType_UnKnown;
  Replace* pAction = auxtest::NewAction<Replace>();
  // Neither request can be met from fragment programs alone. Even for 24 bones nothing is
  // selected, since there is no skinned program here to start from, unlike the 16-bone one in the
  // test above. The second round runs on what the first one left.
  for (uint32_t uBones : {0u, 24u}) {
    EXPECT_EQ(pAction->SelectPrograms(pLibrary, pNew, uBones), S_FALSE) << uBones;
    ASSERT_EQ(XSListCount(pNew->m_Programs), 1u);
    EXPECT_EQ(XSListEntry(pNew->m_Programs, 0), pKept);
    EXPECT_EQ(pNew->m_Type, kPsShaderPrototypeType_UnKnown);
  }
  pAction->Release();
  pNew->Release();
  pLibrary->Release();
}

}  // namespace
