// Declaration texts exactly as hosts write them.

#include "engine/host/declaration.h"

#include <gtest/gtest.h>

#include <limits>

namespace qv::engine {
namespace {

// One row of the table: the text, and the name, kind, parameter count and number of parameters
// without a default that parsing must find.
struct DeclCase {
    const char* text;
    const char* name;
    RoutineKind kind;
    std::size_t params;
    std::size_t required;
};

TEST(Declaration, AcceptsTheHostsTexts)
{
    // The texts mix keyword case, odd spacing, grouped names ("x,y" and "separator, s" count one
    // parameter each), const modes, a missing final semicolon, and defaults that are negative
    // numbers, identifiers, nil, booleans or quoted strings. requiredCount is the number of
    // parameters before the first default.
    const DeclCase cases[] = {
        {"Function ShowMessage(aText: string; aButtons: TStringArray = nil; aResultProc: TEvent = nil; aMT: "
         "TMessageType = mtInformation; aTitle: string = '') : Cardinal;",
         "ShowMessage", RoutineKind::Function, 5, 1},
        {"Procedure FreeAndNil(var obj : TObject);", "FreeAndNil", RoutineKind::Procedure, 1, 1},
        {"function Explode(const separator, s: String; limit  : integer = 0): Array Of String;", "Explode",
         RoutineKind::Function, 3, 2},
        {"function implode(const glue: string; const pieces: array of string): string;", "implode",
         RoutineKind::Function, 2, 2},
        {"Function Test : variant;", "Test", RoutineKind::Function, 0, 0},
        {"Procedure beep;", "beep", RoutineKind::Procedure, 0, 0},
        {"Procedure DrawText             (Text : String; x,y : integer);", "DrawText", RoutineKind::Procedure, 3, 3},
        {"Function get(const ident : string; const gender: TGender = g_male; const numdecl : longint = -2147483648) : "
         "String;",
         "get", RoutineKind::Function, 3, 1},
        {"Constructor Create(aOwner : TObject; aName : String; aLParamWidth: TLayoutParams=lpMatchParent; "
         "aLParamHeight: TLayoutParams=lp24px; aPosRelativeToParent: TPositionRelativeToParent=nil; "
         "aPosRelativeToAnchor: TPositionRelativeToAnchorID=nil; aAnchor : TControl=nil; aVisible : boolean = true; "
         "aEnabled : boolean = True; aOnClick : TEvent = nil; aTag : integer = 0);",
         "Create", RoutineKind::Constructor, 11, 2},
        {"Procedure Play(const volume : extended = -1; const pan : extended = -2; const freq : extended = 0);", "Play",
         RoutineKind::Procedure, 3, 0},
        {"function ExtractCardinalDataFromString(aData : String; const delim : string = '|') : Boolean;",
         "ExtractCardinalDataFromString", RoutineKind::Function, 2, 1},
        {"procedure Close(res : variant = false);", "Close", RoutineKind::Procedure, 1, 0},
        {"function addDeckEx(aName : string; aBack : string; aPath : string = ''; aCaptionEvent : TEvent = nil) : "
         "TDeckCards;",
         "addDeckEx", RoutineKind::Function, 4, 2},
        {"Function PlayersOut(plrs : array of TPlayer; wins : array of Cardinal) : Boolean;", "PlayersOut",
         RoutineKind::Function, 2, 2},
        {"function Delete: Boolean", "Delete", RoutineKind::Function, 0, 0},
        // "out" is a mode only before a name; alone it is a name, as in "Function Out(win : Cardinal = 0)".
        {"procedure Split(Out: integer; out rest, tail: string);", "Split", RoutineKind::Procedure, 3, 3},
    };
    for (const auto& c : cases) {
        // Each failure shows the text of its case.
        SCOPED_TRACE(c.text);
        Signature s = parseDeclaration(c.text);
        EXPECT_EQ(s.name, c.name);
        EXPECT_EQ(s.kind, c.kind);
        EXPECT_EQ(s.params.size(), c.params);
        EXPECT_EQ(s.requiredCount(), c.required);
    }
}

TEST(Declaration, KeepsModesTypesAndDefaults)
{
    Signature s = parseDeclaration(
        "Function get(const ident : string; var gender: TGender = g_male; numdecl : longint = -2147483648) : String;");
    EXPECT_EQ(s.params[0].mode, ParamMode::Const);
    EXPECT_EQ(s.params[1].mode, ParamMode::Var);
    EXPECT_EQ(s.params[1].type->text, "TGender");
    // An identifier default such as g_male is kept as a Name node, not resolved to a value.
    EXPECT_EQ(s.params[1].defaultValue->kind, NodeKind::Name);
    EXPECT_EQ(s.params[2].defaultValue->ival, -2147483648LL);
    EXPECT_EQ(s.result->text, "String");

    Signature o =
        parseDeclaration("procedure Split(Out: integer; out rest: string; big: Int64 = -9223372036854775808);");
    // "Out" followed by ':' is taken as the parameter's name, so its mode stays Value, while "out
    // rest" makes Out a mode.
    EXPECT_EQ(o.params[0].name, "Out");
    EXPECT_EQ(o.params[0].mode, ParamMode::Value);
    EXPECT_EQ(o.params[1].mode, ParamMode::Out);
    // The lowest 64-bit value stays an integer although its digits alone overflow.
    EXPECT_EQ(o.params[2].defaultValue->kind, NodeKind::Int);
    EXPECT_EQ(o.params[2].defaultValue->ival, std::numeric_limits<std::int64_t>::min());
}

TEST(Declaration, RefusesBrokenTexts)
{
    // Each message quotes the whole text and gives line:column counted from 1. "procedure X(a:
    // integer" is 22 characters, so its end is at 1:23.
    const std::pair<const char*, const char*> cases[] = {
        {"Func X;",
         "Bad declaration \"Func X;\": expected 'Procedure', 'Function' or 'Constructor' but found 'Func' at 1:1"},
        {"procedure X(a: integer",
         "Bad declaration \"procedure X(a: integer\": expected ')' but found end of text at 1:23"},
        {"procedure X(a: integer = );",
         "Bad declaration \"procedure X(a: integer = );\": expected a default value but found ')' at 1:26"},
        {"procedure X(a: integer = -'s');",
         "Bad declaration \"procedure X(a: integer = -'s');\": expected a number but found 's' at 1:27"},
        {"procedure X; extra",
         "Bad declaration \"procedure X; extra\": expected the end of the declaration but found 'extra' at 1:14"},
    };
    for (const auto& [text, message] : cases) {
        // If parseDeclaration returns, ADD_FAILURE marks the case. Only a RegistrationError is
        // caught, so any other exception ends the test.
        try {
            parseDeclaration(text);
            ADD_FAILURE() << text;
        } catch (const RegistrationError& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
}

} // namespace
} // namespace qv::engine
