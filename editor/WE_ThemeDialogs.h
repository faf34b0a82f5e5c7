// The themes of the world resource manager in the user's hands. "Theme
// Manager" lists the themes, adds, edits (button or double click) and
// deletes them (without asking), and on OK or the window's close button
// writes every theme to "wsthemes.thm"; Escape closes it without writing.
// "Add Theme" / "Edit Theme" edits one theme's fields and can copy the
// world's environment into it. Changes reach the themes in memory at once;
// only the manager writes the file, whole or not at all.
#pragma once

#include <memory>
#include <string>

#include "common/eventsystem/XID.h"
#include "editor/WE_BaseDialog.h"

class QCloseEvent;
class QDialogButtonBox;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

class WE_ThemeDetailsDialog : public WE_BaseDialog {
  Q_OBJECT

 public:
  // pID: the theme to edit, or null for a new theme.
  WE_ThemeDetailsDialog(QWidget* pParent, const XIDFull* pID);
  ~WE_ThemeDetailsDialog() override;

  QLineEdit* GetNameInput() const { return inputName; }
  QPlainTextEdit* GetDescriptionInput() const { return inputDescription; }
  QLineEdit* GetSoilTextureInput() const { return inputSoilTexture; }
  QLineEdit* GetSongInput() const { return inputSong; }
  QLineEdit* GetSkyboxInput() const { return inputSkybox; }
  QLineEdit* GetWaterInput() const { return inputWater; }
  QLineEdit* GetBundleNameInput() const { return inputBundleName; }
  QSpinBox* GetRimInput(int i) const { return m_pRim[i]; }
  QPushButton* GetStoreButton() const { return storeEnvironmentInfoButton; }
  QDialogButtonBox* GetButtonBox() const { return buttonBox; }

  void Populate() override;
  bool Apply() override;

 public slots:
  void storeEnvironmentInfo();

 private:
  std::unique_ptr<XIDFull> m_pID;
  QGridLayout* gridLayout = nullptr;
  QLineEdit* inputName = nullptr;
  QPlainTextEdit* inputDescription = nullptr;
  QLineEdit* inputSoilTexture = nullptr;
  QLineEdit* inputSong = nullptr;
  QLineEdit* inputSkybox = nullptr;
  QLineEdit* inputWater = nullptr;
  QLineEdit* inputBundleName = nullptr;
  QSpinBox* inputRimCol_r = nullptr;
  QSpinBox* inputRimCol_g = nullptr;
  QSpinBox* inputRimCol_b = nullptr;
  QSpinBox* inputRimCol_a = nullptr;
  QSpinBox* m_pRim[4] = {};
  QPushButton* storeEnvironmentInfoButton = nullptr;
  QDialogButtonBox* buttonBox = nullptr;
};

class WE_ThemeManagerDialog : public WE_BaseDialog {
  Q_OBJECT

 public:
  explicit WE_ThemeManagerDialog(QWidget* pParent);

  QListWidget* GetList() const { return listThemes; }
  QPushButton* GetAddButton() const { return btnAddTheme; }
  QPushButton* GetDeleteButton() const { return btnDelTheme; }
  QPushButton* GetEditButton() const { return btnEditTheme; }
  QDialogButtonBox* GetButtonBox() const { return buttonBox; }

  void Populate() override;
  bool Apply() override;

  // Writes the theme file's text to the host file through a temporary file
  // of the same folder and a rename: the old file stays whole unless the new
  // one is complete. False when it could not.
  static bool WriteWhole(const std::string& strHostPath, const std::string& strText);

 public slots:
  void CreateTheme();
  void EditSelected();
  bool DeleteSelected();

 protected:
  void closeEvent(QCloseEvent* pEvent) override;

 private:
  // The id of the first selected entry; false (nothing written) when none
  // is selected.
  bool SelectedID(XIDFull& rID) const;

  QGroupBox* groupBox = nullptr;
  QListWidget* listThemes = nullptr;
  QPushButton* btnAddTheme = nullptr;
  QPushButton* btnDelTheme = nullptr;
  QPushButton* btnEditTheme = nullptr;
  QDialogButtonBox* buttonBox = nullptr;
};
