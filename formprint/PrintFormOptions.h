#pragma once
// How a document form prints its paper form: the template file, preview and automatic
// printing of its print kind (cPrintForm, from tb_sys_printform), and the preview flag
// and template of the voucher forms' kinds (cOptionPrint, from the company settings).
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class Connection;

namespace formprint {

// The formid (also the template extension) of print kind 0 to 38; empty outside.
QString printFormId(int kind);
// The template files of a print kind in the FormPrint folder, by name.
QStringList templatesOfKind(int kind);

// Lets the user pick a template of the kind; nullopt when the chooser is closed
// without a choice. `current` is preselected.
using TemplateChooser =
    std::function<std::optional<QString>(int kind, const QStringList& files, const QString& current)>;
// The program's own chooser, installed once at start; without one a plain list asks.
void setTemplateChooser(TemplateChooser chooser);

class cPrintForm {
public:
    bool IsAutoprint() const { return m_autoprint; }
    bool IsPreview() const { return m_preview; }
    bool IsPrint2Form() const { return m_print2Form; }
    QString FormName() const { return m_formName; }
    void setFormName(const QString& name) { m_formName = name; }

    // Loads the kind's row; nothing changes without one. Throws std::out_of_range for a
    // kind outside 0 to 38.
    void FormType(Connection& conn, int kind);
    // Loads the kind and lets the user choose its template; true when one was chosen. The
    // chooser given asks instead of the program's own.
    bool SelectFormType(Connection& conn, int kind, const TemplateChooser& chooser = {});

private:
    bool m_autoprint = false;
    bool m_preview = false;
    bool m_print2Form = false;
    QString m_formName;
};

class cOptionPrint {
public:
    bool IsPreview() const { return m_preview; }
    bool IsPrint2Form() const { return m_print2Form; }
    QString FormName() const { return m_formName; }
    // Type 0 purchase order, 1 cash invoice, 2 credit invoice, 3 increase note, 4 decrease
    // note, 5 tax invoice, 6 billing note. Throws std::out_of_range outside 0 to 6.
    void uf_setPrinttype(Connection& conn, int type);

private:
    bool m_preview = false;
    bool m_print2Form = false;
    QString m_formName;
};

}  // namespace formprint
