/*
 * Lets the user pick a picture and, on Apply, turns it into four texture files and one scene node.
 * The constructor finds out which image formats Qt can read; that list then shapes the browse
 * filter and the error details. Apply first checks the world, the prefab and the four target
 * files, then reads the picture, and only then overwrites textures and touches the scene. The file
 * field is the one input that passes from the browse step to Apply.
 */
#include "editor/WE_ImportLandscapeDialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <array>

#include "common/worldsystem/WSRM_Paths.h"
#include "common/worldsystem/WSRM_Resource.h"
#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WSRM_Texture.h"
#include "common/worldsystem/WS_SGNodeBase.h"
#include "common/worldsystem/WS_SceneGraph.h"
#include "common/worldsystem/WS_System.h"
#include "common/worldsystem/WS_WorldInfo.h"
#include "editor/WE_EditorView.h"
#include "editor/WE_LandscapeCut.h"
#include "editor/WE_PaneHost.h"
#include "editor/WE_UndoState.h"
#include "editor/WE_WorkspacePaths.h"
#include "shell/QtShell_Logging.h"

namespace {

constexpr const char* kImportContext = "WE_ImportLandscapeDialog";
// The constructor keeps those of these that Qt reports as supported, in this order, which is also
// their order in the browse filter.
const char* const kWantedFormats[] = {"png", "jpg", "jpeg", "bmp", "gif", "xpm"};

// A resource below the themes folder by the resource manager's own name
// for it: the file's path below the root, written as the manager writes it
// whether or not the root ends in a slash (the program's does not).
WSRM_Resource* FindThemeResource(WSRM_System& rResources, const QString& relative, uint16_t uType) {
  const QString root = QString::fromLocal8Bit(rResources.GetPaths().GetRoot().c_str());
  const QString below = QStringLiteral("themes/") + relative;
  // An empty root or "." adds nothing to the path. With a root of "/data" the full path
  // "/data/themes/..." is built first and then handed to RemoveRootText, so the manager does the
  // shortening itself.
  const bool bRooted = !root.isEmpty() && root != QLatin1String(".");
  WSRM_String name((bRooted ? QDir(root).filePath(below) : below).toLocal8Bit().constData());
  WSRM_System::RemoveRootText(name);
  return rResources.FindResourceByName(name.c_str(), uType);
}

// Looks texts up under the same context name that AddFileRow is given, so the dialog's strings
// share one translation context.
QString TrImport(const char* pszText) { return QCoreApplication::translate(kImportContext, pszText); }

}  // namespace

WE_ImportLandscapeDialog::WE_ImportLandscapeDialog(QWidget* pParent) : WE_BaseDialog(pParent) {
  setObjectName(QStringLiteral("WE_ImportLandscapeDialog"));
  resize(571, 110);
  setModal(true);
  gridLayout = WE_WorkspacePaths::MakeFormGrid(this, QRect(20, 20, 541, 41));
  gridLayoutWidget = gridLayout->parentWidget();
  // Has to come before setTabOrder and the connect below, which use the field and button pointers
  // set here.
  WE_WorkspacePaths::AddFileRow(*gridLayout, kImportContext, 1, lblFile, inputFile, btnBrowseFile);
  buttonBox = WE_WorkspacePaths::MakeOkCancelBox(*this, QRect(10, 70, 551, 32));
  setWindowTitle(TrImport("Import Landscape Image"));
  setTabOrder(inputFile, btnBrowseFile);
  connect(btnBrowseFile, SIGNAL(clicked()), this, SLOT(OpenBrowseDialog()));

  const QList<QByteArray> supported = QImageReader::supportedImageFormats();
  for (const char* pszFormat : kWantedFormats)
    if (supported.contains(QByteArray(pszFormat))) m_supportedFormats.append(QByteArray(pszFormat));
  if (m_supportedFormats.isEmpty()) {
    QMessageBox::critical(this, TrImport("Error"),
                          TrImport("No supported image formats! Are Qt plugin DLLs missing?"),
                          QMessageBox::Ok);
    close();
  } else if (m_supportedFormats.size() < static_cast<int>(std::size(kWantedFormats))) {
    // With, say, five of the six formats present the dialog stays usable, and the filter offers
    // just those five.
    QMessageBox::warning(
        this, TrImport("Warning"),
        TrImport("Failed to load some Qt image plugins! Some image formats may not be supported."),
        QMessageBox::Ok);
  }
  Populate();
}

QString WE_ImportLandscapeDialog::TextureName(const char* pszQuadrant) {
  return QStringLiteral("shared/textures/ImportedLandscape_") + QLatin1String(pszQuadrant) + QStringLiteral(".png");
}

