#include "editor/propertybrowser/QtVariantPropertyManager.h"

#include <QColor>
#include <QPointF>
#include <QSize>
#include <cfloat>
#include <climits>

#include "editor/propertybrowser/QtVariantProperty.h"

namespace {
struct QtGroupPropertyType {};

const QString kMinimum = QStringLiteral("minimum");
const QString kMaximum = QStringLiteral("maximum");
const QString kSingleStep = QStringLiteral("singleStep");
const QString kDecimals = QStringLiteral("decimals");
const QString kReadOnly = QStringLiteral("readOnly");

// The rows below a compound row: their names and types.
struct Component {
  const char* pszName;
  int iType;
};
QVector<Component> ComponentsOf(int iType) {
  switch (iType) {
    case QVariant::PointF:
      return {{"x", QVariant::Double}, {"y", QVariant::Double}};
    case QVariant::Size:
      return {{"width", QVariant::Int}, {"height", QVariant::Int}};
    case QVariant::Color:
      return {{"Red", QVariant::Int}, {"Green", QVariant::Int}, {"Blue", QVariant::Int}, {"Alpha", QVariant::Int}};
    default:
      return {};
  }
}
}  // namespace

Q_DECLARE_METATYPE(QtGroupPropertyType)

QtVariantPropertyManager::QtVariantPropertyManager(QObject* pParent) : QtAbstractPropertyManager(pParent) {}

// Cleared here, while the rows' data is still known.
QtVariantPropertyManager::~QtVariantPropertyManager() { clear(); }

int QtVariantPropertyManager::groupTypeId() { return qMetaTypeId<QtGroupPropertyType>(); }

bool QtVariantPropertyManager::isPropertyTypeSupported(int iType) {
  switch (iType) {
    case QVariant::Bool:
    case QVariant::Int:
    case QVariant::Double:
    case QVariant::String:
    case QVariant::PointF:
    case QVariant::Size:
    case QVariant::Color:
      return true;
    default:
      return iType == groupTypeId();
  }
}

QtVariantProperty* QtVariantPropertyManager::addProperty(int iType, const QString& name) {
  if (!isPropertyTypeSupported(iType)) return nullptr;
  m_iCreatingType = iType;
  return static_cast<QtVariantProperty*>(QtAbstractPropertyManager::addProperty(name));
}

QtProperty* QtVariantPropertyManager::createProperty() { return new QtVariantProperty(this); }

QtVariantProperty* QtVariantPropertyManager::variantProperty(const QtProperty* pProperty) const {
  if (!pProperty || pProperty->propertyManager() != this || !m_Data.contains(pProperty)) return nullptr;
  return static_cast<QtVariantProperty*>(const_cast<QtProperty*>(pProperty));
}

void QtVariantPropertyManager::initializeProperty(QtProperty* pProperty) {
  Data data;
  data.iType = m_iCreatingType;
  switch (data.iType) {
    case QVariant::Bool:
      data.value = false;
      break;
    case QVariant::Int:
      data.value = 0;
      data.attributes = {{kMinimum, INT_MIN}, {kMaximum, INT_MAX}, {kSingleStep, 1}};
      break;
    case QVariant::Double:
      data.value = 0.0;
      data.attributes = {{kMinimum, -DBL_MAX}, {kMaximum, DBL_MAX}, {kSingleStep, 1.0}, {kDecimals, 2}};
      break;
    case QVariant::String:
      data.value = QString();
      data.attributes = {{kReadOnly, false}};
      break;
    case QVariant::PointF:
      data.value = QPointF();
      break;
    case QVariant::Size:
      data.value = QSize(0, 0);
      data.attributes = {{kReadOnly, false}};
      break;
    case QVariant::Color:
      data.value = QColor(0, 0, 0, 255);
      break;
    default:
      break;  // a group row: no value
  }
  const QVector<Component> components = ComponentsOf(data.iType);
  const QVariant value = data.value;
  const int iType = data.iType;
  m_Data.insert(pProperty, data);
  for (int i = 0; i < components.size(); ++i) {
    QtVariantProperty* pComponent = addProperty(components[i].iType, QString::fromLatin1(components[i].pszName));
    Data& componentData = m_Data[pComponent];
    componentData.pCompound = pProperty;
    componentData.iComponent = i;
    componentData.value = ComponentOf(iType, value, i);
    if (iType == QVariant::Size) {
      componentData.attributes[kMinimum] = 0;
      componentData.attributes[kReadOnly] = false;
    }
    if (iType == QVariant::Color) {
      componentData.attributes[kMinimum] = 0;
      componentData.attributes[kMaximum] = 255;
    }
    m_Data[pProperty].components.append(pComponent);
    pProperty->addSubProperty(pComponent);
  }
}

