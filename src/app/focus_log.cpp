#include "app/focus_log.h"

#include "scripthost/controls/accessible_name.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QMetaEnum>
#include <QStatusBar>
#include <QStringList>
#include <QWidget>

namespace qv {

namespace {

Q_LOGGING_CATEGORY(lcFocus, "qv.focus", QtWarningMsg)

// The name a screen reader reads; a control without one is read by its
// description (the hint of an edit). A field is named by the naming rule, as
// ours are: the toolkit's combo box would give its current item.
QString accessibleText(const QWidget* control, QString* role)
{
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(control));
    if (!a)
        return control->objectName();
    const char* roleName = QMetaEnum::fromType<QAccessible::Role>().valueToKey(a->role());
    *role = roleName ? QString::fromLatin1(roleName) : QString::number(a->role());
    const QString name = ShowsValue(control) ? FieldName(control) : a->text(QAccessible::Name);
    return name.isEmpty() ? a->text(QAccessible::Description) : name;
}

QString statusOf(const QWidget* window)
{
    const auto* main = qobject_cast<const QMainWindow*>(window);
    // Asking a main window for its status bar would make one.
    const QStatusBar* bar = main ? main->findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!bar)
        return {};
    QStringList texts;
    for (const QLabel* label : bar->findChildren<QLabel*>())
        if (label->isVisible())
            texts << label->text();
    return texts.join(QStringLiteral(" | "));
}

} // namespace

std::string DescribeFocus(const QWidget* control)
{
    if (!control)
        return "focus\t\t\t\t";
    QString role;
    const QString name = accessibleText(control, &role);
    const QWidget* window = control->window();
    const QStringList fields{QStringLiteral("focus"), role, name, window->windowTitle(), statusOf(window)};
    return fields.join(QLatin1Char('\t')).toStdString();
}

void LogFocusChanges(QObject* context)
{
    QObject::connect(qApp, &QApplication::focusChanged, context, [](QWidget*, QWidget* now) {
        if (now && lcFocus().isDebugEnabled())
            qCDebug(lcFocus).noquote() << QString::fromStdString(DescribeFocus(now));
    });
}

} // namespace qv
