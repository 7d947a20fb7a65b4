/*
 * Compares what a widget tree draws with what Qt's accessibility interfaces report for it. collect
 * walks the accessible tree from root, gathering each non-empty Name and Value and every object it
 * reached. shownTexts and controls walk the QObject children instead, using labelText and
 * buttonCaption to turn drawn text into plain text. unheardTexts joins both walks for each label
 * and button, and misnamedControls checks each entry from controls against the caption it shows.
 */
#include "AccessibleTree.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QTextDocumentFragment>
#include <QWidget>

namespace AccessibleTree {
namespace {
QString plain(const QString &text, Qt::TextFormat format)
{
    // AutoText is treated as rich only when Qt::mightBeRichText says so. simplified collapses
    // whitespace, so "<b>Full</b>  at 80%" becomes "Full at 80%".
    const bool rich = format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
    return (rich ? QTextDocumentFragment::fromHtml(text).toPlainText() : text).simplified();
}

// A button's caption without its access key marker ("&Quit" shows "Quit").
QString withoutMnemonic(QString text)
{
    // A doubled "&&" draws a literal ampersand, so it is parked as a placeholder while the single
    // markers go, then restored: "Save && &Quit" gives "Save & Quit".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text.simplified();
}

// A label's text as it draws it: with a buddy, its "&" marks an access key.
QString labelText(const QLabel *label)
{
    const QString text = plain(label->text(), label->textFormat());
    // Without a buddy, an "&" is drawn as it stands and is kept.
    return label->buddy() ? withoutMnemonic(text) : text;
}

bool isShown(const QWidget *widget, const QWidget *root)
{
    // The root always counts as shown. isVisibleTo judges visibility relative to root, so the
    // check works even before root itself is on screen.
    return widget == root || widget->isVisibleTo(root);
}

void collect(QAccessibleInterface *node, QSet<QString> &texts, QSet<const QObject *> &reached, int depth)
{
    // An invisible node skips its whole subtree, and the depth limit of 64 bounds the recursion on
    // a tree that loops or runs very deep.
    if (!node || !node->isValid() || node->state().invisible || depth > 64)
        return;
    // Objects are recorded even when they say nothing; unheardTexts uses this set to tell "not in
    // the tree" apart from "hidden behind another name".
    reached.insert(node->object());
    for (const QAccessible::Text kind : {QAccessible::Name, QAccessible::Value}) {
        const QString text = node->text(kind).simplified();
        if (!text.isEmpty())
            texts.insert(text);
    }
    for (int i = 0; i < node->childCount(); ++i)
        collect(node->child(i), texts, reached, depth + 1);
}

// What a widget itself says, by name or value.
bool says(QWidget *widget, const QString &text)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    // Compares with simplified texts, so the text passed in is expected to be simplified already,
    // as labelText and buttonCaption return it.
    return accessible
        && (accessible->text(QAccessible::Name).simplified() == text
            || accessible->text(QAccessible::Value).simplified() == text);
}

// The caption a button shows; none for a symbol such as "?" or "‹", which
// stands for a name rather than being one.
QString buttonCaption(const QAbstractButton *button)
{
    const QString text = withoutMnemonic(button->text());
    // One character or fewer gives no caption: "?" gives empty, while "OK" is kept.
    if (text.size() <= 1)
        return {};
    return text;
}

bool operable(const QWidget *widget)
{
    // Buttons count even without keyboard focus. Other widgets need the TabFocus bit, which
    // StrongFocus includes and ClickFocus lacks.
    return qobject_cast<const QAbstractButton *>(widget) || (widget->focusPolicy() & Qt::TabFocus);
}
} // namespace

QSet<QString> heardTexts(QWidget *root)
{
    QSet<QString> texts;
    QSet<const QObject *> reached;
    // A root with no accessible interface returns an empty set, because collect stops on null.
    collect(QAccessible::queryAccessibleInterface(root), texts, reached, 0);
    return texts;
}

