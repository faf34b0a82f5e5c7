// XSearchAction: finds the first object with a name, the first one reached
// through a "|"-separated chain of names, or every node of one class. The
// caller sets the question, applies the action to a root and reads the
// answer; a name search stops the whole walk at its first hit.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/xbase/XString.h"
#include "qeb/xctr/XAction.h"
#include "qeb/xctr/XActionClass.h"

class XSearchAction : public XAction {
 public:
  static XActionClass c_class;
  QebClass* GetClass() override { return &c_class; }

  // Returned by a method on a hit so that every traversal stops.
  static constexpr HRESULT kFound = static_cast<HRESULT>(0x90000005u);
  // A path component must be shorter than this.
  static constexpr uint32_t kBufferSize = 1024;

  // The action's steps, then: a name search answers 0 on a hit and E_FAIL
  // without one; a class search answers 0 unless a method failed.
  HRESULT Apply(XContainer* pRoot) override;
  // Forgets the previous hit and result path.
  HRESULT Start(XContainer* pRoot) override;

  // A name, or a path when the text holds "|". A path with a component of
  // kBufferSize characters or more is refused (E_INVALIDARG) and the
  // question is left empty.
  HRESULT SetSearchName(const char* pszText);
  // A temporary search for the name (or path) below the root: the hit, or
  // null (no reference added; the graph keeps it).
  static XContainer* FindNamed(XContainer* pRoot, const char* pszText);
  HRESULT SetSearchClass(const QebClass* pClass);
  XContainer* GetResult() const { return m_pResult; }
  const std::vector<XContainer*>& GetResultPath() const { return m_ResultPath; }
  // The names of the nodes and shaders on the result path joined by "|".
  XString GetResultPathText() const;
  uint32_t GetTypeResultCount() const { return static_cast<uint32_t>(m_TypeResults.size()); }
  XContainer* GetTypeResult(uint32_t uIndex) const;

  // -- Used by the search methods --
  enum Match { kNoMatch = 0, kPartial = 1, kHit = 2 };
  // Compares a name with the current question; bColourSuffix drops a final
  // upper-case R, G or B of the searched text first.
  Match MatchName(const XString& name, bool bColourSuffix) const;
  // Records a hit: the result, the object (and the value when different)
  // appended to the path. Returns kFound.
  HRESULT Hit(XContainer* pObject, XContainer* pResult);
  // In a class search, notes the object when its class is exactly the one
  // searched for. True in a class search.
  bool NoteType(XContainer* pObject);

  std::vector<XContainer*> m_ResultPath;
  uint32_t m_nComponentIndex = 0;

 private:
  XString m_Name;
  const QebClass* m_pSearchClass = nullptr;
  XContainer* m_pResult = nullptr;
  std::vector<XString> m_PathComponents;
  std::vector<XContainer*> m_TypeResults;
  bool m_bPathMode = false;
  bool m_bTypeMode = false;
};

// Puts the search action's binding list into the component registry (once).
void XS_RegisterSearchMethods();
