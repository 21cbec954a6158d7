// The master code change through its window on both engines: a supplier, a customer and a
// product renamed in every place of their kind, rows per table told after the commit; the
// other side's rows of the same code in the shared tables stay; a new code held by a master
// or only by documents, compared case-blind, is refused; a failure in the last place or a
// refusal leaves every table as before with no completion message.
#include "catalog/CodeChange.h"
#include "control/Inkfield.h"
#include "runs/LedgerRun.h"
#include "schema/MenuIds.h"
#include "session/MenuRegistry.h"
#include "session/cUser.h"
#include "support/InjectedFailure.h"
#include "tools/ToolsFixture.h"
#include "tools/frm_Sys_ChangeMasterFile.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

using schema::CodePlace;
using schema::MasterKind;

namespace {

// The value that puts a row of a shared table on a kind's side.
QHash<QString, QVariant> sideOf(const CodePlace& p) {
    if (p.sideCondition.isEmpty()) return {};
    const QString c = p.sideCondition;
    if (c.startsWith(QLatin1String("statustax")))
        return {{QStringLiteral("statustax"), QString::fromLatin1(c.contains(QLatin1String("'P'")) ? "P" : "S")}};
    if (c.startsWith(QLatin1String("DOCTYPE")))
        return {{QStringLiteral("doctype"), QString::fromLatin1(c.contains(QLatin1String("'P%'")) ? "P3" : "S3")}};
    return {{QStringLiteral("inout"), QString::fromLatin1(c.contains(QLatin1String("'O'")) ? "O" : "I")}};
}

int kindPosition(MasterKind k) {
    const auto& kinds = codeChangeKinds();
    for (int i = 0; i < kinds.size(); ++i)
        if (kinds[i].kind == k) return i;
    return -1;
}

class ChangeMasterFileTest : public ToolsTest {
protected:
    // One row in every place of the kind holding the code (a table with two places holds
    // it in both columns of one row).
    void fillPlaces(MasterKind kind, const QString& code) {
        QHash<QString, QHash<QString, QVariant>> rows;
        QStringList order;
        for (const CodePlace& p : schema::codePlaces(kind)) {
            if (!rows.contains(p.table)) order << p.table;
            QHash<QString, QVariant>& r = rows[p.table];
            r.insert(p.column, code);
            const auto side = sideOf(p);
            for (auto it = side.cbegin(); it != side.cend(); ++it) r.insert(it.key(), it.value());
        }
        for (const QString& t : order) rowWith(t, rows.value(t));
    }
    qint64 holding(const CodePlace& p, const QString& code) {
        QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(p.table, p.column);
        if (!p.sideCondition.isEmpty()) sql += QStringLiteral(" AND (%1)").arg(p.sideCondition);
        return count(sql, {code});
    }
    // Every code column of the three kinds, as rows "table.column=code" in a fixed order.
    QStringList snapshot() {
        QStringList out;
        for (MasterKind k : {MasterKind::Supplier, MasterKind::Customer, MasterKind::Product})
            for (const CodePlace& p : schema::codePlaces(k)) {
                QSqlQuery q = conn.Query(QStringLiteral("SELECT %2 FROM %1 ORDER BY %2").arg(p.table, p.column));
                while (q.next())
                    out << p.table + QLatin1Char('.') + p.column + QLatin1Char('=') + q.value(0).toString();
            }
        return out;
    }
    // Types into the window as a user does and presses Start.
    void start(frm_Sys_ChangeMasterFile& w, MasterKind kind, const QString& oldCode, const QString& newCode) {
        w.cboTypeCode->setCurrentIndex(kindPosition(kind));
        w.cboTypeCode_Click();
        w.txtCode->setText(oldCode);
        w.txtNewCode->setText(newCode);
        prompts.clear();
        errors.clear();
        w.cmdStart->click();
    }
};

TEST_P(ChangeMasterFileTest, EachKindMovesInEveryPlaceAndTheOtherSideKeepsItsRows) {
    struct Case {
        const char* name;
        MasterKind kind;
        QString oldCode, typedOld, typedNew, newCode;
    };
    const Case cases[] = {
        {"supplier with a quote", MasterKind::Supplier, "O'NE", " O'NE ", "  S-2'", "S-2'"},
        {"customer", MasterKind::Customer, "C1", "c1", "CUS-9 ", "CUS-9"},
        {"product", MasterKind::Product, "P'1", "P'1", " PRODUCT-20-CHARS-XY", "PRODUCT-20-CHARS-XY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fillPlaces(c.kind, c.oldCode);
        // The other person kind holds the same code in the tables both sides share.
        const MasterKind other = c.kind == MasterKind::Supplier ? MasterKind::Customer : MasterKind::Supplier;
        QVector<CodePlace> otherSide;
        if (c.kind != MasterKind::Product) {
            for (const CodePlace& p : schema::codePlaces(other))
                if (!p.sideCondition.isEmpty()) {
                    QHash<QString, QVariant> r = sideOf(p);
                    r.insert(p.column, c.oldCode);
                    rowWith(p.table, r);
                    otherSide << p;
                }
            rowWith(schema::masterPlace(other).table, {{QStringLiteral("id"), c.oldCode}});
        }

        frm_Sys_ChangeMasterFile w;
        start(w, c.kind, c.typedOld, c.typedNew);
        EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
        ASSERT_EQ(prompts.size(), 1) << prompts.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(
            prompts[0].startsWith(QStringLiteral("ทำการเปลี่ยน") + codeChangeKinds()[kindPosition(c.kind)].caption))
            << prompts[0].toStdString();

        const QVector<CodePlace>& places = schema::codePlaces(c.kind);
        ASSERT_EQ(w.lstResult->topLevelItemCount(), places.size());
        for (int i = 0; i < places.size(); ++i) {
            const CodePlace& p = places[i];
            const std::string where = (p.table + QLatin1Char('.') + p.column).toStdString();
            EXPECT_EQ(holding(p, c.oldCode), 0) << where;
            EXPECT_EQ(holding(p, c.newCode), 1) << where;
            EXPECT_EQ(w.lstResult->topLevelItem(i)->text(1), QStringLiteral("1")) << where;
            EXPECT_TRUE(prompts[0].contains(w.lstResult->topLevelItem(i)->text(0) + QStringLiteral("  1 รายการ")))
                << where;
        }
        for (const CodePlace& p : otherSide) EXPECT_EQ(holding(p, c.oldCode), 1) << p.table.toStdString();
        if (c.kind != MasterKind::Product) {
            EXPECT_EQ(holding(schema::masterPlace(other), c.oldCode), 1);
        }
    }
}

TEST_P(ChangeMasterFileTest, ANewCodeHeldAnywhereOfItsKindIsRefusedAndNothingChanges) {
    fillPlaces(MasterKind::Supplier, QStringLiteral("S1"));
    rowWith(QStringLiteral("tb_ap_person"), {{QStringLiteral("id"), QStringLiteral("TAKEN")}});
    // Only a payment still carries DOC1; a customer's tax row carries CUST1.
    rowWith(QStringLiteral("tb_ap_payment"), {{QStringLiteral("personid"), QStringLiteral("DOC1")}});
    rowWith(QStringLiteral("tb_vat_doctax"), {{QStringLiteral("personid"), QStringLiteral("CUST1")},
                                              {QStringLiteral("statustax"), QStringLiteral("S")}});
    const QStringList before = snapshot();
    const struct {
        const char* name;
        QString newCode;
        QString message;
    } refused[] = {
        {"another supplier", "TAKEN", "รหัสเจ้าหนี้ [TAKEN] มีอยู่แล้ว"},
        {"another supplier, other letters", "taken", "รหัสเจ้าหนี้ [taken] มีอยู่แล้ว"},
        {"a code left in documents", "doc1", "รหัสเจ้าหนี้ [doc1] มีอยู่แล้ว (tb_ap_payment)"},
    };
    frm_Sys_ChangeMasterFile w;
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        start(w, MasterKind::Supplier, QStringLiteral("S1"), c.newCode);
        EXPECT_EQ(prompts, QStringList{c.message});
        EXPECT_TRUE(errors.isEmpty());
        EXPECT_EQ(snapshot(), before);
    }
    // Empty codes are asked for.
    start(w, MasterKind::Supplier, QStringLiteral("   "), QStringLiteral("X"));
    EXPECT_EQ(prompts, QStringList{QStringLiteral("โปรดระบุ รหัสเจ้าหนี้")});
    start(w, MasterKind::Supplier, QStringLiteral("S1"), QStringLiteral("  "));
    EXPECT_EQ(prompts, QStringList{QStringLiteral("โปรดระบุ รหัสเจ้าหนี้ใหม่")});
    EXPECT_EQ(snapshot(), before);
    // A customer's code is no supplier's: the supplier may take it.
    start(w, MasterKind::Supplier, QStringLiteral("S1"), QStringLiteral("CUST1"));
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].startsWith(QStringLiteral("ทำการเปลี่ยนรหัสเจ้าหนี้"))) << prompts[0].toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_vat_doctax WHERE personid = 'CUST1'")), 2);
}

