// A Qt application on the offscreen platform for the shell's window tests,
// with its settings in a scratch folder. A test that brings its own X
// server names "xcb" instead.
#pragma once

#include <QApplication>
#include <QSettings>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace shelltest {

class OffscreenApp {
 public:
  explicit OffscreenApp(const char* pszPlatform = "offscreen") {
    setenv("QT_QPA_PLATFORM", pszPlatform, 1);
    const std::filesystem::path dir = std::filesystem::absolute("shelltest_settings");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    static int s_iArgc = 1;
    static char s_szName[] = "shelltest";
    static char* s_aArgv[] = {s_szName, nullptr};
    m_pApp = new QApplication(s_iArgc, s_aArgv);
    QApplication::setOrganizationName(QStringLiteral("ZarnsShellTest"));
    QApplication::setApplicationName(QStringLiteral("ShellTest"));
    QSettings().clear();
  }
  ~OffscreenApp() {
    QSettings().clear();
    delete m_pApp;
  }
  OffscreenApp(const OffscreenApp&) = delete;
  OffscreenApp& operator=(const OffscreenApp&) = delete;

 private:
  QApplication* m_pApp = nullptr;
};

}  // namespace shelltest
