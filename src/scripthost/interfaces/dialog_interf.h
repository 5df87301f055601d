// A dialog interface ("dlgs_" and its name): fetched from the service and run
// in a window of its own. The package's "main.ini" (section "init") sets the
// window's size, whether a second start takes over the first one's window,
// whether the package and reply are cached and whether the board is used.
#pragma once

#include "scripthost/interfaces/custom_interf.h"

#include <string>

namespace qv {

class TdlgsForm;

// The settings of a dialog package's "main.ini"; a missing file or key gives
// the default.
struct DialogSettings {
    bool classBoard = false;
    bool onlyOneWindow = false;
    bool cacheInterf = false;
    int width = -1;
    int height = -1;

    // usesBoard is the default of "class_board".
    static DialogSettings read(const std::string& iniText, bool usesBoard);
};

class TDlgsInterf : public TCustomInterf {
public:
    // Asks the service for the package at once; a cached package opens the
    // dialog from disk while that request is on its way. The start parameters
    // are the starter's.
    TDlgsInterf(InterfaceContext& context, const std::string& name, const TCustomInterf& starter);
    ~TDlgsInterf() override;

    void OpenWindow() override;
    void CloseWindow() override;
    void SetStatusText(const std::string& text) override;

    // The window this dialog runs in; none before it opened or once another
    // start of the same dialog took it over.
    TdlgsForm* form() const;

private:
    // Another open start of the same dialog whose window this one takes over.
    TDlgsInterf* windowOwnerToTakeOver() const;
    void takeOverWindow(TDlgsInterf& previous);
    // Shows the main window again when the last dialog goes.
    void showMainWindowWhenLast();
};

} // namespace qv
