/*
 * Turns the transfer's rows into saved text and back. Saving joins each row into one
 * comma-separated value whose second field is the condition text built from its dates; loading
 * splits that value, parses the condition back into dates and checks every field before the row
 * takes any of them. The condition's writer and parser must therefore agree to the character,
 * spaces included. The item keys double as the setup's key names, so rows need their keys before
 * either direction runs.
 */
#include "upkeep/transfer/TransferSetup.h"

#include "core/Maincode.h"
#include "core/cKeelwork.h"
#include "core/clsIniFiles.h"
#include "db/FileAccess.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QString kSection = QStringLiteral("DETAIL");
const QString kLink = QStringLiteral("LINK");
const QString kEmptyBox = QStringLiteral("__/__/____");

// The quoted form is what the patterns in parseTransferCondition expect, so a change here makes
// saved conditions unreadable.
QString literal(const QDate& d) {
    return QLatin1Char('\'') + d.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
}

// The patterns check digits only; this turns away dates that are not in the calendar, such as
// 2024-02-31.
std::optional<QDate> isoDate(const QString& text) {
    const QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid()) return std::nullopt;
    return d;
}

// Field n of an item value; all five or none.
QStringList fieldsOf(const QString& value) {
    // Empty parts are kept, so "F,,S,," still gives five fields. One comma more or less gives an
    // empty list, which the loader takes as a refusal.
    const QStringList f = value.split(QLatin1Char(','));
    return f.size() == 5 ? f : QStringList();
}

}  // namespace

QString TransferRow::conditionText() const { return transferConditionText(from, to); }

QVector<TransferRow> initialTransferRows() {
    static const char* const keys[] = {"T1", "D2", "D3", "D4", "D5", "D6", "D7", "D8", "D9", "D10"};
    static const char* const texts[] = {"1. ข้อมูลหลัก", "2. ซื้อ",         "3. ขาย", "4. สินค้าคงคลัง",     "5. เจ้าหนี้",
                                        "6. ลูกหนี้",    "7. ธนาคาร/เช็ค", "8. ภาษี", "9. รายได้/ค่าใช้จ่าย", "10. บัญชี"};
    QVector<TransferRow> rows;
    // Keys and texts pair by position, and the bound must equal the length of both arrays.
    for (int i = 0; i < 10; ++i) {
        TransferRow r;
        r.key = QLatin1String(keys[i]);
        r.text = QString::fromUtf8(texts[i]);
        rows << r;
    }
    return rows;
}

QString transferResultText(const QString& key) {
    // The one key whose result caption differs from its row text.
    if (key == QLatin1String("D4")) return QStringLiteral("4. สินค้า");
    for (const TransferRow& r : initialTransferRows())
        if (r.key == key) return r.text;
    return key;
}

QString transferConditionText(const std::optional<QDate>& from, const std::optional<QDate>& to) {
    if (from && to) return QStringLiteral(" (docdate between %1 and %2) ").arg(literal(*from), literal(*to));
    if (from) return QStringLiteral(" docdate >=%1 ").arg(literal(*from));
    if (to) return QStringLiteral(" docdate <=%1 ").arg(literal(*to));
    return QString();
}

// Both dates are cleared first and again on a bad pair, so a false return never leaves half a
// range. An empty text succeeds with no bounds.
bool parseTransferCondition(const QString& text, std::optional<QDate>* from, std::optional<QDate>* to) {
    from->reset();
    to->reset();
    if (text.isEmpty()) return true;
    static const QRegularExpression between(
        QStringLiteral("^ \\(docdate between '(\\d{4}-\\d{2}-\\d{2})' and '(\\d{4}-\\d{2}-\\d{2})'\\) $"));
    static const QRegularExpression bound(QStringLiteral("^ docdate (>=|<=)'(\\d{4}-\\d{2}-\\d{2})' $"));
    if (const QRegularExpressionMatch m = between.match(text); m.hasMatch()) {
        *from = isoDate(m.captured(1));
        *to = isoDate(m.captured(2));
        // Equal dates pass, giving a range of one day.
        if (!*from || !*to || **from > **to) {
            from->reset();
            to->reset();
            return false;
        }
        return true;
    }
    if (const QRegularExpressionMatch m = bound.match(text); m.hasMatch()) {
        const std::optional<QDate> d = isoDate(m.captured(2));
        if (!d) return false;
        (m.captured(1) == QLatin1String(">=") ? *from : *to) = d;
        return true;
    }
    return false;
}

bool readTransferDate(const QString& text, std::optional<QDate>* date) {
    date->reset();
    const QString t = text.trimmed();
    // True with no date set means an empty box; callers tell it from a typed date by the optional.
    if (t.isEmpty() || t == kEmptyBox) return true;
    // Only a whole "dd/mm/yyyy" counts; Str2Date refuses 31/02 and the like.
    static const QRegularExpression shape(QStringLiteral("^\\d{2}/\\d{2}/\\d{4}$"));
    // Day and month need two digits, so 1/2/2567 is refused before any conversion.
    if (!shape.match(t).hasMatch()) return false;
    const QDate d = gobjKeelwork().Str2Date(t);
    // The empty-date marker counts as a failed conversion, not as a bound.
    if (!d.isValid() || d == cKeelwork::EmptyDate()) return false;
    *date = d;
    return true;
}

