#include "core/Decimal.h"
#include "core/SvError.h"
#include "core/cKeelwork.h"
#include "core/clsIniFiles.h"
#include "db/CompanyUse.h"
#include "db/DbValue.h"
#include "db/clsDatabase.h"
#include "forms/Shell.h"
#include "schema/CompanySchema.h"
#include "schema/MenuIds.h"
#include "support/CompanyDbFixture.h"
#include "support/CutRead.h"
#include "support/FileRights.h"
#include "support/KeptBankMonths.h"
#include "support/KeptLedgerMonths.h"
#include "support/KeptOpenFlags.h"
#include "support/OtherDb.h"
#include "support/ReleaseBefore.h"
#include "support/TestDataGroup.h"
#include "tools/frm_Sys_BackUp.h"
#include "tools/frm_Sys_Restore.h"
#include "upgrade/mDbUpkeep.h"
#include "upkeep/backup/BackupRestore.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QUuid>

#include <csignal>
#include <functional>
#include <map>
#include <memory>
#include <sys/resource.h>
#include <zip.h>

using schema::Builder;
using schema::Column;
using schema::Registry;
using schema::Table;
using schema::Type;

namespace {

// ---- the tables under test ----------------------------------------------------------------

// Every column type, a table with a default, a table without a key and one with an
// identity key. `withStatus` adds a defaulted column, `withExtra` a table, so that two
// releases of a structure can be compared.
Registry testRegistry(bool withStatus = true, bool withExtra = false) {
    Builder b;
    b.table(QStringLiteral("tb_bk_awkward"))
        .integer(QStringLiteral("id"))
        .varchar(QStringLiteral("code"), 20)
        .text(QStringLiteral("memo"))
        .smallint(QStringLiteral("flag"))
        .bigint(QStringLiteral("big"))
        .money(QStringLiteral("amount"))
        .numeric(QStringLiteral("qty5"), 18, 5)
        .floating(QStringLiteral("rate"))
        .datetime(QStringLiteral("docdate"))
        .datetime(QStringLiteral("stamp"))
        .blob(QStringLiteral("picture"))
        .key({QStringLiteral("id")});
    auto lines = b.table(QStringLiteral("tb_bk_lines"));
    lines.varchar(QStringLiteral("docno"), 20).integer(QStringLiteral("rowitem")).money(QStringLiteral("amount"));
    if (withStatus) lines.varchar(QStringLiteral("status"), 1).def(QStringLiteral("'N'"));
    lines.key({QStringLiteral("docno"), QStringLiteral("rowitem")});
    b.table(QStringLiteral("tb_bk_nokey")).varchar(QStringLiteral("VersionID"), 50);
    b.table(QStringLiteral("tb_bk_ident"))
        .integer(QStringLiteral("seq"))
        .identity()
        .varchar(QStringLiteral("name"), 20)
        .key({QStringLiteral("seq")});
    if (withExtra) b.table(QStringLiteral("tb_bk_extra")).varchar(QStringLiteral("id"), 5).key({QStringLiteral("id")});
    return Registry(std::move(b));
}

void createTables(Connection& c, const Registry& r) {
    for (const QString& sql : r.prepareStatements(c.dialect())) c.Execute(sql);
    for (const Table& t : r.tables())
        for (const QString& sql : r.createTableStatements(t, c.dialect())) c.Execute(sql);
}

Decimal dec(const char* text) { return *Decimal::parse(QString::fromLatin1(text)); }

QByteArray binary() {
    QRandomGenerator gen(42);
    QByteArray b;
    for (int i = 0; i < 1000; ++i) b += char(gen.bounded(256));
    return b + QByteArray("\0\xff\n\r,|\\#!", 10);
}

// id, code, memo, flag, big, amount, qty5, rate, docdate, stamp, picture
QList<QVariantList> awkwardRows() {
    const QVariant null;
    return {
        {1, QStringLiteral("a,|b"), QStringLiteral("บรรทัดหนึ่ง ภาษาไทย\nline2\r\nback\\slash ,| #! \\N end\\"), -32768,
         qint64(9007199254740993LL), QVariant::fromValue(dec("-1234567890.1234")), QStringLiteral("12345.67891"),
         0.1 + 0.2, QDate(2024, 2, 29), QDateTime(QDate(2023, 12, 31), QTime(23, 59, 58)),
         QByteArray("\0\xff\n,|\\", 6)},
        {2, QStringLiteral(""), QStringLiteral("#!tb_bk_awkward,|9,|like a header"), 0, qint64(-1),
         QVariant::fromValue(dec("0.0001")), QStringLiteral("-0.00001"), -2.5e-10, QDate(1900, 1, 1), null,
         QByteArray("", 0)},
        {3, null, null, null, null, null, null, null, null, null, null},
        {4, QStringLiteral("\\N"), QStringLiteral("\\"), 32767, std::numeric_limits<qint64>::max(),
         QVariant::fromValue(dec("99999999999999.9999")), QVariant::fromValue(*Decimal5::parse(u"9999999999999.99999")),
         1e300, QDateTime(QDate(2024, 1, 1), QTime(0, 0, 1)), QDateTime(QDate(2024, 1, 1), QTime(12, 0, 0)), binary()},
        {5, QStringLiteral("#"), QStringLiteral("|"), 1, std::numeric_limits<qint64>::min(),
         QVariant::fromValue(dec("-0.5000")), QStringLiteral("0.00000"), -123456789.125, QDate(2099, 12, 31),
         QDateTime(QDate(2000, 2, 29), QTime(0, 0, 0)), QByteArray("x")},
        {6, QStringLiteral("รหัสไทยยาวยี่สิบตัวอ"), QStringLiteral(" \t leading and trailing blanks \t "), -1, qint64(0),
         QVariant::fromValue(dec("0.0000")), QStringLiteral("99999.99999"), -std::numeric_limits<double>::infinity(),
         null, QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59)), null},
    };
}

const QString kAwkwardInsert = QStringLiteral(
    "INSERT INTO tb_bk_awkward (id, code, memo, flag, big, amount, qty5, rate, docdate, stamp, picture) "
    "VALUES (?,?,?,?,?,?,?,?,?,?,?)");

// State A: the awkward rows, journal-like lines, a row without key and numbered rows.
void fillA(Connection& c) {
    Transaction tx(c);
    for (const QVariantList& r : awkwardRows()) c.Execute(kAwkwardInsert, r);
    for (int d = 1; d <= 30; ++d)
        for (int r = 1; r <= 7; ++r)
            c.Execute(QStringLiteral("INSERT INTO tb_bk_lines (docno, rowitem, amount, status) VALUES (?,?,?,?)"),
                      {QStringLiteral("JV%1").arg(d, 4, 10, QLatin1Char('0')), r,
                       QVariant::fromValue(Decimal::fromRaw(qint64(d) * 1000003 + r)),
                       r % 2 ? QStringLiteral("Y") : QStringLiteral("")});
    c.Execute(QStringLiteral("INSERT INTO tb_bk_nokey (VersionID) VALUES ('4.0')"));
    for (const char* n : {"one", "two", "three"})
        c.Execute(QStringLiteral("INSERT INTO tb_bk_ident (name) VALUES (?)"), {QString::fromLatin1(n)});
    tx.commit();
}

// State B: other rows in every table (a restore must replace all of them).
void fillB(Connection& c) {
    Transaction tx(c);
    c.Execute(kAwkwardInsert,
              {77, QStringLiteral("B"), QStringLiteral("state B"), 2, qint64(2), QVariant::fromValue(dec("2.0000")),
               QStringLiteral("2.00000"), 2.0, QDate(2022, 2, 2), QVariant(), QVariant()});
    c.Execute(QStringLiteral("INSERT INTO tb_bk_lines (docno, rowitem, amount) VALUES ('B1', 1, 5)"));
    c.Execute(QStringLiteral("INSERT INTO tb_bk_nokey (VersionID) VALUES ('B')"));
    for (int i = 0; i < 10; ++i) c.Execute(QStringLiteral("INSERT INTO tb_bk_ident (name) VALUES ('b')"));
    tx.commit();
}

void emptyAll(Connection& c, const Registry& r) {
    for (const Table& t : r.tables()) c.Execute(QStringLiteral("DELETE FROM %1").arg(t.name));
}

// ---- comparing databases through the registry types -------------------------------------------

QString cell(const QVariant& v, const Column& c) {
    if (v.isNull()) return QStringLiteral("<NULL>");
    switch (c.type) {
        case Type::VarChar:
        case Type::Text:
            return QStringLiteral("'") + v.toString() + QStringLiteral("'");
        case Type::Int:
        case Type::SmallInt:
        case Type::BigInt:
            return QString::number(v.toLongLong());
        case Type::Money:
            return decimalFromDb(v).toString();
        case Type::Numeric:
            return decimal5FromDb(v).toString();
        case Type::Float:
            return QString::number(v.toDouble(), 'g', 17);
        case Type::DateTime: {
            const QDateTime dt = toDatetime(v);
            return dt.isValid() ? dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QStringLiteral("<bad date>");
        }
        case Type::Blob:
            return QStringLiteral("0x") + QString::fromLatin1(v.toByteArray().toHex());
    }
    return QString();
}

using Snapshot = std::map<QString, QStringList>;

Snapshot snapshot(Connection& c, const Registry& r) {
    Snapshot s;
    for (const Table& t : r.tables()) {
        QStringList order = t.key.isEmpty() ? QStringList{t.columns[0].name} : t.key;
        QSqlQuery q = c.Query(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                  .arg(t.columnNames().join(QLatin1Char(',')), t.name, order.join(QLatin1Char(','))));
        QStringList& rows = s[t.name];
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < t.columns.size(); ++i) cells << cell(q.value(i), t.columns[i]);
            rows << cells.join(QStringLiteral(" | "));
        }
    }
    return s;
}

// ---- archives by hand ---------------------------------------------------------------------------

QByteArray readDump(const QString& zipPath) {
    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &err);
    if (!za) return {};
    QByteArray out;
    if (zip_file_t* f = zip_fopen_index(za, 0, 0)) {
        char buf[65536];
        zip_int64_t n;
        while ((n = zip_fread(f, buf, sizeof buf)) > 0) out.append(buf, n);
        zip_fclose(f);
    }
    zip_discard(za);
    return out;
}

void writeZip(const QString& zipPath, const QList<QPair<QByteArray, QByteArray>>& entries) {
    QFile::remove(zipPath);
    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(zipPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_TRUE(za);
    for (const auto& [name, data] : entries) {
        zip_source_t* src = zip_source_buffer(za, data.constData(), zip_uint64_t(data.size()), 0);
        ASSERT_GE(zip_file_add(za, name.constData(), src, ZIP_FL_ENC_UTF_8), 0);
    }
    ASSERT_EQ(zip_close(za), 0);
}

// The dump with its last line (the checksum) made right for what comes before.
QByteArray reseal(const QByteArray& dump) {
    QByteArray body = dump;
    body.chop(1);
    body = body.left(body.lastIndexOf('\n') + 1);
    return body + "#!END,|" + QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex() + "\n";
}

QList<QByteArray> linesOf(const QByteArray& dump) {
    QList<QByteArray> l = dump.split('\n');
    if (!l.isEmpty() && l.last().isEmpty()) l.removeLast();
    return l;
}

QByteArray joinLines(const QList<QByteArray>& lines) { return lines.join('\n') + '\n'; }

// The line of a table's header, or -1.
qsizetype headerLine(const QList<QByteArray>& lines, const QByteArray& table) {
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith("#!" + table + ",|")) return i;
    return -1;
}

}  // namespace

// ---- the engine ---------------------------------------------------------------------------------

class BackupRestoreTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        createTables(conn, reg);
        fillA(conn);
        stateA = snapshot(conn, reg);
        zipPath = tempPath() + QStringLiteral("/SDB1_20240131.zip");
    }

    // Backup of state A, then state B in the database.
    void backupAThenB() {
        BackupRestore br(reg);
        QString error;
        ASSERT_TRUE(br.backupDatabase(conn, zipPath, {}, &error)) << error.toStdString();
        emptyAll(conn, reg);
        fillB(conn);
        stateB = snapshot(conn, reg);
        ASSERT_NE(stateA, stateB);
    }

    Registry reg = testRegistry();
    Snapshot stateA, stateB;
    QString zipPath;
};

TEST_P(BackupRestoreTest, RoundTripReplacesEveryRowWithTheBackedUpOnes) {
    // The fixture itself holds what it says (the drivers kept NULL, empty text, empty blob).
    const QStringList& awk = stateA.at(QStringLiteral("tb_bk_awkward"));
    ASSERT_EQ(awk.size(), 6);
    EXPECT_TRUE(awk[1].startsWith(QStringLiteral("2 | '' | '#!tb_bk_awkward")));
    EXPECT_TRUE(awk[1].endsWith(QStringLiteral("<NULL> | 0x"))) << awk[1].toStdString();
    EXPECT_EQ(awk[2], QStringLiteral("3 | <NULL> | <NULL> | <NULL> | <NULL> | <NULL> | <NULL> | <NULL> | <NULL> | "
                                     "<NULL> | <NULL>"));

    // On SQLite every value comes back in the storage class and bytes it had.
    auto stored = [&] {
        Snapshot s;
        if (conn.engine() != DbEngine::SQLite) return s;
        for (const Table& t : reg.tables()) {
            QStringList cells;
            for (const Column& c : t.columns) cells << QStringLiteral("typeof(%1) || ':' || quote(%1)").arg(c.name);
            QSqlQuery q =
                conn.Query(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                               .arg(cells.join(QStringLiteral(" || '|' || ")), t.name,
                                    (t.key.isEmpty() ? QStringList{t.columns[0].name} : t.key).join(QLatin1Char(','))));
            while (q.next()) s[t.name] << q.value(0).toString();
        }
        return s;
    };
    const Snapshot storedA = stored();

    QList<int> seen;
    backupAThenB();
    BackupRestore br(reg);
    QString error;
    ASSERT_TRUE(br.restoreDatabase(
        conn, zipPath, [&](int p) { seen << p; }, &error))
        << error.toStdString();
    EXPECT_EQ(br.outcome(), BackupRestore::Outcome::Done);
    EXPECT_EQ(snapshot(conn, reg), stateA);
    EXPECT_EQ(stored(), storedA);
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.last(), 100);

    // Texts come back exactly, not merely equal under the case-blind collation.
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT memo FROM tb_bk_awkward WHERE id = 1")).toString(),
              awkwardRows()[0][2].toString());
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT picture FROM tb_bk_awkward WHERE id = 4")).toByteArray(),
              awkwardRows()[3][10].toByteArray());
    // Numbering goes on after the largest restored number.
    conn.Execute(QStringLiteral("INSERT INTO tb_bk_ident (name) VALUES ('next')"));
    EXPECT_GT(conn.Scalar(QStringLiteral("SELECT seq FROM tb_bk_ident WHERE name = 'next'")).toLongLong(), 3);
}