QStringList shownTexts(QWidget *root)
{
    QStringList texts;
    // findChildren searches all descendants, so nested labels count too; labels come first in the
    // list, then buttons.
    const auto labels = root->findChildren<QLabel *>();
    for (const QLabel *label : labels) {
        const QString text = labelText(label);
        if (isShown(label, root) && !text.isEmpty())
            texts << text;
    }
    const auto buttons = root->findChildren<QAbstractButton *>();
    for (const QAbstractButton *button : buttons) {
        const QString text = buttonCaption(button);
        if (isShown(button, root) && !text.isEmpty())
            texts << text;
    }
    return texts;
}

QList<Control> controls(QWidget *root)
{
    QList<Control> found;
    const auto labels = root->findChildren<QLabel *>();
    const auto widgets = root->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        // root is not among its own findChildren, so it is never listed as a control.
        if (!isShown(widget, root) || !operable(widget))
            continue;
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
        if (!accessible)
            continue;
        Control control {widget->objectName(), accessible->text(QAccessible::Name).simplified(), {}, {}};
        // For example, a combo box whose current entry "Battery" is also its name gets nameIsValue
        // set.
        control.nameIsValue
            = !control.name.isEmpty() && control.name == accessible->text(QAccessible::Value).simplified();
        const auto relations = accessible->relations(QAccessible::Label);
        for (const auto &[other, relation] : relations) {
            // Only the first non-null labelling relation is kept.
            if (control.labelledBy.isEmpty() && other)
                control.labelledBy = other->text(QAccessible::Name).simplified();
        }
        if (const auto *button = qobject_cast<QAbstractButton *>(widget))
            control.visibleLabel = buttonCaption(button);
        // A shown buddy label supplies the caption only when the button caption is empty, so it
        // can name a button whose caption is a lone symbol.
        for (const QLabel *label : labels) {
            if (control.visibleLabel.isEmpty() && label->buddy() == widget && isShown(label, root))
                control.visibleLabel = labelText(label);
        }
        found << control;
    }
    return found;
}

QStringList unheardTexts(QWidget *root)
{
    QSet<QString> heard;
    QSet<const QObject *> reached;
    collect(QAccessible::queryAccessibleInterface(root), heard, reached, 0);
    QStringList unheard;
    // Each label and button must say its own text, and be reachable: the
    // same text heard elsewhere (a bar's value beside the label showing it)
    // does not make up for a label that hides it.
    const auto widgets = root->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        QString text;
        if (const auto *label = qobject_cast<QLabel *>(widget))
            text = labelText(label);
        else if (const auto *button = qobject_cast<QAbstractButton *>(widget))
            text = buttonCaption(button);
        if (text.isEmpty() || !isShown(widget, root))
            continue;
        // Not reached means collect never got to this widget, either because it is outside the
        // tree or because an invisible ancestor or the depth limit cut it off.
        if (!reached.contains(widget))
            unheard << text + QStringLiteral(" (") + widget->objectName()
                    + QStringLiteral(": not in the tree)");
        else if (!says(widget, text))
            unheard << text + QStringLiteral(" (") + widget->objectName()
                    + QStringLiteral(": hidden behind \"")
                    + QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name)
                    + QStringLiteral("\")");
    }
    return unheard;
}

QStringList misnamedControls(QWidget *root)
{
    QStringList problems;
    for (const Control &control : controls(root)) {
        const QString id
            = control.objectName.isEmpty() ? QStringLiteral("(unnamed object)") : control.objectName;
        // A control named only through a labelling relation passes the first test. With no visible
        // label, the name has nothing to be compared against.
        if (control.name.isEmpty() && control.labelledBy.isEmpty())
            problems << id + QStringLiteral(": no name");
        else if (!control.visibleLabel.isEmpty() && control.name != control.visibleLabel
            && !(control.nameIsValue && control.labelledBy == control.visibleLabel))
            problems << id + QStringLiteral(": named \"") + control.name + QStringLiteral("\", shows \"")
                    + control.visibleLabel + QStringLiteral("\"");
    }
    return problems;
}

} // namespace AccessibleTree
