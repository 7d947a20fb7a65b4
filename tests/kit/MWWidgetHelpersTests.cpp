/*
 * Checks small widget helpers against Qt's own measurements: text sizes from font metrics or a
 * text document plus padding, colours built from degrees and percent, closing of painter paths,
 * and window geometry that grows about its top centre, either at once or through an animation. The
 * last two tests drive APModule's help toggle and paint APSectionHeaderView's band into an image
 * to probe its pixels.
 */
#include "APModule.h"
#include "APSectionHeaderView.h"
#include "MWHelpPopup.h"
#include "MWWidgetHelpers.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QTextDocument>
#include <cfloat>
#include <gtest/gtest.h>

#include "PollUntil.h"

TEST(MWWidgetHelpersTest, TextSizeIsTheUsedSizePlusPaddingRounded)
{
    QFont font;
    font.setPixelSize(13);
    const QString text = QStringLiteral("Battery health");
    // The expected size is a word-wrapped bounding box in a 500 px column of unlimited height,
    // plus 4 on each axis, rounded: a box 90.3 px wide gives 94.
    const QRectF used = QFontMetricsF(font).boundingRect(QRectF(0, 0, 500, FLT_MAX), Qt::TextWordWrap, text);
    const QSize size = mw_sizeWithWidth(text, 500, font, 4);
    EXPECT_EQ(size, QSize(qRound(used.width() + 4), qRound(used.height() + 4)));

    // A narrow width wraps onto more lines.
    const QSize wrapped = mw_sizeWithWidth(QStringLiteral("one two three four five"), 30, font, 0);
    EXPECT_GT(wrapped.height(), size.height());

    QTextDocument rich;
    rich.setPlainText(QStringLiteral("Your battery is low."));
    const QSizeF measured = mwn_sizeWithWidth(rich, 120.5f, font, 2.5);
    // The document variant keeps the requested width exactly; only the height follows the text,
    // and it must exceed the 2.5 padding.
    EXPECT_DOUBLE_EQ(measured.width(), 120.5);
    EXPECT_GT(measured.height(), 2.5);
    QFont big = font;
    big.setPixelSize(30);
    EXPECT_GT(mwn_sizeWithWidth(rich, 120.5f, big, 2.5).height(), measured.height());
}

TEST(MWWidgetHelpersTest, EasyHueTakesDegreesAndPercent)
{
    // Hue 180 of 360 degrees is 0.5 as a fraction, 50 percent saturation is 0.5 and 100 percent
    // value is 1.0; alpha defaults to fully opaque.
    const QColor color = mw_colorWithEasyHue(180, 50, 100);
    EXPECT_NEAR(color.hsvHueF(), 0.5, 1e-4);
    EXPECT_NEAR(color.hsvSaturationF(), 0.5, 1e-4);
    EXPECT_NEAR(color.valueF(), 1.0, 1e-4);
    EXPECT_EQ(color.alphaF(), 1.0f);
    EXPECT_NEAR(mw_colorWithEasyHue(0, 100, 100, 0.25).alphaF(), 0.25, 1e-4);
}

TEST(MWWidgetHelpersTest, PathConversionClosesAnOpenPath)
{
    // An empty path has nothing to close, so no result comes back.
    EXPECT_FALSE(mw_closedPath(QPainterPath()).has_value());

    QPainterPath open;
    open.moveTo(0, 0);
    open.lineTo(10, 0);
    open.lineTo(10, 10);
    open.cubicTo(5, 15, 0, 15, 0, 10);
    const auto closed = mw_closedPath(open);
    ASSERT_TRUE(closed.has_value());
    const auto last = closed->elementAt(closed->elementCount() - 1);
    EXPECT_EQ(QPointF(last), QPointF(0, 0)); // back at the start

    QPainterPath movesOnly;
    movesOnly.moveTo(3, 4);
    // A path made only of a move has no segment to close and comes back with its single element.
    EXPECT_EQ(mw_closedPath(movesOnly)->elementCount(), 1);
}

TEST(MWWidgetHelpersTest, ContentSizeKeepsTopEdgeAndCentre)
{
    const QRect current(100, 200, 300, 300);
    EXPECT_EQ(mw_contentGeometry(current, QSize(300, 340)), QRect(100, 200, 300, 340));
    // 20 px more width is split evenly, so x moves left by 10, from 100 to 90, while extra height
    // only extends downward and y stays 200.
    EXPECT_EQ(mw_contentGeometry(current, QSize(320, 300)), QRect(90, 200, 320, 300));

    QWidget window;
    window.setGeometry(current);
    EXPECT_EQ(mw_setContentSize(&window, QSize(320, 340), false), nullptr);
    EXPECT_EQ(window.geometry(), QRect(90, 200, 320, 340));
    // Animated, the change is not applied at once; polling for up to 10 s waits for the animation
    // to reach the original geometry.
    QPropertyAnimation *animation = mw_setContentSize(&window, QSize(300, 300), true);
    ASSERT_NE(animation, nullptr);
    POLL_EXPECT_EQ(window.geometry(), current, 10000);
}

TEST(APModuleTest, HelpOpensAndClosesFromTheSameControl)
{
    APModule module;
    QWidget window;
    auto *button = new QWidget(&window);
    button->setGeometry(10, 10, 20, 20);
    window.show();
    module.showHelp(button); // no popover: nothing happens

    auto *help = new MWHelpPopup(QStringLiteral("Help text"));
    module.setPopover(help);
    module.showHelp(button);
    EXPECT_TRUE(help->isVisible());
    EXPECT_GE(help->x(), button->mapToGlobal(QPoint(button->width(), 0)).x()); // right of the control
    // A second call with the same control closes what the first one opened.
    module.showHelp(button);
    EXPECT_FALSE(help->isVisible());
}

TEST(APSectionHeaderViewTest, PaintsOnlyTheBandWithHairlines)
{
    APSectionHeaderView header;
    // The 50 px tall transparent image leaves room below the band, so rows the band does not paint
    // keep alpha 0.
    QImage image(40, 50, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        header.drawBand(painter, QRectF(0, 0, 40, 50));
    }
    EXPECT_EQ(qAlpha(image.pixel(20, 40)), 0); // below the band
    EXPECT_EQ(qAlpha(image.pixel(20, 15)), 255); // inside the gradient
    EXPECT_LT(qRed(image.pixel(20, 0)), 250); // the top hairline is grey
    EXPECT_LT(qRed(image.pixel(20, 29)), qRed(image.pixel(20, 15)));
    EXPECT_GE(qRed(image.pixel(20, 2)), qRed(image.pixel(20, 27))); // lighter at the top
}
