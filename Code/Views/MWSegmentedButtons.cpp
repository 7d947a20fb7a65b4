/*
 * Joins the checkable buttons of a container's layout into one keyboard control. Only the checked
 * button, or the first when none is checked, takes the Tab focus; every toggle moves that stop
 * through updateFocusStop, carrying the focus along when a segment had it. An event filter on each
 * button keeps Left, Right, Home and End, skipping hidden and disabled buttons and choosing by
 * click. With numbered keys, each of the first nine buttons gets two window shortcuts, and its
 * tool tip and accessible description name the Ctrl one. Each button gets a focus ring, and
 * m_chosenByPointer decides whether the moved focus shows it.
 */
#include "MWSegmentedButtons.h"

#include "MWFocusRing.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLayout>
#include <QRegularExpression>
#include <QShortcut>

namespace {
// The digit keys 1 to 9.
constexpr int kMaxShortcuts = 9;
constexpr double kSegmentRingRadius = 6;

// Keys the control keeps for itself while it has the focus, before the
// window's shortcuts see them.
int stepFor(const QKeyEvent *event, int count, int current)
{
    // Any modifier but the keypad gives no step, leaving Ctrl+Left and the like to the window; for
    // 5 buttons with the 3rd current (index 2), Home gives −2 and End gives +2.
    if (event->modifiers() & ~Qt::KeypadModifier)
        return 0;
    switch (event->key()) {
    case Qt::Key_Left:
        return -1;
    case Qt::Key_Right:
        return 1;
    case Qt::Key_Home:
        return -current;
    case Qt::Key_End:
        return count - 1 - current;
    default:
        return 0;
    }
}

// The same keys and modifiers as stepFor; deciding which events the filter keeps.
bool isOwnKey(const QKeyEvent *event)
{
    if (event->modifiers() & ~Qt::KeypadModifier)
        return false;
    const int key = event->key();
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Home || key == Qt::Key_End;
}
} // namespace

MWSegmentedButtons::MWSegmentedButtons(QWidget *container, Keys keys)
    : QObject(container)
{
    // Only the layout's direct items count; a spacer has no widget and an unchecked cast gives
    // null, so both are skipped.
    if (QLayout *layout = container->layout()) {
        for (int i = 0; i < layout->count(); ++i) {
            auto *button = qobject_cast<QAbstractButton *>(layout->itemAt(i)->widget());
            if (button && button->isCheckable())
                m_buttons << button;
        }
    }
    QWidget *window = container->window();
    for (int i = 0; i < m_buttons.size(); ++i) {
        QAbstractButton *button = m_buttons.at(i);
        button->installEventFilter(this);
        MWFocusRing::attach(button, kSegmentRingRadius);
        // Any toggle, by click, key or code, moves the Tab stop.
        connect(button, &QAbstractButton::toggled, this, [this] { updateFocusStop(); });
        const QString shortcut = keys == Keys::Numbered ? shortcutText(i) : QString();
        if (shortcut.isEmpty())
            continue;
        // The old suffix goes first, so a tool tip of "Day" becomes "Day (Ctrl+1)" and never "Day
        // (Ctrl+1) (Ctrl+1)".
        button->setToolTip(QStringLiteral("%1 (%2)").arg(plainToolTip(button->toolTip()), shortcut));
        button->setAccessibleDescription(shortcut);
        // Ctrl+n and the bare digit n both choose the button.
        for (const QKeySequence &sequence : {QKeySequence(shortcut), QKeySequence(Qt::Key_1 + i)}) {
            auto *item = new QShortcut(sequence, window);
            // Without focus: a shortcut leaves the focus where it was.
            connect(item, &QShortcut::activated, this, [this, i] { choose(i, false); });
        }
    }
    updateFocusStop();
}

QList<QAbstractButton *> MWSegmentedButtons::buttons() const
{
    QList<QAbstractButton *> buttons;
    for (const QPointer<QAbstractButton> &button : m_buttons)
        if (button)
            buttons << button;
    return buttons;
}

