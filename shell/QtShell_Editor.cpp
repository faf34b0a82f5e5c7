/*
 * Sets up the editor's world tools in a fixed order and moves whole world files between disk, a
 * JSON document and those tools. An open runs ReadWorldDocument and then LoadWorldDocument; a save
 * runs BuildWorldDocument and then WriteWorldDocument, so the disk half and the tool half can each
 * be called alone. The world's state lives in shared singletons, while the object keeps the set-up
 * flag, the workshop manager and the last loaded world's name. WriteWorld and Update need a
 * successful Initialise first, and Shutdown takes the tools down again.
 */
#include "shell/QtShell_Editor.h"

#include <QDesktopServices>
#include <QMainWindow>
#include <QSaveFile>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

#include "common/eventsystem/ES_System.h"
#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WS_Json.h"
#include "common/worldsystem/WS_System.h"
#include "common/worldsystem/WS_WorldFile.h"
#include "editor/WE_MSLevelData.h"
#include "editor/WE_MSLevelMetaData.h"
#include "editor/UGCStorageHandler.h"
#include "editor/UGCServiceStorage.h"
#include "editor/WE_UGCManager.h"
#include "editor/WE_WorldToolsHost.h"
#include "game/app/GuiTextLib.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebErrorCallback.h"
#include "shell/QtShell_App.h"
#include "shell/QtShell_CmdLine.h"
#include "shell/QtShell_Logging.h"
#include "shell/QtShell_QEBSupport.h"

namespace {

void LogForWorldTools(int iLevel, const char* pszSource, const char* pszMessage) {
  // The message is passed as an argument to "%s", so a percent sign in a tool's text is printed
  // and not read as a format.
  QtShell_Logging::GetInstance()->Log(iLevel, pszSource, "%s", pszMessage);
}

// The edited world is the editor window's; without a window nothing is
// marked.
bool MarkEditorWorldChanged() {
  QtShell_App* pApp = QtShell_App::PeekInstance();
  QMainWindow* pWindow = pApp ? pApp->GetEditorWindow() : nullptr;
  // Qt looks OnWorldChanged up by name at run time, so the window's class need not be known here;
  // if the name is not found the result is false. The direct connection runs the slot before this
  // call returns.
  return pWindow && QMetaObject::invokeMethod(pWindow, "OnWorldChanged", Qt::DirectConnection);
}

}  // namespace

QtShell_Editor::QtShell_Editor() = default;

// Harmless after an explicit Shutdown, because both of its halves test their own state first.
QtShell_Editor::~QtShell_Editor() { Shutdown(); }

int32_t QtShell_Editor::WorldSystemMode(int32_t iRunMode) {
  if (iRunMode == QtShell_CmdLine::EDITOR_MODE || iRunMode == QtShell_CmdLine::USER_EDITOR) return 1;
  if (iRunMode == QtShell_CmdLine::GAME_ONLY) {
    // The game mode is reported but not refused: 2 is returned and Initialise goes on with it.
    WSRML_InternalError(
        "Problem with the Mode Trying to initialise the World System for Game / Headless When calling Editor "
        "Systems");
    return 2;
  }
  QEB_ASSERT(!"Missing or unsupported QtShell run mode!");
  WSRM_InternalWarn("Problem with the Mode for initialising the World Editor");
  return 1;
}

bool QtShell_Editor::TakeWorldRoot(const std::string& strWorkingDir, std::string& strRoot) {
  // The terminator counts: a folder of 260 characters does not fit either.
  if (strWorkingDir.empty() || strWorkingDir.size() >= kWorldRootChars) return false;
  // Written only once the length has passed, so a refused folder leaves the caller's string as it
  // was. With a limit of 260 the longest folder taken has 259 characters.
  strRoot = strWorkingDir;
  return true;
}

// The result is false on every path, which lets a failing set-up step be written as "return
// Fail(...)". With bEngineCallback the engine hears of it before the log does.
bool QtShell_Editor::Fail(const char* pszText, bool bEngineCallback) {
  if (bEngineCallback) QebErrorCallback(1, pszText);
  QtShell_Logging::GetInstance()->Log50("QtShell_Editor", "%s", pszText);
  return false;
}

bool QtShell_Editor::Initialise() {
  const QtShell_CmdLine* pCmdLine = QtShell_CmdLine::GetInstance();
  // Without a command line the run counts as GAME_ONLY, which takes the reported world mode 2 and
  // creates no workshop manager.
  const int32_t iRunMode =
      pCmdLine ? static_cast<int32_t>(pCmdLine->GetRunMode()) : QtShell_CmdLine::GAME_ONLY;
  // The program works in its data folder, as the game part's world does.
  return Initialise(iRunMode, QtShell::GetDataRoot(), pCmdLine ? pCmdLine->GetWorldLoad() : false);
}

