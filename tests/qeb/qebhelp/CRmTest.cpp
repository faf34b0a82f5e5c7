#include "qeb/qebhelp/CRm.h"

#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/XString.h"
#include "qeb/xrm/XBaseResourceDescriptor.h"
#include "qeb/xrm/XGraphicalResourceManager.h"

using namespace apptest;

TEST(CRmTest, ShortcutsForwardToTheGraphicalResourceManager) {
  RegisterClassesOnce();
  XGraphicalResourceManager* pGrm = QebGetGraphicalResourceManager();
  ASSERT_NE(pGrm, nullptr);
  EXPECT_EQ(QebGetGraphicalResourceManager(), pGrm);

  QebPtr<XBaseResourceDescriptor> pMesh = new XBaseResourceDescriptor;
  pMesh->SetName("Mesh.Zarn");
  ASSERT_EQ(pGrm->RegisterDescriptor(pMesh), 0);
  EXPECT_EQ(pGrm->RegisterDescriptor(pMesh), E_FAIL);  // the name is taken

  EXPECT_TRUE(Rm::HasDescriptor("Mesh.Zarn"));
  EXPECT_FALSE(Rm::HasDescriptor("Mesh.Nothing"));
  EXPECT_EQ(Rm::FindDescriptor("Mesh.Zarn"), pMesh.Get());

  IXUnknown* pFirst = nullptr;
  IXUnknown* pSecond = nullptr;
  EXPECT_EQ(Rm::CreateInstance("Mesh.Zarn", &pFirst, 1, 2), 0);
  EXPECT_EQ(Rm::CreateInstance("Mesh.Zarn", &pSecond, 3, 4), 0);
  EXPECT_EQ(Rm::CreateInstance("Mesh.Nothing", &pSecond, 0, 0), E_FAIL);
  EXPECT_EQ(pSecond, nullptr);
  EXPECT_EQ(Rm::CountInstancesOf(pMesh), 2u);
  IXUnknown* pNth = nullptr;
  EXPECT_TRUE(Rm::GetInstanceOf(pMesh, 0, &pNth));
  EXPECT_EQ(pNth, pFirst);
  pNth->Release();
  EXPECT_FALSE(Rm::GetInstanceOf(pMesh, 2, &pNth));
  pFirst->Release();  // an instance that goes leaves its descriptor
  EXPECT_EQ(Rm::CountInstancesOf(pMesh), 1u);

  XBaseResourceDescriptor* pFound = nullptr;
  EXPECT_EQ(Rm::FindResourceDescriptor("Mesh.Zarn", &pFound), 0);
  EXPECT_EQ(pFound, pMesh.Get());
  EXPECT_EQ(pMesh->GetUseCount(), 1u);
  EXPECT_EQ(Rm::ReleaseResource("Mesh.Zarn"), 0);
  EXPECT_EQ(Rm::ReleaseResource("Mesh.Nothing"), E_FAIL);

  // Bundles, resource files and shader programs need loaders that do not
  // exist yet: the shortcuts say so.
  EXPECT_EQ(Rm::LoadBundle("bundles:/CommonPreview.bdl"), E_NOTIMPL);
  EXPECT_EQ(Rm::LoadBundleByName("bundles:/CommonPreview.bdl"), E_NOTIMPL);
  EXPECT_EQ(Rm::LoadResourceFile("data:/x.qeb"), E_NOTIMPL);
  EXPECT_EQ(Rm::UnloadBundle("bundles:/CommonPreview.bdl"), E_FAIL);
  EXPECT_EQ(Rm::GetBundleCount(), 0u);
  uint32_t uCursor = 0, uBundle = 0;
  EXPECT_FALSE(Rm::GetNextBundle(&uCursor, &uBundle));
  EXPECT_EQ(Rm::GetShaderProgramCount(), 0u);
  EXPECT_EQ(Rm::FindShaderProgram("Water"), nullptr);
  QebAssertCapture capture;
  EXPECT_EQ(Rm::GetBundleResourceCount(3), 0u);
  EXPECT_TRUE(capture.HasExpression("bundle not loaded"));
  EXPECT_STREQ(Rm::GetBundleResourceName(3, 0).c_str(), "");
  EXPECT_TRUE(capture.HasExpression("requested a resource that doesn't exist"));
  EXPECT_EQ(Rm::GetShaderProgram(0), nullptr);
  EXPECT_TRUE(capture.HasExpression("uProgIndex < uNumShaderProgs"));

  // Sections below 200.
  EXPECT_EQ(Rm::ReserveSection(199), 0);
  EXPECT_EQ(Rm::ReserveSection(199), E_FAIL);
  EXPECT_EQ(Rm::ReserveSection(200), E_INVALIDARG);
  EXPECT_EQ(Rm::ReleaseSection(199), 0);
  EXPECT_EQ(Rm::ReleaseSection(199), E_FAIL);

  pSecond = nullptr;
  EXPECT_EQ(pGrm->UnregisterDescriptor("Mesh.Zarn"), 0);
}
