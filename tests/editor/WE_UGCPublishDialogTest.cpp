// The publish dialog in the user editor on an X server of its own, with a
// store kept in memory behind the workshop manager: the checks in their
// order, the snapshot preview, the bake stage with every control disabled
// and Escape refused, and a bake that fails closing the dialog; the combo
// keeping what was typed for new content, the preview and asset names, a
// cancelled update, and the command without a store. (The whole publish,
// with land to bake, runs in the program: WE_PublishSessionTest.)
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QImage>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "common/worldsystem/WS_System.h"
#include "editor/UGCStorageHandler.h"
#include "editor/WE_EditorWindow.h"
#include "editor/WE_UGCManager.h"
#include "editor/WE_UGCPublishDialog.h"
#include "shell/QtShell_CmdLine.h"
#include "tests/editor/WE_BoxAnswerer.h"
#include "tests/editor/WE_DialogAnswer.h"
#include "tests/editor/WE_FileText.h"
#include "tests/editor/WE_IslandSession.h"
#include "tests/editor/WE_PanePictures.h"
#include "tests/editor/WE_WorkshopArchive.h"
#include "tests/editor/WE_WorkshopTestStore.h"
#include "tests/support/SourceData.h"

namespace {

namespace fs = std::filesystem;

class WE_UGCPublishDialogTest : public wetest::IslandSession {
 protected:
  WE_UGCPublishDialogTest()
      : IslandSession("zarns /RUNMODE:USER_EDITOR", QtShell_CmdLine::USER_EDITOR, "we_publish_dialog_test",
                      wetest::Display::kXvfb) {
    const char* pszOld = std::getenv("XDG_DATA_HOME");
    if (pszOld) m_OldDataHome = pszOld;
    m_bHadDataHome = pszOld != nullptr;
    setenv("XDG_DATA_HOME", (m_Scratch / "userdata").c_str(), 1);
    WE_UGCManager::SetStoreClientFactory([this]() {
      auto pStore = std::make_unique<wetest::WorkshopTestStore>();
      m_pStore = pStore.get();
      return pStore;
    });
    Workshop::UGCStorageHandler::SetPageOpener([this](const std::string& url) { m_Pages.push_back(url); });
  }
  ~WE_UGCPublishDialogTest() override {
    WE_UGCManager::SetStoreClientFactory(nullptr);
    Workshop::UGCStorageHandler::SetPageOpener(nullptr);
    if (m_bHadDataHome) {
      setenv("XDG_DATA_HOME", m_OldDataHome.c_str(), 1);
    } else {
      unsetenv("XDG_DATA_HOME");
    }
  }
  void SetUp() override {
    IslandSession::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(m_pWindow->OpenWorld(QString::fromStdString((m_Scratch / "IslandWorld.wld").string())));
    // The shell's timer steps the manager; here the test's does.
    m_Pump.setInterval(0);
    QObject::connect(&m_Pump, &QTimer::timeout, [this] { m_Editor.Update(); });
    m_Pump.start();
    for (int i = 0; i < 20; ++i) QTest::qWait(5);
  }
  fs::path Workspace() const { return m_Scratch / "userdata/zarns/UserGeneratedContent/Workspace"; }
  QAction* Publish() const { return m_pWindow->GetPublishAction(); }
  static void ClickOk(WE_UGCPublishDialog& d) { d.GetButtonBox()->button(QDialogButtonBox::Ok)->click(); }
  static QString OkText(WE_UGCPublishDialog& d) {
    return d.GetButtonBox()->button(QDialogButtonBox::Ok)->text();
  }
  // Waits (stepping the manager before each look) until the dialog has
  // closed; each stage seen is kept with a picture of the dialog in it,
  // and Escape and the close button are tried in every stage but idle.
  void RunPublish(WE_UGCPublishDialog& d, std::vector<int>& stages, std::vector<QImage>& pictures) {
    m_Pump.stop();
    for (int i = 0; i < 3000 && d.isVisible(); ++i) {
      const int iStage = d.GetStage();
      if (stages.empty() || stages.back() != iStage) {
        stages.push_back(iStage);
        pictures.push_back(d.grab().toImage().convertToFormat(QImage::Format_RGB32));
        if (iStage != WE_UGCPublishDialog::kIdle) {
          EXPECT_FALSE(d.GetTitleField()->isEnabled());
          EXPECT_FALSE(d.GetButtonBox()->button(QDialogButtonBox::Cancel)->isEnabled());
          EXPECT_FALSE(d.GetButtonBox()->button(QDialogButtonBox::Ok)->isEnabled());
          QTest::keyClick(&d, Qt::Key_Escape);
          d.close();
          EXPECT_TRUE(d.isVisible()) << "closed in stage " << iStage;
          m_StageTexts.push_back(OkText(d).toStdString());
        }
      }
      m_Editor.Update();
      QTest::qWait(2);
    }
    m_Pump.start();
  }

