#pragma once

#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QWidget>
#include <functional>

class QPainter;
class QVariantAnimation;

// Where the parts of a switch sit, in the switch's own coordinates with y
// growing upwards from its bottom-left corner. On, the handle overhangs the
// right end by 3 points and the background's left part shows; off, the
// handle overhangs the left end and the background slides left.
struct DDSwitchGeometry
{
    QRectF containerFrame;
    QRectF backgroundOnFrame;
    QRectF backgroundOffFrame;
    QRectF handleOnFrame;
    QRectF handleOffFrame;

    // width: the switch's; the sizes: those of the background, container
    // and handle images.
    static DDSwitchGeometry make(double width, QSizeF background, QSizeF container, QSizeF handle);
};

// An on/off switch painted from three images (a frame, a sliding background
// and a handle). A click, Space or Enter toggles it; the change is reported
// at once through stateChanged(), the block and, when asked, the settings
// file, while the handle slides for 0.1 s.
class DDSwitchView : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool on READ isOn WRITE setOn)

public:
    using StateDidChangeBlock = std::function<void(DDSwitchView *, bool)>;

    explicit DDSwitchView(QWidget *parent = nullptr);
    ~DDSwitchView() override;

    bool isOn() const { return m_on; }
    // Mirrors a value into the switch: never reports.
    void setOn(bool on);
    void setOn(bool on, bool silent);
    void setOn(bool on, bool silent, bool animated);

    // The name under which the state is kept ("Switch_<identifier>"); the
    // object name when none was given.
    QString identifier() const;
    void setIdentifier(const QString &identifier) { m_identifier = identifier; }
    // The settings file that a persistent switch writes to; the app's own
    // unless told otherwise.
    QString settingsPath() const { return m_settingsPath; }
    void setSettingsPath(const QString &path) { m_settingsPath = path; }
    bool persistValue() const { return m_persistValue; }
    // Turning persistence on first takes the stored state, if there is one.
    void setPersistValue(bool persistValue);
    void loadFromDefaults();
    void saveStateToDefaults();

    void setStateDidChangeBlock(StateDidChangeBlock block) { m_stateDidChangeBlock = std::move(block); }

    // Takes the artwork again, for the appearance the switch is shown in.
    void reapplyLayer();

    // Where the background and the handle are drawn right now, in the
    // coordinates of DDSwitchGeometry.
    QRectF backgroundFrame() const;
    QRectF handleFrame() const;
    const DDSwitchGeometry &geometryOfParts() const { return m_geometry; }
    // The bounds of the switch inside the widget, which leaves room around
    // it for the handle's overhang and the focus ring.
    QRectF switchBounds() const;
    bool isAnimating() const;

    // "Switch View: On" or "Switch View: Off".
    QString accessibleTitle() const;
    // A press from assistive technology: toggles like a click, only when
    // enabled.
    void performPress();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    // A change the user made (never one made with setOn(bool)).
    void stateChanged(bool on);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void toggleByUser();
    void paintParts(QPainter &painter);
    void rebuildGeometry();
    void loadImages();
    void updateAccessibility();
    bool isDarkBackground() const;
    // Switch coordinates (y up) to widget coordinates (y down).
    QRectF toWidget(const QRectF &frame) const;

    bool m_on = true;
    bool m_persistValue = false;
    bool m_pressed = false;
    bool m_imagesDark = false;
    QString m_identifier;
    QString m_settingsPath;
    StateDidChangeBlock m_stateDidChangeBlock;

    QImage m_containerImage;
    QImage m_backgroundImage;
    QImage m_handleImage;
    QSizeF m_containerSize;
    QSizeF m_backgroundSize;
    QSizeF m_handleSize;
    DDSwitchGeometry m_geometry;

    // 0 off … 1 on; slides during the animation.
    double m_position = 1;
    QPointer<QVariantAnimation> m_animation;
};