// Who may read a backup: its owner alone in a folder of its own; in a folder a group shares
// (the office's data folder, set-group-id, where the backup goes by default) the group as
// well, so that another account of the office can restore it. Over an archive of the other
// kind the same.
TEST_P(BackupRestoreTest, ABackupIsItsOwnersAloneOrTheGroupsWhereTheFolderIsTheGroups) {
    const bool asRoot = ::geteuid() == 0;
    const struct {
        const char* name;
        mode_t folderMode;
        mode_t archive;
    } cases[] = {
        {"a folder of its own", 0700, 0600},
        {"a folder the group shares", 02770, 0660},
    };
    const UmaskScope umask(022);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = tempPath() + QStringLiteral("/") + QString::fromLatin1(c.name).section(u' ', -1);
        ASSERT_TRUE(QDir().mkpath(folder));
        const QByteArray f = QFile::encodeName(folder);
        if (asRoot) {
            ASSERT_EQ(::chown(f.constData(), uid_t(-1), 65534), 0);
        }
        ASSERT_EQ(::chmod(f.constData(), c.folderMode), 0);
        const QString zip = folder + QStringLiteral("/SDB1_backup.zip");
        for (int again = 0; again < 2; ++again) {
            BackupRestore br(reg);
            QString error;
            ASSERT_TRUE(br.backupDatabase(conn, zip, {}, &error)) << error.toStdString();
            struct stat st {};
            ASSERT_EQ(::stat(QFile::encodeName(zip).constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, c.archive) << "written " << again + 1 << " times";
            struct stat fs {};
            ASSERT_EQ(::stat(f.constData(), &fs), 0);
            EXPECT_EQ(st.st_gid, (c.folderMode & S_ISGID) ? fs.st_gid : ::getegid());
        }
    }
}

TEST_P(BackupRestoreTest, DumpFollowsTheDocumentedFormat) {
    QList<int> seen;
    BackupRestore br(reg);
    QString error;
    ASSERT_TRUE(br.backupDatabase(
        conn, zipPath, [&](int p) { seen << p; }, &error))
        << error.toStdString();
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.first(), 0);
    EXPECT_EQ(seen.last(), 100);

    const QByteArray dump = readDump(zipPath);
    const QList<QByteArray> lines = linesOf(dump);
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith(QByteArray("#!SUMVERA-BACKUP,|1,|") + conn.dialect().name().toLatin1() + ",|"))
        << lines[0].constData();
    // Another registry's company keeps no version counter.
    EXPECT_TRUE(lines[0].endsWith(",|4,|" + QByteArray::number(6 + 210 + 1 + 3) + ",|\\N"));
    // The checksum covers every byte before the last line.
    const QByteArray body = dump.left(dump.size() - lines.last().size() - 1);
    EXPECT_EQ(lines.last(), "#!END,|" + QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex());

    const qsizetype h = headerLine(lines, "tb_bk_awkward");
    ASSERT_GE(h, 0);
    EXPECT_EQ(lines[h], "#!tb_bk_awkward,|6,|id,|code,|memo,|flag,|big,|amount,|qty5,|rate,|docdate,|stamp,|picture");
    EXPECT_EQ(lines[h + 1], QByteArray("1,|a,\\|b,|") + QStringLiteral("บรรทัดหนึ่ง ภาษาไทย").toUtf8() +
                                "\\nline2\\r\\nback\\\\slash ,\\| #! \\\\N end\\\\,|-32768,|9007199254740993,|"
                                "-1234567890.1234,|12345.67891,|0.30000000000000004,|2024-02-29,|"
                                "2023-12-31 23:59:58,|" +
                                QByteArray("\0\xff\n,|\\", 6).toBase64());
    EXPECT_EQ(lines[h + 2],
              "2,|,|\\#!tb_bk_awkward,\\|9,\\|like a header,|0,|-1,|0.0001,|-0.00001,|-2.5e-10,|"
              "1900-01-01,|\\N,|");
    EXPECT_TRUE(
        lines[h + 4].startsWith("4,|\\\\N,|\\\\,|32767,|9223372036854775807,|99999999999999.9999,|"
                                "9999999999999.99999,|1e+300,|2024-01-01 00:00:01,|2024-01-01 12:00:00,|"));
    EXPECT_TRUE(
        lines[h + 5].startsWith("5,|\\#,|\\|,|1,|-9223372036854775808,|-0.5000,|0.00000,|-123456789.125,|"
                                "2099-12-31,|2000-02-29,|"));
    // No row line can be taken for a header.
    for (qsizetype i = h + 1; i <= h + 6; ++i) EXPECT_FALSE(lines[i].startsWith("#!"));
    // Rows in key order.
    const qsizetype l = headerLine(lines, "tb_bk_lines");
    ASSERT_GE(l, 0);
    EXPECT_TRUE(lines[l + 1].startsWith("JV0001,|1,|"));
    EXPECT_TRUE(lines[l + 2].startsWith("JV0001,|2,|"));
    EXPECT_TRUE(lines[l + 2].endsWith(",|"));  // an empty status stays empty, not NULL
}

TEST_P(BackupRestoreTest, AmountsComputedInTheDatabaseAreWrittenToTheColumnsPlaces) {
    const char* const exprs[] = {"2.99995", "1.0 / 3", "-0.00005"};
    for (int k = 0; k < 3; ++k)
        conn.Execute(QStringLiteral("UPDATE tb_bk_lines SET amount = %1 WHERE docno = 'JV0001' AND rowitem = ?")
                         .arg(QString::fromLatin1(exprs[k])),
                     {k + 1});
    BackupRestore br(reg);
    QString error;
    ASSERT_TRUE(br.backupDatabase(conn, zipPath, {}, &error)) << error.toStdString();
    const QList<QByteArray> lines = linesOf(readDump(zipPath));
    const qsizetype h = headerLine(lines, "tb_bk_lines");
    ASSERT_GE(h, 0);
    EXPECT_EQ(lines[h + 1], "JV0001,|1,|3.0000,|Y");
    EXPECT_EQ(lines[h + 2], "JV0001,|2,|0.3333,|");
    EXPECT_EQ(lines[h + 3], "JV0001,|3,|-0.0001,|Y");
    emptyAll(conn, reg);
    ASSERT_TRUE(br.restoreDatabase(conn, zipPath, {}, &error)) << error.toStdString();
    EXPECT_EQ(decimalFromDb(
                  conn.Scalar(QStringLiteral("SELECT amount FROM tb_bk_lines WHERE docno = 'JV0001' AND rowitem = 2"))),
              dec("0.3333"));
}

TEST_P(BackupRestoreTest, CrossEngineRoundTrip) {
    BackupRestore br(reg);
    QString error;
    ASSERT_TRUE(br.backupDatabase(conn, zipPath, {}, &error)) << error.toStdString();

    OtherDb other;
    QString why;
    ASSERT_TRUE(other.open(otherEngine(engine()), tempPath(), &why)) << why.toStdString();
    createTables(other.conn, reg);
    fillB(other.conn);
    ASSERT_TRUE(br.restoreDatabase(other.conn, zipPath, {}, &error)) << error.toStdString();
    EXPECT_EQ(snapshot(other.conn, reg), stateA);

    // And back: a backup made on the other engine restores here.
    const QString back = tempPath() + QStringLiteral("/back.zip");
    ASSERT_TRUE(br.backupDatabase(other.conn, back, {}, &error)) << error.toStdString();
    emptyAll(conn, reg);
    fillB(conn);
    ASSERT_TRUE(br.restoreDatabase(conn, back, {}, &error)) << error.toStdString();
    EXPECT_EQ(snapshot(conn, reg), stateA);
}

namespace {
struct BadArchive {
    const char* name;
    // Makes the bad archive at the path from the good dump.
    std::function<void(const QString& path, const QByteArray& good)> make;
    BackupRestore::Outcome outcome;
    const char* message;  // a part of the message
};

// A mutation of the dump's lines, written into a proper archive; resealed or not.
std::function<void(const QString&, const QByteArray&)> edit(std::function<void(QList<QByteArray>&)> fn, bool reseal_) {
    return [fn, reseal_](const QString& path, const QByteArray& good) {
        QList<QByteArray> lines = linesOf(good);
        fn(lines);
        QByteArray dump = joinLines(lines);
        if (reseal_) dump = reseal(dump);
        writeZip(path, {{"SDB1_20240131.txt", dump}});
    };
}

// Replaces the first occurrence of a text in the row lines of a table.
std::function<void(QList<QByteArray>&)> inTable(const char* table, QByteArray from, QByteArray to) {
    return [=](QList<QByteArray>& lines) {
        for (qsizetype i = headerLine(lines, table) + 1; i < lines.size(); ++i)
            if (lines[i].contains(from)) {
                lines[i].replace(lines[i].indexOf(from), from.size(), to);
                return;
            }
        ADD_FAILURE() << "no " << from.constData() << " in " << table;
    };
}

// Where the n-th field (from 0) of a dump line starts.
qsizetype nthField(const QByteArray& line, int n) {
    qsizetype at = 0;
    for (int i = 0; i < n; ++i) at = line.indexOf(",|", at) + 2;
    return at;
}

const BadArchive kBadArchives[] = {
    {"TruncatedFile",
     [](const QString& path, const QByteArray& good) {
         writeZip(path, {{"SDB1_20240131.txt", good}});
         QFile f(path);
         ASSERT_TRUE(f.open(QIODevice::ReadWrite));
         ASSERT_TRUE(f.resize(f.size() / 2));
     },
     BackupRestore::Outcome::Refused, "ไม่ใช่แฟ้มสำรองข้อมูล หรือแฟ้มเสียหายหรือไม่ครบ"},
    {"DumpCutBeforeItsEnd", edit([](QList<QByteArray>& l) { l = l.mid(0, l.size() - 5); }, false),
     BackupRestore::Outcome::Refused, "แฟ้มถูกตัด"},
    {"LastLineCut",
     [](const QString& path, const QByteArray& good) {
         writeZip(path, {{"x.txt", good.left(good.size() - 1)}});
     },
     BackupRestore::Outcome::Refused, "บรรทัดสุดท้ายถูกตัด"},
    {"TamperedValue", edit(inTable("tb_bk_lines", "JV0002,|3,|", "JV0002,|9,|"), false),
     BackupRestore::Outcome::Refused, "SHA-256"},
    {"TamperedBlob", edit(inTable("tb_bk_awkward", "AP8KLHxc", "AP8KLHxd"), false), BackupRestore::Outcome::Refused,
     "SHA-256"},
    {"UnknownTable",
     edit([](QList<QByteArray>& l) { l[headerLine(l, "tb_bk_nokey")].replace("#!tb_bk_nokey", "#!tb_bk_unknown"); },
          true),
     BackupRestore::Outcome::Refused, "ตาราง tb_bk_unknown ในแฟ้มสำรองข้อมูลไม่มีอยู่ในโครงสร้างฐานข้อมูล"},
    {"UnknownField",
     edit([](QList<QByteArray>& l) { l[headerLine(l, "tb_bk_ident")].replace(",|name", ",|nosuch"); }, true),
     BackupRestore::Outcome::Refused, "ฟิลด์ nosuch ของตาราง tb_bk_ident"},
    {"FieldTwice", edit([](QList<QByteArray>& l) { l[headerLine(l, "tb_bk_ident")].replace(",|name", ",|seq"); }, true),
     BackupRestore::Outcome::Refused, "ซ้ำกัน"},
    {"RequiredFieldMissing",
     edit(
         [](QList<QByteArray>& l) {
             // The first field, docno, taken out of the header and of every row.
             const qsizetype h = headerLine(l, "tb_bk_lines");
             l[h].replace(",|docno", "");
             for (qsizetype i = h + 1; i <= h + 210; ++i) l[i].remove(0, l[i].indexOf(",|") + 2);
         },
         true),
     BackupRestore::Outcome::Refused, "ไม่มีฟิลด์ docno ของตาราง tb_bk_lines ซึ่งต้องมีค่า"},
    {"ImpossibleDate", edit(inTable("tb_bk_awkward", "2024-02-29", "2023-02-29"), true),
     BackupRestore::Outcome::Refused, "\"2023-02-29\" ของฟิลด์ docdate ตาราง tb_bk_awkward แถวที่ 1"},
    {"MoneyWithFivePlaces", edit(inTable("tb_bk_awkward", "0.0001,|", "0.00015,|"), true),
     BackupRestore::Outcome::Refused, "ฟิลด์ amount"},
    {"TextTooLong", edit(inTable("tb_bk_awkward", "a,\\|b", "123456789012345678901"), true),
     BackupRestore::Outcome::Refused, "ยาวเกิน 20"},
    {"WholeNumberTooBig", edit(inTable("tb_bk_awkward", "32767,|", "32768,|"), true), BackupRestore::Outcome::Refused,
     "ฟิลด์ flag"},
    {"NullInKey", edit(inTable("tb_bk_lines", "JV0003,|", "\\N,|"), true), BackupRestore::Outcome::Refused, "ต้องมีค่า"},
    {"UnknownEscape", edit(inTable("tb_bk_awkward", "\\nline2", "\\tline2"), true), BackupRestore::Outcome::Refused,
     "รหัสหลีก"},
    {"MoreRowsThanSaid",
     edit([](QList<QByteArray>& l) { l.insert(headerLine(l, "tb_bk_ident") + 1, "9,|extra"); }, true),
     BackupRestore::Outcome::Refused, "พบแถวข้อมูลที่ไม่มีหัวตาราง"},
    {"FewerRowsThanSaid", edit([](QList<QByteArray>& l) { l.removeAt(headerLine(l, "tb_bk_nokey") + 1); }, true),
     BackupRestore::Outcome::Refused, "จำนวนแถวของตาราง tb_bk_nokey"},
    {"NewerFormat",
     edit([](QList<QByteArray>& l) { l[0].replace("#!SUMVERA-BACKUP,|1,|", "#!SUMVERA-BACKUP,|2,|"); }, true),
     BackupRestore::Outcome::Refused, "รุ่น 2"},
    {"NewerStructure",
     edit(
         [](QList<QByteArray>& l) {
             // "#!SUMVERA-BACKUP,|1,|<engine>,|<structure>,|..."
             QByteArray line = l[0];
             const qsizetype at = nthField(line, 3);
             const qsizetype end = line.indexOf(",|", at);
             line.replace(at, end - at, "99.0");
             l[0] = line;
         },
         true),
     BackupRestore::Outcome::Refused, "รุ่น 99.0 ใหม่กว่ารุ่น 4.7"},
    {"NotABackup",
     [](const QString& path, const QByteArray&) {
         writeZip(path, {{"a.txt", "hello\n"}});
     },
     BackupRestore::Outcome::Refused, "ไม่ใช่แฟ้มสำรองข้อมูลของโปรแกรมนี้"},
    {"TwoEntries",
     [](const QString& path, const QByteArray& good) {
         writeZip(path, {{"a.txt", good}, {"b.txt", good}});
     },
     BackupRestore::Outcome::Refused, "ต้องมีแฟ้มข้อมูลอยู่ภายในหนึ่งแฟ้ม"},
    {"NotAZip",
     [](const QString& path, const QByteArray& good) {
         QFile f(path);
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         f.write(good);
     },
     BackupRestore::Outcome::Refused, "ไม่ใช่แฟ้มสำรองข้อมูล"},
    {"NotAZipSaysWhyInThai",
     [](const QString& path, const QByteArray& good) {
         QFile f(path);
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         f.write(good);
     },
     BackupRestore::Outcome::Refused, "(ไม่ใช่แฟ้ม zip)"},
    {"TableMissing",
     edit(
         [](QList<QByteArray>& l) {
             // tb_bk_nokey and its one row left out, the first line counting what is left.
             const qsizetype h = headerLine(l, "tb_bk_nokey");
             l.remove(h, 2);
             l[0].replace(",|4,|220", ",|3,|219");
         },
         true),
     BackupRestore::Outcome::Refused, "แฟ้มสำรองข้อมูลไม่มีตาราง tb_bk_nokey"},
    {"LineLongerThanTheReaderTakes",
     [](const QString& path, const QByteArray& good) {
         QByteArray dump = good.left(good.indexOf('\n') + 1);
         dump += QByteArray(BackupArchiveReader::kMaxLine + 1, 'x') + "\n";
         writeZip(path, {{"SDB1_20240131.txt", dump}});
     },
     BackupRestore::Outcome::Refused, "พบบรรทัดยาวเกิน 16 MB"},
    // Passes every check of the file; the database refuses the second row of a key, after
    // every table was emptied: the rollback must bring all of it back.
    {"DuplicateKeyFailsInTheDatabase", edit(inTable("tb_bk_lines", "JV0030,|7,|", "JV0030,|6,|"), true),
     BackupRestore::Outcome::Failed, "เรียกคืนข้อมูลไม่สำเร็จ ข้อมูลในฐานข้อมูลยังคงเดิม"},
    // The database refuses an early row of a table far longer than the rows read ahead of
    // the inserts: the reading must stop, not wait for ever.
    {"DuplicateKeyEarlyInALongTable",
     edit(
         [](QList<QByteArray>& l) {
             constexpr int kMore = 40000;
             const qsizetype h = headerLine(l, "tb_bk_lines");
             l[h].replace("#!tb_bk_lines,|210,|", "#!tb_bk_lines,|" + QByteArray::number(210 + kMore) + ",|");
             QList<QByteArray> more{l[h + 1]};
             for (int i = 1; i < kMore; ++i) more << "JW" + QByteArray::number(i) + ",|1,|1.0000,|N";
             l = l.mid(0, h + 2) + more + l.mid(h + 2);
             l[0].replace(",|4,|220", ",|4,|" + QByteArray::number(220 + kMore));
         },
         true),
     BackupRestore::Outcome::Failed, "เรียกคืนข้อมูลไม่สำเร็จ ข้อมูลในฐานข้อมูลยังคงเดิม"},
};
}  // namespace

