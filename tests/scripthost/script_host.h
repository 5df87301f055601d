// A control host over a real script program: script procedures are bound by
// name through the engine's event adapter, errors inside events reach the
// host's error list, and a few classes are registered the way the host API
// will register them (only the members these tests use).
#pragma once

#include "fakes/script_objects.h"

#include "engine/script.h"
#include "scripthost/api/script_events.h"
#include "scripthost/controls/crosscontrols_basic.h"
#include "scripthost/controls/crosscontrols_text.h"
#include "scripthost/controls/script_menus.h"
#include "scripthost/controls/script_timer.h"
#include "scripthost/drawing/image_manager.h"
#include "scripthost/drawing/surface.h"

#include <string>
#include <vector>

namespace qv::test {

// Extends FakeHost with a real script engine. Errors raised by the engine go through reportError,
// which the tests read back in errors. Every Print call is collected in printed. images is built
// on the clock, so the stepped clock decides when images age.
class ScriptHost : public FakeHost {
public:
    ScriptHost()
        : images(clock)
    {
        // Every error the engine raises, including those inside event procedures, goes through
        // this one callback.
        script.setOnError([this](engine::TfsScript& s) { reportError(s.errorMessage()); });
        // Print appends its argument in call order, which is what the tests compare.
        script.addFunction("procedure Print(const s: string);", [this](engine::HostCall& c) {
            printed.push_back(c.args[0].toString());
            return engine::Variant();
        });
        // The engine in use may not know the Boolean constants yet.
        if (!script.find("true")) {
            script.addConstant("True", "Boolean", engine::Variant(true));
            script.addConstant("False", "Boolean", engine::Variant(false));
        }
        // Event arguments of constructors carry a procedure name (or @Proc).
        script.addType("TEvent", engine::TypeKind::Variant);
        registerControls();
        registerTimerAndMenus();
        registerImages();
    }

    // Turns a procedure name into a handler by binding it through the script engine's event
    // adapter.
    EventHandler findScriptEvent(std::string_view procedure) override { return BindScriptEvent(script, procedure); }

    // Builds and runs a program; "" when it worked, else "message at line:col".
    std::string run(const std::string& source)
    {
        // setLines replaces the whole program. If build fails, execute is skipped by the ||
        // short-circuit, and the build error is returned.
        script.setLines(source);
        if (!script.build() || !script.execute())
            return script.errorMessage() + (script.errorPos().empty() ? "" : " at " + script.errorPos());
        return {};
    }

    // Calls a script procedure without arguments; "" when it worked, else the error.
    std::string callScript(std::string_view procedure)
    {
        // The call passes an empty argument list, so only parameterless procedures fit.
        return script.callProcedure(procedure, {}) ? std::string() : script.errorMessage();
    }

    // The n-th registered object of that class, in creation order.
    template <typename T>
    T* created(int n = 0)
    {
        // n counts down only on objects of class T. For example, created<TCheckBox>(1) skips the
        // first check box and returns the second one. If there are fewer objects of that class,
        // the result is nullptr.
        for (auto& [key, object] : reg.entries)
            if (auto* typed = qobject_cast<T*>(object.get()); typed && n-- == 0)
                return typed;
        return nullptr;
    }

    // The root panel the scripts build on ("Form" in their text).
    TSelf* makeRoot()
    {
        // The root fills the 600×400 window. It is registered as "Form" before any script runs,
        // and scripts use it as the owner of their controls.
        window.resize(600, 400);
        // adopt gives the host ownership of the new object and returns a plain pointer to it.
        auto* root = adopt(std::make_unique<TSelf>(&window, this));
        root->FillParent();
        root->setVisible(true);
        script.addObject("Form", root->scriptValue());
        return root;
    }

    // One engine per host. Programs, added functions and registered classes all live in it, and
    // callScript reaches it after run.
    engine::TfsScript script;
    TImageManager images;
    std::vector<std::string> printed;

private:
    // Resolves the object a member was called on. ScriptObjectOf already throws for handles of the
    // wrong class or freed handles, so only nil is left to report here.
    template <typename T>
    static T& self(engine::HostCall& c)
    {
        T* object = ScriptObjectOf<T>(c.script, c.self);
        if (!object)
            throw TScriptError("Object is nil");
        return *object;
    }

    // Any value that is not a string, such as the nil default of an event argument, becomes the
    // empty name.
    static std::string procedureArg(const engine::Variant& v) { return v.isString() ? v.toString() : std::string(); }

    // Wraps a const member function as a property reader, converting its result to a Variant.
    template <typename T, typename R>
    static engine::HostHandler getter(R (T::*get)() const)
    {
        return [get](engine::HostCall& c) { return engine::Variant((self<T>(c).*get)()); };
    }

    // Bool setters get the argument's bool value. Every other parameter type gets its string form,
    // so this fits only bool and string setters.
    template <typename T, typename A>
    static engine::HostHandler setter(void (T::*set)(A))
    {
        return [set](engine::HostCall& c) {
            if constexpr (std::is_same_v<A, bool>)
                (self<T>(c).*set)(c.args[0].toBool());
            else
                (self<T>(c).*set)(c.args[0].toString());
            return engine::Variant();
        };
    }

