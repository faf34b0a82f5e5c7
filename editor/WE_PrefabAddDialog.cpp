/*
 * Builds the form for a new prefab, fills its theme and type lists, and carries out the save on
 * Apply. Apply checks the input from top to bottom and stops at the first failure, then writes the
 * prefab, looks it up again as proof that it was registered, saves the resource list and selects
 * the new entry in the resource pane. Its result decides the dialog's fate: false keeps it open
 * with the input, true lets it close. Checks that can refuse without side effects come before the
 * prefab is written.
 */
#include "editor/WE_PrefabAddDialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <string>

#include "common/worldsystem/WSRM_Resource.h"
#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WSRM_Theme.h"
#include "common/worldsystem/WSRM_ThemeManager.h"
#include "common/worldsystem/WS_System.h"
#include "editor/WE_BaseTreeView.h"
#include "editor/WE_EditorWindow.h"
#include "editor/WE_PaneHost.h"
#include "editor/WE_ResourceTreeView.h"
#include "editor/WE_WorkspacePaths.h"
#include "qeb/xbase/QebAssert.h"
#include "shell/QtShell_Logging.h"

namespace {

constexpr const char* kPrefabApplySource = "WE_PrefabAddDialog::Apply";

QString TrPrefab(const char* pszText) { return QCoreApplication::translate("WE_PrefabAddDialog", pszText); }

struct PrefabType {
  // The untranslated text, which Populate passes through TrPrefab when it fills the list.
  const char* pszName;
  uint16_t uType;
};

const PrefabType kTypes[] = {
    {"Texture", RM_TYPE_TEXTURE},           {"Land", RM_TYPE_PREFAB_LAND},
    {"Sub Land", RM_TYPE_PREFAB_SUBLAND},   {"Dressing", RM_TYPE_PREFAB_DRESSING},
    {"Decal", RM_TYPE_PREFAB_DECAL},        {"Layer", RM_TYPE_PREFAB_LAYER},
    {"Buildings", RM_TYPE_PREFAB_BUILDING}, {"World Seed", RM_TYPE_PREFAB_WORLDSEED},
    {"Conglomerates", RM_TYPE_PREFAB_CONGLOMERATE},
};

}  // namespace

WE_PrefabAddDialog::WE_PrefabAddDialog(QWidget* pParent) : WE_BaseDialog(pParent) {
  // Populate fills the combo boxes that SetupUi creates, so the order matters. Called from the
  // constructor, the virtual Populate is the one of this class.
  SetupUi();
  Populate();
}

void WE_PrefabAddDialog::SetupUi() {
  if (objectName().isEmpty()) setObjectName(QStringLiteral("WE_PrefabAddDialog"));
  resize(571, 283);
  setModal(true);
  gridLayout = WE_WorkspacePaths::MakeFormGrid(this, QRect(20, 20, 541, 191));
  // The inputs below are created as children of this widget, so it has to be known before the
  // first row is made.
  gridLayoutWidget = gridLayout->parentWidget();
  auto label = [this](const char* pszObject, const char* pszText, int iRow) {
    return WE_WorkspacePaths::AddFormLabel(*gridLayout, "WE_PrefabAddDialog", pszObject, pszText, iRow);
  };
  // Each row: its label, then its input in the second column.
  auto input = [this](auto* pInput, const char* pszObject, int iRow) {
    pInput->setObjectName(QString::fromLatin1(pszObject));
    gridLayout->addWidget(pInput, iRow, 1);
    return pInput;
  };
  lblName = label("lblName", "Name", 1);
  inputName = input(new QLineEdit(gridLayoutWidget), "inputName", 1);
  lblDescription = label("lblDescription", "Description", 2);
  inputDescription = input(new QPlainTextEdit(gridLayoutWidget), "inputDescription", 2);
  // Tab leaves the description for the theme list instead of typing a tab character into the text.
  inputDescription->setTabChangesFocus(true);
  lblTheme = label("lblTheme", "Theme", 3);
  inputTheme = input(new QComboBox(gridLayoutWidget), "inputTheme", 3);
  lblType = label("lblType", "Prefab Type", 4);
  inputType = input(new QComboBox(gridLayoutWidget), "inputType", 4);
  buttonBox = WE_WorkspacePaths::MakeOkCancelBox(*this, QRect(10, 230, 551, 32));
  setWindowTitle(TrPrefab("Add Prefab"));
  setTabOrder(inputName, inputDescription);
  setTabOrder(inputDescription, inputTheme);
  setTabOrder(inputTheme, inputType);
  // Connects by object name, so it has to come after the widgets have been named.
  QMetaObject::connectSlotsByName(this);
}

void WE_PrefabAddDialog::Populate() {
  WE_WorkspacePaths::FillThemes(*inputTheme, "WE_PrefabAddDialog");
  // Cleared first so that a second call does not list the types twice.
  inputType->clear();
  // This row carries no data, and that is how Apply recognises that no type was chosen.
  inputType->addItem(TrPrefab("Unknown Type"));
  for (const PrefabType& type : kTypes)
    inputType->addItem(QIcon(), TrPrefab(type.pszName),
                       QVariant(static_cast<uint>(XIDFull(type.uType, 0).ToU32())));
}

