#include "games/cards/card_images.h"

#include "core/resources.h"

#include <QDir>

namespace qv::cards {

int AddCardImageResources()
{
    // Read when a table first shows a card, not copied at every start.
    AddResourceFolder("BMP", ":/builtin/BMP");
    return int(QDir(QStringLiteral(":/builtin/BMP")).entryList(QDir::Files).size());
}

} // namespace qv::cards
