/*
 * Sends show(), error() and ask() through present(), which picks the caption and, when a test
 * recorder is set, hands the message to it. Otherwise present() runs a modal QMessageBox.
 */
#include "MessageBox.h"

#include <QMessageBox>

// Empty until setRecorder() is called, so boxes are really shown by default.
MessageBox::Recorder MessageBox::s_recorder;

QString MessageBox::applicationTitle()
{
    return QStringLiteral("Программа Считывания Статистики ЗУЛАН v2.41 [22.04.2008]");
}

void MessageBox::show(QWidget* parent, const QString& text, Icon icon, const QString& caption)
{
    present(parent, text, icon, false, caption);
}

void MessageBox::error(QWidget* parent, const QString& text)
{
    present(parent, text, Icon::Error, false, {});
}

bool MessageBox::ask(QWidget* parent, const QString& text, const QString& caption)
{
    return present(parent, text, Icon::Question, true, caption);
}

void MessageBox::setRecorder(Recorder recorder)
{
    s_recorder = std::move(recorder);
}

QString MessageBox::displayText(const QString& text)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // "\r\n" is replaced first, so it becomes one line break rather than two; any lone "\r" is
    // replaced after.
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

bool MessageBox::present(QWidget* parent, const QString& text, Icon icon, bool yesNo, const QString& caption)
{
    const QString title = caption.isEmpty() ? applicationTitle() : caption;
    if (s_recorder)
        return s_recorder(Shown {text, icon, title});

    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setTextFormat(Qt::PlainText);
    box.setText(displayText(text));
    switch (icon) {
    case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
    case Icon::Error: box.setIcon(QMessageBox::Critical); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    }
    if (yesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    // A box with only OK always gives false; only Yes gives true.
    return box.exec() == QMessageBox::Yes;
}
