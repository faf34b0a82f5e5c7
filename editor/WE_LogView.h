// The editor's log pane: every record of the shell's log as one coloured
// line, read-only. Records logged on other threads arrive here on the GUI
// thread, in order.
#pragma once

#include <QString>
#include <QTextBrowser>

class WE_LogView : public QTextBrowser {
  Q_OBJECT

 public:
  explicit WE_LogView(QWidget* pParent);

  // The line's markup: one span coloured (and for critical records bold)
  // by the level, holding "[category] LEVEL: message" with the category and
  // message as plain text.
  static QString FormatLine(int iLogLevel, const QString& qCategory, const QString& qMessage);

 public slots:
  void AddLine(int iLogLevel, QString qCategory, QString qMessage);
};
