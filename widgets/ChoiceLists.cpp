/*
 * Fills the fixed lists and translates between list positions and stored cheque letters. The
 * entries and the letter strings are matched by position alone, so the order of one cannot change
 * without the other. The plain fillers let errors through, while the cheque functions run inside
 * reporting, which turns an error into a message and a fallback value.
 */
#include "widgets/ChoiceLists.h"

#include "core/SvError.h"
#include "core/mUtil.h"

#include <QComboBox>

namespace {

QStringList fromUtf8(std::initializer_list<const char*> texts) {
    QStringList list;
    for (const char* t : texts) list << QString::fromUtf8(t);
    return list;
}

// Turns a null combo into a catchable SvError 91 before anything is called on it.
QComboBox* required(QComboBox* combo) {
    if (!combo) throw SvError(91, QStringLiteral("Object variable or With block variable not set"));
    return combo;
}

void fill(QComboBox* combo, const QStringList& entries) {
    required(combo)->clear();
    combo->addItems(entries);
    combo->setCurrentIndex(0);
}

// Runs the body; failure 5 is passed over, any other is reported under the name and
// the fallback is returned.
template <class T, class F>
T reporting(const char* name, T fallback, F&& body) {
    // The fallback is reached only after a caught failure, including the silent one; otherwise the
    // body's own result is returned.
    try {
        return body();
    } catch (const SvError& e) {
        if (e.number() != SvError::InvalidCall) us_show_error(QString::fromLatin1(name), e);
    } catch (const std::exception& e) {
        us_show_error(QString::fromLatin1(name), e);
    }
    return fallback;
}

// One letter per position of chequeStatusEntries: index 1 is "P", the second entry.
const QString kStatusLetters = QStringLiteral("WPR");
const QString kRefLetters = QStringLiteral("NR");

QString letterOf(QComboBox* combo, const QString& letters) {
    const int index = required(combo)->currentIndex();
    // An index of -1 (nothing selected) or one past the letters gives an empty string.
    return index >= 0 && index < letters.size() ? QString(letters.at(index)) : QString();
}

qint16 positionOf(const QString& code, const QString& letters) {
    // Empty or longer codes are refused here, so "WP" gives -1 instead of matching on its first
    // letter.
    if (code.size() != 1) return -1;
    return qint16(letters.indexOf(code.at(0), 0, Qt::CaseSensitive));
}

}  // namespace

// The prompt takes position 0, so the real kinds start at 1; reordering the entries would change
// the meaning of stored codes.
QStringList persontypeEntries() { return fromUtf8({"-- ระบุประเภท --", "นิติบุคคล", "บุคคลธรรมดา"}); }

QStringList producttypeEntries() { return fromUtf8({"สินค้า", "บริการ"}); }

QStringList vattypeEntries() { return fromUtf8({"ภาษีแยกนอก", "ภาษีรวมใน", "ไม่คิดภาษี"}); }

QStringList chequeStatusEntries() { return fromUtf8({"W - เช็คในมือ", "P - เช็คผ่าน", "R - เช็คคืน"}); }

QStringList chequeRefEntries() { return fromUtf8({"N - เช็คใหม่", "R - อ้างอิงเช็ค"}); }

void us_fill_persontype(QComboBox* combo) { fill(combo, persontypeEntries()); }

void us_fill_producttype(QComboBox* combo) { fill(combo, producttypeEntries()); }

void us_fill_vattype(QComboBox* combo) { fill(combo, vattypeEntries()); }

void us_fillcheque_status(QComboBox* combo) {
    // The 0 is only there because reporting must return something; it is dropped.
    reporting("us_fillcheque_status", 0, [&] {
        fill(combo, chequeStatusEntries());
        return 0;
    });
}

void us_fillcheque_ref(QComboBox* combo) {
    reporting("us_fillcheque_ref", 0, [&] {
        fill(combo, chequeRefEntries());
        return 0;
    });
}

QString uf_getcheque_statuss(QComboBox* combo) {
    return reporting("uf_getcheque_statuss", QString(), [&] { return letterOf(combo, kStatusLetters); });
}

QString uf_getcheque_refs(QComboBox* combo) {
    return reporting("uf_getcheque_refs", QString(), [&] { return letterOf(combo, kRefLetters); });
}

qint16 uf_setcheque_statuss(const QString& status) {
    return reporting("uf_setcheque_statuss", qint16(-1), [&] { return positionOf(status, kStatusLetters); });
}

qint16 uf_setcheque_refs(const QString& ref) {
    return reporting("uf_setcheque_refs", qint16(-1), [&] { return positionOf(ref, kRefLetters); });
}
