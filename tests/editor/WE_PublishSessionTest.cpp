// A person publishes a world from the user editor: the program itself
// ("zarns /RUNMODE:USER_EDITOR") in a child process of its own on an X
// server, over a scratch copy of the data, with a store kept in memory
// behind the workshop manager (or, in the second case, the program's own
// store: a loopback store service of the test's own), driven by the
// program's own timer. The
// island opened, File > Publish... publishes it as new content through the
// dialog's stages, and publishes it again as an update of that item with
// another visibility. The store then holds one
// item: its file is the asset archive, whose entries are the workspace's
// bake byte for byte and the resource-group script; its preview is the
// snapshot. The dialog is pictured in each stage it shows. A subscriber's
// game, with the item unpacked into its workshop levels, reads the item's
// group at boot.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "common/worldsystem/WS_System.h"
#include "editor/UGCStorageHandler.h"
#include "editor/WE_EditorWindow.h"
#include "editor/WE_UGCManager.h"
#include "editor/WE_UGCPublishDialog.h"
#include "game/netplay/UGCDownloadHandler.h"
#include "shell/QtShell_App.h"
#include "tests/editor/WE_DialogAnswer.h"
#include "tests/editor/WE_FileText.h"
#include "tests/editor/WE_PanePictures.h"
#include "tests/editor/WE_ProgramRun.h"
#include "tests/editor/WE_WorkshopArchive.h"
#include "tests/editor/WE_WorkshopTestStore.h"
#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/ZarnsProcessSupport.h"
#include "sys/store/SysStoreAccount.h"
#include "sys/store/SysStoreClient.h"
#include "tests/support/StoreClientAwait.h"
#include "tests/support/StoreServiceProcess.h"
#include "tests/support/XvfbServer.h"

