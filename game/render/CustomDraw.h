// Custom draw: game code drawing for itself at a point of the scene graph.
//
// A CustomDraw entity owns a small branch made from the graphical resource
// "CustomDraw" (its creation callback "CustomDrawCreate" gives the
// resource an interior node, its instance callback "CustomDrawInstance"
// gives each instance a group under a unit transform). The branch holds an
// XCustomDraw shape; while CustomDraw entities exist the OpenGL draw action
// has a handler for the shape's class that, when the traversal reaches
// one, flushes the pending shape callback, resets the first attribute kind
// and calls the owning entity's Draw with the action and the shape. The
// shape's UserId tells one entity's shapes apart. Drawing only: nothing
// here reaches the game's logic.
#pragma once

#include <cstdint>

#include "game/tasktree/BaseEntity.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xctr/XContainerClass.h"
#include "qeb/xs/XNode.h"

class CustomDraw;
class XActionBase;
class XGroup;
class XResourceInstance;

inline constexpr GUID CLSID_XCustomDraw = {
    0xE0E43DB5, 0x6A34, 0x4732, {0x90, 0x7A, 0xAE, 0x07, 0xAE, 0x8C, 0x08, 0xBC}};
inline constexpr GUID CLSID_CustomDraw = {
    0x116B71F2, 0x7C0D, 0x432C, {0x8C, 0xDB, 0xB5, 0x1F, 0x38, 0xE5, 0xAE, 0xE3}};

// The shape a custom draw is issued at. Its owner is kept as a counted
// reference (a task object, not a scene object, so not a stored field);
// the caller value is stored.
class XCustomDraw : public XShape {
  XCTR_DECLARE_CONTAINER(XCustomDraw)
 public:
  XCustomDraw() = default;
  ~XCustomDraw() override;
  CustomDraw* GetTask() const { return m_pTask; }
  void SetTask(CustomDraw* pTask);

  uint32_t m_UserId = 0;

 private:
  CustomDraw* m_pTask = nullptr;  // counted
};

class CustomDraw : public BaseEntity {
  QEB_DECLARE_CLASS_RECORD(CustomDraw, XEntityClass)

 public:
  static constexpr const char* kResource = "CustomDraw";

  // Registers the draw action's handler for XCustomDraw ("pDrawAction" and
  // "pDADT" reported when the action or its method table is missing).
  CustomDraw();
  ~CustomDraw() override;

  void Initialize() override {}
  uint32_t GetUpdateFlags() override { return 2; }
  // Takes the handler off the draw action again and lets the branch go.
  void OnRemoved() override;

  // The entity's hook, called when the draw action reaches one of its
  // shapes; CustomDraw itself draws nothing.
  virtual void Draw(XActionBase* pAction, XCustomDraw* pShape);

  // An instance of "CustomDraw" into the caller's pointer (with the caller's
  // option), its group kept, and a new shape of this entity and user id in
  // it, bounded so that culling never drops it. Null when the resource or
  // its group cannot be had (reported).
  XCustomDraw* CreateCustomDrawShape(QebPtr<XResourceInstance>& rpInstance, bool bOption, uint32_t uUserId);
  XGroup* GetGroup() const { return m_pGroup.Get(); }

  // The two resource callbacks.
  static HRESULT CustomDrawCreate(IXUnknown* pResource);
  static HRESULT CustomDrawInstance(IXUnknown* pInstance);
  // The draw action's handler for XCustomDraw.
  static HRESULT DrawCustomShape(XActionBase* pAction, XContainer* pShape);
  // How many entities hold the handler on the draw action.
  static uint32_t GetHandlerUsers() { return c_uHandlerUsers; }

 private:
  static void SetHandler(bool bOn);

  static inline XGroup* c_pPendingGroup = nullptr;  // counted; left by the instance callback
  static inline uint32_t c_uHandlerUsers = 0;

  QebPtr<XGroup> m_pGroup;
  bool m_bHandler = false;
};
