/*
 * Judges web addresses, then passes accepted ones to the desktop's browser or appends them to a
 * record file. Install registers a free function as the store's page opener; it moves each call to
 * the application object's thread, where Open runs Judge before anything else and logs the
 * outcome. Uninstall clears that registration.
 */
#include "shell/QtShell_DesktopLinks.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QMetaObject>
#include <QThread>
#include <QUrl>
#include <cstdlib>
#include <fstream>

#include "shell/QtShell_Logging.h"
#include "sys/store/SysStore.h"

namespace {

constexpr const char* kCategory = "QtShell_DesktopLinks";
// A refused address is logged only by its start: it came from outside.
constexpr int kLoggedBytes = 80;

void OpenOnThisThread(const std::string& strAddress) { QtShell_DesktopLinks::Open(strAddress); }

// The overlay is asked on the platform's own thread: the page is opened on
// the main one.
void OpenFromTheStore(const std::string& strAddress) {
  QCoreApplication* pApp = QCoreApplication::instance();
  if (pApp == nullptr) {
    QtShell_Logging::GetInstance()->Log30(kCategory,
                                          "Not opened: the program has no main loop to open it on");
    return;
  }
  if (QThread::currentThread() == pApp->thread()) {
    OpenOnThisThread(strAddress);
    return;
  }
  // The lambda owns a copy of the address because the queued call runs later, from the main event
  // loop, when the caller's string may be gone. The store gets no result back.
  QMetaObject::invokeMethod(
      pApp, [strAddress] { OpenOnThisThread(strAddress); }, Qt::QueuedConnection);
}

}  // namespace

QtShell_DesktopLinks::Verdict QtShell_DesktopLinks::Judge(const std::string& strAddress) {
  // Checked before parsing, so the cast to int below cannot overflow: 2048 bytes pass, 2049 are
  // refused.
  if (strAddress.size() > kMaxLinkBytes) return Verdict::kTooLong;
  const QUrl url(QString::fromUtf8(strAddress.data(), static_cast<int>(strAddress.size())), QUrl::StrictMode);
  if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0) return Verdict::kNotHttps;
  if (!url.isValid() || url.host().isEmpty()) return Verdict::kMalformed;
  // Strict parsing still lets a surrounding space or a control byte through
  // into the text the browser would be given.
  for (const char c : strAddress)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return Verdict::kMalformed;
  // UTF-8 bytes from 0x80 up get past the loop above, since the unsigned cast keeps them from
  // comparing as negative.
  return Verdict::kOpen;
}

const char* QtShell_DesktopLinks::VerdictText(Verdict eVerdict) {
  switch (eVerdict) {
    case Verdict::kOpen:
      return "an https address";
    case Verdict::kTooLong:
      return "longer than 2,048 bytes";
    case Verdict::kNotHttps:
      return "not an https address";
    case Verdict::kMalformed:
      return "not a valid https address";
  }
  // Reached only by a value outside the enum.
  return "unknown";
}

bool QtShell_DesktopLinks::Open(const std::string& strAddress) {
  QtShell_Logging* pLog = QtShell_Logging::GetInstance();
  const Verdict eVerdict = Judge(strAddress);
  if (eVerdict != Verdict::kOpen) {
    // The precision argument caps the text: a 3000-byte address logs its size as 3000 but shows 80
    // bytes.
    pLog->Log30(kCategory, "Web page not opened (%s, %zu bytes): %.*s", VerdictText(eVerdict),
                strAddress.size(), kLoggedBytes, strAddress.c_str());
    return false;
  }
  // A variable set to an empty string counts as unset.
  if (const char* pszRecord = std::getenv(kRecordVariable); pszRecord != nullptr && *pszRecord != '\0') {
    std::ofstream record(pszRecord, std::ios::app);
    record << strAddress << "\n";
    pLog->Log20(kCategory, "Web page recorded, not opened (%s): %s", kRecordVariable, strAddress.c_str());
    return true;
  }
  // True means the desktop accepted the request, not that the page loaded.
  const bool bOpened = QDesktopServices::openUrl(QUrl(QString::fromStdString(strAddress), QUrl::StrictMode));
  pLog->Log20(kCategory, "Web page %s the desktop's browser: %s", bOpened ? "handed to" : "not taken by",
              strAddress.c_str());
  return bOpened;
}

void QtShell_DesktopLinks::Install() { sys::SetStoreWebPageOpener(&OpenFromTheStore); }

void QtShell_DesktopLinks::Uninstall() { sys::SetStoreWebPageOpener(nullptr); }
