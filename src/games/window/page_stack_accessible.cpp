/*
 * Gives marked page stacks an accessible object of their own. A factory, installed once for the
 * process, builds it only for stacks that carry the marker property. The object names itself after
 * the current page, and each page change sends a name-changed event.
 */
#include "games/window/page_stack_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QStackedWidget>

namespace qv {

namespace {

constexpr char NamedStackProperty[] = "qvNamedPageStack";

class PageStackAccessible final : public QAccessibleWidget {
public:
    explicit PageStackAccessible(QStackedWidget* stack)
        : QAccessibleWidget(stack, QAccessible::PageTab)
    { }

    QString text(QAccessible::Text t) const override
    {
        const auto* stack = static_cast<const QStackedWidget*>(widget());
        // With no current page, the base class's text is used.
        if (t == QAccessible::Name && stack->currentWidget())
            return stack->currentWidget()->accessibleName();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* pageStackFactory(const QString&, QObject* object)
{
    auto* stack = qobject_cast<QStackedWidget*>(object);
    // Returning null for any other object leaves it to the other factories and Qt's default.
    return stack && stack->property(NamedStackProperty).toBool() ? new PageStackAccessible(stack) : nullptr;
}

} // namespace

void InstallPageStackAccessibility(QStackedWidget& stack)
{
    // Qt keeps one list of factories for the process; ours answers only for
    // the stacks marked here.
    static const bool installed = [] {
        QAccessible::installFactory(pageStackFactory);
        return true;
    }();
    (void)installed;
    stack.setProperty(NamedStackProperty, true);
    // A plain accessible object may already be cached for the stack.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&stack))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    // The stack is the connection's context, so the connection goes away with it.
    QObject::connect(&stack, &QStackedWidget::currentChanged, &stack, [&stack] {
        QAccessibleEvent renamed(&stack, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&renamed);
    });
}

} // namespace qv
