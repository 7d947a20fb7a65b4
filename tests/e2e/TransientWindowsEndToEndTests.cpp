#include "AtspiBus.h"
#include "FakePowerSupply.h"
#include "FakeSettingsPortal.h"
#include "PanelSession.h"
#include "TestTools.h"
#include "XGrabProbe.h"

#include <QDir>
#include <QImage>
#include <QSettings>
#include <cmath>
#include <csignal>
#include <gtest/gtest.h>
#include <optional>

#include "PollUntil.h"

// The real Ampora program's windows where they could trap, lose or hide
// from the user: the help boxes give the pointer and the keyboard back
// however they are closed and stay on the screen at its right edge; the
// floating window survives being dragged; on a small screen the window
// fits and its history button stays in reach.
namespace {
constexpr int kWindowWidth = 340;
constexpr int kHelpWidth = 260;
constexpr int kTimeoutMs = 20000;

QString appPath()
{
    return qEnvironmentVariable("AMPORA_APP");
}

// Where two pictures differ inside `area`, or a null rectangle.
QRect difference(const QImage &a, const QImage &b, const QRect &area)
{
    return differenceIn(a, b, area);
}

// Ampora in the session: its windows as the X server sees them.
class Ampora
{
public:
    Ampora(const PanelSession &session, const QString &powerSupply, const QStringList &environment = {})
        : m_session(session)
        , m_process(appPath(), {},
              session.environment() << QStringLiteral("AMPORA_POWER_SUPPLY_DIR=") + powerSupply
                                    << QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1") << environment)
    {
        for (const QString &variable : environment)
            if (variable.startsWith(QLatin1String("QT_SCALE_FACTOR=")))
                m_scale = variable.section(QLatin1Char('='), 1).toDouble();
    }
    // A width in Qt's pixels as the X server sees it.
    int devicePixels(int logical) const { return int(std::lround(logical * m_scale)); }

    // The mapped windows of the program that are this wide.
    QList<QRect> windows(int width) const
    {
        QList<QRect> frames;
        const QString found = m_session.xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
            QStringLiteral("--pid"), QString::number(m_process.process().processId())});
        for (const QString &id : found.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QRect frame = m_session.windowGeometry(id);
            if (frame.width() == width)
                frames << frame;
        }
        return frames;
    }
    std::optional<QRect> mainWindow() const
    {
        const QList<QRect> frames = windows(devicePixels(kWindowWidth));
        return frames.isEmpty() ? std::nullopt : std::optional<QRect>(frames.constFirst());
    }
    std::optional<QRect> helpBox() const
    {
        const QList<QRect> frames = windows(devicePixels(kHelpWidth));
        return frames.isEmpty() ? std::nullopt : std::optional<QRect>(frames.constFirst());
    }
    bool hasWindowNamed(const QString &title) const
    {
        const QString found = m_session.xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
            QStringLiteral("--pid"), QString::number(m_process.process().processId()),
            QStringLiteral("--name"), QStringLiteral("^") + title + QStringLiteral("$")});
        return !found.isEmpty();
    }

    void click(const QPoint &at, int button = 1) const
    {
        m_session.xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
            QStringLiteral("click"), QString::number(button)});
    }
    void key(const QString &name) const { m_session.xdotool({QStringLiteral("key"), name}); }
    // The program takes no events until it resumes, as a busy one: what
    // comes meanwhile it reads all at once.
    void pause() const { ::kill(pid_t(m_process.process().processId()), SIGSTOP); }
    void resume() const { ::kill(pid_t(m_process.process().processId()), SIGCONT); }

private:
    const PanelSession &m_session;
    mutable SessionProcess m_process;
    double m_scale = 1;
};

