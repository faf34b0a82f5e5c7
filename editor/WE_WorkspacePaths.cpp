/*
 * Turns the resource manager's folder names into host paths that can be compared, and builds the
 * widgets and prompts that several editor dialogs share. A containment check runs from
 * ManagerFolder through CanonicalFolder, which uses HostPathOf, to IsInside; an empty string from
 * one stage makes the next give an empty string or false. The class holds no state: the manager is
 * looked up on each call that needs it. The widget helpers take the caller's translation context,
 * so their texts are looked up under the dialog's own name.
 */
#include "editor/WE_WorkspacePaths.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

#include "common/worldsystem/WSRM_Paths.h"
#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WSRM_Theme.h"
#include "common/worldsystem/WSRM_ThemeManager.h"
#include "editor/WE_BaseDialog.h"
#include "qeb/xbase/QebStorageAccess.h"

QString WE_WorkspacePaths::HostPathOf(const char* pszManagerPath) {
  if (!pszManagerPath || !*pszManagerPath) return QString();
  const std::string strStorage = WSRM_System::StoragePathOf(pszManagerPath);
  // The manager works in narrow strings in the local 8-bit encoding, so text is converted that way
  // in both directions; another encoding would break names with non-ASCII letters.
  return QString::fromLocal8Bit(QebHostPathOf(strStorage.c_str()).c_str());
}

QString WE_WorkspacePaths::ManagerFolder(const char* pszGroup, const char* pszToken) {
  const WSRM_System* pResources = WSRM_System::PeekInstance();
  if (!pResources) return QString();
  WSRM_String folder;
  if (!pResources->GetPaths().Expand(pszGroup, pszToken, folder) || folder.IsEmpty()) return QString();
  QString text = QString::fromLocal8Bit(folder.c_str());
  text.replace(QLatin1Char('\\'), QLatin1Char('/'));
  // Doubled separators where the root and the token's value meet.
  const int iColon = text.indexOf(QLatin1Char(':'));
  // Only the part after the first colon is collapsed. "root:\UIData\\themes" becomes
  // "root:/UIData//themes", is split into "root:" and "/UIData//themes", and ends as
  // "root:/UIData/themes/".
  QString head = iColon >= 0 ? text.left(iColon + 1) : QString();
  // One replacement pass is not enough for longer runs: "///" first becomes "//", so the pass
  // repeats until no pair is left.
  QString rest = iColon >= 0 ? text.mid(iColon + 1) : text;
  while (rest.contains(QLatin1String("//"))) rest.replace(QLatin1String("//"), QLatin1String("/"));
  text = head + rest;
  if (!text.endsWith(QLatin1Char('/'))) text += QLatin1Char('/');
  return text;
}

QString WE_WorkspacePaths::CanonicalFolder(const QString& managerFolder) {
  if (managerFolder.isEmpty()) return QString();
  // Held in a named variable so that the pointer from constData stays valid during the call below.
  const QByteArray local = managerFolder.toLocal8Bit();
  QString host = HostPathOf(local.constData());
  if (host.isEmpty()) return QString();
  const QFileInfo info(host);
  // A path that names a plain file is refused as well as a missing one.
  if (!info.isDir()) return QString();
  return info.canonicalFilePath();
}

// A pure text comparison that never looks at the disk, so both arguments must already be
// canonical; a ".." left in the file's path would pass as if it were a folder name.
bool WE_WorkspacePaths::IsInside(const QString& canonicalFile, const QString& canonicalFolder) {
  if (canonicalFile.isEmpty() || canonicalFolder.isEmpty()) return false;
  QString folder = canonicalFolder;
  // A root folder such as "/" already ends in the separator, and a second one would match nothing.
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  // The length test keeps the folder from counting as inside itself: "/w/maps/" is not inside
  // "/w/maps", while "/w/maps/a" is.
  return canonicalFile.size() > folder.size() && canonicalFile.startsWith(folder, Qt::CaseSensitive);
}

