/*
 * Runs a status item through its StatusNotifierItem and dbusmenu exports on a private bus and
 * checks what a panel sees there. The fixture starts a watcher process, opens a "panel" connection
 * for reading and calling, and hands a PLStatusItemPresenter on a second connection to an
 * STStatusItem that owns it. Each test then changes the item or its QMenu and polls properties,
 * counts change signals with ItemSignals or MenuSignals, or calls item and menu methods the way a
 * host would. The fixture runs once without and once with label support, and the free tests build
 * their own bus and watcher.
 */
#include "DesktopSession.h"
#include "PLAppearance.h"
#include "PLDBusTypes.h"
#include "PLStatusItemPresenter.h"
#include "PLStatusNotifierItem.h"
#include "STStatusItem.h"
#include "STStatusItemDelegate.h"
#include "TestTools.h"

#include <QDBusAbstractInterface>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

#include "PollUntil.h"

namespace {
// Interface name passed to getProperty and to item method calls; ItemSignals writes the same name
// literally.
const QString itemInterface = QStringLiteral("org.kde.StatusNotifierItem");

// The item's change signals as a panel receives them.
class ItemSignals : public QDBusAbstractInterface
{
    Q_OBJECT
public:
    // QDBusAbstractInterface subscribes to a bus signal when something connects to the Qt signal
    // of the same name, so the connections made here are what start delivery.
    ItemSignals(const QString &service, const QDBusConnection &bus)
        : QDBusAbstractInterface(service, QLatin1String(PLStatusNotifierItem::objectPath),
            "org.kde.StatusNotifierItem", bus, nullptr)
    {
        // Counts, not contents: the tests compare these counters before and after a change to
        // prove whether a signal was sent at all.
        connect(this, &ItemSignals::NewIcon, this, [this] { ++icons; });
        connect(this, &ItemSignals::NewToolTip, this, [this] { ++toolTips; });
    }
    int icons = 0;
    int toolTips = 0;

Q_SIGNALS:
    void NewIcon();
    void NewToolTip();
};
// Used both as the bus name and as the interface name of the watcher's properties.
const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString menuInterface = QStringLiteral("com.canonical.dbusmenu");

// The menu's change signals as a panel receives them.
class MenuSignals : public QDBusAbstractInterface
{
    Q_OBJECT
public:
    // Listens on the menu object path of the item's service, the path the item's "Menu" property
    // points to.
    MenuSignals(const QString &service, const QDBusConnection &bus)
        : QDBusAbstractInterface(
            service, QLatin1String(PLStatusNotifierItem::menuPath), "com.canonical.dbusmenu", bus, nullptr)
    {
        // Each ItemsPropertiesUpdated appends to both lists, so updates and removals always have
        // the same length and their last entries come from the same signal.
        connect(this, &MenuSignals::ItemsPropertiesUpdated, this,
            [this](const PLDBusMenuItemList &changed, const PLDBusMenuItemKeysList &gone) {
                updates << changed;
                removals << gone;
            });
        // Keeps only the revision; the parent id of the updated subtree is ignored.
        connect(this, &MenuSignals::LayoutUpdated, this, [this](uint revision, int) { layouts << revision; });
    }
    QList<PLDBusMenuItemList> updates;
    QList<PLDBusMenuItemKeysList> removals;
    QList<uint> layouts;

Q_SIGNALS:
    void ItemsPropertiesUpdated(
        const PLDBusMenuItemList &updatedProps, const PLDBusMenuItemKeysList &removedProps);
    void LayoutUpdated(uint revision, int parent);
};

// Counts menuIconWasClicked calls, which the tests compare with how many Activate calls they made.
class ClickRecorder : public STStatusItemDelegate
{
public:
    int clicks = 0;
    void menuIconWasClicked() override { ++clicks; }
    std::optional<bool> menuShouldShow() override { return true; }
};

// A status item shown through a real StatusNotifierItem on a private bus,
// with a stand-in watcher, as the panel of a desktop would see it.
class StatusNotifierItemTest : public ::testing::TestWithParam<bool>
{
protected:
    // The skip checks come first so a machine without dbus-daemon or the Python D-Bus bindings
    // skips instead of failing in startWatcher.
    void SetUp() override
    {
        AMPORA_SKIP_WITHOUT_TOOL(bus.isRunning(), "dbus-daemon");
        AMPORA_SKIP_WITHOUT_TOOL(watcherStandInAvailable(), "python3-dbus (for the watcher stand-in)");
        // GetParam() picks the watcher's label mode; BadgeIsShownExactlyOnce expects
        // presenter->showsLabels() to match it.
        watcher = startWatcher(bus, GetParam());
        ASSERT_TRUE(watcher);
        client = std::make_unique<QDBusConnection>(bus.connect(QStringLiteral("panel")));
        // The presenter moves into the item, which then owns it; the raw pointer stays valid only
        // as long as item lives.
        auto host = std::make_unique<PLStatusItemPresenter>(bus.connect(QStringLiteral("ampora")));
        presenter = host.get();
        item = std::make_unique<STStatusItem>(QStringLiteral("icon-statusitem"),
            QStringLiteral("icon-statusitem-highlight"), QStringLiteral("icon-statusitem"), std::move(host));
        // A fixed light-mode answer, so the icons drawn do not depend on the machine's theme.
        item->setDarkModeSource([] { return false; });
        item->setDelegate(&delegate);
        // Builds three entries in this order: Preferences, Quit and a trailing separator; the menu
        // tests index children 0, 1 and 2 by it.
        menu.addAction(QStringLiteral("&Preferences..."));
        quit = menu.addAction(QStringLiteral("&Quit Ampora"));
        menu.addSeparator();
        item->setContextMenu(&menu);
        ASSERT_NE(presenter->statusNotifierItem(), nullptr);
        // Read only after setContextMenu, when the presenter has created its StatusNotifierItem;
        // the ASSERT above stops the test if it has not.
        service = presenter->statusNotifierItem()->serviceName();
        ASSERT_TRUE(waitForRegistration());
    }

