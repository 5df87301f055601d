// The panels of one table window besides the script's own controls: the
// manager's settings page, the player selection and the chat. The table
// makes one when it opens its window and frees it before the window goes.
// Main thread only.
#pragma once

#include "games/table/table_views.h"
#include "games/views/bot_names.h"
#include "games/views/prepare_panel.h"

#include <QPointer>

#include <memory>
#include <string>

namespace qv {

class ScriptObjectRegistry;
class TableSettingsPageView;

class TTableViews final : public ITableViews {
public:
    TTableViews(TTableGameInterf& table, TTableGameForm& form, RandomSource random = SystemRandom());
    ~TTableViews() override;

    void buildSettingsPage(TableSettingsPage page) override;
    void hideSettingsPage() override;
    ITableUserPanel* playerSelection() override;
    ITableChat* chat() override { return m_chat.get(); }

    TPreparePanel* preparePanel() const { return m_prepare.data(); }
    TableSettingsPageView* settingsPage() const { return m_settings.get(); }

private:
    TTableGameInterf& m_table;
    TTableGameForm& m_form;
    ScriptObjectRegistry& m_registry;
    std::string m_prepareKey;
    QPointer<TPreparePanel> m_prepare;
    std::unique_ptr<TableSettingsPageView> m_settings;
    std::unique_ptr<ITableChat> m_chat;
};

// What the application gives every table it opens.
TableViewsFactory MakeTableViewsFactory();

} // namespace qv
