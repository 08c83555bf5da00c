#include "desktop/icon.hpp"

#include <QDir>

namespace tallyrow {

QIcon application_icon() {
    QIcon icon;
    const QDir sizes(QStringLiteral(":/tallyrow/icons"));
    for (const QString& name : sizes.entryList({QStringLiteral("*.png")}, QDir::Files)) {
        icon.addFile(sizes.filePath(name));
    }
    return icon;
}

}  // namespace tallyrow