namespace {

namespace fs = std::filesystem;

struct PublishSession {
  fs::path data;
  fs::path out;
  fs::path workspace;
  wetest::WorkshopTestStore* pStore = nullptr;
  std::vector<std::string> findings;
  std::vector<std::string> boxes;
  std::vector<std::string> pages;
  bool bRunning = false;
  bool bDone = false;
  bool bService = false;    // the store is the store service's
  bool bNoService = false;  // the program's own store, with no service to reach
};
PublishSession g_Publish;

void PublishFinding(const std::string& strWhat) { g_Publish.findings.push_back(strWhat); }
void ExpectInPublish(bool bHolds, const std::string& strWhat) {
  if (!bHolds) PublishFinding(strWhat);
}

WE_EditorWindow* FindPublishWindow() {
  for (QWidget* pWidget : QApplication::topLevelWidgets())
    if (auto* pWindow = qobject_cast<WE_EditorWindow*>(pWidget); pWindow && pWindow->isVisible())
      return pWindow;
  return nullptr;
}

WE_UGCPublishDialog* FindPublishDialog() {
  for (QWidget* pWidget : QApplication::topLevelWidgets())
    if (auto* pDialog = qobject_cast<WE_UGCPublishDialog*>(pWidget); pDialog && pDialog->isVisible()) return pDialog;
  return nullptr;
}

QAction* FileEntry(WE_EditorWindow& w, const char* pszText) {
  for (QAction* pAction : static_cast<QMainWindow&>(w).menuBar()->actions().front()->menu()->actions())
    if (pAction->text() == QLatin1String(pszText)) return pAction;
  PublishFinding(std::string("no File entry ") + pszText);
  return nullptr;
}

template <typename Dialog>
bool AnswerPublishDialog(const std::function<void()>& command, const std::function<void(Dialog&)>& answer) {
  return wetest::AnswerDialog<Dialog>(command, answer, [](QWidget& modal) {
    PublishFinding(std::string("a dialog stayed open: ") + modal.metaObject()->className());
  });
}

// Waits until the dialog has closed, picturing it in each stage it shows
// and trying Escape and the close button there. The shell's timer pass is
// the one running this session, so its editor step is taken here.
std::vector<int> WaitForPublish(WE_UGCPublishDialog& d, const char* pszPictures) {
  std::vector<int> stages;
  for (int i = 0; i < 30000 && d.isVisible(); ++i) {
    const int iStage = d.GetStage();
    if (stages.empty() || stages.back() != iStage) {
      stages.push_back(iStage);
      d.grab().toImage().save(QString::fromStdString(
          (g_Publish.out / (std::string(pszPictures) + std::to_string(iStage) + ".png")).string()));
      if (iStage != WE_UGCPublishDialog::kIdle) {
        QTest::keyClick(&d, Qt::Key_Escape);
        d.close();
        ExpectInPublish(d.isVisible(), "the dialog closed in stage " + std::to_string(iStage));
        ExpectInPublish(!d.GetTitleField()->isEnabled() &&
                   !d.GetButtonBox()->button(QDialogButtonBox::Cancel)->isEnabled(),
               "controls enabled in stage " + std::to_string(iStage));
      }
    }
    QtShell_App::GetInstance()->GetEditor().Update();
    QTest::qWait(1);
  }
  return stages;
}

std::string StagesText(const std::vector<int>& stages) {
  std::string text;
  for (int i : stages) text += std::to_string(i) + " ";
  return text;
}

// The update's dialog answered as a person does: the published item chosen,
// the agreement ticked, the item made private, a new preview taken, OK;
// the world is baked again and uploaded.
void AnswerTheUpdateDialog(QAction& publish) {
  std::vector<int> stages;
  ExpectInPublish(AnswerPublishDialog<WE_UGCPublishDialog>([&publish] { publish.trigger(); },
                                                           [&](WE_UGCPublishDialog& d) {
                                                             ExpectInPublish(d.GetComboBox()->count() == 2,
                                                                             "the combo lists " +
                                                                                 std::to_string(d.GetComboBox()->count()));
                                                             d.GetComboBox()->setCurrentIndex(1);
                                                             d.ComboBoxIndexChanged(1);
                                                             d.GetAgreementBox()->setChecked(true);
                                                             d.GetPrivateButton()->setChecked(true);
                                                             d.GetScreenshotButton()->click();
                                                             d.GetButtonBox()->button(QDialogButtonBox::Ok)->click();
                                                             stages = WaitForPublish(d, "Update");
                                                           }),
                  "no publish dialog for the update");
  ExpectInPublish(stages == std::vector<int>{WE_UGCPublishDialog::kBakingWorld, WE_UGCPublishDialog::kUploading},
                  "the update's stages: " + StagesText(stages));
}

// The update against the store service: once the published item's details
// have come (the service answers in wall-clock time), the item is made
// private. What the service holds is looked at by the parent.
void RunServiceUpdate(WE_EditorWindow& /*w*/, WE_UGCManager& manager, QAction& publish) {
  const auto HasDetails = [&manager] {
    for (const auto& pItem : manager.GetPublishedItems())
      if (pItem->GetState() == Workshop::UGCInfoHandler::kState_Received) return true;
    return false;
  };
  for (int i = 0; i < 6000 && (!HasDetails() || manager.GetPublishState() != 3); ++i) {
    QtShell_App::GetInstance()->GetEditor().Update();
    QTest::qWait(5);
  }
  ExpectInPublish(HasDetails(), "the published item's details never came");
  AnswerTheUpdateDialog(publish);
  // The update packed the world anew (a new asset id): its archive too.
  std::error_code copied;
  fs::copy_file(g_Publish.workspace / "MyBigLevel.uga", g_Publish.out / "MyBigLevelUpdate.uga",
                fs::copy_options::overwrite_existing, copied);
  fs::copy_file(g_Publish.workspace / "Landscape.bkw", g_Publish.out / "LandscapeUpdate.bkw",
                fs::copy_options::overwrite_existing, copied);
}

void RunPublishSession(WE_EditorWindow& w) {
  w.resize(1024, 768);
  QApplication::setActiveWindow(&w);
  WE_UGCManager* pManager = QtShell_App::GetInstance()->GetEditor().GetUGCManager();
  if (g_Publish.bNoService) {
    // No store to reach: the workshop never becomes ready, and Publish
    // only says so (the message box is written down and closed).
    for (int i = 0; i < 200; ++i) {
      QtShell_App::GetInstance()->GetEditor().Update();
      QTest::qWait(5);
    }
    ExpectInPublish(!pManager || !pManager->IsReady(), "the workshop is ready without a store service");
    if (QAction* pPublish = FileEntry(w, "&Publish...")) pPublish->trigger();
    ExpectInPublish(!FindPublishDialog(), "a publish dialog opened without a store");
    return;
  }
  wetest::WorkshopTestStore* pStore = g_Publish.pStore;
  if (!pManager || (!pStore && !g_Publish.bService)) return PublishFinding("no workshop manager or store");
  ExpectInPublish(pManager->IsReady(), "the workshop manager is not ready");
  if (!w.OpenWorld(QString::fromStdString((g_Publish.data / "UIData/worlds/IslandWorld.wld").string())))
    return PublishFinding("the island did not open");

  QAction* pPublish = FileEntry(w, "&Publish...");
  if (!pPublish) return;
  WS_System::GetInstance()->GetWorldInfo().m_WorldName = "My Big Level";
  WS_System::GetInstance()->GetWorldInfo().m_WorldUserDesc = "Hills by the sea";

  // New content.
  std::vector<int> stages;
  ExpectInPublish(AnswerPublishDialog<WE_UGCPublishDialog>([pPublish] { pPublish->trigger(); },
                                     [&](WE_UGCPublishDialog& d) {
                                       ExpectInPublish(d.GetTitleField()->text() == QStringLiteral("My Big Level"),
                                              "title " + d.GetTitleField()->text().toStdString());
                                       d.GetAgreementBox()->setChecked(true);
                                       d.GetFriendsButton()->setChecked(true);
                                       d.GetScreenshotButton()->click();
                                       d.GetButtonBox()->button(QDialogButtonBox::Ok)->click();
                                       stages = WaitForPublish(d, "Publish");
                                     }),
         "no publish dialog");
  ExpectInPublish(stages == std::vector<int>{WE_UGCPublishDialog::kBakingWorld, WE_UGCPublishDialog::kUploading},
         "the publish's stages: " + StagesText(stages));
  const fs::path archive = g_Publish.workspace / "MyBigLevel.uga";
  // The archive and the bake for the parent to look at.
  std::error_code copied;
  fs::copy_file(archive, g_Publish.out / "MyBigLevel.uga", fs::copy_options::overwrite_existing, copied);
  if (!pStore) return RunServiceUpdate(w, *pManager, *pPublish);
  ExpectInPublish(pStore->Items.size() == 1, "the store holds " + std::to_string(pStore->Items.size()) + " items");
  if (pStore->Items.size() != 1) return;
  const auto& item = pStore->Items.begin()->second;
  ExpectInPublish(item.FileName == "MyBigLevel.ugc" && item.PreviewFileName == "Preview.png" &&
             item.Title == "My Big Level" && item.Description == "Hills by the sea" &&
             item.iVisibility == 1 && item.Tags == "Level",
         "the item: " + item.FileName + " " + item.PreviewFileName + " " + item.Title + " " +
             std::to_string(item.iVisibility));
  const std::string archiveBytes = wetest::FileText(archive);
  const auto& cloud = pStore->Cloud["MyBigLevel.ugc"];
  ExpectInPublish(!archiveBytes.empty() && std::string(cloud.begin(), cloud.end()) == archiveBytes,
         "the cloud file is not the archive");
  const auto& preview = pStore->Cloud["Preview.png"];
  ExpectInPublish(!preview.empty() && std::string(preview.begin(), preview.end()) ==
                                 wetest::FileText(g_Publish.workspace / "Preview.png"),
         "the cloud preview is not the snapshot");
  const std::string entry = "Landscape_" + pManager->GetLastAssetId() + ".bkw";
  ExpectInPublish(wetest::ZipEntryNames(archiveBytes) == std::vector<std::string>{entry, "CustomUGC.udf"},
         "the archive's entries are not " + entry + " and CustomUGC.udf");
  const std::string bake = wetest::FileText(g_Publish.workspace / "Landscape.bkw");
  ExpectInPublish(bake.size() > 1000 && wetest::ZipEntryBytes(archive.string(), entry) == bake,
         "the archive's world is not the workspace's bake");
  ExpectInPublish(wetest::ZipEntryBytes(archive.string(), "CustomUGC.udf") ==
             wetest::FileText(g_Publish.workspace / "CustomUGC.udf"),
         "the archive's script is not the workspace's");

  // A while later (the editor steps on, the item's details arrive), an
  // update of the item: its visibility only (the preview is given anew).
  for (int i = 0; i < 20; ++i) {
    QtShell_App::GetInstance()->GetEditor().Update();
    QTest::qWait(5);
  }
  pStore->Calls.clear();
  AnswerTheUpdateDialog(*pPublish);
  std::vector<std::string> updates;
  for (const std::string& call : pStore->Calls)
    if (call.rfind("UpdatePublished", 0) == 0 || call.rfind("Commit", 0) == 0) updates.push_back(call);
  ExpectInPublish(updates == std::vector<std::string>{"UpdatePublishedFileFile", "UpdatePublishedFilePreviewFile",
                                             "UpdatePublishedFileVisibility", "CommitPublishedFileUpdate"},
         "the update's calls differ");
  ExpectInPublish(pStore->Items.size() == 1 && pStore->Items.begin()->second.iVisibility == 2,
         "the item is not private");
}

bool DrivePublishSession() {
  if (g_Publish.bDone) return true;
  if (g_Publish.bRunning) return false;
  const QtShell_App* pApp = QtShell_App::PeekInstance();
  WE_EditorWindow* pWindow = FindPublishWindow();
  if (!pApp || !pApp->IsShellReady() || !pWindow) return false;
  g_Publish.bRunning = true;
  wetest::HoldTheWaves();
  // Every message box is written down; a question is answered Yes.
  QTimer boxes;
  boxes.setInterval(20);
  QObject::connect(&boxes, &QTimer::timeout, [] {
    auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!pBox) return;
    g_Publish.boxes.push_back(pBox->text().toStdString());
    QAbstractButton* pButton = pBox->button(QMessageBox::Yes);
    if (!pButton) pButton = pBox->buttons().value(0);
    if (pButton) pButton->click();
  });
  boxes.start();
  RunPublishSession(*pWindow);
  boxes.stop();
  g_Publish.bRunning = false;
  g_Publish.bDone = true;
  return true;
}

