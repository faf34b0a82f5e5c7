// "Import Landscape Image": turns a picture file into the level's custom
// landscape. OK cuts the picture into the four quadrant textures of the
// fixed land prefab "shared/land/ImportedLandscape.lnd", writes them over
// the textures' files, has the textures read again and keeps one node of
// that prefab at the world's origin. Every failure says why and keeps the
// dialog open; the steps done before it stay done.
#pragma once

#include <QByteArray>
#include <QList>

#include "editor/WE_BaseDialog.h"

class QDialogButtonBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

class WE_ImportLandscapeDialog : public WE_BaseDialog {
  Q_OBJECT

 public:
  static constexpr const char* kPrefabName = "shared/land/ImportedLandscape.lnd";
  static constexpr const char* kNodeName = "ImportedLandscape";
  static constexpr const char* kLogSource = "ImportLandscape";

  explicit WE_ImportLandscapeDialog(QWidget* pParent);

  // The texture of a quadrant ("TL"): "shared/textures/ImportedLandscape_TL.png".
  static QString TextureName(const char* pszQuadrant);
  // "Images (*.png ...)" of the supported formats.
  QString BrowseFilter() const;
  const QList<QByteArray>& GetSupportedFormats() const { return m_supportedFormats; }

  QLineEdit* GetFileInput() const { return inputFile; }
  QPushButton* GetBrowseButton() const { return btnBrowseFile; }
  QDialogButtonBox* GetButtonBox() const { return buttonBox; }

  void Populate() override {}
  bool Apply() override;

 public slots:
  void OpenBrowseDialog();

 private:
  // Message A: a warning box without a title.
  bool FailA(const QString& text);
  // Message B: a "Warning" box.
  bool FailB(const QString& text);

  QList<QByteArray> m_supportedFormats;
  QWidget* gridLayoutWidget = nullptr;
  QGridLayout* gridLayout = nullptr;
  QLabel* lblFile = nullptr;
  QLineEdit* inputFile = nullptr;
  QPushButton* btnBrowseFile = nullptr;
  QDialogButtonBox* buttonBox = nullptr;
};
