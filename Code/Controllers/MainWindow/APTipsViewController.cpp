#include "APTipsViewController.h"

#include <QEvent>
#include <QTextDocument>

namespace {
constexpr double kTextInset = 5;
}

APTipsViewController::APTipsViewController(QObject *parent)
    : MWViewController(parent)
{ }

APTipsViewController::~APTipsViewController() = default;

QString APTipsViewController::text() const
{
    return ui.textView ? ui.textView->document()->toPlainText() : QString();
}

void APTipsViewController::mw_viewDidLoad()
{
    ui.textView->document()->setDocumentMargin(kTextInset);
    // The page lies on the window's own background, light or dark.
    ui.textView->viewport()->setAutoFillBackground(false);
    followPalette();
    ui.textView->installEventFilter(this);
}

void APTipsViewController::followPalette()
{
    QPalette palette = ui.textView->palette();
    palette.setColor(QPalette::Text, palette.color(QPalette::WindowText));
    palette.setColor(QPalette::Base, Qt::transparent);
    ui.textView->setPalette(palette);
}

bool APTipsViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui.textView && event->type() == QEvent::PaletteChange) {
        ui.textView->removeEventFilter(this);
        followPalette();
        ui.textView->installEventFilter(this);
    }
    return MWViewController::eventFilter(watched, event);
}

#include "moc_APTipsViewController.cpp"
