#pragma once
// The line options that the sales and the purchase options share.
#include <QString>

class QSqlQuery;

class LineOptions {
public:
    bool editproductname() const { return m_editproductname; }  // line product names may be edited
    bool editprice() const { return m_editprice; }              // line prices and totals may be edited
    bool setstore() const { return m_setstore; }                // every line needs a store
    bool storeini() const { return m_storeini; }                // lines taken over start with the default store
    QString storedefault() const { return m_storedefault; }     // code of the default store

protected:
    // Reads editproductname, editprice, setstore, storeini and storedefault from the
    // query's columns first to first + 4.
    void readLineOptions(const QSqlQuery& q, int first);

private:
    bool m_editproductname = false;
    bool m_editprice = false;
    bool m_setstore = false;
    bool m_storeini = false;
    QString m_storedefault;
};
