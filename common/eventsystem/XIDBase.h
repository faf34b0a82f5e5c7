// The base of every object that carries an object id: event sequences,
// events and event functions, world nodes and resources, front-end items.
// It holds the id and a second id for derived classes, compares objects by
// id, and reads and writes the id as JSON under "WSIDBase".
#pragma once

#include <cstdint>

#include "common/eventsystem/ES_JsonDocument.h"
#include "common/eventsystem/XID.h"

namespace Json {
class Value;
}

class XIDBase {
 public:
  XIDBase() = default;
  XIDBase(const XIDBase&) = default;
  virtual ~XIDBase();

  // Each derived class makes its own copy (the event-system classes make
  // none and answer null).
  virtual XIDBase* Clone() const = 0;
  // By index alone, as unsigned 16-bit numbers; the types are not compared.
  virtual bool operator<(const XIDBase& other) const;
  virtual bool operator>(const XIDBase& other) const;
  // All 32 bits of the ids.
  virtual bool operator==(const XIDBase& other) const;
  virtual bool operator!=(const XIDBase& other) const;
  // Copies the id only; the second id stays.
  virtual XIDBase& operator=(const XIDBase& other);
  virtual XID& GetID() { return m_ID; }
  virtual const XID& GetID() const { return m_ID; }
  virtual void SetID(XID id) { m_ID = id; }
  virtual uint16_t GetType() const { return m_ID.GetType(); }
  virtual XID& GetSecondID() { return m_SecondID; }
  virtual const XID& GetSecondID() const { return m_SecondID; }
  virtual void SetSecondID(XID id) { m_SecondID = id; }
  // "XIDBase::Not_Defined" unless a derived class has a name.
  virtual const char* GetName() const;
  virtual void SetName(const char* pszName);
  // The registered enum name of the id's type (reported and empty when the
  // type is not registered).
  virtual const char* GetTypeName() const;
  virtual bool IsSelected() const { return false; }
  virtual void SetSelected(bool bSelected);
  virtual bool IsChildOf(const XIDBase& other) const;
  // Reads v["WSIDBase"]["m_ID"]; an old type number (below 1000) is
  // converted, 0 and unknown old numbers to type 0 (reported). Never fails:
  // a missing or malformed id reads as 0.
  virtual bool SerialiserIn(const Json::Value& v);
  bool SerialiserIn(const ES_JsonDocument::Node& v);
  // Writes v["WSIDBase"]["m_ID"] as an unsigned number; the second id is
  // never written.
  virtual bool SerialiserOut(Json::Value& v) const;

  static constexpr const char* kNotDefined = "XIDBase::Not_Defined";

 protected:
  XID m_ID;
  XID m_SecondID;
};
