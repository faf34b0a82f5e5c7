/*
 * Runs a real XHttpServer on a loopback port over a temporary web root and compares whole answers
 * byte for byte. A GET goes first to the publisher, and a file from the web root is served when
 * the publisher fails; a POST goes straight to home.html. Refused requests, missing files and a
 * full thread pool get status pages. Further tests cover the statistics counters, stopping and
 * restarting, and the default web root taken from the environment. Most tests share the fixture's
 * server, and those that set a publisher must detach it before they return.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "qeb/stream/IXStream.h"
#include "qeb/xbase/IXPublisher.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xutil/XHttpServer.h"
#include "tests/qeb/xutil/NetTestSupport.h"

namespace {

namespace fs = std::filesystem;

// A publisher that renders one path, fails the others (or throws).
class TestPublisher : public IXPublisher {
 public:
  std::string sPath = "/dynamic";
  std::string sPage = "rendered";
  bool bThrow = false;
  // When set, requests are answered with this server's statistics page instead of sPage.
  const XHttpServer* pStatsOf = nullptr;
  // Starts at 1 for the test's own reference, so a count of 1 after detaching means the server has
  // given back each one it took.
  std::atomic<uint32_t> uRefs{1};

  HRESULT QueryInterface(const GUID&, void** ppOut) override {
    if (ppOut) *ppOut = nullptr;
    return E_NOINTERFACE;
  }
  uint32_t AddRef() override { return uRefs.fetch_add(1); }
  uint32_t Release() override { return uRefs.fetch_sub(1) - 1; }  // lives on the test's stack
  // E_FAIL and an exception both lead the server to fall back to a file; the throw comes first so
  // that it applies to any path.
  HRESULT Publish(const char* pszPath, IXSequentialStream* pOut) override {
    if (bThrow) throw std::runtime_error("publisher failure");
    if (pStatsOf) return XHttpServer::PublishStatistics(pStatsOf, pszPath, pOut);
    if (sPath != pszPath) return E_FAIL;
    return pOut->Write(sPage.data(), static_cast<uint32_t>(sPage.size()), nullptr);
  }
  const void* GetPublisherInfo() override { return nullptr; }
};

class XHttpServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep the directories of different tests and parallel runs
    // apart.
    root = fs::temp_directory_path() / ("qeb_http_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(root / "sub");
    std::ofstream(root / "index.html") << "<p>index</p>";
    std::ofstream(root / "home.html") << "<p>home</p>";
    std::ofstream(root / "sub" / "big.html") << std::string(5000, 'z');
    // Lies beside the web root, not in it, so the path and link tests have a real file that must
    // not be served.
    std::ofstream(root.parent_path() / "secret.txt") << "secret";
    // Port 0 lets the system choose, so Request asks the server for its port each time; a restart
    // may change it.
    ASSERT_EQ(server.Start(0, root.c_str()), S_OK);
    ASSERT_NE(server.GetPort(), 0);
  }
  void TearDown() override {
    server.Stop();
    server.SetPublisher(nullptr);
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  // Uses a new connection for each request and returns everything the server sends on it, headers
  // included.
  std::string Request(const std::string& text) {
    sys::SysTcpSocket s;
    EXPECT_TRUE(s.Connect("127.0.0.1", server.GetPort(), nettest::kWaitMs));
    EXPECT_EQ(s.SendAll(text.data(), text.size(), nettest::kWaitMs), sys::SysNetResult::kOk);
    return nettest::ReadAll(s);
  }

  static std::string FileAnswer(const std::string& body) {
    return "HTTP/1.0 200 OK\r\nExpires: Sun, 06 Nov 1994 08:49:37 GMT\r\nMIME-Version: 1.0\r\n"
           "Content-Type: text/html\r\nContent-length:" +
           std::to_string(body.size()) + "\r\n\r\n" + body;
  }

  // The answer to an error: its status line, then a small page saying it.
  static std::string StatusAnswer(const std::string& status) {
    const std::string body = "<body><h1>" + status + "</h1></body>";
    return "HTTP/1.0 " + status +
           "\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
           body;
  }

  fs::path root;
  XHttpServer server;
};

TEST_F(XHttpServerTest, ServesFilesWhenThePublisherHasNoPage) {
  TestPublisher pub;
  server.SetPublisher(&pub);
  // "/" is parsed as "/index.html", which this publisher does not render, so the answer comes from
  // the file.
  EXPECT_EQ(Request("GET / HTTP/1.0\r\n\r\n"), FileAnswer("<p>index</p>"));
  EXPECT_EQ(Request("GET /sub/big.html HTTP/1.0\r\n\r\n"), FileAnswer(std::string(5000, 'z')));
  EXPECT_EQ(Request("GET /missing.html HTTP/1.0\r\n\r\n"), StatusAnswer("404 Not Found"));
  // A directory exists under this name, but it is not a file and is answered like a missing one.
  EXPECT_EQ(Request("GET /sub HTTP/1.0\r\n\r\n"), StatusAnswer("404 Not Found"));
  EXPECT_EQ(Request("GET /dynamic HTTP/1.0\r\n\r\n"), "HTTP/1.0 200 OK\r\nPragma: no-cache\r\n\r\nrendered");
  pub.bThrow = true;
  EXPECT_EQ(Request("GET / HTTP/1.0\r\n\r\n"), FileAnswer("<p>index</p>"));
  // The publisher lives on this test's stack, so it has to be detached here; the call in TearDown
  // runs after it is destroyed.
  server.SetPublisher(nullptr);
  EXPECT_EQ(pub.uRefs.load(), 1u);  // every request released what it took
}

TEST_F(XHttpServerTest, WithoutPublisherGetAnswersAnEmptyPage) {
  // index.html exists, yet it is not served: the file fallback needs a publisher that failed.
  // Without one the answer is a 200 with an empty body.
  EXPECT_EQ(Request("GET / HTTP/1.0\r\n\r\n"), "HTTP/1.0 200 OK\r\nPragma: no-cache\r\n\r\n");
}

TEST_F(XHttpServerTest, BadMethodsAndPathsGetStatusPages) {
  EXPECT_EQ(Request("GET /../secret.txt HTTP/1.0\r\n\r\n"), StatusAnswer("400 Bad Request"));
  // %2e%2e decodes to "..", so the encoded form must be refused just like the plain one.
  EXPECT_EQ(Request("GET /%2e%2e/secret.txt HTTP/1.0\r\n\r\n"), StatusAnswer("400 Bad Request"));
  EXPECT_EQ(Request("PUT /index.html HTTP/1.0\r\n\r\n"), StatusAnswer("501 Not Implemented"));
  EXPECT_EQ(Request("GET /" + std::string(300, 'a') + " HTTP/1.0\r\n\r\n"), StatusAnswer("400 Bad Request"));
}

// Links inside the web root are served; a link that leads out of it, and
// anything that is not a regular file (a FIFO would block a reader), is
// not found.
TEST_F(XHttpServerTest, OnlyRegularFilesInsideTheWebRootAreServed) {
  TestPublisher pub;
  server.SetPublisher(&pub);
  fs::create_symlink(root / "index.html", root / "alias.html");
  fs::create_symlink(root.parent_path() / "secret.txt", root / "leak.html");
  // The last part of /up/secret.txt is an ordinary file; the link is in the middle, so the whole
  // path has to be resolved before it is compared with the web root.
  fs::create_directory_symlink(root.parent_path(), root / "up");
  ASSERT_EQ(::mkfifo((root / "pipe.html").c_str(), 0600), 0);
  const struct {
    const char* pszUrl;
    bool bServed;
  } cases[] = {
      {"/alias.html", true}, {"/leak.html", false}, {"/up/secret.txt", false}, {"/pipe.html", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pszUrl);
    EXPECT_EQ(Request(std::string("GET ") + c.pszUrl + " HTTP/1.0\r\n\r\n"),
              c.bServed ? FileAnswer("<p>index</p>") : StatusAnswer("404 Not Found"));
  }
  server.SetPublisher(nullptr);
}

// Connections that hold a thread each stop at the cap: the next one is told
// the server is busy at once, and once they go the server answers again.
TEST_F(XHttpServerTest, ConnectionsBeyondTheThreadCapAreToldTheServerIsBusy) {
  // Keeps the sockets open. Each one has sent nothing, so its server thread stays occupied waiting
  // for a request.
  std::vector<std::unique_ptr<sys::SysTcpSocket>> idle;
  for (uint32_t i = 0; i < XHttpServer::kMaxClientThreads; ++i) {
    idle.push_back(std::make_unique<sys::SysTcpSocket>());
    ASSERT_TRUE(idle.back()->Connect("127.0.0.1", server.GetPort(), nettest::kWaitMs));
  }
  // Accepted in order: this one comes after every idle one holds its thread.
  EXPECT_EQ(Request("GET / HTTP/1.0\r\n\r\n"), StatusAnswer("503 Service Unavailable"));
  EXPECT_EQ(server.GetBusyAnswerCount(), 1u);
  idle.clear();
  std::string answer;
  // The server's threads notice the closed sockets in their own time, so a busy answer is still
  // allowed for a while: up to 100 tries with 20 ms between them, about 2 seconds of waiting.
  for (int i = 0; i < 100 && answer != "HTTP/1.0 200 OK\r\nPragma: no-cache\r\n\r\n"; ++i) {
    answer = Request("GET / HTTP/1.0\r\n\r\n");
    if (answer != "HTTP/1.0 200 OK\r\nPragma: no-cache\r\n\r\n") ::usleep(20000);
  }
  EXPECT_EQ(answer, "HTTP/1.0 200 OK\r\nPragma: no-cache\r\n\r\n");
}

TEST_F(XHttpServerTest, PostAlwaysServesHome) {
  TestPublisher pub;
  server.SetPublisher(&pub);
  // The publisher would render /dynamic for a GET, but a POST does not ask it and ignores the URL.
  EXPECT_EQ(Request("POST /dynamic HTTP/1.0\r\nContent-Length: 3\r\n\r\nabc"), FileAnswer("<p>home</p>"));
  EXPECT_EQ(Request("post /whatever\n\n"), FileAnswer("<p>home</p>"));
  server.SetPublisher(nullptr);
  EXPECT_EQ(pub.uRefs.load(), 1u);
}

TEST_F(XHttpServerTest, StatisticsPageCountsTheRequestThatFetchedIt) {
  TestPublisher pub;
  pub.pStatsOf = &server;
  server.SetPublisher(&pub);
  // The statistics page exists just at /index.html, so this request ends in a 404 and the next
  // one, for "/", fetches the page.
  const std::string first = "GET /missing.html HTTP/1.0\r\n\r\n";
  Request(first);
  const std::string second = "GET / HTTP/1.0\r\n\r\n";
  std::string answer = Request(second);
  // Both requests are counted, with 30 + 18 = 48 bytes received. Bytes sent is still 0: the 404
  // page is not counted, and this page is rendered before its own bytes are added.
  std::string expected =
      "HTTP/1.0 200 OK\r\nPragma: no-cache\r\n\r\n<H1>HTTP Server Statistics</H1><table>"
      "<tr><td># requests<td>2<tr><td>Bytes sent<td>0<tr><td>Bytes recvd<td>" +
      std::to_string(first.size() + second.size()) + "</table>";
  EXPECT_EQ(answer, expected);
  // Only the page body counts as sent, so the header length is taken off.
  EXPECT_EQ(server.GetBytesSent(),
            expected.size() - std::string("HTTP/1.0 200 OK\r\nPragma: no-cache\r\n\r\n").size());
  server.SetPublisher(nullptr);
}

TEST_F(XHttpServerTest, ServerInfoStopAndRestart) {
  uint16_t port = 0;
  char small[4];
  // Four characters cannot hold the web root, so the call fails, but the port has been filled in
  // all the same.
  EXPECT_EQ(server.GetServerInfo(&port, small, sizeof(small)), E_FAIL);
  EXPECT_EQ(port, server.GetPort());
  char buf[512];
  EXPECT_EQ(server.GetServerInfo(&port, buf, sizeof(buf)), S_OK);
  EXPECT_EQ(std::string(buf), root.string());
  EXPECT_EQ(server.Start(0, root.c_str()), E_FAIL);  // already started

  // A client that connects and says nothing does not keep Stop waiting.
  sys::SysTcpSocket idle;
  ASSERT_TRUE(idle.Connect("127.0.0.1", server.GetPort(), nettest::kWaitMs));
  EXPECT_EQ(server.Stop(), S_OK);
  EXPECT_FALSE(server.IsStarted());
  ASSERT_EQ(server.Start(0, root.c_str()), S_OK);
  EXPECT_EQ(Request("GET / HTTP/1.0\r\n\r\n"), "HTTP/1.0 200 OK\r\nPragma: no-cache\r\n\r\n");
}

TEST(XHttpServerDefaultsTest, WebRootComesFromTheEnvironment) {
  const char* pszOld = std::getenv("QEB");
  // Copied because the setenv calls below may invalidate the pointer that getenv returned.
  std::string old = pszOld ? pszOld : "";
  ::setenv("QEB", "/opt/qeb", 1);
  EXPECT_EQ(XHttpServer::DefaultWebRoot(), "/opt/qeb/www/");
  ::setenv("QEB", std::string(60, 'q').c_str(), 1);
  // Static because the hook is a lambda without captures, which can reach a static variable but
  // not a local one.
  static std::string s_Reported;
  QebAssertHook previous = QebSetAssertHook(
      [](const char*, const char*, int32_t, const char* pszExpression) { s_Reported = pszExpression; });
  // The 60-character value is too long once "/www/" is added, 65 in all. The result is then empty
  // and the assert hook receives the failed expression.
  EXPECT_EQ(XHttpServer::DefaultWebRoot(), "");
  QebSetAssertHook(previous);
  EXPECT_EQ(s_Reported, "n != -1");
  ::unsetenv("QEB");
  EXPECT_EQ(XHttpServer::DefaultWebRoot(), "");
  // Restored only if it was set before; otherwise the variable stays unset, as it was.
  if (pszOld) ::setenv("QEB", old.c_str(), 1);
}

TEST(XHttpServerStatisticsTest, PageWithoutServerAndOtherPaths) {
  // Collects what is written. It lives on the stack, so the reference counts are fixed and nothing
  // is freed.
  struct Sink : IXSequentialStream {
    std::string text;
    HRESULT QueryInterface(const GUID&, void**) override { return E_NOINTERFACE; }
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
    HRESULT Read(void*, uint32_t, uint32_t*) override { return E_NOTIMPL; }
    HRESULT Write(const void* p, uint32_t n, uint32_t* w) override {
      text.append(static_cast<const char*>(p), n);
      if (w) *w = n;
      return S_OK;
    }
  } sink;
  // The path is checked before anything is written: the final comparison would show any text left
  // by this failed call.
  EXPECT_EQ(XHttpServer::PublishStatistics(nullptr, "/other.html", &sink), E_FAIL);
  EXPECT_EQ(XHttpServer::PublishStatistics(nullptr, "/index.html", &sink), S_OK);
  EXPECT_EQ(sink.text, "<H1>HTTP Server Statistics</H1>No statistics available\r\n");
}

}  // namespace