enum class PublishStore { kInMemory, kService, kNone };

[[noreturn]] void RunProgram(const fs::path& root, const fs::path& out, PublishStore eStore = PublishStore::kInMemory) {
  const bool bService = eStore != PublishStore::kInMemory;
  g_Publish.data = root;
  g_Publish.out = out;
  g_Publish.workspace = wetest::ProgramUserFolder(root) / "zarns/UserGeneratedContent/Workspace";
  g_Publish.bService = bService;
  g_Publish.bNoService = eStore == PublishStore::kNone;
  // The program's own store unless the test keeps one in memory.
  if (!bService)
    WE_UGCManager::SetStoreClientFactory([] {
      auto pStore = std::make_unique<wetest::WorkshopTestStore>();
      g_Publish.pStore = pStore.get();
      return pStore;
    });
  Workshop::UGCStorageHandler::SetPageOpener([](const std::string& url) { g_Publish.pages.push_back(url); });
  QtShell_App::SetEditorWindowFactory(&WE_EditorWindow::Create);
  QtShell_App::SetQuitQuery(&DrivePublishSession);
  const int iExit = wetest::RunProgramOnDataCopy(root, out, 600.0, {"/RUNMODE:USER_EDITOR"});
  std::ofstream findings(out / "findings.txt");
  if (!g_Publish.bDone) findings << "the session never ran\n";
  for (const std::string& str : g_Publish.findings) findings << str << "\n";
  findings.close();
  auto lines = [](const std::vector<std::string>& texts) {
    std::string text;
    for (const std::string& str : texts) text += str + "\n";
    return text;
  };
  std::ofstream(out / "boxes.txt") << lines(g_Publish.boxes);
  std::ofstream(out / "pages.txt") << lines(g_Publish.pages);
  std::fprintf(stderr, "PUBLISH-SESSION-%s\n", iExit == 0 ? "OK" : "FAILED");
  std::fflush(stderr);
  std::_Exit(iExit);
}

