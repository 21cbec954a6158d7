#pragma once
// The company record: name, address, telephone, fax and tax id of the company whose
// database is open, the data group chosen at log-in and the group's data folder.
#include "core/LastError.h"

#include <QString>

class clsDatabase {
public:
    // Failures that ConnectDbID records in gLastError() (source "clsDatabase").
    static constexpr qint64 kErrNoListFile = kAppErrorBase + 513;  // 0x80040201
    static constexpr qint64 kErrListFormat = kAppErrorBase + 514;  // 0x80040202: no "Company"
    static constexpr qint64 kErrNoDatabase = kAppErrorBase + 515;  // 0x80040203
    static constexpr qint64 kErrNoDataPath = kAppErrorBase + 516;  // 0x80040204

    clsDatabase() = default;

    // Connection text for a data group kept as a local Access file, read from the
    // "Company" and "DataPath" keys of section strDBID of config/configdb.ini under
    // gs_apppath. "" on any failure, with the failure left in gLastError() (cleared on
    // entry); the steps done before a failure keep their effect.
    QString ConnectDbID(const QString& strDBID);

    const QString& CompanyName() const { return m_CompanyName; }
    void setCompanyName(const QString& strCompanyName) { m_CompanyName = strCompanyName; }

    const QString& GroupDataID() const { return m_GroupDataID; }
    void setGroupDataID(const QString& strGroupID) { m_GroupDataID = strGroupID; }

    const QString& Datapath() const { return m_Datapath; }
    void setDatapath(const QString& strDataPath) { m_Datapath = strDataPath; }

    // Closes the shared connection when it is open; every failure is ignored. Returns "".
    QString DisConnectDb();

    const QString& Address() const { return m_Address; }
    void setAddress(const QString& vNewValue) { m_Address = vNewValue; }

    const QString& TaxID() const { return m_TaxID; }
    void setTaxID(const QString& vNewValue) { m_TaxID = vNewValue; }

    const QString& Telephone() const { return m_Telephone; }
    void setTelephone(const QString& vNewValue) { m_Telephone = vNewValue; }

    const QString& Fax() const { return m_Fax; }
    void setFax(const QString& vNewValue) { m_Fax = vNewValue; }

    // Password of the Access database files: the value set for this run, else the
    // per-user setting (GetSetting(kAppTitle, "Database", "AccessPassword")), else
    // "tevorkalin". Never log or show it.
    static QString AccessPassword();
    // Sets the password for this run; a null text goes back to the per-user setting.
    static void setAccessPassword(const QString& password);

    // The data-group list file under gs_apppath: "config/configdb.ini", or
    // "config/ConfigDB.ini" when only that spelling exists.
    static QString ListFilePath();

private:
    QString m_GroupDataID;
    QString m_Datapath;
    QString m_CompanyName;
    QString m_Address;
    QString m_Telephone;
    QString m_Fax;
    QString m_TaxID;
};

// The one company record of the program, created on first use.
clsDatabase& gobjDatabase();
