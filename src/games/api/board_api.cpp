/*
 * Binds the script classes TBoard, TBoardRegion and TBoardItem, plus a few TSurface members, into
 * an interface's ApiBindings. BindBoardApi builds one shared BoardBinder holding the board
 * environment and an anchor for the interface's image manager. It then registers the surface
 * basics, items, regions and boards in that order, and hands the binder to the API to keep.
 * Regions and items share their bounds, caption, focus and repaint members through bindPlaced. All
 * three classes get Config, Image and bitmap animations; each animation is offset by the object's
 * own position on its board.
 */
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
using engine::TfsScript;
using engine::Variant;

// What the bindings of one interface share.
struct BoardBinder {
    // The same pointer is captured by the TBoard Create binding and passed to every board a script
    // creates, so all boards of one interface share one environment.
    std::shared_ptr<InterfaceBoardEnvironment> environment;
    // Stays null when the interface has no image manager; then the Image property of every board
    // class reads nil.
    std::unique_ptr<engine::ObjectAnchor> images;
};

// Maps a missing object to nil, so getters and lookups that find nothing give scripts nil instead
// of failing.
Variant valueOf(TScriptObject* object)
{
    return object ? object->scriptValue() : Variant::nil();
}

// Adapts a callback that returns nothing into a binding on the call's object; the script always
// receives an empty Variant.
template <typename T>
void method(ApiBindings& b, std::string_view cls, std::string_view name, std::function<void(T&, HostCall&)> f)
{
    b.method(cls, name, [f](HostCall& c) {
        f(ObjectOfCall<T>(c), c);
        return Variant();
    });
}

// Events the object keeps in its handler fields, by script name.
template <typename T>
void bindEvents(ApiBindings& b, std::string_view cls,
                std::initializer_list<std::pair<std::string_view, EventHandler T::*>> events)
{
    // Each pair registers one script event whose handler is stored in the given member field of
    // the called object.
    for (const auto& [name, field] : events)
        b.event(cls, name, EventInField(field));
}

// A named procedure argument as a handler; "" and "0" bind none.
EventHandler procedureArg(TCustomInterf& interf, const Variant& v)
{
    // Only string values are looked up; numbers, nil and other kinds skip the lookup and yield an
    // empty handler.
    return v.isString() ? interf.findScriptEvent(v.toString()) : EventHandler{};
}

// These overloads let the templates below reach the owning board from a board, a region or an item
// with one expression.
TBoard& boardOf(TBoard& board) { return board; }
TBoard& boardOf(TBoardRegion& region) { return region.board(); }
TBoard& boardOf(TBoardItem& item) { return item.board(); }

// A script position relative to an object, on its board.
int onBoard(const Variant& position, int offset)
{
    // The script's value is converted by ScriptInt and combined with the object's offset by
    // BoardSum; boards pass offset 0, so their coordinates go through unchanged.
    return BoardSum(ScriptInt(position), offset);
}

// moveBitmap and stretchBitmap relative to an object at (dx, dy) on its board.
template <typename T, typename Offset>
void bindAnimations(ApiBindings& b, std::string_view cls, Offset offset)
{
    // Arguments: 0 the bitmap, 1 to 4 the start and end coordinates (each shifted by the offset),
    // 5 and 6 cast to unsigned 32 bits, 7 a text that is empty unless a string was passed, and 8
    // passed on as is. The board's result comes back as its script value, or nil.
    b.method(cls, "moveBitmap", [offset](HostCall& c) {
        T& object = ObjectOfCall<T>(c);
        // The offset is read when the script calls, so an object moved since binding animates from
        // where it is now.
        const QPoint d = offset(object);
        TBitMapImage* bitmap = ScriptObjectOf<TBitMapImage>(c.script, c.args[0]);
        // A nil or non-bitmap argument fails the call before the board is touched.
        if (!bitmap)
            throw TScriptError("Object is nil");
        return valueOf(boardOf(object).moveBitmap(
            *bitmap, onBoard(c.args[1], d.x()), onBoard(c.args[2], d.y()), onBoard(c.args[3], d.x()),
            onBoard(c.args[4], d.y()), static_cast<std::uint32_t>(c.args[5].toInt()),
            static_cast<std::uint32_t>(c.args[6].toInt()), c.args[7].isString() ? c.args[7].toString() : std::string(),
            c.args[8]));
    });
    // Only the destination point (arguments 1 and 2) is shifted by the offset; arguments 3 to 6
    // are passed unshifted through ScriptInt, then come two unsigned values, a text and a value
    // passed as is.
    b.method(cls, "stretchBitmap", [offset](HostCall& c) {
        T& object = ObjectOfCall<T>(c);
        const QPoint d = offset(object);
        TBitMapImage* bitmap = ScriptObjectOf<TBitMapImage>(c.script, c.args[0]);
        if (!bitmap)
            throw TScriptError("Object is nil");
        return valueOf(boardOf(object).stretchBitmap(
            *bitmap, onBoard(c.args[1], d.x()), onBoard(c.args[2], d.y()), ScriptInt(c.args[3]),
            ScriptInt(c.args[4]), ScriptInt(c.args[5]), ScriptInt(c.args[6]),
            static_cast<std::uint32_t>(c.args[7].toInt()), static_cast<std::uint32_t>(c.args[8].toInt()),
            c.args[9].isString() ? c.args[9].toString() : std::string(), c.args[10]));
    });
}

