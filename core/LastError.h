#pragma once
// The program's last recorded error: a failure that is noted for the caller to inspect
// instead of interrupting it (the classic error object's number, source, description).
#include <QString>
#include <QtGlobal>

struct SvLastError {
    qint64 number = 0;
    QString source;
    QString description;

    bool isSet() const { return number != 0; }
    void clear() {
        number = 0;
        source.clear();
        description.clear();
    }
    void set(qint64 aNumber, const QString& aSource, const QString& aDescription) {
        number = aNumber;
        source = aSource;
        description = aDescription;
    }
};

// Application error numbers start here (a number above the base names the failure).
inline constexpr qint64 kAppErrorBase = 0x80040000LL;

// The one record of the program; user-interface thread only.
SvLastError& gLastError();
