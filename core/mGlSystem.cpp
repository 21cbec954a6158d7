/*
 * Finds the linked general-ledger product through its configuration file, lists its company groups
 * in a combo box and turns a chosen entry into connection text. The product is picked by
 * pelmora(), which decides both file names and the display name. Control runs from the Windows
 * folder to the configuration file, from its GroupPath to the group file, and from there to a
 * group's section. Lookups start again from the settings and files, so the one state held here is
 * the folder given to setGlWindowsdir, which must be set before the lookups it is to steer.
 */
#include "core/mGlSystem.h"

#include "core/MsgBox.h"
#include "core/Profile.h"
#include "core/SvError.h"
#include "core/cKeelwork.h"
#include "core/mForm.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>

namespace {

// Values are read through a 255-character buffer: at most 253 characters come back.
constexpr int kValueBuffer = 254;

QString& windowsDirOverride() {
    static QString folder;
    return folder;
}

QString windowsDir() { return windowsDirOverride().isEmpty() ? uf_get_windowsdir() : windowsDirOverride(); }

bool pelmora() { return gobjKeelwork().Boundsystem() != 0; }

// folder + name, the folder's own trailing separator not doubled.
QString joinPath(QString folder, const QString& name) {
    while (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))) folder.chop(1);
    // "C:/GL//" gives "C:/GL/PLMCFG.INI"; a plain "/" is chopped to nothing and comes back through
    // the separator added here.
    return folder + QLatin1Char('/') + name;
}

// The file of that path, its name matched without regard to letter case as the
// product's own system does; empty text when there is none.
QString existingFile(const QString& path) {
    const QFileInfo info(path);
    if (info.isFile()) return path;
    const QDir dir = info.dir();
    if (!dir.exists()) return QString();
    // Hidden and system files have to be asked for by name, as QDir::Files alone leaves them out.
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& e : entries)
        if (e.compare(info.fileName(), Qt::CaseInsensitive) == 0) return dir.filePath(e);
    return QString();
}

QString readValue(const QString& section, const QString& key, const QString& file) {
    QString out;
    const int n = Profile::GetString(section, key, QString(), out, kValueBuffer, file);
    return n > 0 ? out.left(n) : QString();
}

QString configName() { return pelmora() ? QStringLiteral("PLMCFG.INI") : QStringLiteral("QTRCFG.INI"); }
QString groupFileName() { return pelmora() ? QStringLiteral("PLMGRPDB.INI") : QStringLiteral("QTRGRPDB.INI"); }

// The product's configuration file as looked for: where, what was found, and the folder it names.
struct GroupPathLookup {
    QString looked;  // the path looked for
    QString file;    // the file found (its own letter case); empty when there is none
    QString folder;  // Init / GroupPath; empty when missing
};

GroupPathLookup lookUpGroupPath() {
    GroupPathLookup out;
    out.looked = joinPath(windowsDir(), configName());
    out.file = existingFile(out.looked);
    // The key is read only from a file that was found, so an empty folder covers both a missing
    // file and a missing key; missingProductDetails tells them apart by the file field.
    if (!out.file.isEmpty()) out.folder = readValue(QStringLiteral("Init"), QStringLiteral("GroupPath"), out.file);
    return out;
}

QString groupFilePath() { return joinPath(uf_get_glgrouppath(), groupFileName()); }

QString productName() { return pelmora() ? QStringLiteral("Pelmora GL") : QStringLiteral("Quintar GL"); }

const QString kSetupSteps = QStringLiteral("ขั้นตอนการตั้งค่า: README.md หัวข้อ \"Outside general ledger\"");

// What a missing product lacks: the configuration file, its section or its key.
QString missingProductDetails(const GroupPathLookup& found) {
    QString lack;
    if (found.file.isEmpty()) {
        lack = QStringLiteral("ไม่พบไฟล์ %1 (ชื่อไม่แยกตัวพิมพ์เล็ก-ใหญ่)").arg(found.looked);
    } else {
        QString entries;
        // A count of 0 is taken as the section being absent; any other count means the section is
        // there and the key has no value.
        if (Profile::GetSection(QStringLiteral("Init"), entries, kValueBuffer, found.file) == 0)
            lack = QStringLiteral("ไฟล์ %1 ไม่มีหมวด [Init] ที่มีคีย์ GroupPath").arg(found.file);
        else
            lack = QStringLiteral("ไฟล์ %1 หมวด [Init] ไม่มีค่าของคีย์ GroupPath").arg(found.file);
    }
    return QStringLiteral("ระบบที่เชื่อมโยง: %1\n").arg(productName()) + lack +
           QStringLiteral("\nGroupPath คือโฟลเดอร์ของไฟล์ %1\n").arg(groupFileName()) + kSetupSteps;
}

