// QebScript::Datum: a node of the engine's text data tree.
//
// Every script data file (settings, options, rule sets, weapon parameters,
// service configurations...) is read into a tree of these nodes, and the
// engine reads its configuration by walking the tree by name and by dotted
// path. A node has a name, an optional value, the file and line it came
// from, an ordered list of children and a 32-bit user word.
//
// Nodes are reference counted (QebPtr<Datum> calls AddRef/Release), come
// from a pool of fixed-size blocks, and every operation on any node holds
// one process-wide recursive lock, so trees may be shared between threads.
// Functions that make a node for the caller return a QebPtr holding the
// caller's reference; functions that return a child return a borrowed
// pointer that stays valid while the parent holds it.
#pragma once

#include <cstdint>

#include "qeb/qebscript/ScriptLock.h"
#include "qeb/qebscript/Token.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/QebDefs.h"

class XString;
class XTextStream;
class XTigerHash;
class IXStream;

namespace QebScript {

class Lexer;
class ScriptLock;

// The data system's reference count and the number of node blocks in use.
extern int32_t g_DatumRefs;
extern int32_t g_DatumLock;

class Datum {
 public:
  // Called for every node written by Dump/Write, after its name and value
  // and before its ";" or block.
  using WriteCallback = void (*)(const Datum* pNode, XTextStream& out, int32_t nDepth);

  // Statement nesting accepted by the reader (script data files and JSON).
  static constexpr int32_t kMaxNesting = 256;
  // Bytes a script data file may hold; larger files are refused unread.
  static constexpr uint32_t kMaxTextFileSize = 64u << 20;

  // --- the data system ---
  static void InitSystem();
  static void ShutdownSystem();
  static ScriptLock* GetLock();

  static void* operator new(size_t nSize);
  static void operator delete(void* p);

  // --- life cycle ---
  Datum();
  virtual ~Datum();
  Datum(const Datum&) = delete;
  Datum& operator=(const Datum&) = delete;

  void AddRef();
  void Release();
  int32_t GetRefCount() const;

  QebPtr<Datum> Clone(bool bCopyText) const;
  void CopyTo(Datum* pDest, bool bCopyText) const;

  // --- children ---
  uint32_t GetChildCount() const;
  Datum* GetChild(int nIndex) const;
  Datum* GetChild(uint32_t uIndex) const;
  Datum* AddChild(Datum* pChild);
  Datum* Insert(const char* pszName, const char* pszText);
  Datum* Insert(const char* pszName, const Token& value);
  Datum* Insert(const Token& name, const char* pszText);
  Datum* Insert(const Token& name, const Token& value);
  Datum* InsertAt(int nIndex, const char* pszName, const char* pszText);
  Datum* InsertChild(int nIndex, Datum* pChild);
  void SetChild(int nIndex, Datum* pChild);
  void ReplaceChild(Datum* pOld, Datum* pReplacement);
  void RemoveChild(int nIndex);
  void RemoveChild(const char* pszName);
  void RemoveChild(const Token& name);
  void RemoveChild(Datum* pChild);
  void RemoveAllChildren();
  void ClearChildren();
  uint32_t GetChildCapacity() const;

  // The next child named name at or after *pIterator (which is advanced
  // past the hit), or null with the iterator at the count. -1 starts over.
  Datum* FindChild(const char* pszName, int* pIterator) const;
  Datum* FindChild(const char* pszName, uint32_t* pIterator) const;
  Datum* FindChild(const char* pszName, std::nullptr_t = nullptr) const;
  Datum* FindChild(const Token& name, int* pIterator) const;
  Datum* FindChild(const Token& name, uint32_t* pIterator) const;
  Datum* FindChild(const Token& name, std::nullptr_t = nullptr) const;
  // FindChild that asserts that the child exists.
  Datum* GetChild(const char* pszName, int* pIterator) const;
  Datum* GetChild(const char* pszName, uint32_t* pIterator) const;
  Datum* GetChild(const char* pszName, std::nullptr_t) const;
  Datum* GetChild(const Token& name, int* pIterator) const;
  Datum* GetChild(const Token& name, uint32_t* pIterator) const;
  Datum* GetChild(const Token& name, std::nullptr_t) const;
  int FindIndex(const char* pszName) const;

  // The node at a dotted path ("a.b.c") below this node, or null. An empty
  // path gives this node.
  Datum* Find(const char* pszPath);
  const Datum* Find(const char* pszPath) const;
  Datum* FindOrCreate(const char* pszPath);
  Datum* FindOrCreate(const char* pszPath, const char* pszText);
  Datum* FindOrCreate(const char* pszPath, const Token& value);

