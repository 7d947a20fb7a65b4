#include "MWNotificationCenter.h"
#include "PLSharedInstance.h"
#include "PLStatusItemHost.h"
#include "STContrast.h"
#include "STStatusItem.h"
#include "STStatusItemDelegate.h"

#include <QFontMetricsF>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include "PollUntil.h"

namespace {
// Stands in for the panel: records what the item hands it.
class RecordingHost : public PLStatusItemHost
{
public:
    bool labels = false;
    PLStatusItemContent content;
    int contentUpdates = 0;
    QMenu *menu = nullptr;
    bool showsLabels() const override { return labels; }
    QList<int> iconSizes() const override { return {22, 48}; }
    void setContent(const PLStatusItemContent &c) override
    {
        content = c;
        ++contentUpdates;
    }
    void setMenu(QMenu *m) override { menu = m; }
    void popUpMenu(QMenu *, const QPoint &) override { ++popUps; }
    QRect geometry() const override { return reported; }
    QRect reported;
    int popUps = 0;
};

class ClickDelegate : public STStatusItemDelegate
{
public:
    int clicks = 0;
    std::optional<bool> answer;
    void menuIconWasClicked() override { ++clicks; }
    std::optional<bool> menuShouldShow() override { return answer; }
};

std::unique_ptr<STStatusItem> makeItem(std::unique_ptr<PLStatusItemHost> host = nullptr)
{
    auto item = std::make_unique<STStatusItem>(QStringLiteral("icon-statusitem"),
        QStringLiteral("icon-statusitem-highlight"), QStringLiteral("icon-statusitem"), std::move(host));
    item->setDarkModeSource([] { return false; });
    return item;
}

// Publishes a centre as the app's, as the app delegate does, and counts
// what the item posts on it.
class LengthCounter
{
public:
    LengthCounter()
    {
        m_center.addObserver(
            STStatusItemLengthDidChangeNotification, nullptr, [this](const MWNotification &n) {
                ++count;
                object = n.object;
            });
    }
    int count = 0;
    const void *object = nullptr;

private:
    MWNotificationCenter m_center;
    PLSharedInstance<MWNotificationCenter> m_published {&m_center};
};
} // namespace

TEST(STStatusItemTest, EmptyBadgeGivesTheMinimumWidthWithTheIconCentred)
{
    LengthCounter lengths;
    auto item = makeItem();
    EXPECT_EQ(lengths.count, 1); // the first length is always announced
    EXPECT_EQ(lengths.object, item.get());
    EXPECT_EQ(item->length(), 24);
    EXPECT_EQ(item->size(), QSize(24, STStatusItem::thickness));
    EXPECT_EQ(item->image().size(), QSize(18, 18));
    EXPECT_EQ(item->imageDrawingRect(), QRect(3, 2, 18, 18));
    EXPECT_TRUE(item->badgeDrawingRect().isNull());

    item->setBadge(QString());
    item->setBadge(QStringLiteral(""));
    EXPECT_EQ(lengths.count, 1);
}

TEST(STStatusItemTest, BadgeSitsRightOfTheIconAndSetsTheLength)
{
    auto item = makeItem();
    LengthCounter lengths;
    QFont font;
    font.setPixelSize(12);
    item->setBadgeFont(font);
    item->setBadge(QStringLiteral("57%"));

    const QSizeF text = QFontMetricsF(font).size(Qt::TextSingleLine, QStringLiteral("57%"));
    const QRect badge = item->badgeDrawingRect();
    EXPECT_EQ(item->imageDrawingRect().x(), 3);
    EXPECT_EQ(badge.x(), 18 + 6);
    EXPECT_EQ(badge.y(), int(std::ceil(STStatusItem::thickness * 0.5 - text.height() * 0.5)) + 1);
    EXPECT_EQ(badge.width(), int(std::ceil(24 + text.width())) - 24);
    EXPECT_EQ(item->length(), std::max(24, badge.x() + badge.width() + 6));
    EXPECT_EQ(lengths.count, 1);

    item->setBadge(QStringLiteral("57%"));
    EXPECT_EQ(lengths.count, 1); // the same text again: no notification
    item->setBadge(QStringLiteral("Calculating..."));
    EXPECT_EQ(lengths.count, 2);
    EXPECT_GT(item->length(), badge.x() + badge.width() + 6);

    // Without an icon the badge starts at 6.
    item->setShowIcon(false);
    EXPECT_TRUE(item->imageDrawingRect().isNull());
    EXPECT_EQ(item->badgeDrawingRect().x(), 6);
}

