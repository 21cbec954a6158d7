#pragma once
// The company settings window: the one row of tb_sys_constant, the option rows of the
// purchase, sales and inventory modules with their default stores, the print form of
// every printable document kind, the per-user "HaveSelectFormType" value and the hidden
// maintenance menu. Everything it keeps is written by one save, in one transaction.
#include "forms/RecordForm.h"
#include "forms/Shell.h"
#include "settings/CompanySettings.h"

#include <QHash>
#include <QString>
#include <QVariantMap>
#include <QVector>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class Inkfield;
class QTabWidget;
class TallyField;

class frm_Sys_Constant : public RecordForm {
    Q_OBJECT
public:
    // One print code's controls: the template list, the preview box and the automatic
    // print box (shown, never changed by the user).
    struct PrintFormGroup {
        QString letters;  // "P", "S", "AP", "AR", "W", "E"
        QVector<QComboBox*> cboForm;
        QVector<QCheckBox*> chkPreview;
        QVector<QCheckBox*> chkAuto;
    };

    // A single-row form of the record-form base: the stored row (or a new company),
    // module options and print forms are shown at the first show, under the rights of
    // the window's menu row. Its toolbar moves, finds, refreshes and deletes nothing; a
    // save that goes through closes it.
    explicit frm_Sys_Constant(QWidget* parent = nullptr);
    ~frm_Sys_Constant() override;

    static RecordFormDescriptor Descriptor();

    // ---- company row -------------------------------------------------------------------
    void Move_DB2FM();
    void optIsHeadOffice_Click(int index);

    // ---- module options and default stores -------------------------------------------
    void us_MovePur2FM();
    void us_MoveSale2FM();
    void us_MoveIC2FM();

    // ---- print forms -------------------------------------------------------------------
    void us_fill_printformlist();
    void us_MovePrintForm2FM();
    // Position of the first item whose trimmed text equals the trimmed name (letter case
    // significant); -1 when none.
    static int uf_getlistindex(const QComboBox* list, const QString& name);
    // The controls of a print code ("P1".."E2"); nullptr members for an unknown code.
    QComboBox* printformList(const QString& code) const;
    QCheckBox* printformPreview(const QString& code) const;
    QCheckBox* printformAuto(const QString& code) const;

    // ---- maintenance menu --------------------------------------------------------------
    void us_fill_itemlist();
    void Image2_Click();
    void cmdRun_Click();
    void cmdVerifyData_Click();
    // The product-code change window, once the maintenance password is given.
    void cmdChangeProductID_Click();
    // Answers the maintenance password (the typed text, empty on cancel) instead of a
    // masked input box. Tool windows are shown modally through the main window.
    using PasswordAsk = std::function<QString(const QString& prompt, const QString& title)>;
    void setMaintenancePasswordAsk(PasswordAsk ask) { m_passwordAsk = std::move(ask); }
    // Runs the tool windows shown modally without a main window, instead of their loops.
    void setModalRunner(ModalRunner runner) { m_modalRunner = std::move(runner); }

    // ---- controls ------------------------------------------------------------------------
    QTabWidget* SSTab2;  // company: name, English name, other
    QTabWidget* SSTab1;  // settings: general, four print-form tabs, three module tabs

    QLineEdit* txtCompanyName;
    QLineEdit* txtAddress;
    QLineEdit* txtTelephone;
    QLineEdit* txtFax;
    QLineEdit* txtWebsite;
    QLineEdit* txtemail;
    QLineEdit* txtCompanyName_Eng;
    QLineEdit* txtAddress_Eng;
    QLineEdit* txtTelephone_Eng;  // copies of the Thai tab's boxes, never stored
    QLineEdit* txtFax_Eng;
    QLineEdit* txtWebsite_Eng;
    QLineEdit* txtEmail_Eng;
    QRadioButton* optIsHeadOffice[2];  // 0 head office, 1 branch
    QLineEdit* txtBranchID;
    QLineEdit* txtCommerceid;
    QLineEdit* txttax_no;

