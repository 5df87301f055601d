// Faults a script author makes, each with its message and position.

#include "test_host.h"

#include <gtest/gtest.h>

namespace qv::engine::test {
namespace {

TEST(LanguageErrors, NameTheFaultAndItsPlace)
{
    const std::pair<const char*, const char*> cases[] = {
        {"begin Break; end.", "Break outside a loop at 1:7"},
        {"const C = 1; begin C := 2; end.", "Cannot assign to constant 'C' at 1:20"},
        {"procedure Outer; procedure Inner; var y: Integer; begin end; begin y := 1; end; begin end.",
         "Unknown identifier 'y' at 1:68"},
        {"var a: Integer; a: string; begin end.", "Duplicate identifier 'a' at 1:17"},
        {"procedure P(a: Integer); begin end; begin P; end.", "Not enough actual parameters for 'P' at 1:43"},
        {"begin Print(1 div 0); end.", "Division by zero at 1:15"},
        {"var i: string; begin for i := 1 to 2 do ; end.", "For loop variable must be of an ordinal type at 1:22"},
        {"procedure P; begin Exit(1); end; begin end.", "Exit with a value outside a function at 1:20"},
        {"type T = class end; begin end.", "Class declarations are not supported at 1:10"},
        {"type P = record X: Integer; end; var p: P; begin p.Z := 1; end.", "Record P has no field 'Z' at 1:52"},
        {"type P = record X: Integer; end; var p: P; begin p := 5; end.", "Incompatible types: 'P' and 'Integer' at 1:50"},
        {"type P = record X: Integer; end; var p: P; begin Print(p[0]); end.", "Cannot index a record at 1:56"},
        {"type P = record X, x: Integer; end; begin end.", "Duplicate identifier 'x' at 1:20"},
        {"type C = (a, b); var a: Integer; begin end.", "Duplicate identifier 'a' at 1:22"},
        {"type A = array[0..999999] of array[0..9] of Integer; begin end.", "Type too large: more than 1000000 values at 1:10"},
        {"type P = record X: Integer; end; var p: P; begin p.X(1); end.", "'X' is not a method at 1:52"},
        {"var p: TMissing; begin end.", "Unknown type 'TMissing' at 1:8"},
        {"begin Print('x' end.", "Expected ')' but found 'end' at 1:17"},
        {"begin Print('open); end.", "Unterminated string at 1:13"},
        {"{ never closed", "Unterminated comment at 1:1"},
        {"begin x := @Missing; end.", "Unknown identifier 'x' at 1:7"},
        {"var x: Variant; begin x := @Missing; end.", "Unknown routine 'Missing' at 1:28"},
        {"begin Print(Integer); end.", "Unknown identifier 'Integer' at 1:13"},
        {"begin Print(Integer('12', 3)); end.", "A typecast takes one value at 1:13"},
        {"var s: string; begin s := 'a'; s := s.Length; end.", "'Length' needs an object, not String at 1:32"},
        {"#language Basic\nbegin end.", "Unknown script dialect 'Basic' at 1:1"},
    };
    for (const auto& [source, error] : cases) {
        TfsScript script;
        PrintHost print;
        print.install(script);
        EXPECT_EQ(runSource(script, source), error) << source;
    }
}

TEST(LanguageErrors, EveryNestingDepthIsBounded)
{
    std::string deep = "begin Print(";
    for (int i = 0; i < 5000; ++i) deep += "(";
    TfsScript script;
    EXPECT_EQ(runSource(script, deep), "Nesting too deep at 1:261");
    std::string chain = "var s: string; begin s := 'a'";
    for (int i = 0; i < 5000; ++i) chain += " + 'a'";
    chain += "; end.";
    EXPECT_EQ(runSource(script, chain), "Nesting too deep at 1:3015");
}

}  // namespace
}  // namespace qv::engine::test
