/*
 * Lets the user pick a new parent for one scene node and moves the node under it. The constructor
 * copies the node's ID, builds the widgets and fills the list; Apply reads the chosen entry back
 * and does the move. Between those steps the dialog keeps IDs and no node pointers, so Apply looks
 * both nodes up again and checks that they are still the same ones.
 */
#include "editor/WE_NodeParentDialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QMetaObject>
#include <QVariant>

#include "common/worldsystem/WS_SGNodeBase.h"
#include "common/worldsystem/WS_SceneGraph.h"
#include "common/worldsystem/WS_System.h"
#include "editor/WE_EditorWindow.h"
#include "editor/WE_PaneHost.h"
#include "editor/WE_PropertiesView.h"
#include "qeb/xbase/QebAssert.h"
#include "shell/QtShell_Logging.h"

namespace {

constexpr const char* kParentApplySource = "WE_NodeParentDialog::Apply";

// The class declares no Q_OBJECT, so tr() would search under a base class's context; naming the
// context here keeps the dialog's texts under its own.
QString TrParent(const char* pszText) { return QCoreApplication::translate("WE_NodeParentDialog", pszText); }

// Whether the node or one of its ancestors has the id.
bool IsOrDescendsFrom(const WS_SGNodeBase* pNode, XIDFull id) {
  // The walk starts at the node itself, so a node matches its own ID. With A above B above C, C
  // matches B at the second step, while A runs into its null parent and does not match.
  for (const WS_SGNodeBase* p = pNode; p; p = p->GetParent())
    if (p->GetID().ToU32() == id.ToU32()) return true;
  return false;
}

}  // namespace

WE_NodeParentDialog::WE_NodeParentDialog(QWidget* pParent, const XIDFull* pNodeID) : WE_BaseDialog(pParent) {
  QEB_ASSERT(pNodeID != NULL);
  // The copy must exist before Populate, which reads it, and SetupUi must run before Populate too,
  // as it creates the combo box. A null pointer yields a default ID.
  m_pNodeID = std::make_unique<XIDFull>(pNodeID ? *pNodeID : XIDFull());
  SetupUi();
  Populate();
}

WE_NodeParentDialog::~WE_NodeParentDialog() = default;

void WE_NodeParentDialog::SetupUi() {
  if (objectName().isEmpty()) setObjectName(QStringLiteral("WE_NodeParentDialog"));
  resize(571, 109);
  setMinimumSize(571, 100);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHorizontalStretch(0);
  policy.setVerticalStretch(0);
  setSizePolicy(policy);
  setModal(true);
  inputParentNode = new QComboBox(this);
  inputParentNode->setObjectName(QStringLiteral("inputParentNode"));
  inputParentNode->setGeometry(20, 30, 531, 21);
  inputParentNode->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  buttonBox = new QDialogButtonBox(this);
  buttonBox->setObjectName(QStringLiteral("buttonBox"));
  buttonBox->setGeometry(0, 60, 551, 32);
  buttonBox->setOrientation(Qt::Horizontal);
  buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  setWindowTitle(TrParent("Change Node Parent"));
  QObject::connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
  QObject::connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
  setTabOrder(inputParentNode, buttonBox);
  QMetaObject::connectSlotsByName(this);
}

