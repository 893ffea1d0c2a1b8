#include "platform/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

#include <cstring>

namespace vorpel {

QString MissingQtTexts::translate(const char* context, const char* sourceText,
                                  const char* /*disambiguation*/, int /*n*/) const
{
    struct Text {
        const char* context;
        const char* source;
        const char* japanese;
    };
    // The file list's kind column, and the file dialog's refusal of a new name: Qt's Japanese
    // catalogue has none of them, and an English word in the middle of the list reads as a
    // fault of the program.
    static constexpr Text kTexts[] = {
        {"QAbstractFileIconProvider", "Folder", "フォルダー"},
        {"QAbstractFileIconProvider", "File Folder", "ファイル フォルダー"},
        {"QAbstractFileIconProvider", "Drive", "ドライブ"},
        {"QAbstractFileIconProvider", "File", "ファイル"},
        {"QAbstractFileIconProvider", "Shortcut", "ショートカット"},
        {"QAbstractFileIconProvider", "Unknown", "不明"},
        {"QFileSystemModel",
         "<b>The name \"%1\" cannot be used.</b><p>Try using another name, with fewer characters "
         "or no punctuation marks.",
         "<b>名前「%1」は使えません。</"
         "b><p>文字数を減らすか、記号を使わない別の名前にして下さい。"},
    };
    if (!context || !sourceText)
        return {};
    for (const Text& text : kTexts) {
        if (std::strcmp(context, text.context) == 0 && std::strcmp(sourceText, text.source) == 0)
            return QString::fromUtf8(text.japanese);
    }
    return {};
}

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
    // Installed last, so asked first; it answers only for the texts the catalogue lacks.
    auto missing = std::make_unique<MissingQtTexts>();
    if (QCoreApplication::installTranslator(missing.get()))
        installed.push_back(std::move(missing));
    // The names of file types ("不明" for unknown data) follow the default locale; the
    // system's locale stays what the user set, for the C library and the programs started.
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    return installed;
}

} // namespace vorpel
