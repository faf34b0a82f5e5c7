/*
 * Two dialogs show and change the random groups, while WE_RandomGroupManager holds the data and
 * decides whether a change succeeds. The manager dialog opens the add dialog and waits for it; the
 * add dialog calls the manager itself and closes once the group is made. Afterwards, and after a
 * delete, the manager dialog refreshes the resource pane and then refills its list from the
 * manager. The list holds only names, so a delete finds its group by the selected text.
 */
#include "editor/WE_RandomGroupDialogs.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "editor/WE_BaseTreeView.h"
#include "editor/WE_EditorWindow.h"
#include "editor/WE_PaneHost.h"
#include "editor/WE_RandomGroupManager.h"
#include "editor/WE_WorkspacePaths.h"

namespace {

QString TrAdd(const char* pszText) { return QCoreApplication::translate("WE_RandomAddGroupDialog", pszText); }
QString TrGroupManager(const char* pszText) {
  return QCoreApplication::translate("WE_RandomGroupManagerDialog", pszText);
}

// Names and descriptions go out as UTF-8, and names are read back with fromUtf8, so a name taken
// from the list matches the stored one byte for byte.
XString ToXString(const QString& text) { return XString(text.toUtf8().constData()); }

}  // namespace

WE_RandomAddGroupDialog::WE_RandomAddGroupDialog(QWidget* pParent) : WE_BaseDialog(pParent) {
  setObjectName(QStringLiteral("WE_RandomAddGroupDialog"));
  resize(291, 257);
  setMinimumSize(256, 228);
  setModal(true);
  auto* pLayout = new QVBoxLayout(this);
  label = new QLabel(TrAdd("Random Group Name"), this);
  label->setObjectName(QStringLiteral("label"));
  RandomGroupNameLineEdit = new QLineEdit(this);
  RandomGroupNameLineEdit->setObjectName(QStringLiteral("RandomGroupNameLineEdit"));
  label_2 = new QLabel(TrAdd("Random Group Description"), this);
  label_2->setObjectName(QStringLiteral("label_2"));
  RandomGroupDescription = new QPlainTextEdit(this);
  RandomGroupDescription->setObjectName(QStringLiteral("RandomGroupDescription"));
  RandomGroupDescription->setTabChangesFocus(true);
  btnCreate = new QPushButton(TrAdd("Create"), this);
  btnCreate->setObjectName(QStringLiteral("btnCreate"));
  // The order here is the order from top to bottom in the window.
  for (QWidget* pWidget : {static_cast<QWidget*>(label), static_cast<QWidget*>(RandomGroupNameLineEdit),
                           static_cast<QWidget*>(label_2), static_cast<QWidget*>(RandomGroupDescription),
                           static_cast<QWidget*>(btnCreate)})
    pLayout->addWidget(pWidget);
  setWindowTitle(TrAdd("Random Group"));
  setTabOrder(RandomGroupNameLineEdit, RandomGroupDescription);
  setTabOrder(RandomGroupDescription, btnCreate);
  connect(btnCreate, SIGNAL(clicked()), this, SLOT(CreateRandomGroup()));
  Populate();
}

void WE_RandomAddGroupDialog::Populate() { RandomGroupNameLineEdit->clear(); }

void WE_RandomAddGroupDialog::CreateRandomGroup() {
  const QString name = RandomGroupNameLineEdit->text();
  if (name.isEmpty()) return;
  QString description = RandomGroupDescription->toPlainText();
  // A group without a description is stored with the text "None"; an empty name, by contrast, ends
  // the call above without a message.
  if (description.isEmpty()) description = QStringLiteral("None");
  const WE_RandomGroupResult result =
      WE_RandomGroupManager::GetInstance()->AddRandomGroup(ToXString(name), ToXString(description));
  // On failure the dialog stays open with both fields untouched, so the user can change the name
  // and try again.
  if (result.m_bSuccessful) {
    Populate();
    close();
    return;
  }
  QMessageBox::information(this, TrAdd("ERROR!"), QString::fromUtf8(result.m_ErrorMessage.c_str()), QMessageBox::Ok);
}

void WE_RandomAddGroupDialog::closeEvent(QCloseEvent* pEvent) {
  Apply();
  pEvent->accept();
}

WE_RandomGroupManagerDialog::WE_RandomGroupManagerDialog(QWidget* pParent) : WE_BaseDialog(pParent) {
  setObjectName(QStringLiteral("WE_RandomGroupManagerDialog"));
  // The buttons come back by position: index 0 and 1 below must follow the order of the pairs
  // given here.
  const WE_WorkspacePaths::ListForm form = WE_WorkspacePaths::MakeListForm(
      *this, "WE_RandomGroupManagerDialog", "Random Groups List", "listRandomGroup",
      {{"btnAddRandomGroup", "Add Random Group"}, {"btnDelRandomGroup", "Delete Random Group"}});
  groupBox = form.pGroup;
  listRandomGroup = form.pList;
  btnAddRandomGroup = form.buttons[0];
  btnDelRandomGroup = form.buttons[1];
  buttonBox = form.pButtonBox;
  setWindowTitle(TrGroupManager("Random Group Manager"));
  connect(btnAddRandomGroup, SIGNAL(clicked()), this, SLOT(CreateRandomGroup()));
  connect(btnDelRandomGroup, SIGNAL(clicked()), this, SLOT(DeleteSelected()));
  Populate();
}

void WE_RandomGroupManagerDialog::Populate() {
  listRandomGroup->clear();
  for (const WE_RandomGroup& group : WE_RandomGroupManager::GetInstance()->GetRandomGroups())
    listRandomGroup->addItem(QString::fromUtf8(group.m_Name.c_str()));
}

// Does nothing when the dialog has no editor window or its resource view is not a WE_BaseTreeView.
void WE_RandomGroupManagerDialog::RefreshResourceView() {
  auto* pWindow = qobject_cast<WE_EditorWindow*>(WE_PaneHost::GetDialogEditorWindow(this));
  auto* pView = pWindow ? qobject_cast<WE_BaseTreeView*>(pWindow->GetResourceView()) : nullptr;
  if (!pView) return;
  pView->Prime();
  // Apply is called by name through the meta-object system; the direct connection makes it finish
  // before this method returns.
  QMetaObject::invokeMethod(pView, "Apply", Qt::DirectConnection);
}

void WE_RandomGroupManagerDialog::CreateRandomGroup() {
  {
    // exec blocks until the dialog closes, and the inner scope destroys it before the panes are
    // refreshed. Its outcome is not asked for, so the refresh also runs after a cancelled add.
    WE_RandomAddGroupDialog dialog(this);
    dialog.exec();
  }
  RefreshResourceView();
  Populate();
}

bool WE_RandomGroupManagerDialog::DeleteSelected() {
  const QList<QListWidgetItem*> selection = listRandomGroup->selectedItems();
  if (selection.isEmpty()) {
    QMessageBox box(QMessageBox::Warning, QString(),
                    TrGroupManager("You must select a random group to delete."), QMessageBox::Ok, this);
    box.exec();
    return false;
  }
  // Only the first selected entry is deleted. Its text is copied into the XString before Populate
  // clears the list and destroys the item.
  WE_RandomGroupManager::GetInstance()->RemoveRandomGroup(ToXString(selection.front()->text()));
  RefreshResourceView();
  Populate();
  return true;
}

void WE_RandomGroupManagerDialog::closeEvent(QCloseEvent* pEvent) {
  Apply();
  pEvent->accept();
}
