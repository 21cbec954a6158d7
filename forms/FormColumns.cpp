#include "forms/FormColumns.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>

FormColumns addFormColumns(QWidget* page, QBoxLayout* into) {
    auto* columns = into ? new QHBoxLayout : new QHBoxLayout(page);
    if (into) into->addLayout(columns);
    const FormColumns made{new QFormLayout, new QFormLayout};
    for (QFormLayout* column : {made.first, made.second}) {
        // The rows spaced as the page's own layout would space them: a layout inside
        // another takes its parent's spacing for both.
        column->setHorizontalSpacing(page->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, page));
        column->setVerticalSpacing(page->style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing, nullptr, page));
        // A form layout given more height than its rows spreads them over it: they stand at
        // the top. The second column stands two letters off the first, in the page's font.
        auto* top = new QVBoxLayout;
        if (column == made.second) top->setContentsMargins(2 * page->fontMetrics().averageCharWidth(), 0, 0, 0);
        top->addLayout(column);
        top->addStretch(1);
        columns->addLayout(top, 1);
    }
    return made;
}
