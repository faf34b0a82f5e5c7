/*
 * Two dialogs that edit themes in memory and write them to the themes file. The manager lists the
 * themes, each row carrying a theme's ID, and opens the details dialog to add or edit one; the
 * Apply of that dialog copies its fields into the WSRM_Theme. The disk is touched only by the
 * manager's own Apply, which turns the themes into text and replaces the file through WriteWhole.
 * Both dialogs keep IDs and look the theme up through ThemeOf when they need it, so a theme that
 * has gone shows up as null, and the manager refills its list after adding, editing or deleting.
 */
#include "editor/WE_ThemeDialogs.h"

#include <json/value.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QVBoxLayout>

#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WSRM_Theme.h"
#include "common/worldsystem/WSRM_ThemeManager.h"
#include "common/worldsystem/WS_Environment.h"
#include "common/worldsystem/WS_System.h"
#include "editor/WE_BaseTreeView.h"
#include "editor/WE_EditorWindow.h"
#include "editor/WE_PaneHost.h"
#include "editor/WE_WorkspacePaths.h"
#include "shell/QtShell_Logging.h"

namespace {

// Translation contexts, passed by hand because the free functions below have no tr(). They have to
// match the contexts in the translation files; where no entry is found, translate returns the
// source text unchanged.
constexpr const char* kDetailsContext = "WE_ThemeDetailsDialog";
constexpr const char* kManagerContext = "WE_ThemeManagerDialog";
constexpr const char* kDetailsSource = "WE_ThemeDetailsDialog";
constexpr const char* kThemeApplySource = "WE_ThemeManagerDialog::Apply";

QString TrDetails(const char* pszText) { return QCoreApplication::translate(kDetailsContext, pszText); }
QString TrThemeManager(const char* pszText) { return QCoreApplication::translate(kManagerContext, pszText); }
QString FromUtf8(const char* pszText) { return QString::fromUtf8(pszText ? pszText : ""); }
QByteArray Local(const QString& text) { return text.toLocal8Bit(); }

WSRM_Theme* ThemeOf(const XIDFull& id) { return WE_WorkspacePaths::ThemeByID(id.ToU32()); }

void Warn(QWidget* pParent, const QString& text) { WE_WorkspacePaths::Refuse(pParent, text); }

}  // namespace

