/*
 * Drives MessageBox::error and MessageBox::ask without a user. Each test hands
 * ModalDriver::whenModal a callback that receives the modal widget, records what it shows into a
 * SeenBox and clicks one of its buttons. The test then checks the record and the return value.
 */
#include "MessageBox.h"
#include "ModalDriver.h"

#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

struct SeenBox
{
    QString title;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

TEST(MessageBox, ShowsPlainTextWithCarriageReturnsAsLineBreaks)
{
    // Shared, so the callback's copy and the test body read the same record after the box closes.
    auto seen = std::make_shared<SeenBox>();
    ModalDriver::whenModal([seen](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        // A fatal assertion here returns from the callback only, so the test body still runs its
        // checks.
        ASSERT_NE(box, nullptr);
        *seen = {box->windowTitle(), box->text(), box->textFormat(), box->icon()};
        box->button(QMessageBox::Ok)->click();
    });
    // A lone carriage return and a CR LF pair are both expected to become one newline, and the
    // tags stay literal because the box uses plain text.
    MessageBox::error(nullptr, "Ошибка <b>связи</b>.\rВторая строка\r\n");

    EXPECT_EQ(seen->title, "Программа Считывания Статистики ЗУЛАН v2.41 [22.04.2008]");
    EXPECT_EQ(seen->format, Qt::PlainText);
    EXPECT_EQ(seen->text, "Ошибка <b>связи</b>.\nВторая строка\n");
    EXPECT_EQ(seen->icon, QMessageBox::Critical);
}

TEST(MessageBox, OwnCaptionReplacesTheApplicationTitle)
{
    auto seen = std::make_shared<SeenBox>();
    ModalDriver::whenModal([seen](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        *seen = {box->windowTitle(), box->text(), box->textFormat(), box->icon()};
        box->button(QMessageBox::No)->click();
    });
    // The trailing spaces are part of the text, and pressing No must make ask return false.
    EXPECT_FALSE(MessageBox::ask(nullptr, "Удалить?     ", "Внимание"));
    EXPECT_EQ(seen->title, "Внимание");
    EXPECT_EQ(seen->icon, QMessageBox::Question);
}

TEST(MessageBox, QuestionAnswersYesOrNo)
{
    // One round per button, and ask must be true for Yes only.
    for (const auto button : {QMessageBox::Yes, QMessageBox::No}) {
        ModalDriver::whenModal([button](QWidget* modal) {
            qobject_cast<QMessageBox*>(modal)->button(button)->click();
        });
        EXPECT_EQ(MessageBox::ask(nullptr, "?"), button == QMessageBox::Yes);
    }
}

} // namespace
