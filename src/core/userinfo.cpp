/*
 * Keeps one user's record and turns it to and from UserRecordText. Saving writes each field
 * little-endian at a fixed width, then length-prefixed texts, and base64-encodes the result.
 * Loading decodes, reads every field into RecordFields, and applies them only when the whole
 * record read well. The flag setters fire OnChanged and their own events only on a real change,
 * and invisible and viewer-only go through a veto that can undo them.
 */
#include "core/userinfo.h"

#include "core/funcs_text.h"
#include "core/glob.h"
#include "core/packing.h"
#include "core/text_lines.h"

#include <optional>

namespace qv {

namespace {

// Writes the lowest `bytes` bytes of value, low byte first: 0x0102 with two bytes gives 0x02 then
// 0x01.
void putInt(std::string& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void putText(std::string& out, std::string_view text)
{
    // A four-byte length comes before the bytes, so an empty text takes four bytes.
    putInt(out, static_cast<std::uint32_t>(text.size()), 4);
    out += text;
}

// Reads the record's items in order; every length is checked against the bytes
// that remain, so a damaged record fails instead of reading past its end.
class RecordReader {
public:
    explicit RecordReader(std::string_view bytes)
        : m_bytes(bytes)
    { }
    bool ok() const { return m_ok; }

    // Once a read fails, every later read fails too and returns 0 or an empty text, so readRecord
    // checks ok() just once at the end.
    std::uint64_t number(int size)
    {
        if (!take(static_cast<std::size_t>(size)))
            return 0;
        std::uint64_t value = 0;
        for (int i = 0; i < size; ++i)
            value |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(m_bytes[m_pos + static_cast<std::size_t>(i)]))
                     << (8 * i);
        m_pos += static_cast<std::size_t>(size);
        return value;
    }
    bool flag() { return number(1) != 0; }
    std::string text()
    {
        const std::uint64_t length = number(4);
        if (!take(length))
            return {};
        std::string value(m_bytes.substr(m_pos, length));
        m_pos += length;
        return value;
    }

private:
    bool take(std::uint64_t size)
    {
        if (!m_ok || size > m_bytes.size() - m_pos)
            m_ok = false;
        return m_ok;
    }

    std::string_view m_bytes;
    std::size_t m_pos = 0;
    bool m_ok = true;
};

// The record as read, before anything of it is applied.
struct RecordFields {
    bool invisible, viewerOnly;
    std::uint32_t id;
    std::uint8_t ad, role, gender;
    std::int16_t qv;
    std::int32_t runits;
    std::uint64_t reserved;
    std::uint32_t in;
    bool loggedIn, away, chatEnabled, aa, su, tt, dv, na;
    std::string name, langCode, platform, ml, bd, nick, first, last, ct, ip, cg;
};

// The fixed fields take 35 bytes and each of the 11 texts takes at least four, so a record under
// 79 bytes always fails.
std::optional<RecordFields> readRecord(std::string_view bytes)
{
    RecordReader r(bytes);
    RecordFields f;
    f.invisible = r.flag();
    f.viewerOnly = r.flag();
    f.id = static_cast<std::uint32_t>(r.number(4));
    f.ad = static_cast<std::uint8_t>(r.number(1));
    f.role = static_cast<std::uint8_t>(r.number(1));
    f.gender = static_cast<std::uint8_t>(r.number(1));
    // Read as unsigned and then narrowed, so the 0xFFFF written for -1 comes back as -1.
    f.qv = static_cast<std::int16_t>(static_cast<std::uint16_t>(r.number(2)));
    f.runits = static_cast<std::int32_t>(static_cast<std::uint32_t>(r.number(4)));
    f.reserved = r.number(8);
    f.in = static_cast<std::uint32_t>(r.number(4));
    f.loggedIn = r.flag();
    f.away = r.flag();
    f.chatEnabled = r.flag();
    f.aa = r.flag();
    f.su = r.flag();
    f.tt = r.flag();
    f.dv = r.flag();
    f.na = r.flag();
    for (std::string* text :
         {&f.name, &f.langCode, &f.platform, &f.ml, &f.bd, &f.nick, &f.first, &f.last, &f.ct, &f.ip, &f.cg})
        *text = r.text();
    // Bytes left after the last text are not looked at; a gender past g_neuter is refused like a
    // short record.
    if (!r.ok() || f.gender > g_neuter)
        return std::nullopt;
    return f;
}

} // namespace

// PlatformText is set here from the build's platform and channel, and Clear() keeps it.
TUserInfo::TUserInfo(std::string langCode)
    : LangCode(std::move(langCode))
    , PlatformText(std::string(AppPlatform) + std::string(AppChannel))
{
    Clear();
}

void TUserInfo::Clear()
{
    name.clear();
    ml.clear();
    bd.clear();
    NickName.clear();
    FirstName.clear();
    LastName.clear();
    ct.clear();
    ip.clear();
    Role = 0;
    ad = 0;
    Gender = g_male;
    qv = 0;
    m_runits = 0;
    reserved = 0;
    ID = 0;
    in = 0;
    m_loggedIn = false;
    aa = su = tt = dv = na = false;
    m_invisible = false;
    m_viewerOnly = true;
    m_chatEnabled = true;
    m_away = false;
    cg.clear();
}

void TUserInfo::changed()
{
    if (OnChanged)
        OnChanged(*this);
}

// The delta is taken in 64 bits before narrowing: going from 100 to 250 passes 150. OnChanged
// fires even when the value did not change.
void TUserInfo::UpdateRunits(std::int32_t value, bool announce)
{
    if (OnRunitsChange && value != m_runits)
        OnRunitsChange(*this, value, static_cast<std::int32_t>(static_cast<std::int64_t>(value) - m_runits), announce);
    m_runits = value;
    changed();
}

// The field takes the new value before the veto is asked, so the handler sees it.
bool TUserInfo::vetoedChange(bool& field, bool value, const TVetoEvent& veto)
{
    // Returns true only when the value changed and no handler cleared allow; on a veto the field
    // goes back to its old value and OnChanged does not fire.
    if (field == value)
        return false;
    field = value;
    bool allow = true;
    if (veto)
        veto(*this, allow);
    if (!allow) {
        field = !value;
        return false;
    }
    changed();
    return true;
}

void TUserInfo::SetInvisible(bool value)
{
    vetoedChange(m_invisible, value, OnInvisibleChanging);
}

void TUserInfo::SetViewerOnly(bool value)
{
    vetoedChange(m_viewerOnly, value, OnViewerOnlyChanging);
}

void TUserInfo::SetLoggedIn(bool value)
{
    if (m_loggedIn == value)
        return;
    m_loggedIn = value;
    changed();
}

void TUserInfo::SetAway(bool value)
{
    if (m_away == value)
        return;
    m_away = value;
    changed();
    // OnChanged runs before OnAwayChanged, so a general listener has already seen the new state.
    if (OnAwayChanged)
        OnAwayChanged(*this);
}

void TUserInfo::SetChatEnabled(bool value)
{
    if (m_chatEnabled == value)
        return;
    m_chatEnabled = value;
    changed();
    if (OnChatEnabledChanged)
        OnChatEnabledChanged(*this);
}

// Fields go in the order readRecord reads them; changing one needs the same change there.
std::string TUserInfo::SaveToString() const
{
    std::string out;
    putInt(out, m_invisible, 1);
    putInt(out, m_viewerOnly, 1);
    putInt(out, ID, 4);
    putInt(out, ad, 1);
    putInt(out, Role, 1);
    putInt(out, Gender, 1);
    putInt(out, static_cast<std::uint16_t>(qv), 2);
    putInt(out, static_cast<std::uint32_t>(m_runits), 4);
    putInt(out, reserved, 8);
    putInt(out, in, 4);
    putInt(out, m_loggedIn, 1);
    putInt(out, m_away, 1);
    putInt(out, m_chatEnabled, 1);
    for (bool flag : {aa, su, tt, dv, na})
        putInt(out, flag, 1);
    for (const std::string* text :
         {&name, &LangCode, &PlatformText, &ml, &bd, &NickName, &FirstName, &LastName, &ct, &ip})
        putText(out, *text);
    // Each line gets CR LF after it, so SplitTextLines gives the same lines back on loading, empty
    // ones included.
    std::string lines;
    for (const std::string& line : cg)
        lines += line + "\r\n";
    putText(out, lines);
    return Base64Encode(out);
}

bool TUserInfo::LoadFromString(std::string_view text)
{
    std::optional<RecordFields> read = readRecord(Base64Decode(text));
    if (!read)
        return false;
    RecordFields& f = *read;
    // Applied in record order, with the setters' events where the record has them.
    SetInvisible(f.invisible);
    // A veto handler may refuse either flag, so after loading these two can keep their old values
    // while the rest is taken.
    SetViewerOnly(f.viewerOnly);
    ID = f.id;
    ad = f.ad;
    Role = f.role;
    Gender = static_cast<TGender>(f.gender);
    qv = f.qv;
    // Set directly, so neither OnRunitsChange nor OnChanged fires for the loaded units.
    m_runits = f.runits;
    reserved = f.reserved;
    in = f.in;
    SetLoggedIn(f.loggedIn);
    SetAway(f.away);
    SetChatEnabled(f.chatEnabled);
    aa = f.aa;
    su = f.su;
    tt = f.tt;
    dv = f.dv;
    na = f.na;
    name = std::move(f.name);
    LangCode = std::move(f.langCode);
    PlatformText = std::move(f.platform);
    ml = std::move(f.ml);
    bd = std::move(f.bd);
    // Nick, first and last names pass through StripBidiControls; the other texts are taken as
    // read.
    NickName = StripBidiControls(f.nick);
    FirstName = StripBidiControls(f.first);
    LastName = StripBidiControls(f.last);
    ct = std::move(f.ct);
    ip = std::move(f.ip);
    cg.clear();
    for (std::string_view line : SplitTextLines(f.cg))
        cg.emplace_back(line);
    return true;
}

} // namespace qv
