// The program's developer console sets data resources, saves them as a data
// bank below the user's data folder and, in the next run, loads the bank
// and reads them back. The console is off unless the game options turn it
// on; each run asks for a free port and reads the one bound from the log.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/shell/ZarnsProcessSupport.h"

namespace {

namespace fs = std::filesystem;
using zarnstest::RunResult;
using zarnstest::ScratchData;

// A telnet client driven from the run's output: once the log names the
// console's port it connects, picks the data resource service from the
// menu and types the commands; the run is asked to stop once the log holds
// the last line wanted.
class ZarnsConsoleClient {
 public:
  ZarnsConsoleClient(std::vector<std::string> commands, std::string strLastLine)
      : m_Commands(std::move(commands)), m_strLastLine(std::move(strLastLine)) {}
  ~ZarnsConsoleClient() {
    if (m_iSocket >= 0) ::close(m_iSocket);
  }

  void Step(pid_t pid, const std::string& strOutput) {
    if (m_bAsked) return;
    if (m_iSocket < 0) {
      std::smatch match;
      if (!std::regex_search(strOutput, match, std::regex("telnet console on 127\\.0\\.0\\.1:([0-9]+)"))) return;
      Connect(static_cast<uint16_t>(std::stoi(match[1].str())));
      return;
    }
    char buf[4096];
    for (;;) {
      const ssize_t n = ::recv(m_iSocket, buf, sizeof(buf), MSG_DONTWAIT);
      if (n <= 0) break;
      m_strReceived.append(buf, static_cast<size_t>(n));
    }
    if (!m_bPicked) {
      std::smatch match;
      if (!std::regex_search(m_strReceived, match, std::regex("([0-9a-f])\\. Data resources"))) return;
      std::string strTyped = match[1].str();
      for (const std::string& s : m_Commands) strTyped += s + "\r\n";
      (void)::send(m_iSocket, strTyped.data(), strTyped.size(), MSG_NOSIGNAL);
      m_bPicked = true;
    }
    // The answer reaches the log and the client at about the same time; the
    // client is given a few seconds to have it too.
    if (strOutput.find(m_strLastLine) == std::string::npos) return;
    if (m_strReceived.find(m_strLastLine) == std::string::npos && ++m_uWaitedSteps < 250) return;
    m_bAsked = true;
    ::kill(pid, SIGTERM);
  }
  bool Picked() const { return m_bPicked; }
  const std::string& Received() const { return m_strReceived; }

 private:
  void Connect(uint16_t uPort) {
    m_iSocket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uPort);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(m_iSocket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
      ::close(m_iSocket);
      m_iSocket = -1;
    }
  }

  std::vector<std::string> m_Commands;
  std::string m_strLastLine;
  int m_iSocket = -1;
  std::string m_strReceived;
  bool m_bPicked = false;
  bool m_bAsked = false;
  uint32_t m_uWaitedSteps = 0;  // steps of 20 ms since the log held the last line
};

void ZarnsConsoleOptions(const ScratchData& data) {
  ASSERT_TRUE(zarnstest::TurnAutoExecOff(data));
  ASSERT_TRUE(zarnstest::AddGameOptions(data, "DeveloperConsole = true;\n    DeveloperConsolePort = 0;"));
}

RunResult ZarnsConsoleRun(const ScratchData& data, ZarnsConsoleClient& client) {
  return data.Wait(data.Start({}), 600.0, [&](pid_t pid, const std::string& strOutput) { client.Step(pid, strOutput); });
}

TEST(ZarnsDataBankConsoleTest, ABankSavedInOneRunIsLoadedInTheNext) {
  ScratchData data("drm_console", ScratchData::Copy::kHardLinks);
  ZarnsConsoleOptions(data);
  const std::string kSaved = "drm: saved section 0 to run.bank: 0x00000000";
  ZarnsConsoleClient first({"drm set int Speed 42", "drm set string Title hello zarns", "drm save 0 ../run.bank",
                            "drm save 0 run.bank"},
                           kSaved);
  const RunResult saved = ZarnsConsoleRun(data, first);
  ASSERT_FALSE(saved.bHung) << saved.HowFar();
  ASSERT_TRUE(first.Picked()) << first.Received() << saved.strOutput;
  EXPECT_NE(saved.strOutput.find("drm: set int Speed: 0x00000000"), std::string::npos) << saved.strOutput;
  EXPECT_NE(saved.strOutput.find("drm: refused: '../run.bank' is not a plain file name"), std::string::npos);
  EXPECT_NE(first.Received().find(kSaved), std::string::npos) << first.Received();
  // The bank is the user's, below the user's data folder; nothing was
  // written beside it or into the data folder.
  const fs::path bank = data.User() / "zarns/DataBanks/run.bank";
  EXPECT_TRUE(fs::is_regular_file(bank));
  EXPECT_FALSE(fs::exists(data.User() / "zarns/run.bank"));
  EXPECT_FALSE(fs::exists(data.Data() / "run.bank"));

  const std::string kTitle = "drm: Title (String) = \"hello zarns\"";
  ZarnsConsoleClient second({"drm get Speed", "drm load run.bank", "drm get Speed", "drm get Title"}, kTitle);
  const RunResult loaded = ZarnsConsoleRun(data, second);
  ASSERT_FALSE(loaded.bHung) << loaded.HowFar();
  const std::string& out = loaded.strOutput;
  const size_t uMissing = out.find("drm: no resource Speed");
  const size_t uLoaded = out.find("drm: loaded run.bank: error level 0, 0x00000000");
  const size_t uSpeed = out.find("drm: Speed (Int32) = 42");
  ASSERT_NE(uMissing, std::string::npos) << out;  // a new run starts without it
  ASSERT_NE(uLoaded, std::string::npos) << out;
  ASSERT_NE(uSpeed, std::string::npos) << out;
  EXPECT_LT(uMissing, uLoaded);
  EXPECT_LT(uLoaded, uSpeed);
  EXPECT_NE(out.find(kTitle), std::string::npos) << out;
}

TEST(ZarnsDataBankConsoleTest, TheConsoleIsOffUnlessTheOptionsAskForIt) {
  ScratchData data("drm_console_off", ScratchData::Copy::kHardLinks);
  ASSERT_TRUE(zarnstest::TurnAutoExecOff(data));
  // The player's save is loaded after the point where the console starts.
  const RunResult run = data.RunUntil({}, {}, 600.0, [](const std::string& strOutput) {
    return strOutput.find("SaveGameMan: loading the save of gamer") != std::string::npos;
  });
  ASSERT_FALSE(run.bHung) << run.HowFar();
  EXPECT_EQ(run.strOutput.find("telnet console on"), std::string::npos) << run.strOutput;
  EXPECT_FALSE(fs::exists(data.User() / "zarns/DataBanks"));
}

}  // namespace