QString transferSetupPath() { return accountFileFolder() + QStringLiteral("/tfdata.ini"); }

QString transferSetupReadPath() {
    const QString own = transferSetupPath();
    const QString defaults = accountFileDefaultsFolder();
    // With neither file present the account's own path comes back, and loading it reports found as
    // false.
    if (defaults.isEmpty() || QFileInfo(own).isFile()) return own;
    const QString installed = defaults + QStringLiteral("/tfdata.ini");
    return QFileInfo(installed).isFile() ? installed : own;
}

bool saveTransferSetup(const QString& path, const QVector<TransferRow>& rows, bool link, QString* error) {
    clsIniFiles ini;
    ini.setIniFile(path);
    QString why;
    auto write = [&](const QString& key, const QString& value) {
        if (ini.WriteString(kSection, key, value, &why)) return true;
        // Why this account cannot write it, where its rights tell; else the write's own reason.
        const QString refused = fileWriteRefusal(path, true);
        *error = QStringLiteral("บันทึกรูปแบบไม่สำเร็จ: เขียนแฟ้ม %1 ไม่ได้\n%2").arg(path, refused.isEmpty() ? why : refused);
        return false;
    };
    // Stops at the first key that fails; nothing here takes back the keys written before it.
    if (!write(kLink, link ? QStringLiteral("T") : QStringLiteral("F"))) return false;
    for (const TransferRow& r : rows) {
        // The order is tick, condition, option, from box, to box, and the loader reads by these
        // positions. A ticked row from 1 January 2024 gives "T, docdate >='2024-01-01'
        // ,S,01/01/2567,".
        const QStringList f{r.ticked ? QStringLiteral("T") : QStringLiteral("F"), r.conditionText(), r.option,
                            r.fromText, r.toText};
        if (!write(r.key, f.join(QLatin1Char(',')))) return false;
    }
    return true;
}

TransferSetupLoad loadTransferSetup(const QString& path, QVector<TransferRow>& rows, bool& link) {
    TransferSetupLoad out;
    if (!QFileInfo(path).isFile()) return out;
    out.found = true;
    clsIniFiles ini;
    ini.setIniFile(path);
    // Any stored value other than exactly "T" turns the link off.
    link = ini.ReadString(kSection, kLink, QStringLiteral("T")) == QLatin1String("T");
    for (TransferRow& r : rows) {
        const QString value = ini.ReadString(kSection, r.key, QString());
        // Restored unticked and empty unless every field reads.
        TransferRow empty;
        // Key and caption are carried over from the caller's row before it is overwritten; the
        // option is cleared because a new row starts with "S".
        empty.key = r.key;
        empty.text = r.text;
        empty.option.clear();
        r = empty;
        if (value.isEmpty()) continue;
        auto refuse = [&](const QString& why) { out.refused << QStringLiteral("%1: %2").arg(r.key, why); };
        const QStringList f = fieldsOf(value);
        if (f.isEmpty()) {
            refuse(QStringLiteral("ค่าต้องมี 5 ช่องคั่นด้วยจุลภาค"));
            continue;
        }
        std::optional<QDate> from, to, fromBox, toBox;
        if (!parseTransferCondition(f[1], &from, &to)) {
            refuse(QStringLiteral("เงื่อนไขวันที่ \"%1\" ไม่ถูกต้อง").arg(f[1]));
            continue;
        }
        if ((from || to) && !r.isDocument()) {
            refuse(QStringLiteral("ข้อมูลหลักไม่มีช่วงวันที่"));
            continue;
        }
        // Case and outer spaces are forgiven, so " s" reads as "S". An empty option is accepted
        // and stays empty.
        const QString option = f[2].trimmed().toUpper();
        if (!option.isEmpty() && option != QLatin1String("N") && option != QLatin1String("S") &&
            option != QLatin1String("R")) {
            refuse(QStringLiteral("ทางเลือก \"%1\" ไม่ใช่ N, S หรือ R").arg(f[2]));
            continue;
        }
        // The box texts are only checked for being readable; the range itself comes from the
        // condition.
        if (!readTransferDate(f[3], &fromBox) || !readTransferDate(f[4], &toBox)) {
            refuse(QStringLiteral("วันที่ \"%1\" หรือ \"%2\" ไม่ใช่วันที่ที่ถูกต้อง").arg(f[3], f[4]));
            continue;
        }
        // Assigned only after every check has passed, so a refusal above leaves the row blank as a
        // whole.
        r.ticked = f[0] == QLatin1String("T");
        r.option = option;
        r.from = from;
        r.to = to;
        r.fromText = f[3];
        r.toText = f[4];
    }
    return out;
}
