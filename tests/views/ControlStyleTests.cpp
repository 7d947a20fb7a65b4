#include "MWAppearancePalette.h"
#include "MWControlStyle.h"
#include "STContrast.h"

#include <QCheckBox>
#include <QImage>
#include <QSlider>
#include <gtest/gtest.h>

// Check boxes and sliders keep 3 : 1 against the window in both schemes,
// on and off, enabled and disabled: what the window system's style draws
// from the window colour alone would vanish on a dark window.
namespace {
// The strongest contrast any pixel of the picture has with the window:
// the edge that tells the control's shape.
double strongestContrast(const QImage &image, const QColor &window)
{
    double best = 1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            best = std::max(best, STContrast::ratio(QColor(image.pixel(x, y)), window));
    return best;
}

QImage render(QWidget &widget, const QColor &window)
{
    QImage image(widget.size(), QImage::Format_RGB32);
    image.fill(window);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}
} // namespace

TEST(ControlStyleTest, CheckBoxesAndSlidersReadOnLightAndDarkWindows)
{
    MWControlStyle style;
    for (bool dark : {false, true}) {
        const QPalette palette = mw_appearancePalette(dark);
        const QColor window = palette.color(QPalette::Window);
        for (bool enabled : {true, false}) {
            SCOPED_TRACE(std::string(dark ? "dark" : "light") + (enabled ? ", enabled" : ", disabled"));
            EXPECT_GE(STContrast::ratio(MWControlStyle::edgeColor(palette, enabled), window), 3.0);
            EXPECT_GE(STContrast::ratio(MWControlStyle::accentColor(palette, enabled), window), 3.0);

            for (bool checked : {false, true}) {
                QCheckBox box; // the indicator alone: no text to lend contrast
                box.setStyle(&style);
                box.setPalette(palette);
                box.setEnabled(enabled);
                box.setChecked(checked);
                box.resize(box.sizeHint());
                EXPECT_GE(strongestContrast(render(box, window), window), 3.0) << (checked ? "on" : "off");
            }
            QSlider slider(Qt::Horizontal);
            slider.setStyle(&style);
            slider.setPalette(palette);
            slider.setEnabled(enabled);
            slider.setRange(1, 99);
            slider.setValue(40);
            slider.setTickPosition(QSlider::TicksBelow);
            slider.resize(200, slider.sizeHint().height());
            EXPECT_GE(strongestContrast(render(slider, window), window), 3.0);
        }
    }
}

// A slider switched off with its check box no longer shows the accent: it
// must not look set.
TEST(ControlStyleTest, ADisabledSliderLosesItsAccent)
{
    MWControlStyle style;
    const QPalette palette = mw_appearancePalette(true);
    const QColor accent = MWControlStyle::accentColor(palette, true);
    const auto accentPixels = [&](bool enabled) {
        QSlider slider(Qt::Horizontal);
        slider.setStyle(&style);
        slider.setPalette(palette);
        slider.setEnabled(enabled);
        slider.setRange(1, 99);
        slider.setValue(80);
        slider.resize(200, slider.sizeHint().height());
        const QImage image = render(slider, palette.color(QPalette::Window));
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += QColor(image.pixel(x, y)) == accent ? 1 : 0;
        return n;
    };
    EXPECT_GT(accentPixels(true), 100);
    EXPECT_EQ(accentPixels(false), 0);
}
