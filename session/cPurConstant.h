#pragma once
// The purchase options (the one row of tb_pur_constant), read once when created.
#include <QString>

class Connection;

class cPurConstant {
public:
    // Reads the row on the shared connection. A failed query throws SvError to the
    // creator. Without a row every option is off and storedefault is empty.
    cPurConstant();
    explicit cPurConstant(Connection& conn);

    bool editproductname() const { return m_editproductname; }  // line product names may be edited
    bool editprice() const { return m_editprice; }              // line prices and totals may be edited
    bool setstore() const { return m_setstore; }                // every line needs a store
    bool storeini() const { return m_storeini; }                // lines taken over start with the default store
    QString storedefault() const { return m_storedefault; }     // code of the default store

private:
    void load(Connection& conn);

    bool m_editproductname = false;
    bool m_editprice = false;
    bool m_setstore = false;
    bool m_storeini = false;
    QString m_storedefault;
};
