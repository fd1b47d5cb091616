// Qt's own texts in Japanese, as the wizard speaks: the buttons and labels of
// the file dialog and the standard buttons of message boxes.
#pragma once

#include <QString>
#include <QStringList>

class QCoreApplication;

namespace nemora {

// Qt's catalogue of its base modules' texts in Japanese.
inline const QString kQtJapaneseCatalogue = QStringLiteral("qtbase_ja.qm");

// Where the catalogue is looked for, first match wins: the "translations"
// folder beside the program (the Windows bundle carries it there, beside
// Qt's DLLs), then Qt's own translations folder (on Debian that of
// qt6-translations-l10n).
QStringList qtTranslationFolders();

// Installs the catalogue into application for the rest of the run. Returns
// the file loaded, or an empty string when none could be, which a DEBUG
// line then reports; Qt's texts then stay English.
QString installQtJapaneseTranslation(QCoreApplication& application);

}  // namespace nemora
