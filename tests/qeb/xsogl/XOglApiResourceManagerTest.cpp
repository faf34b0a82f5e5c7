// OpenGL object lifetimes on the recording driver: resources held in the
// owners' "OpenGLHandle" field, the deferred deletion of buffer and texture
// names, and the two release walks.
#include "qeb/xsogl/XOglApiResourceManager.h"

#include <gtest/gtest.h>

#include "XGLTestSupport.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xctr/XContainer.h"
#include "qeb/xctr/XContainerClass.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XPsProg.h"
#include "qeb/xsogl/XOglApiResource.h"
#include "tests/support/SceneLibraryStart.h"

// A drawing object with buffer handles (what sprite sets and geometry are
// to the back-end).
class XOglTestOwner : public XContainer, public XOglResourceOwner {
  XCTR_DECLARE_CONTAINER(XOglTestOwner)
 public:
  // Points into the owner itself, so the handles live exactly as long as the object does.
  XOglOwnerHandles* GetOglHandles() override { return &m_Handles; }
  XOglOwnerHandles m_Handles;
};

namespace {
const QebClassInfo s_XOglTestOwnerInfo = {"XOglTestOwner", 0, sizeof(XOglTestOwner), nullptr, nullptr, 0, 0, 0,
                                          nullptr, nullptr};
}  // namespace
XContainerClass XOglTestOwner::c_class(&s_XOglTestOwnerInfo, &XContainer::c_class, nullptr, kCategoryContainer,
                                       nullptr);

