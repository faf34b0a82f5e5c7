// The dialog through which the world loaded in the editor is published to
// the store's workshop, as a new item or as an update of one the user
// published before: it checks the title, the agreement to the subscriber
// agreement and the preview, has the editor window bake the world into the
// workspace, has the workshop manager pack and upload it, and reports the
// store's answer. While it bakes, packs or uploads every control is
// disabled and neither Escape nor the close button closes it.
#pragma once

#include <QString>
#include <functional>
#include <string>

#include "editor/UGCPublishRequest.h"
#include "editor/WE_BaseDialog.h"
#include "qeb/xbase/XString.h"

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class WE_EditorWindow;
class WE_UGCManager;

class WE_UGCPublishDialog : public WE_BaseDialog {
  Q_OBJECT

 public:
  enum Stage { kIdle = 0, kBakingWorld = 1, kPackaging = 2, kUploading = 3 };
  static constexpr const char* kSubscriberAgreementSetting = "ZARNS_STORE_SITE_URL";

  // The window bakes the world and registers the dialog; the manager
  // packs and publishes. Either may be null (the dialog then refuses).
  WE_UGCPublishDialog(WE_EditorWindow* pWindow, WE_UGCManager* pManager, QWidget* pParent = nullptr);

  // The bake's end, as the editor window reports it: reaches the dialog
  // the window has registered, and does nothing without one.
  static void OnPublishBakeFinished(WE_EditorWindow* pWindow, XString name, bool bOk);
  // The subscriber agreement's page: the store's site (setting, https
  // only) and "/subscriber_agreement/".
  static std::string SubscriberAgreementURL();
  // The preview's cloud name: the path's last part after a slash or a
  // backslash, whichever comes later.
  static QString PreviewFileNameOf(const QString& path);
  // Where the game's store application id comes from (setting
  // ZARNS_STORE_APP_ID, decimal; 0 without it).
  static uint32_t ConsumerAppId();

  int GetStage() const { return m_stage; }
  const QString& GetAssetName() const { return m_AssetName; }
  // What the browse button does with the chosen file: taken only when it
  // ends in ".png", in any case.
  void ChoosePreviewFile(const QString& path);

  QComboBox* GetComboBox() const { return updateExistingComboBox; }
  QLineEdit* GetTitleField() const { return levelTitleField; }
  QPlainTextEdit* GetDescriptionField() const { return levelDescField; }
  QLineEdit* GetPreviewField() const { return previewImageField; }
  QPushButton* GetScreenshotButton() const { return screenshotButton; }
  QRadioButton* GetPublicButton() const { return visPublicRadioButton; }
  QRadioButton* GetFriendsButton() const { return visFriendsRadioButton; }
  QRadioButton* GetPrivateButton() const { return visPrivateRadioButton; }
  QCheckBox* GetAgreementBox() const { return tosCheckBox; }
  QPushButton* GetViewAgreementButton() const { return viewTosButton; }
  QDialogButtonBox* GetButtonBox() const { return buttonBox; }
  QWidget* GetProgressContainer() const { return progressBarContainer; }

 public slots:
  void reject() override;
  void BrowsePreviewFile();
  void GeneratePreviewFile();
  void ViewSubscriberAgreement();
  void ComboBoxIndexChanged(int newIndex);

 protected:
  void Populate() override;
  bool Apply() override;

 private:
  bool AttemptPublish();
  void SetStage(int iStage);
  QString GetWorkspacePath();
  void OnBakeComplete(XString name);
  bool BuildAssets();
  void FillPublishRequest(Workshop::UGCPublishRequest& request);
  void PublishAssets();
  void PublishAssets(int iExistingItem);
  // The item entry k of the combo stands for (by its published file id).
  int ItemIndexOfEntry(int iEntry) const;
  int CheckedVisibility() const;
  void CheckVisibility(int iVisibility);
  bool Warn(const QString& text);
  void Critical(const QString& text);

  WE_EditorWindow* m_pWindow;
  WE_UGCManager* m_pManager;

  QLabel* updateExistingLabel = nullptr;
  QComboBox* updateExistingComboBox = nullptr;
  QLabel* levelTitleLabel = nullptr;
  QLineEdit* levelTitleField = nullptr;
  QLabel* levelDescLabel = nullptr;
  QPlainTextEdit* levelDescField = nullptr;
  QLabel* previewImageLabel = nullptr;
  QLineEdit* previewImageField = nullptr;
  QPushButton* screenshotButton = nullptr;
  QPushButton* browsePreviewButton = nullptr;
  QLabel* visLabel = nullptr;
  QRadioButton* visPublicRadioButton = nullptr;
  QRadioButton* visFriendsRadioButton = nullptr;
  QRadioButton* visPrivateRadioButton = nullptr;
  QCheckBox* tosCheckBox = nullptr;
  QPushButton* viewTosButton = nullptr;
  QWidget* progressBarContainer = nullptr;
  QDialogButtonBox* buttonBox = nullptr;

  QString m_AssetName;
  QString m_BakedLevelPath;
  int m_stage = kIdle;
  int m_iCurrentComboIndex = 0;
  int m_iExistingItemIndex = -1;
  QString m_NewTitle;
  QString m_NewDescription;
  QString m_NewPreviewPath;
  int m_eNewVisibility = Workshop::UGCPublishRequest::kVisibilityPublic;
};
