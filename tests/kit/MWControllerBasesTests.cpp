/*
 * Exercises the controller bases end to end. A view controller builds its view only when view() is
 * first called, either from a generated layout named after its own class or in code when there is
 * none, and then runs mw_viewDidLoad once. A window controller likewise yields a QMainWindow from
 * its layout, or a plain top-level window. MWView passes key events it does not handle to its
 * controller before its parent widget, and paints its background from colour, alpha, border, image
 * and shadow settings. The helper classes count loads or record keys, so each test can check order
 * and counts after driving only the public calls.
 */
#include "MWView.h"
#include "MWViewController.h"
#include "MWWindowController.h"
#include "ui_MWTestPage.h"
#include "ui_MWTestWindow.h"

#include <QKeyEvent>
#include <QMainWindow>
#include <QPainter>
#include <gtest/gtest.h>

namespace {
// Page with a layout of the same name. It counts runs of the load hook and captures the title
// label's text at that moment, which shows the layout is applied before the hook.
class MWTestPage : public MWViewController
{
public:
    using Layout = Ui::MWTestPage;
    Layout ui;
    int loads = 0;
    QString titleAtLoad;
    void mw_viewDidLoad() override
    {
        ++loads;
        // Needs the layout's widgets to exist already. The test compares this text with the value
        // the layout gives the label.
        titleAtLoad = ui.titleLabel->text();
    }
};

// Has no generated layout, so its view can only come from the code path.
class PlainPage : public MWViewController
{
public:
    int loads = 0;
    void mw_viewDidLoad() override { ++loads; }
};

// Window controller whose layout declares a main window with its own title.
class MWTestWindow : public MWWindowController
{
public:
    using Layout = Ui::MWTestWindow;
    Layout ui;
};

class PlainWindow : public MWWindowController
{
};

// Subclasses that declare no layout of their own: they build in code, not
// from their base's layout.
class DerivedPage : public MWTestPage
{
public:
    // Empty hook, because the inherited one reads ui.titleLabel, which only the layout would fill.
    void mw_viewDidLoad() override { }
    // Records that the code path ran, then hands over to the base's default view construction.
    QWidget *loadView() override
    {
        builtInCode = true;
        return MWViewController::loadView();
    }
    bool builtInCode = false;
};

class DerivedWindow : public MWTestWindow
{
};

// Records the keys that reach it, accepting only the ones it is told to.
class KeyController : public MWViewController
{
public:
    int acceptKey = 0;
    QList<int> seen;
    // Only key presses are recorded; other events go to the base. Returning true consumes the
    // accepted key. Any other key is marked ignored and false is returned, which lets it travel on
    // to the parent.
    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return MWViewController::event(event);
        const int key = static_cast<QKeyEvent *>(event)->key();
        seen << key;
        if (key == acceptKey)
            return true;
        event->ignore();
        return false;
    }
};

// Parent widget that logs the keys that propagate up to it.
class KeyParent : public QWidget
{
public:
    QList<int> seen;
    void keyPressEvent(QKeyEvent *event) override { seen << event->key(); }
};

// Sends the press synchronously, so both lists are filled by the time sendEvent returns.
void pressKey(QWidget *widget, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}
} // namespace

// The load counter stays at 0 until view() is first called. Calling awakeFromNib twice afterwards
// must neither rebuild the view nor rerun the hook, so loads ends at 1 and view() returns the same
// pointer.
TEST(MWViewControllerTest, BuildsFromTheLayoutNamedAfterTheClassAndLoadsOnce)
{
    auto page = MWViewController::controller<MWTestPage>();
    EXPECT_TRUE(page->hasLayout());
    EXPECT_FALSE(page->isViewLoaded());
    EXPECT_EQ(page->loads, 0); // the view is built lazily

    QWidget *view = page->view();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->objectName(), QStringLiteral("MWTestPage"));
    EXPECT_EQ(page->titleAtLoad, QStringLiteral("Title")); // outlets exist when the hook runs
    // The built view points back to the controller that made it.
    EXPECT_EQ(qobject_cast<MWView *>(view)->viewController(), page.get());

    page->awakeFromNib();
    page->awakeFromNib();
    EXPECT_EQ(page->view(), view);
    EXPECT_EQ(page->loads, 1);
}

TEST(MWViewControllerTest, WithoutALayoutTheViewIsBuiltInCode)
{
    auto page = MWViewController::controller<PlainPage>();
    EXPECT_FALSE(page->hasLayout());
    EXPECT_NE(qobject_cast<MWView *>(page->view()), nullptr);
    EXPECT_EQ(page->loads, 1);
    EXPECT_TRUE(page->didLoad());
}

// DerivedPage inherits MWTestPage's ui member, yet hasLayout is false because the lookup goes by
// the class's own name. Its loadView override then shows that the code path ran. DerivedWindow
// likewise gets no QMainWindow.
TEST(MWViewControllerTest, ALayoutIsFoundForItsOwnClassOnly)
{
    auto page = MWViewController::controller<DerivedPage>();
    EXPECT_FALSE(page->hasLayout());
    page->view();
    EXPECT_TRUE(page->builtInCode);

    auto window = MWWindowController::controller<DerivedWindow>();
    EXPECT_FALSE(window->hasLayout());
    EXPECT_EQ(qobject_cast<QMainWindow *>(window->window()), nullptr);
}

