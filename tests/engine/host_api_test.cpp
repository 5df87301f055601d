// The application's whole host API, registered into one program from its
// declaration texts (the host's host_api_declarations.txt) with recording handlers, and a
// script that uses a sample of it: every handler must see its member name in
// upper case and the full argument list, defaults filled in.

#include "engine/front/lexer.h"
#include "test_host.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace qv::engine::test {
namespace {

// One object a script can hold: anchor is made from this object and the class name, and
// anchor.value() is what scripts receive. events keeps each adapter bound to it so that adapter
// can be called later.
struct HostObject {
    explicit HostObject(const std::string& cls)
        : anchor(this, cls)
    { }
    ObjectAnchor anchor;
    std::map<std::string, std::shared_ptr<TfsCustomEvent>> events; // by upper-case event name
};

// "'text'", numbers, "nil", "[a, b]", objects by class name: what the calls list shows.
std::string show(const Variant& v)
{
    // Empty and Null are shown by name, so a default that was not filled in appears as "empty" in
    // the record. Objects show their class name, a null object shows "nil", and arrays are shown
    // item by item.
    switch (v.type()) {
    case VType::Empty:
        return "empty";
    case VType::Null:
        return "null";
    case VType::Bool:
        return v.toBool() ? "true" : "false";
    case VType::String:
        return "'" + v.toString() + "'";
    case VType::Object:
        return v.rawCell() ? v.rawCell()->className : "nil";
    case VType::Array: {
        std::string s = "[";
        for (const auto& item : v.items())
            s += (s.size() > 1 ? ", " : "") + show(item);
        return s + "]";
    }
    default:
        return v.toString();
    }
}

// Registers the list's items with handlers that record each call.
class RecordingHost {
public:
    // Only the reference is kept, so the script must outlive this host.
    explicit RecordingHost(TfsScript& script)
        : m_script(script)
    { }

