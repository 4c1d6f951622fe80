#pragma once

#include "MessageBox.h"

#include <QStringList>
#include <vector>

// While alive, message boxes are recorded instead of shown; questions get `answer`.
class MessageCapture
{
public:
    explicit MessageCapture(bool answer = true);
    ~MessageCapture();

    const std::vector<MessageBox::Shown>& shown() const { return m_shown; }
    QStringList texts() const;

private:
    std::vector<MessageBox::Shown> m_shown;
};