void QtVariantPropertyManager::uninitializeProperty(QtProperty* pProperty) {
  const Data data = m_Data.take(pProperty);
  if (data.pCompound) {
    auto it = m_Data.find(data.pCompound);
    if (it != m_Data.end() && data.iComponent >= 0 && data.iComponent < it->components.size()) {
      it->components[data.iComponent] = nullptr;
    }
  }
  for (QtVariantProperty* pComponent : data.components) {
    if (!pComponent) continue;
    auto it = m_Data.find(pComponent);
    if (it != m_Data.end()) it->pCompound = nullptr;
    delete pComponent;
  }
}

QVariant QtVariantPropertyManager::value(const QtProperty* pProperty) const { return m_Data.value(pProperty).value; }

int QtVariantPropertyManager::propertyType(const QtProperty* pProperty) const {
  const auto it = m_Data.find(pProperty);
  return it == m_Data.end() ? int(QVariant::Invalid) : it->iType;
}

QVariant QtVariantPropertyManager::attributeValue(const QtProperty* pProperty, const QString& attribute) const {
  return m_Data.value(pProperty).attributes.value(attribute);
}

QString QtVariantPropertyManager::valueText(const QtProperty* pProperty) const {
  const auto it = m_Data.find(pProperty);
  if (it == m_Data.end()) return QString();
  const QVariant& value = it->value;
  switch (it->iType) {
    case QVariant::Bool:
      return value.toBool() ? tr("True") : tr("False");
    case QVariant::Int:
      return QString::number(value.toInt());
    case QVariant::Double:
      return QString::number(value.toDouble(), 'f', it->attributes.value(kDecimals).toInt());
    case QVariant::String:
      return value.toString();
    case QVariant::PointF: {
      const QPointF point = value.toPointF();
      return QStringLiteral("(%1, %2)").arg(point.x(), 0, 'f', 2).arg(point.y(), 0, 'f', 2);
    }
    case QVariant::Size: {
      const QSize size = value.toSize();
      return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
    }
    case QVariant::Color: {
      const QColor color = value.value<QColor>();
      return QStringLiteral("[%1, %2, %3] (%4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(
          color.alpha());
    }
    default:
      return QString();
  }
}

QVariant QtVariantPropertyManager::ComponentOf(int iType, const QVariant& value, int iComponent) {
  switch (iType) {
    case QVariant::PointF:
      return iComponent == 0 ? value.toPointF().x() : value.toPointF().y();
    case QVariant::Size:
      return iComponent == 0 ? value.toSize().width() : value.toSize().height();
    case QVariant::Color: {
      const QColor color = value.value<QColor>();
      const int channels[] = {color.red(), color.green(), color.blue(), color.alpha()};
      return channels[iComponent & 3];
    }
    default:
      return QVariant();
  }
}

QVariant QtVariantPropertyManager::Normalised(const Data& data, const QVariant& value, bool* pOk) const {
  bool bOk = true;
  QVariant result;
  switch (data.iType) {
    case QVariant::Bool:
      bOk = value.canConvert<bool>();
      result = value.toBool();
      break;
    case QVariant::Int: {
      const qlonglong iValue = value.toLongLong(&bOk);
      const qlonglong iMin = data.attributes.value(kMinimum).toLongLong();
      const qlonglong iMax = data.attributes.value(kMaximum).toLongLong();
      result = static_cast<int>(qBound(iMin, iValue, iMax));
      break;
    }
    case QVariant::Double: {
      const double dValue = value.toDouble(&bOk);
      // NaN has no place in a range: refused.
      bOk = bOk && dValue == dValue;
      result = qBound(data.attributes.value(kMinimum).toDouble(), dValue, data.attributes.value(kMaximum).toDouble());
      break;
    }
    case QVariant::String:
      bOk = value.canConvert<QString>();
      result = value.toString();
      break;
    case QVariant::PointF:
      bOk = value.canConvert<QPointF>();
      result = value.toPointF();
      break;
    case QVariant::Size: {
      bOk = value.canConvert<QSize>();
      const QSize size = value.toSize();
      result = QSize(qMax(0, size.width()), qMax(0, size.height()));
      break;
    }
    case QVariant::Color: {
      const QColor color = value.value<QColor>();
      bOk = value.canConvert<QColor>() && color.isValid();
      result = color;
      break;
    }
    default:
      bOk = false;  // group rows hold no value
      break;
  }
  *pOk = bOk;
  return result;
}

