/*
 * Lays out the workshop publish form in code and drives a publish or an update through four
 * stages: idle, baking, packaging and uploading. Apply leads to AttemptPublish, which checks the
 * fields and starts a bake; the bake's callback finds the dialog again through the window and goes
 * on to pack the world and hand it to the manager. The manager reports back through a callback
 * that returns the form to idle and closes it on success. SetStage ties the stage to the enabled
 * state of the widgets, and reject() reads that state, so a running job can't be cancelled from
 * the form.
 */
#include "editor/WE_UGCPublishDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "common/worldsystem/WS_Baker.h"
#include "common/worldsystem/WS_System.h"
#include "editor/UGCStorageHandler.h"
#include "editor/WE_EditorView.h"
#include "editor/WE_EditorWindow.h"
#include "editor/WE_UGCManager.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "shell/QtShell_Logging.h"

namespace {

// The context is fixed to the dialog's name, so texts used in the free helpers and in the
// constructor are looked up under one heading in the translation files.
QString TrPublish(const char* pszText) { return QCoreApplication::translate("WE_UGCPublishDialog", pszText); }

// exec() runs its own event loop and returns once the box is closed, so timers and callbacks can
// still run in the middle of the calling method.
void Box(QMessageBox::Icon eIcon, QWidget* pParent, const QString& title, const QString& text) {
  QMessageBox box(eIcon, title, text, QMessageBox::Ok, pParent);
  box.exec();
}

// The parent owns the new widget, so nothing here is deleted by hand. The geometry is fixed and
// relative to that parent: the position of a child of progressBarContainer counts from the
// container's corner, not the dialog's.
template <class W>
W* Make(QWidget* pParent, const char* pszName, int x, int y, int w, int h) {
  auto* pWidget = new W(pParent);
  pWidget->setObjectName(QString::fromLatin1(pszName));
  pWidget->setGeometry(x, y, w, h);
  return pWidget;
}

std::string Local8Bit(const QString& text) { return text.toLocal8Bit().toStdString(); }

}  // namespace

