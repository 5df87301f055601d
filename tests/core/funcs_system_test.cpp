/*
 * Checks four groups of helpers. HTMLToTXT turns markup into plain text with \r\n line breaks.
 * Sound and card resource names are looked up as numeric ids, with 0 for unknown names. Qt
 * modifiers become hotkey bits. Script paths are kept inside a developer folder, and LaunchURL
 * passes only web addresses on. LaunchURL takes an injected opener, so the test records what would
 * be opened and never starts a browser.
 */
#include "core/files.h"
#include "core/funcs_system.h"
#include "core/glob.h"
#include "platform/launch.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

using namespace qv;

TEST(HTMLToTXT, RendersTagsEntitiesAndLineBreaks)
{
    struct Case {
        const char* html;
        const char* text;
    };
    // Runs of breaks or blanks collapse. A '>' inside a quoted attribute does not end the tag.
    // Script, style and comment content is dropped. A '<' or '>' that starts no tag stays. Unknown
    // entities stay as written, and zero, surrogate or out-of-range character numbers all become
    // the same three-byte sequence.
    const Case cases[] = {
        {"plain", "plain"},
        {"<b>bold</b> and <i>italic</i>", "bold and italic"},
        {"a<br>b<br/>c", "a\r\nb\r\nc"},
        {"a<br><br><br><br>b", "a\r\nb"}, // four breaks keep one
        {"<p>one</p><p>two</p>", "one\r\ntwo"},
        {"<div>x\n   y</div>", "x y"}, // white space collapses
        {"&laquo;q&raquo; &mdash; &bull; &amp;lt;", "«q» — • &lt;"},
        {"&lt;tag&gt; &quot;x&quot; &#1055;&#x440;&nbsp;!", "<tag> \"x\" Пр !"},
        {"&unknown; & alone", "&unknown; & alone"},
        {"<a href=\"x>y\" title='a>b'>link</a>", "link"},
        {"<script>alert('<b>')</script><style>p{}</style>shown", "shown"},
        {"<!-- hidden <b> -->seen", "seen"},
        {"1 < 2 and 3 > 2", "1 < 2 and 3 > 2"},
        {"<pre>a\n  b</pre>", "a\r\n  b"},
        {"<ul><li>one</li><li>two</li></ul>", "one\r\ntwo"},
        {"<b>unclosed", "unclosed"},
        {"<a href='", ""},
        {"&#0; &#xD800; &#99999999;", "\xEF\xBF\xBD \xEF\xBF\xBD \xEF\xBF\xBD"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HTMLToTXT(c.html), c.text) << c.html;
}

TEST(ResourceIds, SoundsAndCards)
{
    // Names must match exactly, and an unknown name gives 0.
    EXPECT_EQ(SoundResourceId("AUTHORIZE_OGG"), 1235);
    EXPECT_EQ(SoundResourceId("CLICK_OGG"), 1238);
    EXPECT_EQ(SoundResourceId("VOICE_MESSAGE_OGG"), 1248);
    EXPECT_EQ(SoundResourceId("click_ogg"), 0); // exact comparison
    EXPECT_EQ(SoundResourceId(""), 0);

    // For these cards the ids follow one pattern: four per rank, with C first and S fourth. For
    // example, 13S is 11235 + 12 × 4 + 3 = 11286. Ranks 00 and 14, other suit letters, lower case
    // and a missing rank all give 0.
    EXPECT_EQ(CardResourceId("CARDS_DEFAULT_01C_BMP"), 11235);
    EXPECT_EQ(CardResourceId("CARDS_DEFAULT_01S_BMP"), 11238);
    EXPECT_EQ(CardResourceId("CARDS_DEFAULT_02C_BMP"), 11239);
    EXPECT_EQ(CardResourceId("CARDS_DEFAULT_13S_BMP"), 11286);
    EXPECT_EQ(CardResourceId("CARDS_DEFAULT_BACK1_BMP"), 11287);
    EXPECT_EQ(CardResourceId("CARDS_DEFAULT_BOTTOM04_BMP"), 11292);
    EXPECT_EQ(CardResourceId("CARDS_DEFAULT_SHADOW01M_BMP"), 11307);
    for (const char* wrong :
         {"CARDS_DEFAULT_14C_BMP", "CARDS_DEFAULT_00C_BMP", "CARDS_DEFAULT_01X_BMP", "CARDS_DEFAULT_BOTTOM03_BMP",
          "cards_default_01c_bmp", "CARDS_DEFAULT__BMP", "CARDS_DEFAULT_BMP"})
        EXPECT_EQ(CardResourceId(wrong), 0) << wrong;
}

TEST(HotKeys, ModifierBits)
{
    // Meta adds no bit: all four modifiers give the same 7 as Alt, Control and Shift together.
    EXPECT_EQ(ShiftToHotKeyMods(Qt::NoModifier), 0);
    EXPECT_EQ(ShiftToHotKeyMods(Qt::AltModifier), 1);
    EXPECT_EQ(ShiftToHotKeyMods(Qt::ControlModifier | Qt::ShiftModifier), 6);
    EXPECT_EQ(ShiftToHotKeyMods(Qt::AltModifier | Qt::ControlModifier | Qt::ShiftModifier | Qt::MetaModifier), 7);
}

TEST(ScriptFiles, PathsStayInsideTheFolder)
{
    test::ScratchDir tmp;
    const std::string dev = tmp.str() + "/developer";
    // The extension (.pas or .js) becomes .qvs, backslashes become slashes, and missing folders
    // are created. A dot in a folder name is not an extension, and a name without an extension is
    // kept unchanged.
    EXPECT_EQ(PrepareScriptFile(dev, "dlgs/chat/main.pas"), dev + "/dlgs/chat/main.qvs");
    EXPECT_TRUE(PathIsDir(dev + "/dlgs/chat"));
    EXPECT_EQ(PrepareScriptFile(dev, "dlgs\\x\\unit.js"), dev + "/dlgs/x/unit.qvs");
    EXPECT_EQ(PrepareScriptFile(dev, "noext"), dev + "/noext");
    EXPECT_EQ(PrepareScriptFile(dev, "a.b/c.d.pas"), dev + "/a.b/c.d.qvs");

    // A path that leaves the folder, is absolute, is empty, or names the folder itself gives empty
    // text, and no file is created outside.
    for (const char* hostile : {"../evil.pas", "dlgs/../../evil.pas", "/etc/evil.pas", "\\evil.pas", "", "./"})
        EXPECT_EQ(PrepareScriptFile(dev, hostile), "") << hostile;
    EXPECT_FALSE(PathIsFile(tmp.str() + "/evil.qvs"));
}

TEST(LaunchURL, OnlyWebAddressesReachTheDesktopAsOneArgument)
{
    std::vector<std::string> opened;
    const UrlOpener opener = [&](const std::string& url) {
        opened.push_back(url);
        return true;
    };
    const std::string withBlanks = "https://example.org/a b?x=1;rm -rf ~&y=\"2\"";
    EXPECT_TRUE(LaunchURL("http://example.org/", false, opener));
    EXPECT_FALSE(LaunchURL("https://example.org/", true, opener)); // the direct form reports false
    EXPECT_TRUE(LaunchURL(withBlanks, false, opener));
    // Only http and https addresses with a host pass. Other schemes, bare hosts and text starting
    // with an option are refused before the opener.
    for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "-x http://a", "example.org", "http://",
                                "mailto:a@b.c", "", "ftp://example.org/"})
        EXPECT_FALSE(LaunchURL(refused, false, opener)) << refused;
    // The address with blanks and shell signs reaches the opener unchanged as one string.
    EXPECT_EQ(opened, (std::vector<std::string>{"http://example.org/", "https://example.org/", withBlanks}));
}