bool QtShell_Editor::Initialise(int32_t iRunMode, const std::string& strWorkingDir, bool bWorldLoad) {
  // The flag is set after the last step, so a call that failed midway is not taken for a finished
  // one: the next call starts again at step 1.
  if (m_bInitialised) return true;
  const bool bEditorRunMode =
      iRunMode == QtShell_CmdLine::EDITOR_MODE || iRunMode == QtShell_CmdLine::USER_EDITOR;
  // 1.
  const int32_t iWorldMode = WorldSystemMode(iRunMode);
  // 2.
  std::string strRoot;
  // The left side is tested first, so the world system is never started with a root that did not
  // fit. Both failures give the same text.
  if (!TakeWorldRoot(strWorkingDir, strRoot) ||
      !WS_System::GetInstance()->Initialise(iWorldMode, strRoot.c_str(), bWorldLoad))
    return Fail("WS_App::Initialise --> Problem Initialising the World Editor System", true);
  // 3.
  if (!ES_System::GetInstance()->Initialise())
    return Fail("WE_App::Initialise --> Problem Initialising the Event Editor System", true);
  // 4.
  WSRM_System* pResources = WSRM_System::GetInstance();
  if (!pResources || !pResources->Initialise(2, strRoot.c_str(), false, bEditorRunMode))
    return Fail("Cannot initialise the World System --> Resource Manager Issue", false);
  // 5. The editor prepares its textures when it needs them (the baker
  //    loads their raw data first).
  pResources->RegisterCallbacks(RM_TYPE_TEXTURE, &QtShell_QEBSupport::PrepareWorldTexture,
                                &QtShell_QEBSupport::ReleaseWorldTexture, nullptr, false);
  pResources->RegisterCollisionCallback(RM_TYPE_TEXTURE, &QtShell_QEBSupport::LoadWorldTextureCollision);
  // 6. The level set-up tools log through the shell and mark its window.
  WE_WorldToolsHost::SetLogSink(&LogForWorldTools);
  WE_WorldToolsHost::SetWorldChangedMark(&MarkEditorWorldChanged);
  if (!WE_MSLevelMetaData::GetInstance()->LoadMetaData())
    return Fail("Cannot Initialise the Editor --> Level (Match Spec) Metadata Loading Issue", false);
  if (!WE_MSLevelData::GetInstance()->ResetToDefault())
    return Fail("Cannot Initialise the Editor --> Level (Match Spec) Data Initialisation Issue", false);
  // 7.
  if (!m_pUGCManager && bEditorRunMode) {
    // Item pages open in the desktop's browser, and only over https (a
    // test may have given its own opener).
    if (!Workshop::UGCStorageHandler::HasPageOpener())
      Workshop::UGCStorageHandler::SetPageOpener([](const std::string& url) {
      const QUrl page(QString::fromStdString(url));
      if (page.scheme() == QLatin1String("https")) {
        QDesktopServices::openUrl(page);
      } else {
        QtShell_Logging::GetInstance()->Log30("QtShell_Editor", "Not opened (not an https page): %s", url.c_str());
      }
    });
    // The store is the store layer's (the store service), unless a test
    // gave a store of its own.
    if (!WE_UGCManager::HasStoreClientFactory())
      WE_UGCManager::SetStoreClientFactory([] { return std::make_unique<Workshop::UGCServiceStorage>(); });
    // Created after the page opener and the store factory are in place, so both can be used from
    // the manager's first step on.
    m_pUGCManager = std::make_unique<WE_UGCManager>();
    m_pUGCManager->Initialise();
  }
  // 8.
  m_bInitialised = true;
  QtShell_Logging::GetInstance()->Log20("QtShell_Editor",
                                        "The editor's world tools are set up (world mode %d)", iWorldMode);
  return true;
}

bool QtShell_Editor::ReadWorld(const Json::Value& world) {
  // A header of the wrong shape is not a reason to lose the world: it
  // counts as the current version, with a warning.
  double dVersion = kApplicationVersion;
  if (world.isObject() && world.isMember("application")) {
    const Json::Value& application = world["application"];
    // The object test must come before isMember, which JsonCpp does not accept on a string or a
    // number.
    const Json::Value* pVersion =
        application.isObject() && application.isMember("version") ? &application["version"] : nullptr;
    // A version written as the text "1" is not numeric: it is warned about and read as 1. A world
    // with no header at all is read as 1 without a warning.
    if (pVersion && pVersion->isNumeric())
      dVersion = pVersion->asDouble();
    else
      WSRM_InternalWarn("Warning World File application header without a version number: read as version %d",
                        kApplicationVersion);
  }
  // Compared as doubles, so 1.5 counts as different and is not cut to 1. A mismatch only warns.
  if (dVersion != kApplicationVersion) {
    WSRM_InternalWarn("Warning World File version inconsistency");
    WSRM_InternalWarn("Current Version [%f] --> Loaded Version [%f]",
                      static_cast<double>(kApplicationVersion), dVersion);
  }
  WS_System* pWorld = WS_System::GetInstance();
  bool bResult = false;
  {
    // The scope covers the world system's reader alone and ends with this block, before the result
    // is judged.
    WS_System::LoadingScope loading(pWorld);
    bResult = pWorld->SerialiserIn(world);
  }
  QEB_ASSERT(bResult && "bResult");
  return bResult;
}

