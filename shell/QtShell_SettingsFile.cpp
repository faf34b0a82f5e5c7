/*
 * Reads the settings file whole under a size limit, then searches its text. Either step can leave
 * a reason, and a reason is what moves the file aside and builds the returned message.
 */
#include "shell/QtShell_SettingsFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>

#include <cstdint>

#include "sys/base/SysFile.h"

std::string QtShell_SettingsFile::CheckText(const std::string& strText) {
  if (strText.find('\0') != std::string::npos) return "it holds a NUL byte";
  // One match anywhere, in a key or a value, rejects the whole file; nothing is parsed.
  if (strText.find("@Variant(") != std::string::npos) return "it holds a value this program never writes (@Variant)";
  return std::string();
}

std::string QtShell_SettingsFile::Screen() {
  // The path QSettings takes for the application, found without making one:
  // a QSettings opens its file as it is made.
  const QString strFile = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                          QStringLiteral("/") + QCoreApplication::organizationName() + QStringLiteral("/") +
                          QCoreApplication::applicationName() + QStringLiteral(".conf");
  const std::string strPath = strFile.toStdString();
  std::string strText;
  sys::DataFileError eError = sys::DataFileError::kNone;
  std::string strWhy;
  if (!sys::ReadDataFile(strPath.c_str(), kMaxBytes, strText, eError)) {
    // No file is the normal state before any settings were saved, so it gives no message.
    if (eError == sys::DataFileError::kNotFound) return std::string();
    strWhy = std::string("it is ") + sys::DescribeDataFileError(eError);
  } else {
    strWhy = CheckText(strText);
  }
  if (strWhy.empty()) return std::string();
  const QString strAside = strFile + QStringLiteral(".damaged");
  // QFile::rename does not overwrite an existing file, so an earlier ".damaged" has to go first;
  // just the latest one is kept.
  QFile::remove(strAside);
  const bool bAside = QFile::rename(strFile, strAside);
  return "The settings file " + strPath + " cannot be used (" + strWhy + "): " +
         (bAside ? "it is kept as " + strAside.toStdString() + " and the windows take their first places"
                 : std::string("it cannot be set aside, and the windows take their first places"));
}