    // Asks the watcher over the panel connection which item services it holds, as a host would on
    // startup.
    QStringList registeredItems()
    {
        return getProperty(*client, watcherService, QStringLiteral("/StatusNotifierWatcher"), watcherService,
            QStringLiteral("RegisteredStatusNotifierItems"))
            .toStringList();
    }
    // Polls the watcher's list until the item's service appears or the limit of 10000 runs out.
    bool waitForRegistration()
    {
        return pollUntil([&] { return registeredItems().contains(service); }, 10000);
    }
    QVariant itemProperty(const QString &name)
    {
        return getProperty(
            *client, service, QLatin1String(PLStatusNotifierItem::objectPath), itemInterface, name);
    }
    // Calls a method of the item synchronously and returns the reply, so the tests can check its
    // type right after.
    QDBusMessage callItem(const QString &method, const QVariantList &arguments)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(
            service, QLatin1String(PLStatusNotifierItem::objectPath), itemInterface, method);
        call.setArguments(arguments);
        return callAndWait(*client, call);
    }
    // The property arrives as a QDBusArgument in a QVariant and is demarshalled into the image
    // list with qdbus_cast.
    PLDBusImageList iconPixmap()
    {
        return qdbus_cast<PLDBusImageList>(itemProperty(QStringLiteral("IconPixmap")).value<QDBusArgument>());
    }

    // Declared first, so it is destroyed after the watcher and connections that use it.
    PrivateBus bus;
    std::unique_ptr<SessionProcess> watcher;
    std::unique_ptr<QDBusConnection> client;
    PLStatusItemPresenter *presenter = nullptr;
    std::unique_ptr<STStatusItem> item;
    ClickRecorder delegate;
    QMenu menu;
    QAction *quit = nullptr;
    QString service;
};

// Counts strongly red opaque pixels: alpha and red above 200 and green below 80, blue not checked,
// so pure red (255,0,0,255) counts and orange (255,128,0) does not.
int redPixels(const PLDBusImage &icon)
{
    const QImage image = icon.toImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            n += (qAlpha(p) > 200 && qRed(p) > 200 && qGreen(p) < 80) ? 1 : 0;
        }
    return n;
}
} // namespace

TEST_P(StatusNotifierItemTest, BadgeIsShownExactlyOnce)
{
    // true runs the ShowsLabels instance, false the IconOnly one.
    const bool labels = GetParam();
    item->setBadge(QStringLiteral("57%"));
    item->setBadgeColor(QColor(255, 0, 0));
    item->setToolTip(QStringLiteral("Ampora"), QStringLiteral("57%, 02:05 remaining"));
    // With labels the badge text goes to the host as a label; without them the label stays empty
    // and the badge must be drawn into the icon.
    POLL_EXPECT_EQ(itemProperty(QStringLiteral("XAyatanaLabel")).toString(),
        labels ? QStringLiteral("57%") : QString(), 10000);
    EXPECT_EQ(presenter->showsLabels(), labels);
    // The guide "100%" is the widest text of the percent label, so a host can reserve room for it.
    EXPECT_EQ(itemProperty(QStringLiteral("XAyatanaLabelGuide")).toString(),
        labels ? QStringLiteral("100%") : QString());

    // Every size must be square and hold 4 bytes per pixel, the ARGB layout of IconPixmap.
    const PLDBusImageList icons = iconPixmap();
    ASSERT_FALSE(icons.isEmpty());
    for (const PLDBusImage &icon : icons) {
        EXPECT_EQ(icon.width, icon.height);
        EXPECT_EQ(icon.pixels.size(), icon.width * icon.height * 4);
    }
    // Without labels the red badge is in the picture; with them it is not.
    if (labels)
        EXPECT_EQ(redPixels(icons.last()), 0);
    else
        EXPECT_GT(redPixels(icons.last()), 20);

    // The tooltip property carries the title and text separately; both must match what setToolTip
    // received.
    const PLDBusToolTip tip
        = qdbus_cast<PLDBusToolTip>(itemProperty(QStringLiteral("ToolTip")).value<QDBusArgument>());
    EXPECT_EQ(tip.title, QStringLiteral("Ampora"));
    EXPECT_EQ(tip.text, QStringLiteral("57%, 02:05 remaining"));
    // The Menu property must point at the path where the dbusmenu export lives.
    EXPECT_EQ(itemProperty(QStringLiteral("Menu")).value<QDBusObjectPath>().path(),
        QLatin1String(PLStatusNotifierItem::menuPath));
}