TEST(STStatusItemTest, ClicksFollowTheModifiersAndTheDelegate)
{
    auto host = std::make_unique<RecordingHost>();
    RecordingHost *panel = host.get();
    auto item = makeItem(std::move(host));
    QMenu menu;
    item->setContextMenu(&menu);
    EXPECT_EQ(panel->menu, &menu);

    // No delegate: a secondary click does nothing.
    item->mouseDown(Qt::ControlModifier);
    EXPECT_FALSE(item->isHighlighted());
    EXPECT_EQ(panel->popUps, 0);

    ClickDelegate delegate;
    item->setDelegate(&delegate);
    item->mouseDown(Qt::ControlModifier); // the delegate does not answer menuShouldShow
    EXPECT_EQ(panel->popUps, 0);
    EXPECT_EQ(delegate.clicks, 0);

    delegate.answer = true;
    item->mouseDown(Qt::ControlModifier);
    EXPECT_EQ(panel->popUps, 1);
    EXPECT_TRUE(item->isHighlighted());
    Q_EMIT menu.aboutToHide(); // the menu closed
    EXPECT_FALSE(item->isHighlighted());

    item->mouseDown(Qt::ControlModifier | Qt::ShiftModifier); // a primary click
    EXPECT_EQ(delegate.clicks, 1);
    EXPECT_TRUE(item->isHighlighted());
    item->mouseUp();
    EXPECT_FALSE(item->isHighlighted());

    // The panel's own clicks take the same road.
    Q_EMIT panel->activated(QPoint(500, 10));
    EXPECT_EQ(delegate.clicks, 2);
    EXPECT_EQ(item->frame().x() + item->frame().width() / 2, 500);
    Q_EMIT panel->contextMenuRequested(QPoint(500, 10));
    EXPECT_EQ(panel->popUps, 2);

    delegate.answer = false;
    item->rightMouseDown();
    EXPECT_EQ(panel->popUps, 2);
}

TEST(STStatusItemTest, ActiveAndDarkChooseIconAndBadgeColour)
{
    auto item = makeItem();
    bool dark = false;
    item->setDarkModeSource([&dark] { return dark; });
    item->setBadgeColorDark(Qt::white);
    ClickDelegate delegate;
    item->setDelegate(&delegate);

    EXPECT_EQ(item->iconImage(), item->image());
    EXPECT_EQ(item->currentBadgeColor(), QColor(Qt::black));
    dark = true;
    EXPECT_EQ(item->iconImage(), item->activeImage());
    EXPECT_EQ(item->currentBadgeColor(), QColor(Qt::white));

    item->setBadgeColor(Qt::red);
    dark = false;
    item->setActive(true);
    EXPECT_EQ(item->iconImage(), item->activeImage());
    EXPECT_EQ(item->currentBadgeColor(), QColor(Qt::white)); // white while active, whatever the colour
    item->mouseDown(Qt::NoModifier);
    EXPECT_EQ(delegate.clicks, 1);
    EXPECT_FALSE(item->isHighlighted());
}

namespace {
int countPixels(const QImage &image, const std::function<bool(QRgb)> &test, const QRect &area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += test(image.pixel(x, y)) ? 1 : 0;
    return n;
}
} // namespace

TEST(STStatusItemTest, PanelGetsTheBadgeExactlyOnce)
{
    auto host = std::make_unique<RecordingHost>();
    RecordingHost *panel = host.get();
    auto item = makeItem(std::move(host));
    item->setBadge(QStringLiteral("57%"));
    item->setBadgeColor(QColor(255, 0, 0));
    item->setToolTip(QStringLiteral("Ampora"), QStringLiteral("57%, 02:05 remaining"));
    POLL_EXPECT_EQ(panel->contentUpdates, 1, 10000); // several changes reach the panel as one

    // A panel without labels: no label, the badge drawn in red under the icon.
    EXPECT_TRUE(panel->content.label.isEmpty());
    ASSERT_EQ(panel->content.icons.size(), 2);
    const QImage drawn = panel->content.icons.at(1);
    EXPECT_EQ(drawn.size(), QSize(48, 48));
    auto red = [](QRgb p) { return qAlpha(p) > 200 && qRed(p) > 200 && qGreen(p) < 60; };
    EXPECT_GT(countPixels(drawn, red, QRect(0, 24, 48, 24)), 30);
    EXPECT_EQ(countPixels(drawn, red, QRect(0, 0, 48, 16)), 0);
    EXPECT_EQ(panel->content.toolTipText, QStringLiteral("57%, 02:05 remaining"));

    // A panel that shows labels: the text goes there, the icon stays clean.
    panel->labels = true;
    Q_EMIT panel->presentationChanged();
    POLL_EXPECT_EQ(panel->contentUpdates, 2, 10000);
    EXPECT_EQ(panel->content.label, QStringLiteral("57%"));
    EXPECT_EQ(panel->content.labelGuide, QStringLiteral("100%"));
    EXPECT_EQ(countPixels(panel->content.icons.at(1), red, QRect(0, 0, 48, 48)), 0);

    // No badge: only the icon, on either kind of panel.
    item->setBadge(QString());
    POLL_EXPECT_EQ(panel->contentUpdates, 3, 10000);
    EXPECT_TRUE(panel->content.label.isEmpty());
}

