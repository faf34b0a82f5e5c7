// One row of the match-spec property sheet as the metadata describes it,
// and a named option list of enumerated properties (a preset type).
#pragma once

#include <QList>
#include <QString>

struct WE_MSPropertyDef {
  QString NameText;       // the row's label; items find their "ID" and "Position" by it
  QString HelpText;       // tool tip
  QString ValuePath;      // datum path of the value, relative to the item's path
  QString DependsOnPath;  // ValuePath of the property of the same item this one depends on
  QString Type;           // a type name of WE_MSPropertyTypes
  QString PresetType;     // the option list of an "enum" property
  QString EditAction;
  float MinValue = 0.0f;  // taken only together with MaxValue
  float MaxValue = 0.0f;
  bool bHasRange = false;
  bool ReadOnly = false;
  bool Hidden = false;
};

struct PresetTypeDef {
  struct Option {
    QString NameText;  // shown to the user
    QString Value;     // the text stored in the set-up
  };
  QString NameText;
  QList<Option> Options;  // in file order
};