// One side of the bounds (left, top, width, height), written through
// SetBounds so that the bitmap follows the size.
template <typename T, std::size_t Side>
void setSide(T& x, const Variant& v, TfsScript&)
{
    // Example: with a place of left 10, top 20, width 100, height 50, writing Width (Side 2) as 80
    // calls SetBounds(10, 20, 80, 50).
    const BoardPlace& p = x.place();
    std::array<std::int32_t, 4> bounds{p.left, p.top, p.width, p.height};
    bounds[Side] = ScriptInt(v);
    x.SetBounds(bounds[0], bounds[1], bounds[2], bounds[3]);
}

// What regions and items share: bounds, moving, caption, name, data, and the
// refresh and repaint of the board they are on.
template <typename T>
void bindPlaced(ApiBindings& b, std::string_view cls)
{
    // Index has no setter, so it is read-only; every other entry here can be both read and
    // written.
    BindObjectProperties<T>(
        b, cls,
        {
            {"Left", [](T& x) -> Variant { return x.place().left; }, &setSide<T, 0>},
            {"Top", [](T& x) -> Variant { return x.place().top; }, &setSide<T, 1>},
            {"Width", [](T& x) -> Variant { return x.place().width; }, &setSide<T, 2>},
            {"Height", [](T& x) -> Variant { return x.place().height; }, &setSide<T, 3>},
            {"Moving", [](T& x) -> Variant { return x.place().moving; },
             [](T& x, const Variant& v, TfsScript&) { x.place().moving = v.toBool(); }},
            {"Name", [](T& x) -> Variant { return x.name(); },
             [](T& x, const Variant& v, TfsScript&) { x.setName(v.toString()); }},
            {"Caption", [](T& x) -> Variant { return x.caption(); },
             [](T& x, const Variant& v, TfsScript&) { x.setCaption(v.toString()); }},
            {"Data", [](T& x) -> Variant { return x.data(); },
             [](T& x, const Variant& v, TfsScript&) { x.setData(v); }},
            {"Index", [](T& x) -> Variant { return x.index(); }},
            {"canFocus", [](T& x) -> Variant { return x.canFocus; },
             [](T& x, const Variant& v, TfsScript&) { x.canFocus = v.toBool(); }},
            {"Enabled", [](T& x) -> Variant { return x.enabled; },
             [](T& x, const Variant& v, TfsScript&) { x.enabled = v.toBool(); }},
        });
    // Takes left, top, width and height in that order, each converted by ScriptInt.
    method<T>(b, cls, "SetBounds", [](T& x, HostCall& c) {
        x.SetBounds(ScriptInt(c.args[0]), ScriptInt(c.args[1]), ScriptInt(c.args[2]), ScriptInt(c.args[3]));
    });
    // Refreshes the whole board that holds the object, not just the object, with the flags true,
    // true, false.
    method<T>(b, cls, "Refresh", [](T& x, HostCall&) { boardOf(x).Refresh(true, true, false); });
    method<T>(b, cls, "Repaint", [](T& x, HostCall&) { boardOf(x).Repaint(); });
    method<T>(b, cls, "RepaintWhenRefresh", [](T& x, HostCall&) { x.RepaintWhenRefresh(); });
    method<T>(b, cls, "setFocus", [](T& x, HostCall&) { x.setFocus(); });
    // Bound directly instead of through method<> because it must return the focus state rather
    // than an empty value.
    b.method(cls, "isFocused", [](HostCall& c) { return Variant(ObjectOfCall<T>(c).isFocused()); });
}