// A null pID means a new theme, any other an edit. The ID is copied, so the caller's object need
// not outlive the constructor, and whether m_pID is set then decides the title, what Populate
// shows and whether Apply creates a theme.
WE_ThemeDetailsDialog::WE_ThemeDetailsDialog(QWidget* pParent, const XIDFull* pID)
    : WE_BaseDialog(pParent), m_pID(pID ? std::make_unique<XIDFull>(*pID) : nullptr) {
  setObjectName(QStringLiteral("WE_ThemeDetailsDialog"));
  resize(571, 563);
  setMinimumSize(571, 228);
  setModal(true);
  auto* pLayout = new QVBoxLayout(this);
  gridLayout = new QGridLayout();
  gridLayout->setObjectName(QStringLiteral("gridLayout"));
  gridLayout->setContentsMargins(10, 10, 10, 10);
  auto label = [this](const char* pszText, int iRow) {
    auto* pLabel = new QLabel(TrDetails(pszText), this);
    gridLayout->addWidget(pLabel, iRow, 0);
  };
  // Text fields span columns 1 to 4 because the rim row puts one spin box into each of these
  // columns.
  auto line = [this, &label](const char* pszObject, const char* pszText, int iRow) {
    label(pszText, iRow);
    auto* pEdit = new QLineEdit(this);
    pEdit->setObjectName(QString::fromLatin1(pszObject));
    gridLayout->addWidget(pEdit, iRow, 1, 1, 4);
    return pEdit;
  };
  inputName = line("inputName", "Name", 0);
  label("Description", 1);
  inputDescription = new QPlainTextEdit(this);
  inputDescription->setObjectName(QStringLiteral("inputDescription"));
  gridLayout->addWidget(inputDescription, 1, 1, 1, 4);
  inputSoilTexture = line("inputSoilTexture", "Soil Texture", 2);
  inputSong = line("inputSong", "Song", 3);
  inputSkybox = line("inputSkybox", "Skybox", 4);
  inputWater = line("inputWater", "Water", 5);
  inputBundleName = line("inputBundleName", "Bundle Name", 6);
  label("Rim Color", 7);
  const char* const kRimNames[] = {"inputRimCol_r", "inputRimCol_g", "inputRimCol_b", "inputRimCol_a"};
  for (int i = 0; i < 4; ++i) {
    m_pRim[i] = new QSpinBox(this);
    m_pRim[i]->setObjectName(QString::fromLatin1(kRimNames[i]));
    // Keeps each part within one byte, so that dividing by 255 in Apply always lands between 0 and
    // 1.
    m_pRim[i]->setRange(0, 255);
    m_pRim[i]->setValue(0);
    gridLayout->addWidget(m_pRim[i], 7, 1 + i);
  }
  inputRimCol_r = m_pRim[0];
  inputRimCol_g = m_pRim[1];
  inputRimCol_b = m_pRim[2];
  inputRimCol_a = m_pRim[3];
  pLayout->addLayout(gridLayout);
  auto* pRow = new QHBoxLayout();
  storeEnvironmentInfoButton = new QPushButton(TrDetails("Store Environment Info"), this);
  storeEnvironmentInfoButton->setObjectName(QStringLiteral("storeEnvironmentInfoButton"));
  pRow->addWidget(storeEnvironmentInfoButton);
  buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
  buttonBox->setObjectName(QStringLiteral("buttonBox"));
  pRow->addWidget(buttonBox);
  pLayout->addLayout(pRow);
  QWidget* const kOrder[] = {inputName,     inputDescription, inputSoilTexture, inputSong,
                             inputSkybox,   inputWater,       inputBundleName,  inputRimCol_r,
                             inputRimCol_g, inputRimCol_b,    inputRimCol_a,    storeEnvironmentInfoButton,
                             buttonBox};
  // Links each widget to the one before it, so thirteen entries make twelve links; i = 1 ties
  // inputName to inputDescription. Starting at 0 would read in front of the array.
  for (size_t i = 1; i < std::size(kOrder); ++i) setTabOrder(kOrder[i - 1], kOrder[i]);
  QObject::connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
  QObject::connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(storeEnvironmentInfoButton, SIGNAL(released()), this, SLOT(storeEnvironmentInfo()));
  setWindowTitle(m_pID ? TrDetails("Edit Theme") : TrDetails("Add Theme"));
  // Comes after the widgets are made, since it writes into them without testing for null.
  Populate();
}

WE_ThemeDetailsDialog::~WE_ThemeDetailsDialog() = default;

void WE_ThemeDetailsDialog::Populate() {
  for (QLineEdit* pEdit : {inputName, inputSoilTexture, inputSong, inputSkybox, inputWater, inputBundleName})
    pEdit->clear();
  inputDescription->clear();
  for (int i = 0; i < 3; ++i) m_pRim[i]->setValue(0);
  // For a new theme the cleared fields are the starting state, and there is nothing to look up.
  if (!m_pID) return;
  const WSRM_Theme* pTheme = ThemeOf(*m_pID);
  if (!pTheme) {
    QtShell_Logging::GetInstance()->Log40(kDetailsSource, "FAILED to find theme with ID %d for editing!",
                                          static_cast<int>(m_pID->ToU32()));
    return;
  }
  const QString name = FromUtf8(pTheme->GetName());
  inputName->setText(name.isEmpty() ? QStringLiteral("UNNAMED THEME") : name);
  const QString description = FromUtf8(pTheme->GetDescription());
  inputDescription->setPlainText(description.isEmpty() ? QStringLiteral("No description.") : description);
  inputSoilTexture->setText(FromUtf8(pTheme->GetSoilTextureFileName()));
  inputSong->setText(FromUtf8(pTheme->GetSongFileName()));
  inputSkybox->setText(FromUtf8(pTheme->GetSkyboxFileName()));
  inputWater->setText(FromUtf8(pTheme->GetWaterFileName()));
  inputBundleName->setText(FromUtf8(pTheme->GetBundleName()));
  const WSRM_RimColor& rim = pTheme->GetRimColor();
  const float fRim[4] = {rim.r, rim.g, rim.b, rim.a};
  // The cast drops the fraction: 1.0 becomes 255 and 0.5, which is 127.5 after scaling, becomes
  // 127. A value outside the range is clamped by the spin box, so 1.5 gives 382 and shows as 255.
  for (int i = 0; i < 4; ++i) m_pRim[i]->setValue(static_cast<int>(fRim[i] * 255.0f));
}