TEST_P(ChangeMasterFileTest, AFailureInTheLastPlaceOrACancelLeavesEveryTableAsBefore) {
    fillPlaces(MasterKind::Customer, QStringLiteral("C1"));
    const QStringList before = snapshot();
    const CodePlace& last = schema::codePlaces(MasterKind::Customer).back();
    frm_Sys_ChangeMasterFile w;
    {
        InjectedFailure failure(conn, isPg(), last.table);
        start(w, MasterKind::Customer, QStringLiteral("C1"), QStringLiteral("C2"));
    }
    EXPECT_EQ(errors, QStringList{QStringLiteral("cmdStart_Click")});
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(w.lstResult->topLevelItemCount(), 0);

    // Cancel pressed while the last place is being changed: nothing changes either.
    const int places = schema::codePlaces(MasterKind::Customer).size();
    QPushButton* cancel = w.strip->cmdCancel;
    LedgerRun::Hooks hooks;
    hooks.stepped = [places, cancel](const QString&, int step) {
        if (step == places) QMetaObject::invokeMethod(cancel, &QPushButton::click, Qt::BlockingQueuedConnection);
    };
    w.setRunHooks(hooks);
    start(w, MasterKind::Customer, QStringLiteral("C1"), QStringLiteral("C2"));
    w.setRunHooks({});
    EXPECT_EQ(prompts, QStringList{runCancelledText()});
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(snapshot(), before);

    start(w, MasterKind::Customer, QStringLiteral("C1"), QStringLiteral("C2"));
    EXPECT_EQ(prompts.size(), 1);
    EXPECT_NE(snapshot(), before);
}

}  // namespace