    void load(const std::filesystem::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        ASSERT_TRUE(in) << file;
        std::string line;
        int number = 0;
        while (std::getline(in, line)) {
            ++number;
            // Blank lines and lines starting with '#' are skipped.
            if (line.empty() || line[0] == '#')
                continue;
            SCOPED_TRACE("line " + std::to_string(number) + ": " + line);
            try {
                // A line that throws becomes a failure traced with its line number, and reading
                // goes on with the next line.
                registerLine(line);
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
        }
    }

    // One object per class: what constructors, object-typed results and global objects give.
    HostObject& instance(const std::string& cls)
    {
        // Keyed by the lower-case name, so "TGame" and "tgame" share one object. It is made on
        // first use, named as registered when the class is known and as given otherwise.
        auto& slot = m_objects[toLower(cls)];
        if (!slot)
            slot = std::make_unique<HostObject>(m_classNames.count(toLower(cls)) ? m_classNames[toLower(cls)] : cls);
        return *slot;
    }

    // A registered function, method or constructor; cls is empty for global functions.
    struct Routine {
        std::string cls;
        Signature sig;
    };

    // One record per handler call, in the order the calls happen.
    std::vector<std::string> calls;
    std::vector<std::size_t> argCounts; // of each call; 0 for property and event calls
    std::map<std::string, int> counts;  // registered items by kind
    std::vector<Routine> routines;
    bool isClass(const std::string& name) const { return m_classNames.count(toLower(name)) > 0; }

private:
    void registerLine(const std::string& line)
    {
        // The first word is the kind of item; the rest is what that kind registers.
        std::string kind = line.substr(0, line.find(' '));
        std::string rest = line.substr(kind.size() + 1);
        std::istringstream words(rest);
        std::string a, b, c, d;
        ++counts[kind];
        if (kind == "part") {
            return; // a step of the host's registration; the list registers whole here
        } else if (kind == "type") {
            words >> a >> b;
            // Only Integer and Boolean are told apart; every other base type is registered as
            // Variant.
            TypeKind k = toLower(b) == "integer"   ? TypeKind::Int
                         : toLower(b) == "boolean" ? TypeKind::Bool
                                                   : TypeKind::Variant;
            m_script.addType(a, k);
        } else if (kind == "enum" || kind == "set") {
            words >> a;
            std::string names = rest.substr(a.size() + 1);
            kind == "enum" ? m_script.addEnum(a, names) : m_script.addEnumSet(a, names);
        } else if (kind == "const") {
            words >> a >> b;
            // The value starts after the name, the type and the two spaces between them. A quoted
            // value is stored without its quotes as a string, and any other value is read by stoi
            // as an integer.
            std::string value = rest.substr(a.size() + b.size() + 2);
            m_script.addConstant(
                a, b, value[0] == '\'' ? Variant(value.substr(1, value.size() - 2)) : Variant(std::stoi(value)));
        } else if (kind == "function") {
            // The signature is kept both for the routine list and for the recorder made from it.
            routines.push_back({"", parseDeclaration(rest)});
            m_script.addFunction(rest, recorder(routines.back().sig));
        } else if (kind == "class") {
            words >> a >> b;
            // Ancestors come first, as the host registers them.
            EXPECT_TRUE(m_classNames.count(toLower(b)) || m_script.findClass(b)) << a << " before its ancestor " << b;
            m_classNames[toLower(a)] = a;
            // Later member lines attach to this class until the next class or extend line.
            m_class = &m_script.addClass(a, b);
        } else if (kind == "extend") {
            m_class = m_script.findClass(rest);
            ASSERT_NE(m_class, nullptr) << rest;
        } else if (kind == "constructor" || kind == "method") {
            routines.push_back({m_class->name(), parseDeclaration(rest)});
            // Picks the member function by kind and calls it on the current class through the
            // pointer.
            auto add = kind == "method" ? &TfsClassVariable::addMethod : &TfsClassVariable::addConstructor;
            (m_class->*add)(rest, recorder(routines.back().sig));
        } else if (kind == "property") {
            words >> a >> b >> c;
            // The words are name, type and access; only "rw" gives the property a setter, and
            // otherwise it gets an empty handler.
            m_class->addProperty(a, b, getter(b), c == "rw" ? setter() : HostHandler{});
        } else if (kind == "index" || kind == "default") {
            words >> a >> b >> c >> d;
            auto add = kind == "index" ? &TfsClassVariable::addIndexProperty : &TfsClassVariable::addDefaultProperty;
            (m_class->*add)(a, b, c, getter(c), d == "ro");
        } else if (kind == "event") {
            words >> a;
            // Everything after the event name is passed on as the event's text.
            m_class->addEvent(a, binder(), rest.substr(a.size() + 1));
        } else if (kind == "object") {
            words >> a >> b;
            // A global object is the same single instance of its class that handlers return, so
            // the script and the calls see one object.
            m_script.addObject(a, instance(b).anchor.value());
        } else {
            ADD_FAILURE() << "unknown kind " << kind;
        }
    }

    std::string record(const HostCall& c)
    {
        // A global function has no class, so its record starts with the name alone, as in
        // "SHOWMESSAGE('hi', ...)".
        std::string s = c.cls ? c.cls->name() + "." : "";
        s.append(c.name).append("(");
        for (std::size_t i = 0; i < c.args.size(); ++i)
            s.append(i ? ", " : "").append(show(c.args[i]));
        return s + ")";
    }

    // An object of the result's class when the result is one, else nothing.
    Variant resultOf(const std::string& typeName)
    {
        // Only a registered class name gives an object; any other type gives an empty Variant.
        return m_classNames.count(toLower(typeName)) ? instance(typeName).anchor.value() : Variant();
    }

    HostHandler recorder(const Signature& sig)
    {
        // Only a plain type reference can name a result class; any other result form gives no
        // result.
        std::string result = sig.result && sig.result->kind == NodeKind::TypeRef ? sig.result->text : "";
        std::vector<std::size_t> varParams;
        for (std::size_t i = 0; i < sig.params.size(); ++i)
            if (sig.params[i].mode == ParamMode::Var)
                varParams.push_back(i);
        bool constructor = sig.kind == RoutineKind::Constructor;
        // After recording the call, each var parameter is set to nil, so FreeAndNil(o) leaves o
        // nil, as kSample's 'if o = nil' needs. A constructor returns the instance of its own
        // class.
        return [this, result, varParams, constructor](HostCall& c) {
            calls.push_back(record(c));
            argCounts.push_back(c.args.size());
            for (std::size_t i : varParams)
                c.args[i] = Variant::nil(); // what FreeAndNil does
            return resultOf(constructor ? c.cls->name() : result);
        };
    }

    HostHandler getter(const std::string& type)
    {
        return [this, type](HostCall& c) {
            calls.push_back(record(c));
            argCounts.push_back(0);
            return resultOf(type);
        };
    }

    HostHandler setter()
    {
        return [this](HostCall& c) {
            // The record gets " set" so that writes can be told apart from reads of the same
            // property.
            calls.push_back(record(c) + " set");
            argCounts.push_back(0);
            return Variant();
        };
    }

    EventBinder binder()
    {
        // Records the binding with the procedure's name, or nil when unbound. It then stores the
        // adapter under the event name, replacing any earlier one. c.instance is cast to
        // HostObject, which holds here because every object handed to scripts comes from
        // instance().
        return [this](HostCall& c, std::shared_ptr<TfsCustomEvent> adapter) {
            calls.push_back(c.cls->name() + "." + std::string(c.name)
                            + " := " + (adapter ? adapter->procedureName() : "nil"));
            argCounts.push_back(0);
            static_cast<HostObject*>(c.instance)->events[std::string(c.name)] = std::move(adapter);
        };
    }

    TfsScript& m_script;
    TfsClassVariable* m_class = nullptr;
    std::map<std::string, std::string> m_classNames; // lower case -> as registered
    std::map<std::string, std::unique_ptr<HostObject>> m_objects;
};

std::filesystem::path apiList()
{
    return QV_HOST_API_DECLARATIONS;
}

class HostApiTest : public ::testing::Test {
protected:
    // Each test starts with the whole list registered into its own script.
    void SetUp() override { host.load(apiList()); }