// Each line in the output after the one before.
void ExpectLinesInOrder(const std::string& strOutput, const std::vector<std::string>& lines) {
  size_t uAt = 0;
  for (const std::string& strLine : lines) {
    const size_t uLine = strOutput.find(strLine, uAt);
    EXPECT_NE(uLine, std::string::npos) << strLine << "\n" << strOutput.substr(0, 20000);
    if (uLine == std::string::npos) return;
    uAt = uLine + 1;
  }
}

// The workshop's operation states the log shows, in order: the listing at
// start-up, the publish (share, publish, listed again), the update (commit,
// listed again).
void ExpectPublishAndUpdateStates(const std::string& strLog) {
  std::vector<std::string> lines;
  for (const auto& [iFrom, iTo] : std::vector<std::pair<int, int>>{
           {0, 1}, {1, 3}, {3, 6}, {6, 7}, {7, 9}, {9, 10}, {10, 1}, {1, 3}, {3, 12}, {12, 13}, {13, 1}, {1, 3}})
    lines.push_back("UGCStorageHandler: The workshop state goes from " + std::to_string(iFrom) + " to " +
                    std::to_string(iTo) + "\n");
  ExpectLinesInOrder(strLog, lines);
}

TEST(WE_PublishSessionTest, APersonPublishesTheIslandAndUpdatesItsVisibilityFromTheUserEditor) {
  std::unique_ptr<test_support::XvfbServer> pServer;
  if (const char* pszDisplay = std::getenv("PUBLISH_SESSION_DISPLAY"); pszDisplay && *pszDisplay) {
    setenv("DISPLAY", pszDisplay, 1);
  } else {
    pServer = std::make_unique<test_support::XvfbServer>();
    if (!pServer->IsRunning()) GTEST_SKIP() << "no X server (Xvfb) to show the window on";
    setenv("PUBLISH_SESSION_DISPLAY", pServer->GetDisplay().c_str(), 1);
    setenv("DISPLAY", pServer->GetDisplay().c_str(), 1);
  }
  const fs::path root = fs::absolute("publish_session_data");
  const fs::path out = fs::absolute("publish_session_out");
  if (pServer) fs::remove_all(out);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunProgram(root, out), ::testing::ExitedWithCode(0), "PUBLISH-SESSION-OK");
  unsetenv("DISPLAY");
  unsetenv("PUBLISH_SESSION_DISPLAY");

  const std::string log = wetest::FileText(out / "log.txt");
  const std::string tail = log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
  EXPECT_EQ(wetest::FileText(out / "findings.txt"), "") << tail;
  EXPECT_NE(log.find("[ValidateWorld]: Collision is "), std::string::npos) << tail;
  ExpectPublishAndUpdateStates(log);
  EXPECT_EQ(log.find("WE_UGCManager: least form"), std::string::npos);
  // The island is under 1 % land: each bake warns.
  const std::string land =
      "Less than 1% of the world is land! If you proceed, you may experience long load times and have "
      "trouble "
      "safely placing zarns at the start of a game.\n";
  EXPECT_EQ(wetest::FileText(out / "boxes.txt"), land +
                                                     "Successfully published content to Steam Workshop.\n"
                                                     "Are you sure you want to update this existing Steam "
                                                     "Workshop content with the currently-loaded world?\n" +
                                                     land +
                                                     "Successfully updated content on Steam Workshop.\n");
  EXPECT_EQ(wetest::FileText(out / "pages.txt"),
            "https://steamcommunity.com/sharedfiles/filedetails/?id=1001\n"
            "https://steamcommunity.com/sharedfiles/filedetails/?id=1001\n");
  for (const char* pszPicture : {"Publish1", "Publish3", "Update1", "Update3"}) {
    const QImage taken(QString::fromStdString((out / (std::string(pszPicture) + ".png")).string()));
    ASSERT_FALSE(taken.isNull()) << pszPicture;
    wetest::ExpectLikeGolden(taken.convertToFormat(QImage::Format_RGB32),
                             (std::string("PublishSession") + pszPicture).c_str());
  }
  fs::remove_all(root);
  fs::remove_all(root.string() + "_config");
  fs::remove_all(wetest::ProgramUserFolder(root));

  // A subscriber's game: the item's file downloaded and unpacked as the
  // game's download handler unpacks it, into its workshop levels folder;
  // the game's user content manager reads the item's group at boot.
  const std::string archive = wetest::FileText(out / "MyBigLevel.uga");
  ASSERT_FALSE(archive.empty());
  zarnstest::ScratchData game("publish_session_game");
  game.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:900\n");
  game.MakeFolder("WorkshopLevels");
  game.MakeFolder("WorkshopLevels/1001");
  game.Write("WorkshopLevels/1001.ugc", archive);
  std::vector<uint8_t> package(archive.begin(), archive.end());
  ASSERT_TRUE(UGCDownloadHandler::UnpackPackage(package, (game.Data() / "WorkshopLevels/1001").string(),
                                                UGCDownloadHandler::kMaxUnpackedBytes));
  bool bSent = false;
  const zarnstest::RunResult run = zarnstest::RunToTheFirstRound(game, bSent);
  ASSERT_TRUE(bSent) << "the first round never ran\n" << run.strOutput;
  // Its two blocks: the item's information and the level.
  EXPECT_NE(run.strOutput.find("currentUGC:/CustomUGC.udf: 2 groups listed"), std::string::npos)
      << run.strOutput;
}