bool QtShell_Editor::WriteWorld(Json::Value& world) {
  QEB_ASSERT(m_bInitialised == true && "m_bInitialised == true");
  // Returns before the header is added, so the caller's object is unchanged.
  if (!m_bInitialised) return false;
  Json::Value application(Json::objectValue);
  application["title"] = kApplicationTitle;
  application["version"] = kApplicationVersion;
  // JsonCpp turns a null value into an object on this access, so BuildWorldDocument can pass a
  // member it has only just created.
  world["application"] = std::move(application);
  WS_System* pWorld = WS_System::GetInstance();
  bool bResult = false;
  {
    WS_System::LoadingScope saving(pWorld);
    bResult = pWorld->SerialiserOut(world);
  }
  if (bResult) return true;
  // The name is the one the last successful load stored, not the path being saved; it is empty
  // before a first load.
  WSRM_InternalWarn("Problem Saving out World [%s]", m_strWorldName.c_str());
  return false;
}

void QtShell_Editor::Update() {
  // Also covers the runs without a workshop manager, for which a pass of the timer does nothing.
  if (!m_bInitialised || !m_pUGCManager) return;
  m_pUGCManager->Update();
}

void QtShell_Editor::Shutdown() {
  if (m_bInitialised) {
    if (WS_System* pWorld = WS_System::PeekInstance()) pWorld->Shutdown();
    ES_System::DestroyInstance();
    if (WSRM_System* pResources = WSRM_System::PeekInstance()) pResources->Shutdown();
    WE_MSLevelMetaData::GetInstance()->Clear();
    WE_WorldToolsHost::SetWorldChangedMark(nullptr);
    // The log sink is cleared after the other tools are down, so what they report through it on
    // the way still arrives.
    WE_WorldToolsHost::SetLogSink(nullptr);
    m_bInitialised = false;
  }
  // Tested apart from the flag, since the manager exists only in the editor run modes. It is shut
  // down before it is deleted.
  if (m_pUGCManager) {
    m_pUGCManager->Shutdown();
    m_pUGCManager.reset();
  }
}

QString QtShell_Editor::GetEditorText(const char* pszKey) {
  const XString text = GuiTextLib::GetText(pszKey ? pszKey : "");
  QString str = QString::fromUtf8(text.c_str());
  // The first literal is two characters, a backslash and an n, as they stand in the text; the
  // second is one line break.
  str.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
  return str;
}

namespace {

QString PathArg(const char* pszText, const char* pszPath) {
  // The message is UTF-8 but the path is in the system's local encoding, so each needs its own
  // conversion.
  return QString::fromUtf8(pszText).arg(QString::fromLocal8Bit(pszPath ? pszPath : ""));
}

}  // namespace

bool QtShell_Editor::ReadWorldDocument(const char* pszPath, Json::Value& document, QString& error,
                                       const char*& pszChannel) {
  const char* pszName = pszPath ? pszPath : "";
  pszChannel = "WE_EditorWindow::OnFileOpen";
  // The editor opens files of the machine (its file dialog's), not the
  // engine storage's.
  std::error_code code;
  // The error_code overloads report a missing or unreadable path through code where the plain ones
  // would throw. A null path has become "" and is refused here too.
  const bool bRegular = std::filesystem::is_regular_file(pszName, code);
  const uintmax_t uSize = bRegular ? std::filesystem::file_size(pszName, code) : 0;
  // A failed file_size returns the largest uintmax_t, so code has to be checked before uSize is
  // used.
  if (!bRegular || code) {
    error = PathArg("Unable to load world file [%1]", pszName);
    return false;
  }
  // Checked before the buffer is allocated; a file of exactly kMaxBytes is still read.
  if (uSize > WS_WorldFile::kMaxBytes) {
    error = PathArg("World file [%1] is larger than 64 MiB: it is not opened", pszName);
    return false;
  }
  std::ifstream file(pszName, std::ios::binary);
  std::string strText(static_cast<size_t>(uSize), '\0');
  // A file that shrank since it was measured gives a short read, which counts as a failure.
  if (!file || !file.read(strText.data(), static_cast<std::streamsize>(strText.size()))) {
    error = PathArg("Unable to load world file [%1]", pszName);
    return false;
  }
  if (!WS_WorldFile::Parse(strText.data(), strText.size(), pszName, document)) {
    error = PathArg("Unable to load world file [%1]", pszName);
    return false;
  }
  const int32_t currentVersion = WS_WorldFile::GetMasterVersion(document);
  if (currentVersion != WS_WorldFile::kMasterVersion) {
    QEB_ASSERT(currentVersion == WS_WorldFile::kMasterVersion && "currentVersion == WE_CURRENT_WLD_VERSION");
    error = PathArg("World file [%1] is not a world file of version 1", pszName);
    return false;
  }
  return true;
}