// The widgets and their connections come first and Populate() last, because Populate() writes to
// the fields, reads m_iCurrentComboIndex and may call reject(), which looks at the Cancel button.
WE_UGCPublishDialog::WE_UGCPublishDialog(WE_EditorWindow* pWindow, WE_UGCManager* pManager, QWidget* pParent)
    : WE_BaseDialog(pParent), m_pWindow(pWindow), m_pManager(pManager) {
  setObjectName(QStringLiteral("WE_UGCPublishDialog"));
  resize(404, 389);
  setModal(true);
  setWindowTitle(TrPublish("Publish to Steam Workshop"));
  updateExistingLabel = Make<QLabel>(this, "updateExistingLabel", 20, 10, 111, 21);
  updateExistingLabel->setText(TrPublish("Update existing level?"));
  updateExistingComboBox = Make<QComboBox>(this, "updateExistingComboBox", 140, 10, 241, 22);
  levelTitleLabel = Make<QLabel>(this, "levelTitleLabel", 20, 50, 31, 16);
  levelTitleLabel->setText(TrPublish("Title"));
  levelTitleField = Make<QLineEdit>(this, "levelTitleField", 100, 50, 281, 20);
  levelDescLabel = Make<QLabel>(this, "levelDescLabel", 20, 90, 61, 16);
  levelDescLabel->setText(TrPublish("Description"));
  levelDescField = Make<QPlainTextEdit>(this, "levelDescField", 100, 90, 281, 71);
  levelDescField->setTabChangesFocus(true);
  previewImageLabel = Make<QLabel>(this, "previewImageLabel", 20, 180, 71, 16);
  previewImageLabel->setText(TrPublish("Preview Image"));
  previewImageField = Make<QLineEdit>(this, "previewImageField", 100, 180, 221, 20);
  screenshotButton = Make<QPushButton>(this, "screenshotButton", 330, 180, 21, 23);
  screenshotButton->setText(TrPublish("S"));
  screenshotButton->setToolTip(TrPublish("Take a snapshot"));
  browsePreviewButton = Make<QPushButton>(this, "browsePreviewButton", 360, 180, 21, 23);
  browsePreviewButton->setText(TrPublish("..."));
  visLabel = Make<QLabel>(this, "visLabel", 20, 240, 46, 16);
  visLabel->setText(TrPublish("Visibility"));
  visPublicRadioButton = Make<QRadioButton>(this, "visPublicRadioButton", 110, 240, 51, 17);
  visPublicRadioButton->setText(TrPublish("Public"));
  // One button is checked from the start, so CheckedVisibility() has an answer before the user
  // touches the group.
  visPublicRadioButton->setChecked(true);
  visFriendsRadioButton = Make<QRadioButton>(this, "visFriendsRadioButton", 180, 240, 81, 17);
  visFriendsRadioButton->setText(TrPublish("Friends only"));
  visPrivateRadioButton = Make<QRadioButton>(this, "visPrivateRadioButton", 280, 240, 61, 17);
  visPrivateRadioButton->setText(TrPublish("Private"));
  tosCheckBox = Make<QCheckBox>(this, "tosCheckBox", 20, 270, 291, 21);
  tosCheckBox->setText(TrPublish("I agree to the terms of the Steam subscriber agreement."));
  viewTosButton = Make<QPushButton>(this, "viewTosButton", 320, 270, 61, 23);
  viewTosButton->setText(TrPublish("View"));
  // BakeWorldToPath receives this container when a bake starts.
  progressBarContainer = Make<QWidget>(this, "progressBarContainer", 10, 310, 371, 31);
  Make<QWidget>(progressBarContainer, "widget", 29, 29, 151, 81);
  Make<QWidget>(this, "widget_2", 10, 330, 120, 80);
  buttonBox = Make<QDialogButtonBox>(this, "buttonBox", 40, 350, 341, 32);
  buttonBox->setOrientation(Qt::Horizontal);
  buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  buttonBox->button(QDialogButtonBox::Ok)->setText(TrPublish("Publish"));

  // The tab order follows this array; a new input field has to be put in here at its place in the
  // chain.
  QWidget* const order[] = {
      updateExistingComboBox, levelTitleField,     levelDescField,       previewImageField,
      screenshotButton,       browsePreviewButton, visPublicRadioButton, visFriendsRadioButton,
      visPrivateRadioButton,  tosCheckBox,         viewTosButton,        buttonBox};
  // setTabOrder links two widgets at a time, so the loop starts at 1 and joins each entry to the
  // one before it.
  for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

  connect(buttonBox, SIGNAL(accepted()), this, SLOT(accept()));
  connect(buttonBox, SIGNAL(rejected()), this, SLOT(reject()));
  connect(browsePreviewButton, SIGNAL(clicked()), this, SLOT(BrowsePreviewFile()));
  connect(screenshotButton, SIGNAL(clicked()), this, SLOT(GeneratePreviewFile()));
  connect(viewTosButton, SIGNAL(clicked()), this, SLOT(ViewSubscriberAgreement()));
  // activated(int) is sent for a choice made by the user, not for changes from code. Populate()
  // can therefore clear, fill and set the combo without running ComboBoxIndexChanged and
  // overwriting the fields.
  connect(updateExistingComboBox, SIGNAL(activated(int)), this, SLOT(ComboBoxIndexChanged(int)));
  m_iCurrentComboIndex = 0;
  m_iExistingItemIndex = -1;
  Populate();
}

std::string WE_UGCPublishDialog::SubscriberAgreementURL() {
  std::string site = "https://store.steampowered.com";
  if (const char* pszSetting = std::getenv(kSubscriberAgreementSetting); pszSetting && *pszSetting) {
    std::string given = pszSetting;
    while (!given.empty() && given.back() == '/') given.pop_back();
    const bool bPlainHost =
        given.size() > 8 && std::all_of(given.begin() + 8, given.end(), [](char c) {
          return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':';
        });
    if (given.compare(0, 8, "https://") == 0 && bPlainHost) site = given;
  }
  return site + "/subscriber_agreement/";
}

