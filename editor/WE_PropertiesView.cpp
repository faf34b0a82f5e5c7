/*
 * Shows the property sheets of one object and carries edits of their rows back to it.
 * ShowProperties clears the pane, remembers the object with its ID and domain, and lets the sheet
 * builders add rows and their write-back actions. A changed row arrives in itemChanged, which
 * checks that the object still exists, runs the row's action and lets AfterEdit update the window.
 * The object is not owned and may vanish between events, so the remembered pointer is compared
 * with what the owning system now holds before it is used. Button rows come from a fixed pool that
 * outlives the sheets.
 */
#include "editor/WE_PropertiesView.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "common/eventsystem/XIDBase.h"
#include "common/worldsystem/WSRM_Resource.h"
#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WS_SGNodeBase.h"
#include "common/worldsystem/WS_SceneGraph.h"
#include "common/worldsystem/WS_System.h"
#include "common/eventsystem/ES_EventBase.h"
#include "common/eventsystem/ES_EventSequence.h"
#include "common/eventsystem/ES_System.h"
#include "editor/WE_EditorWindow.h"
#include "editor/WE_EventSheets.h"
#include "editor/WE_NodeSheets.h"
#include "editor/WE_PaneHost.h"
#include "editor/WE_RandomGroupManager.h"
#include "editor/propertybrowser/QtBrowserItem.h"
#include "editor/propertybrowser/QtButtonProperty.h"
#include "editor/propertybrowser/QtVariantProperty.h"
#include "shell/QtShell_Logging.h"
#include "shell/QtSystem_GLView.h"

namespace {
// The pane while it builds: changes of its own rows are no edits.
struct BuildScope {
  // Keeps the earlier value, so a scope inside another restores true and the outer build stays
  // covered.
  explicit BuildScope(bool& rbBuilding) : m_rbBuilding(rbBuilding), m_bWas(rbBuilding) { m_rbBuilding = true; }
  ~BuildScope() { m_rbBuilding = m_bWas; }
  bool& m_rbBuilding;
  bool m_bWas;
};
}  // namespace

WE_PropertiesView::WE_PropertiesView(QWidget* pParent) : WE_PropertySheetView(pParent) {
  // Each pool manager holds one row, because ButtonPressed learns only which manager sent the
  // signal and has to get from there to the row.
  for (uint32_t i = 0; i < MAX_BUTTON_MANAGERS; ++i) {
    auto* pManager = new QtButtonPropertyManager(this);
    setFactoryForManager(pManager, &m_ButtonFactory);
    connect(pManager, &QtButtonPropertyManager::editRequested, this, &WE_PropertiesView::ButtonPressed);
    m_ButtonManagers[i] = pManager;
    m_ButtonProperties[i] = pManager->addButtonProperty(QStringLiteral("Select : "), QString());
  }
  Clear();
}

// The sheets go while the pool managers still exist; then the pool.
WE_PropertiesView::~WE_PropertiesView() {
  // The managers are children of this pane and would otherwise live until the QObject base deletes
  // them, after the button factory member is gone.
  Clear();
  for (QtButtonPropertyManager*& pManager : m_ButtonManagers) {
    delete pManager;
    pManager = nullptr;
  }
}

QString WE_PropertiesView::Tr(const char* pszText) {
  return QCoreApplication::translate("WE_PropertiesView", pszText);
}

uint32_t WE_PropertiesView::DomainOf(const XIDBase* pObject) {
  // Both null and an ID of type 0 give domain 0.
  if (!pObject || pObject->GetID().GetType() == 0) return 0;
  return pObject->GetID().GetTypeDomain();
}

void WE_PropertiesView::Clear() {
  // Reset before any row goes, so that itemChanged ignores changes reported while the sheet is
  // taken down.
  m_pObject = nullptr;
  m_ObjectID = XIDFull();
  m_uObjectDomain = 0;
  if (m_pParentProperty) {
    // The button manager behind the Parent row serves one node after another. Without this,
    // connections would pile up and one press would call the window's slot several times.
    disconnect(m_ParentConnection);
    m_pParentProperty = nullptr;
  }
  // The next sheet takes its button rows from the start of the pool again.
  m_uCurrentButtonManagerPoolIndex = 0;
  // The variant, drop-down and Parent rows go; the pool rows stay, out of
  // every sheet, for the next one.
  WE_PropertySheetView::Clear();
}

