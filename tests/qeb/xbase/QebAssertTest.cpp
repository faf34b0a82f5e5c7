/*
 * Exercises the assertion machinery and a few basic definitions: how a failed check is reported
 * and survived, how the report text is built and cut, and which values the result codes and GUID
 * helpers give. Tests that expect a report open a QebAssertCapture first and read its records
 * after the failing call. The re-entrancy test installs its own hook instead and puts the previous
 * one back, because the hook outlives the test.
 */
#include "qeb/xbase/QebAssert.h"

#include <gtest/gtest.h>

#include <string>

#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebDefs.h"

namespace {

TEST(QebAssertTest, FailedCheckIsReportedAndExecutionGoesOn) {
  QebAssertCapture capture;
  int iAfter = 0;
  const char* pszText = nullptr;
  // The null pointer alone makes the condition false. The literal only carries the message into
  // the stringised expression, which is why the expected text below contains escaped quotes.
  QEB_ASSERT(pszText && "QebStrlen does not handle NULL strings");
  iAfter = 1;
  QEB_ASSERT(iAfter == 1);  // holds: no report
  EXPECT_EQ(iAfter, 1);
  ASSERT_EQ(capture.Count(), 1u);
  const QebAssertRecord record = capture.Records()[0];
  EXPECT_EQ(record.strExpression, "pszText && \"QebStrlen does not handle NULL strings\"");
  EXPECT_EQ(record.strFile, "QebAssertTest.cpp");  // a source unit reports its bare name
  EXPECT_EQ(record.strReport, "ASSERT(" + record.strExpression + ") : Line=" + std::to_string(record.iLine) +
                                  ", File=QebAssertTest.cpp");
}

TEST(QebAssertTest, LongReportIsCutTo511Characters) {
  QebAssertCapture capture;
  // 600 characters already exceed the limit before the prefix, line and file are added, so a size
  // of 511 proves the cut and the intact prefix proves that the tail is what is lost.
  const std::string strExpression(600, 'x');
  QebAssertFailed("File.cpp", 12, strExpression.c_str());
  ASSERT_EQ(capture.Count(), 1u);
  const std::string strReport = capture.Records()[0].strReport;
  EXPECT_EQ(strReport.size(), 511u);
  EXPECT_EQ(strReport.substr(0, 10), "ASSERT(xxx");
  // The formatter's own "n != -1" check stays quiet while the report is made.
  EXPECT_EQ(capture.Count(), 1u);
}

int g_iNestedCalls = 0;
// If the inner call were not stopped, it would enter this hook again without end. A count of
// exactly 1 therefore shows that it returned before reaching the hook.
void NestingHook(const char*, const char*, int32_t, const char*) {
  ++g_iNestedCalls;
  // A check failing while a report is formatted returns at once.
  EXPECT_TRUE(QebAssertIsReporting());
  QebAssertFailed("Nested.cpp", 1, "nested");
}

TEST(QebAssertTest, ReentrantCallReturnsAtOnce) {
  g_iNestedCalls = 0;
  QebAssertHook pfnPrevious = QebSetAssertHook(&NestingHook);
  QebAssertFailed("Outer.cpp", 7, "outer");
  QebSetAssertHook(pfnPrevious);
  EXPECT_EQ(g_iNestedCalls, 1);
  EXPECT_FALSE(QebAssertIsReporting());
}

TEST(QebAssertTest, HeaderChecksReportTheirPath) {
  // The first argument is the file holding the check, the second the unit being compiled. When
  // they are equal the directory is dropped; when they differ, as for a header, the whole path is
  // kept.
  EXPECT_STREQ(QebAssertFileName("/src/qeb/xbase/Foo.cpp", "/src/qeb/xbase/Foo.cpp"), "Foo.cpp");
  EXPECT_STREQ(QebAssertFileName("/src/qeb/xbase/Foo.h", "/src/qeb/xbase/Foo.cpp"), "/src/qeb/xbase/Foo.h");
}

TEST(QebDefsTest, ResultCodes) {
  EXPECT_TRUE(SUCCEEDED(S_OK));
  EXPECT_TRUE(SUCCEEDED(S_FALSE));  // a success that answers "no"
  EXPECT_TRUE(FAILED(E_FAIL));
  EXPECT_EQ(static_cast<uint32_t>(E_NOTIMPL), 0x80004001u);
  EXPECT_EQ(static_cast<uint32_t>(E_NOINTERFACE), 0x80004002u);
  EXPECT_EQ(static_cast<uint32_t>(E_POINTER), 0x80004003u);
  EXPECT_EQ(static_cast<uint32_t>(E_FAIL), 0x80004005u);
  EXPECT_EQ(static_cast<uint32_t>(E_OUTOFMEMORY), 0x8007000Eu);
  EXPECT_EQ(static_cast<uint32_t>(E_INVALIDARG), 0x80070057u);
}

TEST(QebDefsTest, GuidComparison) {
  GUID a = IID_IXSerializable;
  GUID b = a;
  EXPECT_TRUE(QebIsEqualGUID(a, a));
  EXPECT_TRUE(QebIsEqualGUID(a, b));
  b.Data4[7] ^= 1;  // only the last byte differs
  EXPECT_FALSE(QebIsEqualGUID(a, b));
  b = a;
  // With the last byte covered above, flipping the top bit of the first field checks the other end
  // of the structure.
  b.Data1 ^= 0x80000000u;
  EXPECT_FALSE(QebIsEqualGUID(a, b));
  EXPECT_EQ(sys::GuidToString(IID_IXTypedObject), "{E5B71E46-7A76-4972-828C-31C9A5E1211F}");
  EXPECT_EQ(sys::GuidToString(IID_IXUnknown), "{00000000-0000-0000-C000-000000000046}");

  QebAssertCapture capture;
  // The pointer form accepts null far enough to report it and answer false, so the test can go on
  // to read the report.
  EXPECT_FALSE(QebIsEqualGUID(&a, nullptr));
  EXPECT_TRUE(capture.HasExpression("QebMemcmp does not handle NULL buffers"));
}

}  // namespace
