#include "bank/ChequeListConditions.h"

#include "widgets/DateBox.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {
QString u8(const char* s) { return QString::fromUtf8(s); }
}  // namespace

ChequeListConditions makeChequeListConditions(QWidget* parent, bool chequeDate,
                                              const std::function<void(QWidget*)>& ignore) {
    ChequeListConditions c;
    c.frame = new QGroupBox(u8("เงื่อนไขรายการเช็ค"), parent);
    c.frame->setObjectName(u8("fraCondition"));
    auto* row = new QHBoxLayout(c.frame);
    const char* options[] = {"วันที่เอกสาร", "วันที่เช็ค"};
    for (int i = 0; i < 2; ++i) {
        c.optDate[i] = new QRadioButton(u8(options[i]), c.frame);
        c.optDate[i]->setObjectName(QStringLiteral("optDate_%1").arg(i));
        row->addWidget(c.optDate[i]);
        ignore(c.optDate[i]);
    }
    c.optDate[chequeDate ? 1 : 0]->setChecked(true);
    row->addWidget(new QLabel(u8("วันที่"), c.frame));
    for (int i = 0; i < 2; ++i) {
        c.txtDateChq[i] = new DateBox(c.frame);
        c.txtDateChq[i]->setObjectName(QStringLiteral("txtDateChq_%1").arg(i));
        row->addWidget(c.txtDateChq[i]);
        ignore(c.txtDateChq[i]);
        if (i == 0) row->addWidget(new QLabel(u8("ถึง"), c.frame));
    }
    c.cmdShow = new QPushButton(u8("แสดง"), c.frame);
    c.cmdShow->setObjectName(u8("cmdShow"));
    row->addWidget(c.cmdShow);
    row->addStretch();
    return c;
}