bool WE_PropertiesView::ShowProperties(XIDBase* pObject) {
  // Runs for null too, which makes ShowProperties(nullptr) the way to empty the pane.
  Clear();
  if (!pObject) return false;
  const BuildScope scope(m_bBuilding);
  m_pObject = pObject;
  m_ObjectID = pObject->GetID();
  m_uObjectDomain = DomainOf(pObject);
  // Added before the domain is examined, so an object without further sheets still shows this
  // group although the result is false.
  WE_NodeSheets::AddBaseInformation(*this, *pObject, m_uObjectDomain == kDomainNodes);
  switch (m_uObjectDomain) {
    case kDomainNodes:
      if (auto* pNode = dynamic_cast<WS_SGNodeBase*>(pObject)) {
        QWidget* pWindow = WE_PaneHost::GetEditorWindow(this);
        m_pParentProperty = WE_NodeSheets::AddNodeSheets(*this, *pNode, m_ButtonManager, pWindow != nullptr);
        if (m_pParentProperty) {
          // Connected by name because pWindow is known here only as a QWidget, which does not
          // declare ChooseNodeParent.
          m_ParentConnection = connect(&m_ButtonManager, SIGNAL(editRequested()), pWindow, SLOT(ChooseNodeParent()));
        }
        return true;
      }
      return false;
    case kDomainResources:
      if (auto* pResource = dynamic_cast<WSRM_Resource*>(pObject)) return WE_NodeSheets::AddResourceDetails(*this, *pResource);
      return false;
    case kDomainEvents:
      return WE_EventSheets::AddProperties(*this, *pObject);
    default:
      return false;
  }
}

void WE_PropertiesView::RefreshObject(XIDBase* pObject) {
  // An object that is not on show is ignored, so callers need not check first.
  if (pObject && pObject == m_pObject) ShowProperties(pObject);
}

void WE_PropertiesView::ForgetObject(const XIDBase* pObject) {
  // Only the pointer is compared and nothing is read through it, on this path or in the clearing
  // that follows.
  if (pObject && pObject == m_pObject) ShowProperties(nullptr);
}

// The object when it is one of the event system's sequences or one of their
// events, else null.
const void* WE_PropertiesView::FindEventObject(const XIDBase* pObject) {
  // Walks the system's own live objects and compares addresses, so pObject may already be deleted;
  // it is not dereferenced.
  const ES_System* pEvents = ES_System::PeekInstance();
  if (!pEvents || !pObject) return nullptr;
  for (uint32_t i = 0; i < pEvents->GetSequenceCount(); ++i) {
    const ES_EventSequence* pSequence = pEvents->GetSequence(i);
    if (pSequence == pObject) return pObject;
    for (uint32_t j = 0; j < pSequence->GetEventCount(); ++j)
      if (pSequence->GetEvent(j) == pObject) return pObject;
  }
  return nullptr;
}

bool WE_PropertiesView::IsShownObjectAlive() {
  if (!m_pObject) return false;
  // Starts as the shown object, so a domain without a lookup below counts as alive.
  const void* pFound = m_pObject;
  switch (m_uObjectDomain) {
    case kDomainNodes: {
      const WS_SceneGraph* pGraph = WS_System::GetInstance()->GetCurrentSceneGraph();
      // Looks up by the ID copied when the object was shown, since reading it from the object
      // could touch freed memory. If the ID now belongs to another object, the addresses differ
      // and the pane is emptied.
      pFound = pGraph ? pGraph->FindNode(m_ObjectID.GetIndex()) : nullptr;
      break;
    }
    case kDomainResources:
      pFound = WSRM_System::GetInstance()->GetResourceByID(m_ObjectID.ToU32());
      break;
    case kDomainEvents:
      pFound = FindEventObject(m_pObject);
      break;
    default:
      break;
  }
  if (pFound == m_pObject) return true;
  ShowProperties(nullptr);
  return false;
}

void WE_PropertiesView::RequestRebuild() {
  // Three requests before the event loop runs again cause one rebuild.
  if (m_bRebuildPending) return;
  // The rebuild is queued because it removes rows, and the request may come from the action of one
  // of them. The flag drops before the rebuild starts, so a request made during it is queued anew.
  m_bRebuildPending = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        m_bRebuildPending = false;
        if (IsShownObjectAlive()) ShowProperties(m_pObject);
      },
      Qt::QueuedConnection);
}

QtProperty* WE_PropertiesView::GetButtonProperty(const QString& label) {
  // An exhausted pool gives null, which callers have to expect. A row is handed out once per
  // sheet, until Clear resets the index.
  if (m_uCurrentButtonManagerPoolIndex >= MAX_BUTTON_MANAGERS) return nullptr;
  QtProperty* pRow = m_ButtonProperties[m_uCurrentButtonManagerPoolIndex++];
  pRow->setPropertyName(label);
  return pRow;
}

QtProperty* WE_PropertiesView::AddRandomGroupProperty(QtProperty* pParent, const char* pszCurrentName,
                                                      std::function<void(const char*)> store) {
  // Entry 0 is the empty name and stands for no group. With groups A and B and "B" current, the
  // list is "", A, B and iCurrent becomes 2; a name that matches no group stays at 0.
  QStringList names{QString()};
  int iCurrent = 0;
  const std::string strCurrent = pszCurrentName ? pszCurrentName : "";
  for (const WE_RandomGroup& group : WE_RandomGroupManager::GetInstance()->GetRandomGroups()) {
    names.append(QString::fromUtf8(group.m_Name.c_str()));
    if (strCurrent == group.m_Name.c_str()) iCurrent = static_cast<int>(names.size()) - 1;
  }
  QtProperty* pRow = AddDropDown(pParent, Tr("Random Group"), names, iCurrent);
  // The list is captured by value, so the index still fits the names on show if the groups change
  // meanwhile. The text passed to store lives only for that call and must be copied to be kept.
  SetAction(pRow, [this, pRow, names, store] {
    const int iIndex = m_EnumManager.value(pRow);
    if (iIndex >= 0 && iIndex < names.size()) store(names[iIndex].toUtf8().constData());
  });
  return pRow;
}

