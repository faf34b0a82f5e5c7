// The render state manager. Every attribute class is one attribute kind with
// a small id, given in the order the classes are initialised (from 1); one
// default object is kept per kind. A draw action's manager applies a
// shader's attributes by calling the action's method for each attribute's
// class, and every kind the shader leaves out falls back to its default.
// The manager never talks to the graphics interface itself. All of it runs
// on the thread that draws and registers classes; nothing is locked.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"

class XActionBase;
class XAttribute;
class XContainer;
class XTextureStage;

// The process-wide registry of attribute kinds and their defaults.
class XStateManagerSingleton {
 public:
  // At most 30 kinds (ids 1..30) fit the applied-kinds mask; a further
  // attribute class gets no id and is reported.
  static constexpr uint32_t kMaxAttributeCount = 32;
  static constexpr uint32_t kMaxAttributeId = 30;

  // By container-class id: 0 for a class that is not an attribute kind.
  static std::vector<uint8_t> c_AttributeIdMap;
  // One more than the highest id given.
  static uint32_t c_nAttributeCount;

  // Made at start-up, before the classes initialise; listens to the
  // container-class events and gives ids to the attribute classes already
  // initialised.
  static XStateManagerSingleton* CreateInstance();
  static XStateManagerSingleton* GetInstance() { return l_pTheInstance; }
  // Releases every default object.
  static void DestroyInstance();

  static uint8_t GetAttributeId(uint32_t nCtrId);
  XAttribute* GetDefault(uint32_t nAttrId) const;
  const std::vector<XAttribute*>& GetDefaults() const { return m_Default; }
  XTextureStage* GetDefaultTextureStage() const { return m_pDefaultTextureStage; }

  // Handlers of the container-class events: a class initialised (by id) and
  // the ids changed (the map is rebuilt from the default objects).
  void OnClassInitialised(uint32_t nCtrId);
  void OnIdsChanged();

 private:
  XStateManagerSingleton() = default;
  ~XStateManagerSingleton();
  static XStateManagerSingleton* l_pTheInstance;
  std::vector<XAttribute*> m_Default;  // by id, one reference each; entry 0 empty
  XTextureStage* m_pDefaultTextureStage = nullptr;
};

// The attribute state of a draw action. The draw action shares the one
// manager registered with the root object manager; other instances (tests,
// tools) may be made on their own.
class XStateManager : public QebObject<IXTypedObject, QEB::OnHeap>, public QebSingleton<XStateManager> {
  QEB_DECLARE_SINGLETON_CLASS(XStateManager)
  QEB_BEGIN_INTERFACE_MAP(XStateManager)
  QEB_INTERFACE_ENTRY(IID_IXTypedObject, IXTypedObject)
  QEB_END_INTERFACE_MAP()

 public:
  // The manager registered under its class id (CLSID_XStateManager) with the
  // root object manager, made and registered on
  // first request (the registry holds it; no reference for the caller).
  static XStateManager* GetStateManager();
  // Same as XStateManagerSingleton::GetAttributeId.
  static uint8_t GetAttributeId(uint32_t nCtrId) { return XStateManagerSingleton::GetAttributeId(nCtrId); }

  XStateManager();
  ~XStateManager() override;
  XStateManager(const XStateManager&) = delete;
  XStateManager& operator=(const XStateManager&) = delete;

  // The action whose methods apply attributes and texture stages.
  void Initialise(XActionBase* pActionBase);
  // Forgets the action when it is the one in use (an action going away).
  void Detach(const XActionBase* pActionBase) {
    if (m_pActionBase == pActionBase) m_pActionBase = nullptr;
  }
  XActionBase* GetAction() const { return m_pActionBase; }
  void SetTextureUnitCount(uint32_t n);
  // 0 when the unit is out of range or already holds the stage; else the
  // code of the action's method for the stage.
  int32_t SetTextureStage(uint32_t uUnit, XTextureStage* pStage);
  int32_t ResetTextureUnit(uint32_t uUnit);
  void InvalidateTextureUnit(uint32_t uUnit);
  void InvalidateAttribute(const XAttribute* pAttribute);
  void InvalidateAll();
  // The registry's defaults, then each given attribute under its own id.
  void SetDefaultState(XAttribute* const* ppAttributes, uint32_t uCount);
  const std::vector<XAttribute*>& GetDefaultState() const { return m_DefaultState; }
  XAttribute* GetApiState(uint32_t nAttrId) const {
    return nAttrId < m_ApiState.size() ? m_ApiState[nAttrId] : nullptr;
  }
  // Applies the list in order (attributes with flag-byte bit 2 count as
  // absent), then the default of every kind the list did not set. 0.
  int32_t ApplyAttributes(XAttribute* const* ppAttributes, uint32_t uCount);
  // Every default in id order; the first negative code stops it.
  int32_t ApplyDefaultState();
  // The same for the defaults that differ from what was last applied.
  int32_t RestoreDefaultState();

  // A kind was added (or the texture stage class initialised).
  void OnClassAdded(XAttribute* pDefault);
  void OnTextureStageAdded();
  XStateManager* GetNext() const { return m_pNext; }

 private:
  int32_t Apply(XContainer* pObject);
  XActionBase* m_pActionBase = nullptr;
  XStateManager* m_pNext = nullptr;
  std::vector<XAttribute*> m_DefaultState;
  std::vector<XTextureStage*> m_TextureStageDefault;
  std::vector<XAttribute*> m_ApiState;
  std::vector<XTextureStage*> m_TextureStageApi;
};
