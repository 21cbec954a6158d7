#pragma once
// The sales options (the one row of tb_sal_constant), read once when created.
#include <QString>

class Connection;

class cSaleConstant {
public:
    // Reads the row on the shared connection. A failed query throws SvError to the
    // creator. Without a row every option is off and storedefault is empty.
    cSaleConstant();
    explicit cSaleConstant(Connection& conn);

    bool docnosimilar() const { return m_docnosimilar; }        // tax-invoice number follows the document number
    bool editproductname() const { return m_editproductname; }  // line product names may be edited
    bool editprice() const { return m_editprice; }              // line prices and totals may be edited
    bool setstore() const { return m_setstore; }                // every line needs a store
    bool storeini() const { return m_storeini; }                // lines taken over start with the default store
    QString storedefault() const { return m_storedefault; }     // code of the default store

private:
    void load(Connection& conn);

    bool m_docnosimilar = false;
    bool m_editproductname = false;
    bool m_editprice = false;
    bool m_setstore = false;
    bool m_storeini = false;
    QString m_storedefault;
};