// Either separator may come last, so the later of the two counts: in "C:\a/b.png" they stand at 2
// and 4, and the result is "b.png". With neither, both searches give -1 and the path is returned
// whole.
QString WE_UGCPublishDialog::PreviewFileNameOf(const QString& path) {
  const int iSlash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
  return iSlash < 0 ? path : path.mid(iSlash + 1);
}

// Returns 0 for an unset, empty or unusable setting alike, so a caller can't tell these apart.
uint32_t WE_UGCPublishDialog::ConsumerAppId() {
  const char* pszSetting = std::getenv("ZARNS_STORE_APP_ID");
  if (!pszSetting || !*pszSetting) return 0;
  char* pEnd = nullptr;
  const unsigned long uValue = std::strtoul(pszSetting, &pEnd, 10);
  // The whole text has to be a number: "12x" stops at the "x" and gives 0 rather than 12.
  return (*pEnd == '\0' && uValue <= 0xFFFFFFFFul) ? static_cast<uint32_t>(uValue) : 0;
}

// Returns false so that a check in AttemptPublish can show its message and leave in one statement.
bool WE_UGCPublishDialog::Warn(const QString& text) {
  Box(QMessageBox::Warning, this, TrPublish("Warning"), text);
  return false;
}

void WE_UGCPublishDialog::Critical(const QString& text) {
  Box(QMessageBox::Critical, this, TrPublish("Error"), text);
}

// Without a ready manager there is no item list to offer, so the form rejects itself. Otherwise
// the fields start from the loaded world's name and description; with no world loaded they stay as
// they are.
void WE_UGCPublishDialog::Populate() {
  if (!m_pManager || !m_pManager->IsReady()) {
    SetStage(kIdle);
    reject();
    return;
  }
  if (WS_System* pWorld = WS_System::PeekInstance()) {
    levelTitleField->setText(QString::fromLocal8Bit(pWorld->GetWorldInfo().m_WorldName.c_str()));
    levelDescField->setPlainText(QString::fromLocal8Bit(pWorld->GetWorldInfo().m_WorldUserDesc.c_str()));
  }
  updateExistingComboBox->clear();
  updateExistingComboBox->addItem(TrPublish("No, publish as new content"), QVariant());
  for (const auto& pItem : m_pManager->GetPublishedItems()) {
    // Items whose details have not been received are left out, so combo positions and list
    // positions can differ. With the first item still waiting and the second received, entry 1
    // stands for list index 1, not 0. That is why the entry carries the published id as its data.
    if (pItem->GetState() != Workshop::UGCInfoHandler::kState_Received) continue;
    updateExistingComboBox->addItem(QString::fromUtf8(pItem->GetDetails().Title),
                                    QVariant::fromValue<qulonglong>(pItem->GetDetails().uPublishedFileId));
  }
  updateExistingComboBox->setCurrentIndex(m_iCurrentComboIndex);
}

// Maps a combo entry to the manager's current list by published id. The result is -1 for entry 0
// (new content), for an entry out of range and for an id no longer listed. Use the index at once:
// it holds for the list as it is now.
int WE_UGCPublishDialog::ItemIndexOfEntry(int iEntry) const {
  if (!m_pManager || iEntry <= 0 || iEntry >= updateExistingComboBox->count()) return -1;
  const uint64_t uId = updateExistingComboBox->itemData(iEntry).toULongLong();
  const auto& items = m_pManager->GetPublishedItems();
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i]->GetDetails().uPublishedFileId == uId) return static_cast<int>(i);
  return -1;
}

// -1 means that no button is checked; callers then keep the visibility they already have.
int WE_UGCPublishDialog::CheckedVisibility() const {
  if (visPublicRadioButton->isChecked()) return Workshop::UGCPublishRequest::kVisibilityPublic;
  if (visFriendsRadioButton->isChecked()) return Workshop::UGCPublishRequest::kVisibilityFriendsOnly;
  if (visPrivateRadioButton->isChecked()) return Workshop::UGCPublishRequest::kVisibilityPrivate;
  return -1;
}