QString WE_ImportLandscapeDialog::BrowseFilter() const {
  QStringList patterns;
  // Formats "png" and "jpg" give "Images (*.png *.jpg)".
  for (const QByteArray& format : m_supportedFormats) patterns.append(QStringLiteral("*.") + QString::fromLatin1(format));
  return TrImport("Images (%1)").arg(patterns.join(QLatin1Char(' ')));
}

void WE_ImportLandscapeDialog::OpenBrowseDialog() {
  // The browser starts at the path already in the field, else in the user's pictures folder, else
  // at the resource root if a resource manager exists.
  QString start = inputFile->text();
  if (start.isEmpty()) {
    const QStringList pictures = QStandardPaths::standardLocations(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty()) {
      start = pictures.front();
    } else if (const WSRM_System* pResources = WSRM_System::PeekInstance()) {
      start = WE_WorkspacePaths::HostPathOf(pResources->GetPaths().GetRoot().c_str());
    }
  }
  const QString chosen =
      QFileDialog::getOpenFileName(this, TrImport("Import Landscape Image"), start, BrowseFilter());
  // A cancelled file dialog returns a null string, and the path entered before is then kept.
  if (!chosen.isNull()) inputFile->setText(chosen);
}

// The result is false in every case, so Apply can show the message and leave in one statement.
// Apply uses this box for trouble with the world, the resources or the output files.
bool WE_ImportLandscapeDialog::FailA(const QString& text) {
  QMessageBox box(QMessageBox::Warning, QString(), text, QMessageBox::NoButton, this);
  box.exec();
  return false;
}

// Apply's counterpart to FailA for trouble with the chosen picture file, which the user can cure
// by picking another one.
bool WE_ImportLandscapeDialog::FailB(const QString& text) {
  QMessageBox::warning(this, TrImport("Warning"), text, QMessageBox::Ok);
  return false;
}