class TransientWindowsEndToEnd : public ::testing::Test
{
protected:
    void start(PanelHost host, const QSize &screen, const std::function<void(QSettings &)> &settings,
        const QStringList &environment = {}, bool awayFromTheCorner = false, std::optional<uint> scheme = {})
    {
        const QString panel
            = host == PanelHost::TrayerLight ? QStringLiteral("trayer") : QStringLiteral("xfce4-panel");
        for (const QString &tool :
            {panel, QStringLiteral("openbox"), QStringLiteral("Xvfb"), QStringLiteral("xdotool")}) {
            AMPORA_SKIP_WITHOUT_TOOL(TestTools::installed(tool), tool.toStdString());
        }
        ASSERT_TRUE(QFileInfo(appPath()).isExecutable());
        session = std::make_unique<PanelSession>(host, PanelEdge::Top, screen, awayFromTheCorner);
        ASSERT_TRUE(session->isRunning());
        if (scheme)
            portal = std::make_unique<FakeSettingsPortal>(session->bus(), *scheme);
        // The panel drawn and still, before Ampora starts.
        empty = session->waitForPanel();
        ASSERT_FALSE(empty.isNull()) << "the panel never drew: " << session->panelReport().toStdString();
        {
            QSettings written(
                session->configHome() + QStringLiteral("/Ampora/Ampora.conf"), QSettings::IniFormat);
            written.setValue(QStringLiteral("WelcomeWindowShown"), true);
            written.setValue(QStringLiteral("kUserDefaultsHideAtStartup"), true);
            settings(written);
        }
        power.addLaptop();
        app = std::make_unique<Ampora>(*session, power.root(), environment);
    }

    // Waits for the panel to show Ampora's icon and hold still; its frame.
    QRect waitForIcon() { return session->waitForIcon(empty); }

    // Opens the main window from the icon unless it is shown; its frame.
    std::optional<QRect> showMainWindow(const QRect &icon)
    {
        if (!app->mainWindow())
            app->click(icon.center());
        std::optional<QRect> frame;
        pollUntil([&] { return (frame = app->mainWindow()).has_value(); }, kTimeoutMs);
        return frame;
    }

    QRect available() const
    {
        return QRect(QPoint(0, 0), session->screenSize()).adjusted(0, PanelSession::panelHeight, 0, 0);
    }
    QRect screen() const { return QRect(QPoint(0, 0), session->screenSize()); }

    std::unique_ptr<PanelSession> session;
    std::unique_ptr<FakeSettingsPortal> portal;
    FakePowerSupply power;
    std::unique_ptr<Ampora> app;
    QImage empty;
};
} // namespace

// Each "?" of the main window docked at the screen's right edge: the box
// lies inside the screen, and holds the pointer and the keyboard while it
// is open; a click outside it, Esc and a second press of its button each
// close it and give both back, so that another program can take them.
TEST_F(TransientWindowsEndToEnd, HelpBoxesGiveThePointerAndKeyboardBackHoweverTheyClose)
{
    AMPORA_SKIP_WITHOUT_TOOL(TestTools::installed(QStringLiteral("xfce4-panel")), "xfce4-panel");
    start(PanelHost::XfceLight, QSize(1024, 768), [](QSettings &) {});
    const QRect icon = waitForIcon();
    ASSERT_TRUE(icon.isValid()) << "no icon on the panel";
    ASSERT_TRUE(showMainWindow(icon).has_value());
    AtspiBus tree(session->busAddress());
    ASSERT_TRUE(tree.isConnected());
    XGrabProbe otherProgram(session->display());
    ASSERT_TRUE(otherProgram.isConnected());

    enum class Way { ClickOutside, Escape, ButtonAgain };
    const std::pair<Way, const char *> ways[] = {
        {Way::ClickOutside, "a click outside"}, {Way::Escape, "Esc"}, {Way::ButtonAgain, "its button again"}};
    for (const char *name : {"About Health", "About Time Remaining", "About Details"}) {
        for (const auto &[way, how] : ways) {
            const std::optional<QRect> frame = showMainWindow(icon);
            ASSERT_TRUE(frame.has_value()) << name << ", before " << how;
            std::optional<QRect> button;
            ASSERT_TRUE(pollUntil(
                [&] {
                    return (button = tree.extentsOf(QStringLiteral("Ampora"), QLatin1String(name)))
                        .has_value();
                },
                kTimeoutMs))
                << name;
            ASSERT_TRUE(frame->contains(*button)) << name;

            app->click(button->center());
            std::optional<QRect> box;
            ASSERT_TRUE(pollUntil([&] { return (box = app->helpBox()).has_value(); }, kTimeoutMs))
                << name << ", before " << how;
            EXPECT_TRUE(available().contains(*box)) << name << ": box at " << box->x() << "," << box->y()
                                                    << " " << box->width() << "x" << box->height();
            EXPECT_FALSE(box->intersects(*button)) << name;
            EXPECT_FALSE(otherProgram.canGrabPointer()) << name << ": the open box holds the pointer";

            switch (way) {
            case Way::ClickOutside:
                app->click(QPoint(80, session->screenSize().height() - 80));
                break;
            case Way::Escape:
                app->key(QStringLiteral("Escape"));
                break;
            case Way::ButtonAgain:
                app->click(button->center());
                break;
            }
            EXPECT_TRUE(pollUntil([&] { return !app->helpBox() && otherProgram.canGrabBoth(); }, kTimeoutMs))
                << name << ": still held after " << how;
            if (way == Way::Escape) {
                EXPECT_TRUE(app->mainWindow().has_value()) << "Esc closes the box only";
            }
            if (way == Way::ButtonAgain) {
                // The second press closed it and did not open it again:
                // nothing came up once the screen settled.
                ASSERT_FALSE(session->waitForStill(screen()).isNull()) << name;
                EXPECT_FALSE(app->helpBox().has_value()) << name;
            }
        }
    }
}

