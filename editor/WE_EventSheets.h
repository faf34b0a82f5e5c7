// The sheets of an event of a sequence in the object pane: "General
// Information" with the event's update type, and "Function Information" with
// its function's name, a querist's comparison, a spawner's spawn data and a
// row (or rows) per argument chosen by the argument's type name. Each edit
// writes straight into the event or the argument's value.
//
// The argument drop-downs: the game's enumerations as their entries, an
// equipment id by its name (stored from 1), a trigger message by the
// messages of the trigger the querist checks, and an object id as its type
// and, of that type, the index in use. A stored value outside the entries
// shows the first entry and nothing is written until the user chooses.
#pragma once

#include <QStringList>
#include <cstdint>

class ES_EventBase;
class ES_GenericArg;
class QtProperty;
class WE_PropertiesView;
class XIDBase;

class WE_EventSheets {
 public:
  // The update types an event listens to, by their number.
  static QStringList UpdateTypeNames();
  // False (nothing added) for an object that is no event.
  static bool AddProperties(WE_PropertiesView& view, XIDBase& object);
  // The row(s) of one argument under the group; false for a type that has
  // none (the argument is left out).
  static bool AddArgument(WE_PropertiesView& view, QtProperty* pGroup, const ES_GenericArg& arg, bool bQuerist,
                          uint32_t uTriggerID);
  // The object types an id argument may name, in the entries' order (0 for
  // none).
  static const uint16_t* EntityTypes(int& riCount);
  // The entries of an enumeration type's drop-down (empty for a type that
  // is none of them).
  static QStringList EnumNames(const char* pszTypeName);
};