// The order matters: all four targets are checked and the picture is decoded before the first
// texture file is replaced, so a bad input leaves the textures as they were. Missing output
// folders may have been created by then. From the save loop on there is no rollback: if the third
// quadrant fails, the first two files are already new.
bool WE_ImportLandscapeDialog::Apply() {
  QtShell_Logging* pLog = QtShell_Logging::GetInstance();
  WS_System* pWorld = WS_System::PeekInstance();
  if (!pWorld) return FailA(TrImport("Failed to process world data."));
  WS_SceneGraph* pScene = &pWorld->GetLevelSceneGraph();
  WSRM_System* pResources = WSRM_System::PeekInstance();
  const float* pBounds = pWorld->GetWorldInfo().m_WorldBounds;
  QWidget* pWindow = WE_PaneHost::GetDialogEditorWindow(this);
  // The view may be null here. It is needed only further down, when the scene has no node of the
  // prefab yet.
  WE_EditorView* pView = pWindow ? pWindow->findChild<WE_EditorView*>() : nullptr;
  if (!pScene || !pResources || (pBounds[0] == 0 && pBounds[1] == 0 && pBounds[2] == 0 && pBounds[3] == 0))
    return FailA(TrImport("Failed to process world data."));

  WSRM_Resource* pPrefab = FindThemeResource(*pResources, QString::fromLatin1(kPrefabName), RM_TYPE_PREFAB);
  if (!pPrefab) {
    pLog->Log30(kLogSource, "FAILED to find ImportedLandscape resource '%s'!", kPrefabName);
    return FailA(TrImport("Failed to process import resource data."));
  }
  WS_SGNodeBase* pNode = nullptr;
  // Indices can have gaps, so a null from FindNode is skipped, and the highest index is included.
  // The first node using the prefab ends the search; a repeated import then reuses it instead of
  // stacking a second landscape on it.
  for (uint32_t i = 0; i <= pScene->GetHighestIndex() && !pNode; ++i)
    if (WS_SGNodeBase* pCandidate = pScene->FindNode(i))
      if (pCandidate->GetResID() == pPrefab->GetID()) pNode = pCandidate;

  // Both arrays follow the order of kQuadrantNames, as does the result of Cut. Index i must mean
  // the same quadrant in all of them, or pictures land in the wrong corner of the world.
  std::array<WSRM_Texture*, 4> textures{};
  std::array<QString, 4> paths;
  for (size_t i = 0; i < 4; ++i) {
    const QString name = TextureName(WE_LandscapeCut::kQuadrantNames[i]);
    // The cast yields null both for a resource that was not found and for one that is not a
    // texture, so the one check below covers both.
    textures[i] = dynamic_cast<WSRM_Texture*>(FindThemeResource(*pResources, name, RM_TYPE_TEXTURE));
    if (!textures[i]) return FailA(TrImport("Failed to process resource data for texture '%1'.").arg(name));
    paths[i] = WE_WorkspacePaths::HostPathOf(textures[i]->GetFilePath().c_str());
    if (paths[i].isEmpty())
      return FailA(TrImport("Failed to determine resource path for texture '%1'.").arg(name));
    const QString folder = QFileInfo(paths[i]).absolutePath();
    if (!QDir(folder).exists()) {
      pLog->Log20(kLogSource, "Creating directory \"%s\"...", folder.toLocal8Bit().constData());
      if (!QDir().mkpath(folder)) {
        pLog->Log40(kLogSource, "... FAILED to create directory!");
        return FailA(TrImport("Failed to create output directory '%1'.").arg(folder));
      }
    }
    const QFileInfo target(paths[i]);
    // A file that does not exist yet passes, since saving creates it; its folder was ensured just
    // above.
    if (target.exists() && !target.isWritable())
      return FailA(TrImport("Cannot write to texture file '%1'.").arg(paths[i]));
  }

  const QFileInfo source(inputFile->text());
  // isFile is false for a missing path as well as for a folder, so both end in this message.
  if (inputFile->text().isEmpty() || !source.isFile())
    return FailB(TrImport("Please provide path to a valid file."));
  QFile file(source.absoluteFilePath());
  if (!file.open(QIODevice::ReadOnly))
    return FailB(TrImport("You do not have permission to read the provided file."));
  WE_LandscapeCut::Picture picture = WE_LandscapeCut::Read(file);
  pLog->Log20(kLogSource, "Loading imported image path '%s'...", source.absoluteFilePath().toLocal8Bit().constData());
  // A null image is the sign of every failed read. The list of formats is added only when the
  // content's format was not recognised; for other errors it would mislead.
  if (picture.image.isNull()) {
    QString details;
    if (picture.bUnsupported) {
      QString formats;
      // Each name brings its own leading space, so "png" and "bmp" end up as "Supported formats:
      // png bmp".
      for (const QByteArray& format : m_supportedFormats) formats += QLatin1Char(' ') + QString::fromLatin1(format);
      details =
          QStringLiteral(" \n") + (m_supportedFormats.isEmpty()
                                       ? TrImport("No supported image formats! Are Qt plugin DLLs missing?")
                                       : TrImport("Supported formats:%1").arg(formats));
    }
    return FailB(TrImport("Failed to read the image data. Details: %1%2").arg(picture.error, details));
  }
  if (picture.bConverted) pLog->Log20(kLogSource, "Converting image to ARGB32...");

  const QSize quadrant = WE_LandscapeCut::QuadrantSize(pBounds);
  // All four pictures are cut in memory before any file is written.
  const std::array<QImage, 4> quadrants = WE_LandscapeCut::Cut(picture.image, quadrant);
  for (size_t i = 0; i < 4; ++i) {
    const char* pszQuadrant = WE_LandscapeCut::kQuadrantNames[i];
    pLog->Log20(kLogSource, "Processing import quadrant \"%s\"...", pszQuadrant);
    const QByteArray path = paths[i].toLocal8Bit();
    pLog->Log20(kLogSource, "Saving import quadrant \"%s\" to \"%s\"...", pszQuadrant, path.constData());
    if (!WE_LandscapeCut::SaveWhole(quadrants[i], paths[i])) {
      pLog->Log40(kLogSource, "... FAILED to save!");
      return FailA(TrImport("Failed to write to texture file '%1'.").arg(paths[i]));
    }
    pLog->Log20(kLogSource, "... Saved.");
    // One use of the loaded picture let go; when that was the last, the
    // new file is read as the texture is asked for again.
    WSRM_Texture* pTexture = textures[i];
    pTexture->Release();
    if (!pTexture->GetAsset()) pTexture->LoadRawData();
    pTexture->Prepare();
  }

  if (pNode) {
    // A reused node may have been moved since the last import; the quadrants fit the world's
    // bounds only with the node at the origin.
    pNode->SetPosition3D(XVector3f{0.0f, 0.0f, 0.0f});
  } else {
    const XIDFull id = pPrefab->GetID();
    // The new node is recorded once named, below: the import is one step.
    const int iSteps = WE_UndoState::GetSavedStates().size();
    pNode = pView ? pView->CreateNodeFromResource(&id, 0.0f, 0.0f, true, true) : nullptr;
    // A missing editor view ends here too. The texture files have already been replaced by now.
    if (!pNode) return FailA(TrImport("Failed to add imported landscape to the world scene."));
    // The count from before the creation shows whether a step was recorded. Dropping one without
    // this test could take away an earlier edit of the user's.
    if (WE_UndoState::GetSavedStates().size() > iSteps) WE_UndoState::DropLastStep();
  }
  // Runs for a found node as well as for a new one, so both end up with the same name and bake
  // flag.
  pNode->SetName(kNodeName);
  pNode->SetBakeable(true);
  // The moved, renamed or new node is a change of the saved world.
  if (pWindow) WE_PaneHost::MarkWorldChanged(pWindow);
  return true;
}
