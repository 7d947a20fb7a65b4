/*
 * Opens an image by bundle name or path, records its natural size, then renders it at requested
 * pixel sizes. Each render is kept in a hash that all copies of the STImage share.
 */
#include "STImage.h"

#include "PLBundle.h"

#include <QFileInfo>
#include <QImageReader>

STImage STImage::named(const QString &name)
{
    const QString path = PLBundle::pathForResource(name, QStringLiteral("svg"));
    return path.isEmpty() ? STImage() : fromFile(path);
}

STImage STImage::fromFile(const QString &path)
{
    QImageReader reader(path);
    // Any failure returns the null image, whose empty path isNull reports.
    if (!QFileInfo(path).isFile() || !reader.canRead() || !reader.size().isValid())
        return {};
    STImage image;
    image.m_path = path;
    image.m_size = reader.size();
    image.m_cache = std::make_shared<QHash<quint64, QImage>>();
    return image;
}

QImage STImage::render(const QSize &size) const
{
    if (isNull() || size.isEmpty())
        return {};
    // Width goes in the high 32 bits and height in the low: 16×24 gives (16 << 32) | 24.
    const quint64 key = (quint64(quint32(size.width())) << 32) | quint32(size.height());
    if (auto it = m_cache->constFind(key); it != m_cache->constEnd())
        return *it;
    QImageReader reader(m_path);
    reader.setScaledSize(size);
    QImage image = reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    m_cache->insert(key, image);
    return image;
}