// The floating window dragged by its toolbar, as the window manager moves
// it: the point pressed stays under the pointer, also when the program is
// too busy to take the press before the pointer has gone on (it then reads
// the press and all the motion at once); the window stays on the screen
// where it was dropped, and its place is remembered.
TEST_F(TransientWindowsEndToEnd, AFloatingWindowDraggedByItsToolbarStaysWhereItWasDropped)
{
    start(PanelHost::TrayerLight, QSize(1024, 768), [](QSettings &settings) {
        settings.setValue(QStringLiteral("IsDocked"), false);
        settings.setValue(QStringLiteral("UndockedFrame"), QStringLiteral("200,200"));
        settings.setValue(QStringLiteral("kUserDefaultsHideAtStartup"), false);
    });
    std::optional<QRect> frame;
    ASSERT_TRUE(pollUntil(
        [&] { return (frame = app->mainWindow()) && frame->topLeft() == QPoint(200, 200); }, kTimeoutMs));

    struct Drag
    {
        const char *how;
        bool busy;
        QPoint dropped;
    };
    for (const Drag &drag : {Drag {"a drag", false, QPoint(400, 200)},
             Drag {"a drag the program took late", true, QPoint(600, 200)}}) {
        // The toolbar's middle, beside the title, away from its buttons.
        const QPoint grab = frame->topLeft() + QPoint(120, 26);
        const QPoint end = grab + (drag.dropped - frame->topLeft());
        session->movePointer(grab);
        if (drag.busy)
            app->pause();
        session->xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
        for (int step = 1; step <= 10; ++step)
            session->movePointer(grab + (end - grab) * step / 10);
        if (drag.busy)
            app->resume();
        // The window manager takes the move over a moment after the press
        // and follows the pointer from then on; motion that came before
        // moves nothing, so the pointer wiggles at the end until the window
        // has followed it.
        pollUntil(
            [&] {
                session->movePointer(end + QPoint(1, 0));
                session->movePointer(end);
                frame = app->mainWindow();
                return frame && frame->topLeft() == drag.dropped;
            },
            kTimeoutMs);
        session->xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});

        EXPECT_TRUE(pollUntil(
            [&] { return (frame = app->mainWindow()) && frame->topLeft() == drag.dropped; }, kTimeoutMs))
            << drag.how << ": at " << (frame ? frame->x() : -1) << "," << (frame ? frame->y() : -1);
        // Still there once the screen has settled: nothing hid it once the
        // move was over.
        ASSERT_FALSE(session->waitForStill(screen(), 1000).isNull()) << drag.how;
        frame = app->mainWindow();
        ASSERT_TRUE(frame.has_value()) << drag.how << ": the window vanished after the drag";
        EXPECT_EQ(frame->topLeft(), drag.dropped) << drag.how;
        const QString place = QStringLiteral("%1,%2").arg(drag.dropped.x()).arg(drag.dropped.y());
        EXPECT_TRUE(pollUntil(
            [&] {
                return QSettings(session->configHome() + QStringLiteral("/Ampora/Ampora.conf"),
                           QSettings::IniFormat)
                           .value(QStringLiteral("UndockedFrame"))
                           .toString()
                    == place;
            },
            kTimeoutMs))
            << drag.how << ": not saved as " << place.toStdString();
    }
}