    // A constructor "(aOwner; aName[; aChecked]; aOnClick)" of a control class.
    template <typename T, bool WithChecked = false>
    engine::HostHandler controlConstructor()
    {
        return [this](engine::HostCall& c) {
            TControl* owner = ScriptObjectOf<TControl>(c.script, c.args[0]);
            const std::string name = c.args[1].toString();
            std::unique_ptr<T> control;
            if constexpr (WithChecked)
                control = std::make_unique<T>(owner, name, c.args[2].toBool(), ControlLayout{}, procedureArg(c.args[3]),
                                              this);
            else
                control = std::make_unique<T>(owner, name, ControlLayout{}, procedureArg(c.args[2]), this);
            control->Init();
            return adopt(std::move(control))->scriptValue();
        };
    }

    void registerControls()
    {
        // Caption, Free, onClick and onContextMenu are registered once on TControl. The classes
        // below derive from it and share them.
        auto& control = script.addClass("TControl", "TObject");
        control.addProperty("Caption", "String", getter(&TControl::caption), setter(&TControl::setCaption));
        control.addMethod("procedure Free;", [](engine::HostCall& c) {
            self<TControl>(c).free();
            return engine::Variant();
        });
        // The engine hands over the adapter bound to the assigned procedure; wrapping it in
        // ScriptEventHandler makes it the control's native handler.
        control.addEvent("onClick", [](engine::HostCall& c, std::shared_ptr<engine::TfsCustomEvent> adapter) {
            self<TControl>(c).setOnClick(ScriptEventHandler(std::move(adapter)));
        });
        control.addEvent("onContextMenu", [](engine::HostCall& c, std::shared_ptr<engine::TfsCustomEvent> adapter) {
            self<TControl>(c).setOnContextMenu(ScriptEventHandler(std::move(adapter)));
        });
        script.addClass("TSelf", "TControl");
        script.addClass("TButton", "TControl")
            .addConstructor("constructor Create(aOwner: TObject; aName: String; aOnClick: TEvent = nil);",
                            controlConstructor<TButton>());
        script.addClass("TCheckBox", "TControl")
            .addConstructor(
                "constructor Create(aOwner: TObject; aName: String; aChecked: Boolean; aOnClick: TEvent = nil);",
                controlConstructor<TCheckBox, true>())
            .addProperty("Checked", "Boolean", getter(&TCheckBox::checked), setter(&TCheckBox::setChecked));
        script.addClass("TEdit", "TControl")
            .addConstructor("constructor Create(aOwner: TObject; aName: String; aEvent: TEvent = nil);",
                            controlConstructor<TEdit>())
            .addProperty("Text", "String", getter(&TEdit::text), setter(&TEdit::setText))
            .addEvent(
                "onKeyDown",
                [](engine::HostCall& c, std::shared_ptr<engine::TfsCustomEvent> adapter) {
                    self<TEdit>(c).setOnKeyDown(ScriptEventHandler(std::move(adapter)));
                },
                EventParams::KeyDown);
        script.addClass("TSurface", "TControl")
            .addEvent(
                "onMouseDown",
                [](engine::HostCall& c, std::shared_ptr<engine::TfsCustomEvent> adapter) {
                    self<TSurface>(c).OnMouseDown = ScriptEventHandler(std::move(adapter));
                },
                EventParams::MouseMove);
        // Read-only: Data returns the Variant stored in the animation.
        script.addClass("TSurfaceAnimation", "TObject").addProperty("Data", "Variant", [](engine::HostCall& c) {
            return self<TSurfaceAnimation>(c).data;
        });
    }

    void registerTimerAndMenus()
    {
        script.addClass("TTimer", "TObject")
            .addConstructor("constructor Create(aInterval: Integer; aOnTimer: TEvent; aEnabled: Boolean = false);",
                            [this](engine::HostCall& c) {
                                // The interval is narrowed to int, and aEnabled defaults to false,
                                // so a timer created with two arguments starts stopped.
                                auto timer = std::make_unique<TTimer>(this, static_cast<int>(c.args[0].toInt()),
                                                                      procedureArg(c.args[1]), c.args[2].toBool());
                                return adopt(std::move(timer))->scriptValue();
                            })
            .addProperty("Enabled", "Boolean", getter(&TTimer::enabled), setter(&TTimer::setEnabled))
            .addMethod("procedure Free;", [](engine::HostCall& c) {
                self<TTimer>(c).free();
                return engine::Variant();
            });
        script.addClass("TMenuItem", "TObject")
            .addProperty("Caption", "String", getter(&TMenuItem::caption), setter(&TMenuItem::setCaption));
        script.addClass("TMenu", "TObject")
            .addMethod(
                "function AddItem(aParent: TMenuItem; aName: String; aShortCut: String; aOnClick: TEvent): TMenuItem;",
                [](engine::HostCall& c) {
                    MenuItemOptions options;
                    options.shortCut = c.args[2].toString();
                    // A nil parent becomes nullptr. The returned handle stays with the script, and
                    // it goes stale when the menu is rebuilt.
                    TMenuItem* item = self<TMenu>(c).AddItem(ScriptObjectOf<TMenuItem>(c.script, c.args[0]),
                                                             c.args[1].toString(), procedureArg(c.args[3]), options);
                    return item->scriptValue();
                });
    }

    void registerImages()
    {
        script.addClass("TBitmapImage", "TObject").addProperty("Width", "Integer", [](engine::HostCall& c) {
            return engine::Variant(self<TBitMapImage>(c).width());
        });
        script.addFunction("function LoadImage(const name: string): TBitmapImage;", [this](engine::HostCall& c) {
            // GetItems resolves the name against the manager's path, and its handle is what the
            // script receives.
            return images.GetItems(c.args[0].toString())->scriptValue();
        });
    }
};

} // namespace qv::test