TEST_P(StatusNotifierItemTest, NothingIsRepublishedWhenNothingShownChanged)
{
    // Created before the first show, so the first NewIcon and NewToolTip are counted.
    ItemSignals heard(service, *client);
    // Sets every input the picture and tooltip are built from; calling it again with the same
    // title changes nothing visible.
    auto show = [this](const QString &tipTitle) {
        item->setBadgeColor(Qt::black);
        item->setBadgeColorDark(Qt::white);
        item->setToolTip(tipTitle, QStringLiteral("Discharging"));
        item->setBatteryState(0.57, false, false);
        item->setBadge(QStringLiteral("57%"));
    };
    show(QStringLiteral("57% \u2014 2 h 22 min left"));
    // The first show publishes one icon and one tooltip, not one per setter.
    POLL_EXPECT_EQ(heard.icons, 1, 10000);
    POLL_EXPECT_EQ(heard.toolTips, 1, 10000);

    // Readings that leave the badge, the colours and the tooltip as they were.
    for (int i = 0; i < 10; ++i)
        show(QStringLiteral("57% \u2014 2 h 22 min left"));

    // A new remaining time: the tooltip alone. The item announces a new
    // icon before the tooltip it goes with, and the bus keeps the order:
    // once the second tooltip is heard, any icon or tooltip the readings
    // before it sent has been heard too.
    show(QStringLiteral("57% \u2014 2 h 21 min left"));
    // Only the title differs, so exactly one more NewToolTip and no NewIcon.
    POLL_EXPECT_EQ(heard.toolTips, 2, 10000);
    EXPECT_EQ(heard.icons, 1);
}

// A battery whose energy_now falls by a few mWh per reading: the charge
// moves in its decimals, the percent and the picture do not. Signals on one
// connection arrive in order, so a tooltip change sent after the steps
// shows that none of them sent anything before it.
TEST_P(StatusNotifierItemTest, ChargeStepsThatMoveNoPixelSendNothing)
{
    // Fractions of 72 Wh: 41.30 / 72 = 0.5736, shown as 57%, and 41.15 / 72 = 0.5715 still rounds
    // to 57.
    ItemSignals heard(service, *client);
    constexpr double energyFull = 72.0; // Wh
    auto show = [this](double energyNow, const QString &tip) {
        item->setToolTip(tip, QStringLiteral("Discharging"));
        item->setBatteryState(energyNow / energyFull, false, false);
        item->setBadge(QStringLiteral("%1%").arg(std::lround(100 * energyNow / energyFull)));
    };
    const QString tip = QStringLiteral("57% \u2014 2 h 22 min left");
    show(41.30, tip);
    POLL_EXPECT_EQ(heard.icons, 1, 10000);
    POLL_EXPECT_EQ(heard.toolTips, 1, 10000);
    // panelImagesDrawn counts drawings, so it also catches a redraw that produced the same pixels.
    const int drawn = item->panelImagesDrawn();

    // Each step lowers the fraction slightly, but all of them still round to 57%.
    for (const double energyNow : {41.29, 41.27, 41.24, 41.22, 41.19, 41.17})
        show(energyNow, tip);
    // Changing the title here gives the signal that, by bus order, proves the earlier steps sent
    // nothing.
    show(41.15, QStringLiteral("57% \u2014 2 h 21 min left"));
    POLL_EXPECT_EQ(heard.toolTips, 2, 10000);
    EXPECT_EQ(heard.icons, 1) << "no NewIcon for a picture that did not change";
    EXPECT_EQ(item->panelImagesDrawn(), drawn) << "nor a drawing";

    // A step that moves the fill: the icon alone.
    show(28.8, QStringLiteral("57% \u2014 2 h 21 min left"));
    // 28.8 / 72 = 0.40, badge 40%: a different fill and badge, hence a second NewIcon while the
    // tooltip text stays the same.
    POLL_EXPECT_EQ(heard.icons, 2, 10000);
    // Same charge, new title: the tooltip alone, the icon count stays 2.
    show(28.8, QStringLiteral("40% \u2014 1 h 40 min left"));
    POLL_EXPECT_EQ(heard.toolTips, 3, 10000);
    EXPECT_EQ(heard.icons, 2);

    const PLDBusToolTip shown
        = qdbus_cast<PLDBusToolTip>(itemProperty(QStringLiteral("ToolTip")).value<QDBusArgument>());
    EXPECT_EQ(shown.title, QStringLiteral("40% \u2014 1 h 40 min left"));
    // The tooltip's own pixmap stays empty, so a tooltip change does not carry an icon.
    EXPECT_TRUE(shown.iconPixmap.isEmpty()) << "the tooltip does not repeat the icon";
}

