/*
 * Implements a self-drawn QAbstractButton. Every image change goes through showImage, which stores
 * the image and name, updates the cursor and repaints. While the pointer is over the button,
 * m_highlightedImage is shown and the normal image is held in m_defaultImage until the pointer
 * leaves. paintEvent has the cell draw the bezel and title, and draws the image and keyboard focus
 * ring itself. With actionOnMouseDown, a press clicks at once and m_pressSentAction makes the
 * matching release only lift the button.
 */
#include "MWButton.h"

#include "MWAppearancePalette.h"
#include "PLBundle.h"

#include <QEnterEvent>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>

MWButton::MWButton(QWidget *parent)
    : QAbstractButton(parent)
    , m_cell(std::make_unique<MWButtonCell>())
{
    // WA_Hover gives hover enter and leave repaints; StrongFocus lets both Tab and clicks focus
    // it. With no image or text yet, the cursor starts unset.
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    updateCursor();
}

MWButton::~MWButton() = default;

QIcon MWButton::imageNamed(const QString &name)
{
    // An empty name, or a name with no SVG resource, gives a null icon.
    if (name.isEmpty())
        return {};
    const QString path = PLBundle::pathForResource(name, QStringLiteral("svg"));
    return path.isEmpty() ? QIcon() : QIcon(path);
}

void MWButton::setToggleButton(bool toggle)
{
    m_toggleButton = toggle;
    // Qt calls nextCheckState on a click only for checkable buttons, so this is what lets a toggle
    // button's click flip m_state.
    setCheckable(toggle);
}

void MWButton::setShowsCursor(bool shows)
{
    m_showsCursor = shows;
    updateCursor();
}

void MWButton::setBordered(bool bordered)
{
    m_bordered = bordered;
    update();
}

void MWButton::setTemplateImage(bool isTemplate)
{
    m_templateImage = isTemplate;
    update();
}

void MWButton::showImage(const QIcon &image, const QString &name)
{
    m_image = image;
    m_imageName = name;
    updateCursor();
    update();
}

void MWButton::setImageNamed(const QString &name)
{
    // An empty name leaves the hover image null, which turns hover swapping off in mouseEntered.
    m_highlightedImage = imageNamed(name.isEmpty() ? QString() : name + QStringLiteral("-hover"));
    setImage(imageNamed(name), false, name);
}

void MWButton::setImage(const QIcon &image)
{
    setImage(image, false);
}

void MWButton::setImage(const QIcon &image, bool highlighted, const QString &name)
{
    // A new normal image makes the remembered one stale; a highlighted one keeps it so leaving
    // still restores the normal image.
    if (!highlighted) {
        m_defaultImage.reset();
        m_defaultImageName.clear();
    }
    showImage(image, name);
    // Set while the pointer is over it, the new image is the one to come
    // back to on leaving.
    if (!highlighted && underMouse() && !m_highlightedImage.isNull() && isEnabled()) {
        m_defaultImage = image;
        m_defaultImageName = name;
        // The name gets "-hover" appended, so an image named "tab-selected" shows as
        // "tab-selected-hover" and imageTint no longer picks the highlight colour.
        showImage(m_highlightedImage, name + QStringLiteral("-hover"));
    }
}

void MWButton::setState(Qt::CheckState state)
{
    // m_state may be mixed, which Qt's checked flag cannot hold; mixed maps to unchecked there but
    // still draws highlighted.
    m_state = state;
    if (isCheckable())
        setChecked(state == Qt::Checked);
    update();
}

void MWButton::setTitle(const QString &title)
{
    // Recomputed on each call; setTitleColor and setTextShadow re-run setTitle through updateTitle
    // to refresh it.
    m_styledTitle = m_titleColor.isValid() || m_textShadow.has_value();
    setText(title.isNull() && m_styledTitle ? QStringLiteral("") : title);
    // The title becomes the accessible name only while that is empty: setTitle("Save") then
    // setTitle("Saved") leaves it "Save".
    setAccessibleName(accessibleName().isEmpty() ? title : accessibleName());
    updateCursor();
    update();
}

void MWButton::setTitleColor(const QColor &color)
{
    // An equal colour returns early, with no title refresh or repaint.
    if (m_titleColor == color)
        return;
    m_titleColor = color;
    updateTitle();
}

void MWButton::setTextShadow(const std::optional<MWShadow> &shadow)
{
    m_textShadow = shadow;
    updateTitle();
}

void MWButton::setCell(std::unique_ptr<MWButtonCell> cell)
{
    // A null cell is replaced by a plain one, because paintEvent dereferences m_cell unchecked;
    // any call also turns the border on.
    m_cell = cell ? std::move(cell) : std::make_unique<MWButtonCell>();
    setBordered(true);
}

QColor MWButton::imageTint() const
{
    // Disabled buttons take the Disabled group's colour, so a disabled template image is dimmed
    // through its tint rather than by opacity.
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    if (m_imageName.endsWith(QLatin1String("-selected")))
        return palette().color(group, QPalette::Highlight);
    return palette().color(group, QPalette::WindowText);
}