// A 1280 × 720 screen: the docked window ends on the screen and its
// history button can be pressed.
TEST_F(TransientWindowsEndToEnd, OnASmallScreenTheWindowFitsAndItsHistoryButtonWorks)
{
    start(PanelHost::XfceLight, QSize(1280, 720), [](QSettings &) {});
    const QRect icon = waitForIcon();
    ASSERT_TRUE(icon.isValid()) << "no icon on the panel";
    const std::optional<QRect> frame = showMainWindow(icon);
    ASSERT_TRUE(frame.has_value());
    EXPECT_GE(frame->top(), PanelSession::panelHeight);
    EXPECT_LE(frame->bottom(), 719);

    AtspiBus tree(session->busAddress());
    ASSERT_TRUE(tree.isConnected());
    std::optional<QRect> button;
    ASSERT_TRUE(pollUntil(
        [&] {
            return (button = tree.extentsOf(QStringLiteral("Ampora"), QStringLiteral("Show Power History")))
                .has_value();
        },
        kTimeoutMs));
    EXPECT_TRUE(frame->contains(*button)) << button->y() << " in " << frame->y() << "+" << frame->height();
    app->click(button->center());
    EXPECT_TRUE(pollUntil([&] { return app->hasWindowNamed(QStringLiteral("Power History")); }, kTimeoutMs));
    session->grab().save(QDir::current().filePath(QStringLiteral("TransientWindows-1280x720.png")));
}

// Shown at launch on a StatusNotifierItem host, which tells where the icon
// is only when it is clicked: the window docks at the panel's tray end
// without an arrow, and moves under the icon, arrow and all, at the click.
TEST_F(TransientWindowsEndToEnd, AtLaunchOnAnSniHostTheWindowWaitsAtThePanelsTrayEnd)
{
    start(PanelHost::XfceLight, QSize(1024, 768),
        [](QSettings &settings) { settings.setValue(QStringLiteral("kUserDefaultsHideAtStartup"), false); });
    std::optional<QRect> frame;
    ASSERT_TRUE(pollUntil([&] { return (frame = app->mainWindow()).has_value(); }, kTimeoutMs));
    // At the panel's edge and its right end, where the tray sits.
    EXPECT_TRUE(pollUntil(
        [&] {
            frame = app->mainWindow();
            // The panel's edge, give or take its border.
            return frame && std::abs(frame->top() - PanelSession::panelHeight) <= 1 && frame->right() == 1023;
        },
        kTimeoutMs))
        << "at " << frame->x() << "," << frame->y() << " " << frame->width() << "x" << frame->height();

    const QRect icon = waitForIcon();
    ASSERT_TRUE(icon.isValid()) << "no icon on the panel";
    // A click tells the host's point: the window stays shown (a click on the
    // icon of a shown, active window would hide it, so the first click may
    // do that; the second brings it back at the icon).
    app->click(icon.center());
    if (!pollUntil([&] { return !app->mainWindow().has_value(); }, 2000))
        app->click(icon.center());
    ASSERT_TRUE(showMainWindow(icon).has_value());
    frame = app->mainWindow();
    EXPECT_NEAR(frame->top(), PanelSession::panelHeight, 1);
    EXPECT_LE(frame->left(), icon.center().x());
    EXPECT_GE(frame->right(), icon.center().x());
}

namespace {
struct ScreenCase
{
    const char *name;
    QSize screen; // device pixels
    const char *scale; // QT_SCALE_FACTOR
    bool dark;
};

class TransientWindowsOnScreens : public TransientWindowsEndToEnd,
                                  public ::testing::WithParamInterface<ScreenCase>
{
};

// The tip of the window's arrow: the middle of what the window changed on
// its row nearest the panel (no compositor runs: around the arrow the
// desktop shows through).
std::optional<int> arrowTipX(const QImage &without, const QImage &with, const QRect &window)
{
    for (int y = window.top(); y <= window.bottom(); ++y) {
        int first = -1;
        int last = -1;
        for (int x = window.left(); x <= window.right(); ++x) {
            if (without.pixel(x, y) != with.pixel(x, y)) {
                first = first < 0 ? x : first;
                last = x;
            }
        }
        if (first >= 0)
            return (first + last) / 2;
    }
    return std::nullopt;
}
} // namespace

