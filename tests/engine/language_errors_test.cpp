// Faults a script author makes, each with its message and position.

#include "test_host.h"

#include <gtest/gtest.h>

namespace qv::engine::test {
namespace {

// Each case is a whole program that must fail, at compile or run time, with exactly this text.
TEST(LanguageErrors, NameTheFaultAndItsPlace)
{
    // Positions are line:column counted from 1, on the token where the fault is found: the
    // duplicate 'a' at 1:17 is the second declaration, and with both x and Missing unknown, the
    // assignment's target at 1:7 is the one reported.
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
        {"type P = record X: Integer; end; var p: P; begin p.Z := 1; end.", "Record P has no field 'Z' at 1:52"},
        {"type P = record X: Integer; end; var p: P; begin p := 5; end.",
         "Incompatible types: 'P' and 'Integer' at 1:50"},
        {"type P = record X: Integer; end; var p: P; begin Print(p[0]); end.", "Cannot index a record at 1:56"},
        {"type P = record X, x: Integer; end; begin end.", "Duplicate identifier 'x' at 1:20"},
        {"type C = (a, b); var a: Integer; begin end.", "Duplicate identifier 'a' at 1:22"},
        {"type A = array[0..999999] of array[0..9] of Integer; begin end.",
         "Type too large: more than 1000000 values at 1:10"},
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
        // Each case gets a fresh script, and Print is installed so that calls to it compile and
        // each source fails only on its own fault.
        TfsScript script;
        PrintHost print;
        print.install(script);
        // The source is streamed after a mismatch so the failing case is named.
        EXPECT_EQ(runSource(script, source), error) << source;
    }
}

// Each refused as Free Pascal's Delphi mode refuses it; the last only when the
// late-bound call meets its declaration, while running.
TEST(LanguageErrors, VarArgumentsMustBeOfTheParametersOwnType)
{
    // Shared start of every message below; each case adds the two types, the argument number, the
    // routine and the place.
    const std::string refused = "Types of actual and formal var parameters must be identical: ";
    // Types of the same shape but different names are refused like unrelated ones, and so are
    // widenings such as Byte to Integer; host routines such as DecodeDate and TStringList.Find are
    // checked the same way.
    const std::pair<const char*, const char*> cases[] = {
        {"type A = (a1, a2); B = (b1, b2); procedure P(var x: A); begin end; var v: B; begin P(v); end.",
         "B passed to A (argument 1 of 'P') at 1:86"},
        {"type A = (a1, a2); procedure P(var x: Integer); begin end; var v: A; begin P(v); end.",
         "A passed to Integer (argument 1 of 'P') at 1:78"},
        {"procedure P(var x: Int64); begin end; var i: Integer; begin P(i); end.",
         "Integer passed to Int64 (argument 1 of 'P') at 1:63"},
        {"type R = record X: Integer; end; S = record X: Integer; end; procedure P(var x: R); begin end; var v: S; "
         "begin P(v); end.",
         "S passed to R (argument 1 of 'P') at 1:114"},
        {"type T1 = array[0..2] of Integer; T2 = array[0..2] of Integer; procedure P(var x: T1); begin end; var v: T2; "
         "begin P(v); end.",
         "T2 passed to T1 (argument 1 of 'P') at 1:118"},
        {"procedure P(var x: array of Integer); begin end; var v: array of string; begin P(v); end.",
         "array of string passed to array of Integer (argument 1 of 'P') at 1:82"},
        {"procedure P(var x: Variant); begin end; var s: string; begin P(s); end.",
         "string passed to Variant (argument 1 of 'P') at 1:64"},
        {"procedure P(var x: Integer); begin end; var v: Variant; begin P(v); end.",
         "Variant passed to Integer (argument 1 of 'P') at 1:65"},
        {"procedure P(out x: string); begin end; var c: Char; begin P(c); end.",
         "Char passed to string (argument 1 of 'P') at 1:61"},
        {"procedure Outer; var n: Byte; procedure Inner(var x: Integer); begin end; begin Inner(n); end; begin end.",
         "Byte passed to Integer (argument 1 of 'Inner') at 1:87"},
        {"var y, m, d: Integer; begin DecodeDate(Now, y, m, d); end.",
         "Integer passed to Word (argument 2 of 'DecodeDate') at 1:45"},
        {"var c: Char; begin Delete(c, 1, 1); end.", "Char passed to string (argument 1 of 'Delete') at 1:27"},
        {"var list: TStringList; b: Byte; begin list := TStringList.Create; list.Find('a', b); end.",
         "Byte passed to Integer (argument 2 of 'Find') at 1:82"},
        {"var list: Variant; b: Byte; begin list := TStringList.Create; list.Find('a', b); end.",
         "Byte passed to Integer (argument 2 of 'Find') at 1:63"},
    };
    for (const auto& [source, error] : cases) {
        // No PrintHost here, as none of these programs prints.
        TfsScript script;
        // The prefix is joined to each expected tail, so each message must match whole.
        EXPECT_EQ(runSource(script, source), refused + error) << source;
    }
}

TEST(LanguageErrors, EveryNestingDepthIsBounded)
{
    // "begin Print(" takes 12 columns, so the first '(' is column 13 and the reported 1:261 is the
    // 249th one; the limit stops the run there, long before the 5000th.
    std::string deep = "begin Print(";
    for (int i = 0; i < 5000; ++i)
        deep += "(";
    TfsScript script;
    // The source is left unclosed; the depth error is what comes back, not a missing ')' or end.
    EXPECT_EQ(runSource(script, deep), "Nesting too deep at 1:261");
    // "var s: string; begin s := 'a'" fills columns 1 to 29 and each " + 'a'" adds 6, so column
    // 3015 is the quote of the 498th appended 'a': a flat chain of + with no parentheses is
    // bounded too.
    std::string chain = "var s: string; begin s := 'a'";
    for (int i = 0; i < 5000; ++i)
        chain += " + 'a'";
    chain += "; end.";
    // The same script runs again after its failed run and reports the second source's own
    // position.
    EXPECT_EQ(runSource(script, chain), "Nesting too deep at 1:3015");
}

} // namespace
} // namespace qv::engine::test