TEST(STStatusItemDeathTest, MissingImageStopsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(STStatusItem(QStringLiteral("no-such-image"), QStringLiteral("icon-statusitem-highlight"),
                     QStringLiteral("icon-statusitem"), nullptr),
        "_image != nil");
    EXPECT_DEATH(STStatusItem(QStringLiteral("icon-statusitem"), QStringLiteral("no-such-image"),
                     QStringLiteral("icon-statusitem"), nullptr),
        "_activeImage != nil");
}

TEST(STStatusItemTest, BadgeDrawnIntoTheIconKeepsEveryDigitAtEveryPanelSize)
{
    QFont font;
    font.setPointSizeF(12);
    struct Case
    {
        const char *badge;
        bool whole; // false: may lose its end in the smallest squares
    };
    const Case cases[] = {{"5%", true}, {"57%", true}, {"100%", true}, {"02:05", true}, {"100:00", true},
        {"\u221E", true}, {"Calculating...", false}};
    for (const Case &c : cases) {
        const QString badge = QString::fromUtf8(c.badge);
        for (int size : {16, 18, 22, 24, 32, 48}) {
            SCOPED_TRACE(std::string(c.badge) + " at " + std::to_string(size) + " px");
            const STStatusItem::PanelBadge fit = STStatusItem::panelBadge(badge, font, size);
            if (c.whole)
                EXPECT_EQ(fit.text, badge);
            else
                EXPECT_TRUE(badge.startsWith(fit.text.chopped(1)) || fit.text == badge);
            EXPECT_GE(fit.font.pixelSize(), 6);
            EXPECT_GE(fit.squeeze, c.whole ? 0.6 : 0.5) << "squeezed past legibility";
            EXPECT_LE(fit.squeeze, 1.0);
            EXPECT_LE(QFontMetricsF(fit.font).horizontalAdvance(fit.text) * fit.squeeze, size + 0.01);
        }
    }
    // Where it fits, the text keeps its shape and grows with the square.
    EXPECT_EQ(STStatusItem::panelBadge(QStringLiteral("5%"), font, 48).squeeze, 1.0);
    EXPECT_GT(STStatusItem::panelBadge(QStringLiteral("57%"), font, 48).font.pixelSize(),
        STStatusItem::panelBadge(QStringLiteral("57%"), font, 22).font.pixelSize());
}

namespace {
// Ink pixels along the glyph's middle row, in an image drawn without a badge.
int inkAcrossTheMiddle(const QImage &image)
{
    const int y = image.height() / 2;
    int n = 0;
    for (int x = 0; x < image.width(); ++x) {
        const QRgb p = image.pixel(x, y);
        n += (qAlpha(p) > 200 && qGray(p) < 80) ? 1 : 0;
    }
    return n;
}
} // namespace

TEST(STStatusItemTest, GlyphFillFollowsTheChargeAtEveryPanelSize)
{
    auto item = makeItem();
    for (int size : {16, 22, 24, 32, 48}) {
        SCOPED_TRACE(std::to_string(size) + " px");
        auto fillAt = [&](double level) {
            item->setBatteryState(level, false, false);
            return inkAcrossTheMiddle(item->panelImage(size, false));
        };
        const int empty = fillAt(0);
        const int full = fillAt(1) - empty;
        ASSERT_GT(full, 8);
        EXPECT_GE(fillAt(0.01) - empty, 1) << "one percent still shows";
        EXPECT_NEAR(fillAt(0.57) - empty, 0.57 * full, 1.0);
        EXPECT_NEAR(fillAt(0.05) - empty, std::max(1.0, 0.05 * full), 1.0);
    }
}

