/*
 * Wraps one Qt widget as a script control and keeps it in step with the script's layout, caption,
 * colour and event model. The constructor parents the widget, adds the control to the child list
 * of its owner's registered wrapper, and looks up the caption through the host; Init then runs
 * UpdateLayout, which plans the control with PlanLayout and has the parent place all its children
 * at once with SolveSiblings. The event filter on the widget, and on its parent while FillParent
 * is in force, makes layout live: resizes, size hints and showing replan and re-place children. A
 * panel that wraps its content replans itself after its children move, and m_fitting stops that
 * loop from re-entering the same control.
 */
#include "scripthost/controls/crosscontrols.h"

#include "scripthost/api/object_registry.h"
#include "scripthost/controls/accessible_name.h"
#include "scripthost/controls/control_host.h"
#include "scripthost/controls/control_names_p.h"
#include "scripthost/controls/menu_popup.h"
#include "scripthost/controls/script_menus.h"
#include "scripthost/drawing/colour_index.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <algorithm>

namespace qv {

namespace {

QString toQ(const std::string& s)
{
    return QString::fromStdString(s);
}

// The text a toolkit control shows as its caption.
QString nativeText(const QWidget* w)
{
    // The kinds are tried in this order; a widget of none of these kinds, such as a panel, reports
    // its window title.
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        return b->text();
    if (auto* l = qobject_cast<const QLabel*>(w))
        return l->text();
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return e->text();
    if (auto* m = qobject_cast<const QPlainTextEdit*>(w))
        return m->toPlainText();
    if (auto* c = qobject_cast<const QComboBox*>(w))
        return c->currentText();
    return w->windowTitle();
}

void setNativeText(QWidget* w, const QString& text)
{
    // A QTextEdit matches no branch and its text is left alone; other unmatched widgets keep the
    // caption as their window title.
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(text);
    else if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(text);
    else if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(text);
    else if (auto* m = qobject_cast<QPlainTextEdit*>(w))
        m->setPlainText(text);
    else if (auto* c = qobject_cast<QComboBox*>(w))
        c->setCurrentText(text);
    else if (!qobject_cast<QTextEdit*>(w))
        w->setWindowTitle(text); // panels keep it as their accessible caption
    // Buttons, check boxes and labels are named by their caption.
    if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLabel*>(w))
        w->setAccessibleName(QString(text).remove(QLatin1Char('&')));
}

std::uint32_t rgbOf(const QWidget* w, QPalette::ColorRole role)
{
    // The alpha byte is masked off so colours compare as 24-bit RGB; a null widget, such as a
    // control without an owner, gives 0.
    return w ? (w->palette().color(role).rgb() & 0xFFFFFF) : 0;
}

} // namespace

TControl::TControl(ControlOwner owner, QWidget* native, std::string_view name, const ControlLayout& layout,
                   ControlHost* host)
    : TScriptObject(host)
    , m_native(native)
    , m_widthRule(layout.width)
    , m_heightRule(layout.height)
    , m_toParent(layout.toParent)
    , m_toAnchor(layout.toAnchor)
    , m_tag(layout.tag)
{
    // A script-control owner lends its widget; otherwise the bare widget is used, and if both are
    // null the widget stays without a parent.
    m_ownerNative = owner.control ? owner.control->native() : owner.widget;
    if (m_ownerNative)
        native->setParent(m_ownerNative);
    // From here on the widget's events pass through eventFilter, which drives re-layout and
    // forwards them to nativeEvent.
    native->installEventFilter(this);
    native->adjustSize();
    if (m_ownerNative && host) {
        // Only an owner widget that the registry wraps gets this control into a child list; a bare
        // owner widget keeps no list.
        if (TControl* parent = host->registry().findScriptControl(m_ownerNative))
            parent->AddChild(this);
    }
    m_anchor = layout.anchor;
    native->setVisible(layout.visible);
    native->setEnabled(layout.enabled);
    // A control that shows a value renames itself whenever that value changes.
    if (ShowsValue(native))
        OnShownValueChanged(native, this, [this] { refreshAccessibleName(); });
    if (!name.empty()) {
        const std::string component = controls_p::ControlNameOf(name);
        // The object name is set only when the derived component name is a valid identifier; the
        // caption lookup uses the full name either way.
        if (controls_p::IsIdentName(component))
            native->setObjectName(toQ(component));
        lookUpCaption(name);
    }
}