// On a 1280 × 720 screen and at 150 %, light and dark: the docked window
// ends on the screen, its arrow points at the icon (the panel reports the
// click in device pixels), and a help box opens inside the screen.
// AMPORA_DOCS_DIR=docs renews the screenshots kept in the repository.
TEST_P(TransientWindowsOnScreens, TheDockedWindowFitsAndPointsAtTheIcon)
{
    const ScreenCase &c = GetParam();
    start(
        c.dark ? PanelHost::XfceDark : PanelHost::XfceLight, c.screen, [](QSettings &) {},
        {QStringLiteral("QT_SCALE_FACTOR=") + QLatin1String(c.scale)}, true, c.dark ? 1u : 2u);
    const QRect icon = waitForIcon();
    ASSERT_TRUE(icon.isValid()) << "no icon on the panel";
    const std::optional<QRect> frame = showMainWindow(icon);
    ASSERT_TRUE(frame.has_value());
    EXPECT_GE(frame->top(), PanelSession::panelHeight - 1) << c.name;
    EXPECT_LE(frame->bottom(), c.screen.height() - 1) << c.name;

    // Drawn and still at its top, where the arrow is.
    QImage shot;
    const QRect top(frame->topLeft(), QSize(frame->width(), 40));
    ASSERT_TRUE(pollUntil(
        [&] {
            shot = session->waitForStill(top, 300);
            return !shot.isNull() && !difference(empty, shot, top).isNull();
        },
        kTimeoutMs));
    const std::optional<int> tip = arrowTipX(empty, shot, *frame);
    ASSERT_TRUE(tip.has_value()) << c.name;
    EXPECT_LE(std::abs(*tip - icon.center().x()), 4)
        << c.name << ": tip at " << *tip << ", icon at " << icon.left() << "+" << icon.width();

    AtspiBus tree(session->busAddress());
    ASSERT_TRUE(tree.isConnected());
    std::optional<QRect> button;
    ASSERT_TRUE(pollUntil(
        [&] {
            return (button = tree.extentsOf(QStringLiteral("Ampora"), QStringLiteral("About Health")))
                .has_value();
        },
        kTimeoutMs));
    // Qt's accessibility bridge reports logical pixels, whatever the scale.
    app->click(QPoint(app->devicePixels(button->center().x()), app->devicePixels(button->center().y())));
    std::optional<QRect> box;
    ASSERT_TRUE(pollUntil([&] { return (box = app->helpBox()).has_value(); }, kTimeoutMs));
    shot = session->waitForStill(*box, 300);
    ASSERT_FALSE(shot.isNull()) << c.name;
    EXPECT_TRUE(QRect(QPoint(0, PanelSession::panelHeight), c.screen).contains(*box)) << c.name;

    const QString docs = qEnvironmentVariable("AMPORA_DOCS_DIR");
    const QRect keep
        = (frame->united(*box)).adjusted(-16, -PanelSession::panelHeight - 4, 16, 16) & shot.rect();
    shot.copy(keep).save(docs.isEmpty()
            ? QDir::current().filePath(QStringLiteral("TransientWindows-%1.png").arg(QLatin1String(c.name)))
            : QDir(docs).filePath(QStringLiteral("main-window-%1.png").arg(QLatin1String(c.name))));
    app->key(QStringLiteral("Escape"));
}

INSTANTIATE_TEST_SUITE_P(Screens, TransientWindowsOnScreens,
    ::testing::Values(ScreenCase {"720-light", QSize(1280, 720), "1", false},
        ScreenCase {"720-dark", QSize(1280, 720), "1", true},
        ScreenCase {"150-light", QSize(1920, 1080), "1.5", false},
        ScreenCase {"150-dark", QSize(1920, 1080), "1.5", true}),
    [](const ::testing::TestParamInfo<ScreenCase> &param) {
        QString name = QString::fromLatin1(param.param.name);
        name.remove(QLatin1Char('-'));
        return name.toStdString();
    });
