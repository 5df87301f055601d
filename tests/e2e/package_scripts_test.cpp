// Every package script the local service sends builds against the host API of
// its interface's kind (main interface, dialog, table game): a member that the
// kind does not offer, or a call with the wrong arguments, fails here rather
// than in front of a user.
#include "local_service.h"

#include "engine/script.h"
#include "scripthost/api/api_registrar.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace qv;
using namespace qv::test;

namespace {

// The declaration parts of the host API an interface of this package's kind registers.
std::vector<const char*> partsOf(const std::string& package)
{
    std::vector<const char*> parts{"types",   "functions", "userinfo",      "config", "audio",
                                   "images",  "lang",      "notifications", "speech", "controls",
                                   "surface", "board",     "cards",         "menus",  "roster"};
    if (package.rfind("tgam_", 0) == 0)
        parts.insert(parts.begin(), "tablegame.constants");
    parts.push_back("self");
    if (package.rfind("mwnd_", 0) == 0)
        parts.push_back("self.main");
    else if (package.rfind("dlgs_", 0) == 0)
        parts.push_back("self.dialog");
    else if (package.rfind("tgam_", 0) == 0) {
        parts.push_back("self.tablegame");
        parts.push_back("tablegame");
    }
    return parts;
}

} // namespace

TEST(PackageScripts, EachBuildsAgainstTheHostApiOfItsKind)
{
    int built = 0;
    for (const auto& folder : std::filesystem::directory_iterator(QV_LOCALSERVICE_DIR "/packages")) {
        const std::string package = folder.path().filename().string();
        const std::string source = readTextFile(folder.path().string() + "/main.pas");
        if (source.empty())
            continue;
        SCOPED_TRACE(package);
        engine::TfsScript script;
        ApiRegistrar registrar(script, {});
        const ApiBindings none;
        for (const char* part : partsOf(package))
            registrar.registerPart(part, none);
        script.setLines(source);
        EXPECT_TRUE(script.build()) << script.errorMessage() << " at " << script.errorPos();
        ++built;
    }
    EXPECT_GE(built, 4) << "the packages of the local service were not found";
}