QSize MWButton::sizeHint() const
{
    const QSize icon = iconSize();
    // Image only: the icon size plus 8, so 16×16 becomes 24×24. With text: text plus 24 wide (at
    // least the icon's width) and plus 10 high (at least 24), so 60×15 text gives 84×25.
    if (text().isEmpty())
        return icon + QSize(8, 8);
    const QSize textSize = fontMetrics().size(Qt::TextSingleLine, text());
    return QSize(std::max(textSize.width() + 24, icon.width()), std::max(textSize.height() + 10, 24));
}

void MWButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF frame(rect());
    m_cell->drawBezel(painter, frame, *this);
    if (!m_image.isNull()) {
        // The icon is capped at the button's size and centred; the pixmap is rendered at the
        // device pixel ratio so it stays sharp on high-density screens.
        const QSize size = iconSize().boundedTo(this->size());
        const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
        const qreal ratio = devicePixelRatioF();
        QPixmap pixmap = m_image.pixmap(size, ratio);
        if (m_templateImage) {
            QPainter tint(&pixmap);
            // SourceIn keeps the pixmap's alpha and replaces its colour, turning the image into a
            // mask in the tint colour.
            tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tint.fillRect(pixmap.rect(), imageTint());
        } else if (!isEnabled()) {
            painter.setOpacity(0.4);
        }
        painter.drawPixmap(target, pixmap);
        // Reset so the title and focus ring are drawn fully opaque.
        painter.setOpacity(1);
    }
    if (!text().isEmpty())
        m_cell->drawTitle(painter, text(), frame, *this);
    // The ring marks where the keyboard is, not where the last click was.
    if (hasFocus() && m_keyboardFocus) {
        QPen focus(palette().color(QPalette::Highlight), 2);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(focus);
        painter.setBrush(Qt::NoBrush);
        // Inset by one pixel so the 2-pixel pen stays inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    }
}

void MWButton::mouseEntered()
{
    if (m_highlightedImage.isNull() || !isEnabled())
        return;
    // Remember only on the first entry, so a repeated enter never stores the hover image as the
    // normal one.
    if (!m_defaultImage) {
        m_defaultImage = m_image;
        m_defaultImageName = m_imageName;
    }
    showImage(m_highlightedImage, m_defaultImageName + QStringLiteral("-hover"));
}

void MWButton::mouseExited()
{
    // Also when disabled: a button disabled under the pointer must not
    // keep its hover image.
    if (m_highlightedImage.isNull() || !m_defaultImage)
        return;
    showImage(*m_defaultImage, m_defaultImageName);
    m_defaultImage.reset();
    m_defaultImageName.clear();
}

void MWButton::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    mouseEntered();
}

void MWButton::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    mouseExited();
}

void MWButton::mousePressEvent(QMouseEvent *event)
{
    // A plain left press drops the hover image; toggle and tab buttons keep theirs.
    if (event->button() == Qt::LeftButton && !m_toggleButton && !m_tabButton)
        mouseExited();
    // Cleared on every press, so only a press that clicked changes how its release is handled.
    m_pressSentAction = false;
    // setDown draws it pressed until release, and the release then skips Qt's handling, so clicked
    // is sent only once.
    if (m_actionOnMouseDown && event->button() == Qt::LeftButton && isEnabled()) {
        m_pressSentAction = true;
        setDown(true);
        click();
        event->accept();
        return;
    }
    QAbstractButton::mousePressEvent(event);
}

void MWButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_pressSentAction) {
        m_pressSentAction = false;
        setDown(false);
        event->accept();
        return;
    }
    // Toggle and tab buttons act only when released inside, as any button.
    QAbstractButton::mouseReleaseEvent(event);
}

void MWButton::nextCheckState()
{
    // Tab buttons keep their state on click even when checkable.
    if (m_tabButton)
        return;
    if (m_toggleButton) {
        // Off becomes on; on or mixed becomes off.
        m_state = m_state == Qt::Unchecked ? Qt::Checked : Qt::Unchecked;
        setChecked(m_state == Qt::Checked);
        update();
    }
}

void MWButton::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    // Enabled state and palette feed imageTint, the disabled opacity and the title colour, so both
    // need a repaint.
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange)
        update();
}

void MWButton::focusInEvent(QFocusEvent *event)
{
    // Only Tab, Backtab and shortcut focus show the ring; focus from a click does not.
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason
        || event->reason() == Qt::ShortcutFocusReason;
    QAbstractButton::focusInEvent(event);
}

void MWButton::focusOutEvent(QFocusEvent *event)
{
    m_keyboardFocus = false;
    QAbstractButton::focusOutEvent(event);
}

void MWButton::updateCursor()
{
    // A pointing hand whenever the button has an image or text, or showsCursor is set.
    const bool pointing = !m_image.isNull() || !text().isEmpty() || m_showsCursor;
    if (pointing)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

#include "moc_MWButton.cpp"
