#include "qeb/xsanim/XSAnimContainers.h"

#include <gtest/gtest.h>

#include "qeb/xbase/QebClassManager.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xs/XSUnit.h"
#include "qeb/xsanim/XSAnimUnit.h"
#include "tests/qeb/xbase/TestObjectStream.h"

namespace {

template <class T>
T* XSAnimContainersTestNew() {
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
}

TEST(XSAnimContainersTest, StreamsStartWithTheTagAndRefuseAnyOther) {
  XAnimChannel* pChannel = XSAnimContainersTestNew<XAnimChannel>();
  pChannel->m_MustContribute = 1;
  pChannel->m_PreInfinity = kInfinityOscillate;
  TestObjectStream s;
  ASSERT_EQ(pChannel->SerialiseOut(&s), S_OK);
  ASSERT_GE(s.bytes.size(), 4u);
  EXPECT_EQ(std::string(s.bytes.begin(), s.bytes.begin() + 4), "CTNR");

  XAnimChannel* pBack = XSAnimContainersTestNew<XAnimChannel>();
  s.Rewind();
  ASSERT_EQ(pBack->SerialiseIn(&s), S_OK);
  EXPECT_EQ(pBack->m_MustContribute, 1);
  EXPECT_EQ(pBack->m_PreInfinity, kInfinityOscillate);
  EXPECT_EQ(pBack->m_PostInfinity, kInfinityInvalid);

  s.bytes[0] = 'X';
  s.Rewind();
  XAnimChannel* pBad = XSAnimContainersTestNew<XAnimChannel>();
  EXPECT_EQ(pBad->SerialiseIn(&s), E_FAIL);
  EXPECT_EQ(pBad->m_PreInfinity, kInfinityInvalid);
  pBad->Release();
  pBack->Release();
  pChannel->Release();
}

}  // namespace
