#include "desktop/icon.hpp"

#include <QImage>
#include <QImageReader>
#include <QPixmap>

namespace tallyrow {

QIcon application_icon() {
    QIcon icon;
    // Named one by one and read as PNG: a directory listing with a name filter would load the
    // regular expression library, and a reader left to guess the format loads every image
    // plugin, all for six small pictures.
    for (const int size : {16, 24, 32, 48, 64, 128}) {
        QImageReader reader(QStringLiteral(":/tallyrow/icons/%1.png").arg(size), "png");
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

}  // namespace tallyrow
