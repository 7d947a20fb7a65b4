/*
 * Builds a resources folder with a Help subfolder, a plain resource and a dot-named one, plus a
 * file beside the folder, then points AMPORA_RESOURCES_DIR at it. pathForResource is checked
 * against name and type pairs: only plain relative names that reach a file inside the folder
 * resolve. Dot segments, doubled, leading or trailing slashes, hidden names, folders and the empty
 * name all give an empty path. The previous value of the variable is put back at the end.
 */
#include "PLBundle.h"
#include "TestEnvironment.h"

#include <QDir>
#include <gtest/gtest.h>

// Resources are found by name inside the resources folder, subfolders
// included ("Help/UserGuide"), and never outside it.
TEST(BundleResources, FoundInsideTheFolderAndNowhereElse)
{
    const QString root = TestEnvironment::makeFolder(QStringLiteral("bundle"));
    const QString resources = root + QStringLiteral("/Resources");
    QDir().mkpath(resources + QStringLiteral("/Help"));
    TestEnvironment::writeFile(resources + QStringLiteral("/Help/UserGuide.html"), "<html></html>");
    TestEnvironment::writeFile(resources + QStringLiteral("/icon.svg"), "<svg/>");
    TestEnvironment::writeFile(resources + QStringLiteral("/.hidden.svg"), "<svg/>");
    // Sits one level above the resources folder, as the target of the ".." cases.
    TestEnvironment::writeFile(root + QStringLiteral("/outside.svg"), "<svg/>");
    const QByteArray previous = qgetenv("AMPORA_RESOURCES_DIR");
    qputenv("AMPORA_RESOURCES_DIR", QFile::encodeName(resources));

    const struct
    {
        const char *name;
        const char *type;
        const char *found; // relative to the resources folder; null: none
    } cases[] = {
        {"Help/UserGuide", "html", "Help/UserGuide.html"},
        {"icon", "svg", "icon.svg"},
        {"Help", "", nullptr}, // a folder is no resource
        {"missing", "svg", nullptr},
        {"../outside", "svg", nullptr},
        {"Help/../../outside", "svg", nullptr},
        {"Help/./UserGuide", "html", nullptr},
        {"Help//UserGuide", "html", nullptr},
        {"/Help/UserGuide", "html", nullptr},
        {"Help/UserGuide/", "html", nullptr},
        {".hidden", "svg", nullptr},
        {"", "svg", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = PLBundle::pathForResource(QString::fromUtf8(c.name), QString::fromUtf8(c.type));
        // A found resource is the resources folder joined to its relative path; every refusal is
        // an empty string.
        EXPECT_EQ(path, c.found ? resources + QLatin1Char('/') + QString::fromUtf8(c.found) : QString());
    }
    qputenv("AMPORA_RESOURCES_DIR", previous);
}