TEST_P(StatusNotifierItemTest, PanelClicksReachTheDelegateAndTheMenu)
{
    // Activate returns a reply only after the delegate has run, so clicks can be checked without
    // polling.
    EXPECT_EQ(callItem(QStringLiteral("Activate"), {640, 12}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(delegate.clicks, 1);
    const QRect frame = item->frame();
    // The frame is centred on the click point, with integer halves of its size.
    EXPECT_EQ(frame.x() + frame.width() / 2, 640);
    EXPECT_EQ(frame.y() + frame.height() / 2, 12);
    // A point off every panel strip (the middle of the screen, or one
    // relative to the host's own widget) still activates, at no known place.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The centre of the screen lies off any panel strip, so the item keeps no click point and the
    // presenter keeps an empty geometry.
    EXPECT_EQ(callItem(QStringLiteral("Activate"), {screen.center().x(), screen.center().y()}).type(),
        QDBusMessage::ReplyMessage);
    EXPECT_EQ(delegate.clicks, 2);
    EXPECT_EQ(item->lastClickPoint(), std::nullopt);
    EXPECT_TRUE(presenter->geometry().isNull());

    // ContextMenu opens the QMenu asynchronously; the item stays highlighted while it is visible.
    callItem(QStringLiteral("ContextMenu"), {100, 5});
    POLL_EXPECT_TRUE(menu.isVisible(), 10000);
    EXPECT_TRUE(item->isHighlighted());
    menu.hide();
    POLL_EXPECT_TRUE(!item->isHighlighted(), 10000);
}

// A panel (or anyone on the bus) may send any int: the point is held on the
// desktop before any rectangle is built from it.
TEST_P(StatusNotifierItemTest, ClickPointsBeyondTheDesktopAreHeldOnIt)
{
    // virtualGeometry covers all screens, the area every frame centre must fall into.
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    const struct
    {
        int x, y;
    } points[] = {{INT_MAX, INT_MAX}, {INT_MIN, INT_MIN}, {INT_MAX, INT_MIN}, {INT_MIN, INT_MAX}};
    for (const auto &p : points) {
        SCOPED_TRACE(QStringLiteral("%1, %2").arg(p.x).arg(p.y).toStdString());
        // Each point must still answer with a reply, however far off the desktop it lies.
        EXPECT_EQ(callItem(QStringLiteral("Activate"), {p.x, p.y}).type(), QDBusMessage::ReplyMessage);
        QRect frame = item->frame();
        EXPECT_TRUE(desktop.contains(frame.center())) << frame.x() << "," << frame.y();
        callItem(QStringLiteral("ContextMenu"), {p.x, p.y});
        POLL_EXPECT_TRUE(menu.isVisible(), 10000);
        frame = item->frame();
        EXPECT_TRUE(desktop.contains(frame.center())) << frame.x() << "," << frame.y();
        menu.hide();
        POLL_EXPECT_TRUE(!item->isHighlighted(), 10000);
    }
    // Four points, one Activate each; the ContextMenu calls do not reach menuIconWasClicked.
    EXPECT_EQ(delegate.clicks, 4);
}

TEST_P(StatusNotifierItemTest, MenuIsExportedOverDBusMenu)
{
    QDBusMessage getLayout
        = QDBusMessage::createMethodCall(service, QLatin1String(PLStatusNotifierItem::menuPath),
            QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("GetLayout"));
    // Parent 0 is the root, depth -1 asks for the whole tree, and the empty list asks for every
    // property.
    getLayout << 0 << -1 << QStringList();
    const QDBusMessage reply = callAndWait(*client, getLayout);
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    // Argument 0 of the reply is the layout revision, argument 1 the root item with its children.
    const PLDBusMenuLayoutItem root
        = qdbus_cast<PLDBusMenuLayoutItem>(reply.arguments().at(1).value<QDBusArgument>());
    ASSERT_EQ(root.children.size(), 3);
    // The Qt mnemonic marker & becomes the dbusmenu marker _.
    EXPECT_EQ(root.children.at(0).properties.value(QStringLiteral("label")).toString(),
        QStringLiteral("_Preferences..."));
    EXPECT_EQ(
        root.children.at(2).properties.value(QStringLiteral("type")).toString(), QStringLiteral("separator"));

    bool quitTriggered = false;
    QObject::connect(quit, &QAction::triggered, &menu, [&quitTriggered] { quitTriggered = true; });
    QDBusMessage click
        = QDBusMessage::createMethodCall(service, QLatin1String(PLStatusNotifierItem::menuPath),
            QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("Event"));
    // The dbusmenu Event arguments: item id, event name, a data variant and a timestamp, here 0.
    click << root.children.at(1).id << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(0))
          << 0u;
    callAndWait(*client, click);
    // The click reaches the QAction asynchronously, so the flag is polled.
    POLL_EXPECT_TRUE(quitTriggered, 10000);

    // The panel opening and closing the menu shows in the item's highlight.
    QDBusMessage opened
        = QDBusMessage::createMethodCall(service, QLatin1String(PLStatusNotifierItem::menuPath),
            QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("Event"));
    // Id 0 is the root; opened and closed on it track whether the host shows the menu.
    opened << 0 << QStringLiteral("opened") << QVariant::fromValue(QDBusVariant(0)) << 0u;
    callAndWait(*client, opened);
    EXPECT_TRUE(item->isHighlighted());
    // Copies the call and swaps in new arguments, reusing service, path and method.
    QDBusMessage closed = opened;
    closed.setArguments({0, QStringLiteral("closed"), QVariant::fromValue(QDBusVariant(0)), 0u});
    callAndWait(*client, closed);
    EXPECT_FALSE(item->isHighlighted());

    // A new item changes the layout's revision and is announced.
    const uint revision = reply.arguments().at(0).toUInt();
    menu.addAction(QStringLiteral("About"));
    POLL_EXPECT_TRUE(presenter->statusNotifierItem() != nullptr, 10000);
    getLayout.setArguments({0, -1, QStringList()});
    // Polled because the new action is exported asynchronously; the revision must grow beyond the
    // old one.
    POLL_EXPECT_TRUE(callAndWait(*client, getLayout).arguments().value(0).toUInt() > revision, 10000);
}

// Keeps the revisions above the given one, in the order heard.
static QList<uint> newerThan(const QList<uint> &revisions, uint revision)
{
    QList<uint> newer;
    for (uint r : revisions)
        if (r > revision)
            newer << r;
    return newer;
}

// Hosts such as GNOME's AppIndicator extension read the item properties once
// and then only follow ItemsPropertiesUpdated: every change must come with its
// new value, and only added or removed items move the layout's revision.
TEST_P(StatusNotifierItemTest, ChangedItemsAreAnnouncedWithTheirNewValues)
{
    // Index 0 is Preferences, the first action SetUp added.
    QAction *preferences = menu.actions().at(0);
    preferences->setEnabled(false); // as while the welcome shows
    // Created after the disable, so its announcement is not recorded and the first case starts
    // from a known state.
    MenuSignals heard(service, *client);
    QDBusMessage getLayout = QDBusMessage::createMethodCall(
        service, QLatin1String(PLStatusNotifierItem::menuPath), menuInterface, QStringLiteral("GetLayout"));
    getLayout << 0 << -1 << QStringList();
    const QDBusMessage layout = callAndWait(*client, getLayout);
    ASSERT_EQ(layout.type(), QDBusMessage::ReplyMessage) << layout.errorMessage().toStdString();
    const uint revision = layout.arguments().at(0).toUInt();
    const PLDBusMenuLayoutItem root
        = qdbus_cast<PLDBusMenuLayoutItem>(layout.arguments().at(1).value<QDBusArgument>());
    ASSERT_EQ(root.children.size(), 3);
    const int preferencesId = root.children.at(0).id;
    QDBusMessage groupProperties = QDBusMessage::createMethodCall(service,
        QLatin1String(PLStatusNotifierItem::menuPath), menuInterface, QStringLiteral("GetGroupProperties"));
    // Asks for every property of the Preferences item alone, to check that the disabled state is
    // readable before any signal.
    groupProperties << QVariant::fromValue(QList<int> {preferencesId}) << QStringList();
    const QDBusMessage read = callAndWait(*client, groupProperties);
    ASSERT_EQ(read.type(), QDBusMessage::ReplyMessage) << read.errorMessage().toStdString();
    const auto items = qdbus_cast<PLDBusMenuItemList>(read.arguments().at(0).value<QDBusArgument>());
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.at(0).properties.value(QStringLiteral("enabled")), QVariant(false));

    struct Case
    {
        const char *name;
        std::function<void()> change;
        QVariantMap expected;
        QStringList expectedRemoved;
    };
    // Each case is one change, the properties expected in the next ItemsPropertiesUpdated, and the
    // keys expected as removed.
    const Case cases[] = {
        {"enabled", [&] { preferences->setEnabled(true); }, {{QStringLiteral("enabled"), true}}, {}},
        {"label", [&] { preferences->setText(QStringLiteral("&Settings_")); },
            {{QStringLiteral("label"), QStringLiteral("_Settings__")}}, {}},
        // A hidden action cannot be triggered: Qt disables it too.
        {"visible", [&] { preferences->setVisible(false); },
            {{QStringLiteral("visible"), false}, {QStringLiteral("enabled"), false}}, {}},
        {"checkable and checked, in one update",
            [&] {
                // Two changes in a row, expected in one update: toggle-type checkmark and
                // toggle-state 1.
                preferences->setCheckable(true);
                preferences->setChecked(true);
            },
            {{QStringLiteral("toggle-type"), QStringLiteral("checkmark")},
                {QStringLiteral("toggle-state"), 1}},
            {}},
        {"toggle-state", [&] { preferences->setChecked(false); }, {{QStringLiteral("toggle-state"), 0}}, {}},
        {"no longer checkable", [&] { preferences->setCheckable(false); }, {},
            {QStringLiteral("toggle-state"), QStringLiteral("toggle-type")}},
    };
    // The cases depend on each other's state, so their order matters: checked is cleared before
    // checkable is.
    for (const Case &c : cases) {
        const qsizetype before = heard.updates.size();
        c.change();
        // Exactly one new update per change; more would show duplicate announcements.
        ASSERT_EVENTUALLY_EQ(heard.updates.size(), before + 1, 10000);
        const PLDBusMenuItemList changed = heard.updates.last();
        const PLDBusMenuItemKeysList gone = heard.removals.last();
        // An empty expected map means the update lists no changed item at all, only removed keys.
        if (c.expected.isEmpty()) {
            EXPECT_TRUE(changed.isEmpty()) << c.name;
        } else {
            ASSERT_EQ(changed.size(), 1) << c.name;
            EXPECT_EQ(changed.at(0).id, preferencesId) << c.name;
            EXPECT_EQ(changed.at(0).properties, c.expected) << c.name;
        }
        if (c.expectedRemoved.isEmpty()) {
            EXPECT_TRUE(gone.isEmpty()) << c.name;
        } else {
            ASSERT_EQ(gone.size(), 1) << c.name;
            // Sorted because the removed keys may come in any order; the expected list is already
            // sorted, toggle-state before toggle-type.
            QStringList removed = gone.at(0).properties;
            removed.sort();
            EXPECT_EQ(removed, c.expectedRemoved) << c.name;
        }
    }
    // Changed properties leave the layout and its revision alone.
    EXPECT_TRUE(newerThan(heard.layouts, revision).isEmpty()) << heard.layouts.size();
    // GetLayout still returns the revision read before the changes.
    EXPECT_EQ(callAndWait(*client, getLayout).arguments().value(0).toUInt(), revision);

    // An added item moves the revision once, and GetLayout answers with it.
    menu.addAction(QStringLiteral("About"));
    // Two actions added back to back must coalesce into a single LayoutUpdated.
    menu.addAction(QStringLiteral("Help"));
    ASSERT_EVENTUALLY_EQ(newerThan(heard.layouts, revision).size(), 1, 10000);
    const QDBusMessage again = callAndWait(*client, getLayout);
    // The revision announced in LayoutUpdated is the one GetLayout now returns.
    EXPECT_EQ(again.arguments().value(0).toUInt(), newerThan(heard.layouts, revision).at(0));
    // Three entries from SetUp plus the two new actions give five children.
    EXPECT_EQ(
        qdbus_cast<PLDBusMenuLayoutItem>(again.arguments().at(1).value<QDBusArgument>()).children.size(), 5);
}

