#include "games/api/board_api.h"

#include "engine/script.h"
#include "games/api/interface_board_environment.h"
#include "games/board/board.h"
#include "scripthost/api/config_api.h"
#include "scripthost/api/controls_api.h"
#include "scripthost/api/host_objects.h"
#include "scripthost/api/interface_api.h"
#include "scripthost/api/object_bindings.h"
#include "scripthost/api/object_registry.h"
#include "scripthost/api/script_events.h"
#include "scripthost/interfaces/custom_interf.h"

#include <array>

namespace qv {

namespace {

using engine::HostCall;
using engine::HostHandler;
using engine::Variant;

// What the bindings of one interface share.
struct BoardBinder {
    std::shared_ptr<InterfaceBoardEnvironment> environment;
    std::unique_ptr<engine::ObjectAnchor> images;
};

Variant valueOf(TScriptObject* object)
{
    return object ? object->scriptValue() : Variant::nil();
}

// A property of class T read and written through two callables; no setter: read-only.
template <typename T, typename Get, typename Set = std::nullptr_t>
void prop(ApiBindings& b, std::string_view cls, std::string_view name, Get get, Set set = nullptr)
{
    HostHandler setter;
    if constexpr (!std::is_same_v<Set, std::nullptr_t>)
        setter = [set](HostCall& c) {
            set(ObjectOfCall<T>(c), c.args[0]);
            return Variant();
        };
    b.property(cls, name, [get](HostCall& c) { return Variant(get(ObjectOfCall<T>(c))); }, std::move(setter));
}

template <typename T>
void method(ApiBindings& b, std::string_view cls, std::string_view name, std::function<void(T&, HostCall&)> f)
{
    b.method(cls, name, [f](HostCall& c) {
        f(ObjectOfCall<T>(c), c);
        return Variant();
    });
}

// An event kept in a field of the object.
template <typename T>
void event(ApiBindings& b, std::string_view cls, std::string_view name, EventHandler T::*field)
{
    b.event(cls, name, [field](HostCall& c, std::shared_ptr<engine::TfsCustomEvent> adapter) {
        ObjectOfCall<T>(c).*field = ScriptEventHandler(std::move(adapter));
    });
}

// A named procedure argument as a handler; "" and "0" bind none.
EventHandler procedureArg(TCustomInterf& interf, const Variant& v)
{
    return v.isString() ? interf.findScriptEvent(v.toString()) : EventHandler{};
}

TBoard& boardOf(TBoard& board) { return board; }
TBoard& boardOf(TBoardRegion& region) { return region.board(); }
TBoard& boardOf(TBoardItem& item) { return item.board(); }

// moveBitmap and stretchBitmap relative to an object at (dx, dy) on its board.
template <typename T, typename Offset>
void bindAnimations(ApiBindings& b, std::string_view cls, Offset offset)
{
    b.method(cls, "moveBitmap", [offset](HostCall& c) {
        T& object = ObjectOfCall<T>(c);
        const QPoint d = offset(object);
        TBitMapImage* bitmap = ScriptObjectOf<TBitMapImage>(c.script, c.args[0]);
        if (!bitmap)
            throw TScriptError("Object is nil");
        TBoard& board = boardOf(object);
        return valueOf(board.moveBitmap(*bitmap, ScriptInt(c.args[1]) + d.x(), ScriptInt(c.args[2]) + d.y(),
                                        ScriptInt(c.args[3]) + d.x(), ScriptInt(c.args[4]) + d.y(),
                                        static_cast<std::uint32_t>(c.args[5].toInt()),
                                        static_cast<std::uint32_t>(c.args[6].toInt()),
                                        c.args[7].isString() ? c.args[7].toString() : std::string(),
                                        c.args[8]));
    });
    b.method(cls, "stretchBitmap", [offset](HostCall& c) {
        T& object = ObjectOfCall<T>(c);
        const QPoint d = offset(object);
        TBitMapImage* bitmap = ScriptObjectOf<TBitMapImage>(c.script, c.args[0]);
        if (!bitmap)
            throw TScriptError("Object is nil");
        TBoard& board = boardOf(object);
        return valueOf(board.stretchBitmap(*bitmap, ScriptInt(c.args[1]) + d.x(), ScriptInt(c.args[2]) + d.y(),
                                           ScriptInt(c.args[3]), ScriptInt(c.args[4]), ScriptInt(c.args[5]),
                                           ScriptInt(c.args[6]), static_cast<std::uint32_t>(c.args[7].toInt()),
                                           static_cast<std::uint32_t>(c.args[8].toInt()),
                                           c.args[9].isString() ? c.args[9].toString() : std::string(),
                                           c.args[10]));
    });
}


// Left, Top, Width and Height through SetBounds, so that the bitmap follows the size.
template <typename T>
void bindBounds(ApiBindings& b, std::string_view cls)
{
    // Each side by its place among left, top, width and height.
    const auto side = [&b, cls](const char* name, std::size_t which) {
        prop<T>(b, cls, name,
                [which](T& x) {
                    const BoardPlace& p = x.place();
                    return std::array<std::int32_t, 4>{p.left, p.top, p.width, p.height}[which];
                },
                [which](T& x, const Variant& v) {
                    const BoardPlace& p = x.place();
                    std::array<std::int32_t, 4> bounds{p.left, p.top, p.width, p.height};
                    bounds[which] = ScriptInt(v);
                    x.SetBounds(bounds[0], bounds[1], bounds[2], bounds[3]);
                });
    };
    side("Left", 0);
    side("Top", 1);
    side("Width", 2);
    side("Height", 3);
    method<T>(b, cls, "SetBounds", [](T& x, HostCall& c) {
        x.SetBounds(ScriptInt(c.args[0]), ScriptInt(c.args[1]), ScriptInt(c.args[2]), ScriptInt(c.args[3]));
    });
    prop<T>(b, cls, "Moving", [](T& x) { return x.place().moving; },
            [](T& x, const Variant& v) { x.place().moving = v.toBool(); });
    method<T>(b, cls, "Refresh", [](T& x, HostCall&) { boardOf(x).Refresh(true, true, false); });
    method<T>(b, cls, "Repaint", [](T& x, HostCall&) { boardOf(x).Repaint(); });
    method<T>(b, cls, "RepaintWhenRefresh", [](T& x, HostCall&) { x.RepaintWhenRefresh(); });
}

// Config: the section of the object, created on first use.
Variant configValue(ConfigApi& config, BoardEnvironment& environment, const std::string& section)
{
    TConfigSection* found = environment.configSection(section);
    return found ? config.sectionValue(*found) : Variant::nil();
}

void bindItem(ApiBindings& b, TCustomInterf& interf, ConfigApi& config, const Variant& images)
{
    constexpr std::string_view C = "TBoardItem";
    using I = TBoardItem;
    b.property(C, "Config", [&config](HostCall& c) {
        I& x = ObjectOfCall<I>(c);
        return configValue(config, x.board().environment(),
                           "boarditem" + x.board().componentName() + x.owner().name() + x.name());
    });
    b.property(C, "Image", [images](HostCall&) { return images; });
    b.property(C, "Owner", [](HostCall& c) { return ObjectOfCall<I>(c).owner().scriptValue(); });
    prop<I>(b, C, "Index", [](I& x) { return x.index(); });
    b.property(
        C, "Data", [](HostCall& c) { return ObjectOfCall<I>(c).data(); },
        [](HostCall& c) {
            ObjectOfCall<I>(c).setData(c.args[0]);
            return Variant();
        });
    b.property(
        C, "Obj", [](HostCall& c) { return valueOf(ObjectOfCall<I>(c).obj()); },
        [](HostCall& c) {
            ObjectOfCall<I>(c).setObj(ScriptObjectOf(c.script, c.args[0]));
            return Variant();
        });
    prop<I>(b, C, "canFocus", [](I& x) { return x.canFocus; }, [](I& x, const Variant& v) { x.canFocus = v.toBool(); });
    prop<I>(b, C, "Added", [](I& x) { return x.place().added; },
            [](I& x, const Variant& v) { x.place().added = v.toBool(); });
    prop<I>(b, C, "absLeft", [](I& x) { return x.absLeft(); });
    prop<I>(b, C, "absTop", [](I& x) { return x.absTop(); });
    prop<I>(b, C, "Name", [](I& x) { return x.name(); }, [](I& x, const Variant& v) { x.setName(v.toString()); });
    prop<I>(b, C, "Caption", [](I& x) { return x.caption; }, [](I& x, const Variant& v) { x.caption = v.toString(); });
    b.property(C, "BitMap", [](HostCall& c) { return valueOf(ObjectOfCall<I>(c).place().bitmap.get()); });
    prop<I>(b, C, "Enabled", [](I& x) { return x.enabled; }, [](I& x, const Variant& v) { x.enabled = v.toBool(); });
    prop<I>(b, C, "Visible", [](I& x) { return x.visible(); }, [](I& x, const Variant& v) { x.setVisible(v.toBool()); });
    bindBounds<I>(b, C);
    method<I>(b, C, "Click", [](I& x, HostCall&) { x.Click(true); });
    method<I>(b, C, "Delete", [](I& x, HostCall&) { x.owner().Delete(x.index()); });
    method<I>(b, C, "setFocus", [](I& x, HostCall&) { x.setFocus(); });
    b.method(C, "isFocused", [](HostCall& c) { return Variant(ObjectOfCall<I>(c).isFocused()); });
    bindAnimations<I>(b, C, [](I& x) { return QPoint(x.absLeft(), x.absTop()); });
    event<I>(b, C, "onFocus", &I::onFocus);
    event<I>(b, C, "onCanFocus", &I::OnCanFocus);
    event<I>(b, C, "onPosition", &I::onPosition);
    event<I>(b, C, "onClick", &I::onClick);
    event<I>(b, C, "onPaint", &I::OnPaint);
    event<I>(b, C, "onDelete", &I::OnDelete);
    event<I>(b, C, "onRefresh", &I::OnRefresh);
    (void)interf;
}

// An item or a region by index (an integer) or by name (anything else).
template <typename Owner>
Variant lookUp(Owner& owner, const Variant& index)
{
    if (index.isInt()) {
        const std::int64_t i = index.toInt();
        return i >= 0 && i < owner.count() ? valueOf(owner.at(static_cast<int>(i))) : Variant::nil();
    }
    return valueOf(owner.named(index.isNullish() ? std::string() : index.toString()));
}

struct RegionItems {
    TBoardRegion& r;
    int count() const { return r.count(); }
    TBoardItem* at(int i) const { return r.item(i); }
    TBoardItem* named(const std::string& n) const { return r.itemNamed(n); }
};
struct BoardRegions {
    TBoard& b;
    int count() const { return b.count(); }
    TBoardRegion* at(int i) const { return b.region(i); }
    TBoardRegion* named(const std::string& n) const { return b.regionNamed(n); }
};

void bindRegion(ApiBindings& b, TCustomInterf& interf, ConfigApi& config, const Variant& images)
{
    constexpr std::string_view C = "TBoardRegion";
    using R = TBoardRegion;
    b.property(C, "Config", [&config](HostCall& c) {
        R& x = ObjectOfCall<R>(c);
        return configValue(config, x.board().environment(), "boardregion" + x.board().componentName() + x.name());
    });
    b.property(C, "Image", [images](HostCall&) { return images; });
    b.property(C, "Owner", [](HostCall& c) { return ObjectOfCall<R>(c).board().scriptValue(); });
    prop<R>(b, C, "Index", [](R& x) { return x.index(); });
    prop<R>(b, C, "Count", [](R& x) { return x.count(); });
    b.property(
        C, "Focused", [](HostCall& c) { return valueOf(ObjectOfCall<R>(c).focused()); },
        [](HostCall& c) {
            ObjectOfCall<R>(c).SetFocused(ScriptObjectOf<TBoardItem>(c.script, c.args[0]));
            return Variant();
        });
    b.property(
        C, "Default", [](HostCall& c) { return valueOf(ObjectOfCall<R>(c).defaultItem()); },
        [](HostCall& c) {
            ObjectOfCall<R>(c).setDefault(ScriptObjectOf<TBoardItem>(c.script, c.args[0]));
            return Variant();
        });
    b.property(
        C, "Data", [](HostCall& c) { return ObjectOfCall<R>(c).data(); },
        [](HostCall& c) {
            ObjectOfCall<R>(c).setData(c.args[0]);
            return Variant();
        });
    prop<R>(b, C, "Name", [](R& x) { return x.name(); }, [](R& x, const Variant& v) { x.setName(v.toString()); });
    prop<R>(b, C, "Caption", [](R& x) { return x.caption; }, [](R& x, const Variant& v) { x.caption = v.toString(); });
    b.property(C, "Bitmap", [](HostCall& c) { return valueOf(ObjectOfCall<R>(c).place().bitmap.get()); });
    prop<R>(b, C, "canFocus", [](R& x) { return x.canFocus; }, [](R& x, const Variant& v) { x.canFocus = v.toBool(); });
    prop<R>(b, C, "Enabled", [](R& x) { return x.enabled; }, [](R& x, const Variant& v) { x.enabled = v.toBool(); });
    prop<R>(b, C, "Visible", [](R& x) { return x.visible; }, [](R& x, const Variant& v) { x.visible = v.toBool(); });
    prop<R>(b, C, "Added", [](R& x) { return x.place().added; });
    prop<R>(b, C, "NoBeep", [](R& x) { return x.noBeep; }, [](R& x, const Variant& v) { x.noBeep = v.toBool(); });
    prop<R>(b, C, "NoSpeakPosition", [](R& x) { return x.noSpeakPosition; },
            [](R& x, const Variant& v) { x.noSpeakPosition = v.toBool(); });
    bindBounds<R>(b, C);
    b.method(C, "add", [&interf](HostCall& c) {
        return valueOf(ObjectOfCall<R>(c).add(c.args[0].toString(), ScriptInt(c.args[1]), ScriptInt(c.args[2]),
                                      ScriptInt(c.args[3]), ScriptInt(c.args[4]), c.args[5],
                                      procedureArg(interf, c.args[6])));
    });
    method<R>(b, C, "Delete", [](R& x, HostCall& c) { x.Delete(ScriptInt(c.args[0])); });
    method<R>(b, C, "Clear", [](R& x, HostCall&) { x.Clear(); });
    b.method(C, "ExtractCardinalDataFromString", [](HostCall& c) {
        return Variant(ObjectOfCall<R>(c).ExtractCardinalDataFromString(c.args[0].toString(), c.args[1].toString()));
    });
    b.method(C, "IndexOfData", [](HostCall& c) { return Variant(ObjectOfCall<R>(c).IndexOfData(c.args[0])); });
    b.method(C, "itemExists", [](HostCall& c) {
        return Variant(ObjectOfCall<R>(c).itemExists(ScriptObjectOf(c.script, c.args[0])));
    });
    method<R>(b, C, "setFocus", [](R& x, HostCall&) { x.setFocus(); });
    b.method(C, "isFocused", [](HostCall& c) { return Variant(ObjectOfCall<R>(c).isFocused()); });
    b.indexed(C, "Items", [](HostCall& c) {
        RegionItems items{ObjectOfCall<R>(c)};
        return lookUp(items, c.args[0]);
    });
    bindAnimations<R>(b, C, [](R& x) { return QPoint(x.place().left, x.place().top); });
    event<R>(b, C, "onFocus", &R::onFocus);
    event<R>(b, C, "onFocusItem", &R::onFocusItem);
    event<R>(b, C, "onPosition", &R::onPosition);
    event<R>(b, C, "onPositionItem", &R::onPositionItem);
    event<R>(b, C, "onClickItem", &R::OnClickItem);
    event<R>(b, C, "onPaint", &R::OnPaint);
    event<R>(b, C, "onPaintItem", &R::OnPaintItem);
    event<R>(b, C, "onDelete", &R::OnDelete);
    event<R>(b, C, "onDeleteItem", &R::OnDeleteItem);
    event<R>(b, C, "onRefresh", &R::OnRefresh);
    event<R>(b, C, "onRefreshItem", &R::OnRefreshItem);
}

void bindBoard(ApiBindings& b, TCustomInterf& interf, ConfigApi& config, const Variant& images,
               const std::shared_ptr<InterfaceBoardEnvironment>& environment)
{
    constexpr std::string_view C = "TBoard";
    using B = TBoard;
    b.method(C, "Create", [&interf, environment](HostCall& c) {
        auto board = std::make_unique<TBoard>(ScriptOwnerArg(c), c.args[1].toString(), ScriptLayoutArgs(c, 2, true, 9),
                                              &interf, environment);
        board->Init();
        Variant value = board->scriptValue();
        interf.registry().add(interf.UniqueName(), std::move(board));
        return value;
    });
    prop<B>(b, C, "SpecMode", [](B& x) { return x.specMode(); }, [](B& x, const Variant& v) { x.setSpecMode(v.toBool()); });
    b.property(C, "Config", [&config](HostCall& c) {
        B& x = ObjectOfCall<B>(c);
        return configValue(config, x.environment(), "board" + x.componentName());
    });
    prop<B>(b, C, "count", [](B& x) { return x.count(); });
    b.property(
        C, "Focused", [](HostCall& c) { return valueOf(ObjectOfCall<B>(c).focused()); },
        [](HostCall& c) {
            ObjectOfCall<B>(c).SetFocused(ScriptObjectOf<TBoardRegion>(c.script, c.args[0]));
            return Variant();
        });
    b.property(
        C, "Default", [](HostCall& c) { return valueOf(ObjectOfCall<B>(c).defaultRegion()); },
        [](HostCall& c) {
            ObjectOfCall<B>(c).setDefault(ScriptObjectOf<TBoardRegion>(c.script, c.args[0]));
            return Variant();
        });
    b.property(C, "Image", [images](HostCall&) { return images; });
    b.method(C, "add", [&interf](HostCall& c) {
        return valueOf(ObjectOfCall<B>(c).add(c.args[0].toString(), ScriptInt(c.args[1]), ScriptInt(c.args[2]),
                                      ScriptInt(c.args[3]), ScriptInt(c.args[4]), c.args[5],
                                      procedureArg(interf, c.args[6])));
    });
    method<B>(b, C, "Clear", [](B& x, HostCall&) { x.Clear(); });
    b.method(C, "regionExists", [](HostCall& c) {
        return Variant(ObjectOfCall<B>(c).regionExists(ScriptObjectOf(c.script, c.args[0])));
    });
    b.method(C, "itemExists", [](HostCall& c) {
        return Variant(ObjectOfCall<B>(c).itemExists(ScriptObjectOf(c.script, c.args[0])));
    });
    method<B>(b, C, "Repaint", [](B& x, HostCall&) { x.Repaint(); });
    method<B>(b, C, "RepaintWhenRefresh", [](B& x, HostCall&) { x.RepaintWhenRefresh(); });
    b.indexed(C, "Items", [](HostCall& c) {
        BoardRegions regions{ObjectOfCall<B>(c)};
        return lookUp(regions, c.args[0]);
    });
    bindAnimations<B>(b, C, [](B&) { return QPoint(0, 0); });
    event<TSurface>(b, C, "onPaint", &TSurface::onPaint);
    event<TSurface>(b, C, "onRefresh", &TSurface::OnRefresh);
    event<TSurface>(b, C, "onResize", &TSurface::onResize);
}

// The surface members a board needs, unless the surfaces' own binder gave them.
void bindSurfaceBasics(ApiBindings& b)
{
    constexpr std::string_view C = "TSurface";
    using S = TSurface;
    if (!b.find(C, "Refresh"))
        method<S>(b, C, "Refresh", [](S& x, HostCall&) { x.Refresh(); });
    if (!b.find(C, "Invalidate"))
        method<S>(b, C, "Invalidate", [](S& x, HostCall&) { x.Invalidate(); });
    if (!b.find(C, "Width"))
        prop<S>(b, C, "Width", [](S& x) { return x.width(); }, [](S& x, const Variant& v) { x.setWidth(ScriptInt(v)); });
    if (!b.find(C, "Height"))
        prop<S>(b, C, "Height", [](S& x) { return x.height(); },
                [](S& x, const Variant& v) { x.setHeight(ScriptInt(v)); });
    if (!b.find(C, "Bitmap"))
        b.property(C, "Bitmap", [](HostCall& c) { return valueOf(ObjectOfCall<S>(c).bitmap()); });
}

} // namespace

void BindBoardApi(TCustomInterf& interf, InterfaceApi& api, IScriptServices* services)
{
    auto binder = std::make_shared<BoardBinder>();
    binder->environment = std::make_shared<InterfaceBoardEnvironment>(interf, services);
    if (TImageManager* images = interf.imageManager())
        binder->images = std::make_unique<engine::ObjectAnchor>(images, "TImageManager");
    const Variant images = binder->images ? binder->images->value() : Variant::nil();
    ApiBindings& b = api.bindings();
    bindSurfaceBasics(b);
    bindItem(b, interf, api.config(), images);
    bindRegion(b, interf, api.config(), images);
    bindBoard(b, interf, api.config(), images, binder->environment);
    api.keep(std::move(binder));
}

} // namespace qv