// What a missing group file lacks: the folder GroupPath names, or the file in it.
QString missingGroupFileDetails(const GroupPathLookup& found, const QString& path) {
    const QString lack = QDir(found.folder).exists()
                             ? QStringLiteral("โฟลเดอร์ %1 ไม่มีไฟล์ %2").arg(found.folder, groupFileName())
                             : QStringLiteral("ไม่พบโฟลเดอร์ %1").arg(found.folder);
    return QStringLiteral("ระบบที่เชื่อมโยง: %1\nไฟล์ที่ค้นหา: %2\n").arg(productName(), path) + lack +
           QStringLiteral(" (GroupPath หมวด [Init] ของไฟล์ %1)\n").arg(found.file) + kSetupSteps;
}

}  // namespace

void setGlWindowsdir(const QString& folder) { windowsDirOverride() = folder; }

void us_fill_glsystem(QComboBox* combo) {
    combo->clear();
    // The positions agree with the setting that pelmora() tests: 0 is the first product, a nonzero
    // value the second.
    combo->addItem(QStringLiteral("Quintar GL"));
    combo->addItem(QStringLiteral("Pelmora GL"));
    combo->setCurrentIndex(0);
}

QString uf_get_glgrouppath() { return lookUpGroupPath().folder; }

QString uf_get_glgroup_name(const QString& value) {
    const qsizetype start = value.indexOf(QLatin1String(",T,"), 0, Qt::CaseInsensitive);
    if (start < 0) return value;
    // In "01,T,Acme|x" the marker is at 2, the name starts at 5 and the bar is at 9, which gives
    // "Acme". The bar is sought from the name onwards, so one before the marker does not count.
    const qsizetype from = start + 3;
    const qsizetype bar = value.indexOf(QLatin1Char('|'), from);
    if (bar < 0) return value;
    return value.mid(from, bar - from);
}

void us_fill_glgroup(QComboBox* combo) {
    const GroupPathLookup found = lookUpGroupPath();
    if (found.folder.isEmpty()) {
        MsgBox(QStringLiteral("ไม่พบการ ติดตั้งโปรแกรม GL SYSTEM ที่ต้องการเชื่อมโยงด้วย\nโปรดติดตั้งโปรแกรมก่อนดำเนินการ.."),
               MsgStyle::Information, kAppTitle, missingProductDetails(found));
        return;
    }
    const QString path = joinPath(found.folder, groupFileName());
    const QString file = existingFile(path);
    if (file.isEmpty()) {
        MsgBox(QStringLiteral("ไม่พบไฟล์ [%1]\nกรุณาตรวจสอบไฟล์ดังกล่าว..").arg(path), MsgStyle::Information, kAppTitle,
               missingGroupFileDetails(found, path));
        return;
    }
    // Clearing waits until both files are found, so the early returns above keep the entries
    // already shown.
    combo->clear();
    for (int n = 1;; ++n) {
        const QString value = readValue(QStringLiteral("GroupList"), QStringLiteral("Group%1").arg(n), file);
        // The numbering must have no gaps: with Group1, Group2 and Group4 present, the list ends
        // after Group2.
        if (value.isEmpty()) break;
        // A free slot keeps its number occupied, so the groups behind it are still reached. The
        // match is exact, letter case included.
        if (value == QLatin1String("[FREE]")) continue;
        const qsizetype comma = value.indexOf(QLatin1Char(','));
        if (comma < 0)
            throw SvError(
                SvError::InvalidCall,
                QStringLiteral("Invalid procedure call or argument: Group%1 of %2 holds no code").arg(n).arg(file));
        // "01,T,Acme|x" is listed as "01 , Acme". The code must stay in front of the first comma,
        // where uf_get_glgroup_constring cuts it out again.
        combo->addItem(value.left(comma) + QStringLiteral(" , ") + uf_get_glgroup_name(value));
        combo->setCurrentIndex(-1);  // the list selects its first entry by itself
    }
}

QString uf_get_glgroup_constring(const QString& groupEntry) {
    const QString file = existingFile(groupFilePath());
    if (file.isEmpty()) return QString();
    // "01 , Acme" is cut to "01 " and trimmed to "01", the name of the group's section.
    const QString section = groupEntry.section(QLatin1Char(','), 0, 0).trimmed();
    QString result;
    const QString provider = readValue(section, QStringLiteral("Provider"), file);
    if (!provider.isEmpty()) result += QStringLiteral("Provider=") + provider + QLatin1Char(';');
    // Upper-casing makes "MSAccess" count as MSACCESS; with provider P and DSN D the result is
    // then "Provider=P;DATA SOURCE=D;".
    const QString kind = readValue(section, QStringLiteral("DBServer"), file).toUpper();
    const QString dsn = readValue(section, QStringLiteral("DSN"), file);
    if (!dsn.isEmpty())
        result += (kind == QLatin1String("MSACCESS") ? QStringLiteral("DATA SOURCE=") : QStringLiteral("DSN=")) + dsn +
                  QLatin1Char(';');
    return result;
}