WSRM_Theme* WE_WorkspacePaths::ThemeByID(uint32_t uID) {
  const XIDFull id = XIDFull::FromU32(uID);
  const WSRM_System* pResources = WSRM_System::PeekInstance();
  // The type is checked as well as the index, since an id of another resource type may carry the
  // same index as a theme. Index 0 stands for no theme.
  if (!pResources || id.GetIndex() == 0 || id.GetType() != WSRM_Theme::kThemeType) return nullptr;
  return pResources->GetThemeManager().GetTheme(id.GetIndex());
}

void WE_WorkspacePaths::FillThemes(QComboBox& combo, const char* pszContext) {
  combo.clear();
  combo.addItem(QCoreApplication::translate(pszContext, "Unknown Theme"));
  // "Unknown Theme" above has no data while this entry has 0. Both give 0 through toUInt, so a
  // reader of the combo must test whether the data is valid to tell them apart.
  combo.addItem(QCoreApplication::translate(pszContext, "Shared"), QVariant(0u));
  const WSRM_System* pResources = WSRM_System::PeekInstance();
  if (!pResources) return;
  const WSRM_ThemeManager& themes = pResources->GetThemeManager();
  // Empty slots are skipped, so a row says nothing about the theme's index. With themes in slots 1
  // and 3 only, they sit in rows 2 and 3; read the id from the item's data.
  for (uint32_t i = 0; i < themes.GetLoopCount(); ++i)
    if (const WSRM_Theme* pTheme = themes.GetTheme(i))
      combo.addItem(QString::fromLocal8Bit(pTheme->GetName()), QVariant(static_cast<uint>(pTheme->GetID().ToU32())));
}

bool WE_WorkspacePaths::Refuse(QWidget* pDialog, const QString& text) {
  QMessageBox box(QMessageBox::Warning, QString(), text, QMessageBox::Ok, pDialog);
  // Blocks in its own event loop until the user dismisses the box.
  box.exec();
  return false;
}

QGridLayout* WE_WorkspacePaths::MakeFormGrid(QWidget* pDialog, const QRect& geometry) {
  auto* pHolder = new QWidget(pDialog);
  pHolder->setObjectName(QStringLiteral("gridLayoutWidget"));
  pHolder->setGeometry(geometry);
  // The grid is installed on the holder, which makes grid.parentWidget() the holder. AddFormLabel
  // and AddFileRow rely on that to parent their widgets, so they need a grid that is already set
  // on a widget.
  auto* pGrid = new QGridLayout(pHolder);
  pGrid->setObjectName(QStringLiteral("gridLayout"));
  pGrid->setContentsMargins(0, 0, 0, 0);
  return pGrid;
}

void WE_WorkspacePaths::AddFileRow(QGridLayout& grid, const char* pszContext, int iRow, QLabel*& rLabel,
                                   QLineEdit*& rInput, QPushButton*& rBrowse) {
  rLabel = AddFormLabel(grid, pszContext, "lblFile", "File", iRow);
  rInput = new QLineEdit(grid.parentWidget());
  rInput->setObjectName(QStringLiteral("inputFile"));
  grid.addWidget(rInput, iRow, 1);
  rBrowse = new QPushButton(QCoreApplication::translate(pszContext, "..."), grid.parentWidget());
  rBrowse->setObjectName(QStringLiteral("btnBrowseFile"));
  grid.addWidget(rBrowse, iRow, 2);
}

