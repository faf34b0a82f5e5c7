// The resource log: every resource the program asks for by name (of the
// graphical resource manager, of the UI's resources), with its kind and
// what the ask found, kept while the program runs and written as a list
// when it ends ("/RESOURCELOG:<file>"). It is off until started and then
// costs one lock per ask. Any thread.
//
// Each name is one entry per asker: the kind of the resource (the
// descriptor's or the UI resource's type; "unknown" for a name never
// found), its state at the last ask, and how many asks found nothing. A
// state is "found"; "missing" (no such resource); or "placeholder" (there
// is one, but it shows nothing: a mesh without a shape, a null resource
// asked for an instance, a texture of one colour other than those meant to
// be one colour).
#pragma once

#include <cstdint>
#include <string>

class XResourceLog {
 public:
  enum class State : uint8_t { kFound = 0, kPlaceholder = 1, kMissing = 2 };

  static void Start();
  static bool IsOn();
  // Forgets every entry and stops (tests).
  static void Stop();

  // One ask: who asked ("grm", "ui"), the kind (null or empty when not
  // known), the name, what it found.
  static void Note(const char* pszAsker, const char* pszKind, const char* pszName, State eState);
  // The rule for a resource whose owner gives its instance a shape at run
  // time: a rope's mesh is an empty frame that the rope manager hangs the
  // ribbon it fills every frame under. Once the owner says it has hung the
  // shape, the resource of that asker and name is no placeholder but found,
  // at the asks before and after; until then it stays what its asks found.
  static void NoteShapedAtRunTime(const char* pszAsker, const char* pszName);

  // The list: a heading, then one line an entry, sorted by asker and name:
  //   <asker> <state> <kind> <asks> <missed> <name>
  // the name last, as it stands (it may hold spaces).
  static std::string Text();
  // Writes the list; false with the reason when the file cannot be written.
  static bool Write(const std::string& strPath, std::string& strError);
  // Entries of that state.
  static uint32_t Count(State eState);

  static const char* StateName(State eState);
};
