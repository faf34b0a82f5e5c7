/*
 * Checks the log from its building blocks up to the running system. Text passes through streams
 * that add a prefix or a time stamp at the start of a line and hand the rest on to a target, which
 * here is a string, a failing stub, or captured standard output and error. Two tests start the
 * process-wide log, look at its streams and channel sets, and shut it down again so that the next
 * test finds it stopped. GoogleTest allows one stderr capture at a time, so every CaptureStderr is
 * paired with a GetCapturedStderr.
 */
#include "qeb/xbase/XLog.h"

#include <gtest/gtest.h>

#include <string>

#include "qeb/stream/XMultiStream.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/QebTimer.h"
#include "qeb/xbase/XDebugOutStream.h"
#include "qeb/xbase/XEventLog.h"
#include "qeb/xbase/XLogChannelSet.h"
#include "qeb/xbase/XPrefixStream.h"
#include "qeb/xbase/XString.h"
#include "qeb/xbase/XStringStream.h"
#include "qeb/xbase/XTimeStream.h"
#include "qeb/xbase/XUnitContext.h"

namespace {

// Splits "<blanks><digits> | <rest>" made by the "%7d | " time format: the
// number, or -1 when the text does not have that form.
int64_t TimeStampOf(const std::string& text, std::string& strRest) {
  // Ten characters are the shortest match: seven for the number and three for the separator. With
  // five blanks, 42, the separator and tick, the result is 42 and strRest becomes tick. Since %7d
  // is a minimum width, the form holds up to 9999999.
  if (text.size() < 10 || text.compare(7, 3, " | ") != 0) return -1;
  const std::string field = text.substr(0, 7);
  const size_t nDigits = field.find_first_not_of(' ');
  // The blank-only case is tested first, so nDigits is a real position by the time the digits are
  // searched and cut out.
  if (nDigits == std::string::npos || field.find_first_not_of("0123456789", nDigits) != std::string::npos) return -1;
  strRest = text.substr(10);
  return std::stoll(field.substr(nDigits));
}

// A target that accepts a number of writes and then fails.
class XFailingStream : public QebObject<IXSequentialStream, QEB::OnHeapNoDestroy> {
 public:
  QEB_BEGIN_INTERFACE_MAP(XFailingStream)
  QEB_INTERFACE_ENTRY(IID_IXSequentialStream, IXSequentialStream)
  QEB_END_INTERFACE_MAP()
  HRESULT Read(void*, uint32_t, uint32_t*) override { return E_NOTIMPL; }
  HRESULT Write(const void* pData, uint32_t uSize, uint32_t*) override {
    // The count drops on every call, even a failing one. With 2 the first two writes pass and the
    // third returns E_FAIL, leaving m_strText as it was.
    if (m_iAllowed-- <= 0) return E_FAIL;
    m_strText.append(static_cast<const char*>(pData), uSize);
    return S_OK;
  }
  int m_iAllowed = 0;
  std::string m_strText;
};

// Collects stream output in a string. str has to stand before pStream: the stream is created with
// its address, and members are destroyed in reverse order, so the string outlives the stream
// pointer.
struct XCapture {
  XString str;
  QebPtr<XStringStream> pStream{XStringStream::Create(&str)};
  XCapture() { pStream->Release(); }  // Create gave one reference already
};

}  // namespace

TEST(XPrefixStreamTest, APrefixStandsOnceAtTheStartOfEveryLine) {
  XCapture out;
  XEventLogStream stream(out.pStream);
  stream = XString("+ ");
  uint32_t uWritten = 0;
  ASSERT_EQ(stream.Write("a\nb", 3, &uWritten), S_OK);
  EXPECT_EQ(uWritten, 3u);
  // The line begun with b is still open, so c joins it without a prefix. uWritten above counts the
  // caller's 3 bytes, not the 7 that reached the target.
  ASSERT_EQ(stream.Write("c\n", 2, nullptr), S_OK);
  EXPECT_STREQ(out.str, "+ a\n+ bc\n");

  // An empty write writes nothing, not even a prefix.
  ASSERT_EQ(stream.Write("", 0, nullptr), S_OK);
  EXPECT_STREQ(out.str, "+ a\n+ bc\n");
  // Empty lines get their prefix too; text formatted through the stream is prefixed.
  stream.Write("\n\n", 2, nullptr);
  stream.GetTextStream().Printf("n=%d\n", 5);
  EXPECT_STREQ(out.str, "+ a\n+ bc\n+ \n+ \n+ n=5\n");
}

