// The random groups in the user's hands. "Random Group Manager" lists the
// groups by name in the manager's order and adds or deletes one; "Random
// Group" asks for a new group's name and description and creates it. After
// every add or delete the resource pane is rebuilt and its list saved, and
// the manager's list shown again. Both dialogs close on OK (the manager),
// on success (the add dialog), with the window's close button or Escape.
#pragma once

#include "editor/WE_BaseDialog.h"

class QCloseEvent;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

class WE_RandomAddGroupDialog : public WE_BaseDialog {
  Q_OBJECT

 public:
  explicit WE_RandomAddGroupDialog(QWidget* pParent);

  QLineEdit* GetNameInput() const { return RandomGroupNameLineEdit; }
  QPlainTextEdit* GetDescriptionInput() const { return RandomGroupDescription; }
  QPushButton* GetCreateButton() const { return btnCreate; }

  // Clears the name field (the description keeps its text).
  void Populate() override;
  bool Apply() override { return true; }

 public slots:
  void CreateRandomGroup();

 protected:
  void closeEvent(QCloseEvent* pEvent) override;

 private:
  QLabel* label = nullptr;
  QLineEdit* RandomGroupNameLineEdit = nullptr;
  QLabel* label_2 = nullptr;
  QPlainTextEdit* RandomGroupDescription = nullptr;
  QPushButton* btnCreate = nullptr;
};

class WE_RandomGroupManagerDialog : public WE_BaseDialog {
  Q_OBJECT

 public:
  explicit WE_RandomGroupManagerDialog(QWidget* pParent);

  QListWidget* GetList() const { return listRandomGroup; }
  QPushButton* GetAddButton() const { return btnAddRandomGroup; }
  QPushButton* GetDeleteButton() const { return btnDelRandomGroup; }
  QDialogButtonBox* GetButtonBox() const { return buttonBox; }

  void Populate() override;
  bool Apply() override { return true; }

 public slots:
  void CreateRandomGroup();
  bool DeleteSelected();

 protected:
  void closeEvent(QCloseEvent* pEvent) override;

 private:
  // The resource pane of the window the dialog belongs to, rebuilt and its
  // list saved.
  void RefreshResourceView();

  QGroupBox* groupBox = nullptr;
  QListWidget* listRandomGroup = nullptr;
  QPushButton* btnAddRandomGroup = nullptr;
  QPushButton* btnDelRandomGroup = nullptr;
  QDialogButtonBox* buttonBox = nullptr;
};
