#pragma once

#include <QString>
#include <functional>

class QWidget;

// Every message the program shows goes through here: the application's title
// as caption, the text as plain text (never rich text), "\r" as a line break.
class MessageBox
{
public:
    enum class Icon { None, Information, Warning, Error, Question };

    struct Shown
    {
        QString text;
        Icon icon;
        QString caption;
    };

    // Window caption of every box that names none of its own: the main window's caption.
    static QString applicationTitle();

    static void show(QWidget* parent, const QString& text, Icon icon = Icon::None, const QString& caption = {});
    static void error(QWidget* parent, const QString& text);
    // Yes/No; true for Yes.
    static bool ask(QWidget* parent, const QString& text, const QString& caption = {});

    // For tests: while a recorder is set, boxes are handed to it instead of being
    // shown; ask() returns the recorder's answer.
    using Recorder = std::function<bool(const Shown&)>;
    static void setRecorder(Recorder recorder);

    static QString displayText(const QString& text);

private:
    static bool present(QWidget* parent, const QString& text, Icon icon, bool yesNo, const QString& caption);
    static Recorder s_recorder;
};
