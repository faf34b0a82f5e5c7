/*
 * Checks what newly created animation containers hold, which of their name fields GetName answers
 * with, and the order in which a paper library writes its fields. One template helper registers
 * the classes, creates an object through its class descriptor and hands back a counted reference,
 * which the test releases at its end. The stream test looks at the field names recorded by a test
 * stream, not at the values written.
 */
#include "qeb/xsanim/XSAnimContainers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qeb/xbase/QebClassManager.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xs/XSUnit.h"
#include "qeb/xsanim/XSAnimUnit.h"
#include "tests/qeb/xbase/TestObjectStream.h"

namespace {

template <class T>
T* XSAnimContainersTestNew() {
  // Each T has its own copy of this flag, so registration and Start run again for the first object
  // of each type and have to tolerate that.
  static bool s_bStarted = false;
  if (!s_bStarted) {
    s_bStarted = true;
    XS_RegisterClasses();
    XSAnim_RegisterClasses();
    QebClassManager::Start();
  }
  IXUnknown* p = T::c_class.CreateInstance();
  EXPECT_NE(p, nullptr);
  p->AddRef();
  return static_cast<T*>(XContainerFromUnknown(p));
}

TEST(XSAnimContainersTest, FreshChannelAndSummaries) {
  XAnimChannel* pChannel = XSAnimContainersTestNew<XAnimChannel>();
  EXPECT_EQ(pChannel->m_PreInfinity, kInfinityInvalid);
  EXPECT_EQ(pChannel->m_PostInfinity, 5);
  EXPECT_TRUE(pChannel->m_KeyArray == nullptr || pChannel->m_KeyArray->GetElementCount() == 0);
  EXPECT_EQ(pChannel->m_MustContribute | pChannel->m_IsWeighted | pChannel->m_IsStatic | pChannel->m_IsLinear, 0);
  pChannel->Release();

  XExpandedAnimInfo* pInfo = XSAnimContainersTestNew<XExpandedAnimInfo>();
  // 0x5 sets bits 0 and 2: colour and placement are found among them, and alpha must depend on
  // neither.
  pInfo->m_Flags = 0x5;
  EXPECT_TRUE(pInfo->HasAnimatedColor());
  EXPECT_TRUE(pInfo->HasAnimatedPlacement());
  EXPECT_FALSE(pInfo->HasAnimatedAlpha());
  pInfo->Release();

  // A clip's Name is an ordinary field: GetName stays empty.
  XAnimClip* pClip = XSAnimContainersTestNew<XAnimClip>();
  pClip->m_Name = "walk";
  EXPECT_STREQ(pClip->GetName().c_str(), "");
  pClip->Release();

  // A paper library is a node: GetName is the node's name.
  XPaperClipLibrary* pPaper = XSAnimContainersTestNew<XPaperClipLibrary>();
  EXPECT_EQ(pPaper->m_Status, kPaperLib_Invalid);
  EXPECT_EQ(pPaper->m_Axis, kPaperAxis_Invalid);
  EXPECT_EQ(pPaper->m_NumNodes + pPaper->m_NumTexFrames + pPaper->m_NumPaperClips, 0u);
  EXPECT_EQ(pPaper->m_FrameTimeLength, 0.0f);
  pPaper->m_Name = "node";
  pPaper->m_LibraryName = "library";
  EXPECT_STREQ(pPaper->GetName().c_str(), "node");
  pPaper->Release();
}

// Its own fields come first, then the node's. (A whole library read back
// from a file is tested with the flip-book instance.)
TEST(XSAnimContainersTest, PaperLibraryStreamsItsFieldsThenTheNodes) {
  XPaperClipLibrary* pPaper = XSAnimContainersTestNew<XPaperClipLibrary>();
  pPaper->m_Name = "node";
  pPaper->m_LibraryName = "library";
  TestObjectStream s;
  ASSERT_EQ(pPaper->SerialiseOut(&s), S_OK);
  std::vector<std::string> names;
  // Begin and End records, names with an underscore and one-letter names are dropped, which leaves
  // the names compared below.
  for (const auto& c : s.calls)
    if (c.op != "Begin" && c.op != "End" && c.name.find('_') == std::string::npos && c.name.size() > 1)
      names.push_back(c.name);
  // "Name" stands here twice: the fifth entry is the library's own, the last is the node's, after
  // Radius and BoundMode. Only the order tells them apart.
  const std::vector<std::string> kExpected = {
      "Tag",          "InternalFlags", "UserFlags",       "DxFieldCount", "Name",       "Shader",
      "Axis",         "Status",        "NumNodes",        "NumTexFrames", "NumPaperClips", "FrameTimeLength",
      "FrameUVs",     "PaperNodes",    "PaperClips",      "Radius",       "BoundMode",  "Name"};
  EXPECT_EQ(names, kExpected);
  pPaper->Release();
}

}  // namespace