void WE_UGCPublishDialog::CheckVisibility(int iVisibility) {
  // Radio buttons of one parent are exclusive: checking one clears the others.
  visPublicRadioButton->setChecked(iVisibility == Workshop::UGCPublishRequest::kVisibilityPublic);
  // Qt ignores setChecked(false) on the checked button of an exclusive group. Going from public to
  // private, the first call changes nothing and the last one moves the mark. A value that matches
  // none of the three leaves the old choice standing.
  visFriendsRadioButton->setChecked(iVisibility == Workshop::UGCPublishRequest::kVisibilityFriendsOnly);
  visPrivateRadioButton->setChecked(iVisibility == Workshop::UGCPublishRequest::kVisibilityPrivate);
}

// Keeps one draft of the new-content fields while existing items are looked at. Going 0, 2, 3, 0
// saves the draft on the first step, leaves it alone between the items and restores it on the
// last. Edits made to an item's texts are not kept, and choosing the same item again reloads its
// stored texts.
void WE_UGCPublishDialog::ComboBoxIndexChanged(int newIndex) {
  if (m_iCurrentComboIndex == 0 && newIndex != 0) {
    m_NewTitle = levelTitleField->text();
    m_NewDescription = levelDescField->toPlainText();
    m_NewPreviewPath = previewImageField->text();
    if (CheckedVisibility() >= 0) m_eNewVisibility = CheckedVisibility();
  }
  if (newIndex == 0 && m_iCurrentComboIndex != 0) {
    levelTitleField->setText(m_NewTitle);
    levelDescField->setPlainText(m_NewDescription);
    previewImageField->setText(m_NewPreviewPath);
    CheckVisibility(m_eNewVisibility);
  }
  // An item that has gone from the list gives -1: the fields then keep their contents, but the
  // entry still becomes the current one.
  const int iItem = ItemIndexOfEntry(newIndex);
  if (newIndex > 0 && iItem >= 0) {
    const Workshop::UGCItemDetails& details =
        m_pManager->GetPublishedItems()[static_cast<size_t>(iItem)]->GetDetails();
    levelTitleField->setText(QString::fromUtf8(details.Title));
    levelDescField->setPlainText(QString::fromUtf8(details.Description));
    // The item's details supply no local image path here, and AttemptPublish refuses an empty one,
    // so an update needs an image chosen again.
    previewImageField->clear();
    CheckVisibility(details.iVisibility);
  }
  m_iCurrentComboIndex = newIndex;
}

// A cancelled file dialog gives an empty path, which fails the suffix test, so the earlier choice
// stays. The test ignores case, so ".PNG" passes too.
void WE_UGCPublishDialog::ChoosePreviewFile(const QString& path) {
  if (path.right(4).compare(QLatin1String(".png"), Qt::CaseInsensitive) == 0)
    previewImageField->setText(path);
}

void WE_UGCPublishDialog::BrowsePreviewFile() {
  ChoosePreviewFile(QFileDialog::getOpenFileName(this, TrPublish("Select preview image"),
                                                 previewImageField->text(), TrPublish("Images (*.png)")));
}

// Saves the editor view as Preview.png in the workspace and puts its path in the field. Without a
// window or a WE_EditorView it does nothing.
void WE_UGCPublishDialog::GeneratePreviewFile() {
  auto* pView = m_pWindow ? qobject_cast<WE_EditorView*>(m_pWindow->GetEditorView()) : nullptr;
  if (!pView) return;
  const QString path = GetWorkspacePath() + QStringLiteral("Preview.png");
  const bool bSaved = pView->SaveImage(path, 2048, 1024, 1048576);
  // Has to come after the save: canonicalFilePath() is empty for a file that doesn't exist, which
  // is also why the error text falls back to the plain path.
  const QString canonical = QFileInfo(path).canonicalFilePath();
  if (bSaved) {
    previewImageField->setText(canonical);
  } else {
    Critical(TrPublish("Failed to save preview image: %1").arg(canonical.isEmpty() ? path : canonical));
  }
}

void WE_UGCPublishDialog::ViewSubscriberAgreement() {
  Workshop::UGCStorageHandler::OpenPage(SubscriberAgreementURL());
}

