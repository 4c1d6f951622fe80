/*
 * Checks that QtTranslations::install gives Qt's standard file dialog and message box Russian
 * button texts under the C, Russian and US English locales alike. Each parameterised run installs
 * translators into the application, and TearDown removes and deletes them, so runs do not stack
 * translations.
 */
#include "QtTranslations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>
#include <gtest/gtest.h>

namespace {

QStringList fileDialogButtons()
{
    QFileDialog dialog;
    // Qt's own dialog, not the platform's, so its buttons come from Qt's translations.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    QStringList texts;
    // Mnemonic ampersands are dropped and the texts sorted, so button order does not matter.
    for (QAbstractButton* button : dialog.findChild<QDialogButtonBox*>()->buttons())
        texts << button->text().remove('&');
    texts.sort();
    return texts;
}

void removeInstalledTranslators()
{
    // Only translators parented to the application are found and freed here.
    for (QTranslator* translator : qApp->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

class QtTranslationsTest : public ::testing::TestWithParam<const char*>
{
protected:
    void TearDown() override { removeInstalledTranslators(); }
};

// Whatever the system's locale, Qt's own dialogs speak the program's language.
TEST_P(QtTranslationsTest, StandardDialogsAreRussian)
{
    ASSERT_TRUE(QtTranslations::install(*qApp, QLocale(QString::fromLatin1(GetParam()))));
    EXPECT_EQ(fileDialogButtons(), QStringList({"Открыть", "Отмена"}));
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text().remove('&'), "Да");
}

INSTANTIATE_TEST_SUITE_P(Locales, QtTranslationsTest, ::testing::Values("C", "ru_RU", "en_US"));

} // namespace
