// The value types of the match-spec metadata's property definitions: the
// closed set of type numbers behind the short type names ("int", "color4",
// ...), their display labels, and the display text of a value of each type.
// The name table is built on first use and then never changes. GUI thread
// only.
#pragma once

#include <QHash>
#include <QString>

class QVariant;

namespace WE_MSPropertyTypes {

enum Type : int {
  kType_Int = 0,
  kType_UInt,
  kType_Enum,
  kType_String,
  kType_Bool,
  kType_Float,
  kType_Vector2,
  kType_Color3,
  kType_Color4,
  kType_ObjectId,
  kType_JointId,
  kType_LandscapeId,
  kType_ObjectRef,
  kType_JointRef,
  kType_AngleRadians,
  kType_Max  // the count, and the answer for an unknown name
};

struct TypeEntry {
  int iType = kType_Max;
  QString label;
};

// The type number of a type name (exact, case-sensitive); kType_Max for a
// name that is not a type. Builds the table on its first call.
int GetType(const QString& name);
// The display label of a type name; empty for an unknown name and before
// the table is built.
QString GetTypeLabel(const QString& name);
// The display text of a value of a type. A type outside 0..14 or a value
// that cannot be read in the type's form is a broken precondition: it is
// reported and gives an empty text.
QString ValueToText(const QVariant& value, int iType);

// The name table (empty until the first GetType).
const QHash<QString, TypeEntry>& GetTypeTable();

}  // namespace WE_MSPropertyTypes
