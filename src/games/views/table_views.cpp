/*
 * Owns the views of one table window. The constructor makes the prepare panel and the chat.
 * buildSettingsPage rebuilds the settings page each time it is called. The destructor frees the
 * chat and the page first, then disposes every registry object filed under the prepare panel's
 * key.
 */
#include "games/views/table_views.h"

#include "games/chat/table_chat_factory.h"
#include "games/table/tgam_interf.h"
#include "games/views/prepare_panel.h"
#include "games/views/table_settings_page.h"
#include "games/window/ltablegame.h"
#include "scripthost/api/object_registry.h"

#include <vector>

namespace qv {

TTableViews::TTableViews(TTableGameInterf& table, TTableGameForm& form, RandomSource random)
    : m_table(table)
    , m_form(form)
    , m_registry(table.registry())
    , m_prepareKey(TPreparePanel::RegistryKey(table))
{
    m_prepare = TPreparePanel::Create(form.preparePanel(), table, table.ManagerID, *table.Game, std::move(random));
    m_chat = MakeTableChat(table, form);
}

TTableViews::~TTableViews()
{
    m_chat.reset();
    m_settings.reset();
    // Freeing a control frees its children too, so every entry is held weakly.
    std::vector<QPointer<TScriptObject>> own;
    // Entries are copied into QPointers first because disposing one may free others listed later;
    // a freed one reads null and is skipped. Disposal runs from the last registered to the first.
    for (TScriptObject* object : m_registry.objectsOf(m_prepareKey))
        own.emplace_back(object);
    for (auto it = own.rbegin(); it != own.rend(); ++it)
        if (*it)
            DisposeScriptObject(m_registry.take(it->data()));
}

void TTableViews::buildSettingsPage(TableSettingsPage page)
{
    // The old page is destroyed before the new one is built, so its panel leaves the registry
    // before the new page registers its controls under the same unique name.
    m_settings.reset();
    m_settings = std::make_unique<TableSettingsPageView>(*m_form.configPanel(), m_table, m_table.UniqueName(),
                                                         std::move(page));
}

void TTableViews::hideSettingsPage()
{
    if (m_settings)
        m_settings->hide();
}

ITableUserPanel* TTableViews::playerSelection()
{
    return m_prepare.data();
}

TableViewsFactory MakeTableViewsFactory()
{
    return [](TTableGameInterf& table, TTableGameForm& form) -> std::unique_ptr<ITableViews> {
        // Each table gets a TTableViews with the default SystemRandom source.
        return std::make_unique<TTableViews>(table, form);
    };
}

} // namespace qv
