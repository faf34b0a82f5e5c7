/*
 * Shows log records as they come in: the constructor connects the shell log's LogWrite signal to
 * AddLine, which appends what FormatLine builds. FormatLine is static and touches no widget state,
 * so a line's markup depends on its arguments and the current translation alone. Records logged
 * before the pane exists are not fetched here.
 */
#include "editor/WE_LogView.h"

#include <QColor>

#include "shell/QtShell_Logging.h"

WE_LogView::WE_LogView(QWidget* pParent) : QTextBrowser(pParent) {
  setReadOnly(true);
  connect(QtShell_Logging::GetInstance(), SIGNAL(LogWrite(int, QString, QString)), this,
          SLOT(AddLine(int, QString, QString)));
}

QString WE_LogView::FormatLine(int iLogLevel, const QString& qCategory, const QString& qMessage) {
  QColor color = Qt::black;
  const char* pszWord = nullptr;
  bool bBold = false;
  // The thresholds are tested from the highest down, so levels in between fall to the next lower
  // one: 35 is shown as a warning. Below 10 the line stays black and has no level word.
  if (iLogLevel >= 50) {
    color = Qt::red;
    pszWord = QT_TR_NOOP("CRITICAL:");
    bBold = true;
  } else if (iLogLevel >= 40) {
    color = Qt::red;
    pszWord = QT_TR_NOOP("ERROR:");
  } else if (iLogLevel >= 30) {
    color = Qt::darkMagenta;
    pszWord = QT_TR_NOOP("WARNING:");
  } else if (iLogLevel >= 20) {
    pszWord = QT_TR_NOOP("INFO:");
  } else if (iLogLevel >= 10) {
    color = Qt::darkGray;
    pszWord = QT_TR_NOOP("DEBUG:");
  }
  // Names and texts of downloaded worlds reach the log: they are shown as
  // text, never read as markup.
  QString head = QStringLiteral("[") + qCategory.toHtmlEscaped() + QStringLiteral("]");
  // QT_TR_NOOP above only marks the words for translation; the lookup happens here, for each line.
  if (pszWord) head += QStringLiteral(" ") + tr(pszWord);
  QString line = QStringLiteral("<span style=\"color:") + color.name() + QStringLiteral(";");
  if (bBold) line += QStringLiteral(" font-weight: bold;");
  line += QStringLiteral("\">") + head + QStringLiteral(" ") + qMessage.toHtmlEscaped() + QStringLiteral("</span>");
  return line;
}

void WE_LogView::AddLine(int iLogLevel, QString qCategory, QString qMessage) {
  append(FormatLine(iLogLevel, qCategory, qMessage));
}
