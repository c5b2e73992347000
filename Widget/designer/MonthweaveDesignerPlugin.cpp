// The Designer plugin of mw::MonthweaveWidget.
#include "MonthweaveDesignerPlugin.h"

#include <QIcon>

#include <monthweave/MonthweaveWidget.h>

namespace mw {

MonthweaveDesignerPlugin::MonthweaveDesignerPlugin(QObject* parent) : QObject(parent) {}

QString MonthweaveDesignerPlugin::name() const { return QStringLiteral("mw::MonthweaveWidget"); }
QString MonthweaveDesignerPlugin::group() const { return QStringLiteral("Monthweave"); }
QString MonthweaveDesignerPlugin::toolTip() const {
  return QStringLiteral("A month calendar with per-day content");
}
QString MonthweaveDesignerPlugin::whatsThis() const {
  return QStringLiteral(
      "A month calendar with QCalendarWidget's properties, texts, colours and "
      "marker dots for each day, ranges and a navigation bar.");
}
QString MonthweaveDesignerPlugin::includeFile() const {
  return QStringLiteral("monthweave/MonthweaveWidget.h");
}
QIcon MonthweaveDesignerPlugin::icon() const { return QIcon(); }
bool MonthweaveDesignerPlugin::isContainer() const { return false; }

QWidget* MonthweaveDesignerPlugin::createWidget(QWidget* parent) {
  return new MonthweaveWidget(parent);
}

QString MonthweaveDesignerPlugin::domXml() const {
  return QStringLiteral(
      "<ui language=\"c++\">\n"
      " <widget class=\"mw::MonthweaveWidget\" name=\"calendar\">\n"
      "  <property name=\"geometry\"><rect><x>0</x><y>0</y><width>420</width>"
      "<height>320</height></rect></property>\n"
      " </widget>\n"
      "</ui>\n");
}

}  // namespace mw