// A word that would be a few pixels high in the panel square gives way to
// the charge, or to an ellipsis when no charge is known; figures never do.
TEST(STStatusItemTest, AWordTooSmallToReadInTheIconGivesWayToAShortForm)
{
    QFont font;
    font.setPointSizeF(12);
    const QString calculating = QStringLiteral("Calculating...");
    for (int size : {16, 22, 24, 26, 32, 48}) {
        SCOPED_TRACE(std::to_string(size) + " px");
        EXPECT_EQ(STStatusItem::iconBadgeText(calculating, 0.57, font, size), QStringLiteral("57%"));
        EXPECT_EQ(STStatusItem::iconBadgeText(calculating, std::nullopt, font, size), QString(QChar(0x2026)));
        for (const char *figure : {"57%", "02:05", "100:00", "\u221E"}) {
            const QString text = QString::fromUtf8(figure);
            EXPECT_EQ(STStatusItem::iconBadgeText(text, 0.57, font, size), text);
        }
    }
    // Where a square is large enough, the word stays.
    EXPECT_EQ(STStatusItem::iconBadgeText(QStringLiteral("Full"), 1.0, font, 48), QStringLiteral("Full"));
}

// Without a battery the icon is an empty battery struck through: neither
// the full battery of the app's icon nor an empty one that reads as 0 %.
TEST(STStatusItemTest, WithoutABatteryTheGlyphIsEmptyAndStruck)
{
    auto item = makeItem();
    auto ink = [](QRgb p) { return qAlpha(p) > 200 && qGray(p) < 80; };
    for (int size : {16, 24, 48}) {
        SCOPED_TRACE(std::to_string(size) + " px");
        const QRect all(0, 0, size, size);
        item->setBatteryState(1.0, false, false);
        const int full = countPixels(item->panelImage(size, false), ink, all);
        item->setBatteryState(0.0, false, false);
        const QImage empty = item->panelImage(size, false);
        item->setBatteryState(std::nullopt, false, false);
        const QImage none = item->panelImage(size, false);
        EXPECT_NE(none, empty);
        EXPECT_GT(countPixels(none, ink, all), countPixels(empty, ink, all)) << "the stroke";
        EXPECT_LT(countPixels(none, ink, all), full) << "not a full battery";
    }
}

TEST(STStatusItemTest, GlyphTurnsRedWhenLowAndCarriesABoltWhileCharging)
{
    auto item = makeItem();
    auto red = [](QRgb p) { return qAlpha(p) > 200 && qRed(p) > 150 && qGreen(p) < 80; };
    const QRect all(0, 0, 48, 48);

    item->setBatteryState(0.05, false, true);
    EXPECT_GT(countPixels(item->panelImage(48, false), red, all), 40);
    item->setBatteryState(0.05, false, false);
    EXPECT_EQ(countPixels(item->panelImage(48, false), red, all), 0);

    // Across a full battery the bolt is cut out in the panel's light colour.
    auto light = [](QRgb p) { return qAlpha(p) > 200 && qGray(p) > 200; };
    item->setBatteryState(1.0, false, false);
    const int plain = countPixels(item->panelImage(48, false), light, all);
    item->setBatteryState(1.0, true, false);
    EXPECT_GT(countPixels(item->panelImage(48, false), light, all), plain + 10);
}

TEST(STStatusItemTest, PanelColoursReadOnLightAndDarkPanels)
{
    auto item = makeItem();
    bool dark = false;
    item->setDarkModeSource([&dark] { return dark; });
    struct Case
    {
        QColor light;
        QColor darkColor;
    };
    // As the application sets them: black and white, or red in both.
    const Case cases[]
        = {{Qt::black, Qt::white}, {QColor(235, 38, 36), QColor(235, 38, 36)}, {Qt::black, QColor()}};
    for (const Case &c : cases) {
        item->setBadgeColor(c.light);
        item->setBadgeColorDark(c.darkColor);
        for (bool isDark : {false, true}) {
            dark = isDark;
            SCOPED_TRACE(c.light.name().toStdString() + (isDark ? " on a dark panel" : " on a light panel"));
            // The darkest light panel and the lightest dark one among the stock themes.
            const QColor panel = isDark ? QColor(0x51, 0x50, 0x48) : QColor(0xc0, 0xc0, 0xc0);
            EXPECT_GE(STContrast::ratio(item->panelBadgeColor(), panel), 3.0);
            EXPECT_GE(STContrast::ratio(item->panelInk(), panel), 3.0);
        }
    }
    // Red stays red.
    item->setBadgeColor(QColor(235, 38, 36));
    item->setBadgeColorDark(QColor(235, 38, 36));
    for (bool isDark : {false, true}) {
        dark = isDark;
        const QColor shown = item->panelBadgeColor();
        EXPECT_GT(shown.red(), shown.green() + 60);
        EXPECT_GT(shown.red(), shown.blue() + 60);
    }
    // While the window is open the widget's badge is white, but the panel
    // draws no highlight behind its image.
    dark = false;
    item->setActive(true);
    EXPECT_GE(STContrast::ratio(item->panelBadgeColor(), QColor(0xc0, 0xc0, 0xc0)), 3.0);
}

