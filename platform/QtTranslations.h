#pragma once
// Qt's own Japanese texts, so that its standard dialogs (open, save, folder browser) and
// buttons speak the program's language whatever the system's locale is.
#include <QTranslator>

#include <memory>
#include <vector>

namespace vorpel {

// The installed translators; each removes itself from the application when destroyed.
using QtTranslations = std::vector<std::unique_ptr<QTranslator>>;

// Loads Qt's Japanese catalogue (qtbase_ja, else qt_ja) from Qt's translation folder, adds the
// texts that catalogue lacks (the file list's "Folder", "Drive", ...) and installs them in the
// running application; makes Japanese the default locale, so that the names of file types come
// in Japanese too. Without Qt's catalogue, the dialogs' own words stay English.
QtTranslations installQtTranslations();

// Qt's texts that its Japanese catalogue leaves in English, in Japanese.
class MissingQtTexts : public QTranslator {
public:
    QString translate(const char* context, const char* sourceText,
                      const char* disambiguation = nullptr, int n = -1) const override;
    bool isEmpty() const override { return false; }
};

} // namespace vorpel