namespace {

// Creates an object through its class record and returns it with one reference, which the test
// must give back with Release. The cast to T is unchecked, and a failed CreateInstance would be
// dereferenced.
template <class T>
T* XOglApiTestNew() {
  StartSceneLibraryOnce();
  IXUnknown* p = T::c_class.CreateInstance();
  p->AddRef();
  return static_cast<T*>(XContainerFromUnknown(p));
}

// Returns an owner holding one reference, in the state of one already uploaded: uUploaded is 1 and
// the changed flag is clear. A release has to reverse both, which is how a test can see that it
// happened.
XOglTestOwner* XOglApiTestOwner(uint32_t uBuffer) {
  auto* p = new XOglTestOwner();
  p->AddRef();
  p->m_Handles.uBufferName = uBuffer;
  p->m_Handles.uUploaded = 1;
  p->ClearChanged();
  return p;
}

class XOglApiResourceManagerTest : public XGLFakeContextTest {
 protected:
  void SetUp() override {
    XGLFakeContextTest::SetUp();
    m = XOglApiResourceManager::GetInstance();
    ASSERT_NE(m, nullptr);
    // The manager is shared by the tests, so leftovers are removed before anything is counted.
    // ReleaseAll comes first because it can queue names, and two flushes follow because a queued
    // name reaches the driver at the second one. Clearing the calls comes last, to drop what this
    // clean-up recorded.
    m->ReleaseAll();
    // One of the tests below switches this on, so each test starts by switching it off.
    m->SetReleaseTexturesOnReset(false);
    gl->FlushDeletedObjects();
    gl->FlushDeletedObjects();
    d.ClearCalls();
  }
  void TearDown() override {
    // Must precede the base TearDown, which destroys the context and detaches it from the table.
    m->ReleaseAll();
    XGLFakeContextTest::TearDown();
  }
  XOglApiResourceManager* m = nullptr;
};

TEST_F(XOglApiResourceManagerTest, ATextureNameReachesTheDriverAtTheSecondFlush) {
  XImage* pImage = XOglApiTestNew<XImage>();
  pImage->m_uTextureName = 42;
  m->AddTexture(pImage, 42);
  EXPECT_EQ(m->GetName(pImage), 42u);
  // Runs with nothing queued: the wait of name 42 has to count from its removal, not from
  // AddTexture.
  gl->FlushDeletedObjects();
  m->RemoveTexture(pImage);
  EXPECT_EQ(pImage->m_uTextureName, 0u);
  EXPECT_EQ(m->GetName(pImage), 0u);
  EXPECT_TRUE(m->GetOwners().empty());
  // First flush after the removal: 42 is still held back. The flush after it sends the name to the
  // driver.
  gl->FlushDeletedObjects();
  EXPECT_EQ(d.Count("glDeleteTextures"), 0u);
  gl->FlushDeletedObjects();
  EXPECT_EQ(d.Count("glDeleteTextures(42)"), 1u);
  // A second removal finds the field empty and changes nothing.
  d.ClearCalls();
  m->RemoveTexture(pImage);
  gl->FlushDeletedObjects();
  gl->FlushDeletedObjects();
  // Flushing empty queues must not call the driver at all.
  EXPECT_EQ(d.uCallCount, 0u);
  pImage->Release();
}

TEST_F(XOglApiResourceManagerTest, AddingAgainReleasesTheResourceAlreadyHeld) {
  XImage* pImage = XOglApiTestNew<XImage>();
  m->AddTexture(pImage, 7);
  m->AddTexture(pImage, 8);
  EXPECT_EQ(m->GetOwners().size(), 1u);
  EXPECT_EQ(m->GetName(pImage), 8u);
  // Adding name 8 pushes name 7 into the deletion queue, while the image keeps a single entry in
  // the owner list.
  EXPECT_EQ(gl->GetQueuedTextureCount(), 1u);  // name 7
  QebAssertCapture capture;
  // A null owner is reported and otherwise ignored, by the add and by the remove alike.
  m->AddTexture(nullptr, 3);
  m->RemoveBuffer(nullptr);
  EXPECT_TRUE(capture.HasExpression("pCtr != 0"));
  m->RemoveTexture(pImage);
  pImage->Release();
}

TEST_F(XOglApiResourceManagerTest, ReleaseVolatileRemovesEveryBufferOwnerAndKeepsTextures) {
  XImage* pImage = XOglApiTestNew<XImage>();
  XOglTestOwner* pBuffer = XOglApiTestOwner(11);
  XOglTestOwner* pGeometry = XOglApiTestOwner(0);
  XOglTestOwner* pStreams = XOglApiTestOwner(13);
  pGeometry->m_Handles.aHandles[0].uName = 21;
  // A slot well past the first is filled, so the release has to visit the later slots too; 29 is
  // its buffer name.
  pGeometry->m_Handles.aHandles[9] = {29, 4, 16, 100};
  pGeometry->m_Handles.iVertexArray = 5;
  pStreams->m_Handles.iVertexArray = 6;
  // The order of adding matters. The list is image, buffer, geometry, streams; taking out the
  // buffer at index 1 gives image, streams, geometry, and a walk that then stepped on to index 2
  // would miss the streams.
  m->AddTexture(pImage, 1);
  m->AddBuffer(pBuffer, 11);
  m->AddGeometry(pGeometry, 21);
  m->AddVertexStreams(pStreams, 13);
  // Removing the buffer owner moves the last owner (the streams) into its place.
  m->ReleaseVolatile();
  ASSERT_EQ(m->GetOwners().size(), 1u);
  EXPECT_EQ(m->GetOwners()[0], pImage);
  EXPECT_EQ(pBuffer->m_Handles.uBufferName, 0u);
  EXPECT_EQ(pBuffer->m_Handles.uUploaded, 0);
  EXPECT_TRUE(pBuffer->IsChanged());
  EXPECT_EQ(pGeometry->m_Handles.aHandles[9].uCount, 0u);
  // -1 marks that no vertex array is held.
  EXPECT_EQ(pGeometry->m_Handles.iVertexArray, -1);
  EXPECT_EQ(pGeometry->m_Handles.uRebuild, 1);
  EXPECT_EQ(pStreams->m_Handles.iVertexArray, -1);
  // Vertex arrays are deleted at once, before any flush, whereas buffer names wait in the queue.
  EXPECT_EQ(d.Count("glDeleteVertexArrays(5)") + d.Count("glDeleteVertexArrays(6)"), 2u);
  EXPECT_EQ(gl->GetQueuedBufferCount(), 4u);  // 11, 21, 29, 13
  gl->FlushDeletedObjects();
  gl->FlushDeletedObjects();
  ASSERT_EQ(d.Count("glDeleteBuffers("), 1u);  // one call for the frame's whole queue
  // With the switch on a texture goes too, unless its image is kept.
  m->SetReleaseTexturesOnReset(true);
  XOglTestOwner* pKept = XOglApiTestOwner(0);
  // uKeep guards against the volatile release alone: the explicit RemoveTexture further down still
  // takes this owner out.
  pKept->m_Handles.uKeep = 1;
  m->AddTexture(pKept, 2);
  m->ReleaseVolatile();
  // The image added at the start was still listed, so this walk removes it and leaves the kept
  // owner.
  ASSERT_EQ(m->GetOwners().size(), 1u);
  EXPECT_EQ(m->GetOwners()[0], pKept);
  m->RemoveTexture(pKept);
  for (XContainer* p : {static_cast<XContainer*>(pImage), static_cast<XContainer*>(pBuffer),
                        static_cast<XContainer*>(pGeometry), static_cast<XContainer*>(pStreams),
                        static_cast<XContainer*>(pKept)})
    p->Release();
}

TEST_F(XOglApiResourceManagerTest, ProgramsDeleteTheirShadersAtTheNextReleaseAll) {
  XPsShaderPrototype* pProto = XOglApiTestNew<XPsShaderPrototype>();
  XPsProg* pStage = XOglApiTestNew<XPsProg>();
  pProto->m_ApiHandle = 7;
  pProto->m_aStageHandles[0] = 3;
  pProto->m_aStageHandles[1] = 4;
  pStage->m_ApiHandle = 3;
  m->AddProgram(pProto, 7);
  m->AddShader(pStage, 3);
  m->RemoveShader(pStage);  // a stage forgets its name; its shader waits for the program
  EXPECT_EQ(pStage->m_ApiHandle, 0u);
  EXPECT_EQ(m->GetPendingProgramCount(), 0u);
  m->RemoveProgram(pProto);
  // The program goes to the driver immediately, but its shaders wait. One queued record covers
  // both stages, 3 and 4, so the pending shader count is 1 and not 2.
  EXPECT_EQ(d.Count("glDeleteProgram(7)"), 1u);
  EXPECT_EQ(pProto->m_ApiHandle, 0u);
  EXPECT_EQ(m->GetPendingProgramCount(), 1u);
  EXPECT_EQ(m->GetPendingShaderCount(), 1u);
  d.ClearCalls();
  m->ReleaseAll();
  EXPECT_EQ(m->GetPendingProgramCount(), 0u);
  EXPECT_EQ(m->GetPendingShaderCount(), 0u);
  EXPECT_EQ(pProto->m_aStageHandles[0], 0u);
  // The prototype's stages, then the queued record's.
  EXPECT_EQ(d.Count("glDeleteShader(3)"), 2u);
  EXPECT_EQ(d.Count("glDeleteShader(4)"), 2u);
  // Two stages, each detached once for the prototype and once for the queued record: 2 x 2 = 4.
  EXPECT_EQ(d.Count("glDetachShader("), 4u);
  // Released during a release-all, a program queues no shader record.
  pProto->m_ApiHandle = 9;
  m->AddProgram(pProto, 9);
  d.ClearCalls();
  m->ReleaseAll();
  EXPECT_EQ(d.Count("glDeleteProgram(9)"), 1u);
  EXPECT_EQ(m->GetPendingShaderCount(), 0u);
  EXPECT_TRUE(m->GetOwners().empty());
  d.ClearCalls();
  m->ReleaseAll();  // nothing left: nothing happens
  EXPECT_EQ(d.uCallCount, 0u);
  pStage->Release();
  pProto->Release();
}

TEST_F(XOglApiResourceManagerTest, AFullDeletionQueueRefusesNamesWithAReport) {
  QebAssertCapture capture;
  // Five names more than the queue holds, numbered from 1 because OpenGL reserves 0.
  std::vector<uint32_t> names(XGL_MAX_TEXTURE_NAMES + 5);
  for (size_t i = 0; i < names.size(); ++i) names[i] = static_cast<uint32_t>(i + 1);
  gl->DeleteTextures(static_cast<int32_t>(names.size()), names.data());
  // The queue stops exactly at its limit, so the five extra names were turned away.
  EXPECT_EQ(gl->GetQueuedTextureCount(), XGL_MAX_TEXTURE_NAMES);
  EXPECT_TRUE(capture.HasExpression("m_TextureNameGCPos + 1 < XGL_MAX_TEXTURE_NAMES"));
  gl->FlushDeletedObjects();
  // The first flush empties the queue for new names, while the batch it held goes to the driver at
  // the next flush.
  EXPECT_EQ(gl->GetQueuedTextureCount(), 0u);
  gl->FlushDeletedObjects();
  // The prefix has no closing bracket because the real text continues with the rest of the names;
  // a count of 1 shows they went in a single call.
  EXPECT_EQ(d.Count("glDeleteTextures(1,2,3"), 1u);
}

}  // namespace