TControl::~TControl()
{
    // Marked disposed first, so refreshAccessibleName and anchor checks treat this control as gone
    // during teardown.
    markDisposed();
    if (host()) {
        if (auto owned = host()->registry().take(this))
            (void)owned.release(); // being destroyed already; only leave the registry
        // Children's wrappers go first, while their widgets still exist.
        for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
            if (!*it)
                continue;
            (*it)->m_listedIn = nullptr;
            DisposeScriptObject(host()->registry().take(it->data()));
        }
    }
    m_children.clear();
    if (m_listedIn)
        m_listedIn->removeChild(this);
    // The popup is held in a QPointer before the TMenu goes, so it is deleted only if it still
    // exists afterwards.
    QPointer<QWidget> popup = m_contextMenu ? m_contextMenu->nativeMenu() : nullptr;
    m_contextMenu.reset();
    delete popup.data();
    if (m_native) {
        m_native->removeEventFilter(this);
        // The parent's filter exists only after FillParent installed it.
        if (m_fillsParent && m_native->parentWidget())
            m_native->parentWidget()->removeEventFilter(this);
        m_native->hide();
        // The widget may be the sender of the signal that freed us.
        m_native->deleteLater();
    }
}

void TControl::lookUpCaption(std::string_view name)
{
    const std::string key = controls_p::CaptionKeyOf(name);
    // Without a host the key itself becomes the caption, and m_keyText stays empty, so the
    // accessible name falls back to the other sources.
    const std::string text = host() ? host()->lookupCaption(key) : key;
    // A key without a text of its own comes back unchanged: no name for a field.
    if (text != key)
        m_keyText = toQ(text);
    setCaption(text);
}

TControl* TControl::Init()
{
    UpdateLayout();
    return this;
}

TControl* TControl::GetParentControl() const
{
    // The parent is found through the widget's parent, not through m_listedIn, so a control listed
    // under no one can still have a parent control.
    if (!host() || !m_native || !m_native->parentWidget())
        return nullptr;
    return host()->registry().findScriptControl(m_native->parentWidget());
}

void TControl::AddChild(TControl* child)
{
    // A child already listed elsewhere is moved; a child already in this list is taken out and
    // appended again, so it never appears twice.
    if (!child || child == this)
        return;
    if (child->m_listedIn)
        child->m_listedIn->removeChild(child);
    child->m_listedIn = this;
    m_children.emplace_back(child);
}

void TControl::removeChild(TControl* child)
{
    // Entries whose control has been destroyed are pruned at the same time.
    std::erase_if(m_children, [child](const QPointer<TControl>& c) { return c.data() == child || !c; });
}

TControl* TControl::GetChild(int index) const
{
    if (index < 0 || index >= ChildCount())
        throw TScriptError("Child index out of bounds (" + std::to_string(index) + ")");
    // An entry whose control has been destroyed but not yet pruned yields null.
    return m_children[static_cast<std::size_t>(index)].data();
}

std::string TControl::GetName() const
{
    return m_native ? m_native->objectName().toStdString() : std::string();
}

void TControl::FillParent()
{
    // Auto-size is switched on even when there is no parent to fill yet.
    m_autoSize = true;
    if (!m_native || !m_native->parentWidget())
        return;
    QWidget* parent = m_native->parentWidget();
    m_native->setGeometry(0, 0, parent->width(), parent->height());
    // Aligned to the client area: follows the parent's size from now on.
    if (!m_fillsParent)
        parent->installEventFilter(this);
    m_fillsParent = true;
}

