#pragma once
// Qt's own Japanese texts, so that its standard dialogs (open, save, folder browser) and
// buttons speak the program's language whatever the system's locale is.
#include <QTranslator>

#include <memory>
#include <vector>

namespace vorpel {

// The installed translators; each removes itself from the application when destroyed.
using QtTranslations = std::vector<std::unique_ptr<QTranslator>>;

// Loads Qt's Japanese catalogue (qtbase_ja, else qt_ja) from Qt's translation folder and
// installs it in the running application. Without either, the dialogs speak English.
QtTranslations installQtTranslations();

} // namespace vorpel
