// "Add Prefab": turns the node selected in the scene pane into a new prefab
// resource of a name, description, theme and prefab type. OK checks the
// form, has the world system write the prefab file from the selected
// nodes, checks that the resource manager now knows the prefab, saves the
// resource list and selects the new prefab in the resource pane. A check
// that fails says why and keeps the dialog open with its input.
#pragma once

#include "editor/WE_BaseDialog.h"

class QComboBox;
class QDialogButtonBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

class WE_PrefabAddDialog : public WE_BaseDialog {
 public:
  explicit WE_PrefabAddDialog(QWidget* pParent);

  // Whether a name may become a prefab's file name: not empty, and without
  // "/", "\", "..", ":" or a control character.
  static bool IsUsableName(const QString& name);

  QLineEdit* GetNameInput() const { return inputName; }
  QPlainTextEdit* GetDescriptionInput() const { return inputDescription; }
  QComboBox* GetThemeInput() const { return inputTheme; }
  QComboBox* GetTypeInput() const { return inputType; }
  QDialogButtonBox* GetButtonBox() const { return buttonBox; }

  void Populate() override;
  bool Apply() override;

 private:
  void SetupUi();
  // A modal warning over the dialog; Apply then keeps it open.
  bool Refuse(const QString& text);

  QWidget* gridLayoutWidget = nullptr;
  QGridLayout* gridLayout = nullptr;
  QLabel* lblName = nullptr;
  QLineEdit* inputName = nullptr;
  QLabel* lblDescription = nullptr;
  QPlainTextEdit* inputDescription = nullptr;
  QLabel* lblTheme = nullptr;
  QComboBox* inputTheme = nullptr;
  QLabel* lblType = nullptr;
  QComboBox* inputType = nullptr;
  QDialogButtonBox* buttonBox = nullptr;
};
