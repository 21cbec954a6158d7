/*
 * Loads Qt's Thai texts from a built-in resource and installs them application-wide.
 */
#include "core/QtThai.h"

#include <QApplication>
#include <QPointer>
#include <QTranslator>

bool useThaiQtTexts() {
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
    // Turns null when the application deletes its child translator, so a later call loads anew.
    static QPointer<QTranslator> translator;
    if (translator) return true;
    auto* loaded = new QTranslator(QCoreApplication::instance());
    if (!loaded->load(QStringLiteral(":/i18n/qt_th.qm")) || !QCoreApplication::installTranslator(loaded)) {
        delete loaded;
        return false;
    }
    translator = loaded;
    return true;
}
