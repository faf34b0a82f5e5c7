// The class manager: the lists of class records and their initialisation.
//
// A class record goes: built (static initialiser) -> pending (RegisterClass)
// -> registered (Start; registered with the root object manager when it has
// a class id) -> initialised (InitialiseClass, base class first) ->
// unregistered (UnregisterClass at shut-down or in its destructor).
//
// The lists, the observers and the class-event signal belong to the main
// thread: registration, start, initialisation and shut-down run there.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebDefs.h"
#include "qeb/xbase/Sigslot.h"

class QebClass;
class IQebClassObserver;

class QebClassManager {
 public:
  // Class events handed to NotifyObservers.
  static constexpr uint32_t kEventClassInitialised = 0;
  static constexpr uint32_t kEventClass = 1;

  // Pushes the class at the head of the pending list. A null or unreadable
  // class pointer is reported. A class already on a list is left where it is.
  // A record takes its type id here, on its first registration (unless it
  // was asked for its id before), so the records' ids are consecutive in the
  // order the units register them.
  static void RegisterClass(QebClass* pClass);

  // Registers every pending class that has a class id with the root object
  // manager (taking one reference on the manager the first time) and places
  // the pending chain in front of the registered list. Returns 0.
  static HRESULT Start();

  // Initialises the class once, base first: moves it to the initialised
  // list, traces it, runs its initialiser (a negative result is returned and
  // the class stays uninitialised), sets its flag and notifies the observers.
  static HRESULT InitialiseClass(QebClass* pClass);

  // Initialises every class still on the registered list, base classes
  // first. A class whose base or initialiser fails stays uninitialised; the
  // walk always comes to an end.
  static void InitialiseAllClasses();

  // Observers in array order get event 0 (class initialised) or 1; then the
  // class-event signal is emitted with the class.
  static void NotifyObservers(uint32_t uEvent, QebClass* pClass);
  // Appends the observer (one reference).
  static void AddObserver(IQebClassObserver* pObserver);
  // Removes (and releases) every occurrence; the others keep their order.
  static void RemoveObserver(IQebClassObserver* pObserver);
  static uint32_t GetObserverCount();
  // Empties the observer array (the "QebClass" module's shut-down).
  static void ClearObservers();

  // The first class of that name (case-sensitive) on the initialised list,
  // then (unless bInitialisedOnly) on the registered list; or null.
  static QebClass* FindClassByName(const char* pszName, bool bInitialisedOnly);

  // Withdraws the class from the root object manager (engine initialised
  // and class id present) and from whichever list holds it.
  static void UnregisterClass(QebClass* pClass);

  static QebClass* GetFirstInitialisedClass();
  static QebClass* GetFirstRegisteredClass();
  static QebClass* GetFirstPendingClass();

  // Emitted after a class has been initialised.
  static sigslot::signal1<QebClass*>& GetClassSignal();

  // Unregisters every initialised class, then every registered one,
  // disconnects the class-event signal and releases the root object manager.
  // The pending list is not touched. Returns 0.
  static HRESULT Shutdown();
};
