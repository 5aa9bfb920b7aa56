/*
 * Turns built-in picture names into resource paths under ":/assets/" and reads their bytes or
 * decodes them as still pictures. A missing picture is reported as a null result with a message.
 */
#include "platform/Assets.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>

QString AssetName::appIcon(int size)
{
    return QStringLiteral("AppIcon%1").arg(size);
}

QString assetPath(QStringView name)
{
    // For example, "ZStepUp" becomes ":/assets/ZSTEPUP".
    return QStringLiteral(":/assets/") + name.toString().toUpper();
}

QByteArray assetData(QStringView name, QString* error)
{
    QFile file(assetPath(name));
    // An empty name is refused along with a file that cannot be opened.
    if (name.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("no built-in picture named \"%1\"").arg(name);
        return QByteArray();
    }
    QByteArray data = file.readAll();
    // readAll() of an empty file gives an empty but non-null array; keep
    // "null" reserved for a missing picture.
    if (data.isNull())
        data = QByteArray("");
    return data;
}

QImage loadBitmapAsset(QStringView name, QString* error)
{
    QByteArray data = assetData(name, error);
    if (data.isNull())
        return QImage();
    QBuffer buffer(&data);
    // The reader detects the picture's format from its bytes.
    QImageReader reader(&buffer);
    QImage image = reader.read();
    if (image.isNull() && error)
        *error =
            QStringLiteral("picture \"%1\" cannot be read: %2").arg(name, reader.errorString());
    return image;
}
