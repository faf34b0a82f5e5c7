#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xnet/XIp4Address.h"

namespace {

std::vector<std::string> g_Asserts;
void CaptureAssert(const char*, const char*, int32_t, const char* pszExpression) {
  g_Asserts.push_back(pszExpression);
}

TEST(XIp4AddressTest, FromStringAndBackToText) {
  struct Case {
    const char* text;
    HRESULT result;
    const char* form2;
  } cases[] = {
      {"10.0.0.2:8080", S_OK, "10.0.0.2:8080"},
      {"0.0.0.0:23", S_OK, "0.0.0.0:23"},
      {"127.0.0.1:70000", E_FAIL, "0.0.0.0:0"},  // a port above 65535 is refused, not cut
      {"127.0.0.1:80x", E_FAIL, "0.0.0.0:0"},
      {"127.0.0.1:-1", E_FAIL, "0.0.0.0:0"},
      {"127.0.0.1:", E_FAIL, "0.0.0.0:0"},
      {"127.0.0.1:65535", S_OK, "127.0.0.1:65535"},
      {"localhost:99", S_OK, "127.0.0.1:99"},
      {"192.168.1.1", S_OK, "192.168.1.1:99"},  // no ':' keeps the port
      {"999.0.0.1:5", E_FAIL, "0.0.0.0:0"},
      {"255.255.255.255:5", E_FAIL, "0.0.0.0:0"},  // indistinguishable from a failed conversion
      {":80", E_FAIL, "0.0.0.0:0"},                // no host
      {"1.2.3.4:1", S_OK, "1.2.3.4:1"},
  };
  QebPtr<XIp4Address> p = XIp4Address::Create();
  ASSERT_TRUE(p);
  p->SetPort(99);
  for (const Case& c : cases) {
    if (std::string(c.text) == "192.168.1.1") p->SetPort(99);
    EXPECT_EQ(p->FromString(c.text), c.result) << c.text;
    EXPECT_STREQ(p->ToString(2), c.form2) << c.text;
  }
  ASSERT_EQ(p->FromString("10.20.30.40:5"), S_OK);
  EXPECT_STREQ(p->ToString(0), "10.20.30.40");
  EXPECT_STREQ(p->ToString(1), "5");
  EXPECT_EQ(p->GetAddress(), 0x281E140Au);
  EXPECT_EQ(p->GetPort(), 5);
}

TEST(XIp4AddressTest, CompareWeighsTheFourthOctetMostThenThePort) {
  QebPtr<XIp4Address> a = XIp4Address::Create();
  QebPtr<XIp4Address> b = XIp4Address::Create();
  a->SetOctets(10, 0, 0, 2);
  b->SetOctets(11, 0, 0, 1);
  EXPECT_EQ(a->Compare(b), 1);
  EXPECT_EQ(b->Compare(a), -1);
  b->SetOctets(10, 0, 0, 2);
  EXPECT_EQ(a->Compare(b), 0);
  a->SetPort(2);
  b->SetPort(40000);
  EXPECT_EQ(a->Compare(b), -1);
  EXPECT_EQ(b->Compare(a), 1);
}

TEST(XIp4AddressTest, UnknownFormIsReportedAndAnsweredEmpty) {
  QebAssertHook previous = QebSetAssertHook(&CaptureAssert);
  g_Asserts.clear();
  QebPtr<XIp4Address> a = XIp4Address::Create();
  EXPECT_STREQ(a->ToString(3), "");
  QebSetAssertHook(previous);
  ASSERT_EQ(g_Asserts.size(), 1u);
  EXPECT_EQ(g_Asserts[0], "false");
  EXPECT_EQ(a->GetClass(), &XIp4Address::c_class);
}

}  // namespace