// Resolves the workspace alias, which needs the manager to have registered it. The result ends in
// "/", so callers append a file name directly. When the alias can't be resolved, the user is told
// and the current directory stands in for it; a later call shows the message again.
QString WE_UGCPublishDialog::GetWorkspacePath() {
  std::string host = QebHostPathOf(WE_UGCManager::kWorkspaceRoot);
  if (host.empty()) {
    Critical(TrPublish("Couldn't resolve workspace path."));
    return QStringLiteral("./");
  }
  if (host.back() != '/') host += '/';
  return QString::fromLocal8Bit(host.c_str());
}

// Returns false on both paths, even when a bake has started, because the outcome isn't known yet.
// On success the manager's result callback closes the dialog.
bool WE_UGCPublishDialog::Apply() {
  if (m_pManager && m_pManager->IsReady()) {
    AttemptPublish();
    return false;
  }
  Critical(
      TrPublish("Could not find Steam. Please make sure that it is running and restart the application."));
  SetStage(kIdle);
  reject();
  return false;
}

// The checks that need no work run before the bake. True means that a bake was started, not that
// anything was published.
bool WE_UGCPublishDialog::AttemptPublish() {
  SetStage(kIdle);
  if (levelTitleField->text().isEmpty()) return Warn(TrPublish("You must specify a title for your level."));
  if (!tosCheckBox->isChecked())
    return Warn(TrPublish("You must agree to the Steam subscriber agreement before you can continue."));
  if (previewImageField->text().isEmpty())
    return Warn(TrPublish("You must specify a preview image for your level."));
  // The item's script quotes these texts as they stand.
  if (levelTitleField->text().contains(QLatin1Char('"')) ||
      levelDescField->toPlainText().contains(QLatin1Char('"')))
    return Warn(TrPublish("The title and the description may not contain double quotes (\")."));
  // This is the combo entry less one, not an index into the manager's list: entry 0 gives -1 for
  // new content and entry 2 gives 1. PublishAssets(int) adds the one back before it looks the item
  // up.
  m_iExistingItemIndex = updateExistingComboBox->currentIndex() - 1;
  if (m_iExistingItemIndex >= 0) {
    QMessageBox question(
        QMessageBox::Question, TrPublish("Update Steam Workshop content"),
        TrPublish("Are you sure you want to update this existing Steam Workshop content with the "
                  "currently-loaded world?"),
        QMessageBox::Yes | QMessageBox::No, this);
    // No is the default button, so pressing Enter doesn't replace the published content.
    question.setDefaultButton(QMessageBox::No);
    if (question.exec() != QMessageBox::Yes)
      return Warn(TrPublish("Update of Steam Workshop content cancelled."));
  }
  if (!m_pWindow) {
    SetStage(kIdle);
    Critical(TrPublish("Unable to bake the world."));
    return false;
  }
  // BuildAssets names the same file through the workspace alias, so the "Landscape." name and the
  // extension have to match in both places.
  m_BakedLevelPath = GetWorkspacePath() + QStringLiteral("Landscape.") +
                     QString::fromLatin1(WS_Baker::GetBakedWorldExtension());
  // Set before the bake starts, because OnBakeComplete ignores a completion that finds another
  // stage, even one reported before BakeWorldToPath returns.
  SetStage(kBakingWorld);
  // The callback holds the window, not the dialog, since the dialog may be gone when the bake
  // ends. The window itself has to outlive the bake.
  WE_EditorWindow* pWindow = m_pWindow;
  const XString strStarted = m_pWindow->BakeWorldToPath(
      m_BakedLevelPath, [pWindow](XString name, bool bOk) { OnPublishBakeFinished(pWindow, name, bOk); },
      progressBarContainer);
  // An empty string means that the bake did not start, so the form goes back to idle here.
  if (strStarted.IsEmpty()) {
    Critical(TrPublish("Failed to start baking landscape file."));
    SetStage(kIdle);
    return false;
  }
  return true;
}

