// The world editor's object pane ("ObjectProperties"): the editable
// attributes of the one object selected last anywhere in the editor, a
// world scene-graph node, a world resource or an event-system object.
// Every object gets "Base Information"; scene-graph nodes their general,
// transformation and kind-specific groups, resources "Resource Details",
// events of the event sequences their general and function groups.
//
// An edit of a row runs that row's write-back action, marks the world
// changed once (one undo step) and refreshes the panes of the object's
// domain. Actions that change which rows exist (counts, switches, loads,
// file choices) ask for a rebuild, which runs on a later pass of the event
// loop: the row being notified and the running action are never destroyed
// under themselves.
//
// Button rows come from a pool of 200 managers made once, one row each, so
// that the manager sending a click names the row; the "Parent" row has a
// manager of its own, connected to the window's ChooseNodeParent while a
// node's sheet is shown.
#pragma once

#include <QStringList>
#include <QVariant>
#include <array>
#include <functional>

#include "common/eventsystem/XID.h"
#include "editor/WE_PropertySheetView.h"

class QtVariantProperty;
class XIDBase;

class WE_PropertiesView : public WE_PropertySheetView {
  Q_OBJECT

 public:
  static constexpr uint32_t MAX_BUTTON_MANAGERS = 200;
  // The object domains of the type registry that have sheets.
  static constexpr uint32_t kDomainNodes = 2;
  static constexpr uint32_t kDomainResources = 3;
  static constexpr uint32_t kDomainEvents = 14;

  explicit WE_PropertiesView(QWidget* pParent);
  ~WE_PropertiesView() override;

  // Rebuilds the pane for the object (null empties it); true when the
  // object's domain sheet added something.
  bool ShowProperties(XIDBase* pObject);
  // Empties the pane: no rows, no actions, no object.
  void Clear();
  // Rebuilds the pane when it shows that object.
  void RefreshObject(XIDBase* pObject);
  // The object is going: the pane is emptied first when it shows it.
  void ForgetObject(const XIDBase* pObject);
  XIDBase* GetObject() const { return m_pObject; }
  // Whether the shown object is still where it was found (a node of the
  // current scene graph, a registered resource); the pane is emptied when
  // it is not.
  bool IsShownObjectAlive();

  // The next pool row, named after the label; null once the pool is used
  // up (the caller leaves the row out).
  QtProperty* GetButtonProperty(const QString& label);
  uint32_t GetButtonPoolIndex() const { return m_uCurrentButtonManagerPoolIndex; }
  QtProperty* GetPoolRow(uint32_t uIndex) const {
    return uIndex < MAX_BUTTON_MANAGERS ? m_ButtonProperties[uIndex] : nullptr;
  }
  QtProperty* GetParentProperty() const { return m_pParentProperty; }
  // A "Random Group" drop-down under the row: an empty entry, then the
  // random groups' names; the current entry is the last group whose name
  // equals the given one. Choosing an entry hands its name (empty for the
  // empty entry) to the store.
  QtProperty* AddRandomGroupProperty(QtProperty* pParent, const char* pszCurrentName,
                                     std::function<void(const char*)> store);

  // --- what the sheet builders make rows with ---
  // Labels and help texts in the pane's translation context.
  static QString Tr(const char* pszText);
  // A group row, a value row or a read-only text row, added under the
  // parent (when given).
  QtVariantProperty* AddGroup(QtProperty* pParent, const QString& label);
  QtVariantProperty* AddRow(QtProperty* pParent, int iType, const QString& label, const QVariant& value,
                            const QString& tip = QString());
  QtVariantProperty* AddReadOnlyRow(QtProperty* pParent, const QString& label, const QString& text,
                                    const QString& tip = QString());
  QtProperty* AddDropDown(QtProperty* pParent, const QString& label, const QStringList& names, int iCurrent);
  void SetRowAction(QtProperty* pRow, Action action) { SetAction(pRow, std::move(action)); }
  // The pane is built again for the same object on a later pass of the
  // event loop (several requests make one rebuild).
  void RequestRebuild();
  // A write-back that was not made through a row's change (a button's):
  // the world is marked changed and the domain's panes refreshed.
  void ReportEdit();
  // Whether a rebuild is waiting.
  bool IsRebuildPending() const { return m_bRebuildPending; }

  // The domain of an object's type, 0 for none.
  static uint32_t DomainOf(const XIDBase* pObject);
  // The object when it is a sequence of the event system or an event of
  // one, else null.
  static const void* FindEventObject(const XIDBase* pObject);

 public slots:
  void ButtonPressed();

 protected:
  void itemChanged(QtBrowserItem* pItem) override;

 private:
  // Marks the world changed and refreshes the panes of the domain.
  void AfterEdit(uint32_t uDomain);

  XIDBase* m_pObject = nullptr;
  XIDFull m_ObjectID;
  uint32_t m_uObjectDomain = 0;
  std::array<QtButtonPropertyManager*, MAX_BUTTON_MANAGERS> m_ButtonManagers{};
  std::array<QtProperty*, MAX_BUTTON_MANAGERS> m_ButtonProperties{};
  uint32_t m_uCurrentButtonManagerPoolIndex = 0;
  QtProperty* m_pParentProperty = nullptr;
  QMetaObject::Connection m_ParentConnection;
  bool m_bBuilding = false;
  bool m_bRebuildPending = false;
};