QString MWSegmentedButtons::shortcutText(int index)
{
    if (index < 0 || index >= kMaxShortcuts)
        return QString();
    // Portable text gives "Ctrl+1" for index 0 on every platform, the form plainToolTip strips.
    return QKeySequence(Qt::CTRL | (Qt::Key_1 + index)).toString(QKeySequence::PortableText);
}

QString MWSegmentedButtons::plainToolTip(const QString &toolTip)
{
    // "Day (1)" or "Day (Ctrl+1)": the key in brackets at the end goes.
    static const QRegularExpression key(QStringLiteral("\\s*\\((Ctrl\\+)?[1-9]\\)$"));
    QString plain = toolTip;
    // Only a bracketed key at the very end goes; a tool tip with none stays as it is.
    plain.remove(key);
    return plain;
}

int MWSegmentedButtons::checkedIndex() const
{
    for (int i = 0; i < m_buttons.size(); ++i)
        if (m_buttons.at(i) && m_buttons.at(i)->isChecked())
            return i;
    // None checked.
    return -1;
}

void MWSegmentedButtons::choose(int index, bool takeFocus)
{
    // Out of range, deleted, disabled or hidden buttons are ignored.
    if (index < 0 || index >= m_buttons.size() || !m_buttons.at(index))
        return;
    QAbstractButton *button = m_buttons.at(index);
    if (!button->isEnabled() || !button->isVisible())
        return;
    // Cleared before the click, because the toggle it causes runs updateFocusStop, which reads it
    // to give the moved focus a keyboard reason and so a ring.
    m_chosenByPointer = false;
    // A click rather than setChecked, so the owner's click handlers run for key choices too.
    button->click();
    if (takeFocus)
        button->setFocus(Qt::TabFocusReason);
}

void MWSegmentedButtons::updateFocusStop()
{
    const int checked = checkedIndex();
    // With none checked, the first button is the stop.
    const int stop = checked >= 0 ? checked : 0;
    bool segmentHadFocus = false;
    for (int i = 0; i < m_buttons.size(); ++i) {
        QAbstractButton *button = m_buttons.at(i);
        if (!button)
            continue;
        // Read before the policies change.
        segmentHadFocus = segmentHadFocus || button->hasFocus();
        button->setFocusPolicy(i == stop ? Qt::StrongFocus : Qt::NoFocus);
    }
    // The focus follows the choice, wherever the choice came from.
    // A click rings nothing; a key does.
    if (segmentHadFocus && stop < m_buttons.size() && m_buttons.at(stop) && !m_buttons.at(stop)->hasFocus())
        m_buttons.at(stop)->setFocus(m_chosenByPointer ? Qt::MouseFocusReason : Qt::TabFocusReason);
}

bool MWSegmentedButtons::eventFilter(QObject *watched, QEvent *event)
{
    const auto *button = qobject_cast<QAbstractButton *>(watched);
    // A press or a key records how the next choice arrives.
    if (button && event->type() == QEvent::MouseButtonPress)
        m_chosenByPointer = true;
    else if (button && event->type() == QEvent::KeyPress)
        m_chosenByPointer = false;
    if (!button || (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride))
        return QObject::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (!isOwnKey(key))
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride) {
        // The window's own Left and Right page through time; here they
        // move between segments.
        event->accept();
        return true;
    }
    const int current = int(m_buttons.indexOf(const_cast<QAbstractButton *>(button)));
    const int count = int(m_buttons.size());
    int target = current + stepFor(key, count, current);
    // Past a hidden or disabled segment to the next one that can be chosen.
    const int direction = target < current ? -1 : 1;
    while (target >= 0 && target < count && target != current
        && (!m_buttons.at(target) || !m_buttons.at(target)->isEnabled() || m_buttons.at(target)->isHidden()))
        target += direction;
    if (target >= 0 && target < count && target != current)
        choose(target, true);
    // The keys are kept even when nothing moves, so they never reach the window.
    return true;
}

#include "moc_MWSegmentedButtons.cpp"