TEST_P(BackupRestoreTest, RefusedArchivesLeaveTheDatabaseAsItWas) {
    backupAThenB();
    const QByteArray good = readDump(zipPath);
    ASSERT_FALSE(good.isEmpty());
    for (const BadArchive& c : kBadArchives) {
        SCOPED_TRACE(c.name);
        const QString bad = tempPath() + QStringLiteral("/bad_%1.zip").arg(QString::fromLatin1(c.name));
        c.make(bad, good);
        BackupRestore br(reg);
        QString error;
        EXPECT_FALSE(br.restoreDatabase(conn, bad, {}, &error));
        EXPECT_EQ(br.outcome(), c.outcome);
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.message))) << error.toStdString();
        EXPECT_EQ(snapshot(conn, reg), stateB);
        EXPECT_EQ(conn.TransactionLevel(), 0);
        if (c.outcome == BackupRestore::Outcome::Refused) {
            EXPECT_FALSE(br.checkBackup(bad, &error));
        }
    }
    // The good archive still restores after all that.
    BackupRestore br(reg);
    QString error;
    EXPECT_TRUE(br.checkBackup(zipPath, &error)) << error.toStdString();
    ASSERT_TRUE(br.restoreDatabase(conn, zipPath, {}, &error)) << error.toStdString();
    EXPECT_EQ(snapshot(conn, reg), stateA);
}

// A table that a table outside the company refers to by a foreign key (on PostgreSQL from
// another schema) is emptied and restored, its key kept for the reference. An archive that
// repeats a key is refused naming the table and the key in Thai, not in the engine's words:
// with the key kept during the load and with the key built after it.
TEST_P(BackupRestoreTest, AReferredTableRestoresAndARepeatedKeyIsToldInThai) {
    const QString outside = QStringLiteral("o_") + QUuid::createUuid().toString(QUuid::Id128).left(20);
    const QString referring = isPg() ? outside + QStringLiteral(".tb_refers") : QStringLiteral("tb_refers");
    if (isPg()) {
        const QString own = conn.Scalar(QStringLiteral("SELECT current_schema()")).toString();
        conn.Execute(QStringLiteral("CREATE SCHEMA %1").arg(outside));
        conn.Execute(QStringLiteral("CREATE TABLE %1 (docno citext, rowitem INTEGER, FOREIGN KEY (docno, rowitem) "
                                    "REFERENCES %2.tb_bk_lines (docno, rowitem))")
                         .arg(referring, own));
    } else {
        conn.Execute(
            QStringLiteral("CREATE TABLE tb_refers (docno VARCHAR(20), rowitem INTEGER, FOREIGN KEY (docno, "
                           "rowitem) REFERENCES tb_bk_lines (docno, rowitem))"));
    }
    struct Dropped {
        Connection& conn;
        QString sql;
        ~Dropped() {
            try {
                if (!sql.isEmpty()) conn.Execute(sql);
            } catch (...) {}
        }
    } dropped{conn,
              isPg() ? QStringLiteral("DROP SCHEMA %1 CASCADE").arg(outside) : QStringLiteral("DROP TABLE tb_refers")};

    backupAThenB();
    {
        BackupRestore br(reg);
        QString error;
        ASSERT_TRUE(br.restoreDatabase(conn, zipPath, {}, &error)) << error.toStdString();
        EXPECT_EQ(snapshot(conn, reg), stateA);
    }
    // The reference and the key it needs are in place.
    conn.Execute(QStringLiteral("INSERT INTO %1 (docno, rowitem) VALUES ('JV0001', 1)").arg(referring));
    EXPECT_THROW(
        conn.Execute(QStringLiteral("INSERT INTO tb_bk_lines (docno, rowitem, amount) VALUES ('JV0001', 1, 0)")),
        SvError);
    if (isPg()) {
        EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM pg_constraint WHERE contype = 'f' AND conrelid = "
                                             "to_regclass('%1')")
                                  .arg(referring))
                      .toInt(),
                  1);
        // While it refers to a row, the restore keeps the company as it is, told naming the
        // outside table (SQLite checks a reference once the rows are in: the archive holds this one's row).
        BackupRestore br(reg);
        QString error;
        EXPECT_FALSE(br.restoreDatabase(conn, zipPath, {}, &error));
        EXPECT_EQ(br.outcome(), BackupRestore::Outcome::Failed);
        EXPECT_TRUE(error.contains(
            QStringLiteral("ตาราง %1 นอกข้อมูลบริษัทอ้างถึงข้อมูลของตาราง tb_bk_lines\nจึงลบข้อมูลเดิมไม่ได้").arg(referring)))
            << error.toStdString();
        for (const char* engineWords : {"ERROR", "23503", "QPSQL", "foreign key"})
            EXPECT_FALSE(error.contains(QLatin1String(engineWords))) << error.toStdString();
        EXPECT_EQ(snapshot(conn, reg), stateA);
        EXPECT_EQ(conn.TransactionLevel(), 0);
    }
    conn.Execute(QStringLiteral("DELETE FROM %1").arg(referring));

    const QByteArray good = readDump(zipPath);
    ASSERT_FALSE(good.isEmpty());
    const QString bad = tempPath() + QStringLiteral("/repeated.zip");
    edit(inTable("tb_bk_lines", "JV0030,|7,|", "JV0030,|6,|"), true)(bad, good);
    for (const bool referred : {true, false}) {
        SCOPED_TRACE(referred ? "key kept for a reference" : "key built after the load");
        if (!referred) {
            conn.Execute(dropped.sql);
            dropped.sql.clear();
        }
        BackupRestore br(reg);
        QString error;
        EXPECT_FALSE(br.restoreDatabase(conn, bad, {}, &error));
        EXPECT_EQ(br.outcome(), BackupRestore::Outcome::Failed);
        const QString& said = error;
        EXPECT_TRUE(said.startsWith(QStringLiteral("เรียกคืนข้อมูลไม่สำเร็จ ข้อมูลในฐานข้อมูลยังคงเดิม\n"))) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("ตาราง tb_bk_lines ที่คีย์ (docno, rowitem) ซ้ำกัน"))) << said.toStdString();
        if (isPg()) {
            EXPECT_TRUE(said.contains(QStringLiteral("คือ (JV0030, 6)"))) << said.toStdString();
        }
        for (const char* engineWords : {"ERROR", "UNIQUE", "QPSQL", "ALTER TABLE", "COPY"})
            EXPECT_FALSE(said.contains(QLatin1String(engineWords))) << said.toStdString();
        EXPECT_EQ(snapshot(conn, reg), stateA);
        EXPECT_EQ(conn.TransactionLevel(), 0);
    }
}

// A row outside the company that refers to a row the archive lacks keeps the company as it
// is, told in Thai naming the outside table, on either engine (PostgreSQL refuses the
// removal itself, SQLite's references are checked once the rows are in); once that row is
// gone the archive restores.
TEST_P(BackupRestoreTest, ARowOutsideReferringToWhatTheArchiveLacksKeepsTheCompany) {
    const QString outside = QStringLiteral("o_") + QUuid::createUuid().toString(QUuid::Id128).left(20);
    const QString referring = isPg() ? outside + QStringLiteral(".tb_refers") : QStringLiteral("tb_refers");
    if (isPg()) {
        const QString own = conn.Scalar(QStringLiteral("SELECT current_schema()")).toString();
        conn.Execute(QStringLiteral("CREATE SCHEMA %1").arg(outside));
        conn.Execute(QStringLiteral("CREATE TABLE %1 (docno citext, rowitem INTEGER, FOREIGN KEY (docno, rowitem) "
                                    "REFERENCES %2.tb_bk_lines (docno, rowitem))")
                         .arg(referring, own));
    } else {
        conn.Execute(
            QStringLiteral("CREATE TABLE tb_refers (docno VARCHAR(20), rowitem INTEGER, FOREIGN KEY (docno, "
                           "rowitem) REFERENCES tb_bk_lines (docno, rowitem))"));
    }
    struct Dropped {
        Connection& conn;
        QString sql;
        ~Dropped() {
            try {
                conn.Execute(sql);
            } catch (...) {}
        }
    } dropped{conn,
              isPg() ? QStringLiteral("DROP SCHEMA %1 CASCADE").arg(outside) : QStringLiteral("DROP TABLE tb_refers")};
    backupAThenB();
    conn.Execute(QStringLiteral("INSERT INTO %1 (docno, rowitem) VALUES ('B1', 1)").arg(referring));
    {
        BackupRestore br(reg);
        QString error;
        EXPECT_FALSE(br.restoreDatabase(conn, zipPath, {}, &error));
        EXPECT_EQ(br.outcome(), BackupRestore::Outcome::Failed);
        EXPECT_TRUE(error.contains(
            QStringLiteral("ตาราง %1 นอกข้อมูลบริษัทอ้างถึงข้อมูลของตาราง tb_bk_lines\nจึงลบข้อมูลเดิมไม่ได้").arg(referring)))
            << error.toStdString();
        for (const char* engineWords : {"FOREIGN KEY", "foreign key", "23503"})
            EXPECT_FALSE(error.contains(QLatin1String(engineWords))) << error.toStdString();
        EXPECT_EQ(snapshot(conn, reg), stateB);
        EXPECT_EQ(conn.TransactionLevel(), 0);
    }
    conn.Execute(QStringLiteral("DELETE FROM %1").arg(referring));
    BackupRestore br(reg);
    QString error;
    ASSERT_TRUE(br.restoreDatabase(conn, zipPath, {}, &error)) << error.toStdString();
    EXPECT_EQ(snapshot(conn, reg), stateA);
}

TEST_P(BackupRestoreTest, TablesAndFieldsMustBeKnownButOlderDumpsGetDefaults) {
    backupAThenB();
    QString why, error;
    // A newer structure: a table this one does not know.
    {
        const Registry newer = testRegistry(true, true);
        QDir().mkpath(tempPath() + QStringLiteral("/n"));
        OtherDb src;
        ASSERT_TRUE(src.open(engine(), tempPath() + QStringLiteral("/n"), &why)) << why.toStdString();
        createTables(src.conn, newer);
        const QString path = tempPath() + QStringLiteral("/newer.zip");
        ASSERT_TRUE(BackupRestore(newer).backupDatabase(src.conn, path, {}, &error)) << error.toStdString();
        BackupRestore br(reg);
        EXPECT_FALSE(br.restoreDatabase(conn, path, {}, &error));
        EXPECT_EQ(br.outcome(), BackupRestore::Outcome::Refused);
        EXPECT_TRUE(error.contains(QStringLiteral("ตาราง tb_bk_extra ในแฟ้มสำรองข้อมูลไม่มีอยู่ในโครงสร้างฐานข้อมูล")))
            << error.toStdString();
        EXPECT_EQ(snapshot(conn, reg), stateB);
    }
    // An older structure without the defaulted status column of tb_bk_lines ...
    const Registry older = testRegistry(false);
    // ... does not know that field of the current dump,
    EXPECT_FALSE(BackupRestore(older).checkBackup(zipPath, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("ฟิลด์ status ของตาราง tb_bk_lines"))) << error.toStdString();
    // and its own dump restores here with the column's default.
    QDir().mkpath(tempPath() + QStringLiteral("/o"));
    OtherDb src;
    ASSERT_TRUE(src.open(engine(), tempPath() + QStringLiteral("/o"), &why)) << why.toStdString();
    createTables(src.conn, older);
    src.conn.Execute(QStringLiteral("INSERT INTO tb_bk_lines (docno, rowitem, amount) VALUES ('OLD', 1, 12.5)"));
    const QString path = tempPath() + QStringLiteral("/older.zip");
    ASSERT_TRUE(BackupRestore(older).backupDatabase(src.conn, path, {}, &error)) << error.toStdString();
    ASSERT_TRUE(BackupRestore(reg).restoreDatabase(conn, path, {}, &error)) << error.toStdString();
    const Snapshot now = snapshot(conn, reg);
    EXPECT_EQ(now.at(QStringLiteral("tb_bk_lines")), QStringList{QStringLiteral("'OLD' | 1 | 12.5000 | 'N'")});
    EXPECT_TRUE(now.at(QStringLiteral("tb_bk_awkward")).isEmpty());
    EXPECT_TRUE(now.at(QStringLiteral("tb_bk_ident")).isEmpty());
}

