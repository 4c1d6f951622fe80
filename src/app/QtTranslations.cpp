#include "QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {
const QString QtBaseCatalogue = QStringLiteral("qtbase");
const QString CatalogueSeparator = QStringLiteral("_");
const QLocale ProgramLanguage(QLocale::Russian, QLocale::Russia);
} // namespace

bool QtTranslations::install(QCoreApplication& app, const QLocale& locale)
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto* translator = new QTranslator(&app);
    // English needs no catalogue, and Qt ships none for it: the program's
    // language stands in, as it does for a language Qt does not know.
    const bool loaded = (locale.language() != QLocale::English && locale.language() != QLocale::C
                         && translator->load(locale, QtBaseCatalogue, CatalogueSeparator, folder))
                     || translator->load(ProgramLanguage, QtBaseCatalogue, CatalogueSeparator, folder);
    if (!loaded) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}
