// The host API an interface registers in its program: the global functions
// that reach other interfaces, the basic control, timer and menu classes, and
// the root panel "self". Every member runs inside one exception guard that
// reports the error for this interface and lets the script go on.
#include "engine/script.h"
#include "scripthost/controls/crosscontrols_basic.h"
#include "scripthost/interfaces/custom_interf.h"
#include "scripthost/interfaces/interface_list.h"
#include "scripthost/api/object_registry.h"
#include "scripthost/api/script_events.h"
#include "scripthost/controls/script_menus.h"
#include "scripthost/controls/script_timer.h"

#include <array>
#include <utility>

namespace qv {

namespace {

using engine::HostCall;
using engine::HostHandler;
using engine::Variant;

constexpr const char* LayoutParamsNames =
    "lpMatchParent, lpWrapContent, lpHalfOfParent, lpOneQuarterOfParent, lpTwoThirdOfParent, "
    "lpOneThirdOfParent, lpOneEighthOfParent, lpThreeEighthOfParent, lpFiveEighthOfParent, "
    "lpSevenEighthOfParent, lpOneSixthOfParent, lpFiveSixthOfParent, lpOneFifthOfParent, "
    "lpTwoFifthOfParent, lpThreeFifthOfParent, lpThreeQuarterOfParent, lpFourFifthOfParent, "
    "lpNineTenthsOfParent, lp95PercentOfParent, lp99PercentOfParent, lp16px, lp24px, lp32px, "
    "lp40px, lp48px, lp72px, lp96px, lpExact, lpUseWeight";
constexpr const char* AnchorPositionNames =
    "raAbove, raBelow, raToStartOf, raToEndOf, raToLeftOf, raToRightOf, raAlignBaseline, "
    "raAlignTop, raAlignBottom, raAlignStart, raAlignEnd, raAlignLeft, raAlignRight";
constexpr const char* ParentPositionNames =
    "rpBottom, rpTop, rpLeft, rpRight, rpStart, rpEnd, rpCenterHorizontal, rpCenterInParent, "
    "rpCenterVertical";

// The tail every control constructor shares, from the width rule on.
constexpr const char* LayoutDecl =
    "aLParamWidth: TLayoutParams=lpMatchParent; aLParamHeight: TLayoutParams=%h; "
    "aPosRelativeToParent: TPositionRelativeToParent=nil; "
    "aPosRelativeToAnchor: TPositionRelativeToAnchorID=nil; aAnchor : TControl=nil; "
    "aVisible : boolean = true";

std::string layoutDecl(std::string_view height)
{
    std::string decl = LayoutDecl;
    decl.replace(decl.find("%h"), 2, height);
    return decl;
}

// An event argument: the procedure's name; any other value names none.
std::string procedureArg(const Variant& v)
{
    return v.isString() ? v.toString() : std::string();
}

PositionSet setArg(const Variant& v, int count)
{
    std::vector<std::int64_t> values;
    for (const Variant& item : v.items())
        values.push_back(item.toInt());
    return PositionSetFromValues(values, count);
}

int intArg(const Variant& v)
{
    return static_cast<int>(v.toInt());
}

// A size rule from a script: an ordinal of TLayoutParams, nothing else.
TLayoutParams ruleArg(const Variant& v)
{
    const std::int64_t rule = v.toInt();
    if (rule < 0 || rule >= LayoutParamsCount)
        throw TScriptError("Invalid layout rule: " + std::to_string(rule));
    return static_cast<TLayoutParams>(rule);
}

// The layout arguments from position `at` on: width, height, the two sets,
// the anchor, visible and (when the class has it) enabled; the tag at `tagAt`.
ControlLayout layoutArgs(HostCall& c, std::size_t at, bool withEnabled, std::size_t tagAt)
{
    ControlLayout l;
    l.width = ruleArg(c.args[at]);
    l.height = ruleArg(c.args[at + 1]);
    l.toParent = setArg(c.args[at + 2], ParentPositionCount);
    l.toAnchor = setArg(c.args[at + 3], AnchorPositionCount);
    l.anchor = ScriptObjectOf<TControl>(c.script, c.args[at + 4]);
    l.visible = c.args[at + 5].toBool();
    if (withEnabled)
        l.enabled = c.args[at + 6].toBool();
    l.tag = intArg(c.args[tagAt]);
    return l;
}

// A constructor's owner: a control, nil for none.
TControl* ownerArg(HostCall& c)
{
    return ScriptObjectOf<TControl>(c.script, c.args[0]);
}

template <typename T>
T& self(HostCall& c)
{
    T* object = ScriptObjectOf<T>(c.script, c.self);
    if (!object)
        throw TScriptError("Object is nil");
    return *object;
}

std::vector<std::string> paramsArg(const Variant& v)
{
    std::vector<std::string> params;
    for (const Variant& item : v.items())
        params.push_back(item.toString());
    return params;
}

std::string formatOne(std::string text, std::string_view arg)
{
    if (const auto at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, arg);
    return text;
}

// The guard of every member: an error is reported with its place and the
// call gives null.
HostHandler guarded(TCustomInterf* interf, std::string place, HostHandler handler)
{
    return [interf, place = std::move(place), handler = std::move(handler)](HostCall& c) -> Variant {
        try {
            return handler(c);
        } catch (const std::exception& e) {
            interf->ShowScriptError(place + std::string(c.name), e.what());
        }
        return Variant::null();
    };
}

// A property read and written through the object's own accessors.
template <typename T, typename R, typename A>
void addAccessors(engine::TfsClassVariable& cls, TCustomInterf* interf, const std::string& place,
                  std::string_view name, std::string_view type, R (T::*get)() const, void (T::*set)(A))
{
    cls.addProperty(name, type,
                    guarded(interf, place, [get](HostCall& c) { return Variant((self<T>(c).*get)()); }),
                    guarded(interf, place, [set](HostCall& c) {
                        if constexpr (std::is_same_v<std::decay_t<A>, bool>)
                            (self<T>(c).*set)(c.args[0].toBool());
                        else
                            (self<T>(c).*set)(c.args[0].toString());
                        return Variant();
                    }));
}

// An event that the object keeps through its setter.
template <typename T>
engine::EventBinder eventSetter(void (T::*set)(EventHandler))
{
    return [set](HostCall& c, std::shared_ptr<engine::TfsCustomEvent> adapter) {
        (self<T>(c).*set)(ScriptEventHandler(std::move(adapter)));
    };
}

// "Procedure Free;" of a script-created object.
template <typename T>
HostHandler freeMethod()
{
    return [](HostCall& c) {
        self<T>(c).free();
        return Variant();
    };
}

} // namespace

void TCustomInterf::registerHostApi()
{
    engine::TfsScript* script = Script->engineScript();
    if (script) {
        script->addType("TEvent", engine::TypeKind::Variant);
        script->addType("TVariantArray", engine::TypeKind::Variant);
        script->addType("TStringArray", engine::TypeKind::Variant);
        registerControls();
    }
    createRootPanel();
    createMenu();
    if (script) {
        registerMenus();
        registerFunctions();
    }
}

void TCustomInterf::registerFunctions()
{
    engine::TfsScript& script = *Script->engineScript();
    auto selfOf = [](TSelf* panel) { return panel ? panel->scriptValue() : Variant::nil(); };
    script.addFunction("function mwnd_qv : TSelf;", guarded(this, {}, [this, selfOf](HostCall&) {
        return selfOf(interfaceList().size() > 0 ? interfaceList().at(0)->rootPanel() : nullptr);
    }));
    script.addFunction("function findInterface(name : string) : TSelf;",
                       guarded(this, {}, [this, selfOf](HostCall& c) {
                           return selfOf(FindInterfaceSelf(c.args[0].toString()));
                       }));
    script.addFunction("Function Test : variant;",
                       guarded(this, {}, [this](HostCall&) { return Variant(Test()); }));
}

void TCustomInterf::registerControls()
{
    engine::TfsScript& script = *Script->engineScript();
    script.addEnum("TLayoutParams", LayoutParamsNames);
    script.addEnumSet("TPositionRelativeToAnchorID", AnchorPositionNames);
    script.addEnumSet("TPositionRelativeToParent", ParentPositionNames);

    auto adopt = [this](std::unique_ptr<TScriptObject> object) {
        Variant value = object->scriptValue();
        registry().add(UniqueName(), std::move(object));
        return value;
    };
    auto control = [adopt](std::unique_ptr<TControl> made) {
        made->Init();
        return adopt(std::move(made));
    };
    const std::string ctl = "TControl.";

    auto& timer =
        script.addClass("TTimer", "TObject")
            .addConstructor("Constructor Create(aInterval : integer; aOnTimer : TEvent; aEnabled : Boolean = false);",
                            guarded(this, ctl, [this, adopt](HostCall& c) {
                                return adopt(std::make_unique<TTimer>(this, intArg(c.args[0]),
                                                                      procedureArg(c.args[1]), c.args[2].toBool()));
                            }))
            .addMethod("Procedure Free;", guarded(this, ctl, freeMethod<TTimer>()))
            .addEvent("onTimer", eventSetter(&TTimer::setOnTimer));
    addAccessors(timer, this, ctl, "Enabled", "Boolean", &TTimer::enabled, &TTimer::setEnabled);

    auto& controlClass = script.addClass("TControl", "TObject")
                             .addMethod("Procedure Free;", guarded(this, ctl, freeMethod<TControl>()))
                             .addMethod("Function Init : TControl;", guarded(this, ctl, [](HostCall& c) {
                                            return self<TControl>(c).Init()->scriptValue();
                                        }))
                             .addEvent("onClick", eventSetter(&TControl::setOnClick));
    addAccessors(controlClass, this, ctl, "Caption", "String", &TControl::caption, &TControl::setCaption);
    addAccessors(controlClass, this, ctl, "Visible", "Boolean", &TControl::visible, &TControl::setVisible);

    // Constructors: the owner first, then (but for panels) the name; the
    // layout arguments from `at` on; the tag last.
    const std::string withEnabled = "; aEnabled : boolean = True";
    const std::string onClickAndTag = "; aOnClick : TEvent = nil; aTag : integer = 0);";
    script.addClass("TButton", "TControl")
        .addConstructor("Constructor Create(aOwner : TObject; aName : String; " + layoutDecl("lp24px") + withEnabled
                            + onClickAndTag,
                        guarded(this, ctl, [this, control](HostCall& c) {
                            return control(std::make_unique<TButton>(ownerArg(c), c.args[1].toString(),
                                                                     layoutArgs(c, 2, true, 10),
                                                                     procedureArg(c.args[9]), this));
                        }));
    auto& checkBox = script.addClass("TCheckBox", "TControl")
                         .addConstructor("Constructor Create(aOwner : TObject; aName : String; aChecked : Boolean; "
                                             + layoutDecl("lp24px") + withEnabled + onClickAndTag,
                                         guarded(this, ctl, [this, control](HostCall& c) {
                                             return control(std::make_unique<TCheckBox>(
                                                 ownerArg(c), c.args[1].toString(), c.args[2].toBool(),
                                                 layoutArgs(c, 3, true, 11), procedureArg(c.args[10]), this));
                                         }));
    addAccessors(checkBox, this, ctl, "Checked", "Boolean", &TCheckBox::checked, &TCheckBox::setChecked);
    script.addClass("TLabel", "TControl")
        .addConstructor("Constructor Create(aOwner : TObject; aName : String; " + layoutDecl("lp16px")
                            + "; aTag : integer = 0);",
                        guarded(this, ctl, [this, control](HostCall& c) {
                            return control(std::make_unique<TLabel>(ownerArg(c), c.args[1].toString(),
                                                                    layoutArgs(c, 2, false, 8), this));
                        }));
    script.addClass("TPanel", "TControl")
        .addConstructor("Constructor Create(aOwner : TObject; " + layoutDecl("lp32px") + withEnabled
                            + "; aTag : integer = 0);",
                        guarded(this, ctl, [this, control](HostCall& c) {
                            return control(std::make_unique<TPanel>(ownerArg(c), layoutArgs(c, 1, true, 8), this));
                        }));
}

void TCustomInterf::registerMenus()
{
    engine::TfsScript& script = *Script->engineScript();
    const std::string place = "TMenu.";
    auto& item = script.addClass("TMenuItem", "TObject").addEvent("onClick", eventSetter(&TMenuItem::setOnClick));
    addAccessors(item, this, place, "Caption", "String", &TMenuItem::caption, &TMenuItem::setCaption);
    script.addClass("TMenu", "TObject")
        .addMethod("function AddItem(aParent : TMenuItem; aName: String; aShortCut: String; aOnClick: TEvent; "
                   "aVisible : Boolean = true; aEnabled : Boolean = true; aChecked : Boolean = False; "
                   "aRadio: Boolean = false; aRadioIndex: Word = 0; aTag: integer = 0): TMenuItem;",
                   guarded(this, place, [](HostCall& c) {
                       MenuItemOptions o;
                       o.shortCut = c.args[2].toString();
                       o.visible = c.args[4].toBool();
                       o.enabled = c.args[5].toBool();
                       o.checked = c.args[6].toBool();
                       o.radio = c.args[7].toBool();
                       o.radioIndex = intArg(c.args[8]);
                       o.tag = intArg(c.args[9]);
                       TMenuItem* item = self<TMenu>(c).AddItem(ScriptObjectOf<TMenuItem>(c.script, c.args[0]),
                                                                c.args[1].toString(), procedureArg(c.args[3]), o);
                       return item->scriptValue();
                   }));
}

void TCustomInterf::RegisterSelf()
{
    engine::TfsScript* script = Script->engineScript();
    if (!script)
        return;
    registerSelfClass();
    bindSelf();
}

void TCustomInterf::registerSelfClass()
{
    engine::TfsScript& script = *Script->engineScript();
    const std::string place = "TSelf.";
    // Start, Restart and Update need a program that has run its main block.
    auto mustHaveRun = [this](std::string_view method) {
        if (State < InterfaceState::Executed)
            throw TScriptError(formatOne(speech().lang("_app_error_script_is_not_initialized"), method));
    };
    auto& cls = script.addClass("TSelf", "TObject");
    cls.addMethod("Procedure Logout;", guarded(this, place, [this](HostCall&) {
        if (Online && requests() && session().connected())
            Logout();
        return Variant();
    }));
    cls.addMethod("Function Init : TControl;", guarded(this, place, [](HostCall& c) { return c.self; }));
    cls.addMethod("Function isShowing : Boolean;",
                  guarded(this, place, [this](HostCall&) { return Variant(isShowing()); }));
    cls.addMethod("Function FindControlByName(name : string) : TControl;",
                  guarded(this, place, [this](HostCall& c) {
                      TControl* found = FindControlByName(c.args[0].toString());
                      return found ? found->scriptValue() : Variant::nil();
                  }));
    cls.addMethod("Function Start(ScriptName : String; Params : TVariantArray = nil) : Boolean;",
                  guarded(this, place, [this, mustHaveRun](HostCall& c) {
                      if (interfaceList().size() == 0)
                          return Variant::null();
                      mustHaveRun("Start");
                      interfaceList().at(0)->Start(c.args[0].toString(), paramsArg(c.args[1]));
                      return Variant::null();
                  }));
    cls.addMethod("Procedure Restart(Params : TVariantArray = nil);",
                  guarded(this, place, [this, mustHaveRun](HostCall& c) {
                      mustHaveRun("Restart");
                      Params = paramsArg(c.args[0]);
                      move(InterfEvent::Restart);
                      if (TRequest* r = requests())
                          r->AddInterface(this);
                      return Variant();
                  }));
    cls.addMethod("Procedure Update(Params : TVariantArray = nil);",
                  guarded(this, place, [this, mustHaveRun](HostCall& c) {
                      mustHaveRun("Update");
                      Params = paramsArg(c.args[0]);
                      self<TSelf>(c).fireEvent(SelfEvent::Update);
                      return Variant();
                  }));
    const std::string get = place + "get.", set = place + "set.";
    cls.addProperty("Title", "String", guarded(this, get, [this](HostCall&) { return Variant(Title); }),
                    guarded(this, set, [this](HostCall& c) {
                        if (Window)
                            SetTitle(c.args[0].toString());
                        return Variant();
                    }));
    cls.addProperty("Reply", "String", guarded(this, get, [this](HostCall&) { return Variant(Reply); }),
                    guarded(this, set, [this](HostCall& c) {
                        Reply = c.args[0].toString();
                        return Variant();
                    }));
    cls.addProperty("ID", "String", guarded(this, get, [this](HostCall&) { return Variant(Name); }));
    cls.addProperty("Initialized", "Boolean",
                    guarded(this, get, [this](HostCall&) { return Variant(Initialized); }));
    cls.addProperty("Paused", "Boolean", guarded(this, get, [this](HostCall&) { return Variant(Paused); }));

    static constexpr std::array<std::pair<const char*, SelfEvent>, 6> events{{
        {"onClose", SelfEvent::Close},
        {"onUpdate", SelfEvent::Update},
        {"OnFailure", SelfEvent::Failure},
        {"OnInitialized", SelfEvent::Initialized},
        {"OnLanguageChanged", SelfEvent::LanguageChanged},
        {"OnReply", SelfEvent::Reply},
    }};
    for (const auto& entry : events) {
        const SelfEvent which = entry.second;
        cls.addEvent(entry.first, [which](HostCall& c, std::shared_ptr<engine::TfsCustomEvent> adapter) {
            self<TSelf>(c).setEvent(which, ScriptEventHandler(std::move(adapter)));
        });
    }
    cls.addEvent(
        "OnEnableChanged",
        [](HostCall& c, std::shared_ptr<engine::TfsCustomEvent> adapter) {
            self<TSelf>(c).setEvent(SelfEvent::EnableChanged, ScriptEventHandler(std::move(adapter)));
        },
        EventParams::EnableChange);
    if (Menu) {
        cls.addEvent("OnMainMenu", [](HostCall& c, std::shared_ptr<engine::TfsCustomEvent> adapter) {
            if (EventHandler handler = ScriptEventHandler(std::move(adapter)))
                self<TSelf>(c).addMainMenuHandler(std::move(handler));
        });
    }
}

} // namespace qv
