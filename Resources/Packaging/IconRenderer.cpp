// Renders the application icon's SVG into the PNG sizes of the hicolor
// theme at build time, so the PNGs always match the SVG.
//   IconRenderer <icon.svg> <output folder> <size>…
// writes <output folder>/<size>x<size>/apps/<name>.png
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    QTextStream err(stderr);
    // The SVG, the output folder and at least one size are required; exit code 2 marks a usage
    // error, 1 a file that cannot be read or written.
    if (arguments.size() < 4) {
        err << "usage: IconRenderer <icon.svg> <output folder> <size>...\n";
        return 2;
    }
    QSvgRenderer renderer(arguments.at(1));
    if (!renderer.isValid()) {
        err << "IconRenderer: cannot read " << arguments.at(1) << '\n';
        return 1;
    }
    // completeBaseName drops only the last suffix, so icon.svg names icon.png and a.b.svg names
    // a.b.png.
    const QString name = QFileInfo(arguments.at(1)).completeBaseName();
    for (const QString &sizeText : arguments.mid(3)) {
        // toInt yields 0 for text that is not a number, so "abc" fails the check below just as "0"
        // does; sizes listed before a bad one are already written by then.
        const int size = sizeText.toInt();
        if (size <= 0) {
            err << "IconRenderer: not a size: " << sizeText << '\n';
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // Filled transparent first because a new QImage's pixels are undefined and would show
        // wherever the SVG draws nothing.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        painter.end();
        // For output folder out and size 48 this gives out/48x48/apps; both %2 take the size.
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(arguments.at(2)).arg(size);
        const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
        if (!QDir().mkpath(folder) || !image.save(path, "PNG")) {
            err << "IconRenderer: cannot write " << path << '\n';
            return 1;
        }
    }
    return 0;
}