QtVariantProperty* WE_PropertiesView::AddGroup(QtProperty* pParent, const QString& label) {
  QtVariantProperty* pGroup = m_VariantManager.addProperty(QtVariantPropertyManager::groupTypeId(), label);
  // With a null parent the group belongs to no sheet yet, and placing it is up to the caller.
  if (pParent) pParent->addSubProperty(pGroup);
  return pGroup;
}

QtVariantProperty* WE_PropertiesView::AddRow(QtProperty* pParent, int iType, const QString& label,
                                             const QVariant& value, const QString& tip) {
  QtVariantProperty* pRow = m_VariantManager.addProperty(iType, label);
  // The manager returns null for a value type it does not support.
  if (!pRow) return nullptr;
  pRow->setValue(value);
  if (!tip.isEmpty()) pRow->setToolTip(tip);
  if (pParent) pParent->addSubProperty(pRow);
  return pRow;
}

QtVariantProperty* WE_PropertiesView::AddReadOnlyRow(QtProperty* pParent, const QString& label, const QString& text,
                                                     const QString& tip) {
  QtVariantProperty* pRow = m_VariantManager.addProperty(QVariant::String, label);
  pRow->setAttribute(QStringLiteral("readOnly"), true);
  pRow->setValue(text);
  if (!tip.isEmpty()) pRow->setToolTip(tip);
  if (pParent) pParent->addSubProperty(pRow);
  return pRow;
}

QtProperty* WE_PropertiesView::AddDropDown(QtProperty* pParent, const QString& label, const QStringList& names,
                                           int iCurrent) {
  QtProperty* pRow = m_EnumManager.addProperty(label);
  // Names before value: setting the names resets the choice to 0, and an index beyond the known
  // names is ignored.
  m_EnumManager.setEnumNames(pRow, names);
  m_EnumManager.setValue(pRow, iCurrent);
  if (pParent) pParent->addSubProperty(pRow);
  return pRow;
}

// --- edits ----------------------------------------------------------------------

void WE_PropertiesView::ButtonPressed() {
  // sender() is set only while a signal is being delivered, so a direct call does nothing. This
  // slot does not call AfterEdit itself.
  auto* pManager = qobject_cast<QtButtonPropertyManager*>(sender());
  if (!pManager || pManager->properties().isEmpty()) return;
  RunPropertyAction(*pManager->properties().begin());
}

void WE_PropertiesView::ReportEdit() {
  // Gives an edit made outside itemChanged the same follow-up, unless the edit removed the object.
  if (IsShownObjectAlive()) AfterEdit(m_uObjectDomain);
}

void WE_PropertiesView::itemChanged(QtBrowserItem* pItem) {
  // The base class runs first and in every case, so the row on screen is updated even when the
  // change is not an edit.
  QtTreePropertyBrowser::itemChanged(pItem);
  if (m_bBuilding || !pItem || !m_pObject) return;
  QtProperty* pRow = pItem->property();
  const auto it = m_PropertyActions.find(pRow);
  // Rows without a write-back (read-only, groups, the parts of a compound
  // row) change nothing of the object.
  if (it == m_PropertyActions.end() || !it->second) return;
  QtShell_Logging::GetInstance()->Log10("WE_PropertiesView::itemChanged", "Property: %s",
                                        pRow->propertyName().toLocal8Bit().constData());
  // Checked before the action runs, as the action may write through the object.
  if (!IsShownObjectAlive()) return;
  // Copied now because the action may clear the pane or show another object, and AfterEdit needs
  // the domain that was edited.
  const uint32_t uDomain = m_uObjectDomain;
  const NotifyScope notifying(*this);
  RunPropertyAction(pRow);
  AfterEdit(uDomain);
}

void WE_PropertiesView::AfterEdit(uint32_t uDomain) {
  auto* pWindow = qobject_cast<WE_EditorWindow*>(WE_PaneHost::GetEditorWindow(this));
  // A pane hosted outside the full editor window has nothing to update; the edit itself is already
  // done.
  if (!pWindow) return;
  // One mark per edit, so one undo step: the 3-D view only repaints.
  pWindow->OnWorldChanged();
  switch (uDomain) {
    case kDomainNodes:
      if (QtSystem_GLView* pView = pWindow->GetGLView()) pView->Refresh(false);
      // The scene pane is rebuilt for resource edits as well as node edits, so that it does not go
      // on showing the state before the edit.
      WE_PaneHost::PrimeSceneView(pWindow);
      break;
    case kDomainResources:
      WE_PaneHost::PrimeSceneView(pWindow);
      break;
    default:
      // The event-system pane rebuilds its tabs when it exists.
      if (QWidget* pEvents = pWindow->GetEventSystemView()) {
        if (pEvents->metaObject()->indexOfMethod("Refresh()") >= 0)
          QMetaObject::invokeMethod(pEvents, "Refresh", Qt::DirectConnection);
      }
      break;
  }
}