// Static end of the bake: it asks the window for its current publish dialog instead of trusting a
// stored pointer. An empty name counts as a failed bake, just like bOk being false.
void WE_UGCPublishDialog::OnPublishBakeFinished(WE_EditorWindow* pWindow, XString name, bool bOk) {
  auto* pDialog = pWindow ? qobject_cast<WE_UGCPublishDialog*>(pWindow->GetPublishDialog()) : nullptr;
  if (!pDialog) return;  // the dialog went away meanwhile: nothing to report to
  if (!name.IsEmpty() && bOk) {
    pDialog->OnBakeComplete(name);
    return;
  }
  // Idle has to come first: it enables the Cancel button again, and reject() does nothing while
  // that button is disabled.
  pDialog->SetStage(kIdle);
  pDialog->reject();
}

void WE_UGCPublishDialog::OnBakeComplete(XString /*name*/) {
  // Drops a completion that arrives when no bake is being waited for, so assets aren't built or
  // sent a second time for it.
  if (m_stage != kBakingWorld) return;
  SetStage(kPackaging);
  // Set before BuildAssets because the name is shared: the archive is packed as name + ".uga",
  // PublishAssets looks for it under that path, and the request uses name + ".ugc".
  m_AssetName = QString::fromStdString(WE_UGCManager::SafeAssetName(levelTitleField->text().toStdString()));
  if (!BuildAssets()) {
    SetStage(kIdle);
    Critical(TrPublish("Error building assets."));
    return;
  }
  SetStage(kUploading);
  if (m_iExistingItemIndex < 0) {
    PublishAssets();
  } else {
    PublishAssets(m_iExistingItemIndex);
  }
}

// Packs the baked world into the archive. m_BakedLevelPath is tested just to see that a bake was
// set up; the file itself is passed by its alias path below kWorkspaceRoot.
bool WE_UGCPublishDialog::BuildAssets() {
  if (m_BakedLevelPath.isEmpty()) {
    QtShell_Logging::GetInstance()->Log30("WE_UGCPublishDialog::BuildAssets",
                                          "BuildAssets FAILED because m_BakedLevelPath was not set!");
    return false;
  }
  const std::string baked =
      std::string(WE_UGCManager::kWorkspaceRoot) + "Landscape." + WS_Baker::GetBakedWorldExtension();
  return m_pManager->CreateAsset(m_AssetName.toStdString() + ".uga", Local8Bit(levelTitleField->text()),
                                 Local8Bit(levelDescField->toPlainText()), WE_UGCManager::kKind_Level,
                                 {baked}, WE_UGCManager::kWorkspaceRoot);
}

// Builds the request that new content and updates share. Clear() comes first, so no value from an
// earlier use remains.
void WE_UGCPublishDialog::FillPublishRequest(Workshop::UGCPublishRequest& request) {
  request.Clear();
  request.SetFileName(m_AssetName.toStdString() + ".ugc");
  request.SetPreviewFileName(Local8Bit(PreviewFileNameOf(previewImageField->text())));
  request.SetTitle(Local8Bit(levelTitleField->text()));
  request.SetDescription(Local8Bit(levelDescField->toPlainText()));
  request.uConsumerAppId = ConsumerAppId();
  const int iVisibility = CheckedVisibility();
  // With no button checked, the request keeps the visibility that Clear() left.
  if (iVisibility >= 0) request.iVisibility = iVisibility;
  request.Tags = {"Level"};
  request.iFileType = 0;
}

// Sends the packed world as new content. The callback holds the bare dialog pointer, so the dialog
// has to live until the result arrives; meanwhile the disabled Cancel button makes reject() do
// nothing.
void WE_UGCPublishDialog::PublishAssets() {
  const std::string assetPath = GetWorkspacePath().toStdString() + m_AssetName.toStdString() + ".uga";
  const std::string previewPath = Local8Bit(previewImageField->text());
  Workshop::UGCPublishRequest request;
  FillPublishRequest(request);
  WE_UGCManager* pManager = m_pManager;
  m_pManager->PublishContent(request, request.FileName, assetPath, previewPath, [this, pManager](bool bOk) {
    SetStage(kIdle);
    if (bOk) {
      Box(QMessageBox::Information, this, TrPublish("Steam Workshop"),
          TrPublish("Successfully published content to Steam Workshop."));
      // The qualified call goes straight to Qt's own accept(), past any override, so closing
      // doesn't run the dialog's publish steps again.
      QDialog::accept();
      return;
    }
    QtShell_Logging::GetInstance()->Log40("WE_UGCPublishDialog::PublishAssets", "ERROR publishing file: %s",
                                          pManager->GetLastError().c_str());
    Critical(TrPublish("Failed to publish content to Steam Workshop."));
  });
}

