/*
 * Gives fields that show a value an accessible name that is never that value. FieldName uses a
 * name already set on the widget, else fills AccessibleNameSources from the buddy label, the shown
 * value and the tooltip, and passes them to ChooseAccessibleName. ShowsValue, ShownValue and
 * OnShownValueChanged each pick the widget's kind with qobject_cast, tested in order.
 */
#include "scripthost/controls/accessible_name.h"

#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace qv {

QString ChooseAccessibleName(const AccessibleNameSources& sources)
{
    // A label that is only blanks is skipped. With a caption key text of "Name", a field showing
    // "Name" and a hint "Your name", the result is "Your name". The hint is returned even when it
    // is empty.
    if (!sources.label.trimmed().isEmpty())
        return sources.label;
    if (!sources.keyText.trimmed().isEmpty() && sources.keyText != sources.value)
        return sources.keyText;
    return sources.hint;
}

bool ShowsValue(const QWidget* widget)
{
    // Sliders count here, although ShownValue gives them empty text and OnShownValueChanged makes
    // no connection for them.
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget)
           || qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractItemView*>(widget)
           || qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QAbstractSlider*>(widget);
}

QString ShownValue(const QWidget* widget)
{
    // A combo box is tested before item views. A spin box's text includes any prefix and suffix.
    // An item view gives its current index's display data.
    if (auto* e = qobject_cast<const QLineEdit*>(widget))
        return e->text();
    if (auto* m = qobject_cast<const QPlainTextEdit*>(widget))
        return m->toPlainText();
    if (auto* c = qobject_cast<const QComboBox*>(widget))
        return c->currentText();
    if (auto* v = qobject_cast<const QAbstractItemView*>(widget))
        return v->currentIndex().data().toString();
    if (auto* s = qobject_cast<const QAbstractSpinBox*>(widget))
        return s->text();
    return {};
}

const QLabel* FocusingLabel(const QWidget* widget)
{
    const QWidget* parent = widget->parentWidget();
    if (!parent)
        return nullptr;
    // Looks only at the parent's direct children and returns the first label whose buddy is this
    // widget.
    for (const QLabel* label : parent->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        if (label->buddy() == widget)
            return label;
    return nullptr;
}

QString FieldName(const QWidget* widget)
{
    if (!widget->accessibleName().isEmpty())
        return widget->accessibleName();
    // keyText stays empty here, so the choice falls from the label straight to the hint. The value
    // set here matters only when keyText is filled.
    AccessibleNameSources sources;
    if (const QLabel* label = FocusingLabel(widget))
        sources.label = label->text().remove(QLatin1Char('&'));
    sources.value = ShownValue(widget);
    sources.hint = widget->toolTip();
    return ChooseAccessibleName(sources);
}

void OnShownValueChanged(QWidget* widget, QObject* context, std::function<void()> changed)
{
    // Connections go through context, so they end when context is destroyed. A spin box reports
    // only when editing finishes, not on each keystroke. An item view is connected only if it has
    // a selection model at this moment, and any other widget gets no connection.
    if (auto* e = qobject_cast<QLineEdit*>(widget))
        QObject::connect(e, &QLineEdit::textChanged, context, changed);
    else if (auto* m = qobject_cast<QPlainTextEdit*>(widget))
        QObject::connect(m, &QPlainTextEdit::textChanged, context, changed);
    else if (auto* c = qobject_cast<QComboBox*>(widget))
        QObject::connect(c, &QComboBox::currentTextChanged, context, changed);
    else if (auto* v = qobject_cast<QAbstractItemView*>(widget); v && v->selectionModel())
        QObject::connect(v->selectionModel(), &QItemSelectionModel::currentChanged, context, changed);
    else if (auto* s = qobject_cast<QAbstractSpinBox*>(widget))
        QObject::connect(s, &QAbstractSpinBox::editingFinished, context, changed);
}

} // namespace qv
