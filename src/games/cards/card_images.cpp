#include "games/cards/card_images.h"

#include "core/resources.h"

#include <QDir>

namespace qv::cards {

void AddCardImageResources()
{
    // Read when a table first shows a card, not copied at every start.
    AddResourceFolder("BMP", ":/builtin/BMP");
}

int BuiltInCardImageFiles()
{
    return int(QDir(QStringLiteral(":/builtin/BMP")).entryList(QDir::Files).size());
}

} // namespace qv::cards
