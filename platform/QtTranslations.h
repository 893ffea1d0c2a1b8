#pragma once
// Qt's own Japanese texts, so that its standard dialogs (open, save, folder browser) and
// buttons speak the program's language whatever the system's locale is.
#include <QTranslator>

#include <memory>
#include <vector>

namespace vorpel {

// The installed translators; each removes itself from the application when destroyed.
using QtTranslations = std::vector<std::unique_ptr<QTranslator>>;

// Loads Qt's Japanese catalogues (qtbase_ja, and qt_ja where it exists) from Qt's translation
// folder and installs them in the running application. A catalogue that is missing is left
// out: the dialogs then speak English.
QtTranslations installQtTranslations();

} // namespace vorpel
