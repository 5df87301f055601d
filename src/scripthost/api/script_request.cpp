/*
 * Checks and prepares what a script's request puts on the wire. ScriptRequestWord normalises the
 * request word and refuses reserved words and words with control characters; ScriptRequestParams
 * turns an array's items into text fields, escaping line breaks so each stays one field.
 */
#include "scripthost/api/script_request.h"

#include "core/funcs_values.h"
#include "core/glob.h"
#include "scripthost/api/script_object.h"
#include "scripthost/api/value_conversion.h"
#include "service/request/request_text.h"

#include <algorithm>

namespace qv {

namespace {

// Only A-Z is lowered; other bytes, including UTF-8 sequences, pass unchanged.
std::string lowerAscii(std::string_view text)
{
    std::string lower(text);
    for (char& ch : lower)
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
    return lower;
}

std::string escapeLineBreaks(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A CR LF pair becomes one escape, and a lone CR or LF one each: "a", CR, LF, "b", LF, "c"
        // gives a, escape, b, escape, c.
        if (text[i] == '\r' || text[i] == '\n') {
            out.append(LineBreakEscape);
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

} // namespace

std::string ScriptRequestWord(std::string_view req)
{
    // Trimming and lowering come before the reserved check, so " GET " is compared as "get", while
    // the error message quotes req as the script wrote it.
    const std::string word = lowerAscii(trimControls(req));
    const bool reserved =
        std::ranges::any_of(ReservedRequestKeywords, [&](std::string_view keyword) { return keyword == word; });
    if (reserved)
        throw TScriptError("Invalid request: \"" + std::string(req) + "\". The keyword is reserved.");
    // "top\rget" would send one request word and a forged line after it.
    if (std::ranges::any_of(word, [](char ch) { return static_cast<unsigned char>(ch) < 32 || ch == 127; }))
        throw TScriptError("Invalid request: \"" + std::string(req) + "\". A request word is one line.");
    return word;
}

std::vector<std::string> ScriptRequestParams(const engine::Variant& params)
{
    std::vector<std::string> texts;
    // A non-array, nil included, gives no parameters rather than an error.
    if (!params.isArray())
        return texts;
    for (const engine::Variant& item : params.items())
        texts.push_back(escapeLineBreaks(VarToText(ToCoreValue(item))));
    return texts;
}

} // namespace qv
