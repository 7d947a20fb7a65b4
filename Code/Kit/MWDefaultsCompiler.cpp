// ampora-defaults-compiler PLIST OUTPUT: writes OUTPUT, a C++ source that
// defines MWDefaultsResource::dictionary() as the property list PLIST holds
// it. Part of the build; a resource it cannot turn into code (unreadable,
// not a dictionary, a value of a kind the settings never hold) stops the
// build with one line that says why.
#include "PLPropertyList.h"

#include <QFile>
#include <QSaveFile>
#include <QVariantList>
#include <QVariantMap>
#include <cstdio>
#include <optional>

namespace {

QString literal(const QString &text)
{
    QString escaped;
    for (const QChar c : text) {
        if (c == u'\\' || c == u'"')
            escaped += u'\\';
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            escaped += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            escaped += c;
    }
    return QStringLiteral("QStringLiteral(u\"%1\")").arg(escaped);
}

// The C++ expression of a value; none (with the reason) for a kind the
// settings never hold.
std::optional<QString> expression(const QVariant &value, const QString &where, QString &problem)
{
    // Only bool, qint64, double, string, list and dictionary are accepted; any other variant type,
    // including a plain int, falls to the default case and fails.
    switch (value.typeId()) {
    case QMetaType::Bool:
        return QStringLiteral("QVariant(%1)")
            .arg(value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
    case QMetaType::LongLong:
        // The qint64 cast keeps the compiled QVariant a LongLong, as the property list had it.
        return QStringLiteral("QVariant(qint64(%1))").arg(value.toLongLong());
    case QMetaType::Double:
        // Seventeen significant digits keep the double exact. "e0" makes a whole number such as 2
        // become 2e0, a double literal, so the QVariant stays a double.
        return QStringLiteral("QVariant(%1)")
            .arg(QString::number(value.toDouble(), 'g', 17) + QStringLiteral("e0"));
    case QMetaType::QString:
        return QStringLiteral("QVariant(%1)").arg(literal(value.toString()));
    case QMetaType::QVariantList: {
        QStringList items;
        const QVariantList list = value.toList();
        // Locations grow as the walk goes down: a list index adds "[i]" and a key adds "/key",
        // giving for instance "/alerts[2]". The first failing value sets problem and stops the
        // whole walk.
        for (qsizetype i = 0; i < list.size(); ++i) {
            const std::optional<QString> item
                = expression(list.at(i), where + QStringLiteral("[%1]").arg(i), problem);
            if (!item)
                return std::nullopt;
            items << *item;
        }
        return QStringLiteral("QVariant(QVariantList {%1})").arg(items.join(QStringLiteral(", ")));
    }
    case QMetaType::QVariantMap: {
        QStringList entries;
        const QVariantMap map = value.toMap();
        // QVariantMap iterates in key order, so the same input always gives the same output.
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            const std::optional<QString> item
                = expression(it.value(), where + QLatin1Char('/') + it.key(), problem);
            if (!item)
                return std::nullopt;
            entries << QStringLiteral("{%1, %2}").arg(literal(it.key()), *item);
        }
        return QStringLiteral("QVariant(QVariantMap {%1})").arg(entries.join(QStringLiteral(",\n        ")));
    }
    default:
        problem = QStringLiteral("%1 is a %2, which settings never hold")
                      .arg(where, QString::fromLatin1(value.typeName()));
        return std::nullopt;
    }
}

// Prints "ampora-defaults-compiler: path: problem" to stderr and returns exit status 1.
int fail(const QString &path, const QString &problem)
{
    std::fprintf(stderr, "ampora-defaults-compiler: %s: %s\n", qPrintable(path), qPrintable(problem));
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    // Wrong arguments exit with 2, apart from the 1 that a bad input or output gives.
    if (argc != 3) {
        std::fprintf(stderr, "usage: ampora-defaults-compiler PLIST OUTPUT\n");
        return 2;
    }
    const QString input = QFile::decodeName(argv[1]);
    const QString output = QFile::decodeName(argv[2]);
    // Checked first so a missing file gets its own message rather than the general read failure.
    if (!QFile::exists(input))
        return fail(input, QStringLiteral("no such file"));
    const QVariant resource = PLPropertyList::readFile(input);
    if (!resource.isValid())
        return fail(input, QStringLiteral("not a property list that can be read"));
    // Required because the generated function returns the value through toMap.
    if (resource.typeId() != QMetaType::QVariantMap)
        return fail(input, QStringLiteral("the top level is not a dictionary"));
    QString problem;
    // An empty location at the top makes nested locations start with "/".
    const std::optional<QString> dictionary = expression(resource, QString(), problem);
    if (!dictionary)
        return fail(input, problem);

    // QSaveFile replaces the output only on commit, so a failed run leaves any earlier output as
    // it was.
    QSaveFile file(output);
    if (!file.open(QIODevice::WriteOnly))
        return fail(output, file.errorString());
    // The generated QVariant is a function-local static, built once on first call. The header
    // comment names only the part of the input path after its last slash.
    const QString source
        = QStringLiteral("// Made from %1 by ampora-defaults-compiler when Ampora was built.\n"
                         "#include \"MWDefaultsResource.h\"\n\n"
                         "QVariantMap MWDefaultsResource::dictionary()\n{\n"
                         "    static const QVariant dictionary = %2;\n"
                         "    return dictionary.toMap();\n}\n")
              .arg(QFile::decodeName(argv[1]).section(QLatin1Char('/'), -1), *dictionary);
    file.write(source.toUtf8());
    if (!file.commit())
        return fail(output, file.errorString());
    return 0;
}