TEST_P(BackupRestoreTest, FailedBackupLeavesNoFileBehind) {
    // An existing archive stays as it was when the new backup fails half way.
    QFile old(zipPath);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("previous archive");
    old.close();
    Registry broken = testRegistry(true, true);  // names a table the database lacks
    BackupRestore br(broken);
    QString error;
    EXPECT_FALSE(br.backupDatabase(conn, zipPath, {}, &error));
    EXPECT_EQ(br.outcome(), BackupRestore::Outcome::Failed);
    EXPECT_TRUE(error.startsWith(QStringLiteral("สำรองข้อมูลไม่สำเร็จ"))) << error.toStdString();
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("previous archive"));
    old.close();
    // No dump or half-written archive is left beside it (the company's file, and its writers'
    // board while the connection is open, are there).
    QStringList expected{QStringLiteral("SDB1_20240131.zip")};
    if (!isPg()) expected << QStringLiteral("test.db") << QStringLiteral("test.db-board");
    EXPECT_EQ(QDir(tempPath()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
    EXPECT_EQ(conn.TransactionLevel(), 0);

    // A folder that does not exist is refused before anything is read.
    const QString nowhere = tempPath() + QStringLiteral("/no/such/folder/x.zip");
    EXPECT_FALSE(BackupRestore(reg).backupDatabase(conn, nowhere, {}, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("ไม่พบโฟลเดอร์"))) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(nowhere));
}

// A backup killed half way leaves its parts under names that tell what they are; the next
// backup into the folder removes those not written for a minute (another workstation's
// backup under way keeps writing its own), and nothing else.
TEST_P(BackupRestoreTest, AnInterruptedBackupsPartsGoAtTheNextBackup) {
    const QDir folder(tempPath());
    const QDateTime old = QDateTime::currentDateTime().addSecs(-120);
    const struct File {
        const char* name;
        bool old;
        bool stays;
    } files[] = {
        {"SDB1_20240131.zip.ab12cd.svpart", true, false},             // a dump
        {"SDB1_20240131.zip.ab12cd.zip.svpart", true, false},         // an archive not yet named
        {"SDB1_20240131.zip.ab12cd.zip.svpart.Xy12Zw", true, false},  // libzip's file under it
        {".CloseYear2567.q1w2e3.dump", true, false},                  // the older naming
        {"CloseYear2567.zip.a1B2c3", true, false},
        {"SDB2_20240131.zip.zz99zz.svpart", false, true},  // another workstation's, under way
        {"notes.txt", true, true},
        {"keep.dump", true, true},
    };
    for (const File& f : files) {
        QFile file(folder.filePath(QString::fromLatin1(f.name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("part");
        file.flush();
        if (f.old) {
            ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
        }
    }
    const QStringList before = folder.entryList(QDir::Files | QDir::Hidden);
    QSet<QString> underWay;
    BackupRestore br(reg);
    QString error;
    ASSERT_TRUE(br.backupDatabase(
        conn, zipPath,
        [&](int) {
            for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden))
                if (!before.contains(name)) underWay << name;
        },
        &error))
        << error.toStdString();
    underWay.remove(QFileInfo(zipPath).fileName());
    EXPECT_FALSE(underWay.isEmpty());
    for (const QString& name : underWay) {
        EXPECT_TRUE(name.contains(QStringLiteral(".svpart"))) << name.toStdString();
        EXPECT_FALSE(name.startsWith(u'.')) << name.toStdString();
    }
    for (const File& f : files) {
        EXPECT_EQ(QFileInfo::exists(folder.filePath(QString::fromLatin1(f.name))), f.stays) << f.name;
    }
    EXPECT_TRUE(br.checkBackup(zipPath, &error)) << error.toStdString();
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden)) {
        if (name.contains(QStringLiteral(".svpart"))) {
            EXPECT_EQ(name, QStringLiteral("SDB2_20240131.zip.zz99zz.svpart"));
        }
    }
}

// A table of many more rows than the restore reads and checks at a time comes back whole and
// in its order; an archive with a fault at one of its later rows is refused naming that row,
// before the faults after it in the archive (the table's count, the checksum), and the
// company stays as it was. The archive's check refuses it alike.
TEST_P(BackupRestoreTest, ATableOfManyBatchesComesBackWholeAndIsRefusedAtItsFirstFault) {
    conn.Execute(
        QStringLiteral("INSERT INTO tb_bk_lines (docno, rowitem, amount, status) "
                       "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 5000) "
                       "SELECT 'L' || CAST(x / 10 AS VARCHAR(10)), x % 10 + 1, x * 1.25, 'Y' FROM n"));
    const Snapshot many = snapshot(conn, reg);
    ASSERT_EQ(many.at(QStringLiteral("tb_bk_lines")).size(), 5210);
    BackupRestore br(reg);
    QString error;
    ASSERT_TRUE(br.backupDatabase(conn, zipPath, {}, &error)) << error.toStdString();
    emptyAll(conn, reg);
    fillB(conn);
    ASSERT_TRUE(br.restoreDatabase(conn, zipPath, {}, &error)) << error.toStdString();
    EXPECT_EQ(snapshot(conn, reg), many);

    const QList<QByteArray> good = linesOf(readDump(zipPath));
    const qsizetype h = headerLine(good, "tb_bk_lines");
    ASSERT_GE(h, 0);
    const struct {
        const char* name;
        bool countTooHigh;
        bool resealed;
    } cases[] = {{"the table's count one too high", true, true}, {"the checksum of the good dump", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QList<QByteArray> l = good;
        QList<QByteArray> fields = l[h + 5200].split(',');  // docno,|rowitem,|amount,|status
        ASSERT_EQ(fields.size(), 4);
        fields[2] = "|x";
        l[h + 5200] = fields.join(',');
        if (c.countTooHigh) l[h].replace(",|5210,|", ",|5211,|");
        const QString bad = tempPath() + QStringLiteral("/late_fault.zip");
        QByteArray dump = joinLines(l);
        writeZip(bad, {{"SDB1_20240131.txt", c.resealed ? reseal(dump) : dump}});
        EXPECT_FALSE(br.restoreDatabase(conn, bad, {}, &error));
        for (const char* named : {"\"x\"", "amount", "tb_bk_lines", "แถวที่ 5200 "})
            EXPECT_TRUE(error.contains(QString::fromUtf8(named))) << named << ": " << error.toStdString();
        EXPECT_FALSE(error.contains(QStringLiteral("ไม่ตรงกับที่ระบุไว้")) || error.contains(QStringLiteral("SHA-256")))
            << error.toStdString();
        EXPECT_EQ(snapshot(conn, reg), many);
        EXPECT_EQ(conn.TransactionLevel(), 0);
        EXPECT_FALSE(br.checkBackup(bad, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("แถวที่ 5200 "))) << error.toStdString();
    }
}

// The archive cannot be written half way (the files of the account may grow no more): the
// backup fails naming the archive, leaves neither it nor any part of it, and the company's
// read is over.
TEST_P(BackupRestoreTest, ABackupWhoseArchiveCannotBeWrittenHalfWayLeavesNothing) {
    conn.Execute(
        QStringLiteral("INSERT INTO tb_bk_lines (docno, rowitem, amount, status) "
                       "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 20000) "
                       "SELECT 'L' || CAST(x AS VARCHAR(10)), x, x * 1.25, 'Y' FROM n"));
    const QStringList before = QDir(tempPath()).entryList(QDir::Files | QDir::Hidden);
    BackupRestore br(reg);
    QString error;
    {
        // A write past 16 KB fails (EFBIG) rather than ending the process.
        struct Limited {
            rlimit old{};
            void (*oldSignal)(int) = ::signal(SIGXFSZ, SIG_IGN);
            Limited() {
                ::getrlimit(RLIMIT_FSIZE, &old);
                rlimit small = old;
                small.rlim_cur = 16 << 10;
                ::setrlimit(RLIMIT_FSIZE, &small);
            }
            ~Limited() {
                ::setrlimit(RLIMIT_FSIZE, &old);
                ::signal(SIGXFSZ, oldSignal);
            }
        } limited;
        EXPECT_FALSE(br.backupDatabase(conn, zipPath, {}, &error));
    }
    EXPECT_EQ(br.outcome(), BackupRestore::Outcome::Failed);
    EXPECT_TRUE(error.startsWith(QStringLiteral("สำรองข้อมูลไม่สำเร็จ"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QDir::toNativeSeparators(zipPath) + QStringLiteral(" ไม่ได้"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("เขียนแฟ้มไม่ได้"))) << error.toStdString();
    EXPECT_EQ(QDir(tempPath()).entryList(QDir::Files | QDir::Hidden), before);
    EXPECT_EQ(conn.TransactionLevel(), 0);
    // The same backup goes through once the files may grow.
    ASSERT_TRUE(br.backupDatabase(conn, zipPath, {}, &error)) << error.toStdString();
    EXPECT_TRUE(br.checkBackup(zipPath, &error)) << error.toStdString();
}

TEST_P(BackupRestoreTest, BackupRefusesAValueItCouldNotRestore) {
    // A date no restore could take: SQLite keeps any text, PostgreSQL an infinite timestamp.
    const QString bad = isPg() ? QStringLiteral("infinity") : QStringLiteral("2024-02-30");
    conn.Execute(QStringLiteral("UPDATE tb_bk_awkward SET docdate = '%1' WHERE id = 1").arg(bad));
    BackupRestore br(reg);
    QString error;
    EXPECT_FALSE(br.backupDatabase(conn, zipPath, {}, &error));
    EXPECT_EQ(br.outcome(), BackupRestore::Outcome::Failed);
    EXPECT_TRUE(error.contains(QStringLiteral("\"%1\" ของฟิลด์ docdate ตาราง tb_bk_awkward").arg(bad)))
        << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(zipPath));
    EXPECT_EQ(conn.TransactionLevel(), 0);
}

TEST_P(BackupRestoreTest, RestoreIsRefusedWhileAnotherWorkstationHasTheCompany) {
    backupAThenB();
    Connection other;
    ASSERT_TRUE(other.Open(connectionText())) << other.lastError().toStdString();
    ASSERT_TRUE(other.markInUse(QStringLiteral("WS-OTHER"))) << other.lastError().toStdString();
    // This connection's own mark does not stand in its way; the other one does.
    ASSERT_TRUE(conn.markInUse(QStringLiteral("WS-SELF"))) << conn.lastError().toStdString();

    BackupRestore br(reg);
    QString error;
    EXPECT_FALSE(br.checkNotInUse(conn, &error));
    EXPECT_EQ(br.outcome(), BackupRestore::Outcome::InUse);
    EXPECT_FALSE(br.restoreDatabase(conn, zipPath, {}, &error));
    EXPECT_EQ(br.outcome(), BackupRestore::Outcome::InUse);
    EXPECT_TRUE(error.contains(QStringLiteral("WS-OTHER"))) << error.toStdString();
    EXPECT_FALSE(error.contains(QStringLiteral("WS-SELF"))) << error.toStdString();
    EXPECT_EQ(snapshot(conn, reg), stateB);
    EXPECT_EQ(conn.TransactionLevel(), 0);

    // While a restore holds the company, no workstation may mark it.
    {
        Connection third;
        ASSERT_TRUE(third.Open(connectionText()));
        other.Close();
        QStringList users;
        std::unique_ptr<UseMark> hold = conn.holdAlone(&users);
        ASSERT_TRUE(hold) << users.join(QLatin1Char(',')).toStdString();
        EXPECT_FALSE(third.markInUse(QStringLiteral("WS-LATE")));
        EXPECT_TRUE(third.lastError().contains(QStringLiteral("กำลังถูกลบหรือเรียกคืนข้อมูล")))
            << third.lastError().toStdString();
        hold.reset();
        EXPECT_TRUE(third.markInUse(QStringLiteral("WS-LATE"))) << third.lastError().toStdString();
    }
    // The mark went with the closed connection.
    ASSERT_TRUE(br.restoreDatabase(conn, zipPath, {}, &error)) << error.toStdString();
    EXPECT_EQ(snapshot(conn, reg), stateA);
}

TEST_P(BackupRestoreTest, AMarkLeftByAProgramThatDiedDoesNotCount) {
    backupAThenB();
    Connection other;
    ASSERT_TRUE(other.Open(connectionText()));
    ASSERT_TRUE(other.markInUse(QStringLiteral("WS-GONE")));
    if (isPg()) {
        // The server ends the session as it would for a workstation that went away.
        const qint64 pid = other.Scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
        conn.Execute(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid});
    } else {
        // What a program that ended without logging out leaves: its lock file, unlocked.
        const QDir folder(tempPath() + QStringLiteral("/test.db.inuse"));
        const QStringList marks = folder.entryList({QStringLiteral("*.mark")}, QDir::Files);
        ASSERT_EQ(marks.size(), 1);
        ASSERT_TRUE(QFile::copy(folder.filePath(marks[0]), folder.filePath(QStringLiteral("left.mark"))));
        other.Close();
    }
    BackupRestore br(reg);
    QString error;
    ASSERT_TRUE(br.restoreDatabase(conn, zipPath, {}, &error)) << error.toStdString();
    EXPECT_EQ(snapshot(conn, reg), stateA);
    if (!isPg()) {
        EXPECT_FALSE(QFileInfo::exists(tempPath() + QStringLiteral("/test.db.inuse/left.mark")));
    }
}

// A backup whose session the server ends while a table's rows arrive by the engine's bulk
// road is told as a lost connection, in Thai (its snapshot's transaction went), and leaves no
// archive.
TEST_P(BackupRestoreTest, ABackupWhoseSessionEndsAmongItsRowsIsToldAndLeavesNoArchive) {
    if (!isPg()) GTEST_SKIP() << "only a server's session can be ended under a read";
    conn.Execute(
        QStringLiteral("INSERT INTO tb_bk_lines (docno, rowitem, amount) SELECT 'L' || lpad(g::text, 6, "
                       "'0'), 1, g FROM generate_series(1, 3000) g"));
    BackupRestore br(reg);
    QString error;
    bool done = true;
    {
        CutRead cut(conn, connectionText(), QStringLiteral("tb_bk_lines"), QStringLiteral("status"), 2000,
                    QStringLiteral("docno, rowitem"));
        done = br.backupDatabase(conn, zipPath, {}, &error);
        EXPECT_TRUE(cut.cut());
    }
    EXPECT_FALSE(done);
    EXPECT_TRUE(error.endsWith(DbConnectionLost::text())) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(zipPath));
}