  void SortChildrenByName();
  void SortChildrenByTag();
  int FindSortedIndex(const char* pszName, uint32_t uHash) const;
  Datum* FindSorted(const char* pszName) const;
  Datum* FindSorted(const Token& name) const;

  // --- accessors ---
  Token GetName() const;
  const char* GetNameText() const;
  uint32_t GetNameHash() const;
  uint32_t GetNameLength() const;
  Token GetValue() const;
  const char* GetValueText() const;
  uint32_t GetValueLength() const;
  Token GetSource() const;
  const char* GetSourceText() const;
  int32_t GetLine() const;

  void SetName(const char* pszName);
  void SetName(const char* pszName, uint32_t nLength);
  void SetName(const Token& name);
  void SetValueText(const char* pszText);
  void SetValueText(const char* pszText, uint32_t nLength);
  void SetValue(const Token& value);
  void SetSource(const Token& source);
  void SetLine(int32_t nLine);

  uint8_t GetTagUint8() const;
  int32_t GetTagInt32() const;
  float GetTagFloat() const;
  void SetTag(uint8_t uTag);
  void SetTag(int32_t nTag);
  void SetTag(float fTag);

  // --- script data files ---
  // A failure is also reported once to the program's log, with the host
  // file tried and, for a parse error, its line.
  static QebPtr<Datum> Load(const char* pszPath);
  // The line that the calling thread's last failed Load(path) reported
  // (empty after a success), for a caller that stops on it.
  static XString GetLastLoadFailure();
  // The host file behind the calling thread's last Load(path) that opened
  // one (absolute), for messages about what it held.
  static XString GetLastLoadHostPath();
  static QebPtr<Datum> Load(const char* pszName, IXStream* pStream);
  static QebPtr<Datum> Parse(const char* pszName, const char* pBegin, const char* pEnd);
  // Parses one statement into this (fresh) node.
  HRESULT Load(Lexer& lexer);

  HRESULT Dump(const char* pszPath, WriteCallback pfnCallback = nullptr) const;
  void Write(XTextStream& out, WriteCallback pfnCallback = nullptr) const;
  // The text Write produces, as one string (CR LF lines).
  XString ToText() const;

  // Calls fn(name, value) for this node and each node below it, depth
  // first, under one hold of the data lock; stops at the first false, which
  // it returns. fn must not change the tree.
  template <class Fn>
  bool AllNodes(Fn&& fn) const {
    ScriptLockGuard guard(GetLock());
    return AllNodesLocked(fn);
  }

  // --- whole-tree transforms ---
  void ApplySwitch(const Datum* pSelected, const Datum* pSwitches);
  void MergeChildren(const char* pszName);
  void MergeChildren(const Token& name);
  static void Merge(Datum* pDest, const Datum* pBase, const Datum* pOver);
  void GetDigest(XString& out) const;
  void AddToDigest(XTigerHash& hash) const;

 private:
  // The child list: three pointers, growing to 2n + 1 when full.
  struct Array {
    Datum** m_Head = nullptr;
    Datum** m_Tail = nullptr;
    Datum** m_End = nullptr;

    uint32_t GetCount() const { return uint32_t(m_Tail - m_Head); }
    uint32_t GetCapacity() const { return uint32_t(m_End - m_Head); }
    void Reserve(uint32_t nCapacity);
    void Grow();
    void Append(Datum* p);
    void InsertAt(uint32_t nIndex, Datum* p);
    void RemoveOrdered(uint32_t nIndex);
    void RemoveUnordered(uint32_t nIndex);
    void Free();
  };

  HRESULT LoadStatement(Lexer& lexer, int32_t nDepth);
  template <typename Sink>
  void WriteNode(Sink& sink, int32_t nDepth, WriteCallback pfnCallback, XTextStream* pStream) const;
  const Datum* FindPath(const char* pszPath) const;
  Datum* FindChildImpl(const char* pszName, uint32_t& uIterator) const;
  Datum* FindChildImpl(const Token& name, uint32_t& uIterator) const;
  template <class Fn>
  bool AllNodesLocked(Fn& fn) const {
    if (!fn(m_Name, m_Value)) return false;
    for (Datum** p = m_Children.m_Head; p != m_Children.m_Tail; ++p)
      if (*p != nullptr && !(*p)->AllNodesLocked(fn)) return false;
    return true;
  }
  // Both with the data lock held by the caller.
  void CopyToLocked(Datum* pDest, bool bCopyText) const;
  void ReleaseChildren();
  static void ReleaseLocked(Datum* p);

  int32_t m_nRefs;
  Token m_Name;
  Token m_Value;
  Token m_Source;
  int32_t m_nLine;
  Array m_Children;
  uint32_t m_uTag;
};

}  // namespace QebScript
