// Where the world resource manager's folders lie on the host, and whether
// a file the user names lies inside one of them. Paths the user gives are
// made canonical (links followed, "." and ".." gone) before they are
// compared, and a folder holds a file only when the file's canonical path
// starts with the folder's canonical path and a separator: a folder whose
// name merely begins or contains the same letters holds nothing.
#pragma once

#include <QString>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

class QComboBox;
class QDialog;
class QDialogButtonBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QGridLayout;
class QLabel;
class QRect;
class WE_BaseDialog;
class WSRM_Theme;
class QWidget;

class WE_WorkspacePaths {
 public:
  // The host path of a path of the world resource manager ("root:/UIData/
  // themes/..." or the root text in front of it); empty when the storage
  // resolves it to none.
  static QString HostPathOf(const char* pszManagerPath);
  // The manager's path of a token ("[THEMES]"/"<THEMES>"), slashes forward
  // and ending in one; empty for an unknown token.
  static QString ManagerFolder(const char* pszGroup, const char* pszToken);
  // The canonical host path of a folder of the manager, without a trailing
  // separator; empty when it does not exist.
  static QString CanonicalFolder(const QString& managerFolder);
  // Whether the canonical file path lies inside the canonical folder (at
  // any depth). False for an empty folder or file.
  static bool IsInside(const QString& canonicalFile, const QString& canonicalFolder);

  // The theme an id names (its index half; the theme type in its type
  // half), or null.
  static WSRM_Theme* ThemeByID(uint32_t uID);
  // The theme drop-down of the add dialogs: "Unknown Theme" without a
  // value, "Shared" with 0, then every theme in index order with its id.
  static void FillThemes(QComboBox& combo, const char* pszContext);
  // The form grid of an add dialog: a holder widget at the geometry with
  // a grid of no margins ("gridLayoutWidget", "gridLayout").
  static QGridLayout* MakeFormGrid(QWidget* pDialog, const QRect& geometry);
  // The file row of a dialog's grid: "File", the path field "inputFile"
  // and the browse button "btnBrowseFile" ("...").
  static void AddFileRow(QGridLayout& grid, const char* pszContext, int iRow, QLabel*& rLabel, QLineEdit*& rInput,
                         QPushButton*& rBrowse);
  // The OK and Cancel box of an add dialog at the geometry ("buttonBox"),
  // accepted to the dialog's accept, rejected to its reject.
  static QDialogButtonBox* MakeOkCancelBox(QDialog& dialog, const QRect& geometry);
  // A label of the grid's first column, right-aligned and centred.
  static QLabel* AddFormLabel(QGridLayout& grid, const char* pszContext, const char* pszObject, const char* pszText,
                              int iRow);
  // Whether a file of the system folder may be written, asked while it may
  // not: "Retry?" with the text (its %1 the file's path), Retry the default.
  // Retry schedules the dialog's accept again.
  enum class FileAnswer { kWritable, kRetry, kCancel };
  // The system folder's resource list, which the add dialogs write again.
  static constexpr const char* kResourceList = "reslist.txt";
  static FileAnswer AskWhileReadOnly(WE_BaseDialog& dialog, const char* pszContext, const char* pszFileName,
                                     const char* pszText);
  // The form of the two manager dialogs (571 x 288, at least 571 x 228,
  // modal): a group box holding the list on the left, a column of the
  // named buttons on its right, an OK button box below (accepted to accept,
  // rejected to reject).
  struct ListForm {
    QGroupBox* pGroup = nullptr;
    QListWidget* pList = nullptr;
    std::vector<QPushButton*> buttons;
    QDialogButtonBox* pButtonBox = nullptr;
  };
  static ListForm MakeListForm(QDialog& dialog, const char* pszContext, const char* pszGroupTitle,
                               const char* pszListObject,
                               std::initializer_list<std::pair<const char*, const char*>> buttons);
  // A modal warning over the dialog; returns false, so that an Apply that
  // refuses its input can return it.
  static bool Refuse(QWidget* pDialog, const QString& text);
};