LayoutRequest TControl::layoutRequest() const
{
    LayoutRequest request;
    request.widthRule = m_widthRule;
    request.heightRule = m_heightRule;
    request.toParent = m_toParent;
    request.toAnchor = m_toAnchor;
    request.hasAnchor = m_anchor && !m_anchor->isDisposed();
    request.margins = m_margins;
    const QSize hint = m_native->sizeHint();
    // With auto-size on and a valid hint the natural size wins: a hint of 80x24 on a widget now
    // 200x30 requests 80x24.
    QSize current = m_autoSize && hint.isValid() ? hint : m_native->size();
    // A panel's axis that wraps its content follows it, also once a fixed
    // rule on the other axis switched auto-size off.
    if (kind() == ControlKind::Panel && hint.isValid()) {
        if (m_widthRule == lpWrapContent)
            current.setWidth(hint.width());
        if (m_heightRule == lpWrapContent)
            current.setHeight(hint.height());
    }
    request.width = current.width();
    request.height = current.height();
    request.autoSize = m_autoSize;
    return request;
}

void TControl::UpdateLayout()
{
    TControl* parent = GetParentControl();
    if (!parent || !m_native || !parent->native())
        return;
    const QWidget* p = parent->native();
    // Negative parent sizes are clamped to 0 before the unsigned conversion.
    m_plan = PlanLayout(layoutRequest(), static_cast<std::uint32_t>(std::max(0, p->width())),
                        static_cast<std::uint32_t>(std::max(0, p->height())));
    m_autoSize = m_plan->autoSize;
    // The whole parent is arranged, not just this control, because siblings may be anchored to
    // each other.
    parent->arrangeChildren();
    // A copy is walked, so a change to m_children during a child's layout does not disturb the
    // loop.
    for (const auto& child : std::vector<QPointer<TControl>>(m_children))
        if (child)
            child->UpdateLayout();
}

void TControl::fitToContent()
{
    if (m_fitting || !m_plan || kind() != ControlKind::Panel
        || (m_widthRule != lpWrapContent && m_heightRule != lpWrapContent))
        return;
    TControl* parent = GetParentControl();
    if (!parent || !parent->native())
        return;
    // Placing this panel resizes it, which reaches eventFilter and arrangeChildren and so this
    // method again; the flag makes that inner call return at once.
    m_fitting = true;
    const QWidget* p = parent->native();
    const AnchorPlan plan = PlanLayout(layoutRequest(), static_cast<std::uint32_t>(std::max(0, p->width())),
                                       static_cast<std::uint32_t>(std::max(0, p->height())));
    // The parent re-places its children only when the plan really changed, which ends the chain
    // once the sizes are stable.
    if (plan != *m_plan) {
        m_plan = plan;
        m_autoSize = plan.autoSize;
        parent->arrangeChildren();
    }
    m_fitting = false;
}

void TControl::arrangeChildren()
{
    if (!m_native)
        return;
    std::vector<TControl*> kids;
    // Only children whose widget sits directly in this widget are placed here.
    for (const auto& c : m_children)
        if (c && c->native() && c->native()->parentWidget() == m_native)
            kids.push_back(c.data());
    std::vector<SiblingLayout> siblings(kids.size());
    for (std::size_t i = 0; i < kids.size(); ++i) {
        TControl* kid = kids[i];
        const QRect g = kid->native()->geometry();
        siblings[i].current = {g.x(), g.y(), g.width(), g.height()};
        siblings[i].plan = kid->m_plan;
        TControl* a = kid->anchor();
        if (!a || a->isDisposed() || !a->native())
            continue;
        const auto found = std::find(kids.begin(), kids.end(), a);
        // An anchor among the placed siblings is passed by index; one elsewhere in the same window
        // is passed as a rectangle in this widget's coordinates; any other anchor is ignored.
        if (found != kids.end()) {
            siblings[i].anchorIndex = static_cast<int>(found - kids.begin());
        } else if (a->native()->window() == m_native->window()) {
            // For example, an anchor at global (100,50) and this widget at global (20,10) give a
            // top-left of (80,40).
            const QPoint topLeft = m_native->mapFromGlobal(a->native()->mapToGlobal(QPoint(0, 0)));
            siblings[i].externalAnchor =
                LayoutRect{topLeft.x(), topLeft.y(), a->native()->width(), a->native()->height()};
        }
    }
    const SolvedLayout solved = SolveSiblings(siblings, m_native->width(), m_native->height());
    for (std::size_t i = 0; i < kids.size(); ++i) {
        // A child that has never been planned keeps its current geometry; solved.rects shares the
        // indices of siblings.
        if (!siblings[i].plan)
            continue;
        const LayoutRect& r = solved.rects[i];
        const QRect target(r.left, r.top, r.width, r.height);
        // Geometry is set only when it differs, so no needless Resize event starts another round
        // of layout.
        if (kids[i]->native()->geometry() != target)
            kids[i]->native()->setGeometry(target);
    }
    fitToContent();
}