// Config (the object's section, created on first use) and Image (the
// interface's image manager).
template <typename T>
void bindConfigAndImage(ApiBindings& b, std::string_view cls, ConfigApi& config, const Variant& images,
                        std::string (*section)(T&))
{
    // The section name comes from the class's section callback and is resolved through the board's
    // environment; a lookup that finds nothing reads as nil.
    b.property(cls, "Config", [&config, section](HostCall& c) {
        T& x = ObjectOfCall<T>(c);
        TConfigSection* found = boardOf(x).environment().configSection(section(x));
        return found ? config.sectionValue(*found) : Variant::nil();
    });
    // Every object of the class returns the same captured image manager value, or nil when there
    // is none.
    b.property(cls, "Image", [images](HostCall&) { return images; });
}

void bindItem(ApiBindings& b, ConfigApi& config, const Variant& images)
{
    constexpr std::string_view C = "TBoardItem";
    using I = TBoardItem;
    // Example: an item named "ok" in region "menu" on a board whose component name is "b1" uses
    // the section "boarditemb1menuok".
    bindConfigAndImage<I>(b, C, config, images, [](I& x) {
        return "boarditem" + x.board().componentName() + x.owner().name() + x.name();
    });
    bindPlaced<I>(b, C);
    // Obj accepts any script object, unlike Focused and Default on regions, which take only items.
    BindObjectProperties<I>(
        b, C,
        {
            {"Owner", [](I& x) -> Variant { return x.owner().scriptValue(); }},
            {"Obj", [](I& x) { return valueOf(x.obj()); },
             [](I& x, const Variant& v, TfsScript& s) { x.setObj(ScriptObjectOf(s, v)); }},
            {"Added", [](I& x) -> Variant { return x.place().added; },
             [](I& x, const Variant& v, TfsScript&) { x.place().added = v.toBool(); }},
            {"absLeft", [](I& x) -> Variant { return x.absLeft(); }},
            {"absTop", [](I& x) -> Variant { return x.absTop(); }},
            {"BitMap", [](I& x) { return valueOf(x.place().bitmap.get()); }},
            {"Visible", [](I& x) -> Variant { return x.visible(); },
             [](I& x, const Variant& v, TfsScript&) { x.setVisible(v.toBool()); }},
        });
    method<I>(b, C, "Click", [](I& x, HostCall&) { x.Click(true); });
    // An item deletes itself through its owner region, using its own current index.
    method<I>(b, C, "Delete", [](I& x, HostCall&) { x.owner().Delete(x.index()); });
    // Items animate relative to their absolute position, so script coordinates are relative to the
    // item.
    bindAnimations<I>(b, C, [](I& x) { return QPoint(x.absLeft(), x.absTop()); });
    bindEvents<I>(b, C,
                  {{"onFocus", &I::onFocus},
                   {"onCanFocus", &I::OnCanFocus},
                   {"onPosition", &I::onPosition},
                   {"onClick", &I::onClick},
                   {"onPaint", &I::OnPaint},
                   {"onDelete", &I::OnDelete},
                   {"onRefresh", &I::OnRefresh}});
}

// An item or a region by index (an integer) or by name (anything else).
template <typename Owner>
Variant lookUp(Owner& owner, const Variant& index)
{
    // Integer indexes are checked against count before at is called. Example: with 3 entries,
    // index 3 or -1 gives nil.
    if (index.isInt()) {
        const std::int64_t i = index.toInt();
        return i >= 0 && i < owner.count() ? valueOf(owner.at(static_cast<int>(i))) : Variant::nil();
    }
    // Any other value is used as a name; a nullish value becomes the empty name.
    return valueOf(owner.named(index.isNullish() ? std::string() : index.toString()));
}