// The same session against the program's own store: a loopback store
// service of the test's own, which the program logs on to. The service
// then holds one item of the program's user, private, whose package is the
// archive byte for byte and whose preview is the snapshot. Private, it is
// its owner's alone: another user of the service who subscribes to it
// finds nothing of it through the subscriber's road (no details, no file
// handle to download by); the package the item holds unpacks into the world and its script.
TEST(WE_PublishSessionTest, APersonPublishesTheIslandToTheStoreServiceAsAPrivateItemNoOtherUserCanDownload) {
  // The death test's child runs this body again up to the program's run:
  // it takes the parent's X server and service, never starts its own.
  std::unique_ptr<test_support::XvfbServer> pServer;
  std::unique_ptr<test_support::StoreServiceProcess> pService;
  const char* pszSocket = std::getenv("PUBLISH_SERVICE_SOCKET");
  if (pszSocket && *pszSocket) {
    setenv("ZARNS_STORE_SOCKET", pszSocket, 1);
  } else {
    pServer = std::make_unique<test_support::XvfbServer>();
    if (!pServer->IsRunning()) GTEST_SKIP() << "no X server (Xvfb) to show the window on";
    pService = std::make_unique<test_support::StoreServiceProcess>();
    ASSERT_TRUE(pService->IsReady()) << pService->GetLog();
    setenv("PUBLISH_SERVICE_SOCKET", pService->GetSocket().c_str(), 1);
    setenv("PUBLISH_SERVICE_DISPLAY", pServer->GetDisplay().c_str(), 1);
    setenv("ZARNS_STORE_SOCKET", pService->GetSocket().c_str(), 1);
  }
  setenv("DISPLAY", std::getenv("PUBLISH_SERVICE_DISPLAY"), 1);
  const fs::path root = fs::absolute("publish_service_data");
  const fs::path out = fs::absolute("publish_service_out");
  if (pServer) fs::remove_all(out);
  // The game's store application id, which each publish names and the
  // service keeps with the item.
  setenv("ZARNS_STORE_APP_ID", "480", 1);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunProgram(root, out, PublishStore::kService), ::testing::ExitedWithCode(0), "PUBLISH-SESSION-OK");
  unsetenv("ZARNS_STORE_APP_ID");
  unsetenv("DISPLAY");
  unsetenv("ZARNS_STORE_SOCKET");
  unsetenv("PUBLISH_SERVICE_SOCKET");
  unsetenv("PUBLISH_SERVICE_DISPLAY");
  ASSERT_TRUE(pService);
  const test_support::StoreServiceProcess& service = *pService;
  const std::string log = wetest::FileText(out / "log.txt");
  const std::string tail = log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
  EXPECT_EQ(wetest::FileText(out / "findings.txt"), "") << tail;
  EXPECT_NE(log.find("The store is ready: the user's published items are listed"), std::string::npos) << tail;
  ExpectPublishAndUpdateStates(log);
  const std::string boxes = wetest::FileText(out / "boxes.txt");
  EXPECT_NE(boxes.find("Successfully published content to Steam Workshop.\n"), std::string::npos) << boxes;
  EXPECT_NE(boxes.find("Successfully updated content on Steam Workshop.\n"), std::string::npos) << boxes;
  EXPECT_EQ(wetest::FileText(out / "pages.txt"),
            "https://steamcommunity.com/sharedfiles/filedetails/?id=1\n"
            "https://steamcommunity.com/sharedfiles/filedetails/?id=1\n");
  // The dialog in each stage looks as it does against the store kept in
  // memory: the same world, title, choices and stages.
  for (const char* pszPicture : {"Publish1", "Publish3", "Update1", "Update3"}) {
    const QImage taken(QString::fromStdString((out / (std::string(pszPicture) + ".png")).string()));
    EXPECT_FALSE(taken.isNull()) << pszPicture;
    if (!taken.isNull())
      wetest::ExpectLikeGolden(taken.convertToFormat(QImage::Format_RGB32),
                               (std::string("PublishSession") + pszPicture).c_str());
  }
  // The program's local account (its key in the user's data folder): the
  // owner logs on with it later, as the store's own pages would have them.
  std::string strOwnerKey;
  std::error_code error;
  for (const auto& entry : fs::recursive_directory_iterator(wetest::ProgramUserFolder(root), error))
    if (entry.path().filename() == sys::kStoreAccountFileName)
      sys::ParseStoreAccountFile(wetest::FileText(entry.path()), strOwnerKey);
  EXPECT_FALSE(strOwnerKey.empty()) << "the program kept no store account key";
  fs::remove_all(root);
  fs::remove_all(root.string() + "_config");
  fs::remove_all(wetest::ProgramUserFolder(root));

  // What the service holds: one item, the program's user's, private.
  const std::string strLog = service.GetLog();
  EXPECT_NE(strLog.find("published item 1 \"My Big Level\" (package \"MyBigLevel.ugc\", visibility 1, app 480, file "
                        "type 0)"),
            std::string::npos)
      << strLog;
  EXPECT_NE(strLog.find("updated item 1 (what 19, visibility 2)"), std::string::npos) << strLog;  // file, preview, visibility
  const fs::path item = fs::path(service.GetFolder()) / "workshop" / "1";
  EXPECT_FALSE(fs::exists(fs::path(service.GetFolder()) / "workshop" / "2"));
  const std::string metadata = wetest::FileText(item / "item.txt");
  EXPECT_NE(metadata.find("title My Big Level\ndescription Hills by the sea\ntags Level\nowner "), std::string::npos)
      << metadata;
  EXPECT_NE(metadata.find("app 480\nfiletype 0\nvisibility 2\npackage MyBigLevel.ugc\npreview Preview.png\n"),
            std::string::npos)
      << metadata;
  // The package is the update's archive, byte for byte.
  const std::string archive = wetest::FileText(out / "MyBigLevelUpdate.uga");
  ASSERT_GT(archive.size(), 1000u);
  EXPECT_FALSE(archive == wetest::FileText(out / "MyBigLevel.uga"));
  EXPECT_TRUE(wetest::FileText(item / "MyBigLevel.ugc") == archive);
  EXPECT_EQ(wetest::FileText(item / "Preview.png").substr(0, 4), "\x89PNG");
  std::string strOwner;
  for (const auto& user : fs::directory_iterator(fs::path(service.GetFolder()) / "users"))
    if (fs::exists(user.path() / "remote" / "MyBigLevel.ugc")) strOwner = user.path().filename().string();
  EXPECT_NE(metadata.find("owner " + strOwner + "\n"), std::string::npos) << metadata;

  // Another user subscribes and downloads the package as the game does.
  sys::StoreClient other;
  ASSERT_TRUE(other.Connect(service.GetSocket(), 0x0110000100000777ull, "Subscriber", 5000));
  ASSERT_TRUE(other.SubscribeWorkshopItem(0, 1));
  sys::StoreEvent event;
  const uint64_t uList = other.EnumerateWorkshop(0);
  ASSERT_TRUE(test_support::AwaitStoreCall(other, sys::kStoreCallback_WorkshopEnumerated, uList, event));
  sys::StoreWorkshopPage page;
  ASSERT_TRUE(other.GetWorkshop().TakePage(uList, page));
  ASSERT_EQ(page.items, std::vector<uint64_t>{1});
  const uint64_t uDetails = other.RequestWorkshopDetails(1);
  ASSERT_TRUE(test_support::AwaitStoreCall(other, sys::kStoreCallback_WorkshopDetails, uDetails, event));
  sys::StoreWorkshopDetails details;
  ASSERT_TRUE(other.GetWorkshop().TakeDetails(uDetails, details));
  EXPECT_EQ(details.iResult, sys::kStoreResult_FileNotFound);
  EXPECT_EQ(details.uPackage, sys::kStoreWorkshopNoHandle);
  EXPECT_EQ(details.strTags, "");
  EXPECT_EQ(details.uOwner, 0u);
  // What the item holds unpacks as a download does.
  std::vector<uint8_t> package(archive.begin(), archive.end());
  const fs::path unpacked = fs::absolute("publish_service_unpacked");
  fs::remove_all(unpacked);
  fs::create_directories(unpacked);
  ASSERT_TRUE(UGCDownloadHandler::UnpackPackage(package, unpacked.string(), UGCDownloadHandler::kMaxUnpackedBytes));
  EXPECT_TRUE(fs::exists(unpacked / "CustomUGC.udf"));
  std::vector<std::string> worlds;
  for (const auto& entry : fs::directory_iterator(unpacked))
    if (entry.path().extension() == ".bkw") worlds.push_back(entry.path().filename().string());
  EXPECT_EQ(worlds.size(), 1u);
  fs::remove_all(unpacked);
  other.Close();

  // The owner makes the item friends-only (every user of the service is
  // every other's friend): the subscriber's game now finds it. A second
  // program, "zarns /WORKSHOPSYNC" logged on as the subscriber, downloads
  // the item at start-up and installs it: its package is the update's
  // archive byte for byte, unpacked into the level's folder, whose world is
  // the editor's bake byte for byte, and the level's groups are loaded.
  ASSERT_FALSE(strOwnerKey.empty());
  sys::StoreClient owner;
  ASSERT_TRUE(owner.Connect(service.GetSocket(), 0, "Owner", 5000, strOwnerKey));
  EXPECT_EQ(std::to_string(owner.GetUserId()), strOwner);
  sys::StoreWorkshopPublish friendsOnly;
  friendsOnly.iVisibility = 1;
  const uint64_t uUpdate = owner.UpdateWorkshopItem(1, sys::kStoreWorkshopUpdate_Visibility, friendsOnly);
  ASSERT_TRUE(test_support::AwaitStoreCall(owner, sys::kStoreCallback_WorkshopUpdated, uUpdate, event));
  sys::StoreWorkshopResult updated;
  ASSERT_TRUE(owner.GetWorkshop().TakeResult(uUpdate, updated));
  EXPECT_EQ(updated.iResult, 1);
  owner.Close();
  EXPECT_NE(wetest::FileText(item / "item.txt").find("visibility 1\n"), std::string::npos);

  zarnstest::ScratchData subscriber("publish_service_subscriber", zarnstest::ScratchData::Copy::kHardLinks);
  std::string strStore = wetest::FileText(subscriber.Data() / "PlatformStore.txt");
  const size_t uAppId = strStore.find("app_id = ");
  ASSERT_NE(uAppId, std::string::npos) << strStore;
  strStore.insert(uAppId, "store_user_id = 0x0110000100000777;\n  ");
  subscriber.Write("PlatformStore.txt", strStore);
  const double dFactor = std::max(1.0, shelltest::LoadFactor());
  const zarnstest::RunResult sync = subscriber.RunUntil(
      {"/WORKSHOPSYNC", "/QUITAFTER:" + std::to_string(static_cast<int>(60 * dFactor))},
      {"ZARNS_STORE_SOCKET=" + service.GetSocket()}, 240.0 * dFactor, [](const std::string& strOutput) {
        return strOutput.find("UGCStartupSync: the unsubscribed levels are ") != std::string::npos;
      });
  ASSERT_FALSE(sync.bHung) << sync.strOutput;
  ExpectLinesInOrder(sync.strOutput, {"UGCStartupSync: listing the subscribed items (/WORKSHOPSYNC",
                                            "UGCStartupSync: 1 subscribed item listed",
                                            "UGCStartupSync: downloading 1 item(s)",
                                            "UGCDownloadHandler: item 1 installed in userLevels:/1 (its groups loaded)",
                                            "UGCStartupSync: the downloads are finished, every item installed"});
  const fs::path levels = subscriber.Data() / "WorkshopLevels";
  EXPECT_TRUE(wetest::FileText(levels / "1.ugc") == archive);
  std::vector<fs::path> installed;
  for (const auto& entry : fs::directory_iterator(levels / "1", error))
    if (entry.path().extension() == ".bkw") installed.push_back(entry.path());
  ASSERT_EQ(installed.size(), 1u);
  const std::string bake = wetest::FileText(out / "LandscapeUpdate.bkw");
  EXPECT_GT(bake.size(), 1000u);
  EXPECT_TRUE(wetest::FileText(installed.front()) == bake) << "the installed world is not the editor's bake";
  EXPECT_NE(wetest::FileText(levels / "1" / "CustomUGC.udf").find("UGC_1"), std::string::npos);
  EXPECT_NE(service.GetLog().find("item 1 package \"MyBigLevel.ugc\""), std::string::npos) << service.GetLog();
}