// Panels built on libdbusmenu send clicks and menu openings in groups.
TEST_P(StatusNotifierItemTest, GroupedEventsReachTheMenu)
{
    QDBusMessage getLayout
        = QDBusMessage::createMethodCall(service, QLatin1String(PLStatusNotifierItem::menuPath),
            QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("GetLayout"));
    getLayout << 0 << -1 << QStringList();
    const QDBusMessage layout = callAndWait(*client, getLayout);
    ASSERT_EQ(layout.type(), QDBusMessage::ReplyMessage) << layout.errorMessage().toStdString();
    const PLDBusMenuLayoutItem root
        = qdbus_cast<PLDBusMenuLayoutItem>(layout.arguments().at(1).value<QDBusArgument>());
    ASSERT_EQ(root.children.size(), 3);
    // Index 1 is Quit; 9999 is an id the menu does not have.
    const int quitId = root.children.at(1).id;
    const int noSuchItem = 9999;
    bool quitTriggered = false;
    QObject::connect(quit, &QAction::triggered, &menu, [&quitTriggered] { quitTriggered = true; });

    struct Case
    {
        const char *name;
        QString method;
        QVariantList arguments;
        QList<int> expectedErrors;
    };
    // One event for a real item and one for the missing id: the real click must still go through.
    const PLDBusMenuEventList clicks {{quitId, QStringLiteral("clicked"), QDBusVariant(0), 0u},
        {noSuchItem, QStringLiteral("clicked"), QDBusVariant(0), 0u}};
    // Each group call must reply normally and list only the unknown id as an error.
    const Case cases[] = {
        {"EventGroup", QStringLiteral("EventGroup"), {QVariant::fromValue(clicks)}, {noSuchItem}},
        {"AboutToShowGroup", QStringLiteral("AboutToShowGroup"),
            {QVariant::fromValue(QList<int> {0, noSuchItem})}, {noSuchItem}},
    };
    for (const Case &c : cases) {
        QDBusMessage call
            = QDBusMessage::createMethodCall(service, QLatin1String(PLStatusNotifierItem::menuPath),
                QStringLiteral("com.canonical.dbusmenu"), c.method);
        call.setArguments(c.arguments);
        const QDBusMessage reply = callAndWait(*client, call);
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage)
            << c.name << ": " << reply.errorMessage().toStdString();
        // The id errors are the only or the second output.
        const QVariant errors = reply.arguments().constLast();
        EXPECT_EQ(qdbus_cast<QList<int>>(errors), c.expectedErrors) << c.name;
    }
    // The Quit click inside the group triggers the action even though its group held an error.
    POLL_EXPECT_TRUE(quitTriggered, 10000);
}

