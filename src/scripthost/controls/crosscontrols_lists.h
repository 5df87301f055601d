// The list script controls: combo box, list view and track bar.
#pragma once

#include "scripthost/controls/crosscontrols.h"

#include <memory>
#include <vector>

class QComboBox;
class QSlider;
class QTreeWidget;
class QTreeWidgetItem;

namespace qv {

class HostStringList;
class TBitMapImage;

// Script list-view styles; ordinals travel to and from scripts.
enum TViewStyle : std::uint8_t {
    vsIcon,
    vsSmallIcon,
    vsList,
    vsReport
};

class TComboBox : public TControl {
    Q_OBJECT
public:
    TComboBox(ControlOwner owner, std::string_view name, const ControlLayout& layout = {},
              std::string_view onSelect = {}, ControlHost* host = nullptr);
    ~TComboBox() override;
    ControlKind kind() const override { return ControlKind::ComboBox; }
    QComboBox* combo() const;

    int Add(const std::string& item);
    std::vector<std::string> items() const;
    // The items as scripts hold them (a TStrings over the live list); the
    // handle reads as freed once the combo box is gone.
    engine::Variant itemsValue();
    int itemIndex() const;
    // -1 clears the selection; other indexes outside the list are a script error.
    void setItemIndex(int index);
    std::string text() const { return caption(); }
    void SetFocus();
    const EventHandler& onSelect() const { return m_onSelect; }
    void setOnSelect(EventHandler h) { m_onSelect = std::move(h); }

private:
    // Selections made while the script still builds its form raise nothing.
    void selected();
    void insertItem(int index, const std::string& item);
    EventHandler m_onSelect;
    std::unique_ptr<HostStringList> m_items;
};

class TListView : public TControl {
    Q_OBJECT
public:
    TListView(ControlOwner owner, std::string_view name, const ControlLayout& layout = {},
              std::string_view onClick = {}, ControlHost* host = nullptr);
    ~TListView() override;
    ControlKind kind() const override { return ControlKind::ListView; }
    QTreeWidget* list() const;

    // A row of texts: the caption, then the sub-items; columns are added as needed.
    int Add(const std::vector<std::string>& texts, QObject* data = nullptr, TBitMapImage* bitmap = nullptr);
    void Delete(int index);
    void BeginUpdate();
    void EndUpdate();
    void Clear();
    int count() const;
    int itemIndex() const;
    void setItemIndex(int index);
    std::string item(int index) const;
    // Element 0 is the caption, element k replaces the existing sub-item k.
    void setItem(int index, const std::vector<std::string>& texts);
    QObject* object(int index) const;
    void setObject(int index, QObject* data);
    int indexOfObject(const QObject* data) const;
    bool isChecked(int index) const;
    void setChecked(int index, bool checked);

    TViewStyle viewStyle() const { return m_viewStyle; }
    void setViewStyle(TViewStyle style) { m_viewStyle = style; }
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);
    bool checkboxes() const { return m_checkboxes; }
    void setCheckboxes(bool on);
    void SetFocus();

    const EventHandler& onSelect() const { return m_onSelect; }
    void setOnSelect(EventHandler h) { m_onSelect = std::move(h); }
    const EventHandler& onChecked() const { return m_onChecked; }
    void setOnChecked(EventHandler h) { m_onChecked = std::move(h); }

private:
    QTreeWidgetItem* at(int index) const; // range-checked: a script error outside
    void selectionChanged();
    void itemChanged(QTreeWidgetItem* item, int column);
    void nameForReaders(QTreeWidgetItem* item);

    EventHandler m_onSelect, m_onChecked;
    QTreeWidgetItem* m_lastSelected = nullptr;
    TViewStyle m_viewStyle = vsReport;
    bool m_readOnly = true;
    bool m_checkboxes = false;
    int m_updateDepth = 0;
};

class TTrackBar : public TControl {
    Q_OBJECT
public:
    TTrackBar(ControlOwner owner, std::string_view name, const ControlLayout& layout = {},
              std::string_view onChanged = {}, ControlHost* host = nullptr);
    ControlKind kind() const override { return ControlKind::TrackBar; }
    QSlider* slider() const;
    int value() const;
    void setValue(int value);
    const EventHandler& onChanged() const { return m_onChanged; }
    void setOnChanged(EventHandler h) { m_onChanged = std::move(h); }

private:
    EventHandler m_onChanged;
};

} // namespace qv
