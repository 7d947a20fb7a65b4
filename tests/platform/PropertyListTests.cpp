#include "PLPropertyList.h"

#include <QDateTime>
#include <gtest/gtest.h>

// Property-list data as it comes: XML or binary, well formed or not. What
// cannot be decoded is an invalid value; nothing ends the program.
TEST(PropertyList, DecodesEachFormatAndRefusesTheRest)
{
    // A binary list whose UTF-16 string holds a zero: {"Name": "Amp\0oré"}.
    static const char zeroInString[]
        = "bplist00\xd1\x01\x02TNameg\x00\x41\x00\x6d\x00\x70\x00\x00\x00\x6f\x00\x72\x00\xe9\x08\x0b"
          "\x10\x00\x00\x00\x00\x00\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x03\x00\x00\x00\x00\x00"
          "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x1f";
    // And one whose key holds a zero: {"Amp\0oré": 1, "Name": "x"}.
    static const char zeroInKey[]
        = "bplist00\xd2\x01\x02\x03\x04g\x00\x41\x00\x6d\x00\x70\x00\x00\x00\x6f\x00\x72\x00\xe9TName"
          "\x10\x01Qx\x08\x0d\x1c\x21\x23\x00\x00\x00\x00\x00\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00"
          "\x05\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x25";
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                           "<key>Flag</key><true/><key>Count</key><integer>-5</integer>"
                           "<key>Ratio</key><real>0.25</real><key>Name</key><string>Amp\xc3\xa9ra</string>"
                           "<key>When</key><date>2022-03-14T12:00:00Z</date></dict></plist>";
    const struct Case
    {
        const char *name;
        QByteArray bytes;
        QVariant expected; // invalid: refused
    } cases[] = {
        {"XML of every scalar type", xml,
            QVariantMap {{QStringLiteral("Flag"), true}, {QStringLiteral("Count"), qint64(-5)},
                {QStringLiteral("Ratio"), 0.25}, {QStringLiteral("Name"), QStringLiteral("Amp\u00e9ra")},
                {QStringLiteral("When"), QDateTime(QDate(2022, 3, 14), QTime(12, 0), Qt::UTC)}}},
        {"a zero byte inside a binary string", QByteArray(zeroInString, sizeof zeroInString - 1),
            QVariantMap {{QStringLiteral("Name"),
                QString(QStringLiteral("Amp") + QChar(0) + QStringLiteral("or\u00e9"))}}},
        {"a zero byte inside a key", QByteArray(zeroInKey, sizeof zeroInKey - 1),
            QVariantMap {{QStringLiteral("Name"), QStringLiteral("x")}}},
        {"XML cut short", xml.left(xml.size() / 2), QVariant()},
        {"no property list at all", QByteArray("[General]\nIsDocked=true\n"), QVariant()},
        {"nothing", QByteArray(), QVariant()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PLPropertyList::decode(c.bytes), c.expected);
    }
}
