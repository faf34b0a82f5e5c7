// A JSON tree packed small for keeping: every value with its exact type
// (an unsigned 5 comes back unsigned, a double bit for bit), objects with
// their members in order, the whole deflated. The undo steps away from the
// cursor keep their worlds this way: a world that takes megabytes as a
// tree packs into a small fraction of that.
#pragma once

#include <QByteArray>

namespace Json {
class Value;
}

class WE_PackedTree {
 public:
  // The packed form of the tree; empty only when deflating fails.
  static QByteArray Pack(const Json::Value& tree);
  // Reads a packed tree back into `tree`. False, `tree` null, when the
  // bytes are not a whole packed tree.
  static bool Unpack(const QByteArray& packed, Json::Value& tree);
};