// Copies the fields into the theme and returns true; an empty name or a theme that cannot be found
// or made returns false before any setter has run.
bool WE_ThemeDetailsDialog::Apply() {
  if (inputName->text().isEmpty()) {
    Warn(this, TrDetails("You must provide a theme name."));
    return false;
  }
  WSRM_System* pResources = WSRM_System::PeekInstance();
  WSRM_Theme* pTheme = nullptr;
  // A new theme is made only after the name has passed the check above, so a refused name leaves
  // no blank theme behind in the manager.
  if (m_pID)
    pTheme = ThemeOf(*m_pID);
  else if (pResources)
    pTheme = pResources->GetThemeManager().CreateTheme(0);
  if (!pTheme) {
    QtShell_Logging* pLog = QtShell_Logging::GetInstance();
    if (m_pID)
      pLog->Log40(kDetailsSource, "FAILED to save theme with ID %d!", static_cast<int>(m_pID->ToU32()));
    else
      pLog->Log40(kDetailsSource, "FAILED to create theme!");
    return false;
  }
  pTheme->SetName(Local(inputName->text()).constData());
  pTheme->SetDescription(Local(inputDescription->toPlainText()).constData());
  pTheme->SetSoilTextureFileName(Local(inputSoilTexture->text()).constData());
  pTheme->SetSongFileName(Local(inputSong->text()).constData());
  pTheme->SetSkyboxFileName(Local(inputSkybox->text()).constData());
  pTheme->SetWaterFileName(Local(inputWater->text()).constData());
  pTheme->SetBundleName(Local(inputBundleName->text()).constData());
  WSRM_RimColor rim;
  // 255.0 makes this a floating-point division; with a plain 255 every value below 255 would end
  // up as 0. A box showing 51 gives 0.2.
  rim.r = static_cast<float>(m_pRim[0]->value() / 255.0);
  rim.g = static_cast<float>(m_pRim[1]->value() / 255.0);
  rim.b = static_cast<float>(m_pRim[2]->value() / 255.0);
  rim.a = static_cast<float>(m_pRim[3]->value() / 255.0);
  pTheme->SetRimColor(rim);
  return true;
}

// Takes a snapshot of the world's present environment and puts it into the theme at once,
// independently of Apply. While a theme is being added there is none to hold it yet, so the button
// then does nothing.
void WE_ThemeDetailsDialog::storeEnvironmentInfo() {
  if (!m_pID) return;
  WSRM_Theme* pTheme = ThemeOf(*m_pID);
  if (!pTheme) {
    QtShell_Logging::GetInstance()->Log40(kDetailsSource, "FAILED to find theme with ID %d for editing!",
                                          static_cast<int>(m_pID->ToU32()));
    return;
  }
  Json::Value value;
  WS_System::GetInstance()->GetWaterGeomManager().GetEnvironment().SerialiserOut(value);
  pTheme->SetEnvironmentInfo(value);
}

