/*
 * Tests the language layer: the built-in English text, key lookup with its fallbacks, the
 * bracketed gender and number forms, and the "time ago" phrases. It also tests the scan of a
 * folder of .lng files for names and order, loading of partial or damaged files, and the parser
 * that turns lines into a key table. Most tests share a fixture whose TLang is built over an empty
 * scratch folder and loads its first language. Each test calls LangUnitInit before loading
 * anything.
 */
#include "core/glob.h"
#include "core/lang.h"
#include "core/resources.h"

#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <limits>
#include <sys/stat.h>

namespace qv {
namespace {

using test::TempDir;
using test::writeFile;

// Every host key of the built-in English text, in the order the file keeps them.
std::vector<std::string> builtInKeys()
{
    LangUnitInit();
    const std::string text = FindResource("LNG", "en").value();
    std::vector<std::string> keys;
    // The first line is the header and is skipped; each later line runs up to its CRLF, and the
    // key is the part before " = ".
    std::size_t start = text.find("\r\n") + 2;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        const std::string line = text.substr(start, end - start);
        keys.push_back(line.substr(0, line.find(" = ")));
        start = end + 2;
    }
    return keys;
}

class LangTest : public ::testing::Test {
protected:
    LangTest()
    {
        LangUnitInit();
        m_lang.Init(0);
    }
    TempDir m_dir;
    // The scratch folder is empty, so built-in English is the only language, and Init(0) in the
    // constructor loads it.
    TLang m_lang{"en", m_dir.path()};
};

TEST(BuiltInEnglish, HeaderAndAllKeysInOrder)
{
    LangUnitInit();
    const std::string text = FindResource("LNG", "en").value();
    EXPECT_TRUE(text.starts_with("[English] // v.0.0.0.168\r\n"));
    const std::vector<std::string> keys = builtInKeys();
    EXPECT_EQ(keys.front(), "_app_account_activate_info");
    EXPECT_EQ(keys.back(), "_app_you");
    for (const std::string& key : keys)
        EXPECT_TRUE(key.starts_with("_app_")) << key;
    EXPECT_EQ(NormalizeLangLines(text).size(), keys.size()); // every key once, every text non-empty
}

TEST_F(LangTest, QuotedTextsAreExact)
{
    // Lookup returns the stored text unchanged, with its %s, %d and bracket groups left in place
    // for get and GetNumDecl to resolve.
    const std::pair<std::string, std::string> cases[] = {
        {"_app_title", "Nuvik Vuvav"},
        {"_app_authorize", "Log in"},
        {"_app_remember_password", "Remember password"},
        {"_app_reminding", "Forgot your password"},
        {"_app_please_wait", "Please wait…"},
        {"_app_use_specmode", "Mode for blind users"},
        {"_app_jawsnvda", "Jaws or NVDA"},
        {"_app_others", "Other screenreaders"},
        {"_app_sapi5", "Sapi5"},
        {"_app_language_test_welcome", "If You hear this message, everything is configured correctly!"},
        {"_app_error_connection", "Connection error"},
        {"_app_error_please_fill_field", "Please fill the field «%s»."},
        {"_app_cap_invisible_info", "A one-time use of the invisibility cap costs %s. Do you really want to continue?"},
        {"_app_cap_invisible_off", "took off [his|her|your] invisibility cap"}, // "your": read after "You"
        {"_app_manager_changed", "control[s|s|] the gaming table"},
        {"_app_set_viewer_only", "[is|is|are] viewer only"},
        {"_app_question_close_all_games", "You have %d unfinished game[s]. Do you want to give up and quit?"},
        {"_app_num_of_cards", "%d card[s]"},
        {"_app_time_just_now", "just now"},
        {"_app_time_hours_ago", "%d hour[s] ago"},
        {"_app_time_a_days_ago", "%d day[s] ago"},
        {"_app_relationship_values", "Free,In love,Dating,Married"},
        {"_app_nicknames_male", "Pavo|Alexander|Victor|Nicholas|Vyacheslav|Eugene|Boris|Peter|Stanislav|Vladimir"},
        {"_app_nicknames_female",
         "Christina|Katrina|Angelique|Svetlana|Elena|Olga|Love|Glafira|Oksana|Valentine|Julian|Antonina"},
        {"_app_hidden_card", "Back"},
        {"_app_on_table", "On the table"},
        {"_app_card_deck", "Deck"},
        {"_app_my_cards", "My"},
        {"_app_no_cards", "No cards"},
        {"_app_selected", "Selected"},
        {"_app_private_for", "privately for %s"},
    };
    for (const auto& [key, text] : cases)
        EXPECT_EQ(m_lang.Lookup(key), text) << key;
}

TEST_F(LangTest, LookupFallsBackToTheKey)
{
    const TLang fresh("en", m_dir.path());
    EXPECT_EQ(fresh.get("_app_authorize"), "_app_authorize"); // nothing loaded yet
    // Keys match without regard to case, and an unknown key comes back exactly as given.
    EXPECT_EQ(m_lang.get("_APP_AUTHORIZE"), "Log in");
    EXPECT_EQ(m_lang.get("_app_no_such_key"), "_app_no_such_key");

    struct Strings : TLangStrings {
        std::string FindLangString(std::string_view key) const override
        {
            return key == "_app_authorize" ? " Sign in " : (key == "blank" ? "  " : "");
        }
    } strings;
    // The supplied strings are asked first, with the key trimmed and lower-cased, and their answer
    // is trimmed too. When they return an empty text, as for "_app_close", the built-in English
    // serves.
    EXPECT_EQ(m_lang.get(" _App_Authorize", 0, &strings), "Sign in");
    EXPECT_EQ(m_lang.get("_app_close", 0, &strings), "Close");
}

TEST_F(LangTest, GenderForms)
{
    // get applies the forms of the given gender; for g_neuter the third alternative is chosen, and
    // here it is empty.
    EXPECT_EQ(m_lang.get("_app_cap_invisible_off", g_female), "took off her invisibility cap");
    EXPECT_EQ(m_lang.get("_app_manager_changed", g_neuter), "control the gaming table");
    // A single alternative is left out for male and used for the other two; with two alternatives,
    // female and neuter share the second. Every group in the text is replaced, and a group without
    // its closing bracket stays as written.
    const struct {
        std::string text;
        std::string male, female, neuter;
    } cases[] = {
        {"x[a]", "x", "xa", "xa"},
        {"x[a|b]", "xa", "xb", "xb"},
        {"x[a|b|c]", "xa", "xb", "xc"},
        {"[a|b] and [a|b]", "a and a", "b and b", "b and b"}, // identical groups all at once
        {"open [a|b", "open [a|b", "open [a|b", "open [a|b"}, // no closing bracket: left alone
        {"[]x", "x", "x", "x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TLang::ApplyForms(c.text, g_male, false), c.male) << c.text;
        EXPECT_EQ(TLang::ApplyForms(c.text, g_female, false), c.female) << c.text;
        EXPECT_EQ(TLang::ApplyForms(c.text, g_neuter, false), c.neuter) << c.text;
    }
    // Scripts pass any number as the form: beyond the alternatives none is chosen.
    for (int form : {std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
        // Out-of-range forms pick nothing from the three-way group but still keep the single
        // alternative, in both modes.
        for (bool numeric : {false, true})
            EXPECT_EQ(TLang::ApplyForms("x[a|b|c][d]", form, numeric), "xd") << form;
    }
}

TEST_F(LangTest, NumberForms)
{
    // Numbers ending in 1, but not in 11, take the singular: 21 and -1 read "card", while 11, 112
    // and 0 read "cards".
    const std::pair<int, std::string> cards[] = {
        {1, "1 card"},    {2, "2 cards"},     {5, "5 cards"},  {11, "11 cards"}, {21, "21 card"},
        {22, "22 cards"}, {112, "112 cards"}, {-1, "-1 card"}, {0, "0 cards"},
    };
    for (const auto& [n, text] : cards)
        EXPECT_EQ(m_lang.GetNumDecl("_app_num_of_cards", 0, n), text) << n;

    // one / few / many in both orders, for groups of one, two and three alternatives.
    const struct {
        std::string text;
        std::string first[3], second[3];
    } orders[] = {
        {"[a]", {"", "a", "a"}, {"a", "a", ""}},
        {"[a|b]", {"", "a", "b"}, {"a", "b", ""}},
        {"[a|b|c]", {"a", "b", "c"}, {"a", "b", "c"}},
    };
    // 1, 3 and 5 stand for the one, few and many forms. With fewer than three alternatives, order
    // 0 fills them from the many end, so 1 gets nothing, and order 1 fills them from the one end,
    // so 5 gets nothing. Three alternatives read the same in both orders.
    for (const auto& o : orders) {
        const int numbers[] = {1, 3, 5};
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(m_lang.GetNumDecl(o.text, 0, numbers[k]), o.first[k]) << o.text << numbers[k];
            EXPECT_EQ(m_lang.GetNumDecl(o.text, 1, numbers[k]), o.second[k]) << o.text << numbers[k];
        }
    }
    EXPECT_EQ(m_lang.GetNumDecl("%d of %d item[s]", 0, 5), "%d of %d items"); // two "%d": both stay
    // A key is resolved first, and its single %d is then filled with the number.
    EXPECT_EQ(m_lang.GetNumDecl("_app_time_minute_ago", 1, 1), "1 minute ago");
    EXPECT_EQ(m_lang.GetNumDecl("_app_time_minute_ago", 1, 5), "5 minutes ago");
}

TEST_F(LangTest, SecondsAgo)
{
    // The pairs sit on boundaries: 44 and 45 seconds, 2699 and 2700 from minutes to about an hour,
    // 5399 and 5400, and 151199 and 151200 from a day to days. The largest count still comes out
    // as years.
    const std::pair<std::uint32_t, std::string> cases[] = {
        {0, "just now"},
        {44, "just now"},
        {45, "about a minute ago"},
        {90, "1 minute ago"},
        {2699, "44 minutes ago"},
        {2700, "about an hour ago"},
        {5399, "about an hour ago"},
        {5400, "1 hour ago"},
        {86399, "23 hours ago"},
        {151199, "a day ago"},
        {151200, "2 days ago"},
        {30 * 86400, "about a month ago"},
        {100 * 86400, "3 months ago"},
        {400 * 86400, "about a year ago"},
        {4000000000u, "127 years ago"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(m_lang.SecondsAgo(seconds), text) << seconds;
}

TEST(LangFiles, ScanOrderNamesAndSystemLanguageFirst)
{
    LangUnitInit();
    TempDir dir;
    writeFile(std::filesystem::path(dir.path()) / "de.lng", "[Deutsch]\r\nmsgid x\r\n_app_authorize = Anmelden\r\n");
    writeFile(std::filesystem::path(dir.path()) / "fr.lng", "no header here\r\n_app_close = Fermer\r\n");
    writeFile(std::filesystem::path(dir.path()) / "pl.lng", "msgid first\r\n[Polski]\r\n");
    writeFile(std::filesystem::path(dir.path()) / "ru.lng",
              "\xEF\xBB\xBF; comment\r[Русский] // v.1\r\n_app_close = Закрыть\r\n");
    writeFile(std::filesystem::path(dir.path()) / "notes.txt", "[Not a language]");

    const TLang english("en", dir.path());
    // English comes first as built-in, then the .lng files in name order; the .txt file is
    // ignored. A name comes from a [..] header at the top with any " // ..." cut off, and ru's
    // header is still found after its leading bytes and ';' comment line. fr has no header and pl
    // has msgid first, so both are listed by file name.
    ASSERT_EQ(english.Languages.size(), 5u);
    const std::pair<std::string, std::string> expected[] = {
        {"en", "English"}, {"de", "Deutsch"}, {"fr", "fr.lng"}, {"pl", "pl.lng"}, {"ru", "Русский"}};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(english.Languages[i].Code, expected[i].first);
        EXPECT_EQ(english.Languages[i].Name, expected[i].second);
    }

    // The system language moves to the front, but Code is set before anything loads, so get still
    // gives the key until Init.
    TLang german("de", dir.path());
    EXPECT_EQ(german.Languages[0].Code, "de");
    EXPECT_EQ(german.Languages[1].Code, "en");
    EXPECT_EQ(german.Code, "de");
    EXPECT_EQ(german.get("_app_authorize"), "_app_authorize");
    EXPECT_TRUE(german.Init(0));
    EXPECT_EQ(german.get("_app_authorize"), "Anmelden");
    EXPECT_TRUE(german.Init(german.IndexOfCode("ru")));
    EXPECT_EQ(german.Code, "ru");
    EXPECT_EQ(german.get("_app_close"), "Закрыть");
    // An index past the end of the list throws out_of_range.
    EXPECT_THROW(german.Init(17), std::out_of_range);

    // A missing folder leaves only built-in English, yet Code keeps the system code given.
    TLang nothing("xx", (std::filesystem::path(dir.path()) / "missing").string());
    EXPECT_EQ(nothing.Languages.size(), 1u);
    EXPECT_EQ(nothing.Code, "xx");
}

TEST(LangFiles, MissingKeysReadInEnglish)
{
    LangUnitInit();
    TempDir dir;
    writeFile(std::filesystem::path(dir.path()) / "de.lng", "[Deutsch]\r\n_app_close = Schließen\r\n_app_quit =\r\n");
    // Init(0) loads German because the system language was moved to the front.
    TLang lang("de", dir.path());
    ASSERT_TRUE(lang.Init(0));
    EXPECT_EQ(lang.get("_app_close"), "Schließen");
    EXPECT_EQ(lang.get("_app_authorize"), "Log in"); // absent from the file
    EXPECT_EQ(lang.get("_app_quit"), "Quit");        // present but empty
    EXPECT_EQ(lang.get("own_script_key"), "own_script_key");
}

TEST(LangFiles, DamagedFileIsLoggedAndEnglishServes)
{
    LangUnitInit();
    Dirs = {}; // no log file: the log's lines go to standard error
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;
    };
    const Case cases[] = {
        {"missing", [](const auto&) {}},
        {"not UTF-8",
         [](const auto& p) {
             writeFile(p, "[Deutsch]\r\n_app_close = Schlie\xDF"
                          "en\r\n");
         }},
        {"binary", [](const auto& p) { writeFile(p, std::string("_app_close = \0\x01", 15)); }},
        {"a FIFO", [](const auto& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"a device", [](const auto& p) { std::filesystem::create_symlink("/dev/zero", p); }},
    };
    // Each case scans a good de.lng first, so German is listed at index 1, then replaces it with
    // damage before Init. Init still returns true, switches Code to de, logs that the language was
    // not loaded, and serves English.
    for (const Case& c : cases) {
        TempDir dir;
        const auto file = std::filesystem::path(dir.path()) / "de.lng";
        writeFile(file, "[Deutsch]\r\n");
        TLang lang("en", dir.path());
        std::filesystem::remove(file);
        c.make(file);
        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(lang.Init(1)) << c.what;
        const std::string logged = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(logged.find("Language \"de\" not loaded"), std::string::npos) << c.what << ": " << logged;
        EXPECT_EQ(lang.Code, "de");
        EXPECT_EQ(lang.get("_app_close"), "Close") << c.what;
    }
}

TEST(LangFiles, NormalizeLinesDropsEmptyKeysAndValues)
{
    // A line feed alone also ends a line, and only the first = splits. Keys are lower-cased and
    // trimmed and values are trimmed. A line with no =, an empty key or an empty value gives
    // nothing, and a repeated key keeps its first value.
    const auto table = NormalizeLangLines("[Header]\r\n A = 1 \r\n=x\r\nb=\r\nc = a = b\nA = 2\r");
    EXPECT_EQ(table, (std::map<std::string, std::string>{{"a", "1"}, {"c", "a = b"}}));
}

} // namespace
} // namespace qv
