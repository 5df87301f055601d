/*
 * Text helpers that turn control captions and file names into control names, caption keys and
 * resource names. TranslitText replaces Cyrillic letters from the table with Latin text.
 * ControlNameOf and CaptionKeyOf combine the same trimming, lower-casing and removal of blanks,
 * dots and dashes, but in different orders. Case changes go through QString, so non-ASCII letters
 * in the UTF-8 text are handled as well.
 */
#include "scripthost/control_names_p.h"

#include <QString>

#include <array>
#include <utility>

namespace qv::controls_p {

namespace {

// Lower-case Russian letters а..я and ё with their Latin strings.
constexpr std::array<std::pair<char16_t, std::string_view>, 33> Translit = {{
    {u'а', "a"}, {u'б', "b"}, {u'в', "v"}, {u'г', "g"}, {u'д', "d"}, {u'е', "e"}, {u'ё', "yo"},
    {u'ж', "zh"}, {u'з', "z"}, {u'и', "i"}, {u'й', "y"}, {u'к', "k"}, {u'л', "l"}, {u'м', "m"},
    {u'н', "n"}, {u'о', "o"}, {u'п', "p"}, {u'р', "r"}, {u'с', "s"}, {u'т', "t"}, {u'у', "u"},
    {u'ф', "f"}, {u'х', "kh"}, {u'ц', "ts"}, {u'ч', "ch"}, {u'ш', "sh"}, {u'щ', "shch"}, {u'ь', "'"},
    {u'ы', "y"}, {u'ъ', "'"}, {u'э', "e"}, {u'ю', "yu"}, {u'я', "ya"},
}};

std::string trimmed(std::string_view s)
{
    // Only space, tab, CR and LF are trimmed; text that is all blanks gives an empty string.
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(first, last - first + 1));
}

std::string lowered(std::string s)
{
    // Goes through QString so that letters beyond ASCII are lowered too; the text is read as
    // UTF-8.
    return QString::fromStdString(s).toLower().toStdString();
}

std::string withoutBlanksDotsDashes(std::string_view s)
{
    std::string out;
    for (char c : s)
        if (c != ' ' && c != '.' && c != '-')
            out += c;
    return out;
}

} // namespace

// Each character is looked up by its lower-case form. An upper-case letter gets its Latin text
// with the first letter capitalised: "Щ" gives "Shch" and "ж" gives "zh". Characters not in the
// table, Latin ones included, are kept.
std::string TranslitText(std::string_view s)
{
    QString out;
    for (QChar ch : QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()))) {
        const QChar lower = ch.toLower();
        bool found = false;
        for (const auto &[letter, latin] : Translit) {
            if (lower.unicode() != letter)
                continue;
            QString text = QString::fromLatin1(latin.data(), static_cast<qsizetype>(latin.size()));
            if (ch != lower && !text.isEmpty())
                text[0] = text[0].toUpper();
            out += text;
            found = true;
            break;
        }
        if (!found)
            out += ch;
    }
    return out.toStdString();
}

std::string ControlNameOf(std::string_view caption)
{
    // For example, " Мой Файл.txt " gives "Moy Fayl.txt", then "moy fayl.txt", then "moyfayltxt".
    // A '~' turns into '_' rather than being dropped.
    std::string name = lowered(trimmed(TranslitText(caption)));
    for (char &c : name)
        if (c == '~')
            c = '_';
    return withoutBlanksDotsDashes(name);
}

std::string CaptionKeyOf(std::string_view caption)
{
    // Blanks, dots and dashes are removed before transliteration. When a '~' is present, the
    // result is instead the raw caption before its first '~', only trimmed: "Open File~x" gives
    // "Open File", not lowered or transliterated.
    const std::string key = trimmed(lowered(TranslitText(withoutBlanksDotsDashes(caption))));
    if (!key.empty() && key.find('~') != std::string::npos)
        return trimmed(caption.substr(0, caption.find('~')));
    return key;
}

bool IsIdentName(std::string_view s)
{
    // Lowering comes before trimming, so an inner space still fails; any byte of a non-ASCII
    // character fails too.
    const std::string name = trimmed(lowered(std::string(s)));
    if (name.empty())
        return false;
    for (char c : name)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '_'))
            return false;
    return true;
}

std::string DigitShape(std::string_view s)
{
    // Counts bytes, not characters: "12:30-45" gives "cc:cc-cc", and a multi-byte character uses
    // several of the 10 places.
    std::string shape;
    for (char c : s) {
        if (shape.size() >= 10)
            break;
        shape += (c >= '0' && c <= '9') ? 'c' : c;
    }
    return shape;
}

std::string ResourceNameOf(std::string_view fileName)
{
    std::string out(fileName);
    for (char &c : out)
        if (c == '.' || c == '/' || c == '\\')
            c = '_';
    // The replacement runs byte by byte, and the upper-casing runs through QString on the whole
    // name.
    return QString::fromStdString(out).toUpper().toStdString();
}

} // namespace qv::controls_p
