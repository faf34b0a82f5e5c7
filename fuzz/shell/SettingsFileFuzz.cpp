// The Qt settings file of the user's folder ("Zarns PQX.conf") as the
// shell reads it: the shell's check first (a file it refuses is set aside
// and never reaches Qt), then every key is read as the windows read theirs,
// and the window geometry and state the windows restore from it are applied
// to a window. A damaged file gives values Qt refuses, never a crash or a
// hang.
#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QMainWindow>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "shell/QtShell_SettingsFile.h"

namespace {

QMainWindow& SettingsFuzzWindow() {
  static int s_iArgc = 1;
  static char s_szName[] = "zarns_fuzz_settings";
  static char* s_apArgv[] = {s_szName, nullptr};
  static QApplication* s_pApp = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's warnings on odd keys and values would flood the fuzzer's output.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return new QApplication(s_iArgc, s_apArgv);
  }();
  (void)s_pApp;
  static QMainWindow s_Window;
  return s_Window;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (256u << 10)) return 0;
  QMainWindow& window = SettingsFuzzWindow();
  if (!QtShell_SettingsFile::CheckText(std::string(reinterpret_cast<const char*>(data), size)).empty()) return 0;
  static QTemporaryDir s_Dir;
  // A new file name per input: Qt keeps read settings files in a cache of
  // its own, by name.
  static uint64_t s_uCount = 0;
  const QString strPath = s_Dir.path() + QStringLiteral("/Zarns PQX %1.conf").arg(++s_uCount);
  {
    QFile file(strPath);
    if (!file.open(QIODevice::WriteOnly)) std::abort();
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
  }
  {
    QSettings settings(strPath, QSettings::NativeFormat);
    const QStringList keys = settings.allKeys();
    for (const QString& strKey : keys) {
      const QVariant value = settings.value(strKey);
      const QByteArray bytes = value.toByteArray();
      if (strKey.endsWith(QStringLiteral("/geometry"))) (void)window.restoreGeometry(bytes);
      if (strKey.endsWith(QStringLiteral("/windowState"))) (void)window.restoreState(bytes, 0);
      (void)value.toString();
    }
    (void)settings.contains(QStringLiteral("ZarnsGameWindow/windowState"));
  }
  QFile::remove(strPath);
  return 0;
}
