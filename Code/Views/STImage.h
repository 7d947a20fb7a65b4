#pragma once

#include <QHash>
#include <QImage>
#include <QSize>
#include <QString>
#include <memory>

// A packaged vector image, rendered sharp at whatever pixel size is asked
// for. Null when the resource is missing or unreadable.
class STImage
{
public:
    STImage() = default;
    // The resource "name.svg" of the bundle.
    static STImage named(const QString &name);
    static STImage fromFile(const QString &path);

    bool isNull() const { return m_path.isEmpty(); }
    // The size the artwork is drawn for.
    QSize size() const { return m_size; }
    QImage render(const QSize &size) const;

    friend bool operator==(const STImage &a, const STImage &b) { return a.m_path == b.m_path; }

private:
    QString m_path;
    QSize m_size;
    std::shared_ptr<QHash<quint64, QImage>> m_cache;
};
