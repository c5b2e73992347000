// The widget in Qt Designer: it appears in the widget box under "Monthweave", and its
// properties are edited in the property editor like QCalendarWidget's.
#pragma once

#include <QtUiPlugin/QDesignerCustomWidgetInterface>

namespace mw {

class MonthweaveDesignerPlugin : public QObject, public QDesignerCustomWidgetInterface {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QDesignerCustomWidgetInterface")
  Q_INTERFACES(QDesignerCustomWidgetInterface)

 public:
  explicit MonthweaveDesignerPlugin(QObject* parent = nullptr);

  QString name() const override;
  QString group() const override;
  QString toolTip() const override;
  QString whatsThis() const override;
  QString includeFile() const override;
  QIcon icon() const override;
  bool isContainer() const override;
  QWidget* createWidget(QWidget* parent) override;
  QString domXml() const override;
};

}  // namespace mw
