// The routines that search a script's pattern (Pos, AnsiPos, PosEx,
// StringReplace) against a plain search written out here, on small texts and
// on the near-matches that make a quadratic search slow.

#include "test_host.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace qv::engine::test {
namespace {

// The texts as code points (the test texts are valid UTF-8).
std::u32string codePoints(const std::string& s)
{
    // Decodes UTF-8 by the lead byte's range: below 0x80 it is one byte, below 0xE0 two, below
    // 0xF0 three, and anything else four.
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const std::size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        // The lead byte keeps 7 - len payload bits. For é (C3 A9), len is 2 and the mask 0x1F
        // leaves 0x03; the continuation then adds 0x29, giving 0xE9.
        char32_t cp = len == 1 ? b : b & (0x7F >> len);
        for (std::size_t j = 1; j < len; ++j)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + j]) & 0x3F);
        out += cp;
        i += len;
    }
    return out;
}

// PosEx as Delphi counts: 1-based code points from `offset`; 0 when not found,
// for an empty pattern and for an offset outside the text.
std::int64_t plainPos(const std::string& pattern, const std::string& text, std::int64_t offset = 1)
{
    // Both strings are compared as code points, so "𝄞" in "aé€𝄞aé€𝄞" is found at 4 and not at its
    // byte position 7.
    const std::u32string p = codePoints(pattern), t = codePoints(text);
    if (p.empty() || offset < 1)
        return 0;
    // The search starts at offset - 1 and stops when fewer characters remain than the pattern
    // holds, so an offset past the end returns 0. For "aa" in "aaaa" from offset 2, the first test
    // at index 1 matches and gives 2.
    for (auto i = static_cast<std::size_t>(offset - 1); i + p.size() <= t.size(); ++i)
        if (t.compare(i, p.size(), p) == 0)
            return static_cast<std::int64_t>(i) + 1;
    return 0;
}

std::string asciiLower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return s;
}

// Left to right, never inside a replaced piece; case folds ASCII letters only.
std::string plainReplace(const std::string& text, const std::string& from, const std::string& to, bool all,
                         bool ignoreCase)
{
    // An empty pattern leaves the text unchanged, and the script's StringReplace must match this
    // under every flag combination.
    if (from.empty())
        return text;
    // Only the compared copies are lowered. Lowering ASCII keeps every byte count, so indexes into
    // hay line up with text, and unreplaced bytes are copied in their original case.
    const std::string hay = ignoreCase ? asciiLower(text) : text, needle = ignoreCase ? asciiLower(from) : from;
    std::string out;
    std::size_t i = 0;
    bool replaced = false;
    while (i < text.size()) {
        // Once one match is replaced and all is false, the rest is copied byte by byte. Scanning
        // resumes after a replaced piece, so "aaa" with "aa" gives "<>a".
        if ((all || !replaced) && hay.compare(i, needle.size(), needle) == 0) {
            out += to;
            i += needle.size();
            replaced = true;
        } else {
            out += text[i++];
        }
    }
    return out;
}

std::string repeat(const std::string& s, std::size_t n)
{
    std::string out;
    for (std::size_t i = 0; i < n; ++i)
        out += s;
    return out;
}

class TextSearch : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each wrapper gives the test a named routine to call with variants. DoReplace spells out
        // all four flag sets because the flags are written as set literals.
        const char* source = R"(
function DoPos(const p, t: string): Integer; begin Result := Pos(p, t); end;
function DoAnsiPos(const p, t: string): Integer; begin Result := AnsiPos(p, t); end;
function DoPosEx(const p, t: string; k: Integer): Integer; begin Result := PosEx(p, t, k); end;
function DoReplace(const t, p, n: string; all, ignoreCase: Boolean): string;
begin
  if all and ignoreCase then Result := StringReplace(t, p, n, [rfReplaceAll, rfIgnoreCase])
  else if all then Result := StringReplace(t, p, n, [rfReplaceAll])
  else if ignoreCase then Result := StringReplace(t, p, n, [rfIgnoreCase])
  else Result := StringReplace(t, p, n, []);
