// The base of every object that carries an object id (world scene-graph
// nodes, world resources, event-system objects, UI items): the id, a second
// id for derived classes, comparison by index, and the id's JSON form
// {"WSIDBase": {"m_ID": <u32>}}.
#pragma once

#include "common/eventsystem/XID.h"

namespace Json {
class Value;
}

class XIDBase {
 public:
  XIDBase() = default;
  XIDBase(const XIDBase&) = default;
  virtual ~XIDBase() = default;

  // Each derived class makes its own copies.
  virtual XIDBase* Clone() const = 0;
  // Compare the index halves only, as unsigned numbers.
  virtual bool operator<(const XIDBase& other) const { return m_ID.Index < other.m_ID.Index; }
  virtual bool operator>(const XIDBase& other) const { return other.m_ID.Index < m_ID.Index; }
  // Compare whole ids.
  virtual bool operator==(const XIDBase& other) const { return m_ID == other.m_ID; }
  virtual bool operator!=(const XIDBase& other) const { return m_ID != other.m_ID; }
  // Copies the id only; the second id stays.
  virtual XIDBase& operator=(const XIDBase& other) {
    m_ID = other.m_ID;
    return *this;
  }
  virtual XID& GetID() { return m_ID; }
  virtual const XID& GetID() const { return m_ID; }
  virtual void SetID(XID id) { m_ID = id; }
  virtual uint16_t GetType() const { return m_ID.Type; }
  virtual XID& GetSecondID() { return m_SecondID; }
  virtual const XID& GetSecondID() const { return m_SecondID; }
  virtual void SetSecondID(XID id) { m_SecondID = id; }
  virtual const char* GetName() const { return "XIDBase::Not_Defined"; }
  virtual void SetName(const char* /*pszName*/) {}
  // The enum name registered for the id's type ("m_UID.Exists( t )" is
  // reported for an unregistered type, whose name is empty).
  virtual const char* GetTypeName() const;
  virtual bool IsSelected() const { return false; }
  virtual void SetSelected(bool /*bSelected*/) {}
  virtual bool IsChildOf(const XIDBase& /*other*/) const { return false; }
  // Reads "WSIDBase"/"m_ID" (0 when missing); a type below 1000 is
  // converted from the old numbering. Always true; values of another JSON
  // kind read as 0.
  virtual bool SerialiserIn(const Json::Value& value);
  // Writes "WSIDBase"/"m_ID"; true.
  virtual bool SerialiserOut(Json::Value& value) const;

 protected:
  XID m_ID;
  XID m_SecondID;
};