// The session ended while the restore loads a table's rows: told in Thai as a hold lost with
// it, never in the server's words, and the company keeps what it held.
TEST_P(BackupRestoreTest, ARestoreWhoseSessionEndsAmongItsLoadedRowsIsToldAndKeepsTheCompany) {
    if (!isPg()) GTEST_SKIP() << "only a server's session can be ended under a load";
    conn.Execute(
        QStringLiteral("INSERT INTO tb_bk_lines (docno, rowitem, amount) SELECT 'L' || lpad(g::text, 6, "
                       "'0'), 1, g FROM generate_series(1, 3000) g"));
    const Snapshot backedUp = snapshot(conn, reg);
    BackupRestore br(reg);
    QString error;
    ASSERT_TRUE(br.backupDatabase(conn, zipPath, {}, &error)) << error.toStdString();
    conn.Execute(QStringLiteral("DELETE FROM tb_bk_lines WHERE amount > 10"));
    const Snapshot kept = snapshot(conn, reg);
    ASSERT_NE(kept, backedUp);
    bool done = true;
    {
        CutLoad cut(connectionText(), QStringLiteral("tb_bk_lines"), 2000);
        done = br.restoreDatabase(conn, zipPath, {}, &error);
        EXPECT_TRUE(cut.cut());
    }
    EXPECT_FALSE(done);
    // The restore held the company alone: the hold went with the session.
    EXPECT_TRUE(error.endsWith(DbConnectionLost::holdText())) << error.toStdString();
    for (const char* english : {"FATAL", "terminating", "COPY", "server closed"})
        EXPECT_FALSE(error.contains(QLatin1String(english))) << error.toStdString();
    EXPECT_EQ(snapshot(conn, reg), kept);
}

TEST_P(BackupRestoreTest, RestoreGivesUpOnAConnectionLeftInATransaction) {
    backupAThenB();
    // Another workstation's connection, not logged in, left in the middle of a change.
    Connection other;
    ASSERT_TRUE(other.Open(connectionText())) << other.lastError().toStdString();
    other.BeginTrans();
    other.Execute(QStringLiteral("UPDATE tb_bk_lines SET status = 'X' WHERE docno = 'B1'"));

    BackupRestore br(reg);
    br.setLockTimeout(300);
    QString error;
    EXPECT_FALSE(br.restoreDatabase(conn, zipPath, {}, &error));
    EXPECT_EQ(br.outcome(), BackupRestore::Outcome::InUse);
    EXPECT_TRUE(error.contains(QStringLiteral("ข้อมูลบริษัทกำลังใช้งานอยู่ที่เครื่องอื่น"))) << error.toStdString();
    EXPECT_EQ(conn.TransactionLevel(), 0);
    other.RollbackTrans();
    EXPECT_EQ(snapshot(conn, reg), stateB);

    // Once the other connection let go, the restore goes through.
    ASSERT_TRUE(br.restoreDatabase(conn, zipPath, {}, &error)) << error.toStdString();
    EXPECT_EQ(snapshot(conn, reg), stateA);
}

TEST_P(BackupRestoreTest, TheTablesOwnChecksHoldAfterARestoreAndWhereATableIsNarrower) {
    conn.Execute(QStringLiteral("UPDATE tb_bk_nokey SET VersionID = 'version 4.0'"));
    BackupRestore br(reg);
    QString error;
    ASSERT_TRUE(br.backupDatabase(conn, zipPath, {}, &error)) << error.toStdString();
    ASSERT_TRUE(br.restoreDatabase(conn, zipPath, {}, &error)) << error.toStdString();
    // Once the restore is over, the engine checks every row it is given again.
    EXPECT_THROW(conn.Execute(QStringLiteral("INSERT INTO tb_bk_lines (docno, rowitem, amount) VALUES (?, 99, 0)"),
                              {QString(21, QLatin1Char('x'))}),
                 SvError);
    // The company's own table takes five characters where the structure says fifty.
    conn.Execute(QStringLiteral("DROP TABLE tb_bk_nokey"));
    Builder b;
    b.table(QStringLiteral("tb_bk_nokey")).varchar(QStringLiteral("VersionID"), 5);
    const Registry narrow(std::move(b));
    for (const QString& sql : narrow.createTableStatements(narrow.tables()[0], conn.dialect())) conn.Execute(sql);
    conn.Execute(QStringLiteral("INSERT INTO tb_bk_nokey (VersionID) VALUES ('B')"));
    const Snapshot before = snapshot(conn, reg);

    EXPECT_FALSE(br.restoreDatabase(conn, zipPath, {}, &error));
    EXPECT_EQ(br.outcome(), BackupRestore::Outcome::Failed);
    EXPECT_TRUE(error.contains(QStringLiteral("ข้อมูลในฐานข้อมูลยังคงเดิม"))) << error.toStdString();
    EXPECT_EQ(snapshot(conn, reg), before);
}

INSTANTIATE_DB_TEST(BackupRestoreTest);

// A SQLite company made and restored under the usual umask: the file that holds the books
// and its journal while the restore writes give others no right.
TEST(BackupRestoreFileRights, TheRestoredFileAndItsJournalGiveOthersNoRight) {
    ensureApplication();
    const UmaskScope umask(022);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("SDB1.db"));
    ConnectionText t;
    t.dataSource = file;
    Connection conn;
    conn.CreateIfMissing = true;
    ASSERT_TRUE(conn.Open(t.toString())) << conn.lastError().toStdString();
    const Registry reg = testRegistry();
    createTables(conn, reg);
    fillA(conn);
    const QString zipPath = dir.filePath(QStringLiteral("SDB1_20240131.zip"));
    BackupRestore br(reg);
    QString error;
    ASSERT_TRUE(br.backupDatabase(conn, zipPath, {}, &error)) << error.toStdString();
    QStringList whileRestoring;
    ASSERT_TRUE(br.restoreDatabase(
        conn, zipPath,
        [&](int p) {
            if (p > 0 && p < 100 && whileRestoring.isEmpty()) whileRestoring = sqliteFileRights(file);
        },
        &error))
        << error.toStdString();
    EXPECT_EQ(whileRestoring, (QStringList{QStringLiteral("SDB1.db: 0660"), QStringLiteral("SDB1.db-journal: 0660")}));
    EXPECT_EQ(sqliteFileRights(file), QStringList{QStringLiteral("SDB1.db: 0660")});
}

// ---- the company schema and the two windows ------------------------------------------------------

class BackupWindowTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        buildCompany();
        conn.Execute(QStringLiteral("UPDATE tb_sys_constant SET companyname = ?"), {QStringLiteral("บริษัท ก จำกัด")});

        // The data-group file: SDB1 is the test database, logged in on the shared connection.
        ConnectionText t;
        ASSERT_TRUE(ConnectionText::parse(connectionText(), t));
        useTestConfig(tempPath());
        clsIniFiles ini;
        ini.setIniFile(gs_configpath);
        writeTestGroup(ini, QStringLiteral("SDB1"), QStringLiteral("บริษัท ก"), t);
        ini.WriteString(QStringLiteral("SDB9"), QStringLiteral("COMPANY"), QStringLiteral("ไม่มีฐานข้อมูล"));
        ini.WriteString(QStringLiteral("SDB9"), QStringLiteral("DBNAME"), QStringLiteral("missing.db"));
        zipPath = tempPath() + QStringLiteral("/SDB1_backup.zip");
    }

    void TearDown() override {
        qunsetenv("PGOPTIONS");
        gobjDatabase().setGroupDataID(QString());
        CompanyDbTest::TearDown();
    }

    void logIn() {
        openShared();
        gobjDatabase().setGroupDataID(QStringLiteral("SDB1"));
        gobjDatabase().setCompanyName(QStringLiteral("-"));
    }

    QString companyName() { return conn.Scalar(QStringLiteral("SELECT companyname FROM tb_sys_constant")).toString(); }

    QString zipPath;
};

TEST_P(BackupWindowTest, WholeCompanyRoundTripThroughTheRegistry) {
    const Registry& reg = Registry::instance();
    const Snapshot before = snapshot(conn, reg);
    BackupRestore br;
    QString error;
    ASSERT_TRUE(br.backupDatabase(conn, zipPath, {}, &error)) << error.toStdString();
    conn.Execute(QStringLiteral("DELETE FROM tb_sys_user"));
    conn.Execute(QStringLiteral("UPDATE tb_sys_constant SET companyname = 'changed'"));
    ASSERT_TRUE(br.restoreDatabase(conn, zipPath, {}, &error)) << error.toStdString();
    EXPECT_EQ(snapshot(conn, reg), before);
    EXPECT_EQ(uf_get_dbversion(conn), schema::kStructureVersion);
}

// A restore keeps the version stamps past every restored version and past every stamp the
// archive's company gave (its counter at 4,200, beyond the largest version it stored, which a
// document deleted before the backup took and a window may show still): a document saved after
// it never takes such a version, whatever the counter stood at before. An archive of a company
// that kept no counter (an earlier structure's) tells none, and the versions it holds stand.
TEST_P(BackupWindowTest, ADocumentSavedAfterARestoreTakesAVersionPastEveryRestoredOne) {
    const auto nextStamp = [&] {
        Transaction tx(conn);
        return conn.Scalar(QStringLiteral("SELECT ") + conn.versionStamp()).toLongLong();
    };
    const auto dropCounter = [&] {
        conn.Execute(isPg() ? QStringLiteral("DROP SEQUENCE tb_sys_versionstamp")
                            : QStringLiteral("DROP TABLE tb_sys_versionstamp"));
    };
    const struct {
        const char* what;
        bool counter;
        std::optional<qint64> told;
        qint64 past;
    } cases[] = {{"the company's counter past its versions", true, 4200, 4200},
                 {"a company without a counter", false, std::nullopt, 4100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        conn.Execute(QStringLiteral("DELETE FROM tb_sal_saledebit"));
        conn.Execute(QStringLiteral("INSERT INTO tb_sal_saledebit (docno, docversion) VALUES ('D-1', 4100)"));
        dropCounter();
        if (c.counter) schema::keepVersionStampsAhead(conn, 4200);
        BackupRestore br;
        QString error;
        ASSERT_TRUE(br.backupDatabase(conn, zipPath, {}, &error)) << error.toStdString();
        BackupRestore::Info info;
        ASSERT_TRUE(br.readInfo(zipPath, &info, &error)) << error.toStdString();
        EXPECT_EQ(info.versionStamp, c.told);
        // A company whose counter starts afresh.
        conn.Execute(QStringLiteral("DELETE FROM tb_sal_saledebit"));
        if (c.counter) dropCounter();
        for (const QString& sql : conn.dialect().versionStampObjectsSql()) conn.Execute(sql);
        ASSERT_LT(nextStamp(), 4100);
        ASSERT_TRUE(br.restoreDatabase(conn, zipPath, {}, &error)) << error.toStdString();
        EXPECT_GT(nextStamp(), c.past);
    }
}

// A restore loads the rows into tables without their keys and indexes where the engine loads
// faster so (PostgreSQL builds them once after the rows, as its own restore does): the company
// keeps every key, unique constraint and index as it had them, and a row that breaks a key
// still rolls every table back (DuplicateKeyFailsInTheDatabase above).
TEST_P(BackupWindowTest, TheCompanyKeepsItsKeysAndIndexesThroughARestore) {
    const QString sql = isPg()
                            ? QStringLiteral(
                                  "SELECT indexname || ' ' || indexdef FROM pg_indexes WHERE schemaname = "
                                  "current_schema() UNION ALL SELECT conname || ' ' || pg_get_constraintdef(oid) FROM "
                                  "pg_constraint WHERE connamespace = to_regnamespace(current_schema()) AND contype IN "
                                  "('p', 'u', 'x') ORDER BY 1")
                            : QStringLiteral(
                                  "SELECT name || ' ' || tbl_name || ' ' || COALESCE(sql, '') FROM sqlite_master "
                                  "WHERE type = 'index' ORDER BY 1");
    const auto keys = [&] {
        QStringList l;
        QSqlQuery q = conn.Query(sql);
        while (q.next()) l << q.value(0).toString();
        return l;
    };
    const QStringList before = keys();
    ASSERT_GT(before.size(), 100);
    BackupRestore br;
    QString error;
    ASSERT_TRUE(br.backupDatabase(conn, zipPath, {}, &error)) << error.toStdString();
    ASSERT_TRUE(br.restoreDatabase(conn, zipPath, {}, &error)) << error.toStdString();
    EXPECT_EQ(keys(), before);
}

// A restore brings the bank books' kept months back with the lines, whatever the company
// held in between (PostgreSQL empties tables without telling their triggers).
TEST_P(BackupWindowTest, RestoredBankLinesBringTheirKeptMonthsBack) {
    const auto months = [&] { return keptBankMonths(conn); };
    const QString insert = QStringLiteral(
        "INSERT INTO tb_chq_depositdraw (docno, docdate, acc_id, amount, flagstatus) VALUES (?, ?, 'B1', ?, ?)");
    conn.Execute(insert, {QStringLiteral("D1"), QDate(2024, 1, 15), QVariant::fromValue(*Decimal::parse(u"100.5")),
                          QStringLiteral("+")});
    conn.Execute(insert, {QStringLiteral("D2"), QDate(2024, 2, 1), QVariant::fromValue(*Decimal::parse(u"40")),
                          QStringLiteral("-")});
    const QStringList before = months();
    ASSERT_EQ(before, (QStringList{"B1 202401 100.5000", "B1 202402 -40.0000"}));
    BackupRestore br;
    QString error;
    ASSERT_TRUE(br.backupDatabase(conn, zipPath, {}, &error)) << error.toStdString();
    conn.Execute(QStringLiteral("DELETE FROM tb_chq_depositdraw WHERE docno = 'D1'"));
    conn.Execute(insert, {QStringLiteral("D3"), QDate(2024, 2, 9), QVariant::fromValue(*Decimal::parse(u"7")),
                          QStringLiteral("+")});
    ASSERT_NE(months(), before);
    ASSERT_TRUE(br.restoreDatabase(conn, zipPath, {}, &error)) << error.toStdString();
    EXPECT_EQ(months(), before);
}

// A restore brings the journal's kept months and days back with the vouchers, whatever the
// company held in between.
TEST_P(BackupWindowTest, RestoredJournalBringsItsKeptMonthsBack) {
    const auto months = [&] { return keptLedgerMonths(conn); };
    const auto voucher = [&](const char* docno, const QDate& day, const char* amount) {
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_trans (apprecord, bookid, docno, docdate, postgl) VALUES "
                                    "('GL', 'JV', ?, ?, 1)"),
                     {QLatin1String(docno), day});
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_transsub (apprecord, bookid, docno, accno, amountdr, amountcr, "
                                    "rowitem) VALUES ('GL', 'JV', ?, '1110', ?, 0, 1)"),
                     {QLatin1String(docno), QVariant::fromValue(*Decimal::parse(QString::fromLatin1(amount)))});
    };
    voucher("V1", QDate(2024, 1, 15), "100.5");
    voucher("V2", QDate(2024, 2, 1), "40");
    const QStringList before = months();
    ASSERT_EQ(before, (QStringList{"1110 JV 1 202401 100.5000 0.0000", "1110 JV 1 202402 40.0000 0.0000"}));
    BackupRestore br;
    QString error;
    ASSERT_TRUE(br.backupDatabase(conn, zipPath, {}, &error)) << error.toStdString();
    const QStringList daysBefore = keptLedgerDays(conn);
    ASSERT_EQ(daysBefore, (QStringList{"1110 20240115 100.5000 0.0000", "1110 20240201 40.0000 0.0000"}));
    conn.Execute(QStringLiteral("DELETE FROM tb_gl_transsub WHERE docno = 'V1'"));
    voucher("V3", QDate(2024, 2, 9), "7");
    ASSERT_NE(months(), before);
    ASSERT_TRUE(br.restoreDatabase(conn, zipPath, {}, &error)) << error.toStdString();
    EXPECT_EQ(months(), before);
    EXPECT_EQ(keptLedgerDays(conn), daysBefore);
}

