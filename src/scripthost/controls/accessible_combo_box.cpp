/*
 * Gives NamedComboBox a screen-reader interface. It keeps the widget's combo-box role, reports the
 * current item as its value and through a read-only text interface, and exposes the popup list as
 * its single child. The show-menu and press actions both toggle that popup. Qt asks the factory
 * makeAccessibleComboBox for an interface by class name. The factory answers only for
 * NamedComboBox and returns nullptr otherwise, leaving other widgets to the other factories. The
 * first NamedComboBox constructed installs the factory.
 */
#include "scripthost/controls/accessible_combo_box.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>

namespace qv {

namespace {

// Name: the widget's accessible name (set by the naming rule), else its
// label's text, never its item. Value and text: the current item, so a reader
// that reads a combo box's text (as Orca does) reads the item. The popup list
// is the one child, as in the toolkit's own combo box.
class AccessibleComboBox : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit AccessibleComboBox(QComboBox* combo)
        : QAccessibleWidget(combo, QAccessible::ComboBox)
    { }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Readers that query text get the current item through the text methods below.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override
    {
        // Only Value is replaced; the name and every other kind come from QAccessibleWidget.
        if (kind == QAccessible::Value)
            return item();
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        // Expanded follows whether the popup view is visible at the moment of the query.
        s.expanded = combo()->view()->isVisible();
        return s;
    }

    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 ? QAccessible::queryAccessibleInterface(combo()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Any interface other than the popup view's gets -1.
        return child && child->object() == combo()->view() ? 0 : -1;
    }

    QStringList actionNames() const override
    {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override
    {
        // Other action names go to the base. Both of these actions toggle the popup: visible is
        // hidden, hidden is shown.
        if (action != showMenuAction() && action != pressAction())
            return QAccessibleWidget::doAction(action);
        if (combo()->view()->isVisible())
            combo()->hidePopup();
        else
            combo()->showPopup();
    }
    // No key bindings are advertised for any action.
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    // The text interface: the current item, read only, without a caret.
    QString text(int start, int end) const override { return item().mid(start, end - start); }
    int characterCount() const override { return static_cast<int>(item().size()); }
    // Read only and without a caret: the position is always 0, a selection is always the empty
    // range 0..0, and setting either does nothing.
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override { }
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override { }
    void removeSelection(int) override { }
    void setSelection(int, int, int) override { }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override { }
    QString attributes(int offset, int* start, int* end) const override
    {
        *start = *end = offset;
        return {};
    }

private:
    // The cast holds because the factory builds this interface only for a NamedComboBox.
    QComboBox* combo() const { return static_cast<QComboBox*>(object()); }
    QString item() const { return combo()->currentText(); }
};

QAccessibleInterface* makeAccessibleComboBox(const QString& className, QObject* object)
{
    // The class name must match exactly, so a subclass that declares its own Q_OBJECT gets nothing
    // from this factory.
    if (className != QLatin1String(NamedComboBox::staticMetaObject.className()))
        return nullptr;
    return new AccessibleComboBox(static_cast<NamedComboBox*>(object));
}

} // namespace

NamedComboBox::NamedComboBox(QWidget* parent)
    : QComboBox(parent)
{
    // A function-local static is initialised once, so the factory is installed a single time
    // however many boxes are made.
    static const bool installed = [] {
        QAccessible::installFactory(makeAccessibleComboBox);
        return true;
    }();
    (void)installed;
}

} // namespace qv