// Gives lookUp the count, at and named calls over a region's items; it only holds a reference for
// the length of one call.
struct RegionItems {
    TBoardRegion& r;
    int count() const { return r.count(); }
    TBoardItem* at(int i) const { return r.item(i); }
    TBoardItem* named(const std::string& n) const { return r.itemNamed(n); }
};
// The same adapter over a board's regions.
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
    // Example: region "menu" on board "b1" uses the section "boardregionb1menu".
    bindConfigAndImage<R>(b, C, config, images,
                          [](R& x) { return "boardregion" + x.board().componentName() + x.name(); });
    bindPlaced<R>(b, C);
    // Added is read-only on regions, while items can also write it.
    BindObjectProperties<R>(
        b, C,
        {
            {"Owner", [](R& x) { return x.board().scriptValue(); }},
            {"Count", [](R& x) -> Variant { return x.count(); }},
            {"Focused", [](R& x) { return valueOf(x.focused()); },
             [](R& x, const Variant& v, TfsScript& s) { x.SetFocused(ScriptObjectOf<TBoardItem>(s, v)); }},
            {"Default", [](R& x) { return valueOf(x.defaultItem()); },
             [](R& x, const Variant& v, TfsScript& s) { x.setDefault(ScriptObjectOf<TBoardItem>(s, v)); }},
            {"Bitmap", [](R& x) { return valueOf(x.place().bitmap.get()); }},
            {"Visible", [](R& x) -> Variant { return x.visible; },
             [](R& x, const Variant& v, TfsScript&) { x.visible = v.toBool(); }},
            {"Added", [](R& x) -> Variant { return x.place().added; }},
            {"NoBeep", [](R& x) -> Variant { return x.noBeep; },
             [](R& x, const Variant& v, TfsScript&) { x.noBeep = v.toBool(); }},
            {"NoSpeakPosition", [](R& x) -> Variant { return x.noSpeakPosition; },
             [](R& x, const Variant& v, TfsScript&) { x.noSpeakPosition = v.toBool(); }},
        });
    // Arguments: name, four integers for the bounds, a data value passed as is, and a procedure
    // name for the handler. The new item's script value is returned, or nil.
    b.method(C, "add", [&interf](HostCall& c) {
        return valueOf(ObjectOfCall<R>(c).add(c.args[0].toString(), ScriptInt(c.args[1]), ScriptInt(c.args[2]),
                                              ScriptInt(c.args[3]), ScriptInt(c.args[4]), c.args[5],
                                              procedureArg(interf, c.args[6])));
    });
    method<R>(b, C, "Delete", [](R& x, HostCall& c) { x.Delete(ScriptInt(c.args[0])); });
    method<R>(b, C, "Clear", [](R& x, HostCall&) { x.Clear(); });
    // Both arguments are converted to text before the call.
    b.method(C, "ExtractCardinalDataFromString", [](HostCall& c) {
        return Variant(ObjectOfCall<R>(c).ExtractCardinalDataFromString(c.args[0].toString(), c.args[1].toString()));
    });
    // The search value is passed as is.
    b.method(C, "IndexOfData", [](HostCall& c) { return Variant(ObjectOfCall<R>(c).IndexOfData(c.args[0])); });
    b.method(C, "itemExists", [](HostCall& c) {
        return Variant(ObjectOfCall<R>(c).itemExists(ScriptObjectOf(c.script, c.args[0])));
    });
    // Items[i] takes an integer position or a name, as lookUp decides.
    b.indexed(C, "Items", [](HostCall& c) {
        RegionItems items{ObjectOfCall<R>(c)};
        return lookUp(items, c.args[0]);
    });
    // Regions animate relative to their own left and top.
    bindAnimations<R>(b, C, [](R& x) { return QPoint(x.place().left, x.place().top); });
    bindEvents<R>(b, C,
                  {{"onFocus", &R::onFocus},
                   {"onFocusItem", &R::onFocusItem},
                   {"onPosition", &R::onPosition},
                   {"onPositionItem", &R::onPositionItem},
                   {"onClickItem", &R::OnClickItem},
                   {"onPaint", &R::OnPaint},
                   {"onPaintItem", &R::OnPaintItem},
                   {"onDelete", &R::OnDelete},
                   {"onDeleteItem", &R::OnDeleteItem},
                   {"onRefresh", &R::OnRefresh},
                   {"onRefreshItem", &R::OnRefreshItem}});
}