TEST(XPrefixStreamTest, AWriteErrorStopsTheRest) {
  XFailingStream target;
  target.m_iAllowed = 2;  // the prefix and the first line
  XPrefixStream stream(&target);
  stream.SetPrefix("> ");
  // The third write, the prefix of the second line, is refused, so nothing of the second line
  // arrives.
  EXPECT_EQ(stream.Write("one\ntwo\n", 8, nullptr), E_FAIL);
  EXPECT_EQ(target.m_strText, "> one\n");
  EXPECT_EQ(target.GetRefCount(), 1u);  // the prefix stream holds one reference

  QebAssertCapture capture;
  XPrefixStream orphan(nullptr);
  EXPECT_TRUE(capture.HasExpression("pStream != 0"));
  EXPECT_EQ(orphan.Write("x", 1, nullptr), E_FAIL);
}

TEST(XTimeStreamTest, LinesStartWithTheMillisecondsInSevenPlaces) {
  XCapture out;
  XTimeStream stream(out.pStream);
  EXPECT_STREQ(stream.GetTimeFormat(), "%7d | ");
  QebGetTimeMs();  // the clock runs
  // The stamp is taken somewhere between these two clock readings, which gives exact bounds
  // without knowing the time.
  const uint64_t uBefore = QebGetTimeMs();
  stream.Write("tick\n", 5, nullptr);
  const uint64_t uAfter = QebGetTimeMs();
  std::string strRest;
  const int64_t iStamp = TimeStampOf(std::string(out.str), strRest);
  ASSERT_GE(iStamp, 0) << out.str;
  EXPECT_EQ(strRest, "tick\n");
  EXPECT_GE(static_cast<uint64_t>(iStamp), uBefore);
  EXPECT_LE(static_cast<uint64_t>(iStamp), uAfter);

  stream.SetTimeFormat("[%d] ");
  stream.Write("x", 1, nullptr);
  stream.Write("y\n", 2, nullptr);  // the same line: no second stamp
  const std::string text(out.str);
  // Finds the new stamp behind the newline that ended the tick line. nOpen + 2 skips the newline
  // and the bracket, so only the number is checked for digits.
  const size_t nOpen = text.rfind("\n[");
  ASSERT_NE(nOpen, std::string::npos) << text;
  const size_t nClose = text.find("] ", nOpen);
  ASSERT_NE(nClose, std::string::npos);
  EXPECT_EQ(text.substr(nOpen + 2, nClose - nOpen - 2).find_first_not_of("0123456789"), std::string::npos);
  EXPECT_EQ(text.substr(nClose), "] xy\n");
}

TEST(XDebugOutStreamTest, WritesSucceedAndOtherOperationsAreRefused) {
  QebPtr<XDebugOutStream> pStream = new XDebugOutStream();
  uint32_t uCount = 0;
  testing::internal::CaptureStderr();
  EXPECT_EQ(pStream->Write("debug\n", 6, &uCount), S_OK);
  const std::string strErr = testing::internal::GetCapturedStderr();
  EXPECT_EQ(uCount, 6u);
  EXPECT_EQ(strErr, "debug\n");
  char c;
  EXPECT_EQ(pStream->Read(&c, 1, &uCount), E_NOTIMPL);
  EXPECT_EQ(pStream->Seek(0, 0, nullptr), E_NOTIMPL);
  EXPECT_EQ(pStream->SetSize(0), E_NOTIMPL);
  EXPECT_EQ(pStream->Stat(nullptr), E_NOTIMPL);
  EXPECT_FALSE(pStream->QueryFlag());
}

TEST(XLogTest, StartUpBuildsTheStreamsAndWritesTheStartLine) {
  ASSERT_FALSE(QebIsLogStarted());
  EXPECT_EQ(QebLogMessageB(), nullptr);
  testing::internal::CaptureStderr();
  QebLogStartup();
  const std::string strStart = testing::internal::GetCapturedStderr();
  {
    // asctime's form: "Sun Dec 13 19:57:03 2026\n".
    const std::string strHead = "---------------- Start log @ ";
    // asctime gives 24 characters and a newline, hence 25. Index 13 is the colon after the hour:
    // weekday, month and day with their blanks take 11 places and the hour 2.
    ASSERT_EQ(strStart.size(), strHead.size() + 25) << strStart;
    EXPECT_EQ(strStart.substr(0, strHead.size()), strHead);
    EXPECT_EQ(strStart[strHead.size() + 13], ':');
    EXPECT_EQ(strStart.back(), '\n');
  }

  const struct {
    XEventLogStream* pStream;
    const char* pszPrefix;
  } expected[] = {
      {QebLogMessageA(), ""},  {QebLogConsoleA(), ""}, {QebLogWarningA(), "***Warning : "},
      {QebLogErrorA(), "***Error   : "}, {QebLogMessageB(), "+ "}, {QebLogConsoleB(), "> "},
      {QebLogWarningB(), "! "}, {QebLogErrorB(), "* "},
  };
  for (const auto& row : expected) {
    ASSERT_NE(row.pStream, nullptr);
    EXPECT_STREQ(row.pStream->GetPrefix(), row.pszPrefix);
  }
  EXPECT_STREQ(XEventLog::GetEventName(QebGetLogEventToken()), "Qeb.Log");

  // The console streams write to standard output.
  testing::internal::CaptureStdout();
  QebLogConsoleB()->Write("hello\n", 6, nullptr);
  // Standard output may be buffered, and text still in the buffer wouldn't be in the capture.
  std::fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "> hello\n");

  // A set B message reaches the debugger (standard error, in every build)
  // with a time stamp.
  testing::internal::CaptureStderr();
  QebLogMessageB()->Write("line\n", 5, nullptr);
  const std::string strDebugger = testing::internal::GetCapturedStderr();
  {
    std::string strRest;
    EXPECT_GE(TimeStampOf(strDebugger, strRest), 0) << strDebugger;
    EXPECT_EQ(strRest, "+ line\n");
  }

  testing::internal::CaptureStderr();
  QebLogShutdown();
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(QebIsLogStarted());
  EXPECT_EQ(QebLogMessageB(), nullptr);
  EXPECT_EQ(QebGetLogChannelSet(0), nullptr);
}