    std::string run(const std::string& source) { return runSource(script, source); }

    TfsScript script;
    RecordingHost host{script};
};

// A value the parameter's type takes, for calls that give only the required arguments.
std::string placeholder(const RecordingHost& host, const ParamDecl& p)
{
    // A var argument must be a variable, so anObject is passed. Arrays and untyped parameters get
    // [], strings get '', booleans get False, class types get nil, and any other type gets 0.
    if (p.mode == ParamMode::Var)
        return "anObject";
    if (!p.type || p.type->kind == NodeKind::ArrayType)
        return "[]";
    std::string t = toLower(p.type->text);
    if (t == "string")
        return "''";
    if (t == "boolean")
        return "False";
    if (t == "tobject" || host.isClass(t))
        return "nil";
    return "0";
}

TEST_F(HostApiTest, EveryDeclarationBuildsAndGetsItsDefaults)
{
    // The list is the host's whole API: a shorter list would prove less.
    EXPECT_EQ(host.counts["class"], 43);
    EXPECT_EQ(host.counts["function"], 19);
    EXPECT_EQ(host.routines.size(), 219u);
    // Call each routine with its required arguments only, so that every
    // default of every declaration is resolved and handed to the handler.
    script.addFunction("function Obj(const cls: string): TObject;",
                       [this](HostCall& c) { return host.instance(c.args[0].toString()).anchor.value(); });
    // One statement per routine: constructors assign to anObject, global functions are called
    // plainly, and methods are called on Obj's object cast to their class.
    std::string source = "var anObject: TObject;\nbegin\n";
    for (const auto& r : host.routines) {
        std::string args;
        for (std::size_t i = 0; i < r.sig.requiredCount(); ++i)
            args += (i ? ", " : "") + placeholder(host, r.sig.params[i]);
        std::string call = r.sig.name + (args.empty() ? "" : "(" + args + ")");
        if (r.sig.kind == RoutineKind::Constructor)
            source += "  anObject := " + r.cls + "." + call + ";\n";
        else if (r.cls.empty())
            source += "  " + call + ";\n";
        else
            source += "  " + r.cls + "(Obj('" + r.cls + "'))." + call + ";\n";
    }
    ASSERT_EQ(run(source + "end."), "") << source;
    // Obj is registered with a plain lambda that records nothing, so there is exactly one record
    // per routine, in list order.
    ASSERT_EQ(host.calls.size(), host.routines.size());
    for (std::size_t i = 0; i < host.routines.size(); ++i) {
        const auto& r = host.routines[i];
        std::string upper = (r.cls.empty() ? "" : r.cls + ".") + toUpper(r.sig.name) + "(";
        // The handler sees the class as registered and the routine's name in upper case.
        EXPECT_EQ(host.calls[i].substr(0, upper.size()), upper);
        // An argument count equal to the full parameter count shows every default was filled in.
        EXPECT_EQ(host.argCounts[i], r.sig.params.size()) << host.calls[i];
        // No "empty" in the record means no default was left unresolved.
        EXPECT_EQ(host.calls[i].find("empty"), std::string::npos) << host.calls[i];
    }
}

TEST_F(HostApiTest, ReRegisteringAfterClearBuildsAgain)
{
    // Each start of an interface clears its program and registers the API anew.
    ASSERT_EQ(run("begin Lang.get('a'); end."), "");
    // clear drops every registration, so a new host registers the list again; only its own records
    // are checked.
    script.clear();
    RecordingHost again(script);
    again.load(apiList());
    ASSERT_EQ(run("begin Lang.get('b'); end."), "");
    // Only the first argument is given, and the two defaults of get fill in the rest.
    EXPECT_EQ(again.calls, (std::vector<std::string>{"TLang.GET('b', 0, -2147483648)"}));
}

const char* const kSample = R"(
var o: TObject; v: Variant; b: TButton; p: TPlayer; parts: array of string;
procedure CheckConfig(Sender: TObject; var canStart: Boolean);
begin
  canStart := not canStart;
end;
begin
  ShowMessage('hi');
  Lang.get('key');
  Lang.Get('key', g_female, 0);
  Audio['click.ogg'].Play;
  v := Audio.Sounds['x'];
  v.Resume(0.5);
  Painter.DrawText('t', 1, 2);
  b := TButton.Create(self, 'ok~x', lpHalfOfParent, lp24px, [rpBottom, rpCenterHorizontal]);
  b.PosRelativeToAnchor := [raBelow, raAlignLeft];
  b.Free;
  Config['Game__Rules']['speed'] := 5;
  o := self.Params[0];
  self.SendRequest('top');
  p := game.Players[1];
  p.Out;
  p.Private.paramExists('x');
  p['param'] := 'v';
  game.onCheckConfig := @CheckConfig;
  o := Notifications['grp'];
  FreeAndNil(o);
  if o = nil then writeLog('freed');
  parts := Explode(',', 'a,b');
  Speech.Text(SND_voice_message);
  Speech.FNum(1.5);
  self.Close;
end.)";

TEST_F(HostApiTest, ScriptCallsReachTheHandlersWithFullArguments)
{
    // The whole sample must run without an error before its records are compared.
    ASSERT_EQ(run(kSample), "");
    const std::vector<std::string> expected = {
        "SHOWMESSAGE('hi', nil, nil, 0, '')",
        "TLang.GET('key', 0, -2147483648)",
        "TLang.GET('key', 1, 0)",
        "TAudioManager.SOUNDS.GET('click.ogg')",
        "TSound.PLAY(-1, -2, 0)",
        "TAudioManager.SOUNDS.GET('x')",
        "TSound.RESUME(0.5, -2, 0)",
        "TPainter.DRAWTEXT('t', 1, 2)",
        "TButton.CREATE(TSelf, 'ok~x', 2, 21, [1, 64], nil, nil, true, true, nil, 0)",
        "TControl.POSRELATIVETOANCHOR([2, 2048]) set",
        "TControl.FREE()",
        "TConfigManager.SECTIONS.GET('Game__Rules')",
        "TConfigSection.PARAMS.SET('speed', 5)",
        "TSelf.PARAMS.GET(0)",
        "TSelf.SENDREQUEST('top', nil, nil)",
        "TGame.PLAYERS.GET(1)",
        "TPlayer.OUT(0)",
        "TPlayer.PRIVATE()",
        "TConfigSection.PARAMEXISTS('x')",
        "TConfigSection.PARAMS.SET('param', 'v')",
        "TGame.ONCHECKCONFIG := CheckConfig",
        "TNotifications.ITEMS.GET('grp')",
        "FREEANDNIL(TNotification)",
        "WRITELOG('freed')",
        "EXPLODE(',', 'a,b', 0)",
        "TSpeech.TEXT('voice_message.ogg', false)",
        "TSpeech.FNUM(1.5, 2, false)",
        "TSelf.CLOSE(false)",
    };
    EXPECT_EQ(host.calls, expected);
    // The event's adapter calls the procedure and writes its var parameter back.
    auto adapter = host.instance("TGame").events["ONCHECKCONFIG"];
    ASSERT_NE(adapter, nullptr);
    // The sender object and canStart = True; CheckConfig negates canStart and the adapter writes
    // it back into args[1].
    Variant args[2] = {host.instance("TConfigSection").anchor.value(), Variant(true)};
    adapter->call(args);
    EXPECT_EQ(show(args[1]), "false");

    // The compiled form, loaded into another program with the same API, makes the same calls.
    std::stringstream compiled;
    // Compiles the program just run. The form then loads into a fresh script with the list
    // registered anew, and it must make the same calls with the same filled-in defaults.
    ASSERT_TRUE(script.compile(compiled)) << script.errorMessage();
    TfsScript loaded;
    RecordingHost loadedHost(loaded);
    loadedHost.load(apiList());
    ASSERT_TRUE(loaded.loadCompiled(compiled)) << loaded.errorMessage();
    ASSERT_TRUE(loaded.execute()) << loaded.errorMessage();
    EXPECT_EQ(loadedHost.calls, expected);
}

} // namespace
} // namespace qv::engine::test
