#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class QWidget;

// What assistive technology hears from a window, read through Qt's
// accessibility interfaces in-process, beside what the window draws. A
// screen reader walks the same tree over AT-SPI.
namespace AccessibleTree {

// A control the user can operate: its accessible name, the name of the
// label that labels it (AT-SPI's "labelled by"), and the caption it shows
// or that sits beside it (a button's text, a buddy label's text), empty
// when it shows none.
struct Control
{
    QString objectName;
    QString name;
    QString labelledBy;
    QString visibleLabel;
    // Qt names a combo box on Linux by its current value and leaves its
    // caption to the "labelled by" relation, which screen readers read.
    bool nameIsValue = false;
};

// Every name and value heard from the shown part of the tree below root.
QSet<QString> heardTexts(QWidget *root);

// Every text a shown label or button below root draws, as plain text.
QStringList shownTexts(QWidget *root);

// Every shown control below root that takes focus or acts on a press.
QList<Control> controls(QWidget *root);

// A line per shown label or button that is missing from the tree or whose
// own name and value differ from the text it shows.
QStringList unheardTexts(QWidget *root);

// A line per control that has no name, or whose name differs from the
// caption it shows (for a control named by its value: whose label does).
QStringList misnamedControls(QWidget *root);

} // namespace AccessibleTree
