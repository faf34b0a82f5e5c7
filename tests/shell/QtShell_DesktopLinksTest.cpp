// The desktop's web pages: which addresses open (https, at most 2,048
// bytes, with a host) and which are refused, and the store overlay's web
// page reaching the shell from the platform's thread, recorded by the test
// hook instead of opened.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "shell/QtShell_DesktopLinks.h"
#include "shell/QtShell_Logging.h"
#include "sys/store/SysStore.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/support/ScopedEnvironment.h"

namespace {

using Verdict = QtShell_DesktopLinks::Verdict;

std::string HttpsOfSize(size_t uBytes) {
  std::string strAddress = "https://news.example.com/";
  strAddress.append(uBytes - strAddress.size(), 'a');
  return strAddress;
}

TEST(QtShellDesktopLinksTest, OnlyHttpsAddressesOfAtMost2048BytesWithAHostOpen) {
  const struct {
    std::string strAddress;
    Verdict expected;
  } kCases[] = {
      {"https://news.example.com/articles/12?lang=en#top", Verdict::kOpen},
      {"HTTPS://News.Example.com/", Verdict::kOpen},
      {HttpsOfSize(2048), Verdict::kOpen},
      {HttpsOfSize(2049), Verdict::kTooLong},
      {"http://news.example.com/", Verdict::kNotHttps},
      {"file:///etc/passwd", Verdict::kNotHttps},
      {"javascript:alert(1)", Verdict::kNotHttps},
      {"news.example.com/articles/12", Verdict::kNotHttps},
      {"", Verdict::kNotHttps},
      {"LINK", Verdict::kNotHttps},
      {"https://", Verdict::kMalformed},
      {"https:///articles/12", Verdict::kMalformed},
      {"https://news.example.com/a b", Verdict::kMalformed},
      {"https://news.example.com/\n--flag", Verdict::kMalformed},
      {"https://news.example.com:99999/", Verdict::kMalformed},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(QtShell_DesktopLinks::Judge(c.strAddress), c.expected)
        << c.strAddress.substr(0, 60) << " (" << c.strAddress.size() << " bytes)";
}

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The overlay is asked on the platform's thread; the record is written on
// the main one, once its events run.
TEST(QtShellDesktopLinksTest, TheStoreOverlaysWebPageReachesTheShellAndOnlyAFitAddressIsRecorded) {
  shelltest::OffscreenApp app;
  const std::filesystem::path record = std::filesystem::absolute("desktop_links_record.txt");
  std::filesystem::remove(record);
  const test_support::ScopedEnvironment hook(QtShell_DesktopLinks::kRecordVariable, record.string());
  std::ostringstream log;
  QtShell_Logging::SetEchoStream(&log);
  QtShell_DesktopLinks::Install();
  std::thread platform([] {
    sys::ActivateStoreOverlay("web page", "http://news.example.com/plain");
    sys::ActivateStoreOverlay("web page", HttpsOfSize(2049));
    sys::ActivateStoreOverlay("web page", "https://news.example.com/articles/12");
    // Not a web page: the store's own overlay, never the desktop.
    sys::ActivateStoreOverlay("steamid", "https://news.example.com/other");
  });
  platform.join();
  EXPECT_FALSE(std::filesystem::exists(record)) << "opened before the main loop ran";
  QElapsedTimer clock;
  clock.start();
  while (ReadAll(record).empty() && clock.elapsed() < 5000) QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_EQ(ReadAll(record), "https://news.example.com/articles/12\n");

  // On the main thread at once; and after the shell let go, never.
  sys::ActivateStoreOverlay("web page", "https://news.example.com/articles/13");
  QtShell_DesktopLinks::Uninstall();
  sys::ActivateStoreOverlay("web page", "https://news.example.com/articles/14");
  QCoreApplication::processEvents();
  EXPECT_EQ(ReadAll(record), "https://news.example.com/articles/12\nhttps://news.example.com/articles/13\n");
  QtShell_Logging::SetEchoStream(nullptr);
  // Each refusal said why, and a refused address shows only by its start.
  const std::string strLog = log.str();
  EXPECT_NE(
      strLog.find("Web page not opened (not an https address, 29 bytes): http://news.example.com/plain"),
      std::string::npos)
      << strLog;
  EXPECT_NE(
      strLog.find("Web page not opened (longer than 2,048 bytes, 2049 bytes): https://news.example.com/aaa"),
      std::string::npos)
      << strLog;
  EXPECT_EQ(strLog.find(std::string(100, 'a')), std::string::npos) << strLog;
  std::filesystem::remove(record);
}

}  // namespace
