// A gamer as a list of another gamer names it: the friends list (buddies)
// and the blocked-player list (blocks) of a gamer hold these value objects.
// Each is made from a code and a name and never changes; BuddyImpl and
// BlockImpl differ only in their class id.
#pragma once

#include <cstdint>

#include "qeb/qebplatform/QebPlatformObject.h"
#include "qeb/qebplatform/QebPlatformObjectImpl.h"
#include "qeb/xbase/XString.h"

namespace QebPlatform {

class ListedGamerImpl : public ObjectImpl {
 public:
  uint64_t GetCode() const { return m_uCode; }
  const XString& GetName() const { return m_Name; }

 protected:
  ListedGamerImpl(uint64_t uCode, const XString& name) : m_uCode(uCode), m_Name(name) {}

 private:
  uint64_t m_uCode;
  XString m_Name;
};

class BuddyImpl : public ListedGamerImpl {
 public:
  BuddyImpl(uint64_t uCode, const XString& name) : ListedGamerImpl(uCode, name) {}
  bool IsKindOf(ClassIdEnum eClassId) const override;
  ClassIdEnum GetClassId() const override { return kClassId_Buddy; }
};

class BlockImpl : public ListedGamerImpl {
 public:
  BlockImpl(uint64_t uCode, const XString& name) : ListedGamerImpl(uCode, name) {}
  bool IsKindOf(ClassIdEnum eClassId) const override;
  ClassIdEnum GetClassId() const override { return kClassId_Block; }
};

// The handles: code 0 and the invalid name when empty.
template <class TImpl, ClassIdEnum kClassIdOfImpl, const char* kpszInvalid>
class ListedGamer : public TypedHandle<TImpl, kClassIdOfImpl> {
 public:
  using TypedHandle<TImpl, kClassIdOfImpl>::TypedHandle;
  using TypedHandle<TImpl, kClassIdOfImpl>::operator=;
  ListedGamer() = default;
  uint64_t GetCode() const { return this->GetImpl() ? this->GetImpl()->GetCode() : 0; }
  XString GetName() const { return this->GetImpl() ? this->GetImpl()->GetName() : XString(kpszInvalid); }
};

inline constexpr char kInvalidBuddyName[] = "[Invalid Buddy]";
inline constexpr char kInvalidBlockName[] = "[Invalid Block]";
using Buddy = ListedGamer<BuddyImpl, kClassId_Buddy, kInvalidBuddyName>;
using Block = ListedGamer<BlockImpl, kClassId_Block, kInvalidBlockName>;

}  // namespace QebPlatform