WE_ThemeManagerDialog::WE_ThemeManagerDialog(QWidget* pParent) : WE_BaseDialog(pParent) {
  setObjectName(QStringLiteral("WE_ThemeManagerDialog"));
  const WE_WorkspacePaths::ListForm form = WE_WorkspacePaths::MakeListForm(
      *this, kManagerContext, "Theme List", "listThemes",
      {{"btnAddTheme", "Add Theme"}, {"btnDelTheme", "Delete Theme"}, {"btnEditTheme", "Edit Theme"}});
  // The members are picked by position, so the indices must follow the order of the button list
  // passed above: add, delete, edit. Reordering that list alone would connect buttons to the wrong
  // slots.
  groupBox = form.pGroup;
  listThemes = form.pList;
  btnAddTheme = form.buttons[0];
  btnDelTheme = form.buttons[1];
  btnEditTheme = form.buttons[2];
  buttonBox = form.pButtonBox;
  setWindowTitle(TrThemeManager("Theme Manager"));
  connect(btnAddTheme, SIGNAL(clicked()), this, SLOT(CreateTheme()));
  connect(btnEditTheme, SIGNAL(clicked()), this, SLOT(EditSelected()));
  connect(btnDelTheme, SIGNAL(clicked()), this, SLOT(DeleteSelected()));
  connect(listThemes, SIGNAL(itemDoubleClicked(QListWidgetItem*)), this, SLOT(EditSelected()));
  Populate();
}

void WE_ThemeManagerDialog::Populate() {
  listThemes->clear();
  const WSRM_System* pResources = WSRM_System::PeekInstance();
  if (!pResources) return;
  const WSRM_ThemeManager& themes = pResources->GetThemeManager();
  // The loop count covers slots rather than themes, so a slot may be empty and is skipped; row
  // numbers in the list can therefore differ from theme indices.
  for (uint32_t i = 0; i < themes.GetLoopCount(); ++i) {
    const WSRM_Theme* pTheme = themes.GetTheme(i);
    if (!pTheme) continue;
    auto* pItem = new QListWidgetItem(FromUtf8(pTheme->GetName()), listThemes);
    // The packed ID is the row's link to its theme. SelectedID turns it back with FromU32, so two
    // themes of the same name stay distinct and no row holds a pointer that RemoveTheme could
    // invalidate.
    pItem->setData(Qt::UserRole, QVariant(static_cast<uint>(pTheme->GetID().ToU32())));
  }
}

// Reads the first selected row. With nothing selected it returns false and leaves rID as it was,
// so callers must test the result before using the ID.
bool WE_ThemeManagerDialog::SelectedID(XIDFull& rID) const {
  const QList<QListWidgetItem*> selection = listThemes->selectedItems();
  if (selection.isEmpty()) return false;
  rID = XIDFull::FromU32(selection.front()->data(Qt::UserRole).toUInt());
  return true;
}

void WE_ThemeManagerDialog::CreateTheme() {
  {
    WE_ThemeDetailsDialog dialog(this, nullptr);
    dialog.exec();
  }
  // Runs whatever way the dialog was closed, as the result of exec is not looked at; the list is
  // simply read again from the theme manager.
  Populate();
}

void WE_ThemeManagerDialog::EditSelected() {
  XIDFull id;
  if (!SelectedID(id)) {
    Warn(this, TrThemeManager("You must select a theme to edit."));
    return;
  }
  // An ID counts as valid only if both its type and its index are non-zero; this stops a bad row
  // before a dialog is opened for it.
  if (id.GetType() == 0 || id.GetIndex() == 0) {
    QtShell_Logging::GetInstance()->Log40("WE_ThemeManagerDialog::EditSelected",
                                          "FAILED to edit theme with invalid ID %d!", static_cast<int>(id.ToU32()));
    return;
  }
  {
    WE_ThemeDetailsDialog dialog(this, &id);
    dialog.exec();
  }
  // The name may have changed, so the rows are made anew. This also drops the selection, and the
  // user has to pick a row again before the next edit or deletion.
  Populate();
}

