#include "platform/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace vorpel {

QtTranslations installQtTranslations()
{
    QtTranslations installed;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // qtbase_ja holds the texts of every Qt widget and dialog the program shows. qt_ja is, on
    // current Qt, only a list that loads qtbase_ja a second time (and the multimedia texts,
    // which nothing here shows): it is read only where qtbase_ja is missing, as with a Qt whose
    // qt_ja is still the one catalogue of everything.
    for (const char* catalogue : {"qtbase_ja", "qt_ja"}) {
        auto translator = std::make_unique<QTranslator>();
        if (translator->load(QString::fromLatin1(catalogue), folder)
            && QCoreApplication::installTranslator(translator.get())) {
            installed.push_back(std::move(translator));
            break;
        }
    }
    return installed;
}

} // namespace vorpel