void QtVariantPropertyManager::setValue(QtProperty* pProperty, const QVariant& value) {
  auto it = m_Data.find(pProperty);
  if (it == m_Data.end()) return;
  bool bOk = false;
  const QVariant normalised = Normalised(*it, value, &bOk);
  if (!bOk || normalised == it->value) return;
  StoreValue(pProperty, *it, normalised);
}

// Stores and tells: the row, then its components, then the compound row
// above it. Data is looked up again after each signal (a listener may add
// or delete rows).
void QtVariantPropertyManager::StoreValue(QtProperty* pProperty, Data& data, const QVariant& value) {
  data.value = value;
  const Data copy = data;
  emit propertyChanged(pProperty);
  // A listener may have deleted the row.
  if (!m_Data.contains(pProperty)) return;
  emit valueChanged(pProperty, value);
  if (!m_Data.contains(pProperty)) return;
  if (!copy.components.isEmpty()) SetComponentValues(copy);
  if (copy.pCompound) ComponentChanged(pProperty, copy);
}

void QtVariantPropertyManager::SetComponentValues(const Data& data) {
  for (int i = 0; i < data.components.size(); ++i) {
    QtVariantProperty* pComponent = data.components[i];
    auto it = pComponent ? m_Data.find(pComponent) : m_Data.end();
    if (it == m_Data.end()) continue;
    const QVariant componentValue = ComponentOf(data.iType, data.value, i);
    if (componentValue == it->value) continue;
    it->value = componentValue;
    emit propertyChanged(pComponent);
    if (m_Data.contains(pComponent)) emit valueChanged(pComponent, componentValue);
  }
}

void QtVariantPropertyManager::ComponentChanged(QtProperty*, const Data& componentData) {
  auto it = m_Data.find(componentData.pCompound);
  if (it == m_Data.end()) return;
  QVariant compound = it->value;
  const QVariant& part = componentData.value;
  switch (it->iType) {
    case QVariant::PointF: {
      QPointF point = compound.toPointF();
      (componentData.iComponent == 0 ? point.rx() : point.ry()) = part.toDouble();
      compound = point;
      break;
    }
    case QVariant::Size: {
      QSize size = compound.toSize();
      (componentData.iComponent == 0 ? size.rwidth() : size.rheight()) = part.toInt();
      compound = size;
      break;
    }
    case QVariant::Color: {
      QColor color = compound.value<QColor>();
      const int iChannel = part.toInt();
      switch (componentData.iComponent) {
        case 0: color.setRed(iChannel); break;
        case 1: color.setGreen(iChannel); break;
        case 2: color.setBlue(iChannel); break;
        default: color.setAlpha(iChannel); break;
      }
      compound = color;
      break;
    }
    default:
      return;
  }
  if (compound == it->value) return;
  it->value = compound;
  QtProperty* pCompound = componentData.pCompound;
  emit propertyChanged(pCompound);
  if (m_Data.contains(pCompound)) emit valueChanged(pCompound, compound);
}

void QtVariantPropertyManager::setAttribute(QtProperty* pProperty, const QString& attribute, const QVariant& value) {
  auto it = m_Data.find(pProperty);
  if (it == m_Data.end() || !it->attributes.contains(attribute)) return;
  QVariant stored = it->attributes.value(attribute);
  const int iAttributeType = stored.userType();
  QVariant converted = value;
  if (!converted.convert(iAttributeType)) return;
  if (converted == stored) return;
  it->attributes[attribute] = converted;
  // A range stays a range: the other bound follows.
  if (attribute == kMinimum && it->attributes.value(kMaximum).toDouble() < converted.toDouble()) {
    it->attributes[kMaximum] = converted;
  } else if (attribute == kMaximum && it->attributes.value(kMinimum).toDouble() > converted.toDouble()) {
    it->attributes[kMinimum] = converted;
  }
  emit attributeChanged(pProperty, attribute, converted);
  if (m_Data.contains(pProperty)) emit propertyChanged(pProperty);
  // A read-only compound row has read-only parts.
  if (attribute == kReadOnly) {
    const auto compound = m_Data.find(pProperty);
    if (compound == m_Data.end()) return;
    for (QtVariantProperty* pComponent : QVector<QtVariantProperty*>(compound->components))
      if (pComponent) setAttribute(pComponent, attribute, converted);
  }
  // The value kept within the new range.
  it = m_Data.find(pProperty);
  if (it == m_Data.end()) return;
  if (attribute == kMinimum || attribute == kMaximum) {
    bool bOk = false;
    const QVariant clamped = Normalised(*it, it->value, &bOk);
    if (bOk && clamped != it->value) StoreValue(pProperty, *it, clamped);
  }
}