QDialogButtonBox* WE_WorkspacePaths::MakeOkCancelBox(QDialog& dialog, const QRect& geometry) {
  auto* pBox = new QDialogButtonBox(&dialog);
  pBox->setObjectName(QStringLiteral("buttonBox"));
  pBox->setGeometry(geometry);
  pBox->setOrientation(Qt::Horizontal);
  pBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  // accept and reject are virtual, so a dialog that overrides them gets its own version called
  // through these connections.
  QObject::connect(pBox, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(pBox, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  return pBox;
}

QLabel* WE_WorkspacePaths::AddFormLabel(QGridLayout& grid, const char* pszContext, const char* pszObject,
                                        const char* pszText, int iRow) {
  auto* pLabel = new QLabel(grid.parentWidget());
  pLabel->setObjectName(QString::fromLatin1(pszObject));
  pLabel->setText(QCoreApplication::translate(pszContext, pszText));
  pLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  grid.addWidget(pLabel, iRow, 0);
  return pLabel;
}

WE_WorkspacePaths::FileAnswer WE_WorkspacePaths::AskWhileReadOnly(WE_BaseDialog& dialog, const char* pszContext,
                                                                 const char* pszFileName, const char* pszText) {
  WSRM_System* pResources = WSRM_System::PeekInstance();
  // Without a resource manager the answer is also kWritable, so the caller goes on without a
  // prompt.
  if (!pResources || pResources->IsSystemFileWritable(pszFileName)) return FileAnswer::kWritable;
  const QString path = QString::fromLocal8Bit(pResources->SystemFilePath(pszFileName, true).c_str());
  // The text is translated before the path is filled in, so the translation key must keep its %1.
  const QMessageBox::StandardButton eAnswer = QMessageBox::question(
      &dialog, QCoreApplication::translate(pszContext, "Retry?"), QCoreApplication::translate(pszContext, pszText).arg(path),
      QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Retry);
  if (eAnswer != QMessageBox::Retry) return FileAnswer::kCancel;
  // There is no loop here: on kRetry another accept is already scheduled, so the caller should end
  // the present one without writing.
  dialog.ScheduleAccept();
  return FileAnswer::kRetry;
}

WE_WorkspacePaths::ListForm WE_WorkspacePaths::MakeListForm(
    QDialog& dialog, const char* pszContext, const char* pszGroupTitle, const char* pszListObject,
    std::initializer_list<std::pair<const char*, const char*>> buttons) {
  // The form's pointers are for access only; the widgets belong to the dialog through their Qt
  // parents.
  ListForm form;
  dialog.resize(571, 288);
  dialog.setMinimumSize(571, 228);
  dialog.setModal(true);
  auto* pLayout = new QVBoxLayout(&dialog);
  // Created without a parent; the addLayout call near the end hands it to the dialog's layout.
  auto* pRow = new QHBoxLayout();
  form.pGroup = new QGroupBox(QCoreApplication::translate(pszContext, pszGroupTitle), &dialog);
  form.pGroup->setObjectName(QStringLiteral("groupBox"));
  auto* pGroupLayout = new QVBoxLayout(form.pGroup);
  form.pList = new QListWidget(form.pGroup);
  form.pList->setObjectName(QString::fromLatin1(pszListObject));
  pGroupLayout->addWidget(form.pList);
  // The stretch of 1 gives spare width to the list, while the button column keeps its natural
  // width.
  pRow->addWidget(form.pGroup, 1);
  auto* pButtons = new QVBoxLayout();
  QWidget* pPrevious = form.pList;
  // The order of the list passed in sets the column from top to bottom, the tab order starting
  // from the list widget, and the positions in form.buttons, so callers can find a button by its
  // place.
  for (const auto& [pszObject, pszText] : buttons) {
    auto* pButton = new QPushButton(QCoreApplication::translate(pszContext, pszText), &dialog);
    pButton->setObjectName(QString::fromLatin1(pszObject));
    pButtons->addWidget(pButton);
    QWidget::setTabOrder(pPrevious, pButton);
    pPrevious = pButton;
    form.buttons.push_back(pButton);
  }
  // Takes up the remaining height, so the buttons stay together at the top when the dialog grows.
  pButtons->addStretch(1);
  pRow->addLayout(pButtons);
  pLayout->addLayout(pRow);
  form.pButtonBox = new QDialogButtonBox(QDialogButtonBox::Ok, Qt::Horizontal, &dialog);
  form.pButtonBox->setObjectName(QStringLiteral("buttonBox"));
  pLayout->addWidget(form.pButtonBox);
  QObject::connect(form.pButtonBox, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(form.pButtonBox, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  return form;
}