INSTANTIATE_DB_TEST(ChangeMasterFileTest);

namespace {

// A clerk of the administrators' group holding only the rights given.
class ChangeMasterFileRightsTest : public ChangeMasterFileTest {
protected:
    void SetUp() override {
        ChangeMasterFileTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        conn.Execute(
            QStringLiteral("INSERT INTO tb_sys_user (groupid, userid, username, description, password, "
                           "Revoke, AllowSetPermission, empid) "
                           "SELECT groupid, 'CLERK', 'Clerk', '-', password, 'N', 'N', 'CLERK' "
                           "FROM tb_sys_user WHERE userid = 'ADMIN'"));
        m_group = conn.Scalar(QStringLiteral("SELECT groupid FROM tb_sys_user WHERE userid = 'CLERK'")).toString();
        gobjUser = std::make_unique<cUser>();
        gobjUser->setGroupID(m_group);
        gobjUser->setUserID(QStringLiteral("CLERK"));
    }
    void TearDown() override {
        gobjUser.reset();
        ChangeMasterFileTest::TearDown();
    }
    void grant(const char* menuId, const char* rights) {
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_userpermission (groupid, userid, menuid, permission) "
                                    "VALUES (?, 'CLERK', ?, ?)"),
                     {m_group, QLatin1String(menuId), QLatin1String(rights)});
    }
    QString m_group;
};

QString captionOf(const char* menuId) {
    for (const MenuItem& m : allMenuItems())
        if (m.menuId == QLatin1String(menuId)) return m.caption;
    return QString();
}

}  // namespace

// The change asks the tool's right and the edit right of the master it renames: without
// either nothing changes; with both the code moves.
TEST_P(ChangeMasterFileRightsTest, TheToolsRightAndTheMastersEditRight) {
    fillPlaces(MasterKind::Supplier, QStringLiteral("S1"));
    const QStringList before = snapshot();
    frm_Sys_ChangeMasterFile w;
    const QString tool = captionOf(menuid::kCodeChange);
    const QString suppliers = captionOf(menuid::kSuppliers);
    ASSERT_FALSE(tool.isEmpty());
    ASSERT_FALSE(suppliers.isEmpty());

    start(w, MasterKind::Supplier, QStringLiteral("S1"), QStringLiteral("S2"));
    EXPECT_EQ(prompts, QStringList{noRightText(WindowRight::Open, tool)});
    grant(menuid::kCodeChange, "M");
    grant(menuid::kCustomers, "MIED");
    start(w, MasterKind::Supplier, QStringLiteral("S1"), QStringLiteral("S2"));
    EXPECT_EQ(prompts, QStringList{noRightText(WindowRight::Edit, suppliers)});
    EXPECT_EQ(snapshot(), before);

    grant(menuid::kSuppliers, "ME");
    start(w, MasterKind::Supplier, QStringLiteral("S1"), QStringLiteral("S2"));
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].startsWith(QStringLiteral("ทำการเปลี่ยนรหัสเจ้าหนี้"))) << prompts[0].toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_ap_person WHERE id = 'S2'")), 1);
}

INSTANTIATE_DB_TEST(ChangeMasterFileRightsTest);
