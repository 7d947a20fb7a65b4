#pragma once

#include "MWButtonCell.h"
#include "MWShadow.h"

#include <QAbstractButton>
#include <QColor>
#include <QIcon>
#include <memory>
#include <optional>

// A self-drawn button: a normal and a hover image, a pointing-hand cursor,
// optional toggle or tab behaviour, a click block, and a title in its own
// colour and shadow. A cell draws the bezel and the title.
//
// Images are named resources ("icon-dock" is icon-dock.svg in the bundle);
// "<name>-hover", when packaged, becomes the hover image. Template images
// are drawn as masks in the palette's text colour, so they read on light
// and dark windows alike; an image whose name ends in "-selected" takes
// the highlight colour.
//
// The action is QAbstractButton::clicked(): sent on release inside the
// button (or on press with actionOnMouseDown), and by the keyboard.
class MWButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit MWButton(QWidget *parent = nullptr);
    ~MWButton() override;

    // A click turns the state on and off.
    bool isToggleButton() const { return m_toggleButton; }
    void setToggleButton(bool toggle);
    // A click only sends the action; the state stays as it is.
    bool isTabButton() const { return m_tabButton; }
    void setTabButton(bool tab) { m_tabButton = tab; }
    bool showsCursor() const { return m_showsCursor; }
    void setShowsCursor(bool shows);
    bool actionOnMouseDown() const { return m_actionOnMouseDown; }
    void setActionOnMouseDown(bool onDown) { m_actionOnMouseDown = onDown; }
    bool isBordered() const { return m_bordered; }
    void setBordered(bool bordered);
    bool isTemplateImage() const { return m_templateImage; }
    void setTemplateImage(bool isTemplate);

    // The shown image and its name (empty for an unnamed image).
    QIcon image() const { return m_image; }
    QString imageName() const { return m_imageName; }
    // A new normal image; forgets the remembered one. The hover image is
    // looked up again by name.
    void setImageNamed(const QString &name);
    void setImage(const QIcon &image);
    // Shows an image; with `highlighted` false it also forgets the
    // remembered normal image.
    void setImage(const QIcon &image, bool highlighted, const QString &name = QString());
    QIcon highlightedImage() const { return m_highlightedImage; }
    void setHighlightedImage(const QIcon &image) { m_highlightedImage = image; }
    // The normal image, remembered while the hover image shows.
    std::optional<QIcon> defaultImage() const { return m_defaultImage; }
    // A packaged image by name; null when there is none.
    static QIcon imageNamed(const QString &name);

    // On, off or mixed; a button that is not off is drawn highlighted.
    Qt::CheckState state() const { return m_state; }
    void setState(Qt::CheckState state);
    bool isHighlighted() const { return m_state != Qt::Unchecked; }

    QString title() const { return text(); }
    void setTitle(const QString &title);
    void updateTitle() { setTitle(title()); }
    // Invalid is none: the palette's text colour.
    QColor titleColor() const { return m_titleColor; }
    void setTitleColor(const QColor &color);
    std::optional<MWShadow> textShadow() const { return m_textShadow; }
    void setTextShadow(const std::optional<MWShadow> &shadow);
    // Whether the title is drawn with its own colour or shadow.
    bool hasStyledTitle() const { return m_styledTitle; }

    MWButtonCell *cell() const { return m_cell.get(); }
    void setCell(std::unique_ptr<MWButtonCell> cell);

    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // The colour a template image is drawn in now.
    QColor imageTint() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void nextCheckState() override;
    void changeEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void mouseEntered();
    void mouseExited();
    void updateCursor();
    void showImage(const QIcon &image, const QString &name);

    bool m_toggleButton = false;
    bool m_tabButton = false;
    bool m_showsCursor = false;
    bool m_actionOnMouseDown = false;
    bool m_bordered = false;
    bool m_templateImage = false;
    bool m_styledTitle = false;
    bool m_pressSentAction = false;
    bool m_keyboardFocus = false;
    QIcon m_image;
    QString m_imageName;
    QIcon m_highlightedImage;
    std::optional<QIcon> m_defaultImage;
    QString m_defaultImageName;
    Qt::CheckState m_state = Qt::Unchecked;
    QColor m_titleColor;
    std::optional<MWShadow> m_textShadow;
    std::unique_ptr<MWButtonCell> m_cell;
    int m_tag = 0;
};
