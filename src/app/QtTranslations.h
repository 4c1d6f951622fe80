#pragma once

#include <QLocale>

class QCoreApplication;

// Qt's own texts (file dialogs, standard buttons, month names) in the user's
// language, or in Russian where Qt has nothing for it: every text of the
// program itself is Russian, and a dialog in English inside it would be odd.
class QtTranslations
{
public:
    // Installs the translation into app; false when none could be loaded.
    static bool install(QCoreApplication& app, const QLocale& locale = QLocale::system());
};