void WE_NodeParentDialog::Populate() {
  inputParentNode->clear();
  WS_SceneGraph* pGraph = WE_PaneHost::GetCurrentSceneGraph();
  QEB_ASSERT(pGraph != NULL && "pSceneGraph != NULL");
  if (!pGraph) return;
  const WS_SGNodeBase* pNode = pGraph->FindNode(m_pNodeID->GetIndex());
  QEB_ASSERT(pNode != NULL && "pNode != NULL");
  const WS_SGNodeBase* pCurrentParent = pNode ? pNode->GetParent() : nullptr;
  // The blank first row carries no data, which is how Apply tells that nothing was picked. It
  // stays selected when the node has no parent.
  inputParentNode->addItem(QString());
  int iCurrent = 0;
  const uint32_t uHighest = pGraph->GetHighestIndex();
  for (uint32_t uSlot = 0; uSlot <= uHighest; ++uSlot) {
    const WS_SGNodeBase* pCandidate = pGraph->FindNode(uSlot);
    // Empty slots are skipped, and so are the node and its descendants: hanging the node under one
    // of them would close a loop in the tree.
    if (!pCandidate || IsOrDescendsFrom(pCandidate, *m_pNodeID)) continue;
    // The ID travels with the entry, since names may repeat and could not identify the node.
    inputParentNode->addItem(QString::fromLocal8Bit(pCandidate->GetName()),
                             QVariant(static_cast<uint>(pCandidate->GetID().ToU32())));
    // The entry was just appended, so its row is count() - 1: after the blank row and one earlier
    // candidate that is row 2.
    if (pCandidate == pCurrentParent) iCurrent = inputParentNode->count() - 1;
  }
  inputParentNode->setCurrentIndex(iCurrent);
}

// Returns false only when no parent was picked; a missing graph or a vanished node is logged and
// still returns true.
bool WE_NodeParentDialog::Apply() {
  QtShell_Logging* pLog = QtShell_Logging::GetInstance();
  WS_SceneGraph* pGraph = WE_PaneHost::GetCurrentSceneGraph();
  if (!pGraph) {
    pLog->Log40(kParentApplySource, "ERROR getting scene graph!");
    return true;
  }
  const QVariant data = inputParentNode->currentData(Qt::UserRole);
  if (!data.isValid()) {
    QMessageBox box(QMessageBox::Warning, QString(),
                    TrParent("You must specify a node to update the parent!"), QMessageBox::Ok, this);
    box.exec();
    return false;
  }
  const XIDFull parentID = XIDFull::FromU32(data.toUInt());
  const QByteArray entryText = inputParentNode->currentText().toLocal8Bit();
  WS_SGNodeBase* pParent = pGraph->FindNode(parentID.GetIndex());
  WS_SGNodeBase* pNode = pGraph->FindNode(m_pNodeID->GetIndex());
  // FindNode goes by slot index alone, so the full ID is compared as well: the slot may hold a
  // different node by now.
  if (!pParent || pParent->GetID().ToU32() != parentID.ToU32()) {
    pLog->Log40(kParentApplySource, "FAILED to get selected parent node with ID %d and name \"%s\"!",
                static_cast<int>(parentID.ToU32()), entryText.constData());
    return true;
  }
  if (!pNode || pNode->GetID().ToU32() != m_pNodeID->ToU32()) {
    pLog->Log40(kParentApplySource, "FAILED to get selected child node with ID %d!",
                static_cast<int>(m_pNodeID->ToU32()));
    return true;
  }
  // Placement kept in world terms both times.
  pNode->SetParent(nullptr, false);
  pNode->SetParent(pParent, false);
  pLog->Log20(kParentApplySource, "Set node %d to have new parent %d (name \"%s\")",
              static_cast<int>(m_pNodeID->ToU32()), static_cast<int>(parentID.ToU32()),
              entryText.constData());
  // The saved world changes with the parent: it is an edit like any other,
  // one undo step.
  QWidget* pWindow = WE_PaneHost::GetDialogEditorWindow(this);
  WE_PaneHost::MarkWorldChanged(pWindow);
  const bool bPrimed = WE_PaneHost::PrimeSceneView(pWindow);
  QEB_ASSERT(bPrimed && "pSceneView != NULL");
  auto* pEditor = qobject_cast<WE_EditorWindow*>(pWindow);
  auto* pProperties = pEditor ? qobject_cast<WE_PropertiesView*>(pEditor->GetPropertiesView()) : nullptr;
  QEB_ASSERT(pProperties != NULL && "pPropsView != NULL");
  if (pProperties) pProperties->ShowProperties(pNode);
  return true;
}
