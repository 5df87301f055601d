// TControl: the base of every script control. A thin host object that owns one
// Qt widget (its native control) and adds what scripts need: a name that is also
// the language key of its caption, the relative layout, margins, a child list,
// the guarded click event and an optional context menu.
#pragma once

#include "scripthost/api/script_object.h"
#include "scripthost/drawing/layout_solver.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;

namespace qv {

class TControl;
class TMenu;

// The owner argument of a constructor: a script control or a bare widget.
struct ControlOwner {
    ControlOwner(TControl* c)
        : control(c)
    { }
    ControlOwner(QWidget* w)
        : widget(w)
    { }
    TControl* control = nullptr;
    QWidget* widget = nullptr;
};

// The layout arguments every constructor takes, with the scripts' defaults.
struct ControlLayout {
    TLayoutParams width = lpMatchParent;
    TLayoutParams height = lp24px;
    PositionSet toParent = 0;
    PositionSet toAnchor = 0;
    TControl* anchor = nullptr;
    bool visible = true;
    bool enabled = true;
    int tag = 0;
};

class TControl : public TScriptObject {
    Q_OBJECT
public:
    ~TControl() override;

    // The owned widget; null once Qt has deleted it with its parent.
    QWidget* native() const { return m_native.data(); }
    QWidget* ownerNative() const { return m_ownerNative.data(); }

    // Lays the control out and returns it.
    virtual TControl* Init();
    // Anchors and sizes the control within its parent control, then its children.
    void UpdateLayout();
    // The registered script control wrapping the native parent, or null.
    TControl* GetParentControl() const;
    void AddChild(TControl* child);
    int ChildCount() const { return static_cast<int>(m_children.size()); }
    TControl* GetChild(int index) const;
    std::string GetName() const;
    // Root panels: fill the parent's client area.
    void FillParent();

    std::string caption() const;
    void setCaption(const std::string& text);
    // Names a field for screen readers: after the label that focuses it, else
    // after the text of its caption key, else after its hint.
    void refreshAccessibleName();
    // The label whose focus control this is (null when none).
    void setNamingLabel(QLabel* label);
    int backgroundColor() const;
    void setBackgroundColor(int colour);
    int fontColor() const;
    void setFontColor(int colour);
    int fontSize() const;
    void setFontSize(int size);
    bool visible() const;
    void setVisible(bool visible);
    bool enabled() const;
    void setEnabled(bool enabled);
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    // What the script keeps with the control: any script object (its own
    // TStringList too) or nil, held by a weak handle.
    const engine::Variant& data() const { return m_data; }
    void setData(engine::Variant data) { m_data = std::move(data); }

    Margins margins() const { return m_margins; }
    void setMargins(Margins margins) { m_margins = margins; }
    TControl* anchor() const { return m_anchor.data(); }
    void setAnchor(TControl* anchor) { m_anchor = anchor; }
    TLayoutParams lParamWidth() const { return m_widthRule; }
    void setLParamWidth(TLayoutParams rule) { m_widthRule = rule; }
    TLayoutParams lParamHeight() const { return m_heightRule; }
    void setLParamHeight(TLayoutParams rule) { m_heightRule = rule; }
    PositionSet posRelativeToAnchor() const { return m_toAnchor; }
    void setPosRelativeToAnchor(PositionSet set) { m_toAnchor = set; }
    PositionSet posRelativeToParent() const { return m_toParent; }
    void setPosRelativeToParent(PositionSet set) { m_toParent = set; }
    bool autoSize() const { return m_autoSize; }

    const EventHandler& onClick() const { return m_onClick; }
    void setOnClick(EventHandler handler) { m_onClick = std::move(handler); }
    // The first assignment creates the context menu and calls the handler at once
    // with it, so that the script fills it; later ones only replace the handler.
    void setOnContextMenu(EventHandler handler);
    TMenu* contextMenu() const { return m_contextMenu.get(); }
    // Empties the context menu and lets the handler fill it again (before it opens).
    void ContextMenuPopup();

    // The native click: speaks "please wait" while an interface loads, else
    // calls OnClick.
    void ClickGuard();

protected:
    TControl(ControlOwner owner, QWidget* native, std::string_view name, const ControlLayout& layout,
             ControlHost* host);
    // The same guard for any event handler of the control.
    void guardedFire(const EventHandler& handler);
    // Binds a constructor's event argument by procedure name.
    EventHandler bindEvent(std::string_view procedure) const;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Events of the native widget, seen before the widget handles them; true
    // swallows the event.
    virtual bool nativeEvent(QEvent* event);
    // Marks the widget with its class name for the focus monitor.
    void markKind();

private:
    void lookUpCaption(std::string_view name);
    // The layout rules and the current (or natural) size of the control.
    LayoutRequest layoutRequest() const;
    void arrangeChildren();
    // A panel that wraps its content plans itself again once its children
    // moved, and its parent places it anew.
    void fitToContent();
    // Plans the children again from their current natural sizes.
    void refitChildren();
    void removeChild(TControl* child);

    QPointer<QWidget> m_native;
    QPointer<QLabel> m_namingLabel;
    QString m_keyText; // the language text of the caption key, when there is one
    QPointer<QWidget> m_ownerNative;
    engine::Variant m_data;
    QPointer<TControl> m_anchor;
    QPointer<TControl> m_listedIn; // the control whose child list holds this one
    std::vector<QPointer<TControl>> m_children;
    std::unique_ptr<TMenu> m_contextMenu;
    EventHandler m_onClick;
    EventHandler m_onContextMenu;
    std::optional<AnchorPlan> m_plan;
    Margins m_margins;
    TLayoutParams m_widthRule;
    TLayoutParams m_heightRule;
    PositionSet m_toParent;
    PositionSet m_toAnchor;
    int m_tag = 0;
    bool m_autoSize = true;
    bool m_fillsParent = false;
    bool m_fitting = false;
};

} // namespace qv
