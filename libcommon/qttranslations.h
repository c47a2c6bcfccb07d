#pragma once
// Qt's own Japanese translations, so that the standard dialogs and buttons speak Japanese.

class QTranslator;

// Installs Qt's Japanese translations into the running application, which owns them. Returns the
// translator, or null when Qt's translation files are not installed (the texts stay in English).
QTranslator* InstallQtTranslations();
