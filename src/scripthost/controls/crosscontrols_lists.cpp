/*
 * Implements the combo box, list view and track bar that scripts drive, each wrapping a Qt widget
 * reached through native() and turning its signals into script events. Members check whether the
 * native widget still exists: getters fall back to -1, 0 or an empty value, while list-view calls
 * that take a row index go through at(), which throws TScriptError. Each list-view row is a
 * ListItem holding a weakly referenced data object. The row also keeps its last seen check state
 * in Qt::UserRole + 1, so that itemChanged can tell a tick from a text change and stay silent on
 * the first state.
 */
#include "scripthost/controls/crosscontrols_lists.h"

#include "scripthost/api/host_strings.h"
#include "scripthost/controls/accessible_combo_box.h"
#include "scripthost/controls/control_host.h"
#include "scripthost/controls/current_item_focus.h"
#include "scripthost/controls/menu_popup.h"
#include "scripthost/controls/script_menus.h"
#include "scripthost/drawing/image_manager.h"

#include <QComboBox>
#include <QCursor>
#include <QHeaderView>
#include <QMenu>
#include <QSlider>
#include <QTreeWidget>

namespace qv {

namespace {

// Builds the script error text: outOfBounds("List", 7) gives "List index out of bounds (7)".
std::string outOfBounds(std::string_view what, int index)
{
    return std::string(what) + " index out of bounds (" + std::to_string(index) + ")";
}

// A row that keeps its data object as a weak reference.
class ListItem final : public QTreeWidgetItem {
public:
    // QPointer turns null when the object is destroyed, so object() then returns null and
    // indexOfObject no longer finds the row by that object.
    QPointer<QObject> data;
};

} // namespace

TComboBox::TComboBox(ControlOwner owner, std::string_view name, const ControlLayout& layout, std::string_view onSelect,
                     ControlHost* host)
    : TControl(owner, new NamedComboBox, name, layout, host)
{
    markKind();
    // Only listed items can be chosen; the user cannot type a new one.
    combo()->setEditable(false);
    m_onSelect = bindEvent(onSelect);
    // activated is raised by the user's choice and not by setCurrentIndex, which is why
    // setItemIndex calls selected() itself.
    connect(combo(), &QComboBox::activated, this, &TComboBox::selected);
}

TComboBox::~TComboBox() = default;

QComboBox* TComboBox::combo() const
{
    return static_cast<QComboBox*>(native());
}

engine::Variant TComboBox::itemsValue()
{
    // Built once, on first use; the callbacks read the live combo box on every call.
    if (!m_items) {
        // The engine checks indexes against count(); the native list may be gone.
        const auto list = [this]() -> QComboBox& {
            if (!combo())
                throw TScriptError("Object was freed: TComboBox");
            return *combo();
        };
        HostStringList::Access a;
        a.count = [list] { return static_cast<std::size_t>(list().count()); };
        a.get = [list](std::size_t i) { return list().itemText(static_cast<int>(i)).toStdString(); };
        a.put = [list](std::size_t i, std::string text) {
            list().setItemText(static_cast<int>(i), QString::fromStdString(text));
        };
        // Insertion goes through insertItem, so adding to an empty list keeps nothing selected, as
        // Add does.
        a.insert = [this](std::size_t i, std::string text) { insertItem(static_cast<int>(i), text); };
        a.remove = [list](std::size_t i) { list().removeItem(static_cast<int>(i)); };
        m_items = std::make_unique<HostStringList>(std::move(a));
    }
    return m_items->value();
}

void TComboBox::selected()
{
    if (host() && host()->initialized())
        fire(m_onSelect);
}

int TComboBox::Add(const std::string& item)
{
    // -1 reports the freed widget instead of throwing.
    if (!combo())
        return -1;
    insertItem(combo()->count(), item);
    // The item is appended: on a list of 3 it lands at index 3, and 3 is returned.
    return combo()->count() - 1;
}

void TComboBox::insertItem(int index, const std::string& item)
{
    if (!combo())
        throw TScriptError("Object was freed: TComboBox");
    // The toolkit selects the first item added to an empty list; nothing is
    // chosen until the user or the script chooses.
    const int before = combo()->currentIndex();
    combo()->insertItem(index, QString::fromStdString(item));
    // Example: on an empty list currentIndex is -1, the insert moves it to 0, and it is set back
    // to -1; a list that already had a choice keeps it.
    if (before == -1)
        combo()->setCurrentIndex(-1);
}

std::vector<std::string> TComboBox::items() const
{
    std::vector<std::string> out;
    // combo() is tested on each pass, giving an empty vector once the widget is gone.
    for (int i = 0; combo() && i < combo()->count(); ++i)
        out.push_back(combo()->itemText(i).toStdString());
    return out;
}

int TComboBox::itemIndex() const
{
    return combo() ? combo()->currentIndex() : -1;
}

void TComboBox::setItemIndex(int index)
{
    if (!combo())
        return;
    // With 3 items the valid range is -1 to 2; 3 or -2 throws before anything changes.
    if (index < -1 || index >= combo()->count())
        throw TScriptError(outOfBounds("Combo box item", index));
    combo()->setCurrentIndex(index);
    // A script-set index, -1 included, raises onSelect here once the host is initialized.
    selected();
}

void TComboBox::SetFocus()
{
    if (native())
        native()->setFocus(Qt::OtherFocusReason);
}

TListView::TListView(ControlOwner owner, std::string_view name, const ControlLayout& layout, std::string_view onClick,
                     ControlHost* host)
    : TControl(owner, new QTreeWidget, name, layout, host)
{
    markKind();
    // A flat, single-column list with no header and no expand markers, selecting one whole row at
    // a time, with no in-place editing until setReadOnly(false).
    QTreeWidget* l = list();
    l->setRootIsDecorated(false);
    l->setHeaderHidden(true);
    l->setSelectionBehavior(QAbstractItemView::SelectRows);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    l->setEditTriggers(QAbstractItemView::NoEditTriggers);
    l->setColumnCount(1);
    setOnClick(bindEvent(onClick));
    connect(l, &QTreeWidget::itemSelectionChanged, this, &TListView::selectionChanged);
    // Every click on a row fires onClick, even on the row already selected; selection changes go
    // to onSelect separately.
    connect(l, &QTreeWidget::itemClicked, this, [this] { fire(this->onClick()); });
    connect(l, &QTreeWidget::itemChanged, this, &TListView::itemChanged);
    AnnounceCurrentItemOnFocus(l);
    // A double click opens the context menu at the pointer, when there is one.
    connect(l, &QTreeWidget::itemDoubleClicked, this, [this] {
        // Nothing happens when no context menu or no native menu is set.
        if (contextMenu() && contextMenu()->nativeMenu())
            PopUpMenu(*static_cast<QMenu*>(contextMenu()->nativeMenu()), QCursor::pos());
    });
}

TListView::~TListView() = default;

QTreeWidget* TListView::list() const
{
    return static_cast<QTreeWidget*>(native());
}

QTreeWidgetItem* TListView::at(int index) const
{
    // Also throws when the native list is gone, so callers past this point use list() without a
    // null check.
    if (!list() || index < 0 || index >= list()->topLevelItemCount())
        throw TScriptError(outOfBounds("List", index));
    return list()->topLevelItem(index);
}

int TListView::Add(const std::vector<std::string>& texts, QObject* data, TBitMapImage* bitmap)
{
    if (!list())
        return -1;
    // A row needs at least one column, even for empty texts, and columns only grow: three texts on
    // a one-column list make three columns, and one text on a three-column list leaves three.
    const int columns = std::max<int>(1, static_cast<int>(texts.size()));
    if (list()->columnCount() < columns)
        list()->setColumnCount(columns);
    // Rows are created only here, as ListItem, and the casts in object(), setObject() and
    // indexOfObject() rely on that.
    auto* item = new ListItem;
    item->data = data;
    for (int i = 0; i < static_cast<int>(texts.size()); ++i)
        item->setText(i, QString::fromStdString(texts[static_cast<std::size_t>(i)]));
    if (m_checkboxes) {
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
        // Set before the row is in the list, the first state raises no change:
        // it is noted here, so that the first click counts.
        item->setData(0, Qt::UserRole + 1, item->QTreeWidgetItem::data(0, Qt::CheckStateRole));
    }
    if (bitmap)
        item->setIcon(0, QIcon(QPixmap::fromImage(bitmap->image())));
    list()->addTopLevelItem(item);
    nameForReaders(item);
    return list()->topLevelItemCount() - 1;
}

void TListView::Delete(int index)
{
    QTreeWidgetItem* item = at(index);
    // The pointer is cleared before the row is deleted, so selectionChanged never compares against
    // a freed row.
    if (item == m_lastSelected)
        m_lastSelected = nullptr;
    delete item;
}

void TListView::BeginUpdate()
{
    // Calls nest, and only the outermost BeginUpdate stops painting: Begin, Begin, End leaves
    // depth 1 with painting off, and the second End turns it back on.
    if (m_updateDepth++ == 0 && list())
        list()->setUpdatesEnabled(false);
}

void TListView::EndUpdate()
{
    // An EndUpdate without a matching BeginUpdate is ignored, so the depth never goes below 0.
    if (m_updateDepth > 0 && --m_updateDepth == 0 && list())
        list()->setUpdatesEnabled(true);
}

void TListView::Clear()
{
    // Reset first, because clear() deletes every row, the remembered one included.
    m_lastSelected = nullptr;
    if (list())
        list()->clear();
}

int TListView::count() const
{
    return list() ? list()->topLevelItemCount() : 0;
}

int TListView::itemIndex() const
{
    if (!list())
        return -1;
    const auto selected = list()->selectedItems();
    return selected.isEmpty() ? -1 : list()->indexOfTopLevelItem(selected.first());
}

void TListView::setItemIndex(int index)
{
    // -1 clears the selection, which fires no onSelect because selectionChanged then only resets
    // the remembered row.
    if (index == -1) {
        if (list())
            list()->clearSelection();
        return;
    }
    QTreeWidgetItem* item = at(index);
    // Making the row current and selected raises itemSelectionChanged, so onSelect fires when this
    // row differs from the last selected one.
    list()->setCurrentItem(item);
    item->setSelected(true);
}

std::string TListView::item(int index) const
{
    return at(index)->text(0).toStdString();
}

void TListView::setItem(int index, const std::vector<std::string>& texts)
{
    QTreeWidgetItem* row = at(index);
    // Example: for a row with a caption and one sub-item, four texts set elements 0 and 1, and the
    // loop stops at 2; the caption is always set.
    for (int k = 0; k < static_cast<int>(texts.size()); ++k) {
        // Only the caption and sub-items that exist already are replaced.
        if (k > 0 && k >= row->columnCount())
            break;
        row->setText(k, QString::fromStdString(texts[static_cast<std::size_t>(k)]));
    }
}

QObject* TListView::object(int index) const
{
    // Null when no object was set or when it has been destroyed.
    return static_cast<ListItem*>(at(index))->data.data();
}

void TListView::setObject(int index, QObject* data)
{
    static_cast<ListItem*>(at(index))->data = data;
}

int TListView::indexOfObject(const QObject* data) const
{
    // Linear search from the top, where the first match wins; passing null finds the first row
    // without a live object.
    for (int i = 0; i < count(); ++i)
        if (static_cast<ListItem*>(list()->topLevelItem(i))->data == data)
            return i;
    return -1;
}

bool TListView::isChecked(int index) const
{
    // Only Qt::Checked counts, so a row without a box reads as false.
    return at(index)->checkState(0) == Qt::Checked;
}

void TListView::setChecked(int index, bool checked)
{
    // With check boxes on, this reaches itemChanged, so it raises onChecked and selects the row as
    // a click would.
    at(index)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

void TListView::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    if (list())
        list()->setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                                         : QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    // Each row is flagged separately, because the edit triggers alone do not make a row editable.
    for (int i = 0; i < count(); ++i) {
        QTreeWidgetItem* row = list()->topLevelItem(i);
        row->setFlags(readOnly ? row->flags() & ~Qt::ItemIsEditable : row->flags() | Qt::ItemIsEditable);
    }
}

void TListView::setCheckboxes(bool on)
{
    // Stored first so that the nameForReaders calls below see the new mode.
    m_checkboxes = on;
    for (int i = 0; i < count(); ++i) {
        QTreeWidgetItem* row = list()->topLevelItem(i);
        if (on) {
            // The flag is set before the state, so itemChanged records the state; a row that never
            // had one is stored without firing.
            row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
            row->setCheckState(0, Qt::Unchecked);
        } else {
            row->setFlags(row->flags() & ~Qt::ItemIsUserCheckable);
            // Clearing the state role removes the box entirely, instead of showing it unchecked.
            row->setData(0, Qt::CheckStateRole, QVariant());
        }
        nameForReaders(row);
    }
}

// A screen reader reads a row's tick only when the row offers a "toggle"
// action, which this toolkit's rows do not: the tick is part of the name a
// reader reads ("Bob, checked"), and it is read again when it changes.
void TListView::nameForReaders(QTreeWidgetItem* item)
{
    QString name;
    // Only rows with a box get a composed name: caption Bob, ticked, gives "Bob, " followed by the
    // host's caption for _app_selected. Other rows get an empty name.
    if (m_checkboxes && (item->flags() & Qt::ItemIsUserCheckable) && host()) {
        const bool ticked = item->checkState(0) == Qt::Checked;
        name = item->text(0) + QStringLiteral(", ")
               + QString::fromStdString(host()->lookupCaption(ticked ? "_app_selected" : "_app_unselected"));
    }
    // Writing the role raises itemChanged, which calls back here, and the comparison ends that
    // round once the name is current. An empty name removes the role, so readers fall back to the
    // row text.
    if (item->data(0, Qt::AccessibleTextRole).toString() != name)
        item->setData(0, Qt::AccessibleTextRole, name.isEmpty() ? QVariant() : QVariant(name));
}

void TListView::SetFocus()
{
    if (native())
        native()->setFocus(Qt::OtherFocusReason);
}

void TListView::selectionChanged()
{
    const auto selected = list()->selectedItems();
    // Example: selecting row 2 fires onSelect, and after the selection is cleared, selecting row 2
    // again fires again.
    QTreeWidgetItem* now = selected.isEmpty() ? nullptr : selected.first();
    // Only the row that becomes selected is announced, not the one that lost it.
    if (now && now != m_lastSelected) {
        m_lastSelected = now;
        fire(m_onSelect);
    } else if (!now) {
        m_lastSelected = nullptr;
    }
}

void TListView::itemChanged(QTreeWidgetItem* item, int column)
{
    // Only column 0 holds the caption and the box.
    if (column != 0)
        return;
    nameForReaders(item);
    if (!m_checkboxes || !(item->flags() & Qt::ItemIsUserCheckable))
        return;
    const QVariant state = item->data(0, Qt::CheckStateRole);
    const QVariant previous = item->data(0, Qt::UserRole + 1);
    if (state == previous)
        return; // a change of text or icon, not of the check mark
    // Stored before the first-state return, so the next real change is compared against it.
    item->setData(0, Qt::UserRole + 1, state);
    if (previous.isNull())
        return; // the first check state is set when the row is added
    // The toggled row is announced, then made current and selected, which may also fire onSelect,
    // and only then does onChecked fire.
    AnnounceItemCheckChanged(list(), list()->model()->index(list()->indexOfTopLevelItem(item), 0));
    list()->setCurrentItem(item);
    item->setSelected(true);
    fire(m_onChecked);
}

TTrackBar::TTrackBar(ControlOwner owner, std::string_view name, const ControlLayout& layout, std::string_view onChanged,
                     ControlHost* host)
    : TControl(owner, new QSlider(Qt::Horizontal), name, layout, host)
{
    markKind();
    // Arrow keys move 1 and page keys move 10. QSlider clamps values outside 0 to 100, so
    // setValue(150) gives 100.
    slider()->setRange(0, 100);
    slider()->setSingleStep(1);
    slider()->setPageStep(10);
    m_onChanged = bindEvent(onChanged);
    // setValue also raises valueChanged, so a script change fires onChanged whenever the value
    // actually changes.
    connect(slider(), &QSlider::valueChanged, this, [this] { fire(m_onChanged); });
}

QSlider* TTrackBar::slider() const
{
    return static_cast<QSlider*>(native());
}

int TTrackBar::value() const
{
    return slider() ? slider()->value() : 0;
}

void TTrackBar::setValue(int value)
{
    if (slider())
        slider()->setValue(value);
}

} // namespace qv
