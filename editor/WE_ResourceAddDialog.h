// "Add Resource": registers one existing file as a world resource of a
// chosen kind and theme, rewrites the resource list and shows the new
// resource selected in the resource pane. The file must already lie in the
// folder where the world resource manager keeps that kind of that theme
// (at any depth below it); nothing is copied or converted. A check that
// fails says why and keeps the dialog open with its input.
#pragma once

#include "editor/WE_BaseDialog.h"

class QComboBox;
class QDialogButtonBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

class WE_ResourceAddDialog : public WE_BaseDialog {
  Q_OBJECT

 public:
  explicit WE_ResourceAddDialog(QWidget* pParent);

  // The file dialog's filters, in their order.
  static QString BrowseFilter();
  // The sub-folder of the themes folder that holds a kind ("textures/"),
  // or null for a kind the dialog does not add.
  static const char* KindFolder(uint16_t uKind);

  QLineEdit* GetFileInput() const { return inputFile; }
  QComboBox* GetThemeInput() const { return inputTheme; }
  QComboBox* GetTypeInput() const { return inputType; }
  QPushButton* GetBrowseButton() const { return btnBrowseFile; }
  QDialogButtonBox* GetButtonBox() const { return buttonBox; }

  void Populate() override;
  bool Apply() override;

 public slots:
  void OpenBrowseDialog();

 private:
  void SetupUi();

  QWidget* gridLayoutWidget = nullptr;
  QGridLayout* gridLayout = nullptr;
  QLabel* lblFile = nullptr;
  QLineEdit* inputFile = nullptr;
  QPushButton* btnBrowseFile = nullptr;
  QLabel* lblTheme = nullptr;
  QComboBox* inputTheme = nullptr;
  QLabel* lblType = nullptr;
  QComboBox* inputType = nullptr;
  QDialogButtonBox* buttonBox = nullptr;
};
