#pragma once

#include <QString>

class QWidget;

// The open dialog for a dump file, the same for the statistics read and the
// settings window.
class DumpFileDialog
{
public:
    // Full path of the chosen file, or an empty string when the user cancelled.
    static QString choose(QWidget* parent, const QString& initialFolder);
};