bool WE_ThemeManagerDialog::DeleteSelected() {
  XIDFull id;
  if (!SelectedID(id)) {
    Warn(this, TrThemeManager("You must select a theme to delete."));
    return false;
  }
  QtShell_Logging* pLog = QtShell_Logging::GetInstance();
  if (id.GetType() == 0 || id.GetIndex() == 0) {
    pLog->Log40("WE_ThemeManagerDialog::DeleteSelected", "FAILED to delete theme with invalid ID %d!",
                static_cast<int>(id.ToU32()));
    return false;
  }
  WSRM_Theme* pTheme = ThemeOf(id);
  // The row can outlast its theme if the theme was removed elsewhere. Refilling the list then
  // takes the dead row away, and false reports that nothing was deleted.
  if (!pTheme) {
    pLog->Log30("WE_ThemeManagerDialog::DeleteSelected", "FAILED to find theme with ID %d for deletion!",
                static_cast<int>(id.ToU32()));
    Populate();
    return false;
  }
  // pTheme must not be used past this call. The removal is in memory only; the themes file follows
  // when the manager's Apply runs.
  WSRM_System::GetInstance()->GetThemeManager().RemoveTheme(pTheme);
  Populate();
  return true;
}

// Replaces the file as a whole or not at all. QSaveFile writes to a temporary file and puts it in
// place of the target only in commit, so a failure on the way leaves the previous themes file as
// it was.
bool WE_ThemeManagerDialog::WriteWhole(const std::string& strHostPath, const std::string& strText) {
  if (strHostPath.empty()) return false;
  QSaveFile file(QString::fromLocal8Bit(strHostPath.c_str()));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
  // A short write counts as failure, not only an error: 900 of 1000 bytes written cancels the
  // save. An empty text passes, since 0 bytes written equals its size.
  if (file.write(strText.data(), static_cast<qint64>(strText.size())) != static_cast<qint64>(strText.size()) ||
      !file.flush() || file.error() != QFileDevice::NoError) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

// The return value does not tell whether the file was saved: false comes back only for the retry
// answer, while a cancel, a missing resource system and a failed write all return true.
bool WE_ThemeManagerDialog::Apply() {
  WSRM_System* pResources = WSRM_System::PeekInstance();
  QtShell_Logging* pLog = QtShell_Logging::GetInstance();
  if (!pResources) {
    pLog->Log40(kThemeApplySource, "FAILED to grab world system, so can't save themes!");
    return true;
  }
  const WSRM_String path = pResources->SystemFilePath(WSRM_ThemeManager::kFileName, true);
  switch (WE_WorkspacePaths::AskWhileReadOnly(*this, kManagerContext, WSRM_ThemeManager::kFileName,
                                              "The themes file [%1] is not writable.")) {
    case WE_WorkspacePaths::FileAnswer::kRetry: return false;
    case WE_WorkspacePaths::FileAnswer::kCancel: return true;
    case WE_WorkspacePaths::FileAnswer::kWritable: break;
  }
  auto* pWindow = qobject_cast<WE_EditorWindow*>(WE_PaneHost::GetDialogEditorWindow(this));
  // The resource view is refreshed before the write and regardless of its outcome, because the
  // themes in memory have changed already.
  if (auto* pView = pWindow ? qobject_cast<WE_BaseTreeView*>(pWindow->GetResourceView()) : nullptr) pView->Prime();
  std::string strText;
  // The order matters: if WriteThemes fails, && skips WriteWhole and the file on disk is not
  // touched. Both kinds of failure end in the same warning, and the themes in memory keep their
  // changes.
  const bool bSaved = pResources->GetThemeManager().WriteThemes(strText) &&
                      WriteWhole(WE_WorkspacePaths::HostPathOf(path.c_str()).toLocal8Bit().toStdString(), strText);
  if (bSaved) {
    pLog->Log20(kThemeApplySource, "Success! Themes file saved: %s", path.c_str());
  } else {
    Warn(this,
         TrThemeManager("FAILED to write to themes file [%1]!").arg(QString::fromLocal8Bit(path.c_str())));
    pLog->Log30(kThemeApplySource, "Saved theme to memory but FAILED to save themes file: %s", path.c_str());
  }
  return true;
}

// Closing the window also goes through Apply, so changes made in the list are offered for saving
// without a press on a button.
void WE_ThemeManagerDialog::closeEvent(QCloseEvent* pEvent) {
  Apply();
  pEvent->accept();
}