// Without a store service the program's own store never logs on: File >
// Publish... says that the store cannot be found, opens no dialog, and the
// program goes on and ends as it should.
TEST(WE_PublishSessionTest, WithoutAStoreServicePublishSaysTheStoreCannotBeFoundAndTheProgramEndsWell) {
  std::unique_ptr<test_support::XvfbServer> pServer;
  if (const char* pszDisplay = std::getenv("PUBLISH_NONE_DISPLAY"); pszDisplay && *pszDisplay) {
    setenv("DISPLAY", pszDisplay, 1);
  } else {
    pServer = std::make_unique<test_support::XvfbServer>();
    if (!pServer->IsRunning()) GTEST_SKIP() << "no X server (Xvfb) to show the window on";
    setenv("PUBLISH_NONE_DISPLAY", pServer->GetDisplay().c_str(), 1);
    setenv("DISPLAY", pServer->GetDisplay().c_str(), 1);
  }
  const fs::path root = fs::absolute("publish_none_data");
  const fs::path out = fs::absolute("publish_none_out");
  // A socket where no service listens.
  setenv("ZARNS_STORE_SOCKET", (fs::absolute("publish_none_nothing_here") / "store.sock").c_str(), 1);
  if (pServer) fs::remove_all(out);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunProgram(root, out, PublishStore::kNone), ::testing::ExitedWithCode(0), "PUBLISH-SESSION-OK");
  unsetenv("ZARNS_STORE_SOCKET");
  unsetenv("DISPLAY");
  unsetenv("PUBLISH_NONE_DISPLAY");
  const std::string log = wetest::FileText(out / "log.txt");
  const std::string tail = log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
  EXPECT_EQ(wetest::FileText(out / "findings.txt"), "") << tail;
  EXPECT_EQ(wetest::FileText(out / "boxes.txt"),
            "Could not find Steam. Please make sure that it is running and restart the application.\n")
      << tail;
  EXPECT_EQ(wetest::FileText(out / "pages.txt"), "");
  fs::remove_all(root);
  fs::remove_all(root.string() + "_config");
  fs::remove_all(wetest::ProgramUserFolder(root));
}

}  // namespace
