#include "games/cards/card_images.h"

#include "core/resources.h"

#include <QDirIterator>
#include <QFile>

namespace qv::cards {

int AddCardImageResources()
{
    int added = 0;
    QDirIterator it(QStringLiteral(":/builtin/BMP"), QDir::Files);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        AddResource("BMP", file.fileName().section(QLatin1Char('/'), -1).toStdString(),
                    std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        ++added;
    }
    return added;
}

} // namespace qv::cards
