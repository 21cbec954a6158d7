/*
 * Answers the two regional items the program asks for, the short date from a stored setting and
 * the time from a fixed text, and checks that date pattern.
 */
#include "core/mGetLocaleInfo.h"

#include "core/MsgBox.h"
#include "core/UserSettings.h"

int GetSystemDefaultLCID() {
    return 0x041E;  // Thai (Thailand)
}

QString uf_getlocaleinfo(int /*lcid*/, int item) {
    switch (item) {
        case LOCALE_SSHORTDATE:
            return GetSetting(kAppTitle, QStringLiteral("Setting"), QStringLiteral("ShortDate"),
                              QStringLiteral("dd/MM/yyyy"));
        case LOCALE_STIMEFORMAT:
            return QStringLiteral("HH:mm:ss");
        default:
            return QString();
    }
}

bool uf_check_shortdate() {
    try {
        const QString pattern = uf_getlocaleinfo(GetSystemDefaultLCID(), LOCALE_SSHORTDATE);
        // Upper-casing lets "dd/MM/yyyy" pass, while "d/M/yyyy" becomes "D/M/YYYY" and fails.
        return pattern.toUpper() == QLatin1String("DD/MM/YYYY");
    } catch (...) {
        // A check that cannot ask lets the program start.
        return true;
    }
}
