// The "Specific Information" rows of the runtime trigger kinds (particle,
// sound, text and engine-object nodes): the idle settings, then one check
// box per message of the node's trigger that switches the node's response
// to it, with the response's settings below while it is on. Particle rows
// offer a file chooser whose answer is reduced to a base name.
#pragma once

#include <QString>

class QtProperty;
class WE_PropertiesView;
class WS_SGNodeBase;

class WE_TriggerSheets {
 public:
  // False (nothing added) for a node without an event-responder part.
  static bool AddProperties(WE_PropertiesView& view, WS_SGNodeBase& node, QtProperty* pGroup);
  // The stored particle file name of a chosen file: its name up to the
  // first dot, then ".txt"; empty for no choice (the old name stays).
  static QString ParticleFileName(const QString& chosenPath);
};
