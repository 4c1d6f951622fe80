/*
 * Installs a MessageBox recorder for the capture's lifetime that stores each box shown and answers
 * with the fixed value; the destructor removes it.
 */
#include "MessageCapture.h"

MessageCapture::MessageCapture(bool answer)
{
    MessageBox::setRecorder([this, answer](const MessageBox::Shown& shown) {
        m_shown.push_back(shown);
        return answer;
    });
}

MessageCapture::~MessageCapture()
{
    MessageBox::setRecorder({});
}

QStringList MessageCapture::texts() const
{
    QStringList result;
    for (const auto& shown : m_shown)
        result.append(shown.text);
    return result;
}