// Sends the packed world as an update to the chosen item, passing along which of its parts have
// changed.
void WE_UGCPublishDialog::PublishAssets(int iExistingItem) {
  const std::string assetPath = GetWorkspacePath().toStdString() + m_AssetName.toStdString() + ".uga";
  const std::string previewPath = Local8Bit(previewImageField->text());
  Workshop::UGCPublishRequest request;
  FillPublishRequest(request);
  WE_UGCManager* pManager = m_pManager;
  auto onResult = [this, pManager](bool bOk) {
    SetStage(kIdle);
    if (bOk) {
      Box(QMessageBox::Information, this, TrPublish("Steam Workshop"),
          TrPublish("Successfully updated content on Steam Workshop."));
      QDialog::accept();
      return;
    }
    QtShell_Logging::GetInstance()->Log40("WE_UGCPublishDialog::PublishAssets", "ERROR updating file: %s",
                                          pManager->GetLastError().c_str());
    Critical(TrPublish("Failed to update content on Steam Workshop."));
  };
  // The item the chosen entry stands for, by its id: the list may have
  // been fetched again since the combo was filled.
  const int iItem = ItemIndexOfEntry(iExistingItem + 1);
  if (iItem < 0) {
    // A vanished item ends through the same handler as a failed update, so the form goes back to
    // idle and the user sees the error.
    onResult(false);
    return;
  }
  const Workshop::UGCItemDetails& item =
      m_pManager->GetPublishedItems()[static_cast<size_t>(iItem)]->GetDetails();
  // The world file is always sent; title, description and visibility go along when they differ
  // from the stored item. With a new description, an image path and the rest unchanged, the kinds
  // are file, description and preview.
  std::vector<int> kinds = {Workshop::UGCStorageHandler::kKind_File};
  if (strcmp(request.Title, item.Title) != 0) kinds.push_back(Workshop::UGCStorageHandler::kKind_Title);
  if (strcmp(request.Description, item.Description) != 0)
    kinds.push_back(Workshop::UGCStorageHandler::kKind_Description);
  if (!previewPath.empty()) kinds.push_back(Workshop::UGCStorageHandler::kKind_Preview);
  if (request.iVisibility != item.iVisibility) kinds.push_back(Workshop::UGCStorageHandler::kKind_Visibility);
  m_pManager->UpdateContent(item.uPublishedFileId, request, kinds, assetPath, previewPath, onResult);
}

// Moves the form to a stage: the button text shows the step, and the widgets are enabled in kIdle
// alone. Repeating the current stage costs nothing, and a value outside kIdle to kUploading
// changes nothing.
void WE_UGCPublishDialog::SetStage(int iStage) {
  if (iStage == m_stage) return;
  // Indexed by the stage value, so the texts have to stay in the order of the stage constants, and
  // the range check below has to come before the lookup.
  static const char* const kTexts[] = {"Publish", "Baking...", "Packaging...", "Uploading..."};
  if (iStage < kIdle || iStage > kUploading) return;
  buttonBox->button(QDialogButtonBox::Ok)->setText(TrPublish(kTexts[iStage]));
  const bool bEnabled = iStage == kIdle;
  // findChildren searches all levels below the dialog but finds just the widgets that exist now; a
  // message box opened later keeps its own enabled state.
  for (QWidget* pChild : findChildren<QWidget*>()) pChild->setEnabled(bEnabled);
  buttonBox->button(QDialogButtonBox::Ok)->setEnabled(bEnabled);
  buttonBox->button(QDialogButtonBox::Cancel)->setEnabled(bEnabled);
  m_stage = iStage;
}

// Qt also sends Escape and the window's close button through reject(), so testing the Cancel
// button here blocks those ways out too while a bake or an upload is running.
void WE_UGCPublishDialog::reject() {
  if (buttonBox->button(QDialogButtonBox::Cancel)->isEnabled()) QDialog::reject();
}