bool QtShell_Editor::LoadWorldDocument(const Json::Value& document, const char* pszPath, QString& error,
                                       const char*& pszChannel) {
  const char* pszName = pszPath ? pszPath : "";
  ES_System* pEvents = ES_System::GetInstance();
  pEvents->Initialise();
  // On a const document a missing member reads as null and nothing is added. A file without this
  // section is accepted, while "World" below must be an object.
  const Json::Value& events = document["EventSystem"];
  if (!events.isNull() && !pEvents->SerialiserIn(events)) {
    pszChannel = "ES_System::OnFileOpen";
    error = QStringLiteral("Unable to serialise in Event System");
    return false;
  }
  pszChannel = "WE_EditorWindow::OnFileOpen";
  if (!document["World"].isObject() || !ReadWorld(document["World"])) {
    error = PathArg("Unable to load world file [%1]", pszName);
    return false;
  }
  if (!WE_MSLevelData::GetInstance()->ReadFromJson(document["MatchSpec"])) {
    error = PathArg("Unable to load Match Spec file [%1]", pszName);
    return false;
  }
  // Stored after all three sections are read, so a failed load keeps the former name.
  m_strWorldName = pszName;
  return true;
}

bool QtShell_Editor::BuildWorldDocument(Json::Value& document, const char* pszPath, QString& error,
                                        const char*& pszChannel) {
  document = Json::Value(Json::objectValue);
  document["Master"]["Version"] = WS_WorldFile::kMasterVersion;
  pszChannel = "WE_EditorWindow::OnFileSave";
  // The section is filled in place. When a step fails the document is left incomplete, and
  // SaveWorldFile then never reaches the disk.
  if (!WriteWorld(document["World"])) {
    error = PathArg("Unable to save world file [%1].", pszPath);
    return false;
  }
  if (!WE_MSLevelData::GetInstance()->WriteToJson(document["MatchSpec"])) {
    error = QStringLiteral("Unable to save match spec file.");
    return false;
  }
  ES_System* pEvents = ES_System::PeekInstance();
  // Without an event system this empty object is what gets written, so the section is present in
  // each finished document.
  Json::Value events(Json::objectValue);
  if (pEvents && !pEvents->SerialiserOut(events)) {
    pszChannel = "ES_System::OnFileSave";
    error = QStringLiteral("Unable to save Event System.");
    return false;
  }
  document["EventSystem"] = std::move(events);
  return true;
}

bool QtShell_Editor::WriteWorldDocument(const char* pszPath, const Json::Value& document, QString& error,
                                        const char*& pszChannel) {
  pszChannel = "WE_EditorWindow::OnFileSave";
  QSaveFile file(QString::fromLocal8Bit(pszPath ? pszPath : ""));
  if (!file.open(QIODevice::WriteOnly)) {
    error = PathArg("Unable to create world file [%1].", pszPath);
    return false;
  }
  const std::string strText = WS_WorldFile::ToText(document);
  // A short write skips commit, and commit is what replaces the target, so the old file stays.
  if (file.write(strText.data(), static_cast<qint64>(strText.size())) != static_cast<qint64>(strText.size()) ||
      !file.commit()) {
    file.cancelWriting();
    error = PathArg("Unable to save global world file [%1].", pszPath);
    return false;
  }
  return true;
}

bool QtShell_Editor::OpenWorldFile(const char* pszPath) {
  Json::Value document;
  QString error;
  const char* pszChannel = "";
  // Loading starts only after the file has been read and checked, so an unreadable file leaves the
  // open world alone. The step that fails has set both the text and the channel logged below.
  if (ReadWorldDocument(pszPath, document, error, pszChannel) &&
      LoadWorldDocument(document, pszPath, error, pszChannel))
    return true;
  QtShell_Logging::GetInstance()->Log30(pszChannel, "%s", error.toUtf8().constData());
  return false;
}

bool QtShell_Editor::SaveWorldFile(const char* pszPath) {
  Json::Value document;
  QString error;
  const char* pszChannel = "";
  if (BuildWorldDocument(document, pszPath, error, pszChannel) &&
      WriteWorldDocument(pszPath, document, error, pszChannel))
    return true;
  QtShell_Logging::GetInstance()->Log30(pszChannel, "%s", error.toUtf8().constData());
  return false;
}