namespace {
// Converts each 8-bit channel to linear light and weights it, giving 0 for black and 1 for white.
double luminance(QRgb c)
{
    auto linear = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(c)) + 0.7152 * linear(qGreen(c)) + 0.0722 * linear(qBlue(c));
}
// A ratio of luminances with 0.05 added to both, from 1 for equal values to 1.05 / 0.05 = 21 for
// black against white.
double contrast(double a, double b)
{
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}
// Takes the vector by value, so nth_element reorders a copy; with an even count it returns the
// upper middle, index 2 of 4. Empty input gives 0.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(values.size() / 2), values.end());
    return values[values.size() / 2];
}

// How well a panel icon reads on a bar of luminance `bar`: its silhouette's
// edge (the opaque pixels next to transparency) and the ink inside it. The
// shape reads when the ink stands 3 : 1 off the edge around it, and the
// edge or the ink stands 3 : 1 off the bar.
struct Legibility
{
    // 1 means no contrast, the value kept when no ink is found.
    double inkOnEdge = 1;
    double onBar = 1;
    int inkPixels = 0;
};
// Splits the opaque pixels, alpha 230 or more, into edge and inner ones, then treats inner pixels
// that differ by 1.5 : 1 from the median edge as ink.
Legibility legibility(const QImage &icon, double bar)
{
    const QImage image = icon.convertToFormat(QImage::Format_ARGB32);
    auto alpha = [&](int x, int y) {
        // Pixels outside the image count as transparent, so opaque pixels on the image border are
        // edge pixels.
        return x < 0 || y < 0 || x >= image.width() || y >= image.height() ? 0 : qAlpha(image.pixel(x, y));
    };
    std::vector<double> edge;
    std::vector<QPoint> inner;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (alpha(x, y) < 230)
                continue;
            // A pixel is edge when any of its eight neighbours has alpha below 128; its own alpha
            // is already at least 230.
            bool atEdge = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    atEdge = atEdge || alpha(x + dx, y + dy) < 128;
            if (atEdge)
                edge.push_back(luminance(image.pixel(x, y)));
            else
                inner.push_back(QPoint(x, y));
        }
    Legibility l;
    const double edgeLuminance = median(edge);
    std::vector<double> ink;
    for (const QPoint &p : inner)
        if (const double lum = luminance(image.pixel(p)); contrast(lum, edgeLuminance) >= 1.5)
            ink.push_back(lum);
    l.inkPixels = int(ink.size());
    const double inkLuminance = median(ink);
    // Example: a black outline of luminance 0 around white ink of luminance 1 gives 1.05 / 0.05 =
    // 21.
    l.inkOnEdge = ink.empty() ? 1 : contrast(inkLuminance, edgeLuminance);
    // The better of edge and ink decides, since either one can set the shape apart from the bar.
    l.onBar = std::max(contrast(edgeLuminance, bar), ink.empty() ? 1 : contrast(inkLuminance, bar));
    return l;
}
} // namespace

