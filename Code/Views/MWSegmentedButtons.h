#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QAbstractButton;
class QWidget;

// Checkable buttons side by side that work as one control, as a tab bar
// does: Tab stops once, at the checked button; Left and Right (Home, End)
// move the choice; and the n-th button answers Ctrl+n, and n, anywhere in
// the window, which its tool tip and accessible description tell. Choosing
// by key clicks the button, so the owner hears every choice one way.
class MWSegmentedButtons : public QObject
{
    Q_OBJECT

public:
    enum class Keys {
        Numbered, // n and Ctrl+n for the n-th button, in the whole window
        ArrowsOnly, // a row inside a page: the numbers belong to the window's own row
    };

    // The checkable buttons in `container`'s layout, in the layout's order;
    // the shortcuts live in the container's window.
    explicit MWSegmentedButtons(QWidget *container, Keys keys = Keys::Numbered);

    QList<QAbstractButton *> buttons() const;
    // "Ctrl+n" for the n-th button (from 0); empty past the ninth.
    static QString shortcutText(int index);
    // The tool tip without its shortcut, as the window set it.
    static QString plainToolTip(const QString &toolTip);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void choose(int index, bool takeFocus);
    void updateFocusStop();
    int checkedIndex() const;

    QList<QPointer<QAbstractButton>> m_buttons;
    // The last choice came by a click, not by a key.
    bool m_chosenByPointer = false;
};
