/*
 * Finds the print code in a template's file name and tells which sections that code has, from a
 * table built once on the first call.
 */
#include "formprint/PrintSource.h"

#include <QHash>

namespace formprint {

SectionProcedures sectionsOfCode(const QString& code) {
    // Which section procedures each document kind has.
    static const QHash<QString, SectionProcedures> table = [] {
        QHash<QString, SectionProcedures> t;
        const SectionProcedures all{true, true, true}, noDetail{true, false, true};
        for (const char* c : {"P1",  "P2",  "P3",  "P4",   "P5", "S1", "S2", "S3", "S4", "S5", "AP4",
                              "AP5", "AR4", "AR5", "AR5S", "W1", "W2", "W3", "W4", "W5", "W7", "VOU"})
            t.insert(QString::fromLatin1(c), all);
        for (const char* c : {"AP1", "AP2", "AP3", "AR1", "AR2", "AR3", "E1", "E2"})
            t.insert(QString::fromLatin1(c), noDetail);
        t.insert(QStringLiteral("W6"), SectionProcedures{true, true, false});
        t.insert(QStringLiteral("LT"), SectionProcedures{true, false, false});
        return t;
    }();
    // The look-up is case-sensitive, which suits the upper-cased codes of printCodeOf; an unknown
    // code gets a default value with all three flags false.
    return table.value(code);
}

QString printCodeOf(const QString& templateFileName) {
    const qsizetype dot = templateFileName.indexOf(QLatin1Char('.'));
    // "bill.s1" gives "S1", but "bill.v2.s1" gives "V2.S1", which the table does not hold.
    return dot < 0 ? QString() : templateFileName.mid(dot + 1).toUpper();
}

}  // namespace formprint