void TControl::refitChildren()
{
    if (!m_native)
        return;
    const auto width = static_cast<std::uint32_t>(std::max(0, m_native->width()));
    const auto height = static_cast<std::uint32_t>(std::max(0, m_native->height()));
    bool changed = false;
    for (const auto& c : m_children) {
        if (!c || !c->m_plan || !c->native() || c->native()->parentWidget() != m_native)
            continue;
        // Each child is planned again against this widget's current size, with its natural size as
        // it is now.
        const AnchorPlan plan = PlanLayout(c->layoutRequest(), width, height);
        if (plan != *c->m_plan) {
            c->m_plan = plan;
            c->m_autoSize = plan.autoSize;
            changed = true;
        }
    }
    if (changed)
        arrangeChildren();
}

bool TControl::eventFilter(QObject* watched, QEvent* event)
{
    // A child's natural size changed (new text, the font it got once shown):
    // its size follows, and the children are placed again.
    if (watched == m_native && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show))
        refitChildren();
    // Every event of the widget except a resize goes straight to nativeEvent; a resize first
    // re-places the children below.
    if (watched == m_native && event->type() != QEvent::Resize)
        return nativeEvent(event);
    // Anchors stay live: a parent that changes size moves its anchored children.
    if (event->type() != QEvent::Resize || !m_native)
        return false;
    if (watched == m_native) {
        arrangeChildren();
        return nativeEvent(event);
    }
    // A filling control follows its parent: a parent resized to 300x200 gives the widget
    // (0,0,300,200).
    if (m_fillsParent && watched == m_native->parentWidget())
        m_native->setGeometry(0, 0, m_native->parentWidget()->width(), m_native->parentWidget()->height());
    return false;
}

std::string TControl::caption() const
{
    return m_native ? nativeText(m_native).toStdString() : std::string();
}

void TControl::setCaption(const std::string& text)
{
    if (!m_native)
        return;
    setNativeText(m_native, toQ(text));
    // A label's new caption renames the field it focuses.
    if (auto* label = qobject_cast<QLabel*>(m_native.data()); label && label->buddy() && host()) {
        if (TControl* field = host()->registry().findScriptControl(label->buddy()))
            field->refreshAccessibleName();
    }
}

void TControl::setNamingLabel(QLabel* label)
{
    if (m_namingLabel != label) {
        // All of the old label's connections to this control are cut, including its destroyed
        // handler.
        if (m_namingLabel)
            m_namingLabel->disconnect(this);
        m_namingLabel = label;
        if (label)
            connect(label, &QObject::destroyed, this, [this] {
                // A destroyed naming label leaves the name to the other sources at once.
                m_namingLabel = nullptr;
                refreshAccessibleName();
            });
    }
    refreshAccessibleName();
}

void TControl::refreshAccessibleName()
{
    // Only controls that show a value are named here; after disposal nothing changes.
    if (!m_native || isDisposed() || !ShowsValue(m_native))
        return;
    AccessibleNameSources sources;
    // The label counts only while it still focuses this widget.
    if (m_namingLabel && m_namingLabel->buddy() == m_native)
        sources.label = m_namingLabel->text().remove(QLatin1Char('&'));
    sources.keyText = m_keyText;
    sources.value = ShownValue(m_native);
    sources.hint = m_native->toolTip();
    const QString name = ChooseAccessibleName(sources);
    // The name is set only when it changes.
    if (m_native->accessibleName() != name)
        m_native->setAccessibleName(name);
}

int TControl::backgroundColor() const
{
    if (!m_native)
        return ColourCustom;
    // The colour index is taken relative to the owner's colour in the same role; without a widget
    // the answer is ColourCustom.
    return RgbToColourIndex(rgbOf(m_ownerNative, m_native->backgroundRole()),
                            rgbOf(m_native, m_native->backgroundRole()));
}