TEST_P(BackupWindowTest, BackupWindowWritesTheArchiveOfTheChosenGroup) {
    // The database manager's window, which reaches every group.
    logIn();
    frm_Sys_BackUp w(nullptr, BackupReach::AnyCompany);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("สำรองข้อมูล"));
    EXPECT_EQ(w.groupIds(), (QStringList{QStringLiteral("SDB1"), QStringLiteral("SDB9")}));
    EXPECT_EQ(w.groupId(), QStringLiteral("SDB1"));
    EXPECT_EQ(QFileInfo(w.txtFile->text()).fileName(),
              QStringLiteral("SDB1_%1.zip").arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))));

    w.txtFile->setText(QString());
    w.cmdOK->click();
    EXPECT_EQ(prompts.value(0), QStringLiteral("โปรดระบุไฟล์.."));

    prompts.clear();
    w.txtFile->setText(QDir::toNativeSeparators(zipPath));
    w.cmdOK->click();
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].startsWith(QStringLiteral("สำรองข้อมูลเสร็จเรียบร้อย.."))) << prompts[0].toStdString();
    EXPECT_EQ(w.prgProgress->value(), 100);
    EXPECT_TRUE(w.cmdOK->isEnabled());
    QString error;
    EXPECT_TRUE(BackupRestore().checkBackup(zipPath, &error)) << error.toStdString();

    // An existing file is replaced only when the user says so.
    prompts.clear();
    msgAnswer = MsgAnswer::No;
    const QDateTime written = QFileInfo(zipPath).lastModified();
    w.cmdOK->click();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].contains(QStringLiteral("มีอยู่แล้ว ต้องการเขียนทับหรือไม่")));
    EXPECT_EQ(QFileInfo(zipPath).lastModified(), written);

    // A group that cannot be opened is reported and nothing is written.
    prompts.clear();
    msgAnswer = MsgAnswer::Ok;
    ASSERT_TRUE(w.setGroupID(QStringLiteral("SDB9")));
    EXPECT_EQ(QFileInfo(w.txtFile->text()).fileName().left(5), QStringLiteral("SDB9_"));
    w.cmdOK->click();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].startsWith(QStringLiteral("ไม่สามารถติดต่อฐานข้อมูล SDB9"))) << prompts[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(w.txtFile->text()));
}

TEST_P(BackupWindowTest, RestoreWindowAsksFirstThenReloadsTheCompany) {
    logIn();
    {
        frm_Sys_BackUp w;
        w.txtFile->setText(zipPath);
        w.cmdOK->click();
        ASSERT_TRUE(QFileInfo::exists(zipPath)) << prompts.join(QLatin1Char('\n')).toStdString();
    }
    conn.Execute(QStringLiteral("UPDATE tb_sys_constant SET companyname = ?"), {QStringLiteral("บริษัท ข จำกัด")});

    frm_Sys_Restore r;
    EXPECT_EQ(r.windowTitle(), QStringLiteral("เรียกคืนข้อมูล"));
    r.txtFile->setText(zipPath);
    gobjKeelwork().setYearLang(kLangThai);
    r.showInfo();
    EXPECT_TRUE(r.lblInfo->text().contains(conn.dialect().name())) << r.lblInfo->text().toStdString();
    // The moment of the backup in the company's era.
    const QDate today = QDate::currentDate();
    EXPECT_TRUE(r.lblInfo->text().contains(QStringLiteral("สำรองเมื่อ ") + today.toString(QStringLiteral("dd/MM/")) +
                                           QString::number(today.year() + 543) + u' '))
        << r.lblInfo->text().toStdString();

    prompts.clear();
    promptButtons.clear();
    msgAnswer = MsgAnswer::No;
    r.cmdOK->click();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].contains(QStringLiteral("จะถูกแทนที่ด้วยข้อมูลจากแฟ้ม")));
    EXPECT_EQ(buttonsOf(promptButtons[0]), MsgStyle::YesNo);
    EXPECT_EQ(companyName(), QStringLiteral("บริษัท ข จำกัด"));

    prompts.clear();
    msgAnswer = MsgAnswer::Yes;
    r.cmdOK->click();
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(prompts.size(), 2);
    EXPECT_EQ(prompts[1], QStringLiteral("เรียกคืนข้อมูลเสร็จเรียบร้อย.."));
    EXPECT_EQ(companyName(), QStringLiteral("บริษัท ก จำกัด"));
    // The logged-in group's company record was loaded again from the restored rows.
    EXPECT_EQ(gobjDatabase().CompanyName(), QStringLiteral("บริษัท ก จำกัด"));
    EXPECT_EQ(r.prgProgress->value(), 100);

    // A refused file is said in a message box and changes nothing.
    QFile bad(tempPath() + QStringLiteral("/bad.zip"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not an archive");
    bad.close();
    conn.Execute(QStringLiteral("UPDATE tb_sys_constant SET companyname = 'C'"));
    prompts.clear();
    r.txtFile->setText(bad.fileName());
    r.cmdOK->click();
    // Refused before the question.
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].contains(QStringLiteral("ไม่ใช่แฟ้มสำรองข้อมูล"))) << prompts[0].toStdString();
    EXPECT_EQ(companyName(), QStringLiteral("C"));
}

