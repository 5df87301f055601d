// The request word and parameters a script may send.
#include "scripthost/api/script_object.h"
#include "scripthost/api/script_request.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

// Checks the two helpers that shape what a script sends. ScriptRequestWord trims and lower-cases a
// request word, or throws TScriptError for a reserved word or one with a line break.
// ScriptRequestParams turns a list of values into one text field each. The word table covers
// surrounding whitespace, reserved words, line breaks inside a word and letters outside A-Z.
TEST(ScriptRequest, WordsTable)
{
    struct Case {
        std::string req, word, error;
    };
    const std::vector<Case> cases = {
        {"Top", "top", ""},
        {" \tUserInfo \r\n", "userinfo", ""},
        {"  GET ", "", "Invalid request: \"  GET \". The keyword is reserved."},
        {"updtmngr", "", "Invalid request: \"updtmngr\". The keyword is reserved."},
        {"get\r\n", "", "Invalid request: \"get\r\n\". The keyword is reserved."},
        {"top\rget", "", "Invalid request: \"top\rget\". A request word is one line."},
        {"top\nmsgtxt", "", "Invalid request: \"top\nmsgtxt\". A request word is one line."},
        // Only A-Z change case: other letters travel as written.
        {"ÄBC", "Äbc", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.req);
        // A case that expects an error fails on the empty-error check when nothing is thrown.
        try {
            EXPECT_EQ(ScriptRequestWord(c.req), c.word);
            EXPECT_EQ(c.error, "");
        } catch (const TScriptError& e) {
            EXPECT_EQ(e.what(), c.error);
        }
    }
}

TEST(ScriptRequest, ParametersStayOneFieldEach)
{
    using engine::Variant;
    // Every line break, whether CR LF, a lone LF or a lone CR, becomes one [%u13%] marker; null
    // becomes empty text and true becomes 'true'.
    const Variant params(
        std::vector<Variant>{Variant("a\r\nb"), Variant("c\nd\re"), Variant(7), Variant::null(), Variant(true)});
    EXPECT_EQ(ScriptRequestParams(params),
              (std::vector<std::string>{"a[%u13%]b", "c[%u13%]d[%u13%]e", "7", "", "true"}));
    // A single string or nil is not a list, so it yields no parameters.
    EXPECT_TRUE(ScriptRequestParams(Variant("x")).empty());
    EXPECT_TRUE(ScriptRequestParams(Variant::nil()).empty());
}

} // namespace
} // namespace qv::test