void TControl::setBackgroundColor(int colour)
{
    if (!m_native)
        return;
    QPalette palette = m_native->palette();
    const QPalette::ColorRole role = m_native->backgroundRole();
    palette.setColor(role, QColor::fromRgb(ColourIndexToRgb(colour, rgbOf(m_ownerNative, role))));
    m_native->setPalette(palette);
    // Without auto-fill the palette's background colour would not be painted behind the widget.
    m_native->setAutoFillBackground(true);
}

int TControl::fontColor() const
{
    if (!m_native)
        return ColourCustom;
    return RgbToColourIndex(rgbOf(m_ownerNative, m_native->foregroundRole()),
                            rgbOf(m_native, m_native->foregroundRole()));
}

void TControl::setFontColor(int colour)
{
    if (!m_native)
        return;
    QPalette palette = m_native->palette();
    const QPalette::ColorRole role = m_native->foregroundRole();
    palette.setColor(role, QColor::fromRgb(ColourIndexToRgb(colour, rgbOf(m_ownerNative, role))));
    m_native->setPalette(palette);
}

int TControl::fontSize() const
{
    return m_native ? m_native->font().pointSize() : 0;
}

void TControl::setFontSize(int size)
{
    // Sizes outside 1 to 1000 points are ignored.
    if (!m_native || size <= 0 || size > 1000)
        return;
    QFont font = m_native->font();
    font.setPointSize(size);
    m_native->setFont(font);
}

bool TControl::visible() const
{
    // isHidden reports the widget's own flag, so a control counts as visible even while a hidden
    // ancestor keeps it off screen.
    return m_native && !m_native->isHidden();
}

void TControl::setVisible(bool visible)
{
    if (m_native)
        m_native->setVisible(visible);
}

bool TControl::enabled() const
{
    return m_native && m_native->isEnabled();
}

void TControl::setEnabled(bool enabled)
{
    if (m_native)
        m_native->setEnabled(enabled);
}

void TControl::setOnContextMenu(EventHandler handler)
{
    // After the first assignment, or with no widget, only the stored handler changes.
    if (m_contextMenu || !m_native) {
        m_onContextMenu = std::move(handler);
        return;
    }
    auto* popup = new QMenu(m_native);
    m_contextMenu = std::make_unique<TMenu>(popup, TMenu::Kind::Context, host());
    connect(popup, &QMenu::aboutToShow, this, &TControl::ContextMenuPopup);
    m_native->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu opens at the click point mapped to screen coordinates.
    connect(m_native, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (m_contextMenu && m_native)
            PopUpMenu(*static_cast<QMenu*>(m_contextMenu->nativeMenu()), m_native->mapToGlobal(pos));
    });
    // The handler fills the menu once right away; it is stored afterwards for later refills.
    m_contextMenu->fire(handler);
    m_onContextMenu = std::move(handler);
}

void TControl::ContextMenuPopup()
{
    if (!m_contextMenu || !m_onContextMenu)
        return;
    // Emptied first, so each opening shows only what the handler adds this time.
    m_contextMenu->Clear();
    m_contextMenu->fire(m_onContextMenu);
}

void TControl::ClickGuard()
{
    guardedFire(m_onClick);
}

void TControl::guardedFire(const EventHandler& handler)
{
    if (!handler)
        return;
    // While any interface is still loading the handler is not called; the user hears the
    // please-wait text instead.
    if (host() && host()->anyInterfaceLoading()) {
        host()->sayText("_app_please_wait");
        return;
    }
    fire(handler);
}

bool TControl::nativeEvent(QEvent*)
{
    return false;
}

void TControl::markKind()
{
    // The class name comes from the kind that the derived control reports.
    if (m_native)
        m_native->setProperty(NativeClassProperty, QString::fromLatin1(ControlKindClassName(kind()).data()));
}

EventHandler TControl::bindEvent(std::string_view procedure) const
{
    // A name rejected by IsNoProcedure, or a missing host, gives an empty handler; otherwise the
    // host's lookup may throw TScriptError for an unknown procedure.
    if (IsNoProcedure(procedure) || !host())
        return {};
    return host()->findScriptEvent(procedure);
}

} // namespace qv
