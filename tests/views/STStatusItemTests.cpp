#include "MWNotificationCenter.h"
#include "PLStatusItemHost.h"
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

class LengthCounter
{
public:
    LengthCounter()
    {
        m_token = MWNotificationCenter::defaultNotificationCenter()->addObserver(
            STStatusItemLengthDidChangeNotification, nullptr, [this](const MWNotification &n) {
                ++count;
                object = n.object;
            });
    }
    ~LengthCounter() { MWNotificationCenter::defaultNotificationCenter()->removeObserver(m_token); }
    int count = 0;
    const void *object = nullptr;

private:
    MWNotificationCenter::Token m_token;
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
            EXPECT_GE(fit.squeeze, 0.5);
            EXPECT_LE(fit.squeeze, 1.0);
            EXPECT_LE(QFontMetricsF(fit.font).horizontalAdvance(fit.text) * fit.squeeze, size + 0.01);
        }
    }
    // Where it fits, the text keeps its shape and grows with the square.
    EXPECT_EQ(STStatusItem::panelBadge(QStringLiteral("5%"), font, 48).squeeze, 1.0);
    EXPECT_GT(STStatusItem::panelBadge(QStringLiteral("57%"), font, 48).font.pixelSize(),
        STStatusItem::panelBadge(QStringLiteral("57%"), font, 22).font.pixelSize());
}