TEST_P(BackupWindowTest, AGroupNotLoggedInIsReachedThroughItsOwnConnection) {
    // Nobody is logged in (as in the database manager): the window opens the group itself.
    gobjDatabase().setCompanyName(QStringLiteral("-"));
    frm_Sys_Restore r(nullptr, BackupReach::AnyCompany);
    ASSERT_TRUE(r.setGroupID(QStringLiteral("SDB1")));
    {
        frm_Sys_BackUp w(nullptr, BackupReach::AnyCompany);
        ASSERT_TRUE(w.setGroupID(QStringLiteral("SDB1")));
        w.txtFile->setText(zipPath);
        w.cmdOK->click();
        ASSERT_TRUE(QFileInfo::exists(zipPath)) << prompts.join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_FALSE(gobjConnection().IsOpen());
    conn.Execute(QStringLiteral("UPDATE tb_sys_constant SET companyname = 'other'"));
    msgAnswer = MsgAnswer::Yes;
    r.txtFile->setText(zipPath);
    r.cmdOK->click();
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(companyName(), QStringLiteral("บริษัท ก จำกัด"));
    EXPECT_FALSE(gobjConnection().IsOpen());
    // The company record belongs to the logged-in group only.
    EXPECT_NE(gobjDatabase().CompanyName(), QStringLiteral("บริษัท ก จำกัด"));
}

namespace {
// The main window as the restore window reaches it: the closing of the company's windows
// is recorded, and may be refused.
class RecordingShell : public Shell {
public:
    QWidget* openWindow(const MenuItem&) override { return nullptr; }
    void showModal(QWidget*) override {}
    void refreshStatus() override {}
    QWidget* mainWidget() override { return nullptr; }
    bool closeCompanyWindows() override {
        ++closes;
        if (onClose) onClose();
        return letClose;
    }
    int closes = 0;
    bool letClose = true;
    std::function<void()> onClose;
};
}  // namespace

TEST_P(BackupWindowTest, RestoreClosesTheCompanysWindowsFirstAndOnlyWhenItMayRun) {
    logIn();
    ASSERT_TRUE(gobjConnection().markInUse(QStringLiteral("WS-SELF"))) << gobjConnection().lastError().toStdString();
    {
        frm_Sys_BackUp w;
        w.txtFile->setText(zipPath);
        w.cmdOK->click();
        ASSERT_TRUE(QFileInfo::exists(zipPath)) << prompts.join(QLatin1Char('\n')).toStdString();
    }
    conn.Execute(QStringLiteral("UPDATE tb_sys_constant SET companyname = ?"), {QStringLiteral("บริษัท ข จำกัด")});
    RecordingShell main;
    setShell(&main);
    struct Unset {
        ~Unset() { setShell(nullptr); }
    } unset;
    frm_Sys_Restore r;
    r.txtFile->setText(zipPath);
    msgAnswer = MsgAnswer::Yes;

    // Another workstation has the company open: said by name, and this one's windows stay.
    {
        Connection other;
        ASSERT_TRUE(other.Open(connectionText()));
        ASSERT_TRUE(other.markInUse(QStringLiteral("WS-2")));
        prompts.clear();
        r.cmdOK->click();
        EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
        ASSERT_EQ(prompts.size(), 2);
        EXPECT_TRUE(prompts[1].contains(QStringLiteral("WS-2"))) << prompts[1].toStdString();
        EXPECT_EQ(main.closes, 0);
        EXPECT_EQ(companyName(), QStringLiteral("บริษัท ข จำกัด"));
    }
    // A window that will not close stops the restore.
    main.letClose = false;
    prompts.clear();
    r.cmdOK->click();
    EXPECT_EQ(main.closes, 1);
    EXPECT_EQ(prompts.size(), 1);  // the question only
    EXPECT_EQ(companyName(), QStringLiteral("บริษัท ข จำกัด"));

    // The windows close while their rows are still there, then the rows are replaced.
    main.letClose = true;
    QString atClose;
    main.onClose = [&] { atClose = companyName(); };
    prompts.clear();
    r.cmdOK->click();
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(main.closes, 2);
    EXPECT_EQ(atClose, QStringLiteral("บริษัท ข จำกัด"));
    EXPECT_EQ(prompts.value(1), QStringLiteral("เรียกคืนข้อมูลเสร็จเรียบร้อย.."));
    EXPECT_EQ(companyName(), QStringLiteral("บริษัท ก จำกัด"));
}

// Two companies in configdb.ini: from the accounting program, a user of A reaches A alone;
// the database manager's windows reach B as before.
TEST_P(BackupWindowTest, TheProgramsWindowsReachTheLoggedInCompanyAlone) {
    // Company B: a SQLite file of its own, whatever the engine of A.
    Connection b;
    ConnectionText bText;
    bText.dataSource = tempPath() + QStringLiteral("/b.db");
    b.CreateIfMissing = true;
    ASSERT_TRUE(b.Open(bText.toString())) << b.lastError().toStdString();
    schema::createSchema(b);
    schema::InitialAdmin admin;
    admin.passwordHash = adminHash();
    schema::insertInitialValues(b, admin);
    b.Execute(QStringLiteral("UPDATE tb_sys_constant SET companyname = ?"), {QStringLiteral("บริษัท ข จำกัด")});
    clsIniFiles ini;
    ini.setIniFile(gs_configpath);
    ini.WriteString(QStringLiteral("SDB2"), QStringLiteral("COMPANY"), QStringLiteral("บริษัท ข จำกัด"));
    ini.WriteString(QStringLiteral("SDB2"), QStringLiteral("DBTYPE"), QStringLiteral("SQLITE"));
    ini.WriteString(QStringLiteral("SDB2"), QStringLiteral("DBNAME"), QStringLiteral("b.db"));
    auto nameOfB = [&] { return b.Scalar(QStringLiteral("SELECT companyname FROM tb_sys_constant")).toString(); };
    const QString zipB = tempPath() + QStringLiteral("/SDB2_backup.zip");

    logIn();
    {
        frm_Sys_BackUp w;
        EXPECT_EQ(w.groupIds(), QStringList{QStringLiteral("SDB1")});
        EXPECT_FALSE(w.setGroupID(QStringLiteral("SDB2")));
        EXPECT_EQ(w.groupId(), QStringLiteral("SDB1"));
        // A's own backup still works, and is its owner's alone.
        w.txtFile->setText(zipPath);
        w.cmdOK->click();
        ASSERT_TRUE(QFileInfo::exists(zipPath)) << prompts.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(QFileInfo(zipPath).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    {
        frm_Sys_Restore r;
        EXPECT_EQ(r.groupIds(), QStringList{QStringLiteral("SDB1")});
        EXPECT_FALSE(r.setGroupID(QStringLiteral("SDB2")));
    }
    EXPECT_EQ(nameOfB(), QStringLiteral("บริษัท ข จำกัด"));
    // Nobody logged in: the program's windows offer nothing and open nothing.
    gobjConnection().Close();
    {
        frm_Sys_BackUp w;
        EXPECT_TRUE(w.groupIds().isEmpty());
        prompts.clear();
        w.txtFile->setText(zipB);
        w.cmdOK->click();
        EXPECT_FALSE(QFileInfo::exists(zipB));
    }

    // The database manager reaches B: backs it up and restores A's archive over it.
    frm_Sys_BackUp manager(nullptr, BackupReach::AnyCompany);
    EXPECT_EQ(manager.groupIds(),
              (QStringList{QStringLiteral("SDB1"), QStringLiteral("SDB9"), QStringLiteral("SDB2")}));
    ASSERT_TRUE(manager.setGroupID(QStringLiteral("SDB2")));
    manager.txtFile->setText(zipB);
    manager.cmdOK->click();
    EXPECT_TRUE(QFileInfo::exists(zipB)) << prompts.join(QLatin1Char('\n')).toStdString();
    frm_Sys_Restore restore(nullptr, BackupReach::AnyCompany);
    ASSERT_TRUE(restore.setGroupID(QStringLiteral("SDB2")));
    msgAnswer = MsgAnswer::Yes;
    restore.txtFile->setText(zipPath);
    restore.cmdOK->click();
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(nameOfB(), QStringLiteral("บริษัท ก จำกัด"));
}

// An archive of a newer structure is refused in the window before the question, naming
// both versions; an older one restores.
TEST_P(BackupWindowTest, ANewerStructureIsRefusedAndAnOlderOneRestores) {
    logIn();
    conn.Execute(QStringLiteral("UPDATE tb_sys_version SET VersionID = '9.1'"));
    {
        frm_Sys_BackUp w;
        w.txtFile->setText(zipPath);
        w.cmdOK->click();
        ASSERT_TRUE(QFileInfo::exists(zipPath)) << prompts.join(QLatin1Char('\n')).toStdString();
    }
    conn.Execute(QStringLiteral("UPDATE tb_sys_version SET VersionID = ?"), {schema::kStructureVersion});
    conn.Execute(QStringLiteral("UPDATE tb_sys_constant SET companyname = 'kept'"));
    frm_Sys_Restore r;
    r.txtFile->setText(zipPath);
    msgAnswer = MsgAnswer::Yes;
    prompts.clear();
    r.cmdOK->click();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].contains(QStringLiteral("รุ่น 9.1 ใหม่กว่ารุ่น ") + schema::kStructureVersion))
        << prompts[0].toStdString();
    EXPECT_EQ(companyName(), QStringLiteral("kept"));
    EXPECT_EQ(uf_get_dbversion(conn), schema::kStructureVersion);
    QString error;
    EXPECT_FALSE(BackupRestore().restoreDatabase(conn, zipPath, {}, &error));
    EXPECT_EQ(companyName(), QStringLiteral("kept"));

    // An older one: restored and brought to this structure.
    conn.Execute(QStringLiteral("UPDATE tb_sys_version SET VersionID = '3.9'"));
    ASSERT_TRUE(BackupRestore().backupDatabase(conn, zipPath, {}, &error)) << error.toStdString();
    conn.Execute(QStringLiteral("UPDATE tb_sys_version SET VersionID = ?"), {schema::kStructureVersion});
    ASSERT_TRUE(BackupRestore().restoreDatabase(conn, zipPath, {}, &error)) << error.toStdString();
    EXPECT_EQ(uf_get_dbversion(conn), schema::kStructureVersion);
}

namespace {

// The archive's version row (tb_sys_version, VersionID then neededversion) set to those values.
void setVersionRow(QList<QByteArray>& l, const QByteArray& version, const QByteArray& needed = {}) {
    const qsizetype h = headerLine(l, "tb_sys_version");
    ASSERT_GE(h, 0);
    QList<QByteArray> cells = l[h + 1].split('|');
    cells[0] = version + ",";
    if (!needed.isEmpty()) cells[1] = needed;
    l[h + 1] = cells.join('|');
}

// A further row of the archive's tb_sys_version, its table's and the archive's counts of rows
// made right.
void addVersionRow(QList<QByteArray>& l, const QByteArray& version, const QByteArray& needed) {
    const qsizetype h = headerLine(l, "tb_sys_version");
    ASSERT_GE(h, 0);
    const auto bump = [](QByteArray& line, int n) {
        // "...,|<count>,|..." or "...,|<count>" as the line's last field
        QList<QByteArray> f = line.split('|');
        const bool comma = f[n].endsWith(',');
        QByteArray count = f[n];
        if (comma) count.chop(1);
        f[n] = QByteArray::number(count.toLongLong() + 1) + (comma ? "," : "");
        line = f.join('|');
    };
    bump(l[h], 1);
    bump(l[0], 6);
    l.insert(h + 1, version + ",|" + needed);
}

// The archive `from` as an earlier structure wrote it, at `to`: of that version (its header
// and its version row), without the table (column empty) or without that column of the table.
void writeEarlier(const QString& from, const QString& to, const QByteArray& table, const QByteArray& column,
                  const QByteArray& version = "4.0") {
    QList<QByteArray> l = linesOf(readDump(from));
    setVersionRow(l, version);
    const auto setField = [&](int n, const QByteArray& value) {
        QList<QByteArray> f = l[0].split('|');
        // "#!SUMVERA-BACKUP,|1,|<engine>,|<structure>,|<created>,|<tables>,|<rows>"
        f[n] = value + (n + 1 < f.size() ? QByteArray(",") : QByteArray());
        l[0] = f.join('|');
    };
    const auto fieldOf = [&](int n) {
        QByteArray v = l[0].split('|')[n];
        if (v.endsWith(',')) v.chop(1);
        return v;
    };
    setField(3, version);
    const qsizetype h = headerLine(l, table);
    ASSERT_GE(h, 0) << table.constData();
    const QList<QByteArray> header = l[h].split('|');
    QByteArray count = header[1];
    count.chop(1);
    const qint64 rows = count.toLongLong();
    if (column.isEmpty()) {
        l.remove(h, rows + 1);
        setField(5, QByteArray::number(fieldOf(5).toLongLong() - 1));
        setField(6, QByteArray::number(fieldOf(6).toLongLong() - rows));
    } else {
        QList<QByteArray> names = l[h].split(',');
        // ["#!table", "|rows", "|field", ...]: the field's place among the values
        const qsizetype at = names.indexOf("|" + column);
        ASSERT_GE(at, 2) << column.constData();
        names.remove(at);
        l[h] = names.join(',');
        for (qsizetype r = h + 1; r <= h + rows; ++r) {
            QList<QByteArray> values = l[r].split('|');
            QList<QByteArray> cells;
            // Values are joined by ",|"; a bar inside a value is escaped ("\|").
            QByteArray cell;
            for (qsizetype i = 0; i < values.size(); ++i) {
                cell += values[i];
                if (cell.endsWith('\\')) {
                    cell += '|';
                    continue;
                }
                if (i + 1 < values.size()) cell.chop(1);
                cells << cell;
                cell.clear();
            }
            cells.remove(at - 2);
            l[r] = cells.join(",|");
        }
    }
    writeZip(to, {{"SDB1_20240131.txt", reseal(joinLines(l))}});
}

}  // namespace

// An archive of an earlier structure restores as that company would upgrade: what a later
// step added is made as the upgrade makes it, and the company ends at this structure. A
// column the rows lacked that takes one value in every row gets it as they are loaded, and
// is not written again; the NULLs of rows that had the column are filled as the upgrade fills them.
TEST_P(BackupWindowTest, AnArchiveOfAnEarlierStructureRestoresAsTheUpgradeMakesIt) {
    conn.Execute(
        QStringLiteral("INSERT INTO tb_gl_trans (apprecord, bookid, docno, docdate, docversion) "
                       "VALUES ('GL', '01', 'JV1', '2026-12-01', 5)"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_chq_chequetrans (apprecord, doctype, docno, bookid, rowitem, bankid, "
                       "chqno, inout) VALUES ('GL', '', 'JV1', '01', 1, '01', 'C1', 'I')"));
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_trans_gone (bookid, docno, docversion) VALUES ('01', 'JV9', 4)"));
    // A bill's line naming its debt.
    conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, name) VALUES ('C1', 'C1')"));
    conn.Execute(QStringLiteral("INSERT INTO tb_ap_person (id, name, IsHeadOffice) VALUES ('S1', 'S1', NULL)"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_ar_createar (apprecord, docno, docdate, personid, taxno, afterdiscount) "
                       "VALUES ('AR', 'P1', '2024-03-01', 'C1', 'T-P1', 100)"));
    conn.Execute(QStringLiteral("INSERT INTO tb_ar_bill (docno, personid) VALUES ('BL1', 'C1')"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_ar_bill_sub (docno, rowitem, docno_ref, doctype_ref, apprecord_ref, "
                       "taxno_ref) VALUES ('BL1', 1, 'P1', 'B', 'AR', 'T-P1')"));
    // A debt a receipt settled in full, the billed one still open.
    conn.Execute(
        QStringLiteral("INSERT INTO tb_ar_createar (apprecord, docno, docdate, personid, taxno, afterdiscount, isopen) "
                       "VALUES ('AR', 'P2', '2024-03-01', 'C1', 'T-P2', 100, 0)"));
    conn.Execute(QStringLiteral("INSERT INTO tb_ar_receipt (docno, personid) VALUES ('RC1', 'C1')"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_ar_receipt_sub (docno, rowitem, docno_ref, doctype_ref, apprecord_ref, "
                       "taxno_ref, payment) VALUES ('RC1', 1, 'P2', 'B', 'AR', 'T-P2', 100)"));
    // Rows a later release delivers: a system pattern and a tool's rights row.
    const QString tool = QString::fromLatin1(menuid::kCompanyTransfer);
    conn.Execute(QStringLiteral("DELETE FROM tb_gl_pattern_voucher_sub WHERE patternid = '$CQ04'"));
    conn.Execute(QStringLiteral("DELETE FROM tb_gl_pattern_voucher WHERE patternid = '$CQ04'"));
    conn.Execute(QStringLiteral("DELETE FROM tb_sys_grouppermission WHERE menuid = ?"), {tool});
    conn.Execute(QStringLiteral("DELETE FROM tb_sys_menu WHERE menuid = ?"), {tool});
    QString error;
    ASSERT_TRUE(BackupRestore().backupDatabase(conn, zipPath, {}, &error)) << error.toStdString();
    const auto value = [&](const char* sql) { return conn.Scalar(QString::fromLatin1(sql)).toString(); };

    const struct {
        const char* table;
        const char* column;  // empty: the whole table
        const char* sql;
        const char* expected;
        bool onLoadAlone = false;  // no statement after the load writes the column
    } cases[] = {
        {"tb_gl_trans_gone", "", "SELECT COUNT(*) FROM tb_gl_trans_gone", "0"},
        {"tb_gl_trans", "docversion", "SELECT docversion FROM tb_gl_trans WHERE docno = 'JV1'", "0", true},
        {"tb_chq_chequetrans", "bookid", "SELECT bookid FROM tb_chq_chequetrans WHERE docno = 'JV1'", "01"},
        {"tb_chq_chequetrans", "doctype", "SELECT '[' || doctype || ']' FROM tb_chq_chequetrans", "[]"},
        {"tb_ar_bill_sub", "doctype_ref", "SELECT doctype_ref FROM tb_ar_bill_sub WHERE docno = 'BL1'", "B"},
        {"tb_ar_createar", "isopen", "SELECT isopen FROM tb_ar_createar WHERE docno = 'P2'", "0"},
        {"tb_ar_createar", "isopen", "SELECT isopen FROM tb_ar_createar WHERE docno = 'P1'", "1"},
        {"tb_ar_person", "IsHeadOffice", "SELECT IsHeadOffice FROM tb_ar_person WHERE id = 'C1'", "Y", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        const QString earlier = tempPath() + QStringLiteral("/earlier.zip");
        writeEarlier(zipPath, earlier, c.table, c.column);
        conn.Execute(QStringLiteral("UPDATE tb_sys_version SET VersionID = '9.9'"));
        QStringList sent;
        conn.traceStatements(&sent);
        const bool restored = BackupRestore().restoreDatabase(conn, earlier, {}, &error);
        conn.traceStatements(nullptr);
        ASSERT_TRUE(restored) << error.toStdString();
        EXPECT_EQ(value(c.sql), QString::fromLatin1(c.expected));
        EXPECT_EQ(value("SELECT IsHeadOffice FROM tb_ap_person WHERE id = 'S1'"), QStringLiteral("Y"));
        const QRegularExpression writes(
            QStringLiteral("UPDATE\\s+%1\\s+SET\\s+%2\\b").arg(QLatin1String(c.table), QLatin1String(c.column)),
            QRegularExpression::CaseInsensitiveOption);
        if (c.onLoadAlone) {
            EXPECT_TRUE(sent.filter(writes).isEmpty()) << sent.filter(writes).join(QLatin1Char('\n')).toStdString();
        }
        EXPECT_EQ(uf_get_dbversion(conn), schema::kStructureVersion);
        EXPECT_TRUE(structureIsCurrent(conn));
        EXPECT_GT(value("SELECT COUNT(*) FROM tb_gl_pattern_voucher_sub WHERE patternid = '$CQ04'").toInt(), 0);
        EXPECT_GT(value("SELECT COUNT(*) FROM tb_gl_pattern_voucher WHERE patternid = '$CQ04'").toInt(), 0);
        EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT permission FROM tb_sys_grouppermission WHERE menuid = ?"), {tool})
                      .toString(),
                  conn.Scalar(QStringLiteral("SELECT permission FROM tb_sys_grouppermission WHERE menuid = ?"),
                              {QString::fromLatin1(menuid::kSettings)})
                      .toString());
    }
    // A table no upgrade step makes is still required, and so is every table of this structure.
    const QString without = tempPath() + QStringLiteral("/without.zip");
    writeEarlier(zipPath, without, "tb_sys_user", "");
    EXPECT_FALSE(BackupRestore().restoreDatabase(conn, without, {}, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("แฟ้มสำรองข้อมูลไม่มีตาราง tb_sys_user"))) << error.toStdString();
}

// A company made and backed up by the previous release (its archive kept beside the tests)
// restores here and ends at this structure.
TEST_P(BackupWindowTest, ThePreviousReleasesArchiveRestores) {
    const QString archive = QStringLiteral(SUMVERA_SOURCE_DIR "/tests/tools/fixtures/company-4.0.zip");
    ASSERT_TRUE(QFileInfo::exists(archive)) << archive.toStdString();
    QString error;
    BackupRestore::Info info;
    ASSERT_TRUE(BackupRestore().readInfo(archive, &info, &error)) << error.toStdString();
    EXPECT_EQ(info.structureVersion, QStringLiteral("4.0"));
    ASSERT_TRUE(BackupRestore().restoreDatabase(conn, archive, {}, &error)) << error.toStdString();
    EXPECT_EQ(companyName(), QStringLiteral("บริษัท รุ่นก่อน จำกัด"));
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT docversion FROM tb_gl_trans WHERE docno = 'JV0001'")).toInt(), 3);
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_gl_trans_gone")).toInt(), 0);
    EXPECT_EQ(uf_get_dbversion(conn), schema::kStructureVersion);
    EXPECT_TRUE(structureIsCurrent(conn));
    for (const Side side : {Side::Sales, Side::Purchase}) EXPECT_EQ(openFlagFaults(conn, side), QStringList());
}

// The previous release wrote this version's number before the version had every table: its
// archive lacks what the upgrade makes, and restores as the upgrade makes it.
TEST_P(BackupWindowTest, AnArchiveIsJudgedByWhatItHoldsNotByItsHeader) {
    conn.Execute(
        QStringLiteral("INSERT INTO tb_gl_trans (apprecord, bookid, docno, docdate, docversion) "
                       "VALUES ('GL', '01', 'JV1', '2026-12-01', 5)"));
    QString error;
    ASSERT_TRUE(BackupRestore().backupDatabase(conn, zipPath, {}, &error)) << error.toStdString();
    const QString previous = tempPath() + QStringLiteral("/previous.zip");
    writeEarlier(zipPath, previous, "tb_gl_trans_gone", "", schema::kStructureVersion.toUtf8());
    BackupRestore::Info info;
    ASSERT_TRUE(BackupRestore().readInfo(previous, &info, &error));
    EXPECT_EQ(info.structureVersion, schema::kStructureVersion);
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_trans_gone (bookid, docno, docversion) VALUES ('01', 'JV9', 4)"));
    conn.Execute(QStringLiteral("DELETE FROM tb_gl_trans"));
    ASSERT_TRUE(BackupRestore().restoreDatabase(conn, previous, {}, &error)) << error.toStdString();
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT docversion FROM tb_gl_trans WHERE docno = 'JV1'")).toInt(), 5);
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_gl_trans_gone")).toInt(), 0);
    EXPECT_EQ(uf_get_dbversion(conn), schema::kStructureVersion);
    EXPECT_TRUE(structureIsCurrent(conn));
}

// An archive whose version rows disagree with its header, or need a later program, is refused
// in Thai before anything changes.
TEST_P(BackupWindowTest, AnArchiveWhoseVersionRowsDisagreeWithItsHeaderIsRefused) {
    QString error;
    ASSERT_TRUE(BackupRestore().backupDatabase(conn, zipPath, {}, &error)) << error.toStdString();
    const QByteArray current = schema::kStructureVersion.toUtf8();
    const struct {
        const char* what;
        QByteArray header, row, needed;
        QByteArray second;  // a second version row, of this needed version
        QString told;
    } cases[] = {
        {"a later row",
         current,
         "9.9",
         {},
         {},
         QStringLiteral("แฟ้มสำรองข้อมูลระบุโครงสร้างฐานข้อมูลรุ่น %1 แต่ข้อมูลรุ่นในแฟ้ม (ตาราง tb_sys_version) "
                        "เป็นรุ่น 9.9 ไม่ตรงกัน")
             .arg(schema::kStructureVersion)},
        {"an earlier header",
         "4.0",
         current,
         {},
         {},
         QStringLiteral("แฟ้มสำรองข้อมูลระบุโครงสร้างฐานข้อมูลรุ่น 4.0 แต่ข้อมูลรุ่นในแฟ้ม (ตาราง tb_sys_version) "
                        "เป็นรุ่น %1 ไม่ตรงกัน")
             .arg(schema::kStructureVersion)},
        // Versions compare part by part as numbers, not as texts ("4.10" after "4.2").
        {"a later row a text's order puts before the header",
         "4.2",
         "4.2",
         {},
         "4.10",
         QStringLiteral("แฟ้มสำรองข้อมูลระบุโครงสร้างฐานข้อมูลรุ่น 4.2 แต่ข้อมูลรุ่นในแฟ้ม (ตาราง tb_sys_version) "
                        "เป็นรุ่น 4.10 ไม่ตรงกัน")},
        {"a later needed version",
         current,
         current,
         "9.3",
         {},
         QStringLiteral("ข้อมูลในแฟ้มสำรองข้อมูลต้องใช้โปรแกรมที่รองรับโครงสร้างฐานข้อมูลรุ่น 9.3 ขึ้นไป")},
    };
    conn.Execute(QStringLiteral("UPDATE tb_sys_constant SET companyname = 'kept'"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QList<QByteArray> l = linesOf(readDump(zipPath));
        QList<QByteArray> f = l[0].split('|');
        f[3] = c.header + ",";
        l[0] = f.join('|');
        setVersionRow(l, c.row, c.needed);
        if (!c.second.isEmpty()) addVersionRow(l, c.second, current);
        const QString doctored = tempPath() + QStringLiteral("/doctored.zip");
        writeZip(doctored, {{"SDB1_20240131.txt", reseal(joinLines(l))}});
        EXPECT_FALSE(BackupRestore().restoreDatabase(conn, doctored, {}, &error));
        EXPECT_TRUE(error.contains(c.told)) << error.toStdString();
        EXPECT_EQ(companyName(), QStringLiteral("kept"));
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT VersionID, neededversion FROM tb_sys_version")),
                  QStringList{schema::kStructureVersion + QLatin1Char('|') + schema::kStructureVersion});
    }
}

// A company's version rows are ordered as versions, not as texts: the backup heads its
// archive with the largest ("3.10" after "3.9"), and the archive restores.
TEST_P(BackupWindowTest, TheArchiveIsHeadedByItsLargestVersionAsVersionsCompare) {
    conn.Execute(QStringLiteral("DELETE FROM tb_sys_version"));
    for (const char* v : {"3.10", "3.9"})
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_version (VersionID, neededversion) VALUES (?, ?)"),
                     {QString::fromLatin1(v), QString::fromLatin1(v)});
    QString error;
    ASSERT_TRUE(BackupRestore().backupDatabase(conn, zipPath, {}, &error)) << error.toStdString();
    BackupRestore::Info info;
    ASSERT_TRUE(BackupRestore().readInfo(zipPath, &info, &error)) << error.toStdString();
    EXPECT_EQ(info.structureVersion, QStringLiteral("3.10"));
    ASSERT_TRUE(BackupRestore().restoreDatabase(conn, zipPath, {}, &error)) << error.toStdString();
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT VersionID, neededversion FROM tb_sys_version")),
              QStringList{schema::kStructureVersion + QLatin1Char('|') + schema::kStructureVersion});
}

// The release before the last change of what stored rows mean refuses only an archive headed
// by a later version than its own. Its archive, restored into a company it left, ends past that
// version, with the guard naming this structure; and its backup is headed so.
TEST_P(BackupWindowTest, TheReleaseBeforesArchiveEndsPastWhatThatReleaseReads) {
    const QString before = versionBeforeRowsChanged();
    ASSERT_FALSE(before.isEmpty()) << "no version changed what stored rows mean";
    leaveAsReleaseBefore(conn, before);
    QString error;
    ASSERT_TRUE(BackupRestore().backupDatabase(conn, zipPath, {}, &error)) << error.toStdString();
    BackupRestore::Info info;
    ASSERT_TRUE(BackupRestore().readInfo(zipPath, &info, &error)) << error.toStdString();
    EXPECT_EQ(info.structureVersion, before);
    ASSERT_TRUE(BackupRestore().restoreDatabase(conn, zipPath, {}, &error)) << error.toStdString();
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT VersionID, neededversion FROM tb_sys_version")),
              QStringList{schema::kStructureVersion + QLatin1Char('|') + schema::kStructureVersion});
    EXPECT_TRUE(structureIsCurrent(conn));
    const QString told = olderProgramsStamp(conn, before);
    EXPECT_TRUE(told.contains(schema::versionGuardMessage())) << told.toStdString();
    const QString current = tempPath() + QStringLiteral("/current.zip");
    ASSERT_TRUE(BackupRestore().backupDatabase(conn, current, {}, &error)) << error.toStdString();
    ASSERT_TRUE(BackupRestore().readInfo(current, &info, &error)) << error.toStdString();
    EXPECT_GT(schema::compareStructureVersions(info.structureVersion, before), 0)
        << info.structureVersion.toStdString();
}

