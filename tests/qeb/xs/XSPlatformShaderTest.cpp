// The platform shader objects: programs and their sources, program
// references and the shader-program library, prototypes, shader instances
// with their lookups and handle resets, texture references, proxies and
// fonts; their construction values, what they never store, the version
// gates of older files, and a whole platform shape round-tripping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XContainerClass.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/XConstantBuffer.h"
#include "qeb/xs/XPsProg.h"
#include "qeb/xs/XPsShaderInstance.h"
#include "qeb/xs/XPsShape.h"
#include "qeb/xs/XPsTexture.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xs/XUniform.h"
#include "tests/qeb/xs/XSTestSupport.h"

namespace {

using xstest::Format;
using xstest::New;

// Answers the expression of the latest captured assertion. With none recorded it answers an empty
// string, so a search in it simply fails instead of back() being called on an empty vector.
std::string XSPsLastAssert(const QebAssertCapture& asserts) {
  const std::vector<QebAssertRecord> records = asserts.Records();
  return records.empty() ? std::string() : records.back().strExpression;
}

// The new source carries one reference that the caller must release, even after handing it to
// SetShaderSource.
XPSShaderSource* XSPsSource(int32_t eLanguage, const char* pszText) {
  auto* p = New<XPSShaderSource>();
  p->m_Language = eLanguage;
  p->m_Program = pszText;
  return p;
}

// Wraps a uniform in a binding. The AddRef pays for m_Contents, so the caller still owns its own
// reference to pUniform and also owns the new binding. Several bindings can share one uniform this
// way, each with its own parameter handle.
XUniformInstance* XSPsBound(XUniform* pUniform) {
  auto* p = New<XUniformInstance>();
  pUniform->AddRef();
  p->m_Contents = pUniform;
  return p;
}

template <class T>
T* XSPsUniform(const char* pszName) {
  auto* p = New<T>();
  p->m_Name = pszName;
  return p;
}

TEST(XSPlatformShaderTest, NewObjectsHoldTheirConstructionValues) {
  auto* pProg = New<XPsProg>();
  EXPECT_EQ(pProg->m_ApiHandle, 0u);
  EXPECT_EQ(pProg->m_Compiled, 0);
  EXPECT_EQ(pProg->m_InfoFlags, 0u);
  EXPECT_EQ(pProg->m_ShaderProgs->GetElementCount(), 0u);
  // A new program already counts as changed, so a test of what marks it must call ClearChanged
  // first.
  EXPECT_TRUE(pProg->IsChanged());
  pProg->Release();
  auto* pRef = New<XPsProgReference>();
  EXPECT_EQ(pRef->m_Type, kPsProgType_Vert);
  EXPECT_EQ(pRef->m_Prog, nullptr);
  pRef->Release();
  auto* pProto = New<XPsShaderPrototype>();
  EXPECT_EQ(pProto->m_ConstantBufferCount, 255);
  EXPECT_EQ(pProto->m_AllowConstantBuffers, 1);
  EXPECT_EQ(pProto->m_ApiHandle, 0u);
  // The OR of the three stage handles is 0 only if each of them is 0.
  EXPECT_EQ(pProto->m_aStageHandles[0] | pProto->m_aStageHandles[1] | pProto->m_aStageHandles[2], 0u);
  pProto->Release();
  auto* pInstance = New<XPsShaderInstance>();
  EXPECT_EQ(pInstance->m_Version, 0.99f);
  EXPECT_EQ(pInstance->m_Prototype, nullptr);
  pInstance->Release();
  auto* pTex = New<XPsTextureReference>();
  EXPECT_EQ(pTex->m_DataModified, 1);
  EXPECT_EQ(pTex->GetApiHandle(), 0u);  // no texture map
  pTex->Release();
  auto* pSource = New<XPSShaderSource>();
  EXPECT_EQ(pSource->m_Language, kPsProgLanguage_Cg);
  pSource->Release();
  auto* pBuffer = New<XConstantBuffer>();
  EXPECT_EQ(pBuffer->m_ChangeControl, kUniformChangeControl_Unknown);
  EXPECT_STREQ(pBuffer->GetName().c_str(), "");
  pBuffer->Release();
}

TEST(XSPlatformShaderTest, ProgramWritesSourcesFileNameAndInfoButNeverItsHandles) {
  auto* pProg = New<XPsFragProg>();
  XPSShaderSource* pGlsl = XSPsSource(kPsProgLanguage_GLSL, "void main() {}");
  pProg->SetShaderSource(kPsProgLanguage_GLSL, pGlsl);
  // The program holds its own reference by now, so the test can drop the one from creation.
  pGlsl->Release();
  pProg->m_SrcFileName = "water.glsl";
  pProg->m_InfoFlags = kPsProgInfo_CanCompileDeferred | kPsProgInfo_WasCompiledForward;
  // Both run-time fields get values other than their construction values, so that a stored handle
  // or flag would show after the load.
  pProg->m_ApiHandle = 42;
  pProg->m_Compiled = 1;
  const std::string xml = xstest::XmlText(pProg);
  // The tag is searched for without its closing bracket, so it matches with or without attributes.
  EXPECT_NE(xml.find("<ShaderProgs"), std::string::npos);
  // The position in the text gives the order in which the fields are written. A reader that takes
  // fields one after another depends on that order.
  EXPECT_LT(xml.find("<ShaderProgs"), xml.find("<SrcFileName>"));
  EXPECT_LT(xml.find("<SrcFileName>"), xml.find("<InfoFlags>"));
  EXPECT_EQ(xml.find("ApiHandle"), std::string::npos);
  // Both flag names set above contain "Compiled", so this also relies on InfoFlags being written
  // as a number.
  EXPECT_EQ(xml.find("Compiled"), std::string::npos);
  // With the closing bracket this cannot match "<ShaderProgs"; it checks for a separate
  // single-program field.
  EXPECT_EQ(xml.find("<ShaderProg>"), std::string::npos);
  for (Format eFormat : {Format::kBinary, Format::kXml}) {
    auto* pBack = xstest::RoundTrip<XPsFragProg>(eFormat, pProg);
    ASSERT_NE(pBack, nullptr);
    // The 42 and the compiled flag did not travel; the loaded program has its construction values.
    EXPECT_EQ(pBack->m_ApiHandle, 0u);
    EXPECT_EQ(pBack->m_Compiled, 0);
    EXPECT_STREQ(pBack->m_SrcFileName.c_str(), "water.glsl");
    EXPECT_EQ(pBack->m_InfoFlags, pProg->m_InfoFlags);
    XPSShaderSource* pFound = pBack->FindShaderSource(kPsProgLanguage_GLSL);
    ASSERT_NE(pFound, nullptr);
    EXPECT_STREQ(pFound->m_Program.c_str(), "void main() {}");
    pBack->Release();
  }
  pProg->Release();
}

// A version 5 program carries one program text before its file name: read
// and dropped, and the sources stay empty.
TEST(XSPlatformShaderTest, ProgramFromVersionFiveDropsItsSingleProgramText) {
  auto* pProg = New<XPsProg>();
  pProg->m_SrcFileName = "old.cg";
  // Four different bytes make a read that is off by one or more bytes visible in the value.
  pProg->m_InfoFlags = 0xA1A2A3A4u;
  std::vector<uint8_t> file = xstest::WriteFile(Format::kBinary, pProg);
  pProg->Release();
  // The empty source list is one count byte 0, which a version 5 reader
  // takes as string 0 ("old.cg") for the dropped program text.
  ASSERT_TRUE(xstest::RewriteAsOlderVersion(file, "XPsProg", 5, 0, 0));
  // The reader takes the count byte 0 as a string index and drops that string, then reads the file
  // name's index and the four flag bytes from their usual places.
  auto* pBack = xstest::ReadAs<XPsProg>(Format::kBinary, file);
  ASSERT_NE(pBack, nullptr);
  EXPECT_EQ(pBack->m_ShaderProgs->GetElementCount(), 0u);
  EXPECT_STREQ(pBack->m_SrcFileName.c_str(), "old.cg");
  EXPECT_EQ(pBack->m_InfoFlags, 0xA1A2A3A4u);
  pBack->Release();

  // Below version 2 only the dropped text is there.
  auto* pFirst = New<XPsProg>();
  pFirst->m_SrcFileName = "x";
  file = xstest::WriteFile(Format::kBinary, pFirst);
  pFirst->Release();
  // The two numbers after the version are a byte offset into the class's data and a count of bytes
  // to cut there. Offset 2 passes the list count and the file name index, one byte each, and the 4
  // bytes cut are InfoFlags.
  ASSERT_TRUE(xstest::RewriteAsOlderVersion(file, "XPsProg", 1, 2, 4));  // file name kept as the text
  pBack = xstest::ReadAs<XPsProg>(Format::kBinary, file);
  ASSERT_NE(pBack, nullptr);
  // Neither field is read at version 1, so both keep their construction values.
  EXPECT_STREQ(pBack->m_SrcFileName.c_str(), "");
  EXPECT_EQ(pBack->m_InfoFlags, 0u);
  pBack->Release();
}

TEST(XSPlatformShaderTest, SetShaderSourceReplacesTheLanguageInPlaceOrAppends) {
  auto* pProg = New<XPsVertProg>();
  XPSShaderSource* pCg = XSPsSource(kPsProgLanguage_Cg, "cg");
  XPSShaderSource* pGlsl = XSPsSource(kPsProgLanguage_GLSL, "glsl 1");
  XPSShaderSource* pGlsl2 = XSPsSource(kPsProgLanguage_GLSL, "glsl 2");
  pProg->SetShaderSource(kPsProgLanguage_Cg, pCg);
  EXPECT_EQ(pProg->FindShaderSource(kPsProgLanguage_GLSL), nullptr);  // no such language yet
  pProg->SetShaderSource(kPsProgLanguage_GLSL, pGlsl);                // appended
  ASSERT_EQ(pProg->m_ShaderProgs->GetElementCount(), 2u);
  // The list goes from Cg, "glsl 1" to Cg, "glsl 2": the match is by language, so the count stays
  // at 2 and the order is kept.
  pProg->SetShaderSource(kPsProgLanguage_GLSL, pGlsl2);  // replaces in place
  ASSERT_EQ(pProg->m_ShaderProgs->GetElementCount(), 2u);
  EXPECT_EQ(pProg->FindShaderSource(kPsProgLanguage_Cg), pCg);
  EXPECT_EQ(pProg->FindShaderSource(kPsProgLanguage_GLSL), pGlsl2);
  EXPECT_EQ(pProg->FindShaderSource(kPsProgLanguage_PS4), nullptr);

  // A source of another language is reported, then stored in that slot.
  QebAssertCapture asserts;
  XPSShaderSource* pOdd = XSPsSource(kPsProgLanguage_PS4, "ps4");
  // The capture has to exist before this call for the assertion to be recorded. The assertion does
  // not end the call, and the store still happens.
  pProg->SetShaderSource(kPsProgLanguage_Cg, pOdd);
  ASSERT_EQ(asserts.Count(), 1u);
  EXPECT_NE(XSPsLastAssert(asserts).find("progLanguage==source->GetLanguage()"), std::string::npos);
  // The slot is chosen by the language argument, not by the source's own language. Cg was in slot
  // 0, so the PS4 source lands there. The array holds interface pointers, hence the cast before
  // comparing.
  EXPECT_EQ(static_cast<QebInterfaceArray*>(pProg->m_ShaderProgs)->GetItems()[0], static_cast<IXSerializable*>(pOdd));
  // These are the test's own references. The program still holds the two sources left in its list,
  // pGlsl2 and pOdd, until it is released itself.
  for (XPSShaderSource* p : {pCg, pGlsl, pGlsl2, pOdd}) p->Release();

  // The file name setter marks the program for rebuilding.
  pProg->ClearChanged();
  pProg->SetSrcFileName("a.glsl");
  EXPECT_TRUE(pProg->IsChanged());
  pProg->Release();
}

// Prototype: the run-time count is never stored; a version 3 file has no
// "AllowConstantBuffers", which keeps the constructor's true.
TEST(XSPlatformShaderTest, PrototypeFromVersionThreeAllowsConstantBuffers) {
  auto* pProto = New<XPsShaderPrototype>();
  pProto->m_Type = kPsShaderPrototypeType_Export_Geo_Frag;
  // The constructor gives 1, so a 0 after the first load comes from the file and a 1 after the
  // second can only come from the constructor.
  pProto->m_AllowConstantBuffers = 0;
  pProto->m_ConstantBufferCount = 3;
  pProto->m_ApiHandle = 9;
  // The same bytes serve twice: first read as they are, then cut down to the older form.
  std::vector<uint8_t> file = xstest::WriteFile(Format::kBinary, pProto);
  auto* pBack = xstest::ReadAs<XPsShaderPrototype>(Format::kBinary, file);
  ASSERT_NE(pBack, nullptr);
  EXPECT_EQ(pBack->m_AllowConstantBuffers, 0);
  // The 3 was not stored; the loaded prototype starts from 255 again.
  EXPECT_EQ(pBack->m_ConstantBufferCount, 255);
  EXPECT_EQ(pBack->m_ApiHandle, 0u);
  pBack->Release();
  // Programs (1 byte), Type (4), then the flag.
  ASSERT_TRUE(xstest::RewriteAsOlderVersion(file, "XPsShaderPrototype", 3, 5, 1));
  pBack = xstest::ReadAs<XPsShaderPrototype>(Format::kBinary, file);
  ASSERT_NE(pBack, nullptr);
  // The type just before the cut is intact, which shows that the removed byte was the flag and not
  // part of the type.
  EXPECT_EQ(pBack->m_Type, kPsShaderPrototypeType_Export_Geo_Frag);
  EXPECT_EQ(pBack->m_AllowConstantBuffers, 1);
  pBack->Release();
  pProto->Release();
}

// Version 1 instance: no texture set, no constant buffers and no version.
TEST(XSPlatformShaderTest, ShaderInstanceFromVersionOneKeepsVersionPointNineNine) {
  auto* pInstance = New<XPsShaderInstance>();
  // Any value other than 0.99 would do here: after the load, 0.99 can then only come from the
  // constructor.
  pInstance->m_Version = 0.5f;
  pInstance->m_LibraryName = "lib";
  pInstance->m_Flags = 0xB1B2B3B4u;
  std::vector<uint8_t> file = xstest::WriteFile(Format::kBinary, pInstance);
  pInstance->Release();
  // Six one-byte lists and references, the library name, the version.
  ASSERT_TRUE(xstest::RewriteAsOlderVersion(file, "XPsShaderInstance", 1, 7, 4));
  // The cuts run from the back to the front, at offsets 7, 5 and 3, so an earlier cut does not
  // move a later one. Cutting the texture set at 3 first would shift the constant buffers from 5
  // to 4.
  ASSERT_TRUE(xstest::RewriteAsOlderVersion(file, "XPsShaderInstance", 1, 5, 1));  // constant buffers
  ASSERT_TRUE(xstest::RewriteAsOlderVersion(file, "XPsShaderInstance", 1, 3, 1));  // texture set
  auto* pBack = xstest::ReadAs<XPsShaderInstance>(Format::kBinary, file);
  ASSERT_NE(pBack, nullptr);
  EXPECT_EQ(pBack->m_Version, 0.99f);
  EXPECT_STREQ(pBack->m_LibraryName.c_str(), "lib");
  EXPECT_EQ(pBack->m_Flags, 0xB1B2B3B4u);  // the XShader level stays in step
  pBack->Release();
}

TEST(XSPlatformShaderTest, SettingTheSameTextureSetKeepsOneReferenceAndMarksTheInstance) {
  auto* pInstance = New<XPsShaderInstance>();
  auto* pSet = New<XPsTextureReferenceSet>();
  // The field is set through its descriptor, which takes the address of the pointer and its size
  // rather than the pointer itself.
  auto* pFD = static_cast<XSFPrimitiveDescriptor*>(XPsShaderInstance::c_class.FindField("TextureSet"));
  ASSERT_NE(pFD, nullptr);
  pFD->Set(pInstance, &pSet, sizeof(pSet));
  // One reference belongs to the test and one to the instance.
  EXPECT_EQ(pSet->GetRefCount(), 2u);
  pInstance->ClearChanged();
  pFD->Set(pInstance, &pSet, sizeof(pSet));
  EXPECT_EQ(pInstance->m_TextureSet, pSet);
  // Setting the same set again leaves no extra reference. One too many would still be there after
  // the instance is gone, and the count below would be 2 instead of 1.
  EXPECT_EQ(pSet->GetRefCount(), 2u);
  // The mark is set even though the value did not change.
  EXPECT_TRUE(pInstance->IsChanged());
  pInstance->Release();
  EXPECT_EQ(pSet->GetRefCount(), 1u);
  pSet->Release();
}

TEST(XSPlatformShaderTest, LibraryReferenceStoresItsProgramAndAProgramReferenceDoesNot) {
  auto* pProg = New<XPsVertProg>();
  pProg->m_SrcFileName = "v.glsl";
  auto* pEntry = New<XShaderProgLibraryReference>();
  pEntry->m_Name = "Basic.Vert";
  // The program is assigned directly to two fields, so each assignment is preceded by an AddRef.
  // With the test's own reference that makes three, given back by the entry, the reference and the
  // final Release.
  pProg->AddRef();
  pEntry->m_Prog = pProg;
  auto* pRef = New<XPsProgReference>();
  pRef->m_Name = "Basic.Vert";
  pProg->AddRef();
  pRef->m_Prog = pProg;
  for (Format eFormat : {Format::kBinary, Format::kXml}) {
    auto* pEntryBack = xstest::RoundTrip<XShaderProgLibraryReference>(eFormat, pEntry);
    ASSERT_NE(pEntryBack, nullptr);
    ASSERT_NE(pEntryBack->m_Prog, nullptr);
    // The entry brings back the exact class of its program, a vertex program, and not merely a
    // base program.
    EXPECT_EQ(pEntryBack->m_Prog->GetClass(), &XPsVertProg::c_class);
    EXPECT_STREQ(pEntryBack->m_Prog->m_SrcFileName.c_str(), "v.glsl");
    pEntryBack->Release();
    auto* pRefBack = xstest::RoundTrip<XPsProgReference>(eFormat, pRef);
    ASSERT_NE(pRefBack, nullptr);
    // Both objects had the same name and the same program, so the difference lies in what each
    // class stores: a program reference keeps its name and type and comes back without the
    // program.
    EXPECT_EQ(pRefBack->m_Prog, nullptr);
    EXPECT_STREQ(pRefBack->m_Name.c_str(), "Basic.Vert");
    EXPECT_EQ(pRefBack->m_Type, kPsProgType_Vert);
    pRefBack->Release();
  }
  pEntry->Release();
  pRef->Release();
  pProg->Release();
}

TEST(XSPlatformShaderTest, TextureLookupsGoByIndexAndExactName) {
  auto* pInstance = New<XPsShaderInstance>();
  // The first and last names differ only in case, so a lookup that ignored case would answer index
  // 0 for "diffuse" instead of 2.
  for (const char* pszName : {"Diffuse", "Normal", "diffuse"}) {
    auto* pTex = New<XPsTextureReference>();
    pTex->m_PsParameterName = pszName;
    xstest::Append(pInstance, &XPsShaderInstance::m_Textures, pTex);
    pTex->Release();
  }
  EXPECT_STREQ(pInstance->GetTexture(1)->m_PsParameterName.c_str(), "Normal");
  // Index 3 is one past the last of the three textures and gives null.
  EXPECT_EQ(pInstance->GetTexture(3), nullptr);
  // 77 is no valid index here, so it shows whether the lookup wrote to uIndex.
  uint32_t uIndex = 77;
  EXPECT_EQ(pInstance->FindTexture("diffuse", &uIndex), pInstance->GetTexture(2));
  EXPECT_EQ(uIndex, 2u);
  uIndex = 77;
  EXPECT_EQ(pInstance->FindTexture("Specular", &uIndex), nullptr);
  EXPECT_EQ(uIndex, 77u);  // untouched without a match
  pInstance->Release();
}

// Constant buffers win over bound uniforms; the first match in list order
// wins in each group; case matters.
TEST(XSPlatformShaderTest, FindShaderUniformSearchesConstantBuffersFirst) {
  auto* pInstance = New<XPsShaderInstance>();
  // "Tint" exists both as a bound uniform and in a constant buffer, and "Fade" is bound twice, so
  // each lookup below has two candidates and shows which one wins.
  auto* pBoundTint = XSPsUniform<XUniformVector4f>("Tint");
  auto* pBoundFade = XSPsUniform<XUniformFloat>("Fade");
  auto* pSecondFade = XSPsUniform<XUniformFloat>("Fade");
  auto* pBufferTint = XSPsUniform<XUniformVector4f>("Tint");
  for (XUniform* p : {static_cast<XUniform*>(pBoundTint), static_cast<XUniform*>(pBoundFade),
                      static_cast<XUniform*>(pSecondFade)}) {
    // A bound uniform is reached through its binding, while a constant buffer lists its uniforms
    // directly.
    XUniformInstance* pBound = XSPsBound(p);
    xstest::Append(pInstance, &XPsShaderInstance::m_Uniforms, pBound);
    pBound->Release();
  }
  auto* pBuffer = New<XConstantBuffer>();
  xstest::Append(pBuffer, &XConstantBuffer::m_Uniforms, pBufferTint);
  xstest::Append(pInstance, &XPsShaderInstance::m_ConstantBuffers, pBuffer);
  pBuffer->Release();

  EXPECT_EQ(QebFindShaderUniform(pInstance, "Tint"), pBufferTint);
  // The two bound candidates sit at positions 1 and 2; the earlier one is answered.
  EXPECT_EQ(QebFindShaderUniform(pInstance, "Fade"), pBoundFade);
  EXPECT_EQ(QebFindShaderUniform(pInstance, "fade"), nullptr);
  EXPECT_EQ(QebFindShaderUniform(pInstance, "Missing"), nullptr);
  // This lookup answers the binding and not the uniform inside it. The list is Tint, Fade, Fade,
  // so the first "Fade" is at index 1.
  EXPECT_EQ(pInstance->FindUniformInstance("Fade"), pInstance->GetUniformInstance(1));
  EXPECT_EQ(pInstance->GetUniformInstance(3), nullptr);
  {
    QebAssertCapture asserts;
    EXPECT_EQ(QebFindShaderUniform(nullptr, "Tint"), nullptr);
    ASSERT_EQ(asserts.Count(), 1u);
    EXPECT_NE(XSPsLastAssert(asserts).find("pCtr != 0"), std::string::npos);
    // Clearing the records makes the count below cover the second call alone.
    asserts.Clear();
    EXPECT_EQ(QebFindShaderUniform(pInstance, nullptr), nullptr);  // reported by the name comparison
    // The name comparison can run for more than one uniform and report each time, so the number is
    // only bounded from below.
    EXPECT_GE(asserts.Count(), 1u);
    EXPECT_NE(XSPsLastAssert(asserts).find("m_pszData && s"), std::string::npos);
  }
  // The lists hold references of their own, so the test still owes one Release for each uniform.
  for (XUniform* p : {static_cast<XUniform*>(pBoundTint), static_cast<XUniform*>(pBoundFade),
                      static_cast<XUniform*>(pSecondFade), static_cast<XUniform*>(pBufferTint)})
    p->Release();
  pInstance->Release();
}

TEST(XSPlatformShaderTest, HandleResetsPutEveryParameterHandleBackToNotLookedUp) {
  auto* pInstance = New<XPsShaderInstance>();
  auto* pLight = XSPsUniform<XUniformLightData>("Light0");
  // Three elements of four bytes give the reset something to empty.
  XMFImpl::Resize(&pLight->m_uLightDataHandles, 3, sizeof(uint32_t), 0);
  pLight->m_bLightDataHandlesValid = 1;
  auto* pFloat = XSPsUniform<XUniformFloat>("Fade");
  for (XUniform* p : {static_cast<XUniform*>(pLight), static_cast<XUniform*>(pFloat)}) {
    XUniformInstance* pBound = XSPsBound(p);
    // Any nonzero handle works; both bindings must come back to 0.
    pBound->m_uParameterHandle = 5;
    xstest::Append(pInstance, &XPsShaderInstance::m_Uniforms, pBound);
    pBound->Release();
  }
  pInstance->ResetUniformHandles();
  EXPECT_EQ(pInstance->GetUniformInstance(0)->m_uParameterHandle, 0u);
  EXPECT_EQ(pInstance->GetUniformInstance(1)->m_uParameterHandle, 0u);
  // The reset goes past the binding into a light's uniform and empties its handle array as well.
  EXPECT_EQ(pLight->m_uLightDataHandles->GetElementCount(), 0u);
  EXPECT_EQ(pLight->m_bLightDataHandlesValid, 1);  // the back-end's to clear
  // An already empty, unshared array only records the change.
  XMFImpl::Resize(&pLight->m_uLightDataHandles, 0, sizeof(uint32_t), 0);
  // An empty array can be shared between objects. The counter is only compared when this uniform
  // is the sole owner, since a shared array need not be changed in place.
  if (pLight->m_uLightDataHandles->GetRefCount() == 1) {
    const uint16_t uBefore = pLight->m_uLightDataHandles->GetChangeCounter();
    pInstance->ResetUniformHandles();
    // The counter has 16 bits and wraps, so the expected value is cast back: after 65535 comes 0,
    // not 65536.
    EXPECT_EQ(pLight->m_uLightDataHandles->GetChangeCounter(), static_cast<uint16_t>(uBefore + 1));
  }

  // A shape resets its flags, its shader's uniforms and its own uniforms.
  auto* pShape = New<XPsShape>();
  // The shape gets its own reference, because the instance is used further and released by the
  // test at the end.
  pInstance->AddRef();
  pShape->m_pShader = pInstance;
  pShape->m_GeometryParameterHandlesValid = 1;
  pShape->m_TextureParameterHandlesValid = 1;
  // This second binding wraps the same uniform as the instance's binding 1. Handles belong to the
  // binding, so resetting one does not reset the other, and the shape has to visit both.
  XUniformInstance* pOwn = XSPsBound(pFloat);
  // All ones is also put back to 0, so the reset does not depend on the handle's earlier value.
  pOwn->m_uParameterHandle = 0xFFFFFFFFu;
  xstest::Append(pShape, &XPsShape::m_Uniforms, pOwn);
  // The earlier reset left this handle at 0; without a new value the check below would prove
  // nothing.
  pInstance->GetUniformInstance(1)->m_uParameterHandle = 8;
  pShape->ResetHandles();
  EXPECT_EQ(pShape->m_GeometryParameterHandlesValid, 0);
  EXPECT_EQ(pShape->m_TextureParameterHandlesValid, 0);
  EXPECT_EQ(pOwn->m_uParameterHandle, 0u);
  EXPECT_EQ(pInstance->GetUniformInstance(1)->m_uParameterHandle, 0u);

  // A multi-page font's pages are reset each.
  auto* pFont = New<XPsMultiTexFont>();
  auto* pPage = New<XPsMultiTexFontPage>();
  XUniformInstance* pPageBound = XSPsBound(pFloat);
  pPageBound->m_uParameterHandle = 4;
  xstest::Append(pPage, &XPsShaderInstance::m_Uniforms, pPageBound);
  xstest::Append(pFont, &XPsMultiTexFont::m_FontPages, pPage);
  auto* pFontShape = New<XPsShape>();
  pFontShape->m_pShader = pFont;  // takes the reference
  // The reset travels from the shape to its font, from the font to each page, and from there to
  // the page's bindings.
  pFontShape->ResetHandles();
  EXPECT_EQ(pPageBound->m_uParameterHandle, 0u);

  // A batch resets its API handle and its uniforms, answering their count.
  auto* pBatch = New<XPsGeoBatch>();
  pBatch->m_ApiHandle = 12;
  // The binding is now in the lists of both the shape and the batch. Its handle was cleared
  // through the shape, so it is set again before the batch is tested.
  pOwn->m_uParameterHandle = 3;
  xstest::Append(pBatch, &XPsGeoBatch::m_Uniforms, pOwn);
  // The answer counts the uniforms, here one; the API handle is reset as well but not counted.
  EXPECT_EQ(pBatch->ResetHandles(), 1u);
  EXPECT_EQ(pBatch->m_ApiHandle, 0u);
  EXPECT_EQ(pOwn->m_uParameterHandle, 0u);

  // Each object listed has one reference left from its creation. pFont is missing because its
  // reference went to pFontShape, and releasing that shape gives it back.
  for (XContainer* p : std::initializer_list<XContainer*>{pBatch, pFontShape, pPage, pPageBound, pOwn, pShape,
                                                          pLight, pFloat, pInstance})
    p->Release();
}

TEST(XSPlatformShaderTest, ProxyTextureFromOlderFilesAndItsStreamOrder) {
  auto* pProxy = New<XPsProxyTexture>();
  pProxy->m_RenderCanvasBufferName = "C";
  pProxy->m_PsParameterName = "P";
  const std::string xml = xstest::XmlText(pProxy);
  const size_t aAt[] = {xml.find("<RenderCanvasBufferName>"), xml.find("<SamplingSettings"),
                        xml.find("<PsParameterName>"), xml.find("<TextureMap"), xml.find("<DataModified>")};
  // A missing tag yields npos, the largest size_t, which would pass as coming after all the
  // others, so presence is checked before order.
  for (size_t i = 0; i < std::size(aAt); ++i) ASSERT_NE(aAt[i], std::string::npos) << i;
  for (size_t i = 1; i < std::size(aAt); ++i) EXPECT_LT(aAt[i - 1], aAt[i]) << i;
  EXPECT_EQ(xml.find("ApiHandle"), std::string::npos);

  // Version 1: an obsolete 32-bit "ApiHandle" where "SamplingSettings" is now.
  std::vector<uint8_t> file = xstest::WriteFile(Format::kBinary, pProxy);
  // Offset 1 passes the one-byte canvas buffer name. The one byte of the sampling settings is cut
  // there, and the four bytes of the old handle take its place.
  ASSERT_TRUE(xstest::RewriteAsOlderVersion(file, "XPsProxyTexture", 1, 1, 1, {0xD4, 0xD3, 0xD2, 0xD1}));
  auto* pBack = xstest::ReadAs<XPsProxyTexture>(Format::kBinary, file);
  ASSERT_NE(pBack, nullptr);
  EXPECT_STREQ(pBack->m_RenderCanvasBufferName.c_str(), "C");
  // This name follows the inserted handle, so it reads correctly only if all four of those bytes
  // were consumed.
  EXPECT_STREQ(pBack->m_PsParameterName.c_str(), "P");
  EXPECT_EQ(pBack->m_SamplingSettings, nullptr);
  EXPECT_EQ(pBack->m_DataModified, 1);
  EXPECT_TRUE(pBack->IsChanged());  // unresolved until its first draw
  pBack->Release();

  // Version 3: neither handle, no sampling settings.
  file = xstest::WriteFile(Format::kBinary, pProxy);
  // The same cut as for version 1, but with nothing put in its place.
  ASSERT_TRUE(xstest::RewriteAsOlderVersion(file, "XPsProxyTexture", 3, 1, 1));
  pBack = xstest::ReadAs<XPsProxyTexture>(Format::kBinary, file);
  ASSERT_NE(pBack, nullptr);
  EXPECT_STREQ(pBack->m_PsParameterName.c_str(), "P");
  pBack->Release();

  // A context loss makes every live proxy resolve again.
  pProxy->ClearChanged();
  // The call names no object, so the class itself has to reach the proxies that are alive. The
  // flag was cleared just before, which leaves this call as its only source.
  XPsProxyTexture::InvalidateAll();
  EXPECT_TRUE(pProxy->IsChanged());
  pProxy->Release();
}

TEST(XSPlatformShaderTest, ReferenceAnswersItsTextureMapsApiHandle) {
  auto* pTex = New<XPsTextureReference>();
  auto* pMap = New<XTextureMap>();
  pMap->m_ApiHandle = 31;
  pTex->m_TextureMap = pMap;  // takes the reference
  // The reference has no handle of its own to answer with: it asks its map and gets 31, where a
  // reference without a map answers 0.
  EXPECT_EQ(pTex->GetApiHandle(), 31u);
  // The map goes with this release, since its only reference was handed over.
  pTex->Release();
}

TEST(XSPlatformShaderTest, MultiTexFontFromVersionOneDropsItsAsciiMap) {
  auto* pFont = New<XPsMultiTexFont>();
  // The ascent is read after the old map, so it shows whether the map's bytes were skipped in
  // full.
  pFont->m_Ascent = 3.0f;
  std::vector<uint8_t> file = xstest::WriteFile(Format::kBinary, pFont);
  pFont->Release();
  // After the (empty) page list: two 16-bit entries of the old map.
  ASSERT_TRUE(xstest::RewriteAsOlderVersion(file, "XPsMultiTexFont", 1, 1, 0, {2, 0x41, 0x00, 0x42, 0x00}));
  // Five bytes were inserted after the page count: the entry count 2 and two entries of two bytes,
  // low byte first, which makes them 0x0041 and 0x0042. The version 1 reader must consume them
  // all.
  auto* pBack = xstest::ReadAs<XPsMultiTexFont>(Format::kBinary, file);
  ASSERT_NE(pBack, nullptr);
  // The old entries are dropped and not converted, so the current map stays empty.
  EXPECT_EQ(pBack->m_CharacterMap->GetElementCount(), 0u);
  EXPECT_EQ(pBack->m_Ascent, 3.0f);
  pBack->Release();
}

// A platform shape with its whole shader: every object and field comes back,
// in both formats.
TEST(XSPlatformShaderTest, PlatformShapeWithItsShaderRoundTrips) {
  auto* pShape = New<XPsShape>();
  pShape->m_Name = "Mesh";
  pShape->m_PassTag = 0x4F504151u;
  auto* pInstance = New<XPsShaderInstance>();
  pInstance->m_Name = "Water";
  pInstance->m_LibraryName = "Lib.Water";
  // The shape takes over the instance's creation reference. The pointer stays usable below for as
  // long as the shape lives, and the test does not release it.
  pShape->m_pShader = pInstance;
  auto* pProto = New<XPsShaderPrototype>();
  pProto->m_Type = kPsShaderPrototypeType_Vert_Frag;
  pInstance->m_Prototype = pProto;
  // The order matters only for reading: vertex first, then fragment, each appended with its own
  // type and counted by the list.
  for (auto [pszName, eType] : {std::pair{"Water.Vert", kPsProgType_Vert}, std::pair{"Water.Frag", kPsProgType_Frag}}) {
    auto* pRef = New<XPsProgReference>();
    pRef->m_Name = pszName;
    pRef->m_Type = eType;
    xstest::Append(pProto, &XPsShaderPrototype::m_Programs, pRef);
    pRef->Release();
  }
  auto* pTex = New<XPsTextureReference>();
  pTex->m_PsParameterName = "Surface";
  auto* pMap = New<XTextureMap>();
  pTex->m_TextureMap = pMap;
  xstest::Append(pInstance, &XPsShaderInstance::m_Textures, pTex);
  auto* pSet = New<XPsTextureReferenceSet>();
  // The same texture reference goes into the instance's list and into the set. The files must keep
  // it as one object, not as two equal ones.
  xstest::Append(pSet, &XPsTextureReferenceSet::m_Textures, pTex);
  pInstance->SetTextureSet(pSet);
  pSet->Release();
  pTex->Release();
  auto* pTint = XSPsUniform<XUniformVector4f>("Tint");
  const float aTint[4] = {0.25f, 0.5f, 0.75f, 1.0f};
  // Four floats are read from the array, one for each component of the vector.
  pTint->SetValue(aTint);
  XUniformInstance* pBound = XSPsBound(pTint);
  xstest::Append(pInstance, &XPsShaderInstance::m_Uniforms, pBound);
  // One binding sits in two lists, the instance's and the shape's, each with a reference of its
  // own.
  xstest::Append(pShape, &XPsShape::m_Uniforms, pBound);
  pBound->Release();
  auto* pBuffer = New<XConstantBuffer>();
  pBuffer->m_Name = "PerFrame";
  pBuffer->m_ChangeControl = kUniformChangeControl_Frame;
  // The hash, the valid flag and the handle array are run-time state. They are filled here so that
  // a load that stored them would be noticed.
  pBuffer->m_uLastChangeHash = 99;
  pBuffer->m_bUniformHandlesValid = 1;
  XMFImpl::Resize(&pBuffer->m_uUniformHandles, 2, sizeof(uint32_t), 0);
  auto* pTime = XSPsUniform<XUniformTime>("Time");
  xstest::Append(pBuffer, &XConstantBuffer::m_Uniforms, pTime);
  pTime->Release();
  xstest::Append(pInstance, &XPsShaderInstance::m_ConstantBuffers, pBuffer);
  pBuffer->Release();
  pTint->Release();
  auto* pGeo = New<XPsGeoSet>();
  pGeo->m_PrimitiveCount = 2;
  pGeo->m_NumInstances = 4;
  auto* pStream = New<XPsVertexDataSet>();
  pStream->m_PsParameterName = "INvert.Position";
  pStream->m_Format = 5122;
  pStream->m_Dimensions = 3;
  pStream->m_ElementCount = 4;
  uint8_t* pBytes = XMFImpl::Resize(&pStream->m_Data, 24, 1, 0);
  // The largest value is 23 * 7 = 161, so none wraps in a byte and all 24 differ, which makes a
  // shifted or swapped byte visible.
  for (uint32_t i = 0; i < 24; ++i) pBytes[i] = static_cast<uint8_t>(i * 7);
  xstest::Append(pGeo, &XPsGeoSet::m_VertexData, pStream);
  pStream->Release();
  // The geometry's creation reference passes to the shape, as the shader's did.
  pShape->m_pGeometry = pGeo;

  for (Format eFormat : {Format::kBinary, Format::kXml}) {
    auto* pBack = xstest::RoundTrip<XPsShape>(eFormat, pShape);
    ASSERT_NE(pBack, nullptr);
    const std::vector<std::string> expected = {"Shader", "Geometry", "Uniforms"};  // new objects, same content
    // The three fields named hold references, and a load makes new objects, so they differ by
    // identity. The exact list also requires the remaining fields of the shape to match within the
    // tolerance.
    EXPECT_EQ(xstest::DifferingFields(pShape, pBack, 1e-5f), expected);  // the XML keeps six digits
    auto* pInstanceBack = static_cast<XPsShaderInstance*>(pBack->m_pShader);
    ASSERT_NE(pInstanceBack, nullptr);
    // The cast above is unchecked, so the class is compared before the instance's own fields are
    // used.
    ASSERT_EQ(pInstanceBack->GetClass(), &XPsShaderInstance::c_class);
    EXPECT_STREQ(pInstanceBack->GetName().c_str(), "Water");
    EXPECT_STREQ(pInstanceBack->m_LibraryName.c_str(), "Lib.Water");
    ASSERT_NE(pInstanceBack->m_Prototype, nullptr);
    EXPECT_EQ(pInstanceBack->m_Prototype->m_Type, kPsShaderPrototypeType_Vert_Frag);
    ASSERT_EQ(pInstanceBack->m_Prototype->m_Programs->GetElementCount(), 2u);
    ASSERT_NE(pInstanceBack->GetTexture(0), nullptr);
    EXPECT_NE(pInstanceBack->GetTexture(0)->m_TextureMap, nullptr);
    ASSERT_NE(pInstanceBack->m_TextureSet, nullptr);
    // One texture reference, shared by the list and the set.
    EXPECT_EQ(static_cast<QebInterfaceArray*>(pInstanceBack->m_TextureSet->m_Textures)->GetItems()[0],
              static_cast<IXSerializable*>(pInstanceBack->GetTexture(0)));
    // "Tint" is only among the bound uniforms and "Time" only in the constant buffer, so the two
    // lookups cover both groups after the load.
    auto* pTintBack = static_cast<XUniformVector4f*>(QebFindShaderUniform(pInstanceBack, "Tint"));
    ASSERT_NE(pTintBack, nullptr);
    // Quarters are exact as floats and fit in six digits, so the comparison can be exact for the
    // XML as well.
    EXPECT_EQ(pTintBack->m_Value, (XVector4f{0.25f, 0.5f, 0.75f, 1.0f}));
    XUniform* pTimeBack = QebFindShaderUniform(pInstanceBack, "Time");
    ASSERT_NE(pTimeBack, nullptr);
    EXPECT_EQ(pTimeBack->GetClass(), &XUniformTime::c_class);
    auto* pBufferBack = static_cast<XConstantBuffer*>(XContainerFromUnknown(
        static_cast<QebInterfaceArray*>(pInstanceBack->m_ConstantBuffers)->GetItems()[0]));
    EXPECT_STREQ(pBufferBack->m_Name.c_str(), "PerFrame");
    EXPECT_EQ(pBufferBack->m_ChangeControl, kUniformChangeControl_Frame);
    // 99, 1 and two handles went in; 0, 0 and an empty array come out, as in a new buffer.
    EXPECT_EQ(pBufferBack->m_uLastChangeHash, 0u);
    EXPECT_EQ(pBufferBack->m_bUniformHandlesValid, 0);
    EXPECT_EQ(pBufferBack->m_uUniformHandles->GetElementCount(), 0u);
    auto* pGeoBack = static_cast<XPsGeoSet*>(pBack->m_pGeometry);
    ASSERT_NE(pGeoBack, nullptr);
    EXPECT_EQ(pGeoBack->m_NumInstances, 4u);
    auto* pStreamBack = static_cast<XPsVertexDataSet*>(
        XContainerFromUnknown(static_cast<QebInterfaceArray*>(pGeoBack->m_VertexData)->GetItems()[0]));
    // Unlike the shape, the vertex stream must come back with no differing field at all.
    EXPECT_TRUE(xstest::DifferingFields(pStreamBack, static_cast<XPsVertexDataSet*>(XContainerFromUnknown(
        static_cast<QebInterfaceArray*>(pGeo->m_VertexData)->GetItems()[0]))).empty());
    pBack->Release();
  }
  // The shader and the geometry were handed over to the shape, and the other objects are held by
  // lists and fields below them, so this one release frees the whole graph.
  pShape->Release();
}

}  // namespace
