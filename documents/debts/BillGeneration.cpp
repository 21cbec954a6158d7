/*
 * Gathers the open sales debts of a range of customers into billing notes and saves them in one
 * call. The run is checked first and its fault thrown, so no debt is read for a refused run. The
 * debts are then walked in stretches of equal customer code, which needs one customer's rows to
 * stand next to each other.
 */
#include "documents/debts/BillGeneration.h"

#include "core/Utf8.h"
#include "core/cKeelwork.h"
#include "rules/DocumentRules.h"

namespace {

DocumentFault fault(const QString& message, const char* field, bool warning = false) {
    DocumentFault f;
    f.message = message;
    f.field = u8(field);
    f.warning = warning;
    return f;
}

}  // namespace

std::optional<DocumentFault> checkBillGeneration(Connection& conn, const BillGenerationRun& run) {
    const NumberSource source = BillStore(conn, Side::Sales).numberSource();
    if (!DocumentNumbering(conn).automatic(source))
        return fault(u8("[เลขที่ใบวางบิล]  ต้องเป็นแบบ Runing เท่านั้น ..."), "docno");
    // An invalid date ends the test before the period look-up is asked; both cases give the same
    // warning.
    if (!run.docdate.isValid() || rules::outsideAccountingPeriods(conn, run.docdate))
        return fault(rules::outsidePeriodsMessage(run.docdate), "docdate", true);
    if (!run.from.isValid()) return fault(u8("โปรดระบุวันที่เอกสารเริ่มต้น.."), "from");
    if (!run.to.isValid()) return fault(u8("โปรดระบุวันที่เอกสารสิ้นสุด.."), "to");
    return std::nullopt;
}

QStringList generateBillingNotes(Connection& conn, const BillGenerationRun& run) {
    if (std::optional<DocumentFault> f = checkBillGeneration(conn, run)) throw *f;
    // Every chosen customer's debts in one read, in customer order.
    const QVector<OpenDebt> debts =
        OpenDebts(conn, Side::Sales).ofPersons(run.personFrom, run.personTo, run.from, run.to);
    QVector<BillDocument> notes;
    // The reference points into the last note, and another append may move the vector, so it is
    // used only until the next call.
    auto note = [&](const QString& person) -> DocumentLines& {
        BillDocument b;
        b.side = Side::Sales;
        b.docdate = run.docdate;
        b.duedate = run.duedate;
        b.description = run.description.trimmed();
        b.emprec = run.emprec;
        b.personid = person;
        notes << b;
        return notes.last().lines;
    };
    // Debts of A, A and B give two notes of 2 and 1 lines per customer, otherwise three notes of
    // one line. The inner loop takes at least debts[i] itself, so i moves on.
    for (int i = 0; i < debts.size();) {
        const QString person = debts[i].personid;
        DocumentLines* lines = run.perCustomer ? &note(person) : nullptr;
        int j = i;
        for (; j < debts.size() && debts[j].personid.compare(person, Qt::CaseInsensitive) == 0; ++j) {
            const DocumentLine line = BillDocument::lineOf(Side::Sales, debts[j]);
            if (lines)
                *lines << line;
            else
                note(debts[j].personid) << line;
        }
        i = j;
    }
    // Written together: the notes' numbers in one step, headers and lines in a few statements.
    return BillStore(conn, Side::Sales).insertNew(notes);
}
