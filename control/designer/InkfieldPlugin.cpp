#include "control/designer/InkfieldPlugin.h"

#include "control/Inkfield.h"

#include <QToolButton>

InkfieldPlugin::InkfieldPlugin(QObject* parent) : QObject(parent) {}

QString InkfieldPlugin::name() const { return QStringLiteral("Inkfield"); }
QString InkfieldPlugin::group() const { return QStringLiteral("Sumvera"); }
QString InkfieldPlugin::toolTip() const { return QStringLiteral("Look-up box with find and add-new buttons"); }
QString InkfieldPlugin::whatsThis() const {
    return QStringLiteral(
        "A code field: a text box with a find button (cmdFindClick) and an add-new "
        "button (cmdAddClick).");
}
QString InkfieldPlugin::includeFile() const { return QStringLiteral("Inkfield.h"); }

QIcon InkfieldPlugin::icon() const {
    // The find button's picture stands for the control in the widget box.
    Inkfield sample;
    return sample.cmdFind()->icon();
}

bool InkfieldPlugin::isContainer() const { return false; }

QWidget* InkfieldPlugin::createWidget(QWidget* parent) { return new Inkfield(parent); }

bool InkfieldPlugin::isInitialized() const { return m_initialized; }

void InkfieldPlugin::initialize(QDesignerFormEditorInterface*) { m_initialized = true; }

QString InkfieldPlugin::domXml() const {
    return QStringLiteral(
        "<ui language=\"c++\">\n"
        " <widget class=\"Inkfield\" name=\"inkfield\">\n"
        "  <property name=\"geometry\">\n"
        "   <rect><x>0</x><y>0</y><width>140</width><height>21</height></rect>\n"
        "  </property>\n"
        " </widget>\n"
        "</ui>\n");
}