  // Items published before, fetched anew.
  void AddStoreItems(int iCount) {
    m_pStore->AddItems(iCount);
    m_Editor.GetUGCManager()->GetStorage().Enumerate(0);
    for (int i = 0; i < 100 && m_Editor.GetUGCManager()->GetPublishState() != 3; ++i) QTest::qWait(5);
  }

  wetest::WorkshopTestStore* m_pStore = nullptr;
  std::vector<std::string> m_Pages;
  std::vector<std::string> m_StageTexts;
  QTimer m_Pump;
  std::string m_OldDataHome;
  bool m_bHadDataHome = false;
};

TEST_F(WE_UGCPublishDialogTest, TheChecksComeInOrderAndABakeThatFailsClosesTheDialog) {
  ASSERT_NE(m_pStore, nullptr);
  WS_System::GetInstance()->GetWorldInfo().m_WorldName = "My Big Level";
  WS_System::GetInstance()->GetWorldInfo().m_WorldUserDesc = "Sand and sea";
  wetest::BoxAnswerer boxes(QMessageBox::Yes);
  std::vector<int> stages;
  std::vector<QImage> pictures;
  const bool bOpened = wetest::AnswerDialog<WE_UGCPublishDialog>(
      [this] { Publish()->trigger(); },
      [&](WE_UGCPublishDialog& d) {
        EXPECT_EQ(m_pWindow->GetPublishDialog(), &d);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Publish to Steam Workshop"));
        EXPECT_EQ(d.GetTitleField()->text(), QStringLiteral("My Big Level"));
        EXPECT_EQ(d.GetDescriptionField()->toPlainText(), QStringLiteral("Sand and sea"));
        ASSERT_EQ(d.GetComboBox()->count(), 1);
        EXPECT_EQ(d.GetComboBox()->itemText(0), QStringLiteral("No, publish as new content"));
        EXPECT_EQ(OkText(d), QStringLiteral("Publish"));
        wetest::ExpectLikeGolden(d.grab().toImage().convertToFormat(QImage::Format_RGB32),
                                 "PublishDialogIdle");

        // The checks, in their order; each leaves the dialog idle.
        d.GetTitleField()->clear();
        ClickOk(d);
        d.GetTitleField()->setText(QStringLiteral("My Big Level"));
        ClickOk(d);
        d.GetAgreementBox()->setChecked(true);
        ClickOk(d);
        d.GetTitleField()->setText(QStringLiteral("My \"Big\" Level"));
        d.GetPreviewField()->setText(QStringLiteral("/x/y.png"));
        ClickOk(d);
        d.GetTitleField()->setText(QStringLiteral("My Big Level"));
        d.GetDescriptionField()->setPlainText(QStringLiteral("a\";Type = \"GraveStone"));
        ClickOk(d);
        d.GetDescriptionField()->setPlainText(QStringLiteral("Sand and sea"));
        const std::string quotes = "The title and the description may not contain double quotes (\").";
        EXPECT_EQ(boxes.Texts(),
                  (std::vector<std::string>{
                      "You must specify a title for your level.",
                      "You must agree to the Steam subscriber agreement before you can continue.",
                      "You must specify a preview image for your level.", quotes, quotes}));
        EXPECT_EQ(d.GetStage(), WE_UGCPublishDialog::kIdle);
        EXPECT_FALSE(fs::exists(Workspace() / "Landscape.bkw"));

        // The agreement's page, and the snapshot preview: this session has
        // no engine renderer, so the view has no water front target to read
        // the picture from; the capture saves nothing and the dialog says
        // so, the field staying empty. (The program's own publish session
        // takes the real snapshot.)
        d.GetViewAgreementButton()->click();
        d.GetPreviewField()->clear();
        d.GetScreenshotButton()->click();
        const fs::path preview = Workspace() / "Preview.png";
        EXPECT_FALSE(fs::exists(preview));
        EXPECT_TRUE(d.GetPreviewField()->text().isEmpty());
        const std::string strFailed = boxes.Texts().empty() ? std::string() : boxes.Texts().back();
        EXPECT_EQ(strFailed.rfind("Failed to save preview image: ", 0), 0u) << strFailed;
        EXPECT_EQ(fs::path(strFailed.substr(strFailed.find(": ") + 2)).filename(), "Preview.png")
            << strFailed;
        // A picture of the user's own stands for it.
        QImage own(64, 32, QImage::Format_RGB32);
        own.fill(Qt::darkGreen);
        EXPECT_TRUE(own.save(QString::fromStdString(preview.string())));
        d.GetPreviewField()->setText(QString::fromStdString(fs::canonical(preview).string()));

        // The island has no land: the bake starts, then fails.
        ClickOk(d);
        RunPublish(d, stages, pictures);
      });
  ASSERT_TRUE(bOpened);
  EXPECT_EQ(stages, (std::vector<int>{WE_UGCPublishDialog::kBakingWorld}));
  EXPECT_EQ(m_StageTexts, (std::vector<std::string>{"Baking..."}));
  ASSERT_EQ(pictures.size(), 1u);
  wetest::ExpectLikeGolden(pictures[0], "PublishDialogBaking");
  // The window's word on the land, none of the dialog's own; nothing was published.
  EXPECT_EQ(boxes.Texts().back(), "There must be at least some land within the world bounds!");
  EXPECT_EQ(m_pWindow->GetPublishDialog(), nullptr);
  EXPECT_EQ(m_pStore->CountCalls("FileShare MyBigLevel.ugc"), 0u);
  EXPECT_TRUE(m_pStore->Cloud.empty());
  EXPECT_EQ(m_Pages, std::vector<std::string>{"https://store.steampowered.com/subscriber_agreement/"});
}

TEST_F(WE_UGCPublishDialogTest, TheComboKeepsNewContentAndNamesComeFromTheFields) {
  ASSERT_NE(m_pStore, nullptr);
  AddStoreItems(2);
  const bool bOpened = wetest::AnswerDialog<WE_UGCPublishDialog>(
      [this] { Publish()->trigger(); },
      [&](WE_UGCPublishDialog& d) {
        ASSERT_EQ(d.GetComboBox()->count(), 3);
        EXPECT_EQ(d.GetComboBox()->itemText(2), QStringLiteral("Item 1002"));
        EXPECT_EQ(d.GetComboBox()->itemData(2).toULongLong(), 1002u);
        d.GetTitleField()->setText(QStringLiteral("Typed"));
        d.GetDescriptionField()->setPlainText(QStringLiteral("Typed text"));
        d.GetPreviewField()->setText(QStringLiteral("C:\\shots\\Typed.png"));
        d.GetPrivateButton()->setChecked(true);
        d.ComboBoxIndexChanged(1);
        EXPECT_EQ(d.GetTitleField()->text(), QStringLiteral("Item 1001"));
        EXPECT_TRUE(d.GetPreviewField()->text().isEmpty());
        EXPECT_TRUE(d.GetPublicButton()->isChecked());
        d.ComboBoxIndexChanged(2);  // between items nothing is kept
        d.ComboBoxIndexChanged(0);
        EXPECT_EQ(d.GetTitleField()->text(), QStringLiteral("Typed"));
        EXPECT_EQ(d.GetDescriptionField()->toPlainText(), QStringLiteral("Typed text"));
        EXPECT_EQ(d.GetPreviewField()->text(), QStringLiteral("C:\\shots\\Typed.png"));
        EXPECT_TRUE(d.GetPrivateButton()->isChecked());
        EXPECT_FALSE(d.GetPublicButton()->isChecked());

        d.ChoosePreviewFile(QStringLiteral("/shots/Picture.jpg"));
        EXPECT_EQ(d.GetPreviewField()->text(), QStringLiteral("C:\\shots\\Typed.png"));
        d.ChoosePreviewFile(QStringLiteral("/shots/Picture.PNG"));
        EXPECT_EQ(d.GetPreviewField()->text(), QStringLiteral("/shots/Picture.PNG"));
        d.reject();
      });
  EXPECT_TRUE(bOpened);
  EXPECT_EQ(WE_UGCPublishDialog::PreviewFileNameOf(QStringLiteral("C:\\shots\\Typed.png")),
            WE_UGCPublishDialog::PreviewFileNameOf(QStringLiteral("C:/shots/Typed.png")));
  EXPECT_EQ(WE_UGCPublishDialog::PreviewFileNameOf(QStringLiteral("a/b\\Typed.png")),
            QStringLiteral("Typed.png"));
  EXPECT_EQ(WE_UGCPublishDialog::PreviewFileNameOf(QStringLiteral("Typed.png")), QStringLiteral("Typed.png"));
  EXPECT_EQ(WE_UGCManager::SafeAssetName("My Big Level"), "MyBigLevel");
}

TEST_F(WE_UGCPublishDialogTest, ACancelledUpdateBakesNothingAndABakeEndWithoutDialogIsDropped) {
  ASSERT_NE(m_pStore, nullptr);
  AddStoreItems(1);
  wetest::BoxAnswerer boxes(QMessageBox::No);
  const bool bOpened = wetest::AnswerDialog<WE_UGCPublishDialog>(
      [this] { Publish()->trigger(); },
      [&](WE_UGCPublishDialog& d) {
        d.GetComboBox()->setCurrentIndex(1);
        d.ComboBoxIndexChanged(1);
        d.GetAgreementBox()->setChecked(true);
        d.GetPreviewField()->setText(QStringLiteral("/x/Preview.png"));
        ClickOk(d);
        EXPECT_EQ(d.GetStage(), WE_UGCPublishDialog::kIdle);
        d.reject();
      });
  EXPECT_TRUE(bOpened);
  EXPECT_TRUE(boxes.Saw("Update of Steam Workshop content cancelled."));
  EXPECT_FALSE(fs::exists(Workspace() / "Landscape.bkw"));
  // No dialog registered: the bake's end reaches nobody.
  WE_UGCPublishDialog::OnPublishBakeFinished(m_pWindow.get(), XString("Landscape"), true);
  WE_UGCPublishDialog::OnPublishBakeFinished(nullptr, XString("Landscape"), true);
}

TEST_F(WE_UGCPublishDialogTest, WithoutTheStoreTheCommandSaysSoAndOpensNothing) {
  ASSERT_NE(m_pStore, nullptr);
  EXPECT_TRUE(m_Editor.GetUGCManager()->IsReady());
  // The store goes away after the start: the manager follows it.
  m_pStore->bRunning = false;
  QTest::qWait(20);
  EXPECT_FALSE(m_Editor.GetUGCManager()->IsReady());
  wetest::BoxAnswerer boxes;
  bool bDialog = false;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    bDialog |= dynamic_cast<WE_UGCPublishDialog*>(QApplication::activeModalWidget()) != nullptr;
  });
  look.start(2);
  Publish()->trigger();
  EXPECT_FALSE(bDialog);
  EXPECT_EQ(boxes.Texts(),
            std::vector<std::string>{
                "Could not find Steam. Please make sure that it is running and restart the application."});
}

}  // namespace