// A host that does not tell its bar's colour (waybar, a themed panel): the
// icon must read on a black bar and on a white one.
TEST_P(StatusNotifierItemTest, IconReadsOnBlackAndWhiteWhereTheBarsColourIsUnknown)
{
    // The watcher here reports no bar colour, the case this test is about.
    ASSERT_EQ(presenter->panelIsDark(), std::nullopt) << "the stand-in watcher tells no colour";
    ItemSignals heard(service, *client);
    // An empty dark-mode source replaces the fixture's fixed light answer.
    item->setDarkModeSource({});
    item->setBadge(QStringLiteral("57%"));
    item->setBatteryState(0.57, false, false);
    ASSERT_EVENTUALLY_TRUE(heard.icons > 0, 10000);
    // Every size the host may pick; with labels the text is the host's own.
    const PLDBusImageList icons = iconPixmap();
    ASSERT_FALSE(icons.isEmpty());
    for (const PLDBusImage &each : icons)
        for (const double bar : {0.0, 1.0}) {
            const Legibility l = legibility(each.toImage(), bar);
            EXPECT_GE(l.inkOnEdge, 3.0) << each.width << " px, bar luminance " << bar;
            EXPECT_GE(l.onBar, 3.0) << each.width << " px, bar luminance " << bar;
        }
}

TEST_P(StatusNotifierItemTest, RegistersAgainWhenTheWatcherRestarts)
{
    // Killing the watcher drops its bus name, which the presenter has to notice.
    watcher->kill();
    watcher.reset();
    POLL_EXPECT_TRUE(presenter->usesTrayIcon(), 10000); // no watcher: the tray stands in
    // The same label mode as the first watcher, so only the restart differs.
    watcher = startWatcher(bus, GetParam());
    ASSERT_TRUE(watcher);
    EXPECT_TRUE(waitForRegistration());
    POLL_EXPECT_TRUE(!presenter->usesTrayIcon(), 10000);
}

