// A named drawing layer of a scene script: a root node with one group under
// it whose core is a light scope, plus the layer's sort orders, enabled flag,
// DR marker, code, callbacks and the pass that lists it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qeb/xbase/QebDefs.h"

class ScenePass;
class XGroup;
class XInteriorNode;
class XContainer;

struct SceneCallRecord;
// A registered scene-script function: called with its call record, a copy
// of the argument text and the renderer's draw context.
using SceneFunction_t = void (*)(SceneCallRecord* pCall, const char* pszArgument, void* pDrawContext);

struct SceneCallRecord {
  IXUnknown* pTarget = nullptr;  // counted; no statement sets one
  SceneFunction_t pfnFunction = nullptr;
  std::string strArgument;
  bool bEnabled = true;
};

struct SceneCallback {
  std::string strArgument;
  std::string strFunctionName;
  SceneCallRecord call;
};

// The layer-name hash: h = 5381, then h = (h * 33) xor c for every byte.
uint32_t SceneLayerHash(const char* pszName);

class SceneLayer {
 public:
  enum SortOrder : int32_t { kSort_State = 0, kSort_BackToFront = 1, kSort_FrontToBack = 2, kSort_Unsorted = 3 };

  SceneLayer();
  virtual ~SceneLayer();
  SceneLayer(const SceneLayer&) = delete;
  SceneLayer& operator=(const SceneLayer&) = delete;

  const char* GetName() const { return m_strName.c_str(); }
  uint32_t GetHash() const { return m_uHash; }
  // The text Write prints for this layer in a pass body.
  std::string& GetReferenceText(std::string& rOut) const;
  XInteriorNode* GetRootNode() const { return m_pRoot; }
  XGroup* GetGroup() const { return m_pGroup; }
  int32_t GetIndex() const { return m_iIndex; }
  int32_t GetDRMarker() const { return m_iDRMarker; }
  IXUnknown* GetAttachment() const { return m_pAttachment; }
  void SetAttachment(IXUnknown* pObject);
  void SetSortOrders(int32_t iFirst, int32_t iSecond) {
    m_iSort[0] = iFirst;
    m_iSort[1] = iSecond;
  }
  void SetCode(uint32_t uCode) { m_uCode = uCode; }
  void SetEnabled(bool bEnabled) { m_bEnabled = bEnabled; }
  void SetDRMarker(int32_t iMarker) { m_iDRMarker = iMarker; }
  void AddCallback(SceneFunction_t pfnFunction, const char* pszArgument, const char* pszName);
  // The group's light scope loses every light / gains one.
  void ClearLights();
  void AddLight(XContainer* pLight);
  void SetIndex(int32_t iIndex) { m_iIndex = iIndex; }
  // Either output may be null.
  void GetSortOrders(int32_t* pFirst, int32_t* pSecond) const;
  const uint8_t* GetCodeBytes() const { return reinterpret_cast<const uint8_t*>(&m_uCode); }
  uint32_t GetCode() const { return m_uCode; }
  bool IsEnabled() const { return m_bEnabled; }
  uint32_t GetNumCallbacks() const { return static_cast<uint32_t>(m_Callbacks.size()); }
  SceneCallRecord* GetCallback(uint32_t uIndex);
  std::string GetCallbackName(uint32_t uIndex) const;
  std::string GetCallbackArgument(uint32_t uIndex) const;
  std::string& GetCodeText(std::string& rOut) const;
  void SetPass(ScenePass* pPass) { m_pPass = pPass; }
  ScenePass* GetPass() const { return m_pPass; }

  // Stores the name, recomputes the hash and names the group alike.
  void SetName(const char* pszName);

 private:
  int32_t m_iIndex = -1;
  std::string m_strName = "UNDEFINED";
  uint32_t m_uHash = 0;
  IXUnknown* m_pAttachment = nullptr;
  XInteriorNode* m_pRoot = nullptr;
  XGroup* m_pGroup = nullptr;
  int32_t m_iSort[2] = {kSort_State, kSort_BackToFront};
  bool m_bEnabled = true;
  std::vector<SceneCallback> m_Callbacks;
  uint32_t m_uCode = 0;
  int32_t m_iDRMarker = 0;
  ScenePass* m_pPass = nullptr;
};
