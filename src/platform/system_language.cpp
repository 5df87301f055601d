/*
 * Turns a locale name into a lower-case two-letter language code through QLocale, falling back to
 * "en". E.g. "de_DE.UTF-8" gives QLocale name "de_DE" and the code "de".
 */
#include "platform/system_language.h"

#include <QLocale>
#include <QString>

namespace qv {

std::string languageCodeOfLocale(std::string_view localeName)
{
    if (localeName.empty())
        return "en";
    const QLocale locale(QString::fromUtf8(localeName.data(), static_cast<qsizetype>(localeName.size())));
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage)
        return "en";
    const QString name = locale.name(); // "de_DE": the language part is before "_"
    const QString code = name.section(u'_', 0, 0);
    // A language part that is not two letters long also falls back to "en".
    if (code.size() != 2)
        return "en";
    return code.toLower().toStdString();
}

std::string systemLanguage()
{
    return languageCodeOfLocale(QLocale::system().name().toStdString());
}

} // namespace qv