end;
begin end.)";
        // ASSERT in SetUp ends the test before any call if the wrappers do not build.
        ASSERT_EQ(runSource(m_script, source), "");
    }

    Variant call(const char* name, std::vector<Variant> args) { return m_script.call(name, args); }

    TfsScript m_script;
};

TEST_F(TextSearch, EveryRoutineFindsWhatAPlainSearchFinds)
{
    const std::string longRun = repeat("a", 3000);
    const std::string nearMiss = repeat("a", 300) + "b"; // longer than the short-pattern path
    const std::string shortMiss = repeat("a", 40) + "b";
    struct Case {
        std::string text, pattern;
    } cases[] = {
        {"", "a"},
        {"abc", ""},
        {"abc", "abc"},
        {"abc", "abcd"},
        {"abcabc", "c"},
        {"aaaa", "aa"}, // overlapping places
        {"aaa", "aa"},
        {"xAbCx abc ABC", "abc"},
        {longRun, nearMiss},
        {longRun + "b", nearMiss},
        {longRun + "b" + longRun + "b", nearMiss},
        {longRun, shortMiss},
        {longRun + "b", shortMiss},
        {repeat("ab", 800) + "abc", repeat("ab", 200) + "c"}, // a periodic pattern
        {repeat("ab", 800), repeat("ab", 200) + "c"},
        {repeat("a", 500) + "b" + repeat("a", 500), repeat("a", 200) + "b" + repeat("a", 200)},
        {"приветмирпривет", "мир"},
        {"aé€𝄞aé€𝄞", "€𝄞a"},
        {"aé€𝄞aé€𝄞", "𝄞"},
        {"ПРИВЕТ Привет привет", "привет"}, // case folds ASCII letters only
        {"Ab Äb ab", "ab"},
        {repeat("Я", 400) + "Ж", repeat("Я", 300) + "Ж"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("pattern of " + std::to_string(c.pattern.size()) + " bytes in a text of "
                     + std::to_string(c.text.size()) + ": " + c.pattern.substr(0, 20) + " / " + c.text.substr(0, 20));
        // One plain answer checks both Pos and AnsiPos, so the two must also agree with each other
        // on these texts.
        const std::int64_t want = plainPos(c.pattern, c.text);
        EXPECT_EQ(call("DoPos", {Variant(c.pattern), Variant(c.text)}).toInt(), want);
        EXPECT_EQ(call("DoAnsiPos", {Variant(c.pattern), Variant(c.text)}).toInt(), want);
        const auto length = static_cast<std::int64_t>(codePoints(c.text).size());
        // These offsets sit around the ends: below the range, the start, just past the first match
        // (want + 1 looks for a later or overlapping one), the last character, and past the end,
        // where plainPos returns 0.
        for (const std::int64_t k :
             {std::int64_t{0}, std::int64_t{1}, std::int64_t{2}, want, want + 1, length, length + 1, length + 2})
            EXPECT_EQ(call("DoPosEx", {Variant(c.pattern), Variant(c.text), Variant(k)}).toInt(),
                      plainPos(c.pattern, c.text, k))
                << "offset " << k;
        // All four flag combinations are tried, with "<>" as the replacement so each replaced
        // place shows in the output.
        for (const bool all : {false, true})
            for (const bool ignoreCase : {false, true})
                EXPECT_EQ(call("DoReplace",
                               {Variant(c.text), Variant(c.pattern), Variant("<>"), Variant(all), Variant(ignoreCase)})
                              .toString(),
                          plainReplace(c.text, c.pattern, "<>", all, ignoreCase))
                    << "all " << all << ", ignoring case " << ignoreCase;
    }
}

} // namespace
} // namespace qv::engine::test