void bindBoard(ApiBindings& b, TCustomInterf& interf, ConfigApi& config, const Variant& images,
               const std::shared_ptr<InterfaceBoardEnvironment>& environment)
{
    constexpr std::string_view C = "TBoard";
    using B = TBoard;
    // Argument 0 is the owner, argument 1 the name, and the layout is read from argument 2 onward,
    // with true and 9 passed to ScriptLayoutArgs.
    b.method(C, "Create", [&interf, environment](HostCall& c) {
        auto board = std::make_unique<TBoard>(ScriptOwnerArg(c), c.args[1].toString(), ScriptLayoutArgs(c, 2, true, 9),
                                              &interf, environment);
        // Init runs before the board is registered, so the registry only ever gets an initialised
        // board.
        board->Init();
        // The script value must be taken here, because after the move below the local pointer no
        // longer holds the board.
        Variant value = board->scriptValue();
        // The registry owns the board from here on, under a fresh unique name from the interface.
        interf.registry().add(interf.UniqueName(), std::move(board));
        return value;
    });
    // Example: a board with the component name "b1" uses the section "boardb1".
    bindConfigAndImage<B>(b, C, config, images, [](B& x) { return "board" + x.componentName(); });
    BindObjectProperties<B>(
        b, C,
        {
            {"SpecMode", [](B& x) -> Variant { return x.specMode(); },
             [](B& x, const Variant& v, TfsScript&) { x.setSpecMode(v.toBool()); }},
            {"count", [](B& x) -> Variant { return x.count(); }},
            {"Focused", [](B& x) { return valueOf(x.focused()); },
             [](B& x, const Variant& v, TfsScript& s) { x.SetFocused(ScriptObjectOf<TBoardRegion>(s, v)); }},
            {"Default", [](B& x) { return valueOf(x.defaultRegion()); },
             [](B& x, const Variant& v, TfsScript& s) { x.setDefault(ScriptObjectOf<TBoardRegion>(s, v)); }},
        });
    // Adds a region with the same argument layout as a region's add, and returns it or nil.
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
    // Boards use a zero offset, so animation coordinates are board coordinates.
    bindAnimations<B>(b, C, [](B&) { return QPoint(0, 0); });
    // Board events are stored in the fields of the board's TSurface part and are reached through
    // the TBoard class name.
    bindEvents<TSurface>(b, C,
                         {{"onPaint", &TSurface::onPaint},
                          {"onRefresh", &TSurface::OnRefresh},
                          {"onResize", &TSurface::onResize}});
}

// The surface members a board needs, unless the surfaces' own binder gave them.
void bindSurfaceBasics(ApiBindings& b)
{
    constexpr std::string_view C = "TSurface";
    using S = TSurface;
    // Each member is added only if no binding exists for it yet, so an earlier surface binding is
    // kept.
    if (!b.find(C, "Refresh"))
        method<S>(b, C, "Refresh", [](S& x, HostCall&) { x.Refresh(); });
    if (!b.find(C, "Invalidate"))
        method<S>(b, C, "Invalidate", [](S& x, HostCall&) { x.Invalidate(); });
    if (!b.find(C, "Width"))
        BindObjectProperties<S>(b, C, {{"Width", [](S& x) -> Variant { return x.width(); },
                                        [](S& x, const Variant& v, TfsScript&) { x.setWidth(ScriptInt(v)); }}});
    if (!b.find(C, "Height"))
        BindObjectProperties<S>(b, C, {{"Height", [](S& x) -> Variant { return x.height(); },
                                         [](S& x, const Variant& v, TfsScript&) { x.setHeight(ScriptInt(v)); }}});
    if (!b.find(C, "Bitmap"))
        BindObjectProperties<S>(b, C, {{"Bitmap", [](S& x) { return valueOf(x.bitmap()); }}});
}

} // namespace

void BindBoardApi(TCustomInterf& interf, InterfaceApi& api, IScriptServices* services)
{
    // Held by shared pointer so that the API can keep it alive as long as its bindings.
    auto binder = std::make_shared<BoardBinder>();
    binder->environment = std::make_shared<InterfaceBoardEnvironment>(interf, services);
    // The anchor exists only when the interface has an image manager.
    if (TImageManager* images = interf.imageManager())
        binder->images = std::make_unique<engine::ObjectAnchor>(images, "TImageManager");
    // Computed once and copied into the Image property of each class.
    const Variant images = binder->images ? binder->images->value() : Variant::nil();
    ApiBindings& b = api.bindings();
    // Surface basics go first so TSurface has its members even when no surface binder gave them.
    bindSurfaceBasics(b);
    bindItem(b, api.config(), images);
    bindRegion(b, interf, api.config(), images);
    bindBoard(b, interf, api.config(), images, binder->environment);
    // The API takes the binder, so the environment and the image anchor live as long as the
    // bindings that use them.
    api.keep(std::move(binder));
}

} // namespace qv
