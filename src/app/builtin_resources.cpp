/*
 * Fills the resource table at start: the language unit first, then the card images, then each
 * built-in interface script read from Qt's resources.
 */
#include "app/builtin_resources.h"

#include "core/lang.h"
#include "core/resources.h"
#include "games/cards/card_images.h"

#include <QFile>
#include <QString>

namespace qv {

namespace {

void addFromQtResource(std::string_view type, std::string_view name)
{
    // For example, type "QVS" and name "init" read ":/builtin/QVS/init".
    QFile file(QStringLiteral(":/builtin/%1/%2")
                   .arg(QString::fromUtf8(type.data(), static_cast<qsizetype>(type.size())),
                        QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()))));
    // A script the build did not embed is silently left out.
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    // The size is given explicitly, so zero bytes inside the script survive.
    AddResource(type, name, std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

} // namespace

void AddBuiltInResources()
{
    LangUnitInit();
    cards::AddCardImageResources();
    for (std::string_view name : BuiltInInterfaces)
        addFromQtResource("QVS", name);
}

} // namespace qv
