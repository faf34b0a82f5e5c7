/*
 * Lets the user pick a file, a theme and a kind, and registers the file with the world resource
 * system. Populate stores ids as the combo entries' user data, and Apply reads them back, treating
 * an entry without data as no choice. Apply runs its checks from cheap to costly and creates the
 * resource only after the last one, so a refusal leaves the resource system unchanged. Its result
 * tells the base dialog whether it may close: false keeps it open. After creation it saves the
 * resource list and refreshes the resource pane.
 */
#include "editor/WE_ResourceAddDialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QOpenGLWidget>
#include <QPushButton>
#include <string>

#include "common/worldsystem/WSRM_Paths.h"
#include "common/worldsystem/WSRM_Resource.h"
#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WSRM_Theme.h"
#include "common/worldsystem/WSRM_ThemeManager.h"
#include "editor/WE_BaseTreeView.h"
#include "editor/WE_EditorWindow.h"
#include "editor/WE_PaneHost.h"
#include "editor/WE_ResourceTreeView.h"
#include "editor/WE_WorkspacePaths.h"
#include "shell/QtShell_Logging.h"
#include "shell/QtSystem_GLView.h"

namespace {

constexpr const char* kResourceContext = "WE_ResourceAddDialog";
constexpr const char* kResourceApplySource = "WE_ResourceAddDialog::Apply";

QString TrResource(const char* pszText) { return QCoreApplication::translate(kResourceContext, pszText); }

struct ResourceKind {
  const char* pszName;
  uint16_t uType;
  const char* pszFolder;
};

// One table drives both the type combo and KindFolder, so a kind added here is offered and
// accepted together. The folder text must end in a slash, because Apply appends the file's
// relative path directly to it.
const ResourceKind kKinds[] = {
    {"Texture", RM_TYPE_TEXTURE, "textures/"},
    {"Land", RM_TYPE_PREFAB_LAND, "land/"},
    {"Sub Land", RM_TYPE_PREFAB_SUBLAND, "subland/"},
    {"Dressing", RM_TYPE_PREFAB_DRESSING, "dressing/"},
    {"Decal", RM_TYPE_PREFAB_DECAL, "decal/"},
    {"Layer", RM_TYPE_PREFAB_LAYER, "layers/"},
    {"Buildings", RM_TYPE_PREFAB_BUILDING, "buildings/"},
    {"World Seed", RM_TYPE_PREFAB_WORLDSEED, "worldseeds/"},
    {"Random Group", RM_TYPE_PREFAB_RANDOM_GROUP, "randomgroups/"},
    {"Conglomerates", RM_TYPE_PREFAB_CONGLOMERATE, "conglomerates/"},
};

struct BrowseFilterEntry {
  const char* pszLabel;
  const char* pszPatterns;
};

// These patterns only narrow what the file dialog lists. Apply judges a file by its folder and
// does not look at its extension.
const BrowseFilterEntry kFilters[] = {
    {"All Files", "*.*"},        {"Textures", "*.png *.dds"},   {"Prefab World", "*.wld"},
    {"Prefab Land", "*.lnd"},    {"Prefab SubLand", "*.sld"},   {"Prefab Dressing", "*.drs"},
    {"Prefab Decal", "*.dec"},   {"Prefab World Seed", "*.wls"}, {"Prefab Layer", "*.lyr"},
};

// The folder as the user finds it on the host (the manager's own form when
// the storage does not place it).
QString ShownFolder(const QString& managerFolder) {
  const QByteArray local = managerFolder.toLocal8Bit();
  const QString host = WE_WorkspacePaths::HostPathOf(local.constData());
  if (host.isEmpty()) return managerFolder;
  return host.endsWith(QLatin1Char('/')) ? host : host + QLatin1Char('/');
}

}  // namespace

// SetupUi has to come first: the connect needs the browse button, and Populate fills the combo
// boxes it creates.
WE_ResourceAddDialog::WE_ResourceAddDialog(QWidget* pParent) : WE_BaseDialog(pParent) {
  SetupUi();
  connect(btnBrowseFile, SIGNAL(clicked()), this, SLOT(OpenBrowseDialog()));
  Populate();
}