// Once the view is reparented into a window, that widget tree owns it: it survives the controller
// and its back-pointer is cleared. Without a window, destroying the controller takes the view with
// it, which the QPointer reports as null.
TEST(MWViewControllerTest, AViewInsideAWindowOutlivesItsController)
{
    QWidget window;
    QPointer<QWidget> view;
    {
        auto page = MWViewController::controller<PlainPage>();
        view = page->view();
        view->setParent(&window);
        page->setWindow(&window);
        EXPECT_EQ(page->window(), &window);
    }
    ASSERT_FALSE(view.isNull());
    EXPECT_EQ(qobject_cast<MWView *>(view.data())->viewController(), nullptr);

    QPointer<QWidget> orphan;
    {
        auto page = MWViewController::controller<PlainPage>();
        orphan = page->view();
    }
    EXPECT_TRUE(orphan.isNull());
}

TEST(MWWindowControllerTest, WindowComesFromTheLayoutOrIsAPlainWindow)
{
    auto withLayout = MWWindowController::controller<MWTestWindow>();
    EXPECT_TRUE(withLayout->hasLayout());
    EXPECT_FALSE(withLayout->isWindowLoaded());
    auto *main = qobject_cast<QMainWindow *>(withLayout->window());
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Test window"));
    EXPECT_EQ(withLayout->window(), main);

    auto plain = MWWindowController::controller<PlainWindow>();
    EXPECT_FALSE(plain->hasLayout());
    EXPECT_TRUE(plain->window()->isWindow());
}

// Key A is accepted by the controller and stops there. Key B is seen by the controller, refused,
// and reaches the parent. After the swap only the new controller is asked, and with none set, C
// goes straight to the parent.
TEST(MWViewTest, UnhandledEventsVisitTheControllerBeforeTheParent)
{
    KeyParent parent;
    auto *view = new MWView(&parent);
    KeyController first;
    first.acceptKey = Qt::Key_A;
    view->setViewController(&first);

    pressKey(view, Qt::Key_A);
    pressKey(view, Qt::Key_B);
    EXPECT_EQ(first.seen, (QList<int> {Qt::Key_A, Qt::Key_B}));
    EXPECT_EQ(parent.seen, QList<int> {Qt::Key_B});

    // A second controller replaces the first; the first hears nothing more.
    KeyController second;
    view->setViewController(&second);
    pressKey(view, Qt::Key_A);
    EXPECT_EQ(first.seen.size(), 2);
    EXPECT_EQ(second.seen, QList<int> {Qt::Key_A});
    EXPECT_EQ(parent.seen, (QList<int> {Qt::Key_B, Qt::Key_A}));

    view->setViewController(nullptr);
    pressKey(view, Qt::Key_C);
    EXPECT_EQ(parent.seen.last(), int(Qt::Key_C));
}

namespace {
// Paints only the view's background into a transparent image, so each pixel's alpha shows exactly
// what drawBackground contributed.
QImage render(const MWView &view, QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    view.drawBackground(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}
} // namespace

TEST(MWViewTest, DrawingFollowsTheViewsAlphaAndBorderRules)
{
    MWView view;
    QColor half(0, 0, 255);
    half.setAlphaF(0.5);
    view.setBackgroundColor(half);
    view.setAlphaValue(0.5);
    const QImage filled = render(view, QSize(20, 20));
    EXPECT_NEAR(qAlpha(filled.pixel(10, 10)), 64, 1); // 0.5 × 0.5 of 255

    // An outline colour with zero width draws nothing.
    MWView outline;
    outline.setBorderColor(Qt::red);
    outline.setBorderWidth(0);
    const QImage none = render(outline, QSize(20, 20));
    // Pixel (0, 10) lies on the left edge, where an outline would be drawn.
    EXPECT_EQ(qAlpha(none.pixel(0, 10)), 0);
    outline.setBorderWidth(2);
    EXPECT_GT(qAlpha(render(outline, QSize(20, 20)).pixel(0, 10)), 0);

    // The image covers the whole bounds at the view's opacity.
    MWView pictured;
    QImage green(4, 4, QImage::Format_ARGB32);
    green.fill(Qt::green);
    pictured.setBackgroundImage(green);
    pictured.setAlphaValue(0.5);
    const QImage drawn = render(pictured, QSize(20, 20));
    // The opaque green image at view alpha 0.5 gives about 255 × 0.5 ≈ 128 even in the far corner
    // (19, 19). That shows the 4 × 4 image is stretched over all 20 × 20 bounds.
    EXPECT_NEAR(qAlpha(drawn.pixel(19, 19)), 128, 1);
}

TEST(MWViewTest, ShadowFallsUnderTheFillOnly)
{
    MWView view;
    view.setBackgroundColor(Qt::white);
    // The fill covers rows 0 to 19 of the 20 × 30 image. The shadow is offset 4 down with no blur,
    // so it adds rows 20 to 23 in black and leaves row 26 clear.
    view.setShadow(MWShadow {Qt::black, QPointF(0, 4), 0});
    QImage image(20, 30, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        view.drawBackground(painter, QRectF(0, 0, 20, 20));
    }
    EXPECT_EQ(image.pixel(10, 10), qRgba(255, 255, 255, 255));
    EXPECT_EQ(image.pixel(10, 22), qRgba(0, 0, 0, 255)); // the shadow below the fill
    EXPECT_EQ(qAlpha(image.pixel(10, 26)), 0);
}