// A text no store writes (a NUL, half a UTF-16 pair written as UTF-8, bytes that are not
// UTF-8): an SQLite company holding one, past its length check, is not backed up into an
// archive that would not restore, and an archive holding one is refused at restore, never
// restored with U+FFFD in its place; each is told in Thai naming the value, field, table and
// row, in a message a NUL does not cut, the company left as it was.
TEST_P(BackupWindowTest, ATextNoStoreWritesIsNeitherBackedUpNorRestored) {
    const struct {
        const char* what;
        QByteArray text;  // in place of "okay"
        const char* sql;  // the same bytes in an SQLite expression
        const char* why;  // what the refusal tells of it
    } cases[] = {
        {"a NUL", QByteArray("ok\0ay", 5), "'AB' || char(0) || 'CDEFG'", "NUL"},
        {"bytes that are not UTF-8",
         QByteArray("ok\xFF"
                    "ay"),
         "'AB' || CAST(X'FF' AS TEXT)", "UTF-8"},
        {"half a UTF-16 pair",
         QByteArray("ok\xED\xA0\x80"
                    "ay"),
         "'AB' || CAST(X'EDA080' AS TEXT)", "ครึ่งหนึ่งของอักขระคู่"},
    };
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_unit (unitid, unitname) VALUES ('U1', 'okay')"));
    QString error;
    ASSERT_TRUE(BackupRestore().backupDatabase(conn, zipPath, {}, &error)) << error.toStdString();
    const QList<QByteArray> lines = linesOf(readDump(zipPath));
    const qsizetype h = headerLine(lines, "tb_ic_unit");
    ASSERT_GE(h, 0);
    ASSERT_TRUE(lines[h + 1].contains("okay"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QList<QByteArray> l = lines;
        l[h + 1].replace("okay", c.text);
        const QString doctored = tempPath() + QStringLiteral("/doctored.zip");
        writeZip(doctored, {{"SDB1_20240131.txt", reseal(joinLines(l))}});
        conn.Execute(QStringLiteral("UPDATE tb_sys_constant SET companyname = 'kept'"));
        EXPECT_FALSE(BackupRestore().restoreDatabase(conn, doctored, {}, &error));
        EXPECT_FALSE(error.contains(QChar(0))) << error.toStdString();
        for (const char* named : {"\"ok", "unitname", "tb_ic_unit", "แถวที่ 1 ", c.why})
            EXPECT_TRUE(error.contains(QString::fromUtf8(named))) << named << ": " << error.toStdString();
        EXPECT_EQ(companyName(), QStringLiteral("kept"));
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT unitname FROM tb_ic_unit")), QStringList{QStringLiteral("okay")});
    }

    if (isPg()) return;  // a server's text holds none of them
    // In the key or another field, the row named by its place and its key.
    for (const auto& c : cases)
        for (const char* field : {"unitid", "unitname"}) {
            SCOPED_TRACE(std::string(c.what) + " in " + field);
            conn.Execute(QStringLiteral("UPDATE tb_ic_unit SET unitid = 'U1', unitname = 'okay'"));
            conn.Execute(
                QStringLiteral("UPDATE tb_ic_unit SET %1 = %2").arg(QLatin1String(field), QLatin1String(c.sql)));
            const QString again = tempPath() + QStringLiteral("/again.zip");
            EXPECT_FALSE(BackupRestore().backupDatabase(conn, again, {}, &error));
            EXPECT_FALSE(error.contains(QChar(0))) << error.toStdString();
            const QByteArray row = field == std::string_view("unitid") ? QByteArray("แถวที่ 1 (unitid = AB")
                                                                       : QByteArray("แถวที่ 1 (unitid = U1)");
            for (const char* named : {"\"AB", field, "tb_ic_unit", row.constData(), c.why, "จึงสำรองข้อมูลไม่ได้"})
                EXPECT_TRUE(error.contains(QString::fromUtf8(named))) << named << ": " << error.toStdString();
            EXPECT_FALSE(QFileInfo::exists(again));
        }
}

// A company of an earlier structure, not yet upgraded, is backed up as it stands (the log-in
// asks for that backup before the upgrade); the archive restores into that company, which
// takes this structure, and into a current one.
TEST_P(BackupWindowTest, ACompanyOfAnEarlierStructureIsBackedUpAsItStandsAndRestoredInto) {
    conn.Execute(
        QStringLiteral("INSERT INTO tb_gl_trans (apprecord, bookid, docno, docdate, docversion) "
                       "VALUES ('GL', '01', 'JV1', '2026-12-01', 5)"));
    // As a release before the needed version, the documents' versions and the gone documents.
    makeOldDatabase({{QStringLiteral("tb_gl_trans"), QStringLiteral("docversion")}});
    dropTable(QStringLiteral("tb_gl_trans_gone"));
    conn.Execute(QStringLiteral("DROP TABLE tb_sys_version"));
    conn.Execute(QStringLiteral("CREATE TABLE tb_sys_version (VersionID varchar(50))"));
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_version (VersionID) VALUES ('3.0')"));
    // Through the database manager's window, as the log-in's question asks before the upgrade.
    {
        frm_Sys_BackUp manager(nullptr, BackupReach::AnyCompany);
        ASSERT_TRUE(manager.setGroupID(QStringLiteral("SDB1")));
        manager.txtFile->setText(zipPath);
        manager.cmdOK->click();
    }
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].startsWith(QStringLiteral("สำรองข้อมูลเสร็จเรียบร้อย"))) << prompts[0].toStdString();
    QString error;
    BackupRestore::Info info;
    ASSERT_TRUE(BackupRestore().readInfo(zipPath, &info, &error));
    EXPECT_EQ(info.structureVersion, QStringLiteral("3.0"));

    for (const char* into : {"the earlier company itself", "a current company"}) {
        SCOPED_TRACE(into);
        conn.Execute(QStringLiteral("UPDATE tb_sys_constant SET companyname = 'changed'"));
        ASSERT_TRUE(BackupRestore().restoreDatabase(conn, zipPath, {}, &error)) << error.toStdString();
        EXPECT_EQ(companyName(), QStringLiteral("บริษัท ก จำกัด"));
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno, docversion FROM tb_gl_trans")), QStringList{"JV1|0"});
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT VersionID, neededversion FROM tb_sys_version")),
                  QStringList{schema::kStructureVersion + QLatin1Char('|') + schema::kStructureVersion});
        EXPECT_TRUE(structureIsCurrent(conn));
    }
}

INSTANTIATE_DB_TEST(BackupWindowTest);