namespace {
// Share of a picture's visible pixels that are light.
double lightShare(const QImage &image)
{
    // Pixels with alpha below 128 are left out; a light pixel has a grey value above 160. With no
    // visible pixel the share is 0.
    int visible = 0, light = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAlpha(p) < 128)
                continue;
            ++visible;
            light += qGray(p) > 160 ? 1 : 0;
        }
    return visible ? double(light) / visible : 0.0;
}
} // namespace

// GNOME Shell's top bar is dark in light mode too: the glyph must be the
// light one there, while Plasma's panel follows its style and colour scheme
// (Breeze, light, where nothing is set).
TEST(StatusNotifierItemPanelTone, GnomeShellGetsTheLightGlyphWhateverTheScheme)
{
    PrivateBus bus;
    AMPORA_SKIP_WITHOUT_TOOL(bus.isRunning(), "dbus-daemon");
    AMPORA_SKIP_WITHOUT_TOOL(watcherStandInAvailable(), "python3-dbus (for the watcher stand-in)");
    // Each round starts its own watcher under the panel name and separate connections, so the two
    // rounds share nothing but the bus.
    for (const QString &panel : {QStringLiteral("gnome-shell"), QStringLiteral("plasmashell")}) {
        SCOPED_TRACE(panel.toStdString());
        auto watcher = startWatcherNamed(bus, panel);
        ASSERT_TRUE(watcher);
        auto host = std::make_unique<PLStatusItemPresenter>(bus.connect(QStringLiteral("ampora-") + panel));
        PLStatusItemPresenter *presenter = host.get();
        PLAppearance appearance(bus.connect(QStringLiteral("appearance-") + panel));
        STStatusItem item(QStringLiteral("icon-statusitem"), QStringLiteral("icon-statusitem-highlight"),
            QStringLiteral("icon-statusitem"), std::move(host), &appearance);
        // The appearance on this bus reports light mode, so any light glyph comes from the panel
        // and not the desktop setting.
        ASSERT_FALSE(appearance.isDarkMode()) << "the test desktop is light";
        const bool gnome = panel == QLatin1String("gnome-shell");
        // Only the gnome-shell watcher makes the presenter treat the panel as dark and show
        // labels.
        ASSERT_EVENTUALLY_TRUE(
            presenter->panelIsDark() == std::optional<bool>(gnome) && presenter->showsLabels() == gnome,
            10000);
        item.setBadge(QStringLiteral("57%"));
        // Polled because the first picture is drawn and published asynchronously.
        ASSERT_EVENTUALLY_TRUE(!presenter->statusNotifierItem()->iconPixmap().isEmpty(), 10000);
        // The last size is checked, the same one the badge test reads.
        const QImage icon = presenter->statusNotifierItem()->iconPixmap().last().toImage();
        if (gnome)
            EXPECT_GT(lightShare(icon), 0.8);
        else
            EXPECT_LT(lightShare(icon), 0.5);
        // Killed before the next round so its watcher does not stay registered.
        watcher->kill();
    }
}

// A watcher that nothing displays (kded under a plain window manager) must
// not swallow the item: the tray shows it until a host registers.
TEST(StatusNotifierItemHosts, AWatcherWithoutAHostLeavesTheItemToTheTray)
{
    PrivateBus bus;
    AMPORA_SKIP_WITHOUT_TOOL(bus.isRunning(), "dbus-daemon");
    AMPORA_SKIP_WITHOUT_TOOL(watcherStandInAvailable(), "python3-dbus (for the watcher stand-in)");
    // --no-host starts a watcher that has no host registered.
    auto watcher = startWatcher(bus, false, {QStringLiteral("--no-host")});
    ASSERT_TRUE(watcher);
    PLStatusItemPresenter presenter(bus.connect(QStringLiteral("ampora")));
    // With a watcher but no host, the presenter keeps the tray icon.
    ASSERT_EVENTUALLY_TRUE(presenter.usesTrayIcon(), 10000);

    QDBusConnection panel = bus.connect(QStringLiteral("panel"));
    QDBusMessage registerHost = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
        QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("RegisterStatusNotifierHost"));
    // Registering a host on the watcher is what lets the presenter leave the tray.
    registerHost << QStringLiteral("org.kde.StatusNotifierHost-1");
    ASSERT_EQ(callAndWait(panel, registerHost).type(), QDBusMessage::ReplyMessage);
    ASSERT_EVENTUALLY_TRUE(!presenter.usesTrayIcon(), 10000);
}

// Runs every fixture test twice: false as IconOnly, true as ShowsLabels.
INSTANTIATE_TEST_SUITE_P(Panels, StatusNotifierItemTest, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool> &labels) {
        return labels.param ? std::string("ShowsLabels") : std::string("IconOnly");
    });

#include "PLStatusNotifierItemTests.moc"
