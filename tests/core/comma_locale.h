// Runs a test under a German locale, where the decimal separator is ",", for the C
// library and for C++ streams alike. The locale is compiled into a private folder
// (LOCPATH) so the machine needs only the "locales" source package.
#pragma once

#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <string>

namespace qv::test {

class CommaLocale {
public:
    CommaLocale()
    {
        const std::string command = "localedef -i de_DE -f UTF-8 '" + m_dir.str() + "/de_DE.UTF-8' >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        // localedef warns with status 1 and still writes the locale.
        if (status != 0 && status != 256)
            return;
        ::setenv("LOCPATH", m_dir.str().c_str(), 1);
        if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
            return;
        m_previous = std::locale::global(std::locale("de_DE.UTF-8"));
        m_active = true;
    }
    ~CommaLocale()
    {
        if (m_active)
            std::locale::global(m_previous);
        std::setlocale(LC_ALL, "C");
        ::unsetenv("LOCPATH");
    }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    // True when "," really is the decimal separator now.
    bool active() const
    {
        char text[16];
        std::snprintf(text, sizeof text, "%.1f", 1.5);
        return m_active && std::string(text) == "1,5";
    }

private:
    ScratchDir m_dir;
    std::locale m_previous;
    bool m_active = false;
};

} // namespace qv::test
