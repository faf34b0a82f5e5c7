// The editor's help window: a title line over the help picture (the
// editor's controls, from the program's Qt resources) and a link to the
// editor notes on the maker's web site, which opens in the system's
// browser. Opened modally by the editor window; it holds no state.
#pragma once

#include <QDialog>

class WE_HelpDialog : public QDialog {
  Q_OBJECT

 public:
  explicit WE_HelpDialog(QWidget* pParent = nullptr);

  // The address of the editor notes page.
  static QString NotesUrl();
};