TEST(STStatusItemTest, UnchangedContentIsNeitherDrawnNorPushedAgain)
{
    auto host = std::make_unique<RecordingHost>();
    RecordingHost *panel = host.get();
    auto item = makeItem(std::move(host));
    bool dark = false;
    item->setDarkModeSource([&dark] { return dark; });
    auto show = [&](const QString &badge, const QString &tip) {
        item->setBadgeColor(Qt::black);
        item->setBadgeColorDark(Qt::white);
        item->setToolTip(tip, QStringLiteral("Discharging"));
        item->setBatteryState(0.57, false, false);
        item->setBadge(badge);
    };
    show(QStringLiteral("57%"), QStringLiteral("57% \u2014 2 h 22 min left"));
    POLL_EXPECT_EQ(panel->contentUpdates, 1, 10000);
    const int drawn = item->panelImagesDrawn();
    EXPECT_EQ(drawn, 2);

    // The same reading again, as a jittering current brings it.
    for (int i = 0; i < 5; ++i) {
        show(QStringLiteral("57%"), QStringLiteral("57% \u2014 2 h 22 min left"));
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(panel->contentUpdates, 1);
    EXPECT_EQ(item->panelImagesDrawn(), drawn);

    // Only the tooltip moved: pushed, not drawn.
    show(QStringLiteral("57%"), QStringLiteral("57% \u2014 2 h 21 min left"));
    POLL_EXPECT_EQ(panel->contentUpdates, 2, 10000);
    EXPECT_EQ(item->panelImagesDrawn(), drawn);

    // Dark and back: the light images come from the cache.
    dark = true;
    item->update();
    item->setBadge(QStringLiteral("56%"));
    POLL_EXPECT_EQ(panel->contentUpdates, 3, 10000);
    dark = false;
    item->setBadge(QStringLiteral("57%"));
    POLL_EXPECT_EQ(panel->contentUpdates, 4, 10000);
    EXPECT_EQ(item->panelImagesDrawn(), drawn + 2);
}

TEST(STStatusItemTest, AnotherBadgeFontIsMeasuredAndDrawnAfresh)
{
    // The badge's measurements are kept between refreshes that set the same
    // text: a new font must still move the length and redraw the icons.
    auto host = std::make_unique<RecordingHost>();
    RecordingHost *panel = host.get();
    auto item = makeItem(std::move(host));
    QFont font;
    font.setPixelSize(12);
    item->setBadgeFont(font);
    item->setBatteryState(0.57, false, false);
    item->setBadge(QStringLiteral("57%"));
    POLL_EXPECT_EQ(panel->contentUpdates, 1, 10000);
    const int length = item->length();
    const int drawn = item->panelImagesDrawn();

    QFont larger = font;
    larger.setPixelSize(24);
    item->setBadgeFont(larger);
    item->setBadge(QStringLiteral("57%"));
    const QSizeF text = QFontMetricsF(larger).size(Qt::TextSingleLine, QStringLiteral("57%"));
    EXPECT_EQ(item->badgeDrawingRect().width(), int(std::ceil(24 + text.width())) - 24);
    EXPECT_GT(item->length(), length);
    POLL_EXPECT_EQ(panel->contentUpdates, 2, 10000);
    EXPECT_EQ(item->panelImagesDrawn(), drawn + 2);
}

TEST(STContrastTest, NudgesAColourUntilItReads)
{
    struct Case
    {
        QColor color;
        QColor background;
    };
    const Case cases[] = {{Qt::black, QColor(0x30, 0x30, 0x30)}, {Qt::white, QColor(0xdd, 0xdd, 0xdd)},
        {QColor(235, 38, 36), QColor(0x48, 0x48, 0x48)}, {QColor(235, 38, 36), QColor(0xc8, 0xc8, 0xc8)},
        {QColor(0x30, 0x30, 0x30), QColor(0x40, 0x40, 0x40)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.color.name().toStdString() + " on " + c.background.name().toStdString());
        const QColor nudged = STContrast::legibleOn(c.color, c.background, 4.5);
        EXPECT_GE(STContrast::ratio(nudged, c.background), 4.5);
    }
    // A colour that reads already is left alone.
    EXPECT_EQ(STContrast::legibleOn(Qt::black, Qt::white, 4.5), QColor(Qt::black));
    EXPECT_NEAR(STContrast::ratio(Qt::black, Qt::white), 21.0, 0.01);
}
