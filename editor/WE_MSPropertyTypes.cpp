/*
 * Maps type names to numbers and labels through one hash, and turns values into display text by
 * type number. The hash is filled from a constant table by the first GetType(); GetTypeLabel() and
 * GetTypeTable() only read it, so a GetType() call must come before them.
 */
#include "editor/WE_MSPropertyTypes.h"

#include <QColor>
#include <QObject>
#include <QVariant>
#include <QVector2D>

#include "qeb/xbase/QebAssert.h"

namespace WE_MSPropertyTypes {

namespace {

// Being empty is the sign that the table has not been built yet.
QHash<QString, TypeEntry> g_types;

struct TypeRow {
  const char* pszName;
  const char* pszLabel;
};

// In type number order.
constexpr TypeRow kRows[kType_Max] = {
    {"int", "Signed Integer"},
    {"uint", "Unsigned Integer"},
    {"enum", "Enum"},
    {"string", "String"},
    {"bool", "Bool"},
    {"float", "Float"},
    {"vector2", "Vector (x/y)"},
    {"color3", "Colour (r/g/b)"},
    {"color4", "Colour (r/g/b/a)"},
    {"object_id", "Object Id"},
    {"joint_id", "Joint Id"},
    {"landscape_id", "Landscape Id"},
    {"object_ref", "Object Reference"},
    {"joint_ref", "Joint Reference"},
    {"angle_radians", "Angle"},
};

// The row's position becomes its type number, so kRows must follow the enum: "color4" stands at
// position 8, which is kType_Color4. Labels are translated here once; a translator installed later
// does not change them.
void BuildTable() {
  for (int i = 0; i < kType_Max; ++i)
    g_types.insert(QString::fromLatin1(kRows[i].pszName), TypeEntry{i, QObject::tr(kRows[i].pszLabel)});
}

// Four decimals with a point in any locale: 1.5 gives "1.5000".
QString Fixed4(float f) { return QString::number(static_cast<double>(f), 'f', 4); }

}  // namespace

int GetType(const QString& name) {
  if (g_types.isEmpty()) BuildTable();
  const auto it = g_types.constFind(name);
  return it == g_types.constEnd() ? kType_Max : it->iType;
}

QString GetTypeLabel(const QString& name) {
  const auto it = g_types.constFind(name);
  return it == g_types.constEnd() ? QString() : it->label;
}

QString ValueToText(const QVariant& value, int iType) {
  switch (iType) {
    case kType_Int:
    case kType_UInt:
    case kType_Enum:
    case kType_String:
    case kType_ObjectId:
    case kType_JointId:
    case kType_LandscapeId:
    case kType_ObjectRef:
    case kType_JointRef:
      return value.toString();
    case kType_Bool:
      return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case kType_Float:
      return Fixed4(value.toFloat());
    case kType_AngleRadians:
      // Shown in degrees though stored in radians: 1.5707964 gives "90.0000".
      return Fixed4(value.toFloat() * 180.0f / 3.1415927f);
    case kType_Vector2: {
      QEB_ASSERT(value.canConvert<QVector2D>());
      if (!value.canConvert<QVector2D>()) return QString();
      const QVector2D v = value.value<QVector2D>();
      return QStringLiteral("X: %1, Y: %2").arg(Fixed4(v.x()), Fixed4(v.y()));
    }
    case kType_Color3:
    case kType_Color4: {
      const QColor colour = value.value<QColor>();
      QEB_ASSERT(colour.isValid());
      if (!colour.isValid()) return QString();
      QString text = QStringLiteral("R: %1, G: %2, B: %3").arg(colour.red()).arg(colour.green()).arg(colour.blue());
      if (iType == kType_Color4) text += QStringLiteral(", A: %1").arg(colour.alpha());
      return text;
    }
    default:
      break;
  }
  // Every type in the range has returned above, so whatever gets here is out of range and the
  // assert reports it.
  QEB_ASSERT(iType >= 0 && iType < kType_Max);
  return QString();
}

const QHash<QString, TypeEntry>& GetTypeTable() { return g_types; }

}  // namespace WE_MSPropertyTypes