void WE_ResourceAddDialog::SetupUi() {
  setObjectName(QStringLiteral("WE_ResourceAddDialog"));
  resize(571, 200);
  setModal(true);
  gridLayout = WE_WorkspacePaths::MakeFormGrid(this, QRect(20, 20, 541, 111));
  gridLayoutWidget = gridLayout->parentWidget();
  auto label = [this](const char* pszObject, const char* pszText, int iRow) {
    return WE_WorkspacePaths::AddFormLabel(*gridLayout, kResourceContext, pszObject, pszText, iRow);
  };
  // The three members are passed by reference and set by this call; the tab order below and the
  // constructor's connect use them.
  WE_WorkspacePaths::AddFileRow(*gridLayout, kResourceContext, 1, lblFile, inputFile, btnBrowseFile);
  lblTheme = label("lblTheme", "Theme", 2);
  inputTheme = new QComboBox(gridLayoutWidget);
  inputTheme->setObjectName(QStringLiteral("inputTheme"));
  gridLayout->addWidget(inputTheme, 2, 1);
  lblType = label("lblType", "Type", 3);
  inputType = new QComboBox(gridLayoutWidget);
  inputType->setObjectName(QStringLiteral("inputType"));
  gridLayout->addWidget(inputType, 3, 1);
  buttonBox = WE_WorkspacePaths::MakeOkCancelBox(*this, QRect(10, 150, 551, 32));
  setWindowTitle(TrResource("Add Resource"));
  setTabOrder(inputFile, btnBrowseFile);
  setTabOrder(btnBrowseFile, inputTheme);
  setTabOrder(inputTheme, inputType);
}

void WE_ResourceAddDialog::Populate() {
  WE_WorkspacePaths::FillThemes(*inputTheme, kResourceContext);
  inputType->clear();
  // This entry carries no user data, which is how Apply recognises that no type was chosen. The
  // entries after it carry an id with the kind in its type half and index 0.
  inputType->addItem(TrResource("Unknown Type"));
  for (const ResourceKind& kind : kKinds)
    inputType->addItem(TrResource(kind.pszName), QVariant(static_cast<uint>(XIDFull(kind.uType, 0).ToU32())));
  inputTheme->setCurrentIndex(0);
  inputType->setCurrentIndex(0);
}

// Returns a pointer into the static table, so the caller need not copy or free it.
const char* WE_ResourceAddDialog::KindFolder(uint16_t uKind) {
  for (const ResourceKind& kind : kKinds)
    if (kind.uType == uKind) return kind.pszFolder;
  return nullptr;
}

// Joins the entries in Qt's filter syntax, starting "All Files (*.*);;Textures (*.png *.dds)". The
// labels are translated, the patterns are not.
QString WE_ResourceAddDialog::BrowseFilter() {
  QStringList filters;
  for (const BrowseFilterEntry& filter : kFilters)
    filters.append(
        QStringLiteral("%1 (%2)").arg(TrResource(filter.pszLabel), QLatin1String(filter.pszPatterns)));
  return filters.join(QStringLiteral(";;"));
}

void WE_ResourceAddDialog::OpenBrowseDialog() {
  // Browsing starts at the path already typed, or at the resource root when the field is empty.
  // Without a resource system the start stays empty and Qt picks the folder.
  QString start = inputFile->text();
  if (start.isEmpty())
    if (const WSRM_System* pResources = WSRM_System::PeekInstance())
      start = WE_WorkspacePaths::HostPathOf(pResources->GetPaths().GetRoot().c_str());
  const QString chosen =
      QFileDialog::getOpenFileName(this, TrResource("Add Resource"), start, BrowseFilter());
  // A cancelled file dialog returns a null string, and the text typed before is then kept.
  if (!chosen.isNull()) inputFile->setText(chosen);
}

