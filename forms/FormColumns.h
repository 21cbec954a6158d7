#pragma once
// Two columns of captioned rows side by side on a page, read one after the other: the focus
// goes down the first, then down the second, as the rows were made. A page of many short rows
// stays low where the window is wide. Each column keeps its rows together at its top.
class QBoxLayout;
class QFormLayout;
class QWidget;

struct FormColumns {
    QFormLayout* first;
    QFormLayout* second;
};

// The columns as the page's own layout, or as a row of `into`, a layout of the page.
FormColumns addFormColumns(QWidget* page, QBoxLayout* into = nullptr);