    QComboBox* cboShowYear;
    QComboBox* cboProductType;
    QComboBox* cboVatType;
    TallyField* txtvat_rate;
    TallyField* txtpsd_rate;
    TallyField* txtshowdec;
    QComboBox* cboBoundSystem;
    QCheckBox* chkSelectFormName;
    QCheckBox* chkGlRealTime;

    QVector<PrintFormGroup> printGroups;  // P, S, AP, AR, W, E

    QVector<QCheckBox*> chkOptionPur;   // 4 items; 3 is the default-store item
    QVector<QCheckBox*> chkOptionSale;  // 5 items; 4 is the default-store item
    QVector<QCheckBox*> chkOptionIC;    // 3 items; 2 is the default-store item
    Inkfield* txtStorePur;              // default stores; enabled with their default-store item
    Inkfield* txtStoreSale;
    Inkfield* txtStoreIC;
    QLabel* lblStorePur;  // the store's name
    QLabel* lblStoreSale;
    QLabel* lblStoreIC;

    QLabel* Image1;      // the logo
    QWidget* Image2;     // the hidden spot over the logo
    QComboBox* cboItem;  // maintenance commands, hidden until the spot is clicked
    QPushButton* cmdRun;
    QPushButton* cmdVerifyData;
    QPushButton* cmdChangeProductID;  // "CHANGE PRODUCTID", with the maintenance commands

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void PrepareForm() override;
    void MoveDb2FM(Recordset& rs) override;
    void ClearData() override;
    void AfterAddNew() override;
    bool AcceptRecord() override;
    // The company row, option rows and print forms, in the save's transaction.
    void moveDetails2DB(RecordWrite& write) override;
    // After the commit: the settings object, company record, flags and per-user value.
    void AfterSave() override;

private:
    void buildUi();
    QWidget* buildGeneralTab();
    QWidget* buildPrintTab(const QVector<int>& groups, const QStringList& headings);
    QWidget* buildOptionTab(QVector<QCheckBox*>& boxes, const QStringList& captions, Inkfield*& store, QLabel*& label,
                            const QString& objectSuffix);
    // Reads the window's columns of the company row (the first row); false without a row.
    bool readConstant(QVariantMap& row);

    // Option pages
    void optionClick(Inkfield* store, bool ticked);
    void storeChange(Inkfield* store, QLabel* label);
    void storeFind(Inkfield* store);
    void storeAdd();
    void movePage2FM(const QString& procedure, ModuleOptions module, const QVector<QCheckBox*>& boxes, Inkfield* store);
    // Checks the default stores before a save; false (with the message shown) when one
    // is required and missing, unknown, or the check could not run.
    bool checkStores();

    // Writers, run inside the save's transaction; they throw on failure.
    void Move_FM2DB();
    void us_MovePur2DB();
    void us_MoveSale2DB();
    void us_MoveIC2DB();
    void us_MovePrintForm2DB();
    // Checks of the numeric boxes; false (with the message shown) when one is refused.
    bool checkNumbers();
    // After the commit: the company record, status bar, settings object and flags.
    void refreshGlobals();

    void us_setfilepattern(const QString& mask);
    QStringList listfiles() const;
    const PrintFormGroup* groupOf(const QString& code, int& row) const;

    void showToolWindow(const QString& name, bool modal);
    void repairAddress();

    std::optional<QVariantMap> m_rsConstant;  // the company row as read at the open
    QString m_filePath;                       // folder and mask of the template listing
    QString m_filePattern;
    // Number boxes whose last typed text held more places than the box keeps.
    QHash<const TallyField*, bool> m_roundedTyping;
    bool m_optionsShown = false;  // the module options were read since the load
    PasswordAsk m_passwordAsk;
    ModalRunner m_modalRunner;
};