bool WE_ResourceAddDialog::Apply() {
  WSRM_System* pResources = WSRM_System::PeekInstance();
  // With no resource system there is nothing to register with, so the dialog is simply allowed to
  // close.
  if (!pResources) return true;
  auto* pWindow = qobject_cast<WE_EditorWindow*>(WE_PaneHost::GetDialogEditorWindow(this));
  // Window and view may both be null. The resource is registered all the same; only making the
  // graphics context current and refreshing the pane are skipped.
  auto* pResourceView = pWindow ? qobject_cast<WE_BaseTreeView*>(pWindow->GetResourceView()) : nullptr;

  const QVariant themeData = inputTheme->currentData(Qt::UserRole);
  if (!themeData.isValid())
    return WE_WorkspacePaths::Refuse(this, TrResource("You have not defined the Theme - Required!"));
  const uint32_t uThemeID = themeData.toUInt();
  const QVariant typeData = inputType->currentData(Qt::UserRole);
  if (!typeData.isValid())
    return WE_WorkspacePaths::Refuse(this, TrResource("You have not defined the Type - Required!"));
  // The kind sits in the upper 16 bits of the stored id, where Populate put it: 0x01020000 would
  // give kind 0x0102.
  const auto uKind = static_cast<uint16_t>(typeData.toUInt() >> 16);
  const QFileInfo file(inputFile->text());
  // The existence check comes before canonicalFilePath, which returns an empty string for a
  // missing file.
  if (inputFile->text().isEmpty() || !file.isFile())
    return WE_WorkspacePaths::Refuse(this, TrResource("You have not defined a valid file - Required!"));
  const QString canonicalFile = file.canonicalFilePath();

  // The folder the manager keeps this kind of this theme in. Its name keeps
  // every character of the themes path (dots too).
  const char* pszKindFolder = KindFolder(uKind);
  if (!pszKindFolder)
    return WE_WorkspacePaths::Refuse(this, TrResource("You have not defined a valid Resource Type!"));
  // An id that matches no theme stands for the shared resources. With the Texture kind the
  // expected folder then ends in "shared/textures/".
  const WSRM_Theme* pTheme = WE_WorkspacePaths::ThemeByID(uThemeID);
  const QString themeName = pTheme ? QString::fromLocal8Bit(pTheme->GetName()) : QStringLiteral("shared");
  const QString expected = WE_WorkspacePaths::ManagerFolder("[THEMES]", "<THEMES>") + themeName + QLatin1Char('/') +
                           QLatin1String(pszKindFolder);
  // Inside means below the folder's canonical path: a link out of it, a
  // "..", or a folder that merely has the same letters in its name is not.
  const QString canonicalFolder = WE_WorkspacePaths::CanonicalFolder(expected);
  if (!WE_WorkspacePaths::IsInside(canonicalFile, canonicalFolder))
    return WE_WorkspacePaths::Refuse(
        this,
        TrResource(
            "You are trying to include a resource from outside the workspace.\nYou need to be under [%1]!")
            .arg(ShownFolder(expected)));

  // The manager's own path of the file (its sub-folders below the expected
  // folder kept), so that the resource list names it as the others.
  const QString managerPath = expected + canonicalFile.mid(canonicalFolder.size() + 1);
  // The relative part joined above starts one character past the canonical folder, to skip the
  // slash. With folder "/d/shared/land" (14 characters) and file "/d/shared/land/a/b.lnd", mid(15)
  // gives "a/b.lnd".
  const QByteArray managerLocal = managerPath.toLocal8Bit();
  WSRM_String name(managerLocal.constData());
  name.NormaliseSlashes();
  // The duplicate lookup works on the name without the root and without leading slashes, while
  // CreateResource below is given the full path.
  WSRM_System::RemoveRootText(name);
  const char* pszName = name.c_str();
  while (*pszName == '/') ++pszName;
  if (pResources->FindResourceByName(pszName, uKind))
    return WE_WorkspacePaths::Refuse(this, TrResource("Resource [%1] Already Exists!").arg(canonicalFile));

  const QString listPath = WE_ResourceTreeView::ResourceListPath();
  // Asked before anything is created, so that neither answer leaves a resource in memory that the
  // list on disk lacks. Retry returns false and keeps the dialog with its input; Cancel lets it
  // close.
  switch (WE_WorkspacePaths::AskWhileReadOnly(*this, kResourceContext, WE_WorkspacePaths::kResourceList,
                                              "The resources file [%1] is not writable.")) {
    case WE_WorkspacePaths::FileAnswer::kRetry: return false;
    case WE_WorkspacePaths::FileAnswer::kCancel: return true;
    case WE_WorkspacePaths::FileAnswer::kWritable: break;
  }

  WSRM_String fullPath(managerLocal.constData());
  fullPath.NormaliseSlashes();
  // Only the kind is passed in, with index 0. The id used for the pane below is read back from the
  // created resource.
  WSRM_Resource* pResource = pResources->CreateResource(XIDFull(uKind, 0).ToU32(), fullPath.c_str());
  if (!pResource) return WE_WorkspacePaths::Refuse(this, TrResource("Failed to create resource!"));
  // Loading a texture makes graphics objects: the editor view's context is
  // made current first.
  if (pWindow)
    if (auto* pView = dynamic_cast<QOpenGLWidget*>(pWindow->GetEditorView())) pView->makeCurrent();
  // The theme is set before the resource is prepared and before the list is saved, so both see the
  // resource with its theme.
  pResource->SetThemeID(XIDFull::FromU32(uThemeID));
  pResource->PrepareForMode(2);

  QtShell_Logging* pLog = QtShell_Logging::GetInstance();
  const QByteArray listText = listPath.toLocal8Bit();
  if (pResources->SaveResourceList(WE_WorkspacePaths::kResourceList)) {
    pLog->Log20(kResourceApplySource, "Resources file [%s] saved successfully.", listText.constData());
  } else {
    pLog->Log30(kResourceApplySource, "Saved resource to memory but FAILED to save resources file [%s]",
                listText.constData());
    // Refuse is called here for its message alone and its result is dropped: the resource already
    // exists in memory, so the pane is still refreshed and the dialog closes.
    WE_WorkspacePaths::Refuse(this, TrResource("Failed to save the resources file [%1]!").arg(listPath));
  }
  if (pResourceView) {
    const QList<XIDFull> ids{pResource->GetID()};
    pResourceView->Prime(&ids);
  }
  return true;
}
