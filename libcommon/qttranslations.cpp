/*
 * Loads Qt's own message catalogue for Japanese and adds it to the running application's text
 * lookup.
 */
#include "qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

QTranslator* InstallQtTranslations()
{
    // The application object has to exist already, since as parent it deletes the translator at
    // exit.
    auto* translator = new QTranslator(QCoreApplication::instance());
    // "qtbase" covers the widgets' texts: file dialog, colour dialog, standard buttons.
    if (!translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        translator->deleteLater();
        return nullptr;
    }
    return translator;
}
