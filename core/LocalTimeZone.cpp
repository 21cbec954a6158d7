#include "core/LocalTimeZone.h"

#include <QByteArray>
#include <QtGlobal>

void nameLocalTimeZone() {
    if (qEnvironmentVariableIsSet("TZ")) return;
    qputenv("TZ", QByteArrayLiteral(":/etc/localtime"));
}
