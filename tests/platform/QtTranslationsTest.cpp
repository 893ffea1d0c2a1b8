// Qt's own texts in Japanese: the menu Qt builds for a text field on a right click, as the
// user sees it on any field of the program.
#include "platform/QtTranslations.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <gtest/gtest.h>
#include <memory>

namespace vorpel {
namespace {

QStringList contextMenuTexts()
{
    QLineEdit field;
    const std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    QStringList texts;
    for (const QAction* action : menu->actions())
        if (!action->isSeparator())
            texts << action->text().section(QLatin1Char('\t'), 0, 0); // without the shortcut
    return texts;
}

TEST(QtTranslations, textFieldContextMenu_speaksJapanese)
{
    const QStringList english = contextMenuTexts();
    ASSERT_TRUE(english.contains(QStringLiteral("&Undo"))) << english.join(',').toStdString();

    const QtTranslations translations = installQtTranslations();
    ASSERT_FALSE(translations.empty()) << "Qt's Japanese catalogues are not installed";
    const QStringList shown = contextMenuTexts();

    ASSERT_EQ(shown.size(), english.size());
    for (qsizetype i = 0; i < shown.size(); ++i)
        EXPECT_NE(shown[i], english[i]) << english[i].toStdString();
}

} // namespace
} // namespace vorpel
