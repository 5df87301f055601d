/*
 * Defines the globals declared in glob.h, with their starting values.
 */
#include "core/glob.h"

namespace qv {

TDirs Dirs;
TUpdater Updater;
std::string SystemLanguage = "en";
bool PortableMode = false;
bool AppClosing = false;
TStringArray ServerList_au;

} // namespace qv
