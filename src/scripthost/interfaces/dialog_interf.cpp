/*
 * Reads the "init" settings of a dialog package's "main.ini" and runs a dialog interface in a
 * TdlgsForm window. The constructor copies the starter's parameters, asks for the package and may
 * open it from the cache. OpenWindow() applies the settings, then either takes over the window of
 * another open start of the same dialog or creates one, and prepares and compiles the program into
 * that window's main panel. CloseWindow() unhooks the form; destruction shows the main window
 * again once only the main interface remains.
 */
#include "scripthost/interfaces/dialog_interf.h"

#include "core/config_ini.h"
#include "core/glob.h"
#include "core/log.h"
#include "scripthost/controls/crosscontrols_basic.h"
#include "scripthost/interfaces/dialog_window.h"
#include "scripthost/interfaces/interface_cache.h"
#include "scripthost/interfaces/interface_list.h"

#include <QAction>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>

namespace qv {

namespace {

constexpr std::string_view InitSection = "init";

std::string trimmed(std::string_view text)
{
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!text.empty() && blank(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && blank(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return std::string(text);
}

std::optional<int> readInt(const IniDocument& ini, std::string_view key)
{
    const auto value = ini.Read(InitSection, key);
    if (!value)
        return std::nullopt;
    const std::string text = trimmed(*value);
    int number = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, number);
    // The whole trimmed text must be a number: "12px", an empty value or one out of int's range
    // gives nullopt.
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return number;
}

// An integer other than 0 is true, as are "true" and "yes" in any case.
bool readBool(const IniDocument& ini, std::string_view key, bool fallback)
{
    // Numbers are tried first, so "0" is false and "2" is true; an unknown word gives the
    // fallback.
    if (const auto number = readInt(ini, key))
        return *number != 0;
    const auto value = ini.Read(InitSection, key);
    if (!value)
        return fallback;
    std::string text = trimmed(*value);
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (text == "true" || text == "yes")
        return true;
    if (text == "false" || text == "no")
        return false;
    return fallback;
}

} // namespace

DialogSettings DialogSettings::read(const std::string& iniText, bool usesBoard)
{
    const IniDocument ini = IniDocument::Parse(iniText);
    DialogSettings s;
    s.classBoard = readBool(ini, "class_board", usesBoard);
    s.onlyOneWindow = readBool(ini, "only_one_window", false);
    s.cacheInterf = readBool(ini, "cache_interf", false);
    // A width or height of -1 makes applySize() keep the window's current size along that axis.
    s.width = readInt(ini, "width").value_or(-1);
    s.height = readInt(ini, "height").value_or(-1);
    return s;
}

TDlgsInterf::TDlgsInterf(InterfaceContext& context, const std::string& name, const TCustomInterf& starter)
    : TCustomInterf(context, "dlgs_" + name, nullptr, nullptr)
{
    setStartParams(starter.startParams());
    // The cache key is built from the copied start parameters, so the package and reply caches
    // follow them.
    setCacheKey(CacheKey(startParams()));
    RequestPackage();
    openFromPackageCache();
    if (TRequest* r = requests())
        r->AddInterface(this);
}

TDlgsInterf::~TDlgsInterf()
{
    CloseWindow();
    showMainWindowWhenLast();
}

TdlgsForm* TDlgsInterf::form() const
{
    return qobject_cast<TdlgsForm*>(ownWindow());
}

void TDlgsInterf::OpenWindow()
{
    const DialogSettings settings =
        DialogSettings::read(texts().Exists("main.ini") ? texts().text("main.ini") : std::string(), usesBoard());
    setUsesBoard(settings.classBoard);
    // The board setting is applied on every call, but the remaining settings take effect only
    // while no window exists yet.
    if (window())
        return;
    setCacheAllowed(settings.cacheInterf);
    TDlgsInterf* previous = settings.onlyOneWindow ? windowOwnerToTakeOver() : nullptr;
    if (previous)
        takeOverWindow(*previous);
    else
        adoptWindow(std::make_unique<TdlgsForm>(this));
    TdlgsForm* window = form();
    window->applySize(settings.width, settings.height);
    setParentPanel(window->mainPanel());
    Prepare({});
    Compile();
}

TDlgsInterf* TDlgsInterf::windowOwnerToTakeOver() const
{
    auto* window = qobject_cast<TdlgsForm*>(FindOpenWindow());
    return window ? window->interf() : nullptr;
}

void TDlgsInterf::takeOverWindow(TDlgsInterf& previous)
{
    std::unique_ptr<QWidget> window = previous.releaseOwnWindow();
    // A previous start that no longer owns a window leaves nothing to take over, so a fresh form
    // is made.
    if (!window) {
        adoptWindow(std::make_unique<TdlgsForm>(this));
        return;
    }
    window->hide();
    // The previous dialog's controls stay out of sight until its interface goes.
    if (TSelf* panel = previous.rootPanel(); panel && panel->native())
        panel->native()->hide();
    // Cut off from the taken window, the previous interface builds nothing more into it.
    previous.setParentPanel(nullptr);
    if (auto* taken = qobject_cast<TdlgsForm*>(window.get())) {
        taken->setInterf(this);
        taken->setStatusText({});
    }
    adoptWindow(std::move(window));
    // Freed by the pump like any closed interface, never in the middle of its compile.
    previous.CloseInterface();
}

void TDlgsInterf::CloseWindow()
{
    if (TdlgsForm* window = form()) {
        // The form is unhooked before hiding, so its closeEvent() no longer closes this interface.
        window->setInterf(nullptr);
        window->hide();
    }
    setWindow(nullptr);
}

void TDlgsInterf::SetStatusText(const std::string& text)
{
    TCustomInterf::SetStatusText(text);
    if (TdlgsForm* window = form())
        window->setStatusText(QString::fromStdString(text));
}

void TDlgsInterf::showMainWindowWhenLast()
{
    // The list let go of this interface already: only the main one is left.
    if (AppClosing || interfaceList().size() != 1)
        return;
    QAction* show = windows().findMainWindowAction("aShow");
    // The main window's show action is triggered only when it is enabled.
    if (show && show->isEnabled())
        show->trigger();
}

} // namespace qv