bool WE_PrefabAddDialog::IsUsableName(const QString& name) {
  if (name.isEmpty()) return false;
  // The ".." test looks anywhere in the name: "rock.old" passes while "rock..old" is refused.
  if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QLatin1String("..")) ||
      name.contains(QLatin1Char(':')))
    return false;
  // Catches characters such as a line break or a tab, which pasted or preset text could bring in.
  for (const QChar c : name)
    if (c.category() == QChar::Other_Control) return false;
  return true;
}

bool WE_PrefabAddDialog::Refuse(const QString& text) { return WE_WorkspacePaths::Refuse(this, text); }

bool WE_PrefabAddDialog::Apply() {
  WS_System* pWorld = WS_System::PeekInstance();
  WSRM_System* pResources = WSRM_System::PeekInstance();
  QEB_ASSERT(pWorld && pResources && "pWorldSystem && pResSystem");
  // Without both systems nothing can be saved, whatever the input, so the dialog is let go instead
  // of being kept open.
  if (!pWorld || !pResources) return true;
  QtShell_Logging* pLog = QtShell_Logging::GetInstance();

  // The name becomes a file name: one that could leave its folder or that
  // no file system takes is no name at all.
  const QString name = inputName->text();
  if (!IsUsableName(name)) return Refuse(TrPrefab("You have not defined a name for the prefab - Required!"));
  const QString description = inputDescription->toPlainText();
  if (description.isEmpty())
    return Refuse(TrPrefab("You have not defined a description for the prefab - Required!"));
  // Validity is tested on the variant and not on the number, because an absent value would also
  // convert to 0 and look like an ID.
  const QVariant themeData = inputTheme->currentData(Qt::UserRole);
  if (!themeData.isValid()) return Refuse(TrPrefab("You have not defined the Theme - Required!"));
  const uint32_t uThemeID = themeData.toUInt();
  const QVariant typeData = inputType->currentData(Qt::UserRole);
  if (!typeData.isValid()) return Refuse(TrPrefab("You have not defined the Prefab Type - Required!"));
  // Populate stored a full ID with index 0; the type is its upper half, so data of 0x00120000
  // gives type 0x0012.
  const auto uType = static_cast<uint16_t>(typeData.toUInt() >> 16);

  const QByteArray utf8Name = name.toUtf8();
  std::string strFull, strRelative;
  // Yields both forms of the file name: the full one is for messages and the check below, the
  // relative one is the key for looking up the resource. Only the low 16 bits of the theme ID go
  // in, while SavePrefab gets the whole ID.
  pResources->BuildPrefabFileName(utf8Name.constData(), uType, uThemeID & 0xFFFFu, strFull, strRelative);
  if (strFull.empty()) return Refuse(TrPrefab("Problem saving prefab --> Unable to create filename!"));
  // Must precede SavePrefab: afterwards the new prefab itself would be found under this name. The
  // type takes part in the lookup.
  if (pResources->FindResourceByName(strRelative.c_str(), uType))
    return Refuse(TrPrefab("Resource [%1] Already Exists!").arg(QString::fromLocal8Bit(strFull.c_str())));

  const QString listPath = WE_ResourceTreeView::ResourceListPath();
  // Asked before the prefab is written, so cancelling here leaves nothing behind. Retry returns to
  // the open dialog, and the next OK runs the checks again from the start; cancel closes it
  // without saving.
  switch (WE_WorkspacePaths::AskWhileReadOnly(*this, "WE_PrefabAddDialog", WE_WorkspacePaths::kResourceList,
                                              "The resources file [%1] is not writable.")) {
    case WE_WorkspacePaths::FileAnswer::kRetry: return false;
    case WE_WorkspacePaths::FileAnswer::kCancel: return true;
    case WE_WorkspacePaths::FileAnswer::kWritable: break;
  }
  if (!pWorld->SavePrefab(name.toLocal8Bit().constData(), description.toLocal8Bit().constData(), uType,
                          static_cast<int32_t>(uThemeID), XID()))
    return Refuse(TrPrefab("Problem saving prefab --> Not Saved!"));
  // The same lookup that had to fail above must now succeed; it also supplies the ID to select at
  // the end.
  WSRM_Resource* pPrefab = pResources->FindResourceByName(strRelative.c_str(), uType);
  if (!pPrefab) return Refuse(TrPrefab("Failed to create the prefab resource!"));
  pLog->Log20(kPrefabApplySource, "Prefab with name \"%s\" successully created in system.",
              utf8Name.constData());

  const QByteArray listText = WE_ResourceTreeView::ResourceListPath().toLocal8Bit();
  if (pResources->SaveResourceList(WE_WorkspacePaths::kResourceList)) {
    pLog->Log20(kPrefabApplySource, "Success! List saved to: %s", listText.constData());
  } else {
    pLog->Log30(kPrefabApplySource, "Saved resource to memory but FAILED to save resources file [%s]",
                listText.constData());
    // The result is ignored on purpose: the prefab already exists, so keeping the dialog open
    // would only lead the next OK to the "Already Exists" refusal. The user is warned and the new
    // prefab is still selected.
    Refuse(TrPrefab("Failed to save the resources file [%1]!").arg(listPath));
  }
  auto* pWindow = qobject_cast<WE_EditorWindow*>(WE_PaneHost::GetDialogEditorWindow(this));
  // Without an editor window or a resource view only the selection is skipped; the prefab is saved
  // by then.
  if (auto* pResourceView = pWindow ? qobject_cast<WE_BaseTreeView*>(pWindow->GetResourceView()) : nullptr) {
    const QList<XIDFull> ids{pPrefab->GetID()};
    pResourceView->Prime(&ids);
  }
  return true;
}