TEST(XLogTest, TheMaskChoosesTheChannelsThatReachTheDebugger) {
  // The mask outlives start-up and shutdown, so it is put back at the end for later tests.
  const uint32_t uSaved = QebGetLogMask();
  // Before start-up the mask is only stored.
  QebSetLogMask(kLogMaskAWarning);
  EXPECT_EQ(QebGetLogChannelSet(0), nullptr);
  testing::internal::CaptureStderr();
  QebLogStartup();
  testing::internal::GetCapturedStderr();

  XLogChannelSet* pSetA = QebGetLogChannelSet(0);
  XLogChannelSet* pSetB = QebGetLogChannelSet(1);
  ASSERT_NE(pSetA, nullptr);
  ASSERT_NE(pSetB, nullptr);
  using CS = XLogChannelSet;
  // Only set A's warning channel reaches the debugger; the message channel
  // lost the debugger target start-up gave it.
  EXPECT_TRUE(pSetA->IsTargetEnabled(CS::kChannelWarning, CS::kTargetDebugger));
  EXPECT_FALSE(pSetA->IsTargetEnabled(CS::kChannelMessage, CS::kTargetDebugger));
  EXPECT_FALSE(pSetA->IsTargetEnabled(CS::kChannelError, CS::kTargetDebugger));
  EXPECT_FALSE(pSetB->IsTargetEnabled(CS::kChannelMessage, CS::kTargetDebugger));
  EXPECT_EQ(pSetA->GetChannel(CS::kChannelWarning)->GetStreamCount(), 2u);
  EXPECT_EQ(pSetA->GetChannel(CS::kChannelMessage)->GetStreamCount(), 1u);
  for (uint32_t uChannel = 0; uChannel < CS::kChannelCount; ++uChannel) {
    EXPECT_TRUE(pSetA->IsTargetEnabled(uChannel, CS::kTargetLog));
    EXPECT_EQ(pSetB->GetChannel(uChannel)->GetStream(0), pSetB->GetTarget(CS::kTargetLog));
  }

  // Each bit its channel.
  QebSetLogMask(kLogMaskBError | kLogMaskAMessage);
  EXPECT_TRUE(pSetB->IsTargetEnabled(CS::kChannelError, CS::kTargetDebugger));
  EXPECT_FALSE(pSetB->IsTargetEnabled(CS::kChannelWarning, CS::kTargetDebugger));
  EXPECT_TRUE(pSetA->IsTargetEnabled(CS::kChannelMessage, CS::kTargetDebugger));
  EXPECT_FALSE(pSetA->IsTargetEnabled(CS::kChannelWarning, CS::kTargetDebugger));
  QebSetLogMask(kLogMaskDefault);
  for (XLogChannelSet* pSet : {pSetA, pSetB})
    for (uint32_t uChannel = 0; uChannel < CS::kChannelCount; ++uChannel)
      EXPECT_TRUE(pSet->IsTargetEnabled(uChannel, CS::kTargetDebugger));

  testing::internal::CaptureStderr();
  QebLogShutdown();
  testing::internal::GetCapturedStderr();
  QebSetLogMask(uSaved);
}

TEST(XLogTest, DebugPrintfWritesOnlyToAnInstalledSink) {
  // Static, so that the lambda below can reach it without a capture.
  static std::string s_strText;
  QebDebugPrintf(0, "nothing %d", 1);
  EXPECT_EQ(s_strText, "");
  QebSetDebugPrintfSink([](uint32_t uChannel, const char* pszText) {
    s_strText = std::to_string(uChannel) + ":" + pszText;
  });
  QebDebugPrintf(3, "value %d", 42);
  EXPECT_EQ(s_strText, "3:value 42");
  // The sink is global; removing it keeps later tests from writing here.
  QebSetDebugPrintfSink(nullptr);
}
