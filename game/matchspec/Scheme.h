// A scheme: one rules set of the game, backed by a data tree read from a
// scheme file or from a player's save data.
//
// Scheme is a small value object: copies share the tree by reference (only
// CloneData separates them). Option values are stored in the tree as words;
// every typed access goes through the option's value map. Built-in schemes
// are never editable: setters work on a player's scheme or a working copy.
#pragma once

#include <cstdint>

#include "game/matchspec/SchemeOptionList.h"
#include "qeb/qebplatform/QebPlatformGamer.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/XString.h"

template <class T>
class ValueMap;

class Scheme {
 public:
  static constexpr int32_t kScheme_InvalidID = -1;
  static constexpr int32_t kScheme_DefaultID = -2;

  enum Origin : int32_t {
    kOrigin_BuiltIn = 1,  // read from a scheme file
    kOrigin_User = 2,     // a player's own scheme
    kOrigin_Working = 3,  // a working copy (and the empty scheme)
  };

  // What a scheme is built from.
  struct Description {
    QebPlatform::Gamer Owner;
    QebPtr<QebScript::Datum> Data;
    int32_t Origin = kOrigin_Working;
    uint32_t NameHash = 0;
    int32_t ID = kScheme_InvalidID;
  };

  Scheme();
  explicit Scheme(Description description);
  Scheme(const Scheme& other);
  Scheme& operator=(const Scheme& other);
  ~Scheme();

  void Clear();

  bool IsValid() const { return m_pData != nullptr; }
  bool IsEditable() const { return m_pData != nullptr && m_nOrigin > kOrigin_BuiltIn; }
  int32_t GetID() const { return m_nID; }
  uint32_t GetNameHash() const { return m_uNameHash; }
  int32_t GetOrigin() const { return m_nOrigin; }
  void SetID(int32_t nID) { m_nID = nID; }
  void SetNameHash(uint32_t uHash) { m_uNameHash = uHash; }
  QebPlatform::Gamer GetGamerOwner() const { return m_GamerOwner; }
  bool IsModified() const { return m_bModified != 0; }
  void ClearModified() { m_bModified = 0; }
  // Marks the scheme edited whether or not it may be edited.
  void MarkModified() { m_bModified = 1; }

  XString GetName() const;
  XString GetDisplayName() const;
  bool IsDefault() const;
  bool IsHidden() const;

  // An independent copy of the whole tree (null without a tree).
  QebPtr<QebScript::Datum> CloneData() const;
  // The node at a dotted path of the tree (null without a tree).
  QebScript::Datum* FindDatum(const char* pszPath) const;
  // The tree itself (shared).
  QebScript::Datum* GetData() const { return m_pData.Get(); }

#define SCHEME_DECLARE(Key, Map, T) \
  T Get##Key() const;               \
  void Set##Key(T value);
  SCHEME_OPTIONS(SCHEME_DECLARE)
#undef SCHEME_DECLARE

  // The hot-seat time is stored as a plain number.
  uint8_t GetHotseatTime() const;
  void SetHotseatTime(uint8_t uSeconds);

  void SetName(const char* pszName);
  void SetDisplayName(const char* pszDisplayName);

 private:
  template <class T>
  T ReadOption(const char* pszKey, const ValueMap<T>* pMap) const;
  template <class T>
  void WriteOption(const char* pszKey, const ValueMap<T>* pMap, T value);

  QebPlatform::Gamer m_GamerOwner;
  QebPtr<QebScript::Datum> m_pData;
  int32_t m_nOrigin = kOrigin_Working;
  uint32_t m_uNameHash = 0;
  int32_t m_nID = kScheme_InvalidID;
  uint8_t m_bModified = 0;
  XString m_Name;
  XString m_DisplayName;
};

// Reads any key of a tree through a truth-value map, as the getters do.
bool SchemeReadBool(const QebScript::Datum* pTree, const char* pszKey, const ValueMap<bool>* pMap);
