#include "core/GuardedApplication.h"

#include "core/LocalTimeZone.h"
#include "core/ProcessMemory.h"
#include "core/ThaiFace.h"
#include "core/ThaiLineBoxes.h"
#include "core/mUtil.h"

#include <QWidget>

#include <exception>

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {
    nameLocalTimeZone();
    keepFreedMemoryForReuse();
    useThaiFace();
    useThaiLineBoxes();
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        us_show_error(reporterName(receiver), e);
    } catch (...) {
        us_show_error(reporterName(receiver), QVariant(QStringLiteral("เกิดข้อผิดพลาดที่ไม่ทราบสาเหตุ")));
    }
    return false;
}

QString GuardedApplication::reporterName(const QObject* receiver) {
    if (!receiver) return QStringLiteral("notify");
    if (const auto* w = qobject_cast<const QWidget*>(receiver)) {
        if (const QWidget* top = w->window(); top && !top->objectName().isEmpty()) return top->objectName();
    }
    if (!receiver->objectName().isEmpty()) return receiver->objectName();
    return QString::fromLatin1(receiver->metaObject()->className());
}
