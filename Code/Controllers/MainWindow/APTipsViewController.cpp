/*
 * Shows a read-only page of tips whose text comes from the generated layout. On load it pads the
 * document and, where the panel host needs a double click, swaps the click instruction for a
 * double-click one. It also makes the text area transparent and coloured like window text. An
 * event filter applies those colours again on every palette change, so the page keeps matching a
 * light or dark theme.
 */
#include "APTipsViewController.h"

#include "PLPanelHost.h"

#include <QEvent>
#include <QTextCursor>
#include <QTextDocument>

namespace {
// Document margin in pixels, put around the tips text when the page loads.
constexpr double kTextInset = 5;
}

APTipsViewController::APTipsViewController(QObject *parent)
    : MWViewController(parent)
{ }

APTipsViewController::~APTipsViewController() = default;

QString APTipsViewController::text()
{
    // Calling view() loads the page first, which runs mw_viewDidLoad, so the text returned already
    // has the double-click wording where it applies.
    view();
    return ui.textView->document()->toPlainText();
}

void APTipsViewController::mw_viewDidLoad()
{
    ui.textView->document()->setDocumentMargin(kTextInset);
    if (PLPanelHost::activatesOnDoubleClick())
        sayDoubleClick();
    // The page lies on the window's own background, light or dark.
    ui.textView->viewport()->setAutoFillBackground(false);
    followPalette();
    ui.textView->installEventFilter(this);
}

void APTipsViewController::sayDoubleClick()
{
    // GNOME Shell's AppIndicator extension opens the menu on a click and
    // shows the window on a double click.
    QTextCursor found = ui.textView->document()->find(
        QStringLiteral("Click Ampora's icon in the panel to show this window, and again to hide it. "
                       "Right-click the icon for "
                       "Ampora's menu."));
    // find gives a null cursor when the exact sentence is not in the document; the text is then
    // left as it is.
    if (!found.isNull())
        found.insertText(
            QStringLiteral("Double-click Ampora's icon in the panel to show this window, and again "
                           "to hide it. Click the icon once for Ampora's menu."));
}

void APTipsViewController::followPalette()
{
    QPalette palette = ui.textView->palette();
    // Text takes the window-text colour and Base becomes transparent, so the viewport, which no
    // longer fills itself, shows the window's background beneath.
    palette.setColor(QPalette::Text, palette.color(QPalette::WindowText));
    palette.setColor(QPalette::Base, Qt::transparent);
    ui.textView->setPalette(palette);
}

bool APTipsViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui.textView && event->type() == QEvent::PaletteChange) {
        // setPalette in followPalette sends the text view another PaletteChange; removing the
        // filter first keeps that event from coming back into this handler over and over.
        ui.textView->removeEventFilter(this);
        followPalette();
        ui.textView->installEventFilter(this);
    }
    return MWViewController::eventFilter(watched, event);
}

#include "moc_APTipsViewController.cpp"
